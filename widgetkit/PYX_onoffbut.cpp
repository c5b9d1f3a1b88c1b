/*
 * Implements a two-state switch control drawn from a picture chosen by style, with up to four
 * captions around it. Each style's 2 x 2 sheet is split into four bitmaps indexed by Index(on,
 * enabled). LoadGlyphs picks the library sheet or the user glyphs and bumps glyphGeneration_,
 * which invalidates the keyed_ cache used by opaque drawing. Setters store a value and then call
 * Changed or Invalidate. Mouse handlers toggle onOff_ and, when it turns on, broadcast
 * CM_BUTTONPRESSED through the parent so same-group buttons turn off in WndProc. Paint renders
 * into image_ (and mask_ when transparent) through Render, then copies the result onto the
 * control.
 */
#include "widgetkit/PYX_onoffbut.h"

#include <algorithm>

#include "vcl/Fonts.h"
#include "vcl/ImageFiles.h"
#include "vcl/System.h"
#include "widgetkit/widgetkit_package.h"

namespace PYX_onoffbut {

using vcl::TColor;

namespace {

// Bytes 28 38 67 5D 7D DC C4 A7: the sample whose height sets the caption
// line height (ascenders, descenders and accented capitals).
const std::string kHeightSample = "(8g]}\xDC\xC4\xA7";

// Indexed by TOnOffButStyle value: the 24 entries line up with oobsUser through oobsUser5, and
// entry 0 is empty because oobsUser has no library sheet.
const char* const kSheetNames[] = {
    "",           "CHECKBOX",    "RADIOBUT",   "SLIDETOPBOT", "SLIDELFTRGT", "COLSLIDETB", "COLSLIDELR",
    "LEDREDGREEN", "ARROWTR",    "ARROWUD",    "ARROWLR",     "TRAFFICLGT",  "BEVELEDLED", "SMILEYS",
    "SMILEYRG",   "BULB",        "BUTLAMP",    "HDLEFT",      "HDRIGHT",     "USER1",      "USER2",
    "USER3",      "USER4",       "USER5",
};

// Halves in 64 bits, truncating toward zero, then clamps into int32, so differences that overflow
// int32 still give a usable offset; e.g. Half(100 - 20) = 40 and Half(-5) = -2, so a glyph larger
// than the control yields a negative space.
int32_t Half(int64_t v) noexcept { return static_cast<int32_t>(std::clamp<int64_t>(v / 2, INT32_MIN, INT32_MAX)); }

} // namespace

const char* StyleResourceName(TOnOffButStyle Style) noexcept
{
    // Values past oobsUser5 get "" instead of reading beyond the table.
    return Style <= oobsUser5 ? kSheetNames[Style] : "";
}

// Every bitmap is allocated here, before LoadGlyphs runs, because LoadGlyphs assigns into
// *glyphs_[i] for the user style and Render dereferences all of them.
TOnOffBut::TOnOffBut(vcl::TComponent* AOwner)
    : vcl::TGraphicControl(AOwner),
      image_(std::make_unique<vcl::TBitmap>()),
      mask_(std::make_unique<vcl::TBitmap>()),
      keyed_(std::make_unique<vcl::TBitmap>())
{
    for (auto& g : glyphs_) g = std::make_unique<vcl::TBitmap>(20, 20);
    for (auto& g : userGlyphs_) g = std::make_unique<vcl::TBitmap>(20, 20);
    // Index(false, true) is 1 (off, enabled), so the cross becomes the default off picture of
    // oobsUser; Index(true, true) is 0 for the circle below.
    vcl::TCanvas& off = userGlyphs_[Index(false, true)]->Canvas();
    off.Pen().SetColor(vcl::clBlack);
    off.MoveTo(0, 0);
    off.LineTo(20, 20);
    off.MoveTo(0, 20);
    off.LineTo(20, 0);
    vcl::TCanvas& on = userGlyphs_[Index(true, true)]->Canvas();
    on.Pen().SetColor(vcl::clBlack);
    on.Ellipse(5, 5, 15, 15);
    LoadGlyphs();
    SetOpaque(true);
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(AOwner)) SetParent(parent);
    // The 100 x 50 default size must be set before AdjustAutoCenter, which centres the glyph size
    // from LoadGlyphs inside these bounds.
    SetBounds(GetLeft(), GetTop(), 100, 50);
    AdjustAutoCenter();
}

