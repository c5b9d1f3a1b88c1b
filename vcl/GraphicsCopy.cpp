// Copies of pixels: Draw, StretchDraw and CopyRect with raster operations and
// the two stretch modes.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "vcl/internal/Raster.h"
#include "vcl/internal/DrawLog.h"

namespace vcl {

namespace detail {

namespace {

constexpr uint32_t kMask = 0xFFFFFFu;

// d = rop(pattern, s, d) over n pixels. The operation byte is the truth table
// of the operation over (pattern, source, destination) = bits (2, 1, 0) of the
// table index.
void CombineRow(uint32_t* d, const uint32_t* s, int64_t n, uint8_t op, uint32_t pat)
{
    switch (op) {
    case 0xCC: std::memmove(d, s, static_cast<size_t>(n) * sizeof(uint32_t)); return;
    case 0x88:
        for (int64_t i = 0; i < n; ++i) d[i] &= s[i];
        return;
    case 0xEE:
        for (int64_t i = 0; i < n; ++i) d[i] = (d[i] | s[i]) & kMask;
        return;
    case 0x66:
        for (int64_t i = 0; i < n; ++i) d[i] = (d[i] ^ s[i]) & kMask;
        return;
    case 0x55:
        for (int64_t i = 0; i < n; ++i) d[i] = ~d[i] & kMask;
        return;
    case 0x33:
        for (int64_t i = 0; i < n; ++i) d[i] = ~s[i] & kMask;
        return;
    case 0x00: FillPixels(d, n, 0u); return;
    case 0xFF: FillPixels(d, n, kMask); return;
    case 0xF0: FillPixels(d, n, pat); return;
    case 0xAA: return;
    default: break;
    }
    for (int64_t i = 0; i < n; ++i) {
        uint32_t P = pat, S = s[i], D = d[i], r = 0;
        for (int k = 0; k < 8; ++k) {
            if (!((op >> k) & 1)) continue;
            r |= ((k & 4) ? P : ~P) & ((k & 2) ? S : ~S) & ((k & 1) ? D : ~D);
        }
        d[i] = r & kMask;
    }
}

bool UsesSource(uint8_t op) { return ((op >> 2) & 0x33) != (op & 0x33); }

// Nearest neighbour by centre sampling: destination index i of dn takes
// source index floor((2i + 1) * sn / (2 dn)).
inline int64_t NearestIndex(int64_t i, int64_t sn, int64_t dn)
{
    return static_cast<int64_t>((i128(2 * i + 1) * sn) / (i128(2) * dn));
}

// The destination rows or columns [lo, hi) (indices from the destination
// rectangle's start) whose samples fall inside the source image [0, size).
void ValidRange(int64_t vis0, int64_t vis1, int64_t srcStart, int64_t sn, int64_t dn, int64_t size,
                std::vector<int64_t>& map, int64_t& lo, int64_t& hi)
{
    map.resize(static_cast<size_t>(vis1 - vis0));
    lo = vis1;
    hi = vis0;
    for (int64_t i = vis0; i < vis1; ++i) {
        int64_t s = srcStart + NearestIndex(i, sn, dn);
        map[static_cast<size_t>(i - vis0)] = s;
        if (s >= 0 && s < size) {
            lo = std::min(lo, i);
            hi = std::max(hi, i + 1);
        }
    }
}

// One axis of the area average: destination index i covers the source
// interval [i sn, (i+1) sn) in units of 1/dn pixel. Pixels First..Last take
// part, the first and last with partial weights.
struct BoxSpan {
    int64_t First, Last;     // source indices relative to the rectangle
    int64_t WFirst, WLast;   // their weights (units of 1/dn); inner pixels weigh dn
};

BoxSpan BoxOf(int64_t i, int64_t sn, int64_t dn)
{
    i128 a = i128(i) * sn, b = i128(i + 1) * sn;
    BoxSpan s;
    s.First = static_cast<int64_t>(a / dn);
    s.Last = static_cast<int64_t>((b - 1) / dn);
    if (s.First == s.Last) {
        s.WFirst = s.WLast = sn;
    } else {
        s.WFirst = static_cast<int64_t>(i128(s.First + 1) * dn - a);
        s.WLast = static_cast<int64_t>(b - i128(s.Last) * dn);
    }
    return s;
}

// Adds a row of pixels to per-column sums: red and blue packed in one 32-bit
// lane (16 bits each, room for 256 rows), green in another.
inline void AddRow(const uint32_t* p, uint32_t* rb, uint32_t* g, int64_t n)
{
    int64_t x = 0;
#if defined(__SSE2__)
    const __m128i mrb = _mm_set1_epi32(0x00FF00FF), mg = _mm_set1_epi32(0xFF);
    for (; x + 4 <= n; x += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rb + x));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rb + x), _mm_add_epi32(a, _mm_and_si128(v, mrb)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(g + x),
                         _mm_add_epi32(b, _mm_and_si128(_mm_srli_epi32(v, 8), mg)));
    }
#endif
    for (; x < n; ++x) {
        rb[x] += p[x] & 0x00FF00FFu;
        g[x] += (p[x] >> 8) & 0xFFu;
    }
}

