// Memo rows: word wrap and reflow, caret and hit testing on wrapped rows,
// keyboard scrolling, scroll bars and the wheel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHooks.h"

using namespace vcl;

namespace {

// The fixed test font: 7 pixels a character, 14 a row. The memo's text area
// starts at (4, 3) inside the frame; a memo 78 pixels wide and 62 high has
// room for 10 characters and 4 rows.
constexpr int kCw = 7, kLh = 14;

struct MemoRows : ::testing::Test {
    std::unique_ptr<TForm> form;
    TMemo* memo = nullptr;
    void SetUp() override
    {
        SetForceFixedFont(true);
        SetForceMonochromeText(true);
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
        memo = new TMemo(form.get());
        memo->SetParent(form.get());
        memo->SetBounds(10, 10, 78, 62);
    }
    void TearDown() override
    {
        form.reset();
        SetForceFixedFont(false);
        SetForceMonochromeText(false);
        SetFixedFontBlockGlyphs(false);
    }
    void Key(uint16_t key, TShiftState shift = {})
    {
        test::KeyDown(*memo, key, shift);
        test::KeyUp(*memo, key, shift);
    }
    // The rows as the texts they show.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> out;
        for (int r = 0; r < memo->GetRowCount(); ++r)
            out.push_back(memo->GetText().substr(static_cast<size_t>(memo->RowStart(r)),
                                                 static_cast<size_t>(memo->RowEnd(r) - memo->RowStart(r))));
        return out;
    }
    static std::string NumberedLines(int n)
    {
        std::string t;
        for (int i = 0; i < n; ++i) t += (i ? "\r\n" : "") + std::string("line ") + std::to_string(i);
        return t;
    }
};

TEST_F(MemoRows, WordWrapBreaksAfterBlanksAndReflowsOnResize)
{
    memo->SetText("alpha beta gamma\r\nabcdefghijklmnopqrstuvwxy\r\n\r\nend");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"alpha beta gamma", "abcdefghijklmnopqrstuvwxy", "", "end"}))
        << "without WordWrap a row is a line";
    memo->SetWordWrap(true);
    // Ten characters fit: blanks stay at the end of the upper row, a word
    // wider than the row breaks inside.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"alpha beta ", "gamma", "abcdefghij", "klmnopqrst", "uvwxy", "",
                                                "end"}));
    memo->SetWidth(78 + 6 * kCw); // 16 characters
    EXPECT_EQ(Rows(), (std::vector<std::string>{"alpha beta gamma", "abcdefghijklmnop", "qrstuvwxy", "", "end"}));
    // A vertical scroll bar narrows the rows.
    memo->SetScrollBars(ssVertical);
    EXPECT_EQ(Rows()[0], "alpha beta ");
    EXPECT_EQ(memo->GetText(), "alpha beta gamma\r\nabcdefghijklmnopqrstuvwxy\r\n\r\nend") << "wrapping keeps the text";
    EXPECT_EQ(memo->Lines().GetCount(), 4);
    // A line added with line breaks in it becomes several lines.
    memo->Lines().Add("x\r\ny");
    EXPECT_EQ(memo->Lines().GetCount(), 6);
    EXPECT_EQ(memo->Lines().Get(5), "y");
}

TEST_F(MemoRows, CaretAndHitTestingOnWrappedRows)
{
    memo->SetWordWrap(true);
    memo->SetText("alpha beta gamma");
    test::SetFocus(*memo);
    // Rows "alpha beta " and "gamma": the offset where the line wraps is
    // the lower row's start.
    memo->SetSelStart(11);
    EXPECT_EQ(memo->RowOf(11), 1);
    const TRect caret = memo->CaretRect();
    EXPECT_EQ(caret.Left, 4);
    EXPECT_EQ(caret.Top, 3 + kLh);
    // Clicks: on the second row, and past the end of a wrapped row (before
    // its last blank, so the caret stays on that row).
    struct Case {
        int x, y, offset;
    } cases[] = {{4 + 2 * kCw, 3 + kLh + 5, 13}, {76, 3 + 4, 10}, {0, 3 + kLh + 1, 11}, {4 + 4, 3 + kLh + 1, 12}};
    for (const Case& c : cases) {
        test::Click(*memo, c.x, c.y);
        test::Advance(1000);
        EXPECT_EQ(memo->GetSelStart(), c.offset) << c.x << "," << c.y;
    }
    // Up and Down keep the pixel column across the rows.
    memo->SetSelStart(13); // "ga|mma"
    Key(VK_UP);
    EXPECT_EQ(memo->GetSelStart(), 2);
    Key(VK_DOWN);
    EXPECT_EQ(memo->GetSelStart(), 13);
    // Home and End act on the row.
    memo->SetSelStart(2);
    Key(VK_END);
    EXPECT_EQ(memo->GetSelStart(), 10) << "before the blank the row wraps at";
    Key(VK_HOME);
    EXPECT_EQ(memo->GetSelStart(), 0);
    Key(VK_END, {ssCtrl});
    EXPECT_EQ(memo->GetSelStart(), 16);
}