TOnOffBut::~TOnOffBut() = default;

void TOnOffBut::Changed()
{
    // While the component is still loading, property setters only store values; the first real
    // paint happens after loading ends.
    if (!GetComponentState().Loading) Repaint();
}

void TOnOffBut::ExtractGlyphs(const vcl::TBitmap& Sheet, std::unique_ptr<vcl::TBitmap> (&Into)[4])
{
    // Odd sheet sizes drop the last column or row; a 40 x 40 sheet gives 20 x 20 glyphs.
    const int32_t w = Sheet.GetWidth() / 2, h = Sheet.GetHeight() / 2;
    for (int i = 0; i < 4; ++i) {
        auto g = std::make_unique<vcl::TBitmap>(w, h);
        // i = 0..3 maps to on/enabled, off/enabled, on/disabled, off/disabled, matching Index;
        // e.g. i = 3 copies the rectangle (20, 20)-(40, 40) of a 40 x 40 sheet.
        const int32_t x = (i & 1) * w, y = (i >> 1) * h; // on|off across, enabled|disabled down
        g->Canvas().CopyRect({0, 0, w, h}, Sheet.Surface(), {x, y, x + w, y + h});
        Into[i] = std::move(g);
    }
}

void TOnOffBut::LoadGlyphs()
{
    // Any change of glyph source bumps the generation so Render rebuilds its cached keyed glyph
    // even when index and background stay the same.
    ++glyphGeneration_;
    if (style_ == oobsUser) {
        // The user glyphs are copied by value, so a later SetUserGlyph leaves glyphs_ untouched
        // until LoadGlyphs runs again.
        for (int i = 0; i < 4; ++i) *glyphs_[i] = *userGlyphs_[i];
        gw_ = userW_;
        gh_ = userH_;
        return;
    }
    vcl::TBitmap sheet;
    sheet.LoadFromResourceName(widgetkit::Resources(), StyleResourceName(style_));
    ExtractGlyphs(sheet, glyphs_);
    // gw_ and gh_ come from the sheet, not from the extracted bitmaps, matching ExtractGlyphs'
    // truncated halves.
    gw_ = sheet.GetWidth() / 2;
    gh_ = sheet.GetHeight() / 2;
}

void TOnOffBut::SetUserGlyph(const vcl::TBitmap& Sheet)
{
    // Checked before ExtractGlyphs so a too-small sheet throws with the user glyphs unchanged.
    if (Sheet.GetWidth() < 2 || Sheet.GetHeight() < 2)
        throw vcl::EInvalidGraphic("A glyph sheet needs at least 2 x 2 pixels");
    ExtractGlyphs(Sheet, userGlyphs_);
    userW_ = Sheet.GetWidth() / 2;
    userH_ = Sheet.GetHeight() / 2;
    // With any other style the new sheet is only stored; it is shown once the style switches to
    // oobsUser.
    if (style_ == oobsUser) {
        LoadGlyphs();
        if (autoCenter_) AdjustAutoCenter();
        Invalidate();
    }
}

void TOnOffBut::LoadUserGlyph(const std::string& FileName)
{
    vcl::TBitmap sheet;
    // A read failure throws here, before SetUserGlyph touches the stored glyphs.
    sheet.LoadFromFile(FileName);
    SetUserGlyph(sheet);
}

void TOnOffBut::AdjustAutoCenter()
{
    // With width 100 and a 20-pixel glyph, leftSpace_ becomes 40, so the picture starts at x = 41.
    leftSpace_ = Half(int64_t(GetWidth()) - gw_);
    topSpace_ = Half(int64_t(GetHeight()) - gh_);
}

