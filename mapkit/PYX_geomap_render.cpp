// TGeoMap: composing the view image.
//
// A paint composes the picture in layers (map, background around it,
// graticule, calibration marks, landmarks, highlight, frame) into the view
// image, which holds 15-bit colours, and copies it to the screen. What
// makes it cheap:
// - the map is stretched as a whole placed at the view's offset, so a pixel
//   of the view depends on where it lies on the stretched map, not on the
//   view; the same holds for everything else drawn, so a pan by a whole
//   number of screen pixels moves what stays in view and composes only the
//   strips that come into view (ScrollView says exactly when that is safe);
// - landmark positions are computed once per change of the landmarks or of
//   the calibration, with a grid over them to find the ones near a strip;
// - every distinct landmark symbol is drawn once with the canvas and then
//   copied (the copy is pixel for pixel the canvas's drawing).
#include "mapkit/internal/GeoMapRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "vcl/System.h"

namespace PYX_geomap {

using vcl::TBitmap;
using vcl::TCanvas;
using vcl::TColor;
using vcl::TPoint;
using vcl::TRect;

namespace {

// Symbols reaching farther than this from their centre are drawn with the
// canvas each time instead of copied.
constexpr int32_t kSpriteReach = 48;
// Distinct symbols kept; beyond that the store starts afresh.
constexpr size_t kMaxSprites = 4096;
// The band along the edges composed on every scrolled paint: the frame
// lies in it.
constexpr int32_t kFrameBand = 8;

// Graticule spacing: lines per degree for a span.
double LinesPerDegree(double Span, double GratLineDist)
{
    if (GratLineDist > 0) return 1.0 / GratLineDist;
    double f = 1, s = Span;
    while (s < 1) {
        f *= 10;
        s *= 10;
    }
    return f;
}

void CalibMark(TCanvas& C, int32_t x, int32_t y, TColor Color)
{
    auto diamond = [&](int32_t d) {
        C.MoveTo(x - d, y);
        C.LineTo(x, y - d);
        C.LineTo(x + d, y);
        C.LineTo(x, y + d);
        C.LineTo(x - d, y);
    };
    C.Pen().SetColor(Color);
    C.MoveTo(x - 8, y);
    C.LineTo(x + 8, y);
    C.MoveTo(x, y - 8);
    C.LineTo(x, y + 8);
    diamond(8);
    C.Pen().SetColor(vcl::clWhite);
    diamond(9);
    C.Pen().SetColor(Color);
    diamond(10);
}

// Whether a calibration mark at P can reach the control (marks are 10
// pixels wide each way).
bool MarkNear(TPoint P, int32_t W, int32_t H) noexcept
{
    return P.X >= -11 && P.Y >= -11 && P.X <= W + 11 && P.Y <= H + 11;
}

// Image to control for a view.
struct TViewXf {
    double m;
    int32_t PanX, PanY;
    TPoint operator()(double X, double Y) const noexcept
    {
        return {vcl::SatRound((X - PanX) * m), vcl::SatRound((Y - PanY) * m)};
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
// The quantising copy below, eight pixels at a time where the processor has
// AVX2; returns how many pixels of the row it did.
__attribute__((target("avx2"))) int32_t CopyQuantisedAvx2(uint32_t* dst, const uint32_t* src, int32_t n)
{
    const __m256i high = _mm256_set1_epi32(0xF8F8F8), low = _mm256_set1_epi32(0x070707);
    int32_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x),
                            _mm256_or_si256(_mm256_and_si256(v, high), _mm256_and_si256(_mm256_srli_epi32(v, 5), low)));
    }
    return x;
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

} // namespace

// Copies R of the view to the same place of D in 5 bits per channel, each
// repeated downwards (as vcl::Quantise15). The view is composed in full
// colour and takes its 15-bit colours on the way out, so that no pass of its
// own is spent on them.
void CopyQuantised15(const vcl::TSurface& D, const vcl::TSurface& S, const TRect& R)
{
#if defined(__x86_64__) && defined(__GNUC__)
    const bool avx2 = HaveAvx2();
#endif
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi32(0xF8F8F8), low = _mm_set1_epi32(0x070707);
#endif
    for (int32_t y = R.Top; y < R.Bottom; ++y) {
        const uint32_t* src = S.Row(y);
        uint32_t* dst = D.Row(y);
        int32_t x = R.Left;
#if defined(__x86_64__) && defined(__GNUC__)
        if (avx2) x += CopyQuantisedAvx2(dst + x, src + x, R.Right - x);
#endif
#if defined(__SSE2__)
        for (; x + 4 <= R.Right; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                             _mm_or_si128(_mm_and_si128(v, high), _mm_and_si128(_mm_srli_epi32(v, 5), low)));
        }
#endif
        for (; x < R.Right; ++x) dst[x] = (src[x] & 0xF8F8F8u) | ((src[x] >> 5) & 0x070707u);
    }
}

