// Number formats of the numeric inputs: scanners, validity while typing and
// formatters.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "corekit/PYX_streams.h"
#include "corekit/PYX_univconst.h"
#include "numkit/numkit.h"
#include "vcl/Cp1252.h"
#include "vcl/System.h"
#include "widgetkit/PYX_NumIO.h"

namespace PYX_NumIO {

using PYX_pyxbase::dsBoth;
using PYX_pyxbase::dsComma;
using PYX_pyxbase::dsDot;
using PYX_pyxbase::dsSystem;

namespace {

// Bound used by Finite below: formatters clamp values into plus or minus this, so std::to_chars
// never receives an infinity.
const double kMaxDouble = static_cast<double>(PYX_univconst::uc_MaxDouble);

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Returns 0 to 15 for hex digits in either case and 99 for anything else, so a comparison against
// any radix up to 16 stops on a non-digit.
int DigitValue(char c) noexcept
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 99;
}

// Accumulates digits below Radix from offset i, saturating at 0xFFFFFFFF.
uint32_t Accumulate(std::string_view S, std::size_t& i, unsigned Radix) noexcept
{
    // Kept in 64 bits so that v * Radix + d, with v at most 0xFFFFFFFF and Radix at most 16,
    // cannot wrap before std::min clamps it. For example, nine 'F's at radix 16 stay at
    // 0xFFFFFFFF. On return, i points at the first character that is not a digit.
    uint64_t v = 0;
    for (; i < S.size(); ++i) {
        const int d = DigitValue(S[i]);
        if (d >= static_cast<int>(Radix)) break;
        v = std::min<uint64_t>(v * Radix + static_cast<uint64_t>(d), 0xFFFFFFFFu);
    }
    return static_cast<uint32_t>(v);
}

// Pos is 1-based. Blanks are skipped, but never past the last character. On success Pos moves one
// past the last digit: for "  101" at Pos 1 and radix 2, the result is 5 and Pos becomes 6. With
// no digit, or with Pos out of range, it returns 0 and leaves Pos unchanged.
uint32_t ScanRadix(std::string_view S, int32_t& Pos, unsigned Radix) noexcept
{
    if (Pos < 1 || static_cast<std::size_t>(Pos) > S.size()) return 0;
    std::size_t i = static_cast<std::size_t>(Pos - 1);
    while (i + 1 < S.size() && S[i] == ' ') ++i;
    const std::size_t first = i;
    const uint32_t v = Accumulate(S, i, Radix);
    if (i == first) return 0;
    Pos = static_cast<int32_t>(i + 1);
    return v;
}

// The ordinal the stream scanners take for a separator setting.
int ScannerSep(TDecPSep Sep) noexcept
{
    // dsSystem is resolved here to dot (1) or comma (2) from the system separator, so the stream
    // scanner never sees it. Every other setting not listed, dsBoth among them, yields 3.
    switch (Sep) {
    case dsSystem: return vcl::GetDecimalSeparator() == ',' ? 2 : 1;
    case dsDot: return 1;
    case dsComma: return 2;
    default: return 3;
    }
}

// The floating-point automaton of typed text. Returns whether the text is
// accepted; AllowExp selects itExp (the mantissa must have begun and the
// exponent may be incomplete) or itFloat (every reached state accepts).
bool FloatAutomaton(std::string_view S, bool AllowExp, TDecPSep Sep) noexcept
{
    if (S.empty()) return false;
    // A separator may open the number, so ".5" is accepted. A sign is taken only at Start, and 'E'
    // is recognised only when AllowExp is set.
    enum { Start, Sign, Int, Point, Frac, Exp, ExpSign, ExpDigits } st = Start;
    // The exponent's magnitude as typed so far. Any digit run that takes it above 4200 is
    // rejected, which also keeps the int from overflowing.
    int expValue = 0;
    for (const char c : S) {
        const bool digit = IsDigit(c);
        const bool sep = IsSeparator(c, Sep);
        const bool e = AllowExp && (c == 'E' || c == 'e');
        switch (st) {
        case Start:
        case Sign:
            if (digit) st = Int;
            else if (sep) st = Point;
            else if (st == Start && (c == '+' || c == '-')) st = Sign;
            else return false;
            break;
        case Int:
            if (digit) break;
            if (sep) st = Point;
            else if (e) st = Exp;
            else return false;
            break;
        case Point:
        case Frac:
            if (digit) st = Frac;
            else if (e) st = Exp;
            else return false;
            break;
        case Exp:
            if (c == '+' || c == '-') st = ExpSign;
            else if (digit) {
                st = ExpDigits;
                expValue = c - '0';
            } else return false;
            break;
        case ExpSign:
        case ExpDigits:
            if (!digit) return false;
            // After an exponent sign, the first digit starts the value from zero.
            if (st == ExpSign) expValue = 0;
            st = ExpDigits;
            expValue = expValue * 10 + (c - '0');
            if (expValue > 4200) return false;
            break;
        }
    }
    // Every character either moves to a state or rejects, so Start is never the end state of
    // non-empty text. With itExp only a lone sign fails, and "1e", "1e-" and "." pass while being
    // typed. With itFloat, "-" passes as well.
    return AllowExp ? st != Start && st != Sign : true;
}

// Digits of Radix only, none beyond 32 bits (leading zeros do not count).
bool RadixText(std::string_view S, unsigned Radix) noexcept
{
    // Empty text fails. "0000000FF" passes at radix 16 because leading zeros leave v at 0, while
    // the nine digits "100000000" exceed 0xFFFFFFFF and fail.
    if (S.empty()) return false;
    uint64_t v = 0;
    for (const char c : S) {
        const int d = DigitValue(c);
        if (d >= static_cast<int>(Radix)) return false;
        v = v * Radix + static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFu) return false;
    }
    return true;
}