void TOnOffBut::Resize()
{
    if (autoCenter_) {
        // Re-centred before the base Resize so the application's OnResize handler already sees the
        // new spaces.
        AdjustAutoCenter();
        Changed();
    }
    vcl::TGraphicControl::Resize(); // the application's OnResize too
}

void TOnOffBut::FontChanged()
{
    vcl::TGraphicControl::FontChanged();
    // Caption sizes and positions depend on the font, so the whole control is redrawn.
    Invalidate();
}

void TOnOffBut::UpdateExclusive()
{
    // Group 0 means no group; without a parent there is no one to notify.
    if (groupIndex_ == 0 || !GetParent()) return;
    vcl::TMessage m;
    m.Msg = vcl::CM_BUTTONPRESSED;
    // The index is cast to uint32 and widened, and WndProc applies the same conversion, so
    // negative group indices compare equal too.
    m.WParam = static_cast<uintptr_t>(static_cast<uint32_t>(groupIndex_));
    // The sender travels as a TObject pointer so the receiver can check its type with dynamic_cast
    // before trusting it.
    m.LParam = reinterpret_cast<intptr_t>(static_cast<vcl::TObject*>(this));
    GetParent()->Broadcast(m);
}

void TOnOffBut::WndProc(vcl::TMessage& Message)
{
    if (Message.Msg == vcl::CM_BUTTONPRESSED) {
        // Other controls use the same notification: only on/off buttons count.
        auto* sender = dynamic_cast<TOnOffBut*>(reinterpret_cast<vcl::TObject*>(Message.LParam));
        // The broadcast also reaches this button itself; the sender != this test keeps it from
        // reacting to its own message.
        if (sender && sender != this && groupIndex_ != 0 &&
            Message.WParam == static_cast<uintptr_t>(static_cast<uint32_t>(groupIndex_))) {
            // Only a receiver that is on is turned off, and only when the sender is on, so
            // broadcasts from SetGroupIndex or SetAllowAllOff by an off button change no states.
            if (sender->onOff_ && onOff_) {
                onOff_ = false;
                Changed();
            }
            // Every button in the group adopts the sender's AllowAllOff, which is how
            // SetAllowAllOff spreads one setting across the group.
            allowAllOff_ = sender->allowAllOff_;
        }
        // The notification is consumed here and never reaches the base window procedure.
        return;
    }
    vcl::TGraphicControl::WndProc(Message);
}

void TOnOffBut::SetOnOff(bool v)
{
    // In a group that may not be all off, turning a button off is refused; turning on another
    // button is the only way to switch it off.
    if (v == onOff_ || (groupIndex_ != 0 && !allowAllOff_ && !v)) return;
    onOff_ = v;
    Changed();
    // Only switching on notifies the group, which then turns its other on buttons off.
    if (v) UpdateExclusive();
}

void TOnOffBut::SetButtonStyle(TOnOffButStyle v)
{
    // Out-of-range styles and the current style are ignored, so the glyphs are not reloaded
    // needlessly.
    if (v > oobsUser5 || v == style_) return;
    style_ = v;
    LoadGlyphs();
    if (autoCenter_) AdjustAutoCenter();
    Invalidate();
}

void TOnOffBut::SetMode(TOOButMode v)
{
    if (v > oobmSpeedBut) return;
    mode_ = v;
    // Entering speed-button mode forces the switch off directly, without notifying the group.
    if (v == oobmSpeedBut) onOff_ = false;
    Invalidate();
}

void TOnOffBut::SetMouseAction(TOOButMouseAction v)
{
    // Values past oomaPlain are silently ignored.
    if (v <= oomaPlain) mouseAction_ = v;
}

void TOnOffBut::SetGroupIndex(int32_t v)
{
    if (v == groupIndex_) return;
    groupIndex_ = v;
    // Rebroadcasting under the new index turns off an on member of the new group when this button
    // is on, and shares AllowAllOff with it.
    UpdateExclusive();
}

void TOnOffBut::SetAllowAllOff(bool v)
{
    if (v == allowAllOff_) return;
    allowAllOff_ = v;
    UpdateExclusive();
}

