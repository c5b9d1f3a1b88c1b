// Draw, CopyRect and StretchDraw: raster operations on asymmetric colours,
// clipping of source and destination, and the geometry of both stretch modes.
#include <climits>
#include <cmath>

#include "canvas_helpers.h"

using namespace vcl;
using namespace canvas_test;

namespace {

// Val puts x + 1 in the second byte and adds y + 1 times 0x100000 over a fixed low byte, so on
// these small bitmaps every pixel differs and a misplaced one shows. For example, Val(2, 1) =
// 0x0020030F.
class Copy : public CanvasFixture {
protected:
    // A source bitmap whose pixel (x, y) is Val(x, y).
    static TColor Val(int x, int y) { return static_cast<TColor>(0x00100000 * (y + 1) + 0x000100 * (x + 1) + 0x0F); }
    static TBitmap Source(int w, int h)
    {
        TBitmap s(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) s.ScanLine(y)[x] = Val(x, y);
        return s;
    }
};

// The three colours differ in every byte, so each raster operation gives its own result; the
// expected values are masked to 24 bits. The 2x2 source lands on (1,1) to (2,2), and the corners
// (0,0) and (3,3) must keep the destination colour.
TEST_F(Copy, RasterOperationsOnAsymmetricColours)
{
    const TColor dst = 0x00F0CC0F, src = 0x00FF0000, brush = 0x0000FF00;
    struct Case {
        TCopyMode mode;
        TColor expect;
    };
    const Case cases[] = {
        {cmSrcCopy, src},
        {cmSrcAnd, dst & src},
        {cmSrcPaint, dst | src},
        {cmSrcInvert, dst ^ src},
        {cmDstInvert, dst ^ 0xFFFFFF},
        {cmNotSrcCopy, ~src & 0xFFFFFF},
        {cmSrcErase, src & ~dst & 0xFFFFFF},
        {cmMergePaint, (~src | dst) & 0xFFFFFF},
        {cmNotSrcErase, ~(src | dst) & 0xFFFFFF},
        {cmMergeCopy, src & brush},
        {cmPatCopy, brush},
        {cmPatInvert, dst ^ brush},
        {cmBlackness, 0},
        {cmWhiteness, 0xFFFFFF},
        {cmPatPaint, (dst | brush | (~src & 0xFFFFFF))},
    };
    TBitmap s(2, 2);
    s.Canvas().Brush().SetColor(src);
    s.Canvas().FillRect(Rect(0, 0, 2, 2));
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.mode);
        Init(4, 4, dst);
        c->Brush().SetColor(brush);
        c->SetCopyMode(k.mode);
        c->Draw(1, 1, s);
        EXPECT_EQ(At(1, 1), k.expect);
        EXPECT_EQ(At(2, 2), k.expect);
        EXPECT_EQ(At(0, 0), dst);
        EXPECT_EQ(At(3, 3), dst);
    }
}

// Drawn at (-2, -1), destination (0,0) shows source (2,1). Drawn at (4, 3) on the 6x5 canvas only
// a 2x2 part lands, so 26 of the 30 pixels keep the background.
TEST_F(Copy, DrawClipsAtEveryEdgeAndFarAway)
{
    TBitmap s = Source(4, 3);
    Init(6, 5);
    c->Draw(-2, -1, s);
    EXPECT_EQ(At(0, 0), Val(2, 1));
    EXPECT_EQ(At(1, 1), Val(3, 2));
    EXPECT_EQ(At(2, 0), kBack);
    EXPECT_EQ(At(0, 2), kBack);
    Init(6, 5);
    c->Draw(4, 3, s);
    EXPECT_EQ(At(5, 4), Val(1, 1));
    EXPECT_EQ(Count(kBack), 30 - 4);
    Init(6, 5);
    c->Draw(INT_MAX - 1, INT_MAX, s);
    c->Draw(INT_MIN, INT_MIN, s);
    // By the sampling rule below, pixel 0 lies 2^31 into a rectangle 2^32 - 1 wide. floor((2^32 +
    // 1) * 4 / (2 * (2^32 - 1))) = 2, and the same with 3 for rows gives 1, hence Val(2, 1).
    c->StretchDraw(Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), s);
    EXPECT_EQ(At(0, 0), Val(2, 1)); // the middle of a huge stretch
}

