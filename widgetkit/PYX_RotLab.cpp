// Rotated label: the reference-point rule, rotated drawing and the frame.
#include "widgetkit/PYX_RotLab.h"

#include <cmath>
#include <numbers>

#include "vcl/System.h"

namespace PYX_RotLab {

TRotLab::TRotLab(vcl::TComponent* AOwner) : vcl::TLabel(AOwner)
{
    // The base setter is used so the control keeps its explicit 200 x 200 size and centre
    // alignment.
    vcl::TLabel::SetAutoSize(false);
    vcl::TLabel::SetAlignment(vcl::taCenter);
    SetParentFont(false);
    Font().SetName("Arial");
    Font().SetSize(11);
    SetBounds(GetLeft(), GetTop(), 200, 200);
}

void TRotLab::Changed()
{
    if (GetTransparent()) Invalidate();
    else if (GetParent()) Repaint();
}

void TRotLab::SetTextAngle(int32_t v)
{
    if (v == angle_) return;
    angle_ = v;
    Changed();
}

void TRotLab::SetPosX(int32_t v)
{
    // While auto-centred, the argument is ignored and the position is recomputed from the size.
    if (autoCenter_) {
        AdjustAutoCenter();
        return;
    }
    if (v == posX_) return;
    posX_ = v;
    Changed();
}

void TRotLab::SetPosY(int32_t v)
{
    if (autoCenter_) {
        AdjustAutoCenter();
        return;
    }
    if (v == posY_) return;
    posY_ = v;
    Changed();
}

void TRotLab::SetAutoCenter(bool v)
{
    if (v == autoCenter_) return;
    autoCenter_ = v;
    if (v) AdjustAutoCenter();
    Changed();
}

void TRotLab::SetAlignment(vcl::TAlignment v)
{
    // Only alignments up to taCenter are accepted; others are ignored without a repaint.
    if (v == GetAlignment() || v > vcl::taCenter) return;
    vcl::TLabel::SetAlignment(v);
    Changed();
}

void TRotLab::SetAntiAlias(bool v)
{
    if (v == antiAlias_) return;
    antiAlias_ = v;
    Changed();
}

void TRotLab::SetTransparent(bool v)
{
    if (v == GetTransparent()) return;
    vcl::TLabel::SetTransparent(v);
    Changed();
}

void TRotLab::SetFrameStyle(TFrameStyle v)
{
    if (v == frame_) return;
    frame_ = v;
    Changed();
}

void TRotLab::AdjustAutoCenter()
{
    // Integer halves: a 201 x 100 control centres at (100, 50). Nothing repaints when the point is
    // unchanged.
    const int32_t x = GetWidth() / 2, y = GetHeight() / 2;
    if (x == posX_ && y == posY_) return;
    posX_ = x;
    posY_ = y;
    Changed();
}

void TRotLab::Resize()
{
    // The centre is recomputed before the repaint and the base Resize.
    if (autoCenter_) AdjustAutoCenter();
    Changed();
    vcl::TLabel::Resize();
}

void TRotLab::Assign(const vcl::TPersistent* Source)
{
    const auto* s = dynamic_cast<const TRotLab*>(Source);
    if (!s) {
        vcl::TLabel::Assign(Source);
        return;
    }
    // Only this class's own fields are copied, followed by an invalidation with no centre
    // recomputation.
    autoCenter_ = s->autoCenter_;
    frame_ = s->frame_;
    angle_ = s->angle_;
    posX_ = s->posX_;
    posY_ = s->posY_;
    antiAlias_ = s->antiAlias_;
    Invalidate();
}

int32_t TRotLab::Escapement() const noexcept
{
    // Normalised first: any integer angle gives a valid escapement.
    int32_t a = angle_ % 360;
    if (a < 0) a += 360;
    return a * 10;
}

vcl::TPoint TRotLab::ReferencePoint(int32_t PosX, int32_t PosY, int32_t TextAngle, vcl::TAlignment Alignment,
                                    int32_t TextWidth, int32_t TextHeight)
{
    // Halves are taken in integer arithmetic before conversion, so an odd width loses half a
    // pixel.
    const double w = TextWidth / 2, h = TextHeight / 2;
    const double t = static_cast<double>(TextAngle % 360) / 180.0 * std::numbers::pi;
    const double s = std::sin(t), c = std::cos(t);
    double dx = 0, dy = 0;
    switch (Alignment) {
    case vcl::taLeftJustify:
        dx = -h * s;
        dy = -h * c;
        break;
    case vcl::taRightJustify:
        dx = -2 * w * c - h * s;
        dy = 2 * w * s - h * c;
        break;
    default:
        // Returns the text origin that puts (PosX, PosY) at the rotated text's centre; the other
        // cases use the left or right edge's midpoint. Example at angle 0: an 80 x 20 text centred
        // at (100, 100) starts at (60, 90).
        dx = -w * c - h * s;
        dy = w * s - h * c;
        break;
    }
    return {PosX + vcl::SatRound(dx), PosY + vcl::SatRound(dy)};
}

void TRotLab::PrepareFont(vcl::TCanvas& C) const
{
    C.Font().Assign(&const_cast<TRotLab*>(this)->Font());
    vcl::TLogFont lf = C.Font().GetLogFont();
    // Escapement and orientation are both set, so the glyphs turn with the line.
    lf.Escapement = lf.Orientation = Escapement();
    lf.CharSet = 0;
    lf.Pitch = vcl::fpDefault;
    lf.Quality = antiAlias_ ? vcl::fqAntialiased : vcl::fqDefault;
    C.Font().SetLogFont(lf);
    // A clear brush leaves the background behind the text unpainted.
    C.Brush().SetStyle(vcl::bsClear);
}

void TRotLab::DoDrawText(vcl::TRect& Rect, uint32_t Flags)
{
    std::string text = GetCaption();
    vcl::TCanvas& c = Canvas();
    PrepareFont(c);
    if (Flags & vcl::DT_CALCRECT) {
        // An empty caption, or a lone "&" shown as an accelerator, is measured with a space
        // appended so the rectangle is not empty.
        if (text.empty() || (text == "&" && GetShowAccelChar())) text += ' ';
        const vcl::TPoint e = c.TextExtent(text);
        Rect.Right = Rect.Left + e.X;
        Rect.Bottom = Rect.Top + e.Y;
        return;
    }
    const vcl::TPoint ref =
        ReferencePoint(posX_, posY_, angle_, GetAlignment(), c.TextWidth(text), c.TextHeight(text));
    if (GetEnabled()) {
        c.TextOut(ref.X, ref.Y, text);
    } else {
        // A disabled caption is drawn as a highlight copy offset by one pixel with the shadow copy
        // on top; the font colour is then restored.
        const vcl::TColor own = c.Font().GetColor();
        c.Font().SetColor(vcl::clBtnHighlight);
        c.TextOut(ref.X + 1, ref.Y + 1, text);
        c.Font().SetColor(vcl::clBtnShadow);
        c.TextOut(ref.X, ref.Y, text);
        c.Font().SetColor(own);
    }
}

void TRotLab::Paint()
{
    if (!GetParent() || !GetVisible()) return;
    vcl::TLabel::Paint();
    // The frame is drawn after the label's own painting, so it lies over the text.
    PYX_pyxbase::DrawFrame(Canvas(), frame_, 0, 0, GetWidth() - 1, GetHeight() - 1, vcl::clWhite, vcl::clSilver,
                           vcl::clGray, vcl::clBlack, vcl::clBlack);
}

} // namespace PYX_RotLab