void TOnOffBut::SetAutoCenter(bool v)
{
    if (v == autoCenter_) return;
    autoCenter_ = v;
    // Turning AutoCenter off keeps the current spaces as they are.
    if (v) AdjustAutoCenter();
    Changed();
}

void TOnOffBut::SetLeftSpace(int32_t v)
{
    // Negative values are ignored; with AutoCenter on, v is discarded and the spaces are
    // re-centred instead.
    if (v == leftSpace_ || v < 0) return;
    if (autoCenter_) AdjustAutoCenter();
    else leftSpace_ = std::min(v, GetWidth());
    Invalidate();
}

void TOnOffBut::SetTopSpace(int32_t v)
{
    if (v == topSpace_ || v < 0) return;
    if (autoCenter_) AdjustAutoCenter();
    else topSpace_ = std::min(v, GetHeight());
    Invalidate();
}

// Generates a setter that returns early on an unchanged value; texts and alignments then
// Invalidate, while colours and frame use Changed, which skips painting during loading.
#define PYX_ONOFF_SETTER(Name, field, Type, Then)                                                                   \
    void TOnOffBut::Set##Name(Type v)                                                                               \
    {                                                                                                               \
        if (field == v) return;                                                                                     \
        field = v;                                                                                                  \
        Then();                                                                                                     \
    }
PYX_ONOFF_SETTER(LeftText, text_[0], const std::string&, Invalidate)
PYX_ONOFF_SETTER(RightText, text_[1], const std::string&, Invalidate)
PYX_ONOFF_SETTER(TopText, text_[2], const std::string&, Invalidate)
PYX_ONOFF_SETTER(BottomText, text_[3], const std::string&, Invalidate)
PYX_ONOFF_SETTER(LeftTextAlignment, align_[0], vcl::TAlignment, Invalidate)
PYX_ONOFF_SETTER(RightTextAlignment, align_[1], vcl::TAlignment, Invalidate)
PYX_ONOFF_SETTER(TopTextAlignment, align_[2], vcl::TAlignment, Invalidate)
PYX_ONOFF_SETTER(BottomTextAlignment, align_[3], vcl::TAlignment, Invalidate)
PYX_ONOFF_SETTER(ColorText, colorText_, TColor, Changed)
PYX_ONOFF_SETTER(ColorBackgnd, colorBackgnd_, TColor, Changed)
PYX_ONOFF_SETTER(FrameStyle, frameStyle_, TFrameStyle, Changed)
#undef PYX_ONOFF_SETTER

void TOnOffBut::SetColorScheme(TColorScheme v)
{
    if (v > PYX_pyxbase::csSystem || v == colorScheme_) return;
    colorScheme_ = v;
    // csSystem takes the system button colours, every other scheme fixed grey and white.
    schemeDark_ = v == PYX_pyxbase::csSystem ? vcl::clBtnShadow : vcl::clGray;
    schemeLight_ = v == PYX_pyxbase::csSystem ? vcl::clBtnHighlight : vcl::clWhite;
    Invalidate();
}

void TOnOffBut::SetTransparent(bool v)
{
    vcl::TGraphicControl::SetTransparent(v);
    // The control is opaque exactly when not transparent, so the parent is drawn beneath only in
    // transparent mode.
    SetOpaque(!v);
    Changed();
}

void TOnOffBut::SetEnabled(bool v)
{
    vcl::TGraphicControl::SetEnabled(v);
    Invalidate();
}

