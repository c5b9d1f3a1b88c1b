// Numeric label: value texts of every display kind, the value box and the
// painting.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "numkit/numkit.h"
#include "vcl/DateTime.h"
#include "vcl/System.h"
#include "widgetkit/PYX_NumIO.h"
#include "widgetkit/PYX_NumLab.h"

namespace PYX_NumLab {

namespace {

// The digits and the decimal exponent of |X| rounded to Digits (>= 1)
// significant digits: X = 0.d1d2d3... x 10^(Exp + 1).
void Significant(double X, int Digits, std::string& Mantissa, int& Exp)
{
    // Scientific form with Digits - 1 decimals gives, for 1234.5678 at 4 digits, "1.235e+03".
    // Dropping the point leaves Mantissa "1235" and Exp 3.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::abs(X), std::chars_format::scientific, Digits - 1);
    const std::string s(buf, r.ptr);
    const auto e = s.find('e');
    Mantissa.clear();
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.') Mantissa.push_back(s[i]);
    Exp = std::stoi(s.substr(e + 1));
}

// "E+000": the exponent with its sign and at least three digits.
std::string ExpText(int e)
{
    // -5 gives "E-005"; 1234 gives "E+1234", since three digits is only the minimum.
    std::string d = std::to_string(std::abs(e));
    if (d.size() < 3) d.insert(0, 3 - d.size(), '0');
    return std::string("E") + (e < 0 ? '-' : '+') + d;
}

// A minus only for a negative non-zero value, so -0.0 shows none.
std::string Sign(double X) { return std::signbit(X) && X != 0 ? "-" : ""; }

// "%*.*e": Digits significant digits, one before the point.
std::string ExpNotation(double X, int Digits)
{
    std::string m;
    int e = 0;
    Significant(X, Digits, m, e);
    std::string s = Sign(X) + m.substr(0, 1);
    if (m.size() > 1) s += "." + m.substr(1);
    // -0.00123 at 3 digits gives "-1.23E-003".
    return s + ExpText(X == 0 ? 0 : e);
}

// "%*.*g": at most Digits significant digits, no trailing zeros.
std::string GeneralNotation(double X, int Digits)
{
    // Trailing zeros are stripped, and exponent form is used when Exp < -5 or Exp >= Digits. At 4
    // digits, 123456 becomes "1.235E+005", 1200 stays "1200" (padded back from "12"), and 0.00012
    // becomes "0.00012".
    if (X == 0) return "0";
    std::string m;
    int e = 0;
    Significant(X, Digits, m, e);
    while (m.size() > 1 && m.back() == '0') m.pop_back();
    if (e < -5 || e >= Digits) {
        std::string s = Sign(X) + m.substr(0, 1);
        if (m.size() > 1) s += "." + m.substr(1);
        return s + ExpText(e);
    }
    std::string s;
    if (e < 0) {
        s = "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + m;
    } else {
        const auto intDigits = static_cast<std::size_t>(e + 1);
        if (m.size() <= intDigits) s = m + std::string(intDigits - m.size(), '0');
        else s = m.substr(0, intDigits) + "." + m.substr(intDigits);
    }
    return Sign(X) + s;
}

// Engineering notation: exponent a multiple of 3.
std::string EngNotation(double X, int Digits, bool NoPoint)
{
    // Zero is built directly: Digits 3 gives "0.00E+000", and NoPoint gives "0E+000".
    if (X == 0) return NoPoint ? "0E+000" : "0" + std::string(Digits > 1 ? "." : "") +
                                                std::string(static_cast<std::size_t>(std::max(Digits - 1, 0)), '0') +
                                                "E+000";
    std::string m;
    int e = 0;
    Significant(X, Digits, m, e);
    // Rounds toward minus infinity to a multiple of 3: 5 gives 3, -1 gives -3, and -3 stays -3.
    auto floor3 = [](int x) { return x >= 0 ? x / 3 * 3 : -((-x + 2) / 3 * 3); };
    int e3 = floor3(e);
    // One to three digits stand before the point. 12345 at 4 digits has Exp 4 and e3 3, so it
    // shows as "12.35E+003".
    auto intDigits = static_cast<std::size_t>(e - e3 + 1);
    if (NoPoint) {
        // The mantissa rounded to a whole number: the value rounded to as
        // many significant digits as the mantissa has before its point (a
        // carry into the next power of ten moves the exponent on).
        std::string w;
        int we = 0;
        // 99999 at 6 digits has Exp 4 and two integer digits, but rounding to 2 digits gives
        // 1.0e5. The exponent then moves to 5, e3 stays 3, and the value is re-rounded to 3
        // digits, giving "100E+003".
        Significant(X, static_cast<int>(intDigits), w, we);
        if (we != e) {
            e3 = floor3(we);
            Significant(X, we - e3 + 1, w, we);
        }
        return Sign(X) + w + ExpText(e3);
    }
    // Pads when fewer significant digits exist than integer digits: 12345 at 1 digit gives
    // Mantissa "1" and Exp 4, hence "10E+003".
    if (m.size() < intDigits) m.append(intDigits - m.size(), '0');
    std::string s = m.substr(0, intDigits);
    if (m.size() > intDigits) s += "." + m.substr(intDigits);
    return Sign(X) + s + ExpText(e3);
}

// Whether X rounds to an integer of the int64 range.
bool IntegerFits(double X) { return std::isfinite(X) && std::abs(X) < 9223372036854775808.0; }

// Tokens are matched case-sensitively at each position in the listed order, so "mmm" wins over
// "mm" and "dd" over "d". "mm" is always the month, and minutes use "nn". Every unmatched
// character is copied unchanged. The month is clamped to 1..12 before indexing the names.
std::string DateTimeText(double X, const std::string& Format)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    vcl::DecodeDate(X, y, mo, d);
    vcl::DecodeTime(X, h, mi, s, ms);
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    std::string out;
    std::size_t i = 0;
    auto at = [&](const char* tok) { return Format.compare(i, std::char_traits<char>::length(tok), tok) == 0; };
    while (i < Format.size()) {
        if (at("yyyy")) { out += std::to_string(y); i += 4; }
        else if (at("mmm")) { out += months[std::clamp(mo, 1, 12) - 1]; i += 3; }
        else if (at("mm")) { out += two(mo); i += 2; }
        else if (at("dd")) { out += two(d); i += 2; }
        else if (at("d")) { out += std::to_string(d); i += 1; }
        else if (at("hh")) { out += two(h); i += 2; }
        else if (at("nn")) { out += two(mi); i += 2; }
        else if (at("ss")) { out += two(s); i += 2; }
        else out.push_back(Format[i++]);
    }
    return out;
}

} // namespace

