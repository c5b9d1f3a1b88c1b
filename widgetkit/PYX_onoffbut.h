// The on/off button: a two-state switch shown as a picture (check box, radio
// button, slide switch, LED, traffic light, smiley, bulb...) chosen by
// ButtonStyle, with up to four captions around it. A click on the picture
// toggles OnOff; buttons with the same GroupIndex on one parent behave as
// radio buttons; in speed-button mode the switch is on only while the mouse
// button is held.
//
// Pictures. Every style but oobsUser is a sheet of 2 x 2 glyphs embedded in
// the library (widgetkit::Resources(), named as in StyleResourceName): the
// top row enabled, the bottom row disabled, the left column on, the right
// column off; pixels of kBackgroundKey are background. oobsUser shows the
// user glyphs: a 2 x 2 sheet given to SetUserGlyph or LoadUserGlyph, split
// the same way (its glyph size then drives centring, captions and the mouse
// test); a new button's user glyphs are 20 x 20 (a cross when off, a circle
// when on).
//
// Kept on purpose: the mouse test is strict (the picture's first pixel
// column and row, at LeftSpace and TopSpace, and the column and row just past
// it are outside), and in speed-button mode a release outside the picture
// with oomaFocused leaves the button on and fires no OnClick. Assign does not
// copy BottomText, BottomTextAlignment, GroupIndex, AllowAllOff and Mode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "corekit/PYX_pyxbase.h"
#include "vcl/Controls.h"
#include "vcl/Types.h"

namespace PYX_onoffbut {

using PYX_pyxbase::TColorScheme;
using PYX_pyxbase::TFrameStyle;

enum TOnOffButStyle : uint8_t {
    oobsUser, oobsCheckbox, oobsRadioBut, oobsSlideTB, oobsSlideLR, oobsColSlideTB, oobsColSlideLR,
    oobsLedRedGreen, oobsArrowTopRgt, oobsArrowUpDown, oobsArrowLeftRight, oobsTrafficLPed, oobsBeveledLed,
    oobsSmileyYellow, oobsSmileyRedGrn, oobsBulb, oobsButLamp, oobsHDLeft, oobsHDRight, oobsUser1, oobsUser2,
    oobsUser3, oobsUser4, oobsUser5
};
// oomaNone: the mouse never switches; oomaFocused: only presses and releases
// inside the picture count; oomaPlain: anywhere on the control.
enum TOOButMouseAction : uint8_t { oomaNone, oomaFocused, oomaPlain };
// oobmNormalBut: each click toggles; oobmSpeedBut: on while pressed.
enum TOOButMode : uint8_t { oobmNormalBut, oobmSpeedBut };

// The colour of background pixels in the glyph sheets.
inline constexpr vcl::TColor kBackgroundKey = 0x00EBBEEB;

// The resource name of a style's sheet ("" for oobsUser).
const char* StyleResourceName(TOnOffButStyle Style) noexcept;

class TOnOffBut : public vcl::TGraphicControl {
public:
    // The owner becomes the parent when it is a windowed control.
    explicit TOnOffBut(vcl::TComponent* AOwner);
    ~TOnOffBut() override;

    void Assign(const vcl::TPersistent* Source) override;
    void AssignTo(vcl::TPersistent& Dest) const override;
    void SetEnabled(bool v) override;

    bool GetOnOff() const noexcept { return onOff_; }
    // Ignored for the last button of a group that may not be all off.
    void SetOnOff(bool v);
    TOnOffButStyle GetButtonStyle() const noexcept { return style_; }
    void SetButtonStyle(TOnOffButStyle v);
    TOOButMode GetMode() const noexcept { return mode_; }
    void SetMode(TOOButMode v);
    TOOButMouseAction GetMouseAction() const noexcept { return mouseAction_; }
    void SetMouseAction(TOOButMouseAction v);
    int32_t GetGroupIndex() const noexcept { return groupIndex_; }
    void SetGroupIndex(int32_t v);
    bool GetAllowAllOff() const noexcept { return allowAllOff_; }
    void SetAllowAllOff(bool v);

    // Placement of the picture: its first pixel lies at (LeftSpace + 1,
    // TopSpace + 1). With AutoCenter the picture stays centred and the
    // setters re-centre instead of using the value.
    bool GetAutoCenter() const noexcept { return autoCenter_; }
    void SetAutoCenter(bool v);
    int32_t GetLeftSpace() const noexcept { return leftSpace_; }
    void SetLeftSpace(int32_t v);
    int32_t GetTopSpace() const noexcept { return topSpace_; }
    void SetTopSpace(int32_t v);
    int32_t GetGlyphWidth() const noexcept { return gw_; }
    int32_t GetGlyphHeight() const noexcept { return gh_; }

