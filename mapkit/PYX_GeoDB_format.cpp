// Codecs of the database records and the file routines of the geographic
// database.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

#include "mapkit/internal/GeoDBFormat.h"
#include "vcl/System.h"

namespace PYX_GeoDB::detail {

// Converts the geographic database's records to and from fixed byte layouts: item summaries, the
// file header, meta info, index entries, points, index headers and the journal. Multi-byte values
// go through the 32-bit store and load helpers, with 64-bit values split into a low word followed
// by a high word. The file routines wrap POSIX calls, retrying when a call is interrupted and
// throwing EInOutError on failure. Every call that changes the disk passes through a shared
// operation counter, which tests can arm so that the Nth call fails with a half write or ends the
// process. ReplaceFile writes a temporary file, syncs it and renames it over the target; index
// headers and journals carry an FNV-1a checksum that decoding checks first.
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4, "4-byte IEEE floats needed");
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8, "8-byte IEEE doubles needed");

namespace {

void PutU32(uint8_t* p, uint32_t v) noexcept { StoreU32(p, v); }
uint32_t GetU32(const uint8_t* p) noexcept { return LoadU32(p); }
void PutI32(uint8_t* p, int32_t v) noexcept { PutU32(p, static_cast<uint32_t>(v)); }
int32_t GetI32(const uint8_t* p) noexcept { return static_cast<int32_t>(GetU32(p)); }
void PutF32(uint8_t* p, float v) noexcept { StoreF32(p, v); }
float GetF32(const uint8_t* p) noexcept { return LoadF32(p); }
void PutF64(uint8_t* p, double v) noexcept
{
    // The double's bit pattern is stored as two 32-bit words, the low half at p and the high half
    // at p+4; GetF64 joins them back in the same order.
    uint64_t u = std::bit_cast<uint64_t>(v);
    PutU32(p, static_cast<uint32_t>(u));
    PutU32(p + 4, static_cast<uint32_t>(u >> 32));
}
double GetF64(const uint8_t* p) noexcept
{
    return std::bit_cast<double>(uint64_t(GetU32(p)) | uint64_t(GetU32(p + 4)) << 32);
}

// A short string of room Room: a length byte and Room bytes, the unused ones
// set to Fill.
void PutShort(uint8_t* p, const std::string& s, std::size_t Room, uint8_t Fill) noexcept
{
    // Strings longer than Room are cut to Room bytes, and the field always takes Room+1 bytes. For
    // example, "Oslo" with Room 5 and Fill ' ' becomes 4,'O','s','l','o',' '.
    std::size_t n = std::min(s.size(), Room);
    std::memset(p + 1, Fill, Room);
    std::memcpy(p + 1, s.data(), n);
    p[0] = static_cast<uint8_t>(n);
}
std::string GetShort(const uint8_t* p, std::size_t Room)
{
    // A length byte larger than Room is clamped, so a damaged length never reads past the field.
    std::size_t n = std::min<std::size_t>(p[0], Room);
    return std::string(reinterpret_cast<const char*>(p + 1), n);
}

} // namespace

void EncodeGdbData(const TgdbData& D, uint8_t* Out)
{
    // Zeroing first keeps the gaps between fields at 0, such as bytes 69 to 71 and 109 to 111.
    std::memset(Out, 0, SumRecSize);
    PutI32(Out + 0, D.ItemID);
    PutShort(Out + 4, D.Name, GdbNameRoom, ' ');
    PutF32(Out + 64, D.AttrFloat);
    Out[68] = D.AttrByte;
    PutI32(Out + 72, D.AttrInt2);
    PutI32(Out + 76, D.FilePos);
    PutF64(Out + 80, D.TimeStamp);
    PutI32(Out + 88, D.AttrInt1);
    PutF32(Out + 92, D.LatLow);
    PutF32(Out + 96, D.LatHigh);
    PutF32(Out + 100, D.LongLow);
    PutF32(Out + 104, D.LongHigh);
    Out[108] = static_cast<uint8_t>(D.Kind);
    // DataSize is kept only for polygon kinds and blobs, and Closed only for polygon kinds; other
    // kinds store 0. Decoding reads both fields back as stored, so a point item with a nonzero
    // DataSize comes back with 0.
    bool hasSize = IsPolygonKind(D.Kind) || D.Kind == gitBLOB;
    PutI32(Out + 112, hasSize ? D.DataSize : 0);
    Out[116] = IsPolygonKind(D.Kind) && D.Closed ? 1 : 0;
}

