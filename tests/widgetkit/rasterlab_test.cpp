// Raster label: the built-in glyph table, text widths, dot painting, the dot
// grid and frames at probes, auto size and centre, rasterised fonts, unsafe
// matrices, and scrolling on the virtual clock.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/TestHooks.h"
#include "widgetkit/PYX_RasterLab.h"

using namespace PYX_RasterLab;
using namespace vcl;

namespace {

bool Printable(int code)
{
    // True for codes that have a visible glyph: above the blank, excluding delete 127, the
    // no-break space 160, the soft hyphen 0xAD and any code that Cp1252Undefined reports.
    return code > 32 && code != 127 && code != 160 && code != 0xAD && !Cp1252Undefined(static_cast<unsigned char>(code));
}

TEST(RasterGlyphs, TheSpelledOutGlyphsExactly)
{
    // Each row is a bit mask with bit 0 as the leftmost column. first and last give the column
    // span that proportional layout uses. The blank and code 127 have empty rows but still span
    // all seven columns.
    struct Case {
        int code, first, last;
        std::vector<uint32_t> rows;
    } cases[] = {
        {33, 3, 3, {0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x00, 0x08, 0x00, 0x00}},
        {48, 1, 5, {0x00, 0x1C, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x1C, 0x00, 0x00}},
        {65, 0, 6, {0x00, 0x08, 0x08, 0x14, 0x14, 0x22, 0x3E, 0x22, 0x22, 0x77, 0x00, 0x00}},
        {103, 0, 6, {0x00, 0x00, 0x00, 0x00, 0x7E, 0x21, 0x21, 0x21, 0x3E, 0x20, 0x20, 0x1E}},
        {127, 0, 6, std::vector<uint32_t>(12, 0)},
        {128, 0, 5, {0x00, 0x1C, 0x22, 0x02, 0x1F, 0x02, 0x1F, 0x02, 0x22, 0x1C, 0x00, 0x00}},
        {32, 0, 6, std::vector<uint32_t>(12, 0)},
    };
    const TRDCharMatrix m = BuiltinCharMatrix();
    // The built-in cell is 7 columns by 12 rows, while Bits holds 32 rows per code; the next test
    // requires the extra rows to be zero.
    EXPECT_EQ(m.CharWidth, 7);
    EXPECT_EQ(m.CharHeight, 12);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(m.FirstColumn[c.code], c.first);
        EXPECT_EQ(m.LastColumn[c.code], c.last);
        for (int r = 0; r < 12; ++r) EXPECT_EQ(m.Bits[c.code][r], c.rows[r]) << "row " << r;
    }
}

// Every printable code has dots, within its columns and the 7 x 12 cell, and
// no two printable codes share a glyph (an accent that went missing would).
TEST(RasterGlyphs, EveryCodeReadableAndDistinct)
{
    const TRDCharMatrix m = BuiltinCharMatrix();
    std::set<std::vector<uint32_t>> seen;
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const int first = m.FirstColumn[code], last = m.LastColumn[code];
        ASSERT_LE(first, last);
        ASSERT_LE(last, 6);
        uint32_t used = 0;
        // All 32 stored rows are ORed into used, and rows 12 and above must be zero, so used
        // reflects only the visible cell.
        for (int r = 0; r < 32; ++r) {
            used |= m.Bits[code][r];
            if (r >= 12) {
                EXPECT_EQ(m.Bits[code][r], 0u);
            }
        }
        if (!Printable(code)) {
            // The soft hyphen is non-printable but may carry dots; every other non-printable code
            // must be blank.
            if (code != 0xAD) {
                EXPECT_EQ(used, 0u);
            }
            continue;
        }
        ASSERT_NE(used, 0u) << "empty glyph";
        // (1u << first) - 1 masks the columns left of first; for example, with first = 3 the mask
        // is 0b111.
        EXPECT_EQ(used & ((1u << first) - 1), 0u) << "dots left of the first column";
        // Shifting right by last + 1 leaves only the columns to the right of last, so for '!'
        // (last 3) any dot in column 4 or higher fails.
        EXPECT_EQ(used >> (last + 1), 0u) << "dots right of the last column";
        std::vector<uint32_t> rows(m.Bits[code].begin(), m.Bits[code].begin() + 12);
        // The set is keyed by the 12 visible rows, so a repeated glyph is reported at the later of
        // the two codes.
        EXPECT_TRUE(seen.insert(rows).second) << "same glyph as an earlier code";
    }
    // Control codes and the blank-like codes advance like the blank.
    for (int code : {0, 9, 31, 160})
        EXPECT_EQ(CalcTextBitLength(m, std::string(1, char(code)), 3, 1, true), CalcTextBitLength(m, " ", 3, 1, true));
}