// (a + d / 2) / d for the many channel sums of one stretch: a multiply by
// the reciprocal, corrected to the exact quotient (integer division costs
// more than the rest of the average).
struct RoundedDivider {
    uint64_t d, half;
    double inv;
    explicit RoundedDivider(uint64_t D) : d(D), half(D / 2), inv(1.0 / static_cast<double>(D)) {}
    uint32_t Rounded(uint64_t a) const noexcept
    {
        const uint64_t n = a + half;
        if (n >= (uint64_t(1) << 52)) return static_cast<uint32_t>(n / d);
        uint64_t q = static_cast<uint64_t>(static_cast<double>(n) * inv);
        if (q * d > n) --q;
        else if ((q + 1) * d <= n) ++q;
        return static_cast<uint32_t>(q);
    }
};

// Area average of a source rectangle wholly inside the source image. Per
// destination row, the source rows of full weight are summed per column
// (vectorised), the two partial rows added with their weights, and then the
// columns are combined with their horizontal weights. Weights are integers:
// a destination pixel covers sw x sh units of the source.
void StretchBox(const TSurface& dst, const TRect& vis, const Box64& dr, const TSurface& src, const Box64& sr,
                uint8_t op, uint32_t pat)
{
    const int64_t dw = dr.R - dr.L, dh = dr.B - dr.T, sw = sr.R - sr.L, sh = sr.B - sr.T;
    const int64_t c0 = vis.Left - dr.L, c1 = vis.Right - dr.L, nc = c1 - c0;
    std::vector<BoxSpan> cols(static_cast<size_t>(nc));
    for (int64_t i = c0; i < c1; ++i) cols[static_cast<size_t>(i - c0)] = BoxOf(i, sw, dw);
    const int64_t x0 = cols.front().First, n = cols.back().Last + 1 - x0;
    const size_t un = static_cast<size_t>(n);
    std::vector<uint32_t> rb(un), gg(un);
    std::vector<uint64_t> sum(un * 3), val(un * 3);
    std::vector<uint32_t> out(static_cast<size_t>(nc));
    const uint64_t total = static_cast<uint64_t>(sw) * static_cast<uint64_t>(sh);
    const RoundedDivider div(total);
    for (int64_t j = vis.Top - dr.T; j < vis.Bottom - dr.T; ++j) {
        const BoxSpan rs = BoxOf(j, sh, dh);
        const uint32_t* first = src.Row(static_cast<int32_t>(sr.T + rs.First)) + sr.L + x0;
        const uint32_t* last = src.Row(static_cast<int32_t>(sr.T + rs.Last)) + sr.L + x0;
        const bool single = rs.First == rs.Last;
        std::fill(sum.begin(), sum.end(), 0);
        for (int64_t r = rs.First + 1; r < rs.Last;) {
            std::fill(rb.begin(), rb.end(), 0);
            std::fill(gg.begin(), gg.end(), 0);
            for (int64_t k = 0; k < 256 && r < rs.Last; ++k, ++r)
                AddRow(src.Row(static_cast<int32_t>(sr.T + r)) + sr.L + x0, rb.data(), gg.data(), n);
            for (size_t x = 0; x < un; ++x) {
                sum[3 * x] += rb[x] & 0xFFFFu;
                sum[3 * x + 1] += gg[x];
                sum[3 * x + 2] += rb[x] >> 16;
            }
        }
        const uint64_t wF = single ? uint64_t(sh) : uint64_t(rs.WFirst), wL = single ? 0 : uint64_t(rs.WLast);
        for (size_t x = 0; x < un; ++x) {
            const uint32_t f = first[x], l = last[x];
            val[3 * x] = uint64_t(dh) * sum[3 * x] + wF * (f & 0xFF) + wL * (l & 0xFF);
            val[3 * x + 1] = uint64_t(dh) * sum[3 * x + 1] + wF * ((f >> 8) & 0xFF) + wL * ((l >> 8) & 0xFF);
            val[3 * x + 2] = uint64_t(dh) * sum[3 * x + 2] + wF * ((f >> 16) & 0xFF) + wL * ((l >> 16) & 0xFF);
        }
        for (int64_t k = 0; k < nc; ++k) {
            const BoxSpan& cs = cols[static_cast<size_t>(k)];
            uint64_t a[3] = {0, 0, 0};
            const size_t xf = static_cast<size_t>(cs.First - x0), xl = static_cast<size_t>(cs.Last - x0);
            for (size_t x = xf + 1; x < xl; ++x)
                for (int ch = 0; ch < 3; ++ch) a[ch] += val[3 * x + static_cast<size_t>(ch)];
            for (int ch = 0; ch < 3; ++ch) {
                a[ch] *= static_cast<uint64_t>(dw);
                a[ch] += static_cast<uint64_t>(cs.WFirst) * val[3 * xf + static_cast<size_t>(ch)];
                if (xl != xf) a[ch] += static_cast<uint64_t>(cs.WLast) * val[3 * xl + static_cast<size_t>(ch)];
            }
            uint32_t r = div.Rounded(a[0]);
            uint32_t g = div.Rounded(a[1]);
            uint32_t b = div.Rounded(a[2]);
            out[static_cast<size_t>(k)] = r | (g << 8) | (b << 16);
        }
        CombineRow(dst.Row(static_cast<int32_t>(dr.T + j)) + vis.Left, out.data(), nc, op, pat);
    }
}

