// Numeric inputs: the edit field's change check and value, and the
// self-drawn input's typing, editing keys, clipboard, mouse, spin buttons,
// caret timer, warning colours and the mended faults.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "corekit/PYX_univconst.h"
#include "vcl/Clipboard.h"
#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHooks.h"
#include "widgetkit/PYX_NumIO.h"

using namespace PYX_NumIO;
using namespace vcl;

namespace {

// Every test gets a 300 by 120 form with a fixed-width font drawn as monochrome block glyphs, so
// the pixel positions and colours in the paint tests are exact. It also gets a second edit that
// can take the focus away and an empty clipboard. TearDown puts each global switch back, including
// timer refusal.
struct FormFixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    TEdit* other = nullptr;
    // The OnChange texts, in the order the events arrive.
    std::vector<std::string> log;
    void SetUp() override
    {
        SetForceFixedFont(true);
        SetForceMonochromeText(true);
        SetFixedFontBlockGlyphs(true);
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 120);
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 80, 60, 22);
        Clipboard().Clear();
    }
    void TearDown() override
    {
        form.reset();
        test::SetTimerRefusal(false);
        SetFixedFontBlockGlyphs(false);
        SetForceFixedFont(false);
        SetForceMonochromeText(false);
    }
};

// ---------------------------------------------------------------------------
// The edit field

struct NumIOFixture : FormFixture {
    TNumIO* n = nullptr;
    void SetUp() override
    {
        FormFixture::SetUp();
        n = new TNumIO(form.get());
        n->SetParent(form.get());
        n->SetBounds(10, 10, 120, 22);
        // Each change event records the text at that moment, so the log shows which intermediate
        // texts fired one.
        n->OnChange = [this](TObject*) { log.push_back("change " + n->GetText()); };
        test::SetFocus(*n);
    }
};

// With no range set only 0 passes, so "5" is refused. After SetRangeHigh(10), typing "12" keeps
// "1" with the caret after it, because 12 exceeds the bound. The log holds the typed 0, the 0 that
// SetRangeHigh checks again, and the 1; SetEditText("") fires nothing.
TEST_F(NumIOFixture, AtRunTimeOnlyZeroPassesUntilARangeIsSet)
{
    n->SetInputFormat(itFloat);
    test::TypeText(*n, "5");
    EXPECT_EQ(n->GetText(), "");
    test::TypeText(*n, "0");
    EXPECT_EQ(n->GetText(), "0");
    n->SetRangeHigh(10);
    n->SetEditText("");
    test::TypeText(*n, "12");
    EXPECT_EQ(n->GetText(), "1");
    EXPECT_EQ(n->GetSelStart(), 1);
    // Setting a bound checks the text again.
    EXPECT_EQ(log, (std::vector<std::string>{"change 0", "change 0", "change 1"}));
    EXPECT_DOUBLE_EQ(n->GetLabValue(), 1);
}

TEST_F(NumIOFixture, AnExponentBeingTypedIsKept)
{
    n->SetRangeLow(-1e9);
    n->SetRangeHigh(1e9);
    n->SetInputFormat(itExp);
    // The partial states "1", "1e" and "1e-" must each be accepted while typing, or the full
    // exponent text could not arrive.
    test::TypeText(*n, "1e-5");
    EXPECT_EQ(n->GetText(), "1e-5");
    EXPECT_DOUBLE_EQ(n->GetLabValue(), 1e-5);
    n->SetEditText("");
    test::TypeText(*n, "1e5");
    EXPECT_DOUBLE_EQ(n->GetLabValue(), 100000);
}

// The lone sign stays visible, but it fires no change and is not stored as the last valid text; an
// "x" after "-5" is refused and "-5" stays.
TEST_F(NumIOFixture, ASignAloneIsKeptButNotRemembered)
{
    n->SetRangeLow(-10);
    n->SetRangeHigh(10);
    n->SetInputFormat(itInt);
    test::TypeText(*n, "-");
    EXPECT_EQ(n->GetText(), "-");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(n->GetLastValidText(), "");
    test::TypeText(*n, "5");
    EXPECT_EQ(n->GetText(), "-5");
    EXPECT_EQ(log, (std::vector<std::string>{"change -5"}));
    test::TypeText(*n, "x");
    EXPECT_EQ(n->GetText(), "-5");
}