// Source and destination rectangles are the same size, so pixels map one to one with an offset of
// 2: destination (2,2) shows source (0,0). Destination pixels whose source lies outside the bitmap
// keep the background.
TEST_F(Copy, CopyRectKeepsWhatHasNoSource)
{
    TBitmap s = Source(4, 4);
    Init(6, 6);
    // The source rectangle reaches 2 pixels left of and above the image.
    c->CopyRect(Rect(0, 0, 4, 4), s.Canvas(), Rect(-2, -2, 2, 2));
    EXPECT_EQ(At(0, 0), kBack);
    EXPECT_EQ(At(1, 3), kBack);
    EXPECT_EQ(At(2, 2), Val(0, 0));
    EXPECT_EQ(At(3, 3), Val(1, 1));
    // Empty and inverted rectangles copy nothing.
    Init(6, 6);
    c->CopyRect(Rect(0, 0, 0, 4), s.Canvas(), Rect(0, 0, 2, 2));
    c->CopyRect(Rect(4, 4, 0, 0), s.Canvas(), Rect(0, 0, 4, 4));
    c->CopyRect(Rect(0, 0, 4, 4), s.Canvas(), Rect(0, 0, 4, -4));
    // Zero-width, inverted destination and inverted source rectangles each leave all 36 pixels as
    // they were.
    EXPECT_EQ(Count(kBack), 36);
}

// The copies move the block one pixel down-right and then back. Every pixel must get the value its
// source had before the same copy overwrote anything, in both directions of overlap.
TEST_F(Copy, OverlappingCopyWithinOneCanvasScrolls)
{
    Init(6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) bmp.ScanLine(y)[x] = Val(x, y);
    c->CopyRect(Rect(1, 1, 6, 6), *c, Rect(0, 0, 5, 5));
    for (int y = 1; y < 6; ++y)
        for (int x = 1; x < 6; ++x) EXPECT_EQ(At(x, y), Val(x - 1, y - 1)) << x << "," << y;
    c->CopyRect(Rect(0, 0, 5, 5), *c, Rect(1, 1, 6, 6));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(At(x, y), Val(x, y)) << x << "," << y;
}

TEST_F(Copy, NearestNeighbourSamplesPixelCentres)
{
    // Destination index i takes source floor((2i + 1) * sw / (2 dw)).
    struct Case {
        int sw, dw;
        std::vector<int> map;
    };
    // Trace for 4 -> 3: i = 0, 1, 2 give floor(4/6) = 0, floor(12/6) = 2 and floor(20/6) = 3.
    const Case cases[] = {{4, 3, {0, 2, 3}}, {2, 5, {0, 0, 1, 1, 1}}, {5, 2, {1, 3}}, {3, 6, {0, 0, 1, 1, 2, 2}},
                          {7, 1, {3}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.sw << " -> " << k.dw);
        TBitmap s = Source(k.sw, k.sw);
        Init(k.dw, k.dw);
        c->StretchDraw(Rect(0, 0, k.dw, k.dw), s);
        for (int j = 0; j < k.dw; ++j)
            for (int i = 0; i < k.dw; ++i) EXPECT_EQ(At(i, j), Val(k.map[i], k.map[j]));
    }
}

