// The window backend on an invisible in-memory display: windows follow the
// forms, desktop events reach the controls in the platform's order, the
// window shows the back buffer, the clipboard text crosses in both
// directions, and closing the last window ends the loop.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "vcl/Clipboard.h"
#include "vcl/Cp1252.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/TestHooks.h"
#include "vcl/Timers.h"
#include "vcl/WindowBackend.h"

using namespace vcl;
using namespace vcl::literals;

namespace {

// TProbe records each input callback it gets as a short string in a log owned by the caller, so a
// test can compare the exact order of events with an expected list. The log is held by reference,
// so the vector must outlive the probe; in the fixture it is a member that lives until after
// TearDown has deleted the form.
class TProbe : public TCustomControl {
public:
    TProbe(TComponent* owner, std::vector<std::string>& log) : TCustomControl(owner), log_(log) {}

protected:
    // The entry is written before the base runs, so it comes ahead of anything the base's Click
    // triggers. The modal test relies on the base reaching the OnClick handler it assigns to close
    // the dialog.
    void Click() override
    {
        log_.push_back("click");
        TCustomControl::Click();
    }
    // The base is not called, so a double click only adds "dblclick" to the log.
    void DblClick() override { log_.push_back("dblclick"); }
    // Coordinates are the control's own: a press at window point (25, 15) on the probe placed at
    // (20, 10) logs "down@5,5". A press that the platform marks as the second of a pair carries
    // ssDouble and logs "down(double)".
    void MouseDown(TMouseButton, TShiftState s, int x, int y) override
    {
        log_.push_back(std::string("down") + (s.Contains(ssDouble) ? "(double)" : "") + "@" + std::to_string(x) + "," +
                       std::to_string(y));
    }
    void MouseUp(TMouseButton, TShiftState, int, int) override { log_.push_back("up"); }
    // The key code is logged as a number, with " ctrl" appended when Ctrl is held; SDLK_c with
    // KMOD_LCTRL gives "keydown 67 ctrl".
    void KeyDown(uint16_t& k, TShiftState s) override
    {
        log_.push_back("keydown " + std::to_string(k) + (s.Contains(ssCtrl) ? " ctrl" : ""));
    }
    // The character goes through unsigned char so cp1252 bytes above 127 log as 228 or 128 rather
    // than as negative numbers.
    void KeyPress(char& c) override { log_.push_back("char " + std::to_string(static_cast<unsigned char>(c))); }
    void KeyUp(uint16_t& k, TShiftState) override { log_.push_back("keyup " + std::to_string(k)); }
    // Returning true marks the wheel as handled. The delta is in wheel units, so one notch down
    // arrives as -120.
    bool DoMouseWheel(TShiftState, int d, TPoint) override
    {
        log_.push_back("wheel " + std::to_string(d));
        return true;
    }

private:
    std::vector<std::string>& log_;
};

// The fixture starts the backend on SDL's "dummy" video driver, builds a 200 by 100 form with a
// focused probe at (20, 10, 60, 40), shows it and looks up its SDL window by title.
class WindowBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Where the backend cannot start, the test is skipped with the backend's error text
        // instead of failing.
        if (!StartWindowBackend({"dummy"})) GTEST_SKIP() << WindowBackendError();
        form = new TForm(nullptr);
        // The caption is held as cp1252 through the _cp literal, while FindWindow matches the
        // UTF-8 title the window carries.
        form->SetCaption(std::string("Probe Größe"_cp));
        form->SetBounds(0, 0, 200, 100);
        // Colours are 0x00BBGGRR, the same layout WindowPixel returns, so the tests compare them
        // directly.
        form->SetColor(0x00336699);
        probe = new TProbe(form, log);
        probe->SetBounds(20, 10, 60, 40);
        probe->SetColor(0x00102030);
        probe->SetParent(form);
        // Focus goes to the probe before the form is shown, so the key events pushed later reach
        // it.
        probe->SetFocus();
        form->Show();
        // One turn of the loop gives the shown form its window before FindWindow searches for it.
        Application->ProcessMessages();
        window = FindWindow();
    }
    void TearDown() override
    {
        delete form;
        StopWindowBackend();
    }

    // Scans window ids 1 to 999 for the form's title. It returns nullptr once the form's window
    // has closed, which the closing test checks.
    SDL_Window* FindWindow()
    {
        for (uint32_t id = 1; id < 1000; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id); w && std::string(SDL_GetWindowTitle(w)) == "Probe Größe")
                return w;
        return nullptr;
    }
    uint32_t Id() { return SDL_GetWindowID(window); }
    // The window's pixel as 0x00BBGGRR.
    uint32_t WindowPixel(int x, int y)
    {
        // Four bytes are read at row y (by the surface's pitch) and column x, and SDL_GetRGB
        // decodes them in the surface's own format, so the result does not depend on the surface's
        // channel order.
        SDL_Surface* s = SDL_GetWindowSurface(window);
        uint32_t raw = 0;
        std::memcpy(&raw, static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
        uint8_t r, g, b;
        SDL_GetRGB(raw, s->format, &r, &g, &b);
        // Red is packed low and blue high, which gives the 0x00BBGGRR layout of the colours set on
        // the form and the probe.
        return r | (g << 8) | (static_cast<uint32_t>(b) << 16);
    }
    // SDL_PushEvent returns 1 once the event is queued; any other result fails the test with SDL's
    // error text.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Builds a left-button event addressed to the main form's window, in window coordinates. Press
    // and release are separate calls, so each test chooses their order and the point of each.
    void Button(uint32_t type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = Id();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    // mod takes SDL modifier bits such as KMOD_LCTRL, which the probe sees as ssCtrl.
    void Key(uint32_t type, SDL_Keycode k, uint16_t mod = 0)
    {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = Id();
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        Push(e);
    }
    void Text(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = Id();
        // snprintf copies the UTF-8 text into the event's fixed buffer, cut to fit and always
        // terminated.
        std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
        Push(e);
    }

    std::vector<std::string> log;
    TForm* form = nullptr;
    TProbe* probe = nullptr;
    SDL_Window* window = nullptr;
};

TEST_F(WindowBackend, WindowShowsTheBackBufferAndFollowsChanges)
{
    ASSERT_NE(window, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
    // (5, 5) lies outside the probe, so it shows the form's colour; (30, 20) lies inside the
    // probe's rectangle from (20, 10) to (80, 50).
    EXPECT_EQ(WindowPixel(5, 5), 0x00336699u);
    EXPECT_EQ(WindowPixel(30, 20), 0x00102030u);
    // A property change reaches the window with the next turn of the loop,
    // and so does drawing outside the paint cycle.
    probe->SetColor(0x0000FF00);
    Application->ProcessMessages();
    EXPECT_EQ(WindowPixel(30, 20), 0x0000FF00u);
    // This draws straight onto the probe's canvas outside any paint. The probe's pixel (0, 0) is
    // window pixel (20, 10).
    probe->Canvas().Brush().SetColor(0x000000FF);
    probe->Canvas().FillRect({0, 0, 1, 1});
    Application->ProcessMessages();
    EXPECT_EQ(WindowPixel(20, 10), 0x000000FFu);
    // The caption is the window's title, in UTF-8.
    form->SetCaption(std::string("Maß"_cp));
    Application->ProcessMessages();
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Maß");
}

TEST_F(WindowBackend, MouseEventsArriveInThePlatformOrder)
{
    ASSERT_NE(window, nullptr);
    // Two press and release pairs at one point in a single turn make a double click. The expected
    // log shows the first pair as down, click, up, and the second pair as dblclick, a down
    // carrying ssDouble, and up, with no second click. The wheel's y of -1 becomes -120.
    Button(SDL_MOUSEBUTTONDOWN, 25, 15);
    Button(SDL_MOUSEBUTTONUP, 25, 15);
    Button(SDL_MOUSEBUTTONDOWN, 25, 15);
    Button(SDL_MOUSEBUTTONUP, 25, 15);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = Id();
    e.wheel.y = -1;
    Push(e);
    Application->ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"down@5,5", "click", "up", "dblclick", "down(double)@5,5", "up",
                                             "wheel -120"}));
}