TgdbData DecodeGdbData(const uint8_t* In)
{
    TgdbData D;
    D.ItemID = GetI32(In + 0);
    D.Name = GetShort(In + 4, GdbNameRoom);
    D.AttrFloat = GetF32(In + 64);
    D.AttrByte = In[68];
    D.AttrInt2 = GetI32(In + 72);
    D.FilePos = GetI32(In + 76);
    D.TimeStamp = GetF64(In + 80);
    D.AttrInt1 = GetI32(In + 88);
    D.LatLow = GetF32(In + 92);
    D.LatHigh = GetF32(In + 96);
    D.LongLow = GetF32(In + 100);
    D.LongHigh = GetF32(In + 104);
    D.Kind = static_cast<TgdbItem>(In[108]);
    D.DataSize = GetI32(In + 112);
    D.Closed = In[116] != 0;
    return D;
}

void EncodeHeader(const TgdbHeader& H, uint8_t* Out)
{
    // Unlike item names, the description is padded with zero bytes. The Unused bytes are copied as
    // they are, so their contents survive a decode and re-encode.
    std::memset(Out, 0, HeaderSize);
    PutI32(Out + 0, H.LastItemID);
    PutI32(Out + 4, H.HeaderVersion);
    PutShort(Out + 8, H.Description, GdbDescriptionRoom, 0);
    PutI32(Out + 72, H.Revision);
    std::memcpy(Out + 76, H.Unused.data(), H.Unused.size());
}

TgdbHeader DecodeHeader(const uint8_t* In)
{
    TgdbHeader H;
    H.LastItemID = GetI32(In + 0);
    H.HeaderVersion = GetI32(In + 4);
    H.Description = GetShort(In + 8, GdbDescriptionRoom);
    H.Revision = GetI32(In + 72);
    std::memcpy(H.Unused.data(), In + 76, H.Unused.size());
    return H;
}

void EncodeMetaInfo(const TMetaInfo& M, uint8_t* Out)
{
    std::memset(Out, 0, MetaSize);
    // Each field takes its room plus one length byte, so the five fields fill 0 to 255, 256 to
    // 383, 384 to 511, 512 to 767 and 768 to 1023 with no gaps.
    PutShort(Out + 0, M.Keywords, 255, 0);
    PutShort(Out + 256, M.Caption, 127, 0);
    PutShort(Out + 384, M.FilePath, 127, 0);
    PutShort(Out + 512, M.Descriptor, 255, 0);
    PutShort(Out + 768, M.Extra, 255, 0);
}

TMetaInfo DecodeMetaInfo(const uint8_t* In)
{
    TMetaInfo M;
    M.Keywords = GetShort(In + 0, 255);
    M.Caption = GetShort(In + 256, 127);
    M.FilePath = GetShort(In + 384, 127);
    M.Descriptor = GetShort(In + 512, 255);
    M.Extra = GetShort(In + 768, 255);
    return M;
}

void EncodeIxItemID(const TIxItemIDRec& R, uint8_t* Out)
{
    // Index entries are 8 bytes: the key first, then the record index.
    PutI32(Out, R.ItemID);
    PutI32(Out + 4, R.RecIndex);
}
TIxItemIDRec DecodeIxItemID(const uint8_t* In) { return {GetI32(In), GetI32(In + 4)}; }
void EncodeIxLL(const TIxLLRec& R, uint8_t* Out)
{
    PutF32(Out, R.Value);
    PutI32(Out + 4, R.RecIndex);
}
TIxLLRec DecodeIxLL(const uint8_t* In) { return {GetF32(In), GetI32(In + 4)}; }
void EncodePoint(const TSCoords& P, uint8_t* Out)
{
    PutF32(Out, P.Lat);
    PutF32(Out + 4, P.Long);
}
TSCoords DecodePoint(const uint8_t* In) { return {GetF32(In), GetF32(In + 4)}; }

// ---------------------------------------------------------------------------
// Files

TFd& TFd::operator=(TFd&& o) noexcept
{
    // Without the self check, moving an object into itself would close its descriptor and then
    // keep the closed number.
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.Release();
    }
    return *this;
}

TFd::~TFd()
{
    if (fd_ >= 0) ::close(fd_);
}

void RaiseIO(const std::string& What, const std::string& Name, int Err)
{
    // The message reads as the action, the quoted name, then the system's text for Err.
    throw vcl::EInOutError(What + " \"" + Name + "\": " + std::strerror(Err));
}

