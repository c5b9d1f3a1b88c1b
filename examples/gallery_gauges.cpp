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
#include "widgetkit/PYX_ProgBar.h"
#include "widgetkit/PYX_onoffbut.h"

using namespace PYX_Meter;

namespace {

// A form of the given size painted headless into a picture.
vcl::TBitmap Snapshot(vcl::TForm& form)
{
    // Pending painting is done first so that the picture returned from the back buffer shows every
    // control placed on the form so far.
    form.PaintPending();
    return form.BackBuffer();
}

// One entry of the meter grid; for a logarithmic scale (Log set) Min must be above zero, because
// the zone limits below are taken from the ratio Max / Min.
struct MeterVariant {
    const char* Caption;
    TMeterLayout Layout;
    bool Log;
    double Min, Max, Value;
};

// The position of an entry matters: its index picks its grid cell and frame style, and index 3
// (rpm) is the one given a second needle.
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
        // Index i maps to column i % 3 and row i / 3 with a pitch of 310 x 290 pixels, so i = 4
        // lands at (320, 300); the 90-degree layout gets a shorter 209-pixel box, the others 280.
        m->SetBounds(10 + (i % 3) * 310, 10 + (i / 3) * 290, 297, v.Layout == mlCirc90 ? 209 : 280);
        m->SetMeterLayout(v.Layout);
        m->SetMeterMinValue(v.Min);
        m->SetMeterMaxValue(v.Max);
        m->SetLogarithmic(v.Log);
        // Zones at a quarter and three quarters of the scale.
        const double lo = v.Log ? v.Min * std::pow(v.Max / v.Min, 0.25) : v.Min + (v.Max - v.Min) * 0.25;
        // A linear 0..100 scale gives zones at 25 and 75; the logarithmic 1..1000 Hz scale gives
        // about 5.6 and 178, a quarter and three quarters of the way along in log terms.
        const double hi = v.Log ? v.Min * std::pow(v.Max / v.Min, 0.75) : v.Min + (v.Max - v.Min) * 0.75;
        m->SetThresholdHigh(hi);
        m->SetThresholdLow(lo);
        m->SetScaleBkVisible(true);
        m->SetScaleBkWidth(6);
        // The comparison uses the enum's order, so the layouts from mlCirc270 onward get 8 ticks
        // and the rest get 5.
        m->SetMeterNrTicks(v.Layout >= mlCirc270 ? 8 : 5);
        // A span under 20 gets one decimal place: the 0..16 bar meter shows one, the -50..50 meter
        // shows none.
        m->SetMeterDecPlaces(v.Max - v.Min < 20 ? 1 : 0);
        m->SetCaption(v.Caption);
        m->FontCaption().SetSize(14);
        m->NeedleLayout().SetShadowDx(-3);
        m->NeedleLayout().SetShadowDy(-3);
        m->NeedleLayout().SetThickness(3);
        m->NeedleLayout().SetColorBody(vcl::clRed);
        // Only the rpm meter (0..8000) gets the second, blue needle, at 2500 and 70 % of the full
        // needle length.
        if (i == 3) {
            m->NeedleLayoutSec().SetVisible(true);
            m->NeedleLayoutSec().SetColorBody(vcl::clBlue);
            m->NeedleLayoutSec().SetPercentNeedleLength(70);
            m->SetValueSec(2500);
        }
        // The frame style cycles through values 1..5, so the sixth meter (i = 5) wraps round to
        // the same style as the first.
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
    // The form has room for the whole grid: the right edge reaches 10 + 2 * 310 + 297 = 927 and
    // the bottom reaches 10 + 290 + 280 = 580.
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
    // The hint sits at 592, just below the grid's bottom edge at 580.
    hint->SetBounds(10, 592, 900, 18);
    hint->SetCaption("Hold the left mouse button over a meter: the needle follows the mouse.");
    hint->SetParent(&host);
    for (TMeter* m : meters) {
        // Each handler captures its own meter; events outside the scale leave the caption as it
        // was, and the needle moves only while the left button is held.
        m->OnMouseMoveInMeter = [m, hint](vcl::TObject*, bool inside, vcl::TShiftState shift, double value) {
            if (!inside) return;
            hint->SetCaption("Value under the mouse: " + std::to_string(value));
            if (shift.Contains(vcl::ssLeft)) m->SetValue(value);
        };
    }
}

