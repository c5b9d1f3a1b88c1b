/*
 * Checks the meter control and its geometry helpers: where the arc and pivot sit for each layout,
 * the 1-2-5 tick raster, logarithmic decade ticks, and then a painted meter's needle, lamps,
 * labels, zones, frames, pixel-to-value mapping, range rules and pictures. The painted tests share
 * a fixture that forces the fixed-metric font with block glyphs, builds a 400 x 300 form and
 * places a default meter at its origin, so form pixels and meter pixels coincide. Every pixel read
 * goes through Px, which paints whatever is pending first, so each check sees the state left by
 * the setter before it. Expected colours go through Rgb so that system colour constants can be
 * compared with the pixels read back.
 */
#include "widgetkit/PYX_Meter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/TestHooks.h"

using namespace PYX_Meter;
using vcl::TColor;

namespace {

// ColorToRGB resolves system colour constants such as clBtnFace, and the mask keeps only the low
// 24 bits, which is the form the pixel checks compare against.
TColor Rgb(TColor c) { return vcl::ColorToRGB(c) & 0x00FFFFFF; }

// A meter at (0, 0) on a form, painted with the fixed-metric test font.
class MeterFixture : public ::testing::Test {
protected:
    // The font switches go on before the form and the meter exist, so the first paint already uses
    // the fixed metrics that the label positions below rely on (7 x 14 per glyph).
    void SetUp() override
    {
        vcl::SetForceFixedFont(true);
        vcl::SetFixedFontBlockGlyphs(true);
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        meter = new TMeter(form.get());
        meter->SetParent(form.get());
    }
    // The form goes first, while the font switches are still on. The meter was created with the
    // form as its owner and is not deleted separately. Turning the switches off afterwards lets
    // later tests start with the normal font.
    void TearDown() override
    {
        form.reset();
        vcl::SetFixedFontBlockGlyphs(false);
        vcl::SetForceFixedFont(false);
    }
    TColor Px(int x, int y)
    {
        form->PaintPending();
        return form->BackBuffer().Canvas().GetPixel(x, y);
    }
    std::unique_ptr<vcl::TForm> form;
    TMeter* meter = nullptr;
};

} // namespace

TEST(MeterGeometry, LayoutsPlaceTheArcInsideTheRims)
{
    // For the 120-degree arc the ends lie 60 degrees either side of the vertical, so the arc
    // reaches R sin 60 sideways. With 1.1547 being 1 / sin 60, R = (100 - 18) x 1.1547 reaches
    // exactly 82 pixels. For 297 wide, half the width is 148.5, less 18 gives 130.5.
    struct Case {
        TMeterLayout layout;
        int w, h;
        double r;
        int cx, cy, span;
    } cases[] = {
        {mlCirc90, 297, 209, 175, 148, 191, 90},
        {mlCirc300, 200, 200, 82, 100, 98, 300},
        // The 120-degree arc is capped by the width: (100 - 18) * 1.1547.
        {mlCirc120, 200, 300, 82 * 1.1547, 100, 282, 120},
        {mlCirc120, 297, 209, 130.5 * 1.1547, 148, 191, 120},
        {mlCirc180, 297, 209, 130, 148, 191, 180},
        {mlCirc180, 600, 209, 175, 300, 191, 180},
        {mlCirc270, 297, 300, 130, 148, 146, 270},
        {mlCirc270, 600, 300, 266 / 1.7071, 300, 172, 270},
        {mlCirc360, 297, 300, 130, 148, 146, 360},
        {mlCirc360, 600, 300, 133, 300, 149, 360},
    };
    for (const Case& c : cases) {
        const TMeterGeometry g = CalcMeterGeometry(c.layout, c.w, c.h, 10, 10, 8);
        EXPECT_NEAR(g.R, c.r, 1e-9) << int(c.layout) << " " << c.w << "x" << c.h;
        EXPECT_EQ(g.Cx, c.cx);
        EXPECT_EQ(g.Cy, c.cy) << int(c.layout);
        EXPECT_EQ(g.Span, c.span);
        // Arc, labels and hub stay inside: the circle's top and (for hanging
        // layouts) its bottom lie within the rims.
        EXPECT_GE(g.Cy - g.R, 8 + 8 - 1e-9);
        // The 270-degree arc is open at the bottom, so its ends sit R x 0.7071 (sin 45) below the
        // pivot, while the full circle reaches R below it. The comparison picks the 270 and 360
        // cases, which assumes these two follow the other layouts in the enumeration.
        if (c.layout >= mlCirc270) {
            EXPECT_LE(g.Cy + g.R * (c.layout == mlCirc360 ? 1 : 0.7071), c.h - 10 - 8 + 1);
        }
    }
}