// A signed decimal integer text within the int64 range.
bool IntText(std::string_view S) noexcept
{
    if (S.empty()) return false;
    std::size_t i = 0;
    bool negative = false;
    // A sign is taken only when more text follows, so a lone "-" is left in place and fails the
    // digit check.
    if (S.size() > 1 && (S[0] == '+' || S[0] == '-')) {
        negative = S[0] == '-';
        i = 1;
    }
    for (std::size_t k = i; k < S.size(); ++k)
        if (!IsDigit(S[k])) return false;
    while (i + 1 < S.size() && S[i] == '0') ++i;
    const std::string_view digits = S.substr(i);
    // Below 19 digits the value always fits. At exactly 19 digits a string comparison orders like
    // a numeric one, against a limit one higher for negatives: "-9223372036854775808" passes,
    // "+9223372036854775808" fails.
    if (digits.size() < 19) return true;
    if (digits.size() > 19) return false;
    return digits <= (negative ? std::string_view("9223372036854775808") : std::string_view("9223372036854775807"));
}

} // namespace

// ---------------------------------------------------------------------------

char SeparatorChar(TDecPSep Sep) noexcept
{
    // dsDot and dsBoth both give '.'. dsSystem gives ',' only when the system separator is a
    // comma.
    if (Sep == dsComma) return ',';
    if (Sep == dsSystem) return vcl::GetDecimalSeparator() == ',' ? ',' : '.';
    return '.';
}

bool IsSeparator(char c, TDecPSep Sep) noexcept
{
    if (Sep == dsBoth) return c == '.' || c == ',';
    return c == SeparatorChar(Sep);
}

// Pos is 1-based and advanced by the stream scanner. The separator setting reaches it through
// ScannerSep.
double ScanFloat(std::string_view S, bool AllowExp, TDecPSep Sep, int32_t& Pos)
{
    return static_cast<double>(PYX_streams::ScanFPNum(S, AllowExp, ScannerSep(Sep), Pos));
}

int64_t ScanInt(std::string_view S, int32_t& Pos) noexcept { return numkit::ScanDecimal64(S, Pos); }

uint32_t ScanHexNum(std::string_view S, int32_t& Pos) noexcept { return numkit::ScanHex(S, Pos); }

