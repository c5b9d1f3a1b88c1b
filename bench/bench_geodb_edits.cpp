// Edits of the geographic database, item by item, on a large database.
//
// Synced edits (BM_SyncedEdit/...), against SQLite in the same run: on a
// database of 1,000,000 towns, 1,000 towns added, 1,000 replaced (new name and
// location) and 1,000 deleted, one at a time. The database runs with LazyWrite
// off, where each change is on disk before the call returns; SQLite (an item
// table and an R*Tree, default rollback journal, synchronous=FULL) runs one
// transaction per edit that changes both tables. The time column is our time
// per edit; the label gives both times per edit and the ratio ours/SQLite.
// (The CPU column counts the whole run, the untimed preparation included.)
//
// Lazy edits (BM_LazyEdit/...): the same 1,000 edits with LazyWrite on, once
// on a database of 10,000 towns and once on the large one. The time column is
// the large database's time per edit, the label both times and their ratio
// (how much more an edit costs on the large database), and the time Close
// then takes to write what was deferred.
//
// Every run starts from a fresh copy of a stored database (built once per run
// with LazyWrite on and closed), synced to disk before the clock starts.
// Replaced and deleted items are picked at random by item ID (fixed seeds)
// and found through SearchForItemID, in SQLite through the primary key; the
// same items are edited in both stores. Opening and closing are not timed.
// After each run the stores are reopened and compared, item by item, with
// the expected result; a difference fails the benchmark.
//
// Environment: PYX_BENCH_GEODB_N (default 1000000) is the size of the large
// database, PYX_BENCH_GEODB_OPS (default 1000) the number of edits of each
// run. The databases live in a folder under TMPDIR (or /tmp), removed at the
// end: it must lie on the disk whose syncs are to be measured, not in memory.
// Without SQLite (PYX_BENCH_SQLITE undefined) only our own figures are taken.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "geodb_towns.h"
#include "mapkit/PYX_GeoDB.h"

namespace {

namespace fs = std::filesystem;
using namespace PYX_GeoDB;
using namespace geodb_bench;
using TClock = std::chrono::steady_clock;

constexpr int SmallSize = 10000;

int EnvCount(const char* Name, int Default)
{
    const char* v = std::getenv(Name);
    if (!v || !*v) return Default;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    if (*end || n < 1 || n > 100000000) {
        std::fprintf(stderr, "%s: not a count: \"%s\"\n", Name, v);
        std::exit(2);
    }
    return int(n);
}

double Seconds(TClock::duration D) { return std::chrono::duration<double>(D).count(); }

enum TOp { opAdd, opReplace, opDelete };

// The state of one run: the towns, the stored databases and the folder.
class TRun {
public:
    static TRun& Get()
    {
        static TRun r;
        return r;
    }
    const int N = EnvCount("PYX_BENCH_GEODB_N", 1000000);
    const int Ops = EnvCount("PYX_BENCH_GEODB_OPS", 1000);
    const int Small = std::min(SmallSize, N);
    std::vector<TTown> Towns;    // the stored towns; ID i is Towns[i - 1]
    std::vector<TTown> Edits;    // the added towns and the replacements, one per edit
    std::string Dir;

    ~TRun()
    {
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }

    // A fresh copy of the stored database of Size towns (both stores),
    // written through to the disk; returns the database's base name, the
    // SQLite file is base + ".sqlite".
    std::string WorkCopy(int Size)
    {
        const std::string& from = Master(Size);
        const std::string to = Dir + "/work";
        fs::remove_all(to);
        fs::create_directory(to);
        for (const auto& f : fs::directory_iterator(from)) fs::copy_file(f.path(), to / f.path().filename());
        // Whatever is still to be written out would otherwise be written
        // during the timed edits, by the first sync of either store.
        ::sync();
        return to + "/towns";
    }

private:
    std::map<int, std::string> masters_;

