// The month calendar and the date/time picker's drop-down: the month grid,
// keys and mouse, taking and cancelling, placement and look.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "vcl/ComCtrls.h"
#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHooks.h"

using namespace vcl;

namespace {

// The tests send this key code to open the picker's drop-down.
constexpr uint16_t kF4 = 115;

// Ymd formats without zero padding, so expected dates are written as "2024-1-31".
std::string Ymd(TDateTime d)
{
    int32_t y = 0, m = 0, day = 0;
    DecodeDate(d, y, m, day);
    return std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(day);
}

// Each test gets a 400x300 form with a 200x22 picker at (20, 10) holding 2024-01-31 14:07:09, plus
// a second control that can take the focus. The three events append to log, so tests check which
// ones fired and in which order. The font and text-colour switches are set for every test and
// undone in TearDown.
struct CalendarFixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    TDateTimePicker* picker = nullptr;
    TEdit* other = nullptr;
    std::vector<std::string> log;
    void SetUp() override
    {
        SetForceFixedFont(true);
        SetForceMonochromeText(true);
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        picker = new TDateTimePicker(form.get());
        picker->SetParent(form.get());
        picker->SetBounds(20, 10, 200, 22);
        picker->SetDateTime(EncodeDate(2024, 1, 31) + EncodeTime(14, 7, 9, 0));
        picker->OnChange = [this](TObject*) { log.push_back("change " + Ymd(picker->GetDate())); };
        picker->OnDropDown = [this](TObject*) { log.push_back("dropdown"); };
        picker->OnCloseUp = [this](TObject*) { log.push_back("closeup"); };
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(250, 10, 100, 22);
        test::SetFocus(*picker);
    }
    void TearDown() override
    {
        form.reset();
        SetForceFixedFont(false);
        SetForceMonochromeText(false);
    }
    void Key(uint16_t key, TShiftState shift = {})
    {
        test::KeyDown(*picker, key, shift);
        test::KeyUp(*picker, key, shift);
    }
    // Pixel reads back what the form painted for any child control. The control's client point is
    // taken to the screen and then made relative to the form's client origin, which indexes the
    // form's back buffer.
    TColor Pixel(TControl& c, int x, int y)
    {
        const TPoint o = c.ClientToScreen({x, y}), f = form->ClientToScreen({0, 0});
        return form->BackBuffer().ScanLine(o.Y - f.Y)[o.X - f.X];
    }
};

// February 2024 starts on a Thursday, so its grid begins on Monday 29 January; January 2024 starts
// on a Monday and begins on its own first. For January of year 1 the grid begins at that month's
// first day.
TEST_F(CalendarFixture, TheGridStartsOnTheMondayBeforeTheFirst)
{
    TMonthCalendar cal(nullptr);
    struct Case {
        int y, m;
        const char* first;
    } cases[] = {{2024, 1, "2024-1-1"},  {2024, 2, "2024-1-29"}, {2024, 9, "2024-8-26"},
                 {2023, 10, "2023-9-25"}, {1899, 12, "1899-11-27"}, {1, 1, "1-1-1"}};
    for (const Case& c : cases) {
        cal.SetDate(EncodeDate(c.y, c.m, 15));
        EXPECT_EQ(Ymd(cal.FirstShown()), c.first) << c.y << "-" << c.m;
        // Every day of the month lies on the grid and is found again there.
        for (int d = 1; d <= DaysInMonth(c.y, c.m); ++d) {
            const TDateTime day = EncodeDate(c.y, c.m, d);
            const TRect r = cal.DayRect(day);
            ASSERT_FALSE(r.IsEmpty()) << d;
            TDateTime back = 0;
            // DayRect and DayAt must be inverses: a point just inside the bottom-left corner of
            // each day's cell gives that day back.
            ASSERT_TRUE(cal.DayAt(r.Left + 1, r.Bottom - 1, back));
            EXPECT_EQ(back, day);
        }
    }
    TDateTime none = 0;
    EXPECT_FALSE(cal.DayAt(5, 5, none)) << "the title is no day";
}

