// The self-drawn numeric input: text model, caret timer, keyboard and mouse
// editing, spin buttons and painting.
#include <algorithm>
#include <cmath>

#include "corekit/PYX_univconst.h"
#include "vcl/Clipboard.h"
#include "vcl/Forms.h"
#include "vcl/Timers.h"
#include "widgetkit/PYX_NumIO.h"
#include "widgetkit/PYX_NumLab.h"

namespace PYX_NumIO {

using PYX_pyxbase::dsBoth;

namespace {

// WM_TIMER id that TimerTick answers to. The caret blinks every kCaretMs milliseconds.
constexpr uintptr_t kCaretTimer = 1;
constexpr uint32_t kCaretMs = 500;
// Virtual keys of the number pad and the punctuation keys.
constexpr uint16_t VK_NUMPAD0 = 0x60, VK_NUMPAD9 = 0x69, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
                   VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE;
// Text that reaches from the highest accent to the lowest descender.
const std::string kHeightSample = "(8g]}\xDC\xC4\xA7";

// Only upper-case hex letters are in the alphabet; KeyPress upper-cases 'a'..'f' before asking.
bool NumberChar(char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '+' || c == '-' || c == '.' || c == ',' ||
           c == '$' || c == '%' || c == '&';
}

} // namespace

// The default range is the whole +-uc_MaxDouble span, so no value shows the warning colours until
// the bounds are narrowed.
TNumIO2::TNumIO2(vcl::TComponent* AOwner)
    : vcl::TCustomControl(AOwner), low_(-static_cast<double>(PYX_univconst::uc_MaxDouble)),
      high_(static_cast<double>(PYX_univconst::uc_MaxDouble))
{
    SetTabStop(true);
    SetOpaque(true);
    SetBounds(GetLeft(), GetTop(), 160, 28);
    // A message window owns the caret timer and hands its WM_TIMER messages to TimerTick. The
    // unique_ptr releases it with the control.
    timerWindow_ = std::make_unique<vcl::TMessageWindow>([this](vcl::TMessage& m) {
        if (m.Msg == vcl::WM_TIMER && m.WParam == kCaretTimer) TimerTick();
    });
}

TNumIO2::~TNumIO2() = default;

TDecPSep TNumIO2::ResolvedSep() const noexcept
{
    if (sep_ == PYX_pyxbase::dsSystem) return SeparatorChar(sep_) == ',' ? PYX_pyxbase::dsComma : PYX_pyxbase::dsDot;
    return sep_;
}

void TNumIO2::Changed() { Invalidate(); }

void TNumIO2::DoBeep() const
{
    if (beep_) vcl::MessageBeep();
}

// ---------------------------------------------------------------------------
// Value and text

double TNumIO2::GetValue() const { return TextToValue(format_, text_, ResolvedSep(), fixDec_); }

void TNumIO2::SetValue(double X)
{
    if (std::isnan(X)) return;
    const char sep = SeparatorChar(sep_);
    std::string t;
    switch (format_) {
    case itExp: t = FormatExp(X, 12, sep); break;
    case itFloat:
    // itFloat and itFixPoint are both written with fixDec_ decimals.
    case itFixPoint: t = FormatFixed(X, fixDec_, sep); break;
    case itInt:
    // itInt and itDynamic get the rounded integer, half to even: 2.5 gives "2".
    case itDynamic: t = std::to_string(RoundToInt64(X)); break;
    case itHex: t = FormatRadix(X, 16, 8); break;
    // The digit counts match kMaxOctDigits and kMaxBinDigits, so octal and binary show the full
    // 32-bit pattern, zero-padded.
    case itOct: t = FormatRadix(X, 8, 11); break;
    case itBin: t = FormatRadix(X, 2, 32); break;
    }
    // The formatted text bypasses CheckValidity and fires no OnChange. The caret is kept but
    // clamped to the new length, and the selection collapses onto it.
    text_ = t;
    caret_ = std::min<int32_t>(caret_, static_cast<int32_t>(text_.size()));
    selBegin_ = selEnd_ = caret_;
    Changed();
}

void TNumIO2::SetText(const std::string& v)
{
    if (v == text_) return;
    // Invalid non-empty texts are dropped silently, and the old text stays.
    if (!v.empty() && !CheckValidity(v)) return;
    text_ = v;
    caret_ = selBegin_ = selEnd_ = 0;
    Changed();
}

bool TNumIO2::CheckValidity(const std::string& Text) const
{
    return IsValidText(format_, Text, ResolvedSep(), fixDec_);
}

bool TNumIO2::OutOfRange() const
{
    // An empty text reads as 0, so with bounds 1..10 an empty box is drawn in the warning colours.
    const double v = GetValue();
    return v < low_ || v > high_;
}

void TNumIO2::SetInputFormat(TInFormat v)
{
    if (v == format_ || v > itDynamic) return;
    // The value is read under the old format and then rewritten in the new one, e.g. "FF" in itHex
    // gives 255 and then "255" in itInt.
    const double value = GetValue();
    format_ = v;
    // An empty box stays empty: there is no value to carry over.
    if (!text_.empty()) SetValue(value);
    else Changed();
}

void TNumIO2::SetFixPointDecPlaces(int32_t v)
{
    // Counts of 0 or less are ignored; larger ones are capped at 15, the most FormatFixed takes.
    if (v <= 0) return;
    v = std::min(v, 15);
    if (v == fixDec_) return;
    const double value = GetValue();
    fixDec_ = v;
    if (format_ == itFloat || format_ == itFixPoint) SetValue(value);
    Changed();
}

void TNumIO2::SetDecPlaceSep(TDecPSep v)
{
    if (v == sep_ || v > dsBoth) return;
    const char to = SeparatorChar(v);
    if (v != dsBoth) {
        // Separators are converted in place, e.g. "3.5" becomes "3,5" when going from dsDot to
        // dsComma. Under dsBoth, both '.' and ',' become the new character. Moving to dsBoth
        // leaves the text as it is, since it accepts either character.
        for (char& c : text_)
            if (sep_ == dsBoth ? (c == '.' || c == ',') : c == SeparatorChar(sep_)) c = to;
    }
    sep_ = v;
    Changed();
}

void TNumIO2::SetRangeLow(double v)
{
    if (std::isnan(v) || v == low_) return;
    low_ = v;
    // A low bound above the high bound drags the high bound up with it, e.g. bounds 1..3 and
    // SetRangeLow(5) give 5..5. The bounds are not swapped.
    if (high_ < low_) high_ = low_;
    Changed();
}

void TNumIO2::SetRangeHigh(double v)
{
    if (std::isnan(v) || v == high_) return;
    high_ = v;
    // Likewise, a high bound below the low bound pulls the low bound down to it.
    if (low_ > high_) low_ = high_;
    Changed();
}

// ---------------------------------------------------------------------------
// Plain properties

#define PYX_NUMIO2_SETTER(Name, Type, field)                                                                           \
    void TNumIO2::Set##Name(Type v)                                                                                    \
    {                                                                                                                  \
        if (v == field) return;                                                                                        \
        field = v;                                                                                                     \
        Changed();                                                                                                     \
    }

// Each of these setters repaints only when the value actually changes.
PYX_NUMIO2_SETTER(ButVisible, bool, butVisible_)
PYX_NUMIO2_SETTER(But3D, bool, but3D_)
PYX_NUMIO2_SETTER(ButColor, vcl::TColor, butColor_)
PYX_NUMIO2_SETTER(LeftText, const std::string&, leftText_)
PYX_NUMIO2_SETTER(RightText, const std::string&, rightText_)
PYX_NUMIO2_SETTER(LeftTextAlignment, vcl::TAlignment, leftAlign_)
PYX_NUMIO2_SETTER(RightTextAlignment, vcl::TAlignment, rightAlign_)
PYX_NUMIO2_SETTER(Alignment, vcl::TAlignment, alignment_)
PYX_NUMIO2_SETTER(TextBoxWidth, int32_t, boxWidth_)
PYX_NUMIO2_SETTER(ColorBoxBG, vcl::TColor, colBoxBG_)
PYX_NUMIO2_SETTER(ColorBoxText, vcl::TColor, colBoxText_)
PYX_NUMIO2_SETTER(ColorOutBG, vcl::TColor, colOutBG_)
PYX_NUMIO2_SETTER(ColorOutText, vcl::TColor, colOutText_)
PYX_NUMIO2_SETTER(ColorScheme, TColorScheme, scheme_)
PYX_NUMIO2_SETTER(FrameStyle, TFrameStyle, frame_)
PYX_NUMIO2_SETTER(HideSelection, bool, hideSel_)
#undef PYX_NUMIO2_SETTER

// The warning colours repaint even when unchanged.
void TNumIO2::SetColorWarnBG(vcl::TColor v)
{
    colWarnBG_ = v;
    Changed();
}

void TNumIO2::SetColorWarnText(vcl::TColor v)
{
    colWarnText_ = v;
    Changed();
}

void TNumIO2::SetButWidth(int32_t v)
{
    // Widths are kept within 8..50 pixels.
    v = std::clamp(v, 8, 50);
    if (v == butWidth_) return;
    butWidth_ = v;
    Changed();
}

void TNumIO2::SetButSpace(int32_t v)
{
    v = std::clamp(v, 0, 50);
    if (v == butSpace_) return;
    butSpace_ = v;
    Changed();
}

void TNumIO2::SetButIncrem(double v)
{
    if (std::isnan(v) || v == butIncrem_) return;
    butIncrem_ = v;
    Changed();
}

void TNumIO2::SetLeftSpace(int32_t v)
{
    if (v < 0) return;
    // The left space is capped at the control's width; negative values are ignored.
    v = std::min(v, GetWidth());
    if (v == leftSpace_) return;
    leftSpace_ = v;
    Changed();
}

void TNumIO2::SetAutoSize(bool v)
{
    if (v == autoSize_) return;
    autoSize_ = v;
    AdjustHeight();
    Changed();
}

void TNumIO2::AdjustHeight()
{
    if (!autoSize_) return;
    // The auto height is the font's text height plus 6 pixels. FontChanged calls this again, so
    // the height follows the font.
    SetHeight(vcl::TextHeight(Font()) + 6);
}

void TNumIO2::FontChanged()
{
    vcl::TCustomControl::FontChanged();
    AdjustHeight();
}

void TNumIO2::SetReadOnly(bool v)
{
    if (v == readOnly_) return;
    readOnly_ = v;
    // A read-only box has no blinking caret; turning read-only off restarts the caret only while
    // the control has focus.
    if (v) StopTimer();
    else if (Focused()) UpdateTimer();
    Changed();
}

void TNumIO2::SetEnabled(bool v)
{
    vcl::TCustomControl::SetEnabled(v);
    // Paint takes the disabled colours from IsEnabledInChain, so an immediate repaint shows the
    // new state.
    Refresh();
}

void TNumIO2::SetSelBegin(int32_t n)
{
    n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(text_.size()));
    // The caret follows the begin; an end below it is pushed up to keep begin <= end.
    selBegin_ = caret_ = n;
    if (selEnd_ < n) selEnd_ = n;
    Changed();
}

