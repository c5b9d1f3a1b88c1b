// Report list view: layout, header sorting, selection modes, check boxes,
// painting at probes, the empty list, in-place editing, the row editor
// through the modal hook, the date parser and the mended faults.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vcl/ComCtrls.h"
#include "vcl/DateTime.h"
#include "vcl/Dialogs.h"
#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHooks.h"
#include "widgetkit/PYX_NumIO.h"
#include "widgetkit/PYX_replist.h"

using namespace PYX_replist;
using namespace vcl;

namespace {

// With the fixed font a header row is 14 + 6 = 20 pixels high: the column
// headers take y 0..19, data row r starts at 21 + 25 (r - 1), column c at
// 65 (c - 1).
constexpr int kHead = 21;
// RowY(r) gives the top pixel of data row r, e.g. RowY(1) = 21 and RowY(3) = 21 + 50 = 71; callers
// add 5 so a click lands inside the row rather than on a grid line.
int RowY(int r) { return kHead + 25 * (r - 1); }
// ColX(c) gives the left pixel of column c, e.g. ColX(3) = 130; columns are 64 pixels wide plus a
// one-pixel line.
int ColX(int c) { return 65 * (c - 1); }

// Each test gets a 420 by 300 form holding a 400 by 250 view at the origin, so view and form
// coordinates are the same. The view is made with the form as owner and is never deleted by the
// tests themselves.
struct ViewFixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    TReportListView* v = nullptr;
    // Event handlers push names here in the order they fire, so tests can compare the exact
    // sequence.
    std::vector<std::string> log;
    void SetUp() override
    {
        // The font and text switches are set before the view is created, so its row heights and
        // text widths follow the fixed metrics (14 pixels high, 7 pixels per character) that the
        // tests' pixel arithmetic assumes.
        SetForceFixedFont(true);
        SetForceMonochromeText(true);
        SetFixedFontBlockGlyphs(true);
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 420, 300);
        v = new TReportListView(form.get());
        v->SetParent(form.get());
        v->SetBounds(0, 0, 400, 250);
    }
    void TearDown() override
    {
        // The form goes first, which leaves v dangling; then the modal hook and the global
        // switches are reset so the next test starts from defaults.
        form.reset();
        test::SetModalHandler(nullptr);
        SetFixedFontBlockGlyphs(false);
        SetForceFixedFont(false);
        SetForceMonochromeText(false);
    }
    // Three columns, six rows of fruit.
    void Fill()
    {
        // Column 3 stays empty and column 2 holds r * 10, so row 1 shows 10 and row 6 shows 60.
        // Sorted by name, ascending order is apple, banana, cherry, fig, kiwi, pear.
        v->SetNrCols(3);
        v->SetNrRows(6);
        const char* names[] = {"pear", "apple", "fig", "banana", "kiwi", "cherry"};
        for (int r = 1; r <= 6; ++r) {
            v->SetElem(1, r, names[r - 1]);
            v->SetElem(2, r, std::to_string(r * 10));
        }
        v->SetColName(1, "Fruit");
        // Painting here settles the layout before any click or pixel probe.
        form->PaintPending();
    }
    // Collects the marked data rows (1-based) in ascending order.
    std::vector<int> Marked()
    {
        std::vector<int> m;
        for (int r = 1; r <= v->GetNrOfRows(); ++r)
            if (v->GetRowSelect(r)) m.push_back(r);
        return m;
    }
    TColor Pixel(int x, int y)
    {
        // Pending paints are flushed first, so each probe reads the back buffer as it looks after
        // the latest change.
        form->PaintPending();
        return form->BackBuffer().Canvas().GetPixel(x, y);
    }
};