namespace {

// How far a landmark's symbol reaches from its centre, in pixels (a bound).
int64_t SymbolReach(const TLandMark& l) noexcept
{
    const int64_t s = std::abs(int64_t(std::clamp(l.Size, -100000, 100000)));
    const int64_t len = std::abs(int64_t(std::clamp(l.Leng, -100000, 100000)));
    switch (l.Element) {
    case lmArrowFrom:
    case lmArrowTo: return s + len + 3;
    case lmUserDef: return 0;
    default: return std::max<int64_t>(s, 5) + 3;
    }
}

// The symbol drawn by the canvas on two pictures of different backgrounds:
// the pixels it wrote are those equal in both.
TSymbolSprite MakeSprite(const TSymbolKey& k, int32_t Reach)
{
    const int32_t base = (Reach + 2) & ~1;
    const int32_t cx = base + (k.Parity & 1), cy = base + ((k.Parity >> 1) & 1);
    const int32_t n = 2 * base + 3;
    TBitmap a(n, n, vcl::pf32bit), b(n, n, vcl::pf32bit);
    for (int32_t y = 0; y < n; ++y) {
        std::fill_n(a.ScanLine(y), n, 0u);
        std::fill_n(b.ScanLine(y), n, 0xFFFFFFu);
    }
    DrawLandMarkSymbolOnCanvas(a.Canvas(), cx, cy, k.Element, k.Fg, k.Bg, k.Size, k.Dir, k.Leng, k.Transp);
    DrawLandMarkSymbolOnCanvas(b.Canvas(), cx, cy, k.Element, k.Fg, k.Bg, k.Size, k.Dir, k.Leng, k.Transp);
    TSymbolSprite s;
    for (int32_t y = 0; y < n; ++y) {
        const uint32_t* ra = a.ScanLine(y);
        const uint32_t* rb = b.ScanLine(y);
        for (int32_t x = 0; x < n;) {
            if (ra[x] != rb[x]) {
                ++x;
                continue;
            }
            const int32_t x0 = x;
            while (x < n && ra[x] == rb[x]) ++x;
            s.Runs.push_back({x0 - cx, y - cy, x - x0, static_cast<uint32_t>(s.Colors.size())});
            s.Colors.insert(s.Colors.end(), ra + x0, ra + x);
        }
    }
    if (!s.Runs.empty()) {
        s.Left = s.Top = INT32_MAX;
        s.Right = s.Bottom = INT32_MIN;
        for (const TSymbolSprite::Run& r : s.Runs) {
            s.Left = std::min(s.Left, r.Dx);
            s.Right = std::max(s.Right, r.Dx + r.Len);
            s.Top = std::min(s.Top, r.Dy);
            s.Bottom = std::max(s.Bottom, r.Dy + 1);
        }
    }
    return s;
}

void BlitSprite(const vcl::TSurface& S, const TRect& Clip, int32_t X, int32_t Y, const TSymbolSprite& Sprite)
{
    if (int64_t(X) + Sprite.Left >= Clip.Left && int64_t(X) + Sprite.Right <= Clip.Right &&
        int64_t(Y) + Sprite.Top >= Clip.Top && int64_t(Y) + Sprite.Bottom <= Clip.Bottom) {
        // Wholly inside, as nearly every symbol is: short runs copied in place.
        const uint32_t* colors = Sprite.Colors.data();
        for (const TSymbolSprite::Run& r : Sprite.Runs) {
            uint32_t* d = S.Row(Y + r.Dy) + (X + r.Dx);
            const uint32_t* c = colors + r.Start;
            for (int32_t k = 0; k < r.Len; ++k) d[k] = c[k];
        }
        return;
    }
    for (const TSymbolSprite::Run& r : Sprite.Runs) {
        const int64_t y = int64_t(Y) + r.Dy;
        if (y < Clip.Top || y >= Clip.Bottom) continue;
        const int64_t x0 = int64_t(X) + r.Dx;
        const int64_t l = std::max<int64_t>(x0, Clip.Left), e = std::min<int64_t>(x0 + r.Len, Clip.Right);
        if (l >= e) continue;
        std::memcpy(S.Row(static_cast<int32_t>(y)) + l, Sprite.Colors.data() + r.Start + (l - x0),
                    static_cast<size_t>(e - l) * sizeof(uint32_t));
    }
}

// Smoothed reductions are stretched from the level of the map closest in
// size: reduced by 2^k until the remaining factor is above 0.6 (so a level
// is enlarged by at most 1.2, and reduced by at most 1 / 0.6).
int LevelFor(double m, int32_t W, int32_t H) noexcept
{
    int k = 0;
    for (double r = m; r <= 0.6 && k < 24; r *= 2, ++k) {
        const int64_t w = (int64_t(W) + (int64_t(1) << (k + 1)) - 1) >> (k + 1);
        const int64_t h = (int64_t(H) + (int64_t(1) << (k + 1)) - 1) >> (k + 1);
        if (w < 2 || h < 2) break;
    }
    return k;
}

const TBitmap& MapLevel(const TBitmap& Source, std::vector<TBitmap>& Levels, int k)
{
    while (static_cast<int>(Levels.size()) < k) {
        const TBitmap& up = Levels.empty() ? Source : Levels.back();
        const int32_t w = up.GetWidth(), h = up.GetHeight();
        const int32_t nw = (w + 1) / 2, nh = (h + 1) / 2;
        TBitmap d(nw, nh, vcl::pf32bit);
        for (int32_t y = 0; y < nh; ++y) {
            const uint32_t* r0 = up.ScanLine(2 * y);
            const uint32_t* r1 = up.ScanLine(std::min(2 * y + 1, h - 1));
            const uint32_t ny = 2 * y + 1 < h ? 2 : 1;
            uint32_t* out = d.ScanLine(y);
            for (int32_t x = 0; x < nw; ++x) {
                const int32_t x0 = 2 * x, x1 = std::min(2 * x + 1, w - 1);
                const uint32_t n = ny * (x1 > x0 ? 2 : 1);
                const uint32_t p[4] = {r0[x0], r0[x1], r1[x0], r1[x1]};
                uint32_t px = 0;
                for (int ch = 0; ch < 3; ++ch) {
                    uint32_t sum = 0;
                    // The pixels counted once each (a repeated last row or
                    // column is left out).
                    for (int q = 0; q < 4; ++q) {
                        const bool rowOk = q < 2 || ny == 2, colOk = (q & 1) == 0 || x1 > x0;
                        if (rowOk && colOk) sum += (p[q] >> (8 * ch)) & 0xFFu;
                    }
                    px |= ((sum + n / 2) / n) << (8 * ch);
                }
                out[x] = px;
            }
        }
        Levels.push_back(std::move(d));
    }
    return k == 0 ? Source : Levels[static_cast<size_t>(k - 1)];
}

} // namespace