TEST_F(WindowBackend, KeysAndTextBecomeKeyCodesAndCp1252Characters)
{
    ASSERT_NE(window, nullptr);
    // The key's code and the text event come separately: "a" gives keydown 65 from the key and
    // char 97 from the text. "ä€" gives 228 and 128, the check mark gives nothing, and Return and
    // Ctrl+C produce chars 13 and 3 with no text event. Left produces only its key code, 37.
    Key(SDL_KEYDOWN, SDLK_a);
    Text("a");
    Key(SDL_KEYUP, SDLK_a);
    Text("ä€");       // two characters cp1252 holds
    Text("\xE2\x9C\x93"); // a check mark it does not: dropped
    Key(SDL_KEYDOWN, SDLK_RETURN);
    Key(SDL_KEYDOWN, SDLK_c, KMOD_LCTRL);
    Key(SDL_KEYDOWN, SDLK_LEFT);
    Application->ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"keydown 65", "char 97", "keyup 65", "char 228", "char 128",
                                             "keydown 13", "char 13", "keydown 67 ctrl", "char 3", "keydown 37"}));
}

TEST_F(WindowBackend, ClipboardTextCrossesBothWays)
{
    // Text set on the program's clipboard reaches the desktop's clipboard as UTF-8.
    Clipboard().SetAsText(std::string("März 5 €"_cp));
    char* t = SDL_GetClipboardText();
    EXPECT_STREQ(t, "März 5 €");
    SDL_free(t);

    // The desktop's text reaches the program only when the CLIPBOARDUPDATE event is handled. The
    // check mark has no cp1252 form and becomes "?".
    SDL_SetClipboardText("Grüße \xE2\x9C\x93");
    SDL_Event e{};
    e.type = SDL_CLIPBOARDUPDATE;
    Push(e);
    Application->ProcessMessages();
    EXPECT_EQ(Clipboard().GetAsText(), "Grüße ?"_cp);

    // A bitmap on the program's clipboard stays while the desktop's text
    // does not change.
    Clipboard().SetBitmap(TBitmap(2, 2));
    // The same update event again, with the desktop's text unchanged, must leave the bitmap on the
    // program's clipboard in place.
    Push(e);
    Application->ProcessMessages();
    EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
}

