// Hints: the ShowHint chain of the controls, the hint window and the timing
// that shows and hides it.
#include "vcl/Forms.h"

#include "vcl/Timers.h"
#include "vcl/internal/InputHooks.h"

#include <memory>

namespace vcl {

// ---------------------------------------------------------------------------
// ShowHint through the parent chain

bool TControl::GetShowHint() const noexcept
{
    const TControl* c = this;
    while (c->parentShowHint_ && c->parent_) c = c->parent_;
    return c->showHint_;
}

void TControl::SetShowHint(bool v) noexcept
{
    showHint_ = v;
    parentShowHint_ = false;
}

// ---------------------------------------------------------------------------
// THintWindow

namespace {
constexpr int kHintMarginX = 3, kHintMarginY = 2;
// The hint's top-left lies this far below the mouse (below the pointer).
constexpr int kHintBelowCursor = 20;
} // namespace

THintWindow::THintWindow(TComponent* AOwner) : TForm(AOwner)
{
    SetBorderStyle(bsNone);
    SetColor(clInfoBk);
    Font().SetColor(clInfoText);
    SetVisible(false);
}

TRect THintWindow::CalcHintRect(const std::string& Text)
{
    const TPoint ext = Canvas().TextExtent(Text.empty() ? std::string(" ") : Text);
    return {0, 0, ext.X + 2 * kHintMarginX + 2, ext.Y + 2 * kHintMarginY + 2};
}

void THintWindow::ActivateHint(TPoint ScreenPos, const std::string& Text)
{
    const TRect r = CalcHintRect(Text);
    int x = ScreenPos.X, y = ScreenPos.Y;
    x = std::max(0, std::min(x, Screen->GetWidth() - r.Width()));
    y = std::max(0, std::min(y, Screen->GetHeight() - r.Height()));
    SetCaption(Text);
    SetBounds(x, y, r.Width(), r.Height());
    if (GetVisible()) Invalidate();
    Show();
}

void THintWindow::Paint()
{
    TCanvas& c = Canvas();
    const int w = GetClientWidth(), h = GetClientHeight();
    c.Pen().SetColor(clBlack);
    c.FrameRect({0, 0, w, h});
    c.Brush().SetStyle(bsClear);
    c.Font().SetColor(clInfoText);
    c.TextOut(1 + kHintMarginX, 1 + kHintMarginY, GetCaption());
    c.Brush().SetStyle(bsSolid);
}

// ---------------------------------------------------------------------------
// Timing

namespace {

// The short part of a hint: the text before the first '|'.
std::string ShortHint(const std::string& h)
{
    const auto bar = h.find('|');
    return bar == std::string::npos ? h : h.substr(0, bar);
}

// The text the control shows, or an empty string.
std::string HintOf(const TControl* c)
{
    if (!c || !c->GetShowHint()) return {};
    for (const TControl* p = c; p; p = p->GetParent())
        if (!p->GetHint().empty()) return ShortHint(p->GetHint());
    return {};
}

class THintState {
public:
    THintState() : timer_([this](TMessage& m) { Tick(m); }) {}

    void MouseMove(TForm& form, TControl* under, int x, int y)
    {
        if (window_ && &form == window_) return;
        cursor_ = form.ClientToScreen({x, y});
        if (under == Control()) return;
        const bool wasShowing = Showing();
        Hide();
        control_ = under;
        controlAlive_ = under ? under->AliveToken() : nullptr;
        timer_.KillTimer(kShowTimer);
        if (!Application->GetShowHint() || HintOf(under).empty()) return;
        const int pause = wasShowing ? Application->GetHintShortPause() : Application->GetHintPause();
        timer_.SetTimer(kShowTimer, static_cast<uint32_t>(std::max(pause, 1)));
    }

    // A press, a key or the wheel: the control shows no hint until the
    // mouse comes to another one.
    void Cancel()
    {
        timer_.KillTimer(kShowTimer);
        Hide();
    }

    THintWindow* Active() const noexcept { return Showing() ? window_ : nullptr; }

    void Hide()
    {
        timer_.KillTimer(kHideTimer);
        if (window_ && window_->GetVisible()) window_->ReleaseHint();
    }

private:
    static constexpr uintptr_t kShowTimer = 1, kHideTimer = 2;

    TControl* Control() const noexcept { return controlAlive_ && *controlAlive_ ? control_ : nullptr; }
    bool Showing() const noexcept { return window_ && window_->GetVisible(); }

    void Tick(TMessage& m)
    {
        if (m.Msg != WM_TIMER) return;
        timer_.KillTimer(m.WParam);
        if (m.WParam == kHideTimer) {
            Hide();
            return;
        }
        TControl* c = Control();
        const std::string text = HintOf(c);
        if (!c || text.empty() || !c->Showing() || !Application->GetShowHint()) return;
        // The window lives as long as the program: hints come and go often.
        if (!window_) window_ = new THintWindow(nullptr);
        // Below the mouse, or above it where the screen ends: never under
        // the pointer, which would leave the control for the hint.
        int y = cursor_.Y + kHintBelowCursor;
        const int h = window_->CalcHintRect(text).Height();
        if (y + h > Screen->GetHeight()) y = cursor_.Y - h - 2;
        window_->ActivateHint({cursor_.X, y}, text);
        if (Application->GetHintHidePause() > 0)
            timer_.SetTimer(kHideTimer, static_cast<uint32_t>(Application->GetHintHidePause()));
    }

    TMessageWindow timer_;
    TControl* control_ = nullptr;
    std::shared_ptr<const bool> controlAlive_;
    TPoint cursor_{};
    THintWindow* window_ = nullptr;
};

THintState& Hints()
{
    // Never destroyed: the hint window is a form, and forms must not die
    // during the static destruction.
    static THintState* state = new THintState;
    return *state;
}

} // namespace

namespace detail {
void HintMouseMove(TForm& Form, TControl* Under, int X, int Y) { Hints().MouseMove(Form, Under, X, Y); }
void HintCancel() { Hints().Cancel(); }
} // namespace detail

void TApplication::SetShowHint(bool v)
{
    showHint_ = v;
    if (!v) Hints().Cancel();
}

THintWindow* TApplication::GetActiveHint() const noexcept { return Hints().Active(); }

void TApplication::CancelHint() { Hints().Cancel(); }

} // namespace vcl
