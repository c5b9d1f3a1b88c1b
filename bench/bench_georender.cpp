// Maps from the command line and landmark files:
// - the steps of "pyxgeo render" on the sample world map at full HD with
//   100,000 towns of a geographic database in view, end to end (calibration
//   file and picture read, database opened and queried, landmarks added,
//   map and graticule composed, PNG written); beside it, as references
//   measured in the same run, the PNG encoding of a full-HD frame alone and
//   the database's area query alone;
// - reading a landmark file of 100,000 landmarks with the landmark reader
//   against a plain std::string scan of the same file that finds every
//   "<landmark" and converts its attribute values with strtod/strtol.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "geodb_towns.h"
#include "mapkit/PYX_GeoDB.h"
#include "mapkit/PYX_geomap.h"
#include "vcl/Forms.h"
#include "vcl/ImageFiles.h"

using namespace PYX_geomap;

namespace {

constexpr int32_t kW = 1920, kH = 1080;
constexpr int kTowns = 100000;

const std::string kWorld =
    (std::filesystem::path(__FILE__).parent_path().parent_path() / "examples" / "data" / "world.xml").string();

std::string Scratch(const std::string& Name)
{
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("pyx_bench_georender_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("pyx_bench_georender_" + std::to_string(::getpid())),
                                        ec);
        });
        return d;
    }();
    return (dir / Name).string();
}

// 100,000 random towns over the whole globe, stored once.
const std::string& TownsDB()
{
    static const std::string base = [] {
        const std::string b = Scratch("towns");
        geodb_bench::StoreGeoDB(b, geodb_bench::RandomTowns(kTowns), kTowns);
        return b;
    }();
    return base;
}

// What "pyxgeo render world.xml out.png --db towns --size 1920x1080" does.
int32_t RenderOnce(const std::string& Out)
{
    vcl::TForm form(nullptr);
    auto* map = new TGeoMap(&form);
    map->LoadCalDataFromXML(kWorld, "");
    form.SetBounds(0, 0, kW, kH);
    map->SetParent(&form);
    map->SetBounds(0, 0, kW, kH);
    map->SetFrameStyle(PYX_pyxbase::fsNone);
    map->SetConfinePanToMapImage(false);
    map->ZoomFitPage();
    map->SetShowGraticule(sgLines);
    map->SetGratLineDist(30);
    PYX_GeoDB::TGeoDB db(nullptr);
    db.SetReadOnly(true);
    db.SetDBName(TownsDB());
    std::vector<int32_t> found;
    db.SearchArea(-90, 90, -180, 180, found, PYX_GeoDB::gitUndefined);
    std::vector<TLandMark> marks;
    marks.reserve(found.size());
    for (int32_t e : found) {
        const PYX_GeoDB::TgdbData d = db.GetSumdata(e);
        TLandMark l;
        l.Element = lmCircle;
        l.Size = 3;
        l.ColorFg = 0;
        l.ColorBg = 0x00FFFF;
        l.Lat = (double(d.LatLow) + d.LatHigh) / 2;
        l.Long = (double(d.LongLow) + d.LongHigh) / 2;
        marks.push_back(l);
    }
    map->SetRandSampleLimit(int32_t(marks.size()));
    const int32_t n = map->AddLandMarks(marks);
    form.PaintPending();
    vcl::TBitmap picture(kW, kH);
    picture.Canvas().CopyRect({0, 0, kW, kH}, form.BackBuffer().Surface(), {0, 0, kW, kH});
    picture.SavePNG(Out);
    return n;
}

void BM_RenderFullHD_100kTowns(benchmark::State& state)
{
    TownsDB();
    int32_t n = 0;
    for (auto _ : state) n = RenderOnce(Scratch("world.png"));
    if (n != kTowns) state.SkipWithError("not every town was in view");
    state.counters["items"] = n;
}
BENCHMARK(BM_RenderFullHD_100kTowns)->Unit(benchmark::kMillisecond)->Iterations(5);

