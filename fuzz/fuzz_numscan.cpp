// The number formats of the numeric inputs on arbitrary text, and their
// formatters on arbitrary doubles. The first byte picks the format, the
// separator setting and the fixed-point places. Where a format's texts are
// also the standard library's, the values must agree: integers with strtoll,
// radix texts with strtoull, decimal floats with std::from_chars. Formatted
// texts must be valid texts of their format and read back near the value.

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "corekit/PYX_univconst.h"
#include "widgetkit/PYX_NumIO.h"
#include "widgetkit/PYX_NumLab.h"

namespace {

using namespace PYX_NumIO;

// Aborts the process when a property fails, so the fuzzer records the input as a crash.
void Check(bool ok)
{
    if (!ok) std::abort();
}

// The bound every conversion result must stay within; InRange also rejects NaN and infinities.
const double kMax = static_cast<double>(PYX_univconst::uc_MaxDouble);

bool InRange(double v) { return std::isfinite(v) && std::fabs(v) <= kMax; }

// from_chars reads nothing without a digit, so texts without one are not compared.
bool HasDigit(const std::string& s) { return s.find_first_of("0123456789") != std::string::npos; }

// The standard library's reading of a decimal float text that our automaton
// accepted (sign, digits, one '.', optional complete exponent).
bool StdFloat(std::string s, double& v)
{
    if (!HasDigit(s)) return false;
    // Commas become dots because from_chars only takes '.' as the decimal point, so
    // comma-separated texts are compared too.
    for (char& c : s)
        if (c == ',') c = '.';
    const char e = s.empty() ? 0 : s.back();
    // A trailing 'e', 'E' or sign is an unfinished exponent, which the standard reading cannot
    // match, so such texts are skipped.
    if (e == 'e' || e == 'E' || e == '+' || e == '-') return false;
    const char* b = s.data();
    const bool neg = *b == '-';
    // The sign is stripped and reapplied because from_chars does not accept a leading '+'.
    if (*b == '+' || *b == '-') ++b;
    if (*b == '.' && (b[1] < '0' || b[1] > '9')) return false; // ".e5"
    const auto r = std::from_chars(b, s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    if (neg) v = -v;
    // Only values well away from overflow and the denormal range are compared.
    return std::fabs(v) < 1e307 && (v == 0 || std::fabs(v) > 1e-300);
}

// Equal, or within 1e-15 of b relative to b; the equality test lets equal infinities and zeros
// pass, e.g. b = 2.0 allows a difference of up to 2e-15.
bool Close(double a, double b) { return a == b || std::fabs(a - b) <= 1e-15 * std::fabs(b); }

void CheckText(TInFormat f, TDecPSep sep, int fix, const std::string& s)
{
    // Every text, valid or not, must give an in-range value, and a failed ConvertText must leave
    // 0.
    const bool valid = IsValidText(f, s, sep, fix);
    const double value = TextToValue(f, s, sep, fix);
    Check(InRange(value));
    double conv = 0;
    const bool convValid = ConvertText(f, s, sep, conv);
    Check(InRange(conv));
    if (!convValid) Check(conv == 0);
    if (!valid) return;
    // A valid text is never empty, which the s[0] read below relies on.
    Check(!s.empty());

    // strtoll and strtoull only set errno on range errors, so it is cleared first.
    errno = 0;
    switch (f) {
    case itInt: {
        char* end = nullptr;
        const long long want = std::strtoll(s.c_str(), &end, 10);
        Check(errno == 0 && *end == 0);
        int32_t pos = 1;
        // Positions are 1-based: scanning a valid integer from 1 must consume it all, e.g. "-42"
        // leaves pos at 4.
        Check(ScanInt(s, pos) == want && pos == static_cast<int32_t>(s.size()) + 1);
        Check(value == static_cast<double>(want));
        Check(convValid && conv == value);
        break;
    }
    case itHex:
    case itOct:
    case itBin: {
        const int base = f == itHex ? 16 : f == itOct ? 8 : 2;
        char* end = nullptr;
        const unsigned long long want = std::strtoull(s.c_str(), &end, base);
        // Radix texts must read as the standard library does and fit in 32 bits.
        Check(errno == 0 && *end == 0 && want <= 0xFFFFFFFFull);
        Check(value == static_cast<double>(want));
        Check(convValid && conv == value);
        break;
    }
    case itFloat:
    case itFixPoint:
    case itExp: {
        double want = 0;
        if (StdFloat(s, want)) {
            Check(Close(value, want));
            Check(convValid && Close(conv, want));
        }
        break;
    }
    case itDynamic:
        // Texts starting with '$', '%' or '&' are not compared; the others are compared as decimal
        // floats.
        if (s[0] != '$' && s[0] != '%' && s[0] != '&') {
            double want = 0;
            if (StdFloat(s, want)) Check(Close(value, want));
        }
        break;
    }
}

void CheckFormatters(double x)
{
    // The exponent text must be at most 16 characters, valid for itExp, and read back within a
    // thousandth of x.
    const std::string e = FormatExp(x, 12);
    Check(e.size() <= 16 && IsValidText(itExp, e, PYX_pyxbase::dsDot, 2));
    const double back = TextToValue(itExp, e, PYX_pyxbase::dsDot, 2);
    // NaN is compared as 0 and infinities as the bound, e.g. +inf as kMax.
    const double fx = std::isnan(x) ? 0 : std::fmax(-kMax, std::fmin(kMax, x));
    Check(std::fabs(back - fx) <= 1e-3 * std::fabs(fx) + 1e-300);
    for (int d : {0, 2, 8}) {
        const std::string f = FormatFixed(x, d, ',');
        Check(IsValidText(itFloat, f, PYX_pyxbase::dsComma, d));
        if (d > 0) Check(IsValidText(itFixPoint, f, PYX_pyxbase::dsComma, d));
    }
    // Fixed widths of 8, 11 and 32 digits; hex and binary must read back the same value.
    const std::string h = FormatRadix(x, 16, 8), o = FormatRadix(x, 8, 11), b = FormatRadix(x, 2, 32);
    Check(h.size() == 8 && o.size() == 11 && b.size() == 32);
    Check(IsValidText(itHex, h, PYX_pyxbase::dsDot, 2) && IsValidText(itOct, o, PYX_pyxbase::dsDot, 2) &&
          IsValidText(itBin, b, PYX_pyxbase::dsDot, 2));
    Check(TextToValue(itHex, h, PYX_pyxbase::dsDot, 2) == TextToValue(itBin, b, PYX_pyxbase::dsDot, 2));
    // Every display kind up to dtEEngNoDP, with precision k % 16, must format x in under 400
    // characters.
    for (int k = 0; k <= PYX_NumLab::dtEEngNoDP; ++k) {
        PYX_NumLab::TValueFormat vf;
        vf.Kind = static_cast<PYX_NumLab::TDisplay>(k);
        vf.Precision = k % 16;
        std::string t;
        PYX_NumLab::FormatValue(x, vf, t);
        Check(t.size() < 400);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte holds the options, so an empty input has nothing to test.
    if (size == 0) return 0;
    const uint8_t opt = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // Bits 0-1 pick the separator, bits 2-4 the fixed-point places 0..7, bit 7 the ScanFloat flag;
    // e.g. opt = 0x9D gives separator 1, 7 places and the flag set.
    const auto sep = static_cast<TDecPSep>(opt & 3);
    const int fix = (opt >> 2) & 7;
    // Every format in enum order from itExp to itDynamic sees the same text.
    for (int f = itExp; f <= itDynamic; ++f) CheckText(static_cast<TInFormat>(f), sep, fix, text);
    // Raw scanners from every position must stay in the text.
    for (std::size_t p = 1; p <= text.size() + 1 && p < 64; ++p) {
        int32_t pos = static_cast<int32_t>(p);
        (void)ScanFloat(text, (opt & 0x80) != 0, sep, pos);
        Check(pos >= 1 && static_cast<std::size_t>(pos) <= text.size() + 1);
        pos = static_cast<int32_t>(p);
        (void)ScanOct(text, pos);
        Check(static_cast<std::size_t>(pos) <= text.size() + 1);
    }
    // With at least nine bytes, the first eight text bytes are also read as a double.
    if (size >= 9) {
        double x = 0;
        std::memcpy(&x, data + 1, sizeof x);
        CheckFormatters(x);
    }
    return 0;
}
