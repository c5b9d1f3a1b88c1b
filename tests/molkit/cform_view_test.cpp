// The formula display: symbols, subscripts, isotope superscripts, deuterium,
// alignment and cropping, transparency and the height that follows the font,
// as pixels at probes with the built-in block font (cells of 7 x 14, blocks
// x 0..5, y 1..10).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "molkit/PYX_cform.h"
#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/TestHooks.h"

using namespace PYX_cform;

namespace {

constexpr vcl::TColor kInk = 0x00102030, kBkg = 0x00E0F0F8;

struct MolFormView : ::testing::Test {
    std::unique_ptr<TMolForm> f = std::make_unique<TMolForm>(nullptr);
    void SetUp() override
    {
        vcl::SetForceFixedFont(true);
        vcl::SetFixedFontBlockGlyphs(true);
        vcl::SetForceMonochromeText(true);
        f->SetParentFont(false);
        f->Font().SetSize(10); // small size 9; height 2 x 14; symbols at y 5, counts at 7 + 9
        f->SetColorTxt(kInk);
        f->SetColorBkg(kBkg);
        f->SetAlignment(vcl::taLeftJustify);
        f->SetWidth(120);
    }
    void TearDown() override
    {
        f.reset();
        vcl::SetForceMonochromeText(false);
        vcl::SetFixedFontBlockGlyphs(false);
        vcl::SetForceFixedFont(false);
    }
    // Ink at the probe (x, y) of the display's own picture.
    bool Ink(int x, int y)
    {
        vcl::TBitmap b;
        f->RenderTo(b);
        return b.Canvas().GetPixel(x, y) == kInk;
    }
};

// Rows: 3 only superscripts, 13 only symbols, 20 only subscripts. A glyph
// starting at x is probed at x + 2.
struct Probe {
    int x, y;
    bool ink;
};

void ExpectProbes(MolFormView& t, const std::vector<Probe>& probes)
{
    vcl::TBitmap b;
    t.f->RenderTo(b);
    for (const Probe& p : probes)
        EXPECT_EQ(b.Canvas().GetPixel(p.x, p.y) == kInk, p.ink) << "probe " << p.x << "," << p.y;
}

} // namespace

TEST_F(MolFormView, WaterShowsSymbolsAndASubscript)
{
    EXPECT_EQ(f->GetMolFormula(), "1H2 16O ");
    ExpectProbes(*this, {{3, 13, true},    // H
                         {10, 20, true},   // subscript 2
                         {10, 13, false},  // not on the symbol row
                         {17, 13, true},   // O
                         {17, 20, false},  // no count for O
                         {3, 3, false},    // no mass numbers
                         {24, 13, false}});
    EXPECT_EQ(f->FormulaWidth(), 22);
    EXPECT_EQ(f->GetHeight(), 28);
}

