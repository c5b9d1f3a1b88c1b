// Thumbnails: geometry, scroll position, selection, painting and the mouse.
#include "widgetkit/PYX_Thumbnails.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "vcl/Graphics.h"

namespace PYX_Thumbnails {

namespace {

// Saturates a 64-bit value into the int32 range, so offsets such as n - Min that are computed in
// 64 bits cannot wrap when they are narrowed to a bit index.
int32_t Clamp32(int64_t v) noexcept
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Truncating division and its floor counterpart for row alignment: a slide
// before Min never occurs (positions are clamped), so both agree.
int64_t DivTrunc(int64_t a, int64_t b) noexcept { return a / b; }

// Every slide and control frame uses this fixed white, silver, grey and black palette; the
// ColorScheme fields are not passed here.
void SlideFrame(vcl::TCanvas& C, TFrameStyle Style, int32_t L, int32_t T, int32_t R, int32_t B)
{
    PYX_pyxbase::DrawFrame(C, Style, L, T, R, B, vcl::clWhite, vcl::clSilver, vcl::clGray, vcl::clBlack,
                           vcl::clBlack);
}

} // namespace

TThumbnails::TThumbnails(vcl::TComponent* AOwner) : vcl::TGraphicControl(AOwner)
{
    SetOpaque(true);
    // The bit field is created with this control as its owner, which is why the defaulted
    // destructor does not delete it.
    selection_ = new PYX_dstruct::TBitFld(this);
    SetBounds(GetLeft(), GetTop(), 260, 400);
}

TThumbnails::~TThumbnails() = default;

void TThumbnails::Changed()
{
    // A transparent control only invalidates, so the parent is drawn behind it first; an opaque
    // one repaints at once, but only once it has a parent.
    if (GetTransparent()) Invalidate();
    else if (GetParent()) Repaint();
}

// ---------------------------------------------------------------------------
// Properties

void TThumbnails::SetMin(int32_t v)
{
    // Clamping to 1..Max keeps Min <= Max, so the selection size Max - Min + 1 is at least 1.
    v = std::clamp(v, 1, max_);
    if (v == min_) return;
    min_ = v;
    selection_->SetSize(max_ - min_ + 1);
    // Example: Min goes from 1 to 5 while the position is 2.0 with 2 columns; AlignedPosition
    // clamps to 5, and the row start is 5 + 2*0 = 5, giving 5.0.
    if (firstThumbIx_ < min_ || firstThumbIx_ > max_) firstThumbIx_ = AlignedPosition(firstThumbIx_);
    Changed();
}

void TThumbnails::SetMax(int32_t v)
{
    v = std::max(v, 1);
    if (v == max_) return;
    max_ = v;
    // Min follows Max down so that the range never becomes empty.
    if (min_ > max_) min_ = max_;
    selection_->SetSize(max_ - min_ + 1);
    if (firstThumbIx_ < min_ || firstThumbIx_ > max_) firstThumbIx_ = AlignedPosition(firstThumbIx_);
    Changed();
}

void TThumbnails::SetSlideSize(int32_t v)
{
    v = std::max(v, 50);
    // The width cap is applied after the floor of 50, so in a control narrower than 50 the slides
    // end up smaller than 50.
    if (v > GetWidth()) v = GetWidth();
    if (v == slideSize_) return;
    slideSize_ = v;
    Changed();
}

void TThumbnails::SetSlideDistance(int32_t v)
{
    v = std::clamp(v, 0, 100);
    if (v == slideDistance_) return;
    slideDistance_ = v;
    Changed();
}

void TThumbnails::SetSlideMargin(int32_t v)
{
    v = std::clamp(v, 0, 100);
    if (v == slideMargin_) return;
    slideMargin_ = v;
    Changed();
}

void TThumbnails::SetFocusLinewidth(int32_t v)
{
    v = std::clamp(v, 0, 10);
    if (v == focusLinewidth_) return;
    focusLinewidth_ = v;
    Changed();
}

void TThumbnails::SetSlideSelectMode(TSlideSelectMode v)
{
    // Modes past ssmMultiple are ignored; any real change of mode drops the whole selection.
    if (v == selectMode_ || v > ssmMultiple) return;
    selectMode_ = v;
    selection_->Clear();
    Changed();
}

#define PYX_THUMBS_COLOUR_SETTER(Name, field)                                                                          \
    void TThumbnails::Set##Name(vcl::TColor v)                                                                         \
    {                                                                                                                  \
        if (v == field) return;                                                                                        \
        field = v;                                                                                                     \
        Changed();                                                                                                     \
    }
PYX_THUMBS_COLOUR_SETTER(ColorBackGnd, colBack_)
PYX_THUMBS_COLOUR_SETTER(ColorCover, colCover_)
PYX_THUMBS_COLOUR_SETTER(ColorSelected, colSelected_)
PYX_THUMBS_COLOUR_SETTER(ColorFocus, colFocus_)
PYX_THUMBS_COLOUR_SETTER(ColorMark, colMark_)
#undef PYX_THUMBS_COLOUR_SETTER

void TThumbnails::SetColorScheme(TColorScheme v)
{
    // Values past csSystem are ignored; csBWG uses plain grey and white, and the other schemes use
    // the system button colours.
    if (v == scheme_ || v > PYX_pyxbase::csSystem) return;
    scheme_ = v;
    colShadow_ = v == PYX_pyxbase::csBWG ? vcl::clGray : vcl::clBtnShadow;
    colHighlight_ = v == PYX_pyxbase::csBWG ? vcl::clWhite : vcl::clBtnHighlight;
    Changed();
}

void TThumbnails::SetFrameStyle(TFrameStyle v)
{
    // Frame styles past fsEngraved are rejected here and in the two setters below.
    if (v == frame_ || v > PYX_pyxbase::fsEngraved) return;
    frame_ = v;
    Changed();
}

void TThumbnails::SetOuterFrameStyle(TFrameStyle v)
{
    if (v == outerFrame_ || v > PYX_pyxbase::fsEngraved) return;
    outerFrame_ = v;
    Changed();
}

void TThumbnails::SetInnerFrameStyle(TFrameStyle v)
{
    if (v == innerFrame_ || v > PYX_pyxbase::fsEngraved) return;
    innerFrame_ = v;
    Changed();
}

void TThumbnails::SetAntiAlias(bool v)
{
    if (v == antiAlias_) return;
    antiAlias_ = v;
    Changed();
}

// ---------------------------------------------------------------------------
// Scroll position and selection

double TThumbnails::AlignedPosition(double Value) const noexcept
{
    // A value that does not compare (NaN) ends at Max.
    double v = std::isnan(Value) ? max_ : std::clamp(Value, static_cast<double>(min_), static_cast<double>(max_));
    // The integer slide is snapped back to the first slide of its row, counted from Min, and the
    // remainder becomes a fraction of a row. Example: Min 1, 3 columns, Value 8.5: t = 8 and d = 1
    // + 3*(7/3) = 7, so the result is 7 + 1.5/3 = 7.5. Because v - d < cols, the fraction stays
    // below 1, and the integer part is always a row start.
    const int64_t t = static_cast<int64_t>(std::trunc(v));
    const int64_t d = min_ + int64_t{cols_} * DivTrunc(t - min_, cols_);
    return static_cast<double>(d) + (v - static_cast<double>(d)) / cols_;
}

void TThumbnails::SetFirstThumbIx(double Value)
{
    // The first test skips the work for an unchanged value; the second skips the repaint when a
    // different value aligns to the current position, e.g. 9 and 8 both giving rows near 7.
    if (Value == firstThumbIx_) return;
    const double v = AlignedPosition(Value);
    if (v == firstThumbIx_) return;
    firstThumbIx_ = v;
    Changed();
}

bool TThumbnails::GetSelectedSlide(int32_t n) const noexcept
{
    return selection_->GetBit(Clamp32(int64_t{n} - min_));
}

void TThumbnails::SetSelectedSlide(int32_t n, bool Value)
{
    // Repaints even when the bit already had this value.
    selection_->SetBit(Clamp32(int64_t{n} - min_), Value);
    Changed();
}

void TThumbnails::ResetAllSelections()
{
    selection_->Clear();
    Changed();
}

int32_t TThumbnails::NumSlidesSelected() const noexcept { return selection_->CountTrueBits(); }

int32_t TThumbnails::FirstSelectedSlide() const noexcept
{
    const int32_t b = selection_->FirstTrueBit();
    // A negative bit index means nothing is selected, which is reported as Min - 1, one below any
    // slide.
    return b < 0 ? min_ - 1 : Clamp32(int64_t{b} + min_);
}

// ---------------------------------------------------------------------------
// Geometry

int32_t TThumbnails::ScrollShift() const noexcept
{
    // The fraction of a row that has scrolled out, in pixels. Example with the default pitch 120 +
    // 2 + 2*7 = 136: a position of 7.25 shifts the grid up by 34.
    const double frac = firstThumbIx_ - std::trunc(firstThumbIx_);
    return vcl::SatRound(frac * Pitch());
}

void TThumbnails::CalcSlidePos(int32_t n, int32_t& X, int32_t& Y) const noexcept
{
    const int64_t P = Pitch(), f = static_cast<int64_t>(std::trunc(firstThumbIx_));
    // k counts slots from the first slide of the top row; k mod cols gives the column and k div
    // cols the row, inside a 10-pixel border. Example: 2 columns, top row starting at slide 1, n =
    // 4: k = 3, X = 136 + 10 and Y = 136 + 2 - shift + 10.
    const int64_t k = int64_t{n} - f;
    X = Clamp32(P * (k % cols_) + 10);
    Y = Clamp32(P * (k / cols_) + slideDistance_ - ScrollShift() + 10);
}

int32_t TThumbnails::CalcSlideIndex(int32_t X, int32_t Y) const noexcept
{
    // face is the painted slide square without the distance. A point counts only if it lies on a
    // face, not in the gap after it and not in the 10-pixel border. Example with pitch 136 and
    // face 134: X = 150 gives column 2 with left edge 146, a hit; X = 145 gives column 1 with left
    // edge 10, but 145 > 144 lies in the gap, so the result is 0.
    const int64_t P = Pitch(), face = int64_t{slideSize_} + 2 * slideMargin_, shift = ScrollShift();
    int64_t c = (int64_t{X} - 10) / P + 1;
    const int64_t left = (c - 1) * P + 10;
    if (X > left + face || X < left) c = 0;
    if (c > cols_ || X < 10 || X > GetWidth() - 10) c = 0;
    // The row test mirrors the column test, with the scroll shift added back so that the rows
    // match what Paint drew.
    int64_t r = (int64_t{Y} - 10 + shift - slideDistance_) / P + 1;
    const int64_t top = (r - 1) * P + slideDistance_ - shift + 10;
    if (Y > top + face || Y < top) r = 0;
    if (Y < 10 || Y > GetHeight() - 10) r = 0;
    if (c < 1 || r < 1) return 0;
    const int64_t n = static_cast<int64_t>(std::trunc(firstThumbIx_)) + (r - 1) * cols_ + c - 1;
    // Slots past Max in the last row give 0; since Min is at least 1, 0 can never be a real slide.
    return n < min_ || n > max_ ? 0 : static_cast<int32_t>(n);
}

// ---------------------------------------------------------------------------
// Painting

void TThumbnails::Paint()
{
    const int32_t W = GetWidth(), H = GetHeight();
    // painting_ blocks nesting: a handler that changes a property calls Changed, and Changed calls
    // Repaint, which returns here instead of restarting the paint.
    if (!GetParent() || W <= 0 || H <= 0 || painting_) return;
    if (!GetVisible() && !GetComponentState().Designing) return;
    // Cleared on every way out, a handler's exception included.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{painting_};
    // The flag is set only after the guard exists, so every exit from Paint clears it again.
    painting_ = true;

    // The off-screen picture persists between paints and is only resized; the control receives the
    // finished image in one Draw at the end.
    if (picture_.GetWidth() != W || picture_.GetHeight() != H) picture_.SetSize(W, H);
    vcl::TCanvas& c = picture_.Canvas();
    // Clip, pen and brush are reset because the persistent canvas keeps whatever the last paint or
    // the OnSlideRendered handler left on it.
    c.ResetClipRect();
    c.SetCopyMode(vcl::cmSrcCopy);
    c.Font().Assign(&Font());
    c.Pen().SetWidth(1);
    c.Pen().SetStyle(vcl::psSolid);
    c.Pen().SetMode(vcl::pmCopy);
    c.Brush().SetStyle(vcl::bsSolid);
    const vcl::TColor back = vcl::ColorToRGB(colBack_);
    c.Pen().SetColor(back);
    c.Brush().SetColor(back);
    c.FillRect({0, 0, W, H});

    const int32_t P = Pitch();
    // The last column needs no trailing distance, so n columns fit when n*P - distance <= W - 20.
    // Example: W = 300 and P = 136 give (280 + 2)/136 = 2 columns.
    const int32_t cols = std::max(1, (W - 20 + slideDistance_) / P);
    if (cols != cols_) {
        // Realigned from the first slide of the top row, keeping how much of
        // that row has scrolled out.
        const double f = std::trunc(firstThumbIx_), frac = firstThumbIx_ - f;
        cols_ = cols;
        // Example: going from 2 to 3 columns at 5.5 with Min 1: d = 1 + 3*(4/3) = 4, so the
        // position becomes 4.5, the same half row scrolled out.
        const int64_t d = min_ + int64_t{cols_} * DivTrunc(static_cast<int64_t>(f) - min_, cols_);
        firstThumbIx_ = std::min(static_cast<double>(d) + frac, static_cast<double>(max_));
    }
    // One extra row covers the partial row at the bottom once the grid has shifted up. Example: H
    // = 400 and P = 136 give 3 rows.
    rows_ = H / P + 1;

    // OnFirstImageRequest and OnLastImageRequest bracket all the OnImageRequest calls of one
    // paint.
    if (OnFirstImageRequest) OnFirstImageRequest(this);
    auto buffer = std::make_unique<vcl::TBitmap>();
    const int64_t first = static_cast<int64_t>(std::trunc(firstThumbIx_));
    const int32_t shift = ScrollShift(), face = slideSize_ + 2 * slideMargin_, m = slideMargin_;
    c.SetStretchMode(antiAlias_ ? vcl::smHalftone : vcl::smColorOnColor);
    // Columns form the outer loop, so requests run down each column before moving to the next.
    for (int32_t col = 1; col <= cols_; ++col)
        for (int32_t row = 1; row <= rows_; ++row) {
            const int64_t n = first + int64_t{row - 1} * cols_ + col - 1;
            if (n < min_ || n > max_) continue;
            const int32_t X = (col - 1) * P + 10, Y = (row - 1) * P + slideDistance_ - shift + 10;
            const int32_t X2 = X + face, Y2 = Y + face;
            // Each slot starts as an empty face with no mark unless the handler changes this.
            TImageRequestProcessing how = irpShowEmpty;
            int32_t mark = -1;
            // A new buffer is made only if a handler reset the one it was handed or moved it out.
            if (!buffer) buffer = std::make_unique<vcl::TBitmap>();
            if (OnImageRequest) OnImageRequest(this, static_cast<int32_t>(n), how, mark, buffer);
            if (how != irpShowNothing) {
                const vcl::TColor faceColour =
                    vcl::ColorToRGB(GetSelectedSlide(static_cast<int32_t>(n)) ? colSelected_ : colCover_);
                c.Brush().SetStyle(vcl::bsSolid);
                c.Brush().SetColor(faceColour);
                // FillRect excludes the right and bottom edges, so the +1 also covers X2 and Y2,
                // where the frame is drawn.
                c.FillRect({X, Y, X2 + 1, Y2 + 1});
                SlideFrame(c, outerFrame_, X, Y, X2, Y2);
            }
            c.Pen().SetColor(vcl::clBlack);
            if (how == irpShowEmpty) {
                c.Brush().SetStyle(vcl::bsSolid);
                c.Brush().SetColor(vcl::clWhite);
                // The white field is inset by the margin, plus 20 pixels at the top and bottom,
                // and the slide number is centred on the face.
                c.Rectangle(X + m, Y + m + 20, X2 - m, Y2 - m - 20);
                c.Font().SetColor(vcl::clBlack);
                const std::string text = std::to_string(n);
                const vcl::TPoint e = c.TextExtent(text);
                c.TextOut((X + X2) / 2 - e.X / 2, (Y + Y2) / 2 - e.Y / 2, text);
            } else if (how == irpShowSlide && buffer && buffer->GetWidth() > 0 && buffer->GetHeight() > 0) {
                const int64_t w = buffer->GetWidth(), h = buffer->GetHeight(), S = slideSize_;
                vcl::TRect dst;
                // The longer side fills slideSize and the other is scaled and centred. Example: S
                // = 120 and a 60x120 bitmap give mm = 60, placed 30 pixels in from the margin,
                // full height.
                if (h > w) {
                    const int32_t mm = vcl::SatRound(static_cast<double>(w) * S / static_cast<double>(h));
                    dst.Left = X + m + (slideSize_ - mm) / 2;
                    dst.Right = dst.Left + mm;
                    dst.Top = Y + m;
                    dst.Bottom = Y2 - m;
                } else {
                    const int32_t mm = vcl::SatRound(static_cast<double>(h) * S / static_cast<double>(w));
                    dst.Left = X + m;
                    dst.Right = X2 - m;
                    dst.Top = Y + m + (slideSize_ - mm) / 2;
                    dst.Bottom = dst.Top + mm;
                }
                c.StretchDraw(dst, *buffer);
                SlideFrame(c, innerFrame_, dst.Left, dst.Top, dst.Right, dst.Bottom);
            }
            if (mark != -1) {
                c.Pen().SetColor(vcl::ColorToRGB(colMark_));
                // -1 means no mark; only the low 8 bits reach DrawMarkOnCanvas, and the mark is
                // drawn at 10,12 from the face's corner.
                PYX_pyxbase::DrawMarkOnCanvas(c, static_cast<uint8_t>(mark & 255), X + 10, Y + 12);
            }
            if (OnSlideRendered) OnSlideRendered(this, c, X, Y, static_cast<int32_t>(n));
        }
    if (OnLastImageRequest) OnLastImageRequest(this);
    // The bitmap is released so that it does not outlive the paint.
    buffer.reset();

    // Rows that stick out at the top or the bottom are trimmed.
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(back);
    // Columns never reach the side borders, by the column count above, but rows scrolled partly
    // out of view cross the top and bottom bands.
    c.FillRect({0, 0, W, 10});
    c.FillRect({0, H - 10, W, H});
    SlideFrame(c, frame_, 0, 0, W - 2, H - 2);

    vcl::TCanvas& out = Canvas();
    out.SetCopyMode(vcl::cmSrcCopy);
    out.Draw(0, 0, picture_);
}

// ---------------------------------------------------------------------------
// Focus highlight and mouse

void TThumbnails::DrawFocus(int32_t n, vcl::TColor Pen)
{
    // The highlight is drawn straight on the control's canvas, not on picture_, so the next Paint
    // covers it up.
    if (n < min_ || n > max_ || !GetParent()) return;
    const int32_t W = GetWidth(), H = GetHeight();
    int32_t X = 0, Y = 0;
    CalcSlidePos(n, X, Y);
    const int32_t right = X + 2 * slideMargin_ + slideSize_ - 2;
    // The top and bottom are held inside the frame, and each extra line width adds a rectangle one
    // pixel further in.
    const int32_t bottom = std::min(Y + 2 * slideMargin_ + slideSize_ - 2, H - 3);
    const int32_t left = X + 2, top = std::max(Y + 2, 2);
    vcl::TCanvas& c = Canvas();
    c.Pen().SetColor(vcl::ColorToRGB(Pen));
    c.Pen().SetWidth(1);
    c.Pen().SetStyle(vcl::psSolid);
    c.Pen().SetMode(vcl::pmCopy);
    for (int32_t i = 1; i <= focusLinewidth_; ++i)
        PYX_pyxbase::DrawRectangle(c, left + i - 1, top + i - 1, right - i + 1, bottom - i + 1);
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(vcl::ColorToRGB(colBack_));
    // The border bands are refilled so that any part of the highlight over a partly visible row
    // disappears.
    c.FillRect({2, 2, W - 2, 10});
    c.FillRect({2, H - 10, W - 2, H - 2});
}

void TThumbnails::HiLite(int32_t n) { DrawFocus(n, colFocus_); }

void TThumbnails::ResetLastHiLite()
{
    // The old highlight is erased by redrawing it in the face's own colour; focused_ = 0 does
    // nothing, since 0 < Min.
    DrawFocus(focused_, GetSelectedSlide(focused_) ? colSelected_ : colCover_);
}

void TThumbnails::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y)
{
    vcl::TGraphicControl::MouseDown(Button, Shift, X, Y);
    // The handler gets the slide under the point, or 0.
    if (Button == vcl::mbLeft && Shift.Contains(vcl::ssDouble) && OnImageDblClick)
        OnImageDblClick(this, X, Y, CalcSlideIndex(X, Y));
}

