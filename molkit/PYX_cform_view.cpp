// The formula display control: properties and painting.
#include <algorithm>
#include <string>

#include "molkit/PYX_CData.h"
#include "molkit/PYX_cform.h"
#include "vcl/Graphics.h"

namespace PYX_cform {

// Starts at 100 by 30; Compose later resets the height to fit the font, so only the default width
// lasts.
TMolForm::TMolForm(vcl::TComponent* AOwner) : vcl::TGraphicControl(AOwner)
{
    SetBounds(0, 0, 100, 30);
}

void TMolForm::RepaintRule()
{
    // A transparent control shows its parent through it, so it asks for a full invalidate; an
    // opaque one can repaint itself at once.
    if (GetTransparent()) Invalidate();
    else Repaint();
}

void TMolForm::SetColorTxt(vcl::TColor c)
{
    if (c == colorTxt_) return;
    colorTxt_ = c;
    Repaint();
}

void TMolForm::SetColorBkg(vcl::TColor c)
{
    if (c == colorBkg_) return;
    colorBkg_ = c;
    Repaint();
}

void TMolForm::SetAlignment(vcl::TAlignment a)
{
    // Values past taCenter are ignored, so Compose's switch only meets left, right or centre.
    if (a == alignment_ || a > vcl::taCenter) return;
    alignment_ = a;
    RepaintRule();
}

void TMolForm::SetIsotopeVis(TIsotVisib v)
{
    if (v == isotopeVis_ || v > ivAlways) return;
    isotopeVis_ = v;
    RepaintRule();
}

void TMolForm::SetUseDeuterium(bool v)
{
    if (v == useDeuterium_) return;
    useDeuterium_ = v;
    RepaintRule();
}

void TMolForm::SetShowAsText(bool v)
{
    if (v == showAsText_) return;
    showAsText_ = v;
    RepaintRule();
}

void TMolForm::SetTransparent(bool v)
{
    if (v == GetTransparent()) return;
    vcl::TGraphicControl::SetTransparent(v);
    if (v) Invalidate();
    else Repaint();
}

// Draws the same glyphs on two strips: coloured on Text and black on Mask, so they line up for
// masked painting. Either canvas may be null. Starts at x = 1 and returns the x after the last
// glyph, which includes that 1-pixel margin.
int TMolForm::WriteFormula(vcl::TCanvas* Text, vcl::TCanvas* Mask, int H, int Small)
{
    const int big = Font().GetSize();
    int x = 1;
    // Writes s at (x, y) in the given size on both strips and moves x on.
    auto put = [&](const std::string& s, int y, int size) {
        for (vcl::TCanvas* c : {Text, Mask}) {
            if (c == nullptr) continue;
            c->Font().SetSize(size);
            c->Font().SetColor(c == Mask ? vcl::clBlack : colorTxt_);
            c->Brush().SetStyle(vcl::bsClear);
            c->TextOut(x, y, s);
        }
        // Both canvases were just set to the same size, so measuring one of them is enough to
        // advance x.
        x += (Text ? Text : Mask)->TextWidth(s);
    };
    if (showAsText_) {
        put(model_.GetFormulaText(), H / 5, big);
        return x;
    }
    for (int i = 1; i <= model_.GetNumAtoms(); ++i) {
        const int z = model_.GetAtNum(i), m = model_.GetAtWgt(i), n = model_.GetAtCnt(i);
        // Elements with a count of 0 or less are left out entirely.
        if (n <= 0) continue;
        // Hydrogen of mass 2 is written as the symbol D, and it never gets a mass superscript.
        const bool deuterium = useDeuterium_ && z == 1 && m == 2;
        if (!deuterium &&
            (isotopeVis_ == ivAlways || (isotopeVis_ == ivSpecial && m != PYX_CData::IntAtWeight(z))))
            put(std::to_string(m), 0, Small);
        put(deuterium ? std::string("D") : PYX_CData::CElemSymb(z), H / 5, big);
        // The count is written as a subscript only above 1, so CH4 gets "4" but the C gets
        // nothing.
        if (n > 1) put(std::to_string(n), H / 4 + Small, Small);
    }
    return x;
}

int TMolForm::FormulaWidth()
{
    vcl::TBitmap probe(1, 1);
    probe.Canvas().Font().Assign(&Font());
    // For example, font size 10 gives SatRound(8) + 1 = 9.
    const int small = vcl::SatRound(0.8 * Font().GetSize()) + 1;
    return WriteFormula(&probe.Canvas(), nullptr, GetHeight(), small);
}

void TMolForm::Compose(vcl::TBitmap& Pic, vcl::TBitmap& Mask, vcl::TRect& Src, vcl::TRect& Dst)
{
    const int small = vcl::SatRound(0.8 * Font().GetSize()) + 1;
    {
        // The height follows the font (twice "M" at the small size); an
        // unchanged height does not invalidate, so painting ends.
        vcl::TBitmap probe(1, 1);
        probe.Canvas().Font().Assign(&Font());
        probe.Canvas().Font().SetSize(small);
        SetHeight(2 * probe.Canvas().TextHeight("M"));
    }
    // A negative width or height is treated as 0, which leaves the bitmaps empty and makes Paint
    // return early.
    const int W = std::max(GetWidth(), 0), H = std::max(GetHeight(), 0);
    Pic.SetSize(W, H);
    // The mask and text strips are twice as wide as the control, so a formula up to 2W wide is
    // drawn whole before the alignment cuts it.
    Mask.SetSize(2 * W, H);
    vcl::TBitmap text(2 * W, H);
    for (vcl::TBitmap* b : {&Pic, &text, &Mask}) b->Canvas().Font().Assign(&Font());
    // With transparency the background is black: the OR copy in Paint then leaves the screen
    // unchanged wherever nothing is drawn.
    const vcl::TColor bkg = GetTransparent() ? vcl::clBlack : vcl::ColorToRGB(colorBkg_);
    for (vcl::TBitmap* b : {&Pic, &text, &Mask}) {
        vcl::TCanvas& c = b->Canvas();
        c.Brush().SetStyle(vcl::bsSolid);
        // The mask is white where the screen shows through and black under the glyphs.
        c.Brush().SetColor(b == &Mask ? vcl::clWhite : bkg);
        c.FillRect({0, 0, b->GetWidth(), H});
    }
    int x = WriteFormula(&text.Canvas(), &Mask.Canvas(), H, small);
    // The used part of the strip (it may be wider than the control: the
    // alignment decides which end is cut).
    x = std::min(x, 2 * W);
    Src = {1, 1, x, H};
    Dst = {1, 1, x, H};
    switch (alignment_) {
    case vcl::taLeftJustify: break;
    case vcl::taRightJustify:
        if (x > W) {
            // For example, W = 100 and x = 150 give Src 50..150: the left end is cut and the right
            // end is kept.
            Src = {x - W, 1, x, H};
            x = W;
        }
        Dst = {W - x, 1, W, H};
        break;
    default: {
        if (x > W) {
            // With the same numbers the cut is 25 on each side, so Src is 25..125.
            const int l = (x - W) / 2;
            Src = {l, 1, l + W, H};
            x = W;
        }
        // For example, x = 60 in W = 100 gives d = 20 and Dst 20..80.
        const int d = (W - x) / 2;
        Dst = {d, 1, d + x, H};
        break;
    }
    }
    Pic.Canvas().CopyRect(Dst, text.Canvas(), Src);
}

void TMolForm::RenderTo(vcl::TBitmap& Picture)
{
    // The mask and rectangles are thrown away, so Picture gets the formula on its background
    // colour, or on black when transparent.
    vcl::TBitmap mask;
    vcl::TRect src, dst;
    Compose(Picture, mask, src, dst);
}

void TMolForm::Paint()
{
    if (!GetVisible()) return;
    vcl::TBitmap pic, mask;
    vcl::TRect src, dst;
    Compose(pic, mask, src, dst);
    if (pic.Empty()) return;
    vcl::TCanvas& out = Canvas();
    if (GetTransparent()) {
        // The AND blackens the glyph pixels on screen, and the OR then paints them. The mode is
        // restored to cmSrcCopy afterwards for later drawing.
        out.SetCopyMode(vcl::cmSrcAnd);
        out.CopyRect(dst, mask.Canvas(), src);
        out.SetCopyMode(vcl::cmSrcPaint);
        out.Draw(0, 0, pic);
        out.SetCopyMode(vcl::cmSrcCopy);
    } else {
        out.Draw(0, 0, pic);
    }
}

} // namespace PYX_cform