// ---------------------------------------------------------------------------
// What stays between paints.

void TGeoMap::UpdateLandMarkPositions()
{
    TRenderCache& rc = *render_;
    if (rc.MarksValid) return;
    const size_t n = landmarks_.size();
    rc.Pos.resize(n);
    rc.Ok.resize(n);
    rc.SpriteOf.assign(4 * n, nullptr);
    rc.Wide.clear();
    rc.Cells.clear();
    rc.Reach = 0;
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    for (size_t i = 0; i < n; ++i) {
        int32_t X = 0, Y = 0;
        rc.Ok[i] = calib_.CalcPixelCoords(landmarks_[i].Lat, landmarks_[i].Long, X, Y) ? 1 : 0;
        rc.Pos[i] = {X, Y};
        if (!rc.Ok[i]) continue;
        x0 = std::min<int64_t>(x0, X);
        y0 = std::min<int64_t>(y0, Y);
        x1 = std::max<int64_t>(x1, X);
        y1 = std::max<int64_t>(y1, Y);
    }
    if (x0 <= x1) {
        // At most 256 cells a side, at least 64 pixels each.
        rc.Cell = std::max<int64_t>(64, (std::max(x1 - x0, y1 - y0) + 1 + 255) / 256);
        rc.GridX0 = x0;
        rc.GridY0 = y0;
        rc.GridW = static_cast<int32_t>((x1 - x0) / rc.Cell + 1);
        rc.GridH = static_cast<int32_t>((y1 - y0) / rc.Cell + 1);
        rc.Cells.assign(size_t(rc.GridW) * size_t(rc.GridH), {});
        for (size_t i = 0; i < n; ++i) {
            if (!rc.Ok[i]) continue;
            const int64_t reach = SymbolReach(landmarks_[i]);
            if (reach > kSpriteReach) {
                rc.Wide.push_back(static_cast<int32_t>(i));
                continue;
            }
            rc.Reach = std::max(rc.Reach, static_cast<int32_t>(reach));
            const size_t cx = size_t((rc.Pos[i].X - rc.GridX0) / rc.Cell), cy = size_t((rc.Pos[i].Y - rc.GridY0) / rc.Cell);
            rc.Cells[cy * size_t(rc.GridW) + cx].push_back(static_cast<int32_t>(i));
        }
    } else {
        rc.GridW = rc.GridH = 0;
    }
    rc.MarksValid = true;
}

