// Popup menus: a tree of menu items shown at a screen position.
//
// Without a window system a popup is answered by a handler that tests (or a
// window backend) install: it sees the menu and the position and may click
// an item as a user would (TMenuItem::Click). With none installed the menu
// closes at once. Popups are re-entrant: an item's OnClick may pop up a menu
// again, also the same one.
//
// While the handler runs the menu is open: its tracker (TMenuTracker) holds
// the boxes open and their highlighted rows, and takes the keyboard of every
// form (the keys a test sends through the test hooks, or the desktop's keys
// in windows). Arrows move the highlight over the enabled items, Right and
// Enter open a sub-menu, Left and Escape close one (Escape closes the menu
// at its first box), Enter chooses, and an item's accelerator letter (the
// one after '&') chooses it or opens its sub-menu. The chosen item is
// clicked once the menu has closed.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

// A menu item with sub-items. Items are components (their owner frees
// them); an item also frees the sub-items still attached to it, and an item
// freed on its own leaves its parent item.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    // "-" makes the item a separator line. '&' marks the accelerator.
    const std::string& GetCaption() const noexcept { return caption_; }
    void SetCaption(const std::string& v) { caption_ = v; }
    bool IsLine() const noexcept { return caption_ == "-"; }
    bool GetEnabled() const noexcept { return enabled_; }
    void SetEnabled(bool v) noexcept { enabled_ = v; }
    bool GetVisible() const noexcept { return visible_; }
    void SetVisible(bool v) noexcept { visible_ = v; }
    bool GetChecked() const noexcept { return checked_; }
    void SetChecked(bool v) noexcept { checked_ = v; }
    const std::string& GetHint() const noexcept { return hint_; }
    void SetHint(const std::string& v) { hint_ = v; }
    // The picture left of the caption (empty: none). The colour of its
    // bottom-left pixel is transparent.
    TBitmap& Bitmap() noexcept { return *bitmap_; }

    // Sub-items, counted from 0 (nullptr outside the range).
    int GetCount() const noexcept { return static_cast<int>(items_.size()); }
    TMenuItem* GetItem(int Index) const noexcept;
    TMenuItem* GetParent() const noexcept { return parent_; }
    int IndexOf(const TMenuItem* Item) const noexcept;
    // Attaches Item at the end (or before Index); an item attached elsewhere
    // moves. Raises EInvalidOperation for the item itself or one of its
    // parents.
    void Add(TMenuItem* Item);
    void Insert(int Index, TMenuItem* Item);
    // Detaches without freeing.
    void Remove(TMenuItem* Item);
    void Delete(int Index);
    // Frees every sub-item.
    void Clear();
    // The sub-item whose caption (accelerator marks removed) equals ACaption
    // without regard to case; nullptr when none.
    TMenuItem* Find(const std::string& ACaption) const;

    // What a user's choice does: fires OnClick when the item is enabled.
    virtual void Click();

    TNotifyEvent OnClick;

private:
    std::string caption_;
    std::string hint_;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    std::unique_ptr<TBitmap> bitmap_;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
};

// The open state of a popup menu: the boxes open, the first listing the
// menu's items and each further one the sub-items of the highlighted row of
// the box before it, and the highlighted row of each box (an index among
// its parent's sub-items, -1 for none). Only visible, enabled items other
// than separators can be highlighted by keys.
class TMenuTracker {
public:
    explicit TMenuTracker(TMenuItem& Root);

    int GetDepth() const noexcept { return static_cast<int>(boxes_.size()); }
    // The item whose sub-items box Level (from 0) lists.
    TMenuItem& GetBox(int Level) const { return *boxes_.at(static_cast<size_t>(Level)).parent; }
    int GetHighlight(int Level) const { return boxes_.at(static_cast<size_t>(Level)).highlight; }
    TMenuItem* GetHighlighted(int Level) const { return GetBox(Level).GetItem(GetHighlight(Level)); }

    // Keys go to the last box. Every key is the menu's while it is open.
    void KeyDown(uint16_t Key);
    // Accelerator letters: one matching item is chosen (or its sub-menu
    // opens with its first item highlighted); several take turns in the
    // highlight.
    void KeyPress(char Ch);
    // The mouse rests on row Index of box Level: it is highlighted, boxes
    // after it close, and an enabled item with sub-items opens its box.
    void HighlightAt(int Level, int Index);
    // The user chose Item (enabled, without sub-items): the menu closes.
    void Choose(TMenuItem* Item);
    void Close() noexcept;
    bool GetClosed() const noexcept { return closed_; }
    TMenuItem* GetChosen() const noexcept { return chosen_; }
    // Counts the changes of the boxes and highlights (hosts redraw on one).
    uint64_t GetChangeCount() const noexcept { return changes_; }

private:
    struct TBox {
        TMenuItem* parent;
        int highlight;
    };
    void Step(int Direction, bool FromEnd = false);
    void OpenHighlighted(bool HighlightFirst);
    void CloseLast();
    std::vector<TBox> boxes_;
    TMenuItem* chosen_ = nullptr;
    bool closed_ = false;
    uint64_t changes_ = 0;
};

// The tracker of the popup menu open now (the innermost one while popups
// nest), or nullptr.
TMenuTracker* ActiveMenuTracker() noexcept;

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    // The root item; its sub-items are the menu's entries.
    TMenuItem& Items() noexcept { return *items_; }
    // Shows the menu with its top-left at the screen point: OnPopup fires
    // first (handlers enable items there), then the popup handler runs.
    virtual void Popup(int X, int Y);
    TPoint GetPopupPoint() const noexcept { return popupPoint_; }
    // The component the menu was popped up for (stored for handlers).
    TComponent* GetPopupComponent() const noexcept { return popupComponent_; }
    void SetPopupComponent(TComponent* c) noexcept { popupComponent_ = c; }
    bool GetAutoPopup() const noexcept { return autoPopup_; }
    void SetAutoPopup(bool v) noexcept { autoPopup_ = v; }

    TNotifyEvent OnPopup;

protected:
    virtual void DoPopup();

private:
    TMenuItem* items_;
    TPoint popupPoint_{};
    TComponent* popupComponent_ = nullptr;
    bool autoPopup_ = true;
};

// The look of an open menu box listing the visible sub-items of Parent:
// a raised frame, rows with check mark or bitmap, caption, a sub-menu arrow,
// separator lines and greyed disabled items; the row Highlight (an index of
// Parent's sub-items, -1 for none) is drawn selected. Hosts show it; tests
// check it.
TBitmap PaintMenuBox(TMenuItem& Parent, int Highlight = -1);
// The sub-item of Parent under the point (x, y) of that box, or nullptr
// (separators and the frame give nullptr).
TMenuItem* MenuBoxItemAt(TMenuItem& Parent, int X, int Y);
// The row of sub-item Index in that box (empty for hidden items and
// indexes outside the range).
TRect MenuBoxItemRect(TMenuItem& Parent, int Index);

namespace test {
// Answers TPopupMenu::Popup. It may click an item (also of a sub-menu).
using TPopupHandler = std::function<void(TPopupMenu& Menu, int X, int Y)>;
void SetPopupHandler(TPopupHandler Handler);
} // namespace test

} // namespace vcl
