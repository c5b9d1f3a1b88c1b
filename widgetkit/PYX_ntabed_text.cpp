// The editor's text rules: cell formatting, the clipboard number scanner,
// extraction of numbers from clipboard text, typed numbers and spreadsheet
// text.
#include "widgetkit/PYX_ntabed.h"

#include "corekit/PYX_streams.h"
#include "corekit/PYX_stringl.h"
#include "corekit/PYX_univconst.h"

#include <algorithm>
#include <charconv>

namespace PYX_ntabed {

namespace {

// Exponent digits are added up only while the running value is at most this bound. Once it is
// passed, the scanner stops copying characters into the buffer.
constexpr int32_t kMaxExponent = 4200;

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool IsSep(char c) noexcept { return c == '.' || c == ','; }
bool IsSign(char c) noexcept { return c == '+' || c == '-'; }
// A line feed is not a blank, and every scanner state ends the number at it. This is what lets
// ForEachNumber count rows.
bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r'; }
bool IsExpMark(char c) noexcept { return c == 'E' || c == 'e'; }
// Only these characters begin a scan in ForEachNumber, so an exponent mark alone never starts a
// number.
bool CanStart(char c) noexcept { return IsDigit(c) || IsSep(c) || IsSign(c); }

// The value of clean number text ("-12.5E+3"): read exactly
// by from_chars; values beyond the range of double go to the library scanner,
// which clamps them. A text not read to its end counts as 0.
double ValueOf(std::string_view Text)
{
    // from_chars rejects a leading plus, so it is dropped here. ParseCellNumber can pass one;
    // ScanAt never does.
    if (!Text.empty() && Text[0] == '+') Text.remove_prefix(1);
    double d = 0;
    const auto res = std::from_chars(Text.data(), Text.data() + Text.size(), d);
    if (res.ec == std::errc() && res.ptr == Text.data() + Text.size()) {
        const auto lim = static_cast<double>(PYX_univconst::uc_MaxDouble);
        return d > lim ? lim : d < -lim ? -lim : d;
    }
    // A parse that stopped early has no error code and so gives 0: "2E+" reads only "2". Only an
    // out-of-range result reaches the library scanner.
    if (res.ec != std::errc::result_out_of_range) return 0;
    int32_t pos = 1;
    const PYX_univconst::Extended v = PYX_streams::ScanFPNum(Text, true, 1, pos);
    // Pos counts from 1, so a scan that took the whole text leaves it at size + 1. Anything less
    // means trailing text, and the value is 0.
    if (static_cast<size_t>(pos) != Text.size() + 1) return 0;
    return static_cast<double>(v);
}

enum class TScan : uint8_t { Start, Sign, Int, Frac, Exp, ExpSign, ExpDigits };

// One run of the scanner from offset i; returns the offset after the number.
size_t ScanAt(std::string_view S, size_t i, std::string& Buf, double& Value, bool& Digits)
{
    Buf.clear();
    Digits = false;
    Value = 0;
    TScan st = TScan::Start;
    bool error = false;
    int32_t expValue = 0;
    bool collect = true;
    const size_t n = S.size();
    for (; i < n; ++i) {
        const char c = S[i];
        bool take = true;
        switch (st) {
        case TScan::Start:
            // Leading blanks are the only characters with take false, so they never reach the
            // digit and buffer steps below.
            if (IsBlank(c)) take = false;
            else if (IsSign(c)) st = TScan::Sign;
            else if (IsDigit(c)) st = TScan::Int;
            else if (IsSep(c)) st = TScan::Frac;
            else goto done;
            break;
        case TScan::Sign:
            if (IsDigit(c)) st = TScan::Int;
            else if (IsSep(c)) st = TScan::Frac;
            else goto done;
            break;
        case TScan::Int:
            if (IsDigit(c)) break;
            if (IsSep(c)) st = TScan::Frac;
            else if (IsExpMark(c)) st = TScan::Exp;
            else goto done;
            break;
        case TScan::Frac:
            if (IsDigit(c)) break;
            // A second separator is an error. In "1.2.3" the scan stops at the second "." with
            // Value 0, while Digits stays true.
            if (IsSep(c)) error = true;
            else if (IsExpMark(c)) st = TScan::Exp;
            else goto done;
            break;
        case TScan::Exp:
            if (IsSign(c)) st = TScan::ExpSign;
            else if (IsDigit(c)) st = TScan::ExpDigits;
            else if (IsBlank(c) || IsExpMark(c) || IsSep(c)) error = true;
            else goto done;
            break;
        case TScan::ExpSign:
            if (IsDigit(c)) st = TScan::ExpDigits;
            else if (IsBlank(c) || IsSign(c) || IsExpMark(c)) error = true;
            else goto done;
            break;
        case TScan::ExpDigits:
            if (!IsDigit(c)) goto done;
            break;
        }
        if (error) break; // the offending character is not consumed
        if (!take) continue;
        if (IsDigit(c)) {
            if (st == TScan::ExpDigits) {
                if (expValue <= kMaxExponent) expValue = expValue * 10 + (c - '0');
            } else {
                Digits = true;
            }
        }
        // The mantissa's "+" is never copied, only the exponent's. "," becomes "." and "e" becomes
        // "E", so "-1,5e+3" is buffered as "-1.5E+3".
        if (collect && c != '+') Buf.push_back(c == ',' ? '.' : (c == 'e' ? 'E' : c));
        else if (collect && st == TScan::ExpSign) Buf.push_back('+');
        // This is checked after the push, so the digit that passes the bound is kept. "1E99999"
        // buffers "1E9999" (9999 > 4200) and drops the last "9"; ValueOf then clamps the
        // out-of-range value.
        if (expValue > kMaxExponent) collect = false;
    }
done:
    // After an error or an empty buffer, Value stays 0, but the returned offset still lets the
    // caller move on.
    if (error || Buf.empty()) return i;
    // A trailing separator is completed: "5." becomes "5.0", and a lone "." becomes ".0", which is
    // 0 with Digits false.
    if (Buf.back() == '.') Buf.push_back('0');
    Value = ValueOf(Buf);
    return i;
}

} // namespace

std::string FormatCellValue(double X, int32_t NumWidth, uint8_t Decimals)
{
    return PYX_stringl::FormatData(X, NumWidth, Decimals);
}

uint8_t NextPrecision(uint8_t D) noexcept
{
    // Starting from 3, repeated calls give 2, 1, 0, 255, 10, 9, ... Values 11..254 also go to 10.
    if (D == 0) return 255;
    if (D == 255 || D > 10) return 10;
    return static_cast<uint8_t>(D - 1);
}

double ScanClipNumber(std::string_view S, int32_t& Pos, bool* Found)
{
    if (Pos < 1) Pos = 1;
    std::string buf;
    double v = 0;
    bool digits = false;
    // When Pos is past the end, Pos stays unchanged and Found is false.
    if (static_cast<size_t>(Pos) <= S.size()) {
        const size_t end = ScanAt(S, static_cast<size_t>(Pos - 1), buf, v, digits);
        Pos = static_cast<int32_t>(end + 1);
    }
    if (Found) *Found = digits;
    return v;
}

namespace {

// Walks the numbers of clipboard text: Number(row, value) for each one found,
// rows counted from 0 by line feeds.
template <class F>
void ForEachNumber(std::string_view Text, F&& Number)
{
    std::string buf;
    buf.reserve(32);
    int32_t row = 0;
    size_t i = 0;
    const size_t n = Text.size();
    while (i < n) {
        const char c = Text[i];
        // ScanAt never consumes a line feed, so each one is seen here and counts as exactly one
        // row.
        if (c == '\n') {
            ++row;
            ++i;
        } else if (CanStart(c)) {
            double v = 0;
            bool digits = false;
            const size_t end = ScanAt(Text, i, buf, v, digits);
            // A number with digits is reported even when it is malformed. "1.2.3" gives 0, and the
            // scan resumed at the second "." then gives 0.3.
            if (digits) Number(row, v);
            // This guarantees progress if a scan consumes nothing.
            i = end > i ? end : i + 1;
        } else {
            ++i;
        }
    }
}

} // namespace

std::vector<std::vector<double>> ExtractNumbers(std::string_view Text)
{
    std::vector<std::vector<double>> rows;
    ForEachNumber(Text, [&](int32_t row, double v) {
        // A row is created only when a number appears on it. Lines without numbers between others
        // become empty vectors, and trailing ones never appear.
        if (rows.size() <= static_cast<size_t>(row)) rows.resize(static_cast<size_t>(row) + 1);
        rows[static_cast<size_t>(row)].push_back(v);
    });
    return rows;
}

bool ClipMatrixSize(std::string_view Text, int32_t& Cols, int32_t& Rows)
{
    int32_t lastRow = -1, count = 0, widest = 0;
    ForEachNumber(Text, [&](int32_t row, double) {
        // count restarts on each line that has a number, and lastRow keeps the empty lines in
        // between. For "1 2\n\n3" this gives Cols 2 and Rows 3.
        if (row != lastRow) {
            lastRow = row;
            count = 0;
        }
        widest = std::max(widest, ++count);
    });
    Cols = std::max(widest, 1);
    Rows = std::max(lastRow + 1, 1);
    // Even without any number, the sizes are reported as 1 by 1.
    return lastRow >= 0;
}

bool ParseCellNumber(std::string_view Text, double& Value)
{
    size_t b = 0, e = Text.size();
    while (b < e && IsBlank(Text[b])) ++b;
    while (e > b && IsBlank(Text[e - 1])) --e;
    // Trimming uses the scanner's blanks: space, tab and CR.
    std::string t(Text.substr(b, e - b));
    // Only sign, digits, one separator and an exponent with digits.
    size_t i = 0;
    if (i < t.size() && IsSign(t[i])) ++i;
    bool digits = false;
    while (i < t.size() && IsDigit(t[i])) ++i, digits = true;
    if (i < t.size() && IsSep(t[i])) {
        // The separator is normalised in the copy so from_chars can read a ","; only one is
        // accepted, because the scan never comes back here.
        t[i] = '.';
        ++i;
        while (i < t.size() && IsDigit(t[i])) ++i, digits = true;
    }
    // Digits on either side of the separator count, so ".5" and "5." pass while "." and "-" fail.
    if (!digits) return false;
    if (i < t.size() && IsExpMark(t[i])) {
        ++i;
        if (i < t.size() && IsSign(t[i])) ++i;
        bool expDigits = false;
        while (i < t.size() && IsDigit(t[i])) ++i, expDigits = true;
        if (!expDigits) return false;
    }
    // Any leftover character, such as a second separator, a letter or "inf", rejects the whole
    // text.
    if (i != t.size()) return false;
    Value = ValueOf(t);
    return true;
}

std::vector<std::vector<TClipCell>> ParseTabText(std::string_view Text)
{
    std::vector<std::vector<TClipCell>> rows;
    size_t i = 0;
    const size_t n = Text.size();
    while (i < n) {
        size_t eol = Text.find('\n', i);
        if (eol == std::string_view::npos) eol = n;
        std::string_view line = Text.substr(i, eol - i);
        // Only a single CR directly before the LF is dropped.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<TClipCell> cells;
        size_t f = 0;
        while (true) {
            size_t tab = line.find('\t', f);
            const std::string_view field = line.substr(f, tab == std::string_view::npos ? line.size() - f : tab - f);
            TClipCell cell;
            // A field of only spaces or CRs is empty. A field that ParseCellNumber refuses keeps
            // Value 0 with csNaN. For example, "1\t\tx\r\n" gives one row: 1, empty, NaN.
            if (field.find_first_not_of(" \r") == std::string_view::npos) cell.State = numkit::csEmpty;
            else if (!ParseCellNumber(field, cell.Value)) cell.State = numkit::csNaN;
            cells.push_back(cell);
            if (tab == std::string_view::npos) break;
            f = tab + 1;
        }
        rows.push_back(std::move(cells));
        // After the last LF, i equals n and the loop ends, so the final line break adds no row. An
        // empty line in between gives a row with one empty cell.
        i = eol + 1;
    }
    return rows;
}

} // namespace PYX_ntabed
