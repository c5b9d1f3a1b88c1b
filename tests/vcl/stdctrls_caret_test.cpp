// The blinking caret of the text fields on the virtual clock, and scroll-bar
// arrows and track that repeat while the button is held.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHooks.h"

using namespace vcl;

namespace {

// Fixture with a 320 by 240 form and a second edit, other, which tests focus when the field under
// test must lose focus. Fixed font and monochrome text are global switches. They are turned on for
// the pixel checks and turned off again in TearDown.
struct CaretFixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    TEdit* other = nullptr;
    void SetUp() override
    {
        SetForceFixedFont(true);
        SetForceMonochromeText(true);
        test::Advance(0);
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 320, 240);
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(200, 200, 100, 22);
    }
    void TearDown() override
    {
        form.reset();
        SetForceFixedFont(false);
        SetForceMonochromeText(false);
    }
    // Reads one pixel of the form's back buffer, where the child controls are painted.
    TColor Pixel(int x, int y) { return form->BackBuffer().ScanLine(y)[x]; }
    // A rectangle of a control in form coordinates.
    TRect OnForm(TControl& c, const TRect& r)
    {
        // Both client origins are converted to screen coordinates, and their difference shifts r.
        // For a control whose client origin is 10 pixels right of and below the form's, a rect
        // (2,3,4,5) becomes (12,13,14,15).
        const TPoint o = c.ClientToScreen({0, 0}), f = form->ClientToScreen({0, 0});
        const int dx = o.X - f.X, dy = o.Y - f.Y;
        return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
    }
};

// One field of each kind that shows a caret: its control and how to read its
// caret.
struct Field {
    // make creates a control owned by and parented to the form, and returns the control that shows
    // the caret. caret gives the caret rectangle in that control's coordinates, and shown tells
    // whether the caret is visible right now.
    const char* name;
    std::function<TWinControl*(TForm&)> make;
    std::function<TRect(TWinControl&)> caret;
    std::function<bool(TWinControl&)> shown;
};

// These two serve every field whose control is a TCustomEdit; the combo box has its own pair.
TRect EditCaret(TWinControl& c) { return dynamic_cast<TCustomEdit&>(c).CaretRect(); }
bool EditShown(TWinControl& c) { return dynamic_cast<TCustomEdit&>(c).CaretShown(); }

std::vector<Field> Fields()
{
    return {
        {"edit",
         [](TForm& f) -> TWinControl* {
             auto* e = new TEdit(&f);
             e->SetParent(&f);
             e->SetBounds(10, 10, 120, 22);
             e->SetText("caret");
             return e;
         },
         EditCaret, EditShown},
        {"memo",
         [](TForm& f) -> TWinControl* {
             auto* m = new TMemo(&f);
             m->SetParent(&f);
             m->SetBounds(10, 10, 150, 80);
             m->SetScrollBars(ssVertical);
             m->SetText("one\r\ntwo");
             return m;
         },
         EditCaret, EditShown},
        {"grid editor",
         [](TForm& f) -> TWinControl* {
             // Pressing F2 on a focused grid with goEditing opens its in-place editor, which is
             // what gets returned. The editor's parent is the grid, not the form.
             auto* g = new TStringGrid(&f);
             g->SetParent(&f);
             g->SetBounds(10, 10, 200, 120);
             g->SetOptions({goEditing});
             g->SetCells(1, 1, "abc");
             test::SetFocus(*g);
             test::KeyDown(*g, VK_F2);
             return g->InplaceEditor();
         },
         EditCaret, EditShown},
        {"combo box",
         [](TForm& f) -> TWinControl* {
             auto* c = new TComboBox(&f);
             c->SetParent(&f);
             c->SetBounds(10, 10, 120, 22);
             c->SetText("caret");
             return c;
         },
         [](TWinControl& c) { return dynamic_cast<TComboBox&>(c).CaretRect(); },
         [](TWinControl& c) { return dynamic_cast<TComboBox&>(c).CaretShown(); }},
    };
}