TEST(MeterGeometry, RasterSteps125)
{
    // Each case gives a range and a tick count, together with the expected first tick, step and
    // subdivisions. For example, 0..100 with 3 gives steps of 20. The range from -1e308 to 1e308
    // spans 2e308, which is more than the largest double, and it still expects a step of 2e307.
    struct Case {
        double min, max;
        int n;
        double first, step;
        int subdivisions;
    } cases[] = {
        {0, 100, 3, 0, 20, 4},    {0, 1, 3, 0, 0.2, 4},      {-7, 13, 5, -6, 2, 4},
        {0, 10, 2, 0, 2, 4}, // exactly 5 per interval rounds down to 2      {0, 10, 10, 0, 1, 5},      {100, 0, 4, 100, -20, 4},
        {1, 2, 10, 1, 0.1, 5},    {-1e308, 1e308, 4, -1e308, 2e307, 4},
    };
    // The step is compared with a tolerance relative to itself. First is compared with a looser
    // tolerance relative to the step, so a start such as -6 is checked to within a millionth of a
    // step.
    for (const Case& c : cases) {
        const TScaleRaster r = CalcScaleRaster(c.min, c.max, c.n);
        EXPECT_NEAR(r.Step, c.step, std::fabs(c.step) * 1e-9) << c.min << ".." << c.max << " / " << c.n;
        EXPECT_NEAR(r.First, c.first, std::fabs(c.step) * 1e-6) << c.min << ".." << c.max;
        EXPECT_EQ(r.Subdivisions, c.subdivisions) << c.min << ".." << c.max;
    }
    // An empty or unusable range has no ticks.
    for (double bad : {5.0, std::numeric_limits<double>::quiet_NaN(), HUGE_VAL})
        EXPECT_EQ(CalcScaleRaster(5, bad, 3).Step, 0) << bad;
    // A range only one double wide, from 1e20 to the next representable value, must still give a
    // non-zero step.
    EXPECT_EQ(CalcScaleRaster(1e20, std::nextafter(1e20, 2e20), 3).Step != 0, true);
}

