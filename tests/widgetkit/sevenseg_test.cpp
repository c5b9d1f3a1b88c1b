// Seven-segment display: the characters of the caption at the segment
// centres of each digit cell, decimal points, colours, geometry limits and
// the cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "vcl/Forms.h"
#include "vcl/TestHooks.h"
#include "widgetkit/PYX_sevenseg.h"

using namespace PYX_sevenseg;
using namespace vcl;

namespace {

// Centres of segments 1..7 and of the decimal point in the master image.
constexpr int kCentres[8][2] = {{194, 19}, {71, 118}, {278, 118}, {157, 216}, {34, 315}, {241, 315}, {120, 413}, {288, 413}};

// Compares the low three bytes of two colours one byte at a time and ignores the top byte. The
// result is true when each byte differs by at most tol.
bool Near(TColor a, TColor b, int tol)
{
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tol) return false;
    return true;
}

// Paints once in SetUp so that the cell cache exists before a test reads its build count.
struct SevenSegFixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    TSevenSeg* seg = nullptr;
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 200);
        seg = new TSevenSeg(form.get());
        seg->SetParent(form.get());
        seg->SetBounds(0, 0, 216, 76);
        form->PaintPending();
    }
    TColor Pixel(int x, int y)
    {
        // Flushes pending paints first so that every read sees the latest state. x and y are
        // relative to the control.
        form->PaintPending();
        return form->BackBuffer().ScanLine(seg->GetTop() + y)[seg->GetLeft() + x];
    }
    // The lit elements (segments 1..7, then the point) of digit position j
    // as a string of '1' and '0'.
    std::string Lit(int j)
    {
        // Scales each master-image centre into cell j. With c = 48, h = 60 and a margin of 8,
        // segment 1 at (194, 19) lands 194 * 48 / 312 = 29 pixels into the cell and 8 + 19 * 60 /
        // 432 = 10 down, the same arithmetic the white-text test writes out. A pixel near neither
        // colour yields '?', so a blended pixel shows up as a mismatch.
        const int c = seg->CellWidth(), h = seg->CellHeight(), m = seg->EffectiveMargin();
        const TColor text = ColorToRGB(seg->GetColorText()), back = ColorToRGB(seg->GetColorBackGnd());
        std::string s;
        for (const auto& p : kCentres) {
            const TColor px = Pixel(seg->CellLeft(j) + p[0] * c / TSevenSeg::kMasterWidth,
                                    m + p[1] * h / TSevenSeg::kMasterHeight);
            if (Near(px, text, 40)) s += '1';
            else if (Near(px, back, 40)) s += '0';
            else s += '?';
        }
        return s;
    }
};

// A point or comma lights the point of the character before it, so "12.5" lights the point in
// position 2. A leading point takes a cell of its own, characters without a pattern such as 'x'
// stay dark, and a caption longer than four positions shows only its first four characters.
TEST_F(SevenSegFixture, CaptionsByDigitPosition)
{
    struct Case {
        std::string caption;
        std::string lit[4];
    } cases[] = {
        {"8.8.8.8.", {"11111111", "11111111", "11111111", "11111111"}},
        {"12.5", {"00100100", "10111011", "11010110", "00000000"}},
        {".5", {"00000001", "11010110", "00000000", "00000000"}},
        {"-3", {"00010000", "10110110", "00000000", "00000000"}},
        {"b", {"01011110", "00000000", "00000000", "00000000"}},
        {"AcDF", {"11111100", "11001010", "00111110", "11011000"}},
        {"x7,9", {"00000000", "10100101", "11110110", "00000000"}},
        {"12345678", {"00100100", "10111010", "10110110", "01110100"}},
    };
    for (const auto& c : cases) {
        seg->SetCaption(c.caption);
        for (int j = 1; j <= 4; ++j) EXPECT_EQ(Lit(j), c.lit[j - 1]) << c.caption << " position " << j;
    }
}

TEST_F(SevenSegFixture, LowerAndUpperCaseLettersLookTheSame)
{
    // Compares the two cells pixel by pixel; ASSERT stops at the first difference so one mismatch
    // does not flood the output.
    seg->SetCaption("bB");
    const int c = seg->CellWidth(), h = seg->CellHeight(), m = seg->EffectiveMargin();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < c; ++x)
            ASSERT_EQ(Pixel(seg->CellLeft(1) + x, m + y), Pixel(seg->CellLeft(2) + x, m + y)) << x << "," << y;
}

TEST_F(SevenSegFixture, GeometryOfTheCells)
{
    // c = (216 - 16) div 4 - 2 = 48, h = 76 - 16 = 60.
    EXPECT_EQ(seg->CellWidth(), 48);
    EXPECT_EQ(seg->CellHeight(), 60);
    // The pitch is the cell width plus 2, and the first cell begins after the margin of 8.
    EXPECT_EQ(seg->CellLeft(3), 2 * 50 + 8);
    // After 0 and then 33 the count is still four, while 32 is accepted.
    seg->SetNumDigits(0);
    seg->SetNumDigits(33);
    EXPECT_EQ(seg->GetNumDigits(), 4);
    seg->SetNumDigits(32);
    EXPECT_EQ(seg->GetNumDigits(), 32);
    // Margin and inter-digit distance are clamped: a margin of 100 falls to 37 at this height,
    // negatives fall to 0, and a distance of 300 falls to 255.
    seg->SetMargin(100);
    EXPECT_EQ(seg->GetMargin(), 37);
    seg->SetMargin(-3);
    EXPECT_EQ(seg->GetMargin(), 0);
    seg->SetInterDigDist(-1);
    EXPECT_EQ(seg->GetInterDigDist(), 0);
    seg->SetInterDigDist(300);
    EXPECT_EQ(seg->GetInterDigDist(), 255);
}

