// Binary values, line reading, searches and the number scanners.
#include "corekit/PYX_streams.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "corekit/PYX_univconst.h"
#include "corekit/internal/StreamCursor.h"
#include "vcl/Cp1252.h"

namespace PYX_streams {

using detail::StreamCursor;

namespace {

// Index of the first byte below 32 other than the tab, or n.
size_t FindControlByte(const uint8_t* p, size_t n)
{
    // The SSE2 loop tests 16 bytes per step; the scalar loop below handles the tail, and all bytes
    // when SSE2 is absent. Both give the same result, so the vector part only changes speed.
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i k31 = _mm_set1_epi8(31);
    const __m128i k9 = _mm_set1_epi8(9);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // Unsigned min(v, 31) equals v exactly when v <= 31, so bytes 128..255 never count as
        // control bytes. For example, 200 gives min 31, which differs from 200.
        const __m128i ctl = _mm_cmpeq_epi8(_mm_min_epu8(v, k31), v); // v <= 31
        const __m128i tab = _mm_cmpeq_epi8(v, k9);
        // The andnot clears the tab lanes. Bit k of the mask is set for lane k, so countr_zero
        // gives the offset of the first matching byte inside the 16-byte block.
        const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(tab, ctl)));
        if (m) return i + static_cast<size_t>(std::countr_zero(m));
    }
#endif
    while (i < n && (p[i] >= 32 || p[i] == 9)) ++i;
    return i;
}

size_t CountByte(const uint8_t* p, size_t n, uint8_t b)
{
    size_t count = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i kb = _mm_set1_epi8(static_cast<char>(b));
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // Each equal lane sets one bit of the 16-bit movemask, so popcount adds the number of
        // matches in the block.
        count += static_cast<size_t>(
            std::popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, kb)))));
    }
#endif
    for (; i < n; ++i) count += p[i] == b;
    return count;
}

// Decides whether byte c ends a line under LineEndMode. Modes 3 and 4 need the byte before c,
// which the caller passes as prev. An unknown mode never ends a line, so ReadLnStream then reads
// to the end of the stream.
bool LineEnds(int mode, uint8_t c, uint8_t prev)
{
    switch (mode) {
    case 0: return c == 10;
    case 1: return c == 13;
    case 2: return c == 10 || c == 13;
    case 3: return c == 13 && prev == 10;
    case 4: return c == 10 && prev == 13;
    default: return false;
    }
}

// Used by ReadStreamUntil so that the delimiter and the read text are compared with the same
// ASCII-only case folding.
std::string LowerAscii(std::string_view s)
{
    std::string r(s);
    for (char& c : r) c = static_cast<char>(vcl::AsciiLower(static_cast<unsigned char>(c)));
    return r;
}

} // namespace

// ---------------------------------------------------------------------------
// Binary values

void WriteStringStream(TStream& Stream, std::string_view S)
{
    // Writes only the bytes, with no length prefix and no terminator.
    Stream.WriteBuffer(S.data(), static_cast<int64_t>(S.size()));
}

void WriteLnStream(TStream& Stream, std::string_view S)
{
    Stream.WriteBuffer(S.data(), static_cast<int64_t>(S.size()));
    // The line ending is always CR LF, whatever line-end mode a reader uses.
    Stream.WriteBuffer("\r\n", 2);
}

void WriteLongintToStream(TStream& Stream, int32_t Value)
{
    // The value is written as little-endian bytes on any host. For example, 0x12345678 becomes 78
    // 56 34 12.
    const auto u = static_cast<uint32_t>(Value);
    const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                          static_cast<uint8_t>(u >> 24)};
    Stream.WriteBuffer(b, 4);
}

void WriteExtendedToStream(TStream& Stream, Extended Value)
{
    // The x87 format keeps its 10 significant bytes first, in the order the
    // file wants: 64-bit mantissa, then the sign and exponent word.
    uint8_t b[sizeof(Extended)] = {};
    std::memcpy(b, &Value, sizeof(Extended));
    // Only 10 bytes are written even when sizeof(Extended) is larger. The zero-filled buffer keeps
    // padding bytes out of the data.
    Stream.WriteBuffer(b, 10);
}

