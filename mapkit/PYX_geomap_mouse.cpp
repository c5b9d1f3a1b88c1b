// TGeoMap: the mouse state machine (box selection, zoom window, rubber band,
// panning, zoom by dragging) and its XOR feedback on the window.
#include "mapkit/PYX_geomap.h"

#include <algorithm>
#include <cmath>

#include "vcl/Forms.h"
#include "vcl/System.h"

namespace PYX_geomap {

using PYX_pyxbase::maNone;
using PYX_pyxbase::maPan;
using PYX_pyxbase::maPanHoriz;
using PYX_pyxbase::maPanVert;
using PYX_pyxbase::maRubberBand;
using PYX_pyxbase::maZoomDrag;
using PYX_pyxbase::maZoomWind;
using PYX_pyxbase::msFinished;
using PYX_pyxbase::msFirstCorner;
using PYX_pyxbase::msNormal;
using PYX_pyxbase::msRectDraw;
using vcl::TPoint;

// The smallest factor a zoom drag may apply to the magnification it started
// with (dragging down by the whole height would otherwise reach 0).
static constexpr double kMinDragFactor = 0.05;

// Draws the outline of the rectangle spanned by A and B in XOR mode, so a second identical call
// erases it and restores the pixels underneath. The pen mode and brush style are put back to copy
// and solid afterwards, so other drawing is not left in XOR mode.
void TGeoMap::XorRect(TPoint A, TPoint B)
{
    vcl::TCanvas& C = Canvas();
    C.Pen().SetColor(vcl::clWhite);
    C.Pen().SetMode(vcl::pmXor);
    C.Pen().SetStyle(vcl::psSolid);
    C.Brush().SetStyle(vcl::bsClear);
    // The corners are sorted so A and B may be any two opposite corners; right and bottom get one
    // more pixel so the outline passes through both points.
    C.Rectangle(std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X) + 1, std::max(A.Y, B.Y) + 1);
    C.Pen().SetMode(vcl::pmCopy);
    C.Brush().SetStyle(vcl::bsSolid);
}

// Draws the segment from A to B in XOR mode, which lets the rubber band erase its previous segment
// by drawing it again.
void TGeoMap::XorLine(TPoint A, TPoint B)
{
    vcl::TCanvas& C = Canvas();
    C.Pen().SetColor(vcl::clWhite);
    C.Pen().SetMode(vcl::pmXor);
    C.Pen().SetStyle(vcl::psSolid);
    C.MoveTo(A.X, A.Y);
    C.LineTo(B.X, B.Y);
    C.Pen().SetMode(vcl::pmCopy);
}

// Converts the last press, held in map image coordinates, through the calibration; gives 0
// whenever the calibration reports the result as not valid.
double TGeoMap::GetLastMClickLatitude() const noexcept
{
    bool valid = false;
    const double v = calib_.CalcLatitude(lastClick_.X, lastClick_.Y, valid);
    return valid ? v : 0;
}

double TGeoMap::GetLastMClickLongitude() const noexcept
{
    bool valid = false;
    const double v = calib_.CalcLongitude(lastClick_.X, lastClick_.Y, valid);
    return valid ? v : 0;
}