void TThumbnails::MouseMove(vcl::TShiftState Shift, int X, int Y)
{
    vcl::TGraphicControl::MouseMove(Shift, X, Y);
    // A width of 0 switches hover tracking off completely.
    if (focusLinewidth_ == 0) return;
    const int32_t n = CalcSlideIndex(X, Y);
    // Only a change of slide redraws. Moving into a gap gives 0, so the old highlight is erased
    // and HiLite(0) draws nothing.
    if (n == focused_) return;
    ResetLastHiLite();
    HiLite(n);
    focused_ = n;
    if (OnFocusChange) OnFocusChange(this);
}

void TThumbnails::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y)
{
    vcl::TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (Button != vcl::mbLeft || (X == -1 && Y == -1)) return;
    const int32_t n = CalcSlideIndex(X, Y);
    // Single mode records the click in lastClicked_; multiple mode toggles, and only on a real
    // slide; ssmDisabled changes nothing. OnImageClick fires in every mode.
    if (selectMode_ == ssmSingle) {
        selection_->Clear();
        selection_->SetBit(Clamp32(int64_t{n} - min_), true);
        lastClicked_ = n;
        Changed();
    } else if (selectMode_ == ssmMultiple && n != 0) {
        selection_->ToggleBit(Clamp32(int64_t{n} - min_));
        Changed();
    }
    if (OnImageClick) OnImageClick(this, X, Y, n);
}