TEST_F(ViewFixture, ANewViewShowsColumnHeadersOnly)
{
    // A fresh view has 5 columns and 4 rows, one 20-pixel header row, and row selection switched
    // on.
    EXPECT_EQ(v->GetNrOfColumns(), 5);
    EXPECT_EQ(v->GetNrOfRows(), 4);
    EXPECT_FALSE(v->GetCommonHeaderVisible());
    EXPECT_EQ(v->CountHeadRows(), 1);
    EXPECT_EQ(v->GetRowHeights(0), 20);
    EXPECT_EQ(v->GetFixedRows(), 1);
    EXPECT_EQ(v->GetFixedCols(), 0);
    EXPECT_TRUE(v->GetOptions().Contains(goRowSelect));
    // The common header adds a fixed row of the same height.
    v->SetComHdVis(true);
    EXPECT_EQ(v->GetFixedRows(), 2);
    EXPECT_EQ(v->GetRowHeights(1), 20);
    int32_t c, r;
    // With the common header on, y 0..19 is the common header (row -2), y 20..39 the column
    // headers (row -1), and (70, 45) falls in column 2 of the first data row. A point below the
    // last data row gives row 0.
    v->MouseCell(10, 5, c, r);
    EXPECT_EQ(r, -2);
    v->MouseCell(10, 25, c, r);
    EXPECT_EQ(r, -1);
    v->MouseCell(70, 45, c, r);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(r, 1);
    v->MouseCell(399, 249, c, r);
    EXPECT_EQ(r, 0);
}

TEST_F(ViewFixture, HeaderClicksSortDescendingThenAscendingAndKeepTheRecordSelected)
{
    Fill();
    // Row 3 holds "fig"; it is clicked so the tests can follow that record through each sort.
    test::Click(*v, 30, RowY(3) + 5); // fig
    ASSERT_EQ(v->GetElem(1, v->GetRow()), "fig");
    // The cursor history is cleared so only the cursors set by the sort are recorded.
    Screen->ClearCursorHistory();
    // The test clock advances by 1000 before each further click, keeping every click apart from
    // the one before.
    test::Advance(1000);
    // The point (30, 10) lies in the header of column 1. The first click sorts descending, so
    // "pear" comes first while the current row moves with "fig".
    test::Click(*v, 30, 10);
    EXPECT_EQ(v->GetSortColumn(), 1);
    EXPECT_FALSE(v->GetSortOrder());
    EXPECT_EQ(v->GetElem(1, 1), "pear");
    EXPECT_EQ(v->GetElem(1, v->GetRow()), "fig");
    // The sort shows the hourglass cursor and then restores the default, with no other cursor
    // change in between.
    EXPECT_EQ(Screen->CursorHistory(), (std::vector<TCursor>{crHourGlass, crDefault}));
    test::Advance(1000);
    // A second click on the same header turns the order ascending, with "apple" first.
    test::Click(*v, 30, 10);
    EXPECT_TRUE(v->GetSortOrder());
    EXPECT_EQ(v->GetElem(1, 1), "apple");
    EXPECT_EQ(v->GetElem(1, v->GetRow()), "fig");
    // Within 4 pixels of a border the click does not sort.
    test::Advance(1000);
    // x = 62 is 2 pixels from the border between columns 1 and 2 at x 64, so the order stays
    // ascending.
    test::Click(*v, 62, 10);
    EXPECT_TRUE(v->GetSortOrder());
    // Sorting off: nothing.
    v->SetSortEnabled(false);
    test::Advance(1000);
    // This click in the header of column 2 is ignored while sorting is off, so the sort column
    // stays 1.
    test::Click(*v, 100, 10);
    EXPECT_EQ(v->GetSortColumn(), 1);
}

