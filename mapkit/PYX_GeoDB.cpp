// The geographic database component: opening and creating (with the repair
// of interrupted changes), opening for reading beside a writer, closing, the
// header, and the saving and checking of the index files.
#include "mapkit/PYX_GeoDB.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "corekit/PYX_filesys.h"
#include "mapkit/internal/GeoDBFormat.h"
#include "mapkit/internal/GeoDBState.h"

namespace PYX_GeoDB {

using namespace detail;

const std::array<std::string_view, 9> GDB_ITEMNAMES = {"Border", "Town", "City", "Lake", "River",
                                                       "Road",   "Route", "BLOB", "Undefined"};

void ClearMetaInfo(TMetaInfo& Meta) noexcept
{
    Meta.Keywords.clear();
    Meta.Caption.clear();
    Meta.FilePath.clear();
    Meta.Descriptor.clear();
    Meta.Extra.clear();
}

void ClearGdbData(TgdbData& Data)
{
    Data = TgdbData{};
    Data.TimeStamp = vcl::Now();
}

TSCoords ExtractLocation(const TgdbData& Data) noexcept { return {Data.LatLow, Data.LongLow}; }

namespace {

// File numbers: the five indexes 0..4, then the summary and the data file.
constexpr int fSum = 5;
constexpr int fData = 6;

// Chunk of records decoded per read when loading a file.
constexpr int64_t ChunkRecords = 8192;

// Reads a file of fixed-size records in chunks and hands each record to Take.
template <typename F>
void ReadRecords(int Fd, const std::string& Name, int64_t Count, int64_t RecSize, int64_t Offset, F&& Take)
{
    std::vector<uint8_t> buf;
    for (int64_t done = 0; done < Count;) {
        int64_t n = std::min(ChunkRecords, Count - done);
        buf.resize(static_cast<size_t>(n * RecSize));
        ReadAt(Fd, buf.data(), n * RecSize, Offset + done * RecSize, Name);
        for (int64_t k = 0; k < n; ++k) Take(buf.data() + k * RecSize);
        done += n;
    }
}

std::string Plural(int64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Size in bytes of the data block of a record; 0 when it has none.
int64_t BlockEnd(const TgdbData& D) noexcept
{
    if (IsPolygonKind(D.Kind) && D.FilePos != -1) return int64_t(D.FilePos) + int64_t(D.DataSize) * PointSize;
    if (D.Kind == gitBLOB) return int64_t(D.FilePos) + MetaSize + D.DataSize;
    return 0;
}

// What an opening read: the header, the records and how the files stood.
struct TLoad {
    TgdbHeader Header;
    std::vector<TgdbData> Sum;
    int64_t SumBytes = 0;        // size of the summary file
    int64_t DataBytes = 0;       // size of the data file
    int64_t PartialBytes = 0;    // bytes of a partial record at the end of the summary
    std::vector<size_t> Beyond;  // entries whose data block passes the end of the data file
    bool DuplicateLast = false;  // the last record repeats an earlier one (a deletion cut short)
};

// Checks every record: a known kind, an identifier the database gave out, a
// finite box and a data block inside the data file. Blocks that pass the end
// of the data file are the trace of an append cut short and are listed; other
// damage raises through Corrupt.
template <typename C>
void CheckRecords(TLoad& L, C&& Corrupt)
{
    for (size_t e = 0; e < L.Sum.size(); ++e) {
        const TgdbData& d = L.Sum[e];
        auto at = [e] { return "entry " + std::to_string(e + 1) + " "; };
        if (d.Kind > gitUndefined) throw Corrupt(at() + "has an unknown kind " + std::to_string(int(d.Kind)));
        if (d.ItemID < 1 || d.ItemID > L.Header.LastItemID) throw Corrupt(at() + "has an invalid item identifier");
        if (!std::isfinite(d.LatLow) || !std::isfinite(d.LatHigh) || !std::isfinite(d.LongLow) ||
            !std::isfinite(d.LongHigh))
            throw Corrupt(at() + "has a non-finite bounding box");
        const bool block = (IsPolygonKind(d.Kind) && d.FilePos != -1) || d.Kind == gitBLOB;
        if (!block) continue;
        if (d.FilePos < HeaderSize || d.DataSize < 0) throw Corrupt(at() + "points outside the data file");
        if (BlockEnd(d) > L.DataBytes) L.Beyond.push_back(e);
    }
    // Deleting writes the last record into the gap and then cuts it off; an
    // interruption in between leaves the last record twice.
    const size_t n = L.Sum.size();
    if (n >= 2) {
        const TgdbData& last = L.Sum[n - 1];
        for (size_t k = 0; k + 1 < n; ++k)
            if (L.Sum[k].ItemID == last.ItemID) {
                if (!(L.Sum[k] == last)) throw Corrupt("an item identifier is used twice");
                L.DuplicateLast = true;
                break;
            }
    }
}

bool IdentifiersUnique(const std::vector<TgdbData>& Sum)
{
    std::vector<int32_t> ids;
    ids.reserve(Sum.size());
    for (const TgdbData& d : Sum) ids.push_back(d.ItemID);
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}

// The records but for the entries listed (ascending) in Drop.
std::vector<TgdbData> Without(std::vector<TgdbData>& Sum, const std::vector<size_t>& Drop)
{
    std::vector<TgdbData> kept;
    kept.reserve(Sum.size());
    size_t b = 0;
    for (size_t e = 0; e < Sum.size(); ++e) {
        if (b < Drop.size() && Drop[b] == e) {
            ++b;
            continue;
        }
        kept.push_back(std::move(Sum[e]));
    }
    return kept;
}

// Reads and checks one index file. Good is set when it lists every entry
// once, sorted, with the entry's key; Stamp gets its header (Which = 99 for
// a file of the older shape without one).
struct TIndexFile {
    bool Good = false;
    bool Present = false;
    TIxHeader Stamp;
    std::vector<TIxItemIDRec> Ids;
    std::vector<TIxLLRec> LL;
};

TIndexFile ReadIndexFile(const std::string& Path, int Which, const std::vector<TgdbData>& Sum)
{
    TIndexFile r;
    TFd f = OpenExisting(Path, O_RDONLY);
    if (!f) return r;
    r.Present = true;
    const int64_t n = static_cast<int64_t>(Sum.size());
    const int64_t size = FileSizeOf(f.Get(), Path);
    int64_t offset = 0;
    r.Stamp.Which = 99;
    if (size >= IxHeaderSize) {
        uint8_t h[IxHeaderSize];
        ReadAt(f.Get(), h, IxHeaderSize, 0, Path);
        TIxHeader hd;
        if (DecodeIxHeader(h, hd)) {
            // The identifier index of a checkpoint carries the records and
            // the tree after its own records; the others are records only.
            const uint64_t want = Which != 0 || !hd.Clean
                                      ? IxHeaderSize + n * IxRecSize
                                      : IxHeaderSize + n * (IxRecSize + SumRecSize + TreeItemSize) +
                                            uint64_t(hd.TreeLevels) * 8 + hd.TreeNodes * TreeNodeSize;
            if (hd.Which != static_cast<uint32_t>(Which) || hd.Entries != static_cast<uint64_t>(n) ||
                static_cast<uint64_t>(size) != want)
                return r;
            r.Stamp = hd;
            offset = IxHeaderSize;
        }
    }
    if (offset == 0 && size != n * IxRecSize) return r;
    std::vector<uint8_t> seen(static_cast<size_t>(n), 0);
    auto permutation = [&](int32_t rec) {
        if (rec < 0 || rec >= n || seen[static_cast<size_t>(rec)]) return false;
        seen[static_cast<size_t>(rec)] = 1;
        return true;
    };
    bool ok = true;
    if (Which == 0) {
        r.Ids.reserve(static_cast<size_t>(n));
        ReadRecords(f.Get(), Path, n, IxRecSize, offset, [&](const uint8_t* p) { r.Ids.push_back(DecodeIxItemID(p)); });
        for (size_t k = 0; ok && k < r.Ids.size(); ++k) {
            const TIxItemIDRec& x = r.Ids[k];
            ok = permutation(x.RecIndex) && x.ItemID == Sum[static_cast<size_t>(x.RecIndex)].ItemID &&
                 (k == 0 || r.Ids[k - 1].ItemID <= x.ItemID);
        }
    } else {
        r.LL.reserve(static_cast<size_t>(n));
        ReadRecords(f.Get(), Path, n, IxRecSize, offset, [&](const uint8_t* p) { r.LL.push_back(DecodeIxLL(p)); });
        for (size_t k = 0; ok && k < r.LL.size(); ++k) {
            const TIxLLRec& x = r.LL[k];
            ok = permutation(x.RecIndex) && x.Value == BoxKey(Sum[static_cast<size_t>(x.RecIndex)], Which - 1) &&
                 (k == 0 || r.LL[k - 1].Value <= x.Value);
        }
    }
    r.Good = ok;
    return r;
}

// Reads the journal; false when there is none worth playing back.
bool ReadJournal(int Fd, const std::string& Path, TJournal& J)
{
    const int64_t size = FileSizeOf(Fd, Path);
    // A file that does not start as a journal is not read whole.
    if (size < 8 || size > (int64_t(1) << 30)) return false;
    uint8_t magic[8];
    ReadAt(Fd, magic, 8, 0, Path);
    if (std::memcmp(magic, JournalMagic.data(), 8) != 0) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    ReadAt(Fd, bytes.data(), static_cast<int64_t>(bytes.size()), 0, Path);
    return DecodeJournal(bytes, J);
}

bool SameFile(int Fd, const std::string& Path)
{
    struct stat held, now;
    return ::fstat(Fd, &held) == 0 && ::stat(Path.c_str(), &now) == 0 && held.st_ino == now.st_ino &&
           held.st_dev == now.st_dev;
}

// Removes the temporaries of interrupted index saves and compactions of the
// database Base whose process is gone; returns their number and bytes.
std::pair<int64_t, int64_t> RemoveLeftovers(const std::string& Base)
{
    const auto slash = Base.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : Base.substr(0, slash);
    const std::string prefix = "." + (slash == std::string::npos ? Base : Base.substr(slash + 1)) + ".pyxg";
    std::pair<int64_t, int64_t> removed{0, 0};
    DIR* d = ::opendir(dir.c_str());
    if (!d) return removed;
    while (dirent* ent = ::readdir(d)) {
        const std::string name = ent->d_name;
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        // ".<file>.<pid>.<counter>.tmp"
        const std::string core = name.substr(0, name.size() - 4);
        const auto dot2 = core.rfind('.');
        if (dot2 == std::string::npos || dot2 == 0) continue;
        const auto dot1 = core.rfind('.', dot2 - 1);
        if (dot1 == std::string::npos) continue;
        const std::string pidText = core.substr(dot1 + 1, dot2 - dot1 - 1);
        if (pidText.empty() || pidText.find_first_not_of("0123456789") != std::string::npos || pidText.size() > 9)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(pidText));
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        const std::string path = dir + "/" + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) {
            ++removed.first;
            removed.second += st.st_size;
        }
    }
    ::closedir(d);
    return removed;
}

} // namespace