// No input format is set, so the default format reads the $, % and & prefixes.
TEST_F(NumIOFixture, DynamicTextsByPrefix)
{
    n->SetRangeHigh(1000);
    for (auto [text, value] : {std::pair{"$ff", 255.0}, {"%101", 5.0}, {"&17", 15.0}, {"2.5", 2.5}}) {
        n->SetEditText("");
        test::TypeText(*n, text);
        EXPECT_EQ(n->GetText(), text);
        EXPECT_DOUBLE_EQ(n->GetLabValue(), value) << text;
    }
}

// The caret goes one left on a rejected character, never before the start;
// the forgotten last valid text is put back without being checked again.
TEST_F(NumIOFixture, RejectedInputRestoresTheLastValidTextWithTheCaretClamped)
{
    n->SetInputFormat(itInt);
    n->SetRangeHigh(100);
    test::TypeText(*n, "x");
    EXPECT_EQ(n->GetText(), "");
    EXPECT_EQ(n->GetSelStart(), 0);
    test::TypeText(*n, "42");
    test::KeyDown(*n, VK_HOME);
    // Inserting 9 before 42 gives 942, which is above the bound of 100, so 42 returns. The caret,
    // at 1 after the 9, moves one left to 0.
    test::TypeText(*n, "9");
    EXPECT_EQ(n->GetText(), "42");
    EXPECT_EQ(n->GetSelStart(), 0);
    n->SetBeep(true);
    // The beep counter is global, so only its increase is checked.
    const int beeps = MessageBeepCount();
    test::TypeText(*n, "a");
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
}

// A comma setting converts the text as it was validated (it used to be
// rewritten to a dot first and read as invalid, giving 0).
TEST_F(NumIOFixture, CommaTextsKeepTheirValue)
{
    n->SetInputFormat(itFloat);
    n->SetDecPlaceSep(PYX_pyxbase::dsComma);
    n->SetRangeHigh(100);
    test::TypeText(*n, "1,5");
    EXPECT_EQ(n->GetText(), "1,5");
    EXPECT_DOUBLE_EQ(n->GetLabValue(), 1.5);
}

// Fixed point follows the separator setting (a literal '.' rejected every
// text under a comma setting).
TEST_F(NumIOFixture, FixedPointUsesTheSeparatorSetting)
{
    n->SetInputFormat(itFixPoint);
    n->SetDecPlaceSep(PYX_pyxbase::dsComma);
    n->SetRangeHigh(100);
    // The value is cut to two places: the text is 3,14 and the value read back is 3.14, not
    // 3.14159.
    n->SetLabValue(3.14159);
    EXPECT_EQ(n->GetText(), "3,14");
    EXPECT_DOUBLE_EQ(n->GetLabValue(), 3.14);
    // At the end, a typed digit would add a third decimal, which fixed point refuses.
    n->SetSelStart(4);
    test::TypeText(*n, "9");
    EXPECT_EQ(n->GetText(), "3,14");
    n->SetSelStart(2);
    test::TypeText(*n, "5");
    EXPECT_EQ(n->GetText(), "3,51");
}

// Each format writes its own text: itFloat with eight places, itExp with five, octal and binary as
// eight digits, and itDynamic in exponential form. itInt rounds 2.5 to 2 and 3.5 to 4, which
// std::nearbyint matches under the default rounding mode.
TEST_F(NumIOFixture, LabValueTextsByFormat)
{
    n->SetRangeLow(-1e300);
    n->SetRangeHigh(1e300);
    struct Case {
        TInFormat f;
        double x;
        std::string text;
    } cases[] = {
        {itFloat, 2.5, "2.50000000"},   {itInt, 2.5, "2"},          {itInt, 3.5, "4"},
        {itHex, 255, "000000FF"},       {itOct, 8, "00000010"},     {itBin, 5, "00000101"},
        {itExp, 1e150, "1.00000E+150"}, {itDynamic, -2, "-2.00000E+00"},
    };
    for (const auto& c : cases) {
        n->SetInputFormat(c.f);
        n->SetLabValue(c.x);
        EXPECT_EQ(n->GetText(), c.text);
        EXPECT_DOUBLE_EQ(n->GetLabValue(), c.f == itInt ? std::nearbyint(c.x) : c.x) << c.text;
    }
    // A NaN leaves the last text in place.
    n->SetLabValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(n->GetText(), "-2.00000E+00");
}

