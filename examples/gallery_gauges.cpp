// Gallery pages of the instrument controls: meters, progress bars and on/off
// buttons.
#include <cmath>
#include <string>
#include <vector>

#include "gallery.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHooks.h"
#include "widgetkit/PYX_Meter.h"

using namespace PYX_Meter;

namespace {

// A form of the given size painted headless into a picture.
vcl::TBitmap Snapshot(vcl::TForm& form)
{
    form.PaintPending();
    return form.BackBuffer();
}

struct MeterVariant {
    const char* Caption;
    TMeterLayout Layout;
    bool Log;
    double Min, Max, Value;
};

const MeterVariant kMeters[] = {
    {"V", mlCirc90, false, 0, 100, 62},        {"bar", mlCirc120, false, 0, 16, 9.5},
    {"%", mlCirc180, false, -50, 50, 12},      {"rpm", mlCirc270, false, 0, 8000, 5200},
    {"Hz", mlCirc300, true, 1, 1000, 150},     {"ppm", mlCirc360, true, 10, 50, 33},
};

// Shows the variants in a 3 x 2 grid on Host; returns the meters.
std::vector<TMeter*> PlaceMeters(vcl::TWinControl& host)
{
    std::vector<TMeter*> meters;
    int i = 0;
    for (const MeterVariant& v : kMeters) {
        auto* m = new TMeter(&host);
        m->SetBounds(10 + (i % 3) * 310, 10 + (i / 3) * 290, 297, v.Layout == mlCirc90 ? 209 : 280);
        m->SetMeterLayout(v.Layout);
        m->SetMeterMinValue(v.Min);
        m->SetMeterMaxValue(v.Max);
        m->SetLogarithmic(v.Log);
        // Zones at a quarter and three quarters of the scale.
        const double lo = v.Log ? v.Min * std::pow(v.Max / v.Min, 0.25) : v.Min + (v.Max - v.Min) * 0.25;
        const double hi = v.Log ? v.Min * std::pow(v.Max / v.Min, 0.75) : v.Min + (v.Max - v.Min) * 0.75;
        m->SetThresholdHigh(hi);
        m->SetThresholdLow(lo);
        m->SetScaleBkVisible(true);
        m->SetScaleBkWidth(6);
        m->SetMeterNrTicks(v.Layout >= mlCirc270 ? 8 : 5);
        m->SetMeterDecPlaces(v.Max - v.Min < 20 ? 1 : 0);
        m->SetCaption(v.Caption);
        m->FontCaption().SetSize(14);
        m->NeedleLayout().SetShadowDx(-3);
        m->NeedleLayout().SetShadowDy(-3);
        m->NeedleLayout().SetThickness(3);
        m->NeedleLayout().SetColorBody(vcl::clRed);
        if (i == 3) {
            m->NeedleLayoutSec().SetVisible(true);
            m->NeedleLayoutSec().SetColorBody(vcl::clBlue);
            m->NeedleLayoutSec().SetPercentNeedleLength(70);
            m->SetValueSec(2500);
        }
        m->SetFrameStyle(static_cast<PYX_pyxbase::TFrameStyle>(1 + i % 5));
        m->SetValue(v.Value);
        m->SetParent(&host);
        meters.push_back(m);
        ++i;
    }
    return meters;
}

void RenderGauges(const std::filesystem::path& dir)
{
    gallery::Heading("Instruments");
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 950, 600);
    PlaceMeters(form);
    gallery::Wrote(Snapshot(form), dir, "meters.png",
                   "meters of every layout (90, 120, 180, 270, 300, 360 degrees), linear and logarithmic\n"
                   "    scales with zones, lamps, shadowed needles and a second needle, five frame styles");
}

void BuildMeters(vcl::TWinControl& host)
{
    std::vector<TMeter*> meters = PlaceMeters(host);
    auto* hint = new vcl::TLabel(&host);
    hint->SetBounds(10, 592, 900, 18);
    hint->SetCaption("Hold the left mouse button over a meter: the needle follows the mouse.");
    hint->SetParent(&host);
    for (TMeter* m : meters) {
        m->OnMouseMoveInMeter = [m, hint](vcl::TObject*, bool inside, vcl::TShiftState shift, double value) {
            if (!inside) return;
            hint->SetCaption("Value under the mouse: " + std::to_string(value));
            if (shift.Contains(vcl::ssLeft)) m->SetValue(value);
        };
    }
}

const gallery::Registrar metersPage({"20 Meters", RenderGauges, BuildMeters});

} // namespace
