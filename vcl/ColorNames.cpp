/*
 * Maps colour values to the names of the named colours by a linear search of one fixed table of
 * value-name pairs. Any value without a name is formatted as a dollar sign followed by eight
 * hexadecimal digits.
 */
#include "vcl/ColorNames.h"

namespace vcl {

namespace {
struct ColorName {
    TColor Value;
    const char* Name;
};
// The table is searched front to back, so if two entries shared a value the earlier name would be
// returned.
constexpr ColorName kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};
} // namespace

bool ColorToIdent(TColor c, std::string& Ident)
{
    // Ident is written only on a match; on false it keeps whatever the caller passed in.
    for (const ColorName& n : kColorNames) {
        if (n.Value == c) {
            Ident = n.Name;
            return true;
        }
    }
    return false;
}

std::string ColorToString(TColor c)
{
    std::string s;
    if (ColorToIdent(c, s)) return s;
    static constexpr char kHex[] = "0123456789ABCDEF";
    s = "$";
    // Shifts from 28 down to 0 in steps of 4 give eight nibbles, most significant first. A value
    // without a name such as 0x00123456 becomes "$00123456", and a value with the top byte set
    // keeps that byte in the text.
    for (int shift = 28; shift >= 0; shift -= 4) s += kHex[(c >> shift) & 0xF];
    return s;
}

} // namespace vcl