TFd OpenExisting(const std::string& Path, int Flags)
{
    int fd;
    // The open is retried while it is interrupted by a signal.
    do fd = ::open(Path.c_str(), Flags | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        struct stat st;
        // A directory can be opened read-only, so anything that is not a regular file is rejected
        // and reported as EISDIR. If fstat itself fails, the descriptor is still returned.
        if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
            ::close(fd);
            RaiseIO("Cannot open file", Path, EISDIR);
        }
        return TFd(fd);
    }
    // A missing file gives an empty TFd instead of an error, so callers must test the result.
    if (errno == ENOENT) return TFd();
    RaiseIO("Cannot open file", Path, errno);
}

int64_t FileSizeOf(int Fd, const std::string& Name)
{
    struct stat st;
    if (::fstat(Fd, &st) != 0) RaiseIO("Cannot read file", Name, errno);
    return st.st_size;
}

void ReadAt(int Fd, void* Buffer, int64_t Count, int64_t Offset, const std::string& Name)
{
    auto* p = static_cast<uint8_t*>(Buffer);
    while (Count > 0) {
        // Each pread asks for at most 1 GiB, and the loop continues after short reads until Count
        // bytes have arrived.
        ssize_t n = ::pread(Fd, p, static_cast<size_t>(std::min<int64_t>(Count, 1 << 30)), Offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) RaiseIO("Cannot read file", Name, errno);
        if (n == 0) RaiseIO("Cannot read file", Name, EIO); // the file became shorter
        p += n;
        Count -= n;
        Offset += n;
    }
}

// ---------------------------------------------------------------------------
// The operations that change the disk, with the fault switch of the tests

namespace {

// faultAt of 0 turns faults off. ioCount still grows on every counted operation, so IoOperations
// can report how many operations a run made.
std::atomic<int64_t> faultAt{0};
std::atomic<int64_t> ioCount{0};
std::atomic<uint8_t> faultMode{0};

// Counts one operation; true when it is to misbehave.
bool Faulty() noexcept
{
    // n is the 1-based number of this operation. With faultAt 3, only the third operation
    // misbehaves, unless the mode is FailAll, in which case the third and every later one do.
    const int64_t n = ioCount.fetch_add(1, std::memory_order_relaxed) + 1;
    const int64_t at = faultAt.load(std::memory_order_relaxed);
    if (at <= 0) return false;
    return static_cast<TFaultMode>(faultMode.load()) == TFaultMode::FailAll ? n >= at : n == at;
}

// _exit skips destructors and buffered output, so the process dies the way a killed one would.
[[noreturn]] void Crash() noexcept { ::_exit(86); }

bool Crashing() noexcept { return static_cast<TFaultMode>(faultMode.load()) == TFaultMode::Crash; }

void RawWrite(int Fd, const uint8_t* P, int64_t Count, int64_t Offset, const std::string& Name)
{
    while (Count > 0) {
        // A pwrite that returns 0 for a nonzero count is reported as EIO, so the loop cannot spin
        // forever.
        ssize_t n = ::pwrite(Fd, P, static_cast<size_t>(std::min<int64_t>(Count, 1 << 30)), Offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) RaiseIO("Cannot write file", Name, n < 0 ? errno : EIO);
        P += n;
        Count -= n;
        Offset += n;
    }
}

} // namespace

void SetIoFault(int64_t N, TFaultMode Mode)
{
    faultMode.store(static_cast<uint8_t>(Mode));
    ioCount.store(0);
    // An N of zero or less turns faults off; the count always restarts at 0.
    faultAt.store(N > 0 ? N : 0);
}

int64_t IoOperations() { return ioCount.load(); }

void IoWrite(int Fd, const void* Buffer, int64_t Count, int64_t Offset, const std::string& Name)
{
    const auto* p = static_cast<const uint8_t*>(Buffer);
    // A zero-byte write is not counted as an operation. A faulty write of 100 bytes writes the
    // first 50 at Offset, then either ends the process or throws ENOSPC.
    if (Count > 0 && Faulty()) {
        // A full disk takes what fits; a killed process leaves what it wrote.
        RawWrite(Fd, p, Count / 2, Offset, Name);
        if (Crashing()) Crash();
        RaiseIO("Cannot write file", Name, ENOSPC);
    }
    RawWrite(Fd, p, Count, Offset, Name);
}

void IoSync(int Fd, const std::string& Name)
{
    // When a fault is chosen, the real fsync never runs; rename and truncate below follow the same
    // rule.
    if (Faulty()) {
        if (Crashing()) Crash();
        RaiseIO("Cannot write file", Name, ENOSPC);
    }
    if (::fsync(Fd) != 0) RaiseIO("Cannot write file", Name, errno);
}

void IoRename(const std::string& From, const std::string& To)
{
    if (Faulty()) {
        if (Crashing()) Crash();
        RaiseIO("Cannot replace file", To, ENOSPC);
    }
    if (::rename(From.c_str(), To.c_str()) != 0) RaiseIO("Cannot replace file", To, errno);
}