int32_t ReadLongintFromStream(TStream& Stream, bool& ReadError)
{
    uint8_t b[4] = {};
    // On a short read, ReadError is set and the missing bytes stay 0 in the result.
    ReadError = Stream.Read(b, 4) != 4;
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

Extended ReadExtendedFromStream(TStream& Stream, bool& ReadError)
{
    uint8_t b[sizeof(Extended)] = {};
    // Bytes past the first 10 stay zero, so the value rests only on the 10 bytes from the stream.
    // A short read still returns a value built from a partly filled buffer.
    ReadError = Stream.Read(b, 10) != 10;
    Extended v;
    std::memcpy(&v, b, sizeof(Extended));
    return v;
}

// ---------------------------------------------------------------------------
// Lines and searches

std::string ReadLnStream(TStream& Stream, bool& EndOfStream, int LineEndMode)
{
    // EndOfStream becomes true only when the data runs out before a line end, and the partial line
    // is still returned. The ending byte itself is consumed but never added to the line.
    EndOfStream = false;
    std::string line;
    StreamCursor cur(Stream);
    uint8_t prev = 0;
    for (;;) {
        // The loop works on whatever bytes the cursor exposes. An empty view is taken as the end
        // of the stream.
        const auto view = cur.View();
        if (view.empty()) {
            EndOfStream = true;
            return line;
        }
        const uint8_t* p = view.data();
        const size_t n = view.size();
        size_t i = 0;
        while (i < n) {
            // Printable runs and tabs are appended in bulk. Any other control byte is dropped from
            // the line, so in mode 4 the CR of CR LF never shows up in the result. In mode 2,
            // "a\r\nb" returns "a" and then an empty line for the LF.
            const size_t run = FindControlByte(p + i, n - i);
            if (run > 0) {
                line.append(reinterpret_cast<const char*>(p + i), run);
                i += run;
                // prev must track the last byte even after a bulk run, so that the pair tests in
                // modes 3 and 4 see the byte just before c.
                prev = p[i - 1];
                continue;
            }
            const uint8_t c = p[i++];
            const bool ends = LineEnds(LineEndMode, c, prev);
            prev = c;
            if (ends) {
                // Only the bytes up to and including the line end are consumed. The rest of the
                // view stays in place for the next read.
                cur.Advance(i);
                return line;
            }
        }
        // prev survives across views, so a CR LF pair split over two views is still found.
        cur.Advance(n);
    }
}

bool FindInStream(TStream& Stream, uint8_t B)
{
    StreamCursor cur(Stream);
    for (;;) {
        const auto view = cur.View();
        if (view.empty()) return false;
        const void* hit = std::memchr(view.data(), B, view.size());
        if (hit) {
            // The stream is left just after the found byte. When the byte is missing, the whole
            // stream has been consumed.
            cur.Advance(static_cast<size_t>(static_cast<const uint8_t*>(hit) - view.data()) + 1);
            return true;
        }
        cur.Advance(view.size());
    }
}

std::string StreamAsString(TStream& Stream)
{
    std::string s;
    char block[65536];
    for (;;) {
        // A read of 0 or a negative count ends the loop. The 64 KiB block lives on the stack.
        const int64_t n = Stream.Read(block, sizeof block);
        if (n <= 0) break;
        s.append(block, static_cast<size_t>(n));
    }
    return s;
}

std::string ReadStreamUntil(TStream& Stream, std::string_view Delim, int& Status)
{
    // Status stays -1 unless the delimiter is found. An empty delimiter gives Status 0 and empty
    // text without reading anything.
    Status = -1;
    if (Delim.empty()) {
        Status = 0;
        return {};
    }
    const std::string delim = LowerAscii(Delim);
    std::string text;
    // The lower-case copy has the same length as text, so an index from lower.find is also valid
    // in text.
    std::string lower; // text in lower case, kept alongside
    char block[256];
    for (;;) {
        const int64_t n = Stream.Read(block, sizeof block);
        const size_t old = text.size();
        if (n > 0) {
            text.append(block, static_cast<size_t>(n));
            for (int64_t i = 0; i < n; ++i)
                lower.push_back(static_cast<char>(vcl::AsciiLower(static_cast<unsigned char>(block[i]))));
        }
        // Only the new bytes and the tail that could start an occurrence need a look.
        const size_t from = old >= delim.size() - 1 ? old - (delim.size() - 1) : 0;
        const size_t hit = lower.find(delim, from);
        if (hit != std::string::npos) {
            const size_t end = hit + delim.size();
            // Bytes read past the end of the delimiter are given back by seeking. The next read
            // then starts right after the delimiter, and the returned text ends with it.
            Stream.Seek(-static_cast<int64_t>(text.size() - end), vcl::soCurrent);
            text.resize(end);
            Status = 0;
            return text;
        }
        // A short read means the stream is exhausted. The text read so far is returned with Status
        // still -1.
        if (n < static_cast<int64_t>(sizeof block)) return text;
    }
}

int64_t CountLinesInStream(TStream& Stream)
{
    int64_t count = 0;
    // Peeking streams are counted straight from their buffers. Other streams are copied into a
    // stack block.
    if (Stream.CanPeek()) {
        for (;;) {
            const auto view = Stream.Peek();
            if (view.empty()) break;
            // Only LF bytes are counted, so a last line without LF is not counted, and a bare-CR
            // file counts 0.
            count += static_cast<int64_t>(CountByte(view.data(), view.size(), 10));
            Stream.Advance(static_cast<int64_t>(view.size()));
        }
        return count;
    }
    uint8_t block[65536];
    for (;;) {
        const int64_t n = Stream.Read(block, sizeof block);
        if (n <= 0) break;
        count += static_cast<int64_t>(CountByte(block, static_cast<size_t>(n), 10));
    }
    return count;
}

// ---------------------------------------------------------------------------
// Number scanners

namespace {

int32_t Saturate32(bool neg, int64_t v)
{
    // The negative limit is 2^31 because -2^31 still fits in int32. For example, "-2147483648"
    // gives exactly INT32_MIN, and anything larger in magnitude saturates to it.
    if (neg) return v > int64_t{1} << 31 ? std::numeric_limits<int32_t>::min() : static_cast<int32_t>(-v);
    return v > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(v);
}

// Digits accumulate in 64 bits; past 2^32 the value no longer grows, which
// keeps it far from overflow while still saturating correctly.
constexpr int64_t kDecimalCap = int64_t{1} << 32;

// Exact powers of ten of the extended type (5^27 < 2^63 still fits the
// 64-bit significand).
constexpr int kExactPow10 = 27;
// The table is built at compile time by repeated multiplication by 10. Each entry up to 10^27 is
// exact in the extended significand.
constexpr auto kPow10 = [] {
    std::array<Extended, kExactPow10 + 1> p{};
    p[0] = 1;
    for (int k = 1; k <= kExactPow10; ++k) p[static_cast<size_t>(k)] = p[static_cast<size_t>(k - 1)] * 10;
    return p;
}();

// The common case without a library call: at most 19 significant digits and
// a decimal exponent within the exact powers. Significand and power are
// both exact, so the one multiplication or division rounds correctly, as
// the library's conversion does. False when the text needs the general path.
bool FastTextToExtended(const std::string& text, size_t i, bool neg, Extended& v)
{
    // Leading zeros are skipped without counting as digits; after the point they only lower scale.
    // For example, "0.0025" gives mant 25 and scale -4, so 25 / 10^4.
    uint64_t mant = 0;
    int digits = 0, scale = 0;
    bool any = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            if (point) return false;
            point = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        any = true;
        if (mant == 0 && c == '0') {
            if (point) --scale;
            continue;
        }
        // Trailing zeros after a nonzero digit do count, so a 22-digit integer falls back to the
        // general path even if it ends in zeros.
        if (++digits > 19) return false;
        mant = mant * 10 + static_cast<uint64_t>(c - '0');
        if (point) --scale;
    }
    if (!any) return false;
    if (i < text.size()) {
        // Any character other than an exponent mark after the digits sends the text to the general
        // path.
        if (text[i] != 'e' && text[i] != 'E') return false;
        ++i;
        bool eneg = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) eneg = text[i++] == '-';
        int e = 0;
        const size_t first = i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            // The limit check comes before the multiply, which keeps e inside int. Exponents above
            // 10000 are left to the library.
            if (e > 10000) return false;
            e = e * 10 + (text[i] - '0');
        }
        // An exponent mark without digits, or trailing characters after the exponent, means the
        // text is not handled here.
        if (i == first || i != text.size()) return false;
        // For example, "12.5e3" gives mant 125 and scale -1 + 3 = 2, so 125 * 100 = 12500.
        scale += eneg ? -e : e;
    }
    if (mant == 0) {
        // Zero is returned with its sign before the scale check, so "0e99999" is handled here as
        // well.
        v = neg ? -Extended(0) : Extended(0);
        return true;
    }
    if (scale < -kExactPow10 || scale > kExactPow10) return false;
    v = static_cast<Extended>(mant);
    v = scale >= 0 ? v * kPow10[static_cast<size_t>(scale)] : v / kPow10[static_cast<size_t>(-scale)];
    if (neg) v = -v;
    return true;
}

