// The towns the geographic database's benchmarks store, and the two stores
// they compare: a TGeoDB and an SQLite file with an item table and an R*Tree.
// The points are random (fixed seed, the same as bench_geodb's), the names
// "P1", "P2", ..., and entry i of the database holds the item with ID i, which
// is also its row ID in SQLite:
//   items(id INTEGER PRIMARY KEY, name TEXT, kind INT, lat REAL, lon REAL,
//         stamp REAL, attr INT)
//   rt(id, minLat, maxLat, minLon, maxLon)     -- R*Tree virtual table
// A town is a point box: minLat = maxLat = lat, minLon = maxLon = lon. The
// kind column holds the database's kind number (gitTown).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "mapkit/PYX_GeoDB.h"

#ifdef PYX_BENCH_SQLITE
#include <sqlite3.h>
#endif

namespace geodb_bench {

// The time stamp stored with every town.
inline constexpr double TownStamp = 45000;

struct TTown {
    float Lat = 0;
    float Long = 0;
    std::string Name;
};

// N random towns over the whole globe; a different seed gives other points
// (the edits use them as new locations).
inline std::vector<TTown> RandomTowns(int N, uint32_t Seed = 1, const std::string& Prefix = "P")
{
    std::mt19937 rng(Seed);
    std::uniform_real_distribution<float> la(-90, 90), lo(-180, 180);
    std::vector<TTown> t(size_t(N > 0 ? N : 0));
    for (size_t i = 0; i < t.size(); ++i) {
        // Two statements: the order of the draws must not depend on the compiler.
        const float lat = la(rng);
        const float lon = lo(rng);
        t[i] = {lat, lon, Prefix + std::to_string(i + 1)};
    }
    return t;
}

// Creates the database Base (which must not exist) holding the first Count
// towns, as a bulk load: LazyWrite on, closed at the end.
inline void StoreGeoDB(const std::string& Base, const std::vector<TTown>& Towns, size_t Count)
{
    PYX_GeoDB::TGeoDB db(nullptr);
    db.SetDBName(Base);
    db.SetLazyWrite(true);
    for (size_t i = 0; i < Count && i < Towns.size(); ++i)
        db.AddTown(Towns[i].Name, TownStamp, 0, {Towns[i].Lat, Towns[i].Long}, 0, 0, 0);
    db.Close();
}

#ifdef PYX_BENCH_SQLITE

// Runs SQL or ends the program: a benchmark whose reference fails measures nothing.
inline void Exec(sqlite3* Db, const char* Sql)
{
    char* err = nullptr;
    if (sqlite3_exec(Db, Sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s: %s\n", Sql, err ? err : sqlite3_errmsg(Db));
        std::exit(1);
    }
}

inline sqlite3_stmt* Prepare(sqlite3* Db, const char* Sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(Db, Sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s: %s\n", Sql, sqlite3_errmsg(Db));
        std::exit(1);
    }
    return st;
}

inline void StepDone(sqlite3* Db, sqlite3_stmt* St)
{
    if (sqlite3_step(St) != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s: %s\n", sqlite3_sql(St), sqlite3_errmsg(Db));
        std::exit(1);
    }
    sqlite3_reset(St);
}

// The SQLite counterpart of TGeoDB's durable writes: the default rollback
// journal, and every commit synced.
inline sqlite3* OpenSQLite(const std::string& File)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(File.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: cannot open %s\n", File.c_str());
        std::exit(1);
    }
    Exec(db, "PRAGMA synchronous=FULL");
    return db;
}

// The statements that add, change and remove one town in both tables.
struct TSQLiteEdits {
    sqlite3* Db = nullptr;
    sqlite3_stmt* InsItem = nullptr;
    sqlite3_stmt* InsBox = nullptr;
    sqlite3_stmt* UpdItem = nullptr;
    sqlite3_stmt* UpdBox = nullptr;
    sqlite3_stmt* DelItem = nullptr;
    sqlite3_stmt* DelBox = nullptr;