void IoTruncate(int Fd, int64_t Size, const std::string& Name)
{
    if (Faulty()) {
        if (Crashing()) Crash();
        RaiseIO("Cannot write file", Name, ENOSPC);
    }
    int r;
    do r = ::ftruncate(Fd, Size);
    while (r != 0 && errno == EINTR);
    if (r != 0) RaiseIO("Cannot write file", Name, errno);
}

void IoSyncDir(const std::string& Path)
{
    const auto slash = Path.rfind('/');
    // "map.gdb" gives ".", "/map.gdb" gives "/", and "data/map.gdb" gives "data".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : Path.substr(0, slash);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) RaiseIO("Cannot open folder", dir, errno);
    // The guard closes the folder descriptor even when IoSync throws. The sync also counts as one
    // fault operation.
    TFd guard(fd);
    IoSync(fd, dir);
}

void WriteAt(int Fd, const void* Buffer, int64_t Count, int64_t Offset, const std::string& Name)
{
    // Routed through IoWrite, so writes made with WriteAt also count toward the fault switch.
    IoWrite(Fd, Buffer, Count, Offset, Name);
}

std::string TempNameFor(const std::string& Target)
{
    static std::atomic<uint32_t> counter{0};
    std::string dir, file = Target;
    if (auto slash = Target.rfind('/'); slash != std::string::npos) {
        dir = Target.substr(0, slash + 1);
        file = Target.substr(slash + 1);
    }
    // "data/map.gdb" in process 1234 with the counter at 0 gives "data/.map.gdb.1234.0.tmp". The
    // name stays in the target's folder, so the rename happens within one file system.
    return dir + "." + file + "." + std::to_string(::getpid()) + "." +
           std::to_string(counter.fetch_add(1, std::memory_order_relaxed)) + ".tmp";
}