// Decimal number text (sign, digits, ".", exponent) to an extended value
// without locale. Values beyond the extended range become an infinity or 0.
Extended TextToExtended(const std::string& text)
{
    size_t i = 0;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        neg = text[i] == '-';
        ++i;
    }
    // The sign has already been removed, and the fast path gets it through neg, so it returns a
    // signed result directly.
    if (Extended fast = 0; FastTextToExtended(text, i, neg, fast)) return fast;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    // A lone sign, or empty text, gives 0.
    if (first == last) return 0;
    Extended v = 0;
    const auto res = std::from_chars(first, last, v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Decide between overflow and underflow from the decimal magnitude:
        // the position of the first significant digit plus the exponent.
        int64_t mag = 0;
        bool seenNonZero = false, inFraction = false;
        int64_t intDigits = 0, leadingFractionZeros = 0;
        size_t k = i;
        for (; k < text.size(); ++k) {
            const char c = text[k];
            if (c == '.') { inFraction = true; continue; }
            if (c < '0' || c > '9') break;
            if (!inFraction) {
                if (seenNonZero || c != '0') { seenNonZero = true; ++intDigits; }
            } else if (!seenNonZero) {
                if (c == '0') ++leadingFractionZeros;
                else seenNonZero = true;
            }
        }
        // mag is the decimal exponent of the first significant digit. For example, "123" gives
        // intDigits 3 and mag 2, while "0.00012" gives 3 leading fraction zeros and mag -4.
        mag = intDigits > 0 ? intDigits - 1 : -(leadingFractionZeros + 1);
        if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
            ++k;
            bool eneg = false;
            if (k < text.size() && (text[k] == '+' || text[k] == '-')) { eneg = text[k] == '-'; ++k; }
            int64_t e = 0;
            for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k)
                if (e < 1000000) e = e * 10 + (text[k] - '0');
            mag += eneg ? -e : e;
        }
        // For example, "123e5000" gives mag 5002, which is an infinity, and "0.00012e-5000" gives
        // mag -5004, which is 0.
        v = mag > 0 ? std::numeric_limits<Extended>::infinity() : 0;
    } else if (res.ec != std::errc()) {
        // Text the library rejects gives 0.
        v = 0;
    }
    return neg ? -v : v;
}