// Trace from 31 January: the arrows move by a day or a week. PageDown keeps the day number but
// clamps it to the month's length, so 31 January becomes 29 February in the leap year, then 29
// March rather than 31. End and Home go to the month's last and first day. Only the calendar
// moves; the picker takes the date on Enter and keeps its time 14:07:09, checked as 140709.
TEST_F(CalendarFixture, KeysMoveTheSelectionAndEnterTakesItKeepingTheTime)
{
    Key(kF4);
    TMonthCalendar* cal = picker->GetCalendar();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(Ymd(cal->GetDate()), "2024-1-31");
    struct Step {
        uint16_t key;
        const char* date;
    } steps[] = {{VK_RIGHT, "2024-2-1"}, {VK_DOWN, "2024-2-8"},   {VK_UP, "2024-2-1"},   {VK_LEFT, "2024-1-31"},
                 {VK_NEXT, "2024-2-29"}, {VK_NEXT, "2024-3-29"}, {VK_END, "2024-3-31"}, {VK_PRIOR, "2024-2-29"},
                 {VK_HOME, "2024-2-1"}};
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(Ymd(cal->GetDate()), s.date);
    }
    EXPECT_EQ(cal->GetMonth(), 2) << "the selected day's month is shown";
    EXPECT_EQ(Ymd(picker->GetDate()), "2024-1-31") << "nothing taken yet";
    Key(VK_RETURN);
    test::KeyPress(*picker, '\r');
    EXPECT_FALSE(picker->GetDroppedDown());
    EXPECT_EQ(Ymd(picker->GetDate()), "2024-2-1");
    int32_t h = 0, mi = 0, s = 0, ms = 0;
    DecodeTime(picker->GetDateTime(), h, mi, s, ms);
    EXPECT_EQ(h * 10000 + mi * 100 + s, 140709);
    // Exactly one change event fires, between opening and closing.
    EXPECT_EQ(log, (std::vector<std::string>{"dropdown", "change 2024-2-1", "closeup"}));

    // Escape (and Alt+Up) close without a change; afterwards the keys step
    // the fields again.
    log.clear();
    // Alt+Down opens the drop-down as F4 does. Escape and Alt+Up each throw away the Right step,
    // so neither logs a change.
    Key(VK_DOWN, {ssAlt});
    ASSERT_TRUE(picker->GetDroppedDown());
    Key(VK_RIGHT);
    Key(VK_ESCAPE);
    EXPECT_FALSE(picker->GetDroppedDown());
    EXPECT_EQ(Ymd(picker->GetDate()), "2024-2-1");
    Key(kF4);
    Key(VK_RIGHT);
    Key(VK_UP, {ssAlt});
    EXPECT_FALSE(picker->GetDroppedDown());
    EXPECT_EQ(log, (std::vector<std::string>{"dropdown", "closeup", "dropdown", "closeup"}));
    Key(VK_UP);
    EXPECT_EQ(Ymd(picker->GetDate()), "2025-2-1") << "the first field, the year, steps";
    // The ends of the calendar.
    picker->SetDate(EncodeDate(9999, 12, 31));
    Key(kF4);
    Key(VK_RIGHT);
    Key(VK_NEXT);
    EXPECT_EQ(Ymd(picker->GetCalendar()->GetDate()), "9999-12-31");
    Key(VK_ESCAPE);
}