void TOnOffBut::Assign(const vcl::TPersistent* Source)
{
    // Anything that is not an on/off button goes to the base Assign.
    const auto* s = dynamic_cast<const TOnOffBut*>(Source);
    if (!s) {
        vcl::TGraphicControl::Assign(Source);
        return;
    }
    if (s == this) return;
    leftSpace_ = s->leftSpace_;
    topSpace_ = s->topSpace_;
    autoCenter_ = s->autoCenter_;
    text_[0] = s->text_[0];
    text_[1] = s->text_[1];
    text_[2] = s->text_[2];
    frameStyle_ = s->frameStyle_;
    align_[0] = s->align_[0];
    align_[1] = s->align_[1];
    align_[2] = s->align_[2];
    colorBackgnd_ = s->colorBackgnd_;
    schemeDark_ = s->schemeDark_;
    schemeLight_ = s->schemeLight_;
    colorScheme_ = s->colorScheme_;
    onOff_ = s->onOff_;
    // The bitmaps are assigned by value so the two buttons never share glyph objects.
    for (int i = 0; i < 4; ++i) {
        *glyphs_[i] = *s->glyphs_[i];
        *userGlyphs_[i] = *s->userGlyphs_[i];
    }
    // A new generation forces Render to rebuild the keyed glyph from the copied pictures.
    ++glyphGeneration_;
    userW_ = s->userW_;
    userH_ = s->userH_;
    style_ = s->style_;
    mouseAction_ = s->mouseAction_;
    colorText_ = s->colorText_;
    gw_ = s->gw_;
    gh_ = s->gh_;
    // The base setters are used so that one Invalidate at the end repaints once instead of once
    // per property.
    vcl::TGraphicControl::SetTransparent(s->GetTransparent());
    SetOpaque(!s->GetTransparent());
    vcl::TGraphicControl::SetEnabled(s->GetEnabled());
    Invalidate();
}

void TOnOffBut::AssignTo(vcl::TPersistent& Dest) const
{
    // Routes through Assign so copying in either direction uses one code path.
    if (auto* d = dynamic_cast<TOnOffBut*>(&Dest)) d->Assign(this);
    else vcl::TGraphicControl::AssignTo(Dest);
}

bool TOnOffBut::Inside(int X, int Y) const noexcept
{
    // Sums are done in 64 bits so leftSpace_ + gw_ cannot overflow; with LeftSpace 40 and width
    // 20, X 41..59 is inside while 40 and 60 are not.
    return int64_t(leftSpace_) < X && X < int64_t(leftSpace_) + gw_ && int64_t(topSpace_) < Y &&
           Y < int64_t(topSpace_) + gh_;
}

void TOnOffBut::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y)
{
    // The token is taken before the base handler, which runs the application's mouse event and may
    // destroy the control; members are touched only if it is still alive.
    auto alive = AliveToken();
    vcl::TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (!*alive || Button != vcl::mbLeft || mouseAction_ == oomaNone) return;
    if (mouseAction_ == oomaFocused && !Inside(X, Y)) return;
    // The on button of a group that may not be all off ignores clicks, so one button always stays
    // on.
    if (groupIndex_ != 0 && !allowAllOff_ && onOff_) return;
    onOff_ = !onOff_;
    Changed();
    // Switching on notifies the group; switching off sends nothing.
    if (onOff_) UpdateExclusive();
}

void TOnOffBut::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y)
{
    auto alive = AliveToken();
    vcl::TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!*alive || Button != vcl::mbLeft || mouseAction_ == oomaNone) return;
    if (mouseAction_ == oomaFocused && !Inside(X, Y)) return;
    // In speed-button mode the press turned the switch on in MouseDown and the release turns it
    // off again.
    if (mode_ == oobmSpeedBut) {
        onOff_ = false;
        Changed();
    }
    // OnClick is raised here only, since Click is overridden empty, so it follows the same button
    // and position tests as the toggle.
    if (OnClick) OnClick(this);
}

void TOnOffBut::Paint()
{
    const int32_t W = GetWidth(), H = GetHeight();
    // A control of zero width or height has nothing to paint, and resizing the bitmaps to zero is
    // avoided.
    if (W <= 0 || H <= 0) return;
    if (image_->GetWidth() != W || image_->GetHeight() != H) image_->SetSize(W, H);
    // The mask is kept at full size only while transparent; opaque painting never reads it.
    if (GetTransparent() && (mask_->GetWidth() != W || mask_->GetHeight() != H)) mask_->SetSize(W, H);
    Render(image_->Canvas(), mask_->Canvas(), GetTransparent());
    vcl::TCanvas& c = Canvas();
    if (!GetTransparent()) {
        c.SetCopyMode(vcl::cmSrcCopy);
        c.Draw(0, 0, *image_);
        return;
    }
    // Transparent compositing: ANDing the mask keeps parent pixels under white and clears them
    // under black, then ORing the image, whose background is black, adds the picture and captions
    // without disturbing the parent.
    c.SetCopyMode(vcl::cmSrcAnd);
    c.Draw(0, 0, *mask_);
    c.SetCopyMode(vcl::cmSrcPaint);
    c.Draw(0, 0, *image_);
    c.SetCopyMode(vcl::cmSrcCopy);
}

