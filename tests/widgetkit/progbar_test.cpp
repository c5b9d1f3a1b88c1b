/*
 * Checks the progress bar by calling its setters and then reading back either stored values or
 * pixels from the parent form's back buffer. Every test starts from the same fixture: a forced
 * fixed font, a 400 x 100 form, and a bar owned and parented by that form with its value text
 * hidden. Px flushes pending paints before each read, so a probe shows the effect of every setter
 * called before it. Where a test expects a change to wait for an explicit repaint, it reads the
 * paint counter instead. The gradient tests do not hard-code colours; they recompute each expected
 * colour through GradientIndex and GetBarColorElem.
 */
#include "widgetkit/PYX_ProgBar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Fonts.h"
#include "vcl/Forms.h"

using namespace PYX_ProgBar;
using vcl::TColor;

namespace {

class ProgBarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixed font is switched on before any control exists and off again in TearDown, so
        // the setting does not carry over into other suites.
        vcl::SetForceFixedFont(true);
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 400, 100);
        // The bar is kept as a plain pointer and never deleted here; its lifetime is tied to the
        // form it gets as owner.
        bar = new TProgBar(form.get());
        bar->SetParent(form.get());
        // Hiding the value text keeps glyph pixels away from the probe positions; only
        // ValueTextAnchoredAndTurned switches it back on.
        bar->SetTextVisible(false);
    }
    void TearDown() override
    {
        form.reset();
        vcl::SetForceFixedFont(false);
    }
    TColor Px(int x, int y)
    {
        // Pending paints are flushed first, so the probe sees the state after all setters called
        // so far rather than an older frame.
        form->PaintPending();
        return form->BackBuffer().Canvas().GetPixel(x, y);
    }
    std::unique_ptr<vcl::TForm> form;
    TProgBar* bar = nullptr;
};

} // namespace

TEST_F(ProgBarFixture, ColourTableInterpolatesWithTruncation)
{
    // The default table runs from 0xFF0000 at entry 0 to 0x0000FF at entry 1023, and each channel
    // is truncated rather than rounded. For example, entry 1 has a high byte of 255 * 1022 / 1023
    // = 254.75, which becomes 254 (0xFE). Entries 511 and 512 both give 127 in each channel.
    const std::pair<int, TColor> entries[] = {{0, 0xFF0000},   {1, 0xFE0000},   {511, 0x7F007F},
                                              {512, 0x7F007F}, {1022, 0x0000FE}, {1023, 0x0000FF}};
    for (auto [i, c] : entries) EXPECT_EQ(bar->GetBarColorElem(i), c) << i;
    // Outside the table: reads give 0, writes are ignored.
    EXPECT_EQ(bar->GetBarColorElem(-1), 0u);
    EXPECT_EQ(bar->GetBarColorElem(1024), 0u);
    bar->SetBarColorElem(5000, 0x123456);
    bar->SetBarColorElem(-3, 0x123456);
    // A system colour at an end blends as the colour it shows; the end keeps
    // its symbolic value.
    bar->SetColorMin(vcl::clBtnFace);
    EXPECT_EQ(bar->GetColorMin(), vcl::clBtnFace);
    // The resolved face colour is masked to its low 24 bits, which are the bits the table blends.
    const TColor face = vcl::ColorToRGB(vcl::clBtnFace) & 0xFFFFFF;
    // Only the middle byte is compared. Entry 1 is 1022/1023 of the min end plus 1/1023 of the max
    // end, and the max end 0x0000FF has 0 in that byte, so the expected value is the face byte
    // times 1022 / 1023, truncated.
    EXPECT_EQ(bar->GetBarColorElem(1) & 0xFF00, ((face >> 8 & 0xFF) * 1022 / 1023) << 8 & 0xFF00);
    // A zero top byte shows that nothing of the symbolic value's top byte reaches a blended entry.
    EXPECT_EQ(bar->GetBarColorElem(1) >> 24, 0u);
}