void TGeoMap::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y)
{
    const int32_t W = GetClientWidth(), H = GetClientHeight();
    // Every press is recorded in map image coordinates, whatever the mouse action, for the two
    // GetLastMClick getters.
    lastClick_ = ControlToMapImage({X, Y});
    // msFirstCorner is set only by MouseBox: a right press cancels the box, which ends MouseBox's
    // wait with false, and any other button fixes the first corner.
    if (boxState_ == msFirstCorner) {
        if (Button == vcl::mbRight) {
            boxState_ = msNormal;
        } else {
            boxStart_ = boxEnd_ = {X, Y};
            boxDrawn_ = false;
            boxState_ = msRectDraw;
        }
    }
    // The zoom window opens only for a left press inside the client area, and only if one is not
    // already open.
    if (mouseAction_ == maZoomWind && Button == vcl::mbLeft && !zoomWinOpen_ && X >= 0 && X <= W && Y >= 0 &&
        Y <= H) {
        zoomWinOpen_ = true;
        zoomStart_ = zoomEnd_ = {X, Y};
        zoomDrawn_ = false;
    }
    if (mouseAction_ == maRubberBand && Button == vcl::mbLeft) {
        // Ctrl+click continues a band already under way; with no band active, the next branch
        // begins one instead, Ctrl or not.
        if (Shift.Contains(vcl::ssCtrl) && rubberActive_) {
            TPoint p = ControlToMapImage({X, Y});
            if (OnContinueRubberBand) OnContinueRubberBand(this, p);
            // The segment drawn so far stays; the next starts here.
            rubberDrawn_ = false;
            rubberAnchor_ = rubberEnd_ = {X, Y};
        } else if (!rubberActive_) {
            rubberActive_ = true;
            TPoint p = ControlToMapImage({X, Y});
            if (OnBeginRubberBand) OnBeginRubberBand(this, p);
            rubberAnchor_ = rubberEnd_ = {X, Y};
            rubberDrawn_ = false;
        } else {
            // A third kind of click erases the segment still shown before ending the band.
            if (rubberDrawn_) XorLine(rubberAnchor_, rubberEnd_);
            rubberDrawn_ = false;
            rubberActive_ = false;
            TPoint p = ControlToMapImage({X, Y});
            if (OnEndRubberBand) OnEndRubberBand(this, p);
        }
    }
    // Clearing this makes the next move with the left button held take its position, pan and
    // magnification as the drag's origin.
    dragStarted_ = false;
    vcl::TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TGeoMap::MouseMove(vcl::TShiftState Shift, int X, int Y)
{
    const int32_t W = GetClientWidth(), H = GetClientHeight();
    const bool left = Shift.Contains(vcl::ssLeft);
    const bool inside = X >= 0 && X <= W && Y >= 0 && Y <= H;
    if (boxState_ == msRectDraw) {
        // The box end is kept within 1..W and 1..H; std::max keeps the clamp's upper bound at
        // least 1 when the client has zero width or height.
        const TPoint p{std::clamp(X, 1, std::max(1, W)), std::clamp(Y, 1, std::max(1, H))};
        // Erase the previous outline before drawing the new one, so only one is ever on screen.
        if (boxDrawn_) XorRect(boxStart_, boxEnd_);
        boxEnd_ = p;
        XorRect(boxStart_, boxEnd_);
        boxDrawn_ = true;
    }
    switch (mouseAction_) {
    case maPan:
    case maPanHoriz:
    case maPanVert:
        if (!left) {
            dragStarted_ = false;
        } else if (!dragStarted_) {
            dragStarted_ = true;
            dragStart_ = {X, Y};
            dragPanX_ = panX_;
            dragPanY_ = panY_;
        } else if (inside) {
            int32_t px = panX_, py = panY_;
            // The offset is measured from the drag's origin and divided by the magnification, so
            // the map follows the cursor. For example, at m_ = 2, dragging right by 10 pixels sets
            // panX to dragPanX_ - 5.
            if (mouseAction_ != maPanVert) px = vcl::SatRound(dragPanX_ + vcl::Round((dragStart_.X - X) / m_));
            if (mouseAction_ != maPanHoriz) py = vcl::SatRound(dragPanY_ + vcl::Round((dragStart_.Y - Y) / m_));
            SetViewNoPaint(m_, px, py);
            if (confinePan_) PanMapToFillWindow();
            ViewChanged();
            DoZoomPanEvent();
        }
        break;
    case maZoomWind:
        if (zoomWinOpen_) {
            const TPoint p{std::clamp(X, 0, W), std::clamp(Y, 0, H)};
            if (zoomDrawn_) XorRect(zoomStart_, zoomEnd_);
            zoomEnd_ = p;
            XorRect(zoomStart_, zoomEnd_);
            zoomDrawn_ = true;
        }
        break;
    case maZoomDrag:
        if (!left) {
            dragStarted_ = false;
        } else if (!dragStarted_) {
            dragStarted_ = true;
            dragStart_ = {X, Y};
            dragPanX_ = panX_;
            dragPanY_ = panY_;
            dragMag_ = m_;
        } else if (inside && W > 0 && H > 0) {
            // The view centre stays; the factor is taken from the drag's start
            // so that it does not compound over the moves.
            const double cx = vcl::Round(W / m_ / 2) + panX_, cy = vcl::Round(H / m_ / 2) + panY_;
            // Only the horizontal term is scaled by 0.05, so vertical drags dominate. With W = 400
            // and H = 300, dragging up by 150 gives a factor of 1.5, and dragging down by the
            // whole height gives 0.
            double factor = 1 - 0.05 * (dragStart_.X - X) / double(W) + (dragStart_.Y - Y) / double(H);
            factor = std::max(factor, kMinDragFactor);
            const double m = std::clamp(dragMag_ * factor, MinMagnification, MaxMagnification);
            // The pan puts the old centre back at the middle. With W = 400, m_ = 2 and panX_ =
            // 100, cx is 200; at m = 4 the new pan is 200 - 50 = 150.
            SetViewNoPaint(m, vcl::SatRound(cx - vcl::Round(W / m / 2)), vcl::SatRound(cy - vcl::Round(H / m / 2)));
            ViewChanged();
            DoZoomPanEvent();
        }
        break;
    case maRubberBand:
        if (rubberActive_) {
            if (rubberDrawn_) XorLine(rubberAnchor_, rubberEnd_);
            rubberEnd_ = {X, Y};
            XorLine(rubberAnchor_, rubberEnd_);
            rubberDrawn_ = true;
        }
        break;
    default:
        break;
    }
    vcl::TCustomControl::MouseMove(Shift, X, Y);
}

void TGeoMap::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y)
{
    // The base MouseUp may run handlers; when the token reports the control gone, no member is
    // touched after it.
    auto alive = AliveToken();
    vcl::TCustomControl::MouseUp(Button, Shift, X, Y);
    if (!*alive) return;
    const int32_t W = GetClientWidth(), H = GetClientHeight();
    if (boxState_ == msRectDraw) {
        if (boxDrawn_) XorRect(boxStart_, boxEnd_);
        boxDrawn_ = false;
        if (Button == vcl::mbRight) {
            boxState_ = msNormal;
        } else {
            // The final corner is clamped like the moving one; msFinished is what MouseBox's loop
            // waits for.
            boxEnd_ = {std::clamp(X, 1, std::max(1, W)), std::clamp(Y, 1, std::max(1, H))};
            boxState_ = msFinished;
        }
    }
    if (zoomWinOpen_) {
        if (zoomDrawn_) XorRect(zoomStart_, zoomEnd_);
        zoomDrawn_ = false;
        zoomWinOpen_ = false;
        if (Button == vcl::mbLeft) {
            const TPoint end{std::clamp(X, 0, W), std::clamp(Y, 0, H)};
            // The selected corners are sorted, then converted to map image coordinates.
            TPoint a = ControlToMapImage({std::min(zoomStart_.X, end.X), std::min(zoomStart_.Y, end.Y)});
            TPoint b = ControlToMapImage({std::max(zoomStart_.X, end.X), std::max(zoomStart_.Y, end.Y)});
            const double iw = double(b.X) - a.X, ih = double(b.Y) - a.Y;
            // A selection with no width or height in control or image pixels closes without
            // zooming.
            if (zoomStart_.X != end.X && zoomStart_.Y != end.Y && iw > 0 && ih > 0) {
                // The magnification fits the larger image dimension and the pan centres the
                // selection. With W = 400, H = 300 and a 200 × 100 selection, m = 2; the view
                // holds 200 × 150 pixels and the pan's Y moves up by 25.
                const double m = iw > ih ? W / iw : H / ih;
                const double mc = std::clamp(m, MinMagnification, MaxMagnification);
                SetViewNoPaint(mc, vcl::SatRound(a.X + vcl::Round((iw - W / mc) / 2)),
                               vcl::SatRound(a.Y + vcl::Round((ih - H / mc) / 2)));
                ViewChanged();
                DoZoomPanEvent();
            }
        }
    }
    // In pan and zoom-drag modes the view is passed to ZoomStateOnStack once per release, not at
    // each move.
    if (mouseAction_ == maPan || mouseAction_ == maPanHoriz || mouseAction_ == maPanVert ||
        mouseAction_ == maZoomDrag)
        ZoomStateOnStack();
    dragStarted_ = false;
}

