// geodb_towns: writes the benchmark towns (geodb_towns.h) into both stores.
//
//   geodb_towns BASE [COUNT]
//
// creates the database BASE (BASE.pyxgds, ...) and the SQLite file
// BASE.sqlite, each holding the same COUNT towns (default 1,000,000). Neither
// may exist yet.
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "geodb_towns.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: geodb_towns BASE [COUNT]\n");
        return 2;
    }
    const std::string base = argv[1];
    int count = 1000000;
    if (argc == 3) {
        const std::string n = argv[2];
        auto r = std::from_chars(n.data(), n.data() + n.size(), count);
        if (r.ec != std::errc() || r.ptr != n.data() + n.size() || count < 0) {
            std::fprintf(stderr, "geodb_towns: invalid count \"%s\"\n", argv[2]);
            return 2;
        }
    }
    std::error_code ec;
    if (std::filesystem::exists(base + ".pyxgds", ec) || std::filesystem::exists(base + ".sqlite", ec)) {
        std::fprintf(stderr, "geodb_towns: %s already exists\n", base.c_str());
        return 1;
    }
    try {
        const auto towns = geodb_bench::RandomTowns(count);
        geodb_bench::StoreGeoDB(base, towns, towns.size());
        geodb_bench::StoreSQLite(base + ".sqlite", towns, towns.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "geodb_towns: %s\n", e.what());
        return 1;
    }
    return 0;
}