// Area average when the source rectangle reaches outside the image: only the
// pixels inside count, and destination pixels that cover none stay.
void StretchBoxClipped(const TSurface& dst, const TRect& vis, const Box64& dr, const TSurface& src,
                       const Box64& sr, uint8_t op, uint32_t pat)
{
    const int64_t dw = dr.R - dr.L, dh = dr.B - dr.T, sw = sr.R - sr.L, sh = sr.B - sr.T;
    for (int64_t j = vis.Top - dr.T; j < vis.Bottom - dr.T; ++j) {
        BoxSpan rs = BoxOf(j, sh, dh);
        int64_t r0 = std::max<int64_t>(rs.First, -sr.T), r1 = std::min<int64_t>(rs.Last, src.Height - 1 - sr.T);
        uint32_t* drow = dst.Row(static_cast<int32_t>(dr.T + j));
        for (int64_t i = vis.Left - dr.L; i < vis.Right - dr.L; ++i) {
            BoxSpan cs = BoxOf(i, sw, dw);
            int64_t k0 = std::max<int64_t>(cs.First, -sr.L), k1 = std::min<int64_t>(cs.Last, src.Width - 1 - sr.L);
            if (r0 > r1 || k0 > k1) continue;
            long double c[3] = {0, 0, 0}, wsum = 0;
            for (int64_t r = r0; r <= r1; ++r) {
                long double wy = rs.First == rs.Last ? sh : r == rs.First ? rs.WFirst : r == rs.Last ? rs.WLast : dh;
                const uint32_t* srow = src.Row(static_cast<int32_t>(sr.T + r)) + sr.L;
                for (int64_t k = k0; k <= k1; ++k) {
                    long double wx = cs.First == cs.Last ? sw : k == cs.First ? cs.WFirst : k == cs.Last ? cs.WLast : dw;
                    uint32_t p = srow[k];
                    c[0] += wx * wy * (p & 0xFF);
                    c[1] += wx * wy * ((p >> 8) & 0xFF);
                    c[2] += wx * wy * ((p >> 16) & 0xFF);
                    wsum += wx * wy;
                }
            }
            uint32_t px = 0;
            for (int ch = 0; ch < 3; ++ch)
                px |= static_cast<uint32_t>(std::clamp(SatRound(static_cast<double>(c[ch] / wsum)), 0, 255)) << (8 * ch);
            CombineRow(drow + dr.L + i, &px, 1, op, pat);
        }
    }
}