TEST_F(CaretFixture, BlinksWhileFocusedAndShowsAgainOnEveryMove)
{
    // Every field runs the same timeline on one form. Its control is deleted at the end, so the
    // next field starts with only other beside it.
    for (const Field& fd : Fields()) {
        SCOPED_TRACE(fd.name);
        TWinControl* c = fd.make(*form);
        test::SetFocus(*c);
        // End moves the caret, and Advance(0) lets the paint happen before pixels are read.
        test::KeyDown(*c, VK_END);
        test::Advance(0);
        const TRect caretOnForm = OnForm(*c, fd.caret(*c));
        ASSERT_FALSE(caretOnForm.IsEmpty());
        // The caret's left column is sampled at its vertical middle. Ink there means the caret is
        // drawn; the window colour means it is hidden.
        const TPoint p{caretOnForm.Left, (caretOnForm.Top + caretOnForm.Bottom) / 2};
        const TColor ink = ColorToRGB(clWindowText), paper = ColorToRGB(clWindow);
        EXPECT_TRUE(fd.shown(*c));
        EXPECT_EQ(Pixel(p.X, p.Y), ink);
        // Off and on every 500 ms.
        test::Advance(499);
        EXPECT_EQ(Pixel(p.X, p.Y), ink);
        // Timeline: the caret is on from 0 to 499 ms, off at 500 ms and on again at 1000 ms.
        test::Advance(1);
        EXPECT_FALSE(fd.shown(*c));
        EXPECT_EQ(Pixel(p.X, p.Y), paper);
        test::Advance(500);
        EXPECT_EQ(Pixel(p.X, p.Y), ink);
        // A blink repaints the caret's rectangle and nothing else.
        form->TakeDrawnAreas();
        const int paints = c->GetPaintCount();
        test::Advance(500);
        EXPECT_EQ(form->TakeDrawnAreas(), std::vector<TRect>{caretOnForm});
        EXPECT_EQ(c->GetPaintCount(), paints + 1);
        // A caret move (or typing) shows it at once and for a full interval.
        test::Advance(200);
        EXPECT_FALSE(fd.shown(*c));
        test::KeyDown(*c, VK_HOME);
        test::Advance(0);
        EXPECT_TRUE(fd.shown(*c));
        test::Advance(499);
        EXPECT_TRUE(fd.shown(*c));
        test::Advance(1);
        EXPECT_FALSE(fd.shown(*c));
        // Unfocused it neither shows nor repaints.
        test::SetFocus(*other);
        test::Advance(0);
        EXPECT_FALSE(fd.shown(*c));
        // With focus elsewhere, 5 seconds pass without a single paint of the control.
        const int idle = c->GetPaintCount();
        test::Advance(5000);
        EXPECT_EQ(c->GetPaintCount(), idle);
        // Focused again it starts visible (the grid hid its editor).
        if (c->CanFocus()) {
            test::SetFocus(*c);
            EXPECT_TRUE(fd.shown(*c));
            test::SetFocus(*other);
        }
        // For the grid editor the parent is the grid, so the whole grid is deleted rather than
        // only its editor.
        TControl* top = c->GetParent() == form.get() ? static_cast<TControl*>(c) : c->GetParent();
        delete top;
    }
}

// ---------------------------------------------------------------------------
// Scroll bars held down

struct HeldBar : ::testing::Test {
    std::unique_ptr<TForm> form;
    TScrollBar* bar = nullptr;
    std::vector<int> codes;
    void SetUp() override
    {
        test::Advance(0);
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 320, 240);
        bar = new TScrollBar(form.get());
        bar->SetParent(form.get());
        bar->SetKind(sbVertical);
        // Arrows of 16 pixels at each end leave 216 - 2 * 16 = 184 for the track. The up arrow
        // covers y 0 to 15 and the down arrow y 200 to 215.
        bar->SetBounds(10, 10, 16, 216); // a track of 184 pixels
        // The range is 0 to 99 with a page of 10, so the highest position is 99 - 10 + 1 = 90.
        bar->SetParams(0, 0, 99);
        bar->SetPageSize(10);
        bar->SetLargeChange(10);
        // Records each scroll code so the order of the steps and their end codes can be checked.
        bar->OnScroll = [this](TObject*, TScrollCode code, int&) { codes.push_back(code); };
    }
};

