// Routing of mouse and keyboard input from a form to its controls.
#include "vcl/Controls.h"

#include "vcl/Forms.h"
#include "vcl/Timers.h"
#include "vcl/internal/Dispatch.h"
#include "vcl/internal/InputHooks.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace vcl {

using detail::DispatchScope;

namespace {

// Each button owns the bit whose index is its enum value, so a button whose value is 2 gives 0x04;
// the held-button mask on the form is an OR of these bits.
uint8_t ButtonBit(TMouseButton b) { return static_cast<uint8_t>(1u << b); }

// Replaces the button flags in Shift with those of the held-button mask and keeps every other
// flag. Clearing first means a button flag passed in by the caller but not in the mask does not
// survive.
TShiftState WithButtons(TShiftState s, uint8_t buttons)
{
    s.Exclude(ssLeft);
    s.Exclude(ssRight);
    s.Exclude(ssMiddle);
    if (buttons & ButtonBit(mbLeft)) s.Include(ssLeft);
    if (buttons & ButtonBit(mbRight)) s.Include(ssRight);
    if (buttons & ButtonBit(mbMiddle)) s.Include(ssMiddle);
    return s;
}

} // namespace

// Access to the protected input handlers of any control.
struct ControlsAccess {
    static void MouseDown(TControl* c, TMouseButton b, TShiftState s, int x, int y) { c->MouseDown(b, s, x, y); }
    static void MouseUp(TControl* c, TMouseButton b, TShiftState s, int x, int y) { c->MouseUp(b, s, x, y); }
    static void ContextPopup(TControl* c, TPoint p, bool& handled) { c->DoContextPopup(p, handled); }
    static void MouseMove(TControl* c, TShiftState s, int x, int y) { c->MouseMove(s, x, y); }
    static bool Wheel(TControl* c, TShiftState s, int d, TPoint p) { return c->DoMouseWheel(s, d, p); }
    static void Click(TControl* c) { c->Click(); }
    static void DblClick(TControl* c) { c->DblClick(); }
    static void Enter(TControl* c) { c->MouseEnter(); }
    static void Leave(TControl* c) { c->MouseLeave(); }
    static void KeyDown(TWinControl* c, uint16_t& k, TShiftState s) { c->KeyDown(k, s); }
    static void KeyUp(TWinControl* c, uint16_t& k, TShiftState s) { c->KeyUp(k, s); }
    static void KeyPress(TWinControl* c, char& k) { c->KeyPress(k); }
    static bool Windowed(const TControl* c) { return c->IsWindowed(); }
    static const std::vector<TControl*>& Children(const TWinControl* w) { return w->controls_; }

    // The control under a point given in form coordinates: windowed children
    // above graphic ones, the topmost first. A disabled graphic control is
    // passed over (its parent gets the input); a disabled windowed control
    // swallows it (nullptr).
    static TControl* HitTest(TForm& f, int x, int y, bool& swallowed)
    {
        swallowed = false;
        TWinControl* w = &f;
        if (!f.GetVisible() || !f.IsEnabledInChain()) {
            swallowed = true;
            return nullptr;
        }
        // Descends one container per round. A windowed hit becomes the next container, and the
        // loop ends on a graphic hit or on a container with nothing under the point.
        for (;;) {
            TControl* found = nullptr;
            const auto& ch = w->controls_;
            // The children are scanned last to first, so later entries count as topmost. Pass 0
            // looks at windowed children only and pass 1 at graphic ones, so a windowed child wins
            // even when a graphic sibling overlaps it.
            for (int pass = 0; pass < 2 && !found; ++pass) {
                const bool wantWindowed = pass == 0;
                for (auto it = ch.rbegin(); it != ch.rend(); ++it) {
                    TControl* c = *it;
                    if (c->IsWindowed() != wantWindowed || !c->GetVisible()) continue;
                    if (!c->VisibleFormRect().Contains(x, y)) continue;
                    if (!c->GetEnabled()) {
                        if (wantWindowed) {
                            swallowed = true;
                            return nullptr;
                        }
                        continue;
                    }
                    found = c;
                    break;
                }
            }
            // Nothing inside takes the point, so the container itself gets it. Over empty form
            // space this is the form.
            if (!found) return w;
            if (!found->IsWindowed()) return found;
            w = static_cast<TWinControl*>(found);
        }
    }
};

