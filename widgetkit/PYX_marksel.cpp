// Mark selector: the palette, the nearest mark, the highlight and the clicks.
#include "widgetkit/PYX_marksel.h"

#include <algorithm>

#include "vcl/Graphics.h"

namespace PYX_marksel {

// Every mark, mark 0 included, starts visible, and the control starts at 236 x 178 pixels, which
// fits the default 8 x 6 grid with 29-pixel cells.
TMarkSel::TMarkSel(vcl::TComponent* AOwner) : vcl::TGraphicControl(AOwner)
{
    vis_.fill(true);
    SetBounds(GetLeft(), GetTop(), 236, 178);
}

// The repaint happens at once and only when the control has a parent; before that the new value
// simply waits for the first paint.
void TMarkSel::Changed()
{
    if (GetParent()) Repaint();
}

void TMarkSel::SetNrOfColumns(int32_t v)
{
    // Takes 1..51 columns; an equal value returns without a repaint.
    if (v < 1 || v > kMarkCount - 1 || v == cols_) return;
    cols_ = v;
    Changed();
}

void TMarkSel::SetNrOfRows(int32_t v)
{
    if (v < 1 || v > kMarkCount - 1 || v == rows_) return;
    rows_ = v;
    Changed();
}

void TMarkSel::SetSelected(int32_t v)
{
    // -1 stands for no selection; an equal value returns without a repaint.
    if (v < -1 || v > kMarkCount - 1 || v == selected_) return;
    selected_ = v;
    Changed();
}

void TMarkSel::SetShowZeroAsCross(bool v)
{
    // Invalidates instead of calling Changed, so the repaint is queued rather than done at once.
    if (v == zeroAsCross_) return;
    zeroAsCross_ = v;
    Invalidate();
}

void TMarkSel::SetEnabled(bool v)
{
    // DrawMarks picks grey colours when the control is disabled, so a change of state has to be
    // repainted.
    if (v == GetEnabled()) return;
    vcl::TGraphicControl::SetEnabled(v);
    Invalidate();
}

// Defines the six colour setters: each ignores a colour equal to the current one and otherwise
// repaints through Changed.
#define PYX_MARKSEL_COLOUR_SETTER(Name, field)                                                                     \
    void TMarkSel::Set##Name(vcl::TColor v)                                                                        \
    {                                                                                                              \
        if (v == field) return;                                                                                    \
        field = v;                                                                                                 \
        Changed();                                                                                                 \
    }
PYX_MARKSEL_COLOUR_SETTER(ColorBackGnd, colBack_)
PYX_MARKSEL_COLOUR_SETTER(ColorMarks, colMarks_)
PYX_MARKSEL_COLOUR_SETTER(ColorSelFG, colSelFG_)
PYX_MARKSEL_COLOUR_SETTER(ColorSelBG, colSelBG_)
PYX_MARKSEL_COLOUR_SETTER(ColorHiLiteBG, colHiBG_)
PYX_MARKSEL_COLOUR_SETTER(ColorHiLiteSymbol, colHiSym_)
#undef PYX_MARKSEL_COLOUR_SETTER

void TMarkSel::SetFrameStyle(TFrameStyle v)
{
    if (v == frame_) return;
    frame_ = v;
    Changed();
}

bool TMarkSel::GetVis(int32_t n) const noexcept
{
    // Indexes outside 0..51 read mark 0's flag.
    if (n < 0 || n >= kMarkCount) n = 0;
    return vis_[static_cast<size_t>(n)];
}

void TMarkSel::SetVis(int32_t n, bool v)
{
    // Index 0 is rejected, so mark 0's flag keeps the value the constructor gave it.
    if (n < 1 || n >= kMarkCount) return;
    vis_[static_cast<size_t>(n)] = v;
    Changed();
}

void TMarkSel::ShowAllMarks()
{
    // Starts at 1 so mark 0 stays shown.
    for (size_t i = 1; i < vis_.size(); ++i) vis_[i] = true;
    Changed();
}

void TMarkSel::HideAllMarks()
{
    for (size_t i = 1; i < vis_.size(); ++i) vis_[i] = false;
    Changed();
}

void TMarkSel::DrawOne(vcl::TCanvas& C, int32_t n, int32_t x, int32_t y) const
{
    // Mark 0 can never be hidden, so it always takes cell 0; that is why the cross ignores x and y
    // and uses fixed coordinates.
    if (n == 0 && zeroAsCross_) {
        // The cross always fills the first cell.
        C.MoveTo(4, 4);
        C.LineTo(cw_ + 1, ch_ + 1);
        C.MoveTo(4, ch_);
        C.LineTo(cw_ + 1, 3);
        return;
    }
    // The +2 matches the 2-pixel inset that DrawMarks leaves by sizing cells from W - 4 and H - 4.
    PYX_pyxbase::DrawMarkOnCanvas(C, static_cast<uint8_t>(n), x + 2, y + 2);
}

void TMarkSel::DrawMarks(vcl::TBitmap& Bitmap)
{
    // When disabled, fixed greys replace the background, mark and selection colours, and the frame
    // is drawn in the same grey.
    const int32_t W = Bitmap.GetWidth(), H = Bitmap.GetHeight();
    const bool enabled = GetEnabled();
    const vcl::TColor back = enabled ? colBack_ : vcl::clSilver;
    const vcl::TColor marks = enabled ? colMarks_ : vcl::clGray;
    const vcl::TColor selFG = enabled ? colSelFG_ : vcl::clGray;
    const vcl::TColor selBG = enabled ? colSelBG_ : vcl::TColor{0xDEDEDE};
    vcl::TCanvas& c = Bitmap.Canvas();
    c.Pen().SetMode(vcl::pmCopy);
    c.Pen().SetStyle(vcl::psSolid);
    c.Pen().SetWidth(1);
    c.Brush().SetStyle(vcl::bsSolid);
    c.Pen().SetColor(back);
    c.Brush().SetColor(back);
    c.FillRect({0, 0, W, H});
    c.Pen().SetColor(marks);
    // Cell size from the bitmap less its 4-pixel inset: at 236 x 178 with 8 x 6 cells, cw_ = 232 /
    // 8 = 29, ch_ = 174 / 6 = 29, and hw_ = hh_ = 14.
    cw_ = (W - 4) / cols_;
    ch_ = (H - 4) / rows_;
    hw_ = cw_ / 2;
    hh_ = ch_ / 2;
    // Clears the previous geometry, so a mark hidden since the last paint drops out of NearestMark
    // and MarkCentre.
    inGrid_.fill(false);
    centre_.fill({});
    const int32_t cells = cols_ * rows_;
    // k counts shown marks only, so hidden marks take no cell and the next shown mark moves up
    // into the gap.
    int32_t k = 0;
    for (int32_t i = 0; i < kMarkCount; ++i) {
        if (!vis_[static_cast<size_t>(i)]) continue;
        // Marks far beyond the grid of a huge bitmap would overflow 32 bits;
        // they lie outside it anyway.
        const auto place = [](int64_t cell, int32_t size, int32_t half) {
            return static_cast<int32_t>(std::clamp<int64_t>(cell * size + half, -(int64_t{1} << 30), int64_t{1} << 30));
        };
        // Cell k lies in column k % cols_ and row k / cols_. Cell 9 of 8 columns centres at (1 *
        // 29 + 14, 1 * 29 + 14) = (43, 43); cells from cols_ * rows_ on lie below the grid.
        const int32_t x = place(k % cols_, cw_, hw_), y = place(k / cols_, ch_, hh_);
        centre_[static_cast<size_t>(i)] = {x, y};
        inGrid_[static_cast<size_t>(i)] = k < cells;
        ++k;
        // The selection box is drawn before the mark so the mark sits on top of it. With x = 14
        // and hw_ = 14 it spans pixels 3..31 across.
        if (i == selected_) {
            c.Pen().SetColor(selFG);
            c.Brush().SetColor(selBG);
            c.Rectangle(x + 2 - hw_ + 1, y + 2 - hh_ + 1, x + 2 + hw_ + 1, y + 2 + hh_ + 1);
        } else {
            c.Pen().SetColor(marks);
            c.Brush().SetColor(back);
        }
        DrawOne(c, i, x, y);
    }
    // The frame is drawn last, over any mark that reaches the border.
    PYX_pyxbase::DrawFrame(c, frame_, 0, 0, W - 1, H - 1, vcl::clWhite, vcl::clSilver, vcl::clGray, vcl::clBlack,
                           marks);
}

// The palette is drawn whole into an offscreen bitmap and then copied in one step; a zero-sized
// control skips drawing, but OnPaint still fires.
void TMarkSel::Paint()
{
    const int32_t W = GetWidth(), H = GetHeight();
    if (W > 0 && H > 0) {
        vcl::TBitmap bmp(W, H);
        DrawMarks(bmp);
        Canvas().Draw(0, 0, bmp);
    }
    if (OnPaint) OnPaint(this);
}

// Only marks that are shown and own a cell are candidates. The strict < gives a tie to the lower
// number. Example: for (20, 20) the centre (14, 14) scores 72 and (43, 14) scores 565, so the
// first one wins.
int32_t TMarkSel::NearestMark(int32_t X, int32_t Y) const noexcept
{
    // Squared distances start at 10^10 and only smaller ones count, so a
    // mark 10^5 or more away on either axis never does; the others' squares
    // fit 64 bits whatever the positions.
    constexpr int64_t kFar = 100'000;
    int64_t best = kFar * kFar;
    int32_t mark = 0;
    for (int32_t i = 0; i < kMarkCount; ++i) {
        if (!vis_[static_cast<size_t>(i)] || !inGrid_[static_cast<size_t>(i)]) continue;
        const vcl::TPoint p = centre_[static_cast<size_t>(i)];
        const int64_t dx = int64_t{X} - p.X, dy = int64_t{Y} - p.Y;
        if (dx >= kFar || dx <= -kFar || dy >= kFar || dy <= -kFar) continue;
        const int64_t d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            mark = i;
        }
    }
    return mark;
}