TEST_F(ViewFixture, RowSelectionModes)
{
    Fill();
    int changes = 0;
    // Counts selection changes; in mode 1 each of the two clicks counts once, and only the last
    // row stays marked.
    v->OnSelectedChange = [&](TObject*) { ++changes; };
    // Mode 1: one row.
    test::Click(*v, 30, RowY(2) + 5);
    test::Advance(1000);
    test::Click(*v, 30, RowY(4) + 5);
    EXPECT_EQ(Marked(), (std::vector<int>{4}));
    EXPECT_EQ(changes, 2);
    // Mode 2: Shift extends from the anchor, Ctrl toggles.
    v->SetRowSelectMode(2);
    test::Advance(1000);
    test::Click(*v, 30, RowY(2) + 5);
    test::Advance(1000);
    // Shift marks every row from the anchor (row 2) to the clicked row 5, inclusive.
    test::Click(*v, 30, RowY(5) + 5, mbLeft, {ssShift});
    EXPECT_EQ(Marked(), (std::vector<int>{2, 3, 4, 5}));
    test::Advance(1000);
    // Ctrl toggles only the clicked row, so row 3 drops out and rows 2, 4 and 5 stay.
    test::Click(*v, 30, RowY(3) + 5, mbLeft, {ssCtrl});
    EXPECT_EQ(Marked(), (std::vector<int>{2, 4, 5}));
    // A plain click selects one row; without UseCtrlForMultiSel it toggles.
    test::Advance(1000);
    test::Click(*v, 30, RowY(6) + 5);
    EXPECT_EQ(Marked(), (std::vector<int>{6}));
    v->SetUseCtrlForMultiSel(false);
    test::Advance(1000);
    // With UseCtrlForMultiSel off, a plain click toggles: row 1 is added to row 6.
    test::Click(*v, 30, RowY(1) + 5);
    EXPECT_EQ(Marked(), (std::vector<int>{1, 6}));
    // Releasing below the last row clears the marks.
    test::Advance(1000);
    // y = 240 lies below row 6, which ends at 170. Releasing there empties the marks.
    test::MouseDown(*v, 30, 240);
    test::MouseUp(*v, 30, 240);
    EXPECT_TRUE(Marked().empty());
    // Keys mark the current row.
    v->SetRowSelectMode(1);
    test::SetFocus(*v);
    v->SetRow(2);
    // In mode 1 the down arrow moves the current row from 2 to 3 and marks only the new row.
    test::KeyDown(*v, VK_DOWN);
    EXPECT_EQ(Marked(), (std::vector<int>{3}));
    // Mode 0: no marks, no grid selection, and a header click still sorts.
    v->SetRowSelectMode(0);
    EXPECT_TRUE(Marked().empty());
    EXPECT_FALSE(v->HasSelection());
    test::Advance(1000);
    test::Click(*v, 30, 10);
    EXPECT_EQ(v->GetSortColumn(), 1);
    EXPECT_FALSE(v->HasSelection());
    test::KeyDown(*v, VK_DOWN);
    EXPECT_TRUE(Marked().empty());
}

