// Controls: parent chain, geometry, paint cycle, focus and messages.
#include "vcl/Controls.h"

#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/Timers.h"
#include "vcl/internal/Dispatch.h"

#include <algorithm>
#include <utility>

namespace vcl {

namespace {

// Process-wide lists live until the end of the process, so that objects
// destroyed during static destruction still find them.
std::vector<TForm*>& FormList()
{
    static auto* forms = new std::vector<TForm*>;
    return *forms;
}

TRect Offset(TRect r, int32_t dx, int32_t dy)
{
    return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

TRect UnionRect(const TRect& a, const TRect& b)
{
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

bool Intersects(const TRect& a, const TRect& b) { return !IntersectRect(a, b).IsEmpty(); }

// Bounds are inclusive, so a rectangle equal to outer counts as contained.
bool ContainsRect(const TRect& outer, const TRect& inner)
{
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

} // namespace

// Calls an event on a copy of the handler, so that a handler that destroys
// the control (and with it the event member) still returns safely.
template <typename F, typename... A>
static void Fire(const F& f, A&&... args)
{
    // An empty handler returns at once, without copying it.
    if (!f) return;
    // The copy keeps the callable and whatever it captured alive for the whole call, even if the
    // call deletes the object that holds the event member.
    F copy = f;
    copy(std::forward<A>(args)...);
}

// ---------------------------------------------------------------------------
// Deferred release.

namespace detail {
// The nesting count of dispatches in progress. FreeReleased does nothing while it is above zero.
int& DispatchDepth()
{
    static int depth = 0;
    return depth;
}
// Each entry pairs a released control with a weak view of its alive flag. The flag lets a control
// that is already gone, or listed twice, be skipped.
std::vector<std::pair<TControl*, std::weak_ptr<const bool>>>& ReleaseList()
{
    static auto* list = new std::vector<std::pair<TControl*, std::weak_ptr<const bool>>>;
    return *list;
}
void FreeReleased()
{
    // Deletion only happens at the outermost level, so a control released from inside its own
    // handler is deleted after that handler has returned.
    if (DispatchDepth() > 0) return;
    // The list is moved out before anything is deleted. A destructor that calls Release again then
    // appends to the fresh list, which is freed on a later call, and not to the one being walked.
    // The clear makes the moved-from vector reliably empty.
    auto list = std::move(ReleaseList());
    ReleaseList().clear();
    for (auto& [c, token] : list) {
        // The lock fails once the flag's owner is gone, and *alive is false once ~TControl has
        // begun. Either way nothing is deleted, so two Release calls on one control delete it
        // once.
        auto alive = token.lock();
        if (alive && *alive) delete c;
    }
}
} // namespace detail

using detail::DispatchScope;

// ---------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), font_(std::make_unique<TFont>()), alive_(std::make_shared<bool>(true))
{
    // Every change to the control's font comes through FontOnChange. The link is cut in the
    // destructor so that the font cannot call back into a dead control.
    font_->OnChange = [this](TObject*) { FontOnChange(); };
}

void TControl::SetPopupMenu(TPopupMenu* Menu)
{
    // Setting the same menu again is a no-op. Otherwise the old menu's free notification is
    // dropped and the new one's is registered, so Notification clears the pointer if that menu is
    // destroyed.
    if (Menu == popupMenu_) return;
    if (popupMenu_) RemoveFreeNotification(popupMenu_);
    popupMenu_ = Menu;
    if (Menu) FreeNotification(Menu);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == popupMenu_) popupMenu_ = nullptr;
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled)
{
    // The OnContextPopup handler runs first and may set Handled to suppress the menu.
    if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
    if (Handled) return;
    // Walks from this control up through its parents to the nearest one with a popup menu. If that
    // menu has AutoPopup off, the search stops there without showing anything and without setting
    // Handled.
    for (TControl* c = this; c; c = c->parent_) {
        TPopupMenu* menu = c->popupMenu_;
        if (!menu) continue;
        if (!menu->GetAutoPopup()) return;
        Handled = true;
        menu->SetPopupComponent(c);
        // MousePos is in this control's client coordinates even when the menu belongs to a parent,
        // so it is converted from this control, not from c.
        const TPoint p = ClientToScreen(MousePos);
        menu->Popup(p.X, p.Y);
        return;
    }
}

void TControl::LeaveForm(TForm& f, bool Destroying) noexcept
{
    // Forget every reference the form holds to this control or a child.
    auto within = [this](TControl* c) {
        // True when c is this control or any descendant of it, found by walking c's parent chain.
        for (TControl* p = c; p; p = p->parent_)
            if (p == this) return true;
        return false;
    };
    if (f.active_ && within(f.active_)) f.active_ = nullptr;
    if (f.capture_ && within(f.capture_)) {
        f.capture_ = nullptr;
        // The form's button state is cleared together with the capture, so no held button is left
        // pointing at a control that no longer receives input.
        f.buttons_ = 0;
    }
    if (f.hover_ && within(f.hover_)) f.hover_ = nullptr;
    if (f.lastPress_ && within(f.lastPress_)) f.lastPress_ = nullptr;
    // A control moved elsewhere during its own paint is still alive and
    // finishes that paint; a destroyed one must not be named any more.
    if (Destroying && f.painting_ && within(f.painting_)) f.painting_ = nullptr;
}

TControl::~TControl()
{
    *alive_ = false;
    if (TForm* f = GetParentForm()) {
        // The f != this check keeps a form from running the cleanup meant for a control inside it.
        if (f != this) {
            // The area is invalidated while the control is still in its parent, so the parent
            // repaints what it covered.
            if (visible_ && parent_) Invalidate();
            LeaveForm(*f, true);
        }
    }
    if (parent_) {
        auto& v = parent_->controls_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        // The dynamic type is already TControl here: compare plain pointers.
        auto& t = parent_->tabList_;
        // Every entry equal to this is dropped, whether or not the control was windowed, since the
        // kind of control can no longer be asked here.
        t.erase(std::remove_if(t.begin(), t.end(), [this](TWinControl* w) { return static_cast<void*>(w) == this; }),
                t.end());
        TWinControl* p = parent_;
        // parent_ is cleared before Realign so that the dying control is not placed again.
        parent_ = nullptr;
        if (align_ != alNone) p->Realign();
    }
    font_->OnChange = nullptr;
}

void TControl::SetParent(TWinControl* AParent)
{
    if (AParent == parent_) return;
    // Walks up from the new parent. For example, making A the child of its own child B throws
    // before anything has changed.
    for (TControl* p = AParent; p; p = p->parent_)
        if (p == this) throw EInvalidOperation("A control cannot be its own parent");
    if (parent_) {
        // The old parent is left completely before the new one is joined: its area is repainted,
        // the form's references to this control are dropped, it is removed from both lists and the
        // old parent realigns.
        if (visible_) Invalidate();
        if (TForm* f = GetParentForm()) LeaveForm(*f, false);
        auto& v = parent_->controls_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        if (IsWindowed()) {
            auto& t = parent_->tabList_;
            t.erase(std::remove(t.begin(), t.end(), static_cast<TWinControl*>(this)), t.end());
        }
        TWinControl* old = parent_;
        // Cleared before the old parent realigns, so this control no longer takes part in that
        // layout.
        parent_ = nullptr;
        if (align_ != alNone) old->Realign();
    }
    parent_ = AParent;
    if (parent_) {
        parent_->controls_.push_back(this);
        // A windowed control joins the end of its new parent's tab order.
        if (IsWindowed()) parent_->tabList_.push_back(static_cast<TWinControl*>(this));
        // The parent's font and colour are taken before the first paint request, so the control
        // never appears once with its old look.
        if (parentFont_) ParentFontChanged();
        if (parentColor_) ParentColorChanged();
        if (align_ != alNone) parent_->Realign();
        if (visible_) Invalidate();
    }
}

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight)
{
    // Negative sizes become 0; for example, SetBounds(10, 10, -5, 20) gives a width of 0. A call
    // that changes nothing returns without repainting.
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
    const bool resized = AWidth != width_ || AHeight != height_;
    // The old client size is read before the change so that the children can be anchored by the
    // difference. For example, a client width going from 100 to 150 passes 50 to AnchorChildren.
    const int32_t oldClientWidth = resized && IsWindowed() ? GetClientWidth() : 0;
    const int32_t oldClientHeight = resized && IsWindowed() ? GetClientHeight() : 0;
    // The old area and the new area are both invalidated, so whatever the control uncovers is
    // repainted too.
    if (visible_) Invalidate();
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    if (visible_) Invalidate();
    // While the parent is itself aligning (its Realign calls SetBounds), it is not asked to align
    // again.
    if (parent_ && align_ != alNone && !parent_->aligning_) parent_->Realign();
    if (resized) {
        if (IsWindowed()) {
            auto* self = static_cast<TWinControl*>(this);
            // Anchoring is skipped while the component is loading, when the stored child positions
            // must be kept.
            if (!GetComponentState().Loading)
                self->AnchorChildren(GetClientWidth() - oldClientWidth, GetClientHeight() - oldClientHeight);
            self->Realign();
        }
        Resize();
    }
}

TPoint TControl::ClientToScreen(TPoint p) const
{
    // Adds the left and top of every control up the chain, the top form included, so the form's
    // position is taken as its place on the screen.
    for (const TControl* c = this; c; c = c->parent_) {
        p.X += c->left_;
        p.Y += c->top_;
    }
    return p;
}

TPoint TControl::ScreenToClient(TPoint p) const
{
    // Inverse of ClientToScreen: the control's own screen origin is subtracted.
    const TPoint o = ClientToScreen({0, 0});
    return {p.X - o.X, p.Y - o.Y};
}

void TControl::SetAlign(TAlign a)
{
    if (a == align_) return;
    align_ = a;
    // Alignment depends on the order of the parent's children and on their sizes, so the whole
    // parent is laid out again.
    if (parent_) parent_->Realign();
}

void TControl::SetVisible(bool v)
{
    if (v == visible_) return;
    // Invalidate is called before hiding and after showing, so that both times it sees the control
    // in its visible state and marks the area it covers.
    if (!v) Invalidate();
    visible_ = v;
    if (v) Invalidate();
    if (!v) {
        // When the focused control is this one or one of its descendants, the form loses its
        // focus.
        if (TForm* f = GetParentForm(); f && f != this && f->active_) {
            for (TControl* p = f->active_; p; p = p->parent_)
                if (p == this) {
                    f->SetActiveControl(nullptr);
                    break;
                }
        }
    }
    if (parent_ && align_ != alNone) parent_->Realign();
    // Children and handlers learn of the change through CM_VISIBLECHANGED, with WParam set to 1
    // for shown and 0 for hidden.
    Perform(CM_VISIBLECHANGED, v ? 1 : 0);
}

bool TControl::Showing() const
{
    // True only when every control up the chain is visible and the chain ends in a form. A control
    // whose top ancestor is not a form is never showing.
    for (const TControl* c = this; c; c = c->parent_) {
        if (!c->visible_) return false;
        if (!c->parent_) return dynamic_cast<const TForm*>(c) != nullptr;
    }
    return false;
}

void TControl::SetEnabled(bool v)
{
    if (v == enabled_) return;
    enabled_ = v;
    if (!v) {
        // As in SetVisible, focus inside a disabled subtree is dropped.
        if (TForm* f = GetParentForm(); f && f != this && f->active_) {
            for (TControl* p = f->active_; p; p = p->parent_)
                if (p == this) {
                    f->SetActiveControl(nullptr);
                    break;
                }
        }
    }
    Perform(CM_ENABLEDCHANGED);
    Invalidate();
}

bool TControl::IsEnabledInChain() const
{
    // A control counts as enabled only when it and every parent are enabled.
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->enabled_) return false;
    return true;
}

void TControl::SetParentFont(bool v)
{
    if (v == parentFont_) return;
    parentFont_ = v;
    if (v) ParentFontChanged();
}

void TControl::FontOnChange()
{
    // A change by the program (not by following the parent) ends ParentFont.
    if (!settingParentFont_) parentFont_ = false;
    FontChanged();
}

void TControl::FontChanged()
{
    Perform(CM_FONTCHANGED);
    Invalidate();
    if (IsWindowed()) {
        TMessage m{CM_PARENTFONTCHANGED, 0, 0, 0};
        auto* w = static_cast<TWinControl*>(this);
        // Each child gets CM_PARENTFONTCHANGED on a copy of the list, because a child's handler
        // may change the children. A child with ParentFont set copies the font, and its own
        // FontChanged passes the message further down.
        for (TControl* c : std::vector<TControl*>(w->controls_)) c->WndProc(m);
    }
}

void TControl::ParentFontChanged()
{
    if (!parentFont_ || !parent_) return;
    settingParentFont_ = true;
    // If Assign throws, the flag is still reset. A flag left set would stop later changes made by
    // the program from ending ParentFont.
    try {
        font_->Assign(&parent_->Font());
    } catch (...) {
        settingParentFont_ = false;
        throw;
    }
    settingParentFont_ = false;
}

void TControl::SetColor(TColor c)
{
    // Any explicit colour ends ParentColor, even when it equals the current colour.
    if (c == color_) {
        parentColor_ = false;
        return;
    }
    color_ = c;
    parentColor_ = false;
    Perform(CM_COLORCHANGED);
    Invalidate();
    if (IsWindowed()) {
        TMessage m{CM_PARENTCOLORCHANGED, 0, 0, 0};
        // Children get CM_PARENTCOLORCHANGED, so a change moves down through every level that
        // follows its parent.
        for (TControl* ch : std::vector<TControl*>(static_cast<TWinControl*>(this)->controls_)) ch->WndProc(m);
    }
}

void TControl::SetParentColor(bool v)
{
    if (v == parentColor_) return;
    parentColor_ = v;
    if (v) ParentColorChanged();
}

void TControl::ParentColorChanged()
{
    if (!parentColor_ || !parent_) return;
    // SetColor clears parentColor_, so it is set back on afterwards. An inherited colour thereby
    // keeps following the parent.
    SetColor(parent_->color_);
    parentColor_ = true;
}

void TControl::SetTransparent(bool v)
{
    if (v == transparent_) return;
    transparent_ = v;
    Invalidate();
}

TForm* TControl::GetParentForm() const
{
    // Returns the root of the parent chain when that root is a form, and nullptr otherwise. For a
    // form with no parent, this is the form itself.
    const TControl* c = this;
    while (c->parent_) c = c->parent_;
    return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

TRect TControl::FormRect() const
{
    int32_t x = 0, y = 0;
    // The root's own left and top are not added. The result is therefore in the form's client and
    // back-buffer coordinates, and a form gets {0, 0, width, height}.
    for (const TControl* c = this; c->parent_; c = c->parent_) {
        x += c->left_;
        y += c->top_;
    }
    return {x, y, x + width_, y + height_};
}

TRect TControl::VisibleFormRect() const
{
    TRect r = FormRect();
    for (const TControl* p = parent_; p; p = p->parent_) {
        const TRect pr = p->FormRect();
        // Clipped to each ancestor's client area in turn. For example, a child at x = 90 that is
        // 20 wide inside a parent whose client is 100 wide at x = 0 keeps x 90..100.
        r = IntersectRect(r, {pr.Left, pr.Top, pr.Left + p->GetClientWidth(), pr.Top + p->GetClientHeight()});
    }
    // Any empty intersection collapses to a default rectangle, so callers see a single form of
    // "nothing visible".
    if (r.IsEmpty()) return {};
    return r;
}

void TControl::PrepareCanvas(const TRect& clipForm)
{
    if (!canvas_) canvas_ = std::make_unique<TCanvas>();
    TForm* f = GetParentForm();
    TSurface s;
    if (f && Showing()) {
        const TRect full = FormRect();
        const TRect vis = IntersectRect(VisibleFormRect(), clipForm);
        const TSurface& fs = f->buffer_.Surface();
        // The surface view starts at the control's top-left, so drawing
        // coordinates are the control's own; a control cut at its left or top
        // edge cannot be viewed that way and draws nothing here.
        if (!vis.IsEmpty() && full.Left >= 0 && full.Top >= 0 && full.Left < fs.Width && full.Top < fs.Height) {
            // The view begins at the control's top-left pixel and shares the buffer's stride, so
            // drawing at (0, 0) lands on the control's corner in the form buffer.
            s.Pixels = fs.Row(full.Top) + full.Left;
            s.Stride = fs.Stride;
            // Cut at the buffer's right and bottom edges. For example, Left 300 and Right 340 on a
            // buffer 320 wide give a width of 20.
            s.Width = std::min(full.Right, fs.Width) - full.Left;
            s.Height = std::min(full.Bottom, fs.Height) - full.Top;
            canvas_->SetSurface(s);
            // The clip is the visible part in the control's own coordinates, so drawing outside it
            // and outside the dirty area is dropped.
            canvas_->SetClipRect(Offset(vis, -full.Left, -full.Top));
            canvas_->Font().Assign(font_.get());
            return;
        }
    }
    // In every other case the canvas gets a default surface. Canvas() tests its Pixels before
    // recording anything as drawn.
    canvas_->SetSurface(s);
}

TCanvas& TControl::Canvas()
{
    // Inside a paint cycle the canvas is already clipped to the dirty area.
    TForm* f = GetParentForm();
    // During the control's own paint, the canvas that PaintTree prepared is returned unchanged.
    if (canvas_ && f && f->painting_ == this) return *canvas_;
    // The clip covers everything. The limits are halved so that the offset applied in
    // PrepareCanvas stays within int32 for ordinary positions.
    PrepareCanvas(TRect{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2});
    // Drawing outside the paint cycle changes the screen too.
    if (f && canvas_->GetSurface().Pixels) f->AddDrawn(VisibleFormRect());
    return *canvas_;
}

void TControl::Invalidate()
{
    // The counter counts every call, including those that queue nothing.
    ++invalidateCount_;
    TForm* f = GetParentForm();
    if (!f) return;
    // A change made while the control paints does not paint it again.
    if (f->painting_ == this) return;
    if (f == this) {
        // A form invalidates its whole client area.
        f->AddDirty(f->GetClientRect());
        return;
    }
    // A hidden control still knows its position, so the part of it that lies inside the parent's
    // visible area is queued for the parent to repaint.
    if (!Showing()) {
        // Hiding: the area the control covered must be repainted.
        if (parent_ && parent_->Showing()) {
            const TRect r = IntersectRect(FormRect(), parent_->VisibleFormRect());
            if (!r.IsEmpty()) f->AddDirty(r);
        }
        return;
    }
    const TRect r = VisibleFormRect();
    if (!r.IsEmpty()) f->AddDirty(r);
}

void TControl::InvalidateRect(const TRect& R)
{
    ++invalidateCount_;
    TForm* f = GetParentForm();
    if (!f || f->painting_ == this || !Showing()) return;
    const TRect fr = FormRect();
    // R is in client coordinates and is moved into form coordinates. For example, R = {0, 0, 10,
    // 10} on a control at form position (50, 20) becomes {50, 20, 60, 30}, clipped to what is
    // visible.
    const TRect r = IntersectRect(Offset(R, fr.Left, fr.Top), VisibleFormRect());
    if (!r.IsEmpty()) f->AddDirty(r);
}

void TControl::Update()
{
    // Flushes the form's whole queue, not only this control's areas.
    if (TForm* f = GetParentForm()) f->PaintPending();
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

intptr_t TControl::Perform(uint32_t Msg, uintptr_t WParam, intptr_t LParam)
{
    // The handler writes its answer into Result, which starts at 0. The dispatch runs inside a
    // DispatchScope, as in Broadcast and PaintPending.
    TMessage m{Msg, WParam, LParam, 0};
    DispatchScope scope;
    WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_PARENTFONTCHANGED: ParentFontChanged(); break;
    case CM_PARENTCOLORCHANGED: ParentColorChanged(); break;
    default: DefaultHandler(Message); break;
    }
}

void TControl::Release()
{
    // Only queues the control. FreeReleased deletes it later, once no dispatch is in progress, and
    // only if it still lives then.
    detail::ReleaseList().emplace_back(this, alive_);
}

// These handlers, and the ones up to Resize, forward to their events through Fire.
void TControl::Click() { Fire(OnClick, this); }
void TControl::DblClick() { Fire(OnDblClick, this); }
void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Fire(OnMouseDown, this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) { Fire(OnMouseMove, this, Shift, X, Y); }
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Fire(OnMouseUp, this, Button, Shift, X, Y);
}
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    // Stays false when no handler is set or the handler leaves it unset.
    bool handled = false;
    Fire(OnMouseWheel, this, Shift, WheelDelta, MousePos, handled);
    return handled;
}
void TControl::MouseEnter() { Fire(OnMouseEnter, this); }
void TControl::MouseLeave() { Fire(OnMouseLeave, this); }
void TControl::Resize() { Fire(OnResize, this); }

