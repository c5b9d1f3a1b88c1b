// Combo box and scroll bar: user selection through the drop-down hook and the
// keyboard, programmatic writes, free text, owner drawing, scrolling.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHooks.h"

using namespace vcl;

namespace {

using Log = std::vector<std::string>;

// Fixture with a 150-pixel-wide combo box at (10,10) holding red, green, blue and Gray, in the
// default csDropDown style. Its handlers append to log, and OnChange records the item index at
// that moment, so tests can compare the exact order of events.
struct ComboFixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    TComboBox* combo = nullptr;
    Log log;
    void SetUp() override
    {
        SetForceFixedFont(true);
        SetForceMonochromeText(true);
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
        combo = new TComboBox(form.get());
        combo->SetParent(form.get());
        combo->SetBounds(10, 10, 150, 22);
        for (const char* s : {"red", "green", "blue", "Gray"}) combo->Items().Add(s);
        combo->OnChange = [this](TObject*) { log.push_back("change " + std::to_string(combo->GetItemIndex())); };
        combo->OnClick = [this](TObject*) { log.push_back("click"); };
        combo->OnDropDown = [this](TObject*) { log.push_back("dropdown"); };
        combo->OnCloseUp = [this](TObject*) { log.push_back("closeup"); };
    }
    void TearDown() override
    {
        // The drop-down handler is a global hook. It is cleared before the form goes, so no lambda
        // bound to this fixture's locals reaches the next test.
        test::SetDropDownHandler(nullptr);
        form.reset();
        SetForceFixedFont(false);
        SetForceMonochromeText(false);
    }
};

TEST_F(ComboFixture, ClickOpensTheListAndAPickIsAUserSelection)
{
    combo->SetStyle(csDropDownList);
    bool sawDropped = false;
    // The hook runs while the list is open and returns the picked index. Here it records that
    // DroppedDown is true during the pick, and it picks 2, "blue".
    test::SetDropDownHandler([&](TComboBox& c) {
        sawDropped = c.GetDroppedDown();
        log.push_back("list");
        return 2;
    });
    test::Click(*combo, 40, 10);
    EXPECT_TRUE(sawDropped);
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_EQ(combo->GetItemIndex(), 2);
    EXPECT_EQ(combo->GetText(), "blue");
    // The hook runs after OnDropDown. A pick logs change and then click, both before closeup.
    EXPECT_EQ(log, (Log{"dropdown", "list", "change 2", "click", "closeup"}));
    EXPECT_TRUE(combo->Focused());
}

TEST_F(ComboFixture, ClosingWithoutAPickOrWithoutAHandlerChangesNothing)
{
    combo->SetStyle(csDropDownList);
    combo->SetItemIndex(1);
    // Three openings, each by a different path, end without a selection. With no hook the list
    // closes at once; -1 means nothing was picked; 99 is past the last item and is ignored. Each
    // still logs dropdown and closeup, and index 1 stays selected.
    test::Click(*combo, 40, 10); // no handler: the list closes at once
    test::SetDropDownHandler([](TComboBox&) { return -1; });
    test::Advance(1000);
    // Alt+Down opens the list from the keyboard.
    test::KeyDown(*combo, VK_DOWN, {ssAlt});
    test::SetDropDownHandler([](TComboBox&) { return 99; });
    test::Advance(1000);
    test::Click(*combo, 40, 10);
    EXPECT_EQ(combo->GetItemIndex(), 1);
    EXPECT_EQ(log, (Log{"dropdown", "closeup", "dropdown", "closeup", "dropdown", "closeup"}));
}

TEST_F(ComboFixture, ProgrammaticWritesFireNothing)
{
    combo->SetStyle(csDropDownList);
    combo->SetItemIndex(3);
    EXPECT_EQ(combo->GetText(), "Gray");
    // An index past the last item clears both the selection and the text instead of raising.
    combo->SetItemIndex(7);
    EXPECT_EQ(combo->GetItemIndex(), -1);
    EXPECT_EQ(combo->GetText(), "");
    combo->SetText("green");
    EXPECT_EQ(combo->GetItemIndex(), 1);
    combo->SetText("purple"); // not an item: nothing selected in a choice-only box
    EXPECT_EQ(combo->GetItemIndex(), -1);
    EXPECT_EQ(combo->GetText(), "");
    combo->SetItemIndex(2);
    combo->Items().Delete(3); // an item after the selection: it stays
    EXPECT_EQ(combo->GetItemIndex(), 2);
    // Clearing the items also clears the selection.
    combo->Items().Clear();
    EXPECT_EQ(combo->GetItemIndex(), -1);
    EXPECT_TRUE(log.empty());
}

