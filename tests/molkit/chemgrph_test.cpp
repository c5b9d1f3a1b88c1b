// Structure diagrams: the fit, bond geometry and labels as numbers, label
// placement, pixels at probes, picking, the ring and chain near a point and
// the layout optimiser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "molkit/PYX_ChemGrph.h"
#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/TestHooks.h"

using namespace PYX_ChemGrph;
using namespace PYX_cstruct;

namespace {

struct AtomSpec {
    int z;
    float x, y;
    int charge = 0;
};
struct BondSpec {
    int a, b, type;
};

void Build(TCTab& t, const std::vector<AtomSpec>& atoms, const std::vector<BondSpec>& bonds)
{
    t.Clear();
    for (const AtomSpec& s : atoms) {
        CTElem r;
        r.AtNum = uint8_t(s.z);
        r.Charge = int8_t(s.charge);
        r.Coords = {s.x, s.y, 0};
        ASSERT_TRUE(t.AddAtom(r));
    }
    for (const BondSpec& b : bonds) ASSERT_TRUE(t.MakeConnection(b.a, b.b, b.type));
}

// A ring of n atoms of element z around (cx, cy), all single bonds.
void Ring(TCTab& t, int n, float cx, float cy, float r)
{
    std::vector<AtomSpec> a;
    std::vector<BondSpec> b;
    for (int i = 0; i < n; ++i) {
        const double ang = 2 * 3.14159265358979 * i / n;
        a.push_back({6, float(cx + r * std::cos(ang)), float(cy + r * std::sin(ang))});
        b.push_back({i + 1, (i + 1) % n + 1, 1});
    }
    Build(t, a, b);
}

// The built-in font with block glyphs (7 x 14 cells, blocks x 0..5, y 1..10)
// and monochrome text, so that positions and pixels do not depend on the
// installed fonts.
struct ChemGraphTest : ::testing::Test {
    std::unique_ptr<TChemGraph> g = std::make_unique<TChemGraph>(nullptr);
    void SetUp() override
    {
        vcl::SetForceFixedFont(true);
        vcl::SetFixedFontBlockGlyphs(true);
        vcl::SetForceMonochromeText(true);
        g->SetColorBkg(vcl::clWhite);
    }
    void TearDown() override
    {
        g.reset();
        vcl::SetForceMonochromeText(false);
        vcl::SetFixedFontBlockGlyphs(false);
        vcl::SetForceFixedFont(false);
    }
    vcl::TBitmap Render()
    {
        vcl::TBitmap pic;
        g->RenderTo(pic);
        return pic;
    }
};

int CountColour(const vcl::TBitmap& b, vcl::TColor c, vcl::TRect r)
{
    int n = 0;
    vcl::TBitmap& m = const_cast<vcl::TBitmap&>(b);
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) n += m.Canvas().GetPixel(x, y) == c ? 1 : 0;
    return n;
}

} // namespace

// --- The fit --------------------------------------------------------------------------------