TEST_F(ViewFixture, CheckBoxesToggleNearTheLeftEdgeOnce)
{
    Fill();
    v->SetCheckedCol(3, true);
    v->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("down"); };
    v->OnChange = [&](TObject*) { log.push_back("change"); };
    v->OnCheckedChange = [&](TObject*, bool s, int32_t c, int32_t r) {
        log.push_back("checked " + std::to_string(s) + " " + std::to_string(c) + "," + std::to_string(r));
    };
    v->OnSelectedChange = [&](TObject*) { log.push_back("selected"); };
    // ColX(3) + 17 is inside the check zone, so the click checks cell (3, 2). The events fire in
    // order: mouse down, change, checked with state, column and row, then selection.
    test::Click(*v, ColX(3) + 17, RowY(2) + 5);
    EXPECT_TRUE(v->GetElemChecked(3, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"down", "change", "checked 1 3,2", "selected"}));
    test::Advance(1000);
    // One pixel further right, at ColX(3) + 18, the click falls outside the zone and the mark
    // stays as it is.
    test::Click(*v, ColX(3) + 18, RowY(2) + 5);
    EXPECT_TRUE(v->GetElemChecked(3, 2));
    // A double click toggles once.
    test::Advance(1000);
    // The double click checks the cell only once; a second toggle would leave row 4 unchecked.
    test::DblClick(*v, ColX(3) + 5, RowY(4) + 5);
    EXPECT_TRUE(v->GetElemChecked(3, 4));
    // Read-only marks: nothing changes.
    v->SetROCheckmarks(true);
    test::Advance(1000);
    log.clear();
    // With read-only marks the click still fires mouse down and selection, but neither change nor
    // checked.
    test::Click(*v, ColX(3) + 5, RowY(5) + 5);
    EXPECT_FALSE(v->GetElemChecked(3, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"down", "selected"}));
    // Pixels: the box outline and the tick.
    v->SetROCheckmarks(false);
    // Row 5 is unmarked and the pattern set to 0, so no selection colour or band covers the box
    // pixels probed below.
    v->SetRowSelect(5, false);
    v->SetColPattern(0);
    const int l = ColX(3), t = RowY(2);
    // Four pixels in from the cell's corner is the box outline in the shadow colour; (l + 6, t +
    // 9) lies on the tick of checked row 2. The same point in unchecked row 3 is white.
    EXPECT_EQ(Pixel(l + 4, t + 4), static_cast<TColor>(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(Pixel(l + 6, t + 9), static_cast<TColor>(0x00002000));
    EXPECT_EQ(Pixel(l + 6, RowY(3) + 9), static_cast<TColor>(0x00FFFFFF)); // unchecked
}

TEST_F(ViewFixture, BandsSelectionAndHighlightColoursAtProbes)
{
    Fill();
    // Pattern 2 bands the rows in pairs: rows 1 and 2 are banded, 3 and 4 white, 5 and 6 banded
    // again.
    v->SetColPattern(2);
    // Row 1 is unmarked so its probe shows the band rather than a selection colour; probes sit one
    // pixel inside the cell to miss the grid lines.
    v->SetRowSelect(1, false);
    const std::vector<TColor> bands{0x00F0E0D0, 0x00F0E0D0, 0x00FFFFFF, 0x00FFFFFF, 0x00F0E0D0, 0x00F0E0D0};
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(Pixel(ColX(2) + 1, RowY(r) + 1), bands[static_cast<std::size_t>(r - 1)]) << r;
    v->SetRowSelect(3, true);
    EXPECT_EQ(Pixel(ColX(2) + 1, RowY(3) + 1), static_cast<TColor>(0x0094BAED));
    // The highlighted column shows its own colour even on a selected row; the other columns of
    // that row keep the selection colour.
    v->SetHighLightColumn(2);
    EXPECT_EQ(Pixel(ColX(2) + 1, RowY(3) + 1), static_cast<TColor>(0x00CC9966));
    EXPECT_EQ(Pixel(ColX(1) + 1, RowY(3) + 1), static_cast<TColor>(0x0094BAED));
}

TEST_F(ViewFixture, PasswordColumnsAndShortenedTexts)
{
    Fill();
    v->SetColumnIsPwd(2, true);
    // Row 3 of the password column is emptied, yet the event still sees six asterisks there, so
    // the mask does not reflect the text's length.
    v->SetElem(2, 3, "");
    std::vector<std::string> seen;
    v->OnBeforeRenderCell = [&](TObject*, int32_t c, int32_t, TColor&, TColor&, TColor&, TFontStyles&,
                                std::string& text) {
        if (c == 2) seen.push_back(text);
        if (c == 1) seen.push_back("1:" + text);
    };
    v->SetElem(1, 1, "a very long name");
    form->PaintPending();
    // Six rows in two watched columns give at least 12 texts in one paint.
    ASSERT_GE(seen.size(), 12u);
    for (const std::string& s : seen)
        if (s.rfind("1:", 0) != 0) {
            EXPECT_EQ(s, "******");
        }
    // The event sees the full text; the cell shows it cut with "..." (column
    // of 64 pixels: 55 for text, 16 characters of 7 pixels).
    EXPECT_EQ(seen.front(), "1:a very long name");
}

TEST_F(ViewFixture, TheEmptyListShowsItsMessage)
{
    // One row is made and then removed, giving 0 data rows while the grid keeps 2 rows: the header
    // and one blank row.
    v->SetNrRows(1);
    v->SetEmptyMsg("none");
    v->SetColorEmptyMsg(0x000000FF);
    v->RemoveRow(1);
    EXPECT_EQ(v->GetNrOfRows(), 0);
    EXPECT_EQ(v->GetRowCount(), 2);
    const int tw = 4 * 7, th = 14;
    // For "none", tw = 4 * 7 = 28 and th = 14, so x = (400 - 28) / 2 = 186 and y = 21 + (215 / 2)
    // - 2 = 21 + 107 - 2 = 126. The probe (188, 131) lies on the message; (10, 200) shows the
    // view's background.
    const int x = (400 - tw) / 2, y = kHead + (250 - kHead - th) / 2 - 2;
    EXPECT_EQ(Pixel(x + 2, y + 5), static_cast<TColor>(0x000000FF));
    EXPECT_EQ(Pixel(10, 200), static_cast<TColor>(ColorToRGB(v->GetColor())));
}

TEST_F(ViewFixture, InPlaceEditingFiresEachEventOnce)
{
    Fill();
    // These options leave out goRowSelect, so single cells can be chosen and edited.
    v->SetOptions({goFixedVertLine, goFixedHorzLine, goColSizing});
    v->SetColumnEditable(1, true);
    // Column 2 is both a check-box column and editable, and cell (2, 1) starts checked.
    v->SetCheckedCol(2, true);
    v->SetColumnEditable(2, true);
    v->SetElemChecked(2, 1, true);
    int sets = 0;
    v->OnSetEditText = [&](TObject*, int32_t c, int32_t r, const std::string& t) {
        ++sets;
        log.push_back(std::to_string(c) + "," + std::to_string(r) + "=" + t);
    };
    test::SetFocus(*v);
    test::Click(*v, 30, RowY(2) + 5);
    test::KeyDown(*v, VK_F2);
    ASSERT_TRUE(v->GetEditorMode());
    auto* ed = dynamic_cast<TCustomEdit*>(v->InplaceEditor());
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->GetText(), "apple");
    test::TypeText(*ed, "plum");
    test::KeyDown(*ed, VK_RETURN);
    EXPECT_EQ(v->GetElem(1, 2), "plum");
    EXPECT_EQ(sets, 1);
    // The event names grid column 0 for data column 1, since there are no fixed columns, and fires
    // once for the one edit.
    EXPECT_EQ(log, (std::vector<std::string>{"0,2=plum"}));
    // A check-box cell is edited without its mark, which stays.
    test::Advance(1000);
    test::Click(*v, ColX(2) + 30, RowY(1) + 5);
    test::KeyDown(*v, VK_F2);
    ed = dynamic_cast<TCustomEdit*>(v->InplaceEditor());
    ASSERT_NE(ed, nullptr);
    // The editor shows the cell without its mark. After the edit, the stored text is the mark "X"
    // followed by "11", so the check survives.
    EXPECT_EQ(ed->GetText(), "10");
    test::TypeText(*ed, "11");
    test::KeyDown(*ed, VK_RETURN);
    EXPECT_EQ(v->Data().GetStored(2, 1), "X11");
    // A column that is not editable shows no editor.
    test::Advance(1000);
    // Column 3 was never made editable, so F2 opens no editor there.
    test::Click(*v, ColX(3) + 30, RowY(1) + 5);
    test::KeyDown(*v, VK_F2);
    EXPECT_FALSE(v->GetEditorMode());
}

