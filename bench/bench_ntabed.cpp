// The numeric table editor at a million cells.
//
// Paint: one repaint of a screen of cells of a 1,000 x 1,000 table against
// the same view of a 10 x 10 table that fills it; the ratio counter should
// stay below 1.2 (a paint walks only the cells on the screen).
// Extract: 1,000,000 numbers of tab-separated clipboard text (1,000 lines of
// 1,000, decimal commas in every other column) read into a 1,000 x 1,000
// table, against std::from_chars over the same text collecting the values;
// the ratio counter should stay below 3.
//
// The compared sides run in alternating rounds timed in thread CPU time, so
// that load on the machine hurts both alike.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Clipboard.h"
#include "vcl/Forms.h"
#include "widgetkit/PYX_ntabed.h"

using PYX_ntabed::TNTabEd;

namespace {

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct View {
    std::unique_ptr<vcl::TForm> form;
    TNTabEd* ed = nullptr;
    explicit View(int32_t n)
    {
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 800, 320);
        ed = new TNTabEd(form.get());
        ed->SetParent(form.get());
        // Ten data columns and ten rows fill the view exactly.
        // Without scroll bars: the bars cost the same for any size and are
        // not cells.
        ed->SetScrollBars(vcl::ssNone);
        ed->SetBounds(0, 0, 80 + 32 + 10 * 65 + 2, 25 * 11);
        ed->Redimension(n, n);
        for (int32_t c = 1; c <= n; ++c)
            for (int32_t r = 1; r <= n; ++r) ed->SetElem(c, r, c * 1.25 - r * 0.5);
        form->PaintPending();
    }
};

void BM_Paint(benchmark::State& state)
{
    View big(1000), small(10);
    double tBig = 0, tSmall = 0;
    for (auto _ : state) {
        double t0 = CpuSeconds();
        big.ed->Invalidate();
        big.form->PaintPending();
        tBig += CpuSeconds() - t0;
        t0 = CpuSeconds();
        small.ed->Invalidate();
        small.form->PaintPending();
        tSmall += CpuSeconds() - t0;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["big_ms"] = 1e3 * tBig / n;
    state.counters["small_ms"] = 1e3 * tSmall / n;
    state.counters["ratio"] = tBig / tSmall;
    state.counters["cells_big"] = big.ed->LastPaintCellCount();
    state.counters["cells_small"] = small.ed->LastPaintCellCount();
}
BENCHMARK(BM_Paint)->Unit(benchmark::kMillisecond)->Iterations(200);

std::string ClipText(int32_t n)
{
    std::string s;
    s.reserve(static_cast<size_t>(n) * static_cast<size_t>(n) * 10);
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t c = 0; c < n; ++c) {
            if (c) s += '\t';
            std::string v = std::to_string((r * 7919 + c * 104729) % 1000000 / 1000.0 - 250);
            v.resize(v.find('.') + 4);
            if (c % 2) v[v.find('.')] = ',';
            s += v;
        }
        s += "\r\n";
    }
    return s;
}

// The reference: every field read by std::from_chars (a comma taken as the
// separator by reading the two halves), the values collected.
size_t FromCharsAll(const std::string& s, std::vector<double>& out)
{
    out.clear();
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        if (*p == '\t' || *p == '\r' || *p == '\n') {
            ++p;
            continue;
        }
        double v = 0;
        auto res = std::from_chars(p, end, v);
        p = res.ptr;
        if (p < end && *p == ',') {
            double f = 0;
            const char* q = p + 1;
            res = std::from_chars(q, end, f);
            int digits = static_cast<int>(res.ptr - q);
            double scale = 1;
            while (digits-- > 0) scale *= 10;
            v += (std::signbit(v) ? -f : f) / scale;
            p = res.ptr;
        }
        out.push_back(v);
        if (res.ptr == p && res.ec != std::errc()) ++p;
    }
    return out.size();
}

void BM_Extract(benchmark::State& state)
{
    const int32_t n = 1000;
    const std::string text = ClipText(n);
    View big(n);
    vcl::Clipboard().SetAsText(text);
    std::vector<double> ref;
    ref.reserve(static_cast<size_t>(n) * static_cast<size_t>(n));
    double tOurs = 0, tRef = 0;
    for (auto _ : state) {
        big.ed->SelectDataBlock(1, 1, 1, 1);
        double t0 = CpuSeconds();
        big.ed->ExtractFromClipboard();
        tOurs += CpuSeconds() - t0;
        t0 = CpuSeconds();
        benchmark::DoNotOptimize(FromCharsAll(text, ref));
        tRef += CpuSeconds() - t0;
    }
    if (std::fabs(big.ed->GetElem(n, n) - ref.back()) > 1e-9) state.SkipWithError("the values differ from the reference");
    const auto k = static_cast<double>(state.iterations());
    state.counters["extract_ms"] = 1e3 * tOurs / k;
    state.counters["from_chars_ms"] = 1e3 * tRef / k;
    state.counters["ratio"] = tOurs / tRef;
    state.counters["numbers"] = static_cast<double>(ref.size());
    vcl::Clipboard().Clear();
}
BENCHMARK(BM_Extract)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
