// Hints on the virtual clock: a hint shows after the pause below the mouse,
// goes on a move to another control, a press, a key or the wheel, follows
// the ShowHint chain of the parents, and its showing and hiding paint only
// the hint's own window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/TestHooks.h"

using namespace vcl;

namespace {

struct Hints : ::testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TCustomControl* a = nullptr;      // "Alpha|a longer text"
    TCustomControl* b = nullptr;      // "Beta"
    TCustomControl* panel = nullptr;  // "Panel", holds c and d
    TCustomControl* c = nullptr;      // no text of its own
    TCustomControl* d = nullptr;      // ShowHint off
    TCustomControl* none = nullptr;   // no hint anywhere up its chain

    TCustomControl* Make(TWinControl* parent, int x, int y, const std::string& hint)
    {
        auto* ctl = new TCustomControl(form.get());
        ctl->SetBounds(x, y, 60, 30);
        ctl->SetHint(hint);
        ctl->SetParent(parent);
        return ctl;
    }
    void SetUp() override
    {
        SetForceFixedFont(true);
        SetForceMonochromeText(true);
        test::Advance(0);
        form->SetBounds(100, 50, 400, 300);
        a = Make(form.get(), 10, 10, "Alpha|a longer text");
        a->SetShowHint(true);
        b = Make(form.get(), 100, 10, "Beta");
        b->SetShowHint(true);
        panel = Make(form.get(), 10, 100, "Panel");
        panel->SetBounds(10, 100, 300, 100);
        panel->SetShowHint(true);
        c = Make(panel, 10, 10, "");
        d = Make(panel, 100, 10, "Delta");
        d->SetShowHint(false);
        none = Make(form.get(), 200, 10, "");
        none->SetShowHint(true);
        Application->ProcessMessages();
    }
    void TearDown() override
    {
        Application->CancelHint();
        Application->SetShowHint(true);
        form.reset();
        SetForceFixedFont(false);
        SetForceMonochromeText(false);
    }
    std::string Shown() const
    {
        THintWindow* h = Application->GetActiveHint();
        return h ? h->GetCaption() : std::string("(none)");
    }
};

TEST_F(Hints, ShowAfterThePauseBelowTheMouseForTheHidePause)
{
    test::MouseMove(*a, 5, 6);
    test::Advance(499);
    EXPECT_EQ(Shown(), "(none)");
    test::MouseMove(*a, 7, 8); // moving on the same control does not restart the pause
    test::Advance(1);
    EXPECT_EQ(Shown(), "Alpha");
    THintWindow* h = Application->GetActiveHint();
    ASSERT_NE(h, nullptr);
    // Below the last mouse position, in screen coordinates, sized to the text.
    EXPECT_EQ(h->GetLeft(), 100 + 10 + 7);
    EXPECT_EQ(h->GetTop(), 50 + 10 + 8 + 20);
    const TRect want = h->CalcHintRect("Alpha");
    EXPECT_EQ(h->GetWidth(), want.Width());
    EXPECT_EQ(h->GetHeight(), want.Height());
    EXPECT_EQ(h->GetBorderStyle(), bsNone);
    test::Advance(2499);
    EXPECT_EQ(Shown(), "Alpha");
    test::Advance(1);
    EXPECT_EQ(Shown(), "(none)");
    // It does not come back while the mouse stays on the control.
    test::MouseMove(*a, 9, 9);
    test::Advance(5000);
    EXPECT_EQ(Shown(), "(none)");
}

TEST_F(Hints, MoveToAnotherControlPressKeyOrWheelHideIt)
{
    const std::vector<std::pair<std::string, std::function<void(Hints&)>>> enders = {
        {"move to a control without a hint", [](Hints& t) { test::MouseMove(*t.none, 1, 1); }},
        {"move to the form", [](Hints& t) { test::MouseMove(*t.form, 390, 290); }},
        {"press", [](Hints& t) { test::MouseDown(*t.a, 5, 5); }},
        {"key", [](Hints& t) { test::KeyDown(*t.a, VK_SPACE); }},
        {"wheel", [](Hints& t) { test::Wheel(*t.a, -WHEEL_DELTA); }},
    };
    for (const auto& [name, end] : enders) {
        SCOPED_TRACE(name);
        test::MouseMove(*b, 1, 1); // elsewhere first
        Application->CancelHint();
        test::MouseMove(*a, 5, 5);
        test::Advance(500);
        ASSERT_EQ(Shown(), "Alpha");
        end(*this);
        EXPECT_EQ(Shown(), "(none)");
        test::Advance(3000);
        EXPECT_EQ(Shown(), "(none)");
        test::MouseUp(*a, 5, 5);
    }
    // An end before the pause runs out keeps the hint from showing at all.
    test::MouseMove(*b, 1, 1);
    test::Advance(100);
    test::KeyDown(*b, 'X');
    test::Advance(1000);
    EXPECT_EQ(Shown(), "(none)");
}