TEST_F(ViewFixture, TopRowStaysWithinTheGrid)
{
    Fill();
    // A top row far past the end is clamped to at most MaxTopRow and the last grid row. A negative
    // one becomes 1, the first row below the header.
    v->SetTopRow(100);
    EXPECT_LE(v->GetTopRow(), v->GetRowCount() - 1);
    EXPECT_LE(v->GetTopRow(), v->MaxTopRow());
    v->SetTopRow(-3);
    EXPECT_EQ(v->GetTopRow(), 1);
}

TEST_F(ViewFixture, TheRowEditorWritesOnlyWhatTheUserChanged)
{
    v->SetNrCols(4);
    v->SetNrRows(7);
    v->SetColName(1, "Colour");
    v->SetColName(2, "Note");
    v->SetColName(3, "Number");
    v->SetColName(4, "When");
    // Each format yields a control for its column: column 1 a combo box (drop-down count 5, 3
    // items, width 120), column 2 a disabled edit, column 3 a numeric input 90 wide, and column 4
    // a date picker.
    v->SetColumnFormat(1, "[c:5][120]red|green|blue");
    v->SetColumnFormat(2, "[#s][100]x");
    v->SetColumnFormat(3, "[i][90]rix3");
    v->SetColumnFormat(4, "[ddd.MM.yyyy][110]");
    v->SetElem(2, 7, "kept");
    v->SetElem(4, 7, "07.03.2005");
    int changes = 0;
    v->OnChange = [&](TObject*) { ++changes; };
    bool inspected = false;
    test::SetModalHandler([&](TForm& f) {
        inspected = true;
        // L = 6 * 7 + 8 = 50 is the label width of the longest caption. So the dialog is 120 + 50
        // + 28 = 198 wide, from the widest control, and 4 * 25 + 83 = 183 high for four rows.
        const int L = 6 * 7 + 8; // "Colour"/"Number" in the fixed font
        EXPECT_EQ(f.GetWidth(), 120 + L + 28);
        EXPECT_EQ(f.GetHeight(), 4 * 25 + 83);
        EXPECT_EQ(f.GetCaption(), "Editing Row 7");
        // Controls are named "runtime_rlre_" plus the control kind and the column number.
        auto* cb = dynamic_cast<TComboBox*>(f.FindComponent("runtime_rlre_CBox1"));
        auto* ed = dynamic_cast<TEdit*>(f.FindComponent("runtime_rlre_Edit2"));
        auto* ni = dynamic_cast<PYX_NumIO::TNumIO*>(f.FindComponent("runtime_rlre_NumIO3"));
        auto* dp = dynamic_cast<TDateTimePicker*>(f.FindComponent("runtime_rlre_DtPick4"));
        auto* lab = dynamic_cast<TLabel*>(f.FindComponent("runtime_rlre_Label3"));
        EXPECT_TRUE(cb && ed && ni && dp && lab);
        // Cancels early rather than touch a missing control.
        if (!(cb && ed && ni && dp && lab)) return mrCancel;
        EXPECT_EQ(lab->GetCaption(), "Number:");
        EXPECT_EQ(cb->GetDropDownCount(), 5);
        EXPECT_EQ(cb->Items().GetCount(), 3);
        EXPECT_FALSE(ed->GetEnabled());
        EXPECT_EQ(ed->GetText(), "kept");
        // The empty number cell is shown as "007", but the editor does not write it back since the
        // user never typed it.
        EXPECT_EQ(ni->GetText(), "007");
        EXPECT_EQ(ni->GetWidth(), 90);
        EXPECT_DOUBLE_EQ(dp->GetDateTime(), EncodeDate(2005, 3, 7));
        cb->SetText("blue");
        return mrOk;
    });
    // Only the combo box was changed, so only column 1 gets new text, and OnChange fires once.
    // Afterwards painting is resumed and no edit form is left.
    EXPECT_EQ(v->EditRowEntries(7, 10, 10), mrOk);
    EXPECT_TRUE(inspected);
    EXPECT_EQ(v->GetElem(1, 7), "blue");
    EXPECT_EQ(v->GetElem(2, 7), "kept");
    EXPECT_EQ(v->GetElem(3, 7), "");          // the shown default was not typed by the user
    EXPECT_EQ(v->GetElem(4, 7), "07.03.2005"); // the date was not touched
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(v->GetSuppressPaint());
    EXPECT_EQ(v->EditForm(), nullptr);
    // Cancel writes nothing; invalid numbers and unknown list items leave
    // their cells.
    v->SetColumnFormat(1, "[l]red|green");
    test::SetModalHandler([&](TForm& f) {
        dynamic_cast<TComboBox*>(f.FindComponent("runtime_rlre_CBox1"))->SetText("purple");
        dynamic_cast<PYX_NumIO::TNumIO*>(f.FindComponent("runtime_rlre_NumIO3"))->SetEditText("12x");
        return mrOk;
    });
    EXPECT_EQ(v->EditRowEntries(7, 10, 10), mrOk);
    EXPECT_EQ(v->GetElem(1, 7), "blue");
    EXPECT_EQ(v->GetElem(3, 7), "");
    test::SetModalHandler([&](TForm& f) {
        dynamic_cast<TComboBox*>(f.FindComponent("runtime_rlre_CBox1"))->SetText("green");
        return mrCancel;
    });
    // Cancel returns mrCancel and writes nothing, even though the combo box text was changed.
    EXPECT_EQ(v->EditRowEntries(7, 10, 10), mrCancel);
    EXPECT_EQ(v->GetElem(1, 7), "blue");
    // A form of the caller's keeps its own components only.
    TForm own(nullptr);
    auto* keep = new TLabel(&own);
    keep->SetName("mine");
    test::SetModalHandler([&](TForm& f) {
        // L is still 50, so a 200-wide combo box gives 200 + 50 + 28 = 278.
        EXPECT_EQ(f.GetWidth(), 200 + 50 + 28);
        return mrOk;
    });
    v->SetColumnFormat(1, "[c][200]a|b");
    own.SetBounds(0, 0, 100, 100);
    EXPECT_EQ(v->EditRowEntries(7, &own, 0, 0), mrOk);
    EXPECT_EQ(own.GetComponentCount(), 1);
    // An exception from the handler still cleans up.
    test::SetModalHandler([&](TForm&) -> TModalResult { throw std::runtime_error("boom"); });
    // The exception passes through EditRowEntries, yet the added controls are gone and painting is
    // resumed.
    EXPECT_THROW(v->EditRowEntries(7, &own, 0, 0), std::runtime_error);
    EXPECT_EQ(own.GetComponentCount(), 1);
    EXPECT_FALSE(v->GetSuppressPaint());
}