TEST(RasterGlyphs, TextWidths)
{
    const TRDCharMatrix m = BuiltinCharMatrix();
    // An empty text has width 0.
    EXPECT_EQ(CalcTextBitLength(m, "", 3, 1, true), 0);
    // Proportional: (last - first + 2) x pitch per character; '!' is 1 column.
    EXPECT_EQ(CalcTextBitLength(m, "!", 3, 1, true), 2 * 4);
    // 'A' spans columns 0-6 (8 units), '!' spans 3-3 (2 units) and '0' spans 1-5 (6 units); at dot
    // size 3 and spacing 1 the pitch is 4.
    EXPECT_EQ(CalcTextBitLength(m, "A!0", 3, 1, true), (8 + 2 + 6) * 4);
    // Fixed: (CharWidth + 1) x pitch.
    EXPECT_EQ(CalcTextBitLength(m, "A!0", 2, 0, false), 3 * 8 * 2);
}

struct RasterFixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    TRasterLab* lab = nullptr;
    std::vector<std::string> log;
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 500, 200);
        lab = new TRasterLab(form.get());
        lab->SetName("Lab");
        lab->SetParent(form.get());
        lab->SetBounds(10, 10, 400, 68);
        // Each loop restart is logged, so the scrolling tests can count passes.
        lab->OnScrollLoopRestart = [this](TObject*) { log.push_back("restart"); };
        // Application is shared by all tests, so messages left over from earlier tests are cleared
        // here.
        Application->ClearExceptionMessages();
    }
    void TearDown() override
    {
        form.reset();
        // Timer refusal and the exception hook are process-wide. TearDown still runs after a
        // failed test, so they are always reset here.
        test::SetTimerRefusal(false);
        Application->OnException = nullptr;
        Application->ClearExceptionMessages();
    }
    TColor Px(int x, int y)
    {
        form->PaintPending();
        // The control sits at (10, 10) on the form, so its coordinates are shifted by its Left and
        // Top. The top byte is dropped so results compare as plain 24-bit values.
        return form->BackBuffer().ScanLine(lab->GetTop() + y)[lab->GetLeft() + x] & 0xFFFFFF;
    }
};

TEST_F(RasterFixture, Defaults)
{
    EXPECT_EQ(lab->GetWidth(), 400);
    EXPECT_EQ(lab->GetHeight(), 68);
    EXPECT_EQ(lab->GetText(), "Text");
    EXPECT_EQ(lab->GetDotSize(), 3);
    EXPECT_EQ(lab->GetDotSpacing(), 1);
    // PosX 1 is the left edge of the first dot column; the painting tests use it as the origin.
    EXPECT_EQ(lab->GetPosX(), 1);
    EXPECT_EQ(lab->GetCharBlockMode(), rdbmOn);
    EXPECT_EQ(lab->GetColorDotOn(), 0x00FF00u);
    EXPECT_EQ(lab->GetColorDotOff(), 0x404040u);
    EXPECT_EQ(lab->GetScrollInterval(), 100);
    EXPECT_TRUE(lab->GetScrollLoop());
    EXPECT_EQ(lab->Font().GetName(), "default");
    EXPECT_EQ(lab->CharMatrix().CharHeight, 12);
}

