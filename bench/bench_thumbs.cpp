// Thumbnails and the raster label, each beside its reference in the same run.
//
// BM_ThumbsScaledDecode / BM_ThumbsFullDecode: thumbnails (120 pixels, area
// averaged) of a folder of 200 JPEG photographs of 12 megapixels (4000 x
// 3000), made once into a temporary folder: decoded at an eighth of the size
// straight from the compressed data, against full decoding followed by
// StretchDraw. The folder holds eight different pictures, each written 25
// times, so that the files are real and the decoder's work per file is that
// of a photograph (noise and edges as well as gradients).
//
// BM_ThumbsPaintFromCache: one paint of a thumbnail control showing 50
// slides (5 columns, 10 rows) whose pictures the application hands in from a
// cache of ready thumbnails; BM_ThumbsFillArea fills the same area once.
//
// BM_RasterScrollStep: one scroll step (and the repaint it causes) of a raster
// label showing 40 characters; BM_RasterFillArea is a FillRect of the label's
// area, the unit the step is expressed in.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/ImageFiles.h"
#include "widgetkit/PYX_RasterLab.h"
#include "widgetkit/PYX_Thumbnails.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPhotos = 200, kDistinct = 8, kW = 4000, kH = 3000, kThumb = 120;

// A photograph-like picture: gradients, discs with edges, and noise.
vcl::TBitmap Photo(int variant)
{
    vcl::TBitmap b(kW, kH);
    uint32_t seed = 0x9E3779B9u * static_cast<uint32_t>(variant + 1);
    for (int y = 0; y < kH; ++y) {
        uint32_t* row = b.ScanLine(y);
        for (int x = 0; x < kW; ++x) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t noise = (seed >> 16) & 31;
            const uint32_t r = (uint32_t(x) * 200 / kW + noise + uint32_t(variant) * 20) & 0xFF;
            const uint32_t g = (uint32_t(y) * 200 / kH + noise) & 0xFF;
            const uint32_t bl = (uint32_t(x / 7 + y / 5) + noise * 2) & 0xFF;
            row[x] = r | (g << 8) | (bl << 16);
        }
    }
    vcl::TCanvas& c = b.Canvas();
    for (int i = 0; i < 12; ++i) {
        const int cx = (i * 733 + variant * 311) % kW, cy = (i * 577 + variant * 173) % kH, r = 150 + i * 40;
        c.Brush().SetColor(static_cast<vcl::TColor>((i * 0x3F2A17 + variant * 0x112233) & 0xFFFFFF));
        c.Pen().SetColor(vcl::clBlack);
        c.Ellipse(cx - r, cy - r, cx + r, cy + r);
    }
    return b;
}