TEST_F(ChemGraphTest, FitScaleOffsetsAndFontFollowTheControl)
{
    struct Case {
        const char* what;
        std::vector<AtomSpec> atoms;
        int maxBond;
        double scale, xoff, yoff;
        int font;
    };
    const std::vector<Case> cases = {
        // 300 x 200: sx = 284 / 100, a zero height gives sy = 184; font
        // round(100 / 5 x 2.84) + 4 = 61 is kept to 20.
        {"horizontal, no limit", {{6, 0, 0}, {6, 100, 0}}, 0, 2.84, 150 - 2.84 * 50, 100, 20},
        // The limit: the mean bond (100) drawn 30 long.
        {"bond limit 30", {{6, 0, 0}, {6, 100, 0}}, 30, 0.3, 150 - 15, 100, 10},
        // All atoms on one vertical line: sx = W - 16 itself, the height decides.
        {"vertical", {{6, 50, 0}, {6, 50, 92}}, 0, 2.0, 150 - 100, 100 - 92, 20},
        // Negative coordinates are measured from the first atom.
        {"negative", {{6, -300, -200}, {6, -200, -200}}, 0, 2.84, 150 + 2.84 * 250, 100 + 2.84 * 200, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BondSpec> bonds = {{1, 2, 1}};
        Build(g->Structure(), c.atoms, bonds);
        g->SetMaxBondLeng(c.maxBond);
        Render();
        EXPECT_NEAR(g->GetDrawScale(), c.scale, 1e-9);
        EXPECT_NEAR(g->GetDrawXOff(), c.xoff, 1e-6);
        EXPECT_NEAR(g->GetDrawYOff(), c.yoff, 1e-6);
        EXPECT_EQ(g->GetLastLayout().FontSize, c.font);
    }
}

TEST_F(ChemGraphTest, TooSmallControlDrawsNothingAndTheMouseFindsNoAtom)
{
    Build(g->Structure(), {{8, 0, 0}, {6, 100, 0}}, {{1, 2, 1}});
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    g->SetParent(&form);
    g->SetBounds(10, 10, 16, 60);
    int atom = -1;
    g->OnMoveOverStruct = [&](vcl::TObject*, int a, double, vcl::TShiftState, double, double) { atom = a; };
    vcl::Application->ProcessMessages();
    EXPECT_EQ(g->GetDrawScale(), 0.0);
    vcl::test::MouseMove(*g, 5, 5);
    EXPECT_EQ(atom, 0);
    EXPECT_EQ(g->AtomAt(5, 5), 0);
    g->SetParent(nullptr);
}

TEST_F(ChemGraphTest, CoordinatesThatCannotBeFittedDrawNothing)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    for (float v : {inf, nan}) {
        Build(g->Structure(), {{6, 0, 0}, {6, v, -v}}, {{1, 2, 1}});
        Render();
        EXPECT_EQ(g->GetDrawScale(), 0.0) << v;
    }
    // Huge but finite: drawn small, inside the control.
    Build(g->Structure(), {{6, -3e38f, 0}, {6, 3e38f, 1e38f}}, {{1, 2, 1}});
    Render();
    EXPECT_GT(g->GetDrawScale(), 0.0);
    for (const vcl::TPoint& p : g->GetLastLayout().Atoms) {
        EXPECT_GE(p.X, 8);
        EXPECT_LE(p.X, 292);
    }
}

// --- Bond geometry and labels as numbers -----------------------------------------------------

TEST_F(ChemGraphTest, BondsStopAtTheBordersOfTheLabelBoxes)
{
    // O at (50, 50) with one bond: label "OH", u = 14 div 2 + 1 = 8, box
    // half-width 2 x 8, half-height 8.
    struct Case {
        float cx, cy;       // the carbon, O at (0, 0), scale 1, offsets 50
        vcl::TPoint p1, p2; // expected line
    };
    const std::vector<Case> cases = {
        {100, 0, {66, 50}, {150, 50}},   // horizontal: 2u across
        {0, 100, {50, 58}, {50, 150}},   // vertical: u down
        {-100, 0, {34, 50}, {-50, 50}},  // leftwards
        {60, 80, {56, 58}, {110, 130}},  // steep: u vertically, x on the line (8 x 60 / 80 = 6)
        {80, 20, {66, 54}, {130, 70}},   // flat: 2u horizontally, y on the line (16 x 20 / 80 = 4)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cx) + "," + std::to_string(c.cy));
        Build(g->Structure(), {{8, 0, 0}, {6, c.cx, c.cy}}, {{1, 2, 1}});
        vcl::TBitmap canvasOwner(10, 10);
        const TDiagramLayout L = g->MakeLayout(dmHeteroOnly, 1.0, 50, 50, 14, canvasOwner.Canvas());
        ASSERT_EQ(L.Bonds.size(), 1u);
        ASSERT_EQ(L.Labels.size(), 1u);
        EXPECT_EQ(L.Labels[0].Text, "OH");
        EXPECT_EQ(L.Labels[0].HalfWidth, 16);
        EXPECT_EQ(L.Labels[0].HalfHeight, 8);
        EXPECT_EQ(L.Bonds[0].P1, c.p1);
        EXPECT_EQ(L.Bonds[0].P2, c.p2);
    }
}

