// Numeric input: the number formats with their scanners and formatters, the
// edit field restricted to numbers (TNumIO) and the self-drawn numeric input
// with caret, selection, clipboard keys and spin buttons (TNumIO2).
//
// The scanners are the project's: floating-point text goes through the
// state machine of PYX_streams::ScanFPNum, decimal integers through
// numkit::ScanDecimal64 and hexadecimal through numkit::ScanHex; octal and
// binary have their own accumulators here. Positions count from 1 and are
// left on the first character not used; a text is valid for a scanner when
// the scanner stops one past its last character.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corekit/PYX_pyxbase.h"
#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"

namespace vcl {
class TMessageWindow;
}

namespace PYX_NumIO {

using PYX_pyxbase::TColorScheme;
using PYX_pyxbase::TDecPSep;
using PYX_pyxbase::TFrameStyle;

enum TInFormat : uint8_t { itExp, itFloat, itFixPoint, itInt, itHex, itOct, itBin, itDynamic };

class EPYXNumIO2Error : public PYX_pyxbase::EPYXError {
public:
    using PYX_pyxbase::EPYXError::EPYXError;
};

// ---------------------------------------------------------------------------
// Separators.

// The separator character a setting writes: ',' for dsComma (and dsSystem on a
// comma setting), '.' otherwise (dsBoth writes '.').
char SeparatorChar(TDecPSep Sep) noexcept;
// Whether c is a decimal separator under the setting (dsBoth: '.' and ',').
bool IsSeparator(char c, TDecPSep Sep) noexcept;

// ---------------------------------------------------------------------------
// Scanners.

// Floating point with or without exponent (the exponent's magnitude is
// limited to 4200, the result clamped to +-uc_MaxDouble); only the blank is
// skipped at the start.
double ScanFloat(std::string_view S, bool AllowExp, TDecPSep Sep, int32_t& Pos);
// Signed decimal integer, saturating at the int64 range.
int64_t ScanInt(std::string_view S, int32_t& Pos) noexcept;
// Unsigned hexadecimal ("$" skipped in position 1), octal and binary
// integers, saturating at 0xFFFFFFFF. Without a digit Pos stays.
uint32_t ScanHexNum(std::string_view S, int32_t& Pos) noexcept;
uint32_t ScanOct(std::string_view S, int32_t& Pos) noexcept;
uint32_t ScanBin(std::string_view S, int32_t& Pos) noexcept;

// The longest digit runs the formats take: 8 hexadecimal, 11 octal and 32
// binary digits (texts beyond 32 bits are refused), 19 decimal digits within
// the int64 range.
inline constexpr int kMaxHexDigits = 8, kMaxOctDigits = 11, kMaxBinDigits = 32;

// Whether S is an acceptable text of the format while typing (TNumIO2):
//   itExp      the floating-point state machine ends in an end state ("1E"
//              and "1E-" pass), exponent at most 4200
//   itFloat    sign, digits, one separator, digits; "-", "." and "-.5" pass
//   itFixPoint as itFloat, with the separator exactly FixDecimals characters
//              before the end
//   itInt      sign or digit, then digits, within the int64 range
//   itHex/Oct/Bin  only such digits, within 32 bits
//   itDynamic  "$" hex, "%" binary, "&" octal text, otherwise itFloat
// The empty text is invalid.
bool IsValidText(TInFormat Format, std::string_view S, TDecPSep Sep, int FixDecimals);

// The value of a text (TNumIO2): floating-point formats read with the
// exponent and either separator; itInt the integer when valid, else 0; the
// radix formats their scan; itDynamic by its prefix. Empty gives 0.
double TextToValue(TInFormat Format, std::string_view S, TDecPSep Sep, int FixDecimals);

// TNumIO's conversion: leading blanks dropped, inner blanks invalid, any
// case; itDynamic by prefix, otherwise read as itExp; itExp ignores an
// exponent still being typed ("1e", "1e-"). True when the whole text is a
// number of the format.
bool ConvertText(TInFormat Format, std::string_view S, TDecPSep Sep, double& Value);

// ---------------------------------------------------------------------------
// Formatters. Non-finite values are written as +-uc_MaxDouble; radix texts
// take the value rounded (half to even), clamped to the int64 range, as an
// unsigned 32-bit pattern.

// The value rounded to Decimals (0..15) decimals, exact binary value rounded
// half to even, no padding: "3.14".
std::string FormatFixed(double X, int Decimals, char Sep = '.');
// Exponential text in a field of Width characters: one digit before the
// separator, Width - 9 digits after it (at least one), and an exponent of
// sign and two digits, three where the value needs them ("1.500E+150"), so
// every double has a text that reads back. No leading blank.
std::string FormatExp(double X, int Width, char Sep = '.');
// Zero-padded upper-case digits in radix 16, 8 or 2, at least Digits of them.
std::string FormatRadix(double X, int Radix, int Digits);
// The value rounded half to even and saturated to the int64 range; NaN 0.
int64_t RoundToInt64(double X) noexcept;

// ---------------------------------------------------------------------------
// The edit field restricted to numbers.

class TNumIO : public vcl::TCustomEdit {
public:
    explicit TNumIO(vcl::TComponent* AOwner);