struct Folder {
    fs::path dir;
    std::vector<std::string> files;
    Folder()
    {
        std::string t = (fs::temp_directory_path() / "pyx-bench-thumbs-XXXXXX").string();
        if (!::mkdtemp(t.data())) std::abort();
        dir = t;
        for (int v = 0; v < kDistinct; ++v) {
            const std::vector<uint8_t> jpg = vcl::EncodeJPEG(Photo(v).Surface(), 85);
            for (int k = v; k < kPhotos; k += kDistinct) {
                const std::string name = (dir / ("photo" + std::to_string(k) + ".jpg")).string();
                vcl::WriteFileBytes(name, jpg);
            }
        }
        for (int k = 0; k < kPhotos; ++k) files.push_back((dir / ("photo" + std::to_string(k) + ".jpg")).string());
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Folder& Photos()
{
    static Folder f;
    return f;
}

// The thumbnail of a picture: fitted into kThumb x kThumb, area averaged.
void Fit(const vcl::TBitmap& src, vcl::TBitmap& thumb)
{
    const int w = src.GetWidth(), h = src.GetHeight();
    const int tw = w >= h ? kThumb : kThumb * w / h, th = w >= h ? kThumb * h / w : kThumb;
    thumb.SetSize(tw, th);
    thumb.Canvas().SetStretchMode(vcl::smHalftone);
    thumb.Canvas().StretchDraw({0, 0, tw, th}, src);
}

void Thumbnails(benchmark::State& state, int denom)
{
    Folder& f = Photos();
    vcl::TBitmap decoded, thumb;
    for (auto _ : state) {
        for (const std::string& name : f.files) {
            const std::vector<uint8_t> bytes = vcl::ReadFileBytes(name);
            vcl::LoadJPEG(bytes.data(), bytes.size(), decoded, denom);
            Fit(decoded, thumb);
            benchmark::DoNotOptimize(thumb.ScanLine(0));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPhotos);
}

void BM_ThumbsScaledDecode(benchmark::State& state) { Thumbnails(state, 8); }
void BM_ThumbsFullDecode(benchmark::State& state) { Thumbnails(state, 1); }
BENCHMARK(BM_ThumbsScaledDecode)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ThumbsFullDecode)->Unit(benchmark::kMillisecond)->Iterations(1);

// A form with a thumbnail control of 5 x 10 slides and a cache of 200 ready
// thumbnails.
struct ThumbScreen {
    std::unique_ptr<vcl::TForm> form;
    PYX_Thumbnails::TThumbnails* th = nullptr;
    std::vector<vcl::TBitmap> cache;
    int requests = 0;
    ThumbScreen()
    {
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 720, 1320);
        th = new PYX_Thumbnails::TThumbnails(form.get());
        th->SetParent(form.get());
        th->SetBounds(0, 0, 5 * 136 + 18, 1300);
        th->SetMax(kPhotos);
        const vcl::TBitmap small = [] {
            vcl::TBitmap p = Photo(0);
            vcl::TBitmap s(500, 375);
            s.Canvas().SetStretchMode(vcl::smHalftone);
            s.Canvas().StretchDraw({0, 0, 500, 375}, p);
            return s;
        }();
        cache.resize(kPhotos);
        for (auto& t : cache) Fit(small, t);
        th->OnImageRequest = [this](vcl::TObject*, int32_t id, PYX_Thumbnails::TImageRequestProcessing& how,
                                    int32_t&, std::unique_ptr<vcl::TBitmap>& buf) {
            ++requests;
            how = PYX_Thumbnails::irpShowSlide;
            *buf = cache[static_cast<size_t>(id - 1)];
        };
        th->Repaint();
    }
};

void BM_ThumbsPaintFromCache(benchmark::State& state)
{
    ThumbScreen s;
    s.requests = 0;
    for (auto _ : state) {
        s.th->Repaint();
        benchmark::ClobberMemory();
    }
    state.counters["slides_per_paint"] = double(s.requests) / double(state.iterations());
    state.SetLabel(std::to_string(s.th->GetWidth()) + "x" + std::to_string(s.th->GetHeight()));
}
BENCHMARK(BM_ThumbsPaintFromCache)->Unit(benchmark::kMicrosecond);

void BM_ThumbsFillArea(benchmark::State& state)
{
    ThumbScreen s;
    vcl::TCanvas& c = s.form->BackBuffer().Canvas();
    c.Brush().SetColor(vcl::clTeal);
    const vcl::TRect r{0, 0, s.th->GetWidth(), s.th->GetHeight()};
    for (auto _ : state) {
        c.FillRect(r);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ThumbsFillArea)->Unit(benchmark::kMicrosecond);

// A raster label showing 40 characters (proportional, dots of 3 on a pitch
// of 4), scrolling left.
struct RasterScreen {
    std::unique_ptr<vcl::TForm> form;
    PYX_RasterLab::TRasterLab* lab = nullptr;
    RasterScreen()
    {
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1200, 100);
        lab = new PYX_RasterLab::TRasterLab(form.get());
        lab->SetParent(form.get());
        const std::string text = "Dot-matrix text, forty characters wide!!";
        lab->SetText(text);
        lab->SetBounds(0, 0, lab->CalcTextBitLength(text) + 8, 68);
        // Scrolling left; the benchmark drives the steps itself.
        lab->SetScrollMode(PYX_RasterLab::rdsmLeft);
    }
};

void BM_RasterScrollStep(benchmark::State& state)
{
    RasterScreen s;
    s.lab->SetScrollLoop(true);
    // Steps driven directly (the timer would wait 100 ms between them).
    for (auto _ : state) {
        s.lab->ScrollTimerEvent();
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(s.lab->GetWidth()) + "x" + std::to_string(s.lab->GetHeight()) + ", " +
                   std::to_string(s.lab->GetText().size()) + " characters");
}
BENCHMARK(BM_RasterScrollStep)->Unit(benchmark::kMicrosecond);

void BM_RasterFillArea(benchmark::State& state)
{
    RasterScreen s;
    vcl::TCanvas& c = s.form->BackBuffer().Canvas();
    c.Brush().SetColor(vcl::clGreen);
    const vcl::TRect r{0, 0, s.lab->GetWidth(), s.lab->GetHeight()};
    for (auto _ : state) {
        c.FillRect(r);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RasterFillArea)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