// Returns false, with Text empty, when an integer, radix or date kind cannot hold Value; the label
// then shows its overflow text. Notations with significant digits use at least precision 1, and
// float kinds use a NaN-free value clamped to plus or minus 1.7e308.
bool FormatValue(double Value, const TValueFormat& F, std::string& Text)
{
    Text.clear();
    const int p = std::clamp(F.Precision, 0, 15);
    const double finite = std::isnan(Value) ? 0 : std::clamp(Value, -1.7e308, 1.7e308);
    switch (F.Kind) {
    case dtFloat: Text = GeneralNotation(finite, std::max(p, 1)); break;
    case dtFixP: Text = PYX_NumIO::FormatFixed(finite, p); break;
    case dtExp: Text = ExpNotation(finite, std::max(p, 1)); break;
    case dtInt:
        if (!IntegerFits(Value)) return false;
        Text = std::to_string(vcl::SatRound64(Value));
        break;
    case dtZeroInt: {
        if (!IntegerFits(Value)) return false;
        const int64_t v = vcl::SatRound64(Value);
        // The magnitude is taken as -(v + 1) + 1 in unsigned arithmetic, so the most negative
        // int64 is never negated in signed form. -42 at precision 5 gives "-00042".
        std::string d = std::to_string(v < 0 ? -(v + 1) + 1ull : static_cast<unsigned long long>(v));
        if (static_cast<int>(d.size()) < p) d.insert(0, static_cast<std::size_t>(p) - d.size(), '0');
        Text = (v < 0 ? "-" : "") + d;
        break;
    }
    case dtHex:
    case dtOct:
    case dtBin:
        if (!IntegerFits(Value)) return false;
        // With a minimum of one digit, negative integers appear as their 32-bit pattern, e.g. -1
        // as FFFFFFFF.
        Text = PYX_NumIO::FormatRadix(Value, F.Kind == dtHex ? 16 : F.Kind == dtOct ? 8 : 2, 1);
        break;
    case dtDateTime:
        if (!std::isfinite(Value) || Value < -693593 || Value >= 2958466) return false;
        Text = DateTimeText(Value, F.DTFormat);
        break;
    case dtState: Text = F.StateText; break;
    case dtDeg: Text = numkit::DegreeToStr(Value, PYX_pyxbase::dfDeg, p); break;
    case dtDegMin: Text = numkit::DegreeToStr(Value, PYX_pyxbase::dfDegMin, p); break;
    case dtDegMinSec: Text = numkit::DegreeToStr(Value, PYX_pyxbase::dfDegMinSec, p); break;
    case dtEEng: Text = EngNotation(finite, std::max(p, 1), false); break;
    case dtEEngNoDP: Text = EngNotation(finite, std::max(p, 1), true); break;
    }
    // For the remaining kinds, the separator follows Comma in both directions. A forced plus needs
    // a visible non-zero digit, so 0.0001 shown as "0.00" stays unsigned.
    if (F.Kind != dtHex && F.Kind != dtDateTime && F.Kind != dtState && F.Kind != dtBin) {
        for (char& c : Text) {
            if (F.Comma && c == '.') c = ',';
            else if (!F.Comma && c == ',') c = '.';
        }
        // Only a text that shows a non-zero digit gets the plus sign.
        if (F.ForcePlusSign && Value > 0 && Text.find_first_of("123456789") != std::string::npos)
            Text.insert(0, 1, '+');
    }
    return true;
}