TEST_F(ChemGraphTest, NumbersModePullsBackByOneOrTwoCharacters)
{
    std::vector<AtomSpec> atoms;
    std::vector<BondSpec> bonds;
    for (int i = 0; i < 11; ++i) atoms.push_back({6, float(100 * i), 0});
    for (int i = 1; i < 11; ++i) bonds.push_back({i, i + 1, 1});
    Build(g->Structure(), atoms, bonds);
    vcl::TBitmap b(10, 10);
    const TDiagramLayout L = g->MakeLayout(dmNumbers, 1.0, 0, 0, 14, b.Canvas());
    ASSERT_EQ(L.Bonds.size(), 10u);
    EXPECT_EQ(L.Bonds[0].P1.X, 8);          // atom 1: u
    EXPECT_EQ(L.Bonds[8].P1.X, 800 + 8);    // atom 9: u
    EXPECT_EQ(L.Bonds[8].P2.X, 900 - 16);   // atom 10: 2u
    EXPECT_EQ(L.Labels[9].Text, "10");
}

TEST_F(ChemGraphTest, LabelsShowHydrogensAndCharges)
{
    struct Case {
        const char* what;
        std::vector<AtomSpec> atoms;
        std::vector<BondSpec> bonds;
        const char* label; // of atom 1
    };
    const std::vector<Case> cases = {
        {"ammonium", {{7, 0, 0, 1}}, {}, "NH4+"},
        {"secondary amine", {{7, 0, 0}, {6, 1, 0}, {6, -1, 0}}, {{1, 2, 1}, {1, 3, 1}}, "NH"},
        {"hydroxyl", {{8, 0, 0}, {6, 1, 0}}, {{1, 2, 1}}, "OH"},
        {"chloride", {{17, 0, 0, -1}}, {}, "Cl-"},
        {"alkoxide", {{8, 0, 0, -1}, {6, 1, 0}}, {{1, 2, 1}}, "O-"},
        {"nitro N", {{7, 0, 0, 1}, {8, 1, 0}, {8, -1, 0, -1}, {6, 0, 1}}, {{1, 2, 2}, {1, 3, 1}, {1, 4, 1}}, "N+"},
        {"water", {{8, 0, 0}}, {}, "OH2"},
        {"hydrogen sulfide", {{16, 0, 0}}, {}, "SH2"},
        {"iron(II)", {{26, 0, 0, 2}}, {}, "Fe2+"},
        {"sulfate dianion S", {{16, 0, 0, -2}}, {}, "S2-"},
        {"deuterium", {{1, 0, 0}, {6, 1, 0}}, {{1, 2, 1}}, "D"},
        {"carbocation", {{6, 0, 0, 1}}, {}, "C+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(g->Structure(), c.atoms, c.bonds);
        if (std::string(c.what) == "deuterium") g->Structure().SetAtWeight(1, 2);
        std::string s;
        EXPECT_EQ(g->ConstructElemSymb(1, s), int(std::string(c.label).size()));
        EXPECT_EQ(s, c.label);
    }
}

TEST_F(ChemGraphTest, AromaticNitrogensCountTheirHydrogens)
{
    // Pyridine with the nitrogen as atom 1: plain, protonated, methylated.
    auto pyridine = [&](int charge, bool methyl) {
        std::vector<AtomSpec> a;
        std::vector<BondSpec> b;
        for (int i = 0; i < 6; ++i)
            a.push_back({i == 0 ? 7 : 6, float(std::cos(i * 1.0472)), float(std::sin(i * 1.0472)), i == 0 ? charge : 0});
        for (int i = 0; i < 6; ++i) b.push_back({i + 1, (i + 1) % 6 + 1, 4});
        if (methyl) {
            a.push_back({6, 2, 0});
            b.push_back({1, 7, 1});
        }
        Build(g->Structure(), a, b);
        std::string s;
        g->ConstructElemSymb(1, s);
        return s;
    };
    EXPECT_EQ(pyridine(0, false), "N");
    EXPECT_EQ(pyridine(1, false), "NH+");
    EXPECT_EQ(pyridine(1, true), "N+");
}

// --- Placement ---------------------------------------------------------------------------------

TEST_F(ChemGraphTest, CrowdedLabelsShrinkUntilTheyFitAndEveryBondStaysVisible)
{
    // Hydroxylamine-like chain of heteroatoms 20 units apart: at 14 points
    // the labels of neighbours overlap.
    Build(g->Structure(), {{8, 0, 0}, {7, 20, 0}, {8, 40, 0}, {16, 20, 20}}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}});
    vcl::TBitmap b(10, 10);
    const TDiagramLayout L = g->MakeLayout(dmHeteroOnly, 1.0, 50, 50, 14, b.Canvas());
    EXPECT_LT(L.FontSize, 14);
    EXPECT_GE(L.FontSize, MinLabelFontSize);
    EXPECT_FALSE(L.LabelsOverlap());
    EXPECT_GE(L.ShortestBond(), MinVisibleBond);
    EXPECT_EQ(L.DroppedLabels, 0);
}