TEST_F(ComboFixture, KeyboardSelection)
{
    combo->SetStyle(csDropDownList);
    test::SetFocus(*combo);
    // A step is a key code, or, when key is 0, a character sent as KeyPress. It carries the index
    // expected afterwards and the number of log entries it adds.
    struct Step {
        uint16_t key;
        char ch;
        int expIndex;
        size_t expEvents; // log entries added
    };
    // Each move logs two entries, and a key that cannot move logs none. Typed letters match the
    // start of items without regard to case. The search begins at the item after the selection and
    // wraps past the end.
    const std::vector<Step> steps = {
        {VK_DOWN, 0, 0, 2},  // from none to the first
        {VK_DOWN, 0, 1, 2},
        {VK_UP, 0, 0, 2},
        {VK_UP, 0, 0, 0},    // at the top: nothing
        {VK_END, 0, 3, 2},
        {VK_DOWN, 0, 3, 0},  // at the bottom: nothing
        {0, 'g', 1, 2},      // next item starting with g or G after Gray wraps to green
        {0, 'g', 3, 2},
        {0, 'x', 3, 0},      // no item starts with x
        {VK_HOME, 0, 0, 2},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const size_t before = log.size();
        if (steps[i].key) test::KeyDown(*combo, steps[i].key);
        else test::KeyPress(*combo, steps[i].ch);
        EXPECT_EQ(combo->GetItemIndex(), steps[i].expIndex);
        EXPECT_EQ(log.size() - before, steps[i].expEvents);
    }
}

TEST_F(ComboFixture, DropDownStyleTakesFreeText)
{
    // In this style any text is kept, and only text equal to an item selects it.
    ASSERT_EQ(combo->GetStyle(), csDropDown);
    combo->SetText("anything");
    EXPECT_EQ(combo->GetText(), "anything");
    EXPECT_EQ(combo->GetItemIndex(), -1);
    EXPECT_TRUE(log.empty());
    test::SetFocus(*combo); // selects all: typing replaces it
    // Each typed character logs one change. That gives three with index -1 for "blu", then "change
    // 2" when "e" completes "blue", then one more with -1 when backspace brings the text back to
    // "blu".
    test::TypeText(*combo, "blu");
    EXPECT_EQ(combo->GetText(), "blu");
    EXPECT_EQ(combo->GetItemIndex(), -1);
    test::TypeText(*combo, "e");
    EXPECT_EQ(combo->GetItemIndex(), 2); // the text now equals an item
    // The key-down and the backspace character together remove one character and log one change.
    test::KeyDown(*combo, VK_BACK);
    test::KeyPress(*combo, '\b');
    EXPECT_EQ(combo->GetText(), "blu");
    EXPECT_EQ(log, (Log{"change -1", "change -1", "change -1", "change 2", "change -1"}));
    // A press on the button opens the list; one in the text does not.
    test::SetDropDownHandler([](TComboBox&) { return 0; });
    log.clear();
    // x 20 is in the text part. x 142 is 8 pixels inside the right edge, on the button, which
    // opens the list; there the hook picks item 0.
    test::Click(*combo, 20, 10);
    EXPECT_TRUE(log.empty());
    test::Advance(1000);
    test::Click(*combo, 150 - 8, 10);
    EXPECT_EQ(combo->GetText(), "red");
    EXPECT_EQ(log, (Log{"dropdown", "change 0", "click", "closeup"}));
}

TEST_F(ComboFixture, DropDownHandlerMayChangeTheItemsBeforeTheListShows)
{
    combo->SetStyle(csDropDownList);
    // OnDropDown runs before the hook, so the item it adds is already in the list. The hook sees 5
    // items and picks the new one at index 4.
    combo->OnDropDown = [this](TObject*) { combo->Items().Add("late"); };
    int seen = 0;
    test::SetDropDownHandler([&](TComboBox& c) {
        seen = c.Items().GetCount();
        return 4;
    });
    test::Click(*combo, 40, 10);
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(combo->GetText(), "late");
}

