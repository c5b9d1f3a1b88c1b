/*
 * Draws the bar off screen: each Paint fills buffer_ with the margin colour, the inner area with
 * the background colour and optional picture, then the bar, both frames and the value text, and
 * copies the result to the control's canvas in one step. Setters store a property and call
 * Changed, which repaints unless the component is still loading; the generic Set skips equal
 * values. The two colour ends live in table_[0] and table_[1023], and Refill must run after either
 * changes so the entries between them follow. DrawBar looks up each bar position's colour through
 * GradientIndex in that table.
 */
#include "widgetkit/PYX_ProgBar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "corekit/PYX_stringl.h"
#include "vcl/Fonts.h"
#include "vcl/System.h"
#include "widgetkit/PYX_RotLab.h"

namespace PYX_ProgBar {

using vcl::TColor;

int32_t GradientIndex(TColorMapping Mode, int64_t e, int64_t Len, int64_t Full) noexcept
{
    // Scales x/d to 0..1023 and rounds; a zero divisor gives 0, so an inner area or bar of no
    // length picks the first entry instead of dividing by zero.
    auto scaled = [](int64_t x, int64_t d) { return d == 0 ? 0.0 : vcl::Round(double(x) * 1023.0 / double(d)); };
    double k = 0;
    switch (Mode) {
    case cgmCover: k = scaled(e, Full); break;
    case cgmStretch: k = scaled(e, Len); break;
    // The last term lines up the tip (e = Len-1) with entry 1023. Example: Full 200, Len 100: e =
    // 0 gives 0 + 1023 - 506 = 517, and e = 99 gives 506 + 1023 - 506 = 1023.
    case cgmMove: k = scaled(e, Full) + 1023 - scaled(Len - 1, Full); break;
    }
    // Clamped because positions past Full (a value above Max) scale beyond the table: cgmCover
    // with e = 250 of Full 200 gives 1279, drawn as 1023.
    return static_cast<int32_t>(std::clamp(k, 0.0, 1023.0));
}

TProgBar::TProgBar(vcl::TComponent* AOwner)
    : vcl::TGraphicControl(AOwner),
      backImg_(std::make_unique<vcl::TBitmap>(10, 10)),
      buffer_(std::make_unique<vcl::TBitmap>())
{
    // Only the two ends are set; Refill derives every entry between them.
    table_[0] = 0x00FF0000;
    table_[kColorCount - 1] = 0x000000FF;
    Refill();
    // Opaque because Paint covers every pixel of the control from buffer_.
    SetOpaque(true);
    SetBounds(GetLeft(), GetTop(), 300, 28);
}

TProgBar::~TProgBar() = default;

void TProgBar::Changed()
{
    // Every setter goes through here; nothing is repainted while the component is loading.
    if (!GetComponentState().Loading) Repaint();
}

void TProgBar::FontChanged()
{
    vcl::TGraphicControl::FontChanged();
    Changed();
}

template <typename T>
void TProgBar::Set(T& field, T v)
{
    // An equal value returns early, so setting a property to its present value does not repaint.
    if (field == v) return;
    field = v;
    Changed();
}

void TProgBar::Refill()
{
    // Interpolated entries are plain colours; system colours at the ends are
    // resolved first so that they blend as the colours they show.
    const TColor c0 = vcl::ColorToRGB(table_[0]) & 0xFFFFFF, c1 = vcl::ColorToRGB(table_[kColorCount - 1]) & 0xFFFFFF;
    // Entry i lies at t = i/1023 between the ends and each 8-bit channel is interpolated and
    // truncated: for channel ends 0 and 255, entry 512 gets 127.6, stored as 127.
    for (int i = 1; i < kColorCount - 1; ++i) {
        const double t = i / 1023.0;
        TColor c = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const double b0 = (c0 >> shift) & 0xFF, b1 = (c1 >> shift) & 0xFF;
            c |= TColor(vcl::SatTrunc((b1 - b0) * t + b0)) << shift;
        }
        table_[i] = c;
    }
}

