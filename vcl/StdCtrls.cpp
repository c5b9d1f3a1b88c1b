// Edit field, memo and label; the string list the list controls share.
#include "vcl/StdCtrls.h"

#include "vcl/Clipboard.h"
#include "vcl/Cp1252.h"
#include "vcl/Fonts.h"
#include "vcl/Timers.h"
#include "vcl/internal/ClassicLook.h"

#include <algorithm>
#include <climits>

namespace vcl {

// ---------------------------------------------------------------------------
// TStringItems

std::string TStringItems::Get(int Index) const
{
    // An index out of range gives an empty string rather than an error.
    if (Index < 0 || Index >= GetCount()) return {};
    return items_[static_cast<size_t>(Index)];
}

namespace {
// Orders two strings without regard to case, by the cp1252 case table.
bool LessNoCase(const std::string& a, const std::string& b)
{
    // Bytes are compared after AnsiLower, and a shorter string that is a prefix sorts first: "ab"
    // sorts before "Abc". Strings equal apart from case compare false both ways, so sorting keeps
    // their order.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = AnsiLower(static_cast<unsigned char>(a[i]));
        const unsigned char y = AnsiLower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}
} // namespace

int TStringItems::SortedPlace(const std::string& S) const
{
    // After the items that equal it.
    return static_cast<int>(std::upper_bound(items_.begin(), items_.end(), S, LessNoCase) - items_.begin());
}

void TStringItems::SetSorted(bool v)
{
    // Turning sorting off keeps the current order.
    if (v == sorted_) return;
    sorted_ = v;
    if (!sorted_) return;
    // The list is sorted as a permutation of indexes, so newOf can map each old index to its new
    // one. OnRemap gets a function that translates old indexes, giving -1 for anything out of
    // range, so holders of item indexes can follow the items.
    std::vector<int> order(items_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return LessNoCase(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
    });
    std::vector<int> newOf(order.size());
    std::vector<std::string> sorted(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        newOf[static_cast<size_t>(order[i])] = static_cast<int>(i);
        sorted[i] = std::move(items_[static_cast<size_t>(order[i])]);
    }
    items_ = std::move(sorted);
    if (OnRemap)
        OnRemap([&newOf](int k) { return k >= 0 && k < static_cast<int>(newOf.size()) ? newOf[static_cast<size_t>(k)] : -1; });
    Changed();
}

void TStringItems::Set(int Index, const std::string& S)
{
    if (Index < 0 || Index >= GetCount()) return;
    // An unsorted list replaces the item in place. A sorted list removes the item and reinserts it
    // at its sorted place.
    if (!sorted_) {
        items_[static_cast<size_t>(Index)] = S;
        Changed();
        return;
    }
    // The item moves to its place.
    items_.erase(items_.begin() + Index);
    const int to = SortedPlace(S);
    items_.insert(items_.begin() + to, S);
    if (OnRemap)
        OnRemap([Index, to](int k) {
            if (k == Index) return to;
            const int rest = k > Index ? k - 1 : k; // without the moved item
            return rest >= to ? rest + 1 : rest;
        });
    Changed();
}

int TStringItems::Add(const std::string& S)
{
    // Returns the index where the item actually landed, which on a sorted list is its sorted
    // place.
    const int at = sorted_ ? SortedPlace(S) : GetCount();
    Insert(at, S);
    return at;
}

void TStringItems::Insert(int Index, const std::string& S)
{
    // A sorted list ignores Index. An index outside 0 .. count is silently ignored, with no notice
    // sent.
    if (sorted_) Index = SortedPlace(S);
    if (Index < 0 || Index > GetCount()) return;
    items_.insert(items_.begin() + Index, S);
    // Items at or after Index move up by one.
    if (OnRemap) OnRemap([Index](int k) { return k >= Index ? k + 1 : k; });
    Changed();
}

void TStringItems::Delete(int Index)
{
    if (Index < 0 || Index >= GetCount()) return;
    items_.erase(items_.begin() + Index);
    // The deleted index maps to -1 and later items move down by one.
    if (OnRemap) OnRemap([Index](int k) { return k == Index ? -1 : k > Index ? k - 1 : k; });
    Changed();
}

void TStringItems::Clear()
{
    // Clearing an empty list sends no change notice. Clear never calls OnRemap.
    if (items_.empty()) return;
    items_.clear();
    Changed();
}

int TStringItems::IndexOf(const std::string& S) const noexcept
{
    // The match is exact and case-sensitive, unlike the sorted order.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == S) return static_cast<int>(i);
    return -1;
}

std::string TStringItems::GetText() const
{
    // Every item, the last included, is followed by CR LF. SetText splits without KeepLast, so
    // SetText(GetText()) gives back the same items.
    std::string out;
    for (const std::string& s : items_) {
        out += s;
        out += "\r\n";
    }
    return out;
}

namespace {
// Splits at CR LF, LF or CR. With KeepLast a text ending in a line break
// ends with an empty line (memo text); without, it does not (list text).
std::vector<std::string> SplitLines(const std::string& Text, bool KeepLast)
{
    // Examples: "a\r\nb\n" gives a, b without KeepLast and a, b, "" with it. Empty text gives
    // nothing without KeepLast and one empty line with it. "\r\r" gives two empty lines, while a
    // CR LF pair counts as one break.
    std::vector<std::string> out;
    std::string cur;
    bool pending = false;
    for (size_t i = 0; i < Text.size(); ++i) {
        const char ch = Text[i];
        if (ch == '\r' || ch == '\n') {
            if (ch == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
            out.push_back(cur);
            cur.clear();
            pending = false;
        } else {
            cur += ch;
            pending = true;
        }
    }
    if (pending || KeepLast) out.push_back(cur);
    return out;
}
} // namespace

void TStringItems::SetText(const std::string& Text)
{
    // The items are replaced wholesale, so no OnRemap call is made. A sorted list is stably
    // re-sorted.
    items_ = SplitLines(Text, false);
    if (sorted_) std::stable_sort(items_.begin(), items_.end(), LessNoCase);
    Changed();
}

void TStringItems::Changed()
{
    if (OnChanged) OnChanged();
}

// ---------------------------------------------------------------------------
// The editing engine

namespace detail {

void TEditState::Select(int Start, int Length)
{
    const int len = static_cast<int>(Text.size());
    // The anchor goes at the start and the caret at the end, both clamped to the text: for a
    // 5-byte text, Select(3, 10) gives anchor 3 and caret 5.
    Start = std::clamp(Start, 0, len);
    Length = std::clamp(Length, 0, len - Start);
    Anchor = Start;
    Caret = Start + Length;
}

void TEditState::MoveCaret(int Pos, bool Extend)
{
    Caret = std::clamp(Pos, 0, static_cast<int>(Text.size()));
    // With Extend the anchor stays put, so the selection grows or shrinks from it.
    if (!Extend) Anchor = Caret;
}

int TEditState::Prev(int Pos) const noexcept
{
    if (Pos <= 0) return 0;
    // A CR LF pair is stepped over as one unit, so the caret never lands between CR and LF: in
    // "a\r\nb", Prev(3) is 1.
    if (Pos >= 2 && Text[static_cast<size_t>(Pos - 2)] == '\r' && Text[static_cast<size_t>(Pos - 1)] == '\n')
        return Pos - 2;
    return Pos - 1;
}

int TEditState::Next(int Pos) const noexcept
{
    const int len = static_cast<int>(Text.size());
    if (Pos >= len) return len;
    // Likewise, Next steps over CR LF as one: in "a\r\nb", Next(1) is 3.
    if (Pos + 1 < len && Text[static_cast<size_t>(Pos)] == '\r' && Text[static_cast<size_t>(Pos + 1)] == '\n')
        return Pos + 2;
    return Pos + 1;
}

bool TEditState::ReplaceSelection(const std::string& S, int MaxLength)
{
    const int start = SelStart(), length = SelLength();
    std::string ins = S;
    if (MaxLength > 0) {
        // Room counts the text left after the selection is removed. With MaxLength 5, the text
        // "abcd" and no selection, inserting "xyz" gives room 1 and inserts "x". MaxLength 0 or
        // below means no limit.
        const int room = MaxLength - (static_cast<int>(Text.size()) - length);
        if (room <= 0) ins.clear();
        else if (static_cast<int>(ins.size()) > room) ins.resize(static_cast<size_t>(room));
    }
    // Returns false when nothing changes, so callers send no change notice.
    if (length == 0 && ins.empty()) return false;
    Text.replace(static_cast<size_t>(start), static_cast<size_t>(length), ins);
    // The caret ends after the inserted text with the selection collapsed.
    Anchor = Caret = start + static_cast<int>(ins.size());
    return true;
}

TCaretBlink::TCaretBlink(std::function<void()> Toggled) : toggled_(std::move(Toggled)) {}

TCaretBlink::~TCaretBlink() = default;

void TCaretBlink::Start()
{
    visible_ = true;
    running_ = true;
    // The message window is created once. Its timer flips visibility only while running_, so a
    // late WM_TIMER after Stop changes nothing.
    if (!window_)
        window_ = std::make_unique<TMessageWindow>([this](TMessage& m) {
            if (m.Msg != WM_TIMER || !running_) return;
            visible_ = !visible_;
            if (toggled_) toggled_();
        });
    // Without a timer the caret simply stays on.
    window_->SetTimer(1, kIntervalMs);
}

void TCaretBlink::Stop()
{
    running_ = false;
    // A stopped caret is left visible. Whether it shows is decided by the owner's focus test.
    visible_ = true;
    if (window_) window_->KillTimer(1);
}

void TCaretBlink::Reset()
{
    // Does nothing while stopped.
    if (!running_) return;
    const bool was = visible_;
    visible_ = true;
    // Restarting the timer puts the next blink a full interval away.
    window_->SetTimer(1, kIntervalMs);
    // The callback fires only when the caret was hidden, since only then does its look change.
    if (!was && toggled_) toggled_();
}

} // namespace detail

// ---------------------------------------------------------------------------
// TCustomEdit

namespace {
constexpr uint16_t kVkInsert = 45;
} // namespace

TCustomEdit::TCustomEdit(TComponent* AOwner)
    : TWinControl(AOwner), caret_([this] { InvalidateRect(CaretRect()); })
{
    SetColor(clWindow);
    SetTabStop(true);
    SetCursor(crIBeam);
    SetBounds(0, 0, 121, 21);
    // With AutoSize on, the height follows the font at once.
    AdjustHeight();
}

TCustomEdit::~TCustomEdit() = default;

bool TCustomEdit::CaretShown() const { return caret_.Visible() && Focused(); }

TRect TCustomEdit::CaretRect()
{
    const TRect area = TextArea();
    const int th = TextHeight(Font());
    // The caret is one pixel wide and as tall as the text, centred vertically like the text, and
    // clipped to the text area.
    const int ty = area.Top + (area.Height() - th) / 2;
    const int cx = CharPosToX(ed_.Caret);
    return IntersectRect({cx, ty, cx + 1, ty + th}, area);
}

void TCustomEdit::SetText(const std::string& Value)
{
    ed_.Text = Value;
    // A program set of the text puts the caret at the start and resets scrolling. It fires Change
    // but never sets the modified flag, which only user edits do, and MaxLength is not applied.
    ed_.Anchor = ed_.Caret = 0;
    scroll_ = 0;
    Invalidate();
    Change();
}

void TCustomEdit::SetSelStart(int Value)
{
    ed_.Select(Value, 0);
    ScrollToCaret();
    Invalidate();
}

void TCustomEdit::SetSelLength(int Value)
{
    // The new length counts from the current selection start.
    ed_.Select(ed_.SelStart(), Value);
    ScrollToCaret();
    Invalidate();
}

std::string TCustomEdit::GetSelText() const
{
    return ed_.Text.substr(static_cast<size_t>(ed_.SelStart()), static_cast<size_t>(ed_.SelLength()));
}

void TCustomEdit::SetSelText(const std::string& Value)
{
    // MaxLength 0 means the program's text is not capped.
    ed_.ReplaceSelection(Value, 0);
    ScrollToCaret();
    Invalidate();
    Change();
}

void TCustomEdit::SelectAll()
{
    ed_.Anchor = 0;
    // The caret ends at the text's end, with the anchor at 0.
    ed_.Caret = static_cast<int>(ed_.Text.size());
    Invalidate();
}

void TCustomEdit::ClearSelection()
{
    if (ed_.SelLength() == 0) return;
    SetSelText(std::string());
}

void TCustomEdit::CopyToClipboard()
{
    // A field with a password character never copies its text.
    if (passwordChar_ != 0 || ed_.SelLength() == 0) return;
    Clipboard().SetAsText(GetSelText());
}

void TCustomEdit::CutToClipboard()
{
    // Cutting needs a selection, a field that is not read-only and no password character.
    if (passwordChar_ != 0 || readOnly_ || ed_.SelLength() == 0) return;
    Clipboard().SetAsText(GetSelText());
    ed_.ReplaceSelection(std::string(), 0);
    UserChanged();
}

void TCustomEdit::PasteFromClipboard()
{
    if (readOnly_ || !Clipboard().HasFormat(CF_TEXT)) return;
    std::string text = Clipboard().GetAsText();
    // A single-line field takes the first line only.
    if (!dynamic_cast<TMemo*>(this)) {
        const size_t eol = text.find_first_of("\r\n");
        if (eol != std::string::npos) text.resize(eol);
    }
    if (ed_.ReplaceSelection(text, maxLength_)) UserChanged();
}

void TCustomEdit::SetPasswordChar(char c)
{
    if (c == passwordChar_) return;
    passwordChar_ = c;
    Invalidate();
}

void TCustomEdit::SetAutoSize(bool v)
{
    if (v == autoSize_) return;
    autoSize_ = v;
    AdjustHeight();
}

void TCustomEdit::SetHideSelection(bool v)
{
    if (v == hideSelection_) return;
    hideSelection_ = v;
    Invalidate();
}

void TCustomEdit::SetBorderStyle(TBorderStyle v)
{
    // Any style other than bsNone becomes bsSingle.
    if (v != bsNone) v = bsSingle;
    if (v == borderStyle_) return;
    borderStyle_ = v;
    AdjustHeight();
    Invalidate();
}

void TCustomEdit::AdjustHeight()
{
    // A memo keeps its height. For a text height of 13 and a frame width of 2, the height is 13 +
    // 4 + 4 = 21.
    if (!autoSize_ || dynamic_cast<TMemo*>(this)) return;
    SetHeight(TextHeight(Font()) + 2 * FrameWidth() + 4);
}

void TCustomEdit::FontChanged()
{
    TWinControl::FontChanged();
    AdjustHeight();
}

TRect TCustomEdit::TextArea() const
{
    const int f = FrameWidth();
    // Two pixels of padding sit left and right of the text and one above and below, inside the
    // frame. The right and bottom edges never pass the left and top, so the width and height are
    // never negative.
    return {f + 2, f + 1, std::max(f + 2, GetWidth() - f - 2), std::max(f + 1, GetHeight() - f - 1)};
}

std::string TCustomEdit::DisplayText() const
{
    // One masking character stands for each byte, so widths and offsets measure the masked text.
    if (passwordChar_ != 0) return std::string(ed_.Text.size(), passwordChar_);
    return ed_.Text;
}

int TCustomEdit::CharPosToX(int Pos)
{
    Pos = std::clamp(Pos, 0, static_cast<int>(ed_.Text.size()));
    const std::string shown = DisplayText();
    // The x of an offset is the width of the shown text before it, shifted left by scroll_.
    return TextArea().Left - scroll_ + TextWidth(Font(), std::string_view(shown).substr(0, static_cast<size_t>(Pos)));
}

int TCustomEdit::XToCharPos(int X)
{
    const std::string shown = DisplayText();
    const int x = X - TextArea().Left + scroll_;
    // Widths add up character by character (no kerning).
    int prev = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const int w = prev + TextWidth(Font(), std::string_view(shown).substr(i, 1));
        // The nearer edge of the character.
        if (x < (prev + w + 1) / 2) return static_cast<int>(i);
        prev = w;
    }
    return static_cast<int>(shown.size());
}

void TCustomEdit::ScrollToCaret()
{
    const TRect area = TextArea();
    const int width = area.Width();
    const std::string shown = DisplayText();
    const int total = TextWidth(Font(), shown);
    const int cx = TextWidth(Font(), std::string_view(shown).substr(0, static_cast<size_t>(ed_.Caret)));
    // A text narrower than the area is never scrolled. Otherwise scroll_ moves the least amount
    // that keeps the caret within width - 1: with a width of 100, a caret at x 130 and scroll 0,
    // scroll_ becomes 31.
    if (total < width) scroll_ = 0;
    else if (cx - scroll_ > width - 1) scroll_ = cx - width + 1;
    else if (cx < scroll_) scroll_ = cx;
    scroll_ = std::max(scroll_, 0);
}

void TCustomEdit::UserChanged()
{
    // Only user edits pass through here, so only they set modified_.
    modified_ = true;
    ScrollToCaret();
    Invalidate();
    Change();
}

void TCustomEdit::Change()
{
    if (OnChange) OnChange(this);
}

void TCustomEdit::Paint()
{
    TCanvas& c = Canvas();
    if (borderStyle_ == bsSingle) look::SunkenField(c, GetClientRect());
    const TRect area = TextArea();
    look::ClipScope clip(c, area);
    const int th = TextHeight(Font());
    const int ty = area.Top + (area.Height() - th) / 2;
    const std::string shown = DisplayText();
    const TColor textColor = IsEnabledInChain() ? Font().GetColor() : clGrayText;
    // The whole text is drawn first, and then the selected span is overdrawn in highlight colours.
    // HideSelection hides the span while the field lacks focus.
    look::Text(c, area.Left - scroll_, ty, shown, textColor);
    const bool focused = Focused();
    if (ed_.SelLength() > 0 && (focused || !hideSelection_)) {
        const int s = ed_.SelStart(), e = s + ed_.SelLength();
        const int x1 = CharPosToX(s), x2 = CharPosToX(e);
        look::Fill(c, {x1, ty, x2, ty + th}, clHighlight);
        look::Text(c, x1, ty, shown.substr(static_cast<size_t>(s), static_cast<size_t>(e - s)), clHighlightText);
    }
    if (focused && caret_.Visible()) look::Fill(c, CaretRect(), clWindowText);
}

bool TCustomEdit::DeleteBack()
{
    if (ed_.SelLength() == 0) {
        if (ed_.Caret == 0) return false;
        // With no selection, the character before the caret (a CR LF pair as one) is selected and
        // then replaced by nothing. An existing selection is deleted as it is.
        ed_.Anchor = ed_.Prev(ed_.Caret);
    }
    return ed_.ReplaceSelection(std::string(), 0);
}

bool TCustomEdit::DeleteForward()
{
    if (ed_.SelLength() == 0) {
        if (ed_.Caret >= static_cast<int>(ed_.Text.size())) return false;
        ed_.Anchor = ed_.Next(ed_.Caret);
    }
    return ed_.ReplaceSelection(std::string(), 0);
}

bool TCustomEdit::EditKey(uint16_t Key, TShiftState Shift)
{
    // Returns true for keys the field handles. Navigation keys break out of the switch to scroll
    // and repaint; editing keys return on their own.
    const bool extend = Shift.Contains(ssShift);
    const bool ctrl = Shift.Contains(ssCtrl);
    const int len = static_cast<int>(ed_.Text.size());
    switch (Key) {
    case VK_LEFT:
        // Left without Shift collapses a selection to its start instead of moving. Right does the
        // same to the selection's end.
        if (!extend && ed_.SelLength() > 0) ed_.MoveCaret(ed_.SelStart(), false);
        else ed_.MoveCaret(ed_.Prev(ed_.Caret), extend);
        break;
    case VK_RIGHT:
        if (!extend && ed_.SelLength() > 0) ed_.MoveCaret(ed_.SelStart() + ed_.SelLength(), false);
        else ed_.MoveCaret(ed_.Next(ed_.Caret), extend);
        break;
    case VK_HOME: ed_.MoveCaret(0, extend); break;
    case VK_END: ed_.MoveCaret(len, extend); break;
    case VK_DELETE:
        // A read-only field still takes the Delete key, but changes nothing.
        if (readOnly_) return true;
        if (extend) {
            CutToClipboard();
            return true;
        }
        if (DeleteForward()) UserChanged();
        return true;
    // Ctrl+Insert copies and Shift+Insert pastes. Insert alone stays unhandled.
    case kVkInsert:
        if (ctrl) CopyToClipboard();
        else if (extend) PasteFromClipboard();
        else return false;
        return true;
    case 'C':
        if (!ctrl) return false;
        CopyToClipboard();
        return true;
    case 'X':
        if (!ctrl) return false;
        CutToClipboard();
        return true;
    case 'V':
        if (!ctrl) return false;
        PasteFromClipboard();
        return true;
    default: return false;
    }
    ScrollToCaret();
    Invalidate();
    return true;
}

void TCustomEdit::KeyDown(uint16_t& Key, TShiftState Shift)
{
    auto token = AliveToken();
    // The base call runs the OnKeyDown handlers. Processing stops if the token reports the control
    // gone, or if a handler set Key to 0.
    TWinControl::KeyDown(Key, Shift);
    if (!*token || Key == 0) return;
    if (EditKey(Key, Shift)) Key = 0;
}

bool TCustomEdit::EditChar(char Ch)
{
    // Backspace is always taken, even when read-only or when there is nothing to delete, so it
    // never reaches another handler.
    if (Ch == '\b') {
        if (!readOnly_ && DeleteBack()) UserChanged();
        return true;
    }
    // Other control characters (Enter, Escape, the Ctrl letters) insert
    // nothing.
    if (static_cast<unsigned char>(Ch) < 32 || Ch == 127) return false;
    if (readOnly_) return true;
    if (ed_.ReplaceSelection(std::string(1, Ch), maxLength_)) UserChanged();
    return true;
}

void TCustomEdit::KeyPress(char& Key)
{
    auto token = AliveToken();
    TWinControl::KeyPress(Key);
    if (!*token || Key == 0) return;
    if (EditChar(Key)) Key = 0;
}

void TCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    auto token = AliveToken();
    if (Button == mbLeft) {
        // Focusing may run DoEnter, which can select all the text. The click then places the caret
        // over that selection.
        if (!Focused() && CanFocus()) SetFocus();
        if (!*token) return;
        // The second press of a double click keeps the word selection.
        if (!Shift.Contains(ssDouble)) {
            // Shift extends from the anchor. mouseSelecting_ lets MouseMove extend the selection
            // only during a drag that began here.
            ed_.MoveCaret(XToCharPos(X), Shift.Contains(ssShift));
            mouseSelecting_ = true;
            ScrollToCaret();
            Invalidate();
        }
    }
    TWinControl::MouseDown(Button, Shift, X, Y);
}