    explicit TSQLiteEdits(sqlite3* ADb) : Db(ADb)
    {
        InsItem = Prepare(Db, "INSERT INTO items(id, name, kind, lat, lon, stamp, attr) VALUES(?1, ?2, ?3, ?4, ?5, ?6, 0)");
        InsBox = Prepare(Db, "INSERT INTO rt(id, minLat, maxLat, minLon, maxLon) VALUES(?1, ?2, ?2, ?3, ?3)");
        UpdItem = Prepare(Db, "UPDATE items SET name = ?2, lat = ?3, lon = ?4, stamp = ?5 WHERE id = ?1");
        UpdBox = Prepare(Db, "UPDATE rt SET minLat = ?2, maxLat = ?2, minLon = ?3, maxLon = ?3 WHERE id = ?1");
        DelItem = Prepare(Db, "DELETE FROM items WHERE id = ?1");
        DelBox = Prepare(Db, "DELETE FROM rt WHERE id = ?1");
    }
    ~TSQLiteEdits()
    {
        for (sqlite3_stmt* s : {InsItem, InsBox, UpdItem, UpdBox, DelItem, DelBox}) sqlite3_finalize(s);
    }
    TSQLiteEdits(const TSQLiteEdits&) = delete;
    TSQLiteEdits& operator=(const TSQLiteEdits&) = delete;

    void Insert(int64_t Id, const TTown& T)
    {
        sqlite3_bind_int64(InsItem, 1, Id);
        sqlite3_bind_text(InsItem, 2, T.Name.data(), int(T.Name.size()), SQLITE_STATIC);
        sqlite3_bind_int(InsItem, 3, PYX_GeoDB::gitTown);
        sqlite3_bind_double(InsItem, 4, T.Lat);
        sqlite3_bind_double(InsItem, 5, T.Long);
        sqlite3_bind_double(InsItem, 6, TownStamp);
        StepDone(Db, InsItem);
        sqlite3_bind_int64(InsBox, 1, Id);
        sqlite3_bind_double(InsBox, 2, T.Lat);
        sqlite3_bind_double(InsBox, 3, T.Long);
        StepDone(Db, InsBox);
    }
    void Update(int64_t Id, const TTown& T)
    {
        sqlite3_bind_int64(UpdItem, 1, Id);
        sqlite3_bind_text(UpdItem, 2, T.Name.data(), int(T.Name.size()), SQLITE_STATIC);
        sqlite3_bind_double(UpdItem, 3, T.Lat);
        sqlite3_bind_double(UpdItem, 4, T.Long);
        sqlite3_bind_double(UpdItem, 5, TownStamp);
        StepDone(Db, UpdItem);
        sqlite3_bind_int64(UpdBox, 1, Id);
        sqlite3_bind_double(UpdBox, 2, T.Lat);
        sqlite3_bind_double(UpdBox, 3, T.Long);
        StepDone(Db, UpdBox);
    }
    void Delete(int64_t Id)
    {
        sqlite3_bind_int64(DelItem, 1, Id);
        StepDone(Db, DelItem);
        sqlite3_bind_int64(DelBox, 1, Id);
        StepDone(Db, DelBox);
    }
};

// Creates the SQLite file File (which must not exist) holding the first
// Count towns, in one transaction.
inline void StoreSQLite(const std::string& File, const std::vector<TTown>& Towns, size_t Count)
{
    sqlite3* db = OpenSQLite(File);
    Exec(db, "CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT, kind INT, lat REAL, lon REAL, stamp REAL, attr INT);"
             "CREATE VIRTUAL TABLE rt USING rtree(id, minLat, maxLat, minLon, maxLon);");
    Exec(db, "BEGIN");
    {
        TSQLiteEdits ed(db);
        for (size_t i = 0; i < Count && i < Towns.size(); ++i) ed.Insert(int64_t(i) + 1, Towns[i]);
    }
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

#endif

} // namespace geodb_bench
