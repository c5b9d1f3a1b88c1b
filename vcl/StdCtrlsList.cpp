// Combo box and scroll bar.
#include "vcl/StdCtrls.h"

#include "vcl/Clipboard.h"
#include "vcl/Cp1252.h"
#include "vcl/Fonts.h"
#include "vcl/Timers.h"
#include "vcl/internal/ClassicLook.h"

#include <algorithm>

namespace vcl {

namespace {
// Virtual-key code of F4; KeyDown treats it like Alt+Down and opens the list.
constexpr uint16_t kVkF4 = 115;
constexpr int kComboButtonWidth = 17;
// Upper bound for row heights: SetItemHeight caps at it and RowHeight clamps measured heights into
// 1..255.
constexpr int kMaxRowHeight = 255;

// One handler shared by every combo box, built on first use; OpenList calls it to get the picked
// index.
test::TDropDownHandler& DropDownHandler()
{
    static test::TDropDownHandler handler;
    return handler;
}
} // namespace

namespace test {
// Replaces the shared handler, so the next OpenList of any combo box uses the new one.
void SetDropDownHandler(TDropDownHandler Handler) { DropDownHandler() = std::move(Handler); }
} // namespace test

// ---------------------------------------------------------------------------
// TComboBox

TComboBox::TComboBox(TComponent* AOwner)
    : TWinControl(AOwner), caret_([this] { InvalidateRect(CaretRect()); })
{
    SetColor(clWindow);
    SetTabStop(true);
    // AdjustHeight at the end of the constructor replaces this height with one derived from the
    // font.
    SetBounds(0, 0, 145, 22);
    // The list reports changes and index moves through these hooks; the destructor clears them
    // again.
    items_.OnChanged = [this] { ItemsChanged(); };
    // Passes the current selection through Map so the index can follow the list's remapping; -1
    // stays -1 without calling Map.
    items_.OnRemap = [this](const std::function<int(int)>& Map) {
        if (itemIndex_ >= 0) itemIndex_ = Map(itemIndex_);
    };
    AdjustHeight();
}

TComboBox::~TComboBox()
{
    // Cleared first, so nothing items_ does while it is torn down calls back into this
    // half-destroyed control.
    items_.OnChanged = nullptr;
    items_.OnRemap = nullptr;
}

void TComboBox::ItemsChanged()
{
    // A selection past the end (e.g. index 4 after the list shrank to 3 entries) becomes -1; in
    // choice-only styles the shown text, anchor and caret are then reset too.
    if (itemIndex_ >= items_.GetCount()) itemIndex_ = -1;
    if (itemIndex_ < 0 && !HasEdit()) ed_ = {};
    Invalidate();
}

void TComboBox::SetStyle(TComboBoxStyle v)
{
    if (v == style_) return;
    style_ = v;
    // Without an edit part, the shown text must be the selected item's text, so any typed text is
    // dropped here.
    if (!HasEdit()) {
        ed_.Text = items_.Get(itemIndex_);
        ed_.Anchor = ed_.Caret = 0;
    }
    AdjustHeight();
    Invalidate();
}

void TComboBox::SetItemIndex(int v)
{
    // Out-of-range values fall back to -1, e.g. 3 with three items. Unlike UserSelect, no OnChange
    // or OnClick fires; anchor 0 and caret at the end select the whole text.
    if (v < -1 || v >= items_.GetCount()) v = -1;
    itemIndex_ = v;
    ed_.Text = items_.Get(v);
    ed_.Anchor = 0;
    ed_.Caret = static_cast<int>(ed_.Text.size());
    Invalidate();
}

std::string TComboBox::GetText() const
{
    if (HasEdit()) return ed_.Text;
    return items_.Get(itemIndex_);
}

void TComboBox::SetText(const std::string& Value)
{
    // With an edit part the text is kept as given even when no item matches (index -1); otherwise
    // the text is taken from the matching item.
    itemIndex_ = items_.IndexOf(Value);
    ed_.Text = HasEdit() ? Value : items_.Get(itemIndex_);
    ed_.Anchor = 0;
    ed_.Caret = static_cast<int>(ed_.Text.size());
    Invalidate();
}

int TComboBox::GetItemHeight()
{
    // A stored height of 0 means automatic: font text height plus 2, e.g. 13 gives 15.
    if (itemHeight_ > 0) return itemHeight_;
    return TextHeight(Font()) + 2;
}

void TComboBox::SetItemHeight(int v)
{
    // Values below 1 are ignored; larger ones are capped at kMaxRowHeight before comparing.
    if (v < 1) return;
    v = std::min(v, kMaxRowHeight);
    if (v == itemHeight_) return;
    itemHeight_ = v;
    AdjustHeight();
    Invalidate();
}

void TComboBox::AdjustHeight()
{
    // Owner-draw styles size the control to a row plus 6 pixels; the others to the font, e.g. text
    // height 13 gives 21.
    if (IsOwnerDraw()) SetHeight(GetItemHeight() + 6);
    else SetHeight(TextHeight(Font()) + 8);
}

void TComboBox::FontChanged()
{
    TWinControl::FontChanged();
    AdjustHeight();
}

void TComboBox::SelectAll()
{
    ed_.Anchor = 0;
    ed_.Caret = static_cast<int>(ed_.Text.size());
    Invalidate();
}

void TComboBox::Change()
{
    if (OnChange) OnChange(this);
}

void TComboBox::DropDown()
{
    if (OnDropDown) OnDropDown(this);
}

void TComboBox::CloseUp()
{
    if (OnCloseUp) OnCloseUp(this);
}

void TComboBox::MeasureItem(int Index, int& Height)
{
    if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

// Variable-height styles let OnMeasureItem adjust the default height per row; the result is
// clamped to 1..255.
int TComboBox::RowHeight(int Index)
{
    int h = GetItemHeight();
    if (style_ == csOwnerDrawVariable) {
        MeasureItem(Index, h);
        h = std::clamp(h, 1, kMaxRowHeight);
    }
    return h;
}

// The user path of selection: unlike SetItemIndex it fires OnChange and then OnClick. After each
// handler it stops touching members once the token reports false.
void TComboBox::UserSelect(int Index)
{
    if (Index < 0 || Index >= items_.GetCount()) return;
    itemIndex_ = Index;
    ed_.Text = items_.Get(Index);
    ed_.Anchor = 0;
    ed_.Caret = static_cast<int>(ed_.Text.size());
    Invalidate();
    auto token = AliveToken();
    Change();
    if (!*token) return;
    // selecting_ lets Click pass through only while set here; it is cleared on both normal and
    // exceptional exit.
    selecting_ = true;
    try {
        Click();
    } catch (...) {
        if (*token) selecting_ = false;
        throw;
    }
    if (*token) selecting_ = false;
}

void TComboBox::Click()
{
    // Clicks from other sources are swallowed, so OnClick comes only from a selection by the user.
    if (selecting_) TWinControl::Click();
}

void TComboBox::OpenList()
{
    // Ignored while already open or disabled. OnDropDown runs before dropped_ is set, and may
    // destroy the control.
    if (dropped_ || !IsEnabledInChain()) return;
    auto token = AliveToken();
    DropDown();
    if (!*token) return;
    dropped_ = true;
    Invalidate();
    const test::TDropDownHandler handler = DropDownHandler(); // a copy: it may replace itself
    int pick = -1;
    try {
        // Without a handler pick stays -1, so the list opens and closes without changing the
        // selection.
        if (handler) pick = handler(*this);
    } catch (...) {
        if (*token) dropped_ = false;
        throw;
    }
    if (!*token) return;
    // A pick outside 0..count-1 is treated as a cancel; CloseUp still fires.
    if (pick >= 0 && pick < items_.GetCount()) UserSelect(pick);
    if (!*token) return;
    dropped_ = false;
    Invalidate();
    CloseUp();
}

// Adds the heights of at most dropDownCount_ rows from First, plus 2 for the frame. E.g. ten
// 15-pixel rows, dropDownCount_ 8, First 5: rows 5..9 give 75 + 2 = 77. An empty list still gets
// one default row.
int TComboBox::ListHeight(int First)
{
    const int count = items_.GetCount();
    First = std::clamp(First, 0, std::max(count - 1, 0));
    int h = 0;
    for (int i = First; i < count && i < First + dropDownCount_; ++i) h += RowHeight(i);
    if (count == 0) h = GetItemHeight();
    return h + 2;
}

// Y is in list coordinates, with rows starting at 1 below the frame. With 15-pixel rows and First
// 0, Y 1..15 gives 0, Y 16 gives 1, Y 0 gives -1.
int TComboBox::ListItemAt(int Y, int First)
{
    const int count = items_.GetCount();
    int y = 1;
    for (int i = std::max(First, 0); i < count && i < First + dropDownCount_; ++i) {
        const int h = RowHeight(i);
        if (Y >= y && Y < y + h) return i;
        y += h;
    }
    return -1;
}

void TComboBox::DrawRow(TCanvas& C, int Index, const TRect& Rect, TOwnerDrawState State)
{
    // drawCanvas_ points at C while the row is drawn and is restored afterwards, also on
    // exceptions, so nested draws return to the outer canvas.
    TCanvas* saved = drawCanvas_;
    drawCanvas_ = &C;
    C.Font().Assign(&Font());
    C.Brush().SetStyle(bsSolid);
    // Colours are set before DrawItem, so both the default drawing and OnDrawItem start from the
    // selection or disabled colours.
    if (State.Contains(odSelected)) {
        C.Brush().SetColor(clHighlight);
        C.Font().SetColor(clHighlightText);
    } else {
        C.Brush().SetColor(GetColor());
        if (State.Contains(odDisabled)) C.Font().SetColor(clGrayText);
    }
    try {
        look::ClipScope clip(C, Rect);
        DrawItem(Index, Rect, State);
    } catch (...) {
        drawCanvas_ = saved;
        throw;
    }
    drawCanvas_ = saved;
}

void TComboBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State)
{
    // Owner-draw styles with a handler draw the whole row themselves; the rest fill the row and
    // print the item 2 pixels in, centred vertically.
    if (IsOwnerDraw() && OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    TCanvas& c = ItemCanvas();
    c.FillRect(Rect);
    const int y = Rect.Top + (Rect.Height() - TextHeight(c.Font())) / 2;
    // A clear brush keeps the text background from covering the fill; the brush is set back to
    // solid for the next row.
    c.Brush().SetStyle(bsClear);
    c.TextOut(Rect.Left + 2, y, items_.Get(Index));
    c.Brush().SetStyle(bsSolid);
}

TBitmap TComboBox::RenderList(int First, int Highlight)
{
    const int count = items_.GetCount();
    // First is clamped exactly as in ListHeight, so the bitmap height matches the rows drawn into
    // it.
    First = std::clamp(First, 0, std::max(count - 1, 0));
    const int w = std::max(GetWidth(), 1), h = ListHeight(First);
    TBitmap bmp(w, h);
    TCanvas& c = bmp.Canvas();
    look::Fill(c, {0, 0, w, h}, GetColor());
    look::Frame3D(c, {0, 0, w, h}, clWindowFrame, clWindowFrame);
    int y = 1;
    for (int i = First; i < count && i < First + dropDownCount_; ++i) {
        const int rh = RowHeight(i);
        TOwnerDrawState st;
        // Only the Highlight row is drawn selected and focused; -1 highlights none.
        if (i == Highlight) {
            st.Include(odSelected);
            st.Include(odFocused);
        }
        DrawRow(c, i, {1, y, w - 1, y + rh}, st);
        y += rh;
    }
    return bmp;
}

TRect TComboBox::ButtonRect() const
{
    const int w = GetWidth(), h = GetHeight();
    // The button is 17 pixels wide, inside a 2-pixel border on the right. E.g. 145x22 gives
    // {126,2,143,20}; the max(2, …) keeps coordinates from going below 2 on tiny controls.
    return {std::max(2, w - 2 - kComboButtonWidth), 2, std::max(2, w - 2), std::max(2, h - 2)};
}

bool TComboBox::CaretShown() const { return HasEdit() && caret_.Visible() && Focused(); }

TRect TComboBox::CaretRect()
{
    // Choice-only styles have no caret, so this gives an empty rect.
    if (!HasEdit()) return {};
    const TRect field{2, 2, ButtonRect().Left, GetHeight() - 2};
    const int th = TextHeight(Font());
    const int ty = field.Top + (field.Height() - th) / 2;
    // Text starts 2 pixels into the field (x 4 in the control); the caret is a 1-pixel bar after
    // the prefix up to Caret, clipped to the field.
    const int x = field.Left + 2 +
                  TextWidth(Font(), std::string_view(ed_.Text).substr(0, static_cast<size_t>(ed_.Caret)));
    return IntersectRect({x, ty, x + 1, ty + th}, field);
}

void TComboBox::Invalidate()
{
    // Whatever repaints the field shows the caret again for a full interval.
    caret_.Reset();
    TWinControl::Invalidate();
}

void TComboBox::Paint()
{
    TCanvas& c = Canvas();
    look::SunkenField(c, GetClientRect());
    const TRect button = ButtonRect();
    look::ButtonFace(c, button, dropped_);
    // While dropped, the arrow is drawn one pixel down and right to look pressed.
    look::Arrow(c, dropped_ ? TRect{button.Left + 1, button.Top + 1, button.Right + 1, button.Bottom + 1} : button, 3,
                IsEnabledInChain() ? clBtnText : clGrayText);
    const TRect field{2, 2, button.Left, GetHeight() - 2};
    const bool enabled = IsEnabledInChain();
    const bool focused = Focused();
    if (!HasEdit()) {
        const TRect row{field.Left + 1, field.Top + 1, field.Right - 1, field.Bottom - 1};
        TOwnerDrawState st{odComboBoxEdit};
        // The closed, focused field shows the selection colours; they go away while the list is
        // open.
        if (focused && !dropped_) {
            st.Include(odSelected);
            st.Include(odFocused);
        }
        if (!enabled) st.Include(odDisabled);
        if (itemIndex_ >= 0) DrawRow(c, itemIndex_, row, st);
        else look::Fill(c, row, st.Contains(odSelected) ? clHighlight : GetColor());
        return;
    }
    // The edit part.
    look::ClipScope clip(c, field);
    const int th = TextHeight(Font());
    const int x0 = field.Left + 2;
    const int ty = field.Top + (field.Height() - th) / 2;
    look::Text(c, x0, ty, ed_.Text, enabled ? Font().GetColor() : clGrayText);
    const auto xAt = [&](int pos) {
        return x0 + TextWidth(Font(), std::string_view(ed_.Text).substr(0, static_cast<size_t>(pos)));
    };
    // The selected range is painted again over the plain text in highlight colours, using prefix
    // widths for its ends.
    if (focused && ed_.SelLength() > 0) {
        const int s = ed_.SelStart(), e = s + ed_.SelLength();
        look::Fill(c, {xAt(s), ty, xAt(e), ty + th}, clHighlight);
        look::Text(c, xAt(s), ty, ed_.Text.substr(static_cast<size_t>(s), static_cast<size_t>(e - s)),
                   clHighlightText);
    }
    if (focused && caret_.Visible()) look::Fill(c, CaretRect(), clWindowText);
}

void TComboBox::KeyDown(uint16_t& Key, TShiftState Shift)
{
    auto token = AliveToken();
    // The base class runs OnKeyDown first; a handler that sets Key to 0 consumes the key.
    TWinControl::KeyDown(Key, Shift);
    if (!*token || Key == 0) return;
    const int count = items_.GetCount();
    // Clamps into the list and selects only on a real change; the key is consumed even when the
    // index stays the same.
    const auto moveTo = [&](int i) {
        i = std::clamp(i, 0, count - 1);
        if (count > 0 && i != itemIndex_) UserSelect(i);
        Key = 0;
    };
    // Alt+Down and F4 open the list instead of stepping.
    if ((Key == VK_DOWN && Shift.Contains(ssAlt)) || Key == kVkF4) {
        Key = 0;
        OpenList();
        return;
    }
    switch (Key) {
    case VK_DOWN: moveTo(itemIndex_ + 1); return;
    // From no selection, Up goes to the first item rather than staying at -1.
    case VK_UP: moveTo(itemIndex_ < 0 ? 0 : itemIndex_ - 1); return;
    case VK_NEXT: moveTo(itemIndex_ + dropDownCount_); return;
    case VK_PRIOR: moveTo(itemIndex_ - dropDownCount_); return;
    default: break;
    }
    // In choice-only styles Home and End select the first and last item; with an edit part they
    // move the caret below.
    if (!HasEdit()) {
        if (Key == VK_HOME) moveTo(0);
        else if (Key == VK_END) moveTo(count - 1);
        return;
    }
    // Editing keys of the edit part.
    const bool extend = Shift.Contains(ssShift), ctrl = Shift.Contains(ssCtrl);
    bool changed = false;
    switch (Key) {
    case VK_LEFT: ed_.MoveCaret(ed_.Caret - 1, extend); break;
    case VK_RIGHT: ed_.MoveCaret(ed_.Caret + 1, extend); break;
    case VK_HOME: ed_.MoveCaret(0, extend); break;
    case VK_END: ed_.MoveCaret(static_cast<int>(ed_.Text.size()), extend); break;
    case VK_DELETE:
        // With no selection, Delete first selects the character after the caret, so
        // ReplaceSelection removes it.
        if (ed_.SelLength() == 0 && ed_.Caret < static_cast<int>(ed_.Text.size())) ed_.Anchor = ed_.Caret + 1;
        changed = ed_.ReplaceSelection(std::string(), 0);
        break;
    case 'C':
    case 'X':
        // Without Ctrl the key stays unconsumed, so the letter still reaches KeyPress as text.
        if (!ctrl) return;
        if (ed_.SelLength() > 0) {
            Clipboard().SetAsText(ed_.Text.substr(static_cast<size_t>(ed_.SelStart()),
                                                  static_cast<size_t>(ed_.SelLength())));
            if (Key == 'X') changed = ed_.ReplaceSelection(std::string(), 0);
        }
        break;
    case 'V': {
        if (!ctrl) return;
        std::string t = Clipboard().GetAsText();
        // Only the first line of clipboard text is pasted.
        const size_t eol = t.find_first_of("\r\n");
        if (eol != std::string::npos) t.resize(eol);
        changed = ed_.ReplaceSelection(t, maxLength_);
        break;
    }
    default: return;
    }
    Key = 0;
    Invalidate();
    if (changed) {
        // After an edit the selection follows the text: the matching item, or -1.
        itemIndex_ = items_.IndexOf(ed_.Text);
        Change();
    }
}

void TComboBox::KeyPress(char& Key)
{
    auto token = AliveToken();
    TWinControl::KeyPress(Key);
    if (!*token || Key == 0) return;
    const unsigned char ch = static_cast<unsigned char>(Key);
    if (HasEdit()) {
        bool changed = false;
        if (Key == '\b') {
            // Backspace with no selection first selects the character before the caret.
            if (ed_.SelLength() == 0 && ed_.Caret > 0) ed_.Anchor = ed_.Caret - 1;
            changed = ed_.ReplaceSelection(std::string(), 0);
        } else if (ch >= 32 && ch != 127) {
            changed = ed_.ReplaceSelection(std::string(1, Key), maxLength_);
        } else {
            return;
        }
        Key = 0;
        Invalidate();
        if (changed) {
            itemIndex_ = items_.IndexOf(ed_.Text);
            Change();
        }
        return;
    }
    // Choice only: a character selects the next item that starts with it.
    if (ch < 32 || ch == 127) return;
    Key = 0;
    const int count = items_.GetCount();
    const unsigned char up = AnsiUpper(ch);
    // The search starts after the current item and wraps. With four items and index 2 it checks 3,
    // 0, 1, 2; from -1 it starts at 0. Letters are compared upper-cased, and an empty list does
    // nothing.
    for (int step = 1; step <= count; ++step) {
        const int i = (itemIndex_ + step + count) % count;
        const std::string s = items_.Get(i);
        if (!s.empty() && AnsiUpper(static_cast<unsigned char>(s[0])) == up) {
            if (i != itemIndex_) UserSelect(i);
            return;
        }
    }
}

void TComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    auto token = AliveToken();
    TWinControl::MouseDown(Button, Shift, X, Y);
    if (!*token || Button != mbLeft) return;
    // Focus comes first; SetFocus may run handlers, hence the second token check.
    if (!Focused() && CanFocus()) SetFocus();
    if (!*token) return;
    const TRect button = ButtonRect();
    // Choice-only styles open the list on a press anywhere; edit styles only on the button.
    if (!HasEdit() || button.Contains(X, Y)) {
        OpenList();
        return;
    }
    // A press in the edit part places the caret.
    const int x = X - 4;
    // The caret goes before the first character whose middle lies right of x. With 6-pixel
    // characters and X 13 (x 9), characters 0 and 1 are passed and pos becomes 2.
    int pos = static_cast<int>(ed_.Text.size()), prev = 0;
    for (size_t i = 0; i < ed_.Text.size(); ++i) {
        const int w = prev + TextWidth(Font(), std::string_view(ed_.Text).substr(i, 1));
        if (x < (prev + w + 1) / 2) {
            pos = static_cast<int>(i);
            break;
        }
        prev = w;
    }
    ed_.MoveCaret(pos, Shift.Contains(ssShift));
    Invalidate();
}

void TComboBox::DoEnter()
{
    // Only styles with an edit part blink a caret; every style selects all text on entry.
    if (HasEdit()) caret_.Start();
    SelectAll();
    TWinControl::DoEnter();
}

void TComboBox::DoExit()
{
    caret_.Stop();
    Invalidate();
    TWinControl::DoExit();
}

bool TComboBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    // Positive deltas move up one item, negative ones down. The wheel counts as handled even at
    // either end; only an empty list or zero delta passes it on.
    if (TWinControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    const int count = items_.GetCount();
    if (count == 0 || WheelDelta == 0) return false;
    const int i = std::clamp(itemIndex_ + (WheelDelta > 0 ? -1 : 1), 0, count - 1);
    if (i != itemIndex_) UserSelect(i);
    return true;
}

// ---------------------------------------------------------------------------
// TScrollBar

namespace {
// Length of each arrow button along the bar, and the shortest thumb that is drawn.
constexpr int kArrow = 16;
constexpr int kMinThumb = 8;
} // namespace

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
    SetBounds(0, 0, 121, 16);
}