// Bilinear interpolation between the pixel centres (enlarging), in two
// passes with 8-bit weights. A source row is first interpolated across to
// the destination columns, each channel as t = a (256 - wx) + b wx (at most
// 255 * 256, kept unrounded as t - 32768 in 16 bits); each destination row
// then blends the two rows around it, v = (t (256 - wy) + u wy + 32768) >> 16.
// That is the full two-dimensional product rounded once, and as every source
// row is interpolated across once for all the destination rows that use it,
// the work per destination pixel is the vertical blend.
//
// Across, a source row is first laid out as pairs: for each column x the
// channels of x and of the next column (the last column pairs with itself),
// interleaved and less 128, so that one multiply-add of a pair with the
// weights (256 - w, w) gives t - 32768 for all four channels of a
// destination column.
struct HTap {
    size_t Pair;  // the pair of the left source column
    int32_t W[4]; // (256 - w) | (w << 16), four times
};

void MakePairs(const uint32_t* srow, size_t n, int16_t* pairs)
{
    size_t x = 0;
#if defined(__SSE2__)
    // Four columns at a time, each with its right neighbour, while that one
    // is inside the row.
    const __m128i zero = _mm_setzero_si128(), offset = _mm_set1_epi16(128);
    for (; x + 5 <= n; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srow + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srow + x + 1));
        const __m128i lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
        __m128i* out = reinterpret_cast<__m128i*>(pairs + 8 * x);
        _mm_storeu_si128(out, _mm_sub_epi16(_mm_unpacklo_epi8(lo, zero), offset));
        _mm_storeu_si128(out + 1, _mm_sub_epi16(_mm_unpackhi_epi8(lo, zero), offset));
        _mm_storeu_si128(out + 2, _mm_sub_epi16(_mm_unpacklo_epi8(hi, zero), offset));
        _mm_storeu_si128(out + 3, _mm_sub_epi16(_mm_unpackhi_epi8(hi, zero), offset));
    }
#endif
    for (; x < n; ++x) {
        const uint32_t a = srow[x], b = srow[x + 1 < n ? x + 1 : x];
        for (size_t ch = 0; ch < 4; ++ch) {
            pairs[8 * x + 2 * ch] = static_cast<int16_t>(static_cast<int32_t>((a >> (8 * ch)) & 0xFF) - 128);
            pairs[8 * x + 2 * ch + 1] = static_cast<int16_t>(static_cast<int32_t>((b >> (8 * ch)) & 0xFF) - 128);
        }
    }
}

// One source row across (from its pairs): four 16-bit lanes per column.
void BilinearAcross(const int16_t* pairs, const HTap* taps, size_t n, int16_t* out)
{
    size_t k = 0;
#if defined(__SSE2__)
    auto one = [&](const HTap& t) {
        return _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 8 * t.Pair)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.W)));
    };
    for (; k + 2 <= n; k += 2)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * k), _mm_packs_epi32(one(taps[k]), one(taps[k + 1])));