TEST_F(RasterFixture, SetterClamps)
{
    // Dot size stays within 1..32, spacing within 0..3, and the interval is at least 10. For the
    // increment, zero becomes 1, -4 becomes 4, and the value is capped at 65535, which is where
    // INT_MIN ends up.
    struct Case {
        void (*set)(TRasterLab&, int32_t);
        int32_t (*get)(const TRasterLab&);
        int32_t in, want;
    } cases[] = {
        {[](TRasterLab& l, int32_t v) { l.SetDotSize(v); }, [](const TRasterLab& l) { return l.GetDotSize(); }, 0, 1},
        {[](TRasterLab& l, int32_t v) { l.SetDotSize(v); }, [](const TRasterLab& l) { return l.GetDotSize(); }, 40, 32},
        {[](TRasterLab& l, int32_t v) { l.SetDotSpacing(v); }, [](const TRasterLab& l) { return l.GetDotSpacing(); }, 5,
         3},
        {[](TRasterLab& l, int32_t v) { l.SetDotSpacing(v); }, [](const TRasterLab& l) { return l.GetDotSpacing(); },
         -1, 0},
        {[](TRasterLab& l, int32_t v) { l.SetScrollInterval(v); },
         [](const TRasterLab& l) { return l.GetScrollInterval(); }, 5, 10},
        {[](TRasterLab& l, int32_t v) { l.SetScrollIncrement(v); },
         [](const TRasterLab& l) { return l.GetScrollIncrement(); }, 0, 1},
        {[](TRasterLab& l, int32_t v) { l.SetScrollIncrement(v); },
         [](const TRasterLab& l) { return l.GetScrollIncrement(); }, -4, 4},
        {[](TRasterLab& l, int32_t v) { l.SetScrollIncrement(v); },
         [](const TRasterLab& l) { return l.GetScrollIncrement(); }, INT_MIN, 65535},
    };
    for (const auto& c : cases) {
        c.set(*lab, c.in);
        EXPECT_EQ(c.get(*lab), c.want) << c.in;
    }
}

// 'A' painted at dot size 1 (single pixels on pitch 2) and 3 (3 x 3 squares
// on pitch 4) matches its rows dot for dot.
TEST(RasterPaint, PaintCharPixelExact)
{
    const TRDCharMatrix m = BuiltinCharMatrix();
    for (int ds : {1, 3}) {
        SCOPED_TRACE(ds);
        TBitmap bmp(80, 80);
        bmp.Canvas().Brush().SetColor(clBlack);
        bmp.Canvas().FillRect({0, 0, 80, 80});
        // The pitch p is the dot size plus the spacing of 1 passed to PaintChar.
        const int p = ds + 1;
        // PaintChar returns 7 * p, the seven columns of 'A' at pitch p.
        EXPECT_EQ(TRasterLab::PaintChar(bmp.Canvas(), m, 5, 4, 'A', ds, 1, clLime, false), 7 * p);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x) {
                bool on = false;
                const int kx = x - 5, ky = y - 4;
                // A pixel is part of a dot when it lies within the first ds pixels of its pitch
                // cell on both axes and inside the 7 x 12 cell. For example, with ds = 3, x = 9
                // gives kx = 4, which is column 1 at offset 0. The bit for that column in that row
                // then decides between lime and black.
                if (kx >= 0 && ky >= 0 && kx % p < ds && ky % p < ds && kx / p < 7 && ky / p < 12)
                    on = (m.Bits['A'][ky / p] >> (kx / p)) & 1;
                // ASSERT stops at the first wrong pixel instead of reporting thousands of
                // failures.
                ASSERT_EQ(bmp.ScanLine(y)[x] & 0xFFFFFF, on ? 0x00FF00u : 0u) << x << "," << y;
            }
    }
}