TScrollBar::~TScrollBar() = default;

void TScrollBar::SetKind(TScrollBarKind v)
{
    if (v == kind_) return;
    kind_ = v;
    // The bar turns: width and height swap.
    SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
    Invalidate();
}

int TScrollBar::MaxPosition() const noexcept
{
    // With a page size, the last position is where a full page still fits: min 0, max 99, page 10
    // gives 90. It never goes below min; int64 avoids overflow.
    return pageSize_ > 0 ? static_cast<int>(std::max<int64_t>(min_, int64_t(max_) - pageSize_ + 1)) : max_;
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax)
{
    // An inverted range collapses to one value, and the page size shrinks to the range before the
    // position is clamped.
    if (AMax < AMin) AMax = AMin;
    min_ = AMin;
    max_ = AMax;
    const int64_t range = int64_t(max_) - min_ + 1;
    if (pageSize_ > range) pageSize_ = static_cast<int>(range);
    const int pos = std::clamp(APosition, min_, MaxPosition());
    const bool changed = pos != position_;
    position_ = pos;
    Invalidate();
    // OnChange fires only when the clamped position differs.
    if (changed) Change();
}

void TScrollBar::SetPageSize(int v)
{
    // Clamped to 0..range (range capped to int), then SetParams clamps the position again to the
    // new MaxPosition.
    v = static_cast<int>(std::clamp<int64_t>(v, 0, std::min<int64_t>(int64_t(max_) - min_ + 1, INT32_MAX)));
    if (v == pageSize_) return;
    pageSize_ = v;
    SetParams(position_, min_, max_);
}

