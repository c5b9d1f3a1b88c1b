// Popup menus.
#include "vcl/Menus.h"

#include "vcl/Controls.h"
#include "vcl/Cp1252.h"
#include "vcl/Fonts.h"
#include "vcl/internal/ClassicLook.h"
#include "vcl/internal/InputHooks.h"

#include <algorithm>

namespace vcl {

namespace {
// A function-local static holds the handler, so it is built on first use. SetPopupHandler replaces
// it, and Popup copies it before calling it.
test::TPopupHandler& PopupHandler()
{
    static test::TPopupHandler handler;
    return handler;
}

// Each '&' that has a character after it is dropped and that character is kept. So "&File" gives
// "File", "A&&B" gives "A&B", and a trailing '&' stays as it is.
std::string StripAmp(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}
// The accelerator of a caption (the character after the first single '&'),
// upper-cased; 0 when none.
char Accelerator(const std::string& s)
{
    // A "&&" pair is skipped as a whole, so "Save && &Quit" yields 'Q'. A trailing '&' has no
    // character after it and is never taken.
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != '&') continue;
        if (s[i + 1] == '&') {
            ++i;
            continue;
        }
        return AnsiUpperCase(std::string(1, s[i + 1]))[0];
    }
    return 0;
}

// A row the keyboard can land on or choose. HighlightAt uses a looser test that lets disabled rows
// be highlighted.
bool Selectable(const TMenuItem* it) { return it && it->GetVisible() && !it->IsLine() && it->GetEnabled(); }

// The trackers of the popups open now, innermost last.
std::vector<TMenuTracker*>& OpenTrackers()
{
    // Holds raw pointers to trackers living on Popup's stack. Popup erases each one before its
    // tracker goes out of scope.
    static std::vector<TMenuTracker*> open;
    return open;
}
} // namespace

// Null when no popup is open, so callers fall back to normal input handling.
TMenuTracker* ActiveMenuTracker() noexcept
{
    auto& open = OpenTrackers();
    return open.empty() ? nullptr : open.back();
}

namespace detail {
// Returning true means the key was consumed by the innermost menu. The shift state is ignored.
bool MenuTakesKeyDown(uint16_t Key, TShiftState)
{
    TMenuTracker* t = ActiveMenuTracker();
    if (!t) return false;
    t->KeyDown(Key);
    return true;
}
// Key-ups do nothing while a menu is open, but they are still swallowed.
bool MenuTakesKeyUp() { return ActiveMenuTracker() != nullptr; }
bool MenuTakesKeyPress(char Ch)
{
    TMenuTracker* t = ActiveMenuTracker();
    if (!t) return false;
    t->KeyPress(Ch);
    return true;
}
// Any mouse press while a menu is open closes the whole tracker, not just one level, and is
// consumed.
bool MenuTakesMouseDown()
{
    TMenuTracker* t = ActiveMenuTracker();
    if (!t) return false;
    t->Close();
    return true;
}
} // namespace detail

// ---------------------------------------------------------------------------
// TMenuTracker

TMenuTracker::TMenuTracker(TMenuItem& Root) { boxes_.push_back({&Root, -1}); }

// Moves the highlight of the innermost box, skipping rows that are not selectable, and wraps
// around. For example, with n=5, highlight 4 and Direction +1, i becomes 5 and then 0. FromEnd
// starts just outside the list instead. If no selectable row is found in n tries, the highlight
// stays as it was.
void TMenuTracker::Step(int Direction, bool FromEnd)
{
    if (closed_ || boxes_.empty()) return;
    TBox& b = boxes_.back();
    const int n = b.parent->GetCount();
    if (n == 0) return;
    int i = FromEnd ? (Direction > 0 ? -1 : n) : b.highlight;
    // With no highlight (-1) and moving up, starting at n makes the first candidate n-1. From -1
    // it would be (-2 % 5 + 5) % 5 = 3, skipping the last row.
    if (i < 0 && Direction < 0 && !FromEnd) i = n;
    for (int k = 0; k < n; ++k) {
        i += Direction;
        // Home and End search from the edge without wrapping past the other end.
        if (FromEnd && (i < 0 || i >= n)) return;
        // C++ % keeps the sign, so adding n and reducing again maps negative i into 0..n-1.
        i = (i % n + n) % n;
        if (Selectable(b.parent->GetItem(i))) {
            if (i != b.highlight) {
                b.highlight = i;
                ++changes_;
            }
            return;
        }
    }
}