void TCustomEdit::MouseMove(TShiftState Shift, int X, int Y)
{
    if (mouseSelecting_ && Shift.Contains(ssLeft)) {
        const int pos = XToCharPos(X);
        if (pos != ed_.Caret) {
            ed_.MoveCaret(pos, true);
            ScrollToCaret();
            Invalidate();
        }
    }
    TWinControl::MouseMove(Shift, X, Y);
}

void TCustomEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Any left release ends the drag.
    if (Button == mbLeft) mouseSelecting_ = false;
    TWinControl::MouseUp(Button, Shift, X, Y);
}

void TCustomEdit::DblClick()
{
    // Selects the word (a run of characters other than blanks) at the caret.
    const std::string& t = ed_.Text;
    // Worked example: in "foo bar" with the caret at 5, s runs back to 4 and e forward to 7,
    // selecting "bar". With the caret at 3, just before the blank, "foo" is selected.
    const auto isWord = [&](int i) { return t[static_cast<size_t>(i)] != ' ' && t[static_cast<size_t>(i)] != '\r' &&
                                            t[static_cast<size_t>(i)] != '\n' && t[static_cast<size_t>(i)] != '\t'; };
    int s = ed_.Caret, e = ed_.Caret;
    while (s > 0 && isWord(s - 1)) --s;
    while (e < static_cast<int>(t.size()) && isWord(e)) ++e;
    ed_.Anchor = s;
    ed_.Caret = e;
    mouseSelecting_ = false;
    Invalidate();
    TWinControl::DblClick();
}