// Clicking at x = 190 of the 200-wide picker hits its button. The calendar opens at the picker's
// left, 20, and at its bottom, 10 + 22 = 32. Next goes from 31 January to 29 February, and two
// Prev clicks reach December 2023, whose last grid row holds 2 January 2024.
TEST_F(CalendarFixture, TheMouseOpensChangesMonthsAndPicksADay)
{
    test::Click(*picker, 190, 11); // the button
    TMonthCalendar* cal = picker->GetCalendar();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->GetLeft(), 20);
    EXPECT_EQ(cal->GetTop(), 32) << "right below the picker";
    EXPECT_TRUE(cal->Showing());
    const TRect next = cal->NextButtonRect();
    test::Click(*cal, next.Left + 2, next.Top + 2);
    EXPECT_EQ(Ymd(cal->GetDate()), "2024-2-29");
    const TRect prev = cal->PrevButtonRect();
    test::Advance(1000);
    test::Click(*cal, prev.Left + 2, prev.Top + 2);
    test::Advance(1000);
    test::Click(*cal, prev.Left + 2, prev.Top + 2);
    EXPECT_EQ(cal->GetMonth(), 12);
    EXPECT_EQ(cal->GetYear(), 2023);
    // A day of the next month shown in the last week is taken too.
    const TRect r = cal->DayRect(EncodeDate(2024, 1, 2));
    ASSERT_FALSE(r.IsEmpty());
    test::Advance(1000);
    test::Click(*cal, r.Left + 3, r.Top + 3);
    EXPECT_FALSE(picker->GetDroppedDown());
    EXPECT_EQ(Ymd(picker->GetDate()), "2024-1-2");
    test::Advance(0);
    EXPECT_EQ(form->GetControlCount(), 2) << "the calendar is gone";

    // The button closes it again; so does the focus leaving the picker.
    test::Advance(1000);
    test::Click(*picker, 190, 11);
    ASSERT_TRUE(picker->GetDroppedDown());
    test::Advance(1000);
    test::Click(*picker, 190, 11);
    EXPECT_FALSE(picker->GetDroppedDown());
    test::Advance(1000);
    test::Click(*picker, 190, 11);
    test::SetFocus(*other);
    EXPECT_FALSE(picker->GetDroppedDown());
    EXPECT_EQ(Ymd(picker->GetDate()), "2024-1-2");

    // Without room below the picker it opens above.
    picker->SetTop(250);
    test::SetFocus(*picker);
    Key(kF4);
    cal = picker->GetCalendar();
    ASSERT_NE(cal, nullptr);
    // At top 250 the picker's bottom is 272 on a 300-high form; the calendar's bottom must land
    // exactly on the picker's top.
    EXPECT_EQ(cal->GetTop() + cal->GetHeight(), 250);
    // The time kind has no calendar.
    Key(VK_ESCAPE);
    picker->SetKind(dtkTime);
    Key(kF4);
    EXPECT_FALSE(picker->GetDroppedDown());
}

// The fixture's date, 31 January, is selected and gets clHighlight. 10 January, set as today,
// keeps clWindow inside but has a frame on its left edge. 11 January is plain.
TEST_F(CalendarFixture, SelectedDayTodayAndOtherMonthsLookApart)
{
    Key(kF4);
    TMonthCalendar* cal = picker->GetCalendar();
    ASSERT_NE(cal, nullptr);
    cal->SetToday(EncodeDate(2024, 1, 10));
    form->PaintPending();
    const TRect sel = cal->DayRect(EncodeDate(2024, 1, 31));
    const TRect today = cal->DayRect(EncodeDate(2024, 1, 10));
    const TRect plain = cal->DayRect(EncodeDate(2024, 1, 11));
    EXPECT_EQ(Pixel(*cal, sel.Left + 1, sel.Top + 1), ColorToRGB(clHighlight));
    EXPECT_EQ(Pixel(*cal, plain.Left + 1, plain.Top + 1), ColorToRGB(clWindow));
    EXPECT_NE(Pixel(*cal, today.Left, today.Top + 3), ColorToRGB(clWindow)) << "today has a frame";
    EXPECT_EQ(Pixel(*cal, today.Left + 1, today.Top + 1), ColorToRGB(clWindow));
    // The number's ink: dark in the month, grey outside it.
    SetFixedFontBlockGlyphs(true);
    cal->Invalidate();
    form->PaintPending();
    const auto inkIn = [&](const TRect& r) {
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left + 1; x < r.Right - 1; ++x)
                if (Pixel(*cal, x, y) != ColorToRGB(clWindow)) return Pixel(*cal, x, y);
        return ColorToRGB(clWindow);
    };
    EXPECT_EQ(inkIn(cal->DayRect(EncodeDate(2024, 1, 11))), ColorToRGB(clWindowText));
    EXPECT_EQ(inkIn(cal->DayRect(EncodeDate(2024, 2, 1))), ColorToRGB(clGrayText));
    SetFixedFontBlockGlyphs(false);
}

} // namespace