TEST_F(WindowBackend, TimersTickInRealTimeAndClosingTheLastWindowEndsRun)
{
    ASSERT_NE(window, nullptr);
    int ticks = 0;
    // The TMessageWindow gets WM_TIMER every 20 ms. On the third tick it pushes a close event for
    // the only form's window, so Run has lasted at least 3 × 20 = 60 ms when it returns.
    TMessageWindow timer([&](TMessage& m) {
        if (m.Msg != WM_TIMER) return;
        if (++ticks == 3) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            e.window.windowID = Id();
            SDL_PushEvent(&e);
        }
    });
    ASSERT_TRUE(timer.SetTimer(1, 20));
    const int64_t start = ClockMs();
    Application->Run();
    EXPECT_GE(ticks, 3);
    EXPECT_GE(ClockMs() - start, 60);
    // Closing the window hides the form, and FindWindow no longer finds it.
    EXPECT_FALSE(form->GetVisible());
    EXPECT_EQ(FindWindow(), nullptr);
}

TEST_F(WindowBackend, ModalFormRunsInItsOwnWindowAndTakesTheInput)
{
    ASSERT_NE(window, nullptr);
    TForm dialog(nullptr);
    dialog.SetCaption("Question");
    dialog.SetBounds(0, 0, 120, 80);
    dialog.SetVisible(false);
    std::vector<std::string> dialogLog;
    // The button logs to its own list. Its OnClick sets mrOk, which ends ShowModal.
    auto* button = new TProbe(&dialog, dialogLog);
    button->SetBounds(10, 10, 50, 30);
    button->SetParent(&dialog);
    button->OnClick = [&](TObject*) { dialog.SetModalResult(mrOk); };
    // Once the dialog's window is open, a click goes to the main window
    // (which must not get it) and then one to the dialog's button.
    int ticks = 0;
    bool pushed = false;
    // The timer ticks inside ShowModal's loop. Each tick looks for the dialog's window, and the
    // events are pushed only once, on the first tick that finds it.
    TMessageWindow timer([&](TMessage& m) {
        if (m.Msg != WM_TIMER) return;
        // A dialog that never answers ends the test instead of hanging it.
        if (++ticks > 300) dialog.SetModalResult(mrAbort);
        // Window ids 1 to 999 are searched for the dialog's title.
        uint32_t id = 0;
        for (uint32_t i = 1; i < 1000 && !id; ++i)
            if (SDL_Window* w = SDL_GetWindowFromID(i); w && std::string(SDL_GetWindowTitle(w)) == "Question") id = i;
        if (!id || pushed) return;
        pushed = true;
        // The press at (25, 15) is aimed at the main form's probe, which must log nothing while
        // the dialog is modal. The pair at (20, 20) lands on the button at (10, 10), so it logs
        // "down@10,10".
        Button(SDL_MOUSEBUTTONDOWN, 25, 15);
        Button(SDL_MOUSEBUTTONUP, 25, 15);
        for (uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = id;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = 20;
            e.button.y = 20;
            SDL_PushEvent(&e);
        }
    });
    ASSERT_TRUE(timer.SetTimer(1, 10));
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(dialogLog, (std::vector<std::string>{"down@10,10", "click", "up"}));
    // The dialog's window closes with the next turn; closing it by the
    // window's close box cancels.
    Application->ProcessMessages();
    // A second modal run: each tick pushes a close event for every window titled "Question", and a
    // close from the window's close box makes ShowModal return mrCancel.
    int closerTicks = 0;
    TMessageWindow closer([&](TMessage& m) {
        if (m.Msg != WM_TIMER) return;
        if (++closerTicks > 300) dialog.SetModalResult(mrAbort);
        for (uint32_t i = 1; i < 1000; ++i)
            if (SDL_Window* w = SDL_GetWindowFromID(i); w && std::string(SDL_GetWindowTitle(w)) == "Question") {
                SDL_Event e{};
                e.type = SDL_WINDOWEVENT;
                e.window.event = SDL_WINDOWEVENT_CLOSE;
                e.window.windowID = i;
                SDL_PushEvent(&e);
            }
    });
    ASSERT_TRUE(closer.SetTimer(1, 10));
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    // Closing the dialog's window leaves the main form shown.
    EXPECT_TRUE(form->GetVisible());
}