TEST_F(SevenSegFixture, WhiteTextStaysApartFromTheImageBackground)
{
    seg->SetCaption("8");
    seg->SetColorText(clWhite);
    EXPECT_EQ(Lit(1), "11111110");
    // Pure white text is drawn as 0xFEFEFE, and a system colour that resolves to white gets the
    // same value. The point is off, so Lit reads 11111110.
    EXPECT_EQ(Pixel(seg->CellLeft(1) + 194 * 48 / 312, 8 + 19 * 60 / 432), 0xFEFEFEu);
    // A system colour that resolves to white too (it used to vanish).
    seg->SetColorText(clBtnHighlight);
    EXPECT_EQ(Pixel(seg->CellLeft(1) + 194 * 48 / 312, 8 + 19 * 60 / 432), 0xFEFEFEu);
    // Black on a dark background: the fill of black shapes with black ends.
    seg->SetColorText(clBlack);
    seg->SetColorBackGnd(clSilver);
    EXPECT_EQ(Lit(1), "11111110");
}

// The hole of the degree sign is enclosed; it takes the background as
// everything else does.
TEST_F(SevenSegFixture, EnclosedAreasTakeTheBackground)
{
    const std::string cells = TSevenSeg::kCellChars;
    // The degree sign's index in the cell character list selects its master image.
    const int deg = static_cast<int>(cells.find('\xB0'));
    const TBitmap m = seg->Master(deg, false);
    // In the master image 0x333333 is the background and 0x0000FF is the ink. The enclosed hole
    // holds the background, just as the outer corner does.
    EXPECT_EQ(m.ScanLine(69)[230], 0x333333u);           // the hole
    EXPECT_EQ(m.ScanLine(69)[150 + 25], 0x0000FFu);      // the ring
    EXPECT_EQ(m.ScanLine(1)[1], 0x333333u);
    // The eight with its point has ink at all eight centres and at (100, 216) on the middle bar,
    // and background at (120, 300) between the segments.
    const TBitmap eight = seg->Master(8, true);
    for (const auto& p : kCentres) EXPECT_EQ(eight.ScanLine(p[1])[p[0]], 0x0000FFu);
    EXPECT_EQ(eight.ScanLine(216)[100], 0x0000FFu);
    EXPECT_EQ(eight.ScanLine(300)[120], 0x333333u); // between the segments
}

TEST_F(SevenSegFixture, TinyAndShrunkSizesDrawOnlyBackgroundAndFrame)
{
    // These degenerate sizes, zero included, only need to paint without failing.
    for (auto [w, h] : {std::pair{5, 76}, {216, 3}, {0, 0}, {1, 1}, {40, 10}}) {
        seg->SetBounds(0, 0, w, h);
        form->PaintPending();
    }
    seg->SetBounds(0, 0, 30, 20);
    // Thirty-two digits in 30 pixels leave cells less than a pixel wide, so only the background
    // shows inside the frame.
    seg->SetNumDigits(32);
    form->PaintPending();
    EXPECT_LT(seg->CellWidth(), 1);
    EXPECT_EQ(Pixel(10, 10), 0x333333u);
}

TEST_F(SevenSegFixture, TheCacheIsBuiltOncePerChangeOfGeometryOrColour)
{
    const int before = seg->GetCacheBuilds();
    // Caption changes reuse the cached cells. A new size and a new background colour each build
    // the cache exactly once more, and the strip holds one cell-wide image for each cell
    // character.
    seg->SetCaption("1234");
    seg->SetCaption("5678");
    form->PaintPending();
    EXPECT_EQ(seg->GetCacheBuilds(), before);
    seg->SetBounds(0, 0, 300, 90);
    form->PaintPending();
    EXPECT_EQ(seg->GetCacheBuilds(), before + 1);
    seg->SetColorBackGnd(clNavy);
    form->PaintPending();
    EXPECT_EQ(seg->GetCacheBuilds(), before + 2);
    EXPECT_EQ(seg->Strip().GetWidth(), TSevenSeg::kCells * seg->CellWidth());
}

TEST_F(SevenSegFixture, FrameFollowsStyleAndScheme)
{
    // fsLowered: the outer top-left ring in the shadow colour.
    EXPECT_EQ(Pixel(0, 0), 0x808080u);
    // The outer bottom-right pixel is white; with fsNone the corner shows the background instead.
    EXPECT_EQ(Pixel(215, 75), 0xFFFFFFu);
    seg->SetFrameStyle(PYX_pyxbase::fsNone);
    EXPECT_EQ(Pixel(0, 0), 0x333333u);
}

} // namespace
