// Thumbnails: scroll position and re-alignment, geometry, request order,
// selection by clicks, image fitting at probes, the focus highlight, and a
// paint interrupted by a handler.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "vcl/Forms.h"
#include "vcl/TestHooks.h"
#include "widgetkit/PYX_Thumbnails.h"

using namespace PYX_Thumbnails;
using namespace vcl;

namespace {

struct ThumbsFixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    TThumbnails* th = nullptr;
    std::vector<std::string> log;
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 700, 500);
        th = new TThumbnails(form.get());
        th->SetParent(form.get());
        th->SetColorBackGnd(clTeal);
    }
    void TearDown() override { form.reset(); }
    // Four columns: (562 - 20 + 2) div 136.
    void FourColumns()
    {
        th->SetBounds(0, 0, 562, 400);
        form->PaintPending();
        ASSERT_EQ(th->GetColumns(), 4);
    }
    TColor Px(int x, int y)
    {
        form->PaintPending();
        return form->BackBuffer().ScanLine(th->GetTop() + y)[th->GetLeft() + x] & 0xFFFFFF;
    }
};

TEST_F(ThumbsFixture, FirstPaintSetsTheColumns)
{
    auto* t = new TThumbnails(form.get());
    EXPECT_EQ(t->GetColumns(), 2);
    t->SetParent(form.get());
    t->Repaint();
    EXPECT_EQ(t->GetColumns(), 1);
    EXPECT_EQ(t->GetFirstThumbIx(), 1.0);
    EXPECT_EQ(t->GetRows(), 400 / 136 + 1);
}

TEST_F(ThumbsFixture, ScrollPosition)
{
    FourColumns();
    struct Case {
        double in, want;
    } cases[] = {
        {7, 5.5}, {5.5, 5.5}, {0.5, 1}, {std::numeric_limits<double>::quiet_NaN(), 97.75}, {4, 1.75}, {1e9, 97.75},
    };
    for (const auto& c : cases) {
        th->SetFirstThumbIx(c.in);
        EXPECT_DOUBLE_EQ(th->GetFirstThumbIx(), c.want) << c.in;
    }
    // Writing back the stored position leaves it (it is a row fraction, not
    // a slide number).
    th->SetFirstThumbIx(7);
    th->SetFirstThumbIx(th->GetFirstThumbIx());
    EXPECT_DOUBLE_EQ(th->GetFirstThumbIx(), 5.5);
    // Three columns: the row that holds slide 5 starts at 4; half a row stays
    // scrolled out.
    th->SetWidth(426);
    form->PaintPending();
    EXPECT_EQ(th->GetColumns(), 3);
    EXPECT_DOUBLE_EQ(th->GetFirstThumbIx(), 4.5);
    // Rows align on Min.
    th->SetMin(3);
    th->SetFirstThumbIx(8);
    EXPECT_DOUBLE_EQ(th->GetFirstThumbIx(), 6 + 2.0 / 3);
}