// The frame lines per style at the corners and edges, and the field inside.
TEST_F(RasterFixture, FramesAtProbes)
{
    // With no text and blocks off, only the frame and the background remain to probe.
    lab->SetText("");
    lab->SetCharBlockMode(rdbmOff);
    lab->SetColorLabBakG(clNavy);
    const int W = 400, H = 68;
    // D, S and L are the dark, shadow and light frame colours; F is clNavy as read back from the
    // buffer.
    const TColor D = 0, S = 0x808080, L = 0xFFFFFF, F = 0x800000;
    struct Probe {
        int x, y;
        TColor c;
    };
    struct Case {
        PYX_pyxbase::TFrameStyle style;
        std::vector<Probe> probes;
    } cases[] = {
        {PYX_pyxbase::fsNone, {{0, 0, F}, {W - 1, H - 1, F}}},
        {PYX_pyxbase::fsSimple, {{0, 0, S}, {W - 1, H - 1, S}, {W - 1, 0, S}, {1, 1, F}}},
        {PYX_pyxbase::fsLowered,
         {{0, 0, S}, {1, 1, D}, {1, H - 3, D}, {W - 2, 1, S}, {W - 1, H - 1, L}, {2, H - 1, L}, {W - 1, 0, L},
          {0, H - 2, S}, {1, H - 1, 0xFFFFFF}, {W - 1, 0, 0xFFFFFF}, {5, 5, F}}},
        {PYX_pyxbase::fsRaised, {{0, 0, S}, {1, 1, L}, {W - 1, H - 1, D}, {0, H - 1, D}, {5, 5, F}}},
        {PYX_pyxbase::fsEmbossed, {{0, 0, L}, {1, 1, S}, {W - 1, H - 1, S}, {W - 2, H - 2, L}, {5, 5, F}}},
        {PYX_pyxbase::fsEngraved, {{0, 0, S}, {1, 1, L}, {W - 1, H - 1, L}, {W - 2, H - 2, S}, {5, 5, F}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        lab->SetFrameStyle(c.style);
        lab->Repaint();
        for (const auto& p : c.probes) EXPECT_EQ(Px(p.x, p.y), p.c) << p.x << "," << p.y;
    }
}

TEST_F(RasterFixture, DotGrid)
{
    lab->SetText("");
    lab->SetFrameStyle(PYX_pyxbase::fsNone);
    // rdbmRaster draws every dot cell in the off colour, so the spacing lines between cells show
    // the background.
    lab->SetCharBlockMode(rdbmRaster);
    lab->SetColorLabBakG(clNavy);
    // Pitch 4 from PosX = PosY = 1: the spacing line is the pixel before each
    // cell (x = 0, 4, 8, ...), the cells show the off colour.
    EXPECT_EQ(Px(0, 5), 0x800000u);
    EXPECT_EQ(Px(1, 1), 0x404040u);
    EXPECT_EQ(Px(3, 3), 0x404040u);
    EXPECT_EQ(Px(4, 2), 0x800000u);
    EXPECT_EQ(Px(2, 4), 0x800000u);
    // Without spacing the whole field is the off colour.
    lab->SetDotSpacing(0);
    for (int x : {0, 4, 200, 399}) EXPECT_EQ(Px(x, 4), 0x404040u) << x;
}

TEST_F(RasterFixture, TextAndBlockedColumns)
{
    lab->SetFrameStyle(PYX_pyxbase::fsNone);
    lab->SetText("A!");
    // 'A' row 9 is "###.###" at PosX 1, pitch 4: dots at 1, 5, 9, 17, 21, 25.
    const int y = 1 + 9 * 4;
    for (int x : {1, 5, 9, 17, 21, 25}) EXPECT_EQ(Px(x, y), 0x00FF00u) << x;
    // x = 13 is column 3 of 'A', which is off in row 9, so it shows the off colour rather than the
    // background.
    EXPECT_EQ(Px(13, y), 0x404040u);
    // rdbmOn blanks the column after 'A' (x = 29..31) to the background; '!'
    // starts at 33.
    EXPECT_EQ(Px(29, y), 0u);
    EXPECT_EQ(Px(33, 1 + 4), 0x00FF00u);
    // The painted width is 'A' (8 units) plus '!' (2 units) at pitch 4, plus the starting PosX of
    // 1.
    EXPECT_EQ(lab->GetPaintedWidth(), 8 * 4 + 2 * 4 + 1);
}

TEST_F(RasterFixture, AutoHeightAndCentre)
{
    struct Case {
        PYX_pyxbase::TFrameStyle style;
        int height;
    } cases[] = {{PYX_pyxbase::fsNone, 48}, {PYX_pyxbase::fsLowered, 49}, {PYX_pyxbase::fsEngraved, 50}};
    for (const auto& c : cases) {
        // AutoHeight is switched off and on again around each style change, so every case computes
        // its height from the new frame.
        lab->SetAutoHeight(false);
        lab->SetFrameStyle(c.style);
        lab->SetAutoHeight(true);
        EXPECT_EQ(lab->GetHeight(), c.height) << int(c.style);
    }
    lab->SetFrameStyle(PYX_pyxbase::fsLowered);
    lab->SetAutoCenter(true);
    // The centred PosX is half of the free width plus 2.
    EXPECT_EQ(lab->GetPosX(), (400 - lab->CalcTextBitLength("Text")) / 2 + 2);
    // A text wider than the control starts left of the edge.
    lab->SetText(std::string(40, 'W'));
    // Forty 'W's are wider than 400 pixels, so the free width and therefore PosX are negative.
    EXPECT_LT(lab->GetPosX(), 0);
    EXPECT_EQ(lab->GetPosX(), (400 - lab->CalcTextBitLength(lab->GetText())) / 2 + 2);
    lab->SetAutoCenter(false);
    EXPECT_EQ(lab->GetPosX(), 1);
}

TEST_F(RasterFixture, ScrollRightLoopsOncePerPass)
{
    lab->SetText("AB");
    lab->SetScrollIncrement(50);
    lab->SetScrollMode(rdsmRight);
    int ticks = 0;
    lab->OnScrollTimer = [&](TObject*) { ++ticks; };
    // One interval of virtual time gives one tick, which moves the text 50 pixels to the right.
    test::Advance(100);
    EXPECT_EQ(lab->GetHorzOffset(), 50);
    test::Advance(700); // 400 after 8 ticks, past the width at the 9th
    EXPECT_EQ(ticks, 8);
    EXPECT_TRUE(log.empty());
    test::Advance(100);
    // After passing the width the offset restarts at minus the painted width, so the text
    // re-enters from the left, and the restart event fires once.
    EXPECT_EQ(lab->GetHorzOffset(), -lab->GetPaintedWidth());
    EXPECT_EQ(log, std::vector<std::string>{"restart"});
    test::Advance(900); // from -(painted width) the text needs 10 ticks
    EXPECT_EQ(log.size(), 1u);
    test::Advance(100);
    EXPECT_EQ(log.size(), 2u);
    lab->SetScrollMode(rdsmOff);
    // Stopping the scroll resets the offset to 0 and releases the timer.
    EXPECT_EQ(lab->GetHorzOffset(), 0);
    EXPECT_FALSE(lab->TimerWanted());
    test::Advance(1000);
    // All 19 ticks happened in the 1900 ms before rdsmOff; the last 1000 ms add none.
    EXPECT_EQ(ticks, 19);
}

// The directions without a rule of their own mirror the right one; without
// the loop the offset stops once the text is out of view instead of growing
// until it overflows.
TEST_F(RasterFixture, OtherDirectionsAndNoLoop)
{
    struct Case {
        TRDScrollMode mode;
        bool horizontal;
    } cases[] = {{rdsmLeft, true}, {rdsmDown, false}, {rdsmUp, false}, {rdsmRight, true}};
    // Each case starts from rdsmOff, so the new loop flag and increment apply from a fresh start.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        log.clear();
        lab->SetScrollMode(rdsmOff);
        lab->SetScrollLoop(true);
        lab->SetScrollIncrement(7);
        lab->SetScrollMode(c.mode);
        // 200 ticks of 7 pixels move the text 1400 pixels in all, more than the 400 x 68 control,
        // so at least two restarts are expected.
        test::Advance(100 * 200);
        EXPECT_GE(log.size(), 2u);
        const int off = c.horizontal ? lab->GetHorzOffset() : lab->GetVertOffset();
        // With looping the offset stays inside a band around the control instead of growing.
        EXPECT_GT(off, -500);
        EXPECT_LT(off, 500);

        lab->SetScrollMode(rdsmOff);
        lab->SetScrollLoop(false);
        lab->SetScrollIncrement(65535);
        lab->SetScrollMode(c.mode);
        log.clear();
        // Without looping, 100 ticks at 65535 pixels would add up to 6553500; an offset under 1000
        // shows that movement stops once the text is out of view.
        test::Advance(100 * 100);
        EXPECT_TRUE(log.empty());
        const int far = c.horizontal ? lab->GetHorzOffset() : lab->GetVertOffset();
        EXPECT_LT(std::abs(far), 1000) << far;
    }
}

TEST_F(RasterFixture, TimerRefusedKeepsTheSettings)
{
    // The hook makes the next timer request fail, so switching scrolling on throws; the message
    // carries the name "Lab" set in SetUp.
    test::SetTimerRefusal(true);
    try {
        lab->SetScrollMode(rdsmLeft);
        FAIL() << "no exception";
    } catch (const EPYXRasterLabError& e) {
        EXPECT_STREQ(e.what(), "Component \"Lab\": no timer available");
    }
    // The mode is kept even though no timer could be started.
    EXPECT_EQ(lab->GetScrollMode(), rdsmLeft);
}

TEST_F(RasterFixture, HandlerExceptionGoesToTheHookAndTicksGoOn)
{
    int ticks = 0;
    std::vector<std::string> caught;
    // The hook rethrows each captured exception to read its message.
    Application->OnException = [&](TObject*, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            caught.push_back(x.what());
        }
    };
    lab->OnScrollTimer = [&](TObject*) {
        ++ticks;
        throw std::runtime_error("boom");
    };
    lab->SetScrollMode(rdsmRight);
    test::Advance(300);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(caught, (std::vector<std::string>{"boom", "boom", "boom"}));
    // Although every handler call throws, each tick still moves the offset by 1, giving 3 after
    // three ticks.
    EXPECT_EQ(lab->GetHorzOffset(), 3);
}

