// Forms as windows, headless: shown or not, moved without a repaint, the
// capture released by a modal form opened from a press, the screen's size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/TestHooks.h"

using namespace vcl;

namespace {

TEST(FormsWindow, CreatedFormsPaintButAreShownOnlyWhenAskedTo)
{
    TForm f(nullptr);
    // Headless a new form paints and takes input at once...
    EXPECT_TRUE(f.GetVisible());
    EXPECT_TRUE(f.Showing());
    // ...but a window backend would give it no window yet.
    EXPECT_FALSE(f.GetShown());
    f.SetVisible(true); // set already: still shows it
    EXPECT_TRUE(f.GetShown());
    f.Hide();
    EXPECT_FALSE(f.GetShown());
    EXPECT_FALSE(f.GetVisible());
    f.Show();
    EXPECT_TRUE(f.GetShown());
    EXPECT_TRUE(f.GetVisible());
}

TEST(FormsWindow, MovingAFormRepaintsNothing)
{
    TForm f(nullptr);
    auto* c = new TCustomControl(&f);
    c->SetBounds(5, 5, 20, 20);
    c->SetParent(&f);
    f.PaintPending();
    (void)f.TakeDrawnAreas();
    const int formPaints = f.GetPaintCount(), controlPaints = c->GetPaintCount();
    f.SetBounds(300, 200, f.GetWidth(), f.GetHeight());
    f.SetLeft(-40);
    EXPECT_EQ(f.GetLeft(), -40);
    EXPECT_EQ(f.GetTop(), 200);
    EXPECT_TRUE(f.DirtyRects().empty());
    Application->ProcessMessages();
    EXPECT_EQ(f.GetPaintCount(), formPaints);
    EXPECT_EQ(c->GetPaintCount(), controlPaints);
    EXPECT_TRUE(f.TakeDrawnAreas().empty());
    // Screen positions follow the move.
    EXPECT_EQ(c->ClientToScreen({0, 0}), (TPoint{-35, 205}));
    // A new size repaints.
    f.SetWidth(f.GetWidth() + 1);
    EXPECT_FALSE(f.DirtyRects().empty());
}

struct ModalFromPress : ::testing::Test {
    TForm main{nullptr};
    TCustomControl* opener = new TCustomControl(&main);
    TForm dialog{nullptr};
    std::vector<std::string> log;

    void SetUp() override
    {
        opener->SetBounds(10, 10, 50, 30);
        opener->SetParent(&main);
        dialog.Hide();
        // The left button opens the dialog.
        opener->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int, int) {
            log.push_back("down");
            if (b == mbLeft) log.push_back("modal " + std::to_string(dialog.ShowModal()));
        };
        opener->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("up"); };
        opener->OnClick = [this](TObject*) { log.push_back("click"); };
        opener->OnMouseMove = [this](TObject*, TShiftState s, int, int) {
            log.push_back(s.Contains(ssLeft) ? "drag" : "move");
        };
        test::SetModalHandler([](TForm&) { return mrOk; });
    }
    void TearDown() override { test::SetModalHandler(nullptr); }
};

TEST_F(ModalFromPress, TheReleaseAndLaterMovesAreNotTheOpenersAnyMore)
{
    test::MouseDown(*opener, 5, 5);
    test::MouseUp(*opener, 5, 5);
    test::MouseMove(*opener, 6, 6);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "modal 1", "move"}));
    // The next click is an ordinary one (time enough for no double click).
    opener->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("down"); };
    log.clear();
    test::Advance(kDoubleClickTime + 1);
    test::Click(*opener, 5, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "click", "up"}));
}

TEST_F(ModalFromPress, AnotherButtonsReleaseStillCounts)
{
    test::MouseDown(*opener, 5, 5);
    // A right button pressed and released after the modal form closed is
    // the opener's as ever; the left button's release is not.
    test::MouseDown(*opener, 5, 5, mbRight);
    test::MouseUp(*opener, 5, 5, mbRight);
    test::MouseUp(*opener, 5, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "modal 1", "down", "up"}));
}

TEST(FormsWindow, HeadlessScreenHasTheFixedSize)
{
    EXPECT_EQ(Screen->GetWidth(), 1920);
    EXPECT_EQ(Screen->GetHeight(), 1080);
}

} // namespace
