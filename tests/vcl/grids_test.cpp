// The draw grid and the string grid: geometry and hit testing, scrolling,
// selection by mouse and keys, column sizing, in-place editing with the edit
// field and the pick list, and the cost of a paint at a million rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHooks.h"

using namespace vcl;

namespace {

struct GridFixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    TStringGrid* g = nullptr;
    std::vector<std::string> log;
    void SetUp() override
    {
        SetForceFixedFont(true);
        SetForceMonochromeText(true);
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        g = new TStringGrid(form.get());
        g->SetParent(form.get());
        g->SetBounds(0, 0, 340, 130);
    }
    void TearDown() override
    {
        form.reset();
        test::SetDropDownHandler(nullptr);
        SetForceFixedFont(false);
        SetForceMonochromeText(false);
    }
};

// Default sizes: pitch 65 x 25, so cell (c, r) starts at (65c, 25r) while
// nothing is scrolled; a cell's rectangle leaves out the line gap.
TEST_F(GridFixture, CellRectanglesAndHitTestingFollowThePitch)
{
    EXPECT_EQ(g->CellRect(0, 0), (TRect{0, 0, 64, 24}));
    EXPECT_EQ(g->CellRect(2, 3), (TRect{130, 75, 194, 99}));
    // The gap belongs to no cell; outside the grid there is none either.
    struct Probe {
        int x, y, col, row;
    };
    for (const Probe& p : std::vector<Probe>{{0, 0, 0, 0}, {63, 23, 0, 0}, {64, 10, -1, -1}, {65, 25, 1, 1},
                                             {200, 110, 3, 4}, {-1, 5, -1, -1}, {339, 129, -1, -1}}) {
        int32_t c, r;
        g->MouseToCell(p.x, p.y, c, r);
        EXPECT_EQ(c, p.col) << p.x << "," << p.y;
        EXPECT_EQ(r, p.row) << p.x << "," << p.y;
    }
    // Width 0 hides a column: its rectangle is empty and the next one moves in.
    g->SetColWidths(1, 0);
    EXPECT_TRUE(g->CellRect(1, 1).IsEmpty());
    EXPECT_EQ(g->CellRect(2, 1).Left, 66);
}

TEST_F(GridFixture, ScrollingKeepsFixedCellsAndClampsTheTopRow)
{
    g->SetRowCount(100);
    g->SetTopRow(10);
    EXPECT_EQ(g->GetTopRow(), 10);
    EXPECT_EQ(g->CellRect(1, 0), (TRect{65, 0, 129, 24})); // fixed row stays
    EXPECT_EQ(g->CellRect(1, 10).Top, 25);
    EXPECT_TRUE(g->CellRect(1, 9).IsEmpty());
    // The last rows fill the view at the largest top row.
    g->SetTopRow(1000);
    EXPECT_EQ(g->GetTopRow(), g->MaxTopRow());
    const TRect last = g->CellRect(1, 99);
    ASSERT_FALSE(last.IsEmpty());
    EXPECT_LE(last.Bottom, g->GridHeight());
    g->SetTopRow(-5);
    EXPECT_EQ(g->GetTopRow(), 1);
    // The wheel (to the focused control) moves the current row and the view
    // follows.
    test::SetFocus(*g);
    g->SetRow(1);
    test::Wheel(*g, -WHEEL_DELTA * 5, 100, 60);
    EXPECT_EQ(g->GetRow(), 6);
    EXPECT_GT(g->GetTopRow(), 1);
}

TEST_F(GridFixture, KeysMoveTheCurrentCellAndShiftExtends)
{
    g->SetRowCount(30);
    test::SetFocus(*g);
    struct Step {
        uint16_t key;
        TShiftState shift;
        int col, row;
    };
    const std::vector<Step> steps{{VK_DOWN, {}, 1, 2},   {VK_RIGHT, {}, 2, 2}, {VK_END, {}, 4, 2},
                                  {VK_HOME, {}, 1, 2},   {VK_UP, {}, 1, 1},    {VK_UP, {}, 1, 1},
                                  {VK_END, {ssCtrl}, 4, 29}, {VK_PRIOR, {}, 4, 29 - g->GetVisibleRowCount()},
                                  {VK_HOME, {ssCtrl}, 1, 1}};
    for (const Step& s : steps) {
        test::KeyDown(*g, s.key, s.shift);
        EXPECT_EQ(g->GetCol(), s.col) << s.key;
        EXPECT_EQ(g->GetRow(), s.row) << s.key;
    }
    test::KeyDown(*g, VK_RIGHT, {ssShift});
    test::KeyDown(*g, VK_DOWN, {ssShift});
    EXPECT_EQ(g->GetSelection(), (TGridRect{1, 1, 2, 2}));
    // Row select spans the scrollable columns.
    g->SetOptions({goRowSelect, goFixedHorzLine});
    test::KeyDown(*g, VK_DOWN);
    EXPECT_EQ(g->GetSelection(), (TGridRect{1, 3, 4, 3}));
}