void TScrollBar::Change()
{
    if (OnChange) OnChange(this);
}

void TScrollBar::Scroll(TScrollCode Code, int& Pos)
{
    if (OnScroll) OnScroll(this, Code, Pos);
}

int TScrollBar::TrackLength() const noexcept
{
    const int len = kind_ == sbHorizontal ? GetWidth() : GetHeight();
    // The bar length minus both arrows, never negative.
    return std::max(len - 2 * kArrow, 0);
}

int TScrollBar::ThumbLength() const noexcept
{
    const int track = TrackLength();
    int t = kArrow;
    if (pageSize_ > 0) {
        const int64_t range = int64_t(max_) - min_ + 1;
        // The thumb takes the page's share of the track: track 89, page 10, range 100 gives 8.
        // Without a page size it is kArrow long.
        t = static_cast<int>(int64_t(track) * pageSize_ / range);
    }
    t = std::max(t, kMinThumb);
    // A thumb that would be longer than the track is not drawn; 0 marks this.
    return t > track ? 0 : t; // no room: no thumb
}

int TScrollBar::PosToOffset(int Pos) const noexcept
{
    // Maps min..MaxPosition linearly onto 0..free: free 81, span 90, position 45 gives 40.
    const int free = TrackLength() - ThumbLength();
    const int64_t span = int64_t(MaxPosition()) - min_;
    if (span <= 0 || free <= 0) return 0;
    return static_cast<int>((int64_t(Pos) - min_) * free / span);
}