TGeoDB::TGeoDB(vcl::TComponent* AOwner) : vcl::TComponent(AOwner), ix_(std::make_unique<TIx>()) {}

TGeoDB::~TGeoDB()
{
    try {
        SaveUnsavedIndexes();
    } catch (...) {
        // Nothing can report the failure here; the files keep their last saved state.
    }
    CloseState();
}

std::string TGeoDB::FilePath(int Which) const
{
    switch (Which) {
    case fSum: return base_ + ".pyxgds";
    case fData: return base_ + ".pyxgdd";
    default: return base_ + ".pyxgi" + static_cast<char>('0' + Which);
    }
}

std::string TGeoDB::JournalPath() const { return base_ + ".pyxgj"; }

std::string TGeoDB::GetDBName() const { return IsOpen() ? base_ : std::string(); }

int32_t TGeoDB::GetNumEntries() const noexcept
{
    if (view_ && sum_.empty()) return static_cast<int32_t>(view_->N);
    return static_cast<int32_t>(sum_.size());
}

void TGeoDB::SetLazyWrite(bool Value)
{
    if (Value == lazyWrite_) return;
    if (!Value) SaveUnsavedIndexes();
    lazyWrite_ = Value;
}

void TGeoDB::SetDBName(const std::string& Name)
{
    Close();
    if (!Name.empty()) Open(Name);
}

