// Application and screen services.
#pragma once

#include "vcl/Controls.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vcl {

class THintWindow;

// The application: the message loop and the exception hook.
class TApplication {
public:
    // Delivers due timer ticks, frees released controls and paints the dirty
    // areas of every form. May be called from inside an event handler.
    void ProcessMessages();
    // Runs the loop for the given time: in real time, or on the virtual
    // clock by advancing it.
    void RunFor(int64_t Ms);
    // Runs the loop until Terminate is called. With the window backend it
    // also ends when the last window has been closed; headless it ends when
    // no timer is left to wait for (nothing else can happen then).
    void Run();
    // Makes Run return after the present turn.
    void Terminate() noexcept { terminated_ = true; }
    bool GetTerminated() const noexcept { return terminated_; }

    // Routes an exception from an event, timer or message handler: to
    // OnException when set, otherwise the message is stored and the program
    // goes on.
    void HandleException(std::exception_ptr E, TObject* Sender);
    std::function<void(TObject* Sender, std::exception_ptr E)> OnException;
    // Stored messages of unhandled exceptions (for tests).
    const std::vector<std::string>& ExceptionMessages() const noexcept { return exceptions_; }
    void ClearExceptionMessages() { exceptions_.clear(); }

    // Hints (Hints.cpp). When the mouse comes to rest on a control whose
    // ShowHint is set and that (or whose nearest parent) has a hint text,
    // the text before its '|' shows after HintPause ms (HintShortPause when
    // a hint showed just before) below the mouse, in a small window of its
    // own, for HintHidePause ms. A move to another control, a press, a key
    // or the wheel hides it; it shows again only once the mouse came to
    // another control. The delays run on the timer clock.
    bool GetShowHint() const noexcept { return showHint_; }
    void SetShowHint(bool v);
    int GetHintPause() const noexcept { return hintPause_; }
    void SetHintPause(int Ms) noexcept { hintPause_ = std::max(Ms, 0); }
    int GetHintShortPause() const noexcept { return hintShortPause_; }
    void SetHintShortPause(int Ms) noexcept { hintShortPause_ = std::max(Ms, 0); }
    int GetHintHidePause() const noexcept { return hintHidePause_; }
    void SetHintHidePause(int Ms) noexcept { hintHidePause_ = std::max(Ms, 0); }
    // The hint window while a hint shows, else nullptr.
    THintWindow* GetActiveHint() const noexcept;
    // Hides the hint now.
    void CancelHint();

private:
    bool showHint_ = true;
    int hintPause_ = 500;
    int hintShortPause_ = 50;
    int hintHidePause_ = 2500;
    // Sleeps, or waits for a host event, for at most the time.
    void Wait(int64_t Ms);
    // The longest wait of Run without timers (events end it earlier).
    static constexpr int64_t kIdleWaitMs = 1000;
    std::vector<std::string> exceptions_;
    bool terminated_ = false;
};

// The screen: cursor, cursor registry, pixel density, size.
class TScreen {
public:
    TCursor GetCursor() const noexcept { return cursor_; }
    // Every change is recorded in the history.
    void SetCursor(TCursor c);
    const std::vector<TCursor>& CursorHistory() const noexcept { return history_; }
    void ClearCursorHistory() { history_.clear(); }
    // Registered cursors by number: the standard ones are present, others
    // are registered with a name (an image handle has no meaning headless).
    bool HasCursor(TCursor c) const;
    void RegisterCursor(TCursor c, const std::string& Name);
    int GetPixelsPerInch() const noexcept { return 96; }
    // The size of the display the window backend shows on; headless a fixed
    // 1920 x 1080.
    int GetWidth() const;
    int GetHeight() const;
    static constexpr int kHeadlessWidth = 1920, kHeadlessHeight = 1080;

private:
    TCursor cursor_ = crDefault;
    std::vector<TCursor> history_;
    std::map<TCursor, std::string> registered_;
};

// The window a hint shows in: a borderless form with the hint colours and
// a one-pixel frame around the text (Hints.cpp). The window backend gives it
// a small window of its own that never takes the input or the focus.
class THintWindow : public TForm {
public:
    explicit THintWindow(TComponent* AOwner);
    // The size the window takes for the text.
    TRect CalcHintRect(const std::string& Text);
    // Shows the text with the window's top-left at the screen point, moved
    // as far as needed to lie on the screen.
    void ActivateHint(TPoint ScreenPos, const std::string& Text);
    void ReleaseHint() { Hide(); }

protected:
    void Paint() override;
};

extern TApplication* const Application;
extern TScreen* const Screen;

// Headless, a beep only counts.
void MessageBeep();
int MessageBeepCount() noexcept;

} // namespace vcl