uint32_t ScanOct(std::string_view S, int32_t& Pos) noexcept { return ScanRadix(S, Pos, 8); }

uint32_t ScanBin(std::string_view S, int32_t& Pos) noexcept { return ScanRadix(S, Pos, 2); }

bool IsValidText(TInFormat Format, std::string_view S, TDecPSep Sep, int FixDecimals)
{
    switch (Format) {
    case itExp: return FloatAutomaton(S, true, Sep);
    case itFloat: return FloatAutomaton(S, false, Sep);
    // Besides passing the float check, the separator must sit exactly FixDecimals characters from
    // the end. With 2 decimals, "12.34" passes while "12.3" and "1234" fail; with 0 decimals,
    // "12." passes. A negative FixDecimals fails.
    case itFixPoint: {
        if (!FloatAutomaton(S, false, Sep) || FixDecimals < 0) return false;
        const auto d = static_cast<std::size_t>(FixDecimals);
        return S.size() > d && IsSeparator(S[S.size() - 1 - d], Sep);
    }
    case itInt: return IntText(S);
    case itHex: return RadixText(S, 16);
    case itOct: return RadixText(S, 8);
    case itBin: return RadixText(S, 2);
    // A leading '$', '%' or '&' selects hex, binary or octal for the rest, and a lone prefix fails
    // because RadixText rejects empty text. Other text is checked as a float without exponent.
    case itDynamic:
        if (S.empty()) return false;
        if (S[0] == '$') return RadixText(S.substr(1), 16);
        if (S[0] == '%') return RadixText(S.substr(1), 2);
        if (S[0] == '&') return RadixText(S.substr(1), 8);
        return FloatAutomaton(S, false, Sep);
    }
    return false;
}

// Float formats are scanned with exponent and with either separator, whatever Sep says. Radix
// texts are scanned without a prior check. Only itInt is validated first, yielding 0 when invalid,
// and the end position is never checked.
double TextToValue(TInFormat Format, std::string_view S, TDecPSep Sep, int FixDecimals)
{
    if (S.empty()) return 0;
    int32_t pos = 1;
    switch (Format) {
    case itExp:
    case itFloat:
    case itFixPoint: return ScanFloat(S, true, dsBoth, pos);
    case itInt: return IsValidText(itInt, S, Sep, FixDecimals) ? static_cast<double>(ScanInt(S, pos)) : 0;
    case itHex: return ScanHexNum(S, pos);
    case itOct: return ScanOct(S, pos);
    case itBin: return ScanBin(S, pos);
    case itDynamic:
        if (S[0] == '$') return ScanHexNum(S.substr(1), pos);
        if (S[0] == '%') return ScanBin(S.substr(1), pos);
        if (S[0] == '&') return ScanOct(S.substr(1), pos);
        return ScanFloat(S, true, dsBoth, pos);
    }
    return 0;
}