Extended ClampToDouble(Extended v)
{
    // Infinities from TextToExtended are clamped here too, so the later conversion to double stays
    // finite.
    if (v > PYX_univconst::uc_MaxDouble) return PYX_univconst::uc_MaxDouble;
    if (v < -PYX_univconst::uc_MaxDouble) return -PYX_univconst::uc_MaxDouble;
    return v;
}

// The number state machine. Src gives Peek() (-1 at the end) and Take();
// the byte that ends the number is never taken. StringRules selects the
// rules of the string scanner: only the blank is skipped before the number,
// and in the exponent states a byte other than a digit, a blank or "E" ends
// the number, which then keeps its mantissa and stops on the exponent mark.
template <class Src>
Extended FPStateMachine(Src& src, bool AllowExp, int DecSep, bool StringRules)
{
    enum { kEnd = 0, kError = -1 };
    // The states are 1 blanks, 2 after a sign, 3 integer digits, 4 just after the separator, 5
    // fraction digits, 6 after the exponent mark, 7 after the exponent sign and 8 exponent digits.
    int state = 1;
    std::string text;
    size_t textBeforeExp = 0;
    int64_t expValue = 0;
    bool stopAtExpMark = false;
    // The separator bytes, resolved once (-1: none).
    int sepA = -1, sepB = -1;
    switch (DecSep) {
    case 0: sepA = static_cast<unsigned char>(vcl::GetDecimalSeparator()); break;
    case 1: sepA = '.'; break;
    case 2: sepA = ','; break;
    case 3: sepA = '.'; sepB = ','; break;
    default: break;
    }
    for (;;) {
        const int raw = src.Peek();
        // The end of input is mapped to 'Z', which ends the number in states 3, 4, 5 and 8 and is
        // an error in states 1 and 2.
        const int c = raw < 0 ? 'Z' : raw;
        const bool sep = raw >= 0 && (c == sepA || c == sepB);
        const bool digit = c >= '0' && c <= '9';
        const bool sign = c == '+' || c == '-';
        const bool isE = c == 'E' || c == 'e';
        int next = kError;
        if (sep) {
            // A separator starts the fraction from the blank, sign or integer states, so ".5" and
            // "-.5" are accepted. It ends the number after exponent digits and is an error
            // anywhere else, for example a second separator.
            next = (state <= 3) ? 4 : (state == 8 ? kEnd : kError);
        } else {
            switch (state) {
            case 1:
                if (digit) next = 3;
                else if (sign) next = 2;
                else if (isE) next = kError;
                else if (c == ' ' || (!StringRules && (c == '\t' || c == '\n' || c == '\r'))) next = 1;
                else next = kError;
                break;
            case 2: next = digit ? 3 : kError; break;
            case 3:
                next = digit ? 3 : (isE && AllowExp) ? 6 : kEnd;
                break;
            case 4:
            case 5:
                next = digit ? 5 : (isE && AllowExp) ? 6 : kEnd;
                break;
            case 6:
                if (digit) next = 8;
                else if (sign) next = 7;
                else if (!StringRules || isE || c == ' ') next = kError;
                else next = kEnd;
                break;
            case 7:
                if (digit) next = 8;
                else if (!StringRules || isE || c == ' ') next = kError;
                else next = kEnd;
                break;
            case 8: next = digit ? 8 : kEnd; break;
            default: next = kError; break;
            }
        }
        // An error gives 0. Bytes already taken stay consumed, and a string scan reports the
        // position where it stopped.
        if (next == kError) return 0;
        if (next == kEnd) {
            // Without StringRules, states 6 and 7 never end with kEnd, so the stream source never
            // needs to go back to the exponent mark.
            if (state == 6 || state == 7) {
                // An exponent mark without digits: the mantissa alone counts.
                text.resize(textBeforeExp);
                stopAtExpMark = true;
            }
            break;
        }
        if (next == 6) {
            textBeforeExp = text.size();
            src.MarkExponent();
        }
        src.Take();
        if (next == 1) { state = 1; continue; }
        if (next == 8) {
            // Once the exponent value passes 4200, further digits are consumed but not kept. For
            // example, "1e99999" becomes "1e9999", which is still far past the double range and
            // becomes the clamped maximum.
            if (expValue <= 4200) {
                text.push_back(static_cast<char>(c));
                expValue = expValue * 10 + (c - '0');
            }
        } else if (sep) {
            // Every accepted separator is stored as '.', the form TextToExtended parses.
            text.push_back('.');
        } else {
            text.push_back(static_cast<char>(c));
        }
        state = next;
    }
    if (stopAtExpMark) src.BackToExponent();
    // A trailing separator gets a zero appended, so "5." parses as "5.0".
    if (!text.empty() && text.back() == '.') text.push_back('0');
    return ClampToDouble(TextToExtended(text));
}