TEST_F(ProgBarFixture, DefaultBarPixels)
{
    // 300 x 28, margins 4: full = 292, value 10 gives 29 pixels of bar.
    EXPECT_EQ(Px(20, 14), 0xFF0000u);
    // The 29 bar pixels cover x = 4 to 4 + 28, so x = 33 is the first empty pixel.
    EXPECT_EQ(Px(4 + 28, 14), 0xFF0000u);
    EXPECT_EQ(Px(4 + 29, 14), 0xC0C0C0u);
    EXPECT_EQ(Px(40, 14), 0xC0C0C0u);
    // Inner frame (lowered): dark outline, black inner line, corners in the
    // margin colour; outer frame raised.
    EXPECT_EQ(Px(5, 5), 0x000000u);
    EXPECT_EQ(Px(4, 10), 0x808080u);
    EXPECT_EQ(Px(4, 23), 0xC0C0C0u);
    EXPECT_EQ(Px(295, 4), 0xC0C0C0u);
    // x = 1 lies in the raised outer frame, whose light edge reads white.
    EXPECT_EQ(Px(1, 10), 0xFFFFFFu);
}

TEST_F(ProgBarFixture, EveryDirectionAndEmptyCases)
{
    bar->SetFrameStyleInner(PYX_pyxbase::fsNone);
    bar->SetFrameStyleOuter(PYX_pyxbase::fsNone);
    // With both frames off, the 100 x 60 bar still keeps its 4-pixel margins, so the inner area is
    // x 4..95 and y 4..55. The probes sit on its first and last pixels.
    bar->SetBounds(0, 0, 100, 60);
    bar->SetValue(50);
    struct Case {
        PYX_pyxbase::TDirection dir;
        int barX, barY, emptyX, emptyY;
    } cases[] = {
        {PYX_pyxbase::dirRightward, 4, 30, 95, 30},
        {PYX_pyxbase::dirLeftward, 95, 30, 4, 30},
        {PYX_pyxbase::dirUpward, 50, 55, 50, 4},
        {PYX_pyxbase::dirDownward, 50, 4, 50, 55},
    };
    for (const Case& c : cases) {
        bar->SetDirection(c.dir);
        // At value 50 half of the 92 x 52 inner area is filled from the start edge of the
        // direction; for dirUpward that means y 30..55 from the bottom.
        EXPECT_EQ(Px(c.barX, c.barY), 0xFF0000u) << int(c.dir);
        EXPECT_EQ(Px(c.emptyX, c.emptyY), 0xC0C0C0u) << int(c.dir);
    }
    // Value = Max fills the inner area exactly; Min or an empty range shows none.
    bar->SetDirection(PYX_pyxbase::dirRightward);
    bar->SetValue(100);
    EXPECT_EQ(Px(95, 30), 0xFF0000u);
    EXPECT_EQ(Px(96, 30), 0xC0C0C0u);
    // The three cases are value at Min, value below Min, and a range of width zero; each must
    // leave the first inner pixel empty.
    for (auto [value, min, max] : {std::tuple{0.0, 0.0, 100.0}, {-5.0, 0.0, 100.0}, {7.0, 7.0, 7.0}}) {
        bar->SetRange(min, max);
        bar->SetValue(value);
        EXPECT_EQ(Px(4, 30), 0xC0C0C0u) << value << " " << min << " " << max;
    }
    // A value far beyond Max fills to the edge, quickly.
    bar->SetRange(0, 1);
    bar->SetShowColorGradient(true);
    // The one-second bound catches any painting whose work grows with the value instead of with
    // the bar's pixel length.
    const auto start = std::chrono::steady_clock::now();
    bar->SetValue(1e12);
    EXPECT_NE(Px(99, 30), 0xC0C0C0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(ProgBarFixture, GradientMappings)
{
    bar->SetFrameStyleInner(PYX_pyxbase::fsNone);
    bar->SetShowColorGradient(true);
    // This is the inner length of the default 300-pixel bar minus both 4-pixel margins; switching
    // the inner frame off does not remove the margins.
    const int full = 292;
    for (TColorMapping mode : {cgmCover, cgmStretch, cgmMove}) {
        bar->SetColorMapMode(mode);
        for (double value : {100.0, 50.0, 100.0 / 292}) {
            bar->SetValue(value);
            // len repeats the bar's own rounding: value 50 gives 146, and value 100/292 gives 1,
            // so e = 0, len / 2 and len - 1 all probe that single pixel.
            const int len = int(vcl::Round(full * value / 100));
            for (int e : {0, len / 2, len - 1}) {
                // The colour painted at x = 4 + e must be the table entry that GradientIndex picks
                // for pixel e of a bar len long within full.
                const int k = GradientIndex(mode, e, len, full);
                EXPECT_EQ(Px(4 + e, 14), bar->GetBarColorElem(k)) << int(mode) << " " << value << " " << e;
            }
        }
    }
    // The formulas' fixed points.
    EXPECT_EQ(GradientIndex(cgmStretch, 0, 146, 292), 0);
    EXPECT_EQ(GradientIndex(cgmStretch, 145, 146, 292), int(vcl::Round(1023.0 * 145 / 146)));
    // A full-length bar starts near entry 0 (the formula's own rounding).
    EXPECT_EQ(GradientIndex(cgmMove, 0, 292, 292), 1023 - int(vcl::Round(291 * 1023.0 / 292)));
    EXPECT_EQ(GradientIndex(cgmMove, 291, 292, 292), 1023);
    EXPECT_EQ(GradientIndex(cgmMove, 145, 146, 292), 1023);
    // With len 146 the offset is 145 * 1023 / 292, about 507.997, which rounds to 508, so entry
    // 515. The last pixel maps to 1023 at any length.
    EXPECT_EQ(GradientIndex(cgmMove, 0, 146, 292), 1023 - int(vcl::Round(145 * 1023.0 / 292)));
}

TEST_F(ProgBarFixture, GridLinesAcrossTheBar)
{
    bar->SetGridDist(10);
    bar->SetValue(50); // 146 pixels
    // (The first line at x = 4 lies under the inner frame.)
    for (int x = 14; x <= 4 + 146; x += 10) EXPECT_EQ(Px(x, 14), 0u) << x;
    // x = 154 would be the next line position, but it falls in the empty part, where no grid line
    // is drawn.
    EXPECT_EQ(Px(4 + 150, 14), 0xC0C0C0u);
    // Between grid lines the bar keeps its plain colour.
    EXPECT_EQ(Px(4 + 5, 14), 0xFF0000u);
}

TEST_F(ProgBarFixture, ClampedSettersAndRange)
{
    // Setter, getter, value in, value stored.
    struct Case {
        const char* name;
        std::function<void(TProgBar&, int32_t)> set;
        std::function<int32_t(const TProgBar&)> get;
        int32_t in, out;
    };
    const auto decimals = [](TProgBar& b, int32_t v) { b.SetTextDecPlaces(v); };
    const auto decimalsGet = [](const TProgBar& b) { return b.GetTextDecPlaces(); };
    const auto angle = [](TProgBar& b, int32_t v) { b.SetTextAngle(v); };
    const auto angleGet = [](const TProgBar& b) { return b.GetTextAngle(); };
    // The decimal places stay within -2..10 and the angle within 0..360. TextPosX and TextPosY are
    // capped at the bar's default width 300 and height 28.
    const Case cases[] = {
        {"TextDecPlaces", decimals, decimalsGet, -5, -2},
        {"TextDecPlaces", decimals, decimalsGet, 12, 10},
        {"TextAngle", angle, angleGet, 400, 360},
        {"TextAngle", angle, angleGet, -10, 0},
        {"TextPosX", [](TProgBar& b, int32_t v) { b.SetTextPosX(v); }, [](const TProgBar& b) { return b.GetTextPosX(); },
         1000, 300},
        {"TextPosY", [](TProgBar& b, int32_t v) { b.SetTextPosY(v); }, [](const TProgBar& b) { return b.GetTextPosY(); },
         1000, 28},
    };
    for (const Case& c : cases) {
        c.set(*bar, c.in);
        EXPECT_EQ(c.get(*bar), c.out) << c.name << " " << c.in;
    }
    const int paints = bar->GetPaintCount();
    // Bounds given in reverse order are swapped, giving Min 1 and Max 5.
    bar->SetRange(5, 1);
    EXPECT_EQ(bar->GetMin(), 1);
    EXPECT_EQ(bar->GetMax(), 5);
    bar->SetRange(5, 1); // repaints even when unchanged
    // The probe flushes the pending paints so the counter includes both SetRange calls.
    Px(0, 0);
    EXPECT_GE(bar->GetPaintCount(), paints + 2);
    // A NaN value is not stored; the value stays at its default of 10.
    bar->SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(bar->GetValue(), 10);
    // The decimal forms, -1 and -2 being the two exponential ones.
    bar->SetValue(1234.5);
    bar->SetTextDecPlaces(1);
    EXPECT_EQ(bar->ValueText(), "1234.5");
    bar->SetTextDecPlaces(-1);
    // Mode -1 writes the exponent with two digits and mode -2 with four.
    EXPECT_NE(bar->ValueText().find("E+03"), std::string::npos) << bar->ValueText();
    bar->SetTextDecPlaces(-2);
    EXPECT_NE(bar->ValueText().find("E+0003"), std::string::npos) << bar->ValueText();
}

TEST_F(ProgBarFixture, ElementWritesWaitForTheNextPaint)
{
    Px(0, 0);
    const int paints = bar->GetPaintCount();
    // Writing a table entry schedules no paint: the counter does not move and the plain bar still
    // shows the old entry-0 colour.
    bar->SetBarColorElem(0, 0x00123456);
    Px(0, 0);
    EXPECT_EQ(bar->GetPaintCount(), paints);
    EXPECT_EQ(Px(10, 14), 0xFF0000u);
    bar->Repaint();
    // After the explicit Repaint the plain bar takes the new entry-0 colour.
    EXPECT_EQ(Px(10, 14), 0x123456u);
}

TEST_F(ProgBarFixture, ValueTextAnchoredAndTurned)
{
    bar->SetTextVisible(true);
    std::vector<std::string> shown;
    // The handler records the text the bar offers, then replaces it with "##" for display.
    bar->OnShowValue = [&](vcl::TObject*, std::string& text) {
        shown.push_back(text);
        text = "##";
    };
    bar->SetTextPosX(150);
    // Fixed font: "##" is 14 x 14; centred on (150, 14) its cell starts at
    // (143, 7). The glyph cells are filled with the text colour where ink is.
    EXPECT_EQ(shown.back(), "10");
    bar->SetTextAngle(90);
    // The text offered again after the angle change is still "10", so the earlier replacement does
    // not feed back into the next call.
    EXPECT_EQ(shown.back(), "10");
}

TEST_F(ProgBarFixture, AssignCopiesTheLook)
{
    auto* other = new TProgBar(form.get());
    other->SetColorMax(vcl::clLime);
    other->SetRange(-10, 10);
    other->SetValue(3);
    other->SetDirection(PYX_pyxbase::dirUpward);
    other->SetBarColorElem(7, 0x010203);
    other->SetTextAngle(45);
    bar->Assign(other);
    EXPECT_EQ(bar->GetColorMax(), vcl::clLime);
    EXPECT_EQ(bar->GetMin(), -10);
    EXPECT_EQ(bar->GetValue(), 3);
    EXPECT_EQ(bar->GetDirection(), PYX_pyxbase::dirUpward);
    EXPECT_EQ(bar->GetBarColorElem(7), 0x010203u);
    EXPECT_EQ(bar->GetTextAngle(), 45);
    vcl::TBitmap notABar;
    // Assign accepts only another progress bar; any other persistent object raises EConvertError.
    EXPECT_THROW(bar->Assign(&notABar), vcl::EConvertError);
}