#endif
    for (; k < n; ++k) {
        const int16_t* p = pairs + 8 * taps[k].Pair;
        const int32_t wa = taps[k].W[0] & 0xFFFF, wb = taps[k].W[0] >> 16;
        for (size_t ch = 0; ch < 4; ++ch) out[4 * k + ch] = static_cast<int16_t>(p[2 * ch] * wa + p[2 * ch + 1] * wb);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same blend eight pixels at a time where the processor has AVX2.
__attribute__((target("avx2"))) size_t BilinearDownAvx2(const int16_t* top, const int16_t* bot, uint32_t wy,
                                                         size_t n, uint32_t* out)
{
    const __m256i w = _mm256_set1_epi32(static_cast<int>((256 - wy) | (wy << 16)));
    const __m256i c = _mm256_set1_epi32(32768 * 256 + 32768);
    const __m256i mask = _mm256_set1_epi32(0x00FFFFFF);
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        __m256i half[2];
        for (size_t h = 0; h < 2; ++h) {
            // The two 128-bit lanes hold pixels (0, 1) and (2, 3) of four.
            const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 4 * k + 16 * h));
            const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bot + 4 * k + 16 * h));
            const __m256i lo = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(t, u), w), c), 16);
            const __m256i hi = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(t, u), w), c), 16);
            half[h] = _mm256_packs_epi32(lo, hi);
        }
        // Packed, the 64-bit quads hold pixels 0 1, 4 5, 2 3, 6 7: put them in order.
        const __m256i px = _mm256_permute4x64_epi64(_mm256_packus_epi16(half[0], half[1]), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_and_si256(px, mask));
    }
    return k;
}

bool HaveAvx2()
{
    static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return have;
}
#endif

// Two interpolated rows blended down into pixels (the top byte cleared).
void BilinearDown(const int16_t* top, const int16_t* bot, uint32_t wy, size_t n, uint32_t* out)
{
    size_t k = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (HaveAvx2()) k = BilinearDownAvx2(top, bot, wy, n, out);
#endif
#if defined(__SSE2__)
    // t (256 - wy) + u wy with t and u offset by -32768 is the product less
    // 32768 * 256; the constant puts that back and adds the rounding half.
    const __m128i w = _mm_set1_epi32(static_cast<int>((256 - wy) | (wy << 16)));
    const __m128i c = _mm_set1_epi32(32768 * 256 + 32768);
    const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
    auto blend = [&](__m128i t, __m128i u, bool high) {
        const __m128i tu = high ? _mm_unpackhi_epi16(t, u) : _mm_unpacklo_epi16(t, u);
        return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(tu, w), c), 16);
    };
    for (; k + 4 <= n; k += 4) {
        const __m128i t01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 4 * k));
        const __m128i t23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 4 * k + 8));
        const __m128i u01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bot + 4 * k));
        const __m128i u23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bot + 4 * k + 8));
        const __m128i p01 = _mm_packs_epi32(blend(t01, u01, false), blend(t01, u01, true));
        const __m128i p23 = _mm_packs_epi32(blend(t23, u23, false), blend(t23, u23, true));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_and_si128(_mm_packus_epi16(p01, p23), mask));
    }
#endif
    for (; k < n; ++k) {
        uint32_t px = 0;
        for (size_t ch = 0; ch < 3; ++ch) {
            const uint32_t t = static_cast<uint32_t>(top[4 * k + ch] + 32768), u = static_cast<uint32_t>(bot[4 * k + ch] + 32768);
            px |= ((t * (256 - wy) + u * wy + 32768) >> 16) << (8 * ch);
        }
        out[k] = px;
    }
}