// Adapts a stream cursor to the machine. The exponent hooks do nothing because stream scans never
// end inside an exponent mark.
struct StreamSrc {
    StreamCursor& cur;
    int Peek() { return cur.Peek(); }
    void Take() { cur.Advance(1); }
    void MarkExponent() {}
    void BackToExponent() {}
};

struct StringSrc {
    std::string_view s;
    size_t pos; // 0-based
    size_t expPos = 0;
    int Peek() const { return pos < s.size() ? static_cast<unsigned char>(s[pos]) : -1; }
    void Take() { ++pos; }
    void MarkExponent() { expPos = pos; }
    // Moves back to the exponent mark, so the mark is left unread when a number ends before any
    // exponent digits.
    void BackToExponent() { pos = expPos; }
};

} // namespace

int32_t ScanStreamDecimal(TStream& Stream)
{
    StreamCursor cur(Stream);
    int c = cur.Get();
    while (c == ' ') c = cur.Get();
    bool neg = false;
    if (c == '-' || c == '+') {
        neg = c == '-';
        c = cur.Get();
    }
    int64_t v = 0;
    while (c >= '0' && c <= '9') {
        if (v < kDecimalCap) v = v * 10 + (c - '0');
        c = cur.Get();
    }
    // The byte that ended the digits has been consumed, as the format expects.
    return Saturate32(neg, v);
}