void TProgBar::SetValue(double v)
{
    // Non-finite values are dropped here, so value_, min_ and max_ stay finite for the fraction in
    // DrawBar.
    if (std::isfinite(v)) Set(value_, v);
}
void TProgBar::SetMin(double v)
{
    if (std::isfinite(v)) Set(min_, v);
}
void TProgBar::SetMax(double v)
{
    if (std::isfinite(v)) Set(max_, v);
}
void TProgBar::SetRange(double A, double B)
{
    if (!std::isfinite(A) || !std::isfinite(B)) return;
    // Unlike the single setters, this orders the pair and repaints even when nothing changed.
    min_ = std::min(A, B);
    max_ = std::max(A, B);
    Changed();
}
void TProgBar::SetDirection(TDirection v)
{
    // Only directions up to dirRightward are accepted; anything else leaves the present direction.
    if (v <= PYX_pyxbase::dirRightward) Set(direction_, v);
}

void TProgBar::SetColorMin(TColor v)
{
    // No equality check: the table is refilled and the control repainted on every call.
    table_[0] = v;
    Refill();
    Changed();
}
void TProgBar::SetColorMax(TColor v)
{
    table_[kColorCount - 1] = v;
    Refill();
    Changed();
}
TColor TProgBar::GetBarColorElem(int32_t Index) const noexcept
{
    return Index >= 0 && Index < kColorCount ? table_[size_t(Index)] : 0;
}
void TProgBar::SetBarColorElem(int32_t Index, TColor Color) noexcept
{
    // Writes bypass Changed, and the next SetColorMin or SetColorMax overwrites entries 1..1022
    // through Refill.
    if (Index >= 0 && Index < kColorCount) table_[size_t(Index)] = Color;
}

void TProgBar::SetShowColorGradient(bool v) { Set(gradient_, v); }
void TProgBar::SetColorMapMode(TColorMapping v)
{
    if (v <= cgmMove) Set(mapMode_, v);
}
void TProgBar::SetColorMargin(TColor v) { Set(colorMargin_, v); }
void TProgBar::SetColorBackGnd(TColor v) { Set(colorBackGnd_, v); }
void TProgBar::SetColorGrid(TColor v) { Set(colorGrid_, v); }
void TProgBar::SetGridDist(int32_t v) { Set(gridDist_, v); }
void TProgBar::SetMarginLeft(int32_t v) { Set(margin_[0], v); }
void TProgBar::SetMarginTop(int32_t v) { Set(margin_[1], v); }
void TProgBar::SetMarginRight(int32_t v) { Set(margin_[2], v); }
void TProgBar::SetMarginBottom(int32_t v) { Set(margin_[3], v); }
void TProgBar::SetFrameStyleOuter(TFrameStyle v)
{
    if (v <= PYX_pyxbase::fsEngraved) Set(frameOuter_, v);
}
void TProgBar::SetFrameStyleInner(TFrameStyle v)
{
    if (v <= PYX_pyxbase::fsEngraved) Set(frameInner_, v);
}
void TProgBar::SetColorScheme(TColorScheme v)
{
    // Schemes beyond csSystem are ignored; csSystem takes the frame colours from the system button
    // colours, every other scheme uses fixed gray and white.
    if (v > PYX_pyxbase::csSystem || v == colorScheme_) return;
    colorScheme_ = v;
    frameDark_ = v == PYX_pyxbase::csSystem ? vcl::clBtnShadow : vcl::clGray;
    frameLight_ = v == PYX_pyxbase::csSystem ? vcl::clBtnHighlight : vcl::clWhite;
    Changed();
}
void TProgBar::SetTextVisible(bool v)
{
    textVisible_ = v;
    Changed();
}
void TProgBar::SetTextPosX(int32_t v)
{
    // Clamped to the size the control has now; a later resize does not move the stored position
    // back inside.
    textPosX_ = std::clamp(v, 0, GetWidth());
    Changed();
}
void TProgBar::SetTextPosY(int32_t v)
{
    textPosY_ = std::clamp(v, 0, GetHeight());
    Changed();
}
void TProgBar::SetTextAlignment(vcl::TAlignment v)
{
    if (v <= vcl::taCenter) Set(textAlign_, v);
}
void TProgBar::SetTextDecPlaces(int32_t v)
{
    // Clamped to -2..10; this and the other text setters repaint even without a change.
    textDecPlaces_ = std::clamp(v, -2, 10);
    Changed();
}
void TProgBar::SetTextAngle(int32_t v)
{
    textAngle_ = std::clamp(v, 0, 360);
    Changed();
}