TEST_F(ComboFixture, OwnerDrawnRowsAndTheClosedField)
{
    combo->SetStyle(csOwnerDrawFixed);
    // ItemHeight sets the height of the list rows and leaves the closed box at 22 pixels.
    combo->SetItemHeight(16);
    EXPECT_EQ(combo->GetHeight(), 22);
    std::vector<std::string> draws;
    // Each draw is logged as the index, plus s when the row is selected and e when it is the
    // closed field.
    combo->OnDrawItem = [&](TObject* sender, int index, const TRect& r, TOwnerDrawState st) {
        auto* cb = static_cast<TComboBox*>(sender);
        draws.push_back(std::to_string(index) + (st.Contains(odSelected) ? "s" : "") +
                        (st.Contains(odComboBoxEdit) ? "e" : ""));
        TCanvas& c = cb->ItemCanvas();
        // The brush is prepared: fill the row with it, then a marker block
        // coloured by the row.
        c.FillRect(r);
        c.Brush().SetColor(index == 0 ? clRed : clBlue);
        c.FillRect({r.Left + 2, r.Top + 2, r.Left + 10, r.Bottom - 2});
    };
    // Painting the closed field draws item 0 with the edit flag, and that draw comes last. Its
    // marker block is red, and point (18,21) on the form falls inside it.
    combo->SetItemIndex(0);
    form->PaintPending();
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back(), "0e");
    const TSurface& s = form->BackBuffer().Surface();
    EXPECT_EQ(s.Row(10 + 11)[10 + 3 + 5], clRed);

    TBitmap list;
    // The hook renders the list and picks by a point. One pixel of frame and then 16-pixel rows
    // put y 20 in row 1.
    test::SetDropDownHandler([&](TComboBox& c) {
        list = c.RenderList(0, 1);
        return c.ListItemAt(1 + 16 + 3); // a point in the second row
    });
    draws.clear();
    test::Click(*combo, 40, 10);
    EXPECT_EQ(combo->GetItemIndex(), 1);
    // Four rows of 16 plus a 1-pixel frame at top and bottom give 66 pixels. The width equals the
    // box's 150.
    EXPECT_EQ(list.GetHeight(), 4 * 16 + 2);
    EXPECT_EQ(list.GetWidth(), 150);
    // The render draws the four rows in order, and only row 1 is flagged as selected.
    EXPECT_EQ((std::vector<std::string>(draws.begin(), draws.begin() + 4)), (std::vector<std::string>{"0", "1s", "2", "3"}));
    // Column 6 lies in each row's marker block, and column 60 in the row's prepared brush. Row 0
    // of the bitmap is the frame.
    EXPECT_EQ(list.ScanLine(1 + 8)[1 + 5], clRed);
    EXPECT_EQ(list.ScanLine(1 + 16 + 8)[1 + 5], clBlue);
    EXPECT_EQ(list.ScanLine(1 + 16 + 8)[60], ColorToRGB(clHighlight)); // the selected row's brush
    EXPECT_EQ(list.ScanLine(1 + 8)[60], ColorToRGB(clWindow));
    EXPECT_EQ(list.ScanLine(0)[60], ColorToRGB(clWindowFrame));
}

TEST_F(ComboFixture, VariableRowHeightsAndDropDownCount)
{
    combo->SetStyle(csOwnerDrawVariable);
    // Row i is 10 + 5i pixels high, giving 10, 15, 20 and 25. With the frame, the list is 72
    // pixels.
    combo->OnMeasureItem = [](TObject*, int index, int& h) { h = 10 + index * 5; };
    EXPECT_EQ(combo->ListHeight(), 10 + 15 + 20 + 25 + 2);
    // Row 0 covers y 1 to 10 and row 1 covers y 11 to 25. So y 25 is row 1's last pixel and y 26
    // belongs to row 2.
    EXPECT_EQ(combo->ListItemAt(1 + 10 + 14), 1);
    EXPECT_EQ(combo->ListItemAt(1 + 10 + 15), 2);
    // With a drop-down count of 2, only two rows show. From the top that is 10 + 15 + 2 = 27
    // pixels; from row 2 it is 20 + 25 + 2 = 47. y 31 is past the 27 pixels shown from row 0, so
    // it hits no row.
    combo->SetDropDownCount(2);
    EXPECT_EQ(combo->ListHeight(), 10 + 15 + 2);
    EXPECT_EQ(combo->ListHeight(2), 20 + 25 + 2);
    EXPECT_EQ(combo->ListItemAt(1 + 30, 0), -1);
}

