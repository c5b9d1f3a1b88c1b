// Numeric label: value texts of every display kind, the hook and the overflow
// indicator, property clamps, pixels of texts and box, transparency and the
// repaint rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/TestHooks.h"
#include "widgetkit/PYX_NumLab.h"

using namespace PYX_NumLab;
using namespace vcl;

namespace {

// Builds a format with only kind, precision, comma and plus sign set, and turns a false return
// from FormatValue into "<overflow>", so each case compares one string.
std::string Text(double v, TDisplay k, int p, bool comma = false, bool plus = false)
{
    TValueFormat f;
    f.Kind = k;
    f.Precision = p;
    f.Comma = comma;
    f.ForcePlusSign = plus;
    std::string t;
    return FormatValue(v, f, t) ? t : "<overflow>";
}

// The cases pin the rounding and layout of each kind. dtInt rounds halves to even (2.5 gives 2,
// 3.5 gives 4, -2.5 gives -2). dtFloat with precision 3 moves 1234.5 to exponent form "1.23E+003"
// but keeps 0.00001 plain. dtEEng keeps the exponent a multiple of three (12345 gives 12.3E+003).
// Hex, octal and binary ignore the plus sign, and hex shows -1 as eight digits. 9.3e18 is too
// large for dtInt and fails.
TEST(NumLabFormat, DisplayKinds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string got, want;
    } cases[] = {
        {Text(3.14159, dtFixP, 2), "3.14"},
        {Text(3.14159, dtFixP, 2, true), "3,14"},
        {Text(3.14159, dtFixP, 2, false, true), "+3.14"},
        {Text(0, dtFixP, 2, false, true), "0.00"},
        {Text(0.001, dtFixP, 2, false, true), "0.00"}, // no plus on a text that shows zero
        {Text(-1.5, dtFixP, 1, false, true), "-1.5"},
        {Text(3.14159, dtExp, 2), "3.1E+000"},
        {Text(-0.000123, dtExp, 3), "-1.23E-004"},
        {Text(1e300, dtExp, 1), "1E+300"},
        {Text(2.5, dtInt, 0), "2"},
        {Text(3.5, dtInt, 0), "4"},
        {Text(-2.5, dtInt, 0, false, true), "-2"},
        {Text(0.3, dtInt, 0, false, true), "0"},
        {Text(nan, dtInt, 0), "<overflow>"},
        {Text(inf, dtInt, 0), "<overflow>"},
        {Text(9.3e18, dtInt, 0), "<overflow>"},
        {Text(123.456, dtFloat, 4), "123.5"},
        {Text(1234.5, dtFloat, 3), "1.23E+003"},
        {Text(0.00001, dtFloat, 3), "0.00001"},
        {Text(0.0000099, dtFloat, 3), "9.9E-006"},
        {Text(100, dtFloat, 3), "100"},
        {Text(0, dtFloat, 3), "0"},
        {Text(2.5, dtFloat, 4, true), "2,5"},
        {Text(255, dtHex, 2, true, true), "FF"},
        {Text(-1, dtHex, 2), "FFFFFFFF"},
        {Text(8, dtOct, 2), "10"},
        {Text(5, dtBin, 2, false, true), "101"},
        {Text(42, dtZeroInt, 5), "00042"},
        {Text(-42, dtZeroInt, 4), "-0042"},
        {Text(123456, dtZeroInt, 2), "123456"},
        {Text(12345, dtEEng, 3), "12.3E+003"},
        {Text(0.00012346, dtEEng, 4), "123.5E-006"},
        {Text(-1500, dtEEng, 2), "-1.5E+003"},
        {Text(12345, dtEEngNoDP, 3), "12E+003"},
        {Text(999999, dtEEngNoDP, 3), "1E+006"},
        {Text(999.7, dtEEngNoDP, 5), "1E+003"},
        {Text(5e-324, dtEEngNoDP, 3), "5E-324"},
        {Text(-2.5e-8, dtEEngNoDP, 3), "-25E-009"},
        {Text(48.2, dtDeg, 2), "48.20\xB0"},
        {Text(48.2, dtDegMin, 1), "48\xB0" "12.0'"},
        {Text(48.2, dtDegMin, 1, true), "48\xB0" "12,0'"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);

    // dtDateTime takes its pattern from DTFormat and reads the value as days with a fraction of a
    // day, so .75 is 18:00. A value of 1e10 makes FormatValue return false.
    TValueFormat f;
    f.Kind = dtDateTime;
    f.DTFormat = "mmm-dd, yyyy hh:nn:ss d/mm";
    std::string t;
    EXPECT_TRUE(FormatValue(38418.75, f, t)); // 2005-03-07 18:00
    EXPECT_EQ(t, "Mar-07, 2005 18:00:00 7/03");
    EXPECT_FALSE(FormatValue(1e10, f, t));
    // A dtState format gives "undefined" for NaN, where the numeric kinds fail.
    f.Kind = dtState;
    EXPECT_TRUE(FormatValue(nan, f, t));
    EXPECT_EQ(t, "undefined");
}

// ---------------------------------------------------------------------------

struct NumLabFixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    TNumLab* lab = nullptr;
    // The fixed font, monochrome text and block glyphs give each character a solid 7 x 14 cell, so
    // single pixels can be checked. The 160 x 28 label sits on a yellow 240 x 80 form, and the
    // first PaintPending gives every test a painted buffer to start from.
    void SetUp() override
    {
        SetForceFixedFont(true);
        SetForceMonochromeText(true);
        SetFixedFontBlockGlyphs(true);
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 240, 80);
        form->SetColor(clYellow);
        lab = new TNumLab(form.get());
        lab->SetParent(form.get());
        lab->SetBounds(0, 0, 160, 28);
        lab->SetColorLabBakG(clWhite);
        form->PaintPending();
    }
    // The form is destroyed first, then the global switches are reset so they do not leak into
    // other tests.
    void TearDown() override
    {
        form.reset();
        SetFixedFontBlockGlyphs(false);
        SetForceFixedFont(false);
        SetForceMonochromeText(false);
    }
    // Flushes pending paints before reading, so setters that only invalidated are drawn too.
    TColor Pixel(int x, int y)
    {
        form->PaintPending();
        return form->BackBuffer().ScanLine(y)[x];
    }
    static constexpr int kTextY = (28 - 14) / 2; // text cell top; glyph ink rows +1..+10
};

