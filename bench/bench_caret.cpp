// The caret blink: what one blink of a memo's caret costs.
//
// Blink: a focused memo full of text on a form; the virtual clock moves on by
// one blink interval, the caret's timer fires and the form repaints. The
// reference is painting the caret's rectangle alone: the same area marked
// dirty on the same memo and the form repainted, without the clock or the
// timer. The ratio says whether a blink paints more than its area (target:
// within 2). A third figure, the whole memo repainted, shows what a blink
// would cost if it repainted the control.
//
// The sides run in alternating rounds within one benchmark, timed in thread
// CPU time, so that other load on the machine hurts them alike; the counters
// give the median and best ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHooks.h"

using namespace vcl;

namespace {

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The caret's rectangle in form coordinates.
TRect CaretOnForm(TForm& form, TMemo& memo)
{
    const TRect r = memo.CaretRect();
    const TPoint o = memo.ClientToScreen({0, 0}), f = form.ClientToScreen({0, 0});
    return {r.Left + o.X - f.X, r.Top + o.Y - f.Y, r.Right + o.X - f.X, r.Bottom + o.Y - f.Y};
}

void BM_CaretBlink(benchmark::State& state)
{
    constexpr int kReps = 200;
    test::Advance(0);
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 800, 600);
    auto* memo = new TMemo(form.get());
    memo->SetParent(form.get());
    memo->SetBounds(20, 20, 700, 500);
    memo->SetScrollBars(ssBoth);
    memo->SetWordWrap(true);
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "Line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog, again and again.\r\n";
    memo->SetText(text);
    test::SetFocus(*memo);
    memo->SetSelStart(static_cast<int>(text.size()) / 3);
    test::Advance(0);
    const TRect caret = CaretOnForm(*form, *memo);
    const TRect caretClient = memo->CaretRect();
    form->TakeDrawnAreas();

    bool onlyCaret = true;
    auto blinks = [&] {
        const double t0 = CpuSeconds();
        for (int i = 0; i < kReps; ++i) {
            test::Advance(detail::TCaretBlink::kIntervalMs);
            const std::vector<TRect> drawn = form->TakeDrawnAreas();
            onlyCaret = onlyCaret && drawn.size() == 1 && drawn[0] == caret;
        }
        return (CpuSeconds() - t0) / kReps;
    };
    auto areaAlone = [&] {
        const double t0 = CpuSeconds();
        for (int i = 0; i < kReps; ++i) {
            memo->InvalidateRect(caretClient);
            form->PaintPending();
            form->TakeDrawnAreas();
        }
        return (CpuSeconds() - t0) / kReps;
    };
    auto wholeMemo = [&] {
        const double t0 = CpuSeconds();
        for (int i = 0; i < kReps / 10; ++i) {
            memo->TWinControl::Invalidate();
            form->PaintPending();
            form->TakeDrawnAreas();
        }
        return (CpuSeconds() - t0) / (kReps / 10);
    };
    std::vector<double> ratios, blinkTimes, areaTimes, memoTimes;
    for (auto _ : state) {
        const double a = areaAlone();
        const double b = blinks();
        const double m = wholeMemo();
        blinkTimes.push_back(b);
        areaTimes.push_back(a);
        memoTimes.push_back(m);
        ratios.push_back(b / a);
        state.SetIterationTime(b);
    }
    if (!onlyCaret) {
        state.SkipWithError("a blink drew more than the caret's rectangle");
        return;
    }
    state.counters["us_blink"] = Median(blinkTimes) * 1e6;
    state.counters["us_area_alone"] = Median(areaTimes) * 1e6;
    state.counters["us_whole_memo"] = Median(memoTimes) * 1e6;
    state.counters["ratio_median"] = Median(ratios);
    state.counters["ratio_best"] = *std::min_element(blinkTimes.begin(), blinkTimes.end()) /
                                   *std::min_element(areaTimes.begin(), areaTimes.end());
}

} // namespace

BENCHMARK(BM_CaretBlink)->Name("CaretBlink/memo")->UseManualTime()->Iterations(15)->Unit(benchmark::kMicrosecond);