void TCustomEdit::Invalidate()
{
    // Whatever repaints the field (a caret move, an edit) shows the caret
    // again for a full interval.
    caret_.Reset();
    TWinControl::Invalidate();
}

void TCustomEdit::DoEnter()
{
    caret_.Start();
    // AutoSelect applies to single-line fields only.
    if (autoSelect_ && !dynamic_cast<TMemo*>(this)) SelectAll();
    TWinControl::DoEnter();
}

void TCustomEdit::DoExit()
{
    // Blinking stops, and any drag in progress ends, when focus leaves.
    caret_.Stop();
    mouseSelecting_ = false;
    TWinControl::DoExit();
}

// ---------------------------------------------------------------------------
// TMemo

namespace {
// The thickness of a scroll bar, in pixels.
constexpr int kBar = 16;
// Rows moved per wheel notch.
constexpr int kWheelRows = 3;

int LineEnd(const std::string& t, int start)
{
    // Gives the offset of the first CR or LF at or after start, or the text length.
    int e = start;
    while (e < static_cast<int>(t.size()) && t[static_cast<size_t>(e)] != '\r' && t[static_cast<size_t>(e)] != '\n') ++e;
    return e;
}

// Offset of the start of the line after a line ending at End.
int NextLineStart(const std::string& t, int End)
{
    // A line ending at the text's end gives the length + 1, beyond any row. In "ab\r\ncd", End 2
    // gives 4.
    if (End >= static_cast<int>(t.size())) return static_cast<int>(t.size()) + 1;
    if (t[static_cast<size_t>(End)] == '\r' && End + 1 < static_cast<int>(t.size()) && t[static_cast<size_t>(End + 1)] == '\n')
        return End + 2;
    return End + 1;
}
} // namespace