void StretchBilinear(const TSurface& dst, const TRect& vis, const Box64& dr, const TSurface& src, const Box64& sr,
                     uint8_t op, uint32_t pat)
{
    const int64_t dw = dr.R - dr.L, dh = dr.B - dr.T, sw = sr.R - sr.L, sh = sr.B - sr.T;
    // Samples are clamped to the part of the source rectangle inside the image.
    const int64_t xa = std::max<int64_t>(sr.L, 0), xb = std::min<int64_t>(sr.R, src.Width) - 1;
    const int64_t ya = std::max<int64_t>(sr.T, 0), yb = std::min<int64_t>(sr.B, src.Height) - 1;
    if (xa > xb || ya > yb) return;
    struct Tap {
        int64_t a, b;
        uint32_t w; // weight of b in 1/256
        bool valid;
    };
    auto taps = [](int64_t i, int64_t sn, int64_t dn, int64_t start, int64_t lo, int64_t hi) {
        Tap t{};
        int64_t nearest = start + NearestIndex(i, sn, dn);
        t.valid = nearest >= lo && nearest <= hi;
        double f = (static_cast<double>(i) + 0.5) * static_cast<double>(sn) / static_cast<double>(dn) - 0.5;
        f = std::max(f, 0.0);
        double fl = std::floor(f);
        int64_t a = start + SatTrunc64(fl);
        t.w = static_cast<uint32_t>(std::clamp(SatRound((f - fl) * 256.0), 0, 256));
        t.a = std::clamp(a, lo, hi);
        t.b = std::clamp(a + 1, lo, hi);
        return t;
    };
    const size_t n = static_cast<size_t>(vis.Right - vis.Left);
    std::vector<HTap> across(n);
    // The runs of columns whose samples lie inside the image: only they are
    // drawn. Only the source columns they sample are laid out (a narrow part
    // of a large stretch reads a narrow part of the source).
    std::vector<std::pair<size_t, size_t>> runs;
    std::vector<Tap> tx(n);
    int64_t base = xb, last = xa;
    for (size_t k = 0; k < n; ++k) {
        tx[k] = taps(vis.Left - dr.L + static_cast<int64_t>(k), sw, dw, sr.L, xa, xb);
        base = std::min(base, tx[k].a);
        last = std::max(last, tx[k].b);
    }
    if (n == 0 || base > last) return;
    for (size_t k = 0; k < n; ++k) {
        const Tap& t = tx[k];
        // Clamped to one column (at an edge): its pair weighted (256, 0).
        const int32_t w = t.b == t.a ? 256 : static_cast<int32_t>((256 - t.w) | (t.w << 16));
        across[k] = {static_cast<size_t>(t.a - base), {w, w, w, w}};
        if (!t.valid) continue;
        if (!runs.empty() && runs.back().second == k) ++runs.back().second;
        else runs.emplace_back(k, k + 1);
    }
    // The rows interpolated across, two at a time: a destination row needs
    // the pair around it, and the next row mostly the same pair or the lower
    // one and the next.
    const size_t columns = static_cast<size_t>(last - base + 1);
    std::vector<int16_t> pairs(8 * columns);
    std::vector<int16_t> rows[2] = {std::vector<int16_t>(4 * n), std::vector<int16_t>(4 * n)};
    int64_t held[2] = {-1, -1};
    auto acrossRow = [&](int64_t r, int64_t keep) -> const int16_t* {
        for (int i = 0; i < 2; ++i)
            if (held[i] == r) return rows[i].data();
        const int i = held[0] == keep ? 1 : 0;
        MakePairs(src.Row(static_cast<int32_t>(r)) + base, columns, pairs.data());
        BilinearAcross(pairs.data(), across.data(), n, rows[i].data());
        held[i] = r;
        return rows[i].data();
    };
    std::vector<uint32_t> out(n);
    for (int64_t j = vis.Top - dr.T; j < vis.Bottom - dr.T; ++j) {
        const Tap ty = taps(j, sh, dh, sr.T, ya, yb);
        if (!ty.valid) continue;
        const int16_t* top = acrossRow(ty.a, ty.b);
        const int16_t* bot = acrossRow(ty.b, ty.a);
        uint32_t* drow = dst.Row(static_cast<int32_t>(dr.T + j)) + vis.Left;
        for (auto [k0, k1] : runs) {
            // A plain copy writes straight into the destination.
            uint32_t* to = op == 0xCC ? drow + k0 : out.data();
            BilinearDown(top + 4 * k0, bot + 4 * k0, ty.w, k1 - k0, to);
            if (op != 0xCC) CombineRow(drow + k0, out.data(), static_cast<int64_t>(k1 - k0), op, pat);
        }
    }
}

} // namespace