namespace {

TPoint ToClient(const TControl* c, int x, int y)
{
    // Form coordinates to the control's client coordinates.
    // 64-bit sums, saturated: input near the limits of int must not wrap.
    int64_t dx = 0, dy = 0;
    // Sums Left/Top of the control and each ancestor that has a parent, leaving out the topmost
    // one. Example: Left 10 inside a panel at Left 20 on the form turns form X 50 into client X
    // 20.
    for (const TControl* p = c; p->GetParent(); p = p->GetParent()) {
        dx += p->GetLeft();
        dy += p->GetTop();
    }
    auto sat = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {sat(x - dx), sat(y - dy)};
}

// Hover is stored before Leave runs so the handler already sees the new value. Because hover is
// the form's own field, a Leave handler that changes it makes Enter be skipped.
void UpdateHover(TForm& f, TControl* now, TControl*& hover)
{
    if (now == hover) return;
    TControl* old = hover;
    hover = now;
    if (old) {
        auto token = old->AliveToken();
        ControlsAccess::Leave(old);
    }
    if (now && hover == now) ControlsAccess::Enter(now);
    (void)f;
}

} // namespace

void HostMouseDown(TForm& Form, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    DispatchScope scope;
    detail::HintCancel();
    // A new press of this button cancels any pending ignore, so its own release is delivered.
    Form.ignoredUps_ &= static_cast<uint8_t>(~ButtonBit(Button));
    if (detail::MenuTakesMouseDown()) {
        // The press closed a menu; its release belongs to no one either.
        Form.ignoredUps_ |= ButtonBit(Button);
        return;
    }
    // While any button is held, presses go to the capturing control wherever the pointer is.
    TControl* target = Form.capture_;
    if (!target) {
        bool swallowed = false;
        target = ControlsAccess::HitTest(Form, X, Y, swallowed);
        // HitTest returns nullptr only when the input is swallowed, so the press is dropped.
        if (!target) return;
    }
    if (!target->IsEnabledInChain()) return;
    auto token = target->AliveToken();
    // The bit is set before the shift state is built, so MouseDown sees its own button as held.
    Form.buttons_ |= ButtonBit(Button);
    Form.capture_ = target;
    const TPoint p = ToClient(target, X, Y);
    TShiftState s = WithButtons(Shift, Form.buttons_);
    const int64_t now = ClockMs();
    // Same target, same button, within the time and distance limits, and the previous press was
    // not itself a double. A third quick press is therefore single again and a fourth double.
    const bool isDouble = !Form.lastWasDouble_ && Form.lastPress_ == target && Form.lastButton_ == Button &&
                          now - Form.lastPressTime_ <= kDoubleClickTime &&
                          std::abs(int64_t(X) - Form.lastPressPos_.X) <= kDoubleClickDistance &&
                          std::abs(int64_t(Y) - Form.lastPressPos_.Y) <= kDoubleClickDistance;
    Form.lastPress_ = target;
    Form.lastButton_ = Button;
    Form.lastPressTime_ = now;
    Form.lastPressPos_ = {X, Y};
    Form.lastWasDouble_ = isDouble;
    // HostMouseUp reads this to withhold Click on the release of the second press.
    Form.pressWasDouble_ = isDouble;
    if (isDouble) {
        s.Include(ssDouble);
        // Only the left button gets DblClick, before MouseDown; other buttons just carry ssDouble.
        // If the handler destroyed the control, MouseDown is skipped.
        if (Button == mbLeft) {
            ControlsAccess::DblClick(target);
            if (!*token) return;
        }
    }
    ControlsAccess::MouseDown(target, Button, s, p.X, p.Y);
}

void HostMouseUp(TForm& Form, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    DispatchScope scope;
    // The release of a press whose capture was cancelled belongs to no one.
    if (Form.ignoredUps_ & ButtonBit(Button)) {
        Form.ignoredUps_ &= static_cast<uint8_t>(~ButtonBit(Button));
        return;
    }
    TControl* target = Form.capture_;
    if (!target) {
        bool swallowed = false;
        target = ControlsAccess::HitTest(Form, X, Y, swallowed);
    }
    // Capture ends only once every button is up. It ends even when the target is then found
    // disabled.
    Form.buttons_ &= static_cast<uint8_t>(~ButtonBit(Button));
    if (Form.buttons_ == 0) Form.capture_ = nullptr;
    if (!target || !target->IsEnabledInChain()) return;
    auto token = target->AliveToken();
    const TPoint p = ToClient(target, X, Y);
    const TShiftState s = WithButtons(Shift, Form.buttons_);
    // A release inside the control after a single press is a click; the
    // release of a double click's second press is not.
    const bool inside = target->GetClientRect().Contains(p.X, p.Y);
    // Click runs before MouseUp, and MouseUp is skipped when Click destroyed the control.
    if (Button == mbLeft && inside && !Form.pressWasDouble_) {
        ControlsAccess::Click(target);
        if (!*token) return;
    }
    ControlsAccess::MouseUp(target, Button, s, p.X, p.Y);
    if (!*token) return;
    // A right click released over the control asks for its context menu.
    if (Button == mbRight && inside && Form.buttons_ == 0) {
        bool handled = false;
        ControlsAccess::ContextPopup(target, p, handled);
    }
}