// Opens a box only for a selectable row that has sub-items. The new box starts with no highlight;
// HighlightFirst moves it to the first selectable row.
void TMenuTracker::OpenHighlighted(bool HighlightFirst)
{
    TMenuItem* it = GetHighlighted(GetDepth() - 1);
    if (!Selectable(it) || it->GetCount() == 0) return;
    boxes_.push_back({it, -1});
    ++changes_;
    if (HighlightFirst) Step(+1, true);
}

// The root box is never popped, so Left at the top level does nothing.
void TMenuTracker::CloseLast()
{
    if (boxes_.size() > 1) {
        boxes_.pop_back();
        ++changes_;
    }
}

void TMenuTracker::KeyDown(uint16_t Key)
{
    if (closed_) return;
    switch (Key) {
    case VK_DOWN: Step(+1); break;
    case VK_UP: Step(-1); break;
    case VK_HOME: Step(+1, true); break;
    case VK_END: Step(-1, true); break;
    case VK_RIGHT: OpenHighlighted(true); break;
    case VK_LEFT: CloseLast(); break;
    // Escape backs out one level and closes the whole menu only from the root.
    case VK_ESCAPE:
        if (boxes_.size() > 1) CloseLast();
        else Close();
        break;
    case VK_RETURN:
    // Return and Space open a submenu, or choose a leaf item.
    case VK_SPACE: {
        TMenuItem* it = GetHighlighted(GetDepth() - 1);
        if (!Selectable(it)) break;
        if (it->GetCount() > 0) OpenHighlighted(true);
        else Choose(it);
        break;
    }
    default: break;
    }
}

void TMenuTracker::KeyPress(char Ch)
{
    // Space and control characters are not accelerators. Matching is case-insensitive, through the
    // upper-cased accelerator.
    if (closed_ || Ch == ' ' || static_cast<unsigned char>(Ch) < 32) return;
    const char want = AnsiUpperCase(std::string(1, Ch))[0];
    TBox& b = boxes_.back();
    std::vector<int> matches;
    for (int i = 0; i < b.parent->GetCount(); ++i) {
        TMenuItem* it = b.parent->GetItem(i);
        if (Selectable(it) && Accelerator(it->GetCaption()) == want) matches.push_back(i);
    }
    if (matches.empty()) return;
    // When several rows share the key, the press only cycles the highlight. The indices are
    // ascending, so upper_bound finds the first match after the highlight. For example, matches
    // {1,4} with highlight 4 gives 1, and highlight -1 gives 1.
    if (matches.size() > 1) {
        // The next one after the highlighted row, wrapping around.
        auto next = std::upper_bound(matches.begin(), matches.end(), b.highlight);
        b.highlight = next == matches.end() ? matches.front() : *next;
        ++changes_;
        return;
    }
    // A single match acts at once: it highlights the row, then opens it or chooses it.
    if (b.highlight != matches.front()) {
        b.highlight = matches.front();
        ++changes_;
    }
    TMenuItem* it = b.parent->GetItem(b.highlight);
    if (it->GetCount() > 0) OpenHighlighted(true);
    else Choose(it);
}