void TGeoMap::UpdateGraticuleLines()
{
    TRenderCache& rc = *render_;
    if (rc.GratValid) return;
    rc.Grat.clear();
    rc.GratExtent = 0;
    rc.GratValid = true;
    const TCalibData& d = calib_.GetCalibData();
    const TCalibModel model = calib_.GetCalibModel();
    if (model == cmParabolicIp) return;
    if (d.NumCalPoints < (model == cmBiquadraticPn ? 6 : 3) || !calib_.GetModelValid(model)) return;
    double latLo = d.Corners[0].Lat, latHi = latLo, longLo = d.Corners[0].Long, longHi = longLo;
    for (const TCoords& c : d.Corners) {
        latLo = std::min(latLo, c.Lat);
        latHi = std::max(latHi, c.Lat);
        longLo = std::min(longLo, c.Long);
        longHi = std::max(longHi, c.Long);
    }
    std::vector<TPoint> poly;
    poly.reserve(101);
    auto flush = [&] {
        if (poly.size() >= 2) {
            for (const TPoint& p : poly)
                rc.GratExtent = std::max({rc.GratExtent, std::abs(int64_t(p.X)), std::abs(int64_t(p.Y))});
            rc.Grat.push_back(poly);
        }
        poly.clear();
    };
    auto vertex = [&](double lat, double lon) {
        int32_t X = 0, Y = 0;
        if (calib_.CalcPixelCoords(lat, lon, X, Y))
            poly.push_back({X, Y});
        else
            flush();
    };
    // Parallels, then meridians; a direction without a usable span draws
    // nothing, and no direction draws more than 1000 lines.
    for (int dir = 0; dir < 2; ++dir) {
        const double lo = dir == 0 ? latLo : longLo, hi = dir == 0 ? latHi : longHi;
        const double olo = dir == 0 ? longLo : latLo, ohi = dir == 0 ? longHi : latHi;
        const double span = hi - lo;
        if (!std::isfinite(span) || !(span > 0) || !std::isfinite(ohi - olo)) continue;
        const double f = LinesPerDegree(span, gratLineDist_);
        const double first = std::trunc(lo * f) / f;
        if ((hi - first) * f > 1000) continue;
        for (int64_t k = 0;; ++k) {
            const double v = first + static_cast<double>(k) / f;
            if (!(v < hi)) break;
            if (dir == 1 && model == cmConicConformal) {
                vertex(olo, v);
                vertex(ohi, v);
            } else {
                for (int i = 0; i <= 100; ++i) {
                    const double o = olo + (ohi - olo) * i / 100.0;
                    if (dir == 0)
                        vertex(v, o);
                    else
                        vertex(o, v);
                }
            }
            flush();
        }
    }
}

// ---------------------------------------------------------------------------
// Painting.

void TGeoMap::Paint()
{
    if (suppressPaint_) return;
    ConstructInternalMapImg();
    const int32_t W = GetClientWidth(), H = GetClientHeight();
    TCanvas& C = Canvas();
    const TRect r = vcl::IntersectRect(
        C.GetClipRect(), {0, 0, std::min(W, view_.GetWidth()), std::min(H, view_.GetHeight())});
    if (!r.IsEmpty()) CopyQuantised15(C.GetSurface(), view_.Surface(), r);
}

void TGeoMap::ConstructInternalMapImg()
{
    const int32_t W = GetClientWidth(), H = GetClientHeight();
    if (view_.GetWidth() < W || view_.GetHeight() < H)
        view_.SetSize(std::max(view_.GetWidth(), W), std::max(view_.GetHeight(), H));
    lastComposed_ = 0;
    if (ScrollView(W, H)) return;
    const TRect all{0, 0, W, H};
    lastComposed_ = int64_t(W) * H;
    RenderInto(view_, W, H, m_, panX_, panY_, true, all);
    TRenderCache& rc = *render_;
    rc.ViewValid = true;
    rc.W = W;
    rc.H = H;
    rc.M = m_;
    rc.PanX = panX_;
    rc.PanY = panY_;
}