TEST_F(MolFormView, MassNumbersByIsotopeVisibility)
{
    f->SetMolFormula("13C 1H4");
    struct Case {
        TIsotVisib vis;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        // "13" C H "4"
        {ivSpecial, {{3, 3, true}, {10, 3, true}, {17, 13, true}, {24, 13, true}, {24, 3, false}, {31, 20, true}}},
        // "13" C "1" H "4"
        {ivAlways, {{3, 3, true}, {17, 13, true}, {24, 3, true}, {31, 13, true}, {38, 20, true}}},
        // C H "4"
        {ivNone, {{3, 3, false}, {3, 13, true}, {10, 13, true}, {17, 20, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.vis));
        f->SetIsotopeVis(c.vis);
        ExpectProbes(*this, c.probes);
    }
}

TEST_F(MolFormView, DeuteriumIsDWithoutAMassNumber)
{
    f->SetMolFormula("D2O");
    for (TIsotVisib v : {ivNone, ivSpecial, ivAlways}) {
        f->SetIsotopeVis(v);
        // D "2" first (ivAlways then gives O its 16).
        ExpectProbes(*this, {{3, 3, false}, {3, 13, true}, {10, 20, true}, {10, 3, false}});
    }
    f->SetUseDeuterium(false);
    f->SetIsotopeVis(ivSpecial);
    // "2" H "2" O
    ExpectProbes(*this, {{3, 3, true}, {3, 13, false}, {10, 13, true}, {17, 20, true}, {24, 13, true}});
    f->SetIsotopeVis(ivNone);
    ExpectProbes(*this, {{3, 3, false}, {3, 13, true}});
}

TEST_F(MolFormView, CountsOfZeroAreSkippedAndOneIsNotWritten)
{
    f->SetMolFormula("C1O2");
    // C O "2": no subscript after C.
    ExpectProbes(*this, {{3, 13, true}, {10, 13, true}, {10, 20, false}, {17, 20, true}});
    f->Formula().SetAtCnt(1, 0);
    ExpectProbes(*this, {{3, 13, true}, {10, 20, true}, {17, 13, false}});
}

TEST_F(MolFormView, ShowAsTextWritesTheTextAsGiven)
{
    f->SetMolFormula("c6h6");
    f->SetShowAsText(true);
    EXPECT_EQ(f->FormulaWidth(), 1 + 4 * 7);
    // Every character on the symbol row, nothing below it.
    ExpectProbes(*this, {{3, 13, true}, {10, 13, true}, {17, 13, true}, {24, 13, true}, {10, 20, false}});
}

TEST_F(MolFormView, AlignmentCutsTheEndTheStartOrBothEnds)
{
    // C "6" H "12" O "6" in the strip: C 1, 6 8, H 15, 12 22..35, O 36, 6 43;
    // end 50. The display is 30 wide.
    f->SetMolFormula("C6H12O6");
    f->SetWidth(30);
    struct Case {
        vcl::TAlignment a;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        // Left: as in the strip, the end cut.
        {vcl::taLeftJustify, {{3, 13, true}, {17, 13, true}, {24, 20, true}}},
        // Right: the strip from x = 20 at 0: "12" at 2, O at 16, 6 at 23.
        {vcl::taRightJustify, {{4, 20, true}, {4, 13, false}, {18, 13, true}, {25, 20, true}}},
        // Centred: the strip from x = 10 at 0: 6 sub at -2..3, H at 5, 12 at 12.
        {vcl::taCenter, {{1, 20, true}, {7, 13, true}, {14, 20, true}, {28, 13, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.a));
        f->SetAlignment(c.a);
        ExpectProbes(*this, c.probes);
    }
    // A formula narrower than the display: right-justified it ends at the
    // right edge, centred it sits in the middle.
    f->SetMolFormula("H2O"); // 21 wide from 1
    f->SetWidth(61);
    f->SetAlignment(vcl::taRightJustify);
    ExpectProbes(*this, {{61 - 21 + 2, 13, true}, {3, 13, false}});
    f->SetAlignment(vcl::taCenter);
    ExpectProbes(*this, {{20 + 2, 13, true}, {3, 13, false}});
}

TEST_F(MolFormView, TransparentLetsTheParentShowAroundTheCharacters)
{
    f->SetTransparent(true);
    const vcl::TBitmap b = vcl::test::RenderToBitmap(*f);
    vcl::TBitmap& m = const_cast<vcl::TBitmap&>(b);
    EXPECT_EQ(m.Canvas().GetPixel(3, 13), kInk);
    for (vcl::TPoint p : std::vector<vcl::TPoint>{{10, 13}, {60, 5}, {100, 25}}) {
        const vcl::TColor c = m.Canvas().GetPixel(p.X, p.Y);
        EXPECT_TRUE(c == vcl::test::kCheckerA || c == vcl::test::kCheckerB) << std::hex << c;
    }
    // Opaque again: the background colour everywhere but the text.
    f->SetTransparent(false);
    const vcl::TBitmap o = vcl::test::RenderToBitmap(*f);
    EXPECT_EQ(const_cast<vcl::TBitmap&>(o).Canvas().GetPixel(60, 5), kBkg);
}

TEST(MolFormViewFont, HeightIsTwiceTheSmallM)
{
    TMolForm f(nullptr);
    f.SetParentFont(false);
    f.Font().SetName("Liberation Sans");
    f.Font().SetSize(10);
    vcl::TBitmap b;
    f.RenderTo(b);
    vcl::TBitmap probe(1, 1);
    probe.Canvas().Font().Assign(&f.Font());
    probe.Canvas().Font().SetSize(9);
    EXPECT_EQ(f.GetHeight(), 2 * probe.Canvas().TextHeight("M"));
    EXPECT_EQ(b.GetHeight(), f.GetHeight());
    // Painting on a form ends (setting the height while painting does not
    // paint again and again).
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    f.SetParent(&form);
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(form.DirtyRects().empty());
    f.SetParent(nullptr);
}