// A bound set beyond the other one swaps the two: a low of 20 over a high of 10 gives 10 and 20,
// and a high of 5 under a low of 10 gives 5 and 10.
TEST_F(NumIOFixture, RangeBoundsSwapWhenTheyCross)
{
    n->SetRangeHigh(10);
    n->SetRangeLow(20);
    EXPECT_DOUBLE_EQ(n->GetRangeLow(), 10);
    EXPECT_DOUBLE_EQ(n->GetRangeHigh(), 20);
    n->SetRangeHigh(5);
    EXPECT_DOUBLE_EQ(n->GetRangeLow(), 5);
    EXPECT_DOUBLE_EQ(n->GetRangeHigh(), 10);
}

// ---------------------------------------------------------------------------
// The self-drawn input

struct NumIO2Fixture : FormFixture {
    TNumIO2* n = nullptr;
    void SetUp() override
    {
        FormFixture::SetUp();
        n = new TNumIO2(form.get());
        // The timer refusal message checked below shows this name.
        n->SetName("Input");
        n->SetParent(form.get());
        n->SetBounds(10, 10, 220, 28);
        n->OnChange = [this](TObject*) { log.push_back("change " + n->GetText()); };
        test::SetFocus(*n);
    }
    // A full key press: down, then up, with the same modifiers.
    void Key(uint16_t k, TShiftState s = {})
    {
        test::KeyDown(*n, k, s);
        test::KeyUp(*n, k, s);
    }
    void Keys(const std::vector<uint16_t>& ks)
    {
        for (uint16_t k : ks) Key(k);
    }
    // Paints whatever is pending, then reads the form's back buffer at the control's offset, so x
    // and y are relative to the control.
    TColor Pixel(int x, int y)
    {
        form->PaintPending();
        return form->BackBuffer().ScanLine(n->GetTop() + y)[n->GetLeft() + x];
    }
};

// Windows virtual-key codes for the period, minus and numeric-pad decimal keys.
constexpr uint16_t VK_PERIOD = 0xBE, VK_MINUS = 0xBD, VK_NUMDEC = 0x6E;

// Each accepted key fires a change, including for the interim "1.". The second period is refused
// with one beep, and the caret stays at 3.
TEST_F(NumIO2Fixture, TypingBuildsTheNumberAndRejectsASecondSeparator)
{
    n->SetBeep(true);
    const int beeps = MessageBeepCount();
    Keys({'1', VK_PERIOD, '5'});
    EXPECT_EQ(n->GetText(), "1.5");
    Key(VK_PERIOD);
    EXPECT_EQ(n->GetText(), "1.5");
    EXPECT_EQ(n->GetCaretPos(), 3);
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
    EXPECT_EQ(log, (std::vector<std::string>{"change 1", "change 1.", "change 1.5"}));
    // Letters beyond F and characters outside the alphabet are refused.
    Key('G');
    // Two more beeps follow, one for the G and one for the x.
    test::KeyPress(*n, 'x');
    EXPECT_EQ(n->GetText(), "1.5");
    EXPECT_EQ(MessageBeepCount(), beeps + 3);
    // Modifier keys alone are no input.
    Key(VK_SHIFT, {ssShift});
    EXPECT_EQ(MessageBeepCount(), beeps + 3);
}

// Characters that arrive only as key presses, without a key-down code, must be inserted once and
// not twice.
TEST_F(NumIO2Fixture, CharactersWithoutAKeyCodeAreTakenOnce)
{
    test::TypeText(*n, "-2.5");
    EXPECT_EQ(n->GetText(), "-2.5");
    EXPECT_DOUBLE_EQ(n->GetValue(), -2.5);
}

TEST_F(NumIO2Fixture, ASignAloneIsTextWithValueZero)
{
    Key(VK_MINUS);
    EXPECT_EQ(n->GetText(), "-");
    EXPECT_DOUBLE_EQ(n->GetValue(), 0);
    // The numeric-pad decimal key inserts a comma here, giving "-,".
    Key(VK_NUMDEC);
    EXPECT_EQ(n->GetText(), "-,");
}