// Reads the geometry stored by the last DrawMarks, so it returns false for every mark until the
// first paint.
bool TMarkSel::MarkCentre(int32_t n, vcl::TPoint& Centre) const noexcept
{
    if (n < 0 || n >= kMarkCount || !inGrid_[static_cast<size_t>(n)]) return false;
    Centre = centre_[static_cast<size_t>(n)];
    return true;
}

// hiLited_ is updated even when the mark has no cell. The highlight fill sits 1 pixel inside the
// selection box's outline and is drawn straight on the control, so the next full paint erases it.
void TMarkSel::HiLite(int32_t n)
{
    if (n < 0 || n >= kMarkCount) return;
    hiLited_ = n;
    vcl::TPoint p;
    if (!MarkCentre(n, p)) return;
    vcl::TCanvas& c = Canvas();
    c.Pen().SetMode(vcl::pmCopy);
    c.Pen().SetStyle(vcl::psSolid);
    c.Brush().SetStyle(vcl::bsSolid);
    c.Pen().SetColor(colHiBG_);
    c.Brush().SetColor(colHiBG_);
    c.FillRect({p.X + 2 - hw_ + 2, p.Y + 2 - hh_ + 2, p.X + 2 + hw_, p.Y + 2 + hh_});
    c.Pen().SetColor(colHiSym_);
    DrawOne(c, n, p.X, p.Y);
}