TEST_F(Copy, HalftoneAveragesTheCoveredArea)
{
    // Red channel 0, 90, 180 in a row of three, shrunk to two: the first
    // destination pixel covers 1.5 source pixels (0 and half of 90).
    TBitmap s(3, 1);
    s.ScanLine(0)[0] = 0;
    s.ScanLine(0)[1] = 90;
    s.ScanLine(0)[2] = 180 | (60 << 16);
    Init(2, 1);
    c->SetStretchMode(smHalftone);
    c->StretchDraw(Rect(0, 0, 2, 1), s);
    // The first pixel is (0 * 1 + 90 * 0.5) / 1.5 = 30. The second is (90 * 0.5 + 180) / 1.5 = 150
    // in red, and 60 / 1.5 = 40 in the third byte.
    EXPECT_EQ(At(0, 0), 30u);
    EXPECT_EQ(At(1, 0), 150u | (40u << 16));
    // 2 x 2 blocks average exactly.
    TBitmap q(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) q.ScanLine(y)[x] = ((x + y) % 2) ? 0x00FF0000u : 0x000000FFu;
    Init(2, 2);
    c->SetStretchMode(smHalftone);
    c->StretchDraw(Rect(0, 0, 2, 2), q);
    // Each 2x2 block holds two of each colour, so both channels average 127.5, which comes out as
    // 0x80.
    EXPECT_EQ(At(0, 0), 0x00800080u);
    EXPECT_EQ(At(1, 1), 0x00800080u);
}

// The reference weights each source pixel by the overlap of its unit square with the destination
// pixel's footprint; the tolerance of 0.51 allows rounding to whole values. The 1x1 target
// averages the whole image, and 36x22 shrinks by less than one pixel.
TEST_F(Copy, HalftoneMatchesAnExactAreaAverage)
{
    // Non-integer ratios, random content, against an average computed with
    // doubles over the exact coverage of each destination pixel.
    SetRandSeed(7);
    const int sw = 37, sh = 23;
    TBitmap s(sw, sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) s.ScanLine(y)[x] = static_cast<TColor>(Random(0x1000000));
    for (auto [dw, dh] : {std::pair{10, 7}, std::pair{16, 5}, std::pair{36, 22}, std::pair{1, 1}}) {
        SCOPED_TRACE(testing::Message() << dw << "x" << dh);
        Init(dw, dh);
        c->SetStretchMode(smHalftone);
        c->StretchDraw(Rect(0, 0, dw, dh), s);
        for (int j = 0; j < dh; ++j)
            for (int i = 0; i < dw; ++i) {
                double acc[3] = {0, 0, 0}, wsum = 0;
                double x0 = double(i) * sw / dw, x1 = double(i + 1) * sw / dw;
                double y0 = double(j) * sh / dh, y1 = double(j + 1) * sh / dh;
                for (int y = 0; y < sh; ++y)
                    for (int x = 0; x < sw; ++x) {
                        double wx = std::max(0.0, std::min<double>(x + 1, x1) - std::max<double>(x, x0));
                        double wy = std::max(0.0, std::min<double>(y + 1, y1) - std::max<double>(y, y0));
                        for (int ch = 0; ch < 3; ++ch) acc[ch] += wx * wy * ((s.ScanLine(y)[x] >> (8 * ch)) & 0xFF);
                        wsum += wx * wy;
                    }
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_NEAR(double((At(i, j) >> (8 * ch)) & 0xFF), acc[ch] / wsum, 0.51) << i << "," << j;
            }
    }
}

// Each destination centre maps to source (i + 0.5) * 2 / 4 - 0.5. The value -0.25 clamps to 0 and
// gives 0, 0.25 gives 50 and 0.75 gives 150. 1.25 lies past the last centre and gives 200. The
// single source row serves both destination rows.
TEST_F(Copy, HalftoneInterpolatesWhenEnlarging)
{
    TBitmap s(2, 1);
    s.ScanLine(0)[0] = 0;
    s.ScanLine(0)[1] = 200;
    Init(4, 2);
    c->SetStretchMode(smHalftone);
    c->StretchDraw(Rect(0, 0, 4, 2), s);
    EXPECT_EQ(At(0, 0), 0u);
    EXPECT_EQ(At(1, 0), 50u);
    EXPECT_EQ(At(2, 0), 150u);
    EXPECT_EQ(At(3, 0), 200u);
    EXPECT_EQ(At(2, 1), 150u);
}