// Shift+4 gives $ and Shift+5 gives %; the letters F arrive in upper case.
TEST_F(NumIO2Fixture, ShiftedDigitsGiveThePrefixesOfDynamicTexts)
{
    n->SetInputFormat(itDynamic);
    Key('4', {ssShift});
    Keys({'F', 'F'});
    EXPECT_EQ(n->GetText(), "$FF");
    EXPECT_DOUBLE_EQ(n->GetValue(), 255);
    n->SetText("");
    Key('5', {ssShift});
    Keys({'1', '0', '1'});
    EXPECT_DOUBLE_EQ(n->GetValue(), 5);
}

// Home and Left stop at 0, and End and Right stop at the text length. Delete removes the character
// after the caret and Backspace the one before it. Two Shift+Left presses from the end of "23"
// select 0 to 2, and typing 7 replaces the selection.
TEST_F(NumIO2Fixture, EditingKeysAndKeyboardSelection)
{
    test::TypeText(*n, "1234");
    Key(VK_HOME);
    EXPECT_EQ(n->GetCaretPos(), 0);
    Key(VK_LEFT);
    EXPECT_EQ(n->GetCaretPos(), 0);
    Key(VK_DELETE);
    EXPECT_EQ(n->GetText(), "234");
    Key(VK_END);
    Key(VK_RIGHT);
    EXPECT_EQ(n->GetCaretPos(), 3);
    Key(VK_BACK);
    EXPECT_EQ(n->GetText(), "23");
    Key(VK_LEFT, {ssShift});
    Key(VK_LEFT, {ssShift});
    EXPECT_EQ(n->GetSelBegin(), 0);
    EXPECT_EQ(n->GetSelEnd(), 2);
    Key('7');
    EXPECT_EQ(n->GetText(), "7");
    EXPECT_EQ(n->GetCaretPos(), 1);
}

TEST_F(NumIO2Fixture, ClipboardKeys)
{
    test::TypeText(*n, "12.5");
    Key(VK_HOME);
    Key(VK_END, {ssShift});
    Key('C', {ssCtrl});
    EXPECT_EQ(Clipboard().GetAsText(), "12.5");
    Key('X', {ssCtrl});
    EXPECT_EQ(n->GetText(), "");
    Clipboard().SetAsText("3.25");
    Key('V', {ssCtrl});
    EXPECT_EQ(n->GetText(), "3.25");
    // A paste puts the caret after the pasted text.
    EXPECT_EQ(n->GetCaretPos(), 4);
    // Pasting what the format refuses changes nothing.
    Clipboard().SetAsText("abc");
    // A refused paste fires no change, so the log still ends with 3.25.
    Key('V', {ssCtrl});
    EXPECT_EQ(n->GetText(), "3.25");
    EXPECT_EQ(log.back(), "change 3.25");
    // Read-only: only copying.
    n->SetReadOnly(true);
    Key(VK_HOME);
    Key(VK_END, {ssShift});
    Key('X', {ssCtrl});
    Key('5');
    EXPECT_EQ(n->GetText(), "3.25");
}

TEST_F(NumIO2Fixture, FixedPointShowsItsDecimalsAndOverwritesThem)
{
    n->SetInputFormat(itFixPoint);
    n->SetValue(3.14159);
    EXPECT_EQ(n->GetText(), "3.14");
    // From the start, two Right presses select the digit after the separator, 2 to 3.
    Keys({VK_HOME, VK_RIGHT, VK_RIGHT});
    EXPECT_EQ(n->GetSelBegin(), 2);
    EXPECT_EQ(n->GetSelEnd(), 3);
    // A typed digit overwrites the selected one and moves on: 9 and then 7 replace both decimals,
    // and a 5 after the last place is refused.
    Key('9');
    EXPECT_EQ(n->GetText(), "3.94");
    Key('7');
    EXPECT_EQ(n->GetText(), "3.97");
    Key('5');
    EXPECT_EQ(n->GetText(), "3.97");
    n->SetFixPointDecPlaces(3);
    EXPECT_EQ(n->GetText(), "3.970");
    // Zero places are ignored, and the setting stays at 3.
    n->SetFixPointDecPlaces(0);
    EXPECT_EQ(n->GetFixPointDecPlaces(), 3);
}

