// A temporary folder per test and a small database written byte by byte
// through the record codecs, for the geographic database tests.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapkit/PYX_GeoDB.h"
#include "mapkit/internal/GeoDBFormat.h"

namespace geodbtest {

using Bytes = std::vector<uint8_t>;

// Indexes 0 to 4 are the index files, in the order SaveIndex and ExpectedIndex number them: 0 is
// the identifier index, then LatLow, LatHigh, LongLow and LongHigh. The summary and data files
// follow. The journal (".pyxgj") is not listed, so copying or comparing over Exts leaves it out.
inline const std::array<std::string, 7> Exts = {".pyxgi0", ".pyxgi1", ".pyxgi2", ".pyxgi3",
                                                ".pyxgi4", ".pyxgds", ".pyxgdd"};

// Each test gets a new folder under the system temporary directory, and every database file of
// that test lives in it. The helpers read, write and snapshot files there and build the small
// sample database byte by byte, so the component's output can be compared with known bytes.
class GeoDBTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of the
        // string. If it fails, the fatal assertion stops SetUp and the test body does not run.
        std::string t = (std::filesystem::temp_directory_path() / "pyx-geodb-XXXXXX").string();
        ASSERT_NE(::mkdtemp(t.data()), nullptr);
        // The trailing slash lets P join names by plain concatenation, and P("") gives the folder
        // itself.
        dir_ = t + "/";
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string P(const std::string& rel) const { return dir_ + rel; }
    static Bytes ReadFile(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        // A file that cannot be opened reads as an empty vector, because the iterator starts at
        // end of stream.
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }
    static void WriteFile(const std::string& path, const Bytes& b)
    {
        // trunc makes the file hold exactly b, even when it was longer before.
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // The records of an index file, without the header the component writes
    // before them (and, in the identifier index, the checkpoint after them).
    static Bytes IndexRecords(const std::string& path)
    {
        Bytes b = ReadFile(path);
        PYX_GeoDB::detail::TIxHeader h;
        // A file shorter than the 64-byte header, or one whose header does not decode, is returned
        // whole. This includes the 24-byte headerless files that WriteSample writes, so they
        // compare directly with ExpectedIndex.
        if (b.size() < 64 || !PYX_GeoDB::detail::DecodeIxHeader(b.data(), h)) return b;
        // Each record takes 8 bytes; for example, 4 entries are bytes 64 to 96.
        const size_t n = static_cast<size_t>(h.Entries) * 8;
        // A header that claims more records than the file holds also gives back the whole file,
        // instead of reading past its end.
        if (b.size() < 64 + n) return b;
        return Bytes(b.begin() + 64, b.begin() + 64 + static_cast<std::ptrdiff_t>(n));
    }
    // The files of the folder other than the journal.
    std::map<std::string, Bytes> DatabaseFiles() const
    {
        auto r = Snapshot();
        for (auto it = r.begin(); it != r.end();)
            it = it->first.size() > 6 && it->first.compare(it->first.size() - 6, 6, ".pyxgj") == 0 ? r.erase(it)
                                                                                                   : std::next(it);
        return r;
    }
    static bool Exists(const std::string& path)
    {
        struct stat st;
        // lstat does not follow symbolic links, so a link counts as existing by itself.
        return ::lstat(path.c_str(), &st) == 0;
    }
    // Every file in the folder with its bytes (directories as "<dir>").
    std::map<std::string, Bytes> Snapshot() const
    {
        std::map<std::string, Bytes> r;
        // Only the top level is read. A subfolder is recorded as a marker, so snapshots differ
        // when folders appear or vanish but not when their contents change. The map is ordered by
        // name, so two snapshots are equal only with the same names and bytes.
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            r[e.path().filename().string()] =
                e.is_directory() ? Bytes{'<', 'd', 'i', 'r', '>'} : ReadFile(e.path().string());
        return r;
    }

    // The records of the small database: a town, a polygon and a BLOB.
    static std::vector<PYX_GeoDB::TgdbData> SampleRecords()
    {
        using namespace PYX_GeoDB;
        // The entries are in the identifier order 1, 3, 2, so the identifier index is not the
        // identity permutation. The town has no data block. The river's two points start at 260,
        // and the BLOB's block starts at 276.
        std::vector<TgdbData> v(3);
        v[0].ItemID = 1;
        v[0].Name = "Wien";
        v[0].Kind = gitTown;
        v[0].LatLow = v[0].LatHigh = 48.2f;
        v[0].LongLow = v[0].LongHigh = 16.4f;
        v[0].TimeStamp = 45000.5;
        v[0].AttrInt1 = 1700000;
        v[1].ItemID = 3;
        v[1].Name = "Donau";
        v[1].Kind = gitRiver;
        v[1].LatLow = 44.0f;
        v[1].LatHigh = 48.5f;
        v[1].LongLow = 8.0f;
        v[1].LongHigh = 29.7f;
        v[1].FilePos = 260;
        v[1].DataSize = 2;
        v[2].ItemID = 2;
        v[2].Name = "Karte";
        v[2].Kind = gitBLOB;
        v[2].LatLow = 44.0f;
        v[2].LatHigh = 49.0f;
        v[2].LongLow = 9.5f;
        v[2].LongHigh = 17.0f;
        v[2].FilePos = 276;
        v[2].DataSize = 5;
        v[2].AttrFloat = -1.5f;
        return v;
    }

    // Writes the sample database as "db" (summary, header and data blocks;
    // index files only when WithIndexes).
    void WriteSample(bool WithIndexes, int32_t LastItemID = 3)
    {
        using namespace PYX_GeoDB;
        using namespace PYX_GeoDB::detail;
        auto recs = SampleRecords();
        // Summary records lie back to back, SumRecSize bytes each, in entry order.
        Bytes sum(recs.size() * SumRecSize);
        for (size_t i = 0; i < recs.size(); ++i) EncodeGdbData(recs[i], sum.data() + i * SumRecSize);
        WriteFile(P("db.pyxgds"), sum);
        TgdbHeader h;
        h.LastItemID = LastItemID;
        // The data file holds the header, the river's two points, then the BLOB's meta block and
        // its 5 bytes, so every FilePos in SampleRecords falls inside it.
        Bytes data(HeaderSize + 2 * PointSize + MetaSize + 5);
        EncodeHeader(h, data.data());
        // The points at 260 and 268 show that each point takes 8 bytes, which matches DataSize 2
        // of the river.
        EncodePoint({44.0f, 8.0f}, data.data() + 260);
        EncodePoint({48.5f, 29.7f}, data.data() + 268);
        TMetaInfo m;
        m.Caption = "map";
        EncodeMetaInfo(m, data.data() + 276);
        // The BLOB's bytes follow its 1024-byte meta block. Its DataSize of 5 counts only these
        // bytes.
        std::memcpy(data.data() + 276 + 1024, "ABCDE", 5);
        WriteFile(P("db.pyxgdd"), data);
        if (WithIndexes) {
            // Without indexes the folder holds only the summary and data files. LastItemID
            // defaults to the highest identifier of the sample.
            for (int i = 0; i < 5; ++i) WriteFile(P("db" + Exts[i]), ExpectedIndex(i));
        }
    }

    // The sorted index files of the sample: identifiers 1, 2, 3 are entries
    // 0, 2, 1; equal keys keep entry order.
    static Bytes ExpectedIndex(int i)
    {
        using namespace PYX_GeoDB;
        using namespace PYX_GeoDB::detail;
        // Three 8-byte records with no header, the form IndexRecords returns.
        Bytes b(24);
        if (i == 0) {
            // Each pair is {ItemID, entry}, with 0-based entries: the identifiers 1, 2, 3 lie in
            // entries 0, 2, 1.
            const TIxItemIDRec r[3] = {{1, 0}, {2, 2}, {3, 1}};
            for (int k = 0; k < 3; ++k) EncodeIxItemID(r[k], b.data() + 8 * k);
            return b;
        }
        // In LatLow, entries 1 and 2 both have the key 44.0 and stay in entry order.
        static const TIxLLRec r[4][3] = {
            {{44.0f, 1}, {44.0f, 2}, {48.2f, 0}},    // LatLow
            {{48.2f, 0}, {48.5f, 1}, {49.0f, 2}},    // LatHigh
            {{8.0f, 1}, {9.5f, 2}, {16.4f, 0}},      // LongLow
            {{16.4f, 0}, {17.0f, 2}, {29.7f, 1}}};   // LongHigh
        // Row i - 1 because file 0 is the identifier index, which has no row here.
        for (int k = 0; k < 3; ++k) EncodeIxLL(r[i - 1][k], b.data() + 8 * k);
        return b;
    }

    std::string dir_;
};

// Every index lists every entry once, sorted, with the entry's key.
inline ::testing::AssertionResult IndexesConsistent(const PYX_GeoDB::TGeoDB& db)
{
    // Through the accessors, entry numbers run from 1 to n. The encoded records in the fixture
    // hold 0-based positions.
    const int32_t n = db.GetNumEntries();
    // This holds five blocks of n counters: block 0 for the identifier index and block w + 1 for
    // coordinate index w. For example, with n = 3, entry 2 in the LongLow index (w = 2) is counted
    // at 3 * 3 + 1 = 10.
    std::vector<int> seen(5 * size_t(n), 0);
    for (int32_t i = 1; i <= n; ++i) {
        PYX_GeoDB::TIxItemIDRec r = db.GetIxItemID(i);
        if (r.RecIndex < 1 || r.RecIndex > n) return ::testing::AssertionFailure() << "id index " << i;
        if (db.GetSumdata(r.RecIndex).ItemID != r.ItemID) return ::testing::AssertionFailure() << "id key " << i;
        // Order is only non-decreasing, so equal identifiers next to each other would pass here;
        // the counting below catches them.
        if (i > 1 && db.GetIxItemID(i - 1).ItemID > r.ItemID) return ::testing::AssertionFailure() << "id order";
        ++seen[size_t(r.RecIndex - 1)];
        const PYX_GeoDB::TIxLLRec ll[4] = {db.GetIxLatLow(i), db.GetIxLatHigh(i), db.GetIxLongLow(i), db.GetIxLongHigh(i)};
        for (int w = 0; w < 4; ++w) {
            const PYX_GeoDB::TIxLLRec& x = ll[w];
            if (x.RecIndex < 1 || x.RecIndex > n) return ::testing::AssertionFailure() << "ll index " << w;
            PYX_GeoDB::TgdbData d = db.GetSumdata(x.RecIndex);
            float key = w == 0 ? d.LatLow : w == 1 ? d.LatHigh : w == 2 ? d.LongLow : d.LongHigh;
            // The comparison is exact, because the index must hold the very float stored in the
            // summary.
            if (key != x.Value) return ::testing::AssertionFailure() << "ll key " << w << " at " << i;
            ++seen[size_t(n) * size_t(w + 1) + size_t(x.RecIndex - 1)];
        }
        // These values are compared only from the second position on, against the current ones.
        PYX_GeoDB::TIxLLRec p[4] = {db.GetIxLatLow(i - 1), db.GetIxLatHigh(i - 1), db.GetIxLongLow(i - 1),
                         db.GetIxLongHigh(i - 1)};
        for (int w = 0; w < 4 && i > 1; ++w)
            if (p[w].Value > ll[w].Value) return ::testing::AssertionFailure() << "ll order " << w;
    }
    // Each index must name every entry exactly once. With no entries, seen is empty and the check
    // succeeds.
    for (int c : seen)
        if (c != 1) return ::testing::AssertionFailure() << "not a permutation";
    return ::testing::AssertionSuccess();
}

} // namespace geodbtest
