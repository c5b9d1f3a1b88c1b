// Private helpers of the geographic database: the little-endian codecs of the
// records of its files and the small file routines the database uses
// (reading and writing at an offset, replacing a whole file safely).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "mapkit/PYX_GeoDB.h"

namespace PYX_GeoDB::detail {

inline constexpr int64_t SumRecSize = 120;   // summary record
inline constexpr int64_t HeaderSize = 260;   // header at the start of the data file
inline constexpr int64_t MetaSize = 1024;    // meta block of a BLOB
inline constexpr int64_t IxRecSize = 8;      // index record
inline constexpr int64_t PointSize = 8;      // one TSCoords in a polygon block

// Each Encode writes exactly the record's size at Out (padding as zeros);
// each Decode reads it from In. Short strings are cut to their room when
// written and their length bytes clamped to the room when read.
void EncodeGdbData(const TgdbData& D, uint8_t* Out);
TgdbData DecodeGdbData(const uint8_t* In);
void EncodeHeader(const TgdbHeader& H, uint8_t* Out);
TgdbHeader DecodeHeader(const uint8_t* In);
void EncodeMetaInfo(const TMetaInfo& M, uint8_t* Out);
TMetaInfo DecodeMetaInfo(const uint8_t* In);
void EncodeIxItemID(const TIxItemIDRec& R, uint8_t* Out);
TIxItemIDRec DecodeIxItemID(const uint8_t* In);
void EncodeIxLL(const TIxLLRec& R, uint8_t* Out);
TIxLLRec DecodeIxLL(const uint8_t* In);
void EncodePoint(const TSCoords& P, uint8_t* Out);
TSCoords DecodePoint(const uint8_t* In);

// Little-endian words of the packed tree and the reader's view.
inline void StoreU32(uint8_t* p, uint32_t v) noexcept
{
    for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(v >> (8 * k));
}
inline uint32_t LoadU32(const uint8_t* p) noexcept
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void StoreF32(uint8_t* p, float f) noexcept
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    StoreU32(p, u);
}
inline float LoadF32(const uint8_t* p) noexcept
{
    const uint32_t u = LoadU32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// A file descriptor closed on destruction.
class TFd {
public:
    TFd() = default;
    explicit TFd(int Fd) noexcept : fd_(Fd) {}
    TFd(TFd&& o) noexcept : fd_(o.Release()) {}
    TFd& operator=(TFd&& o) noexcept;
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd();
    int Get() const noexcept { return fd_; }
    int Release() noexcept { int f = fd_; fd_ = -1; return f; }
    explicit operator bool() const noexcept { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Raises vcl::EInOutError: What + " \"" + Name + "\": " + the system's reason.
[[noreturn]] void RaiseIO(const std::string& What, const std::string& Name, int Err);
// Opens an existing file with the open(2) Flags (O_CLOEXEC is added). An
// empty TFd when it does not exist; any other failure raises.
TFd OpenExisting(const std::string& Path, int Flags);
// The size of an open file.
int64_t FileSizeOf(int Fd, const std::string& Name);
// Reads or writes exactly Count bytes at Offset; anything less raises.
void ReadAt(int Fd, void* Buffer, int64_t Count, int64_t Offset, const std::string& Name);
void WriteAt(int Fd, const void* Buffer, int64_t Count, int64_t Offset, const std::string& Name);
// Writes Bytes to a new temporary file beside Path, flushes it to the disk
// and renames it over Path (keeping Path's permissions when it exists). On
// failure the temporary is removed and Path is unchanged. With SyncDir the
// folder is flushed as well, so that the new name survives a power failure.
void ReplaceFile(const std::string& Path, const std::vector<uint8_t>& Bytes, bool SyncDir = false);
// The name of a temporary file beside Target, unique in this process:
// ".<file>.<pid>.<counter>.tmp". Opening removes such files of processes that
// are gone.
std::string TempNameFor(const std::string& Target);

// ---------------------------------------------------------------------------
// The file operations that change the disk. Every write, flush, rename and
// truncation of the database goes through these, so that tests can make the
// Nth of them fail as a full disk does, or end the process there.

void IoWrite(int Fd, const void* Buffer, int64_t Count, int64_t Offset, const std::string& Name);
void IoSync(int Fd, const std::string& Name);
void IoRename(const std::string& From, const std::string& To);
void IoTruncate(int Fd, int64_t Size, const std::string& Name);
// Flushes the folder holding Path (its entries: created, renamed, removed).
void IoSyncDir(const std::string& Path);

enum class TFaultMode : uint8_t {
    Fail,      // the Nth operation fails with ENOSPC (a write stores half its bytes first); later ones succeed
    FailAll,   // the Nth and every later operation fail, as on a disk that stays full
    Crash,     // the process ends at the Nth operation (a write stores half its bytes first)
};
// Arms the fault: the Nth operation from now (1 = the next one) misbehaves.
// N <= 0 disarms. The count of operations restarts at 0.
void SetIoFault(int64_t N, TFaultMode Mode);
// Operations counted since the last SetIoFault.
int64_t IoOperations();

// ---------------------------------------------------------------------------
// Index files: a 64-byte header, then the 8-byte records. The identifier
// index (file 0) also carries a copy of the summary records and the packed
// spatial tree, so that a reader can answer from it without loading the
// database. Files of the older shape (records only) are still read.

inline constexpr int64_t IxHeaderSize = 64;
inline constexpr int64_t TreeNodeSize = 24;  // four singles, first, count
inline constexpr int64_t TreeItemSize = 20;  // entry number, four singles

struct TIxHeader {
    uint32_t Which = 0;
    bool Clean = false;          // written at a checkpoint: it matches the stamp below
    uint64_t Entries = 0;
    uint64_t SumBytes = 0;       // size of the summary file it was made from
    uint64_t DataBytes = 0;      // size of the data file
    int32_t LastItemID = 0;
    uint32_t TreeLevels = 0;     // file 0: levels of the tree
    uint64_t TreeNodes = 0;      // file 0: nodes of the tree
    friend bool operator==(const TIxHeader&, const TIxHeader&) = default;
};
void EncodeIxHeader(const TIxHeader& H, uint8_t* Out);
// False when the bytes are no header of this kind (wrong magic or checksum).
bool DecodeIxHeader(const uint8_t* In, TIxHeader& H);

// ---------------------------------------------------------------------------
// The journal ("base.pyxgj"): before a change touches the summary or data
// file, what it may overwrite is saved there and flushed; a journal that is
// still complete when the database is opened again is played back, so that
// every change is done whole or not at all.

struct TSavedRegion {
    uint8_t File = 0;            // 0: summary, 1: data
    int64_t Offset = 0;
    std::vector<uint8_t> Bytes;
};
struct TJournal {
    int64_t SumBytes = 0;        // sizes before the change
    int64_t DataBytes = 0;
    std::array<uint8_t, 260> Header{}; // the header before the change
    std::vector<TSavedRegion> Regions;
};
inline constexpr std::array<char, 8> JournalMagic = {'P', 'Y', 'X', 'G', 'J', 'N', 'L', '1'};
std::vector<uint8_t> EncodeJournal(const TJournal& J);
// False for an empty, partial or damaged journal (one never completed, so
// nothing was changed under it).
bool DecodeJournal(const std::vector<uint8_t>& Bytes, TJournal& J);

// 64-bit FNV-1a.
uint64_t Fnv1a(const uint8_t* P, size_t N, uint64_t Seed = 0xcbf29ce484222325ull) noexcept;

} // namespace PYX_GeoDB::detail