    TInFormat GetInputFormat() const noexcept { return format_; }
    void SetInputFormat(TInFormat v);
    int32_t GetFixPointDecPlaces() const noexcept { return fixDec_; }
    void SetFixPointDecPlaces(int32_t v);
    TDecPSep GetDecPlaceSep() const noexcept { return sep_; }
    void SetDecPlaceSep(TDecPSep v);
    double GetRangeLow() const noexcept { return low_; }
    void SetRangeLow(double v);
    double GetRangeHigh() const noexcept { return high_; }
    void SetRangeHigh(double v);
    bool GetBeep() const noexcept { return beep_; }
    void SetBeep(bool v) noexcept { beep_ = v; }

    // Whether Text is a valid number of the current format, and its value.
    bool ConvertNumString(const std::string& Text, double& Value) const;
    void SetLabValue(double X);
    // The value of the text, 0 when it is invalid.
    double GetLabValue() const;
    // Sets the text without checking it.
    void SetEditText(const std::string& Text);
    // The last text that passed the check ("" when forgotten).
    const std::string& GetLastValidText() const noexcept { return lastValid_; }

    void Assign(const vcl::TPersistent* Source) override;

protected:
    void Change() override;

private:
    void Recheck();
    TDecPSep ResolvedSep() const noexcept;
    TInFormat format_ = itDynamic;
    int32_t fixDec_ = 2;
    TDecPSep sep_ = PYX_pyxbase::dsSystem;
    double low_ = 0;
    double high_ = 0;
    bool beep_ = false;
    std::string lastValid_;
    bool skipCheck_ = false;
    bool checking_ = false;
};

// ---------------------------------------------------------------------------
// The self-drawn numeric input.

class TNumIO2 : public vcl::TCustomControl {
public:
    explicit TNumIO2(vcl::TComponent* AOwner);
    ~TNumIO2() override;

    double GetValue() const;
    void SetValue(double X);
    const std::string& GetText() const noexcept { return text_; }
    // Accepted when empty or valid for the format; caret and selection go to 0.
    void SetText(const std::string& v);
    TInFormat GetInputFormat() const noexcept { return format_; }
    void SetInputFormat(TInFormat v);
    int32_t GetFixPointDecPlaces() const noexcept { return fixDec_; }
    void SetFixPointDecPlaces(int32_t v);
    TDecPSep GetDecPlaceSep() const noexcept { return sep_; }
    void SetDecPlaceSep(TDecPSep v);
    double GetRangeLow() const noexcept { return low_; }
    void SetRangeLow(double v);
    double GetRangeHigh() const noexcept { return high_; }
    void SetRangeHigh(double v);

    bool GetButVisible() const noexcept { return butVisible_; }
    void SetButVisible(bool v);
    int32_t GetButWidth() const noexcept { return butWidth_; }
    void SetButWidth(int32_t v);
    int32_t GetButSpace() const noexcept { return butSpace_; }
    void SetButSpace(int32_t v);
    double GetButIncrem() const noexcept { return butIncrem_; }
    void SetButIncrem(double v);
    bool GetBut3D() const noexcept { return but3D_; }
    void SetBut3D(bool v);
    vcl::TColor GetButColor() const noexcept { return butColor_; }
    void SetButColor(vcl::TColor v);
    // Preset values of the spin buttons (empty: steps of ButIncrem).
    std::vector<double> ButValues;

    const std::string& GetLeftText() const noexcept { return leftText_; }
    void SetLeftText(const std::string& v);
    const std::string& GetRightText() const noexcept { return rightText_; }
    void SetRightText(const std::string& v);
    vcl::TAlignment GetLeftTextAlignment() const noexcept { return leftAlign_; }
    void SetLeftTextAlignment(vcl::TAlignment v);
    vcl::TAlignment GetRightTextAlignment() const noexcept { return rightAlign_; }
    void SetRightTextAlignment(vcl::TAlignment v);
    vcl::TAlignment GetAlignment() const noexcept { return alignment_; }
    void SetAlignment(vcl::TAlignment v);
    int32_t GetLeftSpace() const noexcept { return leftSpace_; }
    void SetLeftSpace(int32_t v);
    int32_t GetTextBoxWidth() const noexcept { return boxWidth_; }
    void SetTextBoxWidth(int32_t v);