void CopyPixels(const TSurface& dst, const TRect& clip, const Box64& dr, const TSurface& srcIn, const Box64& sr,
                TCopyMode rop, uint32_t pat, TStretchMode mode, TRect& touched)
{
    touched = {};
    if (dr.Empty() || sr.Empty() || !dst.Pixels) return;
    const uint8_t op = static_cast<uint8_t>((rop >> 16) & 0xFF);
    TRect vis = ClipBox(dr, clip);
    if (vis.IsEmpty()) return;
    const int64_t dw = dr.R - dr.L, dh = dr.B - dr.T, sw = sr.R - sr.L, sh = sr.B - sr.T;
    if (!UsesSource(op)) {
        static const uint32_t zero[1] = {0};
        for (int32_t y = vis.Top; y < vis.Bottom; ++y)
            for (int32_t x = vis.Left; x < vis.Right; ++x) CombineRow(dst.Row(y) + x, zero, 1, op, pat);
        touched = vis;
        return;
    }
    if (!srcIn.Pixels || srcIn.Width <= 0 || srcIn.Height <= 0) return;
    // Copying within one image: read from a snapshot of the source rectangle.
    TSurface src = srcIn;
    Box64 s = sr;
    std::vector<uint32_t> snapshot;
    if (srcIn.Pixels == dst.Pixels) {
        TRect part = ClipBox(sr, srcIn.Bounds());
        if (part.IsEmpty()) return;
        snapshot.resize(static_cast<size_t>(part.Width()) * static_cast<size_t>(part.Height()));
        for (int32_t y = part.Top; y < part.Bottom; ++y)
            std::memcpy(&snapshot[static_cast<size_t>(y - part.Top) * static_cast<size_t>(part.Width())],
                        srcIn.Row(y) + part.Left, static_cast<size_t>(part.Width()) * sizeof(uint32_t));
        src = {snapshot.data(), part.Width(), part.Height(), part.Width()};
        s = {sr.L - part.Left, sr.T - part.Top, sr.R - part.Left, sr.B - part.Top};
    }
    if (dw == sw && dh == sh) {
        // 1:1: the destination pixels whose source lies inside the image.
        const int64_t ox = dr.L - s.L, oy = dr.T - s.T;
        Box64 srcInDst{ox, oy, ox + src.Width, oy + src.Height};
        TRect v = ClipBox({std::max(dr.L, srcInDst.L), std::max(dr.T, srcInDst.T), std::min(dr.R, srcInDst.R),
                           std::min(dr.B, srcInDst.B)},
                          clip);
        if (v.IsEmpty()) return;
        for (int32_t y = v.Top; y < v.Bottom; ++y)
            CombineRow(dst.Row(y) + v.Left, src.Row(static_cast<int32_t>(y - oy)) + (v.Left - ox), v.Width(), op, pat);
        touched = v;
        return;
    }
    if (mode == smHalftone) {
        bool inside = s.L >= 0 && s.T >= 0 && s.R <= src.Width && s.B <= src.Height;
        if (dw >= sw && dh >= sh) StretchBilinear(dst, vis, dr, src, s, op, pat);
        else if (inside) StretchBox(dst, vis, dr, src, s, op, pat);
        else StretchBoxClipped(dst, vis, dr, src, s, op, pat);
        touched = vis;
        return;
    }
    // Nearest neighbour.
    std::vector<int64_t> xmap, ymap;
    int64_t x0, x1, y0, y1;
    ValidRange(vis.Left - dr.L, vis.Right - dr.L, s.L, sw, dw, src.Width, xmap, x0, x1);
    ValidRange(vis.Top - dr.T, vis.Bottom - dr.T, s.T, sh, dh, src.Height, ymap, y0, y1);
    if (x0 >= x1 || y0 >= y1) return;
    std::vector<uint32_t> row(static_cast<size_t>(x1 - x0));
    const int64_t xo = vis.Left - dr.L, yo = vis.Top - dr.T;
    for (int64_t j = y0; j < y1; ++j) {
        const uint32_t* srow = src.Row(static_cast<int32_t>(ymap[static_cast<size_t>(j - yo)]));
        for (int64_t i = x0; i < x1; ++i) row[static_cast<size_t>(i - x0)] = srow[xmap[static_cast<size_t>(i - xo)]];
        CombineRow(dst.Row(static_cast<int32_t>(dr.T + j)) + (dr.L + x0), row.data(), x1 - x0, op, pat);
    }
    touched = {static_cast<int32_t>(dr.L + x0), static_cast<int32_t>(dr.T + y0), static_cast<int32_t>(dr.L + x1),
               static_cast<int32_t>(dr.T + y1)};
}

} // namespace detail