// TWinControl overrides this to fill its background first.
void TControl::PaintSelf() { Paint(); }

// ---------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl()
{
    // Children that are not owned by anyone else leave the parent; owned
    // children die with their owner.
    for (TControl* c : std::vector<TControl*>(controls_)) c->parent_ = nullptr;
    controls_.clear();
    tabList_.clear();
}

TControl* TWinControl::GetControl(int Index) const noexcept
{
    // Out-of-range indices, negative ones included, give nullptr.
    if (Index < 0 || Index >= GetControlCount()) return nullptr;
    return controls_[static_cast<size_t>(Index)];
}

void TWinControl::Broadcast(TMessage& Message)
{
    DispatchScope scope;
    // A snapshot of the children with their alive tokens. A child deleted by an earlier handler is
    // skipped instead of being called.
    std::vector<std::pair<TControl*, std::shared_ptr<const bool>>> list;
    for (TControl* c : controls_) list.emplace_back(c, c->AliveToken());
    for (auto& [c, alive] : list) {
        if (!*alive) continue;
        c->WndProc(Message);
        // The first child that sets a non-zero Result ends the broadcast.
        if (Message.Result != 0) return;
    }
}

void TWinControl::AnchorChildren(int32_t DeltaWidth, int32_t DeltaHeight)
{
    if (DeltaWidth == 0 && DeltaHeight == 0) return;
    // One axis: the new position and size from the two anchors of that axis.
    // Sums are taken in 64 bits and saturated, so huge sizes cannot wrap.
    auto axis = [](int32_t pos, int32_t size, int32_t delta, bool near, bool far) {
        auto clamp = [](int64_t v) {
            return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
        };
        // Anchored on both sides, the child stretches, and its size never goes below 0. For
        // example, a width growing by 50 makes a 100-wide child 150 wide.
        if (near && far) return std::pair{pos, std::max(clamp(int64_t{size} + delta), 0)};
        // Anchored only on the far side, it moves. For example, left 100 becomes 150.
        if (far) return std::pair{clamp(int64_t{pos} + delta), size};
        // Anchored on neither side, it moves by half the change, truncated toward zero: 50 gives
        // 25 and -5 gives -2. Anchored only on the near side, it stays as it is.
        if (!near) return std::pair{clamp(int64_t{pos} + delta / 2), size};
        return std::pair{pos, size};
    };
    // A copy: a child's handler may reorder or remove the children.
    const std::vector<TControl*> children = controls_;
    for (TControl* c : children) {
        if (c->align_ != alNone) continue;
        // Skips a child that an earlier SetBounds handler removed from this parent.
        if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) continue;
        const TAnchors a = c->anchors_;
        const auto [x, w] = axis(c->left_, c->width_, DeltaWidth, a.Contains(akLeft), a.Contains(akRight));
        const auto [y, h] = axis(c->top_, c->height_, DeltaHeight, a.Contains(akTop), a.Contains(akBottom));
        c->SetBounds(x, y, w, h);
    }
}

