// Pens, brushes and the canvas: state, pixels, rectangles and text.
#include "vcl/Graphics.h"
#include "vcl/internal/DrawLog.h"

#include <cmath>

#include "vcl/Fonts.h"
#include "vcl/internal/Raster.h"
#include "vcl/ImageFiles.h"

namespace vcl {

using detail::Box64;

// Fires the OnChange handler only if one is set; every setter below reaches here only when a
// stored value actually changes.
void TGraphicsObject::Changed()
{
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------
void TPen::Assign(const TPersistent* Source)
{
    // Copies all four pen fields from another TPen and fires Changed once; assigning a pen to
    // itself returns without any notification.
    if (auto* p = dynamic_cast<const TPen*>(Source)) {
        if (p == this) return;
        color_ = p->color_;
        width_ = p->width_;
        style_ = p->style_;
        mode_ = p->mode_;
        Changed();
        return;
    }
    // A source that is not a TPen goes to the base class Assign.
    TPersistent::Assign(Source);
}

void TPen::SetColor(TColor c)
{
    if (c == color_) return;
    color_ = c;
    Changed();
}

void TPen::SetWidth(int32_t w)
{
    // Widths below 1 are raised to 1, so SetWidth(0) or SetWidth(-5) gives a one-pixel pen, and
    // Changed fires only if the clamped width differs.
    w = std::max(w, 1);
    if (w == width_) return;
    width_ = w;
    Changed();
}

void TPen::SetStyle(TPenStyle s)
{
    // Styles past psInsideFrame are dropped silently, like an unchanged style.
    if (s == style_ || s > psInsideFrame) return;
    style_ = s;
    Changed();
}

void TPen::SetMode(TPenMode m)
{
    // Modes past pmNotXor are dropped silently.
    if (m == mode_ || m > pmNotXor) return;
    mode_ = m;
    Changed();
}

void TBrush::Assign(const TPersistent* Source)
{
    if (auto* b = dynamic_cast<const TBrush*>(Source)) {
        if (b == this) return;
        color_ = b->color_;
        style_ = b->style_;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TBrush::SetColor(TColor c)
{
    if (c == color_) return;
    color_ = c;
    Changed();
}

void TBrush::SetStyle(TBrushStyle s)
{
    // Styles past bsDiagCross are dropped silently.
    if (s == style_ || s > bsDiagCross) return;
    style_ = s;
    Changed();
}

// ---------------------------------------------------------------------------
namespace detail {

// Returns nullopt when the outline should not be drawn (clear style or clNone). clDefault becomes
// clWindowText, and the mask keeps only the low 24 bits, so stored pixels have a zero top byte.
std::optional<PenPaint> ResolvePen(const TPen& pen)
{
    if (pen.GetStyle() == psClear || pen.GetColor() == clNone) return std::nullopt;
    TColor c = pen.GetColor() == clDefault ? clWindowText : pen.GetColor();
    PenPaint p;
    p.Color = ColorToRGB(c) & 0xFFFFFFu;
    p.Mode = pen.GetMode();
    p.Width = pen.GetWidth();
    p.Style = pen.GetStyle();
    return p;
}

// Same rules as ResolvePen, except that clDefault becomes clWindow.
std::optional<BrushPaint> ResolveBrush(const TBrush& brush)
{
    if (brush.GetStyle() == bsClear || brush.GetColor() == clNone) return std::nullopt;
    TColor c = brush.GetColor() == clDefault ? clWindow : brush.GetColor();
    BrushPaint b;
    b.Color = ColorToRGB(c) & 0xFFFFFFu;
    b.Style = brush.GetStyle();
    return b;
}

void FillBox(const TSurface& s, const TRect& clip, const Box64& b, const BrushPaint& brush)
{
    // The 64-bit box is clipped first, so the loop only visits rows and columns inside the clip
    // rectangle.
    TRect r = ClipBox(b, clip);
    if (r.IsEmpty()) return;
    for (int32_t y = r.Top; y < r.Bottom; ++y) brush.Span(s.Row(y), y, r.Left, r.Right);
}

void PenBox(const TSurface& s, const TRect& clip, const Box64& b, const PenPaint& pen)
{
    // Like FillBox, but each row is painted with the pen colour through the pen's mode.
    TRect r = ClipBox(b, clip);
    if (r.IsEmpty()) return;
    for (int32_t y = r.Top; y < r.Bottom; ++y) PaintSpan(s.Row(y), r.Left, r.Right, pen.Color, pen.Mode);
}

} // namespace detail

// ---------------------------------------------------------------------------
TCanvas::TCanvas(TCanvasKind kind) : kind_(kind) {}

// Goes through SetSurface so an unusable surface is emptied and the clip is set.
TCanvas::TCanvas(const TSurface& surface, TCanvasKind kind) : kind_(kind) { SetSurface(surface); }

TCanvas::~TCanvas() = default;

namespace detail {
// Global drawing hook; while it is null, SetPixel, TextOut and TextRect skip building their log
// records.
TDrawLogFn drawLog = nullptr;
} // namespace detail

void TCanvas::SetSurface(const TSurface& s)
{
    surface_ = s;
    // A surface with no pixels or a non-positive size becomes empty, so its bounds are empty and
    // every drawing call clips to nothing.
    if (!surface_.Pixels || surface_.Width <= 0 || surface_.Height <= 0) surface_ = {};
    // Installing a surface always resets the clip to the whole surface.
    clip_ = surface_.Bounds();
}

TFont& TCanvas::Font()
{
    // The font is created on first use.
    if (!font_) font_ = std::make_unique<TFont>();
    return *font_;
}

// The clip never extends past the surface bounds.
void TCanvas::SetClipRect(const TRect& r) { clip_ = IntersectRect(r, surface_.Bounds()); }

void TCanvas::ResetClipRect() { clip_ = surface_.Bounds(); }

TColor TCanvas::GetPixel(int32_t X, int32_t Y) const noexcept
{
    // Reads check only the surface bounds, not the clip; points outside the surface return clNone.
    if (!surface_.Bounds().Contains(X, Y)) return clNone;
    return surface_.Row(Y)[X];
}

void TCanvas::SetPixel(int32_t X, int32_t Y, TColor c)
{
    RequireDrawing();
    if (detail::drawLog) {
        const TPoint at{X, Y};
        detail::LogDraw(*this, {detail::dcSetPixel, {}, &at, 1, nullptr, c});
    }
    // The call is logged before this check, so clipped or clNone pixels still appear in the log.
    if (c == clNone || !clip_.Contains(X, Y)) return;
    if (c == clDefault) c = clWindowText;
    surface_.Row(Y)[X] = ColorToRGB(c) & 0xFFFFFFu;
    Changed({X, Y, X + 1, Y + 1});
}

void TCanvas::FillRect(const TRect& r)
{
    RequireDrawing();
    detail::LogDraw(*this, {detail::dcFillRect, r});
    auto brush = detail::ResolveBrush(brush_);
    if (!brush) return;
    Box64 b{r.Left, r.Top, r.Right, r.Bottom};
    detail::FillBox(surface_, clip_, b, *brush);
    // Only the clipped part of the rectangle is reported as changed.
    Changed(detail::ClipBox(b, clip_));
}

void TCanvas::InvertRect(const TRect& r)
{
    RequireDrawing();
    detail::LogDraw(*this, {detail::dcInvertRect, r});
    TRect c = IntersectRect(r, clip_);
    if (c.IsEmpty()) return;
    // pmNot with colour 0 inverts every pixel of each span.
    for (int32_t y = c.Top; y < c.Bottom; ++y) detail::PaintSpan(surface_.Row(y), c.Left, c.Right, 0, pmNot);
    Changed(c);
}

void TCanvas::FrameRect(const TRect& r)
{
    RequireDrawing();
    detail::LogDraw(*this, {detail::dcFrameRect, r});
    // The frame is always one pixel thick, whatever the pen width. For (0,0,4,3): top row y=0,
    // bottom row y=2, and side columns x=0 and x=3 at y=1 only. The height and width tests keep
    // any pixel from being painted twice, which matters for modes such as pmNot.
    if (r.IsEmpty()) return;
    auto pen = detail::ResolvePen(pen_);
    if (!pen) return;
    detail::PenPaint p = *pen;
    int64_t L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
    detail::PenBox(surface_, clip_, {L, T, R, T + 1}, p);
    if (B - T > 1) detail::PenBox(surface_, clip_, {L, B - 1, R, B}, p);
    if (B - T > 2) {
        detail::PenBox(surface_, clip_, {L, T + 1, L + 1, B - 1}, p);
        if (R - L > 1) detail::PenBox(surface_, clip_, {R - 1, T + 1, R, B - 1}, p);
    }
    Changed(detail::ClipBox({L, T, R, B}, clip_));
}

void TCanvas::Rectangle(int32_t L0, int32_t T0, int32_t R0, int32_t B0)
{
    RequireDrawing();
    detail::LogDraw(*this, {detail::dcRectangle, {L0, T0, R0, B0}});
    // Corners are normalised and widened to 64 bits, so the pen offsets below cannot overflow.
    int64_t L = std::min(L0, R0), R = std::max(L0, R0), T = std::min(T0, B0), B = std::max(T0, B0);
    // A zero width or height draws nothing at all.
    if (R == L || B == T) return;
    auto pen = detail::ResolvePen(pen_);
    auto brush = detail::ResolveBrush(brush_);
    if (!pen) {
        // Without a pen, the brush fills [L,R-1)×[T,B-1), leaving the right column and bottom row
        // unpainted, yet the whole rectangle is reported as changed.
        if (brush) detail::FillBox(surface_, clip_, {L, T, R - 1, B - 1}, *brush);
        Changed(detail::ClipBox({L, T, R, B}, clip_));
        return;
    }
    detail::PenPaint p = *pen;
    // The frame [outer) minus [inner).
    Box64 outer, inner;
    // psInsideFrame keeps the whole pen inside the rectangle. For (0,0,10,10) with width 2, the
    // frame is outer (0,0,10,10) minus inner (2,2,8,8).
    if (p.Style == psInsideFrame) {
        int64_t w = p.Width;
        outer = {L, T, R, B};
        inner = {L + w, T + w, R - w, B - w};
    } else {
        // Otherwise the outer box grows by Lo on the left and top and by Hi on the right and
        // bottom, around an outline whose right and bottom run at R-1 and B-1.
        outer = {L - p.Lo(), T - p.Lo(), R + p.Hi(), B + p.Hi()};
        inner = {L + p.Hi() + 1, T + p.Hi() + 1, R - 1 - p.Lo(), B - 1 - p.Lo()};
    }
    // The brush fills only the inner box, so fill and pen never overlap.
    if (brush && !inner.Empty()) detail::FillBox(surface_, clip_, inner, *brush);
    // Dash styles are honoured only at width 1; wider pens with a dash style take the solid paths
    // below.
    bool styled = p.Width == 1 && p.Style >= psDash && p.Style <= psDashDotDot;
    if (styled) {
        // Dashes run around the outline from the top-left corner, clockwise.
        int64_t phase = 0;
        // A one-pixel-thin rectangle is drawn as a single line, so no pixel is painted twice.
        if (R - L == 1 || B - T == 1) {
            // A frame one pixel thin is a single line.
            detail::DrawLine(surface_, clip_, L, T, R - L == 1 ? L : R, R - L == 1 ? B : T, p, phase);
        } else {
            // All four sides share one phase variable, starting at the top-left corner.
            detail::DrawLine(surface_, clip_, L, T, R - 1, T, p, phase);
            detail::DrawLine(surface_, clip_, R - 1, T, R - 1, B - 1, p, phase);
            detail::DrawLine(surface_, clip_, R - 1, B - 1, L, B - 1, p, phase);
            detail::DrawLine(surface_, clip_, L, B - 1, L, T, p, phase);
        }
    } else if (inner.Empty()) {
        // When the pen fills the whole box, it is painted as one solid block.
        detail::PenBox(surface_, clip_, outer, p);
    } else {
        // The top and bottom bands span the full width, and the side bands lie between them, so
        // the four bands never overlap.
        detail::PenBox(surface_, clip_, {outer.L, outer.T, outer.R, inner.T}, p);
        detail::PenBox(surface_, clip_, {outer.L, inner.B, outer.R, outer.B}, p);
        detail::PenBox(surface_, clip_, {outer.L, inner.T, inner.L, inner.B}, p);
        detail::PenBox(surface_, clip_, {inner.R, inner.T, outer.R, inner.B}, p);
    }
    Changed(detail::ClipBox(outer, clip_));
}

// ---------------------------------------------------------------------------
// Text goes through the font engine.
namespace {
// clDefault for the font means clWindowText.
TColor ResolveFontColor(TColor c) { return c == clDefault ? clWindowText : c; }
} // namespace

void TCanvas::TextOut(int32_t X, int32_t Y, const std::string& Text)
{
    RequireDrawing();
    if (detail::drawLog) {
        const TPoint at{X, Y};
        detail::LogDraw(*this, {detail::dcTextOut, {}, &at, 1, &Text});
    }
    TFont& f = Font();
    int64_t w = ::vcl::TextWidth(f, Text), h = ::vcl::TextHeight(f);
    auto brush = detail::ResolveBrush(brush_);
    // Escapement is in tenths of a degree, reduced modulo a full turn; a negative escapement stays
    // negative.
    int32_t esc = f.GetEscapement() % 3600;
    Box64 cell{X, Y, X + w, Y + h};
    // Without rotation, the changed area is the text cell padded by one text height on each side.
    Box64 touched{X - h, Y - h, X + w + h, Y + 2 * h};
    if (esc != 0) {
        // The rotation runs counterclockwise on screen, since Y points down. For 900: c=0 and s=1,
        // so at(w,0) = (X, Y-w) and the text runs upward.
        double th = esc * (3.14159265358979323846 / 1800.0), c = std::cos(th), s = std::sin(th);
        auto at = [&](double a, double b) {
            return detail::Point64{SatRound64(X + a * c + b * s), SatRound64(Y - a * s + b * c)};
        };
        detail::Point64 pts[4] = {at(0, 0), at(double(w), 0), at(double(w), double(h)), at(0, double(h))};
        // The background is filled as the rotated cell quadrilateral.
        if (brush && w > 0) detail::FillPolygon64(surface_, clip_, pts, 4, *brush);
        int64_t ext = w + h;
        // A square reaching w+h from the origin contains the rotated cell at any angle.
        touched = {X - ext, Y - ext, X + ext + 1, Y + ext + 1};
    } else if (brush && w > 0) {
        detail::FillBox(surface_, clip_, cell, *brush);
    }
    TColor fc = ResolveFontColor(f.GetColor());
    // Glyphs are rendered only for a visible colour and a non-empty clip.
    if (fc != clNone && !clip_.IsEmpty())
        RenderText(f, surface_, clip_, X, Y, Text, ColorToRGB(fc) & 0xFFFFFFu);
    Changed(detail::ClipBox(touched, clip_));
}

void TCanvas::TextRect(const TRect& Rect, int32_t X, int32_t Y, const std::string& Text)
{
    RequireDrawing();
    if (detail::drawLog) {
        const TPoint at{X, Y};
        detail::LogDraw(*this, {detail::dcTextRect, Rect, &at, 1, &Text});
    }
    // Both the background fill and the glyphs are clipped to Rect ∩ clip, and only that area is
    // reported as changed.
    TRect c = IntersectRect(Rect, clip_);
    if (c.IsEmpty()) return;
    if (auto brush = detail::ResolveBrush(brush_))
        detail::FillBox(surface_, c, {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom}, *brush);
    TFont& f = Font();
    TColor fc = ResolveFontColor(f.GetColor());
    if (fc != clNone) RenderText(f, surface_, c, X, Y, Text, ColorToRGB(fc) & 0xFFFFFFu);
    Changed(c);
}

int32_t TCanvas::TextWidth(const std::string& Text) { return ::vcl::TextWidth(Font(), Text); }

// Height depends only on the font, not on the text.
int32_t TCanvas::TextHeight(const std::string&) { return ::vcl::TextHeight(Font()); }

TPoint TCanvas::TextExtent(const std::string& Text) { return {TextWidth(Text), TextHeight(Text)}; }

void TCanvas::SaveToPNG(const std::string& FileName) const { SavePNGFile(FileName, surface_); }

} // namespace vcl