TEST_F(WindowBackend, PopupMenuOpensBoxesAndClicksTheChosenItemAfterClosing)
{
    ASSERT_NE(window, nullptr);
    TPopupMenu menu(nullptr);
    std::vector<std::string> clicks;
    // Each item is created with the menu as owner. Its OnClick captures the caption pointer by
    // value; the captions are string literals, so the pointer stays valid.
    auto add = [&](TMenuItem& parent, const char* caption) {
        auto* it = new TMenuItem(&menu);
        it->SetCaption(caption);
        it->OnClick = [&clicks, caption](TObject*) { clicks.push_back(caption); };
        parent.Add(it);
        return it;
    };
    add(menu.Items(), "Open");
    TMenuItem* more = add(menu.Items(), "More");
    TMenuItem* deep = add(*more, "Deep");
    add(menu.Items(), "Close");
    // The boxes are the only windows without a title. Moving onto "More"
    // opens its sub-menu; releasing on "Deep" there chooses it.
    auto boxes = [] {
        std::vector<uint32_t> ids;
        for (uint32_t i = 1; i < 1000; ++i)
            if (SDL_Window* w = SDL_GetWindowFromID(i); w && std::string(SDL_GetWindowTitle(w)).empty())
                ids.push_back(i);
        return ids;
    };
    // Walks y down from 0 at x = 10 until MenuBoxItemAt reports the item, then returns two pixels
    // lower, so the point lies inside the row and not on its top edge; -1 if no row matches within
    // 200 pixels.
    auto rowY = [](TMenuItem& parent, TMenuItem* item) {
        for (int y = 0; y < 200; ++y)
            if (MenuBoxItemAt(parent, 10, y) == item) return y + 2;
        return -1;
    };
    int step = 0, ticks = 0;
    bool closedBeforeClick = false;
    // This handler replaces the one add gave Deep. It records whether every box had already closed
    // by the time the click ran.
    deep->OnClick = [&](TObject*) {
        closedBeforeClick = boxes().empty();
        clicks.push_back("Deep");
    };
    // Drives the menu in steps: with one box open, move onto "More" to open its sub-menu; with two
    // open, release on "Deep" in the second box. Ticks beyond 300 do nothing, and tick 300 itself
    // sends Escape.
    TMessageWindow timer([&](TMessage& m) {
        if (m.Msg != WM_TIMER || ++ticks > 300) return;
        const auto ids = boxes();
        SDL_Event e{};
        if (step == 0 && ids.size() == 1) {
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = ids[0];
            e.motion.x = 10;
            e.motion.y = rowY(menu.Items(), more);
            SDL_PushEvent(&e);
            step = 1;
        } else if (step == 1 && ids.size() == 2) {
            e.type = SDL_MOUSEBUTTONUP;
            e.button.windowID = ids[1];
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = 10;
            e.button.y = rowY(*more, deep);
            SDL_PushEvent(&e);
            step = 2;
        } else if (ticks == 300) {
            // Nothing happened as expected: close the menu so the test ends.
            e.type = SDL_KEYDOWN;
            e.key.windowID = Id();
            e.key.keysym.sym = SDLK_ESCAPE;
            SDL_PushEvent(&e);
        }
    });
    ASSERT_TRUE(timer.SetTimer(1, 10));
    // Popup runs its own loop until the menu closes, so the timer acts from inside it.
    menu.Popup(40, 30);
    EXPECT_EQ(clicks, std::vector<std::string>{"Deep"});
    EXPECT_TRUE(closedBeforeClick);
    EXPECT_TRUE(boxes().empty());

    // A press outside closes the menu without a choice, and the press does
    // not reach the form.
    timer.KillTimer(1);
    // While any box is open, each tick presses at (25, 15) on the main form, over the probe.
    TMessageWindow outside([&](TMessage& m) {
        if (m.Msg != WM_TIMER || boxes().empty()) return;
        Button(SDL_MOUSEBUTTONDOWN, 25, 15);
    });
    ASSERT_TRUE(outside.SetTimer(1, 10));
    menu.Popup(40, 30);
    EXPECT_EQ(clicks.size(), 1u);
    // The press that closed the menu did not reach the probe.
    EXPECT_TRUE(log.empty());
}