TMemo::TMemo(TComponent* AOwner) : TCustomEdit(AOwner)
{
    SetAutoSize(false);
    SetBounds(GetLeft(), GetTop(), 185, 89);
    // An edit of Lines rebuilds the text, joining the items with CR LF. syncing_ stops SetText's
    // Change from rewriting lines_ while lines_ is still sending its notice, and it is reset if
    // SetText throws.
    lines_.OnChanged = [this] {
        if (syncing_) return;
        std::string text;
        for (int i = 0; i < lines_.GetCount(); ++i) {
            if (i > 0) text += "\r\n";
            text += lines_.Get(i);
        }
        syncing_ = true;
        try {
            SetText(text);
        } catch (...) {
            syncing_ = false;
            throw;
        }
        syncing_ = false;
        // An item holding line breaks becomes several lines.
        SyncLines();
    };
    const auto makeBar = [this](TScrollBarKind kind) {
        // The bars are child controls, hidden until PlaceBars shows them and left out of the tab
        // order.
        auto* bar = new TScrollBar(this);
        bar->SetKind(kind);
        bar->SetTabStop(false);
        bar->SetVisible(false);
        bar->SetParent(this);
        bar->OnScroll = [this](TObject* s, TScrollCode c, int& p) { BarScrolled(s, c, p); };
        return bar;
    };
    vBar_ = makeBar(sbVertical);
    hBar_ = makeBar(sbHorizontal);
    PlaceBars();
}