// An out-of-range left space is handled two ways: -1 reads back as 35 and 500 is capped at the
// label width of 160. A precision of 20 or -1 both read back as 15.
TEST_F(NumLabFixture, PropertyClampsAndDefaults)
{
    EXPECT_EQ(lab->GetDisplayType(), dtFixP);
    EXPECT_EQ(lab->GetOverflowIndicator(), "*********");
    lab->SetLeftSpace(-1);
    EXPECT_EQ(lab->GetLeftSpace(), 35);
    lab->SetLeftSpace(500);
    EXPECT_EQ(lab->GetLeftSpace(), 160);
    lab->SetPrecision(20);
    EXPECT_EQ(lab->GetPrecision(), 15);
    lab->SetPrecision(-1);
    EXPECT_EQ(lab->GetPrecision(), 15);
}

// The hook gets the formatted text by reference and may replace it. "big" is shown although the
// original text is too wide, so the width test runs on the hook's result. Without a hook the same
// width gives the overflow indicator.
TEST_F(NumLabFixture, TheHookSeesTheTextBeforeTheWidthTest)
{
    std::vector<std::string> seen;
    lab->OnBeforeDisplay = [&](TObject*, std::string& t) {
        seen.push_back(t);
        if (t.size() > 10) t = "big";
    };
    lab->SetValue(123456789.0); // "123456789.00": 12 x 7 px > 80 - 6
    EXPECT_EQ(lab->GetShownText(), "big");
    lab->OnBeforeDisplay = nullptr;
    lab->SetValue(123456789.5);
    EXPECT_EQ(lab->GetShownText(), "*********");
    // State texts are not width-tested.
    lab->SetDisplayType(dtState);
    lab->SetStateText("a state text much wider than the box");
    EXPECT_EQ(lab->GetShownText(), "a state text much wider than the box");
    seen.clear();
    lab->OnBeforeDisplay = [&](TObject*, std::string& t) { seen.push_back(t); };
    // An empty label shows nothing, and the hook is not called.
    lab->SetEmpty(true);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(lab->GetShownText(), "");
}

// For dtInt, NaN, infinity and -1e19 (beyond the 64-bit integer range) all show the overflow
// indicator instead of a number.
TEST_F(NumLabFixture, IntegerKindsShowTheIndicatorForValuesNoIntegerHolds)
{
    lab->SetDisplayType(dtInt);
    lab->SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(lab->GetShownText(), "*********");
    lab->SetValue(std::numeric_limits<double>::infinity());
    EXPECT_EQ(lab->GetShownText(), "*********");
    lab->SetValue(-1e19);
    EXPECT_EQ(lab->GetShownText(), "*********");
    lab->SetValue(-7);
    EXPECT_EQ(lab->GetShownText(), "-7");
}