void TGeoDB::Close()
{
    if (!IsOpen()) return;
    SaveUnsavedIndexes();
    CloseState();
}

void TGeoDB::ResetHeader() noexcept { header_ = TgdbHeader{}; }

void TGeoDB::CloseState() noexcept
{
    if (tx_ && IsOpen() && !readOnly_) AbortChange();
    tx_.reset();
    if (journalFd_ >= 0) {
        // An empty journal is not needed any more; one that still holds a
        // change is played back by the next opening.
        try {
            TCommitLock lock(lockFd_, true);
            struct stat st;
            if (::fstat(journalFd_, &st) == 0 && st.st_size == 0 && SameFile(journalFd_, JournalPath()))
                ::unlink(JournalPath().c_str());
        } catch (...) {
        }
        ::close(journalFd_);
    }
    journalFd_ = -1;
    lazyWrite_ = false;
    ResetHeader();
    base_.clear();
    pathSum_.clear();
    if (lockFd_ >= 0) ::close(lockFd_); // closing the descriptor releases the locks
    lockFd_ = -1;
    if (dataFd_ >= 0) ::close(dataFd_);
    dataFd_ = -1;
    readOnly_ = false;
    dataSize_ = 0;
    pendFrom_ = -1;
    ixCleanOnDisk_ = false;
    view_.reset();
    metaOverlay_.clear();
    treeValid_ = false;
    tree_.clear();
    tree_.shrink_to_fit();
    treeItems_.clear();
    treeItems_.shrink_to_fit();
    treeBoxes_.clear();
    treeBoxes_.shrink_to_fit();
    treeLevels_.clear();
    staleWork_ = 0;
    sum_.clear();
    sum_.shrink_to_fit();
    ix_ = std::make_unique<TIx>();
    unsaved_.fill(false);
}