// Leading blanks are dropped, and any other blank fails. The text is lowercased so 'e' and hex
// letters need one case only. After the check for each format, the scanner must consume every
// character. Every failure leaves Value at 0 and returns false.
bool ConvertText(TInFormat Format, std::string_view S, TDecPSep Sep, double& Value)
{
    Value = 0;
    std::size_t first = 0;
    while (first < S.size() && S[first] == ' ') ++first;
    std::string t(S.substr(first));
    if (t.empty() || t.find(' ') != std::string::npos) return false;
    for (char& c : t) c = static_cast<char>(vcl::AsciiLower(static_cast<unsigned char>(c)));
    TInFormat f = Format;
    std::string_view body = t;
    // Text without a prefix is handled as itExp, so an exponent is allowed.
    if (f == itDynamic) {
        if (body[0] == '$') f = itHex;
        else if (body[0] == '%') f = itBin;
        else if (body[0] == '&') f = itOct;
        else f = itExp;
        if (f != itExp) body.remove_prefix(1);
    }
    if (f == itExp) {
        // An exponent still being typed does not make the text invalid.
        const std::size_t e = body.rfind('e');
        // "1.5e" and "1.5e-" both become "1.5", while "e" alone becomes empty and fails below.
        if (e != std::string_view::npos &&
            (e + 1 == body.size() || (e + 2 == body.size() && (body[e + 1] == '+' || body[e + 1] == '-'))))
            body = body.substr(0, e);
    }
    if (body.empty()) return false;
    const auto len = static_cast<int32_t>(body.size());
    int32_t pos = 1;
    switch (f) {
    case itExp:
    case itFloat:
    case itFixPoint:
        // The automaton rules out what the scanner reads as 0 on failure
        // (a lone sign, a second separator).
        if (!FloatAutomaton(body, f == itExp, Sep) || body == "-" || body == "+") return false;
        Value = ScanFloat(body, f == itExp, Sep, pos);
        break;
    case itInt:
        if (!IntText(body)) return false;
        Value = static_cast<double>(ScanInt(body, pos));
        break;
    case itHex:
        if (!RadixText(body[0] == '$' ? body.substr(1) : body, 16)) return false;
        Value = ScanHexNum(body, pos);
        break;
    case itOct:
        if (!RadixText(body, 8)) return false;
        Value = ScanOct(body, pos);
        break;
    case itBin:
        if (!RadixText(body, 2)) return false;
        Value = ScanBin(body, pos);
        break;
    case itDynamic: return false;
    }
    // The scan must end one past the last character; for body "17" (length 2), pos must be 3.
    // Stopping earlier means characters went unread, so the value is discarded.
    if (pos != len + 1) {
        Value = 0;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Formatters

int64_t RoundToInt64(double X) noexcept { return vcl::SatRound64(X); }

namespace {

double Finite(double X) noexcept
{
    if (std::isnan(X)) return 0;
    return std::clamp(X, -kMaxDouble, kMaxDouble);
}

} // namespace

// NaN and out-of-range values are first replaced via Finite, and Decimals is clamped to 0..15.
// With Sep ',', 3.14159 at 2 decimals gives "3,14", and -0.001 at 2 decimals gives "0,00".
std::string FormatFixed(double X, int Decimals, char Sep)
{
    X = Finite(X);
    Decimals = std::clamp(Decimals, 0, 15);
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, X, std::chars_format::fixed, Decimals);
    std::string s(buf, r.ptr);
    if (s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1); // no "-0.00"
    if (Sep != '.')
        if (const auto p = s.find('.'); p != std::string::npos) s[p] = Sep;
    return s;
}

// Width minus 9 digits follow the point, with at least one. Width 12 gives 3, so 1234.56 becomes
// "1.235E+03".
std::string FormatExp(double X, int Width, char Sep)
{
    X = Finite(X);
    const int decimals = std::max(1, Width - 9);
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, X, std::chars_format::scientific, decimals);
    std::string s(buf, r.ptr);
    for (char& c : s) {
        if (c == 'e') c = 'E';
        else if (c == '.') c = Sep;
    }
    // A zero with its sign bit set loses the minus.
    if (s[0] == '-' && X == 0) s.erase(0, 1);
    return s;
}

// The int64 from RoundToInt64 is cut to its low 32 bits, so an int64 of -1 shows as FFFFFFFF in
// hex. Digits come out lowest first by mask and shift: the shift is 4 for radix 16, 3 for 8, and 1
// otherwise.
std::string FormatRadix(double X, int Radix, int Digits)
{
    const auto v = static_cast<uint32_t>(static_cast<uint64_t>(RoundToInt64(X)));
    const int shift = Radix == 16 ? 4 : Radix == 8 ? 3 : 1;
    const uint32_t mask = static_cast<uint32_t>(Radix - 1);
    std::string s;
    uint32_t rest = v;
    do {
        s.push_back("0123456789ABCDEF"[rest & mask]);
        rest >>= shift;
    } while (rest != 0);
    // Zeros are appended before the reverse, so they end up leading: 5 at radix 2 with Digits 8
    // gives "00000101".
    if (static_cast<int>(s.size()) < Digits) s.append(static_cast<std::size_t>(Digits) - s.size(), '0');
    std::reverse(s.begin(), s.end());
    return s;
}

} // namespace PYX_NumIO