void TWinControl::Realign()
{
    if (aligning_) return;
    // The flag blocks nested layouts, started by SetBounds on a child, until this one ends.
    aligning_ = true;
    TRect area = GetClientRect();
    // Each pass takes the remaining area. For example, in a 200x100 client a top child 20 high
    // gets {0, 0, 200, 20}, and an alClient child then gets {0, 20, 200, 100}.
    auto place = [&](TAlign which) {
        for (TControl* c : controls_) {
            if (c->align_ != which || !c->visible_) continue;
            switch (which) {
            case alTop:
                c->SetBounds(area.Left, area.Top, area.Width(), c->height_);
                area.Top += c->height_;
                break;
            case alBottom:
                c->SetBounds(area.Left, area.Bottom - c->height_, area.Width(), c->height_);
                area.Bottom -= c->height_;
                break;
            case alLeft:
                // Left and right children fill the height that the top and bottom children leave,
                // never less than 0.
                c->SetBounds(area.Left, area.Top, c->width_, std::max(area.Height(), 0));
                area.Left += c->width_;
                break;
            case alRight:
                c->SetBounds(area.Right - c->width_, area.Top, c->width_, std::max(area.Height(), 0));
                area.Right -= c->width_;
                break;
            case alClient:
                // alClient does not shrink the area, so several client-aligned children all get
                // the same rectangle.
                c->SetBounds(area.Left, area.Top, std::max(area.Width(), 0), std::max(area.Height(), 0));
                break;
            default: break;
            }
        }
    };
    try {
        for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) place(a);
    } catch (...) {
        aligning_ = false;
        throw;
    }
    aligning_ = false;
}

