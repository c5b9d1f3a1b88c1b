// Gradient fill: band geometry and colours, grid, frame.
#include "widgetkit/PYX_gradfl.h"

#include <algorithm>

#include "vcl/Graphics.h"
#include "vcl/System.h"

namespace PYX_gradfl {

TGradFill::TGradFill(vcl::TComponent* AOwner) : vcl::TGraphicControl(AOwner)
{
    SetBounds(GetLeft(), GetTop(), 121, 121);
}

// Invalidate only queues a repaint, so several property changes in a row paint once.
void TGradFill::Changed() { Invalidate(); }

void TGradFill::SetColorFirst(vcl::TColor v)
{
    if (v == first_) return;
    first_ = v;
    (flipped_ ? b_ : a_) = v;
    Changed();
}

void TGradFill::SetColorLast(vcl::TColor v)
{
    if (v == last_) return;
    last_ = v;
    (flipped_ ? a_ : b_) = v;
    Changed();
}

void TGradFill::SetColorFlipped(bool v)
{
    // This setter has no equality check, so it always repaints.
    flipped_ = v;
    first_ = v ? b_ : a_;
    last_ = v ? a_ : b_;
    Changed();
}

void TGradFill::SetFillType(TGradType v)
{
    if (v == fillType_ || v > gtMidBandVert) return;
    fillType_ = v;
    Changed();
}

void TGradFill::SetNrColors(int32_t v)
{
    // The count is held to 1..kMaxColors.
    v = std::clamp(v, 1, kMaxColors);
    if (v == nrColors_) return;
    nrColors_ = v;
    Changed();
}

void TGradFill::SetFrameStyle(TFrameStyle v)
{
    if (v == frame_) return;
    frame_ = v;
    Changed();
}

void TGradFill::SetGridMode(TGridMode v)
{
    if (v == gridMode_ || v > gmBoth) return;
    gridMode_ = v;
    Changed();
}

void TGradFill::SetGridColor(vcl::TColor v)
{
    if (v == gridColor_) return;
    gridColor_ = v;
    Changed();
}

// Edge k lies at k/nrColors of Size, and edge nrColors equals Size, so the bands tile the whole
// area. Example: Size 121 with 4 colours gives edges near 0, 30, 60, 91 and 121.
int32_t TGradFill::BandEdge(int32_t k, int32_t Size) const { return vcl::MulDiv(k, Size, nrColors_); }

vcl::TColor TGradFill::BandColor(int32_t k) const
{
    const int32_t n = nrColors_;
    if (k < 0 || k >= n) return vcl::clBlack;
    const vcl::TColor c0 = vcl::ColorToRGB(first_) & 0x00FFFFFFu;
    const vcl::TColor c1 = vcl::ColorToRGB(last_) & 0x00FFFFFFu;
    if (n < 2) return c0;
    // The step along the gradient and the number of steps to the end colour.
    int32_t step = k, steps = n;
    // Mid-band types run to the end colour at the middle band and back again. Example: n = 5 gives
    // steps 2 and k = 0..4 mapped to 0, 1, 2, 1, 0.
    if (fillType_ == gtMidBandHoriz || fillType_ == gtMidBandVert) {
        steps = n / 2;
        step = k <= steps ? k : n - k - 1;
    }
    vcl::TColor out = 0;
    // Each byte channel is interpolated on its own. Example: a channel going from 0 to 255 with n
    // = 4 gives 255*3/4 for band 3.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t from = static_cast<int32_t>((c0 >> shift) & 0xFF);
        const int32_t d = static_cast<int32_t>((c1 >> shift) & 0xFF) - from;
        const int32_t v = from + vcl::MulDiv(step, d, steps);
        out |= (static_cast<vcl::TColor>(v) & 0xFFu) << shift;
    }
    return out;
}

void TGradFill::DrawGradient(vcl::TCanvas& C, int32_t W, int32_t H) const
{
    // Vertical types lay the bands side by side along the width; the others stack them down the
    // height.
    const bool across = fillType_ == gtVert || fillType_ == gtMidBandVert; // bands side by side
    C.Pen().SetMode(vcl::pmCopy);
    C.Pen().SetStyle(vcl::psSolid);
    C.Pen().SetWidth(1);
    C.Brush().SetStyle(vcl::bsSolid);
    for (int32_t k = 0; k < nrColors_; ++k) {
        C.Brush().SetColor(BandColor(k));
        if (across) C.FillRect({BandEdge(k, W), 0, BandEdge(k + 1, W), H});
        else C.FillRect({0, BandEdge(k, H), W, BandEdge(k + 1, H)});
    }
    if (gridMode_ != gmNone) {
        C.Brush().SetColor(gridColor_);
        // Grid lines are one-pixel brush fills at the inner band edges only, so they never lie on
        // the outer border.
        for (int32_t k = 1; k < nrColors_; ++k) {
            if (gridMode_ == gmHoriz || gridMode_ == gmBoth) {
                const int32_t y = BandEdge(k, H);
                C.FillRect({0, y, W, y + 1});
            }
            if (gridMode_ == gmVert || gridMode_ == gmBoth) {
                const int32_t x = BandEdge(k, W);
                C.FillRect({x, 0, x + 1, H});
            }
        }
    }
    PYX_pyxbase::DrawFrame(C, frame_, 0, 0, W - 1, H - 1, vcl::clWhite, vcl::clSilver, vcl::clGray, vcl::clBlack,
                           vcl::clBlack);
}

void TGradFill::Paint()
{
    const int32_t W = GetWidth(), H = GetHeight();
    if (W > 0 && H > 0) {
        vcl::TBitmap bmp(W, H);
        DrawGradient(bmp.Canvas(), W, H);
        Canvas().Draw(0, 0, bmp);
    }
    // OnPaint runs even when the control has no area.
    if (OnPaint) OnPaint(this);
}

} // namespace PYX_gradfl