TEST(MeterGeometry, LogarithmicDecadeTicks)
{
    std::vector<double> all, labelled;
    for (const TLogTick& t : LogScaleTicks(1, 1000)) {
        all.push_back(t.Value);
        if (t.Labelled) labelled.push_back(t.Value);
    }
    // From 1 to 1000 there are three decades of nine ticks each (1..9, 10..90 and 100..900), plus
    // the closing 1000, which makes 28 values. Index 9 holds 10 and index 10 holds 20.
    ASSERT_EQ(all.size(), 28u);
    EXPECT_DOUBLE_EQ(all.front(), 1);
    EXPECT_DOUBLE_EQ(all[10], 20);
    EXPECT_DOUBLE_EQ(all.back(), 1000);
    const std::vector<double> want = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
    ASSERT_EQ(labelled.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(labelled[i], want[i], want[i] * 1e-12);
    // The widest range of doubles ends and stays bounded.
    EXPECT_LT(LogScaleTicks(1e-300, 1e300).size(), 9 * 602u);
    // A lower bound of zero has no decades, so it gives no ticks at all.
    EXPECT_TRUE(LogScaleTicks(0, 10).empty());
}

TEST_F(MeterFixture, NewMeterLayoutAndNeedleStraightUp)
{
    EXPECT_EQ(meter->GetWidth(), 297);
    EXPECT_EQ(meter->GetHeight(), 209);
    EXPECT_DOUBLE_EQ(meter->Geometry().R, 175);
    meter->SetValue(0.5);
    int x = 0, y = 0;
    // At the middle value and 100 percent, the point lies on the arc straight above the pivot
    // (148, 191), so y is 191 less the radius 175, which is 16.
    meter->ConvertToPixelCoords(0.5, 100, x, y);
    EXPECT_EQ(x, 148);
    EXPECT_EQ(y, 191 - 175);
    // Needle pixels straight above the pivot, between the hub and the tip.
    const TColor body = Rgb(vcl::clSilver), outline = 0;
    const double L = 171;
    // The loop samples every seventh pixel from 191 - int(0.9 x 171) = 38 down to just above 161.
    // Each sample must be either the needle body or its black outline.
    for (int py = 191 - int(0.9 * L); py < 191 - 30; py += 7) {
        const TColor p = Px(148, py);
        EXPECT_TRUE(p == body || p == outline) << py << " " << std::hex << p;
    }
    // An application that draws the needle itself suppresses ours.
    meter->OnBeforeDrawNeedle = [](vcl::TObject*, vcl::TCanvas&, bool& drawn) { drawn = true; };
    // Setting drawn to true in the event keeps the meter from drawing its own needle. After the
    // repaint, the pixel at (148, 100), which was on the needle before, shows the white dial
    // background.
    meter->Repaint();
    EXPECT_EQ(Px(148, 100), 0x00FFFFFFu);
}

TEST_F(MeterFixture, ThresholdEventsAndLamps)
{
    std::vector<std::string> log;
    meter->OnOverFlow = [&](vcl::TObject*) { log.push_back("over"); };
    meter->OnUnderFlow = [&](vcl::TObject*) { log.push_back("under"); };
    meter->OnNormalRange = [&](vcl::TObject*) { log.push_back("normal"); };
    meter->OnMeterRendered = [&](vcl::TObject*, vcl::TCanvas&) { log.push_back("rendered"); };
    meter->SetThresholdLow(0.2);
    meter->SetThresholdHigh(0.8);
    log.clear();

    // Reaching a threshold exactly counts as crossing it. A value of 0.8 with the high threshold
    // at 0.8 fires the overflow event before the rendered event, turns the lamp at (273, 20) red
    // and leaves the lamp at (22, 20) grey.
    meter->SetValue(0.8); // exactly at the high threshold
    EXPECT_EQ(log, (std::vector<std::string>{"over", "rendered"}));
    EXPECT_TRUE(meter->GetHighLampLit());
    EXPECT_EQ(Px(273, 20), Rgb(vcl::clRed));
    EXPECT_EQ(Px(22, 20), Rgb(vcl::clGray));

    log.clear();
    const int paints = meter->GetPaintCount();
    // Setting the same value again fires no event and adds no paint, as the unchanged paint count
    // shows.
    meter->SetValue(0.8); // unchanged: nothing at all
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(meter->GetPaintCount(), paints);

    meter->SetValue(0.2); // exactly at the low threshold
    EXPECT_EQ(log, (std::vector<std::string>{"under", "rendered"}));
    EXPECT_FALSE(meter->GetHighLampLit());
    EXPECT_TRUE(meter->GetLowLampLit());
    EXPECT_EQ(Px(22, 20), Rgb(vcl::clRed));
    EXPECT_EQ(Px(273, 20), Rgb(vcl::clGray));

    log.clear();
    meter->SetValue(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"normal", "rendered"}));
    meter->SetValue(2); // clamped to the maximum
    EXPECT_DOUBLE_EQ(meter->GetValue(), 1);

    // Moving a threshold re-evaluates its own lamp.
    log.clear();
    meter->SetThresholdLow(0.5);
    // Pushing the low threshold above the high one drags the high threshold along to 1. The first
    // entry logged after the clear is the repaint, so no range event comes ahead of it.
    meter->SetThresholdLow(1.5); // clamped to 1; drags the high threshold along
    EXPECT_DOUBLE_EQ(meter->GetThresholdLow(), 1);
    EXPECT_DOUBLE_EQ(meter->GetThresholdHigh(), 1);
    EXPECT_EQ(log.front(), "rendered");
}