void TNumIO2::SetSelEnd(int32_t n)
{
    n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(text_.size()));
    selEnd_ = caret_ = n;
    if (selBegin_ > n) selBegin_ = n;
    Changed();
}

void TNumIO2::Assign(const vcl::TPersistent* Source)
{
    const auto* s = dynamic_cast<const TNumIO2*>(Source);
    if (!s) {
        vcl::TCustomControl::Assign(Source);
        return;
    }
    // Text, caret and selection are copied as they are, without a validity check and without
    // OnChange.
    text_ = s->text_;
    caret_ = s->caret_;
    selBegin_ = s->selBegin_;
    selEnd_ = s->selEnd_;
    format_ = s->format_;
    fixDec_ = s->fixDec_;
    sep_ = s->sep_;
    low_ = s->low_;
    high_ = s->high_;
    butVisible_ = s->butVisible_;
    butWidth_ = s->butWidth_;
    butSpace_ = s->butSpace_;
    butIncrem_ = s->butIncrem_;
    but3D_ = s->but3D_;
    butColor_ = s->butColor_;
    ButValues = s->ButValues;
    leftText_ = s->leftText_;
    rightText_ = s->rightText_;
    leftAlign_ = s->leftAlign_;
    rightAlign_ = s->rightAlign_;
    alignment_ = s->alignment_;
    leftSpace_ = s->leftSpace_;
    boxWidth_ = s->boxWidth_;
    colBoxBG_ = s->colBoxBG_;
    colBoxText_ = s->colBoxText_;
    colOutBG_ = s->colOutBG_;
    colOutText_ = s->colOutText_;
    colWarnBG_ = s->colWarnBG_;
    colWarnText_ = s->colWarnText_;
    scheme_ = s->scheme_;
    frame_ = s->frame_;
    autoSize_ = s->autoSize_;
    hideSel_ = s->hideSel_;
    readOnly_ = s->readOnly_;
    beep_ = s->beep_;
    Changed();
}