// The value survives each format change: 255 becomes eight hex digits, and 5 becomes 32 binary
// digits, eleven octal digits and a plain 5 in dynamic form.
TEST_F(NumIO2Fixture, ChangingTheFormatKeepsTheValue)
{
    n->SetValue(255);
    n->SetInputFormat(itHex);
    EXPECT_EQ(n->GetText(), "000000FF");
    n->SetInputFormat(itFloat);
    n->SetValue(5);
    n->SetInputFormat(itBin);
    EXPECT_EQ(n->GetText(), std::string(29, '0') + "101");
    n->SetInputFormat(itOct);
    EXPECT_EQ(n->GetText(), "00000000005");
    n->SetInputFormat(itDynamic);
    EXPECT_EQ(n->GetText(), "5");
}

TEST_F(NumIO2Fixture, SeparatorChangesRewriteTheText)
{
    test::TypeText(*n, "1.5");
    n->SetDecPlaceSep(PYX_pyxbase::dsComma);
    EXPECT_EQ(n->GetText(), "1,5");
    n->SetDecPlaceSep(PYX_pyxbase::dsDot);
    EXPECT_EQ(n->GetText(), "1.5");
    n->SetDecPlaceSep(PYX_pyxbase::dsBoth);
    EXPECT_EQ(n->GetText(), "1.5");
}

// Spin buttons: x strictly inside LeftSpace + TextBoxWidth + ButSpace and
// that plus ButWidth (118..136 here), the upper half steps up.
TEST_F(NumIO2Fixture, SpinButtonsStepOrWalkThePresets)
{
    n->SetButVisible(true);
    n->SetValue(1);
    // x = 127 lies inside the buttons, and y = 5 is their upper half. With default settings one
    // step adds 1, and the text shows two places.
    test::Click(*n, 127, 5);
    EXPECT_EQ(n->GetText(), "2.00");
    test::Advance(600);
    test::Click(*n, 127, 20);
    test::Advance(600);
    test::Click(*n, 127, 20);
    EXPECT_EQ(n->GetText(), "0.00");
    EXPECT_EQ(log, (std::vector<std::string>{"change 2.00", "change 1.00", "change 0.00"}));
    // The button's edge is not part of it.
    test::Advance(600);
    test::Click(*n, 118, 5);
    EXPECT_EQ(n->GetText(), "0.00");

    // With presets, up goes to the next larger preset and down to the next smaller one, staying
    // put at either end: 3 goes up to 5, 3.6 goes down to 2, and 10 stays at 10 when stepped up.
    n->ButValues = {1, 2, 5, 10};
    struct Case {
        double from;
        bool up;
        double to;
    } cases[] = {{2, true, 5}, {2, false, 1}, {10, true, 10}, {1, false, 1}, {3, true, 5}, {3.6, false, 2}, {7, true, 10}};
    for (const auto& c : cases) {
        n->SetValue(c.from);
        test::Advance(600);
        test::Click(*n, 127, c.up ? 5 : 20);
        EXPECT_DOUBLE_EQ(n->GetValue(), c.to) << c.from << (c.up ? " up" : " down");
    }
}

// A wheel message steps once by ButIncrem whatever its delta, so two notches down from 1.5 give
// 1.0, not 0.5.
TEST_F(NumIO2Fixture, TheWheelSpinsToo)
{
    n->SetValue(1);
    n->SetButIncrem(0.5);
    EXPECT_TRUE(test::Wheel(*n, WHEEL_DELTA, 50, 10));
    EXPECT_DOUBLE_EQ(n->GetValue(), 1.5);
    test::Wheel(*n, -2 * WHEEL_DELTA, 50, 10);
    EXPECT_DOUBLE_EQ(n->GetValue(), 1.0);
}