int TWinControl::GetTabOrder() const
{
    // -1 when there is no parent or the control is not in the parent's tab list.
    if (!GetParent()) return -1;
    const auto& t = GetParent()->tabList_;
    auto it = std::find(t.begin(), t.end(), this);
    return it == t.end() ? -1 : static_cast<int>(it - t.begin());
}

void TWinControl::SetTabOrder(int v)
{
    if (!GetParent()) return;
    auto& t = GetParent()->tabList_;
    auto it = std::find(t.begin(), t.end(), this);
    if (it == t.end()) return;
    t.erase(it);
    // The position is clamped. For example, SetTabOrder(99) with three siblings places the control
    // last, at index 3.
    v = std::clamp(v, 0, static_cast<int>(t.size()));
    t.insert(t.begin() + v, this);
}

bool TWinControl::CanFocus() const
{
    // The control must be showing, enabled through its whole chain and on a form.
    return Showing() && IsEnabledInChain() && GetParentForm() != nullptr;
}

bool TWinControl::Focused() const
{
    TForm* f = GetParentForm();
    return f && f->active_ == this;
}

void TWinControl::SetFocus()
{
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    TForm* f = GetParentForm();
    // Focusing a form itself changes nothing.
    if (f == this) return;
    f->SetActiveControl(this);
}