// Sets the highlight at Level and drops every deeper box. It then opens the row's submenu if the
// row is enabled and has sub-items. A hidden, separator or out-of-range row clears the highlight
// to -1.
void TMenuTracker::HighlightAt(int Level, int Index)
{
    if (closed_ || Level < 0 || Level >= GetDepth()) return;
    const size_t keep = static_cast<size_t>(Level) + 1;
    TBox& b = boxes_[static_cast<size_t>(Level)];
    TMenuItem* it = b.parent->GetItem(Index);
    const bool valid = it && it->GetVisible() && !it->IsLine();
    const int want = valid ? Index : -1;
    // Nothing changes when the highlight is the same and either no deeper box is open or only this
    // row's own submenu is. If deeper levels are open below that submenu, they are collapsed and
    // the submenu is reopened.
    if (b.highlight == want && (boxes_.size() == keep || (boxes_.size() == keep + 1 && boxes_.back().parent == it)))
        return;
    b.highlight = want;
    boxes_.resize(keep);
    ++changes_;
    if (valid && it->GetEnabled() && it->GetCount() > 0) boxes_.push_back({it, -1});
}

// Only a selectable leaf is accepted. It is only recorded here; Popup clicks it after the tracker
// leaves the open list.
void TMenuTracker::Choose(TMenuItem* Item)
{
    if (closed_ || !Selectable(Item) || Item->GetCount() > 0) return;
    chosen_ = Item;
    Close();
}

// Repeated calls do nothing. The boxes are kept; only the flag and the counter change.
void TMenuTracker::Close() noexcept
{
    if (closed_) return;
    closed_ = true;
    ++changes_;
}

namespace test {
void SetPopupHandler(TPopupHandler Handler) { PopupHandler() = std::move(Handler); }
} // namespace test

// ---------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), bitmap_(std::make_unique<TBitmap>()) {}

// Each sub-item's destructor calls Remove on this item, so items_ shrinks and the loop ends. The
// item then detaches itself from its own parent.
TMenuItem::~TMenuItem()
{
    // Sub-items still attached die with the item; each leaves the list.
    while (!items_.empty()) delete items_.back();
    if (parent_) parent_->Remove(this);
}

// An out-of-range index yields null rather than throwing. Delete passes that null on to Remove,
// which then finds nothing.
TMenuItem* TMenuItem::GetItem(int Index) const noexcept
{
    if (Index < 0 || Index >= GetCount()) return nullptr;
    return items_[static_cast<size_t>(Index)];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const noexcept
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == Item) return static_cast<int>(i);
    return -1;
}

void TMenuItem::Add(TMenuItem* Item) { Insert(GetCount(), Item); }

// Null is ignored. Walking up the parent chain rejects inserting an item into itself or into any
// of its descendants. A moved item leaves its old parent first, so within the same parent Index
// counts the list without it. Index is clamped to 0..count, so -1 inserts at the front.
void TMenuItem::Insert(int Index, TMenuItem* Item)
{
    if (!Item) return;
    for (const TMenuItem* p = this; p; p = p->parent_)
        if (p == Item) throw EInvalidOperation("A menu item cannot be inserted into itself");
    if (Item->parent_) Item->parent_->Remove(Item);
    Index = std::clamp(Index, 0, GetCount());
    items_.insert(items_.begin() + Index, Item);
    Item->parent_ = this;
}

// An item that is not a child is ignored. The removed item is not destroyed and no longer has a
// parent.
void TMenuItem::Remove(TMenuItem* Item)
{
    const int i = IndexOf(Item);
    if (i < 0) return;
    items_.erase(items_.begin() + i);
    Item->parent_ = nullptr;
}

// Detaches the item at Index without destroying it; an out-of-range index does nothing.
void TMenuItem::Delete(int Index) { Remove(GetItem(Index)); }

// Destroys every sub-item; each destructor removes its item from items_.
void TMenuItem::Clear()
{
    while (!items_.empty()) delete items_.back();
}

// Looks only at direct children and returns the first match. Accelerators are stripped and case
// folded, so "open" finds "&Open".
TMenuItem* TMenuItem::Find(const std::string& ACaption) const
{
    const std::string want = AnsiUpperCase(StripAmp(ACaption));
    for (TMenuItem* i : items_)
        if (AnsiUpperCase(StripAmp(i->caption_)) == want) return i;
    return nullptr;
}

// Disabled items ignore the click.
void TMenuItem::Click()
{
    if (enabled_ && OnClick) OnClick(this);
}

// ---------------------------------------------------------------------------
// TPopupMenu

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(this)) {}