// Later change notices from lines_ no longer reach the memo.
TMemo::~TMemo() { lines_.OnChanged = nullptr; }

void TMemo::SyncLines()
{
    if (syncing_) return;
    syncing_ = true;
    lines_.Clear();
    // KeepLast makes a text ending in a line break end with an empty line: "a\r\n" gives a and "".
    for (const std::string& s : SplitLines(ed_.Text, true)) lines_.Add(s);
    syncing_ = false;
}

void TMemo::Change()
{
    // Lines are brought up to date first, then the rows and bars. The OnChange handlers run last,
    // so they see all of these updated.
    SyncLines();
    ClampScroll();
    UpdateBars();
    TCustomEdit::Change();
}

void TMemo::SetWordWrap(bool v)
{
    if (v == wordWrap_) return;
    wordWrap_ = v;
    rowsStale_ = true;
    // Wrapping rules out horizontal scrolling: scroll_ resets here and PlaceBars hides the
    // horizontal bar.
    if (wordWrap_) scroll_ = 0;
    PlaceBars();
    ScrollToCaret();
    Invalidate();
}

void TMemo::SetScrollBars(TScrollStyle v)
{
    if (v == scrollBars_) return;
    scrollBars_ = v;
    PlaceBars();
    ScrollToCaret();
    Invalidate();
}

void TMemo::Resize()
{
    PlaceBars();
    ClampScroll();
    UpdateBars();
    TCustomEdit::Resize();
}

void TMemo::FontChanged()
{
    TCustomEdit::FontChanged();
    rowsStale_ = true;
    ClampScroll();
    UpdateBars();
}

TRect TMemo::TextArea() const
{
    TRect r = TCustomEdit::TextArea();
    // Visible bars take their thickness off the text area, without ever inverting it.
    if (vBar_ && vBar_->GetVisible()) r.Right = std::max(r.Left, r.Right - kBar);
    if (hBar_ && hBar_->GetVisible()) r.Bottom = std::max(r.Top, r.Bottom - kBar);
    return r;
}

void TMemo::PlaceBars()
{
    if (!vBar_ || !hBar_) return;
    const bool v = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    // The horizontal bar is never shown while wrapping. With both bars shown, each is shortened by
    // kBar so they do not overlap.
    const bool h = (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) && !wordWrap_;
    const int f = FrameWidth(), w = GetWidth(), ht = GetHeight();
    vBar_->SetBounds(w - f - kBar, f, kBar, std::max(0, ht - 2 * f - (h ? kBar : 0)));
    hBar_->SetBounds(f, ht - f - kBar, std::max(0, w - 2 * f - (v ? kBar : 0)), kBar);
    // A change in which bars are shown changes the wrap width, so the rows must be rebuilt.
    if (vBar_->GetVisible() != v || hBar_->GetVisible() != h) rowsStale_ = true;
    vBar_->SetVisible(v);
    hBar_->SetVisible(h);
}

// The line height is at least 1, so the divisions by it are defined.
int TMemo::LineHeight() { return std::max(TextHeight(Font()), 1); }

// Rows are rebuilt only when the text, the wrap width (-1 without wrapping) or the stale flag has
// changed. Each row is a [Start, End) range of offsets, and Wrapped marks a row broken inside a
// line.
void TMemo::EnsureRows()
{
    const TRect area = TextArea();
    const int width = wordWrap_ ? area.Width() : -1;
    if (!rowsStale_ && width == rowsWidth_ && rowsText_ == ed_.Text) return;
    rows_.clear();
    widest_ = 0;
    const std::string& t = ed_.Text;
    // Characters are measured once each; widths add up without kerning.
    int charWidth[256];
    // -1 marks a byte whose width has not been measured yet.
    for (int i = 0; i < 256; ++i) charWidth[i] = -1;
    const auto cw = [&](size_t i) {
        const auto ch = static_cast<unsigned char>(t[i]);
        if (charWidth[ch] < 0) charWidth[ch] = TextWidth(Font(), std::string_view(t).substr(i, 1));
        return charWidth[ch];
    };
    const int len = static_cast<int>(t.size());
    int start = 0;
    for (;;) {
        const int end = LineEnd(t, start);
        int pos = start;
        for (;;) {
            // The longest run from pos that fits: break after the last blank
            // of it, or inside the word when no blank leaves a part that
            // fits.
            int w = 0, fit = pos, lastBreak = -1, i = pos;
            if (width >= 0) {
                for (; i < end; ++i) {
                    const char ch = t[static_cast<size_t>(i)];
                    // Blanks at the end of a row may stick out.
                    if (ch == ' ') {
                        w += cw(static_cast<size_t>(i));
                        lastBreak = i + 1;
                        fit = i + 1;
                        continue;
                    }
                    // Worked example: with a width of 20 and 5-pixel characters, "aa bbbb" fits
                    // "aa " (blank at 15) and the first 'b' (20). The second 'b' would reach 25,
                    // so the row breaks after the blank: [0,3) is wrapped and [3,7) is not. The i
                    // > pos test keeps at least one character per row, so progress is certain.
                    if (w + cw(static_cast<size_t>(i)) > width && i > pos) break;
                    w += cw(static_cast<size_t>(i));
                    fit = i + 1;
                }
            }
            // Without wrapping, or for the last piece of a line, the row runs to the line end.
            // widest_ holds the widest such piece and sets the horizontal scroll range.
            if (width < 0 || i >= end) {
                int rw = 0;
                for (int k = pos; k < end; ++k) rw += cw(static_cast<size_t>(k));
                widest_ = std::max(widest_, rw);
                rows_.push_back({pos, end, false});
                break;
            }
            // With no blank in the run, the row ends after the characters that fit, and holds at
            // least one.
            const int brk = lastBreak > pos ? lastBreak : std::max(fit, pos + 1);
            rows_.push_back({pos, brk, true});
            pos = brk;
        }
        // Empty text gives one empty row [0,0). A text ending in a line break gets a last empty
        // row starting at its length.
        if (end >= len) break;
        start = NextLineStart(t, end);
    }
    rowsText_ = t;
    rowsWidth_ = width;
    rowsStale_ = false;
}