TEST_F(ComboFixture, OutsizedRowHeightsAndCountsAreBounded)
{
    combo->SetStyle(csOwnerDrawVariable);
    // Row heights are held between 1 and 255 and the drop-down count to 1000. The list height
    // therefore comes out as 4 * 255 + 2 = 1022.
    combo->OnMeasureItem = [](TObject*, int, int& h) { h = INT32_MAX; };
    combo->SetDropDownCount(INT32_MAX);
    EXPECT_EQ(combo->GetDropDownCount(), 1000);
    EXPECT_EQ(combo->ListHeight(), 4 * 255 + 2);
    combo->SetItemHeight(INT32_MAX);
    EXPECT_EQ(combo->GetItemHeight(), 255);
    test::SetFocus(*combo);
    // Page Down lands on item 3, the last one.
    test::KeyDown(*combo, VK_NEXT);
    EXPECT_EQ(combo->GetItemIndex(), 3);
    // A negative measured height counts as 1 pixel per row.
    combo->OnMeasureItem = [](TObject*, int, int& h) { h = -7; };
    EXPECT_EQ(combo->ListHeight(), 4 * 1 + 2);
}

TEST_F(ComboFixture, ClosedDropDownListShowsFocusAndArrow)
{
    SetFixedFontBlockGlyphs(true);
    combo->SetStyle(csDropDownList);
    combo->SetItemIndex(0);
    form->PaintPending();
    const TSurface& s = form->BackBuffer().Surface();
    // Unfocused: the row on the window colour, the arrow button on the right.
    EXPECT_EQ(s.Row(10 + 11)[10 + 100], ColorToRGB(clWindow));
    // The arrow button is taken as 17 pixels wide at the box's right, inside a 2-pixel border: bx
    // = 10 + 150 - 2 - 17 = 141 and by = 12. In its column 8, row 9 (the arrow's tip) shows button
    // text and row 3, above the arrow, shows button face.
    const int bx = 10 + 150 - 2 - 17, by = 10 + 2;
    EXPECT_EQ(s.Row(by + 9)[bx + 8], ColorToRGB(clBtnText));  // the arrow's tip row
    EXPECT_EQ(s.Row(by + 3)[bx + 8], ColorToRGB(clBtnFace));
    test::SetFocus(*combo);
    form->PaintPending();
    EXPECT_EQ(s.Row(10 + 11)[10 + 100], ColorToRGB(clHighlight));
    SetFixedFontBlockGlyphs(false);
}

// ---------------------------------------------------------------------------
// Scroll bar

struct ScrollFixture : ::testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TScrollBar* bar = nullptr;
    Log log;
    void SetUp() override
    {
        form->SetBounds(0, 0, 300, 300);
        bar = new TScrollBar(form.get());
        bar->SetParent(form.get());
        // Two 16-pixel arrows leave a 200-pixel track, and at position 0 the thumb spans x 16 to
        // 32.
        bar->SetBounds(0, 0, 232, 16); // a track of 200 pixels
        bar->SetParams(0, 0, 99);
        bar->SetLargeChange(10);
        bar->OnChange = [this](TObject*) { log.push_back("change " + std::to_string(bar->GetPosition())); };
        // OnScroll logs the scroll code as a number, together with the proposed position.
        bar->OnScroll = [this](TObject*, TScrollCode code, int& pos) {
            log.push_back("scroll " + std::to_string(code) + " " + std::to_string(pos));
        };
    }
};

TEST_F(ScrollFixture, ParamsAreClampedAndChangeFiresOnlyOnMoves)
{
    // 150 is clamped to Max, 99. A page size of 20 lowers the highest position to 99 - 20 + 1 = 80
    // and pulls the position down with it. Setting 99 while already at 99 logs nothing, which
    // leaves exactly three changes.
    bar->SetPosition(150);
    EXPECT_EQ(bar->GetPosition(), 99);
    bar->SetPosition(99);
    bar->SetPageSize(20);
    EXPECT_EQ(bar->MaxPosition(), 80);
    EXPECT_EQ(bar->GetPosition(), 80);
    bar->SetMax(-5); // below Min: raised to Min
    EXPECT_EQ(bar->GetMax(), 0);
    EXPECT_EQ(bar->GetPosition(), 0);
    EXPECT_EQ(log, (Log{"change 99", "change 80", "change 0"}));
}