double ScanStreamFPNum(TStream& Stream, bool AllowExp, int DecSep)
{
    StreamCursor cur(Stream);
    StreamSrc src{cur};
    return static_cast<double>(FPStateMachine(src, AllowExp, DecSep, false));
}

// Pos is 1-based on entry and on return, and it ends up pointing just past the digits. For
// example, "  42x" with Pos 1 returns 42 and Pos 5, which is the 'x'. A Pos past the end returns 0
// and leaves Pos as it is.
int32_t ScanDecimal(std::string_view S, int32_t& Pos)
{
    const auto len = static_cast<int64_t>(S.size());
    if (Pos < 1) Pos = 1;
    if (Pos > len) return 0;
    int64_t i = Pos - 1;
    while (i < len - 1 && S[static_cast<size_t>(i)] == ' ') ++i;
    bool neg = false;
    if (S[static_cast<size_t>(i)] == '-' || S[static_cast<size_t>(i)] == '+') {
        neg = S[static_cast<size_t>(i)] == '-';
        ++i;
    }
    int64_t v = 0;
    while (i < len && S[static_cast<size_t>(i)] >= '0' && S[static_cast<size_t>(i)] <= '9') {
        if (v < kDecimalCap) v = v * 10 + (S[static_cast<size_t>(i)] - '0');
        ++i;
    }
    Pos = static_cast<int32_t>(i + 1);
    return Saturate32(neg, v);
}