int TMemo::GetRowCount()
{
    EnsureRows();
    return static_cast<int>(rows_.size());
}

int TMemo::GetVisibleRows() { return std::max(TextArea().Height() / LineHeight(), 1); }

int TMemo::RowOf(int Offset)
{
    EnsureRows();
    // The last row starting at or before the offset: a caret where a line
    // wraps belongs to the lower row.
    const auto it = std::upper_bound(rows_.begin(), rows_.end(), Offset,
                                     [](int off, const TRow& r) { return off < r.Start; });
    return it == rows_.begin() ? 0 : static_cast<int>(it - rows_.begin()) - 1;
}

int TMemo::RowStart(int Row)
{
    EnsureRows();
    // A row out of range gives 0.
    if (Row < 0 || Row >= static_cast<int>(rows_.size())) return 0;
    return rows_[static_cast<size_t>(Row)].Start;
}

int TMemo::RowEnd(int Row)
{
    EnsureRows();
    if (Row < 0 || Row >= static_cast<int>(rows_.size())) return 0;
    return rows_[static_cast<size_t>(Row)].End;
}

void TMemo::SetTopRow(int v)
{
    const int old = topRow_;
    topRow_ = v;
    ClampScroll();
    // Clamping may undo the change, in which case nothing is redrawn.
    if (topRow_ == old) return;
    UpdateBars();
    Invalidate();
}

void TMemo::SetScrollX(int v)
{
    const int old = scroll_;
    scroll_ = v;
    ClampScroll();
    if (scroll_ == old) return;
    UpdateBars();
    Invalidate();
}

void TMemo::ClampScroll()
{
    EnsureRows();
    // Ten rows with four visible allow top rows 0 to 6. The +1 in maxX leaves room for the caret
    // after the widest row.
    const int maxTop = std::max(0, static_cast<int>(rows_.size()) - GetVisibleRows());
    topRow_ = std::clamp(topRow_, 0, maxTop);
    const int maxX = wordWrap_ ? 0 : std::max(0, widest_ + 1 - TextArea().Width());
    scroll_ = std::clamp(scroll_, 0, maxX);
}

void TMemo::UpdateBars()
{
    // updatingBars_ guards against re-entry: moving a bar can run BarScrolled, which calls
    // SetTopRow and then UpdateBars again.
    if (!vBar_ || !hBar_ || updatingBars_) return;
    updatingBars_ = true;
    EnsureRows();
    const int visible = GetVisibleRows();
    vBar_->SetPageSize(0);
    // The vertical range is 0 .. rows - 1 with a page of the visible rows. A large step is one row
    // less than a page, so one row stays in view.
    vBar_->SetParams(topRow_, 0, std::max(0, static_cast<int>(rows_.size()) - 1));
    vBar_->SetPageSize(visible);
    vBar_->SetLargeChange(std::max(1, visible - 1));
    const int width = std::max(1, TextArea().Width());
    hBar_->SetPageSize(0);
    hBar_->SetParams(scroll_, 0, std::max(0, widest_));
    hBar_->SetPageSize(width);
    hBar_->SetSmallChange(std::max(1, TextHeight(Font()) / 2));
    // A large horizontal step is 7/8 of the width: with a width of 160 it is 140 pixels.
    hBar_->SetLargeChange(std::max(1, width - width / 8));
    updatingBars_ = false;
}

void TMemo::BarScrolled(TObject* Sender, TScrollCode Code, int& Pos)
{
    // scEndScroll is ignored; the other codes carry the new position in Pos.
    if (Code == scEndScroll) return;
    if (Sender == vBar_) SetTopRow(Pos);
    else SetScrollX(Pos);
}

TPoint TMemo::CaretPosOf(int Offset) const
{
    // Gives the column and line in logical lines, not wrapped rows, with CR LF counted as one
    // break: in "ab\r\ncd", offset 5 gives (1, 1).
    int line = 0, start = 0;
    const std::string& t = ed_.Text;
    Offset = std::clamp(Offset, 0, static_cast<int>(t.size()));
    for (int i = 0; i < Offset; ++i) {
        const char ch = t[static_cast<size_t>(i)];
        if (ch == '\r' || ch == '\n') {
            if (ch == '\r' && i + 1 < static_cast<int>(t.size()) && t[static_cast<size_t>(i + 1)] == '\n') ++i;
            ++line;
            start = i + 1;
        }
    }
    return {Offset - start, line};
}

int TMemo::XInRow(int Row, int Offset)
{
    EnsureRows();
    const TRow& r = rows_[static_cast<size_t>(std::clamp(Row, 0, static_cast<int>(rows_.size()) - 1))];
    // The offset is clamped into the row, so the result is at most the row's width.
    Offset = std::clamp(Offset, r.Start, r.End);
    return TextWidth(Font(), std::string_view(ed_.Text).substr(static_cast<size_t>(r.Start),
                                                               static_cast<size_t>(Offset - r.Start)));
}

int TMemo::OffsetInRow(int Row, int X)
{
    EnsureRows();
    const TRow& r = rows_[static_cast<size_t>(std::clamp(Row, 0, static_cast<int>(rows_.size()) - 1))];
    // A wrapped row ends before its last character: the offset after it is
    // the next row's start.
    const int last = r.Wrapped && r.End > r.Start ? r.End - 1 : r.End;
    const std::string_view text(ed_.Text);
    int prev = 0;
    for (int i = r.Start; i < last; ++i) {
        const int w = prev + TextWidth(Font(), text.substr(static_cast<size_t>(i), 1));
        if (X < (prev + w + 1) / 2) return i;
        prev = w;
    }
    return last;
}

int TMemo::OffsetAt(int X, int Y)
{
    EnsureRows();
    const TRect area = TextArea();
    const int dy = Y - area.Top;
    // Points above the area round towards minus infinity: with a line height of 13, dy = -1 gives
    // row -1. Dragging above the text therefore reaches rows above topRow_.
    const int rel = dy >= 0 ? dy / LineHeight() : -((-dy + LineHeight() - 1) / LineHeight());
    const int row = std::clamp(topRow_ + rel, 0, static_cast<int>(rows_.size()) - 1);
    return OffsetInRow(row, X - area.Left + scroll_);
}

void TMemo::ScrollToCaret()
{
    EnsureRows();
    const int visible = GetVisibleRows();
    const int row = RowOf(ed_.Caret);
    if (row < topRow_) topRow_ = row;
    else if (row >= topRow_ + visible) topRow_ = row - visible + 1;
    if (!wordWrap_) {
        const int width = TextArea().Width();
        const int cx = XInRow(row, ed_.Caret);
        // A horizontal scroll overshoots by a quarter width: with a width of 200, a caret at x 250
        // and scroll 0, scroll_ becomes 250 - 200 + 1 + 50 = 101.
        if (cx < scroll_) scroll_ = std::max(0, cx - width / 4);
        else if (cx - scroll_ > width - 1) scroll_ = cx - width + 1 + width / 4;
    }
    ClampScroll();
    UpdateBars();
}

