// Colour selector: entries and palettes, lookup by shown colour, the indexed
// accessors, row drawing (bar, edit mark, text, disabled rows kept inside
// their rectangle) and the colour dialog opened from the bar.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corekit/PYX_pyxcolors.h"
#include "vcl/Dialogs.h"
#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/TestHooks.h"
#include "widgetkit/PYX_Colsel.h"

using namespace PYX_Colsel;
using vcl::TColor;

namespace {

struct ColSelFixture : ::testing::Test {
    std::unique_ptr<vcl::TForm> form;
    TColSel* sel = nullptr;
    std::vector<std::string> log;
    void SetUp() override
    {
        vcl::SetForceFixedFont(true);
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
        sel = new TColSel(form.get());
        sel->SetParent(form.get());
        sel->SetBounds(10, 10, 160, sel->GetHeight());
        // The handler reads GetSelIndex while the event runs, so each log entry shows the index
        // already changed, e.g. "change 5" after row 4 is picked.
        sel->OnChange = [this](vcl::TObject*) { log.push_back("change " + std::to_string(sel->GetSelIndex())); };
        sel->OnClick = [this](vcl::TObject*) { log.push_back("click"); };
        sel->OnDropDown = [this](vcl::TObject*) { log.push_back("dropdown"); };
    }
    void TearDown() override
    {
        // Tests install drop-down and dialog hooks of their own; clearing them here, before the
        // form goes, stops one case's fake answers from reaching the next.
        vcl::test::SetColorDialogProvider(nullptr);
        vcl::test::SetDropDownHandler(nullptr);
        // The fixture never deletes sel; once the form it was created with is reset, the raw
        // pointer must not be used again.
        form.reset();
        // Undoes the fixed font forced in SetUp, so later tests draw text with the normal font.
        vcl::SetForceFixedFont(false);
    }
    // Row p of the open list (rows from 0): its rectangle in RenderList.
    vcl::TRect Row(int p)
    {
        // Rows stack under a one-pixel frame, one item height each; with a height of 14, row 2
        // would span y 29 to 43 and x 1 to width minus 1.
        const int h = sel->GetItemHeight();
        return {1, 1 + p * h, sel->GetWidth() - 1, 1 + (p + 1) * h};
    }
};

TEST_F(ColSelFixture, NewSelectorListsTwentyLockedColours)
{
    // A new selector lists the 20 extended colours. The list's ItemIndex counts from 0 while
    // SelIndex and the Array accessors count from 1, so item 0 is entry 1.
    EXPECT_EQ(sel->GetNumColors(), 20);
    EXPECT_EQ(sel->Items().GetCount(), 20);
    EXPECT_EQ(sel->GetItemIndex(), 0);
    EXPECT_EQ(sel->GetSelIndex(), 1);
    EXPECT_EQ(sel->GetStyle(), vcl::csOwnerDrawFixed);
    EXPECT_EQ(sel->GetColorBarWidth(), 30);
    EXPECT_EQ(sel->GetSelColor(), vcl::clBlack);
    EXPECT_EQ(sel->GetSelColorID(), "clBlack");
    EXPECT_EQ(sel->Items().Get(19), "clMedGray");
    // Entry i holds PredefinedColors[i - 1]. No entry starts out editable.
    for (int i = 1; i <= 20; ++i) {
        EXPECT_FALSE(sel->GetArrayAllowEdit(i)) << i;
        EXPECT_EQ(sel->GetArrayColor(i), PYX_pyxcolors::PredefinedColors[size_t(i - 1)]) << i;
    }
}

TEST_F(ColSelFixture, StandardPaletteNamesEveryNamedColour)
{
    static const char* const kNames[] = {
        "clBlack", "clMaroon", "clGreen", "clOlive", "clNavy", "clPurple", "clTeal", "clGray", "clSilver",
        "clRed", "clLime", "clYellow", "clBlue", "clFuchsia", "clAqua", "clWhite", "clMoneyGreen",
        "clSkyBlue", "clCream", "clMedGray", "clActiveBorder", "clActiveCaption", "clAppWorkSpace",
        "clBackground", "clBtnFace", "clBtnHighlight", "clBtnShadow", "clBtnText", "clCaptionText",
        "clDefault", "clGrayText", "clHighlight", "clHighlightText", "clInactiveBorder",
        "clInactiveCaption", "clInactiveCaptionText", "clInfoBk", "clInfoText", "clMenu", "clMenuText",
        "clNone", "clScrollBar", "cl3DDkShadow", "cl3DLight", "clWindow", "clWindowFrame", "clWindowText",
    };
    sel->LoadStandardPalette();
    // Entry i carries kNames[i - 1], so the standard palette fills all 47 entries with named
    // colours.
    for (int i = 1; i <= 47; ++i) EXPECT_EQ(sel->GetArrayColorName(i), kNames[i - 1]) << i;
    // Other values are named by their eight hexadecimal digits.
    sel->SetArrayColor(1, 0x80000019); // a system colour without a name
    EXPECT_EQ(sel->GetArrayColorName(1), "$80000019");
    sel->SetArrayColor(1, 0x00ABCDEF);
    EXPECT_EQ(sel->GetArrayColorName(1), "$00ABCDEF");
}

TEST_F(ColSelFixture, NumColorsAndPalettes)
{
    sel->SetSelColor(vcl::clGreen);
    ASSERT_EQ(sel->GetSelIndex(), 3);
    // Both counts are out of range: 0 is below one entry and 48 is above the 47 entries held. Each
    // write is dropped, and the count and selection stay as they were.
    sel->SetNumColors(0);
    sel->SetNumColors(48);
    EXPECT_EQ(sel->GetNumColors(), 20);
    EXPECT_EQ(sel->GetSelIndex(), 3);
    // Shrinking to 5 moves the selection back to entry 1 even though entry 3 is still listed.
    sel->SetNumColors(5);
    EXPECT_EQ(sel->Items().GetCount(), 5);
    EXPECT_EQ(sel->GetItemIndex(), 0);
    EXPECT_EQ(sel->GetSelIndex(), 1);

    // Entry 3 is made editable before any palette is loaded, to show the flags outlive each load.
    sel->SetArrayAllowEdit(3, true);
    // Lambdas rather than pointers to members: the sanitizer build of g++ 12
    // reports a wrong object type for calls through those.
    TColSel* s = sel;
    struct Case {
        std::function<void()> load;
        int count;
        const char* first;
        const char* last;
    } cases[] = {
        {[s] { s->LoadBasicVGAPalette(); }, 16, "clBlack", "clWhite"},
        {[s] { s->LoadStandardPalette(); }, 47, "clBlack", "clWindowText"},
        {[s] { s->LoadWindowsSystemPalette(); }, 27, "clActiveBorder", "clWindowText"},
        {[s] { s->LoadExtendedPalette(); }, 20, "clBlack", "clMedGray"},
    };
    for (const Case& c : cases) {
        // Selecting entry 4 first shows that each load resets the selection to entry 1.
        sel->SetSelColor(sel->GetArrayColor(4));
        c.load();
        EXPECT_EQ(sel->GetNumColors(), c.count) << c.first;
        EXPECT_EQ(sel->Items().GetCount(), c.count) << c.first;
        EXPECT_EQ(sel->GetSelIndex(), 1) << c.first;
        EXPECT_EQ(sel->GetItemIndex(), 0) << c.first;
        EXPECT_EQ(sel->GetArrayColorName(1), c.first);
        EXPECT_EQ(sel->GetArrayColorName(c.count), c.last);
        // Items is zero-based, so the last listed text sits at count - 1 while the last entry is
        // count.
        EXPECT_EQ(sel->Items().Get(c.count - 1), c.last);
        EXPECT_TRUE(sel->GetArrayAllowEdit(3)) << "palettes keep the editable flags";
    }
    // Entries above NumColors keep their values until they are listed again.
    sel->SetArrayColor(15, 0x010203);
    sel->SetNumColors(10);
    EXPECT_EQ(sel->GetArrayColor(15), vcl::clBlack);
    sel->SetNumColors(20);
    EXPECT_EQ(sel->GetArrayColor(15), 0x010203u);
    EXPECT_EQ(sel->GetArrayColorName(15), "$00010203");
}

TEST_F(ColSelFixture, SelColorFindsTheFirstEntryShowingTheColour)
{
    sel->LoadWindowsSystemPalette();
    const auto& sys = vcl::GetSystemColors();
    // The background's value (index 1) is first shown by entry 4, clBackground.
    sel->SetSelColor(sys[1]);
    EXPECT_EQ(sel->GetSelIndex(), 4);
    EXPECT_EQ(sel->GetItemIndex(), 3);
    EXPECT_EQ(sel->GetSelColor(), vcl::clBackground);
    EXPECT_EQ(sel->GetSelColorID(), "clBackground");
    // Button face (silver) is shown first by the active border, entry 1.
    sel->SetSelColor(vcl::clBtnFace);
    EXPECT_EQ(sel->GetSelIndex(), 1);
    EXPECT_EQ(sel->GetSelColor(), vcl::clActiveBorder);
    // The lookup follows the system colours in force.
    auto table = vcl::DefaultSystemColors();
    // The table is indexed by the low byte of the system colour code.
    table[vcl::clInfoBk & 0xFF] = 0x0A0B0C;
    vcl::SetSystemColors(table);
    sel->SetSelColor(0x0A0B0C);
    EXPECT_EQ(sel->GetSelColor(), vcl::clInfoBk);
    // The default table is put back here because the fixture's TearDown leaves system colours
    // alone.
    vcl::SetSystemColors(vcl::DefaultSystemColors());
    // Selecting from code fires no OnChange.
    EXPECT_TRUE(log.empty()) << "no change event";
}

TEST_F(ColSelFixture, UnknownColourOverwritesTheSelectedEntry)
{
    sel->SetSelColor(vcl::clTeal);
    ASSERT_EQ(sel->GetSelIndex(), 7);
    // A colour that no entry shows overwrites the selected entry, entry 7, in place. Its name and
    // list text become the hex form, and the count stays 20.
    sel->SetSelColor(0x123456);
    EXPECT_EQ(sel->GetNumColors(), 20);
    EXPECT_EQ(sel->GetSelIndex(), 7);
    EXPECT_EQ(sel->GetArrayColor(7), 0x123456u);
    EXPECT_EQ(sel->GetSelColorID(), "$00123456");
    EXPECT_EQ(sel->Items().Get(6), "$00123456");
    // A system colour not in the list is named after the value it shows.
    sel->SetSelColor(vcl::clInfoBk);
    EXPECT_EQ(sel->GetArrayColor(7), vcl::clInfoBk);
    EXPECT_EQ(sel->GetSelColorID(), "$00E1FFFF");
    // The same colour again is found and takes its own name back.
    sel->SetArrayColorName(7, "mine");
    sel->SetSelColor(vcl::clInfoBk);
    EXPECT_EQ(sel->GetSelColorID(), "clInfoBk");
    EXPECT_TRUE(log.empty());
}

TEST_F(ColSelFixture, IndexedAccessOutsideTheListIsIgnored)
{
    // Indices 0 and -1 are below the list, 21 is above the count of 20, and 48 is above the 47
    // entries held. Reads give black, an empty name and false, and writes are ignored.
    for (int i : {0, -1, 21, 48}) {
        EXPECT_EQ(sel->GetArrayColor(i), vcl::clBlack) << i;
        EXPECT_EQ(sel->GetArrayColorName(i), "") << i;
        EXPECT_FALSE(sel->GetArrayAllowEdit(i)) << i;
        sel->SetArrayColor(i, vcl::clRed);
        sel->SetArrayColorName(i, "x");
        sel->SetArrayAllowEdit(i, true);
    }
    sel->SetNumColors(47);
    // Entries 21 to 47 show no trace of the ignored writes.
    for (int i = 21; i <= 47; ++i) {
        EXPECT_FALSE(sel->GetArrayAllowEdit(i)) << i;
        EXPECT_EQ(sel->GetArrayColor(i), PYX_pyxcolors::PredefinedColors[size_t(i - 1)]) << i;
    }
    // A colour written by the program is named as given, not resolved.
    sel->SetArrayColor(2, vcl::clBtnFace);
    EXPECT_EQ(sel->GetArrayColorName(2), "clBtnFace");
    sel->SetArrayColorName(2, "Face");
    EXPECT_EQ(sel->GetArrayColorName(2), "Face");
    EXPECT_EQ(sel->Items().Get(1), "Face");
    sel->SetAllColorEditFlags();
    EXPECT_TRUE(sel->GetArrayAllowEdit(47));
    sel->ResetAllColorEditFlags();
    EXPECT_FALSE(sel->GetArrayAllowEdit(1));
    // A negative width is refused, and the bar stays 30 pixels wide.
    sel->SetColorBarWidth(-1);
    EXPECT_EQ(sel->GetColorBarWidth(), 30);
}

TEST_F(ColSelFixture, RowsShowBarMarkAndName)
{
    sel->SetAllColorEditFlags();
    const vcl::TBitmap list = sel->RenderList(0, 0);
    // Canvas() is not const, so it is reached through const_cast only to read pixels.
    const vcl::TCanvas& c = const_cast<vcl::TBitmap&>(list).Canvas();
    const TColor window = vcl::ColorToRGB(vcl::clWindow);
    // Row 0 (black, highlighted: the selection plays no part), 7 (grey),
    // 4 (navy), 15 (white) and 11 (yellow), each with its edit mark.
    struct Case {
        int row;
        TColor mark;
    } cases[] = {{0, 0xFFFFFF}, {4, 0xFFFFFF}, {7, 0xFFFFFF}, {15, 0x000000}, {11, 0x000000}, {8, 0x000000}};
    // Twenty rows in the drop-down put every entry in the rendered list.
    sel->SetDropDownCount(20);
    const vcl::TBitmap all = sel->RenderList(0, 0);
    const vcl::TCanvas& a = const_cast<vcl::TBitmap&>(all).Canvas();
    for (const Case& k : cases) {
        const vcl::TRect r = Row(k.row);
        const TColor col = sel->GetArrayColor(k.row + 1);
        // Offsets from the row's corner: x+3 lies on the bar's black outline, x+20 inside the bar,
        // (x+5, y+6) on the edit mark, x+1 in the margin, and right-2 in the text field.
        EXPECT_EQ(a.GetPixel(r.Left + 3, r.Top + 5), 0u) << k.row << " bar outline";
        EXPECT_EQ(a.GetPixel(r.Left + 20, r.Top + 5), col) << k.row << " bar";
        EXPECT_EQ(a.GetPixel(r.Left + 5, r.Top + 6), k.mark) << k.row << " edit mark";
        EXPECT_EQ(a.GetPixel(r.Left + 1, r.Top + 1), window) << k.row << " margin";
        EXPECT_EQ(a.GetPixel(r.Right - 2, r.Top + 1), window) << k.row << " text field";
    }
    // The first render, made before the drop-down count changed, already shows row 0's black bar.
    EXPECT_EQ(c.GetPixel(Row(0).Left + 20, Row(0).Top + 5), 0u);
    // Below 12 pixels of bar no edit mark; without a bar the text moves left.
    for (int width : {11, 0}) {
        sel->SetColorBarWidth(width);
        const vcl::TBitmap b = sel->RenderList(0, -1);
        const vcl::TCanvas& bc = const_cast<vcl::TBitmap&>(b).Canvas();
        const vcl::TRect r = Row(15);
        EXPECT_NE(bc.GetPixel(r.Left + 5, r.Top + 6), 0u) << width;
    }
    sel->SetColorBarWidth(0);
    const vcl::TBitmap text = sel->RenderList(0, -1);
    const vcl::TCanvas& tc = const_cast<vcl::TBitmap&>(text).Canvas();
    bool ink = false;
    // With no bar, black name pixels must appear in columns 6 to 11 of row 0.
    for (int x = Row(0).Left + 6; x < Row(0).Left + 12; ++x)
        for (int y = Row(0).Top; y < Row(0).Bottom; ++y) ink |= tc.GetPixel(x, y) == 0;
    EXPECT_TRUE(ink) << "the name starts at left + 6";
}

TEST_F(ColSelFixture, DisabledRowsStayInsideTheirRectangle)
{
    sel->SetAllColorEditFlags();
    sel->SetEnabled(false);
    EXPECT_FALSE(sel->GetEnabled());
    sel->SetDropDownCount(20);
    const vcl::TBitmap list = sel->RenderList(0, -1);
    const vcl::TCanvas& c = const_cast<vcl::TBitmap&>(list).Canvas();
    const TColor frame = vcl::ColorToRGB(vcl::clWindowFrame);
    // The blanked bar area of each row would reach one pixel above, below and
    // left of the row: the list's frame keeps its colour.
    for (int y = 0; y < list.GetHeight(); ++y) EXPECT_EQ(c.GetPixel(0, y), frame) << y;
    for (int x = 0; x < 40; ++x) EXPECT_EQ(c.GetPixel(x, 0), frame) << x;
    const vcl::TRect r = Row(2);
    // Disabled rows draw the outline in 0x808080, fill the bar and text field with 0xC0C0C0, and
    // leave out the edit mark.
    EXPECT_EQ(c.GetPixel(r.Left + 3, r.Top + 5), 0x808080u);
    EXPECT_EQ(c.GetPixel(r.Left + 20, r.Top + 5), 0xC0C0C0u);
    EXPECT_EQ(c.GetPixel(r.Left + 5, r.Top + 6), 0xC0C0C0u) << "no edit mark";
    EXPECT_EQ(c.GetPixel(r.Right - 2, r.Top + 1), 0xC0C0C0u);
}

TEST_F(ColSelFixture, PickingARowSelectsItsEntry)
{
    // The handler picks row 4, which is entry 5, navy. The events come in the order drop-down,
    // change, click.
    vcl::test::SetDropDownHandler([](vcl::TComboBox&) { return 4; });
    vcl::test::Click(*sel, 100, 8);
    EXPECT_EQ(sel->GetSelIndex(), 5);
    EXPECT_EQ(sel->GetSelColor(), vcl::clNavy);
    EXPECT_EQ(log, (std::vector<std::string>{"dropdown", "change 5", "click"}));
    // The closed field draws the selected entry.
    form->PaintPending();
    // The closed field sits at (10, 10) on the form, so the bar's inside is read at x 33, half way
    // down.
    const TColor bar = form->BackBuffer().Canvas().GetPixel(10 + 3 + 20, 10 + sel->GetHeight() / 2);
    EXPECT_EQ(bar, vcl::clNavy);
    // Keys move the selection the same way.
    log.clear();
    vcl::test::SetFocus(*sel);
    // Each down key moves one entry and fires change then click: 5 to 6 to 7.
    vcl::test::KeyDown(*sel, vcl::VK_DOWN);
    vcl::test::KeyDown(*sel, vcl::VK_DOWN);
    EXPECT_EQ(sel->GetSelIndex(), 7);
    EXPECT_EQ(sel->GetSelColor(), vcl::clTeal);
    EXPECT_EQ(log, (std::vector<std::string>{"change 6", "click", "change 7", "click"}));
}

TEST_F(ColSelFixture, TheColourDialogOpensFromTheBarOfAnEditableEntry)
{
    struct Case {
        int x;          // where the mouse presses
        bool editable;  // entry 1
        bool confirm;   // the user's answer
        // chosen is what the fake dialog returns, and asked says whether the dialog should appear.
        // after and name describe entry 1 once the click is handled.
        TColor chosen;
        bool asked;
        TColor after;
        const char* name;
    } cases[] = {
        {5, true, true, 0x123456, true, 0x123456, "$00123456"},
        {5, true, true, vcl::clBtnFace, true, vcl::clBtnFace, "clSilver"},
        {29, true, true, vcl::clRed, true, vcl::clRed, "clRed"},
        {5, true, false, vcl::clRed, true, vcl::clBlack, "clBlack"},
        {30, true, true, vcl::clRed, false, vcl::clBlack, "clBlack"},
        {5, false, true, vcl::clRed, false, vcl::clBlack, "clBlack"},
    };
    for (const Case& k : cases) {
        // Entry 1 is reset to black before each case, so every case starts alike.
        sel->SetArrayColor(1, vcl::clBlack);
        sel->SetArrayAllowEdit(1, k.editable);
        int asked = 0;
        TColor offered = 0xFFFFFFFF;
        // The provider counts its calls, records the colour it was opened with, sets chosen, and
        // returns confirm as the user's answer.
        vcl::test::SetColorDialogProvider([&](vcl::TColorDialog& d) {
            ++asked;
            offered = d.GetColor();
            log.push_back("dialog");
            d.SetColor(k.chosen);
            return k.confirm;
        });
        log.clear();
        vcl::test::Advance(1000);
        vcl::test::MouseMove(*sel, k.x, 8);
        // The bar is 30 pixels wide, so x 29 is on it and x 30 is not.
        EXPECT_EQ(sel->GetMouseOnBar(), k.x < 30) << k.x;
        vcl::test::Click(*sel, k.x, 8);
        EXPECT_EQ(asked, k.asked ? 1 : 0) << k.x << k.editable << k.confirm;
        if (k.asked) {
            // The dialog opens on the entry's current colour.
            EXPECT_EQ(offered, vcl::clBlack);
        }
        EXPECT_EQ(sel->GetArrayColor(1), k.after) << k.x << k.editable << k.confirm;
        EXPECT_EQ(sel->GetArrayColorName(1), k.name) << k.x << k.editable << k.confirm;
        // The drop-down event follows in every case.
        ASSERT_FALSE(log.empty());
        // The drop-down event comes last, after any dialog.
        EXPECT_EQ(log.back(), "dropdown");
    }
}

TEST(ColSelAlone, WorksWithoutAParent)
{
    TColSel sel(nullptr);
    // Without a parent, yellow is still found, at entry 12.
    sel.SetSelColor(vcl::clYellow);
    sel.SetArrayColor(1, vcl::clNone);
    sel.SetEnabled(false);
    sel.SetColorBarWidth(5);
    EXPECT_EQ(sel.GetSelIndex(), 12);
    EXPECT_EQ(sel.GetArrayColorName(1), "clNone");
    // Rendering an unparented, disabled selector with a 5-pixel bar still yields a list.
    const vcl::TBitmap b = sel.RenderList();
    EXPECT_GT(b.GetHeight(), 0);
}

} // namespace