TEST_F(RasterFixture, DesigningNeverMoves)
{
    lab->SetDesigning(true);
    lab->SetScrollMode(rdsmRight);
    // In design mode scrolling requests no timer, so virtual time leaves the offset at 0.
    EXPECT_FALSE(lab->TimerWanted());
    test::Advance(1000);
    EXPECT_EQ(lab->GetHorzOffset(), 0);
}

// A rasterised font: sizes from the font, a blank half a cell wide, glyphs
// drawn even when the font is white, and empty glyphs never negative.
TEST_F(RasterFixture, RasterisedFont)
{
    SetForceFixedFont(true);
    lab->Font().SetColor(clWhite);
    // A named font makes CharMatrix come from that font instead of the built-in table.
    lab->Font().SetName("Liberation Sans");
    const TRDCharMatrix& m = lab->CharMatrix();
    EXPECT_GT(m.CharHeight, 6);
    EXPECT_LE(m.CharHeight, 14);
    EXPECT_GT(m.CharWidth, 3);
    EXPECT_LE(m.CharWidth, 7);
    EXPECT_EQ(m.FirstColumn[32], 0);
    // The blank spans columns 0 to CharWidth / 2.
    EXPECT_EQ(m.LastColumn[32], m.CharWidth / 2);
    uint32_t dotsOfA = 0;
    for (uint32_t r : m.Bits['A']) dotsOfA |= r;
    EXPECT_NE(dotsOfA, 0u);
    // Codes with no glyph (NUL, the unassigned 0x81, the no-break space, delete) still get a valid
    // span and a positive width.
    for (int code : {0, 0x81, 160, 127}) {
        SCOPED_TRACE(code);
        EXPECT_LE(m.FirstColumn[code], m.LastColumn[code]);
        EXPECT_GT(lab->CalcTextBitLength(std::string(1, char(code))), 0);
    }
    // "DEFAULT" brings back the built-in table, so the name is matched without regard to case.
    lab->Font().SetName("DEFAULT");
    EXPECT_EQ(lab->CharMatrix().CharHeight, 12);
    EXPECT_EQ(lab->CharMatrix().Bits['A'][9], 0x77u);
    SetForceFixedFont(false);
}

