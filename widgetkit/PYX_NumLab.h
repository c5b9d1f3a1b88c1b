// Numeric label: one number in a framed value box with a text on each side,
// formatted by a display kind, optionally rewritten by the application
// before it is drawn, and replaced by an overflow indicator when too wide.
//
// Display kinds beyond the four printf-like ones:
//   dtHex, dtOct, dtBin  the value rounded (half to even) as an unsigned
//                        32-bit pattern, minimal upper-case digits
//   dtZeroInt            the rounded integer zero-padded to Precision digits
//   dtDateTime           DTFormat applied to the value as a day count from
//                        1899-12-30: d, dd (day), mm (month), mmm (Jan..Dec),
//                        yyyy (year), hh, nn, ss (time); other characters as
//                        they are
//   dtState              StateText
//   dtDeg, dtDegMin, dtDegMinSec  an angle as numkit::DegreeToStr writes it
//                        with Precision decimals
//   dtEEng               engineering notation: Precision significant digits,
//                        the exponent a multiple of 3 ("12.3E+003")
//   dtEEngNoDP           the same with the mantissa rounded to a whole
//                        number ("12E+003")
// Values that no integer can hold (non-finite, or beyond the int64 range)
// show the overflow indicator in the integer kinds; dtDateTime does so
// outside the years 1..9999.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "corekit/PYX_pyxbase.h"
#include "vcl/Controls.h"

namespace PYX_NumLab {

using PYX_pyxbase::TColorScheme;
using PYX_pyxbase::TFrameStyle;

enum TDisplay : uint8_t {
    dtFloat, dtFixP, dtExp, dtHex, dtZeroInt, dtInt, dtDateTime, dtState, dtBin, dtOct, dtDeg, dtDegMin,
    dtDegMinSec, dtEEng, dtEEngNoDP
};

using TBeforeDisplayEvent = std::function<void(vcl::TObject* Sender, std::string& Text)>;

// Settings of the value text.
struct TValueFormat {
    TDisplay Kind = dtFixP;
    int32_t Precision = 2;
    bool Comma = false;
    bool ForcePlusSign = false;
    std::string DTFormat = "mmm-dd, yyyy";
    std::string StateText = "undefined";
};

// The value text before the application sees it: the kind's text, the
// separator exchange and the plus sign. False when the value cannot be shown
// in the kind (the caller shows the overflow indicator).
bool FormatValue(double Value, const TValueFormat& Format, std::string& Text);

// The value box of the numeric controls, LabelWidth + 2 pixels wide from
// Left over the whole Height: filled with Fill and outlined by Style (fsNone
// in the fill colour, fsSimple in Shadow, the others as two angled lines in
// Dark, Shadow and Highlight).
void DrawValueBox(vcl::TCanvas& C, TFrameStyle Style, int32_t Left, int32_t LabelWidth, int32_t Height,
                  vcl::TColor Fill, vcl::TColor Dark, vcl::TColor Shadow, vcl::TColor Highlight);

class TNumLab : public vcl::TGraphicControl {
public:
    explicit TNumLab(vcl::TComponent* AOwner);

    double GetValue() const noexcept { return value_; }
    void SetValue(double v);
    TDisplay GetDisplayType() const noexcept { return fmt_.Kind; }
    void SetDisplayType(TDisplay v);
    int32_t GetPrecision() const noexcept { return fmt_.Precision; }
    void SetPrecision(int32_t v);
    bool GetComma() const noexcept { return fmt_.Comma; }
    void SetComma(bool v);
    bool GetForcePlusSign() const noexcept { return fmt_.ForcePlusSign; }
    void SetForcePlusSign(bool v);
    bool GetEmpty() const noexcept { return empty_; }
    void SetEmpty(bool v);
    const std::string& GetDTFormat() const noexcept { return fmt_.DTFormat; }
    void SetDTFormat(const std::string& v);
    const std::string& GetStateText() const noexcept { return fmt_.StateText; }
    void SetStateText(const std::string& v);
    const std::string& GetOverflowIndicator() const noexcept { return overflow_; }
    void SetOverflowIndicator(const std::string& v);
    int32_t GetLeftSpace() const noexcept { return leftSpace_; }
    void SetLeftSpace(int32_t v);
    int32_t GetLabelWidth() const noexcept { return labelWidth_; }
    void SetLabelWidth(int32_t v);
    const std::string& GetLeftText() const noexcept { return leftText_; }
    void SetLeftText(const std::string& v);
    const std::string& GetRightText() const noexcept { return rightText_; }
    void SetRightText(const std::string& v);
    vcl::TAlignment GetAlignment() const noexcept { return alignment_; }
    void SetAlignment(vcl::TAlignment v);
    vcl::TAlignment GetLeftTextAlignment() const noexcept { return leftAlign_; }
    void SetLeftTextAlignment(vcl::TAlignment v);
    vcl::TAlignment GetRightTextAlignment() const noexcept { return rightAlign_; }
    void SetRightTextAlignment(vcl::TAlignment v);
    TFrameStyle GetFrameStyle() const noexcept { return frame_; }
    void SetFrameStyle(TFrameStyle v);
    TColorScheme GetColorScheme() const noexcept { return scheme_; }
    void SetColorScheme(TColorScheme v);
    vcl::TColor GetColorLabBakG() const noexcept { return colLabBakG_; }
    void SetColorLabBakG(vcl::TColor v);
    vcl::TColor GetColorLabText() const noexcept { return colLabText_; }
    void SetColorLabText(vcl::TColor v);
    vcl::TColor GetColorOutBakG() const noexcept { return colOutBakG_; }
    void SetColorOutBakG(vcl::TColor v);
    vcl::TColor GetColorOutText() const noexcept { return colOutText_; }
    void SetColorOutText(vcl::TColor v);
    bool GetTransparent() const noexcept { return transparent_; }
    void SetTransparent(bool v);
    void SetEnabled(bool v) override;
    // 0 left of the box, 1 over it, 2 right of it: where the mouse last moved.
    int GetMouseArea() const noexcept { return mouseArea_; }
    // The text the last paint drew in the box ("" when Empty).
    const std::string& GetShownText() const noexcept { return shown_; }

    void Assign(const vcl::TPersistent* Source) override;

    TBeforeDisplayEvent OnBeforeDisplay;

protected:
    void Paint() override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;

private:
    // Paints at once, or invalidates while transparent (the parent must draw
    // the background first).
    void Changed();
    double value_ = 0;
    TValueFormat fmt_;
    bool empty_ = false;
    std::string overflow_ = "*********";
    int32_t leftSpace_ = 35, labelWidth_ = 80;
    std::string leftText_, rightText_;
    vcl::TAlignment alignment_ = vcl::taCenter, leftAlign_ = vcl::taRightJustify, rightAlign_ = vcl::taLeftJustify;
    TFrameStyle frame_ = PYX_pyxbase::fsLowered;
    TColorScheme scheme_ = PYX_pyxbase::csBWG;
    vcl::TColor colDark_ = vcl::clBlack, colShadow_ = vcl::clGray, colHighlight_ = vcl::clWhite;
    vcl::TColor colLabBakG_ = vcl::clBtnFace, colLabText_ = vcl::clBlack, colOutBakG_ = vcl::clBtnFace,
                colOutText_ = vcl::clBlack;
    bool transparent_ = false;
    int mouseArea_ = 0;
    std::string shown_;
};

} // namespace PYX_NumLab
