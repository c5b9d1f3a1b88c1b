// Hints: what showing and hiding a hint costs over a busy form.
//
// A full-HD form tiled with 100 controls; the mouse rests on one of them
// until its hint shows (the pause runs out on the virtual clock and the loop
// paints), then a key hides it. Each step is timed alone, as the loop turn
// that performs it. The reference is painting the hint's area alone: a form
// holding one control of the hint's size that paints what the hint window
// paints (its colour, a frame, the text), invalidated and repainted. The
// ratios are the multiples of that reference (target: within 2); the form's
// controls must not paint at all.
//
// The sides run in alternating rounds within one benchmark, timed in thread
// CPU time, so that other load on the machine hurts both alike; the counters
// give the median and best ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/TestHooks.h"

using namespace vcl;

namespace {

constexpr int kW = 1920, kH = 1080, kCols = 10, kRows = 10, kTarget = 44;
const std::string kHint = "Opens the selected file in a new window";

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

class TBox : public TCustomControl {
public:
    explicit TBox(TComponent* owner) : TCustomControl(owner) {}

protected:
    void Paint() override
    {
        TCanvas& c = Canvas();
        c.Pen().SetColor(clBlack);
        c.Rectangle(GetClientRect());
        c.Brush().SetStyle(bsClear);
        c.TextOut(6, 6, GetHint());
        c.Brush().SetStyle(bsSolid);
    }
};

// Paints what the hint window paints.
class THintLook : public TCustomControl {
public:
    explicit THintLook(TComponent* owner) : TCustomControl(owner) { SetColor(clInfoBk); }

protected:
    void Paint() override
    {
        TCanvas& c = Canvas();
        c.Pen().SetColor(clBlack);
        c.FrameRect(GetClientRect());
        c.Brush().SetStyle(bsClear);
        c.Font().SetColor(clInfoText);
        c.TextOut(4, 3, kHint);
        c.Brush().SetStyle(bsSolid);
    }
};

void BM_HintShowHide(benchmark::State& state)
{
    constexpr int kReps = 50;
    test::Advance(0); // the virtual clock
    TForm form(nullptr);
    form.SetBounds(0, 0, kW, kH);
    std::vector<TBox*> boxes;
    const int cw = kW / kCols, ch = kH / kRows;
    for (int cell = 0; cell < kCols * kRows; ++cell) {
        auto* b = new TBox(&form);
        b->SetBounds((cell % kCols) * cw + 4, (cell / kCols) * ch + 4, cw - 8, ch - 8);
        b->SetColor(0x00E0E0E0);
        b->SetHint(cell == kTarget ? kHint : "");
        b->SetShowHint(true);
        b->SetParent(&form);
        boxes.push_back(b);
    }
    form.PaintPending();
    TBox* target = boxes[kTarget];
    TBox* other = boxes[kTarget + 1];

    // One show, to learn the hint's size for the reference.
    test::MouseMove(*target, 5, 5);
    test::Advance(Application->GetHintPause());
    THintWindow* hint = Application->GetActiveHint();
    if (!hint) {
        state.SkipWithError("the hint did not show");
        return;
    }
    const int hw = hint->GetWidth(), hh = hint->GetHeight();
    test::KeyDown(form, VK_SHIFT);
    Application->ProcessMessages();

    TForm aloneForm(nullptr);
    aloneForm.SetBounds(0, 0, hw, hh);
    auto* look = new THintLook(&aloneForm);
    look->SetBounds(0, 0, hw, hh);
    look->SetParent(&aloneForm);
    aloneForm.PaintPending();

    std::vector<int> before;
    for (TBox* b : boxes) before.push_back(b->GetPaintCount());
    std::vector<double> showTimes, hideTimes, aloneTimes, showRatios, hideRatios;
    int shows = 0;
    for (auto _ : state) {
        double t0 = CpuSeconds();
        for (int i = 0; i < kReps; ++i) {
            look->Invalidate();
            aloneForm.PaintPending();
        }
        const double alone = (CpuSeconds() - t0) / kReps;
        double show = 0, hide = 0;
        for (int i = 0; i < kReps; ++i) {
            test::MouseMove(*other, 5, 5);
            test::MouseMove(*target, 5, 5);
            test::Advance(Application->GetHintPause() - 1);
            t0 = CpuSeconds();
            test::Advance(1); // the pause runs out: the hint shows
            show += CpuSeconds() - t0;
            shows += Application->GetActiveHint() != nullptr;
            t0 = CpuSeconds();
            test::KeyDown(form, VK_SHIFT); // a key: the hint goes
            Application->ProcessMessages();
            hide += CpuSeconds() - t0;
        }
        show /= kReps;
        hide /= kReps;
        showTimes.push_back(show);
        hideTimes.push_back(hide);
        aloneTimes.push_back(alone);
        showRatios.push_back(show / alone);
        hideRatios.push_back(hide / alone);
        state.SetIterationTime(show + hide);
    }
    if (shows != static_cast<int>(showTimes.size()) * kReps) {
        state.SkipWithError("a hint did not show");
        return;
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i]->GetPaintCount() != before[i]) {
            state.SkipWithError("a control under the hint was painted");
            return;
        }
    state.counters["hint_w"] = hw;
    state.counters["hint_h"] = hh;
    state.counters["us_show"] = Median(showTimes) * 1e6;
    state.counters["us_hide"] = Median(hideTimes) * 1e6;
    state.counters["us_area_alone"] = Median(aloneTimes) * 1e6;
    state.counters["show_ratio_median"] = Median(showRatios);
    state.counters["hide_ratio_median"] = Median(hideRatios);
    const double bestAlone = *std::min_element(aloneTimes.begin(), aloneTimes.end());
    state.counters["show_ratio_best"] = *std::min_element(showTimes.begin(), showTimes.end()) / bestAlone;
    state.counters["hide_ratio_best"] = *std::min_element(hideTimes.begin(), hideTimes.end()) / bestAlone;
}

} // namespace

BENCHMARK(BM_HintShowHide)->Name("HintShowHide")->UseManualTime()->Iterations(15)->Unit(benchmark::kMicrosecond);
