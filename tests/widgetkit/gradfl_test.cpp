// Gradient fill: band edges and colours of every kind, flipping, the grid,
// the frame, system colours and the paint cycle.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "vcl/Forms.h"
#include "vcl/GraphicsTypes.h"
#include "widgetkit/PYX_gradfl.h"

using namespace PYX_gradfl;
using vcl::TColor;

namespace {

struct GradFillFixture : ::testing::Test {
    std::unique_ptr<vcl::TForm> form;
    TGradFill* g = nullptr;
    void SetUp() override
    {
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 300, 300);
        g = new TGradFill(form.get());
        g->SetParent(form.get());
        g->SetLeft(10);
        g->SetTop(20);
    }
    void TearDown() override
    {
        form.reset();
        vcl::SetSystemColors(vcl::DefaultSystemColors());
    }
    // A pixel of the control in its own coordinates.
    TColor Px(int x, int y)
    {
        form->PaintPending();
        return form->BackBuffer().Canvas().GetPixel(10 + x, 20 + y);
    }
    // One channel of each band along the gradient, read at the bands' first
    // pixels (horizontal kinds: down the middle column).
    std::vector<int> Channel(int n)
    {
        std::vector<int> out;
        const bool across = g->GetFillType() == gtVert || g->GetFillType() == gtMidBandVert;
        for (int k = 0; k < n; ++k) {
            const int at = g->BandEdge(k, across ? g->GetWidth() : g->GetHeight());
            out.push_back(static_cast<int>(across ? Px(at, 60) : Px(60, at)) & 0xFF);
        }
        return out;
    }
};

TEST_F(GradFillFixture, DefaultsAndClampedBandCount)
{
    EXPECT_EQ(g->GetWidth(), 121);
    EXPECT_EQ(g->GetHeight(), 121);
    EXPECT_EQ(g->GetColorFirst(), 0x000080u);
    EXPECT_EQ(g->GetColorLast(), 0x00FFFFu);
    EXPECT_EQ(g->GetNrColors(), 16);
    EXPECT_EQ(g->GetGridColor(), 0x800000u);
    for (auto [in, want] : {std::pair{0, 1}, {-7, 1}, {1, 1}, {1000, 255}, {255, 255}, {40, 40}}) {
        g->SetNrColors(in);
        EXPECT_EQ(g->GetNrColors(), want) << in;
    }
}

TEST_F(GradFillFixture, BandEdgesCoverTheHeightExactly)
{
    // 121 pixels in 16 bands: MulDiv rounds the tie 60.5 of band 8 up.
    g->SetColorFirst(vcl::clBlack);
    g->SetColorLast(vcl::clWhite);
    const int edges[] = {0, 8, 15, 23, 30, 38, 45, 53, 61, 68, 76, 83, 91, 98, 106, 113, 121};
    for (int k = 0; k <= 16; ++k) EXPECT_EQ(g->BandEdge(k, 121), edges[k]) << k;
    // Each band starts with a new colour, and ends where the next starts.
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(Px(60, edges[k]), g->BandColor(k)) << k;
        EXPECT_EQ(Px(60, edges[k + 1] - 1), g->BandColor(k)) << k;
        if (k > 0) {
            EXPECT_NE(Px(60, edges[k]), Px(60, edges[k] - 1)) << k;
        }
    }
}