void TProgBar::SetBackGroundImg(const std::string& FileName)
{
    if (FileName.empty()) {
        // The bitmap itself is kept; Paint draws it only while the name is non-empty.
        backImgName_.clear();
    } else {
        // Loading into a separate bitmap keeps the present picture and name when LoadFromFile
        // throws.
        auto fresh = std::make_unique<vcl::TBitmap>();
        try {
            fresh->LoadFromFile(FileName);
            backImg_ = std::move(fresh);
            backImgName_ = FileName;
        } catch (const vcl::Exception&) {
            // Name and picture stay as they were.
        }
    }
    Changed();
}

void TProgBar::Assign(const vcl::TPersistent* Source)
{
    // Other sources go to the base class; assigning a bar to itself returns before anything is
    // copied.
    const auto* s = dynamic_cast<const TProgBar*>(Source);
    if (!s) {
        vcl::TGraphicControl::Assign(Source);
        return;
    }
    if (s == this) return;
    frameOuter_ = s->frameOuter_;
    frameInner_ = s->frameInner_;
    value_ = s->value_;
    max_ = s->max_;
    min_ = s->min_;
    colorMargin_ = s->colorMargin_;
    frameDark_ = s->frameDark_;
    frameLight_ = s->frameLight_;
    colorScheme_ = s->colorScheme_;
    direction_ = s->direction_;
    // The whole table is copied, including entries set by SetBarColorElem, so no Refill is needed.
    table_ = s->table_;
    *backImg_ = *s->backImg_;
    colorBackGnd_ = s->colorBackGnd_;
    gradient_ = s->gradient_;
    colorGrid_ = s->colorGrid_;
    gridDist_ = s->gridDist_;
    mapMode_ = s->mapMode_;
    std::copy(std::begin(s->margin_), std::end(s->margin_), margin_);
    backImgName_ = s->backImgName_;
    textPosX_ = s->textPosX_;
    textPosY_ = s->textPosY_;
    textDecPlaces_ = s->textDecPlaces_;
    textAngle_ = s->textAngle_;
    textAlign_ = s->textAlign_;
    // The event handler is copied too, so both bars call the same handler.
    OnShowValue = s->OnShowValue;
    textVisible_ = s->textVisible_;
    Changed();
}

void TProgBar::AssignTo(vcl::TPersistent& Dest) const
{
    // A copy between two bars runs through the destination's Assign.
    if (auto* d = dynamic_cast<TProgBar*>(&Dest)) d->Assign(this);
    else vcl::TGraphicControl::AssignTo(Dest);
}

std::string TProgBar::ValueText() const
{
    // Exchanges -1 and -2 before passing the count to strff; 0..10 pass unchanged.
    const int32_t d = textDecPlaces_ == -1 ? -2 : textDecPlaces_ == -2 ? -1 : textDecPlaces_;
    return PYX_stringl::strff(value_, 1, d);
}

void TProgBar::Paint()
{
    const int32_t W = GetWidth(), H = GetHeight();
    if (W <= 0 || H <= 0) return;
    // The buffer is resized only when the control's size changed.
    if (buffer_->GetWidth() != W || buffer_->GetHeight() != H) buffer_->SetSize(W, H);
    vcl::TCanvas& c = buffer_->Canvas();
    c.SetCopyMode(vcl::cmSrcCopy);
    c.Pen().SetMode(vcl::pmCopy);
    c.Pen().SetStyle(vcl::psSolid);
    c.Pen().SetWidth(1);
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(colorMargin_);
    // The margin colour first covers every pixel; the inner area and the bar are drawn over it.
    c.FillRect({0, 0, W, H});
    const int32_t ML = margin_[0], MT = margin_[1], MR = margin_[2], MB = margin_[3];
    // SatRound keeps W - MR inside int32 when a margin is very large or negative.
    const vcl::TRect inner{ML, MT, vcl::SatRound(double(W) - MR), vcl::SatRound(double(H) - MB)};
    c.Brush().SetColor(colorBackGnd_);
    c.FillRect(inner);
    if (!backImgName_.empty()) c.StretchDraw(inner, *backImg_);
    // Order matters: the bar may run past the inner area, the frames drawn after it paint over
    // that, and the text comes last so it lies over everything.
    DrawBar(c);
    DrawFrame(c, frameInner_, inner.Left, inner.Top, inner.Right, inner.Bottom);
    DrawFrame(c, frameOuter_, 0, 0, W, H);
    if (textVisible_) DrawValueText(c);
    // The finished picture reaches the screen in one copy, so partial drawing is never seen.
    Canvas().Draw(0, 0, *buffer_);
}