// A matrix with sizes and columns out of range is made safe when installed.
TEST_F(RasterFixture, UnsafeMatrixIsClamped)
{
    TRDCharMatrix m = BuiltinCharMatrix();
    m.CharHeight = 100;
    m.CharWidth = -5;
    m.FirstColumn['B'] = 200;
    m.LastColumn['B'] = 250;
    m.FirstColumn['C'] = 6;
    m.LastColumn['C'] = 2;
    // Every bit is set in each of the 32 rows of 'D', far beyond the cell width.
    for (auto& r : m.Bits['D']) r = 0xFFFFFFFFu;
    lab->SetCharMatrix(m);
    const TRDCharMatrix& s = lab->CharMatrix();
    // The height is capped at 32, the row count of Bits, and the negative width is raised to 0.
    EXPECT_EQ(s.CharHeight, 32);
    EXPECT_EQ(s.CharWidth, 0);
    // Columns beyond the 32-bit row are pulled back to 31, and a reversed span (6 > 2) takes the
    // blank's span.
    EXPECT_EQ(s.FirstColumn['B'], 31);
    EXPECT_EQ(s.LastColumn['B'], 31);
    EXPECT_EQ(s.FirstColumn['C'], s.FirstColumn[' ']);
    EXPECT_EQ(s.LastColumn['C'], s.LastColumn[' ']);
    // The matrix is painted in both the fixed and the proportional layout; both must finish and
    // give a width that is not negative.
    lab->SetText("BCD");
    lab->SetProportional(false);
    lab->SetDotSize(1);
    lab->Repaint();
    lab->SetProportional(true);
    lab->Repaint();
    EXPECT_GE(lab->CalcTextBitLength("BCD"), 0);
}

TEST_F(RasterFixture, AssignCopiesTheLook)
{
    auto* other = new TRasterLab(form.get());
    other->SetText("Other");
    other->SetFrameStyle(PYX_pyxbase::fsRaised);
    other->SetColorDotOn(clRed);
    other->SetColorScheme(PYX_pyxbase::csSystem);
    other->SetDotSize(5);
    lab->Assign(other);
    EXPECT_EQ(lab->GetText(), "Other");
    EXPECT_EQ(lab->GetFrameStyle(), PYX_pyxbase::fsRaised);
    EXPECT_EQ(lab->GetColorDotOn(), clRed);
    EXPECT_EQ(lab->GetColorScheme(), PYX_pyxbase::csSystem);
    // The dot size is not copied and stays at its default of 3.
    EXPECT_EQ(lab->GetDotSize(), 3);
}

} // namespace