TEST_F(ChemGraphTest, LabelsOfAtomsOnTopOfEachOtherAreLeftOut)
{
    Build(g->Structure(), {{8, 0, 0}, {7, 0.5f, 0}, {6, 60, 0}}, {{1, 3, 1}, {2, 3, 1}});
    vcl::TBitmap b(10, 10);
    const TDiagramLayout L = g->MakeLayout(dmHeteroOnly, 1.0, 50, 50, 14, b.Canvas());
    EXPECT_EQ(L.DroppedLabels, 1);
    EXPECT_FALSE(L.Labels[1].Shown); // the later one
    EXPECT_FALSE(L.LabelsOverlap());
    EXPECT_GE(L.ShortestBond(), MinVisibleBond);
}

TEST_F(ChemGraphTest, LabelsAtTheBorderAreFittedInsideTheControl)
{
    // Two ions far apart: their labels must not be cut by the control's edge.
    Build(g->Structure(), {{7, 0, 0, 1}, {17, 800, 0, -1}}, {});
    g->SetBounds(0, 0, 200, 100);
    Render();
    for (const TDiagramLabel& l : g->GetLastLayout().Labels) {
        EXPECT_GE(l.X - l.HalfWidth, 8) << l.Text;
        EXPECT_LE(l.X + l.HalfWidth, 200 - 8) << l.Text;
    }
}

// --- Pixels ---------------------------------------------------------------------------------