// When only the pan changed, by whole screen pixels, and everything drawn
// keeps its place on the stretched map, the picture is moved and only what
// comes into view (and the band of the frame) is composed. Rounding is what
// decides: positions are rounded halves to even, so a shift by an odd
// number of pixels keeps them only at whole magnifications, and the
// products of positions and magnification must be exact (a magnification
// with at most 20 binary places, positions well inside 32 bits).
bool TGeoMap::ScrollView(int32_t W, int32_t H)
{
    TRenderCache& rc = *render_;
    if (!rc.ViewValid || rc.W != W || rc.H != H || rc.M != m_) return false;
    // Drawing events may draw anything anywhere: every paint composes anew.
    if (OnDrawLandmark || OnDataRendered) return false;
    if (GetComponentState().Designing || mapImgName_.empty() || !GetVisible()) return false;
    if (rc.PanX == panX_ && rc.PanY == panY_) return true;
    // Thinning picks landmarks at random on every paint; the parabolic
    // graticule follows the view.
    if (GetNumLandMarks() > randSampleLimit_) return false;
    const bool lines = showGrat_ == sgLines || showGrat_ == sgPointsAndLines;
    if (lines && calib_.GetCalibModel() == cmParabolicIp) return false;
    const double scaled = m_ * 1048576.0;
    if (scaled != std::trunc(scaled) || m_ >= 16) return false;
    constexpr int64_t kFar = int64_t(1) << 28;
    for (int64_t p : {int64_t(panX_), int64_t(panY_), int64_t(rc.PanX), int64_t(rc.PanY)})
        if (p <= -kFar || p >= kFar) return false;
    const double sxd = double(int64_t(panX_) - rc.PanX) * m_, syd = double(int64_t(panY_) - rc.PanY) * m_;
    if (sxd != std::trunc(sxd) || syd != std::trunc(syd)) return false;
    const int64_t sx = static_cast<int64_t>(sxd), sy = static_cast<int64_t>(syd);
    if (m_ != std::trunc(m_) && ((sx & 1) || (sy & 1))) return false;
    if (vcl::SatRound64(m_ * panX_) != vcl::SatRound64(m_ * rc.PanX) + sx ||
        vcl::SatRound64(m_ * panY_) != vcl::SatRound64(m_ * rc.PanY) + sy)
        return false;
    UpdateLandMarkPositions();
    if (!rc.Wide.empty()) return false;
    if (lines) {
        UpdateGraticuleLines();
        if (double(rc.GratExtent + kFar) * m_ >= double(int64_t(1) << 30)) return false;
    }
    // A landmark just outside the view is not drawn, one just inside is:
    // the band along the edges must hold every pixel such a symbol reaches.
    const int32_t band = std::max(kFrameBand, rc.Reach + 2);
    const TRect inner{band, band, W - band, H - band};
    if (inner.IsEmpty()) return false;
    const TRect kept = vcl::IntersectRect(inner, {static_cast<int32_t>(inner.Left - sx),
                                                  static_cast<int32_t>(inner.Top - sy),
                                                  static_cast<int32_t>(inner.Right - sx),
                                                  static_cast<int32_t>(inner.Bottom - sy)});
    // Less than a quarter kept: composing everything is about as cheap.
    if (kept.IsEmpty() || int64_t(kept.Width()) * kept.Height() * 4 < int64_t(W) * H) return false;

    // Move what stays: the new pixel (x, y) is the old (x + sx, y + sy).
    const vcl::TSurface& S = view_.Surface();
    const size_t bytes = static_cast<size_t>(kept.Width()) * sizeof(uint32_t);
    const int32_t sx32 = static_cast<int32_t>(sx), sy32 = static_cast<int32_t>(sy);
    if (sy >= 0) {
        for (int32_t y = kept.Top; y < kept.Bottom; ++y)
            std::memmove(S.Row(y) + kept.Left, S.Row(y + sy32) + kept.Left + sx32, bytes);
    } else {
        for (int32_t y = kept.Bottom - 1; y >= kept.Top; --y)
            std::memmove(S.Row(y) + kept.Left, S.Row(y + sy32) + kept.Left + sx32, bytes);
    }
    rc.PanX = panX_;
    rc.PanY = panY_;
    const TRect parts[4] = {{0, 0, W, kept.Top},
                            {0, kept.Bottom, W, H},
                            {0, kept.Top, kept.Left, kept.Bottom},
                            {kept.Right, kept.Top, W, kept.Bottom}};
    for (const TRect& r : parts) {
        if (r.IsEmpty()) continue;
        RenderInto(view_, W, H, m_, panX_, panY_, true, r);
        lastComposed_ += int64_t(r.Width()) * r.Height();
    }
    return true;
}

void TGeoMap::DrawGraticule(TCanvas& C, int32_t W, int32_t H, double m, int32_t PanX, int32_t PanY)
{
    const TViewXf xf{m, PanX, PanY};
    const bool lines = showGrat_ == sgLines || showGrat_ == sgPointsAndLines;
    const bool points = showGrat_ == sgPoints || showGrat_ == sgPointsAndLines;
    const TCalibData& d = calib_.GetCalibData();
    const TCalibModel model = calib_.GetCalibModel();
    C.Pen().SetStyle(vcl::psSolid);
    C.Pen().SetMode(vcl::pmCopy);
    if (model != cmParabolicIp) {
        const int32_t need = model == cmBiquadraticPn ? 6 : 3;
        if (d.NumCalPoints < need) return;
        if (lines) {
            UpdateGraticuleLines();
            C.Pen().SetColor(colorGraticule_);
            // Only the segments that can meet the clip are drawn: a pixel of
            // a segment lies in its box, and a vertex left out at a break
            // lies outside the clip.
            const TRect clip = C.GetClipRect();
            std::vector<TPoint> poly;
            auto flush = [&] {
                if (poly.size() >= 2) C.Polyline(poly);
                poly.clear();
            };
            for (const std::vector<TPoint>& line : render_->Grat) {
                TPoint a = xf(line[0].X, line[0].Y);
                for (size_t i = 1; i < line.size(); ++i) {
                    const TPoint b = xf(line[i].X, line[i].Y);
                    const bool meets = std::max(a.X, b.X) >= clip.Left && std::min(a.X, b.X) < clip.Right &&
                                       std::max(a.Y, b.Y) >= clip.Top && std::min(a.Y, b.Y) < clip.Bottom;
                    if (meets) {
                        if (poly.empty()) poly.push_back(a);
                        poly.push_back(b);
                    } else {
                        flush();
                    }
                    a = b;
                }
                flush();
            }
        }
        if (points)
            for (int32_t i = 0; i < d.NumCalPoints; ++i) {
                const TPoint p = xf(d.CalPoints[static_cast<size_t>(i)].X, d.CalPoints[static_cast<size_t>(i)].Y);
                if (MarkNear(p, W, H)) CalibMark(C, p.X, p.Y, colorCalibPoints_);
            }
        return;
    }
    // Parabolic model: the fitted parabola of every calibration line.
    if (lines) {
        const numkit::TMatrix& g = calib_.GetGratMat();
        C.Pen().SetColor(colorGraticule_);
        const double x0 = PanX, x1 = W / m + PanX, y0 = PanY, y1 = H / m + PanY;
        std::vector<TPoint> poly;
        for (int32_t r = 1; r <= g.GetNrOfRows(); ++r) {
            const bool parallel = g.GetVal(1, r) != 0;
            const double k0 = g.GetVal(3, r), k1 = g.GetVal(4, r), k2 = g.GetVal(5, r);
            if (k0 == 0 && k1 == 0 && k2 == 0) continue;
            const double a = parallel ? x0 : y0, b = parallel ? x1 : y1;
            // One vertex per image pixel, at most 4000 per line.
            const double step = std::max(1.0, (b - a) / 4000.0);
            poly.clear();
            for (double t = a; t <= b + step; t += step) {
                const double u = k0 + k1 * t + k2 * t * t;
                if (!std::isfinite(u)) continue;
                poly.push_back(parallel ? xf(t, u) : xf(u, t));
            }
            if (poly.size() >= 2) C.Polyline(poly);
        }
    }
    if (points)
        for (int32_t l = 0; l < d.NumGratLines; ++l) {
            const TGratLine& gl = d.GratLines[static_cast<size_t>(l)];
            for (int32_t i = 0; i < gl.NumPoints; ++i) {
                const TPoint p = xf(gl.Points[static_cast<size_t>(i)].X, gl.Points[static_cast<size_t>(i)].Y);
                if (MarkNear(p, W, H)) CalibMark(C, p.X, p.Y, colorCalibPoints_);
            }
        }
}