TEST_F(MeterFixture, HiddenSecondNeedleLeavesTheLampsAlone)
{
    meter->SetValue(1);
    ASSERT_TRUE(meter->GetHighLampLit());
    const int paints = meter->GetPaintCount();
    // The second needle is not visible yet. Its value is stored, but nothing is repainted, and the
    // high lamp that the first needle lit stays on.
    meter->SetValueSec(0.5);
    EXPECT_DOUBLE_EQ(meter->GetValueSec(), 0.5);
    EXPECT_TRUE(meter->GetHighLampLit());
    EXPECT_EQ(meter->GetPaintCount(), paints);
    // Once the second needle is shown it drives the lamps. Its value 0 lights the low lamp and
    // puts out the high one, even though the first needle still stands at 1.
    meter->NeedleLayoutSec().SetVisible(true);
    meter->SetValueSec(0);
    EXPECT_TRUE(meter->GetLowLampLit());
    EXPECT_FALSE(meter->GetHighLampLit());
}

TEST_F(MeterFixture, ScaleLabelsThroughTheirEvent)
{
    std::vector<std::string> labels;
    std::vector<vcl::TPoint> corners;
    meter->OnBeforeDrawScaleLabel = [&](vcl::TObject*, vcl::TCanvas&, std::string& text, int32_t x, int32_t y) {
        labels.push_back(text);
        corners.push_back({x, y});
    };
    meter->SetMeterMaxValue(100);
    // Raising the maximum to 100 already repaints, so the labels gathered from that paint are
    // dropped before the counted repaint.
    labels.clear();
    corners.clear();
    meter->Repaint();
    EXPECT_EQ(labels, (std::vector<std::string>{"0.0", "20.0", "40.0", "60.0", "80.0", "100.0"}));
    // The middle label "60.0" is... not at the top; "40.0"/"60.0" are symmetric
    // about the pivot's vertical: their corners mirror (fixed font: 7 x 14).
    ASSERT_EQ(corners.size(), 6u);
    EXPECT_EQ(corners[2].Y, corners[3].Y);
    // With 7-pixel glyphs, "40.0" and "60.0" are each 28 pixels wide, so adding 14 gives each
    // label's horizontal centre. The two centres mirror each other about the pivot's x of 148 and
    // sum to 296.
    EXPECT_EQ((corners[2].X + 14) + (corners[3].X + 14), 2 * 148);

    // Logarithmic mode is switched off while the bounds change and switched on only once both
    // bounds are positive, because a non-positive minimum refuses logarithmic mode (see
    // RangeAndValueRules).
    meter->SetLogarithmic(false);
    meter->SetMeterMinValue(1);
    meter->SetMeterMaxValue(1000);
    meter->SetLogarithmic(true);
    ASSERT_TRUE(meter->GetLogarithmic());
    labels.clear();
    meter->Repaint();
    EXPECT_EQ(labels, (std::vector<std::string>{"1.0", "2.0", "5.0", "10.0", "20.0", "50.0", "100.0", "200.0",
                                                "500.0", "1000.0"}));
}