// Redraws the last highlighted cell with the same box as DrawMarks, in the selection colours if it
// is the selected mark and in the background and mark colours otherwise.
void TMarkSel::ResetLastHiLite()
{
    vcl::TPoint p;
    if (!MarkCentre(hiLited_, p)) return;
    const bool sel = hiLited_ == selected_;
    vcl::TCanvas& c = Canvas();
    c.Pen().SetMode(vcl::pmCopy);
    c.Pen().SetStyle(vcl::psSolid);
    c.Brush().SetStyle(vcl::bsSolid);
    c.Pen().SetColor(sel ? colSelFG_ : colBack_);
    c.Brush().SetColor(sel ? colSelBG_ : colBack_);
    c.Rectangle(p.X + 2 - hw_ + 1, p.Y + 2 - hh_ + 1, p.X + 2 + hw_ + 1, p.Y + 2 + hh_ + 1);
    c.Pen().SetColor(sel ? colSelFG_ : colMarks_);
    DrawOne(c, hiLited_, p.X, p.Y);
}

// The check after the inherited handler returns when the token no longer reports the control as
// alive; only after that is the highlight moved. When the nearest mark is unchanged, nothing is
// redrawn.
void TMarkSel::MouseMove(vcl::TShiftState Shift, int X, int Y)
{
    auto token = AliveToken();
    vcl::TGraphicControl::MouseMove(Shift, X, Y);
    if (!*token) return;
    const int32_t n = NearestMark(X, Y);
    if (n == hiLited_) return;
    ResetLastHiLite();
    HiLite(n);
}

// A point of (-1, -1) is ignored. selected_ is written directly so the event already sees the new
// value; NearestMark only returns 0..51, so no range check is needed. The repaint through Changed
// clears the old highlight, and HiLite then draws the new one.
void TMarkSel::Pick(int32_t X, int32_t Y, const TMarkClickEvent& Event)
{
    if (X == -1 && Y == -1) return;
    auto token = AliveToken();
    const int32_t n = NearestMark(X, Y);
    selected_ = n;
    if (Event) {
        Event(this, X, Y, n);
        if (!*token) return;
    }
    Changed();
    HiLite(n);
}

// The token check returns before handling the click when the inherited handler has left the
// control not alive.
void TMarkSel::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y)
{
    auto token = AliveToken();
    vcl::TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (!*token) return;
    // The second press of a double click.
    if (Button == vcl::mbLeft && Shift.Contains(vcl::ssDouble)) Pick(X, Y, OnMarkDblClick);
}

// Every release of the left button picks the nearest mark and reports it through OnMarkClick.
void TMarkSel::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y)
{
    auto token = AliveToken();
    vcl::TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!*token) return;
    if (Button == vcl::mbLeft) Pick(X, Y, OnMarkClick);
}

} // namespace PYX_marksel