TRect TScrollBar::ThumbRect() const
{
    const int len = ThumbLength();
    // No thumb is shown when it has no length or there is no room to scroll.
    if (len == 0 || MaxPosition() <= min_) return {};
    const int off = kArrow + PosToOffset(position_);
    if (kind_ == sbHorizontal) return {off, 0, off + len, GetHeight()};
    return {0, off, GetWidth(), off + len};
}

void TScrollBar::Paint()
{
    TCanvas& c = Canvas();
    const int w = GetWidth(), h = GetHeight();
    const bool horz = kind_ == sbHorizontal;
    const int len = horz ? w : h;
    // Short bars halve the arrows so both still fit.
    const int a = std::min(kArrow, len / 2);
    const TRect first = horz ? TRect{0, 0, a, h} : TRect{0, 0, w, a};
    const TRect second = horz ? TRect{w - a, 0, w, h} : TRect{0, h - a, w, h};
    const TRect track = horz ? TRect{a, 0, w - a, h} : TRect{0, a, w, h - a};
    // The track: a fine checkerboard of face and highlight.
    const TColor face = ColorToRGB(clBtnFace), light = ColorToRGB(clBtnHighlight);
    look::Fill(c, track, face);
    // The highlight pixels are those where x+y is even, giving a checkerboard pattern.
    for (int y = track.Top; y < track.Bottom; ++y)
        for (int x = track.Left + ((track.Left + y) & 1); x < track.Right; x += 2) c.SetPixel(x, y, light);
    // A bar that cannot scroll draws grey arrows and no thumb.
    const bool enabled = IsEnabledInChain() && MaxPosition() > min_;
    const TColor arrowColor = enabled ? clBtnText : clGrayText;
    look::ButtonFace(c, first, pressed_ == 1);
    look::Arrow(c, first, horz ? 0 : 1, arrowColor);
    look::ButtonFace(c, second, pressed_ == 2);
    look::Arrow(c, second, horz ? 2 : 3, arrowColor);
    if (enabled) {
        const TRect thumb = ThumbRect();
        if (!thumb.IsEmpty()) look::ButtonFace(c, thumb, false);
    }
}

