// The geographic database component: adding, replacing, deleting and reading
// back items, the meta blocks of BLOBs, the batching of writes under
// LazyWrite and the compaction of the data file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "corekit/PYX_stringl.h"
#include "mapkit/PYX_GeoDB.h"
#include "mapkit/internal/GeoDBFormat.h"
#include "mapkit/internal/GeoDBState.h"
#include "vcl/System.h"

namespace PYX_GeoDB {

using namespace detail;

namespace {

// Polygon and BLOB copy loops move at most this many bytes per call, and progress is reported
// after each block. Compaction copies four times this much per call.
constexpr int64_t BlobBlock = 16384;       // bytes moved per read or write of a BLOB
constexpr int64_t PointBlock = 2048;       // points per read or write of a polygon
constexpr size_t PendingLimit = 8192;      // summary records collected under LazyWrite
// Every block must end at or below this value, because FilePos is stored as int32_t. BuildRecord,
// WriteBlock and the stream forms of AddBLOB and ReplaceBLOB all check against it before any
// static_cast<int32_t> of a position or size.
constexpr int64_t MaxFilePos = std::numeric_limits<int32_t>::max();

// Gives a percentage of Done over Total, rounded by vcl::SatRound and clamped to 0..100. For
// example, 2048 of 4096 gives 50. A Total of zero or less gives 100 so there is no division by
// zero. The clamp also keeps a Done larger than Total at 100.
int32_t Percent(int64_t Done, int64_t Total) noexcept
{
    if (Total <= 0) return 100;
    return std::clamp(vcl::SatRound(static_cast<double>(Done) * 100.0 / static_cast<double>(Total)), 0, 100);
}

// Returns true only when all four values are finite. A single NaN or infinity rejects the whole
// bounding box.
bool Finite(float a, float b, float c, float d) noexcept
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Returns the text after the last '/', or the whole string when there is no slash. A path ending
// in '/' gives an empty string, which RetrieveBLOB rejects.
std::string FileNamePart(const std::string& Path)
{
    auto k = Path.find_last_of('/');
    return k == std::string::npos ? Path : Path.substr(k + 1);
}

// Reports percentages to a callback only when they change.
class TProgress {
public:
    // Only a reference to Report is kept, so the std::function must outlive this object. Each
    // caller therefore builds a local report function first and passes it in.
    explicit TProgress(const std::function<void(int32_t)>& Report) : report_(Report) {}
    void Set(int32_t P)
    {
        // last_ starts at 0, so Set(0) reports nothing. Callers send 0 themselves through
        // TGeoDB::Report beforehand, and repeated equal percentages from small blocks are dropped.
        if (P != last_) {
            last_ = P;
            report_(P);
        }
    }

private:
    // The reference is borrowed from the caller's stack and is never copied.
    const std::function<void(int32_t)>& report_;
    int32_t last_ = 0;
};

// A file written beside Target under a temporary name and renamed over it
// on Commit; removed when not committed.
class TTempFile {
public:
    // Keeps asking TempNameFor for a new name while open fails with EEXIST. O_EXCL ensures an
    // existing file is never taken over. Any other error, or more than a hundred collisions,
    // raises through RaiseIO.
    explicit TTempFile(const std::string& Target) : target_(Target)
    {
        for (int attempt = 0; !fd_; ++attempt) {
            path_ = TempNameFor(Target);
            int f = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (f >= 0) fd_ = TFd(f);
            else if (errno != EEXIST || attempt > 100) RaiseIO("Cannot create file", path_, errno);
        }
    }
    ~TTempFile()
    {
        // Removes the temporary file whenever Commit did not finish, including when the sync,
        // close or rename inside Commit threw. No half-written file is left beside the target.
        if (!committed_) ::unlink(path_.c_str());
    }
    int Fd() const noexcept { return fd_.Get(); }
    const std::string& Path() const noexcept { return path_; }
    // Order matters here: flush the data, close, then rename. The target is only ever replaced by
    // a file whose bytes are already on disk. A failing close is reported as a write error,
    // because delayed write errors can surface at close.
    void Commit()
    {
        IoSync(fd_.Get(), path_);
        // The descriptor is released from the TFd before closing, so the TFd does not close it a
        // second time.
        int f = fd_.Release();
        if (::close(f) != 0) RaiseIO("Cannot write file", path_, errno);
        IoRename(path_, target_);
        committed_ = true;
    }

private:
    std::string target_, path_;
    TFd fd_;
    bool committed_ = false;
};

// Size in bytes of the data block of a record; 0 when it has none.
int64_t BlockBytes(const TgdbData& D) noexcept
{
    // Only records with a placed block have bytes. A polygon of 10 points takes 10 * PointSize
    // bytes. A BLOB of 100 bytes takes MetaSize + 100, because its meta block comes first. Every
    // other kind takes 0.
    if (D.FilePos < 0) return 0;
    if (IsPolygonKind(D.Kind)) return int64_t(D.DataSize) * PointSize;
    if (D.Kind == gitBLOB) return MetaSize + D.DataSize;
    return 0;
}

} // namespace

std::string TGeoDB::Err(const std::string& Routine, const std::string& What) const
{
    // Builds the text of every EPYXGeoDBError raised here, for example: Component "DB1": AddData:
    // the database is full.
    return "Component \"" + GetName() + "\": " + Routine + ": " + What + ".";
}

void TGeoDB::Report(int32_t Percent)
{
    // Progress is forwarded only when an OnPercentDone handler is set. Without one, every Report
    // call does nothing.
    if (OnPercentDone) OnPercentDone(this, Percent);
}

void TGeoDB::CheckWritable(const char* Routine) const
{
    if (readOnly_) throw EPYXGeoDBError(Err(Routine, "the database is read-only"));
}

int32_t TGeoDB::CheckedEntry(int32_t Entry) const
{
    // Returns Entry for a 1-based number from 1 to the entry count, and 0 otherwise, including
    // when the database is closed. Callers use 0 to return quietly instead of raising.
    return IsOpen() && Entry >= 1 && Entry <= GetNumEntries() ? Entry : 0;
}

void TGeoDB::CheckBlock(const TgdbData& D, const char* Routine) const
{
    const int64_t bytes = BlockBytes(D);
    // Rejects a block that starts inside the header, has a negative size, or runs past dataSize_.
    // For example, a 20-byte BLOB block at dataSize_ - 10 fails. dataSize_ also counts blocks
    // appended by an unflushed LazyWrite batch.
    if (D.FilePos < HeaderSize || D.DataSize < 0 || D.FilePos + bytes > dataSize_)
        throw EPYXGeoDBError(Err(Routine, "corrupt database: the data block of item " + std::to_string(D.ItemID) +
                                              " lies outside the data file"));
}

// ---------------------------------------------------------------------------
// Changes and the journal

void TGeoDB::BeginChange(const std::vector<int32_t>& Recs, int64_t MetaPos, bool Batch)
{
    // The journal is opened lazily, stays open for later changes, and has its directory flushed
    // once so the file itself survives a crash.
    const std::string jpath = JournalPath();
    if (journalFd_ < 0) {
        int f = ::open(jpath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (f < 0) RaiseIO("Cannot create file", jpath, errno);
        journalFd_ = f;
        IoSyncDir(jpath);
    }
    // The transaction records what is needed to undo the change. This is the in-memory header and
    // entry count, the lengths of both files, the original bytes of each summary record in Recs,
    // and the meta block at MetaPos.
    auto tx = std::make_unique<TTx>();
    tx->Batch = Batch;
    tx->HeaderBefore = header_;
    tx->EntriesBefore = GetNumEntries();
    // The summary length saved is what is actually on disk. During a LazyWrite batch only records
    // before pendFrom_ are stored. For example, with pendFrom_ = 100 and 105 entries in memory,
    // SumBytes is 100 * SumRecSize.
    const int64_t stored = pendFrom_ >= 0 ? pendFrom_ : GetNumEntries();
    tx->J.SumBytes = stored * SumRecSize;
    tx->J.DataBytes = dataSize_;
    EncodeHeader(header_, tx->J.Header.data());
    for (int32_t r : Recs) {
        // File 0 means the summary, reached through lockFd_, and File 1 the data file. Record r is
        // saved from offset r * SumRecSize, so record 3 starts at 3 * SumRecSize.
        TSavedRegion reg;
        reg.File = 0;
        reg.Offset = int64_t(r) * SumRecSize;
        reg.Bytes.resize(SumRecSize);
        ReadAt(lockFd_, reg.Bytes.data(), SumRecSize, reg.Offset, pathSum_);
        tx->J.Regions.push_back(std::move(reg));
    }
    // A meta block is the only data-file region overwritten in place, so it is the only one saved.
    // Appended blocks are undone by cutting the file back to DataBytes.
    if (MetaPos >= 0) {
        TSavedRegion reg;
        reg.File = 1;
        reg.Offset = MetaPos;
        reg.Bytes.resize(MetaSize);
        ReadAt(dataFd_, reg.Bytes.data(), MetaSize, MetaPos, FilePath(6));
        tx->J.Regions.push_back(std::move(reg));
    }
    // The journal is written and made durable before any file is touched. Truncating to the exact
    // encoded size drops the tail of a longer journal left from an earlier change.
    const std::vector<uint8_t> bytes = EncodeJournal(tx->J);
    try {
        IoWrite(journalFd_, bytes.data(), static_cast<int64_t>(bytes.size()), 0, jpath);
        IoTruncate(journalFd_, static_cast<int64_t>(bytes.size()), jpath);
        IoSync(journalFd_, jpath);
    } catch (...) {
        // Nothing was changed under it; a partial journal is never played back.
        (void)::ftruncate(journalFd_, 0);
        throw;
    }
    // tx_ is set only once the journal is on disk. AbortChange returns early when tx_ is empty, so
    // it never plays back a change that did not start.
    tx_ = std::move(tx);
}

void TGeoDB::WriteHeaderInChange(const TgdbHeader& Header)
{
    // The data file is kept open; one removed behind our back would swallow
    // every later write.
    struct stat st;
    // A link count of zero means the open file has been unlinked. This is reported as ENOENT
    // before the header is written into a file nobody can reach.
    if (::fstat(dataFd_, &st) != 0 || st.st_nlink == 0) RaiseIO("Cannot write file", FilePath(6), ENOENT);
    uint8_t h[HeaderSize];
    EncodeHeader(Header, h);
    // The header always sits at offset 0 of the data file.
    IoWrite(dataFd_, h, HeaderSize, 0, FilePath(6));
    // Marks the data file so CommitChange flushes it before the journal is emptied.
    tx_->DataTouched = true;
}

void TGeoDB::WriteRecordInChange(int32_t Rec, const TgdbData& Data)
{
    uint8_t b[SumRecSize];
    EncodeGdbData(Data, b);
    // Summary records are written through lockFd_, the same descriptor the commit lock uses.
    // Record Rec lands at Rec * SumRecSize, so writing at the entry count extends the file by one
    // record.
    IoWrite(lockFd_, b, SumRecSize, int64_t(Rec) * SumRecSize, pathSum_);
    tx_->SumTouched = true;
}

void TGeoDB::CommitChange()
{
    // Only files this change touched are flushed. Both flushes must finish before the journal is
    // emptied, or a crash could leave changed files with no journal to undo them.
    if (tx_->DataTouched) IoSync(dataFd_, FilePath(6));
    if (tx_->SumTouched) IoSync(lockFd_, pathSum_);
    // Emptying the journal is the moment the change is made: from here on it
    // is not undone, so a failure to flush the empty journal is not raised
    // (only a power failure could still bring the journal back).
    IoTruncate(journalFd_, 0, JournalPath());
    // The transaction is dropped before the final flush. Whatever that flush does, the change
    // already counts as made and AbortChange can no longer act on it.
    tx_.reset();
    try {
        IoSync(journalFd_, JournalPath());
    } catch (...) {
    }
}

void TGeoDB::AbortChange() noexcept
{
    // Nothing to undo when no change is open, for example after a commit already reset tx_.
    if (!tx_) return;
    try {
        const TJournal& J = tx_->J;
        const std::string dataPath = FilePath(6);
        // Cutting both files back to their journaled lengths removes every appended summary record
        // and data block first. The header and the saved regions are then rewritten over what
        // remains.
        IoTruncate(lockFd_, J.SumBytes, pathSum_);
        IoTruncate(dataFd_, J.DataBytes, dataPath);
        IoWrite(dataFd_, J.Header.data(), HeaderSize, 0, dataPath);
        for (const TSavedRegion& r : J.Regions)
            IoWrite(r.File == 0 ? lockFd_ : dataFd_, r.Bytes.data(), static_cast<int64_t>(r.Bytes.size()), r.Offset,
                    r.File == 0 ? pathSum_ : dataPath);
        // Both files are flushed before the journal is emptied. Otherwise a crash could leave
        // partly restored files and no journal to finish the restore.
        IoSync(dataFd_, dataPath);
        IoSync(lockFd_, pathSum_);
        IoTruncate(journalFd_, 0, JournalPath());
        IoSync(journalFd_, JournalPath());
        tx_.reset();
    } catch (...) {
        // The files could not be put back now; the journal still holds what
        // they were, and the next opening plays it back. Until then this
        // component no longer matches them.
        tx_.reset();
        // CloseState is used because the in-memory records may describe files that were only half
        // restored.
        CloseState();
    }
}

// Writes the summary records of a LazyWrite batch and the header, and ends
// the batch. When that fails, the files and the component go back to where
// the batch began.
void TGeoDB::FlushPending()
{
    // Does nothing unless a LazyWrite batch is open. Single-step changes commit on their own and
    // never reach this point.
    if (!IsOpen() || !tx_ || !tx_->Batch) return;
    TCommitLock lock(lockFd_, true);
    try {
        // All records from pendFrom_ to the end go out in one write. With pendFrom_ = 100 and 105
        // entries, five records are written starting at offset 100 * SumRecSize.
        if (pendFrom_ >= 0) {
            const size_t from = static_cast<size_t>(pendFrom_);
            std::vector<uint8_t> bytes((sum_.size() - from) * SumRecSize);
            for (size_t e = from; e < sum_.size(); ++e) EncodeGdbData(sum_[e], bytes.data() + (e - from) * SumRecSize);
            IoWrite(lockFd_, bytes.data(), static_cast<int64_t>(bytes.size()), int64_t(from) * SumRecSize, pathSum_);
            tx_->SumTouched = true;
        }
        // The header carries the LastItemID advanced by each add in the batch, and so is written
        // only now, with the records.
        WriteHeaderInChange(header_);
        CommitChange();
        pendFrom_ = -1;
    } catch (...) {
        // Memory is rolled back before the files: the batch's records are dropped down to the
        // count saved when it began. Then the header and data size are restored, and the indexes
        // are rebuilt from the shortened sum_. AbortChange is noexcept, so the original exception
        // is the one rethrown.
        sum_.resize(static_cast<size_t>(tx_->EntriesBefore));
        header_ = tx_->HeaderBefore;
        dataSize_ = tx_->J.DataBytes;
        pendFrom_ = -1;
        RebuildIndexes();
        InvalidateTree();
        AbortChange();
        throw;
    }
}

// ---------------------------------------------------------------------------
// Writing

TgdbData TGeoDB::BuildRecord(const char* Routine, const TgdbName& Name, const TgdbPolygon& Polygon, bool Closed,
                             TgdbItem Kind, uint8_t AttrByte, vcl::TDateTime TimeStamp, int32_t AttrInt1,
                             float LatLow, float LatHigh, float LongLow, float LongHigh, float AttrFloat,
                             int32_t AttrInt2, const void* Data, int32_t DataLen, bool FromFile,
                             const TMetaInfo& /*Meta*/, const std::string& Source)
{
    TgdbData r;
    // Any kind value above gitUndefined is stored as gitUndefined. The name is cut to GdbNameRoom
    // characters.
    r.Kind = Kind > gitUndefined ? gitUndefined : Kind;
    r.Name = Name.substr(0, GdbNameRoom);
    r.AttrByte = AttrByte;
    r.TimeStamp = TimeStamp;
    r.AttrInt1 = AttrInt1;
    r.AttrInt2 = AttrInt2;
    r.AttrFloat = AttrFloat;
    // -1 marks a record with no data block. WriteBlock sets the real position once the block is
    // placed.
    r.FilePos = -1;
    // For polygon kinds the box arguments are ignored and the box is computed from the points. It
    // starts inverted so the first point sets all four sides. Points (10,20) and (12,18) give
    // LatLow 10, LatHigh 12, LongLow 18, LongHigh 20. An empty polygon keeps LatLow 90 above
    // LatHigh -90.
    if (IsPolygonKind(r.Kind)) {
        r.Closed = Closed;
        r.LatLow = 90;
        r.LatHigh = -90;
        r.LongLow = 180;
        r.LongHigh = -180;
        for (const TSCoords& p : Polygon) {
            if (!std::isfinite(p.Lat) || !std::isfinite(p.Long))
                throw EPYXGeoDBError(Err(Routine, "a point of the polygon is not a finite number"));
            r.LatLow = std::min(r.LatLow, p.Lat);
            r.LatHigh = std::max(r.LatHigh, p.Lat);
            r.LongLow = std::min(r.LongLow, p.Long);
            r.LongHigh = std::max(r.LongHigh, p.Long);
        }
        // The point count is capped at MaxFilePos / PointSize, so the later n * PointSize and the
        // int32_t DataSize cannot overflow.
        if (Polygon.size() > static_cast<size_t>(MaxFilePos / PointSize))
            throw EPYXGeoDBError(Err(Routine, "the polygon is too large"));
        r.DataSize = static_cast<int32_t>(Polygon.size());
    } else {
        if (!Finite(LatLow, LatHigh, LongLow, LongHigh))
            throw EPYXGeoDBError(Err(Routine, "a coordinate is not a finite number"));
        r.LatLow = LatLow;
        r.LatHigh = LatHigh;
        r.LongLow = LongLow;
        r.LongHigh = LongHigh;
        // A BLOB from memory needs a non-negative length and a non-null pointer when the length is
        // positive. A zero-length BLOB with a null pointer is accepted.
        if (r.Kind == gitBLOB && !FromFile) {
            if (DataLen < 0 || (DataLen > 0 && Data == nullptr))
                throw EPYXGeoDBError(Err(Routine, "invalid BLOB data"));
            r.DataSize = DataLen;
        }
        // For a BLOB from a file, DataSize is left for WriteBlock, which sets it to the number of
        // bytes actually copied.
        if (r.Kind == gitBLOB && FromFile) {
            if (Source.empty()) throw EPYXGeoDBError(Err(Routine, "no file name given"));
            // A source that cannot be opened is reported before anything is written.
            if (!OpenExisting(Source, O_RDONLY)) RaiseIO("Cannot open file", Source, ENOENT);
        }
    }
    return r;
}

// Appends the data block of Rec at End (advancing End); Source, when not
// empty, is the file a BLOB's bytes come from.
void TGeoDB::WriteBlock(TgdbData& Rec, int64_t& End, const TgdbPolygon& Polygon, const TMetaInfo& Meta,
                        const void* Data, int32_t DataLen, const std::string& Source)
{
    const std::string dataPath = FilePath(6);
    // The std::function is kept in a local because TProgress holds only a reference to it.
    std::function<void(int32_t)> report = [this](int32_t p) { Report(p); };
    TProgress progress(report);
    auto tooLarge = [&] { return EPYXGeoDBError(Err("AddData", "the data file would exceed 2 GiB")); };

    if (IsPolygonKind(Rec.Kind)) {
        const int64_t n = static_cast<int64_t>(Polygon.size());
        // The size limit is checked before anything is written. An item that would end past
        // MaxFilePos raises without touching the data file.
        if (End + n * PointSize > MaxFilePos) throw tooLarge();
        // FilePos is set before the writes. If a write throws, the caller cuts the file back to
        // where the block began.
        Rec.FilePos = static_cast<int32_t>(End);
        std::vector<uint8_t> buf;
        // Points are encoded and written PointBlock at a time. A 4096-point polygon takes two
        // writes and reports 50 and then 100.
        for (int64_t k = 0; k < n;) {
            const int64_t m = std::min(PointBlock, n - k);
            buf.resize(static_cast<size_t>(m * PointSize));
            for (int64_t j = 0; j < m; ++j) EncodePoint(Polygon[static_cast<size_t>(k + j)], buf.data() + j * PointSize);
            IoWrite(dataFd_, buf.data(), m * PointSize, End + k * PointSize, dataPath);
            k += m;
            progress.Set(Percent(k, n));
        }
        End += n * PointSize;
        return;
    }
    // Other kinds have no block. End stays at the old size, so callers see no change and do not
    // mark the data file touched.
    if (Rec.Kind != gitBLOB) return;

    // A BLOB block is its MetaSize-byte meta block followed directly by the bytes. Readers find
    // the bytes at FilePos + MetaSize.
    uint8_t meta[MetaSize];
    if (Source.empty()) {
        if (End + MetaSize + DataLen > MaxFilePos) throw tooLarge();
        EncodeMetaInfo(Meta, meta);
        const int64_t pos = End;
        IoWrite(dataFd_, meta, MetaSize, pos, dataPath);
        const auto* src = static_cast<const uint8_t*>(Data);
        for (int64_t k = 0; k < DataLen;) {
            const int64_t m = std::min<int64_t>(BlobBlock, DataLen - k);
            IoWrite(dataFd_, src + k, m, pos + MetaSize + k, dataPath);
            k += m;
            progress.Set(Percent(k, DataLen));
        }
        Rec.FilePos = static_cast<int32_t>(pos);
        Rec.DataSize = DataLen;
        End += MetaSize + DataLen;
        return;
    }

    // From a file: the bytes come from the full name; the stored path is cut
    // to its room by the codec. DataSize is what was actually copied.
    TFd in = OpenExisting(Source, O_RDONLY);
    if (!in) RaiseIO("Cannot open file", Source, ENOENT);
    struct stat st;
    if (::fstat(in.Get(), &st) != 0) RaiseIO("Cannot read file", Source, errno);
    // The size from fstat serves only the early limit check and the progress total. The source can
    // change while it is read, so each chunk is checked again below.
    const int64_t expected = st.st_size;
    if (End + MetaSize + expected > MaxFilePos) throw tooLarge();
    // A BLOB taken from a file gets the file's modification time as its time stamp, replacing the
    // one passed in.
    Rec.TimeStamp = vcl::UnixToDateTime(st.st_mtime);
    EncodeMetaInfo(Meta, meta);
    const int64_t pos = End;
    IoWrite(dataFd_, meta, MetaSize, pos, dataPath);
    std::vector<uint8_t> buf(BlobBlock);
    int64_t copied = 0;
    for (;;) {
        ssize_t got = ::read(in.Get(), buf.data(), buf.size());
        // A read interrupted by a signal is simply retried.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) RaiseIO("Cannot read file", Source, errno);
        if (got == 0) break;
        if (pos + MetaSize + copied + got > MaxFilePos) throw tooLarge();
        IoWrite(dataFd_, buf.data(), got, pos + MetaSize + copied, dataPath);
        copied += got;
        // Using the larger of expected and copied keeps progress at or below 100 when the source
        // grows while it is read.
        progress.Set(Percent(copied, std::max(expected, copied)));
    }
    Rec.FilePos = static_cast<int32_t>(pos);
    Rec.DataSize = static_cast<int32_t>(copied);
    End += MetaSize + copied;
}

int32_t TGeoDB::AddData(const TgdbName& Name, const TgdbPolygon& Polygon, bool Closed, TgdbItem Kind,
                        uint8_t AttrByte, vcl::TDateTime TimeStamp, int32_t AttrInt1, float LatLow, float LatHigh,
                        float LongLow, float LongHigh, float AttrFloat, int32_t AttrInt2, const TMetaInfo& Meta,
                        const void* Data, int32_t DataLen, bool FromFile)
{
    // With FromFile the bytes come from Meta.FilePath. Otherwise an empty source makes WriteBlock
    // take them from Data and DataLen.
    return AddItem(Name, Polygon, Closed, Kind, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow, LongHigh,
                   AttrFloat, AttrInt2, Meta, Data, DataLen, FromFile ? Meta.FilePath : std::string());
}

int32_t TGeoDB::AddItem(const TgdbName& Name, const TgdbPolygon& Polygon, bool Closed, TgdbItem Kind,
                        uint8_t AttrByte, vcl::TDateTime TimeStamp, int32_t AttrInt1, float LatLow, float LatHigh,
                        float LongLow, float LongHigh, float AttrFloat, int32_t AttrInt2, const TMetaInfo& Meta,
                        const void* Data, int32_t DataLen, const std::string& Source)
{
    // A closed database returns -1. Otherwise the result is the new item's 1-based entry number.
    if (!IsOpen()) return -1;
    CheckWritable("AddData");
    // The add is refused when either the entry count or the last item identifier has reached the
    // int32_t maximum. The next value would not fit.
    if (GetNumEntries() == std::numeric_limits<int32_t>::max() ||
        header_.LastItemID == std::numeric_limits<int32_t>::max())
        throw EPYXGeoDBError(Err("AddData", "the database is full"));
    // Source only counts for BLOBs. Any other kind with a source still writes its own block or
    // none.
    const bool fromFile = Kind == gitBLOB && !Source.empty();
    TgdbData rec = BuildRecord("AddData", Name, Polygon, Closed, Kind, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh,
                               LongLow, LongHigh, AttrFloat, AttrInt2, Data, DataLen, fromFile, Meta, Source);
    const std::string source = fromFile ? Source : std::string();
    Report(0);
    const int32_t e = GetNumEntries() + 1;
    // Under LazyWrite one transaction stays open across adds. Each add appends its block, while
    // its summary record and the header wait in memory for FlushPending.
    if (lazyWrite_) {
        {
            TCommitLock lock(lockFd_, true);
            // The first add of a batch opens the transaction and saves the file lengths from
            // before the batch.
            if (!tx_) {
                MarkIndexesDirty();
                BeginChange({}, -1, true);
            }
            int64_t end = dataSize_;
            try {
                WriteBlock(rec, end, Polygon, Meta, Data, DataLen, source);
            } catch (...) {
                // The block is cut off again; the batch goes on.
                try {
                    // Cutting back to dataSize_ removes only this add's partial block. The blocks
                    // of earlier adds in the batch, already counted in dataSize_, stay.
                    IoTruncate(dataFd_, dataSize_, FilePath(6));
                } catch (...) {
                }
                throw;
            }
            if (end != dataSize_) tx_->DataTouched = true;
            // The identifier is taken from header_ directly, because under LazyWrite the header is
            // written only at the flush.
            rec.ItemID = ++header_.LastItemID;
            sum_.push_back(rec);
            // pendFrom_ is the 0-based index of the first record not yet in the summary file. It
            // is set once per batch.
            if (pendFrom_ < 0) pendFrom_ = e - 1;
            // The new record joins the Pending list rather than the sorted indexes.
            ix_->Pending.push_back(e - 1);
            dataSize_ = end;
            unsaved_.fill(true);
            InvalidateTree();
        }
        // The lock scope has ended, so FlushPending can take its own lock. With pendFrom_ = 100,
        // the flush happens once the count reaches 100 + PendingLimit.
        if (static_cast<size_t>(GetNumEntries() - pendFrom_) >= PendingLimit) FlushPending();
        Report(100);
        return e;
    }

    {
        TCommitLock lock(lockFd_, true);
        MarkIndexesDirty();
        BeginChange({}, -1, false);
        // Works on a copy of the header, so header_, sum_ and the indexes change only after
        // CommitChange succeeds. A failed add leaves memory untouched.
        TgdbHeader h = header_;
        int64_t end = dataSize_;
        try {
            rec.ItemID = ++h.LastItemID;
            WriteBlock(rec, end, Polygon, Meta, Data, DataLen, source);
            if (end != dataSize_) tx_->DataTouched = true;
            // The record lands at index e - 1, the current count, which extends the summary file
            // by one record.
            WriteRecordInChange(e - 1, rec);
            WriteHeaderInChange(h);
            CommitChange();
        } catch (...) {
            AbortChange();
            throw;
        }
        header_ = h;
        dataSize_ = end;
    }
    EnsureSorted();
    sum_.push_back(rec);
    InsertIntoIndex(e, rec);
    unsaved_.fill(true);
    InvalidateTree();
    Report(100);
    return e;
}

void TGeoDB::ReplaceData(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Polygon, bool Closed, TgdbItem Kind,
                         uint8_t AttrByte, vcl::TDateTime TimeStamp, int32_t AttrInt1, float LatLow, float LatHigh,
                         float LongLow, float LongHigh, float AttrFloat, int32_t AttrInt2, const TMetaInfo& Meta,
                         const void* Data, int32_t DataLen, bool FromFile)
{
    ReplaceItem(Entry, Name, Polygon, Closed, Kind, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow, LongHigh,
                AttrFloat, AttrInt2, Meta, Data, DataLen, FromFile ? Meta.FilePath : std::string());
}

void TGeoDB::ReplaceItem(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Polygon, bool Closed, TgdbItem Kind,
                         uint8_t AttrByte, vcl::TDateTime TimeStamp, int32_t AttrInt1, float LatLow, float LatHigh,
                         float LongLow, float LongHigh, float AttrFloat, int32_t AttrInt2, const TMetaInfo& Meta,
                         const void* Data, int32_t DataLen, const std::string& Source)
{
    // An invalid entry or a closed database returns quietly.
    if (!CheckedEntry(Entry)) return;
    CheckWritable("ReplaceData");
    const bool fromFile = Kind == gitBLOB && !Source.empty();
    TgdbData rec = BuildRecord("ReplaceData", Name, Polygon, Closed, Kind, AttrByte, TimeStamp, AttrInt1, LatLow,
                               LatHigh, LongLow, LongHigh, AttrFloat, AttrInt2, Data, DataLen, fromFile, Meta, Source);
    const std::string source = fromFile ? Source : std::string();
    Report(0);
    // Any LazyWrite batch is flushed first, because BeginChange would replace the batch's open
    // transaction.
    FlushPending();
    // A replaced item keeps its identifier.
    rec.ItemID = sum_[static_cast<size_t>(Entry - 1)].ItemID;
    {
        TCommitLock lock(lockFd_, true);
        MarkIndexesDirty();
        // The old summary record is saved so an abort restores it. The new block is appended, and
        // the old block stays in the data file until GarbageCollection drops it.
        BeginChange({Entry - 1}, -1, false);
        int64_t end = dataSize_;
        try {
            WriteBlock(rec, end, Polygon, Meta, Data, DataLen, source);
            if (end != dataSize_) tx_->DataTouched = true;
            WriteRecordInChange(Entry - 1, rec);
            CommitChange();
        } catch (...) {
            AbortChange();
            throw;
        }
        dataSize_ = end;
    }
    // Index entries are removed using the old record while it is still in sum_. The new record is
    // then stored and indexed.
    RemoveIndexEntries(Entry);
    sum_[static_cast<size_t>(Entry - 1)] = rec;
    InsertIntoIndex(Entry, rec);
    unsaved_.fill(true);
    InvalidateTree();
    Report(100);
}

void TGeoDB::UpdateBasicData(int32_t Entry, const TgdbData& Data)
{
    if (!CheckedEntry(Entry)) return;
    CheckWritable("UpdateBasicData");
    if (!Finite(Data.LatLow, Data.LatHigh, Data.LongLow, Data.LongHigh))
        throw EPYXGeoDBError(Err("UpdateBasicData", "a coordinate is not a finite number"));
    FlushPending();
    const TgdbData& old = sum_[static_cast<size_t>(Entry - 1)];
    // Only the name, box, attributes and time stamp come from Data. Identifier, kind, block
    // position, size and Closed are kept from the stored record, so the data block stays valid.
    TgdbData rec = Data;
    rec.Name = rec.Name.substr(0, GdbNameRoom);
    rec.ItemID = old.ItemID;
    rec.Kind = old.Kind;
    rec.FilePos = old.FilePos;
    rec.DataSize = old.DataSize;
    rec.Closed = old.Closed;
    {
        TCommitLock lock(lockFd_, true);
        MarkIndexesDirty();
        BeginChange({Entry - 1}, -1, false);
        try {
            WriteRecordInChange(Entry - 1, rec);
            CommitChange();
        } catch (...) {
            AbortChange();
            throw;
        }
    }
    RemoveIndexEntries(Entry);
    sum_[static_cast<size_t>(Entry - 1)] = rec;
    InsertIntoIndex(Entry, rec);
    unsaved_.fill(true);
    InvalidateTree();
}

void TGeoDB::DeleteData(int32_t Entry)
{
    if (!CheckedEntry(Entry)) return;
    CheckWritable("DeleteData");
    FlushPending();
    // The item is removed by moving the last record into its slot. With 5 entries, deleting entry
    // 2 writes record 5 at slot 1 and cuts the summary to 4 records. Entry 5 becomes entry 2, and
    // no other entry changes number.
    const int32_t n = GetNumEntries();
    // On disk: the last record moves into the gap, then the file is cut.
    {
        TCommitLock lock(lockFd_, true);
        MarkIndexesDirty();
        // Both slots are saved in the journal, or only the last one when the deleted entry is
        // itself the last.
        if (Entry != n) BeginChange({Entry - 1, n - 1}, -1, false);
        else BeginChange({n - 1}, -1, false);
        try {
            if (Entry != n) {
                uint8_t b[SumRecSize];
                EncodeGdbData(sum_[static_cast<size_t>(n - 1)], b);
                IoWrite(lockFd_, b, SumRecSize, int64_t(Entry - 1) * SumRecSize, pathSum_);
            }
            // Only the summary shrinks. The deleted item's data block stays until
            // GarbageCollection.
            IoTruncate(lockFd_, int64_t(n - 1) * SumRecSize, pathSum_);
            tx_->SumTouched = true;
            CommitChange();
        } catch (...) {
            AbortChange();
            throw;
        }
    }

    // The deleted entry's index records are removed before the moved record is renumbered.
    RemoveIndexEntries(Entry);
    if (Entry != n) {
        const TgdbData moved = sum_[static_cast<size_t>(n - 1)];
        // The moved entry's records take the new number.
        if (size_t p = ix_->Id.Find(moved.ItemID, n - 1); p != TIdIndex::npos) ix_->Id.At(p).RecIndex = Entry - 1;
        for (int w = 0; w < 4; ++w) {
            TLLIndex& ix = ix_->LL[static_cast<size_t>(w)];
            if (size_t p = ix.Find(BoxKey(moved, w), n - 1); p != TLLIndex::npos) ix.At(p).RecIndex = Entry - 1;
        }
        sum_[static_cast<size_t>(Entry - 1)] = moved;
    }
    sum_.pop_back();
    unsaved_.fill(true);
    InvalidateTree();
}

// ---------------------------------------------------------------------------
// Kind-specific forms

namespace {
// Shared empty objects passed by the kind-specific forms that have no polygon or no meta data.
const TgdbPolygon NoPolygon;
const TMetaInfo NoMeta;
} // namespace

int32_t TGeoDB::AddBorder(const TgdbName& Name, const TgdbPolygon& Polygon, bool Closed, vcl::TDateTime TimeStamp,
                          int32_t AttrInt1, float LatLow, float LatHigh, float LongLow, float LongHigh,
                          float AttrFloat, uint8_t AttrByte, int32_t AttrInt2)
{
    // For polygon kinds the box arguments are passed on, but BuildRecord replaces them with the
    // box of the points.
    return AddData(Name, Polygon, Closed, gitBorder, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow,
                   LongHigh, AttrFloat, AttrInt2, NoMeta, nullptr, 0, false);
}
int32_t TGeoDB::AddCity(const TgdbName& Name, const TgdbPolygon& Polygon, bool Closed, vcl::TDateTime TimeStamp,
                        int32_t AttrInt1, float LatLow, float LatHigh, float LongLow, float LongHigh, float AttrFloat,
                        uint8_t AttrByte, int32_t AttrInt2)
{
    return AddData(Name, Polygon, Closed, gitCity, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow, LongHigh,
                   AttrFloat, AttrInt2, NoMeta, nullptr, 0, false);
}
int32_t TGeoDB::AddLake(const TgdbName& Name, const TgdbPolygon& Polygon, vcl::TDateTime TimeStamp, int32_t AttrInt1,
                        float LatLow, float LatHigh, float LongLow, float LongHigh, float AttrFloat, uint8_t AttrByte,
                        int32_t AttrInt2)
{
    // A lake is always stored closed, while rivers, roads and routes are stored open.
    return AddData(Name, Polygon, true, gitLake, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow, LongHigh,
                   AttrFloat, AttrInt2, NoMeta, nullptr, 0, false);
}
int32_t TGeoDB::AddRiver(const TgdbName& Name, const TgdbPolygon& Polygon, vcl::TDateTime TimeStamp,
                         int32_t AttrInt1, float LatLow, float LatHigh, float LongLow, float LongHigh,
                         float AttrFloat, uint8_t AttrByte, int32_t AttrInt2)
{
    return AddData(Name, Polygon, false, gitRiver, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow, LongHigh,
                   AttrFloat, AttrInt2, NoMeta, nullptr, 0, false);
}
int32_t TGeoDB::AddRoad(const TgdbName& Name, const TgdbPolygon& Polygon, vcl::TDateTime TimeStamp, int32_t AttrInt1,
                        float LatLow, float LatHigh, float LongLow, float LongHigh, float AttrFloat, uint8_t AttrByte,
                        int32_t AttrInt2)
{
    return AddData(Name, Polygon, false, gitRoad, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow, LongHigh,
                   AttrFloat, AttrInt2, NoMeta, nullptr, 0, false);
}
int32_t TGeoDB::AddRoute(const TgdbName& Name, const TgdbPolygon& Polygon, vcl::TDateTime TimeStamp,
                         int32_t AttrInt1, float LatLow, float LatHigh, float LongLow, float LongHigh,
                         float AttrFloat, uint8_t AttrByte, int32_t AttrInt2)
{
    return AddData(Name, Polygon, false, gitRoute, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow, LongHigh,
                   AttrFloat, AttrInt2, NoMeta, nullptr, 0, false);
}
int32_t TGeoDB::AddTown(const TgdbName& Name, vcl::TDateTime TimeStamp, int32_t AttrInt1, TSCoords Location,
                        float AttrFloat, uint8_t AttrByte, int32_t AttrInt2)
{
    // A town is stored as a box with no extent, its one location used for both low and high.
    return AddData(Name, NoPolygon, false, gitTown, AttrByte, TimeStamp, AttrInt1, Location.Lat, Location.Lat,
                   Location.Long, Location.Long, AttrFloat, AttrInt2, NoMeta, nullptr, 0, false);
}
int32_t TGeoDB::AddBLOB(const std::string& FileName, vcl::TDateTime TimeStamp, int32_t AttrInt1, float LatLow,
                        float LatHigh, float LongLow, float LongHigh, float AttrFloat, uint8_t AttrByte,
                        int32_t AttrInt2, const TMetaInfo& Meta)
{
    // The same file supplies the bytes, the stored path and the item name.
    return AddBLOB(FileName, FileName, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow, LongHigh, AttrFloat, AttrByte,
                   AttrInt2, Meta);
}
int32_t TGeoDB::AddBLOB(const std::string& FileName, const std::string& BlobName, vcl::TDateTime TimeStamp,
                        int32_t AttrInt1, float LatLow, float LatHigh, float LongLow, float LongHigh, float AttrFloat,
                        uint8_t AttrByte, int32_t AttrInt2, const TMetaInfo& Meta)
{
    TMetaInfo m = Meta;
    m.FilePath = FileName;
    // FromFile makes AddData read the bytes from m.FilePath, which is FileName. The item name is
    // the last part of BlobName.
    return AddData(FileNamePart(BlobName), NoPolygon, false, gitBLOB, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh,
                   LongLow, LongHigh, AttrFloat, AttrInt2, m, nullptr, 0, true);
}
int32_t TGeoDB::AddBLOB(const std::string& FileName, const std::string& BlobName, const std::string& StoredPath,
                        vcl::TDateTime TimeStamp, int32_t AttrInt1, float LatLow, float LatHigh, float LongLow,
                        float LongHigh, float AttrFloat, uint8_t AttrByte, int32_t AttrInt2, const TMetaInfo& Meta)
{
    // The item is written whole: the bytes from FileName, the stored path in its meta block.
    TMetaInfo m = Meta;
    m.FilePath = StoredPath;
    // Calls AddItem directly so the bytes can be read from FileName while the meta block stores
    // StoredPath.
    return AddItem(FileNamePart(BlobName), NoPolygon, false, gitBLOB, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh,
                   LongLow, LongHigh, AttrFloat, AttrInt2, m, nullptr, 0, FileName);
}
int32_t TGeoDB::AddBLOB(const TgdbName& BlobName, vcl::TDateTime TimeStamp, int32_t AttrInt1, float LatLow,
                        float LatHigh, float LongLow, float LongHigh, float AttrFloat, uint8_t AttrByte,
                        int32_t AttrInt2, const TMetaInfo& Meta, const void* Data, int32_t DataLen)
{
    return AddData(BlobName, NoPolygon, false, gitBLOB, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow,
                   LongHigh, AttrFloat, AttrInt2, Meta, Data, DataLen, false);
}
int32_t TGeoDB::AddBLOB(const TgdbName& BlobName, vcl::TDateTime TimeStamp, int32_t AttrInt1, float LatLow,
                        float LatHigh, float LongLow, float LongHigh, float AttrFloat, uint8_t AttrByte,
                        int32_t AttrInt2, const TMetaInfo& Meta, const vcl::TMemoryStream& Stream)
{
    const auto& b = Stream.Bytes();
    // The size is checked before the cast to int32_t, so a larger stream cannot wrap to a negative
    // length.
    if (b.size() > static_cast<size_t>(MaxFilePos)) throw EPYXGeoDBError(Err("AddData", "the BLOB is too large"));
    return AddBLOB(BlobName, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow, LongHigh, AttrFloat, AttrByte, AttrInt2,
                   Meta, b.data(), static_cast<int32_t>(b.size()));
}

void TGeoDB::ReplaceBorder(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Polygon, bool Closed,
                           vcl::TDateTime TimeStamp, int32_t AttrInt1, float LatLow, float LatHigh, float LongLow,
                           float LongHigh, float AttrFloat, uint8_t AttrByte, int32_t AttrInt2)
{
    ReplaceData(Entry, Name, Polygon, Closed, gitBorder, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow,
                LongHigh, AttrFloat, AttrInt2, NoMeta, nullptr, 0, false);
}
void TGeoDB::ReplaceCity(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Polygon, bool Closed,
                         vcl::TDateTime TimeStamp, int32_t AttrInt1, float LatLow, float LatHigh, float LongLow,
                         float LongHigh, float AttrFloat, uint8_t AttrByte, int32_t AttrInt2)
{
    ReplaceData(Entry, Name, Polygon, Closed, gitCity, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow,
                LongHigh, AttrFloat, AttrInt2, NoMeta, nullptr, 0, false);
}
void TGeoDB::ReplaceLake(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Polygon, vcl::TDateTime TimeStamp,
                         int32_t AttrInt1, float LatLow, float LatHigh, float LongLow, float LongHigh,
                         float AttrFloat, uint8_t AttrByte, int32_t AttrInt2)
{
    ReplaceData(Entry, Name, Polygon, true, gitLake, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow,
                LongHigh, AttrFloat, AttrInt2, NoMeta, nullptr, 0, false);
}
void TGeoDB::ReplaceRiver(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Polygon, vcl::TDateTime TimeStamp,
                          int32_t AttrInt1, float LatLow, float LatHigh, float LongLow, float LongHigh,
                          float AttrFloat, uint8_t AttrByte, int32_t AttrInt2)
{
    ReplaceData(Entry, Name, Polygon, false, gitRiver, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow,
                LongHigh, AttrFloat, AttrInt2, NoMeta, nullptr, 0, false);
}
void TGeoDB::ReplaceRoad(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Polygon, vcl::TDateTime TimeStamp,
                         int32_t AttrInt1, float LatLow, float LatHigh, float LongLow, float LongHigh,
                         float AttrFloat, uint8_t AttrByte, int32_t AttrInt2)
{
    ReplaceData(Entry, Name, Polygon, false, gitRoad, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow,
                LongHigh, AttrFloat, AttrInt2, NoMeta, nullptr, 0, false);
}
void TGeoDB::ReplaceRoute(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Polygon, vcl::TDateTime TimeStamp,
                          int32_t AttrInt1, float LatLow, float LatHigh, float LongLow, float LongHigh,
                          float AttrFloat, uint8_t AttrByte, int32_t AttrInt2)
{
    ReplaceData(Entry, Name, Polygon, false, gitRoute, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow,
                LongHigh, AttrFloat, AttrInt2, NoMeta, nullptr, 0, false);
}
void TGeoDB::ReplaceTown(int32_t Entry, const TgdbName& Name, vcl::TDateTime TimeStamp, int32_t AttrInt1,
                         TSCoords Location, float AttrFloat, uint8_t AttrByte, int32_t AttrInt2)
{
    ReplaceData(Entry, Name, NoPolygon, false, gitTown, AttrByte, TimeStamp, AttrInt1, Location.Lat, Location.Lat,
                Location.Long, Location.Long, AttrFloat, AttrInt2, NoMeta, nullptr, 0, false);
}
void TGeoDB::ReplaceBLOB(int32_t Entry, const std::string& FileName, vcl::TDateTime TimeStamp, int32_t AttrInt1,
                         float LatLow, float LatHigh, float LongLow, float LongHigh, float AttrFloat,
                         uint8_t AttrByte, int32_t AttrInt2, const TMetaInfo& Meta)
{
    TMetaInfo m = Meta;
    m.FilePath = FileName;
    // The item name is the last part of FileName, and the bytes are read from FileName through
    // m.FilePath.
    ReplaceData(Entry, FileNamePart(FileName), NoPolygon, false, gitBLOB, AttrByte, TimeStamp, AttrInt1, LatLow,
                LatHigh, LongLow, LongHigh, AttrFloat, AttrInt2, m, nullptr, 0, true);
}
void TGeoDB::ReplaceBLOB(int32_t Entry, const TgdbName& BlobName, vcl::TDateTime TimeStamp, int32_t AttrInt1,
                         float LatLow, float LatHigh, float LongLow, float LongHigh, float AttrFloat,
                         uint8_t AttrByte, int32_t AttrInt2, const TMetaInfo& Meta, const void* Data,
                         int32_t DataLen)
{
    ReplaceData(Entry, BlobName, NoPolygon, false, gitBLOB, AttrByte, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow,
                LongHigh, AttrFloat, AttrInt2, Meta, Data, DataLen, false);
}
void TGeoDB::ReplaceBLOB(int32_t Entry, const TgdbName& BlobName, vcl::TDateTime TimeStamp, int32_t AttrInt1,
                         float LatLow, float LatHigh, float LongLow, float LongHigh, float AttrFloat,
                         uint8_t AttrByte, int32_t AttrInt2, const TMetaInfo& Meta, const vcl::TMemoryStream& Stream)
{
    const auto& b = Stream.Bytes();
    // As in AddBLOB, the size is checked before the int32_t cast.
    if (b.size() > static_cast<size_t>(MaxFilePos)) throw EPYXGeoDBError(Err("ReplaceData", "the BLOB is too large"));
    ReplaceBLOB(Entry, BlobName, TimeStamp, AttrInt1, LatLow, LatHigh, LongLow, LongHigh, AttrFloat, AttrByte,
                AttrInt2, Meta, b.data(), static_cast<int32_t>(b.size()));
}

// ---------------------------------------------------------------------------
// Reading

bool TGeoDB::RetrievePolygon(int32_t Entry, TgdbPolygon& Polygon)
{
    // Returns false for an invalid entry, a non-polygon item or one with no block. Polygon is then
    // left unchanged.
    if (!CheckedEntry(Entry)) return false;
    const TgdbData d = RecordAt(Entry - 1);
    Report(0);
    bool ok = false;
    if (IsPolygonKind(d.Kind) && d.FilePos >= 0) {
        // A block outside the data file raises before anything is read.
        CheckBlock(d, "RetrievePolygon");
        std::function<void(int32_t)> report = [this](int32_t p) { Report(p); };
        TProgress progress(report);
        const int64_t n = d.DataSize;
        // The points are read into a separate vector, so Polygon is replaced only after every
        // block was read.
        TgdbPolygon pts(static_cast<size_t>(n));
        std::vector<uint8_t> buf;
        for (int64_t k = 0; k < n;) {
            const int64_t m = std::min(PointBlock, n - k);
            buf.resize(static_cast<size_t>(m * PointSize));
            ReadAt(dataFd_, buf.data(), m * PointSize, d.FilePos + k * PointSize, FilePath(6));
            for (int64_t j = 0; j < m; ++j) pts[static_cast<size_t>(k + j)] = DecodePoint(buf.data() + j * PointSize);
            k += m;
            progress.Set(Percent(k, n));
        }
        Polygon = std::move(pts);
        ok = true;
    }
    // 100 is reported whether or not a polygon was read.
    Report(100);
    return ok;
}

bool TGeoDB::GetMetaInfo(int32_t Entry, TMetaInfo& Meta)
{
    // Meta is cleared first, so a false result always leaves it empty.
    ClearMetaInfo(Meta);
    if (!CheckedEntry(Entry)) return false;
    const TgdbData d = RecordAt(Entry - 1);
    if (d.Kind != gitBLOB || d.FilePos < 0) return false;
    CheckBlock(d, "GetMetaInfo");
    uint8_t b[MetaSize];
    {
        // Meta blocks are the only data changed in place: a reader waits for
        // a change in progress.
        TCommitLock lock(readOnly_ ? lockFd_ : -1, false);
        ReadAt(dataFd_, b, MetaSize, d.FilePos, FilePath(6));
    }
    // Overlay entries for this block's position replace the bytes read from the file. Entries
    // whose size is not MetaSize are skipped, and a later matching entry wins.
    for (const auto& [pos, bytes] : metaOverlay_)
        if (pos == d.FilePos && bytes.size() == MetaSize) std::memcpy(b, bytes.data(), MetaSize);
    Meta = DecodeMetaInfo(b);
    return true;
}

bool TGeoDB::UpdateMetaInfo(int32_t Entry, const TMetaInfo& Meta)
{
    if (!CheckedEntry(Entry)) return false;
    const TgdbData d = RecordAt(Entry - 1);
    // A non-BLOB item returns false before the read-only check, so it never raises.
    if (d.Kind != gitBLOB || d.FilePos < 0) return false;
    CheckWritable("UpdateMetaInfo");
    CheckBlock(d, "UpdateMetaInfo");
    FlushPending();
    uint8_t b[MetaSize];
    EncodeMetaInfo(Meta, b);
    TCommitLock lock(lockFd_, true);
    MarkIndexesDirty();
    // The journal saves the MetaSize bytes at the block's position, because this is a write in
    // place and cutting the file cannot undo it.
    BeginChange({}, d.FilePos, false);
    try {
        IoWrite(dataFd_, b, MetaSize, d.FilePos, FilePath(6));
        tx_->DataTouched = true;
        CommitChange();
    } catch (...) {
        AbortChange();
        throw;
    }
    return true;
}

bool TGeoDB::RetrieveBLOB(int32_t Entry, const std::string& FileName, TMetaInfo& Meta)
{
    if (!CheckedEntry(Entry)) return false;
    const TgdbData d = RecordAt(Entry - 1);
    if (d.Kind != gitBLOB || d.FilePos < 0) return false;
    Report(0);
    // GetMetaInfo also runs CheckBlock, so a block outside the data file raises here before any
    // copy.
    GetMetaInfo(Entry, Meta);
    std::string target = FileName;
    // An empty name or one ending in '/' is treated as a directory. The item name, passed through
    // ReduceStringToFN83CompliantChars, is appended to it.
    if (target.empty() || target.back() == '/') target += PYX_stringl::ReduceStringToFN83CompliantChars(d.Name);
    const std::string part = FileNamePart(target);
    // Refuses names that would write to an empty file name, the directory itself or its parent.
    if (part.empty() || part == "." || part == "..")
        throw EPYXGeoDBError(Err("RetrieveBLOB", "invalid filename"));
    std::function<void(int32_t)> report = [this](int32_t p) { Report(p); };
    TProgress progress(report);
    // The bytes go to a temporary file beside the target. The target is replaced only by Commit,
    // so a failed read leaves it as it was.
    TTempFile out(target);
    std::vector<uint8_t> buf(BlobBlock);
    for (int64_t k = 0; k < d.DataSize;) {
        const int64_t m = std::min<int64_t>(BlobBlock, d.DataSize - k);
        ReadAt(dataFd_, buf.data(), m, d.FilePos + MetaSize + k, FilePath(6));
        WriteAt(out.Fd(), buf.data(), m, k, out.Path());
        k += m;
        progress.Set(Percent(k, d.DataSize));
    }
    out.Commit();
    Report(100);
    return true;
}

bool TGeoDB::RetrieveBLOB(int32_t Entry, TMetaInfo& Meta, void* Data, int32_t SizeOfBlobData)
{
    if (!CheckedEntry(Entry)) return false;
    const TgdbData d = RecordAt(Entry - 1);
    Report(0);
    bool ok = false;
    if (d.Kind == gitBLOB && d.FilePos >= 0) {
        GetMetaInfo(Entry, Meta);
        // Meta is already filled when this raises. A zero-length BLOB is accepted with a null
        // buffer.
        if (SizeOfBlobData < d.DataSize || (Data == nullptr && d.DataSize > 0))
            throw EPYXGeoDBError(Err("RetrieveBLOB", "BLOB to be retrieved is larger than SizeOfBlobData"));
        std::function<void(int32_t)> report = [this](int32_t p) { Report(p); };
        TProgress progress(report);
        auto* dst = static_cast<uint8_t*>(Data);
        for (int64_t k = 0; k < d.DataSize;) {
            const int64_t m = std::min<int64_t>(BlobBlock, d.DataSize - k);
            // Blocks are read straight into the caller's buffer. After a read error the buffer may
            // be partly filled.
            ReadAt(dataFd_, dst + k, m, d.FilePos + MetaSize + k, FilePath(6));
            k += m;
            progress.Set(Percent(k, d.DataSize));
        }
        ok = true;
    }
    Report(100);
    return ok;
}

bool TGeoDB::RetrieveBLOB(int32_t Entry, TMetaInfo& Meta, vcl::TMemoryStream& Stream)
{
    if (!CheckedEntry(Entry)) return false;
    const TgdbData d = RecordAt(Entry - 1);
    if (d.Kind != gitBLOB || d.FilePos < 0) return false;
    Report(0);
    GetMetaInfo(Entry, Meta);
    // All bytes are read before the stream is touched, so a failed read leaves Stream as it was.
    // On success the stream holds just the BLOB, positioned at its start.
    std::vector<uint8_t> bytes(static_cast<size_t>(d.DataSize));
    std::function<void(int32_t)> report = [this](int32_t p) { Report(p); };
    TProgress progress(report);
    for (int64_t k = 0; k < d.DataSize;) {
        const int64_t m = std::min<int64_t>(BlobBlock, d.DataSize - k);
        ReadAt(dataFd_, bytes.data() + k, m, d.FilePos + MetaSize + k, FilePath(6));
        k += m;
        progress.Set(Percent(k, d.DataSize));
    }
    Stream.Clear();
    if (!bytes.empty()) Stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    Stream.Seek(0, vcl::soBeginning);
    Report(100);
    return true;
}

// ---------------------------------------------------------------------------
// Compaction

int64_t TGeoDB::GarbageCollection()
{
    // Returns the number of bytes freed. Live blocks are copied, in position order, into a new
    // data file. A new summary with the new positions is then written and locked, both files are
    // renamed into place, and the descriptors are switched.
    if (!IsOpen()) return 0;
    CheckWritable("GarbageCollection");
    FlushPending();
    Report(0);
    TCommitLock lock(lockFd_, true);
    MarkIndexesDirty();
    const std::string dataPath = FilePath(6);
    // Blocks are copied in the order of their positions, so a block that
    // does not move keeps its position.
    std::vector<size_t> order;
    int64_t total = 0;
    for (size_t e = 0; e < sum_.size(); ++e)
        if (sum_[e].FilePos >= 0 && (IsPolygonKind(sum_[e].Kind) || sum_[e].Kind == gitBLOB)) {
            CheckBlock(sum_[e], "GarbageCollection");
            order.push_back(e);
            total += BlockBytes(sum_[e]);
        }
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sum_[a].FilePos < sum_[b].FilePos; });