TEST_F(MemoRows, KeyboardScrollingKeepsTheCaretVisible)
{
    memo->SetText(NumberedLines(20));
    test::SetFocus(*memo);
    ASSERT_EQ(memo->GetVisibleRows(), 4);
    for (int i = 0; i < 5; ++i) Key(VK_DOWN);
    EXPECT_EQ(memo->RowOf(memo->GetSelStart()), 5);
    EXPECT_EQ(memo->GetTopRow(), 2) << "the caret's row is the last one shown";
    Key(VK_NEXT);
    EXPECT_EQ(memo->RowOf(memo->GetSelStart()), 9);
    EXPECT_EQ(memo->GetTopRow(), 6) << "a page down moves view and caret by a page";
    Key(VK_PRIOR);
    Key(VK_PRIOR);
    EXPECT_EQ(memo->RowOf(memo->GetSelStart()), 1);
    EXPECT_EQ(memo->GetTopRow(), 0);
    Key(VK_END, {ssCtrl});
    EXPECT_EQ(memo->GetSelStart(), static_cast<int>(memo->GetText().size()));
    EXPECT_EQ(memo->GetTopRow(), 16) << "the last page";
    Key(VK_HOME, {ssCtrl, ssShift});
    EXPECT_EQ(memo->GetSelStart(), 0);
    EXPECT_EQ(memo->GetSelLength(), static_cast<int>(memo->GetText().size()));
    EXPECT_EQ(memo->GetTopRow(), 0);

    // A long line scrolls sideways with the caret, and back.
    memo->SetText("0123456789abcdefghijklmnopqrstuvwxyz\r\nx");
    Key(VK_END);
    EXPECT_GT(memo->GetScrollX(), 0);
    const TRect caret = memo->CaretRect();
    EXPECT_FALSE(caret.IsEmpty()) << "the caret stays in view";
    Key(VK_HOME);
    EXPECT_EQ(memo->GetScrollX(), 0);
}

TEST_F(MemoRows, ScrollBarsFollowTheViewAndScrollIt)
{
    memo->SetScrollBars(ssBoth);
    memo->SetBounds(10, 10, 78 + 16, 62 + 16); // the same text area as without bars
    TScrollBar& v = memo->VertScrollBar();
    TScrollBar& h = memo->HorzScrollBar();
    ASSERT_TRUE(v.GetVisible());
    ASSERT_TRUE(h.GetVisible());
    memo->SetText(NumberedLines(10) + " and a long tail behind it");
    EXPECT_EQ(memo->GetVisibleRows(), 4);
    EXPECT_EQ(v.GetMax(), 9);
    EXPECT_EQ(v.GetPageSize(), 4);
    EXPECT_EQ(v.GetPosition(), 0);

    // The view follows the caret and the bars follow the view.
    test::SetFocus(*memo);
    Key(VK_END, {ssCtrl});
    EXPECT_EQ(memo->GetTopRow(), 6);
    EXPECT_EQ(v.GetPosition(), 6);
    EXPECT_EQ(h.GetPosition(), memo->GetScrollX());
    EXPECT_GT(h.GetPosition(), 0);

    // The mouse on the bars scrolls the view; the caret stays.
    const int caret = memo->GetSelStart();
    test::Click(v, 8, 8); // up arrow
    EXPECT_EQ(memo->GetTopRow(), 5);
    test::Advance(1000);
    test::Click(v, 8, v.GetHeight() / 2 - 4); // the track above the thumb: a page
    EXPECT_LT(memo->GetTopRow(), 5);
    test::Advance(1000);
    test::Click(h, 8, 8);
    EXPECT_EQ(memo->GetScrollX(), h.GetPosition());
    EXPECT_EQ(memo->GetSelStart(), caret);
    // Dragging the thumb to the track's end shows the last page.
    const TRect thumb = v.ThumbRect();
    test::MouseDown(v, 8, thumb.Top + 2);
    test::MouseMove(v, 8, v.GetHeight() + 50, {ssLeft});
    test::MouseUp(v, 8, v.GetHeight() + 50);
    EXPECT_EQ(memo->GetTopRow(), 6);

    // The wheel scrolls three rows a notch.
    memo->SetTopRow(0);
    test::Wheel(*memo, -WHEEL_DELTA, 20, 20);
    EXPECT_EQ(memo->GetTopRow(), 3);
    EXPECT_EQ(v.GetPosition(), 3);

    // With WordWrap there is no horizontal bar and nothing to scroll sideways.
    memo->SetWordWrap(true);
    EXPECT_FALSE(h.GetVisible());
    EXPECT_EQ(memo->GetScrollX(), 0);
    EXPECT_GT(v.GetMax(), 9) << "the long line takes several rows";
}

TEST_F(MemoRows, ScrolledRowsArePaintedFromTheTopRow)
{
    SetFixedFontBlockGlyphs(true);
    // Row i holds i + 1 characters, so the block ends tell the rows apart.
    std::string t;
    for (int i = 0; i < 8; ++i) t += (i ? "\r\n" : "") + std::string(static_cast<size_t>(i + 1), 'x');
    memo->SetText(t);
    memo->SetTopRow(3);
    form->PaintPending();
    const auto ink = [&](int row, int chars) {
        // The middle of the last character cell of the row, and the cell after.
        const int y = 10 + 3 + row * kLh + 5;
        const int x = 10 + 4 + (chars - 1) * kCw + 2;
        return std::make_pair(form->BackBuffer().ScanLine(y)[x], form->BackBuffer().ScanLine(y)[x + kCw]);
    };
    for (int row = 0; row < 4; ++row) {
        const auto [in, after] = ink(row, 4 + row);
        EXPECT_EQ(in, ColorToRGB(clWindowText)) << row;
        EXPECT_EQ(after, ColorToRGB(clWindow)) << row;
    }
}

} // namespace