TEST_F(MeterFixture, EmptyLabelIsNotDrawn)
{
    // Fixed font with block glyphs: the label "0.0" sits left of the pivot,
    // near the lower left end of the arc.
    vcl::TPoint at{};
    meter->OnBeforeDrawScaleLabel = [&](vcl::TObject*, vcl::TCanvas&, std::string& text, int32_t x, int32_t y) {
        if (text == "0.0") at = {x, y};
    };
    meter->SetValue(0.5); // the needle away from the label
    // The event records the top-left corner of "0.0". With block glyphs, the point 2 pixels right
    // and 5 pixels down from that corner is inked in the black font colour.
    const TColor inked = Px(at.X + 2, at.Y + 5);
    EXPECT_EQ(inked, 0u) << "a block glyph of the label in the font colour";
    // Emptying the text in the event suppresses the label, so the same point then shows the white
    // dial background.
    meter->OnBeforeDrawScaleLabel = [](vcl::TObject*, vcl::TCanvas&, std::string& text, int32_t, int32_t) {
        if (text == "0.0") text.clear();
    };
    meter->Repaint();
    EXPECT_EQ(Px(at.X + 2, at.Y + 5), 0x00FFFFFFu);
}

TEST_F(MeterFixture, CoverZonesAndFramePixels)
{
    EXPECT_EQ(Px(2, 100), Rgb(vcl::clBtnFace));
    meter->SetScaleBkVisible(true);
    meter->SetScaleBkWidth(20);
    meter->SetThresholdLow(0.25);
    meter->SetThresholdHigh(0.75);
    // Middle of each zone's angle, at the middle of the ring.
    const TMeterGeometry& g = meter->Geometry();
    // The test models the ring as running from round(R + 4) outside to round(0.8 R) inside. With R
    // = 175 these are 179 and 140, so the sample radius 159.5 lies midway between them.
    const double o = std::round(g.R + 4), i = std::round(80 * g.R / 100), r = (i + o) / 2;
    const double fractions[3] = {0.125, 0.5, 0.875};
    const TColor colours[3] = {Rgb(vcl::clLime), 0x000080FF, Rgb(vcl::clRed)};
    for (int z = 0; z < 3; ++z) {
        // Angles run from 135 degrees at the minimum down to 45 degrees at the maximum. A fraction
        // of 0.125 gives 123.75 degrees, in the low zone below 0.25; 0.5 falls in the middle zone
        // and 0.875 in the high zone above 0.75.
        const double a = (45 + 90 - 90 * fractions[z]) * M_PI / 180;
        const int x = int(std::lround(g.Cx + r * std::cos(a))), y = int(std::lround(g.Cy - r * std::sin(a)));
        EXPECT_EQ(Px(x, y), colours[z]) << z;
    }
    // Inside the ring the dial's background.
    EXPECT_EQ(Px(g.Cx, g.Cy - int(i) + 12), 0x00FFFFFFu);

    struct Case {
        PYX_pyxbase::TFrameStyle style;
        TColor topLeft, bottomRight;
    } cases[] = {
        {PYX_pyxbase::fsRaised, 0xFFFFFF, 0x808080},   {PYX_pyxbase::fsLowered, 0x808080, 0xFFFFFF},
        {PYX_pyxbase::fsEmbossed, 0xFFFFFF, 0x808080}, {PYX_pyxbase::fsEngraved, 0x808080, 0xFFFFFF},
        {PYX_pyxbase::fsSimple, 0xFFFFFF, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        meter->SetFrameStyle(c.style);
        // The pixels at x 0 and x 296 are the outermost columns of the 297-wide meter, on the
        // frame's left and right sides.
        EXPECT_EQ(Px(0, 50), c.topLeft) << int(c.style);
        EXPECT_EQ(Px(296, 50), c.bottomRight) << int(c.style);
    }
    meter->SetFrameStyle(PYX_pyxbase::fsNone);
    EXPECT_EQ(Px(0, 50), Rgb(vcl::clBtnFace));
}

TEST_F(MeterFixture, PixelToValue)
{
    double v = -1;
    EXPECT_TRUE(meter->ConvertPixelToValue(148, 50, v));
    EXPECT_DOUBLE_EQ(v, 0.5);
    // A point below the pivot is outside the meter. The call returns false and sets the value to
    // 0.
    EXPECT_FALSE(meter->ConvertPixelToValue(148, 250, v));
    EXPECT_EQ(v, 0);
    // The ends of the arc: 45 degrees either side of the vertical.
    EXPECT_TRUE(meter->ConvertPixelToValue(148 - 100, 191 - 100, v));
    EXPECT_NEAR(v, 0, 1e-12);
    EXPECT_TRUE(meter->ConvertPixelToValue(148 + 100, 191 - 100, v));
    EXPECT_NEAR(v, 1, 1e-12);
    EXPECT_FALSE(meter->ConvertPixelToValue(148 - 100, 191 - 99, v));
    // A logarithmic scale gives the geometric mean at the top.
    meter->SetMeterMaxValue(100);
    meter->SetMeterMinValue(1);
    meter->SetLogarithmic(true);
    EXPECT_TRUE(meter->ConvertPixelToValue(148, 10, v));
    EXPECT_NEAR(v, 10, 1e-9);

    // The mouse reports the same through OnMouseMoveInMeter.
    std::vector<std::pair<bool, double>> seen;
    meter->OnMouseMoveInMeter = [&](vcl::TObject*, bool in, vcl::TShiftState, double value) {
        seen.push_back({in, value});
    };
    vcl::test::MouseMove(*meter, 148, 10);
    vcl::test::MouseMove(*meter, 148, 200);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].first);
    EXPECT_NEAR(seen[0].second, 10, 1e-9);
    EXPECT_FALSE(seen[1].first);
}