// The box spans LS to LS + LW + 2. fsNone, fsSimple and every style past fsEngraved get just a
// filled rectangle, outlined in the fill or shadow colour. The other styles leave the bottom row
// for a two-colour edge: raised, embossed and engraved use the colours set below, and any other
// style keeps dark upper-left and highlight lower-right.
void DrawValueBox(vcl::TCanvas& C, TFrameStyle Style, int32_t LS, int32_t LW, int32_t H, vcl::TColor Fill,
                  vcl::TColor Dark, vcl::TColor Shadow, vcl::TColor Highlight)
{
    C.Brush().SetStyle(vcl::bsSolid);
    C.Brush().SetColor(Fill);
    C.Pen().SetStyle(vcl::psSolid);
    C.Pen().SetWidth(1);
    C.Pen().SetColor(Style == PYX_pyxbase::fsNone       ? Fill
                     : Style == PYX_pyxbase::fsEmbossed ? Highlight
                                                        : Shadow);
    if (Style == PYX_pyxbase::fsNone || Style == PYX_pyxbase::fsSimple || Style > PYX_pyxbase::fsEngraved) {
        C.Rectangle(LS, 0, LS + LW + 2, H);
        return;
    }
    C.Rectangle(LS, 0, LS + LW + 2, H - 1);
    vcl::TColor upperLeft = Dark, lowerRight = Highlight;
    switch (Style) {
    case PYX_pyxbase::fsRaised: upperLeft = Highlight; lowerRight = Dark; break;
    case PYX_pyxbase::fsEmbossed: upperLeft = Shadow; lowerRight = Shadow; break;
    case PYX_pyxbase::fsEngraved: upperLeft = Highlight; lowerRight = Highlight; break;
    default: break;
    }
    C.Pen().SetColor(upperLeft);
    C.MoveTo(LS + 1, H - 3);
    C.LineTo(LS + 1, 1);
    C.LineTo(LS + LW + 1, 1);
    C.Pen().SetColor(lowerRight);
    C.MoveTo(LS + 1, H - 1);
    C.LineTo(LS + LW + 2, H - 1);
    C.LineTo(LS + LW + 2, 0);
}