TEST_F(GradFillFixture, BandColoursOfEveryKind)
{
    struct Case {
        TGradType kind;
        int n;
        TColor first, last;
        std::vector<int> red; // the red channel of each band
    } cases[] = {
        // Two bands: the second stops half way, halves rounding away from zero.
        {gtHoriz, 2, vcl::clBlack, vcl::clWhite, {0, 128}},
        {gtHoriz, 2, vcl::clWhite, vcl::clBlack, {255, 127}},
        {gtVert, 4, vcl::clBlack, vcl::clWhite, {0, 64, 128, 191}},
        // Mid band with an even count: the falling half starts at step M - 2.
        {gtMidBandHoriz, 16, vcl::clBlack, vcl::clWhite,
         {0, 32, 64, 96, 128, 159, 191, 223, 255, 191, 159, 128, 96, 64, 32, 0}},
        // An odd count is symmetric about the middle band.
        {gtMidBandVert, 15, vcl::clBlack, vcl::clWhite,
         {0, 36, 73, 109, 146, 182, 219, 255, 219, 182, 146, 109, 73, 36, 0}},
        {gtMidBandHoriz, 3, vcl::clBlack, vcl::clWhite, {0, 255, 0}},
    };
    for (const Case& c : cases) {
        g->SetFillType(c.kind);
        g->SetNrColors(c.n);
        g->SetColorFirst(c.first);
        g->SetColorLast(c.last);
        EXPECT_EQ(Channel(c.n), c.red) << int(c.kind) << " " << c.n;
        // Grey ramps: every channel alike.
        for (int k = 0; k < c.n; ++k) {
            const TColor col = g->BandColor(k);
            EXPECT_EQ(col, (col & 0xFF) * 0x010101u) << k;
        }
    }
}

TEST_F(GradFillFixture, OneBandIsTheFirstColourForEveryKind)
{
    g->SetNrColors(1);
    g->SetColorFirst(0x336699);
    g->SetColorLast(vcl::clWhite);
    for (TGradType kind : {gtHoriz, gtVert, gtMidBandHoriz, gtMidBandVert}) {
        g->SetFillType(kind);
        for (auto [x, y] : {std::pair{0, 0}, {120, 120}, {60, 60}, {0, 120}})
            EXPECT_EQ(Px(x, y), 0x336699u) << int(kind) << " " << x << "," << y;
    }
}

TEST_F(GradFillFixture, ComponentsDifferPerChannel)
{
    // Red rises, green stays, blue falls: each channel has its own step.
    g->SetNrColors(4);
    g->SetColorFirst(0xFF4000); // blue 255, green 64, red 0
    g->SetColorLast(0x0040FF);
    EXPECT_EQ(g->BandColor(0), 0xFF4000u);
    EXPECT_EQ(g->BandColor(1), 0xBF4040u);
    EXPECT_EQ(g->BandColor(3), 0x4040BFu);
    EXPECT_EQ(g->BandColor(-1), 0u);
    EXPECT_EQ(g->BandColor(4), 0u);
}

TEST_F(GradFillFixture, Flipping)
{
    g->SetColorFirst(vcl::clRed);
    g->SetColorLast(vcl::clBlue);
    g->SetColorFlipped(true);
    EXPECT_EQ(g->GetColorFirst(), vcl::clBlue);
    EXPECT_EQ(g->GetColorLast(), vcl::clRed);
    g->SetColorFlipped(false);
    EXPECT_EQ(g->GetColorFirst(), vcl::clRed);
    EXPECT_EQ(g->GetColorLast(), vcl::clBlue);
    // Set while flipped: the new colour shows first, and unflipping moves it
    // to the end.
    g->SetColorFlipped(true);
    g->SetColorFirst(vcl::clLime);
    EXPECT_EQ(Px(60, 0), vcl::clLime);
    g->SetColorFlipped(false);
    EXPECT_EQ(g->GetColorFirst(), vcl::clRed);
    EXPECT_EQ(g->GetColorLast(), vcl::clLime);
    EXPECT_EQ(Px(60, 0), vcl::clRed);
    // Writing the same flip state re-derives the pair and repaints.
    const int before = g->GetInvalidateCount();
    g->SetColorFlipped(false);
    EXPECT_GT(g->GetInvalidateCount(), before);
}

TEST_F(GradFillFixture, SystemColoursAreResolvedWhenPainted)
{
    g->SetNrColors(1);
    g->SetColorFirst(vcl::clBtnFace);
    EXPECT_EQ(Px(60, 60), vcl::ColorToRGB(vcl::clBtnFace));
    auto table = vcl::DefaultSystemColors();
    table[vcl::clBtnFace & 0xFF] = 0x123456;
    vcl::SetSystemColors(table);
    g->Invalidate();
    EXPECT_EQ(Px(60, 60), 0x123456u);
    EXPECT_EQ(g->GetColorFirst(), vcl::clBtnFace);
}