TEST_F(ThumbsFixture, Geometry)
{
    FourColumns();
    int32_t x = 0, y = 0;
    th->CalcSlidePos(6, x, y);
    EXPECT_EQ(x, 146);
    EXPECT_EQ(y, 148);
    struct Case {
        int x, y, want;
    } cases[] = {
        {10, 12, 1},   {144, 146, 1},  {145, 50, 0}, {146, 50, 2},  {9, 50, 0},   {555, 50, 0},
        {50, 11, 0},   {50, 148, 5},   {50, 390, 9}, {50, 391, 0},  {418, 148, 8}, {552, 148, 8}, {553, 148, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(th->CalcSlideIndex(c.x, c.y), c.want) << c.x << "," << c.y;
    // Half a row scrolled out: slide 5's row starts 68 pixels higher.
    th->SetFirstThumbIx(7);
    th->CalcSlidePos(5, x, y);
    EXPECT_EQ(y, 2 - 68 + 10);
    EXPECT_EQ(th->CalcSlideIndex(50, 100), 9);
    EXPECT_EQ(th->CalcSlideIndex(50, 60), 5);
    // Numbers beyond Max are no slides.
    th->SetMax(10);
    EXPECT_EQ(th->CalcSlideIndex(418, 100), 0);
}

TEST_F(ThumbsFixture, RequestsColumnByColumn)
{
    FourColumns();
    std::vector<int> ids;
    th->OnFirstImageRequest = [&](TObject*) { log.push_back("first"); };
    th->OnLastImageRequest = [&](TObject*) { log.push_back("last"); };
    th->OnImageRequest = [&](TObject*, int32_t id, TImageRequestProcessing&, int32_t&,
                             std::unique_ptr<TBitmap>&) { ids.push_back(id); };
    th->SetMax(11);
    EXPECT_EQ(ids, (std::vector<int>{1, 5, 9, 2, 6, 10, 3, 7, 11, 4, 8}));
    EXPECT_EQ(log, (std::vector<std::string>{"first", "last"}));
}

TEST_F(ThumbsFixture, Selection)
{
    FourColumns();
    EXPECT_EQ(th->FirstSelectedSlide(), 0);
    EXPECT_EQ(th->NumSlidesSelected(), 0);
    std::vector<int> clicks;
    th->OnImageClick = [&](TObject*, int32_t, int32_t, int32_t id) { clicks.push_back(id); };
    test::Click(*th, 150, 20);
    test::Advance(1000);
    EXPECT_TRUE(th->GetSelectedSlide(2));
    EXPECT_EQ(th->GetLastClickedSlide(), 2);
    test::Click(*th, 300, 20);
    test::Advance(1000);
    EXPECT_FALSE(th->GetSelectedSlide(2));
    EXPECT_TRUE(th->GetSelectedSlide(3));
    // A click on the gap reports 0 and leaves nothing selected.
    test::Click(*th, 145, 50);
    test::Advance(1000);
    EXPECT_EQ(th->NumSlidesSelected(), 0);
    EXPECT_EQ(clicks, (std::vector<int>{2, 3, 0}));
    // Several slides: a click toggles.
    th->SetSlideSelectMode(ssmMultiple);
    for (int x : {20, 150, 20, 300}) {
        test::Click(*th, x, 20);
        test::Advance(1000);
    }
    EXPECT_EQ(th->NumSlidesSelected(), 2);
    EXPECT_EQ(th->FirstSelectedSlide(), 2);
    th->SetSlideSelectMode(ssmDisabled);
    EXPECT_EQ(th->NumSlidesSelected(), 0);
    test::Click(*th, 20, 20);
    EXPECT_EQ(th->NumSlidesSelected(), 0);
    // The selected face colour.
    th->SetSelectedSlide(1, true);
    EXPECT_EQ(Px(15, 15), 0x800000u);
    EXPECT_EQ(Px(150, 15), 0xC0C0C0u);
    // A higher Min takes the scroll position with it.
    th->SetMin(5);
    EXPECT_DOUBLE_EQ(th->GetFirstThumbIx(), 5);
}

TEST_F(ThumbsFixture, DoubleClickOrder)
{
    FourColumns();
    th->OnImageClick = [&](TObject*, int32_t, int32_t, int32_t id) { log.push_back("click " + std::to_string(id)); };
    th->OnImageDblClick = [&](TObject*, int32_t, int32_t, int32_t id) { log.push_back("dbl " + std::to_string(id)); };
    test::DblClick(*th, 150, 160);
    EXPECT_EQ(log, (std::vector<std::string>{"click 6", "dbl 6", "click 6"}));
}

// A 2:1 picture on a 120-pixel slide is 120 x 60, centred vertically; the
// handler's own bitmap is moved in, and a slide without a picture shows its
// face only.
TEST_F(ThumbsFixture, PictureFitting)
{
    FourColumns();
    th->OnImageRequest = [&](TObject*, int32_t id, TImageRequestProcessing& how, int32_t&,
                             std::unique_ptr<TBitmap>& buf) {
        how = irpShowSlide;
        if (id == 1) {
            auto b = std::make_unique<TBitmap>(200, 100);
            b->Canvas().Brush().SetColor(clRed);
            b->Canvas().FillRect({0, 0, 200, 100});
            buf = std::move(b);
        } else if (id == 2) {
            buf->SetSize(0, 0); // nothing to show
        } else {
            buf.reset();
        }
    };
    th->Repaint();
    // Slide 1: face (10,12)-(144,146); picture (17,49)-(137,109).
    EXPECT_EQ(Px(18, 48), 0xC0C0C0u);
    EXPECT_EQ(Px(30, 52), 0x0000FFu);
    EXPECT_EQ(Px(130, 100), 0x0000FFu);
    EXPECT_EQ(Px(30, 111), 0xC0C0C0u);
    // Slides 2 and 3: the face colour in the middle.
    EXPECT_EQ(Px(146 + 67, 12 + 67), 0xC0C0C0u);
    EXPECT_EQ(Px(282 + 67, 12 + 67), 0xC0C0C0u);
    // A tall picture is centred horizontally.
    th->OnImageRequest = [&](TObject*, int32_t, TImageRequestProcessing& how, int32_t&,
                             std::unique_ptr<TBitmap>& buf) {
        how = irpShowSlide;
        buf->SetSize(30, 120);
        buf->Canvas().Brush().SetColor(clRed);
        buf->Canvas().FillRect({0, 0, 30, 120});
    };
    th->Repaint();
    EXPECT_EQ(Px(10 + 7 + 44, 60), 0xC0C0C0u);
    EXPECT_EQ(Px(10 + 7 + 47, 60), 0x0000FFu);
    EXPECT_EQ(Px(10 + 7 + 76, 60), 0xC0C0C0u);
}

TEST_F(ThumbsFixture, EmptySlideAndNothing)
{
    FourColumns();
    th->OnImageRequest = [&](TObject*, int32_t id, TImageRequestProcessing& how, int32_t& mark,
                             std::unique_ptr<TBitmap>&) {
        if (id == 2) how = irpShowNothing;
        if (id == 3) mark = 4;
    };
    th->SetColorMark(clRed);
    // Slide 1: the white field between the margins.
    EXPECT_EQ(Px(30, 12 + 7 + 25), 0xFFFFFFu);
    EXPECT_EQ(Px(30, 12 + 7 + 10), 0xC0C0C0u);
    // Slide 2: the background.
    EXPECT_EQ(Px(146 + 67, 12 + 67), 0x808000u);
    // Slide 3: a mark near (292, 24).
    int red = 0;
    for (int y = 16; y < 33; ++y)
        for (int x = 284; x < 301; ++x) red += Px(x, y) == 0x0000FFu;
    EXPECT_GT(red, 3);
}

TEST_F(ThumbsFixture, SizeClamps)
{
    th->SetSlideSize(30);
    EXPECT_EQ(th->GetSlideSize(), 50);
    th->SetWidth(40);
    th->SetSlideSize(45);
    EXPECT_EQ(th->GetSlideSize(), 40);
    th->SetSlideDistance(-3);
    EXPECT_EQ(th->GetSlideDistance(), 0);
    th->SetSlideMargin(500);
    EXPECT_EQ(th->GetSlideMargin(), 100);
    th->SetFocusLinewidth(11);
    EXPECT_EQ(th->GetFocusLinewidth(), 10);
    // A control without width: slides of no size still have a pitch.
    th->SetWidth(0);
    th->SetSlideSize(60);
    th->SetSlideDistance(0);
    th->SetSlideMargin(0);
    th->SetWidth(100);
    EXPECT_EQ(th->GetSlideSize(), 0);
    EXPECT_EQ(th->Pitch(), 1);
    th->Repaint();
    EXPECT_EQ(th->CalcSlideIndex(50, 50), 0);
    th->SetMax(-4);
    EXPECT_EQ(th->GetMax(), 1);
    EXPECT_EQ(th->GetMin(), 1);
}

// An exception from a handler leaves the control able to paint again.
TEST_F(ThumbsFixture, HandlerExceptionDoesNotStopPainting)
{
    FourColumns();
    int requests = 0;
    bool fail = true;
    th->OnImageRequest = [&](TObject*, int32_t, TImageRequestProcessing&, int32_t&, std::unique_ptr<TBitmap>&) {
        ++requests;
        if (fail) throw std::runtime_error("no picture");
    };
    try {
        th->Repaint();
        form->PaintPending();
    } catch (const std::runtime_error&) {
    }
    EXPECT_GE(requests, 1);
    fail = false;
    requests = 0;
    th->Repaint();
    form->PaintPending();
    EXPECT_GE(requests, 12);
}

// Moving the mouse draws the highlight straight on the control without a
// paint, and moves it from slide to slide.
TEST_F(ThumbsFixture, FocusHighlight)
{
    FourColumns();
    const int paints = th->GetPaintCount();
    int changes = 0;
    th->OnFocusChange = [&](TObject*) { ++changes; };
    test::MouseMove(*th, 50, 50);
    EXPECT_EQ(th->GetFocusedSlide(), 1);
    EXPECT_EQ(th->GetPaintCount(), paints);
    const TColor blue = 0xFF0000;
    EXPECT_EQ(form->BackBuffer().ScanLine(14)[12] & 0xFFFFFF, blue);
    test::MouseMove(*th, 60, 50);
    EXPECT_EQ(changes, 1);
    test::MouseMove(*th, 150, 50);
    EXPECT_EQ(th->GetFocusedSlide(), 2);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(form->BackBuffer().ScanLine(14)[12] & 0xFFFFFF, 0xC0C0C0u);
    EXPECT_EQ(form->BackBuffer().ScanLine(14)[148] & 0xFFFFFF, blue);
    EXPECT_EQ(th->GetPaintCount(), paints);
    th->SetFocusLinewidth(0);
    test::MouseMove(*th, 20, 50);
    EXPECT_EQ(th->GetFocusedSlide(), 2);
}

TEST_F(ThumbsFixture, AssignCopiesLayoutNotSelection)
{
    auto* other = new TThumbnails(form.get());
    other->SetMax(40);
    other->SetSlideSize(80);
    other->SetOuterFrameStyle(PYX_pyxbase::fsSimple);
    other->SetColorMark(clRed);
    th->SetSelectedSlide(3, true);
    th->Assign(other);
    EXPECT_EQ(th->GetMax(), 40);
    EXPECT_EQ(th->GetSlideSize(), 80);
    EXPECT_EQ(th->GetOuterFrameStyle(), PYX_pyxbase::fsSimple);
    EXPECT_EQ(th->GetColorMark(), 0u);
    EXPECT_TRUE(th->GetSelectedSlide(3));
}

} // namespace