// The window of a form by its title, or nullptr.
SDL_Window* WindowTitled(const std::string& title)
{
    // Returns the first of window ids 1 to 999 whose title matches, or nullptr.
    for (uint32_t id = 1; id < 1000; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id); w && SDL_GetWindowTitle(w) == title) return w;
    return nullptr;
}

TEST_F(WindowBackend, PresentedFrameIsWhatWasCopiedToTheWindow)
{
    ASSERT_NE(window, nullptr);
    TBitmap frame;
    // PresentedFrame fails for a form without a window, as the next test shows for a form that is
    // not shown.
    ASSERT_TRUE(test::PresentedFrame(*form, frame));
    EXPECT_EQ(frame.GetWidth(), 200);
    EXPECT_EQ(frame.GetHeight(), 100);
    // Probes: the form's colour, the control, the frame's edges; the same
    // as the window's own pixels.
    for (auto [x, y, colour] : std::vector<std::tuple<int, int, TColor>>{
             {5, 5, 0x00336699}, {20, 10, 0x00102030}, {79, 49, 0x00102030}, {80, 50, 0x00336699}, {199, 99, 0x00336699}}) {
        // (79, 49) is the probe's last pixel and (80, 50) the first past it. The presented frame
        // and the window's surface agree at each point.
        EXPECT_EQ(test::PresentedPixel(*form, x, y), colour) << x << "," << y;
        EXPECT_EQ(WindowPixel(x, y), static_cast<uint32_t>(colour)) << x << "," << y;
    }
    // Points outside the frame give clNone rather than a colour.
    EXPECT_EQ(test::PresentedPixel(*form, 200, 0), clNone);
    EXPECT_EQ(test::PresentedPixel(*form, -1, 0), clNone);
    // Drawn but not yet presented: the frame still holds the old pixels.
    probe->SetColor(0x0000FF00);
    Application->ProcessMessages();
    EXPECT_EQ(test::PresentedPixel(*form, 30, 20), 0x0000FF00);
    probe->Canvas().Brush().SetColor(0x000000FF);
    probe->Canvas().FillRect({0, 0, 1, 1});
    // The canvas drawing is not presented until the next turn of the loop, so the frame still
    // holds the probe's previous colour.
    EXPECT_EQ(test::PresentedPixel(*form, 20, 10), 0x0000FF00);
    Application->ProcessMessages();
    EXPECT_EQ(test::PresentedPixel(*form, 20, 10), 0x000000FF);
}