uint32_t ScanHex(std::string_view S, int32_t& Pos)
{
    const auto len = static_cast<int64_t>(S.size());
    if (Pos < 1) Pos = 1;
    if (Pos > len) return 0;
    int64_t i = Pos - 1;
    while (i < len - 1 && S[static_cast<size_t>(i)] == ' ') ++i;
    // The '$' prefix is accepted only at the very start of S, so Pos must be 1 and no blanks can
    // come before it.
    if (i == 0 && S[0] == '$') ++i;
    uint64_t v = 0;
    for (; i < len; ++i) {
        const char c = S[static_cast<size_t>(i)];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        // Digits stop growing the value once it is above 32 bits, and the result then saturates to
        // 0xFFFFFFFF.
        if (v <= 0xFFFFFFFFu) v = v * 16 + static_cast<uint64_t>(d);
    }
    Pos = static_cast<int32_t>(i + 1);
    return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

namespace {

// The common shapes of number text in one pass, without the intermediate
// text: blanks, a sign, digits, a separator and digits, and with AllowExp an
// exponent with digits; at most 19 significant digits and a scale within the
// exact powers of ten. Anything else (no digits, a mark without exponent
// digits, a second separator, long or far-out numbers) returns false and is
// left to the state machine, whose results this path reproduces.
bool FastScanFPNum(std::string_view S, bool AllowExp, int DecSep, size_t& Pos, Extended& Value)
{
    int sepA = -1, sepB = -1;
    switch (DecSep) {
    case 0: sepA = static_cast<unsigned char>(vcl::GetDecimalSeparator()); break;
    case 1: sepA = '.'; break;
    case 2: sepA = ','; break;
    case 3: sepA = '.'; sepB = ','; break;
    default: break;
    }
    auto isSep = [&](size_t k) {
        const int c = static_cast<unsigned char>(S[k]);
        return c == sepA || c == sepB;
    };
    auto isDigit = [&](size_t k) { return S[k] >= '0' && S[k] <= '9'; };
    // Pos is 0-based here. It and Value are written only on success, so on false the caller's
    // position is unchanged.
    size_t i = Pos;
    const size_t n = S.size();
    while (i < n && S[i] == ' ') ++i;
    bool neg = false;
    if (i < n && (S[i] == '+' || S[i] == '-')) neg = S[i++] == '-';
    uint64_t mant = 0;
    int digits = 0, scale = 0;
    bool any = false;
    auto digit = [&](char c, bool fraction) {
        any = true;
        if (mant == 0 && c == '0') {
            if (fraction) --scale;
            return true;
        }
        if (++digits > 19) return false;
        mant = mant * 10 + static_cast<uint64_t>(c - '0');
        if (fraction) --scale;
        return true;
    };
    for (; i < n && isDigit(i); ++i)
        if (!digit(S[i], false)) return false;
    if (i < n && isSep(i)) {
        ++i;
        for (; i < n && isDigit(i); ++i)
            if (!digit(S[i], true)) return false;
    }
    if (!any) return false;
    bool exponent = false;
    if (AllowExp && i < n && (S[i] == 'E' || S[i] == 'e')) {
        size_t k = i + 1;
        bool eneg = false;
        if (k < n && (S[k] == '+' || S[k] == '-')) eneg = S[k++] == '-';
        // A mark without exponent digits needs to go back to the mark, which only the state
        // machine does.
        if (k >= n || !isDigit(k)) return false;
        int e = 0;
        for (; k < n && isDigit(k); ++k) {
            if (e > 1000) return false;
            e = e * 10 + (S[k] - '0');
        }
        scale += eneg ? -e : e;
        i = k;
        exponent = true;
    }
    // A separator right after a mantissa is an error of the state machine.
    if (!exponent && i < n && isSep(i)) return false;
    // A zero mantissa skips the scale check, so "0e999" gives 0 here.
    if (mant != 0 && (scale < -kExactPow10 || scale > kExactPow10)) return false;
    Extended v = 0;
    if (mant != 0) {
        v = static_cast<Extended>(mant);
        v = scale >= 0 ? v * kPow10[static_cast<size_t>(scale)] : v / kPow10[static_cast<size_t>(-scale)];
    }
    Value = neg ? -v : v;
    Pos = i;
    return true;
}

} // namespace

Extended ScanFPNum(std::string_view S, bool AllowExp, int DecSep, int32_t& Pos)
{
    if (Pos < 1) Pos = 1;
    // Pos may be one past the end. Then the state machine sees the end of input at once and
    // returns 0 with Pos unchanged.
    if (static_cast<size_t>(Pos) > S.size() + 1) return 0;
    if (size_t p = static_cast<size_t>(Pos - 1); p < S.size()) {
        Extended v = 0;
        if (FastScanFPNum(S, AllowExp, DecSep, p, v)) {
            Pos = static_cast<int32_t>(p + 1);
            return v;
        }
    }
    StringSrc src{S, static_cast<size_t>(Pos - 1)};
    const Extended v = FPStateMachine(src, AllowExp, DecSep, true);
    // Pos is converted back to 1-based, just past the last byte the machine consumed.
    Pos = static_cast<int32_t>(src.pos + 1);
    return v;
}

} // namespace PYX_streams