TEST(RepListDates, TextsReadByTheirFormat)
{
    struct Case {
        const char* text;
        const char* format;
        bool ok;
        double value;
    };
    const double t1505 = EncodeTime(15, 5, 0, 0);
    // Failing rows cover text before the first field, a wrong separator, a non-digit month, a
    // month name not accepted, 31 February, hour 25, and a format with a letter left over after
    // the text ends.
    for (const Case& c : std::vector<Case>{
             {"07.03.2005", "dd.MM.yyyy", true, EncodeDate(2005, 3, 7)},
             {"3:05 pm", "h:mm tt", true, t1505},
             {"12:30 AM", "hh:mm tt", true, EncodeTime(0, 30, 0, 0)},
             {"12:30 p", "h:mm t", true, EncodeTime(12, 30, 0, 0)},
             {"7 march 2005", "d MMMM yyyy", true, EncodeDate(2005, 3, 7)},
             {"Mar 7, 2005", "MMM d, yyyy", true, EncodeDate(2005, 3, 7)},
             {"Monday 7.3.2005", "dddd d.M.yyyy", true, EncodeDate(2005, 3, 7)},
             {"on 7.3.2005", "'on' d.M.yyyy", true, EncodeDate(2005, 3, 7)},
             {"x7.3.2005", "d.M.yyyy", false, 0},
             {"7-3-2005", "d.M.yyyy", false, 0},
             {"07.0a.2005", "dd.MM.yyyy", false, 0},
             {"Mrz 7", "MMM d", false, 0},
             {"31.02.2005", "dd.MM.yyyy", false, 0},
             {"25:00", "HH:mm", false, 0},
             {"1.1.2000", "d.M.yyyy q", false, 0},
         }) {
        // v starts at -1 and is checked only when parsing succeeds.
        TDateTime v = -1;
        EXPECT_EQ(ParseDateTimeText(c.text, c.format, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST_F(ViewFixture, ReadingADocumentResetsTheGrid)
{
    Fill();
    v->SetHighLightRow(6);
    TRLData d(nullptr);
    d.SetNrCols(2);
    d.SetNrRows(2);
    d.SetElem(1, 1, "x");
    // The document of 2 columns and 2 rows replaces the grid: 2 columns and 3 grid rows counting
    // the header, with the highlighted row reset to 0.
    ASSERT_TRUE(v->ReadFromXMLString(d.XMLText(false, "a"), "a"));
    EXPECT_EQ(v->GetColCount(), 2);
    EXPECT_EQ(v->GetRowCount(), 3);
    EXPECT_EQ(v->GetHighLightRow(), 0);
    EXPECT_EQ(v->GetElem(1, 1), "x");
    // A text that cannot be read returns false and leaves the grid as it was.
    EXPECT_FALSE(v->ReadFromXMLString("garbage", ""));
    EXPECT_EQ(v->GetColCount(), 2);
}

TEST_F(ViewFixture, AssignCopiesDataAndLook)
{
    Fill();
    v->SetColAlignment(2, taRightJustify);
    v->SetColPattern(3);
    v->SetComHdVis(true);
    TReportListView* w = new TReportListView(form.get());
    // Assign copies cells, column alignment, colour pattern and the common header, which gives 2
    // fixed rows. Assigning a view to itself leaves its data as it is.
    w->Assign(v);
    EXPECT_EQ(w->GetNrOfColumns(), 3);
    EXPECT_EQ(w->GetElem(1, 4), "banana");
    EXPECT_EQ(w->GetColAlignment(2), taRightJustify);
    EXPECT_EQ(w->GetRowColPattern(), 3);
    EXPECT_EQ(w->GetFixedRows(), 2);
    w->Assign(w);
    EXPECT_EQ(w->GetElem(1, 4), "banana");
}

} // namespace