void TGeoDB::Open(const std::string& Name)
{
    const std::string base = PYX_filesys::StripExtension(Name);
    if (base.empty()) throw EPYXGeoDBError("Component \"" + GetName() + "\": invalid database name \"" + Name + "\".");
    recovery_.clear();
    if (wantReadOnly_) return OpenForReading(base);
    base_ = base;
    std::array<std::string, 7> path;
    for (int i = 0; i < 7; ++i) path[i] = FilePath(i);
    const std::string journalPath = JournalPath();
    base_.clear(); // stays closed until everything is loaded and checked

    auto corrupt = [&](const std::string& why) {
        return EPYXGeoDBError("Component \"" + GetName() + "\": corrupt database \"" + base + "\": " + why + ".");
    };
    auto report = [&](const std::string& line) { recovery_ += line + "\n"; };

    // A database on a medium we may not write to is opened for reading.
    for (int i : {fSum, fData})
        if (::access(path[i].c_str(), F_OK) == 0 && ::access(path[i].c_str(), W_OK) != 0 &&
            (errno == EACCES || errno == EROFS || errno == EPERM))
            return OpenForReading(base);

    TFd sumFd = OpenExisting(path[fSum], O_RDWR);
    TFd dataFd = OpenExisting(path[fData], O_RDWR);
    bool created = false;
    if (!sumFd) {
        // A new database, unless pieces of an old one are lying there.
        if (dataFd) throw corrupt("the summary file is missing");
        for (int i = 0; i < 5; ++i)
            if (TFd ix = OpenExisting(path[i], O_RDONLY); ix && FileSizeOf(ix.Get(), path[i]) > 0)
                throw corrupt("an index file exists without a summary file");
        int f = ::open(path[fSum].c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (f < 0) RaiseIO("Cannot create file", path[fSum], errno);
        sumFd = TFd(f);
        created = true;
    }
    if (!LockByte(sumFd.Get(), F_WRLCK, WriterByte, false)) {
        if (errno == EAGAIN || errno == EACCES)
            throw EPYXGeoDBError("Component \"" + GetName() + "\": database \"" + base + "\" is in use.");
        RaiseIO("Cannot lock file", path[fSum], errno);
    }
    // A summary replaced by another user while we waited is no longer the
    // database's file; the database is then busy.
    if (!SameFile(sumFd.Get(), path[fSum]))
        throw EPYXGeoDBError("Component \"" + GetName() + "\": database \"" + base + "\" is in use.");

    TLoad L;
    std::array<TIndexFile, 5> ixf;
    {
        std::optional<TCommitLock> commit;
        commit.emplace(sumFd.Get(), true);
        if (!created) {
            // Finish or undo a compaction of the data file that was interrupted:
            // a complete new summary without a new data file means the data file
            // was already switched and the summary must follow.
            const std::string newSum = path[fSum] + ".new", newData = path[fData] + ".new";
            TFd ns = OpenExisting(newSum, O_RDWR);
            TFd nd = OpenExisting(newData, O_RDONLY);
            if (ns && !nd) {
                if (!LockByte(ns.Get(), F_WRLCK, WriterByte, false)) RaiseIO("Cannot lock file", newSum, errno);
                IoRename(newSum, path[fSum]);
                commit.reset();
                sumFd = std::move(ns);
                commit.emplace(sumFd.Get(), true);
                dataFd = OpenExisting(path[fData], O_RDWR);
                report("finished an interrupted compaction of the data file");
            } else {
                if (ns) ::unlink(newSum.c_str());
                if (nd) ::unlink(newData.c_str());
            }
            // Play back a change that was cut short.
            if (TFd j = OpenExisting(journalPath, O_RDWR)) {
                TJournal J;
                if (ReadJournal(j.Get(), journalPath, J)) {
                    if (!dataFd) throw corrupt("the data file is missing");
                    for (const TSavedRegion& r : J.Regions)
                        if (r.File == 0 && r.Offset + static_cast<int64_t>(r.Bytes.size()) > J.SumBytes)
                            throw corrupt("the journal does not fit the summary");
                    IoTruncate(sumFd.Get(), J.SumBytes, path[fSum]);
                    IoTruncate(dataFd.Get(), J.DataBytes, path[fData]);
                    IoWrite(dataFd.Get(), J.Header.data(), HeaderSize, 0, path[fData]);
                    for (const TSavedRegion& r : J.Regions)
                        IoWrite(r.File == 0 ? sumFd.Get() : dataFd.Get(), r.Bytes.data(),
                                static_cast<int64_t>(r.Bytes.size()), r.Offset, r.File == 0 ? path[fSum] : path[fData]);
                    IoSync(dataFd.Get(), path[fData]);
                    IoSync(sumFd.Get(), path[fSum]);
                    report("rolled back a change that was interrupted");
                }
                IoTruncate(j.Get(), 0, journalPath);
                IoSync(j.Get(), journalPath);
            }
            if (auto [files, bytes] = RemoveLeftovers(base); files > 0)
                report("removed " + Plural(files, "leftover temporary file", "leftover temporary files") + " (" +
                       std::to_string(bytes) + " bytes)");
        }

        // Summary records; a partial record at the end is what a write cut
        // short leaves, and is cut off.
        L.SumBytes = FileSizeOf(sumFd.Get(), path[fSum]);
        L.PartialBytes = L.SumBytes % SumRecSize;
        if (L.SumBytes / SumRecSize > std::numeric_limits<int32_t>::max()) throw corrupt("too many entries");
        int64_t n = L.SumBytes / SumRecSize;
        // Room to grow, so that the first additions do not move every record.
        L.Sum.reserve(static_cast<size_t>(n + n / 4 + 64));
        ReadRecords(sumFd.Get(), path[fSum], n, SumRecSize, 0, [&](const uint8_t* p) { L.Sum.push_back(DecodeGdbData(p)); });

        // Header; a data file is made only for a database without entries.
        if (!dataFd) {
            if (n > 0) throw corrupt("the data file is missing");
            std::vector<uint8_t> bytes(HeaderSize);
            EncodeHeader(L.Header, bytes.data());
            ReplaceFile(path[fData], bytes);
            dataFd = OpenExisting(path[fData], O_RDWR);
            if (!dataFd) RaiseIO("Cannot open file", path[fData], ENOENT);
            L.DataBytes = HeaderSize;
        } else {
            L.DataBytes = FileSizeOf(dataFd.Get(), path[fData]);
            if (L.DataBytes < HeaderSize) throw corrupt("the data file is shorter than its header");
            uint8_t h[HeaderSize];
            ReadAt(dataFd.Get(), h, HeaderSize, 0, path[fData]);
            L.Header = DecodeHeader(h);
            if (L.Header.HeaderVersion != 4)
                throw corrupt("unknown header version " + std::to_string(L.Header.HeaderVersion));
            if (L.Header.LastItemID < 0) throw corrupt("negative last item identifier");
        }
        CheckRecords(L, corrupt);

        // Repairs that only cut: the partial record and a doubled last record.
        if (L.PartialBytes > 0) {
            IoTruncate(sumFd.Get(), n * SumRecSize, path[fSum]);
            report("cut off a partial summary record of " + Plural(L.PartialBytes, "byte", "bytes"));
        }
        if (L.DuplicateLast) {
            L.Sum.pop_back();
            --n;
            IoTruncate(sumFd.Get(), n * SumRecSize, path[fSum]);
            report("finished an interrupted deletion");
            L.Beyond.erase(std::remove(L.Beyond.begin(), L.Beyond.end(), static_cast<size_t>(n)), L.Beyond.end());
        }
        if (L.PartialBytes > 0 || L.DuplicateLast) IoSync(sumFd.Get(), path[fSum]);

        // Entries whose data is not there are taken out; the summary is
        // rewritten from the first of them on.
        if (!L.Beyond.empty()) {
            const size_t first = L.Beyond.front();
            const int64_t before = static_cast<int64_t>(L.Sum.size());
            std::vector<TgdbData> kept = Without(L.Sum, L.Beyond);
            std::vector<uint8_t> bytes((kept.size() - first) * SumRecSize);
            for (size_t e = first; e < kept.size(); ++e)
                EncodeGdbData(kept[e], bytes.data() + (e - first) * SumRecSize);
            // The records taken out are saved in the journal first.
            TJournal J;
            J.SumBytes = before * SumRecSize;
            J.DataBytes = L.DataBytes;
            EncodeHeader(L.Header, J.Header.data());
            TSavedRegion r;
            r.Offset = static_cast<int64_t>(first) * SumRecSize;
            r.Bytes.resize(static_cast<size_t>(J.SumBytes - r.Offset));
            ReadAt(sumFd.Get(), r.Bytes.data(), static_cast<int64_t>(r.Bytes.size()), r.Offset, path[fSum]);
            J.Regions.push_back(std::move(r));
            int jf = ::open(journalPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (jf < 0) RaiseIO("Cannot create file", journalPath, errno);
            TFd j(jf);
            const std::vector<uint8_t> jb = EncodeJournal(J);
            IoWrite(j.Get(), jb.data(), static_cast<int64_t>(jb.size()), 0, journalPath);
            IoTruncate(j.Get(), static_cast<int64_t>(jb.size()), journalPath);
            IoSync(j.Get(), journalPath);
            IoWrite(sumFd.Get(), bytes.data(), static_cast<int64_t>(bytes.size()), static_cast<int64_t>(first) * SumRecSize,
                    path[fSum]);
            IoTruncate(sumFd.Get(), static_cast<int64_t>(kept.size()) * SumRecSize, path[fSum]);
            IoSync(sumFd.Get(), path[fSum]);
            IoTruncate(j.Get(), 0, journalPath);
            IoSync(j.Get(), journalPath);
            report("dropped " + Plural(static_cast<int64_t>(L.Beyond.size()), "entry", "entries") +
                   " whose data lies past the end of the data file");
            L.Sum = std::move(kept);
            n = static_cast<int64_t>(L.Sum.size());
        }
        L.SumBytes = n * SumRecSize;
        for (int i = 0; i < 5 && !created; ++i) ixf[static_cast<size_t>(i)] = ReadIndexFile(path[i], i, L.Sum);
    }

    // Identifiers must be unique: a sound identifier index shows it by its
    // order, otherwise they are sorted here.
    if (ixf[0].Good) {
        for (size_t k = 1; k < ixf[0].Ids.size(); ++k)
            if (ixf[0].Ids[k - 1].ItemID == ixf[0].Ids[k].ItemID) throw corrupt("an item identifier is used twice");
    } else if (!IdentifiersUnique(L.Sum)) {
        throw corrupt("an item identifier is used twice");
    }

    // Commit; indexes that failed their check are rebuilt from the summary
    // and written, which can still fail and then closes again.
    base_ = base;
    pathSum_ = path[fSum];
    lockFd_ = sumFd.Release();
    dataFd_ = dataFd.Release();
    readOnly_ = false;
    dataSize_ = L.DataBytes;
    header_ = L.Header;
    sum_ = std::move(L.Sum);
    bool allGood = true;
    for (int i = 0; i < 5; ++i) allGood = allGood && ixf[static_cast<size_t>(i)].Good;
    const TIxHeader& s0 = ixf[0].Stamp;
    ixCleanOnDisk_ = allGood && s0.Which == 0 && s0.Clean;
    try {
        if (allGood) {
            ix_->Id.Assign(ixf[0].Ids);
            for (int w = 0; w < 4; ++w) ix_->LL[static_cast<size_t>(w)].Assign(ixf[static_cast<size_t>(w + 1)].LL);
        } else {
            RebuildIndexes();
            for (int i = 0; i < 5; ++i)
                if (!ixf[static_cast<size_t>(i)].Good || created) SaveIndex(i);
        }
        unsaved_.fill(false);
    } catch (...) {
        CloseState();
        throw;
    }
}

// ---------------------------------------------------------------------------
// Opening for reading

void TGeoDB::OpenForReading(const std::string& Base)
{
    base_ = Base;
    std::array<std::string, 7> path;
    for (int i = 0; i < 7; ++i) path[i] = FilePath(i);
    const std::string journalPath = JournalPath();
    base_.clear();
    auto corrupt = [&](const std::string& why) {
        return EPYXGeoDBError("Component \"" + GetName() + "\": corrupt database \"" + Base + "\": " + why + ".");
    };

    for (int attempt = 0;; ++attempt) {
        recovery_.clear();
        auto report = [&](const std::string& line) { recovery_ += line + "\n"; };
        TFd sumFd = OpenExisting(path[fSum], O_RDONLY);
        if (!sumFd) RaiseIO("Cannot open file", path[fSum], ENOENT);
        TFd dataFd = OpenExisting(path[fData], O_RDONLY);
        TCommitLock commit(sumFd.Get(), false);
        // A compaction may have switched the files while we waited.
        if (!SameFile(sumFd.Get(), path[fSum]) || (dataFd && !SameFile(dataFd.Get(), path[fData]))) {
            if (attempt < 100) continue;
            throw EPYXGeoDBError("Component \"" + GetName() + "\": database \"" + Base + "\" is in use.");
        }

        // A change in progress or cut short: the reader sees the state
        // before it, as the journal saved it.
        TJournal J;
        bool hot = false;
        if (TFd j = OpenExisting(journalPath, O_RDONLY)) hot = ReadJournal(j.Get(), journalPath, J);
        // A compaction cut short after it switched the data file: its new
        // summary is the one that goes with the data.
        TFd newSum = OpenExisting(path[fSum] + ".new", O_RDONLY);
        if (newSum && !OpenExisting(path[fData] + ".new", O_RDONLY)) {
            hot = false;
            report("reads a compaction of the data file that was interrupted as finished");
        } else {
            newSum = TFd();
        }
        const int recFd = newSum ? newSum.Get() : sumFd.Get();

        TLoad L;
        L.SumBytes = FileSizeOf(recFd, path[fSum]);
        if (hot) L.SumBytes = J.SumBytes;
        if (!dataFd) {
            if (L.SumBytes >= SumRecSize) throw corrupt("the data file is missing");
            L.DataBytes = HeaderSize;
        } else {
            L.DataBytes = hot ? J.DataBytes : FileSizeOf(dataFd.Get(), path[fData]);
            if (L.DataBytes < HeaderSize) throw corrupt("the data file is shorter than its header");
            uint8_t h[HeaderSize];
            if (hot) std::memcpy(h, J.Header.data(), HeaderSize);
            else ReadAt(dataFd.Get(), h, HeaderSize, 0, path[fData]);
            L.Header = DecodeHeader(h);
            if (L.Header.HeaderVersion != 4)
                throw corrupt("unknown header version " + std::to_string(L.Header.HeaderVersion));
        }
        L.PartialBytes = L.SumBytes % SumRecSize;
        const int64_t n = L.SumBytes / SumRecSize;
        if (n > std::numeric_limits<int32_t>::max()) throw corrupt("too many entries");

        // A checkpoint that matches the files answers without loading them.
        if (!hot && !newSum && L.PartialBytes == 0) {
            std::array<TIxHeader, 5> stamps;
            bool match = true;
            for (int i = 0; i < 5 && match; ++i) {
                TFd f = OpenExisting(path[i], O_RDONLY);
                uint8_t h[IxHeaderSize];
                match = f && FileSizeOf(f.Get(), path[i]) >= IxHeaderSize;
                if (match) ReadAt(f.Get(), h, IxHeaderSize, 0, path[i]);
                TIxHeader& s = stamps[static_cast<size_t>(i)];
                match = match && DecodeIxHeader(h, s) && s.Which == static_cast<uint32_t>(i) &&
                        s.Entries == static_cast<uint64_t>(n) && s.SumBytes == static_cast<uint64_t>(L.SumBytes) &&
                        s.DataBytes == static_cast<uint64_t>(L.DataBytes) && s.LastItemID == L.Header.LastItemID;
            }
            match = match && stamps[0].Clean;
            if (match) {
                TFd f = OpenExisting(path[0], O_RDONLY);
                const uint64_t size = f ? static_cast<uint64_t>(FileSizeOf(f.Get(), path[0])) : 0;
                const uint64_t want = IxHeaderSize + stamps[0].Entries * (IxRecSize + SumRecSize + TreeItemSize) +
                                      uint64_t(stamps[0].TreeLevels) * 8 + stamps[0].TreeNodes * TreeNodeSize;
                if (f && size == want && stamps[0].TreeLevels < 64 && stamps[0].TreeNodes <= 2 * stamps[0].Entries + 1) {
                    auto v = std::make_unique<TView>();
                    v->MapSize = static_cast<size_t>(size);
                    void* m = ::mmap(nullptr, v->MapSize, PROT_READ, MAP_SHARED, f.Get(), 0);
                    if (m != MAP_FAILED) {
                        v->Map = m;
                        v->N = stamps[0].Entries;
                        const auto* p = static_cast<const uint8_t*>(m);
                        v->Ids = p + IxHeaderSize;
                        v->Sums = v->Ids + v->N * IxRecSize;
                        v->Levels = v->Sums + v->N * SumRecSize;
                        v->TreeLevels = stamps[0].TreeLevels;
                        v->TreeNodes = stamps[0].TreeNodes;
                        v->Nodes = v->Levels + uint64_t(v->TreeLevels) * 8;
                        v->Items = v->Nodes + v->TreeNodes * TreeNodeSize;
                        view_ = std::move(v);
                    }
                }
            }
        }

        if (!view_) {
            // Load everything, as the journal and the files say, and repair in
            // memory only.
            L.Sum.reserve(static_cast<size_t>(n));
            if (hot) {
                std::vector<uint8_t> raw(static_cast<size_t>(n * SumRecSize), 0);
                const int64_t have = std::min(FileSizeOf(recFd, path[fSum]), n * SumRecSize);
                if (have > 0) ReadAt(recFd, raw.data(), have, 0, path[fSum]);
                for (const TSavedRegion& r : J.Regions)
                    if (r.File == 0 && r.Offset + static_cast<int64_t>(r.Bytes.size()) <= n * SumRecSize)
                        std::memcpy(raw.data() + r.Offset, r.Bytes.data(), r.Bytes.size());
                for (int64_t e = 0; e < n; ++e) L.Sum.push_back(DecodeGdbData(raw.data() + e * SumRecSize));
            } else {
                ReadRecords(recFd, path[fSum], n, SumRecSize, 0,
                            [&](const uint8_t* p) { L.Sum.push_back(DecodeGdbData(p)); });
            }
            CheckRecords(L, corrupt);
            if (hot) report("reads the state before a change that is in progress or was interrupted");
            if (L.PartialBytes > 0) report("ignores a partial summary record of " + Plural(L.PartialBytes, "byte", "bytes"));
            if (L.DuplicateLast) L.Sum.pop_back();
            if (!L.Beyond.empty()) {
                std::vector<TgdbData> kept = Without(L.Sum, L.Beyond);
                report("ignores " + Plural(static_cast<int64_t>(L.Beyond.size()), "entry", "entries") +
                       " whose data lies past the end of the data file");
                L.Sum = std::move(kept);
            }
            if (!IdentifiersUnique(L.Sum)) throw corrupt("an item identifier is used twice");
            sum_ = std::move(L.Sum);
        }
        metaOverlay_.clear();
        if (hot)
            for (const TSavedRegion& r : J.Regions)
                if (r.File == 1 && r.Offset >= HeaderSize) metaOverlay_.emplace_back(r.Offset, r.Bytes);
        base_ = Base;
        pathSum_ = path[fSum];
        lockFd_ = sumFd.Release();
        dataFd_ = dataFd.Release();
        readOnly_ = true;
        dataSize_ = L.DataBytes;
        header_ = L.Header;
        if (!view_) RebuildIndexes();
        unsaved_.fill(false);
        // The lock is released with the guard; lockFd_ stays open.
        return;
    }
}

void TGeoDB::Materialize() const
{
    if (!view_ || !sum_.empty() || view_->N == 0) return;
    sum_.reserve(static_cast<size_t>(view_->N));
    for (uint64_t e = 0; e < view_->N; ++e) sum_.push_back(DecodeGdbData(view_->Sums + e * SumRecSize));
    RebuildIndexes();
    unsaved_.fill(false);
}

TgdbData TGeoDB::RecordAt(int32_t Rec) const
{
    if (!sum_.empty() || !view_) return sum_[static_cast<size_t>(Rec)];
    return DecodeGdbData(view_->Sums + static_cast<uint64_t>(Rec) * SumRecSize);
}

// ---------------------------------------------------------------------------
// Indexes

void TGeoDB::RebuildIndexes() const
{
    const size_t n = sum_.size();
    std::vector<TIxItemIDRec> ids(n);
    for (size_t e = 0; e < n; ++e) ids[e] = {sum_[e].ItemID, static_cast<int32_t>(e)};
    std::stable_sort(ids.begin(), ids.end(),
                     [](const TIxItemIDRec& a, const TIxItemIDRec& b) { return a.ItemID < b.ItemID; });
    ix_->Id.Assign(ids);
    std::vector<TIxLLRec> ll(n);
    for (int w = 0; w < 4; ++w) {
        for (size_t e = 0; e < n; ++e) ll[e] = {BoxKey(sum_[e], w), static_cast<int32_t>(e)};
        std::stable_sort(ll.begin(), ll.end(), [](const TIxLLRec& a, const TIxLLRec& b) { return a.Value < b.Value; });
        ix_->LL[static_cast<size_t>(w)].Assign(ll);
    }
    ix_->Pending.clear();
    unsaved_.fill(true);
    treeValid_ = false;
}

void TGeoDB::SaveIndex(int32_t Index)
{
    if (!IsOpen() || Index < 0 || Index > 4 || readOnly_) return;
    // The summary records an index refers to are written first.
    FlushPending();
    EnsureSorted();
    const size_t n = sum_.size();
    TIxHeader h;
    h.Which = static_cast<uint32_t>(Index);
    h.Entries = n;
    h.SumBytes = n * SumRecSize;
    h.DataBytes = static_cast<uint64_t>(dataSize_);
    h.LastItemID = header_.LastItemID;
    std::vector<uint8_t> bytes;
    if (Index == 0) {
        // The identifier index carries the checkpoint a reader opens from:
        // the summary records and the packed tree.
        if (!treeValid_) BuildTree();
        h.Clean = true;
        h.TreeLevels = static_cast<uint32_t>(treeLevels_.size());
        h.TreeNodes = tree_.size();
        bytes.resize(static_cast<size_t>(IxHeaderSize + n * (IxRecSize + SumRecSize + TreeItemSize) +
                                         treeLevels_.size() * 8 + tree_.size() * TreeNodeSize));
        uint8_t* p = bytes.data() + IxHeaderSize;
        ix_->Id.ForRange(0, n, [&](const TIxItemIDRec& r) {
            EncodeIxItemID(r, p);
            p += IxRecSize;
        });
        for (size_t e = 0; e < n; ++e, p += SumRecSize) EncodeGdbData(sum_[e], p);
        for (size_t l : treeLevels_) {
            StoreU32(p, static_cast<uint32_t>(l));
            StoreU32(p + 4, static_cast<uint32_t>(static_cast<uint64_t>(l) >> 32));
            p += 8;
        }
        for (const TNode& nd : tree_) {
            StoreF32(p, nd.LatLow);
            StoreF32(p + 4, nd.LatHigh);
            StoreF32(p + 8, nd.LongLow);
            StoreF32(p + 12, nd.LongHigh);
            StoreU32(p + 16, nd.First);
            StoreU32(p + 20, nd.Count);
            p += TreeNodeSize;
        }
        for (size_t k = 0; k < n; ++k, p += TreeItemSize) {
            StoreU32(p, static_cast<uint32_t>(treeItems_[k]));
            for (int c = 0; c < 4; ++c) StoreF32(p + 4 + 4 * c, treeBoxes_[k][static_cast<size_t>(c)]);
        }
    } else {
        bytes.resize(static_cast<size_t>(IxHeaderSize + n * IxRecSize));
        uint8_t* p = bytes.data() + IxHeaderSize;
        ix_->LL[static_cast<size_t>(Index - 1)].ForRange(0, n, [&](const TIxLLRec& r) {
            EncodeIxLL(r, p);
            p += IxRecSize;
        });
    }
    EncodeIxHeader(h, bytes.data());
    ReplaceFile(FilePath(Index), bytes);
    unsaved_[static_cast<size_t>(Index)] = false;
    if (Index == 0) ixCleanOnDisk_ = true;
}

void TGeoDB::SaveUnsavedIndexes()
{
    if (!IsOpen() || readOnly_) return;
    FlushPending();
    // The identifier index is written last: it marks the set as a checkpoint.
    for (int i : {1, 2, 3, 4, 0})
        if (unsaved_[static_cast<size_t>(i)]) SaveIndex(i);
}

// Before the first change after a checkpoint, the header of the identifier
// index is overwritten in place by one that says the index files are out of
// date, so that neither a reader nor a later opening trusts them. The records
// after it stay as they are: a reader that mapped the file keeps reading the
// checkpoint it opened on (a later checkpoint replaces the file).
void TGeoDB::MarkIndexesDirty()
{
    if (!ixCleanOnDisk_) return;
    std::vector<uint8_t> bytes(IxHeaderSize);
    TIxHeader h;
    h.Which = 0;
    h.Clean = false;
    h.Entries = static_cast<uint64_t>(GetNumEntries());
    EncodeIxHeader(h, bytes.data());
    const std::string path = FilePath(0);
    if (TFd f = OpenExisting(path, O_WRONLY)) {
        IoWrite(f.Get(), bytes.data(), IxHeaderSize, 0, path);
        IoSync(f.Get(), path);
    } else {
        ReplaceFile(path, bytes, true);
    }
    ixCleanOnDisk_ = false;
    unsaved_[0] = true;
}

// ---------------------------------------------------------------------------
// Header

void TGeoDB::SetDescription(const std::string& Text)
{
    if (!IsOpen()) return;
    std::string text = Text.substr(0, GdbDescriptionRoom);
    if (text == header_.Description) return;
    if (readOnly_) throw EPYXGeoDBError(Err("SetDescription", "cannot open database"));
    FlushPending();
    std::string old = header_.Description;
    try {
        MarkIndexesDirty();
        BeginChange({}, -1, false);
        header_.Description = std::move(text);
        WriteHeaderInChange(header_);
        CommitChange();
    } catch (...) {
        header_.Description = std::move(old);
        AbortChange();
        throw EPYXGeoDBError(Err("SetDescription", "cannot open database"));
    }
}

void TGeoDB::SetRevision(int32_t Value)
{
    if (!IsOpen() || Value == header_.Revision) return;
    if (readOnly_) throw EPYXGeoDBError(Err("SetRevision", "cannot open database"));
    FlushPending();
    int32_t old = header_.Revision;
    try {
        MarkIndexesDirty();
        BeginChange({}, -1, false);
        header_.Revision = Value;
        WriteHeaderInChange(header_);
        CommitChange();
    } catch (...) {
        header_.Revision = old;
        AbortChange();
        throw EPYXGeoDBError(Err("SetRevision", "cannot open database"));
    }
}

TgdbData TGeoDB::GetSumdata(int32_t i) const
{
    const int32_t n = GetNumEntries();
    if (n == 0) return TgdbData{};
    return RecordAt(std::clamp(i, 1, n) - 1);
}

TIxItemIDRec TGeoDB::GetIxItemID(int32_t i) const
{
    Materialize();
    EnsureSorted();
    if (ix_->Id.Empty()) return {};
    TIxItemIDRec r = ix_->Id.At(static_cast<size_t>(std::clamp(i, 1, static_cast<int32_t>(ix_->Id.Size())) - 1));
    r.RecIndex += 1;
    return r;
}

TIxLLRec TGeoDB::GetLL(int Which, int32_t i) const
{
    Materialize();
    EnsureSorted();
    const TLLIndex& ix = ix_->LL[static_cast<size_t>(Which)];
    if (ix.Empty()) return {};
    TIxLLRec r = ix.At(static_cast<size_t>(std::clamp(i, 1, static_cast<int32_t>(ix.Size())) - 1));
    r.RecIndex += 1;
    return r;
}

TIxLLRec TGeoDB::GetIxLatLow(int32_t i) const { return GetLL(0, i); }
TIxLLRec TGeoDB::GetIxLatHigh(int32_t i) const { return GetLL(1, i); }
TIxLLRec TGeoDB::GetIxLongLow(int32_t i) const { return GetLL(2, i); }
TIxLLRec TGeoDB::GetIxLongHigh(int32_t i) const { return GetLL(3, i); }

void TGeoDB::ReadSystemInformation(std::string& Text) const
{
    if (!IsOpen()) {
        Text = "no database open";
        return;
    }
    const bool fromCheckpoint = view_ && sum_.empty();
    std::array<int64_t, 9> perKind{};
    if (fromCheckpoint) {
        for (uint64_t e = 0; e < view_->N; ++e)
            ++perKind[std::min<size_t>(view_->Sums[e * SumRecSize + 108], gitUndefined)];
    } else {
        for (const TgdbData& d : sum_) ++perKind[std::min<size_t>(d.Kind, gitUndefined)];
    }
    Text = "database: " + base_ + "\n";
    Text += "entries: " + std::to_string(GetNumEntries()) + "\n";
    for (size_t k = 0; k < perKind.size(); ++k)
        if (perKind[k] > 0) Text += "  " + std::string(GDB_ITEMNAMES[k]) + ": " + std::to_string(perKind[k]) + "\n";
    Text += "last item identifier: " + std::to_string(header_.LastItemID) + "\n";
    Text += "header version: " + std::to_string(header_.HeaderVersion) + "\n";
    Text += "description: " + header_.Description + "\n";
    Text += "revision: " + std::to_string(header_.Revision) + "\n";
    Text += "lazy write: " + std::string(lazyWrite_ ? "on" : "off") + "\n";
    if (readOnly_) Text += fromCheckpoint ? "opened for reading from the checkpoint\n" : "opened for reading\n";
    for (int i : {fSum, fData}) {
        struct stat st;
        int64_t size = ::stat(FilePath(i).c_str(), &st) == 0 ? st.st_size : -1;
        Text += (i == fSum ? "summary file size: " : "data file size: ") + std::to_string(size) + "\n";
    }
}

} // namespace PYX_GeoDB