void TOnOffBut::Render(vcl::TCanvas& c, vcl::TCanvas& m, bool withMask)
{
    const int32_t W = GetWidth(), H = GetHeight();
    const int64_t LS = leftSpace_, TS = topSpace_, GW = gw_, GH = gh_;
    const bool transparent = GetTransparent();
    // In transparent mode the background must be black so the OR step in Paint leaves the parent's
    // pixels unchanged.
    const TColor back = transparent ? vcl::clBlack : colorBackgnd_;
    // Both canvases are reset to solid copy drawing first so settings left by earlier paints
    // cannot leak in.
    for (vcl::TCanvas* k : {&c, &m}) {
        if (k == &m && !withMask) continue;
        k->SetCopyMode(vcl::cmSrcCopy);
        k->Pen().SetMode(vcl::pmCopy);
        k->Pen().SetStyle(vcl::psSolid);
        k->Pen().SetWidth(1);
        k->Brush().SetStyle(vcl::bsSolid);
        k->Font().Assign(&Font());
    }
    // The mask matters only to transparent drawing.
    if (withMask) {
        m.Pen().SetColor(vcl::clWhite);
        m.Brush().SetColor(vcl::clWhite);
        m.FillRect({0, 0, W, H});
        // The mask starts white (see-through) and its text is black, so captions cut opaque holes
        // where they are drawn.
        m.Font().SetColor(vcl::clBlack);
    }
    c.Pen().SetColor(back);
    c.Brush().SetColor(back);
    c.FillRect({0, 0, W, H});

    // Captions.
    const int64_t th = c.TextHeight(kHeightSample);
    const bool enabled = GetEnabled();
    for (int i = 0; i < 4; ++i) {
        const std::string& text = text_[i];
        if (text.empty()) continue;
        const int64_t tw = c.TextWidth(text);
        int64_t x = 4, y = 0;
        switch (i) {
        case 0: // left
            // Right-justified text ends 3 pixels before the picture space and centred text sits in
            // the middle of LS; e.g. LS 40 and text width 20 give x = 17 or x = 10.
            x = align_[i] == vcl::taRightJustify ? LS - tw - 3 : align_[i] == vcl::taCenter ? Half(LS - tw) : 4;
            y = TS + Half(GH - th);
            break;
        case 1: // right
            // Centred right text sits in the area right of the picture; with W 100, LS 40, GW 20
            // and text width 10 that is Half(30) + 61 = 76.
            x = align_[i] == vcl::taRightJustify ? W - tw - 4
                : align_[i] == vcl::taCenter     ? Half(W - tw - LS - GW) + LS + GW + 1
                                                 : LS + GW + 4;
            y = TS + Half(GH - th);
            break;
        case 2: // top
            x = align_[i] == vcl::taRightJustify ? W - tw - 4 : align_[i] == vcl::taCenter ? LS + Half(GW - tw) : 4;
            // The top caption ends 4 pixels above the picture space; the bottom one starts 4
            // pixels below the glyph.
            y = TS - th - 4;
            break;
        default: // bottom
            x = align_[i] == vcl::taRightJustify ? W - tw - 4 : align_[i] == vcl::taCenter ? LS + Half(GW - tw) : 4;
            y = TS + GH + 4;
            break;
        }
        // Positions are computed in 64 bits and saturated into int32, so huge spaces or texts
        // cannot wrap around.
        const int32_t px = vcl::SatRound(double(x)), py = vcl::SatRound(double(y));
        if (enabled) {
            c.Font().SetColor(colorText_);
            c.TextOut(px, py, text);
        } else {
            // Disabled captions are embossed: a white copy one pixel down-right, then grey on top;
            // a clear brush keeps the second pass from erasing the first.
            c.Brush().SetStyle(vcl::bsClear);
            c.Font().SetColor(vcl::clWhite);
            c.TextOut(px + 1, py + 1, text);
            c.Font().SetColor(vcl::clGray);
            c.TextOut(px, py, text);
            c.Brush().SetStyle(vcl::bsSolid);
        }
        // Only the main text position is cut into the mask, not the embossed offset copy.
        if (withMask) m.TextOut(px, py, text);
    }

    // The glyph, its background-key pixels replaced; the mask black where the
    // glyph shows.
    const vcl::TBitmap& g = *glyphs_[Index(onOff_, enabled)];
    // The glyph starts one pixel past LeftSpace and TopSpace, consistent with the strict test in
    // Inside.
    const int32_t gx = vcl::SatRound(double(LS + 1)), gy = vcl::SatRound(double(TS + 1));
    const vcl::TRect area{gx, gy, vcl::SatRound(double(LS + 1 + g.GetWidth())),
                          vcl::SatRound(double(TS + 1 + g.GetHeight()))};
    // Only the 24 RGB bits are kept, so this value can be written straight into scan-line pixels.
    const TColor backRgb = vcl::ColorToRGB(back) & 0xFFFFFF;
    if (withMask) {
        // The brush is still white here, so the glyph area of the mask is reset before individual
        // glyph pixels are marked black below.
        m.FillRect(area);
        c.Draw(gx, gy, g);
        // The clip keeps the pixel loop inside the bitmaps when the spaces are negative or the
        // glyph reaches past the control.
        const vcl::TRect clip{std::max(area.Left, 0), std::max(area.Top, 0), std::min(area.Right, W),
                              std::min(area.Bottom, H)};
        for (int32_t y = clip.Top; y < clip.Bottom; ++y) {
            // c and m are the canvases of image_ and mask_ (Paint passes them), which is why their
            // scan lines are edited directly.
            uint32_t* row = image_->ScanLine(y);
            uint32_t* mrow = mask_->ScanLine(y);
            for (int32_t x = clip.Left; x < clip.Right; ++x) {
                if (row[x] == kBackgroundKey) row[x] = backRgb;
                else mrow[x] = 0;
            }
        }
    } else {
        // Opaque drawing: the glyph with its key pixels in the background
        // colour, kept until glyph or colour change.
        const int index = Index(onOff_, enabled);
        // keyedIndex_ starts at -1 and keyedGeneration_ at all ones, so the first opaque paint
        // always builds the cache.
        if (keyedIndex_ != index || keyedBack_ != backRgb || keyedGeneration_ != glyphGeneration_) {
            *keyed_ = g;
            for (int32_t y = 0; y < keyed_->GetHeight(); ++y) {
                uint32_t* row = keyed_->ScanLine(y);
                for (int32_t x = 0; x < keyed_->GetWidth(); ++x)
                    if (row[x] == kBackgroundKey) row[x] = backRgb;
            }
            keyedIndex_ = index;
            keyedBack_ = backRgb;
            keyedGeneration_ = glyphGeneration_;
        }
        c.Draw(gx, gy, *keyed_);
    }

    // The frame is drawn last, over background, captions and glyph, and fully black in the mask so
    // it always covers the parent.
    PYX_pyxbase::DrawFrame(c, frameStyle_, 0, 0, W - 1, H - 1, vcl::clWhite, vcl::clSilver, vcl::clGray, vcl::clBlack,
                           vcl::clBlack);
    if (withMask)
        PYX_pyxbase::DrawFrame(m, frameStyle_, 0, 0, W - 1, H - 1, vcl::clBlack, vcl::clBlack, vcl::clBlack, vcl::clBlack,
                           vcl::clBlack);
}

} // namespace PYX_onoffbut