    // The new positions go into a copy of the records, so sum_ stays unchanged until the switch is
    // done.
    std::vector<TgdbData> sum = sum_;
    const std::string newData = dataPath + ".new", newSum = pathSum_ + ".new";
    std::function<void(int32_t)> report = [this](int32_t p) { Report(p); };
    TProgress progress(report);
    {
        ::unlink(newData.c_str());
        ::unlink(newSum.c_str());
        // The data file under its final name ".new" only once it is complete.
        TTempFile data(newData);
        uint8_t h[HeaderSize];
        EncodeHeader(header_, h);
        // The header is copied unchanged, and blocks follow directly after it.
        WriteAt(data.Fd(), h, HeaderSize, 0, data.Path());
        int64_t out = HeaderSize, done = 0;
        std::vector<uint8_t> buf(BlobBlock * 4);
        for (size_t e : order) {
            TgdbData& d = sum[e];
            const int64_t bytes = BlockBytes(d);
            const int64_t src = d.FilePos;
            // Blocks are packed end to end. Blocks of 100 bytes at 500 and 40 bytes at 900 move to
            // HeaderSize and HeaderSize + 100, so out ends at HeaderSize + 140.
            d.FilePos = static_cast<int32_t>(out);
            for (int64_t k = 0; k < bytes;) {
                const int64_t m = std::min<int64_t>(static_cast<int64_t>(buf.size()), bytes - k);
                ReadAt(dataFd_, buf.data(), m, src + k, dataPath);
                WriteAt(data.Fd(), buf.data(), m, out + k, data.Path());
                k += m;
            }
            out += bytes;
            done += bytes;
            // Capped at 99, so 100 is reported only after the files have been switched.
            progress.Set(std::min(Percent(done, total), 99));
        }
        // Commit renames the finished temporary file to the ".new" data name.
        data.Commit();
    }
    // The new summary, locked before it takes the place of the old one so
    // that no other user can slip in between.
    TFd newLock;
    try {
        {
            TTempFile s(newSum);
            std::vector<uint8_t> bytes(sum.size() * SumRecSize);
            for (size_t e = 0; e < sum.size(); ++e) EncodeGdbData(sum[e], bytes.data() + e * SumRecSize);
            WriteAt(s.Fd(), bytes.data(), static_cast<int64_t>(bytes.size()), 0, s.Path());
            s.Commit();
        }
        // The new summary is reopened and its writer byte locked before any rename. The lock is
        // held from the moment the new file becomes the summary.
        int f = ::open(newSum.c_str(), O_RDWR | O_CLOEXEC);
        if (f < 0) RaiseIO("Cannot open file", newSum, errno);
        newLock = TFd(f);
        if (!LockByte(newLock.Get(), F_WRLCK, WriterByte, false)) RaiseIO("Cannot lock file", newSum, errno);
    } catch (...) {
        ::unlink(newSum.c_str());
        ::unlink(newData.c_str());
        throw;
    }
    // From here on, opening finishes an interrupted switch: a complete
    // ".new" summary without a ".new" data file means the data file has
    // been switched.
    try {
        // If this rename fails, both ".new" files are removed and the old files stay in use
        // unchanged.
        IoRename(newData, dataPath);
    } catch (...) {
        ::unlink(newSum.c_str());
        ::unlink(newData.c_str());
        throw;
    }
    try {
        // The data file has already been switched, so a failure here cannot be undone in memory.
        IoRename(newSum, pathSum_);
    } catch (...) {
        // The next opening finishes the switch; this state no longer matches.
        CloseState();
        throw;
    }
    // The old descriptors still refer to the replaced files, so the data file is opened again
    // under its name.
    TFd newDataFd = OpenExisting(dataPath, O_RDWR);
    try {
        IoSyncDir(dataPath);
    } catch (...) {
        // The switch is done; only its flush to the disk is in doubt.
    }
    ::close(lockFd_);
    // The locked descriptor of the new summary becomes lockFd_, so the writer lock carries over
    // without a gap.
    lockFd_ = newLock.Release();
    ::close(dataFd_);
    dataFd_ = newDataFd.Release();
    // Freed bytes are the old size minus the packed size. A 10000-byte file packed to 6000 bytes
    // returns 4000.
    const int64_t freed = dataSize_ - (HeaderSize + total);
    dataSize_ = HeaderSize + total;
    sum_ = std::move(sum);
    unsaved_[0] = true; // the identifier index carries the records
    Report(100);
    return freed;
}