void TWinControl::PaintSelf()
{
    // canvas_ has already been prepared by PaintTree. The background is filled unless the control
    // is transparent, and Paint then draws on top.
    TCanvas& c = *canvas_;
    if (!GetTransparent()) {
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(GetColor());
        c.FillRect(GetClientRect());
    }
    Paint();
}

void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) { Fire(OnKeyDown, this, Key, Shift); }
void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift) { Fire(OnKeyUp, this, Key, Shift); }
void TWinControl::KeyPress(char& Key) { Fire(OnKeyPress, this, Key); }
void TWinControl::DoEnter() { Fire(OnEnter, this); }
void TWinControl::DoExit() { Fire(OnExit, this); }

// ---------------------------------------------------------------------------
// TForm

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner)
{
    // Each new form is registered in the process-wide list that Forms() returns.
    FormList().push_back(this);
    SetBounds(0, 0, 320, 240);
    // A form does not follow a parent's font.
    SetParentFont(false);
}

TForm::~TForm()
{
    auto& v = FormList();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // Owned children are deleted by the component destructor after this
    // one; make sure they no longer reach the form's state.
    active_ = nullptr;
    // The remaining form-wide pointers are cleared as well, so no child destroyed later is looked
    // up through them.
    capture_ = nullptr;
    hover_ = lastPress_ = painting_ = nullptr;
    for (TControl* c : std::vector<TControl*>(controls_)) c->parent_ = nullptr;
    controls_.clear();
    tabList_.clear();
}