TEST_F(Hints, NextControlShowsAfterTheShortPause)
{
    test::MouseMove(*a, 5, 5);
    test::Advance(500);
    ASSERT_EQ(Shown(), "Alpha");
    test::MouseMove(*b, 5, 5);
    EXPECT_EQ(Shown(), "(none)");
    test::Advance(49);
    EXPECT_EQ(Shown(), "(none)");
    test::Advance(1);
    EXPECT_EQ(Shown(), "Beta");
    // After a hint went away on its own the full pause applies again.
    test::Advance(2500);
    test::MouseMove(*a, 5, 5);
    test::Advance(499);
    EXPECT_EQ(Shown(), "(none)");
    test::Advance(1);
    EXPECT_EQ(Shown(), "Alpha");
}

TEST_F(Hints, ShowHintFollowsTheParentsAndTheTextTheNearestOne)
{
    struct Case {
        const char* name;
        TCustomControl* Hints::*control;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"own ShowHint, parent's text", &Hints::c, "Panel"},
        {"ShowHint off", &Hints::d, "(none)"},
        {"the panel itself", &Hints::panel, "Panel"},
        {"no text up the chain", &Hints::none, "(none)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::MouseMove(*form, 395, 295);
        test::MouseMove(*(this->*k.control), 2, 2);
        test::Advance(500);
        EXPECT_EQ(Shown(), k.shown);
        Application->CancelHint();
    }
    EXPECT_TRUE(c->GetParentShowHint());
    EXPECT_TRUE(c->GetShowHint());
    panel->SetShowHint(false); // c follows
    EXPECT_FALSE(c->GetShowHint());
    c->SetShowHint(true);
    EXPECT_FALSE(c->GetParentShowHint());
    panel->SetShowHint(false);
    EXPECT_TRUE(c->GetShowHint());
    c->SetParentShowHint(true);
    EXPECT_FALSE(c->GetShowHint());
    // Hints switched off for the application.
    Application->SetShowHint(false);
    test::MouseMove(*form, 395, 295);
    test::MouseMove(*a, 2, 2);
    test::Advance(1000);
    EXPECT_EQ(Shown(), "(none)");
}

TEST_F(Hints, TheHintKeepsOnTheScreen)
{
    // Near the bottom-right corner: moved left, and placed above the mouse
    // (not under the pointer).
    form->SetBounds(Screen->GetWidth() - 50, Screen->GetHeight() - 45, 400, 300);
    test::MouseMove(*a, 20, 20);
    test::Advance(500);
    THintWindow* h = Application->GetActiveHint();
    ASSERT_NE(h, nullptr);
    const int mouseY = Screen->GetHeight() - 45 + 10 + 20;
    EXPECT_EQ(h->GetLeft() + h->GetWidth(), Screen->GetWidth());
    EXPECT_EQ(h->GetTop() + h->GetHeight(), mouseY - 2);
}

TEST_F(Hints, AControlDestroyedBeforeThePauseShowsNothing)
{
    test::MouseMove(*b, 5, 5);
    delete b;
    b = nullptr;
    test::Advance(1000);
    EXPECT_EQ(Shown(), "(none)");
}

TEST_F(Hints, ShowingAndHidingPaintOnlyTheHintWindow)
{
    test::MouseMove(*a, 5, 5);
    Application->ProcessMessages();
    const int formPaints = form->GetPaintCount(), aPaints = a->GetPaintCount();
    test::TDrawRecorder rec;
    test::Advance(500);
    THintWindow* h = Application->GetActiveHint();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetPaintCount() > 0, true);
    EXPECT_EQ(form->GetPaintCount(), formPaints);
    EXPECT_EQ(a->GetPaintCount(), aPaints);
    // Everything drawn went to the hint window's buffer: a frame, the text
    // in the hint colours at the margin, without escapement.
    ASSERT_FALSE(rec.Records().empty());
    for (const test::TDrawRecord& r : rec.Records()) EXPECT_EQ(r.Canvas, &h->Canvas());
    const auto texts = rec.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Text, "Alpha");
    EXPECT_EQ(texts[0].Pos, (TPoint{4, 3}));
    EXPECT_EQ(texts[0].FontColor, clInfoText);
    EXPECT_EQ(texts[0].BrushStyle, bsClear);
    EXPECT_EQ(texts[0].Escapement, 0);
    const TSurface& px = h->BackBuffer().Surface();
    EXPECT_EQ(px.Row(0)[0] & 0xFFFFFFu, ColorToRGB(clBlack));
    EXPECT_EQ(px.Row(px.Height - 1)[px.Width - 1] & 0xFFFFFFu, ColorToRGB(clBlack));
    EXPECT_EQ(px.Row(1)[1] & 0xFFFFFFu, ColorToRGB(clInfoBk));
    // Hiding paints nothing at all.
    rec.Clear();
    const int hintPaints = h->GetPaintCount();
    test::MouseDown(*a, 5, 5);
    test::MouseUp(*a, 5, 5);
    Application->ProcessMessages();
    EXPECT_EQ(Shown(), "(none)");
    EXPECT_EQ(form->GetPaintCount(), formPaints);
    EXPECT_EQ(a->GetPaintCount(), aPaints);
    EXPECT_EQ(h->GetPaintCount(), hintPaints);
    EXPECT_TRUE(rec.Records().empty());
}

} // namespace