// Runs a modal box selection in control coordinates. Returns false if a box is already in
// progress, if it is cancelled by a right click or MouseBoxAbort, or if the control goes away. The
// outputs are written only on success, with the corners sorted. The mouse action is set to maNone
// meanwhile, so pan and zoom don't react, and is restored afterwards.
bool TGeoMap::MouseBox(int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2)
{
    if (boxState_ != msNormal) return false; // one box at a time
    const auto saved = mouseAction_;
    mouseAction_ = maNone;
    boxState_ = msFirstCorner;
    auto alive = AliveToken();
    while (*alive && boxState_ != msFinished && boxState_ != msNormal) {
        // Input, timers and painting go on while the user drags the box.
        vcl::Application->RunFor(10);
    }
    // If the control was destroyed while events ran, none of its members may be touched.
    if (!*alive) return false;
    const bool done = boxState_ == msFinished;
    if (done) {
        X1 = std::min(boxStart_.X, boxEnd_.X);
        X2 = std::max(boxStart_.X, boxEnd_.X);
        Y1 = std::min(boxStart_.Y, boxEnd_.Y);
        Y2 = std::max(boxStart_.Y, boxEnd_.Y);
    }
    boxState_ = msNormal;
    mouseAction_ = saved;
    return done;
}

// Erases any outline still shown and returns to msNormal, which ends a waiting MouseBox with
// false.
void TGeoMap::MouseBoxAbort()
{
    if (boxState_ == msRectDraw && boxDrawn_) XorRect(boxStart_, boxEnd_);
    boxDrawn_ = false;
    boxState_ = msNormal;
}

} // namespace PYX_geomap