// ---------------------------------------------------------------------------
// Caret timer

void TNumIO2::UpdateTimer()
{
    if (readOnly_) return;
    // If no timer can be had, EPYXNumIO2Error is raised with the component name. On success the
    // caret is shown at once instead of after the first tick.
    if (!timerWindow_->SetTimer(kCaretTimer, kCaretMs))
        throw EPYXNumIO2Error("Component '" + GetName() + "': no timer available");
    timerOn_ = true;
    caretVisible_ = true;
    Changed();
}

void TNumIO2::StopTimer()
{
    // KillTimer is called only for a timer that was set.
    if (timerOn_) timerWindow_->KillTimer(kCaretTimer);
    timerOn_ = false;
    caretVisible_ = false;
}

void TNumIO2::TimerTick()
{
    // The timer stops itself on the first tick after focus is lost or the box turns read-only,
    // hiding the caret.
    if (Focused() && !readOnly_) caretVisible_ = !caretVisible_;
    else StopTimer();
    Changed();
}

void TNumIO2::DoEnter()
{
    vcl::TCustomControl::DoEnter();
    UpdateTimer();
}

void TNumIO2::DoExit()
{
    // The blinking stops and any drag or pending key state is dropped before the base class
    // handles the exit.
    StopTimer();
    selecting_ = false;
    pressHandled_ = false;
    Changed();
    vcl::TCustomControl::DoExit();
}