void TGeoMap::DrawLandMarks(TCanvas& C, int32_t W, int32_t H, double m, int32_t PanX, int32_t PanY,
                            const TRect& Area)
{
    UpdateLandMarkPositions();
    TRenderCache& rc = *render_;
    const TViewXf xf{m, PanX, PanY};
    const vcl::TSurface& S = C.GetSurface();
    C.Pen().SetColor(0x00FF00);
    double p = 1;
    const int32_t count = GetNumLandMarks();
    if (count > randSampleLimit_) {
        std::array<TCoords, 4> corners{};
        const TPoint ctl[4] = {{0, 0}, {0, H}, {W, H}, {W, 0}};
        bool ok = true;
        for (int i = 0; i < 4; ++i) {
            const TPoint ip{vcl::SatRound(ctl[i].X / m + PanX), vcl::SatRound(ctl[i].Y / m + PanY)};
            bool v1 = false, v2 = false;
            corners[static_cast<size_t>(i)].Lat = calib_.CalcLatitude(ip.X, ip.Y, v1);
            corners[static_cast<size_t>(i)].Long = calib_.CalcLongitude(ip.X, ip.Y, v2);
            ok = ok && v1 && v2;
        }
        int64_t inside = 0;
        for (const TLandMark& l : landmarks_)
            if (classVisible_[l.Class] && (!ok || PositionInMap(l.Lat, l.Long, corners))) ++inside;
        if (inside > randSampleLimit_) p = static_cast<double>(randSampleLimit_) / static_cast<double>(inside);
    }
    const TSymbolSprite* highSprite = nullptr;
    auto draw = [&](size_t i, TColor fg, TColor bg, bool transp) {
        if (!rc.Ok[i]) return;
        const TLandMark& l = landmarks_[i];
        TPoint pt = xf(rc.Pos[i].X, rc.Pos[i].Y);
        bool handled = false;
        if (OnDrawLandmark) OnDrawLandmark(this, handled, C, pt, l);
        if (handled || !(pt.X > 0 && pt.X < W && pt.Y > 0 && pt.Y < H)) return;
        const int64_t reach = SymbolReach(l);
        if (OnDrawLandmark || reach > kSpriteReach) {
            DrawLandMarkSymbolOnCanvas(C, pt.X, pt.Y, l.Element, fg, bg, l.Size, l.Dir, l.Leng, transp);
            return;
        }
        const uint8_t parity = static_cast<uint8_t>((pt.X & 1) | ((pt.Y & 1) << 1));
        // A landmark remembers its symbols (one per parity of its position);
        // the highlight looks its own up.
        const bool own = fg == l.ColorFg && bg == l.ColorBg && transp == l.Transp;
        const TSymbolSprite*& slot = own ? rc.SpriteOf[4 * i + parity] : highSprite;
        if (!slot) {
            const TSymbolKey key{l.Element, transp, parity, fg, bg, l.Size, l.Dir, l.Leng};
            auto it = rc.Sprites.find(key);
            if (it == rc.Sprites.end()) {
                if (rc.Sprites.size() >= kMaxSprites) {
                    rc.Sprites.clear();
                    std::fill(rc.SpriteOf.begin(), rc.SpriteOf.end(), nullptr);
                }
                it = rc.Sprites.emplace(key, MakeSprite(key, static_cast<int32_t>(reach))).first;
            }
            slot = &it->second;
        }
        BlitSprite(S, Area, pt.X, pt.Y, *slot);
    };

    if (p < 1 || OnDrawLandmark || rc.GridW == 0) {
        // Every landmark in order (thinning draws at random; the drawing
        // event may move a symbol anywhere).
        for (size_t i = 0; i < landmarks_.size(); ++i) {
            const TLandMark& l = landmarks_[i];
            if (!classVisible_[l.Class]) continue;
            if (p < 1 && !numkit::BRandom(p)) continue;
            draw(i, l.ColorFg, l.ColorBg, l.Transp);
        }
    } else {
        // The landmarks whose symbols can reach the area, from the grid,
        // drawn in their order.
        const double e = rc.Reach + 2.0;
        const double ix0 = std::floor((Area.Left - e) / m + PanX) - 2, ix1 = std::ceil((Area.Right + e) / m + PanX) + 2;
        const double iy0 = std::floor((Area.Top - e) / m + PanY) - 2, iy1 = std::ceil((Area.Bottom + e) / m + PanY) + 2;
        std::vector<int32_t> picked;
        auto cellOf = [&rc](double v, int64_t origin, int32_t cells) {
            return static_cast<int32_t>(std::clamp(std::floor((v - double(origin)) / double(rc.Cell)), -1.0, double(cells)));
        };
        const int32_t cx0 = std::max(0, cellOf(ix0, rc.GridX0, rc.GridW)),
                      cx1 = std::min(rc.GridW - 1, cellOf(ix1, rc.GridX0, rc.GridW));
        const int32_t cy0 = std::max(0, cellOf(iy0, rc.GridY0, rc.GridH)),
                      cy1 = std::min(rc.GridH - 1, cellOf(iy1, rc.GridY0, rc.GridH));
        for (int32_t cy = cy0; cy <= cy1; ++cy)
            for (int32_t cx = cx0; cx <= cx1; ++cx)
                for (int32_t i : rc.Cells[size_t(cy) * size_t(rc.GridW) + size_t(cx)]) {
                    const TPoint q = rc.Pos[size_t(i)];
                    if (q.X >= ix0 && q.X <= ix1 && q.Y >= iy0 && q.Y <= iy1) picked.push_back(i);
                }
        picked.insert(picked.end(), rc.Wide.begin(), rc.Wide.end());
        auto drawPicked = [&](size_t i) {
            const TLandMark& l = landmarks_[i];
            if (classVisible_[l.Class]) draw(i, l.ColorFg, l.ColorBg, l.Transp);
        };
        if (picked.size() * 16 < landmarks_.size()) {
            std::sort(picked.begin(), picked.end());
            for (int32_t i : picked) drawPicked(size_t(i));
        } else {
            // Many: marked and drawn in one pass over the list.
            rc.Picked.assign(landmarks_.size(), 0);
            for (int32_t i : picked) rc.Picked[size_t(i)] = 1;
            for (size_t i = 0; i < landmarks_.size(); ++i)
                if (rc.Picked[i]) drawPicked(i);
        }
    }
    if (OnDataRendered) OnDataRendered(this, C);
    if (highLM_ >= 1 && highLM_ <= count) {
        const TLandMark& l = landmarks_[static_cast<size_t>(highLM_ - 1)];
        if (classVisible_[l.Class]) draw(size_t(highLM_ - 1), highFg_, highBg_, highTransp_);
    }
}