TRect TMemo::CaretRect()
{
    EnsureRows();
    const TRect area = TextArea();
    const int row = RowOf(ed_.Caret);
    // A caret row above the view gives an empty rectangle. A row below is clipped away by the
    // intersection.
    if (row < topRow_) return {};
    const int lh = LineHeight();
    const int x = area.Left - scroll_ + XInRow(row, ed_.Caret);
    const int y = area.Top + (row - topRow_) * lh;
    return IntersectRect({x, y, x + 1, y + lh}, area);
}

void TMemo::Paint()
{
    TCanvas& c = Canvas();
    if (GetBorderStyle() == bsSingle) look::SunkenField(c, GetClientRect());
    EnsureRows();
    const TRect area = TextArea();
    // The square between two scroll bars.
    if (vBar_->GetVisible() && hBar_->GetVisible())
        look::Fill(c, {vBar_->GetLeft(), hBar_->GetTop(), vBar_->GetLeft() + kBar, hBar_->GetTop() + kBar}, clBtnFace);
    look::ClipScope clip(c, area);
    const TRect paintRect = c.GetClipRect();
    const int lh = LineHeight();
    const TColor textColor = IsEnabledInChain() ? Font().GetColor() : clGrayText;
    const bool focused = Focused();
    const int selS = ed_.SelStart(), selE = selS + ed_.SelLength();
    const bool showSel = selE > selS && (focused || !GetHideSelection());
    const std::string& t = ed_.Text;
    const int x0 = area.Left - scroll_;
    // Rows are drawn from topRow_ until the area's or the clip's bottom is reached. Rows wholly
    // above the clip are skipped.
    for (int i = topRow_; i < static_cast<int>(rows_.size()); ++i) {
        const int y = area.Top + (i - topRow_) * lh;
        if (y >= area.Bottom || y >= paintRect.Bottom) break;
        if (y + lh <= paintRect.Top) continue;
        const TRow& r = rows_[static_cast<size_t>(i)];
        const std::string row = t.substr(static_cast<size_t>(r.Start), static_cast<size_t>(r.End - r.Start));
        look::Text(c, x0, y, row, textColor);
        if (!showSel) continue;
        const int s = std::max(selS, r.Start), e = std::min(selE, r.End);
        // A selected line break shows as a small block after the text.
        const bool breakSelected = !r.Wrapped && selS <= r.End && selE > r.End;
        if (s < e || breakSelected) {
            const int x1 = x0 + XInRow(i, std::max(s, r.Start));
            const int x2 = x0 + XInRow(i, std::max(e, r.Start));
            look::Fill(c, {x1, y, breakSelected ? x2 + 4 : x2, y + lh}, clHighlight);
            if (s < e)
                look::Text(c, x1, y, t.substr(static_cast<size_t>(s), static_cast<size_t>(e - s)), clHighlightText);
        }
    }
    if (CaretShown()) look::Fill(c, CaretRect(), clWindowText);
}

bool TMemo::EditKey(uint16_t Key, TShiftState Shift)
{
    const bool extend = Shift.Contains(ssShift);
    const bool ctrl = Shift.Contains(ssCtrl);
    EnsureRows();
    const int row = RowOf(ed_.Caret);
    const int count = static_cast<int>(rows_.size());
    // The caret's pixel x is kept across rows. Moving above the first row goes to the text's
    // start, and moving past the last row to its end.
    const auto toRow = [&](int target) {
        const int x = XInRow(row, ed_.Caret);
        if (target < 0) ed_.MoveCaret(0, extend);
        else if (target >= count) ed_.MoveCaret(static_cast<int>(ed_.Text.size()), extend);
        else ed_.MoveCaret(OffsetInRow(target, x), extend);
    };
    switch (Key) {
    case VK_HOME:
        // Ctrl+Home goes to the text's start; Home alone goes to the caret row's start.
        ed_.MoveCaret(ctrl ? 0 : rows_[static_cast<size_t>(row)].Start, extend);
        break;
    case VK_END: {
        const TRow& r = rows_[static_cast<size_t>(row)];
        // End on a wrapped row stops before its last character, the blank where it broke, so the
        // caret stays on that row.
        ed_.MoveCaret(ctrl ? static_cast<int>(ed_.Text.size()) : (r.Wrapped && r.End > r.Start ? r.End - 1 : r.End),
                      extend);
        break;
    }
    case VK_UP:
    case VK_DOWN: toRow(Key == VK_UP ? row - 1 : row + 1); break;
    case VK_PRIOR:
    case VK_NEXT: {
        // The view moves by a page and the caret with it.
        const int page = GetVisibleRows();
        const int delta = Key == VK_PRIOR ? -page : page;
        // The view moves a page first and is clamped. The caret's target row is clamped to the
        // existing rows.
        topRow_ += delta;
        ClampScroll();
        toRow(std::clamp(row + delta, 0, count - 1));
        break;
    }
    default: return TCustomEdit::EditKey(Key, Shift);
    }
    ScrollToCaret();
    Invalidate();
    return true;
}

bool TMemo::EditChar(char Ch)
{
    if (Ch == '\r') {
        // Without WantReturns, Enter stays unhandled. Otherwise it inserts CR LF, subject to
        // MaxLength.
        if (!wantReturns_) return false;
        if (GetReadOnly()) return true;
        if (ed_.ReplaceSelection("\r\n", GetMaxLength())) UserChanged();
        return true;
    }
    return TCustomEdit::EditChar(Ch);
}

void TMemo::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    auto token = AliveToken();
    if (Button == mbLeft) {
        if (!Focused() && CanFocus()) SetFocus();
        if (!*token) return;
        // Unlike the edit field, no drag flag is set: MouseMove extends whenever the left button
        // is down and the memo has focus.
        if (!Shift.Contains(ssDouble)) {
            ed_.MoveCaret(OffsetAt(X, Y), Shift.Contains(ssShift));
            ScrollToCaret();
            Invalidate();
        }
    }
    TWinControl::MouseDown(Button, Shift, X, Y);
}

void TMemo::MouseMove(TShiftState Shift, int X, int Y)
{
    if (Shift.Contains(ssLeft) && Focused()) {
        // Dragging past the text area scrolls the view.
        const int pos = OffsetAt(X, Y);
        if (pos != ed_.Caret) {
            ed_.MoveCaret(pos, true);
            ScrollToCaret();
            Invalidate();
        }
    }
    TWinControl::MouseMove(Shift, X, Y);
}