void TProgBar::DrawBar(vcl::TCanvas& c)
{
    const int64_t W = GetWidth(), H = GetHeight();
    const int64_t ML = margin_[0], MT = margin_[1], MR = margin_[2], MB = margin_[3];
    const bool vertical = direction_ == PYX_pyxbase::dirUpward || direction_ == PYX_pyxbase::dirDownward;
    const int64_t full = vertical ? H - MT - MB : W - ML - MR;
    // No bar for an empty range; otherwise the fraction, unlimited above.
    const double f = max_ == min_ ? 0.0 : (value_ / 2 - min_ / 2) / (max_ / 2 - min_ / 2);
    // SatRound64 saturates for a huge fraction; a value below Min gives a negative length and
    // returns.
    const int64_t len = vcl::SatRound64(double(full) * f);
    if (len <= 0) return;
    // Bar position e (0 at the start edge) to the pixel row or column; only
    // positions that can reach the picture are drawn.
    auto at = [&](int64_t e) -> int64_t {
        switch (direction_) {
        case PYX_pyxbase::dirUpward: return H - MB - 1 - e;
        case PYX_pyxbase::dirDownward: return MT + e;
        case PYX_pyxbase::dirLeftward: return W - MR - 1 - e;
        default: return ML + e;
        }
    };
    // Positions are clipped against the whole control, not the inner area, so a bar above Max runs
    // over margin and frame up to the edge.
    const int64_t extent = vertical ? H : W;
    auto reaches = [&](int64_t p) { return p >= 0 && p < extent; };
    auto line = [&](int64_t e, TColor colour) {
        const int64_t p = at(e);
        if (!reaches(p)) return;
        c.Brush().SetColor(colour);
        const int32_t q = int32_t(p);
        if (vertical) c.FillRect({int32_t(ML), q, vcl::SatRound(double(W - MR)), q + 1});
        else c.FillRect({q, int32_t(MT), q + 1, vcl::SatRound(double(H - MB))});
    };
    // The positions whose pixels lie inside the picture: e in [lo, hi].
    const int64_t p0 = at(0), p1 = at(len - 1);
    int64_t lo = 0, hi = len - 1;
    const int64_t first = std::min(p0, p1), last = std::max(p0, p1);
    const bool forward = p1 >= p0;
    const int64_t clipFirst = std::max<int64_t>(first, 0), clipLast = std::min<int64_t>(last, extent - 1);
    if (clipFirst > clipLast) return;
    // Turns the clipped pixel range back into positions: rightward with W 300, ML 4 and len 1000
    // gives p0 4 and p1 1003, clipped to 4..299, so lo 0 and hi 295; a mirrored bar counts back
    // from p0.
    lo = forward ? clipFirst - p0 : p0 - clipLast;
    hi = forward ? clipLast - p0 : p0 - clipFirst;

    c.Brush().SetStyle(vcl::bsSolid);
    if (gradient_ && !vertical) {
        // Every row of a horizontal bar shows the same colours: build the row
        // once and copy it.
        const int64_t x0 = std::min(at(lo), at(hi));
        // One entry per drawn column, indexed from the leftmost drawn column, so a leftward bar
        // fills it in reverse.
        std::vector<uint32_t> colours(size_t(hi - lo + 1));
        for (int64_t e = lo; e <= hi; ++e)
            colours[size_t(at(e) - x0)] = vcl::ColorToRGB(table_[size_t(GradientIndex(mapMode_, e, len, full))]) & 0xFFFFFF;
        // Rows from the top margin to the bottom margin, clipped to the bitmap.
        const int64_t y0 = std::max<int64_t>(MT, 0), y1 = std::min<int64_t>(H - MB, H);
        // Writes plain RGB values straight into the buffer's scan lines instead of through the
        // canvas.
        for (int64_t y = y0; y < y1; ++y)
            std::copy(colours.begin(), colours.end(), buffer_->ScanLine(int32_t(y)) + x0);
    } else if (gradient_) {
        // A vertical gradient is drawn as one full-width row per position.
        for (int64_t e = lo; e <= hi; ++e) line(e, table_[size_t(GradientIndex(mapMode_, e, len, full))]);
    } else {
        // Without a gradient the bar is one rectangle in the ColorMin colour spanning the clipped
        // positions.
        c.Brush().SetColor(table_[0]);
        const int32_t a = int32_t(std::min(at(lo), at(hi))), b = int32_t(std::max(at(lo), at(hi))) + 1;
        if (vertical) c.FillRect({int32_t(ML), a, vcl::SatRound(double(W - MR)), b});
        else c.FillRect({a, int32_t(MT), b, vcl::SatRound(double(H - MB))});
    }
    if (gridDist_ > 1) {
        // Lines every GridDist pixels from the start edge, over the whole bar
        // (up to its tip across, one short of it upwards).
        const int64_t end = vertical ? len - 1 : len;
        // Starts at the grid line at or before lo, skipping the clipped positions before it; line
        // drops any that fall outside the control.
        const int64_t startK = lo / gridDist_;
        // With GridDist 10 and len 30, a horizontal bar gets lines at 0, 10, 20 and 30 (one pixel
        // past its tip), a vertical one at 0, 10 and 20 only.
        for (int64_t k = startK; k * gridDist_ <= std::min(end, hi + 1); ++k) line(k * gridDist_, colorGrid_);
    }
}