TEST_F(WindowBackend, FormsGetAWindowWhenShownAndLoseItWhenHidden)
{
    ASSERT_NE(window, nullptr);
    TForm second(nullptr);
    second.SetCaption("Second");
    second.SetBounds(10, 10, 50, 40);
    Application->ProcessMessages();
    // Created, not shown: no window, no frame, but it paints headless.
    EXPECT_EQ(WindowTitled("Second"), nullptr);
    TBitmap frame;
    EXPECT_FALSE(test::PresentedFrame(second, frame));
    // A new form counts as visible but not shown, so it gets no window until Show.
    EXPECT_TRUE(second.GetVisible());
    EXPECT_FALSE(second.GetShown());
    second.Show();
    Application->ProcessMessages();
    EXPECT_NE(WindowTitled("Second"), nullptr);
    EXPECT_TRUE(test::PresentedFrame(second, frame));
    EXPECT_EQ(frame.GetWidth(), 50);
    // Hiding removes the window and the presented frame; setting Visible to true brings both back.
    second.Hide();
    Application->ProcessMessages();
    EXPECT_EQ(WindowTitled("Second"), nullptr);
    EXPECT_FALSE(test::PresentedFrame(second, frame));
    // Visible set again shows it again.
    second.SetVisible(true);
    Application->ProcessMessages();
    EXPECT_NE(WindowTitled("Second"), nullptr);
}

TEST_F(WindowBackend, MovingAWindowRepaintsNothing)
{
    ASSERT_NE(window, nullptr);
    // Paint counts are taken first, so later checks see whether a move caused any painting.
    const int formPaints = form->GetPaintCount(), probePaints = probe->GetPaintCount();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MOVED;
    e.window.windowID = Id();
    e.window.data1 = 70;
    e.window.data2 = 80;
    Push(e);
    Application->ProcessMessages();
    // The MOVED event's data1 and data2 become the form's Left and Top without marking anything
    // dirty.
    EXPECT_EQ(form->GetLeft(), 70);
    EXPECT_EQ(form->GetTop(), 80);
    EXPECT_TRUE(form->DirtyRects().empty());
    EXPECT_EQ(form->GetPaintCount(), formPaints);
    EXPECT_EQ(probe->GetPaintCount(), probePaints);
    // Moved by the program, the window follows, and nothing repaints either.
    form->SetBounds(90, 95, 200, 100);
    EXPECT_TRUE(form->DirtyRects().empty());
    Application->ProcessMessages();
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, 90);
    EXPECT_EQ(y, 95);
    EXPECT_EQ(form->GetPaintCount(), formPaints);
    // A new size does repaint.
    form->SetBounds(90, 95, 210, 100);
    Application->ProcessMessages();
    EXPECT_GT(form->GetPaintCount(), formPaints);
}

TEST_F(WindowBackend, ScreenIsTheDisplaysSizeWhileWindowsShow)
{
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    // While the backend runs, the screen's size is the display mode's size.
    EXPECT_EQ(Screen->GetWidth(), mode.w);
    EXPECT_EQ(Screen->GetHeight(), mode.h);
    StopWindowBackend();
    // After stopping, the screen reports the headless constants.
    EXPECT_EQ(Screen->GetWidth(), TScreen::kHeadlessWidth);
    EXPECT_EQ(Screen->GetHeight(), TScreen::kHeadlessHeight);
}

TEST_F(WindowBackend, StartingLeavesTheVirtualClock)
{
    // Pictures drawn headless may have moved the program to the virtual
    // clock; the windows' timers (carets, hints) run on the desktop's.
    StopWindowBackend();
    // Advancing by zero is enough to switch the program to the virtual clock, as the next
    // assertion checks.
    test::Advance(0);
    ASSERT_TRUE(detail::VirtualClockActive());
    ASSERT_TRUE(StartWindowBackend({"dummy"}));
    EXPECT_FALSE(detail::VirtualClockActive());
    const int64_t start = ClockMs();
    // A real 30 ms delay must show on ClockMs, which is only true if the clock is the desktop's
    // again.
    SDL_Delay(30);
    EXPECT_GE(ClockMs() - start, 30);
}