void ReplaceFile(const std::string& Path, const std::vector<uint8_t>& Bytes, bool SyncDir)
{
    std::string tmp;
    TFd fd;
    // O_EXCL never reuses an existing file; each name collision takes a fresh counter value, and
    // the routine gives up once attempt 101 also collides.
    for (int attempt = 0; !fd; ++attempt) {
        tmp = TempNameFor(Path);
        int f = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (f >= 0) fd = TFd(f);
        else if (errno != EEXIST || attempt > 100) RaiseIO("Cannot create file", tmp, errno);
    }
    try {
        struct stat st;
        // The temporary file takes the existing target's permission bits; if that fails it keeps
        // 0666 less the umask.
        if (::stat(Path.c_str(), &st) == 0) (void)::fchmod(fd.Get(), st.st_mode & 07777);
        IoWrite(fd.Get(), Bytes.data(), static_cast<int64_t>(Bytes.size()), 0, tmp);
        // The data is synced before the rename, so the new name never points to contents that are
        // not yet on disk.
        IoSync(fd.Get(), tmp);
        // The descriptor is released first so TFd does not close it again, and the close result is
        // checked because close can report delayed write errors.
        int f = fd.Release();
        if (::close(f) != 0) RaiseIO("Cannot write file", tmp, errno);
        IoRename(tmp, Path);
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
    // A failure here is thrown after the target has already been replaced.
    if (SyncDir) IoSyncDir(Path);
}

// ---------------------------------------------------------------------------
// Index headers and the journal

uint64_t Fnv1a(const uint8_t* P, size_t N, uint64_t Seed) noexcept
{
    // 64-bit FNV-1a: each byte is XORed into the hash, which is then multiplied by the 64-bit FNV
    // prime.
    uint64_t h = Seed;
    for (size_t k = 0; k < N; ++k) {
        h ^= P[k];
        h *= 0x100000001b3ull;
    }
    return h;
}

namespace {

constexpr char IxMagic[8] = {'P', 'Y', 'X', 'G', 'I', 'X', '2', 0};

void PutU64(uint8_t* p, uint64_t v) noexcept
{
    PutU32(p, static_cast<uint32_t>(v));
    PutU32(p + 4, static_cast<uint32_t>(v >> 32));
}
uint64_t GetU64(const uint8_t* p) noexcept { return uint64_t(GetU32(p)) | uint64_t(GetU32(p + 4)) << 32; }

} // namespace

void EncodeIxHeader(const TIxHeader& H, uint8_t* Out)
{
    std::memset(Out, 0, IxHeaderSize);
    std::memcpy(Out, IxMagic, 8);
    PutU32(Out + 8, H.Which);
    PutU32(Out + 12, H.Clean ? 1 : 0);
    PutU64(Out + 16, H.Entries);
    PutU64(Out + 24, H.SumBytes);
    PutU64(Out + 32, H.DataBytes);
    PutI32(Out + 40, H.LastItemID);
    PutU32(Out + 44, H.TreeLevels);
    PutU64(Out + 48, H.TreeNodes);
    // The checksum covers bytes 0 to 55, the magic included, and fills bytes 56 to 63.
    PutU64(Out + 56, Fnv1a(Out, 56));
}

bool DecodeIxHeader(const uint8_t* In, TIxHeader& H)
{
    // A wrong magic or checksum returns false and leaves H unchanged. Clean is true only for the
    // exact value 1.
    if (std::memcmp(In, IxMagic, 8) != 0 || GetU64(In + 56) != Fnv1a(In, 56)) return false;
    H.Which = GetU32(In + 8);
    H.Clean = GetU32(In + 12) == 1;
    H.Entries = GetU64(In + 16);
    H.SumBytes = GetU64(In + 24);
    H.DataBytes = GetU64(In + 32);
    H.LastItemID = GetI32(In + 40);
    H.TreeLevels = GetU32(In + 44);
    H.TreeNodes = GetU64(In + 48);
    return true;
}

// Layout: magic, the two sizes, the header, the number of regions, each
// region (file byte, offset, length, bytes), and the checksum of all before.
std::vector<uint8_t> EncodeJournal(const TJournal& J)
{
    // The fixed part is 8 magic + 16 sizes + 260 header + 4 count + 8 checksum = 296 bytes, and
    // each region adds 13 bytes plus its data. One 10-byte region therefore gives 319 bytes.
    size_t size = 8 + 16 + 260 + 4 + 8;
    for (const TSavedRegion& r : J.Regions) size += 13 + r.Bytes.size();
    std::vector<uint8_t> b(size);
    uint8_t* p = b.data();
    if (p == nullptr) return b; // never: the size is at least the fixed part
    std::memcpy(p, JournalMagic.data(), 8);
    PutU64(p + 8, static_cast<uint64_t>(J.SumBytes));
    PutU64(p + 16, static_cast<uint64_t>(J.DataBytes));
    std::memcpy(p + 24, J.Header.data(), 260);
    PutU32(p + 284, static_cast<uint32_t>(J.Regions.size()));
    p += 288;
    for (const TSavedRegion& r : J.Regions) {
        p[0] = r.File;
        PutU64(p + 1, static_cast<uint64_t>(r.Offset));
        PutU32(p + 9, static_cast<uint32_t>(r.Bytes.size()));
        if (!r.Bytes.empty()) std::memcpy(p + 13, r.Bytes.data(), r.Bytes.size());
        p += 13 + r.Bytes.size();
    }
    // The checksum covers everything except its own last 8 bytes.
    PutU64(p, Fnv1a(b.data(), size - 8));
    return b;
}

bool DecodeJournal(const std::vector<uint8_t>& B, TJournal& J)
{
    // 296 bytes is the size of a journal with no regions. The checksum is checked before any field
    // is trusted.
    if (B.size() < 296 || std::memcmp(B.data(), JournalMagic.data(), 8) != 0) return false;
    if (GetU64(B.data() + B.size() - 8) != Fnv1a(B.data(), B.size() - 8)) return false;
    const uint8_t* p = B.data();
    const uint8_t* end = B.data() + B.size() - 8;
    J = TJournal{};
    J.SumBytes = static_cast<int64_t>(GetU64(p + 8));
    J.DataBytes = static_cast<int64_t>(GetU64(p + 16));
    // After J has been reset, any false return leaves it holding whatever was decoded up to that
    // point.
    if (J.SumBytes < 0 || J.DataBytes < 0) return false;
    std::memcpy(J.Header.data(), p + 24, 260);
    const uint32_t n = GetU32(p + 284);
    p += 288;
    for (uint32_t k = 0; k < n; ++k) {
        if (end - p < 13) return false;
        TSavedRegion r;
        r.File = p[0];
        r.Offset = static_cast<int64_t>(GetU64(p + 1));
        const uint32_t len = GetU32(p + 9);
        // File must be 0 or 1, and the region's data must end before the checksum. A count that
        // claims more regions than the bytes hold fails at the 13-byte check above.
        if (r.File > 1 || r.Offset < 0 || static_cast<uint64_t>(end - p - 13) < len) return false;
        r.Bytes.assign(p + 13, p + 13 + len);
        p += 13 + len;
        J.Regions.push_back(std::move(r));
    }
    // Leftover bytes between the last region and the checksum also make the journal invalid.
    return p == end;
}

} // namespace PYX_GeoDB::detail