void TScrollBar::UserScroll(TScrollCode Code, int64_t NewPos)
{
    auto token = AliveToken();
    // The clamp runs in int64, so position ± change cannot overflow. OnScroll may change Pos
    // before it is applied.
    int Pos = static_cast<int>(std::clamp<int64_t>(NewPos, min_, MaxPosition()));
    Scroll(Code, Pos);
    if (!*token) return;
    SetPosition(Pos);
    if (!*token) return;
    // Each non-tracking step ends with scEndScroll at the applied position; drag steps (scTrack)
    // do not.
    if (Code != scTrack) {
        int p = position_;
        Scroll(scEndScroll, p);
    }
}

// pressed_ codes set by MouseDown: 1 and 2 are the arrows, 3 the thumb, 4 and 5 the track before
// and after the thumb. Returns whether repeating should go on.
bool TScrollBar::StepHeld(bool First)
{
    const bool horz = kind_ == sbHorizontal;
    const int v = horz ? pointer_.X : pointer_.Y;
    const int len = horz ? GetWidth() : GetHeight();
    const bool inside = pointer_.X >= 0 && pointer_.Y >= 0 && pointer_.X < GetWidth() && pointer_.Y < GetHeight();
    switch (pressed_) {
    case 1:
        // The arrow repeats only while the pointer stays on it.
        if (inside && v < kArrow) UserScroll(scLineUp, int64_t(position_) - smallChange_);
        return true;
    case 2:
        if (inside && v >= len - kArrow) UserScroll(scLineDown, int64_t(position_) + smallChange_);
        return true;
    case 4:
    case 5: {
        const TRect thumb = ThumbRect();
        const int t0 = horz ? thumb.Left : thumb.Top, t1 = horz ? thumb.Right : thumb.Bottom;
        // Paging goes on until the thumb reaches the pointer.
        if (pressed_ == 4 ? (!First && v >= t0) : (!First && v < t1)) return false;
        // With the pointer outside the bar, repeating continues but no step is taken.
        if (!inside) return true;
        if (pressed_ == 4) UserScroll(scPageUp, int64_t(position_) - largeChange_);
        else UserScroll(scPageDown, int64_t(position_) + largeChange_);
        return true;
    }
    default: return false;
    }
}