TEST_F(WindowBackend, APressThatOpensAModalFormReleasesTheCapture)
{
    ASSERT_NE(window, nullptr);
    auto* opener = new TCustomControl(form);
    opener->SetBounds(100, 10, 60, 40);
    opener->SetParent(form);
    TForm dialog(nullptr);
    dialog.SetCaption("Modal");
    dialog.SetBounds(0, 0, 80, 60);
    dialog.Hide();
    std::vector<std::string> events;
    // The handler opens the dialog from inside the press. A timer local to the handler sets mrOk
    // on its first tick, and ShowModal's result, 1 here, is logged.
    opener->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        events.push_back("down");
        TMessageWindow closer([&](TMessage& m) {
            if (m.Msg == WM_TIMER) dialog.SetModalResult(mrOk);
        });
        closer.SetTimer(1, 10);
        events.push_back("modal " + std::to_string(dialog.ShowModal()));
    };
    opener->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
    opener->OnClick = [&](TObject*) { events.push_back("click"); };
    opener->OnMouseMove = [&](TObject*, TShiftState s, int, int) {
        events.push_back(s.Contains(ssLeft) ? "drag" : "move");
    };
    Button(SDL_MOUSEBUTTONDOWN, 110, 20);
    Application->ProcessMessages();
    // Only the press and the modal result are logged: the opener gets no click or up from this
    // press.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "modal 1"}));
    // The release (it happened over the modal window) and later moves do
    // not reach the opener as a held button.
    Button(SDL_MOUSEBUTTONUP, 110, 20);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = Id();
    e.motion.x = 112;
    e.motion.y = 21;
    Push(e);
    Application->ProcessMessages();
    // The later move is logged without ssLeft, so the opener no longer sees the button as held.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "modal 1", "move"}));
    // The next click is an ordinary one (away from the first press, so that
    // it does not make a double click with it).
    opener->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("down"); };
    events.clear();
    Button(SDL_MOUSEBUTTONDOWN, 140, 40);
    Button(SDL_MOUSEBUTTONUP, 140, 40);
    Application->ProcessMessages();
    EXPECT_EQ(events, (std::vector<std::string>{"down", "click", "up"}));
}

TEST_F(WindowBackend, HintShowsInASmallWindowOfItsOwn)
{
    ASSERT_NE(window, nullptr);
    probe->SetHint("Probe hint");
    probe->SetShowHint(true);
    // With a 20 ms pause, the loop below, which runs up to 200 turns of 10 ms, gives the hint time
    // to appear.
    Application->SetHintPause(20);
    const int formPaints = form->GetPaintCount(), probePaints = probe->GetPaintCount();
    TBitmap before;
    ASSERT_TRUE(test::PresentedFrame(*form, before));
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = Id();
    e.motion.x = 30;
    e.motion.y = 20;
    Push(e);
    THintWindow* hint = nullptr;
    for (int i = 0; i < 200 && !hint; ++i) {
        Application->RunFor(10);
        hint = Application->GetActiveHint();
    }
    ASSERT_NE(hint, nullptr);
    Application->ProcessMessages();
    TBitmap frame;
    ASSERT_TRUE(test::PresentedFrame(*hint, frame));
    EXPECT_EQ(frame.GetWidth(), hint->GetWidth());
    EXPECT_LT(frame.GetWidth(), 200);
    // Pixel (0, 0) is the hint's black border and (1, 1) its clInfoBk background.
    EXPECT_EQ(test::PresentedPixel(*hint, 0, 0), ColorToRGB(clBlack));
    EXPECT_EQ(test::PresentedPixel(*hint, 1, 1), ColorToRGB(clInfoBk));
    // The hint's window is titled with the hint's text; its position matches the hint's Left and
    // Top, and it has no border.
    SDL_Window* hw = WindowTitled("Probe hint");
    ASSERT_NE(hw, nullptr);
    int x = 0, y = 0;
    SDL_GetWindowPosition(hw, &x, &y);
    EXPECT_EQ(x, hint->GetLeft());
    EXPECT_EQ(y, hint->GetTop());
    EXPECT_NE(SDL_GetWindowFlags(hw) & SDL_WINDOW_BORDERLESS, 0u);
    // The form under it painted nothing and presents what it did before.
    EXPECT_EQ(form->GetPaintCount(), formPaints);
    EXPECT_EQ(probe->GetPaintCount(), probePaints);
    TBitmap after;
    ASSERT_TRUE(test::PresentedFrame(*form, after));
    // Every seventh pixel in each direction is compared, and each must match what the form
    // presented before the hint.
    for (int py = 0; py < 100; py += 7)
        for (int px = 0; px < 200; px += 7) ASSERT_EQ(after.ScanLine(py)[px], before.ScanLine(py)[px]);
    // A key hides it and its window closes.
    Key(SDL_KEYDOWN, SDLK_a);
    Application->ProcessMessages();
    EXPECT_EQ(Application->GetActiveHint(), nullptr);
    // Once hidden, the hint has no window left and so no presented frame.
    EXPECT_FALSE(test::PresentedFrame(*hint, frame));
    EXPECT_EQ(form->GetPaintCount(), formPaints);
    // The hint pause goes back to 500 so later tests are not run with the short pause.
    Application->SetHintPause(500);
}