TEST_F(ScrollFixture, ArrowsTrackKeysAndThumbDrag)
{
    // At 0 the left arrow still sends its scroll code and end code, but the position stays and no
    // change is logged. The right arrow then logs its code, the change and the end code.
    test::Click(*bar, 5, 8); // left arrow at 0: stays
    test::Advance(1000);
    test::Click(*bar, 232 - 5, 8);
    EXPECT_EQ(bar->GetPosition(), 1);
    EXPECT_EQ(log, (Log{"scroll 0 0", "scroll 8 0", "scroll 1 1", "change 1", "scroll 8 1"}));
    log.clear();
    test::Advance(1000);
    // x 200 is on the track right of the thumb, so the large change of 10 is added.
    test::Click(*bar, 200, 8); // the track right of the thumb: a page
    EXPECT_EQ(bar->GetPosition(), 11);
    test::KeyDown(*bar, VK_END);
    EXPECT_EQ(bar->GetPosition(), 99);
    test::KeyDown(*bar, VK_LEFT);
    EXPECT_EQ(bar->GetPosition(), 98);
    // Keys for the other axis are ignored.
    test::KeyDown(*bar, VK_UP); // not this bar's direction
    EXPECT_EQ(bar->GetPosition(), 98);
    // The thumb (16 pixels, no page size) moves over 184 pixels for 99 steps.
    bar->SetPosition(0);
    log.clear();
    const TRect t = bar->ThumbRect();
    EXPECT_EQ(t, (TRect{16, 0, 32, 16}));
    test::MouseDown(*bar, 20, 8);
    // The thumb travels 200 - 16 = 184 pixels over 99 steps. A 92-pixel drag gives 92 * 99 / 184 =
    // 49.5, which rounds to 50. The drag logs a tracking code with the position, then the change,
    // then two more codes on release.
    test::MouseMove(*bar, 20 + 92, 8, {ssLeft});
    EXPECT_EQ(bar->GetPosition(), 50); // halfway (rounded)
    test::MouseUp(*bar, 20 + 92, 8);
    EXPECT_EQ(log, (Log{"scroll 5 50", "change 50", "scroll 4 50", "scroll 8 50"}));
    // Position 50 maps the thumb's left edge back to 16 + 92.
    EXPECT_EQ(bar->ThumbRect().Left, 16 + 92);
}

TEST_F(ScrollFixture, ExtremeRangesAndSteps)
{
    // The whole int range, steps far beyond it: positions stay in range.
    bar->SetParams(0, INT32_MIN, INT32_MAX);
    // The page size is kept as given, and the highest position is INT32_MAX - INT32_MAX + 1 = 1.
    // Once the page is 1 the highest is INT32_MAX. One right step and then a page reach it without
    // wrapping; Home goes to INT32_MIN, and Left stays there.
    bar->SetSmallChange(INT32_MAX);
    bar->SetLargeChange(INT32_MAX);
    bar->SetPageSize(INT32_MAX);
    EXPECT_EQ(bar->GetPageSize(), INT32_MAX);
    EXPECT_EQ(bar->MaxPosition(), 1);
    bar->SetPageSize(1);
    test::SetFocus(*bar);
    test::KeyDown(*bar, VK_RIGHT);
    test::KeyDown(*bar, VK_NEXT);
    EXPECT_EQ(bar->GetPosition(), INT32_MAX);
    test::KeyDown(*bar, VK_HOME);
    EXPECT_EQ(bar->GetPosition(), INT32_MIN);
    test::KeyDown(*bar, VK_LEFT);
    EXPECT_EQ(bar->GetPosition(), INT32_MIN);
    const TRect t = bar->ThumbRect();
    ASSERT_FALSE(t.IsEmpty());
    // Dragging the thumb far past the end of the track ends at INT32_MAX. The final paint draws
    // with these extreme values.
    test::MouseDown(*bar, t.Left + 1, 8);
    test::MouseMove(*bar, 500, 8, {ssLeft});
    test::MouseUp(*bar, 500, 8);
    EXPECT_EQ(bar->GetPosition(), INT32_MAX);
    form->PaintPending();
}