// ---------------------------------------------------------------------------

TNumLab::TNumLab(vcl::TComponent* AOwner) : vcl::TGraphicControl(AOwner) { SetBounds(GetLeft(), GetTop(), 160, 28); }

// A transparent label is only invalidated; an opaque one repaints at once, but only when it has a
// parent.
void TNumLab::Changed()
{
    if (transparent_) Invalidate();
    else if (GetParent()) Repaint();
}

// Each generated setter ignores an unchanged value, and otherwise stores it and calls Changed.
#define PYX_NUMLAB_SETTER(Name, Type, field)                                                                           \
    void TNumLab::Set##Name(Type v)                                                                                    \
    {                                                                                                                  \
        if (v == field) return;                                                                                        \
        field = v;                                                                                                     \
        Changed();                                                                                                     \
    }

PYX_NUMLAB_SETTER(Comma, bool, fmt_.Comma)
PYX_NUMLAB_SETTER(ForcePlusSign, bool, fmt_.ForcePlusSign)
PYX_NUMLAB_SETTER(Empty, bool, empty_)
PYX_NUMLAB_SETTER(DTFormat, const std::string&, fmt_.DTFormat)
PYX_NUMLAB_SETTER(StateText, const std::string&, fmt_.StateText)
PYX_NUMLAB_SETTER(OverflowIndicator, const std::string&, overflow_)
PYX_NUMLAB_SETTER(LabelWidth, int32_t, labelWidth_)
PYX_NUMLAB_SETTER(LeftText, const std::string&, leftText_)
PYX_NUMLAB_SETTER(RightText, const std::string&, rightText_)
PYX_NUMLAB_SETTER(Alignment, vcl::TAlignment, alignment_)
PYX_NUMLAB_SETTER(LeftTextAlignment, vcl::TAlignment, leftAlign_)
PYX_NUMLAB_SETTER(RightTextAlignment, vcl::TAlignment, rightAlign_)
PYX_NUMLAB_SETTER(FrameStyle, TFrameStyle, frame_)
PYX_NUMLAB_SETTER(ColorLabBakG, vcl::TColor, colLabBakG_)
PYX_NUMLAB_SETTER(ColorLabText, vcl::TColor, colLabText_)
PYX_NUMLAB_SETTER(ColorOutBakG, vcl::TColor, colOutBakG_)
PYX_NUMLAB_SETTER(ColorOutText, vcl::TColor, colOutText_)
#undef PYX_NUMLAB_SETTER

void TNumLab::SetValue(double v)
{
    // Compared as numbers; a NaN stored over a NaN changes nothing.
    if (v == value_ || (std::isnan(v) && std::isnan(value_))) return;
    value_ = v;
    Changed();
}

void TNumLab::SetDisplayType(TDisplay v)
{
    // Kinds past dtEEngNoDP are ignored.
    if (v == fmt_.Kind || v > dtEEngNoDP) return;
    fmt_.Kind = v;
    Changed();
}

void TNumLab::SetPrecision(int32_t v)
{
    // Negative values are ignored; larger ones are capped at 15, the same bound FormatValue
    // applies.
    if (v < 0) return;
    v = std::min(v, 15);
    if (v == fmt_.Precision) return;
    fmt_.Precision = v;
    Changed();
}

void TNumLab::SetLeftSpace(int32_t v)
{
    if (v < 0) return;
    // The left space is capped at the width the control has now.
    v = std::min(v, GetWidth());
    if (v == leftSpace_) return;
    leftSpace_ = v;
    Changed();
}

