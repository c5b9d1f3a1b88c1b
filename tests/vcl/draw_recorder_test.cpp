// The draw recorder of the test hooks: what a control draws, listed with the
// canvas state, without depending on glyph shapes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHooks.h"

using namespace vcl;
using test::TDrawRecord;

namespace {

// Draws one of each kind of operation.
class TSampler : public TCustomControl {
public:
    explicit TSampler(TComponent* owner) : TCustomControl(owner) {}

protected:
    // State changes are not records; each record carries the pen, brush, font and copy mode in
    // force when it is made. MoveTo makes no record of its own, and the LineTo record holds both
    // points.
    void Paint() override
    {
        TCanvas& c = Canvas();
        c.Brush().SetColor(clYellow);
        c.FillRect({1, 2, 30, 20});
        c.Pen().SetColor(clRed);
        c.Pen().SetWidth(2);
        c.MoveTo(3, 4);
        c.LineTo(40, 5);
        c.Pen().SetWidth(1);
        c.Brush().SetStyle(bsClear);
        c.Rectangle(5, 6, 25, 26);
        c.Ellipse(7, 8, 17, 18);
        // The last four arguments are the start and end points, and the record keeps only those:
        // {20,10} and {10,0}.
        c.Pie(0, 0, 20, 20, 20, 10, 10, 0);
        c.Polygon({{1, 1}, {9, 1}, {5, 7}});
        c.Font().SetColor(clBlue);
        c.Font().SetEscapement(900);
        c.Font().SetStyle(TFontStyles{fsBold});
        c.TextOut(50, 60, "Up");
        c.Font().SetEscapement(0);
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(clWhite);
        c.TextRect({0, 30, 80, 45}, 2, 31, "Clip");
        // A 4 by 3 bitmap drawn at (60,10) is recorded as the rectangle {60,10,64,13}.
        TBitmap b(4, 3);
        c.SetCopyMode(cmSrcAnd);
        c.Draw(60, 10, b);
        c.SetCopyMode(cmSrcCopy);
        c.SetPixel(70, 70, clGreen);
    }
};

TEST(DrawRecorder, ListsEveryOperationWithTheCanvasState)
{
    TForm form(nullptr);
    auto* s = new TSampler(&form);
    s->SetBounds(10, 20, 100, 80);
    s->SetParent(&form);
    std::vector<TDrawRecord> mine;
    // The result also holds records of other canvases, so only the sampler's own are kept.
    for (const TDrawRecord& r : test::RecordPaint(*s))
        if (r.Canvas == &s->Canvas()) mine.push_back(r);
    // The control's own operations, in order, in its own coordinates (the
    // background fill of the windowed control comes first).
    std::vector<test::TDrawOp> ops;
    for (const TDrawRecord& r : mine) ops.push_back(r.Op);
    using namespace test;
    // ASSERT keeps the index reads below in range; index 0 is the background fill, so Paint's own
    // operations start at index 1.
    ASSERT_EQ(ops, (std::vector<TDrawOp>{doFillRect, doFillRect, doLineTo, doRectangle, doEllipse, doPie, doPolygon,
                                         doTextOut, doTextRect, doDraw, doSetPixel}));
    EXPECT_EQ(mine[1].Rect, (TRect{1, 2, 30, 20}));
    EXPECT_EQ(mine[1].BrushColor, clYellow);
    EXPECT_EQ(mine[2].Points, (std::vector<TPoint>{{3, 4}, {40, 5}}));
    EXPECT_EQ(mine[2].PenColor, clRed);
    EXPECT_EQ(mine[2].PenWidth, 2);
    EXPECT_EQ(mine[3].Rect, (TRect{5, 6, 25, 26}));
    EXPECT_EQ(mine[3].BrushStyle, bsClear);
    EXPECT_EQ(mine[5].Points, (std::vector<TPoint>{{20, 10}, {10, 0}}));
    EXPECT_EQ(mine[6].Points.size(), 3u);
    const TDrawRecord& up = mine[7];
    EXPECT_EQ(up.Text, "Up");
    EXPECT_EQ(up.Pos, (TPoint{50, 60}));
    EXPECT_EQ(up.FontColor, clBlue);
    EXPECT_EQ(up.Escapement, 900);
    EXPECT_TRUE(up.FontStyle.Contains(fsBold));
    EXPECT_FALSE(up.FontName.empty());
    EXPECT_GT(up.FontSize, 0);
    EXPECT_EQ(mine[8].Text, "Clip");
    EXPECT_EQ(mine[8].Rect, (TRect{0, 30, 80, 45}));
    EXPECT_EQ(mine[8].Pos, (TPoint{2, 31}));
    EXPECT_EQ(mine[8].Escapement, 0);
    EXPECT_EQ(mine[9].Rect, (TRect{60, 10, 64, 13}));
    EXPECT_EQ(mine[9].CopyMode, cmSrcAnd);
    EXPECT_EQ(mine[10].Points, (std::vector<TPoint>{TPoint{70, 70}}));
    EXPECT_EQ(mine[10].Color, clGreen);
}

TEST(DrawRecorder, LabelTextPlacedByAlignmentWithoutLookingAtGlyphs)
{
    TForm form(nullptr);
    auto* label = new TLabel(&form);
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 200, 20);
    label->SetCaption("&Name");
    label->Font().SetColor(clMaroon);
    label->SetParent(&form);
    // Measured on the label's own canvas without the '&' (e.g. w=40 gives x 160 right-aligned and
    // 80 centred).
    const int w = label->Canvas().TextWidth("Name");
    struct Case {
        TAlignment align;
        int x;
    };
    for (const Case& k : {Case{taLeftJustify, 0}, Case{taRightJustify, 200 - w}, Case{taCenter, (200 - w) / 2}}) {
        label->SetAlignment(k.align);
        // Records from its construction until the end of the loop body, so it sees only this
        // render.
        test::TDrawRecorder rec;
        (void)test::RenderToBitmap(*label);
        std::vector<TDrawRecord> texts;
        for (const TDrawRecord& r : rec.Texts())
            if (r.Canvas == &label->Canvas()) texts.push_back(r);
        ASSERT_FALSE(texts.empty()) << k.align;
        // The accelerator mark is not drawn as text.
        std::string all;
        for (const TDrawRecord& r : texts) all += r.Text;
        EXPECT_EQ(all.find('&'), std::string::npos) << all;
        EXPECT_EQ(texts.front().Pos.X, k.x) << k.align;
        EXPECT_EQ(texts.front().FontColor, clMaroon);
    }
}