const std::vector<TForm*>& TForm::Forms() { return FormList(); }

void TForm::SetParent(TWinControl* AParent)
{
    // Only a null parent is accepted, and it is a no-op.
    if (AParent) throw EInvalidOperation("A form cannot be placed on a parent");
}

void TForm::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight)
{
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    // A move alone touches nothing else. The form's pixels live in its own buffer, so nothing
    // needs repainting.
    if (AWidth == width_ && AHeight == height_) {
        // Only the window moves; the pixels stay as they are.
        left_ = ALeft;
        top_ = ATop;
        return;
    }
    // A new size reallocates the buffer and replaces every pending area with the whole form.
    if (AWidth != buffer_.GetWidth() || AHeight != buffer_.GetHeight()) {
        buffer_.SetSize(AWidth, AHeight);
        dirty_.clear();
        dirty_.push_back({0, 0, AWidth, AHeight});
    }
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TForm::SetActiveControl(TWinControl* c)
{
    if (c == active_) return;
    // Controls on another form, and the form itself, are ignored.
    if (c && (c->GetParentForm() != this || c == this)) return;
    DispatchScope scope;
    TWinControl* old = active_;
    // active_ changes before OnExit runs, so the handler already sees the new focus.
    active_ = c;
    if (old) {
        auto token = old->AliveToken();
        old->DoExit();
        // OnExit may have destroyed the old control, so the token is checked before it is touched.
        if (*token) old->Invalidate();
    }
    // An OnExit handler may have moved the focus elsewhere already.
    if (c && active_ == c) {
        auto token = c->AliveToken();
        c->DoEnter();
        if (*token) c->Invalidate();
    }
}

void TForm::SelectNext(bool Forward)
{
    // The focusable controls in tab order, depth first.
    std::vector<TWinControl*> order;
    std::function<void(TWinControl*)> collect = [&](TWinControl* w) {
        for (TWinControl* c : w->tabList_) {
            order.push_back(c);
            collect(c);
        }
    };
    collect(this);
    std::vector<TWinControl*> candidates;
    for (TWinControl* c : order)
        if (c == active_ || (c->tabStop_ && c->CanFocus())) candidates.push_back(c);
    if (candidates.empty()) return;
    auto it = std::find(candidates.begin(), candidates.end(), active_);
    const auto n = static_cast<std::ptrdiff_t>(candidates.size());
    // Starting from -1 makes the first forward step land on index 0. Backward from 0 wraps to n -
    // 1. For example, with [A, B, C] and B active, forward selects C, and from C it selects A.
    std::ptrdiff_t i = it == candidates.end() ? (Forward ? -1 : 0) : it - candidates.begin();
    for (std::ptrdiff_t step = 0; step < n; ++step) {
        i = Forward ? (i + 1) % n : (i - 1 + n) % n;
        TWinControl* c = candidates[static_cast<size_t>(i)];
        // The active control itself is never chosen again. When no other candidate qualifies, the
        // focus stays where it is.
        if (c != active_ && c->tabStop_ && c->CanFocus()) {
            SetActiveControl(c);
            return;
        }
    }
}

void TForm::AddDirty(const TRect& r0)
{
    // Areas outside the client are cut off, and an empty result is dropped.
    TRect r = IntersectRect(r0, GetClientRect());
    if (r.IsEmpty()) return;
    // Merge with every rectangle it meets, until none is left to merge.
    bool merged = true;
    // The scan starts over after every merge, since the grown rectangle may now meet ones it
    // missed. For example, with {0, 0, 10, 10} and {20, 0, 30, 10} pending, adding {5, 0, 25, 10}
    // leaves one area, {0, 0, 30, 10}.
    while (merged) {
        merged = false;
        for (size_t i = 0; i < dirty_.size(); ++i) {
            if (Intersects(dirty_[i], r) || ContainsRect(dirty_[i], r)) {
                r = UnionRect(r, dirty_[i]);
                dirty_.erase(dirty_.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    dirty_.push_back(r);
}

void TForm::AddDrawn(const TRect& r0)
{
    const TRect r = IntersectRect(r0, GetClientRect());
    if (r.IsEmpty()) return;
    // Unlike AddDirty, this merges with the first area it meets in a single pass, so the drawn
    // areas may still overlap one another.
    for (TRect& d : drawn_)
        if (Intersects(d, r) || ContainsRect(d, r)) {
            d = UnionRect(d, r);
            return;
        }
    // A few separate areas are copied one by one; beyond that, as one.
    constexpr size_t kMaxDrawnAreas = 16;
    if (drawn_.size() < kMaxDrawnAreas) {
        drawn_.push_back(r);
        return;
    }
    // Once 16 areas are held, adding a 17th separate one replaces them all with their bounding
    // box.
    TRect all = r;
    for (const TRect& d : drawn_) all = UnionRect(all, d);
    drawn_.assign(1, all);
}

std::vector<TRect> TForm::TakeDrawnAreas()
{
    std::vector<TRect> out;
    // Hands the areas to the caller and leaves the list empty.
    out.swap(drawn_);
    return out;
}

void TForm::PaintPending()
{
    // An Update called from inside a paint returns without painting.
    if (painting_) return; // no nested paint flushes
    DispatchScope scope;
    auto token = AliveToken();
    // The loop runs until the queue is empty, so areas queued while painting are painted in the
    // same call. The token stops it if the form is destroyed mid-paint.
    while (!dirty_.empty() && *token) {
        const TRect r = dirty_.front();
        // Removed before painting, so a paint that queues new areas does not touch this entry.
        dirty_.erase(dirty_.begin());
        // A form that is not showing drops its areas without painting them.
        if (Showing()) {
            PaintArea(r);
            AddDrawn(r);
        }
    }
}

void TForm::PaintArea(const TRect& area)
{
    // Start at the deepest opaque windowed control that covers the whole
    // area with nothing above it; the parents need not paint under it.
    TControl* start = this;
    for (;;) {
        auto* w = dynamic_cast<TWinControl*>(start);
        if (!w) break;
        TControl* next = nullptr;
        // Topmost first: windowed children lie above graphic ones.
        std::vector<TControl*> stack;
        for (TControl* c : w->controls_)
            if (!c->IsWindowed()) stack.push_back(c);
        for (TControl* c : w->controls_)
            if (c->IsWindowed()) stack.push_back(c);
        // From the topmost down: among children of the same kind, the later one in controls_ lies
        // above.
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            TControl* c = *it;
            if (!c->visible_) continue;
            const TRect vr = c->VisibleFormRect();
            if (!Intersects(vr, area)) continue;
            // A graphic control can be the start only if it declares itself opaque. A transparent
            // control never can.
            if (ContainsRect(vr, area) && !c->transparent_ && (c->IsWindowed() || c->opaque_)) next = c;
            // When the topmost control meeting the area does not cover all of it, the descent
            // stops at the current control.
            break; // the topmost control meeting the area decides
        }
        if (!next) break;
        start = next;
    }
    PaintTree(start, area);
}

void TForm::PaintTree(TControl* c, const TRect& area)
{
    if (!c->visible_) return;
    const TRect vis = IntersectRect(c->VisibleFormRect(), area);
    // The form is tested on the area itself, every other control on its visible part of the area.
    if (c == this ? area.IsEmpty() : vis.IsEmpty()) return;
    auto token = c->AliveToken();
    const TRect full = c->FormRect();
    // A control reaching past the form's left or top edge cannot view the
    // back buffer with its own origin: it paints on a scratch bitmap that
    // holds the pixels under it, and the visible part is copied back.
    std::unique_ptr<TBitmap> scratch;
    if (c != this && (full.Left < 0 || full.Top < 0)) {
        // The scratch bitmap is as large as the whole control, but only the visible part of the
        // buffer is copied in and, after painting, back out.
        scratch = std::make_unique<TBitmap>(full.Width(), full.Height());
        const TSurface& fs = buffer_.Surface();
        for (int32_t y = vis.Top; y < vis.Bottom; ++y)
            for (int32_t x = vis.Left; x < vis.Right; ++x)
                scratch->ScanLine(y - full.Top)[x - full.Left] = fs.Row(y)[x];
        if (!c->canvas_) c->canvas_ = std::make_unique<TCanvas>();
        c->canvas_->SetSurface(scratch->Surface());
        c->canvas_->SetClipRect(Offset(vis, -full.Left, -full.Top));
        c->canvas_->Font().Assign(c->font_.get());
    } else {
        c->PrepareCanvas(c == this ? area : vis);
    }
    // painting_ is saved and restored so that it names the right control around this paint.
    TControl* saved = painting_;
    painting_ = c;
    ++c->paintCount_;
    try {
        c->PaintSelf();
    } catch (...) {
        painting_ = saved;
        // A paint that throws goes to the application's exception handler, and painting carries on
        // with the children.
        Application->HandleException(std::current_exception(), c);
    }
    painting_ = saved;
    // A control destroyed during its paint is neither copied back nor descended into.
    if (!*token) return;
    if (scratch) {
        // The canvas is detached from the scratch surface before the bitmap is freed at the end of
        // this call.
        c->canvas_->SetSurface(TSurface{});
        const TSurface& fs = buffer_.Surface();
        for (int32_t y = vis.Top; y < vis.Bottom; ++y)
            for (int32_t x = vis.Left; x < vis.Right; ++x)
                fs.Row(y)[x] = scratch->ScanLine(y - full.Top)[x - full.Left];
    }
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!w) return;
    // Only the children that meet the area paint; the others are passed
    // over before any bookkeeping, so that a small area on a crowded form
    // costs little.
    std::vector<std::pair<TControl*, std::shared_ptr<const bool>>> order;
    auto meets = [&area](const TControl* ch) {
        return ch->visible_ && Intersects(ch->VisibleFormRect(), area);
    };
    for (TControl* ch : w->controls_)
        if (!ch->IsWindowed() && meets(ch)) order.emplace_back(ch, ch->AliveToken());
    for (TControl* ch : w->controls_)
        if (ch->IsWindowed() && meets(ch)) order.emplace_back(ch, ch->AliveToken());
    // A child is painted only if it is still alive, this control is still alive and the child is
    // still in this parent. A handler may have moved or destroyed either of them.
    for (auto& [ch, alive] : order)
        if (*alive && *token && ch->parent_ == w) PaintTree(ch, area);
}

} // namespace vcl