// ---------------------------------------------------------------------------
// Listing

void TGeoDB::ExportDataDebug(const std::string& FileName)
{
    // Materialize runs first so sum_ is complete. The text is the system information, a
    // tab-separated header row, and one row per 1-based entry.
    Materialize();
    std::string text;
    ReadSystemInformation(text);
    text += "\nentry\titem\tkind\tname\tlat low\tlat high\tlong low\tlong high\tfile pos\tdata size\tclosed\t"
            "time stamp\tattr int1\tattr int2\tattr float\tattr byte\n";
    // std::to_chars gives the shortest text that reads back to the same double. Floats are widened
    // first, so 0.1f prints as 0.10000000149011612.
    auto num = [](double v) {
        char b[32];
        auto r = std::to_chars(b, b + sizeof b, v);
        return std::string(b, r.ptr);
    };
    for (size_t e = 0; e < sum_.size(); ++e) {
        const TgdbData& d = sum_[e];
        // Kinds above gitUndefined are clamped, so they index the last entry of GDB_ITEMNAMES.
        text += std::to_string(e + 1) + "\t" + std::to_string(d.ItemID) + "\t" +
                std::string(GDB_ITEMNAMES[std::min<size_t>(d.Kind, gitUndefined)]) + "\t" + d.Name + "\t" +
                num(d.LatLow) + "\t" + num(d.LatHigh) + "\t" + num(d.LongLow) + "\t" + num(d.LongHigh) + "\t" +
                std::to_string(d.FilePos) + "\t" + std::to_string(d.DataSize) + "\t" + (d.Closed ? "1" : "0") +
                "\t" + num(d.TimeStamp) + "\t" + std::to_string(d.AttrInt1) + "\t" + std::to_string(d.AttrInt2) +
                "\t" + num(d.AttrFloat) + "\t" + std::to_string(d.AttrByte) + "\n";
    }
    // The whole listing is written to FileName in a single ReplaceFile call.
    ReplaceFile(FileName, std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace PYX_GeoDB