TEST_F(NumIO2Fixture, MouseSelection)
{
    n->SetAlignment(taLeftJustify);
    test::TypeText(*n, "12345");
    // Characters are 7 pixels wide from x = LeftSpace + 4 = 39.
    test::MouseDown(*n, 39 + 7, 10);
    EXPECT_EQ(n->GetCaretPos(), 1);
    // Dragging to x = 63 is 24 pixels past the start, between characters 3 and 4, and ends the
    // selection at 3.
    test::MouseMove(*n, 39 + 24, 10, {ssLeft});
    test::MouseUp(*n, 39 + 24, 10);
    EXPECT_EQ(n->GetSelBegin(), 1);
    EXPECT_EQ(n->GetSelEnd(), 3);
    EXPECT_EQ(n->CharPosToXCoords(2), 39 + 14);
    EXPECT_EQ(n->XCoordsToCharPos(0), 0);
    // Positions outside the text clamp to 0 and to its length.
    EXPECT_EQ(n->XCoordsToCharPos(1000), 5);
}

// A click on the initial, empty control (a division by zero before).
TEST_F(NumIO2Fixture, ClickOnAnEmptyControl)
{
    // With no characters, any x maps to position 0.
    test::Click(*n, 60, 10);
    EXPECT_EQ(n->GetCaretPos(), 0);
    EXPECT_EQ(n->XCoordsToCharPos(75), 0);
}

// x = 39 lies inside the text box. SetRangeHigh(-5), below the low bound of 0, swaps the bounds,
// which puts 50 out of range and paints the warning colour. SetRangeLow(20) then makes 20 the high
// bound. A disabled control paints grey instead.
TEST_F(NumIO2Fixture, RangesAndWarningColours)
{
    EXPECT_EQ(n->GetColorWarnBG(), 0x0088FFF0u);
    n->SetColorWarnBG(0x00A0FFFF);
    n->SetValue(50);
    n->SetRangeLow(0);
    n->SetRangeHigh(100);
    EXPECT_FALSE(n->OutOfRange());
    EXPECT_EQ(Pixel(36 + 3, 4), 0xFFFFFFu);
    n->SetRangeHigh(-5);
    EXPECT_DOUBLE_EQ(n->GetRangeLow(), -5);
    EXPECT_TRUE(n->OutOfRange());
    EXPECT_EQ(Pixel(36 + 3, 4), 0x00A0FFFFu);
    n->SetRangeLow(20);
    EXPECT_DOUBLE_EQ(n->GetRangeHigh(), 20);
    n->SetEnabled(false);
    EXPECT_EQ(Pixel(36 + 3, 4), 0xC0C0C0u);
}

// The caret starts visible on focus and toggles every 500 ms. It stays hidden without focus and
// while the control is read-only, and it returns once read-only is cleared while the control has
// focus.
TEST_F(NumIO2Fixture, CaretBlinksWhileFocusedAndStopsWithoutFocus)
{
    EXPECT_TRUE(n->GetCaretVisible());
    test::Advance(500);
    EXPECT_FALSE(n->GetCaretVisible());
    test::Advance(500);
    EXPECT_TRUE(n->GetCaretVisible());
    test::SetFocus(*other);
    EXPECT_FALSE(n->GetCaretVisible());
    test::Advance(1500);
    EXPECT_FALSE(n->GetCaretVisible());
    n->SetReadOnly(true);
    test::SetFocus(*n);
    EXPECT_FALSE(n->GetCaretVisible());
    n->SetReadOnly(false);
    EXPECT_TRUE(n->GetCaretVisible());
}

// With the timer refused, taking the focus throws, and the message names the component by the name
// set in the fixture.
TEST_F(NumIO2Fixture, RefusedTimerRaisesTheComponentsMessage)
{
    test::SetFocus(*other);
    test::SetTimerRefusal(true);
    try {
        test::SetFocus(*n);
        FAIL() << "no exception";
    } catch (const EPYXNumIO2Error& e) {
        EXPECT_STREQ(e.what(), "Component 'Input': no timer available");
    }
}

// Ctrl released while another control had the focus does not stick.
TEST_F(NumIO2Fixture, ModifiersComeWithEachKey)
{
    test::KeyDown(*n, VK_CONTROL, {ssCtrl});
    test::SetFocus(*other);
    // The Ctrl release goes to the other control, so a 1 typed after the focus returns must still
    // be a plain digit.
    test::KeyUp(*other, VK_CONTROL);
    test::SetFocus(*n);
    Key('1');
    EXPECT_EQ(n->GetText(), "1");
}