// Progress bars: every direction and gradient mapping, a grid, turned text.
std::vector<PYX_ProgBar::TProgBar*> PlaceBars(vcl::TWinControl& host)
{
    using namespace PYX_ProgBar;
    std::vector<TProgBar*> bars;
    // Creates, positions and parents each bar and records it in bars, then hands it back so the
    // caller can style it further.
    auto bar = [&](int x, int y, int w, int h) {
        auto* b = new TProgBar(&host);
        b->SetBounds(x, y, w, h);
        b->SetParent(&host);
        bars.push_back(b);
        return b;
    };
    bar(10, 10, 300, 28); // the default look
    const TColorMapping modes[] = {cgmCover, cgmStretch, cgmMove};
    for (int i = 0; i < 3; ++i) {
        TProgBar* b = bar(10, 50 + 40 * i, 300, 28);
        b->SetShowColorGradient(true);
        b->SetColorMapMode(modes[i]);
        // 150 is half of the bar's 300-pixel width.
        b->SetTextPosX(150);
        // Each bar captures its own index i, so the text the bar passes in gets that bar's mapping
        // name in front and a percent sign after it.
        b->OnShowValue = [i](vcl::TObject*, std::string& t) {
            static const char* names[] = {"cover", "stretch", "move"};
            t = std::string(names[i]) + " " + t + " %";
        };
        b->SetValue(60);
    }
    // The grid bar runs lime to red with a white line every 12 pixels and hides its value text.
    TProgBar* g = bar(10, 170, 300, 28);
    g->SetShowColorGradient(true);
    g->SetColorMin(vcl::clLime);
    g->SetColorMax(vcl::clRed);
    g->SetGridDist(12);
    g->SetColorGrid(vcl::clWhite);
    g->SetValue(85);
    g->SetFrameStyleOuter(PYX_pyxbase::fsEmbossed);
    g->SetFrameStyleInner(PYX_pyxbase::fsSimple);
    g->SetTextVisible(false);
    TProgBar* left = bar(10, 210, 300, 28);
    left->SetDirection(PYX_pyxbase::dirLeftward);
    left->SetShowColorGradient(true);
    left->SetValue(40);
    // The text is placed at 286, near the right end of the 300-pixel bar, where a bar filling
    // leftward starts.
    left->SetTextPosX(286);
    const PYX_pyxbase::TDirection dirs[] = {PYX_pyxbase::dirUpward, PYX_pyxbase::dirDownward};
    for (int i = 0; i < 2; ++i) {
        // The two vertical bars stand at x 330 and 380 and span y 10..238, level with the bottom
        // of the last horizontal bar (210 + 28).
        TProgBar* v = bar(330 + 50 * i, 10, 36, 228);
        v->SetDirection(dirs[i]);
        v->SetShowColorGradient(true);
        v->SetColorMapMode(cgmMove);
        v->SetValue(i == 0 ? 70 : 35);
        v->SetGridDist(10);
        v->SetTextAngle(90);
        // 18 and 114 are half of the bar's 36 x 228 size, so the turned text sits at its centre.
        v->SetTextPosX(18);
        v->SetTextPosY(114);
        v->SetTextDecPlaces(1);
    }
    return bars;
}