    vcl::TColor GetColorBoxBG() const noexcept { return colBoxBG_; }
    void SetColorBoxBG(vcl::TColor v);
    vcl::TColor GetColorBoxText() const noexcept { return colBoxText_; }
    void SetColorBoxText(vcl::TColor v);
    vcl::TColor GetColorOutBG() const noexcept { return colOutBG_; }
    void SetColorOutBG(vcl::TColor v);
    vcl::TColor GetColorOutText() const noexcept { return colOutText_; }
    void SetColorOutText(vcl::TColor v);
    vcl::TColor GetColorWarnBG() const noexcept { return colWarnBG_; }
    void SetColorWarnBG(vcl::TColor v);
    vcl::TColor GetColorWarnText() const noexcept { return colWarnText_; }
    void SetColorWarnText(vcl::TColor v);
    TColorScheme GetColorScheme() const noexcept { return scheme_; }
    void SetColorScheme(TColorScheme v);
    TFrameStyle GetFrameStyle() const noexcept { return frame_; }
    void SetFrameStyle(TFrameStyle v);
    bool GetAutoSize() const noexcept { return autoSize_; }
    void SetAutoSize(bool v);
    bool GetHideSelection() const noexcept { return hideSel_; }
    void SetHideSelection(bool v);
    bool GetReadOnly() const noexcept { return readOnly_; }
    void SetReadOnly(bool v);
    bool GetBeep() const noexcept { return beep_; }
    void SetBeep(bool v) noexcept { beep_ = v; }
    void SetEnabled(bool v) override;

    // Caret and selection (offsets 0..length).
    int32_t GetCaretPos() const noexcept { return caret_; }
    int32_t GetSelBegin() const noexcept { return selBegin_; }
    int32_t GetSelEnd() const noexcept { return selEnd_; }
    void SetSelBegin(int32_t n);
    void SetSelEnd(int32_t n);
    bool GetCaretVisible() const noexcept { return caretVisible_; }

    bool CheckValidity(const std::string& Text) const;
    bool OutOfRange() const;
    int32_t CharPosToXCoords(int32_t n);
    int32_t XCoordsToCharPos(int32_t x);

    void Assign(const vcl::TPersistent* Source) override;

    // Fired after an edit or a spin step.
    vcl::TNotifyEvent OnChange;

protected:
    void Paint() override;
    void KeyDown(uint16_t& Key, vcl::TShiftState Shift) override;
    void KeyUp(uint16_t& Key, vcl::TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(vcl::TShiftState Shift, int WheelDelta, vcl::TPoint MousePos) override;
    void DoEnter() override;
    void DoExit() override;
    void FontChanged() override;

private:
    TDecPSep ResolvedSep() const noexcept;
    void Changed(); // repaint after a property change
    void UpdateTimer();
    void StopTimer();
    void TimerTick();
    void DoBeep() const;
    // Inserts Ch (a character of the number alphabet) as the user types it.
    void TypeChar(char Ch);
    // Applies an edit made to text_/caret_: checks it, restores the old state
    // when invalid, fires OnChange when the text changed, repaints.
    void FinishEdit(const std::string& OldText, int32_t OldCaret, bool Edited);
    bool Intermediate(const std::string& T) const;
    void DeleteSelection();
    void Spin(bool Up);
    int32_t TextLeft(int32_t TextWidth) const;
    int32_t ButtonLeft() const noexcept { return leftSpace_ + boxWidth_ + butSpace_; }
    void AdjustHeight();

    std::string text_;
    int32_t caret_ = 0, selBegin_ = 0, selEnd_ = 0;
    bool caretVisible_ = false;
    bool pressHandled_ = false; // a key-down handled the key; skip its character
    bool selecting_ = false;
    std::unique_ptr<vcl::TMessageWindow> timerWindow_;
    bool timerOn_ = false;

    TInFormat format_ = itFloat;
    int32_t fixDec_ = 2;
    TDecPSep sep_ = PYX_pyxbase::dsBoth;
    double low_, high_;
    bool butVisible_ = false;
    int32_t butWidth_ = 18, butSpace_ = 3;
    double butIncrem_ = 1.0;
    bool but3D_ = true;
    vcl::TColor butColor_ = 0xC0C0C0;
    std::string leftText_, rightText_;
    vcl::TAlignment leftAlign_ = vcl::taRightJustify, rightAlign_ = vcl::taLeftJustify,
                    alignment_ = vcl::taCenter;
    int32_t leftSpace_ = 35, boxWidth_ = 80;
    vcl::TColor colBoxBG_ = 0xFFFFFF, colBoxText_ = 0x000000, colOutBG_ = vcl::clBtnFace, colOutText_ = 0x000000,
                colWarnBG_ = 0x0088FFF0, colWarnText_ = 0x0000FF;
    TColorScheme scheme_ = PYX_pyxbase::csBWG;
    TFrameStyle frame_ = PYX_pyxbase::fsLowered;
    bool autoSize_ = false, hideSel_ = true, readOnly_ = false, beep_ = false;
};

} // namespace PYX_NumIO