// ---------------------------------------------------------------------------
// Editing

void TNumIO2::DeleteSelection()
{
    // min/max make the deletion work whichever end of the selection is larger.
    const int32_t a = std::min(selBegin_, selEnd_), b = std::max(selBegin_, selEnd_);
    text_.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    caret_ = selBegin_ = selEnd_ = a;
}

// Texts on the way to a number: empty, a sign alone, a prefix alone.
bool TNumIO2::Intermediate(const std::string& T) const
{
    if (T.empty() || T == "-" || T == "+") return true;
    return format_ == itDynamic && (T == "$" || T == "%" || T == "&");
}

void TNumIO2::FinishEdit(const std::string& OldText, int32_t OldCaret, bool Edited)
{
    // Caret moves pass Edited false and are never rejected. An edit is undone only when its text
    // is neither intermediate nor valid; the old text and caret come back, with the selection
    // collapsed.
    if (Edited && !Intermediate(text_) && !CheckValidity(text_)) {
        text_ = OldText;
        caret_ = std::clamp<int32_t>(OldCaret, 0, static_cast<int32_t>(text_.size()));
        selBegin_ = selEnd_ = caret_;
        DoBeep();
    }
    // Fixed-point decimals are overwritten: the digit after the caret is
    // selected when the caret stands among them.
    if (format_ == itFixPoint && selBegin_ == selEnd_) {
        const auto len = static_cast<int32_t>(text_.size());
        int32_t sepAt = -1;
        for (int32_t i = 0; i < len; ++i)
            if (IsSeparator(text_[static_cast<std::size_t>(i)], ResolvedSep())) {
                sepAt = i;
                break;
            }
        if (sepAt >= 0 && caret_ > sepAt && caret_ < len) {
            selBegin_ = caret_;
            selEnd_ = caret_ + 1;
        }
    }
    if (!readOnly_ && Focused()) caretVisible_ = true;
    // After a reverted edit the text equals OldText again, so OnChange does not fire.
    const bool changed = text_ != OldText;
    Changed();
    if (changed && OnChange) OnChange(this);
}

void TNumIO2::TypeChar(char Ch)
{
    const std::string old = text_;
    const int32_t oldCaret = caret_;
    // A selection is replaced by the typed character, which goes in at the caret.
    if (selBegin_ != selEnd_) DeleteSelection();
    text_.insert(static_cast<std::size_t>(caret_), 1, Ch);
    ++caret_;
    selBegin_ = selEnd_ = caret_;
    FinishEdit(old, oldCaret, true);
}