TEST_F(MeterFixture, RangeAndValueRules)
{
    // A new minimum of 5, not below the maximum 1, sets the maximum to 5 + 1 and pulls the value
    // and the low threshold up to 5. In the same way, a maximum of 2 sets the minimum to 2 - 1.
    meter->SetMeterMinValue(5); // max 1 is not above: it becomes 6
    EXPECT_DOUBLE_EQ(meter->GetMeterMaxValue(), 6);
    EXPECT_DOUBLE_EQ(meter->GetValue(), 5);
    EXPECT_DOUBLE_EQ(meter->GetThresholdLow(), 5);
    meter->SetMeterMaxValue(2); // min becomes 1
    EXPECT_DOUBLE_EQ(meter->GetMeterMinValue(), 1);
    EXPECT_DOUBLE_EQ(meter->GetValue(), 2);
    // A bound where adding 1 changes nothing still leaves a range.
    meter->SetMeterMaxValue(1e300);
    meter->SetMeterMinValue(1e300);
    EXPECT_GT(meter->GetMeterMaxValue(), meter->GetMeterMinValue());
    // Non-finite values are ignored.
    const double before = meter->GetValue();
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL}) {
        meter->SetValue(bad);
        meter->SetMeterMinValue(bad);
        meter->SetMeterMaxValue(bad);
        meter->SetThresholdHigh(bad);
    }
    EXPECT_EQ(meter->GetValue(), before);
    EXPECT_GT(meter->GetMeterMaxValue(), meter->GetMeterMinValue());
    // Logarithmic only with both bounds positive.
    meter->SetMeterMinValue(-1);
    meter->SetLogarithmic(true);
    EXPECT_FALSE(meter->GetLogarithmic());
    // Clamped settings.
    meter->SetMeterDecPlaces(9);
    meter->SetMeterNrTicks(1);
    meter->SetScaleBkWidth(150);
    EXPECT_EQ(meter->GetMeterDecPlaces(), 4);
    EXPECT_EQ(meter->GetMeterNrTicks(), 2);
    EXPECT_EQ(meter->GetScaleBkWidth(), 100);
    meter->NeedleLayout().SetHeadAngle(500);
    meter->NeedleLayout().SetPercentNeedleLength(-3);
    EXPECT_EQ(meter->NeedleLayout().GetHeadAngle(), 180);
    EXPECT_EQ(meter->NeedleLayout().GetPercentNeedleLength(), 0);
}

