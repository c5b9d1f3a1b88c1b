// The map control: one pan step and one zoom step of a full-HD view over a
// 3-megapixel map with 10,000 landmarks, each a paint as the form does it
// (composing the view image and copying it to the window); the reference is
// one memcpy of the frame (1920 x 1080 x 4 bytes), measured in the same run
// as a mean of many, and the counter "x_memcpy" is the step's time as a
// multiple of it. Finding the
// nearest of 100,000 landmarks beside a plain linear scan over an array of
// positions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "mapkit/PYX_geomap.h"
#include "vcl/Forms.h"

using namespace PYX_geomap;

namespace {

constexpr int32_t kW = 1920, kH = 1080, kMapW = 2000, kMapH = 1500;

// The mean of many copies, as the steps are means of many steps.
double MemcpyFrameSeconds()
{
    static double seconds = [] {
        std::vector<uint32_t> a(size_t(kW) * kH, 0x123456), b(size_t(kW) * kH);
        std::memcpy(b.data(), a.data(), a.size() * 4);
        constexpr int kCopies = 300;
        const auto t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < kCopies; ++r) {
            std::memcpy(b.data(), a.data(), a.size() * 4);
            benchmark::DoNotOptimize(b.data());
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kCopies;
    }();
    return seconds;
}

struct Scene {
    vcl::TForm form{nullptr};
    TGeoMap* map;
    explicit Scene(int32_t NumMarks = 10000)
    {
        form.SetBounds(0, 0, kW, kH);
        map = new TGeoMap(&form);
        map->SetParent(&form);
        map->SetBounds(0, 0, kW, kH);
        vcl::TBitmap pic(kMapW, kMapH, vcl::pf24bit);
        for (int32_t y = 0; y < kMapH; ++y) {
            uint32_t* row = pic.ScanLine(y);
            for (int32_t x = 0; x < kMapW; ++x)
                row[x] = (uint32_t(x * 255 / kMapW)) | (uint32_t(y * 255 / kMapH) << 8) | (((x ^ y) & 0x3F) << 18);
        }
        map->SetMapBitMap(pic);
        TCalibData d;
        d.NumCalPoints = 9;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                TCalPoint& p = d.CalPoints[static_cast<size_t>(3 * i + j)];
                p.X = j * kMapW / 2;
                p.Y = i * kMapH / 2;
                p.Lat = 60 - p.Y * 0.01;
                p.Long = 0 + p.X * 0.01;
            }
        map->Calibration().SetCalibData(d);
        map->Calibration().CalcExtentsAndResolution();
        std::vector<TLandMark> marks(static_cast<size_t>(NumMarks));
        uint32_t seed = 1;
        for (TLandMark& l : marks) {
            seed = seed * 1103515245u + 12345u;
            l.Lat = 45 + (seed >> 8) % 1500 * 0.01;
            seed = seed * 1103515245u + 12345u;
            l.Long = (seed >> 8) % 2000 * 0.01;
            l.Element = static_cast<TLandMarkElement>(seed % 8);
            l.Size = 4;
        }
        map->AddLandMarks(marks);
        map->SetShowGraticule(sgLines);
    }
    void Paint()
    {
        map->Invalidate();
        form.PaintPending();
    }
};

void Report(benchmark::State& state)
{
    // Seconds per step divided by seconds per memcpy.
    state.counters["memcpy_ms"] = MemcpyFrameSeconds() * 1e3;
    state.counters["x_memcpy"] = benchmark::Counter(
        MemcpyFrameSeconds(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<uint32_t> a(size_t(kW) * kH, 0x123456), b(size_t(kW) * kH);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

// Pan by 8 image pixels at a time, back and forth, at magnification
// Arg0/100 with Arg1 landmarks.
void BM_PanStep(benchmark::State& state)
{
    Scene s(static_cast<int32_t>(state.range(1)));
    const double m = state.range(0) / 100.0;
    s.map->SetMagnification(m);
    s.map->SetTopLeft({20, 20});
    s.Paint();
    int step = 0;
    for (auto _ : state) {
        const int32_t dx = (step++ % 2) ? 8 : -8;
        s.map->SetTopLeft({s.map->GetTopLeft().X + dx, s.map->GetTopLeft().Y});
        s.Paint();
    }
    Report(state);
    state.SetLabel(std::to_string(s.map->GetNumLandMarks()) + " landmarks, m " + std::to_string(m));
}
BENCHMARK(BM_PanStep)->ArgsProduct({{50, 100, 150}, {0, 10000}})->Unit(benchmark::kMillisecond);

// Zoom by 5 % at a time, in and out, around magnification Arg0/100, with
// Arg1 landmarks.
void BM_ZoomStep(benchmark::State& state)
{
    Scene s(static_cast<int32_t>(state.range(1)));
    const double m = state.range(0) / 100.0;
    s.map->SetMagnification(m);
    s.Paint();
    int step = 0;
    for (auto _ : state) {
        s.map->SetMagnification((step++ % 2) ? m : m * 1.05);
        s.Paint();
    }
    Report(state);
    state.SetLabel(std::to_string(s.map->GetNumLandMarks()) + " landmarks, m " + std::to_string(m));
}
BENCHMARK(BM_ZoomStep)->ArgsProduct({{50, 100, 150}, {0, 10000}})->Unit(benchmark::kMillisecond);

// Nearest of 100,000 landmarks.
std::vector<TLandMark> ManyMarks()
{
    std::vector<TLandMark> marks(100000);
    uint32_t seed = 7;
    for (TLandMark& l : marks) {
        seed = seed * 1103515245u + 12345u;
        l.Lat = -80 + (seed >> 8) % 16000 * 0.01;
        seed = seed * 1103515245u + 12345u;
        l.Long = -180 + (seed >> 8) % 36000 * 0.01;
        l.Class = static_cast<uint8_t>(seed % 4);
    }
    return marks;
}

void BM_FindLandMark(benchmark::State& state)
{
    TGeoMap map(nullptr);
    map.AddLandMarks(ManyMarks());
    double q = 0;
    for (auto _ : state) {
        q += 0.37;
        benchmark::DoNotOptimize(map.FindLandMark(std::fmod(q, 160) - 80, std::fmod(q * 3, 360) - 180, -1));
    }
}
BENCHMARK(BM_FindLandMark)->Unit(benchmark::kMicrosecond);

void BM_LinearScanReference(benchmark::State& state)
{
    struct P {
        double Lat, Long;
    };
    std::vector<P> pts;
    for (const TLandMark& l : ManyMarks()) pts.push_back({l.Lat, l.Long});
    double q = 0;
    for (auto _ : state) {
        q += 0.37;
        const double lat = std::fmod(q, 160) - 80, lon = std::fmod(q * 3, 360) - 180;
        double best = 1e10;
        size_t found = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
            const double a = pts[i].Lat - lat, b = pts[i].Long - lon, d = a * a + b * b;
            if (d < best) {
                best = d;
                found = i + 1;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LinearScanReference)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
