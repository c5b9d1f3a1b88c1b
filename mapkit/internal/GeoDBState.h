// The private state of the geographic database component: its indexes in
// memory, a reader's view of a checkpoint, the change in progress, and the
// locks that let readers work beside one writer.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>

#include <array>
#include <cstring>
#include <vector>

#include "mapkit/PYX_GeoDB.h"
#include "mapkit/internal/GeoDBFormat.h"
#include "mapkit/internal/GeoDBIndex.h"

namespace PYX_GeoDB {

namespace detail {

inline int32_t IdKeyOf(const TIxItemIDRec& R) noexcept { return R.ItemID; }
inline float LLKeyOf(const TIxLLRec& R) noexcept { return R.Value; }
using TIdIndex = TSortedIndex<TIxItemIDRec, int32_t, IdKeyOf>;
using TLLIndex = TSortedIndex<TIxLLRec, float, LLKeyOf>;

// The key of record D in box index Which (0..3: LatLow, LatHigh, LongLow, LongHigh).
inline float BoxKey(const TgdbData& D, int Which) noexcept
{
    switch (Which) {
    case 0: return D.LatLow;
    case 1: return D.LatHigh;
    case 2: return D.LongLow;
    default: return D.LongHigh;
    }
}

// Locks on the summary file (open file description locks, so that two
// components of one process exclude each other as two processes do). The
// writer holds WriterByte while it has the database open; a change holds
// CommitByte exclusively, a reader shares it while it reads the files.
inline constexpr off_t WriterByte = off_t(1) << 40;
inline constexpr off_t CommitByte = WriterByte + 1;

inline bool LockByte(int Fd, short Type, off_t At, bool Wait) noexcept
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = Type;
    fl.l_whence = SEEK_SET;
    fl.l_start = At;
    fl.l_len = 1;
    int r;
    do r = ::fcntl(Fd, Wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

// Holds the commit lock for a scope.
class TCommitLock {
public:
    TCommitLock(int Fd, bool Exclusive) : fd_(Fd)
    {
        if (fd_ >= 0 && !LockByte(fd_, Exclusive ? F_WRLCK : F_RDLCK, CommitByte, true))
            RaiseIO("Cannot lock file", "summary", errno);
    }
    ~TCommitLock()
    {
        if (fd_ >= 0) LockByte(fd_, F_UNLCK, CommitByte, false);
    }
    TCommitLock(const TCommitLock&) = delete;
    TCommitLock& operator=(const TCommitLock&) = delete;

private:
    int fd_;
};

} // namespace detail

struct TGeoDB::TIx {
    detail::TIdIndex Id;
    std::array<detail::TLLIndex, 4> LL;
    // Entries (0-based) added under LazyWrite that are not in the indexes yet.
    std::vector<int32_t> Pending;
};

// The identifier index file of a checkpoint, mapped: its records, the copy
// of the summary records and the packed tree.
struct TGeoDB::TView {
    void* Map = nullptr;
    size_t MapSize = 0;
    uint64_t N = 0;
    const uint8_t* Ids = nullptr;
    const uint8_t* Sums = nullptr;
    const uint8_t* Levels = nullptr; // TreeLevels × 8: first node of each level
    const uint8_t* Nodes = nullptr;
    const uint8_t* Items = nullptr;
    uint32_t TreeLevels = 0;
    uint64_t TreeNodes = 0;
    ~TView()
    {
        if (Map) ::munmap(Map, MapSize);
    }
};

struct TGeoDB::TTx {
    detail::TJournal J;
    bool Batch = false;         // a LazyWrite batch, open across calls
    bool SumTouched = false;
    bool DataTouched = false;
    TgdbHeader HeaderBefore;
    int32_t EntriesBefore = 0;
};

} // namespace PYX_GeoDB