TEST_F(GridFixture, ClicksSelectCellsAndOutsideMeansNoSelection)
{
    test::Click(*g, 140, 60);
    EXPECT_EQ(g->GetCol(), 2);
    EXPECT_EQ(g->GetRow(), 2);
    test::Advance(1000);
    test::Click(*g, 70, 30, mbLeft, {ssShift});
    EXPECT_EQ(g->GetSelection(), (TGridRect{1, 1, 2, 2}));
    // A position outside the scrollable cells selects nothing.
    g->SetRow(0);
    EXPECT_FALSE(g->HasSelection());
    EXPECT_EQ(g->GetCol(), -1);
    g->SetSelection({1, 1, 9, 2});
    EXPECT_FALSE(g->HasSelection());
    // A refusing SelectCell keeps the current cell.
    g->SetRow(3);
    g->OnSelectCell = [](TObject*, int32_t, int32_t r, bool& can) { can = r != 4; };
    test::Advance(1000);
    test::Click(*g, 70, 105);
    EXPECT_EQ(g->GetRow(), 3);
}

TEST_F(GridFixture, DraggingAColumnBorderOnTheFixedRowSizesTheColumn)
{
    g->SetOptions({goFixedVertLine, goFixedHorzLine, goColSizing});
    // The border of column 1 lies at x = 129 (its right edge).
    test::MouseDown(*g, 127, 10);
    EXPECT_TRUE(g->Sizing());
    test::MouseMove(*g, 157, 10, {ssLeft});
    test::MouseUp(*g, 157, 10);
    EXPECT_EQ(g->GetColWidths(1), 94);
    // Away from a border, or on a data row, nothing is sized.
    test::Advance(1000);
    test::MouseDown(*g, 100, 10);
    EXPECT_FALSE(g->Sizing());
    test::MouseUp(*g, 100, 10);
    test::MouseDown(*g, 158, 40);
    EXPECT_FALSE(g->Sizing());
    test::MouseUp(*g, 158, 40);
}

TEST_F(GridFixture, TheEditorCommitsWithEnterAndRestoresWithEscape)
{
    g->SetOptions({goFixedVertLine, goFixedHorzLine, goEditing});
    g->SetCells(1, 1, "abc");
    int sets = 0;
    g->OnSetEditText = [&](TObject*, int32_t c, int32_t r, const std::string& v) {
        ++sets;
        log.push_back(std::to_string(c) + "," + std::to_string(r) + "=" + v);
    };
    test::SetFocus(*g);
    g->SetRow(1);
    test::KeyDown(*g, VK_F2);
    ASSERT_TRUE(g->GetEditorMode());
    auto* ed = dynamic_cast<TCustomEdit*>(g->InplaceEditor());
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->GetText(), "abc");
    EXPECT_EQ(ed->GetBoundsRect(), g->CellRect(1, 1));
    test::TypeText(*ed, "xy");
    test::KeyDown(*ed, VK_RETURN);
    EXPECT_FALSE(g->GetEditorMode());
    EXPECT_EQ(g->GetCells(1, 1), "xy");
    EXPECT_EQ(log, (std::vector<std::string>{"1,1=xy"}));
    // Typing starts the editor with that character; Esc leaves the cell.
    test::KeyPress(*g, 'q');
    ASSERT_TRUE(g->GetEditorMode());
    EXPECT_EQ(ed->GetText(), "q");
    test::KeyDown(*ed, VK_ESCAPE);
    EXPECT_EQ(g->GetCells(1, 1), "xy");
    EXPECT_EQ(sets, 1);
    // Row select disables the editor.
    g->SetOptions({goEditing, goRowSelect});
    test::KeyDown(*g, VK_F2);
    EXPECT_FALSE(g->GetEditorMode());
}

// Tab moves the focus on from the grid and from its editor, as from any
// control; with goTabs it moves between cells instead.
TEST_F(GridFixture, TabLeavesTheGridUnlessItMovesBetweenCells)
{
    auto* next = new TEdit(form.get());
    next->SetParent(form.get());
    next->SetBounds(0, 200, 80, 24);
    g->SetOptions({goEditing});
    test::SetFocus(*g);
    test::KeyDown(*g, VK_TAB);
    EXPECT_EQ(form->GetActiveControl(), next);
    test::KeyDown(*next, VK_TAB, {ssShift});
    EXPECT_EQ(form->GetActiveControl(), g);
    // From the editor: the cell is committed and the focus moves on.
    test::KeyPress(*g, 'z');
    ASSERT_TRUE(g->GetEditorMode());
    test::KeyDown(*g, VK_TAB);
    EXPECT_EQ(form->GetActiveControl(), next);
    EXPECT_FALSE(g->GetEditorMode());
    EXPECT_EQ(g->GetCells(1, 1), "z");
    // goTabs: Tab walks the cells and the focus stays.
    g->SetOptions({goEditing, goTabs});
    test::SetFocus(*g);
    g->SetCol(1);
    test::KeyDown(*g, VK_TAB);
    EXPECT_EQ(form->GetActiveControl(), g);
    EXPECT_EQ(g->GetCol(), 2);
}