TPopupMenu::~TPopupMenu() = default;

// Runs before the tracker exists, so OnPopup can still change the items that will be shown.
void TPopupMenu::DoPopup()
{
    if (OnPopup) OnPopup(this);
}

void TPopupMenu::Popup(int X, int Y)
{
    popupPoint_ = {X, Y};
    DoPopup();
    const test::TPopupHandler handler = PopupHandler(); // a copy: it may replace itself
    // The menu is open while the handler runs; this object may die there.
    TMenuTracker tracker(*items_);
    auto& open = OpenTrackers();
    // Registered before the handler runs, so ActiveMenuTracker and the detail key routing reach
    // this tracker during the handler.
    open.push_back(&tracker);
    // On an exception, the tracker is unregistered before rethrowing, so the list never keeps a
    // pointer to the destroyed stack object.
    try {
        if (handler) handler(*this, X, Y);
    } catch (...) {
        open.erase(std::find(open.begin(), open.end(), &tracker));
        throw;
    }
    open.erase(std::find(open.begin(), open.end(), &tracker));
    // The click comes after the tracker is unregistered, so OnClick runs with no menu open. If the
    // menu was closed without choosing, nothing is clicked.
    if (TMenuItem* chosen = tracker.GetChosen()) chosen->Click();
}

// ---------------------------------------------------------------------------
// The menu box

namespace {
constexpr int kLeftColumn = 20; // check mark or bitmap
// Space at the right of each row for the submenu arrow.
constexpr int kArrowColumn = 16;
// Separator rows draw a two-pixel groove at their middle.
constexpr int kSeparatorHeight = 8;

// One default font shared by every menu box, for both measuring and drawing.
TFont& MenuFont()
{
    static TFont font;
    return font;
}

// A row is the larger of text height + 6 and bitmap height + 4. For example, 13-pixel text and a
// 16-pixel bitmap give max(19, 20) = 20.
int RowHeight(TMenuItem& item)
{
    if (item.IsLine()) return kSeparatorHeight;
    const int bh = item.Bitmap().Empty() ? 0 : item.Bitmap().GetHeight() + 4;
    return std::max(TextHeight(MenuFont()) + 6, bh);
}

// Only visible, non-separator captions count, measured without '&'. A 60-pixel caption gives 60 +
// 20 + 8 + 16 + 4 = 108.
int PaintMenuBoxWidth(TMenuItem& Parent)
{
    int w = 0;
    for (int i = 0; i < Parent.GetCount(); ++i) {
        TMenuItem& it = *Parent.GetItem(i);
        if (it.GetVisible() && !it.IsLine()) w = std::max(w, TextWidth(MenuFont(), StripAmp(it.GetCaption())));
    }
    return w + kLeftColumn + 8 + kArrowColumn + 4;
}
} // namespace

