// The edit field restricted to numbers.
#include <algorithm>
#include <cmath>

#include "corekit/PYX_univconst.h"
#include "vcl/Forms.h"
#include "widgetkit/PYX_NumIO.h"

namespace PYX_NumIO {

using PYX_pyxbase::dsBoth;

TNumIO::TNumIO(vcl::TComponent* AOwner) : vcl::TCustomEdit(AOwner) {}

// dsSystem is turned into the concrete setting its character shows (',' gives dsComma, anything
// else dsDot), so ConvertText only ever gets dsComma, dsDot or dsBoth.
TDecPSep TNumIO::ResolvedSep() const noexcept
{
    if (sep_ == PYX_pyxbase::dsSystem) return SeparatorChar(sep_) == ',' ? PYX_pyxbase::dsComma : PYX_pyxbase::dsDot;
    return sep_;
}

void TNumIO::SetInputFormat(TInFormat v)
{
    // Values past itDynamic, the last enumerator, are ignored. Recheck then reruns the check on
    // the current text under the new format.
    if (v > itDynamic) return;
    format_ = v;
    Recheck();
}

void TNumIO::SetFixPointDecPlaces(int32_t v)
{
    // Out-of-range counts are pulled into 1..8, e.g. 0 becomes 1 and 12 becomes 8.
    v = std::clamp(v, 1, 8);
    if (v == fixDec_) return;
    fixDec_ = v;
}

void TNumIO::SetDecPlaceSep(TDecPSep v)
{
    if (v > dsBoth) return;
    sep_ = v;
    Recheck();
}

// A low bound at or above the high one makes the old high bound the low one.
void TNumIO::SetRangeLow(double v)
{
    if (std::isnan(v)) return;
    // Example: with bounds 0..10, SetRangeLow(15) gives the bounds 10..15.
    if (v >= high_) {
        low_ = high_;
        high_ = v;
    } else {
        low_ = v;
    }
    Recheck();
}

void TNumIO::SetRangeHigh(double v)
{
    if (std::isnan(v)) return;
    // Example: with bounds 5..10, SetRangeHigh(2) gives the bounds 2..5.
    if (v <= low_) {
        high_ = low_;
        low_ = v;
    } else {
        high_ = v;
    }
    Recheck();
}

void TNumIO::Recheck()
{
    // Forgetting the last valid text makes a text that fails under the new settings fall back to
    // "" rather than to a text that was valid only under the old ones.
    lastValid_.clear();
    Change();
}

bool TNumIO::ConvertNumString(const std::string& Text, double& Value) const
{
    return ConvertText(format_, Text, ResolvedSep(), Value);
}

void TNumIO::SetLabValue(double X)
{
    if (std::isnan(X)) return;
    const char sep = SeparatorChar(sep_);
    std::string t;
    switch (format_) {
    // itExp and itDynamic share the exponential text in a 14-character field, which gives 14 - 9 =
    // 5 digits after the separator.
    case itFloat: t = FormatFixed(X, 8, sep); break;
    case itFixPoint: t = FormatFixed(X, fixDec_, sep); break;
    case itInt: t = std::to_string(RoundToInt64(X)); break;
    case itHex: t = FormatRadix(X, 16, 8); break;
    case itOct: t = FormatRadix(X, 8, 8); break;
    case itBin: t = FormatRadix(X, 2, 8); break;
    case itExp:
    case itDynamic: t = FormatExp(X, 14, sep); break;
    }
    SetText(t);
}

double TNumIO::GetLabValue() const
{
    double v = 0;
    // An invalid text and a real zero both give 0 here; ConvertNumString tells them apart.
    return ConvertNumString(GetText(), v) ? v : 0;
}

void TNumIO::SetEditText(const std::string& Text)
{
    // The flag lets the Change raised by this text pass unchecked. Change clears it on its early
    // return, and it is cleared here as well.
    skipCheck_ = true;
    SetText(Text);
    skipCheck_ = false;
}

void TNumIO::Assign(const vcl::TPersistent* Source)
{
    // Only the number settings are copied, not the text. Recheck then validates the current text
    // under the copied settings.
    if (const auto* src = dynamic_cast<const TNumIO*>(Source)) {
        format_ = src->format_;
        beep_ = src->beep_;
        low_ = src->low_;
        high_ = src->high_;
        sep_ = src->sep_;
        Recheck();
        return;
    }
    vcl::TCustomEdit::Assign(Source);
}

void TNumIO::Change()
{
    // Texts written by the program through SetEditText, and everything in
    // the designer, pass unchecked.
    if (skipCheck_ || checking_ || GetComponentState().Designing) {
        skipCheck_ = false;
        return;
    }
    // checking_ blocks re-entry while SetEditText and SetSelStart below run. Reset clears it on
    // every way out of this method, exceptions included.
    checking_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{checking_};

    const TDecPSep sep = ResolvedSep();
    std::string t = GetText();
    int caret = GetSelStart();
    bool rewrite = false;

    // A fixed-point text must keep exactly one separator. Extra decimals are cut off, and any
    // other text falls back to the last valid one.
    if (format_ == itFixPoint) {
        std::size_t first = std::string::npos;
        int count = 0;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (IsSeparator(t[i], sep)) {
                if (first == std::string::npos) first = i;
                ++count;
            }
        if (count != 1) {
            // Example: deleting the only separator of "3.14" restores lastValid_ with the caret
            // just after its separator.
            t = lastValid_;
            caret = 0;
            for (std::size_t i = 0; i < t.size(); ++i)
                if (IsSeparator(t[i], sep)) {
                    caret = static_cast<int>(i) + 1;
                    break;
                }
            rewrite = true;
        } else if (t.size() - first - 1 > static_cast<std::size_t>(fixDec_)) {
            // Example: with fixDec_ 2, "3.141" has its separator at 1 and 5 - 1 - 1 = 3 decimals,
            // so it is cut to "3.14".
            t.resize(first + 1 + static_cast<std::size_t>(fixDec_));
            rewrite = true;
        }
    }

    double v = 0;
    bool valid = ConvertText(format_, t, sep, v);
    if (valid && format_ == itFixPoint) {
        // A valid fixed-point text is replaced by FormatFixed's text of its value whenever the two
        // differ.
        const std::string fixed = FormatFixed(v, fixDec_, SeparatorChar(sep));
        if (fixed != t) {
            t = fixed;
            rewrite = true;
        }
    }
    // Zero passes whatever the bounds are; e.g. with bounds 5..10, "0" is kept while "3" is
    // refused.
    if (valid && !((v >= low_ && v <= high_) || v == 0)) valid = false;

    bool intermediate = false;
    if (!valid) {
        // A sign or a prefix alone is how a number starts: kept, not
        // remembered.
        const bool signedFormat = format_ == itExp || format_ == itFloat || format_ == itInt || format_ == itDynamic;
        intermediate = (signedFormat && (t == "-" || t == "+")) ||
                       (format_ == itDynamic && (t == "$" || t == "%" || t == "&"));
        if (!intermediate) {
            t = lastValid_;
            // The caret steps back one place, e.g. from 4 to 3, and is clamped to the restored
            // text below.
            caret = caret - 1;
            rewrite = true;
            if (beep_) vcl::MessageBeep();
        }
    } else {
        // Only checked texts are remembered; intermediate ones such as "-" are kept on screen but
        // never become the fallback.
        lastValid_ = t;
    }
    if (rewrite) {
        // The text is written back through SetEditText so the written text is not checked a second
        // time. It is written only when it differs from what is shown.
        if (t != GetText()) SetEditText(t);
        SetSelStart(std::clamp(caret, 0, static_cast<int>(t.size())));
    }
    // OnChange fires only for valid texts; rejected and intermediate texts stay silent.
    if (valid && OnChange) OnChange(this);
}

} // namespace PYX_NumIO