bool TMemo::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    if (TCustomEdit::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    if (WheelDelta == 0) return false;
    // One notch of WHEEL_DELTA moves three rows. A positive delta scrolls up, so 120 moves topRow_
    // back by 3.
    SetTopRow(topRow_ - WheelDelta * kWheelRows / WHEEL_DELTA);
    return true;
}

// ---------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    // AdjustBounds then sizes the label to its caption when AutoSize is on.
    SetParentColor(true);
    SetBounds(0, 0, 65, 17);
    AdjustBounds();
}

void TLabel::SetCaption(const std::string& Value)
{
    if (Value == caption_) return;
    caption_ = Value;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetAlignment(TAlignment v)
{
    if (v == alignment_) return;
    alignment_ = v;
    Invalidate();
}

void TLabel::SetLayout(TTextLayout v)
{
    if (v == layout_) return;
    layout_ = v;
    Invalidate();
}

void TLabel::SetAutoSize(bool v)
{
    if (v == autoSize_) return;
    autoSize_ = v;
    AdjustBounds();
}

void TLabel::SetWordWrap(bool v)
{
    if (v == wordWrap_) return;
    wordWrap_ = v;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetShowAccelChar(bool v)
{
    if (v == showAccelChar_) return;
    showAccelChar_ = v;
    AdjustBounds();
    Invalidate();
}

void TLabel::FontChanged()
{
    TGraphicControl::FontChanged();
    AdjustBounds();
}

namespace {
// Removes the accelerator marks: returns the text and the offset of the
// underlined character (-1 for none).
std::string StripAccel(const std::string& s, int& accel)
{
    // Worked example: "Sa&ve && Exit" gives "Save & Exit" with accel 2. "&&" gives a literal '&',
    // only the first marked character counts, and a trailing '&' is kept.
    std::string out;
    accel = -1;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&' && accel < 0) accel = static_cast<int>(out.size());
        }
        out += s[i];
    }
    return out;
}
} // namespace

std::vector<std::string> TLabel::WrapLines(int Width, uint32_t Flags)
{
    std::vector<std::string> out;
    // Without DT_WORDBREAK each paragraph stays one line. Otherwise words rejoin with single
    // blanks, so double blanks survive as an empty word, and widths are measured with accelerator
    // marks removed.
    for (const std::string& para : SplitLines(caption_, false)) {
        if (!(Flags & DT_WORDBREAK)) {
            out.push_back(para);
            continue;
        }
        // Break at blanks; a word longer than the width stays whole.
        std::string line;
        size_t i = 0;
        while (i <= para.size()) {
            size_t j = para.find(' ', i);
            if (j == std::string::npos) j = para.size();
            const std::string word = para.substr(i, j - i);
            const std::string tryLine = line.empty() ? word : line + " " + word;
            int dummy;
            if (!line.empty() && TextWidth(Font(), StripAccel(tryLine, dummy)) > Width) {
                out.push_back(line);
                line = word;
            } else {
                line = tryLine;
            }
            i = j + 1;
        }
        out.push_back(line);
    }
    // An empty caption still yields one empty line, so the label keeps one line of height.
    if (out.empty()) out.emplace_back();
    return out;
}

void TLabel::DoDrawText(TRect& Rect, uint32_t Flags)
{
    const bool accel = showAccelChar_ && !(Flags & DT_NOPREFIX);
    const std::vector<std::string> lines = WrapLines(Rect.Width(), Flags);
    const int lh = TextHeight(Font());
    // DT_CALCRECT only measures: Rect gets the widest line's width and one text height per line.
    if (Flags & DT_CALCRECT) {
        int w = 0;
        for (const std::string& l : lines) {
            int a;
            w = std::max(w, TextWidth(Font(), accel ? StripAccel(l, a) : l));
        }
        Rect.Right = Rect.Left + w;
        Rect.Bottom = Rect.Top + lh * static_cast<int>(lines.size());
        return;
    }
    TCanvas& c = Canvas();
    look::ClipScope clip(c, Rect);
    const bool enabled = IsEnabledInChain();
    int y = Rect.Top;
    for (const std::string& l : lines) {
        int a = -1;
        const std::string text = accel ? StripAccel(l, a) : l;
        const int w = TextWidth(Font(), text);
        int x = Rect.Left;
        if (alignment_ == taRightJustify) x = Rect.Right - w;
        else if (alignment_ == taCenter) x = Rect.Left + (Rect.Width() - w) / 2;
        const auto draw = [&](int dx, int dy, TColor color) {
            look::Text(c, x + dx, y + dy, text, color);
            if (a >= 0) {
                const int ux = x + dx + TextWidth(Font(), std::string_view(text).substr(0, static_cast<size_t>(a)));
                const int uw = TextWidth(Font(), std::string_view(text).substr(static_cast<size_t>(a), 1));
                // The underline is one pixel high, just below the ascent, under the marked
                // character.
                const int uy = y + dy + GetTextMetric(Font()).Ascent + 1;
                look::Fill(c, {ux, uy, ux + uw, uy + 1}, color);
            }
        };
        if (enabled) {
            draw(0, 0, Font().GetColor());
        } else {
            // Disabled text looks engraved.
            draw(1, 1, clBtnHighlight);
            draw(0, 0, clBtnShadow);
        }
        y += lh;
    }
}

void TLabel::Paint()
{
    TCanvas& c = Canvas();
    if (!GetTransparent()) look::Fill(c, GetClientRect(), GetColor());
    const uint32_t flags = wordWrap_ ? DT_WORDBREAK : 0;
    TRect calc{0, 0, GetWidth(), 0};
    // The text height is measured at the label's width, then placed by layout: with a height of 40
    // and text of 26, centred text starts at 7.
    DoDrawText(calc, flags | DT_CALCRECT);
    TRect r = GetClientRect();
    if (layout_ == tlCenter) r.Top = (GetHeight() - calc.Height()) / 2;
    else if (layout_ == tlBottom) r.Top = GetHeight() - calc.Height();
    DoDrawText(r, flags);
}

void TLabel::AdjustBounds()
{
    if (!autoSize_) return;
    const uint32_t flags = wordWrap_ ? DT_WORDBREAK : 0;
    // Without wrapping the measure width is huge so no line breaks. With wrapping the width stays
    // and only the height adapts.
    TRect calc{0, 0, wordWrap_ ? GetWidth() : INT_MAX / 2, 0};
    DoDrawText(calc, flags | DT_CALCRECT);
    int left = GetLeft();
    const int width = wordWrap_ ? GetWidth() : calc.Width();
    // A right-justified label keeps its right edge.
    if (alignment_ == taRightJustify && !wordWrap_) left = GetLeft() + GetWidth() - width;
    SetBounds(left, GetTop(), width, calc.Height());
}

} // namespace vcl