void TNumIO2::KeyDown(uint16_t& Key, vcl::TShiftState Shift)
{
    vcl::TCustomControl::KeyDown(Key, Shift);
    pressHandled_ = false;
    if (Key == 0 || Key == vcl::VK_SHIFT || Key == vcl::VK_CONTROL || Key == vcl::VK_MENU) return;
    // Every non-modifier key is marked handled, so the character that KeyPress later receives for
    // it is not typed a second time.
    pressHandled_ = true;
    const bool ctrl = Shift.Contains(vcl::ssCtrl);
    const bool shift = Shift.Contains(vcl::ssShift);
    const std::string old = text_;
    const int32_t oldCaret = caret_;
    const auto len = static_cast<int32_t>(text_.size());
    const int32_t a = std::min(selBegin_, selEnd_), b = std::max(selBegin_, selEnd_);

    if (ctrl) {
        // Copying also works in a read-only box; every other Ctrl key needs it editable.
        if (Key == 'C') {
            if (b > a) vcl::Clipboard().SetAsText(text_.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
            return;
        }
        if (readOnly_) return;
        if (Key == 'X') {
            if (b > a) {
                vcl::Clipboard().SetAsText(text_.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
                DeleteSelection();
            }
            // The cut is validated like any edit, so a cut that leaves an invalid text is undone
            // and the clipboard keeps the cut characters.
            FinishEdit(old, oldCaret, true);
        } else if (Key == 'V') {
            if (vcl::Clipboard().HasFormat(vcl::CF_TEXT)) {
                const std::string clip = vcl::Clipboard().GetAsText();
                if (b > a) DeleteSelection();
                // The whole clipboard text is inserted at once and checked as one edit, e.g.
                // pasting "1x" anywhere is undone because the result fails the check.
                text_.insert(static_cast<std::size_t>(caret_), clip);
                caret_ += static_cast<int32_t>(clip.size());
                selBegin_ = selEnd_ = caret_;
            }
            FinishEdit(old, oldCaret, true);
        } else {
            DoBeep();
        }
        return;
    }
    if (readOnly_) return;

    // Caret movement; Shift extends the selection from its fixed end.
    auto moveTo = [&](int32_t to) {
        to = std::clamp<int32_t>(to, 0, len);
        // The anchor is the caret itself when nothing is selected, otherwise the selection end
        // away from the caret. Example: caret 3 and Shift+Left select 2..3.
        const int32_t anchor = selBegin_ == selEnd_ ? caret_ : (caret_ == selBegin_ ? selEnd_ : selBegin_);
        caret_ = to;
        if (shift) {
            selBegin_ = std::min(anchor, to);
            selEnd_ = std::max(anchor, to);
        } else {
            selBegin_ = selEnd_ = to;
        }
        FinishEdit(old, oldCaret, false);
    };
    switch (Key) {
    case vcl::VK_HOME: moveTo(0); return;
    case vcl::VK_END: moveTo(len); return;
    case vcl::VK_LEFT:
    // Up and Down move the caret like Left and Right.
    case vcl::VK_UP: moveTo(caret_ - 1); return;
    case vcl::VK_RIGHT:
    case vcl::VK_DOWN: moveTo(caret_ + 1); return;
    case vcl::VK_BACK:
        if (b > a) DeleteSelection();
        else if (caret_ > 0) {
            // Backspace removes the character before the caret; Delete below removes the one after
            // it and leaves the caret where it is.
            text_.erase(static_cast<std::size_t>(caret_ - 1), 1);
            selBegin_ = selEnd_ = --caret_;
        }
        FinishEdit(old, oldCaret, true);
        return;
    case vcl::VK_DELETE:
        if (b > a) DeleteSelection();
        else if (caret_ < len) text_.erase(static_cast<std::size_t>(caret_), 1);
        FinishEdit(old, oldCaret, true);
        return;
    case vcl::VK_TAB:
        // Tab is handled here and moves focus to the next control of the form.
        if (vcl::TForm* f = GetParentForm()) f->SelectNext(true);
        return;
    default: break;
    }

    char ch = 0;
    // The shifted 4, 5 and 6 keys are tested before the plain digits, so they give the prefixes
    // "$", "%" and "&" instead of digits. The letter keys A..F give hex digits whether or not
    // Shift is held.
    if (shift && Key == '4') ch = '$';
    else if (shift && Key == '5') ch = '%';
    else if (shift && Key == '6') ch = '&';
    else if (Key >= '0' && Key <= '9') ch = static_cast<char>(Key);
    else if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) ch = static_cast<char>('0' + (Key - VK_NUMPAD0));
    else if (Key >= 'A' && Key <= 'F') ch = static_cast<char>(Key);
    else if (Key == VK_ADD || Key == VK_OEM_PLUS) ch = '+';
    else if (Key == VK_SUBTRACT || Key == VK_OEM_MINUS) ch = '-';
    else if (Key == VK_OEM_COMMA) ch = ',';
    else if (Key == VK_DECIMAL) ch = sep_ == dsBoth ? ',' : SeparatorChar(sep_);
    else if (Key == VK_OEM_PERIOD) ch = '.';
    // Keys with no character in the number alphabet beep when beeping is on.
    if (ch) TypeChar(ch);
    else DoBeep();
}

void TNumIO2::KeyUp(uint16_t& Key, vcl::TShiftState Shift)
{
    vcl::TCustomControl::KeyUp(Key, Shift);
    pressHandled_ = false;
}

// Characters that come without a key the control knows (text input of a
// window system, pasted keystrokes) are taken here; those whose key-down was
// handled are not taken twice.
void TNumIO2::KeyPress(char& Key)
{
    // Only characters that arrive without a handled key-down are typed here; the flag is consumed
    // by the first such character.
    vcl::TCustomControl::KeyPress(Key);
    if (pressHandled_) {
        pressHandled_ = false;
        return;
    }
    // Control characters below 32 are ignored without a beep.
    if (Key == 0 || readOnly_ || static_cast<unsigned char>(Key) < 32) return;
    char ch = Key;
    if (ch >= 'a' && ch <= 'f') ch = static_cast<char>(ch - 'a' + 'A');
    if (NumberChar(ch)) TypeChar(ch);
    else DoBeep();
}

// ---------------------------------------------------------------------------
// Mouse

void TNumIO2::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y)
{
    if (CanFocus() && !Focused()) SetFocus();
    // A click restarts the timer so the caret shows at once. The caret is placed at the click
    // before the button test, and the test below also leaves it there.
    if (!readOnly_) UpdateTimer();
    vcl::TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != vcl::mbLeft) return;
    const int32_t p = XCoordsToCharPos(X);
    caret_ = selBegin_ = selEnd_ = p;
    selecting_ = true;
    const int32_t bl = ButtonLeft();
    // The spin area lies strictly inside the button column; a click in the upper half spins up,
    // one in the lower half spins down.
    if (butVisible_ && !readOnly_ && X > bl && X < bl + butWidth_ && Y > 0 && Y < GetHeight()) {
        selecting_ = false;
        Spin(Y < GetHeight() / 2);
        return;
    }
    // Passing the current text as the old one means nothing can be rejected or fire OnChange. Only
    // the fixed-point digit selection and the repaint take effect.
    FinishEdit(text_, caret_, false);
}