// NaN is ignored and the text stays, and infinity saturates to uc_MaxDouble. In itInt, 1e300 and
// minus infinity clamp to the int64 limits and 2.5 rounds to 2. In itHex, -1 becomes FFFFFFFF.
TEST_F(NumIO2Fixture, ValueWritesSaturateAndIgnoreNaN)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    n->SetInputFormat(itExp);
    n->SetValue(1e150);
    EXPECT_EQ(n->GetText(), "1.000E+150");
    EXPECT_NEAR(n->GetValue() / 1e150, 1, 1e-3);
    n->SetValue(nan);
    EXPECT_EQ(n->GetText(), "1.000E+150");
    n->SetValue(inf);
    EXPECT_DOUBLE_EQ(n->GetValue(), static_cast<double>(PYX_univconst::uc_MaxDouble));
    n->SetInputFormat(itInt);
    n->SetValue(1e300);
    EXPECT_EQ(n->GetText(), "9223372036854775807");
    n->SetValue(-inf);
    EXPECT_EQ(n->GetText(), "-9223372036854775808");
    n->SetValue(2.5);
    EXPECT_EQ(n->GetText(), "2");
    n->SetInputFormat(itHex);
    n->SetValue(-1);
    EXPECT_EQ(n->GetText(), "FFFFFFFF");
}

// SetText takes a valid text with the caret at 0, ignores an invalid one and accepts empty text;
// none of these calls fire a change event.
TEST_F(NumIO2Fixture, TextSetterAcceptsOnlyValidTexts)
{
    n->SetText("12.5");
    EXPECT_EQ(n->GetText(), "12.5");
    EXPECT_EQ(n->GetCaretPos(), 0);
    n->SetText("12a");
    EXPECT_EQ(n->GetText(), "12.5");
    n->SetText("");
    EXPECT_EQ(n->GetText(), "");
    EXPECT_TRUE(log.empty());
}

TEST_F(NumIO2Fixture, AssignCopiesSettingsTextAndRange)
{
    n->SetInputFormat(itInt);
    n->SetText("42");
    n->SetRangeHigh(50);
    n->SetLeftText("n");
    n->ButValues = {1, 2};
    auto* m = new TNumIO2(form.get());
    // The fresh control receives the text, format, range, left label and presets.
    m->Assign(n);
    EXPECT_EQ(m->GetText(), "42");
    EXPECT_EQ(m->GetInputFormat(), itInt);
    EXPECT_DOUBLE_EQ(m->GetRangeHigh(), 50);
    EXPECT_EQ(m->GetLeftText(), "n");
    EXPECT_EQ(m->ButValues.size(), 2u);
}

TEST_F(NumIO2Fixture, PaintsLabelsBoxTextAndCaret)
{
    n->SetLeftText("x");
    n->SetRightText("mm");
    n->SetAlignment(taLeftJustify);
    n->SetText("8");
    n->SetButVisible(true);
    // Left label right-justified: x = 35 - 7 - 5 = 23; block glyphs x 0..5, y 1..10.
    const int ty = (28 - 14) / 2;
    EXPECT_EQ(Pixel(23 + 2, ty + 5), 0x000000u);
    EXPECT_EQ(Pixel(23 - 2, ty + 5), ColorToRGB(clBtnFace));
    // The number at LeftSpace + 4.
    EXPECT_EQ(Pixel(39 + 2, ty + 5), 0x000000u);
    // Right label after the buttons: 118 + 18 + 7.
    EXPECT_EQ(Pixel(143 + 2, ty + 5), 0x000000u);
    // Button face and its outline.
    EXPECT_EQ(Pixel(130, 8), 0xC0C0C0u);
    // x = 118 is the outline of the button.
    EXPECT_EQ(Pixel(118, 8), 0x808080u);
    // Caret after the "8" (x = 46) while visible.
    EXPECT_TRUE(n->GetCaretVisible());
    // End puts the caret after the single character, at x = 39 + 7 = 46; the caret is black from y
    // = 3 and absent at y = 2.
    Key(VK_END);
    EXPECT_EQ(Pixel(46, 3), 0x000000u);
    EXPECT_EQ(Pixel(46, 2), 0xFFFFFFu);
}

} // namespace
