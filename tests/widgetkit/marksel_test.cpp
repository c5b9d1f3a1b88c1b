// Mark selector: the grid of cells, hidden marks, the setters' ranges, the
// nearest mark and its ties, the highlight drawn straight on the control,
// clicks and double clicks, and the disabled palette.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Forms.h"
#include "vcl/TestHooks.h"
#include "widgetkit/PYX_marksel.h"

using namespace PYX_marksel;
using vcl::TColor;
using vcl::TPoint;

namespace {

struct MarkSelFixture : ::testing::Test {
    std::unique_ptr<vcl::TForm> form;
    TMarkSel* m = nullptr;
    std::vector<std::string> log;
    void SetUp() override
    {
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        m = new TMarkSel(form.get());
        m->SetParent(form.get());
        m->SetLeft(10);
        m->SetTop(10);
        m->OnMarkClick = [this](vcl::TObject*, int x, int y, int mark) {
            log.push_back("click " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(mark));
        };
        m->OnMarkDblClick = [this](vcl::TObject*, int x, int y, int mark) {
            log.push_back("dbl " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(mark));
        };
        form->PaintPending();
    }
    TColor Px(int x, int y)
    {
        form->PaintPending();
        return form->BackBuffer().Canvas().GetPixel(10 + x, 10 + y);
    }
    TPoint Centre(int n)
    {
        TPoint p{-1, -1};
        EXPECT_TRUE(m->MarkCentre(n, p)) << n;
        return p;
    }
};

TEST_F(MarkSelFixture, DefaultGridPlacesEveryMark)
{
    EXPECT_EQ(m->GetWidth(), 236);
    EXPECT_EQ(m->GetHeight(), 178);
    EXPECT_EQ(m->GetCellWidth(), 29);
    EXPECT_EQ(m->GetCellHeight(), 29);
    EXPECT_EQ(m->GetColorBackGnd(), 0x8000000Fu);
    EXPECT_EQ(m->GetSelected(), -1);
    for (int k = 0; k < 48; ++k) EXPECT_EQ(Centre(k), (TPoint{(k % 8) * 29 + 14, (k / 8) * 29 + 14})) << k;
    // Marks 48..51 fall in a seventh row below the control: no cell.
    TPoint p;
    for (int k = 48; k < 52; ++k) EXPECT_FALSE(m->MarkCentre(k, p)) << k;
}

TEST_F(MarkSelFixture, ClicksInTheBottomMarginPickOnlyShownMarks)
{
    // Below the last row, under the first column: mark 40 is the nearest
    // shown mark; mark 48, nearer, is not on the control.
    vcl::test::Click(*m, 14, 174);
    EXPECT_EQ(m->GetSelected(), 40);
    EXPECT_EQ(m->NearestMark(14, 1000), 40);
    EXPECT_EQ(m->NearestMark(230, 176), 47);
    // Positions anywhere in the int32 range: the nearest shown mark within
    // 10^5 pixels on both axes, mark 0 beyond.
    EXPECT_EQ(m->NearestMark(INT32_MAX, INT32_MIN), 0);
    EXPECT_EQ(m->NearestMark(INT32_MIN, INT32_MIN), 0);
    EXPECT_EQ(m->NearestMark(99'000, 14), 7);
}

TEST_F(MarkSelFixture, HiddenMarksTakeNoCell)
{
    const TPoint one = Centre(1), two = Centre(2);
    m->SetVis(1, false);
    EXPECT_FALSE(m->GetVis(1));
    EXPECT_EQ(Centre(2), one);
    EXPECT_EQ(Centre(3), two);
    // Mark 48 moves into the last cell of the grid.
    EXPECT_EQ(Centre(48), (TPoint{7 * 29 + 14, 5 * 29 + 14}));
    // Mark 0 is always shown; reads outside clamp to mark 0's flag.
    m->SetVis(0, false);
    EXPECT_TRUE(m->GetVis(0));
    EXPECT_TRUE(m->GetVis(-3));
    EXPECT_TRUE(m->GetVis(52));
    m->SetVis(52, false);
    m->HideAllMarks();
    for (int k = 1; k < 52; ++k) EXPECT_FALSE(m->GetVis(k)) << k;
    EXPECT_EQ(Centre(0), (TPoint{14, 14}));
    EXPECT_EQ(m->NearestMark(200, 150), 0);
    m->ShowAllMarks();
    EXPECT_EQ(Centre(51 - 4), (TPoint{7 * 29 + 14, 5 * 29 + 14}));
}

TEST_F(MarkSelFixture, SettersTakeOnlyTheirRangeAndRepaintAtOnce)
{
    // Lambdas rather than pointers to members: the sanitizer build of g++ 12
    // reports a wrong object type for calls through those.
    TMarkSel* s = m;
    struct Case {
        const char* what;
        std::function<void(int32_t)> set;
        std::function<int32_t()> get;
        int32_t bad1, bad2, good;
    } cases[] = {
        {"columns", [s](int32_t v) { s->SetNrOfColumns(v); }, [s] { return s->GetNrOfColumns(); }, 0, 52, 51},
        {"rows", [s](int32_t v) { s->SetNrOfRows(v); }, [s] { return s->GetNrOfRows(); }, 0, 52, 1},
        {"selected", [s](int32_t v) { s->SetSelected(v); }, [s] { return s->GetSelected(); }, -2, 52, 51},
    };
    for (const Case& c : cases) {
        const int32_t before = c.get();
        const int paints = m->GetPaintCount();
        c.set(c.bad1);
        c.set(c.bad2);
        c.set(before);
        EXPECT_EQ(c.get(), before) << c.what;
        EXPECT_EQ(m->GetPaintCount(), paints) << c.what;
        c.set(c.good);
        EXPECT_EQ(c.get(), c.good) << c.what;
        EXPECT_EQ(m->GetPaintCount(), paints + 1) << c.what;
    }
    m->SetSelected(-1);
    EXPECT_EQ(m->GetSelected(), -1);
}

TEST_F(MarkSelFixture, SelectionBoxAndPaletteColours)
{
    // Mark 9's cell: centre (43, 43); its box spans (43 + 2 - 14 + 1) ..
    // (43 + 2 + 14 + 1) as a rectangle: outline in ColorSelFG, fill ColorSelBG.
    const TColor face = vcl::ColorToRGB(vcl::clBtnFace);
    EXPECT_EQ(Px(32, 50), face);
    m->SetSelected(9);
    EXPECT_EQ(Px(32, 50), 0x800000u);
    EXPECT_EQ(Px(33, 50), 0xFFFFFFu);
    EXPECT_EQ(Px(59, 50), 0x800000u);
    EXPECT_EQ(Px(60, 50), face);
    m->SetSelected(-1);
    EXPECT_EQ(Px(32, 50), face);
    EXPECT_EQ(Px(33, 50), face);
    // The default engraved frame and the cross of mark 0 in the marks colour.
    EXPECT_EQ(Px(0, 100), 0x808080u);
    EXPECT_EQ(Px(4, 4), 0u);
    EXPECT_EQ(Px(29, 29), 0u);
    m->SetShowZeroAsCross(false);
    EXPECT_EQ(Px(4, 4), face);
}

TEST_F(MarkSelFixture, ClickBetweenTwoMarksTakesTheLowerNumber)
{
    // Cells of 30 pixels: centres of marks 0 and 1 at x 15 and 45.
    m->SetBounds(10, 10, 4 + 8 * 30, 4 + 6 * 30);
    form->PaintPending();
    ASSERT_EQ(m->GetCellWidth(), 30);
    EXPECT_EQ(m->NearestMark(30, 15), 0);
    EXPECT_EQ(m->NearestMark(31, 15), 1);
    EXPECT_EQ(m->NearestMark(15, 30), 0); // between 0 and 8
    EXPECT_EQ(m->NearestMark(30, 30), 0); // four marks at the same distance
    vcl::test::Click(*m, 30, 15);
    EXPECT_EQ(m->GetSelected(), 0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "click 30,15 0");
}

TEST_F(MarkSelFixture, ClickAndDoubleClickEvents)
{
    const TPoint c10 = Centre(10);
    vcl::test::Click(*m, c10.X, c10.Y);
    EXPECT_EQ(m->GetSelected(), 10);
    EXPECT_EQ(m->GetHiLited(), 10);
    EXPECT_EQ(log, std::vector<std::string>{"click 72,43 10"});
    log.clear();
    vcl::test::Advance(1000);
    vcl::test::DblClick(*m, 101, 43);
    EXPECT_EQ(log, (std::vector<std::string>{"click 101,43 11", "dbl 101,43 11", "click 101,43 11"}));
    EXPECT_EQ(m->GetSelected(), 11);
    // A release at (-1, -1) is no pick; other buttons neither.
    log.clear();
    vcl::test::Advance(1000);
    vcl::test::MouseDown(*m, 20, 20);
    vcl::test::MouseUp(*m, -1, -1);
    vcl::test::Click(*m, 20, 20, vcl::mbRight);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(m->GetSelected(), 11);
}

TEST_F(MarkSelFixture, HighlightFollowsTheMouseWithoutRepainting)
{
    const int paints = m->GetPaintCount();
    const TPoint c10 = Centre(10), c11 = Centre(11);
    // A probe in the highlight box away from the mark's figure.
    const auto probe = [](TPoint c) { return TPoint{c.X - 9, c.Y - 9}; };
    const TColor face = vcl::ColorToRGB(vcl::clBtnFace);
    EXPECT_EQ(Px(probe(c10).X, probe(c10).Y), face);
    vcl::test::MouseMove(*m, c10.X, c10.Y);
    EXPECT_EQ(m->GetHiLited(), 10);
    EXPECT_EQ(Px(probe(c10).X, probe(c10).Y), 0x0000FFu);
    vcl::test::MouseMove(*m, c11.X + 3, c11.Y - 2);
    EXPECT_EQ(m->GetHiLited(), 11);
    EXPECT_EQ(Px(probe(c10).X, probe(c10).Y), face);
    EXPECT_EQ(Px(probe(c11).X, probe(c11).Y), 0x0000FFu);
    EXPECT_EQ(m->GetPaintCount(), paints);
    // Leaving the selected mark restores its box.
    m->SetSelected(12);
    const TPoint c12 = Centre(12);
    vcl::test::MouseMove(*m, c12.X, c12.Y);
    EXPECT_EQ(Px(probe(c12).X, probe(c12).Y), 0x0000FFu);
    vcl::test::MouseMove(*m, c10.X, c10.Y);
    EXPECT_EQ(Px(probe(c12).X, probe(c12).Y), 0xFFFFFFu);
    EXPECT_EQ(Px(c12.X + 2 - 14 + 1, c12.Y), 0x800000u);
}

TEST_F(MarkSelFixture, DisabledPaletteIsGreyButTheHighlightKeepsItsColours)
{
    m->SetSelected(9);
    m->SetEnabled(false);
    EXPECT_EQ(Px(100, 100), 0xC0C0C0u);
    EXPECT_EQ(Px(4, 4), 0x808080u);    // the cross
    EXPECT_EQ(Px(32, 50), 0x808080u);  // selection box outline
    EXPECT_EQ(Px(33, 50), 0xDEDEDEu);  // and its fill
    m->HiLite(20);
    const TPoint c = Centre(20);
    EXPECT_EQ(Px(c.X - 9, c.Y - 9), 0x0000FFu);
}

TEST(MarkSelAlone, NoPaintBeforeAParentAndNoCentresBeforeAPaint)
{
    TMarkSel m(nullptr);
    m.SetSelected(5);
    m.SetNrOfColumns(3);
    m.SetVis(4, false);
    m.HiLite(3);
    m.ResetLastHiLite();
    EXPECT_EQ(m.GetPaintCount(), 0);
    EXPECT_EQ(m.NearestMark(50, 50), 0);
    // Drawing on a bitmap of any size, even smaller than the frame.
    for (auto [w, h] : {std::pair{1, 1}, {3, 200}, {500, 2}}) {
        vcl::TBitmap bmp(w, h);
        m.DrawMarks(bmp);
    }
}

} // namespace