TEST_F(Copy, HalftoneEnlargingMatchesExactBilinearInterpolation)
{
    // Random content against bilinear interpolation in doubles between the
    // pixel centres, the edges clamped. Widths of 1 to 7 and odd ones
    // exercise the ends of rows that are worked on several pixels at a time;
    // the top byte of the source must not leak into the result.
    SetRandSeed(11);
    struct Case {
        int sw, sh, dw, dh;
    };
    const Case cases[] = {{1, 1, 3, 2}, {2, 3, 5, 7}, {3, 2, 7, 4}, {5, 4, 13, 9}, {16, 9, 37, 23}, {7, 1, 31, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.sw << "x" << k.sh << " to " << k.dw << "x" << k.dh);
        TBitmap s(k.sw, k.sh);
        for (int y = 0; y < k.sh; ++y)
            for (int x = 0; x < k.sw; ++x) s.ScanLine(y)[x] = static_cast<TColor>(Random(0x1000000)) | 0xAB000000u;
        Init(k.dw, k.dh);
        c->SetStretchMode(smHalftone);
        c->StretchDraw(Rect(0, 0, k.dw, k.dh), s);
        // axis returns the two source indices around destination centre i and the weight t of the
        // second. Before the first centre f clamps to 0. Past the last centre both indices are the
        // last one, so the edge value repeats.
        auto axis = [](int i, int sn, int dn, int& a, int& b, double& t) {
            const double f = std::max(0.0, (i + 0.5) * sn / dn - 0.5);
            a = std::min(static_cast<int>(f), sn - 1);
            b = std::min(a + 1, sn - 1);
            t = f - std::floor(f);
        };
        for (int j = 0; j < k.dh; ++j)
            for (int i = 0; i < k.dw; ++i) {
                int x0, x1, y0, y1;
                double tx, ty;
                axis(i, k.sw, k.dw, x0, x1, tx);
                axis(j, k.sh, k.dh, y0, y1, ty);
                EXPECT_EQ(At(i, j) >> 24, 0u);
                for (int ch = 0; ch < 3; ++ch) {
                    auto v = [&](int x, int y) { return double((s.ScanLine(y)[x] >> (8 * ch)) & 0xFF); };
                    const double top = v(x0, y0) * (1 - tx) + v(x1, y0) * tx, bot = v(x0, y1) * (1 - tx) + v(x1, y1) * tx;
                    EXPECT_NEAR(double((At(i, j) >> (8 * ch)) & 0xFF), top * (1 - ty) + bot * ty, 1.5) << i << "," << j;
                }
            }
    }
}

// The source rectangle from -2 to 2 is 4 wide and maps onto 2, so each destination pixel covers a
// 2x2 source block. (1,1) covers only real pixels and gets 100, while (0,0) and (0,1) cover only
// outside ones and keep the background.
TEST_F(Copy, HalftoneWithASourcePartlyOutsideCountsOnlyThePixelsInside)
{
    TBitmap s(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) s.ScanLine(y)[x] = 100;
    Init(2, 2);
    c->SetStretchMode(smHalftone);
    c->CopyRect(Rect(0, 0, 2, 2), s.Canvas(), Rect(-2, -2, 2, 2));
    EXPECT_EQ(At(0, 0), kBack);
    EXPECT_EQ(At(1, 1), 100u);
    EXPECT_EQ(At(0, 1), kBack);
}

// A 1x1 source stretched over 3x3 must still be ANDed with the destination at every pixel; the far
// corner is checked.
TEST_F(Copy, CopyModesApplyToStretchedCopies)
{
    TBitmap s(1, 1);
    s.ScanLine(0)[0] = 0x00FF0000;
    Init(3, 3, 0x00F0CC0F);
    c->SetCopyMode(cmSrcAnd);
    c->StretchDraw(Rect(0, 0, 3, 3), s);
    EXPECT_EQ(At(2, 2), 0x00F0CC0Fu & 0x00FF0000u);
}

} // namespace