// ---------------------------------------------------------------------------

void TThumbnails::Assign(const vcl::TPersistent* Source)
{
    const auto* s = dynamic_cast<const TThumbnails*>(Source);
    // Sources of any other type are left to the base class.
    if (!s) {
        vcl::TGraphicControl::Assign(Source);
        return;
    }
    frame_ = s->frame_;
    outerFrame_ = s->outerFrame_;
    innerFrame_ = s->innerFrame_;
    colBack_ = s->colBack_;
    colDark_ = s->colDark_;
    colShadow_ = s->colShadow_;
    colHighlight_ = s->colHighlight_;
    scheme_ = s->scheme_;
    firstThumbIx_ = s->firstThumbIx_;
    min_ = s->min_;
    max_ = s->max_;
    // The selection is resized right after the new range is set, so that its size matches Max -
    // Min + 1.
    selection_->SetSize(max_ - min_ + 1);
    cols_ = s->cols_;
    rows_ = s->rows_;
    slideSize_ = s->slideSize_;
    slideDistance_ = s->slideDistance_;
    slideMargin_ = s->slideMargin_;
    OnImageRequest = s->OnImageRequest;
    OnImageClick = s->OnImageClick;
    OnImageDblClick = s->OnImageDblClick;
    OnFocusChange = s->OnFocusChange;
    OnFirstImageRequest = s->OnFirstImageRequest;
    OnLastImageRequest = s->OnLastImageRequest;
    antiAlias_ = s->antiAlias_;
    colCover_ = s->colCover_;
    colSelected_ = s->colSelected_;
    colFocus_ = s->colFocus_;
    focused_ = s->focused_;
    focusLinewidth_ = s->focusLinewidth_;
    Changed();
}

void TThumbnails::AssignTo(vcl::TPersistent& Dest) const
{
    // Copying to another TThumbnails goes through its Assign, so the copy rules live in one place.
    if (auto* d = dynamic_cast<TThumbnails*>(&Dest)) d->Assign(this);
    else vcl::TGraphicControl::AssignTo(Dest);
}

} // namespace PYX_Thumbnails