// References: the PNG of one full-HD frame of the map, and the query.
void BM_Reference_PngFullHD(benchmark::State& state)
{
    RenderOnce(Scratch("ref.png"));
    vcl::TBitmap frame;
    frame.LoadFromFile(Scratch("ref.png"));
    for (auto _ : state) frame.SavePNG(Scratch("ref2.png"));
}
BENCHMARK(BM_Reference_PngFullHD)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Reference_Query100kTowns(benchmark::State& state)
{
    PYX_GeoDB::TGeoDB db(nullptr);
    db.SetReadOnly(true);
    db.SetDBName(TownsDB());
    for (auto _ : state) {
        std::vector<int32_t> found;
        db.SearchArea(-90, 90, -180, 180, found, PYX_GeoDB::gitUndefined);
        double sum = 0;
        for (int32_t e : found) sum += db.GetSumdata(e).LatLow;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Reference_Query100kTowns)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Landmark files.

const std::string& LandmarkFile()
{
    static const std::string file = [] {
        std::vector<TLandMark> marks;
        const auto towns = geodb_bench::RandomTowns(kTowns, 7);
        for (size_t k = 0; k < towns.size(); ++k) {
            TLandMark l;
            l.Lat = towns[k].Lat;
            l.Long = towns[k].Long;
            l.Height = double(k % 3000) + 0.25;
            l.Class = uint8_t(k % 7);
            l.UserTag = int32_t(k);
            l.Element = TLandMarkElement(k % 8);
            marks.push_back(l);
        }
        const std::string f = Scratch("landmarks.xml");
        vcl::TTextFile t(f);
        t.Rewrite();
        WriteLandMarksToOpenXMLFile(t, true, "bench", marks);
        t.Close();
        return f;
    }();
    return file;
}

void BM_LandmarkFile_Reader(benchmark::State& state)
{
    const std::string& f = LandmarkFile();
    size_t n = 0;
    for (auto _ : state) {
        std::vector<TLandMark> marks;
        vcl::TTextFile t(f);
        t.Reset();
        ReadLandMarksFromOpenXMLFile(t, "bench", marks);
        t.Close();
        n = marks.size();
        benchmark::DoNotOptimize(marks.data());
    }
    if (n != size_t(kTowns)) state.SkipWithError("landmarks missing");
    state.SetItemsProcessed(int64_t(state.iterations()) * kTowns);
}
BENCHMARK(BM_LandmarkFile_Reader)->Unit(benchmark::kMillisecond);

// The reference: the whole file in a std::string, every "<landmark" found
// with find, each attribute value located with find(name="), converted with
// strtod/strtol/strtoul, the element name compared with a table.
void BM_LandmarkFile_StringScan(benchmark::State& state)
{
    const std::string& f = LandmarkFile();
    size_t n = 0;
    for (auto _ : state) {
        std::string text;
        {
            std::FILE* in = std::fopen(f.c_str(), "rb");
            char buf[1 << 16];
            size_t got;
            while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, got);
            std::fclose(in);
        }
        std::vector<TLandMark> marks;
        size_t at = 0;
        static const char* const names[] = {"cross", "square", "triangle", "circle", "arrowfrom",
                                            "arrowto", "crossbox", "spade", "user-defined"};
        while ((at = text.find("<landmark ", at)) != std::string::npos) {
            const size_t end = text.find("/>", at);
            const std::string_view tag(text.data() + at, end - at);
            auto value = [&](const char* key) -> const char* {
                const size_t p = tag.find(key);
                return p == std::string_view::npos ? "" : tag.data() + p + std::strlen(key);
            };
            TLandMark l;
            l.Lat = std::strtod(value(" lat=\""), nullptr);
            l.Long = std::strtod(value(" long=\""), nullptr);
            l.Height = std::strtod(value(" height=\""), nullptr);
            l.Class = uint8_t(std::strtol(value(" class=\""), nullptr, 10));
            l.UserTag = int32_t(std::strtol(value(" usertag=\""), nullptr, 10));
            l.ColorFg = uint32_t(std::strtoul(value(" colorfg=\""), nullptr, 16));
            l.ColorBg = uint32_t(std::strtoul(value(" colorbg=\""), nullptr, 16));
            l.Size = int32_t(std::strtol(value(" size=\""), nullptr, 10));
            l.Transp = std::strncmp(value(" transp=\""), "TRUE", 4) == 0;
            l.Dir = int32_t(std::strtol(value(" dir=\""), nullptr, 10));
            l.Leng = int32_t(std::strtol(value(" leng=\""), nullptr, 10));
            const char* el = value(" element=\"");
            for (size_t k = 0; k < 9; ++k)
                if (std::strncmp(el, names[k], std::strlen(names[k])) == 0 && el[std::strlen(names[k])] == '"')
                    l.Element = TLandMarkElement(k);
            marks.push_back(l);
            at = end;
        }
        n = marks.size();
        benchmark::DoNotOptimize(marks.data());
    }
    if (n != size_t(kTowns)) state.SkipWithError("landmarks missing");
    state.SetItemsProcessed(int64_t(state.iterations()) * kTowns);
}
BENCHMARK(BM_LandmarkFile_StringScan)->Unit(benchmark::kMillisecond);

} // namespace