// While the inner recorder exists, the outer one gets nothing: the TextOut reaches only inner, and
// outer gets just the FillRect and the FrameRect. Clear empties outer's records.
TEST(DrawRecorder, RecordersNestAndStopWithTheirLifetime)
{
    TBitmap b(10, 10);
    {
        test::TDrawRecorder outer;
        b.Canvas().FillRect({0, 0, 1, 1});
        {
            test::TDrawRecorder inner;
            b.Canvas().TextOut(0, 0, "x");
            EXPECT_EQ(inner.Records().size(), 1u);
        }
        b.Canvas().FrameRect({0, 0, 2, 2});
        ASSERT_EQ(outer.Records().size(), 2u);
        EXPECT_EQ(outer.Records()[0].Op, test::doFillRect);
        EXPECT_EQ(outer.Records()[1].Op, test::doFrameRect);
        EXPECT_EQ(outer.Records()[1].Canvas, &b.Canvas());
        outer.Clear();
        EXPECT_TRUE(outer.Records().empty());
    }
    // Nobody listens: drawing goes on as ever.
    b.Canvas().Brush().SetColor(clRed);
    b.Canvas().FillRect({0, 0, 10, 10});
    EXPECT_EQ(b.Canvas().GetPixel(5, 5), clRed);
}

TEST(DrawRecorder, ControlWithoutAFormIsRecordedOnTheHostForm)
{
    // Without owner or parent the control is painted on a host form; its 11 own records are
    // Paint's ten operations plus the background fill, and every other record belongs to the host.
    TSampler s(nullptr);
    s.SetBounds(0, 0, 90, 80);
    const auto records = test::RecordPaint(s);
    int own = 0, host = 0;
    for (const TDrawRecord& r : records) (r.Canvas == &s.Canvas() ? own : host)++;
    EXPECT_EQ(own, 11);
    EXPECT_GT(host, 0); // the checkerboard under it
}

} // namespace