// ---------------------------------------------------------------------------
namespace {
uint32_t BrushPattern(const TBrush& b)
{
    TColor c = b.GetColor();
    if (c == clNone) return 0;
    if (c == clDefault) c = clWindow;
    return ColorToRGB(c) & 0xFFFFFFu;
}
} // namespace

void TCanvas::CopyRect(const TRect& Dest, const TSurface& Source, const TRect& SourceRect)
{
    RequireDrawing();
    detail::LogDraw(*this, {detail::dcCopyRect, Dest});
    TRect t;
    detail::CopyPixels(surface_, clip_, {Dest.Left, Dest.Top, Dest.Right, Dest.Bottom}, Source,
                       {SourceRect.Left, SourceRect.Top, SourceRect.Right, SourceRect.Bottom}, copyMode_,
                       BrushPattern(brush_), stretchMode_, t);
    if (!t.IsEmpty()) Changed(t);
}

void TCanvas::CopyRect(const TRect& Dest, const TCanvas& Source, const TRect& SourceRect)
{
    CopyRect(Dest, Source.GetSurface(), SourceRect);
}

void TCanvas::Draw(int32_t X, int32_t Y, const TBitmap& Graphic)
{
    RequireDrawing();
    if (detail::drawLog) {
        auto sat = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        detail::LogDraw(*this, {detail::dcDraw,
                                {X, Y, sat(int64_t(X) + Graphic.GetWidth()), sat(int64_t(Y) + Graphic.GetHeight())}});
    }
    if (Graphic.Empty()) return;
    TRect t;
    int64_t w = Graphic.GetWidth(), h = Graphic.GetHeight();
    detail::CopyPixels(surface_, clip_, {X, Y, X + w, Y + h}, Graphic.Surface(), {0, 0, w, h}, copyMode_,
                       BrushPattern(brush_), stretchMode_, t);
    if (!t.IsEmpty()) Changed(t);
}

void TCanvas::StretchDraw(const TRect& Dest, const TBitmap& Graphic)
{
    RequireDrawing();
    detail::LogDraw(*this, {detail::dcStretchDraw, Dest});
    if (Graphic.Empty()) return;
    TRect t;
    detail::CopyPixels(surface_, clip_, {Dest.Left, Dest.Top, Dest.Right, Dest.Bottom}, Graphic.Surface(),
                       {0, 0, Graphic.GetWidth(), Graphic.GetHeight()}, copyMode_, BrushPattern(brush_),
                       stretchMode_, t);
    if (!t.IsEmpty()) Changed(t);
}

} // namespace vcl