void TScrollBar::RepeatTick()
{
    // Releasing the button or dragging the thumb ends repeating.
    if (pressed_ == 0 || pressed_ == 3) {
        StopRepeat();
        return;
    }
    if (!repeating_) {
        // After the first delay the steps come faster.
        repeating_ = true;
        // Timer 1 is set again with the shorter interval on the first tick after the initial
        // delay.
        repeat_->SetTimer(1, kRepeatIntervalMs);
    }
    auto token = AliveToken();
    const bool more = StepHeld(false);
    if (*token && !more) StopRepeat();
}

void TScrollBar::StopRepeat()
{
    repeating_ = false;
    if (repeat_) repeat_->KillTimer(1);
}

void TScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    auto token = AliveToken();
    TWinControl::MouseDown(Button, Shift, X, Y);
    if (!*token || Button != mbLeft) return;
    // Only tab-stop bars take focus on a press; a bar with no scroll range ignores the press.
    if (!Focused() && CanFocus() && GetTabStop()) SetFocus();
    if (!*token || MaxPosition() <= min_) return;
    const bool horz = kind_ == sbHorizontal;
    const int v = horz ? X : Y;
    const int len = horz ? GetWidth() : GetHeight();
    const TRect thumb = ThumbRect();
    pointer_ = {X, Y};
    if (thumb.Contains(X, Y)) {
        pressed_ = 3;
        // Remembers where on the thumb it was grabbed, so dragging keeps that point under the
        // pointer.
        dragOffset_ = v - (horz ? thumb.Left : thumb.Top);
        return;
    }
    if (v < kArrow) pressed_ = 1;
    else if (v >= len - kArrow) pressed_ = 2;
    else pressed_ = v < (horz ? thumb.Left : thumb.Top) ? 4 : 5;
    Invalidate();
    // The first step happens at once; holding then repeats it after kRepeatDelayMs.
    StepHeld(true);
    if (!*token || pressed_ == 0) return;
    // Held, the step repeats.
    if (!repeat_)
        repeat_ = std::make_unique<TMessageWindow>([this](TMessage& m) {
            if (m.Msg == WM_TIMER) RepeatTick();
        });
    repeating_ = false;
    repeat_->SetTimer(1, kRepeatDelayMs);
}