void TNumLab::SetColorScheme(TColorScheme v)
{
    if (v == scheme_) return;
    scheme_ = v;
    // csBWG uses fixed gray and white; every other scheme uses the system button colours.
    colShadow_ = v == PYX_pyxbase::csBWG ? vcl::clGray : vcl::clBtnShadow;
    colHighlight_ = v == PYX_pyxbase::csBWG ? vcl::clWhite : vcl::clBtnHighlight;
    Changed();
}

void TNumLab::SetTransparent(bool v)
{
    if (v == transparent_) return;
    transparent_ = v;
    vcl::TGraphicControl::SetTransparent(v);
    if (v) Invalidate();
    else if (GetParent()) Repaint();
}

void TNumLab::SetEnabled(bool v)
{
    if (v == GetEnabled()) return;
    vcl::TGraphicControl::SetEnabled(v);
    if (GetParent()) Refresh();
}

void TNumLab::Assign(const vcl::TPersistent* Source)
{
    // Only another TNumLab is copied field by field; any other source goes to the base class.
    const auto* s = dynamic_cast<const TNumLab*>(Source);
    if (!s) {
        vcl::TGraphicControl::Assign(Source);
        return;
    }
    leftSpace_ = s->leftSpace_;
    empty_ = s->empty_;
    labelWidth_ = s->labelWidth_;
    fmt_.Precision = s->fmt_.Precision;
    leftText_ = s->leftText_;
    rightText_ = s->rightText_;
    frame_ = s->frame_;
    alignment_ = s->alignment_;
    rightAlign_ = s->rightAlign_;
    leftAlign_ = s->leftAlign_;
    overflow_ = s->overflow_;
    value_ = s->value_;
    fmt_.StateText = s->fmt_.StateText;
    colLabBakG_ = s->colLabBakG_;
    colLabText_ = s->colLabText_;
    colOutBakG_ = s->colOutBakG_;
    colOutText_ = s->colOutText_;
    colDark_ = s->colDark_;
    colShadow_ = s->colShadow_;
    colHighlight_ = s->colHighlight_;
    scheme_ = s->scheme_;
    fmt_.Kind = s->fmt_.Kind;
    // The base class is told only when transparency actually differs.
    if (s->transparent_ != transparent_) {
        transparent_ = s->transparent_;
        vcl::TGraphicControl::SetTransparent(transparent_);
    }
    Changed();
}

void TNumLab::MouseMove(vcl::TShiftState Shift, int X, int Y)
{
    // Area 0 runs up to and including LeftSpace, area 1 up to LeftSpace + LabelWidth, and area 2
    // beyond. With LeftSpace 40 and LabelWidth 80, X = 100 falls in area 1.
    mouseArea_ = X <= leftSpace_ ? 0 : X <= leftSpace_ + labelWidth_ ? 1 : 2;
    vcl::TGraphicControl::MouseMove(Shift, X, Y);
}

