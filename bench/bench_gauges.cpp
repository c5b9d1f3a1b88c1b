// Repaint costs of the instrument controls against one FillRect of the same
// area, measured in the same run: a 300 x 300 meter, a 300 x 28 progress bar
// (plain and with a gradient) and a 100 x 50 on/off button, each painted
// through the form's paint cycle. And a value change of one meter on a form
// of 100 meters against the same change on a form with that meter alone: a
// change repaints its own control only.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "vcl/Forms.h"
#include "widgetkit/PYX_Meter.h"
#include "widgetkit/PYX_ProgBar.h"
#include "widgetkit/PYX_onoffbut.h"

namespace {

void FillRect(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    vcl::TBitmap b(w, h);
    vcl::TCanvas& c = b.Canvas();
    int i = 0;
    for (auto _ : state) {
        c.Brush().SetColor(0x00102030 + (++i & 1));
        c.FillRect({0, 0, w, h});
        benchmark::DoNotOptimize(b.ScanLine(0));
    }
}
BENCHMARK(FillRect)->Args({300, 300})->Args({300, 28})->Args({100, 50});

template <typename Control>
void Repaint(benchmark::State& state, Control* control, vcl::TForm& form)
{
    form.PaintPending();
    for (auto _ : state) {
        control->Repaint();
        benchmark::DoNotOptimize(form.BackBuffer().ScanLine(0));
    }
}

void MeterRepaint(benchmark::State& state)
{
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 320, 320);
    auto* m = new PYX_Meter::TMeter(&form);
    m->SetBounds(0, 0, 300, 300);
    m->SetMeterLayout(static_cast<PYX_Meter::TMeterLayout>(state.range(0)));
    m->SetScaleBkVisible(true);
    m->SetScaleBkWidth(10);
    m->SetCaption("V");
    m->NeedleLayout().SetShadowDx(-3);
    m->SetValue(0.7);
    m->SetParent(&form);
    Repaint(state, m, form);
}
BENCHMARK(MeterRepaint)->Arg(PYX_Meter::mlCirc90)->Arg(PYX_Meter::mlCirc300);

void ProgBarRepaint(benchmark::State& state)
{
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 320, 40);
    auto* b = new PYX_ProgBar::TProgBar(&form);
    b->SetShowColorGradient(state.range(0) != 0);
    b->SetValue(80);
    b->SetParent(&form);
    Repaint(state, b, form);
}
BENCHMARK(ProgBarRepaint)->Arg(0)->Arg(1);

void OnOffRepaint(benchmark::State& state)
{
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 120, 60);
    auto* b = new PYX_onoffbut::TOnOffBut(&form);
    b->SetBottomText("power");
    Repaint(state, b, form);
}
BENCHMARK(OnOffRepaint);

// A value change of the first meter; state.range(0) meters on the form.
void MeterValueChange(benchmark::State& state)
{
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 1500, 1500);
    std::vector<PYX_Meter::TMeter*> meters;
    for (int i = 0; i < state.range(0); ++i) {
        auto* m = new PYX_Meter::TMeter(&form);
        m->SetBounds((i % 10) * 150, (i / 10) * 150, 150, 120);
        m->SetParent(&form);
        meters.push_back(m);
    }
    form.PaintPending();
    int i = 0;
    for (auto _ : state) meters[0]->SetValue((++i & 1) ? 0.25 : 0.75);
}
BENCHMARK(MeterValueChange)->Arg(1)->Arg(100);

} // namespace