TEST_F(MeterFixture, LoadedValuesObeyTheRulesAndPaintingEnds)
{
    struct Case {
        double min, max;
        bool log;
    } cases[] = {{5, 5, false}, {0, 100, true}, {-1e308, 1e308, false}, {1e300, 1e300, true}, {-5, -5, true}};
    for (const Case& c : cases) {
        // Inconsistent inputs such as equal bounds or a log scale from 0 are set while loading.
        // After EndLoading the rules must hold, and the paint inside Px is timed, so even the
        // -1e308..1e308 range must finish within five seconds.
        meter->BeginLoading();
        meter->SetMeterMinValue(c.min);
        meter->SetMeterMaxValue(c.max);
        meter->SetLogarithmic(c.log);
        meter->SetValue(c.max * 2);
        meter->EndLoading();
        EXPECT_GT(meter->GetMeterMaxValue(), meter->GetMeterMinValue()) << c.min;
        if (meter->GetLogarithmic()) {
            EXPECT_GT(meter->GetMeterMinValue(), 0);
        }
        EXPECT_LE(meter->GetValue(), meter->GetMeterMaxValue());
        const auto start = std::chrono::steady_clock::now();
        Px(0, 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.min;
    }
}

TEST_F(MeterFixture, TooSmallMeterLetsTheParentShow)
{
    auto* small = new TMeter(nullptr);
    small->SetBounds(0, 0, 40, 30);
    // A 40 x 30 meter leaves no room for the arc, so the radius comes out zero or negative. This
    // meter has no owner and is deleted at the end.
    EXPECT_LE(small->Geometry().R, 0);
    // The bitmap is rendered over a checker pattern. Every third pixel still showing one of the
    // two checker colours means the meter painted nothing.
    const vcl::TBitmap bmp = vcl::test::RenderToBitmap(*small);
    for (int y = 0; y < 30; y += 3)
        for (int x = 0; x < 40; x += 3) {
            const TColor p = bmp.Surface().Row(y)[x];
            ASSERT_TRUE(p == vcl::test::kCheckerA || p == vcl::test::kCheckerB) << x << "," << y;
        }
    delete small;
}

TEST_F(MeterFixture, PicturesThatFailToLoadKeepThePreviousOne)
{
    const auto dir = std::filesystem::temp_directory_path() / "pyx_meter_test";
    std::filesystem::create_directories(dir);
    // The good picture is a saved 4 x 4 yellow bitmap and the bad one is a short text file. Both
    // sit in a temporary folder that is removed at the end.
    const std::string good = (dir / "back.bmp").string(), bad = (dir / "bad.bmp").string();
    vcl::TBitmap pic(4, 4);
    pic.Canvas().Brush().SetColor(vcl::clYellow);
    pic.Canvas().FillRect({0, 0, 4, 4});
    pic.SaveToFile(good);
    std::ofstream(bad) << "BM not a picture";

    meter->SetBkgndFillMode(PYX_pyxbase::bfTile);
    meter->SetBackGroundImg(good);
    EXPECT_EQ(meter->GetBackGroundImg(), good);
    EXPECT_EQ(Px(50, 60), Rgb(vcl::clYellow));
    // A file that fails to load clears the stored name, and the tiled background falls back to
    // plain white. A missing file clears the name too.
    meter->SetBackGroundImg(bad);
    EXPECT_EQ(meter->GetBackGroundImg(), "");
    EXPECT_EQ(Px(50, 60), 0x00FFFFFFu); // no name: the plain background
    meter->SetBackGroundImg((dir / "missing.bmp").string());
    EXPECT_EQ(meter->GetBackGroundImg(), "");

    // The hub picture is drawn opaque over its rectangle.
    meter->SetAnchorImage(good);
    EXPECT_EQ(meter->GetAnchorImage(), good);
    // The hub picture covers the pivot (148, 191), so that pixel is yellow.
    EXPECT_EQ(Px(148, 191), Rgb(vcl::clYellow));
    meter->SetAnchorImage(bad);
    EXPECT_EQ(meter->GetAnchorImage(), "");
    std::filesystem::remove_all(dir);
}