void TNumIO2::MouseMove(vcl::TShiftState Shift, int X, int Y)
{
    vcl::TCustomControl::MouseMove(Shift, X, Y);
    // Dragging extends the selection only while the left button is held since a MouseDown in the
    // text area; releasing it ends the drag.
    if (!selecting_ || !Shift.Contains(vcl::ssLeft)) {
        selecting_ = false;
        return;
    }
    const int32_t anchor = caret_ == selBegin_ ? selEnd_ : selBegin_;
    const int32_t p = XCoordsToCharPos(X);
    if (p == caret_) return;
    caret_ = p;
    selBegin_ = std::min(anchor, p);
    selEnd_ = std::max(anchor, p);
    Changed();
}

bool TNumIO2::DoMouseWheel(vcl::TShiftState Shift, int WheelDelta, vcl::TPoint MousePos)
{
    // The base handler gets the wheel first. Otherwise each notch with a positive delta spins up,
    // and a negative one spins down.
    if (vcl::TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    if (readOnly_ || WheelDelta == 0) return false;
    Spin(WheelDelta > 0);
    return true;
}

void TNumIO2::Spin(bool Up)
{
    const double v = GetValue();
    double next;
    if (ButValues.empty()) {
        // Without presets the value moves by ButIncrem; the result is not clamped to the range.
        next = Up ? v + butIncrem_ : v - butIncrem_;
    } else {
        std::size_t k = 0;
        // The nearest preset is found; on equal distances the first one wins.
        for (std::size_t i = 1; i < ButValues.size(); ++i)
            if (std::abs(ButValues[i] - v) < std::abs(ButValues[k] - v)) k = i;
        const double e = std::pow(10.0, -fixDec_);
        // e = 10^-fixDec_ absorbs rounding. Example with presets {1, 2, 5} and fixDec_ 2: from 2,
        // up gives 5 and down gives 1. From 1.6 the nearest preset is 2; up snaps to 2 since 1.6 <
        // 1.99, while down gives 1 since 1.6 <= 2.01.
        if (Up) next = v >= ButValues[k] - e && k + 1 < ButValues.size() ? ButValues[k + 1] : ButValues[k];
        else next = v <= ButValues[k] + e && k > 0 ? ButValues[k - 1] : ButValues[k];
    }
    const std::string old = text_;
    SetValue(next);
    // OnChange fires only when the text changes, so spinning past the last preset stays silent.
    if (text_ != old && OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------
// Geometry and painting

int32_t TNumIO2::TextLeft(int32_t TextWidth) const
{
    switch (alignment_) {
    // Left-aligned text starts 4 pixels inside the box and right-aligned text ends 2 pixels short
    // of its right edge; centred text is shifted 2 pixels right.
    case vcl::taLeftJustify: return leftSpace_ + 4;
    case vcl::taRightJustify: return leftSpace_ + boxWidth_ - TextWidth - 2;
    default: return leftSpace_ + (boxWidth_ - TextWidth) / 2 + 2;
    }
}

int32_t TNumIO2::CharPosToXCoords(int32_t n)
{
    n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(text_.size()));
    const int32_t tw = vcl::TextWidth(Font(), text_);
    return TextLeft(tw) + vcl::TextWidth(Font(), std::string_view(text_).substr(0, static_cast<std::size_t>(n)));
}

// The character boundary nearest to x, from the widths of the characters
// (an empty text gives 0).
int32_t TNumIO2::XCoordsToCharPos(int32_t x)
{
    if (text_.empty()) return 0;
    const int32_t tw = vcl::TextWidth(Font(), text_);
    const int32_t left = TextLeft(tw);
    // Text widths are sums of the glyph advances, so the boundaries add up
    // character by character.
    int32_t best = 0, prev = 0;
    for (std::size_t i = 1; i <= text_.size(); ++i) {
        const int32_t right = prev + vcl::TextWidth(Font(), std::string_view(text_).substr(i - 1, 1));
        // The test is x - left >= (prev + right) / 2, doubled to avoid integer division. Example
        // with 10-pixel characters and left 0: x 14 gives 1, while x 16 gives 2 since 32 >= 30.
        if (2 * (x - left) >= prev + right) best = static_cast<int32_t>(i);
        else break;
        prev = right;
    }
    return best;
}

void TNumIO2::Paint()
{
    const int32_t W = GetWidth(), H = GetHeight();
    // A zero-sized or unparented control paints nothing.
    if (W <= 0 || H <= 0 || !GetParent()) return;
    // All drawing goes to an off-screen bitmap that is copied to the canvas in one step at the
    // end.
    vcl::TBitmap bmp(W, H);
    vcl::TCanvas& c = bmp.Canvas();
    c.Font().Assign(&Font());
    const bool enabled = IsEnabledInChain();
    const vcl::TColor shadow = scheme_ == PYX_pyxbase::csBWG ? vcl::clGray : vcl::clBtnShadow;
    const vcl::TColor highlight = scheme_ == PYX_pyxbase::csBWG ? vcl::clWhite : vcl::clBtnHighlight;

    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(colOutBG_);
    c.FillRect({0, 0, W, H});
    const int32_t th = c.TextHeight(kHeightSample);
    // Every text shares this vertical position, centred for the sample's full height, so labels
    // and value stand on one line.
    const int32_t ty = (H - th) / 2;

    auto label = [&](const std::string& s, int32_t x) {
        if (s.empty()) return;
        c.Brush().SetStyle(vcl::bsClear);
        if (enabled) {
            c.Font().SetColor(colOutText_);
            c.TextOut(x, ty, s);
        } else {
            // Disabled labels are drawn twice: white one pixel down and right, then gray on top.
            c.Font().SetColor(vcl::clWhite);
            c.TextOut(x + 1, ty + 1, s);
            c.Font().SetColor(vcl::clGray);
            c.TextOut(x, ty, s);
        }
    };
    {
        const int32_t w = c.TextWidth(leftText_);
        // A left-justified label starts 7 pixels from the edge, a right-justified one ends 5
        // pixels before the box, and any other label is centred in the left space.
        label(leftText_, leftAlign_ == vcl::taLeftJustify    ? 7
                         : leftAlign_ == vcl::taRightJustify ? leftSpace_ - w - 5
                                                             : (leftSpace_ - w) / 2);
    }
    const int32_t bl = ButtonLeft();
    if (butVisible_) {
        c.Brush().SetStyle(vcl::bsSolid);
        c.Brush().SetColor(butColor_);
        c.Pen().SetColor(vcl::clGray);
        // The button is one rectangle split at mid into an up half and a down half.
        c.Rectangle(bl, 0, bl + butWidth_, H);
        const int32_t mid = H / 2;
        c.MoveTo(bl, mid);
        c.LineTo(bl + butWidth_, mid);
        if (but3D_) {
            c.Pen().SetColor(vcl::clWhite);
            // In 3D style each half gets a white left and top edge.
            for (const auto& [top, bottom] : {std::pair{1, mid}, std::pair{mid + 1, H - 1}}) {
                c.MoveTo(bl + 1, bottom - 1);
                c.LineTo(bl + 1, top);
                c.LineTo(bl + butWidth_ - 1, top);
            }
        }
        c.Pen().SetColor(enabled ? vcl::clBlack : vcl::clGray);
        const int32_t cx = bl + butWidth_ / 2;
        const int32_t up = mid / 2, down = mid + (H - mid) / 2;
        // Three rows, each one pixel wider on both sides than the last, draw an up arrow widening
        // downward in the top half and a down arrow widening upward in the bottom half.
        for (int k = 0; k < 3; ++k) {
            c.MoveTo(cx - k, up - 1 + k);
            c.LineTo(cx + k + 1, up - 1 + k);
            c.MoveTo(cx - k, down + 1 - k);
            c.LineTo(cx + k + 1, down + 1 - k);
        }
    }
    {
        // The right label is placed after the button when it is shown, else 2 pixels past the box.
        const int32_t end = butVisible_ ? bl + butWidth_ : leftSpace_ + boxWidth_ + 2;
        const int32_t w = c.TextWidth(rightText_);
        label(rightText_, rightAlign_ == vcl::taLeftJustify    ? end + 7
                          : rightAlign_ == vcl::taRightJustify ? W - w - 6
                                                               : end + (W - end - w) / 2);
    }

    const bool warn = OutOfRange();
    // Disabled takes precedence over the warning colours, which show whenever the value is outside
    // low_..high_.
    const vcl::TColor fill = !enabled ? vcl::clSilver : warn ? colWarnBG_ : colBoxBG_;
    PYX_NumLab::DrawValueBox(c, frame_, leftSpace_, boxWidth_, H, fill, vcl::clBlack, shadow, highlight);

    const int32_t tw = c.TextWidth(text_);
    const int32_t tx = TextLeft(tw);
    c.Brush().SetStyle(vcl::bsClear);
    c.Font().SetColor(!enabled ? vcl::clGray : warn ? colWarnText_ : colBoxText_);
    const vcl::TRect box{leftSpace_ + 2, 2, leftSpace_ + boxWidth_, H - 2};
    // TextRect clips the value to the inside of the box, so long texts are cut off rather than
    // drawn over the frame.
    c.TextRect(box, tx, ty, text_);

    auto xOf = [&](int32_t n) { return tx + c.TextWidth(text_.substr(0, static_cast<std::size_t>(n))); };
    if (caretVisible_ && Focused()) {
        const int32_t x = xOf(caret_);
        // The caret line is drawn only when it falls inside the box.
        if (x >= box.Left && x < box.Right) {
            c.Pen().SetColor(vcl::clBlack);
            c.MoveTo(x, 3);
            c.LineTo(x, H - 3);
        }
    }
    if (selBegin_ != selEnd_ && (Focused() || !hideSel_)) {
        // The selection is inverted over the text, clipped to the box, and also stays visible
        // without focus when HideSelection is off.
        const int32_t x0 = std::clamp(xOf(std::min(selBegin_, selEnd_)), box.Left, box.Right);
        const int32_t x1 = std::clamp(xOf(std::max(selBegin_, selEnd_)), box.Left, box.Right);
        c.InvertRect({x0, 3, x1, H - 3});
    }
    Canvas().Draw(0, 0, bmp);
}

} // namespace PYX_NumIO