    const std::string& GetLeftText() const noexcept { return text_[0]; }
    void SetLeftText(const std::string& v);
    const std::string& GetRightText() const noexcept { return text_[1]; }
    void SetRightText(const std::string& v);
    const std::string& GetTopText() const noexcept { return text_[2]; }
    void SetTopText(const std::string& v);
    const std::string& GetBottomText() const noexcept { return text_[3]; }
    void SetBottomText(const std::string& v);
    vcl::TAlignment GetLeftTextAlignment() const noexcept { return align_[0]; }
    void SetLeftTextAlignment(vcl::TAlignment v);
    vcl::TAlignment GetRightTextAlignment() const noexcept { return align_[1]; }
    void SetRightTextAlignment(vcl::TAlignment v);
    vcl::TAlignment GetTopTextAlignment() const noexcept { return align_[2]; }
    void SetTopTextAlignment(vcl::TAlignment v);
    vcl::TAlignment GetBottomTextAlignment() const noexcept { return align_[3]; }
    void SetBottomTextAlignment(vcl::TAlignment v);

    vcl::TColor GetColorText() const noexcept { return colorText_; }
    void SetColorText(vcl::TColor v);
    vcl::TColor GetColorBackgnd() const noexcept { return colorBackgnd_; }
    void SetColorBackgnd(vcl::TColor v);
    TFrameStyle GetFrameStyle() const noexcept { return frameStyle_; }
    void SetFrameStyle(TFrameStyle v);
    // Kept for the form files; the drawing does not use the scheme's colours.
    TColorScheme GetColorScheme() const noexcept { return colorScheme_; }
    void SetColorScheme(TColorScheme v);
    // Transparent: only the picture, the captions and the frame cover the
    // parent (GetTransparent is the control's).
    void SetTransparent(bool v);

    // The user glyphs shown by oobsUser: a 2 x 2 sheet laid out as the style
    // sheets. A sheet narrower or lower than 2 pixels raises
    // vcl::EInvalidGraphic; a file that cannot be read raises the platform's
    // error; either way the glyphs stay as they were.
    void SetUserGlyph(const vcl::TBitmap& Sheet);
    void LoadUserGlyph(const std::string& FileName);

    // The glyph shown for a state (for tests and custom drawing).
    const vcl::TBitmap& Glyph(bool On, bool Enabled) const noexcept { return *glyphs_[Index(On, Enabled)]; }

protected:
    void Paint() override;
    void Click() override {} // OnClick fires from MouseUp only
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void WndProc(vcl::TMessage& Message) override;
    void Resize() override;
    void FontChanged() override;

private:
    static int Index(bool On, bool Enabled) noexcept { return (On ? 0 : 1) + (Enabled ? 0 : 2); }
    void LoadGlyphs();
    void ExtractGlyphs(const vcl::TBitmap& Sheet, std::unique_ptr<vcl::TBitmap> (&Into)[4]);
    void AdjustAutoCenter();
    void UpdateExclusive();
    bool Inside(int X, int Y) const noexcept;
    void Changed();
    void Render(vcl::TCanvas& c, vcl::TCanvas& mask, bool withMask);

    bool onOff_ = true;
    TOnOffButStyle style_ = oobsColSlideLR;
    TOOButMode mode_ = oobmNormalBut;
    TOOButMouseAction mouseAction_ = oomaFocused;
    int32_t groupIndex_ = 0;
    bool allowAllOff_ = true;
    bool autoCenter_ = true;
    int32_t leftSpace_ = 35, topSpace_ = 18;
    int32_t gw_ = 20, gh_ = 20;
    std::string text_[4];                                     // left, right, top, bottom
    vcl::TAlignment align_[4] = {vcl::taRightJustify, vcl::taLeftJustify, vcl::taCenter, vcl::taCenter};
    vcl::TColor colorText_ = vcl::clBlack, colorBackgnd_ = vcl::clBtnFace;
    TFrameStyle frameStyle_ = PYX_pyxbase::fsLowered;
    TColorScheme colorScheme_ = PYX_pyxbase::csBWG;
    vcl::TColor schemeDark_ = vcl::clGray, schemeLight_ = vcl::clWhite;
    std::unique_ptr<vcl::TBitmap> glyphs_[4];     // on/off x enabled/disabled
    std::unique_ptr<vcl::TBitmap> userGlyphs_[4]; // what oobsUser shows
    int32_t userW_ = 20, userH_ = 20;
    std::unique_ptr<vcl::TBitmap> image_, mask_;
    // The glyph shown, its key pixels in the background colour (opaque
    // drawing), and what it was made from.
    std::unique_ptr<vcl::TBitmap> keyed_;
    int keyedIndex_ = -1;
    vcl::TColor keyedBack_ = 0;
    uint64_t glyphGeneration_ = 0, keyedGeneration_ = ~uint64_t(0);
};

} // namespace PYX_onoffbut