    TRun()
    {
        std::string t = (fs::temp_directory_path() / "pyx-bench-geodb-edits-XXXXXX").string();
        if (!::mkdtemp(t.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        Dir = t;
        Towns = RandomTowns(N);
        Edits = RandomTowns(Ops, 2, "Q");
    }

    const std::string& Master(int Size)
    {
        auto it = masters_.find(Size);
        if (it != masters_.end()) return it->second;
        const std::string dir = Dir + "/stored-" + std::to_string(Size);
        fs::create_directory(dir);
        StoreGeoDB(dir + "/towns", Towns, size_t(Size));
#ifdef PYX_BENCH_SQLITE
        StoreSQLite(dir + "/towns.sqlite", Towns, size_t(Size));
#endif
        return masters_[Size] = dir;
    }
};

// What a run does: the item ID of each edit (new IDs for adds, distinct
// random existing IDs otherwise) and the town it stores (adds, replaces).
struct TPlan {
    TOp Op = opAdd;
    std::vector<int32_t> Ids;
    // The expected content afterwards: Expected[id] is the town, or null.
    std::vector<const TTown*> Expected;
    int32_t Count = 0;
};

TPlan MakePlan(TOp Op, int Size)
{
    TRun& r = TRun::Get();
    TPlan p;
    p.Op = Op;
    p.Expected.assign(size_t(Size + r.Ops) + 1, nullptr);
    for (int i = 1; i <= Size; ++i) p.Expected[size_t(i)] = &r.Towns[size_t(i) - 1];
    p.Count = Size;
    if (Op == opAdd) {
        for (int i = 0; i < r.Ops; ++i) {
            p.Ids.push_back(Size + 1 + i);
            p.Expected[size_t(Size + 1 + i)] = &r.Edits[size_t(i)];
        }
        p.Count += r.Ops;
        return p;
    }
    // Distinct IDs: the first Ops of a random permutation of 1..Size.
    std::vector<int32_t> all(size_t(Size), 0);
    std::iota(all.begin(), all.end(), 1);
    std::mt19937 rng(Op == opReplace ? 3 : 4);
    const int take = std::min(r.Ops, Size);
    for (int i = 0; i < take; ++i) {
        std::swap(all[size_t(i)], all[size_t(i) + rng() % size_t(Size - i)]);
        const int32_t id = all[size_t(i)];
        p.Ids.push_back(id);
        p.Expected[size_t(id)] = Op == opReplace ? &r.Edits[size_t(i)] : nullptr;
    }
    if (Op == opDelete) p.Count -= take;
    return p;
}

// Compares one stored item with the plan; counts it as seen.
void CheckItem(const TPlan& P, std::vector<bool>& Seen, int64_t Id, const std::string& Name, double Lat, double Long,
               const char* Store)
{
    const bool known = Id > 0 && size_t(Id) < P.Expected.size() && P.Expected[size_t(Id)];
    if (!known || Seen[size_t(Id)])
        throw std::runtime_error(std::string(Store) + ": unexpected item " + std::to_string(Id));
    Seen[size_t(Id)] = true;
    const TTown& t = *P.Expected[size_t(Id)];
    if (t.Name != Name || t.Lat != Lat || t.Long != Long)
        throw std::runtime_error(std::string(Store) + ": item " + std::to_string(Id) + " differs");
}

struct TTimes {
    double Edits = 0; // seconds for all edits
    double Close = 0; // seconds for the Close after them
};

TTimes RunGeoDB(const std::string& Base, const TPlan& P, bool Lazy, int Size)
{
    TRun& r = TRun::Get();
    TTimes t;
    {
        TGeoDB db(nullptr);
        db.SetDBName(Base);
        if (db.GetNumEntries() != Size) throw std::runtime_error("the stored database has the wrong size");
        db.SetLazyWrite(Lazy);
        const auto t0 = TClock::now();
        for (size_t i = 0; i < P.Ids.size(); ++i) {
            const TTown& e = r.Edits[i];
            switch (P.Op) {
            case opAdd:
                db.AddTown(e.Name, TownStamp, 0, {e.Lat, e.Long}, 0, 0, 0);
                break;
            case opReplace:
                db.ReplaceTown(db.SearchForItemID(P.Ids[i]), e.Name, TownStamp, 0, {e.Lat, e.Long}, 0, 0, 0);
                break;
            case opDelete:
                db.DeleteData(db.SearchForItemID(P.Ids[i]));
                break;
            }
        }
        const auto t1 = TClock::now();
        db.Close();
        t.Edits = Seconds(t1 - t0);
        t.Close = Seconds(TClock::now() - t1);
    }
    // What reached the files.
    TGeoDB db(nullptr);
    db.SetDBName(Base);
    if (db.GetNumEntries() != P.Count)
        throw std::runtime_error("database: " + std::to_string(db.GetNumEntries()) + " items, expected " +
                                 std::to_string(P.Count));
    std::vector<bool> seen(P.Expected.size());
    for (int32_t e = 1; e <= db.GetNumEntries(); ++e) {
        const TgdbData d = db.GetSumdata(e);
        if (d.Kind != gitTown || d.LatLow != d.LatHigh || d.LongLow != d.LongHigh)
            throw std::runtime_error("database: entry " + std::to_string(e) + " is not a town");
        CheckItem(P, seen, d.ItemID, d.Name, d.LatLow, d.LongLow, "database");
    }
    db.Close();
    return t;
}

#ifdef PYX_BENCH_SQLITE

double RunSQLite(const std::string& File, const TPlan& P)
{
    TRun& r = TRun::Get();
    double seconds = 0;
    {
        sqlite3* db = OpenSQLite(File);
        {
            TSQLiteEdits ed(db);
            sqlite3_stmt* begin = Prepare(db, "BEGIN");
            sqlite3_stmt* commit = Prepare(db, "COMMIT");
            const auto t0 = TClock::now();
            for (size_t i = 0; i < P.Ids.size(); ++i) {
                StepDone(db, begin);
                switch (P.Op) {
                case opAdd: ed.Insert(P.Ids[i], r.Edits[i]); break;
                case opReplace: ed.Update(P.Ids[i], r.Edits[i]); break;
                case opDelete: ed.Delete(P.Ids[i]); break;
                }
                StepDone(db, commit);
            }
            seconds = Seconds(TClock::now() - t0);
            sqlite3_finalize(begin);
            sqlite3_finalize(commit);
        }
        sqlite3_close(db);
    }
    // Both tables, read back from a new connection.
    sqlite3* db = OpenSQLite(File);
    struct TTable {
        const char* Sql;
        const char* Name;
    };
    for (const TTable& tb : {TTable{"SELECT id, name, lat, lon FROM items", "items"},
                             TTable{"SELECT id, '', minLat, minLon, maxLat, maxLon FROM rt", "rt"}}) {
        sqlite3_stmt* st = Prepare(db, tb.Sql);
        std::vector<bool> seen(P.Expected.size());
        const bool box = std::string(tb.Name) == "rt";
        int32_t n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int64_t id = sqlite3_column_int64(st, 0);
            const double lat = sqlite3_column_double(st, 2), lon = sqlite3_column_double(st, 3);
            std::string name(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            if (box) {
                // The R*Tree keeps no names; a point box has equal edges.
                if (sqlite3_column_double(st, 4) != lat || sqlite3_column_double(st, 5) != lon)
                    throw std::runtime_error("rt: item " + std::to_string(id) + " is not a point");
                if (id > 0 && size_t(id) < P.Expected.size() && P.Expected[size_t(id)])
                    name = P.Expected[size_t(id)]->Name;
            }
            CheckItem(P, seen, id, name, lat, lon, tb.Name);
            ++n;
        }
        sqlite3_finalize(st);
        if (n != P.Count)
            throw std::runtime_error(std::string(tb.Name) + ": " + std::to_string(n) + " rows, expected " +
                                     std::to_string(P.Count));
    }
    sqlite3_close(db);
    return seconds;
}

#endif

// A duration for the labels, in a unit that keeps three figures.
std::string Dur(double Seconds)
{
    char b[32];
    if (Seconds >= 1) std::snprintf(b, sizeof b, "%.2f s", Seconds);
    else if (Seconds >= 1e-3) std::snprintf(b, sizeof b, "%.2f ms", Seconds * 1e3);
    else std::snprintf(b, sizeof b, "%.2f us", Seconds * 1e6);
    return b;
}

std::string Ratio(double Value)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", Value);
    return b;
}

void BM_SyncedEdit(benchmark::State& state, TOp Op)
{
    TRun& r = TRun::Get();
    try {
        const TPlan plan = MakePlan(Op, r.N);
        const double ops = double(plan.Ids.size());
        for (auto _ : state) {
            const std::string base = r.WorkCopy(r.N);
            const TTimes ours = RunGeoDB(base, plan, false, r.N);
            std::string label = "ours " + Dur(ours.Edits / ops) + "/edit";
#ifdef PYX_BENCH_SQLITE
            ::sync(); // our writes, if any are left, are not SQLite's to wait for
            const double theirs = RunSQLite(base + ".sqlite", plan);
            label += ", SQLite " + Dur(theirs / ops) + "/edit, ours/SQLite " + Ratio(ours.Edits / theirs);
#endif
            state.SetIterationTime(ours.Edits / ops);
            state.SetLabel(label + " (" + std::to_string(r.N) + " items)");
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK_CAPTURE(BM_SyncedEdit, Add, opAdd)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SyncedEdit, Replace, opReplace)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SyncedEdit, Delete, opDelete)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_LazyEdit(benchmark::State& state, TOp Op)
{
    TRun& r = TRun::Get();
    try {
        const TPlan small = MakePlan(Op, r.Small);
        const TPlan large = MakePlan(Op, r.N);
        for (auto _ : state) {
            const TTimes s = RunGeoDB(r.WorkCopy(r.Small), small, true, r.Small);
            const TTimes l = RunGeoDB(r.WorkCopy(r.N), large, true, r.N);
            const double perSmall = s.Edits / double(small.Ids.size()), perLarge = l.Edits / double(large.Ids.size());
            state.SetIterationTime(perLarge);
            state.SetLabel(std::to_string(r.Small) + " items " + Dur(perSmall) + "/edit, " + std::to_string(r.N) +
                           " items " + Dur(perLarge) + "/edit, ratio " + Ratio(perLarge / perSmall) + "; close " +
                           Dur(s.Close) + " and " + Dur(l.Close));
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK_CAPTURE(BM_LazyEdit, Add, opAdd)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LazyEdit, Replace, opReplace)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LazyEdit, Delete, opDelete)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace
