// Gradient fill: a window-less control that fills its area with a colour
// gradient of a fixed number of flat bands, with an optional grid along the
// band edges and a frame. OnPaint lets the application draw on top after
// every repaint.
//
// Band k of N (from 0) covers MulDiv(k, size, N) up to MulDiv(k + 1, size, N)
// along the gradient and the whole control across it; its colour is
// ColorFirst + MulDiv(k, ColorLast - ColorFirst, N) per component, so the last
// band stops one step short of ColorLast. The mid-band kinds run to ColorLast
// in band N div 2 and back to ColorFirst in the last band.
#pragma once

#include <cstdint>

#include "corekit/PYX_pyxbase.h"
#include "vcl/Controls.h"

namespace PYX_gradfl {

using PYX_pyxbase::TFrameStyle;

// gtHoriz: bands stacked from top to bottom; gtVert: side by side from left
// to right; the mid-band kinds mirror the gradient about the middle band.
enum TGradType : uint8_t { gtHoriz, gtVert, gtMidBandHoriz, gtMidBandVert };

// The grid: one-pixel lines in GridColor on the inner band edges, drawn over
// the bands and under the frame. gmHoriz draws the horizontal edges (of
// bands stacked top to bottom), gmVert the vertical ones, gmBoth both; the
// edges of a direction the bands do not run in are the edges the same
// number of bands would have in that direction, so the grid divides the
// control into NrColors x NrColors cells.
enum TGridMode : uint8_t { gmNone, gmHoriz, gmVert, gmBoth };

class TGradFill : public vcl::TGraphicControl {
public:
    static constexpr int32_t kMaxColors = 255;

    explicit TGradFill(vcl::TComponent* AOwner);

    vcl::TColor GetColorFirst() const noexcept { return first_; }
    void SetColorFirst(vcl::TColor v);
    vcl::TColor GetColorLast() const noexcept { return last_; }
    void SetColorLast(vcl::TColor v);
    // Exchanges the colours shown first and last; writing it always
    // re-derives both from the unflipped pair.
    bool GetColorFlipped() const noexcept { return flipped_; }
    void SetColorFlipped(bool v);
    TGradType GetFillType() const noexcept { return fillType_; }
    void SetFillType(TGradType v);
    // 1..255 bands; values outside are clamped.
    int32_t GetNrColors() const noexcept { return nrColors_; }
    void SetNrColors(int32_t v);
    TFrameStyle GetFrameStyle() const noexcept { return frame_; }
    void SetFrameStyle(TFrameStyle v);
    TGridMode GetGridMode() const noexcept { return gridMode_; }
    void SetGridMode(TGridMode v);
    vcl::TColor GetGridColor() const noexcept { return gridColor_; }
    void SetGridColor(vcl::TColor v);

    // The colour of band k (0-based) as painted: plain RGB; black outside
    // 0..NrColors - 1.
    vcl::TColor BandColor(int32_t k) const;
    // The first pixel of band k along the gradient for an extent of Size
    // pixels (k = NrColors gives Size).
    int32_t BandEdge(int32_t k, int32_t Size) const;

    // Draws the gradient, grid and frame on a canvas of Width x Height.
    void DrawGradient(vcl::TCanvas& Canvas, int32_t Width, int32_t Height) const;

    vcl::TNotifyEvent OnPaint;

protected:
    void Paint() override;

private:
    void Changed();
    vcl::TColor a_ = 0x000080, b_ = 0x00FFFF; // unflipped start and end
    vcl::TColor first_ = 0x000080, last_ = 0x00FFFF;
    bool flipped_ = false;
    TGradType fillType_ = gtHoriz;
    int32_t nrColors_ = 16;
    TFrameStyle frame_ = PYX_pyxbase::fsNone;
    TGridMode gridMode_ = gmNone;
    vcl::TColor gridColor_ = 0x800000;
};

} // namespace PYX_gradfl
