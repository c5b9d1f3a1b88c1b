// Halftone enlarging (bilinear) of the canvas beside Cairo's bilinear filter,
// in the same run on the same pictures: a 640 x 480 picture enlarged 2.5
// times and a 400 x 300 picture enlarged 4.8 times, into 32-bit pixels.
// Cairo (a benchmark-only dependency) is measured with the source operator
// and padded edges, which is what the canvas does; its counter "max_diff"
// is the largest difference of a channel between the two results (Cairo
// weights with 7 bits, the canvas with 8).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "vcl/Graphics.h"

#if defined(PYX_BENCH_CAIRO)
#include <cairo.h>
#endif

namespace {

struct Case {
    int sw, sh, dw, dh;
};
constexpr Case kCases[] = {{640, 480, 1600, 1200}, {400, 300, 1920, 1440}};

// A photograph-like picture: smooth gradients with some detail.
vcl::TBitmap Picture(int w, int h)
{
    vcl::TBitmap b(w, h);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        uint32_t* row = b.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t noise = (seed >> 16) & 15;
            const uint32_t r = (uint32_t(x) * 255 / uint32_t(w) + noise) & 0xFF;
            const uint32_t g = (uint32_t(y) * 255 / uint32_t(h) + noise) & 0xFF;
            const uint32_t bl = (uint32_t(x + y) * 3 + noise * 5) & 0xFF;
            row[x] = r | (g << 8) | (bl << 16);
        }
    }
    return b;
}

void BM_CanvasHalftoneEnlarge(benchmark::State& state)
{
    const Case c = kCases[state.range(0)];
    const vcl::TBitmap src = Picture(c.sw, c.sh);
    vcl::TBitmap dst(c.dw, c.dh);
    dst.Canvas().SetStretchMode(vcl::smHalftone);
    for (auto _ : state) {
        dst.Canvas().StretchDraw(vcl::Rect(0, 0, c.dw, c.dh), src);
        benchmark::DoNotOptimize(dst.ScanLine(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * c.dw * c.dh);
    state.SetLabel(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " + std::to_string(c.dw) + "x" +
                   std::to_string(c.dh));
}
BENCHMARK(BM_CanvasHalftoneEnlarge)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

#if defined(PYX_BENCH_CAIRO)
void BM_CairoBilinearEnlarge(benchmark::State& state)
{
    const Case c = kCases[state.range(0)];
    vcl::TBitmap src = Picture(c.sw, c.sh);
    const vcl::TSurface s = src.Surface();
    cairo_surface_t* in = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(s.Pixels),
                                                              CAIRO_FORMAT_RGB24, s.Width, s.Height, s.Stride * 4);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, c.dw, c.dh);
    cairo_t* cr = cairo_create(out);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_scale(cr, double(c.dw) / c.sw, double(c.dh) / c.sh);
    cairo_set_source_surface(cr, in, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    for (auto _ : state) {
        cairo_paint(cr);
        cairo_surface_flush(out);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(out));
        benchmark::ClobberMemory();
    }
    // Both compute each channel alone, so the byte order does not matter.
    vcl::TBitmap ours(c.dw, c.dh);
    ours.Canvas().SetStretchMode(vcl::smHalftone);
    ours.Canvas().StretchDraw(vcl::Rect(0, 0, c.dw, c.dh), src);
    const unsigned char* data = cairo_image_surface_get_data(out);
    const int stride = cairo_image_surface_get_stride(out);
    int diff = 0;
    for (int y = 0; y < c.dh; ++y) {
        const auto* theirs = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < c.dw; ++x)
            for (int ch = 0; ch < 24; ch += 8)
                diff = std::max(diff, std::abs(int((theirs[x] >> ch) & 0xFF) - int((ours.ScanLine(y)[x] >> ch) & 0xFF)));
    }
    state.counters["max_diff"] = diff;
    cairo_destroy(cr);
    cairo_surface_destroy(out);
    cairo_surface_destroy(in);
    state.SetItemsProcessed(int64_t(state.iterations()) * c.dw * c.dh);
    state.SetLabel(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " + std::to_string(c.dw) + "x" +
                   std::to_string(c.dh));
}
BENCHMARK(BM_CairoBilinearEnlarge)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
#endif

} // namespace