// A grid whose column 2 edits through a pick list.
class PickGrid : public TStringGrid {
public:
    using TStringGrid::TStringGrid;
    bool choiceOnly = false;

protected:
    TEditStyle GetEditStyle(int32_t c, int32_t) override { return c == 2 ? esPickList : esSimple; }
    void GetPickList(int32_t, int32_t, std::vector<std::string>& items) override { items = {"red", "green", "blue"}; }
    bool CanEditAcceptKey(char) override { return !choiceOnly; }
};

TEST_F(GridFixture, ThePickListOffersItemsAndPicksWithKeysOrTheList)
{
    auto* p = new PickGrid(form.get());
    p->SetParent(form.get());
    p->SetBounds(0, 140, 340, 130);
    p->SetOptions({goEditing});
    p->SetDropDownRows(5);
    test::SetFocus(*p);
    p->SetCol(2);
    test::KeyDown(*p, VK_RETURN);
    auto* cb = dynamic_cast<TComboBox*>(p->InplaceEditor());
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->Items().GetCount(), 3);
    EXPECT_EQ(cb->GetDropDownCount(), 5);
    test::KeyDown(*cb, VK_DOWN);
    test::KeyDown(*cb, VK_DOWN);
    EXPECT_EQ(cb->GetText(), "green");
    test::KeyDown(*cb, VK_RETURN);
    EXPECT_EQ(p->GetCells(2, 1), "green");
    // The list itself, through the drop-down handler.
    test::SetDropDownHandler([](TComboBox&) { return 2; });
    test::KeyDown(*p, VK_RETURN);
    test::KeyDown(*dynamic_cast<TComboBox*>(p->InplaceEditor()), VK_DOWN, {ssAlt});
    test::KeyDown(*p->InplaceEditor(), VK_RETURN);
    EXPECT_EQ(p->GetCells(2, 1), "blue");
    // Choice only: typed characters are refused.
    p->choiceOnly = true;
    p->SetCol(1);
    p->SetCol(2);
    test::KeyDown(*p, VK_RETURN);
    cb = dynamic_cast<TComboBox*>(p->InplaceEditor());
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->GetStyle(), csDropDownList);
    // Another column gets the plain edit field back.
    test::KeyDown(*cb, VK_ESCAPE);
    p->SetCol(1);
    test::KeyDown(*p, VK_RETURN);
    EXPECT_NE(dynamic_cast<TCustomEdit*>(p->InplaceEditor()), nullptr);
}

TEST_F(GridFixture, PaintingDrawsOnlyTheCellsOnTheScreenAndFixedCellsInTheirColour)
{
    g->SetCells(1, 1, "x");
    form->PaintPending();
    const int small = g->LastPaintCellCount();
    g->SetRowCount(1000000);
    g->SetTopRow(500000);
    form->PaintPending();
    EXPECT_EQ(g->LastPaintCellCount(), small);
    g->SetTopRow(2000000);
    EXPECT_EQ(g->GetTopRow(), g->MaxTopRow());
    EXPECT_GT(g->GetTopRow(), 999990);
    // Fixed cells in FixedColor, scrollable ones in Color, the gap in lines.
    g->SetFixedColor(0x00123456);
    g->SetColor(0x00FEDCBA);
    g->SetTopRow(1);
    form->PaintPending();
    TBitmap b = test::RenderToBitmap(*g);
    EXPECT_EQ(b.Canvas().GetPixel(30, 12), static_cast<TColor>(0x00123456));
    EXPECT_EQ(b.Canvas().GetPixel(200, 60), static_cast<TColor>(0x00FEDCBA));
    EXPECT_EQ(b.Canvas().GetPixel(194, 60), static_cast<TColor>(0x00C0C0C0));
    EXPECT_EQ(b.Canvas().GetPixel(64, 60), static_cast<TColor>(0x00000000)); // fixed column's line
    // The scroll bar takes the right edge.
    EXPECT_EQ(g->GridWidth(), 340 - 16);
}

TEST_F(GridFixture, OwnerDrawnCellsGetTheirStates)
{
    auto* d = new TDrawGrid(form.get());
    d->SetParent(form.get());
    d->SetBounds(0, 140, 200, 80);
    std::vector<std::string> seen;
    d->OnDrawCell = [&](TObject*, int32_t c, int32_t r, const TRect&, TGridDrawState s) {
        if (c <= 1 && r <= 1)
            seen.push_back(std::to_string(c) + std::to_string(r) + (s.Contains(gdFixed) ? "F" : "") +
                           (s.Contains(gdSelected) ? "S" : "") + (s.Contains(gdFocused) ? "C" : ""));
    };
    d->SetSelection({1, 1, 2, 2});
    test::SetFocus(*d);
    form->PaintPending();
    EXPECT_EQ(seen, (std::vector<std::string>{"00F", "10F", "01F", "11C"}));
}

} // namespace