void TProgBar::DrawFrame(vcl::TCanvas& c, TFrameStyle Style, int32_t L, int32_t T, int32_t R, int32_t B)
{
    // A clear brush makes Rectangle draw outlines only.
    c.Brush().SetStyle(vcl::bsClear);
    auto pen = [&c](TColor col) { c.Pen().SetColor(col); };
    auto line = [&c](std::initializer_list<vcl::TPoint> pts) {
        auto it = pts.begin();
        c.MoveTo(it->X, it->Y);
        for (++it; it != pts.end(); ++it) c.LineTo(it->X, it->Y);
    };
    auto corners = [&] {
        c.SetPixel(L, B - 1, colorMargin_);
        c.SetPixel(R - 1, T, colorMargin_);
    };
    switch (Style) {
    case PYX_pyxbase::fsSimple:
        pen(frameDark_);
        c.Rectangle(L, T, R, B);
        break;
    case PYX_pyxbase::fsLowered:
    case PYX_pyxbase::fsRaised: {
        const bool lowered = Style == PYX_pyxbase::fsLowered;
        // Lowered draws the top and left edges black and the bottom and right edges light; raised
        // swaps the two.
        pen(lowered ? vcl::clBlack : frameLight_);
        line({{L + 1, B - 3}, {L + 1, T + 1}, {R - 1, T + 1}});
        pen(lowered ? frameLight_ : vcl::clBlack);
        line({{L + 1, B - 1}, {R - 1, B - 1}, {R - 1, T}});
        pen(frameDark_);
        // The dark rectangle stops one pixel short at right and bottom, leaving that row and
        // column to the line drawn before.
        c.Rectangle(L, T, R - 1, B - 1);
        corners();
        break;
    }
    case PYX_pyxbase::fsEmbossed:
    case PYX_pyxbase::fsEngraved: {
        const bool embossed = Style == PYX_pyxbase::fsEmbossed;
        // Two outlines one pixel apart: embossed shifts the dark one right and down, engraved the
        // light one.
        pen(embossed ? frameDark_ : frameLight_);
        c.Rectangle(L + 1, T + 1, R, B);
        pen(embossed ? frameLight_ : frameDark_);
        c.Rectangle(L, T, R - 1, B - 1);
        corners();
        break;
    }
    // fsNone and any other style draw no frame.
    default: break;
    }
    // A solid brush again, so later fills on this canvas are not transparent.
    c.Brush().SetStyle(vcl::bsSolid);
}

void TProgBar::DrawValueText(vcl::TCanvas& c)
{
    vcl::TFont& font = c.Font();
    // The control's font is copied on every paint; escapement and orientation take tenths of a
    // degree.
    font.Assign(&Font());
    font.SetEscapement(textAngle_ * 10);
    font.SetOrientation(textAngle_ * 10);
    // A clear brush keeps the text's background from covering the bar.
    c.Brush().SetStyle(vcl::bsClear);
    std::string text = ValueText();
    if (OnShowValue) OnShowValue(this, text);
    // The same anchor rule as the rotated label's.
    const vcl::TPoint ext = c.TextExtent(text);
    const vcl::TPoint at = PYX_RotLab::TRotLab::ReferencePoint(textPosX_, textPosY_, textAngle_, textAlign_, ext.X, ext.Y);
    c.TextOut(at.X, at.Y, text);
    c.Brush().SetStyle(vcl::bsSolid);
}

} // namespace PYX_ProgBar