void TScrollBar::MouseMove(TShiftState Shift, int X, int Y)
{
    // The pointer is tracked while pressed, so StepHeld checks the current spot.
    if (pressed_ != 0) pointer_ = {X, Y};
    if (pressed_ == 3 && Shift.Contains(ssLeft)) {
        const int v = (kind_ == sbHorizontal ? X : Y) - dragOffset_ - kArrow;
        const int free = TrackLength() - ThumbLength();
        const int64_t span = int64_t(MaxPosition()) - min_;
        int pos = min_;
        // Inverse of PosToOffset, rounded to nearest: free 81, span 90, v 40 gives (3600+40)/81 =
        // 44.
        if (free > 0) pos = static_cast<int>(min_ + (std::clamp(v, 0, free) * span + free / 2) / free);
        if (pos != position_) UserScroll(scTrack, pos);
    }
    TWinControl::MouseMove(Shift, X, Y);
}

void TScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && pressed_ != 0) {
        // Ending a drag reports scPosition and then scEndScroll with the final position.
        const bool wasThumb = pressed_ == 3;
        pressed_ = 0;
        StopRepeat();
        Invalidate();
        if (wasThumb) {
            auto token = AliveToken();
            UserScroll(scPosition, position_);
            if (!*token) return;
        }
    }
    TWinControl::MouseUp(Button, Shift, X, Y);
}

void TScrollBar::KeyDown(uint16_t& Key, TShiftState Shift)
{
    auto token = AliveToken();
    TWinControl::KeyDown(Key, Shift);
    if (!*token || Key == 0) return;
    const bool horz = kind_ == sbHorizontal;
    switch (Key) {
    case VK_LEFT:
    case VK_UP:
        // Only the arrow keys along the bar's direction step it; the others are left unconsumed.
        if ((Key == VK_LEFT) != horz) return;
        UserScroll(scLineUp, int64_t(position_) - smallChange_);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        if ((Key == VK_RIGHT) != horz) return;
        UserScroll(scLineDown, int64_t(position_) + smallChange_);
        break;
    case VK_PRIOR: UserScroll(scPageUp, int64_t(position_) - largeChange_); break;
    case VK_NEXT: UserScroll(scPageDown, int64_t(position_) + largeChange_); break;
    // Home and End jump to min and to MaxPosition, the last position where a full page fits.
    case VK_HOME: UserScroll(scTop, min_); break;
    case VK_END: UserScroll(scBottom, MaxPosition()); break;
    default: return;
    }
    Key = 0;
}

} // namespace vcl