// Height is 4 for the two-pixel borders plus every visible row, and rows start at y=2. Highlight
// indexes all items, hidden ones included, and hidden rows take no space.
TBitmap PaintMenuBox(TMenuItem& Parent, int Highlight)
{
    const int w = PaintMenuBoxWidth(Parent);
    int h = 4;
    for (int i = 0; i < Parent.GetCount(); ++i)
        if (Parent.GetItem(i)->GetVisible()) h += RowHeight(*Parent.GetItem(i));
    TBitmap bmp(w, h);
    TCanvas& c = bmp.Canvas();
    c.Font().Assign(&MenuFont());
    look::Fill(c, {0, 0, w, h}, clMenu);
    TRect inner = look::Frame3D(c, {0, 0, w, h}, cl3DLight, cl3DDkShadow);
    look::Frame3D(c, inner, clBtnHighlight, clBtnShadow);
    int y = 2;
    for (int i = 0; i < Parent.GetCount(); ++i) {
        TMenuItem& it = *Parent.GetItem(i);
        if (!it.GetVisible()) continue;
        const int rh = RowHeight(it);
        const TRect row{2, y, w - 2, y + rh};
        if (it.IsLine()) {
            const int ly = y + rh / 2 - 1;
            look::Fill(c, {row.Left + 1, ly, row.Right - 1, ly + 1}, clBtnShadow);
            look::Fill(c, {row.Left + 1, ly + 1, row.Right - 1, ly + 2}, clBtnHighlight);
            y += rh;
            continue;
        }
        const bool selected = i == Highlight;
        if (selected) look::Fill(c, row, clHighlight);
        const TColor text = !it.GetEnabled() ? clGrayText : selected ? clHighlightText : clMenuText;
        if (!it.Bitmap().Empty()) {
            const TBitmap& b = it.Bitmap();
            look::TransparentGlyph(c, row.Left + (kLeftColumn - b.GetWidth()) / 2, y + (rh - b.GetHeight()) / 2, b,
                                   {0, 0, b.GetWidth(), b.GetHeight()});
            // A checked item with a bitmap gets a sunken frame around its bitmap column instead of
            // a check mark.
            if (it.GetChecked()) look::Frame3D(c, {row.Left, y, row.Left + kLeftColumn, y + rh}, clBtnShadow,
                                               clBtnHighlight);
        } else if (it.GetChecked()) {
            look::CheckMark(c, row.Left + (kLeftColumn - 7) / 2, y + (rh - 9) / 2, text);
        }
        // The caption with its accelerator underlined.
        const std::string& cap = it.GetCaption();
        std::string shown;
        int accel = -1;
        // Uses the same skipping as StripAmp, and records where the first single-'&' character
        // falls in the shown text. "Save &As" shows "Save As" with accel 5.
        for (size_t k = 0; k < cap.size(); ++k) {
            if (cap[k] == '&' && k + 1 < cap.size()) {
                ++k;
                if (cap[k] != '&' && accel < 0) accel = static_cast<int>(shown.size());
            }
            shown += cap[k];
        }
        const int tx = row.Left + kLeftColumn + 4, ty = y + (rh - TextHeight(MenuFont())) / 2;
        look::Text(c, tx, ty, shown, text);
        if (accel >= 0) {
            // The underline starts after the width of the text before the accelerator. It spans
            // that one character and lies one pixel below the ascent.
            const int ux = tx + TextWidth(MenuFont(), std::string_view(shown).substr(0, static_cast<size_t>(accel)));
            const int uw = TextWidth(MenuFont(), std::string_view(shown).substr(static_cast<size_t>(accel), 1));
            const int uy = ty + GetTextMetric(MenuFont()).Ascent + 1;
            look::Fill(c, {ux, uy, ux + uw, uy + 1}, text);
        }
        if (it.GetCount() > 0) look::Arrow(c, {row.Right - kArrowColumn, y, row.Right, y + rh}, 2, text);
        y += rh;
    }
    return bmp;
}

// Repeats PaintMenuBox's layout arithmetic and must stay in step with it. A hidden or out-of-range
// index gives an empty rect.
TRect MenuBoxItemRect(TMenuItem& Parent, int Index)
{
    if (Index < 0 || Index >= Parent.GetCount() || !Parent.GetItem(Index)->GetVisible()) return {};
    const int w = PaintMenuBoxWidth(Parent);
    int y = 2;
    for (int i = 0; i < Index; ++i)
        if (Parent.GetItem(i)->GetVisible()) y += RowHeight(*Parent.GetItem(i));
    return {2, y, w - 2, y + RowHeight(*Parent.GetItem(Index))};
}

// Hit-tests by Y over the visible rows. Separators, the left border (X < 2) and points below the
// last row give null; X is not checked against the right edge.
TMenuItem* MenuBoxItemAt(TMenuItem& Parent, int X, int Y)
{
    int y = 2;
    for (int i = 0; i < Parent.GetCount(); ++i) {
        TMenuItem& it = *Parent.GetItem(i);
        if (!it.GetVisible()) continue;
        const int rh = RowHeight(it);
        if (Y >= y && Y < y + rh) return it.IsLine() || X < 2 ? nullptr : &it;
        y += rh;
    }
    return nullptr;
}

} // namespace vcl
