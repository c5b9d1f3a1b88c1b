// Colour selector: entries, palettes, lookup, row drawing and the dialog.
#include "widgetkit/PYX_Colsel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "corekit/PYX_pyxcolors.h"
#include "vcl/ColorNames.h"
#include "vcl/Dialogs.h"
#include "vcl/Fonts.h"
#include "vcl/Graphics.h"

namespace PYX_Colsel {

namespace {
// The colour as it shows: system colours resolved to their current value.
vcl::TColor Resolved(vcl::TColor c) noexcept { return vcl::ColorToRGB(c); }
// Rows are never shorter than this. The constructor and FontChanged both take the larger of it and
// the font's text height plus 4, so a text height of 10 gives 16-pixel rows and a text height of
// 20 gives 24-pixel rows.
constexpr int32_t kMinRowHeight = 16;
} // namespace

TColSel::TColSel(vcl::TComponent* AOwner) : vcl::TComboBox(AOwner)
{
    // Every one of the 47 entries is filled from the predefined table, not only the listed ones.
    // This lets entries above NumColors come back with a colour and name when the list grows.
    for (int32_t i = 0; i < kMaxColors; ++i) {
        colors_[static_cast<size_t>(i)] = PYX_pyxcolors::PredefinedColors[static_cast<size_t>(i)];
        names_[static_cast<size_t>(i)] = vcl::ColorToString(colors_[static_cast<size_t>(i)]);
    }
    SetStyle(vcl::csOwnerDrawFixed);
    // The list stays unsorted, so row p keeps showing entry p + 1. DrawItem, SyncRow, Change and
    // Click all rely on that mapping.
    SetSorted(false);
    SetItemHeight(std::max(kMinRowHeight, vcl::TextHeight(Font()) + 4));
    LoadColorsIntoComboList();
}

void TColSel::Changed()
{
    // Without a parent there is no window to repaint, so changes made before placement only update
    // the stored state.
    if (GetParent()) Repaint();
}

void TColSel::FontChanged()
{
    vcl::TComboBox::FontChanged();
    SetItemHeight(std::max(kMinRowHeight, vcl::TextHeight(Font()) + 4));
}

// Entries count from 1, so the selected entry is stored at selIndex_ - 1.
vcl::TColor TColSel::GetSelColor() const noexcept { return colors_[static_cast<size_t>(selIndex_ - 1)]; }

void TColSel::SetSelColor(vcl::TColor c)
{
    // Both sides are resolved before comparing. A system colour reference therefore matches an
    // entry holding its current RGB value, and an entry holding such a reference matches a plain
    // colour.
    const vcl::TColor want = Resolved(c);
    int32_t found = 0;
    // Only listed entries 1..numColors_ are searched, and the loop stops at the first match. A
    // found value of 0 means no entry matched.
    for (int32_t i = 1; i <= numColors_ && found == 0; ++i)
        if (Resolved(colors_[static_cast<size_t>(i - 1)]) == want) found = i;
    if (found > 0) {
        selIndex_ = found;
        // On a match the entry keeps its stored colour, which may be a system reference, and is
        // renamed after that stored value.
        names_[static_cast<size_t>(found - 1)] = vcl::ColorToString(colors_[static_cast<size_t>(found - 1)]);
        SyncRow(found);
        SetItemIndex(found - 1);
    } else {
        // With no match, the selected entry stores c as given but is named after the resolved
        // value. A system colour therefore shows the name of its current plain RGB value.
        colors_[static_cast<size_t>(selIndex_ - 1)] = c;
        names_[static_cast<size_t>(selIndex_ - 1)] = vcl::ColorToString(want);
        SyncRow(selIndex_);
    }
    Changed();
}

std::string TColSel::GetSelColorID() const
{
    // GetItemIndex is negative when no row is selected. In that case no name is returned, even
    // though selIndex_ still holds the last selection.
    if (GetItemIndex() < 0) return {};
    return names_[static_cast<size_t>(selIndex_ - 1)];
}

vcl::TColor TColSel::GetArrayColor(int32_t i) const noexcept
{
    if (i < 1 || i > numColors_) return vcl::clBlack;
    return colors_[static_cast<size_t>(i - 1)];
}

void TColSel::SetArrayColor(int32_t i, vcl::TColor c)
{
    if (i < 1 || i > numColors_) return;
    colors_[static_cast<size_t>(i - 1)] = c;
    names_[static_cast<size_t>(i - 1)] = vcl::ColorToString(c);
    SyncRow(i);
    Changed();
}

std::string TColSel::GetArrayColorName(int32_t i) const
{
    if (i < 1 || i > numColors_) return {};
    return names_[static_cast<size_t>(i - 1)];
}

void TColSel::SetArrayColorName(int32_t i, const std::string& Name)
{
    if (i < 1 || i > numColors_) return;
    names_[static_cast<size_t>(i - 1)] = Name;
    SyncRow(i);
    Changed();
}

bool TColSel::GetArrayAllowEdit(int32_t i) const noexcept
{
    if (i < 1 || i > numColors_) return false;
    return allowEdit_[static_cast<size_t>(i - 1)];
}

void TColSel::SetArrayAllowEdit(int32_t i, bool b)
{
    if (i < 1 || i > numColors_) return;
    allowEdit_[static_cast<size_t>(i - 1)] = b;
    Changed();
}

void TColSel::SetAllColorEditFlags()
{
    allowEdit_.fill(true);
    Changed();
}

void TColSel::ResetAllColorEditFlags()
{
    allowEdit_.fill(false);
    Changed();
}

void TColSel::SetNumColors(int32_t v)
{
    // Out-of-range or unchanged counts are ignored. The selection goes back to entry 1 because the
    // old one may lie above the new count.
    if (v < 1 || v > kMaxColors || v == numColors_) return;
    numColors_ = v;
    selIndex_ = 1;
    LoadColorsIntoComboList();
}

void TColSel::SetColorBarWidth(int32_t v)
{
    if (v < 0 || v == barWidth_) return;
    barWidth_ = v;
    Changed();
}

void TColSel::SetEnabled(bool v)
{
    // Changed repaints, so every row is redrawn in the enabled or disabled colours chosen by
    // DrawItem.
    if (v == GetEnabled()) return;
    vcl::TComboBox::SetEnabled(v);
    Changed();
}

// Only entries 0..Count-1 are overwritten, starting at table position First; the editable flags
// are left untouched. For example, LoadPalette(20, 27) copies table entries 20..46 into entries
// 1..27.
void TColSel::LoadPalette(int32_t First, int32_t Count)
{
    selIndex_ = 1;
    numColors_ = Count;
    for (int32_t i = 0; i < Count; ++i) {
        colors_[static_cast<size_t>(i)] = PYX_pyxcolors::PredefinedColors[static_cast<size_t>(First + i)];
        names_[static_cast<size_t>(i)] = vcl::ColorToString(colors_[static_cast<size_t>(i)]);
    }
    LoadColorsIntoComboList();
}

void TColSel::LoadBasicVGAPalette() { LoadPalette(0, 16); }
void TColSel::LoadExtendedPalette() { LoadPalette(0, 20); }
void TColSel::LoadStandardPalette() { LoadPalette(0, kMaxColors); }
void TColSel::LoadWindowsSystemPalette() { LoadPalette(20, 27); }

void TColSel::SyncRow(int32_t i)
{
    // Rows beyond the current list are skipped. Their stored name appears the next time
    // LoadColorsIntoComboList runs.
    if (i >= 1 && i <= Items().GetCount()) Items().Set(i - 1, names_[static_cast<size_t>(i - 1)]);
}

void TColSel::LoadColorsIntoComboList()
{
    // Each name becomes one line of the text, so the list ends up with exactly numColors_ rows, in
    // entry order.
    std::string text;
    for (int32_t i = 0; i < numColors_; ++i) {
        text += names_[static_cast<size_t>(i)];
        text += "\r\n";
    }
    // One change of the list instead of one per row.
    Items().SetText(text);
    // The stored selection is shown again after the list is rebuilt.
    SetItemIndex(selIndex_ - 1);
}

void TColSel::Loaded()
{
    vcl::TComboBox::Loaded();
    // The list is rebuilt after streaming, so colour and count properties read during loading
    // appear in the rows.
    LoadColorsIntoComboList();
}

void TColSel::DrawItem(int Index, const vcl::TRect& Rect, vcl::TOwnerDrawState)
{
    // Rows outside the listed entries are not drawn.
    if (Index < 0 || Index >= numColors_) return;
    vcl::TCanvas& c = ItemCanvas();
    // The brush colour, font colour and clip rectangle are saved here and restored at the end. The
    // canvas then leaves this method as it came in, apart from the pen.
    const vcl::TColor savedBrush = c.Brush().GetColor(), savedFont = c.Font().GetColor();
    // Nothing is drawn outside the row (the blanked bar area of a disabled
    // row reaches one pixel beyond it).
    const vcl::TRect savedClip = c.GetClipRect();
    c.SetClipRect(vcl::IntersectRect(savedClip, Rect));
    const bool enabled = GetEnabled();
    // Disabled rows get a silver background whatever the control's own colour is.
    const vcl::TColor back = enabled ? GetColor() : vcl::clSilver;
    const int32_t L = Rect.Left, T = Rect.Top, B = Rect.Bottom;
    c.Pen().SetMode(vcl::pmCopy);
    c.Pen().SetStyle(vcl::psSolid);
    c.Pen().SetWidth(1);
    c.Brush().SetStyle(vcl::bsSolid);
    // The whole row first: the margins around the bar show no stale pixels.
    c.Brush().SetColor(back);
    c.FillRect(Rect);
    c.Pen().SetColor(vcl::clBlack);
    // A bar width of 0 skips the bar and the edit mark, but the text still starts 3 pixels further
    // in.
    if (barWidth_ > 0) {
        const vcl::TColor col = colors_[static_cast<size_t>(Index)];
        if (enabled) {
            c.Brush().SetColor(col);
        } else {
            c.Pen().SetColor(vcl::clSilver);
            c.Brush().SetColor(vcl::clSilver);
            // When disabled, a silver block covers the bar area, and the bar is then outlined in
            // gray over a silver fill instead of showing its colour.
            c.Rectangle(L - 1, T - 1, L + barWidth_ + 3, B + 1);
            c.Pen().SetColor(vcl::clGray);
        }
        // The bar sits 3 pixels in from the left and 2 from the top and bottom. With a width of 30
        // and L = 0 it spans x 3..33.
        c.Rectangle(L + 3, T + 2, L + barWidth_ + 3, B - 2);
        // The edit mark needs an editable entry, an enabled control and a bar of at least 12
        // pixels, because the mark reaches 11 pixels from the row's left edge.
        if (allowEdit_[static_cast<size_t>(Index)] && barWidth_ >= 12 && enabled) {
            const vcl::TColor rgb = Resolved(col);
            // The channels are read as red in the low byte, then green, then blue. The sum weights
            // green twice. White gives sqrt(4·255²)/2 = 255 (bright, black mark), pure red gives
            // 127.5 (white mark), and pure green gives about 180.3 (just bright).
            const double r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
            const bool bright = std::sqrt(r * r + b * b + 2 * g * g) / 2 > 180;
            c.Pen().SetColor(bright ? vcl::clBlack : vcl::clWhite);
            // The mark is one closed outline from x L+5 to L+11, with its right-hand corners cut
            // off diagonally. It follows the row's height.
            const std::vector<vcl::TPoint> mark = {{L + 5, T + 4},  {L + 5, B - 5},  {L + 8, B - 5}, {L + 11, B - 8},
                                                   {L + 11, T + 7}, {L + 8, T + 4}, {L + 5, T + 4}};
            c.Polyline(mark);
            c.Pen().SetColor(vcl::clBlack);
        }
    }
    c.Font().SetColor(enabled ? vcl::clBlack : vcl::clGray);
    c.Brush().SetColor(back);
    vcl::TRect text = Rect;
    text.Left += barWidth_ + 3;
    const std::string& name = names_[static_cast<size_t>(Index)];
    // The text is centred vertically. A 20-pixel row with 14-pixel text starts the text 3 pixels
    // below T.
    c.TextRect(text, text.Left + 3, T + (B - T - c.TextHeight(name)) / 2, name);
    c.SetClipRect(savedClip);
    c.Brush().SetColor(savedBrush);
    c.Font().SetColor(savedFont);
}

void TColSel::MouseMove(vcl::TShiftState Shift, int X, int Y)
{
    // X is measured from the control's left edge and compared with the bar width alone. The result
    // is kept for DropDown, which runs later.
    mouseOnBar_ = X < barWidth_;
    vcl::TComboBox::MouseMove(Shift, X, Y);
}

void TColSel::Change()
{
    // The selection is current before OnChange looks at it.
    if (GetItemIndex() >= 0) selIndex_ = GetItemIndex() + 1;
    vcl::TComboBox::Change();
}

void TColSel::Click()
{
    if (GetItemIndex() >= 0) selIndex_ = GetItemIndex() + 1;
    vcl::TComboBox::Click();
}

void TColSel::DropDown()
{
    const int row = GetItemIndex();
    // The dialog opens only when the mouse was last over the bar, a listed row is selected and
    // that entry is marked editable.
    if (mouseOnBar_ && row >= 0 && row < numColors_ && allowEdit_[static_cast<size_t>(row)]) {
        // The token is read after the modal dialog returns. When it reads false, the method
        // returns before touching any member or the base drop-down.
        auto token = AliveToken();
        vcl::TColorDialog dialog;
        dialog.SetColor(colors_[static_cast<size_t>(selIndex_ - 1)]);
        const bool confirmed = dialog.Execute();
        if (!*token) return;
        if (confirmed) {
            const vcl::TColor c = dialog.GetColor();
            colors_[static_cast<size_t>(selIndex_ - 1)] = c;
            // The entry keeps the picked colour but is named after its resolved value, as
            // SetSelColor does.
            names_[static_cast<size_t>(selIndex_ - 1)] = vcl::ColorToString(Resolved(c));
            SyncRow(selIndex_);
            Changed();
        }
    }
    // The list still drops down after the dialog, whether the dialog was confirmed, cancelled or
    // never opened.
    vcl::TComboBox::DropDown();
}

} // namespace PYX_Colsel