// Everything is drawn into an off-screen bitmap and then copied to the canvas in one step. Nothing
// is drawn without a parent or with an empty size, and a hidden label is drawn only at design
// time.
void TNumLab::Paint()
{
    const int32_t W = GetWidth(), H = GetHeight();
    if (!GetParent() || W <= 0 || H <= 0) return;
    if (!GetVisible() && !GetComponentState().Designing) return;
    const int32_t LS = leftSpace_, LW = labelWidth_;
    const bool enabled = GetEnabled();
    vcl::TBitmap bmp(W, H);
    vcl::TCanvas& c = bmp.Canvas();
    c.Font().Assign(&Font());
    // The height of one fixed sample text gives a single y, vertically centred, for all three
    // texts.
    const int32_t th = c.TextHeight("(8g]}\xDC\xC4\xA7");
    const int32_t y = (H - th) / 2;

    c.Brush().SetStyle(vcl::bsSolid);
    // A transparent label's bitmap starts white, so the AND copy below leaves the parent's pixels
    // wherever nothing else was drawn.
    c.Brush().SetColor(transparent_ ? vcl::clWhite : colOutBakG_);
    c.Pen().SetColor(c.Brush().GetColor());
    c.Rectangle(0, 0, W, H);

    // Side texts, engraved when disabled.
    auto side = [&](const std::string& s, int32_t x, int32_t xCopy) {
        if (s.empty()) return;
        c.Brush().SetStyle(vcl::bsClear);
        if (enabled) {
            c.Font().SetColor(colOutText_);
            c.TextOut(x, y, s);
        } else {
            c.Font().SetColor(vcl::clWhite);
            c.TextOut(xCopy, y + 1, s);
            c.Font().SetColor(vcl::clGray);
            c.TextOut(x, y, s);
        }
    };
    {
        const int32_t w = c.TextWidth(leftText_);
        // Left-justified text starts at 7, right-justified text ends 5 pixels before LS, and
        // otherwise the text is centred within LS.
        const int32_t x = leftAlign_ == vcl::taLeftJustify ? 7 : leftAlign_ == vcl::taRightJustify ? LS - w - 5 : (LS - w) / 2;
        side(leftText_, x, x + 1);
    }
    {
        const int32_t w = c.TextWidth(rightText_);
        int32_t x, xc;
        // The right text is placed 7 pixels past the box, 6 pixels from the right edge, or centred
        // in the space after the box. Its white disabled copy shifts toward the inside.
        if (rightAlign_ == vcl::taLeftJustify) { x = LS + LW + 7; xc = x + 1; }
        else if (rightAlign_ == vcl::taRightJustify) { x = W - w - 6; xc = x - 1; }
        else { x = (W - LS - LW - w) / 2 + LS + LW + 1; xc = x + 1; }
        side(rightText_, x, xc);
    }

    DrawValueBox(c, frame_, LS, LW, H, colLabBakG_, colDark_, colShadow_, colHighlight_);

    shown_.clear();
    if (!empty_) {
        std::string t;
        if (!FormatValue(value_, fmt_, t)) t = overflow_;
        // The handler may rewrite the text; its result is what the width check and shown_ see.
        if (OnBeforeDisplay) OnBeforeDisplay(this, t);
        // Text wider than the box less 6 pixels becomes the overflow indicator, except state text,
        // which is only clipped by TextRect.
        if (fmt_.Kind != dtState && c.TextWidth(t) > LW - 6) t = overflow_;
        // Holds the text actually shown, and stays empty when Empty is set.
        shown_ = t;
        const int32_t w = c.TextWidth(t);
        const int32_t x = alignment_ == vcl::taLeftJustify ? LS + 4 : alignment_ == vcl::taRightJustify ? LS + LW - w - 2 : LS + (LW - w) / 2 + 2;
        c.Brush().SetStyle(vcl::bsClear);
        c.Font().SetColor(enabled ? colLabText_ : vcl::clGray);
        c.TextRect({LS + 3, 2, LS + LW - 1, H - 3}, x, y, t);
    }

    vcl::TCanvas& out = Canvas();
    if (transparent_) {
        // Under a transparent label, only the inside of the box is painted solid before the AND
        // copy. The colour is white unless the value text is black, in which case the box fill is
        // used.
        const vcl::TColor under = vcl::ColorToRGB(colLabText_) != vcl::clBlack ? vcl::clWhite : colLabBakG_;
        out.Brush().SetStyle(vcl::bsSolid);
        out.Brush().SetColor(under);
        out.Pen().SetColor(under);
        out.Rectangle(LS + 2, 2, LS + LW, H - 2);
        out.SetCopyMode(vcl::cmSrcAnd);
        out.Draw(0, 0, bmp);
        // The copy mode is restored so later drawing on this canvas copies normally.
        out.SetCopyMode(vcl::cmSrcCopy);
    } else {
        out.SetCopyMode(vcl::cmSrcCopy);
        out.Draw(0, 0, bmp);
    }
}

} // namespace PYX_NumLab