TEST_F(GradFillFixture, GridLinesOnTheBandEdgesUnderTheFrame)
{
    g->SetNrColors(4);
    g->SetColorFirst(vcl::clWhite);
    g->SetColorLast(vcl::clWhite);
    g->SetGridColor(vcl::clRed);
    // Edges of 4 bands on 121 pixels: 30, 61, 91.
    struct Case {
        TGridMode mode;
        bool rows, cols;
    } cases[] = {{gmNone, false, false}, {gmHoriz, true, false}, {gmVert, false, true}, {gmBoth, true, true}};
    for (const Case& c : cases) {
        g->SetGridMode(c.mode);
        for (int e : {30, 61, 91}) {
            EXPECT_EQ(Px(45, e) == vcl::clRed, c.rows) << int(c.mode) << " y " << e;
            EXPECT_EQ(Px(e, 45) == vcl::clRed, c.cols) << int(c.mode) << " x " << e;
            EXPECT_EQ(Px(45, e + 1), vcl::clWhite) << int(c.mode);
            EXPECT_EQ(Px(e + 1, 45), vcl::clWhite) << int(c.mode);
        }
        EXPECT_EQ(Px(45, 0), vcl::clWhite) << int(c.mode);
    }
    // The frame goes over the grid.
    g->SetGridMode(gmBoth);
    g->SetFrameStyle(PYX_pyxbase::fsSimple);
    EXPECT_EQ(Px(0, 61), vcl::clBlack);
    EXPECT_EQ(Px(61, 0), vcl::clBlack);
    EXPECT_EQ(Px(120, 61), vcl::clBlack);
    EXPECT_EQ(Px(1, 61), vcl::clRed);
}

TEST_F(GradFillFixture, SettersInvalidateAndOnPaintFollowsEveryPaint)
{
    std::vector<TColor> seen;
    g->OnPaint = [&](vcl::TObject* s) {
        ASSERT_EQ(s, g);
        // The picture is on the control when the handler draws on top.
        seen.push_back(form->BackBuffer().Canvas().GetPixel(10 + 60, 20));
        g->Canvas().SetPixel(0, 0, vcl::clFuchsia);
    };
    form->PaintPending();
    const size_t first = seen.size();
    EXPECT_GE(first, 1u);
    const int paints = g->GetPaintCount();
    g->SetColorFirst(vcl::clLime);
    EXPECT_EQ(g->GetPaintCount(), paints); // painted later, not at once
    EXPECT_EQ(Px(0, 0), vcl::clFuchsia);
    EXPECT_EQ(seen.size(), first + 1);
    EXPECT_EQ(seen.back(), vcl::clLime);
    // An unchanged value does nothing.
    const int inval = g->GetInvalidateCount();
    g->SetColorFirst(vcl::clLime);
    g->SetNrColors(16);
    g->SetFillType(gtHoriz);
    g->SetFrameStyle(PYX_pyxbase::fsNone);
    g->SetGridMode(gmNone);
    EXPECT_EQ(g->GetInvalidateCount(), inval);
}

TEST(GradFillAlone, WithoutParentOrAreaNothingBreaks)
{
    TGradFill g(nullptr);
    g.SetNrColors(3);
    g.SetColorFlipped(true);
    g.SetBounds(0, 0, 0, 0);
    g.Invalidate();
    vcl::TBitmap bmp(5, 3);
    g.SetFillType(gtVert);
    g.DrawGradient(bmp.Canvas(), 5, 3);
    EXPECT_EQ(bmp.Canvas().GetPixel(0, 0), g.BandColor(0));
    EXPECT_EQ(bmp.Canvas().GetPixel(4, 0), g.BandColor(2));
}

} // namespace