TEST_F(ScrollFixture, ScrollHandlerMayChangeTheNewPosition)
{
    // The handler may rewrite the proposed position, so the page step at x 200 lands on 42 instead
    // of 10.
    bar->OnScroll = [](TObject*, TScrollCode code, int& pos) {
        if (code == scPageDown) pos = 42;
    };
    test::Click(*bar, 200, 8);
    EXPECT_EQ(bar->GetPosition(), 42);
}

TEST_F(ScrollFixture, PageSizeSetsTheThumbLengthAndVerticalBarsTurn)
{
    // A page of 50 out of a range of 100 makes the thumb 100 of the 200 track pixels long.
    bar->SetPageSize(50); // half the range: half the track
    EXPECT_EQ(bar->ThumbRect().Width(), 100);
    // Switching to vertical swaps width and height, and the thumb then runs along y from 16 to
    // 116.
    bar->SetKind(sbVertical);
    EXPECT_EQ(bar->GetWidth(), 16);
    EXPECT_EQ(bar->GetHeight(), 232);
    EXPECT_EQ(bar->ThumbRect(), (TRect{0, 16, 16, 116}));
    form->PaintPending();
    const TSurface& s = form->BackBuffer().Surface();
    // These pixels are the thumb's top-left edge, its face in the middle, and the dark shadow at
    // its bottom-right.
    EXPECT_EQ(s.Row(16)[0], ColorToRGB(clBtnHighlight)); // the thumb's raised edge
    EXPECT_EQ(s.Row(60)[8], ColorToRGB(clBtnFace));
    EXPECT_EQ(s.Row(115)[15], ColorToRGB(cl3DDkShadow));
}

} // namespace

namespace {

TEST_F(ComboFixture, SortedKeepsItemsInOrderAndTheSelectionOnItsItem)
{
    combo->SetStyle(csDropDownList);
    combo->SetItemIndex(1); // "green"
    // Sorting orders the items without regard to case, and the selection follows green from index
    // 1 to index 2.
    combo->SetSorted(true);
    EXPECT_EQ(combo->Items().Strings(), (std::vector<std::string>{"blue", "Gray", "green", "red"}))
        << "without regard to case";
    EXPECT_EQ(combo->GetItemIndex(), 2);
    EXPECT_EQ(combo->GetText(), "green");
    // Adding (or inserting anywhere) puts the item at its place, after equal
    // ones; the selection follows its item.
    struct Step {
        const char* add;
        int at;
        int selected;
    } steps[] = {{"apple", 0, 3}, {"GREEN", 4, 3}, {"zinc", 6, 3}, {"\xC9tain", 7, 3}};
    for (const Step& s : steps) {
        EXPECT_EQ(combo->Items().Add(s.add), s.at) << s.add;
        EXPECT_EQ(combo->GetItemIndex(), s.selected) << s.add;
    }
    // In a sorted list Insert ignores the given index: cyan lands at 2, which moves green to 4.
    combo->Items().Insert(0, "cyan");
    EXPECT_EQ(combo->Items().Get(2), "cyan");
    EXPECT_EQ(combo->GetItemIndex(), 4);
    EXPECT_EQ(combo->GetText(), "green");
    // Renaming moves the item; deleting one before the selection shifts it,
    // deleting the selected one clears it.
    combo->Items().Set(4, "aqua");
    EXPECT_EQ(combo->Items().Get(1), "aqua");
    EXPECT_EQ(combo->GetItemIndex(), 1);
    combo->Items().Delete(0);
    EXPECT_EQ(combo->GetItemIndex(), 0);
    combo->Items().Delete(0);
    EXPECT_EQ(combo->GetItemIndex(), -1);
    EXPECT_EQ(combo->GetText(), "");
    EXPECT_TRUE(log.empty()) << "none of this is a user selection";
    // A text set in one piece is sorted too.
    combo->Items().SetText("b\r\nA\r\nc");
    EXPECT_EQ(combo->Items().Strings(), (std::vector<std::string>{"A", "b", "c"}));
    // Unsorted again, items stay where they are and Add appends.
    combo->SetSorted(false);
    combo->Items().Add("a");
    EXPECT_EQ(combo->Items().Strings(), (std::vector<std::string>{"A", "b", "c", "a"}));
}

} // namespace
