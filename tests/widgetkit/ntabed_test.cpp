// The numeric table editor as a control: layout, cell states and marks,
// the popup menus and their masks, the precision cycle, clipboard copy,
// paste and extraction, typed and heading edits, sizing and the faults of
// shared menus, writes outside the table and repaint loops.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Clipboard.h"
#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/TestHooks.h"
#include "widgetkit/PYX_ntabed.h"

using namespace PYX_ntabed;
using vcl::TGridRect;

namespace PYX_ntabed {
// Reaches the protected grid hooks and private texts.
struct TNTabEdAccess {
    // The header and edit hooks take grid coordinates, where data column 1 is grid column 2,
    // behind the row-name and attribute columns.
    static std::string Header(TNTabEd& e, int32_t c, int32_t r) { return e.HeaderText(c, r); }
    static std::string GetEdit(TNTabEd& e, int32_t c, int32_t r) { return e.GetEditText(c, r); }
    static void SetEdit(TNTabEd& e, int32_t c, int32_t r, const std::string& s) { e.SetEditText(c, r, s); }
    // Reads the edit style of grid column c at grid row 1 only.
    static vcl::TEditStyle Style(TNTabEd& e, int32_t c) { return e.GetEditStyle(c, 1); }
};
} // namespace PYX_ntabed