// On/off buttons: every style on and off, enabled and disabled.
std::vector<PYX_onoffbut::TOnOffBut*> PlaceButtons(vcl::TWinControl& host, bool withDisabled)
{
    using namespace PYX_onoffbut;
    std::vector<TOnOffBut*> buttons;
    const int rows = withDisabled ? 4 : 2;
    // Walking the style enum as int needs its values from oobsCheckbox to oobsUser1 to be
    // contiguous.
    for (int s = oobsCheckbox; s <= oobsUser1; ++s) {
        for (int r = 0; r < rows; ++r) {
            auto* b = new TOnOffBut(&host);
            const int col = s - oobsCheckbox;
            // Ten styles go to a line and each line is rows * 82 + 12 pixels high, so with four
            // rows the twelfth style (col 11) sits at x 114, y 350 + r * 82.
            b->SetBounds(10 + (col % 10) * 104, 10 + (col / 10) * (rows * 82 + 12) + r * 82, 100, 78);
            b->SetButtonStyle(static_cast<TOnOffButStyle>(s));
            // Even rows are on and odd rows are off; rows 0 and 1 are enabled, rows 2 and 3
            // disabled, and only row 0 carries the style name on top.
            b->SetOnOff(r % 2 == 0);
            b->SetBottomText(r % 2 == 0 ? "on" : "off");
            if (r == 0) b->SetTopText(std::string(StyleResourceName(static_cast<TOnOffButStyle>(s))));
            b->SetEnabled(r < 2);
            b->SetParent(&host);
            buttons.push_back(b);
        }
    }
    return buttons;
}

void RenderBars(const std::filesystem::path& dir)
{
    vcl::TForm form(nullptr);
    // 430 x 250 holds every bar: the vertical ones end at x 416 and the horizontal ones at y 238.
    form.SetBounds(0, 0, 430, 250);
    PlaceBars(form);
    gallery::Wrote(Snapshot(form), dir, "progress_bars.png",
                   "progress bars: the default, the three gradient mappings, a grid, every direction,\n"
                   "    turned value text");
    vcl::TForm buttons(nullptr);
    buttons.SetBounds(0, 0, 1060, 700);
    PlaceButtons(buttons, true);
    gallery::Wrote(Snapshot(buttons), dir, "onoff_buttons.png",
                   "on/off buttons of every picture style, on and off, enabled and disabled");
}

void BuildSwitches(vcl::TWinControl& host)
{
    std::vector<PYX_ProgBar::TProgBar*> bars = PlaceBars(host);
    std::vector<PYX_onoffbut::TOnOffBut*> buttons = PlaceButtons(host, false);
    // The buttons move down by 250 so that they clear the bars, which end at y 238.
    for (auto* b : buttons) b->SetTop(b->GetTop() + 250);
    (void)buttons;
    // Three radio buttons driving the bars.
    auto* label = new vcl::TLabel(&host);
    label->SetBounds(440, 10, 300, 18);
    label->SetCaption("Bar speed (a group of on/off buttons):");
    label->SetParent(&host);
    for (int i = 0; i < 3; ++i) {
        auto* r = new PYX_onoffbut::TOnOffBut(&host);
        r->SetBounds(440, 32 + 28 * i, 160, 26);
        r->SetButtonStyle(PYX_onoffbut::oobsRadioBut);
        r->SetAutoCenter(false);
        r->SetLeftSpace(4);
        r->SetTopSpace(5);
        r->SetFrameStyle(PYX_pyxbase::fsNone);
        r->SetRightText(i == 0 ? "stop" : i == 1 ? "slow" : "fast");
        // Sharing group index 1 links the three buttons; with all-off not allowed, one of them
        // always stays on, starting with "slow".
        r->SetGroupIndex(1);
        r->SetAllowAllOff(false);
        r->SetOnOff(i == 1);
        // The lambda holds its own copy of the vector of bar pointers and sets every bar to 0, 30
        // or 90 according to the button.
        r->OnClick = [bars, i](vcl::TObject*) {
            for (auto* b : bars) b->SetValue(i == 0 ? 0 : i == 1 ? 30 : 90);
        };
    }
}

// The numbers in the keys place these two pages next to each other in the tab order; the
// registrars run during static initialisation.
const gallery::Registrar metersPage({"20 Meters", RenderGauges, BuildMeters});
const gallery::Registrar switchesPage({"21 Bars and switches", RenderBars, BuildSwitches});

} // namespace