void HostMouseMove(TForm& Form, TShiftState Shift, int X, int Y)
{
    DispatchScope scope;
    bool swallowed = false;
    // Hover follows the pointer on every move, even during a capture.
    TControl* under = ControlsAccess::HitTest(Form, X, Y, swallowed);
    UpdateHover(Form, under, Form.hover_);
    // No hints while a button is held.
    detail::HintMouseMove(Form, Form.buttons_ ? nullptr : Form.hover_, X, Y);
    // A captured control takes moves outside its bounds; otherwise the hovered control gets them.
    TControl* target = Form.capture_ ? Form.capture_ : Form.hover_;
    if (!target || !target->IsEnabledInChain()) return;
    const TPoint p = ToClient(target, X, Y);
    ControlsAccess::MouseMove(target, WithButtons(Shift, Form.buttons_), p.X, p.Y);
}

bool HostMouseWheel(TForm& Form, TShiftState Shift, int WheelDelta, int X, int Y)
{
    DispatchScope scope;
    detail::HintCancel();
    // The wheel goes to the focused control, then up its parents until one
    // handles it.
    TControl* c = Form.active_ ? static_cast<TControl*>(Form.active_) : &Form;
    const TShiftState s = WithButtons(Shift, Form.buttons_);
    while (c) {
        if (!c->IsEnabledInChain()) return false;
        auto token = c->AliveToken();
        TWinControl* parent = c->GetParent();
        // The parent is noted before the handler runs, because the handler may free the control.
        auto ptoken = parent ? parent->AliveToken() : nullptr;
        if (ControlsAccess::Wheel(c, s, WheelDelta, {X, Y})) return true;
        // Stops when the control was freed and there is no live parent to go on to.
        if (!*token && !(ptoken && *ptoken)) return false;
        // A freed parent ends the walk; a freed child with a live parent still goes up.
        if (ptoken && !*ptoken) return false;
        c = parent;
    }
    // Reached only after the form itself, which has no parent, declined.
    return false;
}

namespace {
TWinControl* KeyTarget(TForm& f)
{
    TWinControl* t = f.GetActiveControl() ? f.GetActiveControl() : &f;
    // A disabled or hidden target gets no key at all.
    return t->IsEnabledInChain() && t->Showing() ? t : nullptr;
}
bool IsNavigationKey(uint16_t k) { return k == VK_TAB; }
} // namespace

void HostKeyDown(TForm& Form, uint16_t Key, TShiftState Shift)
{
    DispatchScope scope;
    detail::HintCancel();
    if (detail::MenuTakesKeyDown(Key, Shift)) return;
    TWinControl* t = KeyTarget(Form);
    if (!t) return;
    // Tab moves the focus unless the control wants all keys.
    if (IsNavigationKey(Key) && !t->GetWantAllKeys()) {
        // Shift+Tab moves backwards. The Tab itself is not passed to KeyDown.
        Form.SelectNext(!Shift.Contains(ssShift));
        return;
    }
    // Key is a local copy, so a handler that changes it does not affect the caller.
    ControlsAccess::KeyDown(t, Key, Shift);
}

void HostKeyUp(TForm& Form, uint16_t Key, TShiftState Shift)
{
    DispatchScope scope;
    if (detail::MenuTakesKeyUp()) return;
    TWinControl* t = KeyTarget(Form);
    if (!t) return;
    // The release of a Tab that moved the focus is dropped as well, to match the press.
    if (IsNavigationKey(Key) && !t->GetWantAllKeys()) return;
    ControlsAccess::KeyUp(t, Key, Shift);
}

void HostKeyPress(TForm& Form, char Key)
{
    DispatchScope scope;
    if (detail::MenuTakesKeyPress(Key)) return;
    TWinControl* t = KeyTarget(Form);
    if (!t) return;
    if (Key == '\t' && !t->GetWantAllKeys()) return;
    ControlsAccess::KeyPress(t, Key);
}

} // namespace vcl