void TGeoMap::RenderInto(TBitmap& Target, int32_t W, int32_t H, double m, int32_t PanX, int32_t PanY, bool Frame)
{
    RenderInto(Target, W, H, m, PanX, PanY, Frame, {0, 0, W, H});
}

void TGeoMap::RenderInto(TBitmap& Target, int32_t W, int32_t H, double m, int32_t PanX, int32_t PanY, bool Frame,
                         const TRect& Area)
{
    const TRect area = vcl::IntersectRect(Area, {0, 0, W, H});
    if (area.IsEmpty()) return;
    TCanvas& C = Target.Canvas();
    C.ResetClipRect();
    C.SetClipRect(area);
    C.Pen().SetStyle(vcl::psSolid);
    C.Pen().SetMode(vcl::pmCopy);
    C.Pen().SetWidth(1);
    C.SetCopyMode(vcl::cmSrcCopy);
    const bool onView = &Target == &view_;
    const bool whole = area == TRect{0, 0, W, H};
    if (GetComponentState().Designing || mapImgName_.empty()) {
        C.Brush().SetStyle(vcl::bsSolid);
        C.Brush().SetColor(colorBackGnd_);
        C.FillRect({0, 0, W, H});
        C.Brush().SetStyle(vcl::bsClear);
        C.Font().SetColor(colorFrame_);
        C.TextOut(10, 10, emptyMsg_);
    } else if (!onView || GetVisible()) {
        // The map stretched as a whole to (cw, ch) and placed at (-ox, -oy).
        const int64_t cw = std::max<int64_t>(1, vcl::SatRound64(mapW_ * m));
        const int64_t ch = std::max<int64_t>(1, vcl::SatRound64(mapH_ * m));
        const int64_t ox = vcl::SatRound64(m * PanX), oy = vcl::SatRound64(m * PanY);
        const int64_t l = std::max<int64_t>(-ox, 0), t = std::max<int64_t>(-oy, 0);
        const int64_t r = std::min<int64_t>(cw - ox, W), b = std::min<int64_t>(ch - oy, H);
        TRect covered{};
        if (r > l && b > t) {
            covered = {int32_t(l), int32_t(t), int32_t(r), int32_t(b)};
            const TBitmap& level =
                antiAlias_ ? MapLevel(source_, render_->Levels, LevelFor(m, mapW_, mapH_)) : source_;
            const bool cacheable = onView && m < cacheMagLimit_;
            if (cacheable && (!whole || render_->LastFullMag == m) && cw * ch <= TBitmap::kMaxPixels &&
                (cachedMag_ != m || cachedAntiAlias_ != antiAlias_)) {
                // The second whole paint at this magnification, or a pan: from
                // now on the view copies from the stretched map.
                cache_.SetSize(0, 0);
                cache_.SetSize(int32_t(cw), int32_t(ch));
                TCanvas& cc = cache_.Canvas();
                cc.SetCopyMode(vcl::cmSrcCopy);
                cc.SetStretchMode(antiAlias_ ? vcl::smHalftone : vcl::smColorOnColor);
                cc.StretchDraw({0, 0, int32_t(cw), int32_t(ch)}, level);
                cachedMag_ = m;
                cachedAntiAlias_ = antiAlias_;
            }
            if (cacheable && cachedMag_ == m && cachedAntiAlias_ == antiAlias_ && cache_.GetWidth() == cw &&
                cache_.GetHeight() == ch) {
                C.CopyRect(covered, cache_.Surface(),
                           {int32_t(l + ox), int32_t(t + oy), int32_t(r + ox), int32_t(b + oy)});
            } else if (ox >= INT32_MIN / 2 && oy >= INT32_MIN / 2 && cw - ox <= INT32_MAX / 2 &&
                       ch - oy <= INT32_MAX / 2) {
                C.SetStretchMode(antiAlias_ ? vcl::smHalftone : vcl::smColorOnColor);
                C.CopyRect({int32_t(-ox), int32_t(-oy), int32_t(cw - ox), int32_t(ch - oy)}, level.Surface(),
                           {0, 0, level.GetWidth(), level.GetHeight()});
            } else {
                // Beyond 32 bits: the part of the image inside the view,
                // stretched to where it shows.
                C.SetStretchMode(antiAlias_ ? vcl::smHalftone : vcl::smColorOnColor);
                const double sx0 = std::max(0.0, double(PanX)), sy0 = std::max(0.0, double(PanY));
                const double sx1 = std::min(double(mapW_), W / m + PanX), sy1 = std::min(double(mapH_), H / m + PanY);
                covered = {};
                if (sx1 > sx0 && sy1 > sy0) {
                    const int32_t ix0 = vcl::SatTrunc(sx0), iy0 = vcl::SatTrunc(sy0);
                    const int32_t ix1 = std::min(mapW_, vcl::SatTrunc(std::ceil(sx1))),
                                  iy1 = std::min(mapH_, vcl::SatTrunc(std::ceil(sy1)));
                    covered = {vcl::SatRound((double(ix0) - PanX) * m), vcl::SatRound((double(iy0) - PanY) * m),
                               vcl::SatRound((double(ix1) - PanX) * m), vcl::SatRound((double(iy1) - PanY) * m)};
                    C.CopyRect(covered, source_.Surface(), {ix0, iy0, ix1, iy1});
                }
            }
        }
        if (onView && whole) render_->LastFullMag = m;
        // Background around the map only.
        C.Brush().SetStyle(vcl::bsSolid);
        C.Brush().SetColor(colorBackGnd_);
        covered = vcl::IntersectRect(covered, {0, 0, W, H});
        if (covered.Right <= covered.Left || covered.Bottom <= covered.Top) {
            C.FillRect({0, 0, W, H});
        } else {
            C.FillRect({0, 0, W, covered.Top});
            C.FillRect({0, covered.Bottom, W, H});
            C.FillRect({0, covered.Top, covered.Left, covered.Bottom});
            C.FillRect({covered.Right, covered.Top, W, covered.Bottom});
        }
        if (showGrat_ != sgNone) DrawGraticule(C, W, H, m, PanX, PanY);
        C.Pen().SetStyle(vcl::psSolid);
        DrawLandMarks(C, W, H, m, PanX, PanY, area);
    }
    if (Frame)
        PYX_pyxbase::DrawFrame(C, frameStyle_, 0, 0, W - 1, H - 1, 0xFFFFFF, 0xC0C0C0, 0x808080, 0, 0);
    C.ResetClipRect();
}

} // namespace PYX_geomap