namespace {

using A = TNTabEdAccess;

struct NTabEdFixture : ::testing::Test {
    std::unique_ptr<vcl::TForm> form;
    TNTabEd* ed = nullptr;
    void SetUp() override
    {
        // Forcing the fixed font and monochrome text makes the painted pixels predictable. The
        // clipboard is cleared here and in TearDown, so no test sees text copied or set by
        // another.
        vcl::SetForceFixedFont(true);
        vcl::SetForceMonochromeText(true);
        vcl::Clipboard().Clear();
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 600, 400);
        ed = new TNTabEd(form.get());
        ed->SetParent(form.get());
        ed->SetBounds(0, 0, 560, 300);
    }
    void TearDown() override
    {
        // The popup handler is removed before the form goes, so no lambda that captures this
        // fixture is left installed.
        vcl::test::SetPopupHandler(nullptr);
        form.reset();
        vcl::Clipboard().Clear();
        vcl::SetForceFixedFont(false);
        vcl::SetForceMonochromeText(false);
    }
    // The centre of a grid cell in client coordinates.
    vcl::TPoint At(int32_t c, int32_t r)
    {
        const vcl::TRect rc = ed->CellRect(c, r);
        return {(rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2};
    }
    void RightClick(int32_t c, int32_t r)
    {
        const vcl::TPoint p = At(c, r);
        vcl::test::MouseDown(*ed, p.X, p.Y, vcl::mbRight);
        vcl::test::MouseUp(*ed, p.X, p.Y, vcl::mbRight);
    }
    // Pops the data menu over a data cell and clicks the item (and sub-item).
    void DataMenu(const std::string& item, const std::string& sub = {})
    {
        // The handler captures item and sub by reference, which is only sound while this call
        // runs, so it is removed right after the click. An ASSERT inside the lambda returns only
        // from the lambda: a missing item skips the click but does not end the test.
        vcl::test::SetPopupHandler([&](vcl::TPopupMenu& m, int, int) {
            vcl::TMenuItem* it = m.Items().Find(item);
            ASSERT_NE(it, nullptr) << item;
            if (!sub.empty()) it = it->Find(sub);
            ASSERT_NE(it, nullptr) << sub;
            it->Click();
        });
        const vcl::TGridRect s = ed->GetSelection();
        // The menu pops over the top-left cell of the current selection, so the clicked item acts
        // on that selection.
        RightClick(s.Left, s.Top);
        vcl::test::SetPopupHandler(nullptr);
    }
    void Fill(const std::vector<std::vector<double>>& rows)
    {
        // Rows and columns of the nested vector map to 1-based data coordinates, and SetElem takes
        // the column before the row.
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                ed->SetElem(static_cast<int32_t>(c + 1), static_cast<int32_t>(r + 1), rows[r][c]);
    }
};

TEST_F(NTabEdFixture, NewEditorShowsThreeByFourZerosAndThePosition)
{
    EXPECT_EQ(ed->GetNrCols(), 3);
    EXPECT_EQ(ed->GetNrRows(), 4);
    // Three data columns plus two fixed columns give five grid columns, and four data rows plus
    // the heading row give five grid rows. Column widths use data numbering: 0 is the row-name
    // column and -1 the attribute column.
    EXPECT_EQ(ed->GetColCount(), 5);
    EXPECT_EQ(ed->GetRowCount(), 5);
    EXPECT_EQ(ed->GetFixedCols(), 2);
    EXPECT_EQ(ed->GetColWidths(0), 80);
    EXPECT_EQ(ed->GetColWidths(-1), 32);
    for (int32_t c = 1; c <= 3; ++c) {
        EXPECT_EQ(ed->GetDecPlaces(c), 3);
        for (int32_t r = 1; r <= 4; ++r) EXPECT_EQ(ed->CellText(c, r), "0.000");
    }
    const vcl::TPoint p = At(2, 1);
    // Clicking grid cell (2, 1), which is data cell (1, 1), makes the top-left heading read "1:1".
    vcl::test::Click(*ed, p.X, p.Y);
    EXPECT_EQ(A::Header(*ed, 0, 0), "1:1");
    EXPECT_EQ(A::Header(*ed, 1, 0), "Attrib");
    // Showing column attributes adds a sixth grid row, whose row heading reads "Attribute".
    ed->SetColAttVis(true);
    EXPECT_EQ(A::Header(*ed, 0, 1), "Attribute");
    EXPECT_EQ(ed->GetRowCount(), 6);
}

TEST_F(NTabEdFixture, CellStatesDecideTheText)
{
    struct Case {
        uint8_t state;
        const char* text;
        bool number;
    };
    const Case cases[] = {{0, "1.500", true},        {numkit::csEmpty, "", false}, {numkit::csNaN, "-nan-", false},
                          {0x04, "???", true},       {0x20, "???", true},          {numkit::csMarkA, "1.500", true},
                          {numkit::csNaN | numkit::csEmpty, "", false}};
    for (const Case& c : cases) {
        ed->SetElem(1, 1, 1.5);
        ed->SetCellState(1, 1, c.state);
        EXPECT_EQ(ed->CellText(1, 1), c.text) << int(c.state);
        EXPECT_EQ(ed->GetIsNumber(1, 1), c.number) << int(c.state);
    }
    // What OnBeforeRenderCell sees and may change is what is drawn.
    std::vector<std::string> seen;
    ed->OnBeforeRenderCell = [&](vcl::TObject*, int32_t c, int32_t r, std::string& t, vcl::TColor&, vcl::TColor&,
                                 vcl::TFontStyles&) {
        if (c == 2 && r == 1) seen.push_back(t);
    };
    ed->SetElem(2, 1, 1e6);
    ed->SetDecPlaces(2, 2);
    vcl::test::RenderToBitmap(*ed);
    ASSERT_FALSE(seen.empty());
    // The value 1e6 with two decimals reaches the handler in exponent form, with a leading space.
    EXPECT_EQ(seen.back(), " 1.0E+06");
}

TEST_F(NTabEdFixture, DecimalPlacesAreClampedAndFollowColumns)
{
    // Counts above 10 are held at 10. Any negative input, as int8_t, becomes 255, which the
    // precision test shows as the exponent form.
    const std::pair<int, int> cases[] = {{2, 2}, {10, 10}, {11, 10}, {127, 10}, {-1, 255}, {-128, 255}, {0, 0}};
    for (auto [in, want] : cases) {
        ed->SetDecPlaces(1, static_cast<int8_t>(in));
        EXPECT_EQ(ed->GetDecPlaces(1), want) << in;
    }
    ed->SetDecPlaces(3, 5);
    ed->SetColWidths(3, 90);
    // New columns take the decimals and the width of the last existing column.
    ed->SetNrCols(5);
    EXPECT_EQ(ed->GetDecPlaces(4), 5);
    EXPECT_EQ(ed->GetDecPlaces(5), 5);
    EXPECT_EQ(ed->GetColWidths(5), 90);
    // A column sort carries the decimals along.
    ed->SetDecPlaces(1, 1);
    ed->SetElem(1, 1, 9);
    ed->SetElem(5, 1, -1);
    ed->SetDecPlaces(5, 7);
    // Sorting by the values in row 1 puts -1 before 9, so columns 1 and 5 trade places, and their
    // decimals (7 and 1) move with them.
    ASSERT_TRUE(ed->SortCols(1, true, 1, 1, 5, 4, true));
    EXPECT_EQ(ed->GetElem(1, 1), -1);
    EXPECT_EQ(ed->GetDecPlaces(1), 7);
    EXPECT_EQ(ed->GetElem(5, 1), 9);
    EXPECT_EQ(ed->GetDecPlaces(5), 1);
    // A size the table refuses changes nothing.
    EXPECT_THROW(ed->Redimension(0, 3), EPYXNTabedError);
    EXPECT_THROW(ed->Redimension(100000, 100000), EPYXNTabedError);
    EXPECT_EQ(ed->GetNrCols(), 5);
    EXPECT_EQ(ed->GetNrRows(), 4);
}

TEST_F(NTabEdFixture, ChangePrecisionCyclesThroughTheReopenedMenu)
{
    ed->SetDecPlaces(2, 1);
    ed->SetElem(2, 1, 0.25);
    // Each time the menu opens again the user sees the new precision.
    std::vector<int> places;
    std::vector<std::string> texts;
    // The handler clicks "Change Precision" while fewer than six states have been seen. Each click
    // reopens the menu and runs the handler again, so a single right click walks through 1, 0,
    // 255, 10, 9 and 8 decimals.
    vcl::test::SetPopupHandler([&](vcl::TPopupMenu& m, int, int) {
        places.push_back(ed->GetDecPlaces(2));
        texts.push_back(ed->CellText(2, 1));
        if (places.size() < 6) m.Items().Find("Change Precision")->Click();
    });
    // Grid cell (3, 0) is the heading of data column 2.
    RightClick(3, 0);
    EXPECT_EQ(places, (std::vector<int>{1, 0, 255, 10, 9, 8}));
    // At 0, 255, 10 and 9 decimals the text uses the exponent form, and only 8 decimals gives
    // fixed notation.
    EXPECT_EQ(texts, (std::vector<std::string>{"0.2", " 2.5E-01", " 2.5E-01", " 2.5E-01", " 2.5E-01",
                                               "0.25000000"}));
}

TEST_F(NTabEdFixture, HeaderMenuEnablesByCellAndMaskAndOutlinesTheCell)
{
    struct Case {
        int32_t c, r, mask;
        std::vector<bool> enabled; // Edit Heading, Change Precision, Select Column, Select Row
    };
    // Mask bit i allows item i, in the order given in the comment above. 0x5 keeps bits 0 and 2,
    // Edit Heading and Select Column, and 0 disables all four. A bit only enables what the cell
    // itself allows: a column heading never offers Select Row.
    const Case cases[] = {{3, 0, -1, {true, true, true, false}},
                          {0, 2, -1, {true, false, false, true}},
                          {1, 3, -1, {true, false, false, true}},
                          {3, 0, 0x5, {true, false, true, false}},
                          {0, 2, 0x0, {false, false, false, false}}};
    for (const Case& c : cases) {
        ed->SetPopupHMask(c.mask);
        std::vector<bool> got;
        bool inverted = false;
        const vcl::TRect rc = ed->CellRect(c.c, c.r);
        form->PaintPending();
        const vcl::TColor before = form->BackBuffer().Canvas().GetPixel(rc.Left + 2, rc.Bottom - 2);
        vcl::test::SetPopupHandler([&](vcl::TPopupMenu& m, int, int) {
            for (int i = 0; i < 4; ++i) got.push_back(m.Items().GetItem(i)->GetEnabled());
            // The pixel is read while the menu is open, when the cell is drawn outlined. The check
            // after RightClick returns shows it restored.
            inverted = form->BackBuffer().Canvas().GetPixel(rc.Left + 2, rc.Bottom - 2) != before;
        });
        RightClick(c.c, c.r);
        EXPECT_EQ(got, c.enabled) << c.c << "," << c.r;
        EXPECT_TRUE(inverted) << c.c << "," << c.r;
        EXPECT_EQ(form->BackBuffer().Canvas().GetPixel(rc.Left + 2, rc.Bottom - 2), before);
    }
}

TEST_F(NTabEdFixture, DataMenuMaskAndPasteAvailability)
{
    std::vector<bool> got;
    vcl::test::SetPopupHandler([&](vcl::TPopupMenu& m, int, int) {
        got.clear();
        for (int i = 0; i < 12; ++i) got.push_back(m.Items().GetItem(i)->GetEnabled());
    });
    RightClick(2, 1);
    std::vector<bool> all(12, true);
    // Paste stays disabled until something has been copied or text is on the clipboard, and the
    // fixture cleared the clipboard.
    all[dmPaste] = false; // nothing copied yet and no text on the clipboard
    EXPECT_EQ(got, all);
    // 0x41 sets bits 0 and 6, which the test expects to be the positions of dmMarkA and dmCopy.
    ed->SetPopupDMask(0x41); // Mark A and Copy
    RightClick(2, 1);
    std::vector<bool> want(12, false);
    want[dmMarkA] = want[dmCopy] = true;
    EXPECT_EQ(got, want);
    ed->SetPopupDMask(-1);
    // DataMenu installs its own handler, so the gathering handler is removed first and installed
    // again afterwards. After a Copy, Paste becomes enabled.
    vcl::test::SetPopupHandler(nullptr);
    DataMenu("Copy");
    vcl::test::SetPopupHandler([&](vcl::TPopupMenu& m, int, int) {
        got.clear();
        for (int i = 0; i < 12; ++i) got.push_back(m.Items().GetItem(i)->GetEnabled());
    });
    RightClick(2, 1);
    EXPECT_TRUE(got[dmPaste]);
}

TEST_F(NTabEdFixture, MarkingByRangeColumnRowAndAll)
{
    ed->Redimension(3, 7);
    ed->SelectDataBlock(2, 3, 3, 4);
    struct Case {
        const char* item;
        const char* sub;
        int32_t a, b;
    };
    // The selection is data columns 2..3 and rows 3..4 of a 3 x 7 table. Marking the range marks 2
    // x 2 = 4 cells, its columns 2 x 7 = 14, its rows as B 2 x 3 = 6. Unmarking A in the range
    // leaves 14 - 4 = 10, and marking all as B gives 3 x 7 = 21.
    const Case cases[] = {{"Mark as type A", "Range", 4, 0},  {"Mark as type A", "Column", 14, 0},
                          {"Mark as type B", "Row", 14, 6},   {"Unmark type A", "Range", 10, 6},
                          {"Mark as type B", "All", 10, 21},  {"Unmark All", "", 0, 0}};
    for (const Case& c : cases) {
        DataMenu(c.item, c.sub);
        EXPECT_EQ(ed->NrOfMarkedDataA(), c.a) << c.item << " " << c.sub;
        EXPECT_EQ(ed->NrOfMarkedDataB(), c.b) << c.item << " " << c.sub;
    }
    // After Unmark All, a single A mark at (3, 7) makes row 7 and column 3 count as marked, while
    // column 2 and row 8 do not.
    ed->SetElemMarkedA(3, 7, true);
    EXPECT_TRUE(ed->IfRowMarked(7));
    EXPECT_TRUE(ed->IfColumnMarked(3));
    EXPECT_FALSE(ed->IfColumnMarked(2));
    EXPECT_FALSE(ed->IfRowMarked(8));
    EXPECT_TRUE(ed->IfAnyMarked());
}

TEST_F(NTabEdFixture, ToggleEmptyTwiceRestoresAndClearZeroes)
{
    Fill({{1, 2}, {3, 4}});
    ed->SetCellState(2, 2, numkit::csNaN);
    ed->SelectDataBlock(1, 1, 2, 2);
    int changes = 0;
    ed->OnChange = [&](vcl::TObject*) { ++changes; };
    // One menu action fires OnChange once for the whole 2 x 2 block. Toggled cells read as empty
    // and not a number, with empty text.
    DataMenu("Toggle Empty State");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(ed->GetIsEmpty(1, 1));
    EXPECT_FALSE(ed->GetIsNumber(1, 1));
    EXPECT_EQ(ed->CellText(1, 1), "");
    // A second toggle brings back the old text and leaves the NaN state of (2, 2) unchanged.
    DataMenu("Toggle Empty State");
    EXPECT_EQ(ed->CellText(1, 1), "1.000");
    EXPECT_EQ(ed->GetCellState(2, 2), numkit::csNaN);
    // Clear sets the values and states in the selection to 0. Cell (1, 3) was never filled and
    // reads 0 as well.
    DataMenu("Clear");
    EXPECT_EQ(ed->GetElem(2, 2), 0);
    EXPECT_EQ(ed->GetCellState(2, 2), 0);
    EXPECT_EQ(ed->GetElem(1, 3), 0);
}

TEST_F(NTabEdFixture, CopyWritesExactLines)
{
    Fill({{1.5, -2}, {0.1 + 0.2, 4}});
    ed->SetCellState(1, 2, numkit::csEmpty);
    ed->SetDecPlaces(2, 2);
    // In full-precision mode 1.5 and -2 are written without padding zeros. Non-negative numbers
    // lead with a space, an empty cell becomes "####", fields are tab-separated and each line ends
    // in CR LF.
    EXPECT_EQ(ed->CopyText(1, 1, 2, 2), " 1.5\t-2\r\n ####\t4\r\n");
    // Full precision reads back to the same double.
    ed->SetCellState(1, 2, 0);
    for (double x : {0.1 + 0.2, 1e-300, -1.6999999999999998e308, 123456789.123456789, 5e-324}) {
        ed->SetElem(1, 2, x);
        double back = 0;
        const std::string line = ed->CopyText(1, 2, 1, 2);
        // substr drops the leading space and the trailing CR LF, so only the number is parsed
        // back. Every value, down to the subnormal 5e-324, must come back unchanged.
        ASSERT_TRUE(ParseCellNumber(line.substr(1, line.size() - 3), back)) << line;
        EXPECT_EQ(back, x);
    }
    ed->SetElem(1, 2, 0.1 + 0.2);
    ed->SetClipboardUseFullPrec(false);
    // Without full precision each column uses its own decimals: 3 for column 1 and 2 for column 2.
    EXPECT_EQ(ed->CopyText(1, 1, 2, 2), " 1.500\t-2.00\r\n 0.300\t4.00\r\n");
    ed->SelectDataBlock(1, 1, 2, 1);
    DataMenu("Copy");
    EXPECT_EQ(vcl::Clipboard().GetAsText(), " 1.500\t-2.00\r\n");
}

TEST_F(NTabEdFixture, PasteOwnCopyKeepsStatesAndClipsAtTheTable)
{
    Fill({{1, 2, 3}, {4, 5, 6}});
    ed->SetCellState(2, 1, numkit::csNaN | numkit::csMarkA);
    ed->SelectDataBlock(1, 1, 3, 2);
    DataMenu("Copy");
    // Pasting the 3 x 2 block at (2, 3) of a 3 x 4 table: only 2 x 2 fit.
    ed->SelectDataBlock(2, 3, 2, 3);
    // Pasting the 3 x 2 block at (2, 3) of a 3 x 4 table fits only columns 2..3 and rows 3..4. So
    // (2, 3) gets the block's (1, 1), (3, 3) gets its (2, 1) with NaN and mark A kept, and (3, 4)
    // gets its (2, 2).
    DataMenu("Paste");
    EXPECT_EQ(ed->GetElem(2, 3), 1);
    EXPECT_EQ(ed->GetCellState(3, 3), numkit::csNaN | numkit::csMarkA);
    EXPECT_EQ(ed->GetElem(3, 4), 5);
    // The selection then covers the written cells in grid coordinates, where data columns 2..3 are
    // grid columns 3..4.
    EXPECT_EQ(ed->GetSelection(), (TGridRect{3, 3, 4, 4}));
    EXPECT_EQ(ed->GetNrCols(), 3);
    EXPECT_EQ(ed->GetNrRows(), 4);
}

TEST_F(NTabEdFixture, PasteSpreadsheetTextAndExtractNumbers)
{
    // A spreadsheet's copy with a decimal comma and an empty field.
    vcl::Clipboard().SetAsText("1,5\t\t3\r\nx\t2,25\t\r\n");
    ed->SelectDataBlock(1, 1, 1, 1);
    // Tab-separated fields fill cells in place: "1,5" reads as 1.5, an empty field leaves the cell
    // empty, and "x" becomes a NaN cell shown as "-nan-".
    DataMenu("Paste");
    EXPECT_EQ(ed->GetElem(1, 1), 1.5);
    EXPECT_TRUE(ed->GetIsEmpty(2, 1));
    EXPECT_EQ(ed->GetElem(3, 1), 3);
    EXPECT_EQ(ed->CellText(1, 2), "-nan-");
    EXPECT_EQ(ed->GetElem(2, 2), 2.25);
    EXPECT_TRUE(ed->GetIsEmpty(3, 2));

    vcl::Clipboard().SetAsText("1,5 2.5e3\n-3");
    ed->SelectDataBlock(2, 3, 2, 3);
    // Extract takes numbers separated by spaces or line breaks. "1,5 2.5e3" fills row 3, and the
    // shorter line holding -3 starts row 4 at the same column.
    DataMenu("Extract from Clipboard");
    EXPECT_EQ(ed->GetElem(2, 3), 1.5);
    EXPECT_EQ(ed->GetElem(3, 3), 2500);
    EXPECT_EQ(ed->GetElem(2, 4), -3);
    EXPECT_EQ(ed->GetSelection(), (TGridRect{3, 3, 4, 4}));
    int32_t cols = 0, rows = 0;
    EXPECT_TRUE(ed->GetClipMatrixSize(cols, rows));
    EXPECT_EQ(cols, 2);
    EXPECT_EQ(rows, 2);
    // A block larger than the table is written only inside it.
    vcl::Clipboard().SetAsText("1 2 3 4 5 6 7\n8\n9\n10\n11\n12\n");
    ed->SelectDataBlock(3, 4, 3, 4);
    DataMenu("Extract from Clipboard");
    // From (3, 4), only the first number of the 7 x 6 block lands inside the table, and the
    // selection shrinks to grid cell (4, 4).
    EXPECT_EQ(ed->GetElem(3, 4), 1);
    EXPECT_EQ(ed->GetSelection(), (TGridRect{4, 4, 4, 4}));
}

TEST_F(NTabEdFixture, TypedTextSetsValueOrNotANumber)
{
    ed->SetElem(1, 1, 7);
    int fired = 0;
    int32_t firedCol = -1;
    ed->OnSetEditText = [&](vcl::TObject*, int32_t c, int32_t, const std::string&) {
        ++fired;
        firedCol = c;
    };
    struct Case {
        const char* text;
        double value;
        uint8_t state;
    };
    // A decimal comma and surrounding spaces are accepted. inf, nan and hex text set the NaN state
    // and keep the last value, and 1e999 is stored as 1.7e308.
    const Case cases[] = {{"3,25", 3.25, 0}, {"abc", 3.25, numkit::csNaN}, {" -1e3 ", -1000, 0},
                          {"inf", -1000, numkit::csNaN}, {"nan", -1000, numkit::csNaN},
                          {"0x10", -1000, numkit::csNaN}, {"1e999", 1.7e308, 0}};
    for (const Case& c : cases) {
        // Grid column 2 is data column 1, so the checks read column 1.
        A::SetEdit(*ed, 2, 1, c.text);
        EXPECT_DOUBLE_EQ(ed->GetElem(1, 1), c.value) << c.text;
        EXPECT_EQ(ed->GetCellState(1, 1), c.state) << c.text;
    }
    // The edit event fires once per commit, in grid coordinates.
    EXPECT_EQ(fired, 7);
    // The event reports the grid column, 2, not the data column, 1.
    EXPECT_EQ(firedCol, 2);
    ed->SetElem(1, 1, -2.5);
    // The edit text of a number is its cell text, using the column's three decimals.
    EXPECT_EQ(A::GetEdit(*ed, 2, 1), "-2.500");
}

TEST_F(NTabEdFixture, CategoryColumnsUseNominalIDs)
{
    numkit::TDataTable& t = ed->Table();
    t.SetMScaleType(2, numkit::mstNominal);
    t.SetNominalID(2, 1, "red");
    t.SetNominalID(2, 3, "blue");
    // Making data column 2 nominal gives grid column 3 a pick list, while data column 1 keeps a
    // simple editor.
    EXPECT_EQ(A::Style(*ed, 3), vcl::esPickList);
    EXPECT_EQ(A::Style(*ed, 2), vcl::esSimple);
    // Typed text matches an ID regardless of case: "BLUE" stores that ID's number 3 and shows as
    // "blue". A name with no ID sets the NaN state.
    A::SetEdit(*ed, 3, 1, "BLUE");
    EXPECT_EQ(ed->GetElem(2, 1), 3);
    EXPECT_EQ(ed->CellText(2, 1), "blue");
    EXPECT_EQ(A::GetEdit(*ed, 3, 1), "blue");
    A::SetEdit(*ed, 3, 2, "green");
    EXPECT_EQ(ed->GetCellState(2, 2), numkit::csNaN);
    // A number with no ID shows as "nominal:2" in the cell, but its edit text is the bare number.
    ed->SetElem(2, 3, 2);
    EXPECT_EQ(ed->CellText(2, 3), "nominal:2");
    EXPECT_EQ(A::GetEdit(*ed, 3, 3), "2");
}

TEST_F(NTabEdFixture, HeadingEditsNamesAndClampsAttributes)
{
    ed->SetColAttVis(true);
    // The helper opens the heading menu on a grid cell, clicks Edit Heading, types the text and
    // commits with Enter, which closes the name edit.
    auto edit = [&](int32_t c, int32_t r, const std::string& text) {
        vcl::test::SetPopupHandler([&](vcl::TPopupMenu& m, int, int) { m.Items().Find("Edit Heading")->Click(); });
        RightClick(c, r);
        vcl::test::SetPopupHandler(nullptr);
        ASSERT_TRUE(ed->NameEditActive());
        ed->NameEdit().SetText(text);
        vcl::test::KeyDown(ed->NameEdit(), vcl::VK_RETURN);
        EXPECT_FALSE(ed->NameEditActive());
    };
    int headings = 0;
    ed->OnHeadingChanged = [&](vcl::TObject*) { ++headings; };
    struct Case {
        const char* text;
        int want;
    };
    // With the attribute row shown, grid cell (2, 1) is the attribute of data column 1. 300 is
    // held at 255 and -4 at 0, "17,6" rounds to 18, "x" keeps 18, and "254.5" gives 254.
    const Case cases[] = {{"300", 255}, {"-4", 0}, {"17,6", 18}, {"x", 18}, {"254.5", 254}};
    for (const Case& c : cases) {
        edit(2, 1, c.text);
        EXPECT_EQ(ed->GetColAttrib(1), c.want) << c.text;
    }
    // Only four of the five commits changed the attribute; "x" fired no event.
    EXPECT_EQ(headings, 4); // the text that is not a number changes nothing
    // A 60-character name is cut to 50 characters.
    edit(3, 0, std::string(60, 'n'));
    EXPECT_EQ(ed->GetColName(2), std::string(50, 'n'));
    // With the attribute row shown, grid row 3 is data row 2. FindRowIndex matches the whole name
    // regardless of case, but not a prefix.
    edit(0, 3, "Sample 2");
    EXPECT_EQ(ed->GetRowName(2), "Sample 2");
    EXPECT_EQ(ed->FindRowIndex("SAMPLE 2"), 2);
    EXPECT_EQ(ed->FindRowIndex("Sample"), -1);
}

TEST_F(NTabEdFixture, CommentMemoStoresOnEnterOnly)
{
    ed->SetComment("old\tcomment");
    // The tab in the comment is dropped.
    EXPECT_EQ(ed->GetComment(), "oldcomment");
    // A right click on the top-left cell opens the comment memo, and the heading of that cell
    // reads "Comment:" while it is open.
    RightClick(0, 0);
    ASSERT_TRUE(ed->CommentEditActive());
    EXPECT_EQ(A::Header(*ed, 0, 0), "Comment:");
    form->PaintPending();
    const vcl::TRect rc = ed->CellRect(0, 0);
    EXPECT_EQ(form->BackBuffer().Canvas().GetPixel(rc.Right - 2, rc.Bottom - 2), vcl::TColor(0x00808000));
    ed->CommentMemo().SetText("new");
    // Escape closes the memo and keeps the old comment, while Enter stores the new text.
    vcl::test::KeyDown(ed->CommentMemo(), vcl::VK_ESCAPE);
    EXPECT_FALSE(ed->CommentEditActive());
    EXPECT_EQ(ed->GetComment(), "oldcomment");
    RightClick(0, 0);
    ed->CommentMemo().SetText("new");
    vcl::test::KeyDown(ed->CommentMemo(), vcl::VK_RETURN);
    EXPECT_EQ(ed->GetComment(), "new");
    // With comment editing not allowed, the right click opens nothing.
    ed->SetCommentEditingAllowed(false);
    RightClick(0, 0);
    EXPECT_FALSE(ed->CommentEditActive());
}

TEST_F(NTabEdFixture, MenusBelongToEachEditor)
{
    // A second editor is created and destroyed before the first editor's menu is used, and the
    // survivor's menu must still act on it. A third editor gets its own DataPopup object.
    auto* other = new TNTabEd(form.get());
    other->SetParent(form.get());
    other->SetBounds(0, 310, 300, 80);
    other->SelectDataBlock(1, 1, 1, 1);
    delete other;
    // The surviving editor's menu still acts on it.
    ed->SelectDataBlock(1, 1, 1, 1);
    DataMenu("Mark as type A", "Range");
    EXPECT_TRUE(ed->GetElemMarkedA(1, 1));
    auto* third = new TNTabEd(form.get());
    EXPECT_NE(&third->DataPopup(), &ed->DataPopup());
    delete third;
}

TEST_F(NTabEdFixture, OptimizedRowHeightsDoNotRepaintFromPaint)
{
    ed->SetOptimizeRowHeight(true);
    // With optimized heights the heading row takes the height of row 1, which is at least 8
    // pixels. Painting twice leaves no dirty rectangles, so a paint does not queue another paint.
    const int32_t h = ed->GetRowHeight(1);
    EXPECT_EQ(ed->GetRowHeight(0), h);
    EXPECT_GE(h, 8);
    form->PaintPending();
    EXPECT_TRUE(form->DirtyRects().empty());
    form->PaintPending();
    EXPECT_TRUE(form->DirtyRects().empty());
    // Rows that come later get the same height.
    ed->SetNrRows(9);
    // Rows added later get the same optimized height.
    EXPECT_EQ(ed->GetRowHeight(9), h);
}

TEST_F(NTabEdFixture, AutoAdvanceAndReadOnly)
{
    ed->SetAutoAdvance(true);
    ed->SelectDataBlock(1, 1, 1, 1);
    vcl::test::SetFocus(*ed);
    // Enter moves from grid row 1 to grid row 2. In horizontal mode the next Enter moves from grid
    // column 2 to column 3.
    vcl::test::KeyPress(*ed, '\r');
    EXPECT_EQ(ed->GetRow(), 2);
    ed->SetAutoAdvanceDir(PYX_pyxbase::orHoriz);
    vcl::test::KeyPress(*ed, '\r');
    EXPECT_EQ(ed->GetCol(), 3);
    // With the data read-only, F2 does not open the cell editor; once that is cleared, it does.
    ed->SetDataReadOnly(true);
    vcl::test::KeyDown(*ed, vcl::VK_F2);
    EXPECT_FALSE(ed->GetEditorMode());
    ed->SetDataReadOnly(false);
    vcl::test::KeyDown(*ed, vcl::VK_F2);
    EXPECT_TRUE(ed->GetEditorMode());
}

TEST_F(NTabEdFixture, ClearNamesEverythingAndAttribColumnToggles)
{
    ed->SetDecPlaces(1, 7);
    ed->SetElem(3, 4, 5);
    // Clear resets the names to "C-n" and "R-n", the decimals to 3 and the values to 0.
    ed->Clear();
    EXPECT_EQ(ed->GetColName(3), "C-3");
    EXPECT_EQ(ed->GetRowName(4), "R-4");
    EXPECT_EQ(ed->GetDecPlaces(1), 3);
    EXPECT_EQ(ed->GetElem(3, 4), 0);
    ed->SetColWidths(-1, 40);
    ed->SetColWidths(2, 70);
    // Hiding the row attribute column leaves four grid columns, and the first data column's
    // heading moves to grid column 1. Widths stay tied to their data numbers.
    ed->SetRowAttVis(false);
    EXPECT_EQ(ed->GetColCount(), 4);
    EXPECT_EQ(ed->GetColWidths(2), 70);
    EXPECT_EQ(A::Header(*ed, 1, 0), "C-1");
    ed->SetRowAttVis(true);
    // Column -1 gets its width of 40 back when the attribute column is shown again.
    EXPECT_EQ(ed->GetColWidths(-1), 40);
    EXPECT_EQ(ed->GetColWidths(2), 70);
    // AutoColWidth returns the width it computes and also sets it on the column.
    const int32_t w = ed->AutoColWidth(-1, true, 0);
    EXPECT_EQ(ed->GetColWidths(-1), w);
}

} // namespace