TEST_F(HeldBar, ArrowsRepeatAfterADelayWhileThePointerStaysOnThem)
{
    // A press steps once at once. Repeats start only after kRepeatDelayMs, then come one per
    // kRepeatIntervalMs: position 2 after the delay, and 5 after three more intervals.
    test::MouseDown(*bar, 8, 210); // the down arrow
    EXPECT_EQ(bar->GetPosition(), 1);
    test::Advance(TScrollBar::kRepeatDelayMs - 1);
    EXPECT_EQ(bar->GetPosition(), 1) << "nothing before the first delay";
    test::Advance(1);
    EXPECT_EQ(bar->GetPosition(), 2);
    test::Advance(3 * TScrollBar::kRepeatIntervalMs);
    EXPECT_EQ(bar->GetPosition(), 5);
    // Off the arrow it pauses, back on it goes on.
    test::MouseMove(*bar, 8, 100, {ssLeft});
    test::Advance(10 * TScrollBar::kRepeatIntervalMs);
    EXPECT_EQ(bar->GetPosition(), 5);
    test::MouseMove(*bar, 8, 205, {ssLeft});
    test::Advance(TScrollBar::kRepeatIntervalMs);
    EXPECT_EQ(bar->GetPosition(), 6);
    // Released, it stops.
    test::MouseUp(*bar, 8, 205);
    test::Advance(1000);
    EXPECT_EQ(bar->GetPosition(), 6);
    // Every step is a line step followed by its end.
    ASSERT_EQ(codes.size(), 12u);
    for (size_t i = 0; i < codes.size(); i += 2) {
        EXPECT_EQ(codes[i], scLineDown);
        EXPECT_EQ(codes[i + 1], scEndScroll);
    }
    // The up arrow repeats the other way.
    test::MouseDown(*bar, 8, 4);
    test::Advance(TScrollBar::kRepeatDelayMs + TScrollBar::kRepeatIntervalMs);
    test::MouseUp(*bar, 8, 4);
    EXPECT_EQ(bar->GetPosition(), 3);
}

TEST_F(HeldBar, TheTrackPagesUntilTheThumbReachesThePointer)
{
    // The pointer three quarters down the track.
    const int y = 16 + 184 * 3 / 4;
    // Here y = 16 + 138 = 154. The press pages once by the large change, to 10. Repeats keep
    // paging down until the thumb covers the pointer, then stop before the highest position.
    test::MouseDown(*bar, 8, y);
    EXPECT_EQ(bar->GetPosition(), 10);
    test::Advance(5000);
    const TRect thumb = bar->ThumbRect();
    EXPECT_TRUE(thumb.Top <= y && y < thumb.Bottom) << thumb.Top << ".." << thumb.Bottom;
    EXPECT_LT(bar->GetPosition(), bar->MaxPosition()) << "paging stopped under the pointer";
    const int reached = bar->GetPosition();
    test::Advance(5000);
    EXPECT_EQ(bar->GetPosition(), reached);
    test::MouseUp(*bar, 8, y);
    // Upwards from the bottom, the same.
    bar->SetPosition(bar->MaxPosition());
    test::MouseDown(*bar, 8, 40);
    test::Advance(5000);
    test::MouseUp(*bar, 8, 40);
    const TRect up = bar->ThumbRect();
    EXPECT_TRUE(up.Top <= 40 && 40 < up.Bottom) << up.Top << ".." << up.Bottom;
    EXPECT_GT(bar->GetPosition(), 0);
}

TEST_F(HeldBar, AHandlerDestroyingTheBarEndsTheRepeat)
{
    int steps = 0;
    // The handler deletes the bar on its third line step. The repeat must stop along with the bar,
    // so no further step is counted and the form is left with no controls.
    bar->OnScroll = [&](TObject*, TScrollCode code, int&) {
        if (code == scLineDown && ++steps == 3) delete bar;
    };
    test::MouseDown(*bar, 8, 210);
    test::Advance(2000);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(form->GetControlCount(), 0);
}

} // namespace