// The left space is 35 and the box is 80 wide. Each sample is taken one column into a glyph's ink.
// x = 15, just left of "ab", is the label's clBtnFace background rather than the yellow form.
TEST_F(NumLabFixture, TextPositionsAndBoxPixels)
{
    lab->SetLeftText("ab");
    lab->SetRightText("c");
    lab->SetValue(5);
    lab->SetPrecision(0);
    // Left text right-justified: x = 35 - 14 - 5 = 16.
    EXPECT_EQ(Pixel(16 + 1, kTextY + 5), 0x000000u);
    EXPECT_EQ(Pixel(15, kTextY + 5), ColorToRGB(clBtnFace));
    // Right text left-justified at 35 + 80 + 7.
    EXPECT_EQ(Pixel(122 + 1, kTextY + 5), 0x000000u);
    // "5" centred: 35 + (80 - 7) / 2 + 2 = 73.
    EXPECT_EQ(Pixel(73 + 1, kTextY + 5), 0x000000u);
    // Column 72, just left of the centred "5", is the box's white background set in SetUp.
    EXPECT_EQ(Pixel(72, kTextY + 5), 0xFFFFFFu);
    // fsLowered: rectangle in the shadow colour, dark upper-left, highlight lower-right.
    EXPECT_EQ(Pixel(35, 10), 0x808080u);
    EXPECT_EQ(Pixel(36, 10), 0x000000u);
    EXPECT_EQ(Pixel(60, 1), 0x000000u);
    EXPECT_EQ(Pixel(60, 27), 0xFFFFFFu);
    EXPECT_EQ(Pixel(117, 10), 0xFFFFFFu);
    lab->SetAlignment(taLeftJustify);
    EXPECT_EQ(Pixel(39 + 1, kTextY + 5), 0x000000u);
    lab->SetAlignment(taRightJustify);
    // Right-justified, the value starts at 35 + 80 - 7 - 2 = 106.
    EXPECT_EQ(Pixel(35 + 80 - 7 - 2 + 1, kTextY + 5), 0x000000u);
    // Raising the frame swaps the dark and light edges.
    lab->SetFrameStyle(PYX_pyxbase::fsRaised);
    EXPECT_EQ(Pixel(36, 10), 0xFFFFFFu);
    EXPECT_EQ(Pixel(60, 27), 0x000000u);
}

// With left alignment the left text starts at x = 7. Disabling greys the value text inside the box
// as well.
TEST_F(NumLabFixture, DisabledTextsAreEngraved)
{
    lab->SetLeftTextAlignment(taLeftJustify);
    lab->SetLeftText("a");
    lab->SetEnabled(false);
    // Grey at x = 7 (ink 7..12, rows +1..+10), the white copy one right and down.
    EXPECT_EQ(Pixel(7, kTextY + 1), 0x808080u);
    EXPECT_EQ(Pixel(13, kTextY + 11), 0xFFFFFFu);
    EXPECT_EQ(Pixel(73 + 1, kTextY + 5), 0x808080u);
}

// While transparent every setter invalidates (a direct repaint would AND the
// new picture onto the old one); otherwise setters paint at once.
TEST_F(NumLabFixture, RepaintRules)
{
    lab->SetValue(1);
    // A label that is not transparent paints at once, so nothing is left to invalidate.
    EXPECT_TRUE(form->DirtyRects().empty());
    lab->SetTransparent(true);
    form->PaintPending();
    lab->SetValue(2);
    EXPECT_FALSE(form->DirtyRects().empty());
    form->PaintPending();
    // Outside the box the form shows through; the old value leaves no trace.
    EXPECT_EQ(Pixel(5, 5), 0x00FFFFu);
    lab->SetValue(8);
    lab->SetValue(1);
    form->PaintPending();
    // Snapshot after drawing 8 then 1. Turning transparency off and on again must give the same
    // pixels, so the 8 leaves no ink behind.
    const auto shot = form->BackBuffer();
    lab->SetTransparent(false);
    lab->SetTransparent(true);
    form->PaintPending();
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 160; ++x) ASSERT_EQ(form->BackBuffer().ScanLine(y)[x], shot.ScanLine(y)[x]) << x << "," << y;
}

// This label is owned by the form but never given a parent, so no setter reaches a paint.
TEST_F(NumLabFixture, WithoutAParentSettersDoNotPaint)
{
    auto* loose = new TNumLab(form.get());
    loose->SetValue(3);
    loose->SetPrecision(5);
    loose->SetTransparent(true);
    EXPECT_EQ(loose->GetPaintCount(), 0);
}

// Assign copies value, left text and display type, but Comma stays false on the copy.
TEST_F(NumLabFixture, AssignCopiesTheListedSettings)
{
    lab->SetValue(4.5);
    lab->SetComma(true);
    lab->SetLeftText("L");
    lab->SetDisplayType(dtExp);
    auto* other = new TNumLab(form.get());
    other->Assign(lab);
    EXPECT_DOUBLE_EQ(other->GetValue(), 4.5);
    EXPECT_EQ(other->GetLeftText(), "L");
    EXPECT_EQ(other->GetDisplayType(), dtExp);
    EXPECT_FALSE(other->GetComma());
}

// The mouse area is 0 left of the left space (35), 1 over the 80-pixel box, and 2 right of it.
TEST_F(NumLabFixture, MouseAreas)
{
    test::MouseMove(*lab, 10, 5);
    EXPECT_EQ(lab->GetMouseArea(), 0);
    test::MouseMove(*lab, 100, 5);
    EXPECT_EQ(lab->GetMouseArea(), 1);
    test::MouseMove(*lab, 150, 5);
    EXPECT_EQ(lab->GetMouseArea(), 2);
}

} // namespace