TEST_F(WindowBackend, PopupMenuTakesTheKeyboard)
{
    ASSERT_NE(window, nullptr);
    TPopupMenu menu(nullptr);
    std::vector<std::string> clicks;
    auto add = [&](TMenuItem& parent, const char* caption) {
        auto* it = new TMenuItem(&menu);
        it->SetCaption(caption);
        it->OnClick = [&clicks, caption](TObject*) { clicks.push_back(caption); };
        parent.Add(it);
        return it;
    };
    // The "&" marks each caption's accelerator letter, which the text cases type.
    add(menu.Items(), "&Open");
    TMenuItem* more = add(menu.Items(), "&More");
    add(*more, "&First");
    add(*more, "&Second");
    add(menu.Items(), "&Close");
    auto boxes = [] {
        int n = 0;
        for (uint32_t i = 1; i < 1000; ++i)
            if (SDL_Window* w = SDL_GetWindowFromID(i); w && std::string(SDL_GetWindowTitle(w)).empty()) ++n;
        return n;
    };
    struct Case {
        std::vector<SDL_Keycode> keys;
        const char* text; // typed after the keys
        std::vector<int> boxCounts; // boxes open after each key
        std::string clicked;
    };
    // First case: Down to "Open", Down to "More", Right opens the sub-menu (two boxes), Down moves
    // to "Second", Return chooses it and closes everything. Second case: Left closes the sub-menu,
    // back to one box, and Down then Return chooses "Close". Typing "m" only opens a sub-menu,
    // while "c" chooses "Close".
    const std::vector<Case> cases = {
        {{SDLK_DOWN, SDLK_DOWN, SDLK_RIGHT, SDLK_DOWN, SDLK_RETURN}, nullptr, {1, 1, 2, 2, 0}, "&Second"},
        {{SDLK_DOWN, SDLK_DOWN, SDLK_RIGHT, SDLK_LEFT, SDLK_DOWN, SDLK_RETURN}, nullptr, {1, 1, 2, 1, 1, 0}, "&Close"},
        {{SDLK_DOWN, SDLK_ESCAPE}, nullptr, {1, 0}, ""},
        {{}, "m", {}, ""},
        {{}, "c", {}, "&Close"},
    };
    for (const Case& c : cases) {
        clicks.clear();
        std::vector<int> counts;
        size_t step = 0;
        int ticks = 0;
        bool typed = false;
        // Each tick first records the box count for the key sent on the tick before, then sends
        // the next key, or the text once the keys are done.
        TMessageWindow driver([&](TMessage& m) {
            if (m.Msg != WM_TIMER) return;
            // Two Escapes close a sub-menu and then the root box.
            if (++ticks > 300) { // a stuck menu ends the test
                Key(SDL_KEYDOWN, SDLK_ESCAPE);
                Key(SDL_KEYDOWN, SDLK_ESCAPE);
                return;
            }
            // A count is missing only for the key sent last, so each key's count is taken one tick
            // after the key, once the menu has handled it.
            if (step > 0 && counts.size() < step) counts.push_back(boxes());
            if (step < c.keys.size()) {
                Key(SDL_KEYDOWN, c.keys[step++]);
            } else if (c.text && !typed) {
                typed = true;
                Text(c.text);
            } else if (c.text && typed && boxes() > 0) {
                // An accelerator that opened a sub-menu: close it all.
                Key(SDL_KEYDOWN, SDLK_ESCAPE);
                Key(SDL_KEYDOWN, SDLK_ESCAPE);
            }
        });
        ASSERT_TRUE(driver.SetTimer(1, 10));
        menu.Popup(40, 30);
        if (!c.keys.empty()) {
            while (counts.size() < c.keys.size()) counts.push_back(boxes());
            EXPECT_EQ(counts, c.boxCounts);
        }
        EXPECT_EQ(clicks, c.clicked.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.clicked});
        // Each case must leave no box open before the next one starts.
        EXPECT_EQ(boxes(), 0);
    }
    // None of the keys reached the form's control.
    EXPECT_TRUE(log.empty());
}

} // namespace