TEST_F(ChemGraphTest, DoubleTripleAndAromaticBondsAtProbes)
{
    g->SetFrameStyle(PYX_pyxbase::fsNone);
    g->SetMaxBondLeng(0);
    const vcl::TColor ink = g->GetColorStructure();
    struct Case {
        int type;
        std::vector<int> inkRows, blankRows;
    };
    // A horizontal bond through y = 100 (the control's centre row).
    const std::vector<Case> cases = {
        {1, {100}, {98, 102}},
        {2, {98, 102}, {100}},
        {3, {97, 100, 103}, {98, 102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Build(g->Structure(), {{6, 0, 0}, {6, 100, 0}}, {{1, 2, c.type}});
        const vcl::TBitmap pic = Render();
        for (int y : c.inkRows) EXPECT_EQ(CountColour(pic, ink, {100, y, 200, y + 1}), 100) << y;
        for (int y : c.blankRows) EXPECT_EQ(CountColour(pic, ink, {100, y, 200, y + 1}), 0) << y;
    }
    // Aromatic: one dashed line, gaps included.
    Build(g->Structure(), {{6, 0, 0}, {6, 100, 0}}, {{1, 2, 4}});
    const vcl::TBitmap pic = Render();
    const int n = CountColour(pic, ink, {20, 100, 280, 101});
    EXPECT_GT(n, 60);
    EXPECT_LT(n, 230);
}

TEST_F(ChemGraphTest, AtomColoursAndStylesReachTheLabels)
{
    g->SetFrameStyle(PYX_pyxbase::fsNone);
    g->SetDisplayMode(dmAllAtoms);
    Build(g->Structure(), {{8, 0, 0}, {7, 100, 0}}, {{1, 2, 1}});
    g->SetAtColor(1, vcl::clRed);
    EXPECT_EQ(g->GetAtColor(1), vcl::clRed);
    vcl::TBitmap pic = Render();
    // The oxygen's label (around x = 150 - 15 = 135) in red, the nitrogen's
    // (x = 165) in the structure colour.
    EXPECT_GT(CountColour(pic, vcl::clRed, {115, 90, 145, 110}), 10);
    EXPECT_EQ(CountColour(pic, vcl::clRed, {155, 90, 185, 110}), 0);
    // Inverse: a block in the atom's colour with the text in the background.
    g->SetVisAttrib(2, 2);
    EXPECT_EQ(g->GetVisAttrib(2), 2);
    pic = Render();
    EXPECT_GT(CountColour(pic, g->GetColorStructure(), {155, 90, 185, 110}), 60);
    // Values above 7 keep their low bits; the colour stays.
    g->SetVisAttrib(1, 9);
    EXPECT_EQ(g->GetVisAttrib(1), 1);
    EXPECT_EQ(g->GetAtColor(1), vcl::clRed);
    // A system colour is stored as what it stands for.
    g->SetAtColor(1, vcl::clBtnFace);
    EXPECT_EQ(g->GetAtColor(1), vcl::ColorToRGB(vcl::clBtnFace) & 0x03FFFFFFu);
    // Out of range: nothing.
    g->SetAtColor(3, vcl::clRed);
    EXPECT_EQ(g->GetAtColor(3), 0u);
    EXPECT_EQ(g->GetVisAttrib(0), 0);
}

TEST_F(ChemGraphTest, EmptyStructurePaintsFrameAndMessage)
{
    const vcl::TBitmap pic = Render();
    vcl::TBitmap& p = const_cast<vcl::TBitmap&>(pic);
    // Raised frame: highlight top-left, black bottom-right, shadow outline.
    EXPECT_EQ(p.Canvas().GetPixel(1, 50), vcl::clWhite);
    EXPECT_EQ(p.Canvas().GetPixel(150, 1), vcl::clWhite);
    EXPECT_EQ(p.Canvas().GetPixel(299, 50), vcl::clBlack);
    EXPECT_EQ(p.Canvas().GetPixel(150, 199), vcl::clBlack);
    EXPECT_EQ(p.Canvas().GetPixel(0, 50), vcl::TColor(0x808080));
    // "no structure loaded": 19 characters of 7 pixels centred, 2 to the right.
    const int x0 = (300 - 19 * 7) / 2 + 2, y0 = (200 - 14) / 2;
    EXPECT_EQ(p.Canvas().GetPixel(x0 + 2, y0 + 5), g->GetColorStructure());
    EXPECT_GT(CountColour(pic, g->GetColorStructure(), {x0, y0, x0 + 19 * 7, y0 + 14}), 19 * 30);
}

TEST_F(ChemGraphTest, DrawingIntoABoxKeepsTheControlsTransform)
{
    Build(g->Structure(), {{6, 0, 0}, {8, 100, 0}}, {{1, 2, 1}});
    Render();
    const double s = g->GetDrawScale(), xo = g->GetDrawXOff(), yo = g->GetDrawYOff();
    const std::size_t atoms = g->GetLastLayout().Atoms.size();
    vcl::TBitmap other(1000, 1000);
    other.Canvas().Brush().SetColor(vcl::clWhite);
    other.Canvas().FillRect({0, 0, 1000, 1000});
    g->ShowMoleculeInABox(other.Canvas(), dmAllAtoms, 500, 500, 900, 700, 0);
    EXPECT_EQ(g->GetDrawScale(), s);
    EXPECT_EQ(g->GetDrawXOff(), xo);
    EXPECT_EQ(g->GetDrawYOff(), yo);
    EXPECT_EQ(g->GetLastLayout().Atoms.size(), atoms);
    // Drawn inside the box only.
    EXPECT_GT(CountColour(other, g->GetColorStructure(), {500, 500, 900, 700}), 100);
    EXPECT_EQ(CountColour(other, g->GetColorStructure(), {0, 0, 1000, 495}), 0);
}

// --- Picking -------------------------------------------------------------------------------

TEST_F(ChemGraphTest, TheAtomUnderThePointAndNoneBetweenAtoms)
{
    g->SetMaxBondLeng(0);
    // Propane in skeleton mode with an oxygen at the end: no labels on C.
    Build(g->Structure(), {{6, 0, 0}, {6, 100, 50}, {6, 200, 0}, {8, 300, 50}},
          {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
    g->SetDisplayMode(dmHeteroOnly);
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    g->SetParent(&form);
    vcl::Application->ProcessMessages();
    const TDiagramLayout& L = g->GetLastLayout();
    ASSERT_EQ(L.Atoms.size(), 4u);
    for (int a = 1; a <= 4; ++a) {
        const vcl::TPoint p = L.Atoms[std::size_t(a - 1)];
        EXPECT_EQ(g->AtomAt(p.X, p.Y), a);
        EXPECT_EQ(g->AtomAt(p.X + 1, p.Y - 1), a);
    }
    // Midpoints of bonds and empty space: none.
    for (int a = 1; a < 4; ++a) {
        const vcl::TPoint p = L.Atoms[std::size_t(a - 1)], q = L.Atoms[std::size_t(a)];
        EXPECT_EQ(g->AtomAt((p.X + q.X) / 2, (p.Y + q.Y) / 2), 0) << a;
    }
    EXPECT_EQ(g->AtomAt(5, 295), 0);
    // The oxygen's label box picks the oxygen.
    const TDiagramLabel& o = L.Labels.back();
    EXPECT_EQ(o.Atom, 4);
    EXPECT_EQ(g->AtomAt(o.X + o.HalfWidth - 1, o.Y), 4);
    // The mouse reports the nearest atom in structure coordinates.
    int atom = -1;
    double dist = -1, rx = 0, ry = 0;
    g->OnMoveOverStruct = [&](vcl::TObject*, int a, double d, vcl::TShiftState, double x, double y) {
        atom = a;
        dist = d;
        rx = x;
        ry = y;
    };
    const vcl::TPoint p2 = L.Atoms[1];
    vcl::test::MouseMove(*g, p2.X + 3, p2.Y);
    EXPECT_EQ(atom, 2);
    // Screen points are rounded: within a pixel of the structure point.
    const double px = 1 / g->GetDrawScale();
    EXPECT_NEAR(rx, 100 + 3 * px, px);
    EXPECT_NEAR(ry, 50, px);
    EXPECT_NEAR(dist, 3 * px, px);
    g->SetParent(nullptr);
}

// --- Ring and chain near a point -----------------------------------------------------------

TEST_F(ChemGraphTest, RingNearAPointOfNaphthalene)
{
    // Two fused hexagons sharing atoms 1 and 2.
    const float h = 86.6f;
    Build(g->Structure(),
          {{6, 0, -50}, {6, 0, 50}, {6, -h, 100}, {6, -2 * h, 50}, {6, -2 * h, -50}, {6, -h, -100},
           {6, h, 100}, {6, 2 * h, 50}, {6, 2 * h, -50}, {6, h, -100}},
          {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}, {2, 7, 1}, {7, 8, 1}, {8, 9, 1},
           {9, 10, 1}, {10, 1, 1}});
    RingType r;
    g->FindRingNextToCursor(-h, 0, r); // inside the left ring
    ASSERT_EQ(r.Size, 6);
    std::vector<int> atoms(r.Atoms.begin(), r.Atoms.begin() + 6);
    std::sort(atoms.begin(), atoms.end());
    EXPECT_EQ(atoms, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    g->FindRingNextToCursor(h + 10, 0, r); // the right one, near the shared bond
    atoms.assign(r.Atoms.begin(), r.Atoms.begin() + r.Size);
    std::sort(atoms.begin(), atoms.end());
    EXPECT_EQ(atoms, (std::vector<int>{1, 2, 7, 8, 9, 10}));
    // A chain has no ring.
    Build(g->Structure(), {{6, 0, 0}, {6, 100, 0}}, {{1, 2, 1}});
    g->FindRingNextToCursor(0, 0, r);
    EXPECT_EQ(r.Size, 0);
}

TEST_F(ChemGraphTest, ChainNearAPointRunsLeftToRightAndEndsOnRings)
{
    AtListType list;
    // Propane drawn right to left: the list still runs by increasing x.
    Build(g->Structure(), {{6, 200, 0}, {6, 100, 0}, {6, 0, 0}}, {{1, 2, 1}, {2, 3, 1}});
    ASSERT_EQ(g->FindChainNexttoCursor(100, 0, list), 3);
    EXPECT_EQ((std::vector<int>{list.Atoms[0], list.Atoms[1], list.Atoms[2]}), (std::vector<int>{3, 2, 1}));
    // A ring whose atoms all have two bonds: the walk ends where it closes.
    Ring(g->Structure(), 6, 0, 0, 100);
    EXPECT_EQ(g->FindChainNexttoCursor(100, 0, list), 6);
    // A branch atom ends a walk and is included; atoms with three bonds are
    // never the start.
    Build(g->Structure(), {{6, 0, 0}, {6, 100, 0}, {6, 200, 0}, {6, 200, 100}, {6, 300, 0}},
          {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {3, 5, 1}});
    ASSERT_EQ(g->FindChainNexttoCursor(190, 0, list), 3);
    EXPECT_EQ((std::vector<int>{list.Atoms[0], list.Atoms[1], list.Atoms[2]}), (std::vector<int>{1, 2, 3}));
    g->Structure().Clear();
    EXPECT_EQ(g->FindChainNexttoCursor(0, 0, list), 0);
}

// --- The optimiser -------------------------------------------------------------------------

TEST_F(ChemGraphTest, OptimiserEndsNeverLowersItsScoreAndRepeatsWithTheSeed)
{
    auto start = [&] {
        // A crumpled chain of eight atoms.
        std::vector<AtomSpec> a;
        std::vector<BondSpec> b;
        for (int i = 0; i < 8; ++i) a.push_back({6, float(10 * i), float((i % 3) * 7)});
        for (int i = 1; i < 8; ++i) b.push_back({i, i + 1, 1});
        Build(g->Structure(), a, b);
    };
    start();
    const double before = g->LayoutScore(30);
    int changes = 0;
    g->Structure().OnChange = [&](vcl::TObject*) { ++changes; };
    vcl::SetRandSeed(1234);
    g->OptimizeMolShape(30);
    const double after = g->LayoutScore(30);
    EXPECT_GT(after, before);
    EXPECT_GT(changes, 800 * 2); // every coordinate change is announced
    std::vector<float> first;
    for (int a = 1; a <= 8; ++a) first.push_back(g->Structure().GetCoords(a, 1));
    // Same seed, same result.
    g->Structure().OnChange = nullptr;
    start();
    vcl::SetRandSeed(1234);
    g->OptimizeMolShape(30);
    for (int a = 1; a <= 8; ++a) EXPECT_EQ(g->Structure().GetCoords(a, 1), first[std::size_t(a - 1)]);
    EXPECT_EQ(g->LayoutScore(30), after);
    // Nothing to do: no atoms, or no bond length.
    g->Structure().Clear();
    g->OptimizeMolShape(30);
    start();
    g->OptimizeMolShape(0);
    EXPECT_EQ(g->LayoutScore(30), before);
}

TEST_F(ChemGraphTest, StructureChangesRepaintUnlessSuppressed)
{
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    g->SetParent(&form);
    vcl::Application->ProcessMessages();
    EXPECT_EQ(g->GetDrawScale(), 0.0); // nothing loaded
    g->SetSuppressPaint(true);
    Build(g->Structure(), {{6, 0, 0}, {6, 100, 0}}, {{1, 2, 1}});
    vcl::Application->ProcessMessages();
    EXPECT_EQ(g->GetDrawScale(), 0.0);
    g->SetSuppressPaint(false);
    vcl::Application->ProcessMessages();
    EXPECT_NEAR(g->GetDrawScale(), 0.3, 1e-12);
    g->Structure().SetCoords(2, 1, 50);
    vcl::Application->ProcessMessages();
    EXPECT_NEAR(g->GetDrawScale(), 0.6, 1e-12);
    g->SetParent(nullptr);
}
