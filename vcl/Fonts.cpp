// TFont and the drawing of text: measuring through the cached advances of a
// font instance, blending glyph coverage onto a surface, and rotating a line
// of text by the font's escapement.
#include "vcl/Fonts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vcl/System.h"
#include "vcl/internal/FontEngine.h"

namespace vcl {

using fontengine::AcquireInstance;
using fontengine::FontInstance;
using fontengine::Glyph;

// ---------------------------------------------------------------------------
// TFont

TFont::TFont() = default;

// When the two fonts' pixels per inch differ, the height is recomputed from the source's point
// size, so the text keeps its size in points. For example, -16 at 96 (12 points) becomes -20 at
// 120. OnChange fires only if the logical font or the colour actually changes. Sources that are
// not a TFont go to TPersistent::Assign.
void TFont::Assign(const TPersistent* Source)
{
    if (const auto* f = dynamic_cast<const TFont*>(Source)) {
        if (f == this) return;
        TLogFont lf = f->log_;
        if (f->pixelsPerInch_ != pixelsPerInch_) lf.Height = HeightOfSize(f->GetSize());
        if (log_ == lf && color_ == f->color_) return;
        log_ = lf;
        color_ = f->color_;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TFont::Changed()
{
    if (OnChange) OnChange(this);
}

void TFont::SetName(const std::string& v)
{
    if (log_.FaceName == v) return;
    log_.FaceName = v;
    Changed();
}

// Negative heights are pixel heights of the characters, so the size is -Height * 72 /
// PixelsPerInch; for example, -16 at 96 gives 12 points.
int32_t TFont::GetSize() const noexcept { return -MulDiv(log_.Height, 72, pixelsPerInch_); }

// Clamps the points so that MulDiv's product stays in range. For example, at 96 pixels per inch
// INT32_MAX * 72 / 96 is about 1.61e9, so the limit is 1e9.
int32_t TFont::HeightOfSize(int32_t points) const noexcept
{
    // Keep points * PixelsPerInch / 72 inside 32 bits.
    const int32_t limit = static_cast<int32_t>(std::min<int64_t>(1'000'000'000, int64_t(INT32_MAX) * 72 / pixelsPerInch_));
    return -MulDiv(std::clamp(points, -limit, limit), pixelsPerInch_, 72);
}

void TFont::SetSize(int32_t points) { SetHeight(HeightOfSize(points)); }

// Keeps the point size across the change. For example, 12 points at 96 (-16) moved to 144 becomes
// -24. The value is clamped to 1..10000.
void TFont::SetPixelsPerInch(int32_t Value)
{
    Value = std::clamp(Value, 1, 10000);
    if (Value == pixelsPerInch_) return;
    const int32_t points = GetSize();
    pixelsPerInch_ = Value;
    SetHeight(HeightOfSize(points));
}

void TFont::SetHeight(int32_t pixels)
{
    if (log_.Height == pixels) return;
    log_.Height = pixels;
    Changed();
}

void TFont::SetColor(TColor c)
{
    if (color_ == c) return;
    color_ = c;
    Changed();
}

// Any weight of 700 or more counts as bold.
TFontStyles TFont::GetStyle() const noexcept
{
    TFontStyles s;
    if (log_.Weight >= 700) s.Include(fsBold);
    if (log_.Italic) s.Include(fsItalic);
    if (log_.Underline) s.Include(fsUnderline);
    if (log_.StrikeOut) s.Include(fsStrikeOut);
    return s;
}

// Builds the whole logical font first, so several flags change with at most one OnChange.
// Switching bold off sets the weight to 400 whatever it was before.
void TFont::SetStyle(TFontStyles s)
{
    TLogFont lf = log_;
    lf.Weight = s.Contains(fsBold) ? 700 : 400;
    lf.Italic = s.Contains(fsItalic);
    lf.Underline = s.Contains(fsUnderline);
    lf.StrikeOut = s.Contains(fsStrikeOut);
    SetLogFont(lf);
}

void TFont::SetQuality(TFontQuality q)
{
    if (log_.Quality == q) return;
    log_.Quality = q;
    Changed();
}

void TFont::SetPitch(TFontPitch p)
{
    if (log_.Pitch == p) return;
    log_.Pitch = p;
    Changed();
}

void TFont::SetCharset(uint8_t c)
{
    if (log_.CharSet == c) return;
    log_.CharSet = c;
    Changed();
}

void TFont::SetEscapement(int32_t tenths)
{
    if (log_.Escapement == tenths) return;
    log_.Escapement = tenths;
    Changed();
}

void TFont::SetOrientation(int32_t tenths)
{
    if (log_.Orientation == tenths) return;
    log_.Orientation = tenths;
    Changed();
}

void TFont::SetLogFont(const TLogFont& lf)
{
    if (log_ == lf) return;
    log_ = lf;
    Changed();
}

// ---------------------------------------------------------------------------
// Measuring

TTextMetric GetTextMetric(const TFont& font) { return AcquireInstance(font.GetLogFont()).Metric; }

namespace {

// Sums the advances of single bytes in 64 bits, one byte per character.
int64_t Advance64(const FontInstance& inst, std::string_view text) noexcept
{
    int64_t w = 0;
    for (char ch : text) w += inst.Advance[static_cast<unsigned char>(ch)];
    return w;
}

int32_t Saturate(int64_t v) noexcept
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

// Widths beyond the int32_t range come back as INT32_MAX or INT32_MIN.
int32_t TextWidth(const TFont& font, std::string_view Text)
{
    return Saturate(Advance64(AcquireInstance(font.GetLogFont()), Text));
}

int32_t TextHeight(const TFont& font) { return AcquireInstance(font.GetLogFont()).Metric.Height; }

// ---------------------------------------------------------------------------
// Drawing

namespace {

// dst = (src * a + dst * (255 - a) + 127) / 255 per channel.
inline uint32_t Blend(uint32_t dst, uint32_t src, uint32_t a) noexcept
{
    // The + 127 rounds to the nearest value: dst 0, src 255, a 128 gives (32640 + 127) / 255 =
    // 128. Channels keep the TColor byte order, and the top byte of the result is 0.
    const uint32_t ia = 255 - a;
    const uint32_t r = ((src & 0xFFu) * a + (dst & 0xFFu) * ia + 127) / 255;
    const uint32_t g = (((src >> 8) & 0xFFu) * a + ((dst >> 8) & 0xFFu) * ia + 127) / 255;
    const uint32_t b = (((src >> 16) & 0xFFu) * a + ((dst >> 16) & 0xFFu) * ia + 127) / 255;
    return r | (g << 8) | (b << 16);
}

// Zero coverage leaves the pixel alone, and full coverage writes the colour exactly without blend
// rounding.
inline void Put(uint32_t& px, uint32_t color, uint32_t a) noexcept
{
    if (a == 0) return;
    px = a >= 255 ? color : Blend(px, color, a);
}

// The rotation of the text: cosine and sine of the escapement, exact for the
// quarter turns so that they map pixels one to one.
struct Rotation {
    int32_t Tenths = 0; // 0..3599
    double Cos = 1;
    double Sin = 0;
};

// Reduces the escapement, in tenths of a degree, to 0..3599, so -900 gives 2700 and 3700 gives
// 100. Quarter turns take exact values because std::cos of a right angle is not exactly 0 in
// doubles.
Rotation MakeRotation(int32_t escapement) noexcept
{
    Rotation r;
    int32_t t = escapement % 3600;
    if (t < 0) t += 3600;
    r.Tenths = t;
    switch (t) {
    case 0: r.Cos = 1; r.Sin = 0; break;
    case 900: r.Cos = 0; r.Sin = 1; break;
    case 1800: r.Cos = -1; r.Sin = 0; break;
    case 2700: r.Cos = 0; r.Sin = -1; break;
    default: {
        // 1800 tenths of a degree equal pi radians.
        const double rad = t * (3.14159265358979323846 / 1800.0);
        r.Cos = std::cos(rad);
        r.Sin = std::sin(rad);
    }
    }
    return r;
}

// A rectangle in 64-bit coordinates, half-open.
struct Box {
    int64_t L, T, R, B;
    bool Empty() const noexcept { return R <= L || B <= T; }
};

// The result may be empty. Callers test Empty or loop over ranges that then run zero times.
Box Intersect(const Box& a, const Box& b) noexcept
{
    return {std::max(a.L, b.L), std::max(a.T, b.T), std::min(a.R, b.R), std::min(a.B, b.B)};
}

// The area must already lie inside the surface; callers intersect it with the clip, which Prepare
// limits to the surface.
void FillBox(const TSurface& dst, const Box& area, uint32_t color)
{
    if (area.Empty()) return;
    for (int64_t y = area.T; y < area.B; ++y) {
        uint32_t* row = dst.Row(static_cast<int32_t>(y));
        std::fill(row + area.L, row + area.R, color);
    }
}

// The lines of underline and strike-out in cell coordinates (x from the
// start of the text, y from the top of the cell).
void DecorationBoxes(const FontInstance& inst, const TLogFont& lf, int64_t width, std::vector<Box>& out)
{
    // The baseline lies at Ascent from the top of the cell. The underline goes below it by
    // UnderlinePos and the strike-out above it by StrikeOutPos, both across the full text advance.
    const int64_t base = inst.Metric.Ascent;
    if (width <= 0) return;
    if (lf.Underline)
        out.push_back({0, base + inst.UnderlinePos, width, base + inst.UnderlinePos + inst.UnderlineThickness});
    if (lf.StrikeOut)
        out.push_back({0, base - inst.StrikeOutPos, width, base - inst.StrikeOutPos + inst.StrikeOutThickness});
}

// How far a glyph may reach beyond its advance and its cell: glyphs further
// from the clip than this are skipped without rendering them.
int64_t Reach(const FontInstance& inst) noexcept { return 2 * static_cast<int64_t>(inst.Metric.Height) + 8; }

// The pen walks the advances from x. Each glyph is placed at pen + Left, with its top Top pixels
// above the baseline, and its coverage is blended into the clipped part. Glyphs far left of the
// clip only move the pen, and once the pen is far enough right of the clip, no later glyph is
// drawn.
void DrawUnrotated(FontInstance& inst, const TLogFont& lf, const TSurface& dst, const Box& clip, int64_t x,
                   int64_t y, std::string_view text, uint32_t color)
{
    const int64_t base = y + inst.Metric.Ascent;
    const int64_t reach = Reach(inst);
    // Leaves at once when the whole line, widened by the reach, lies above or below the clip.
    if (y + inst.Metric.Height + reach <= clip.T || y - reach >= clip.B) return;
    int64_t pen = x;
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (pen - reach > clip.R) break;
        if (pen + inst.Advance[b] + reach <= clip.L) {
            pen += inst.Advance[b]; // wholly left of the clip: not even rendered
            continue;
        }
        const Glyph& g = inst.GetGlyph(b);
        if (g.Width > 0) {
            const int64_t gx = pen + g.Left;
            const int64_t gy = base - g.Top;
            const Box area = Intersect(clip, {gx, gy, gx + g.Width, gy + g.Height});
            for (int64_t py = area.T; py < area.B; ++py) {
                uint32_t* row = dst.Row(static_cast<int32_t>(py));
                // The pointer is offset by -gx, so cov[px] reads the glyph column px - gx using
                // the destination x directly.
                const uint8_t* cov = g.Coverage.get() + (py - gy) * g.Width - gx;
                for (int64_t px = area.L; px < area.R; ++px) Put(row[px], color, cov[px]);
            }
        }
        pen += inst.Advance[b];
    }
    std::vector<Box> lines;
    // The lines span the whole text advance, including glyphs that were skipped outside the clip.
    DecorationBoxes(inst, lf, Advance64(inst, text), lines);
    for (const Box& l : lines) FillBox(dst, Intersect(clip, {x + l.L, y + l.T, x + l.R, y + l.B}), color);
}

// The cell-space point of destination pixel (X, Y) for text at (x, y):
// the inverse of ref + a*(cos, -sin) + b*(sin, cos).
struct CellPoint {
    // A runs along the baseline from the reference point, and B runs down the cell.
    double A, B;
};

// The inverse of the rotation. At 900 tenths, cos 0 and sin 1 give a = -dy and b = dx, so the text
// runs upward from (x, y).
inline CellPoint ToCell(const Rotation& r, double dx, double dy) noexcept
{
    return {dx * r.Cos - dy * r.Sin, dx * r.Sin + dy * r.Cos};
}

// The bounding box, in cell space, of the destination box seen through the
// rotation; widened by `margin` pixels.
Box CellBoundsOf(const Rotation& r, const Box& dstBox, int64_t x, int64_t y, int64_t margin)
{
    // Maps the four corner pixels (R - 1 and B - 1 being the last ones inside) and takes their
    // bounds. The floor, the ceil and the + 1 make the result half-open, and the margin adds room
    // for neighbouring samples.
    double minA = INFINITY, maxA = -INFINITY, minB = INFINITY, maxB = -INFINITY;
    const double xs[2] = {static_cast<double>(dstBox.L - x), static_cast<double>(dstBox.R - 1 - x)};
    const double ys[2] = {static_cast<double>(dstBox.T - y), static_cast<double>(dstBox.B - 1 - y)};
    for (double dx : xs)
        for (double dy : ys) {
            const CellPoint p = ToCell(r, dx, dy);
            minA = std::min(minA, p.A);
            maxA = std::max(maxA, p.A);
            minB = std::min(minB, p.B);
            maxB = std::max(maxB, p.B);
        }
    return {SatTrunc64(std::floor(minA)) - margin, SatTrunc64(std::floor(minB)) - margin,
            SatTrunc64(std::ceil(maxA)) + 1 + margin, SatTrunc64(std::ceil(maxB)) + 1 + margin};
}

// The destination bounding box of a cell-space box.
Box DestBoundsOf(const Rotation& r, const Box& cell, int64_t x, int64_t y)
{
    // Applies the forward rotation to the cell's corner pixels. The -1 and +2 pad the result for
    // rounding and for the bilinear neighbour taps.
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    const double as[2] = {static_cast<double>(cell.L), static_cast<double>(cell.R - 1)};
    const double bs[2] = {static_cast<double>(cell.T), static_cast<double>(cell.B - 1)};
    for (double a : as)
        for (double b : bs) {
            const double px = x + a * r.Cos + b * r.Sin;
            const double py = y - a * r.Sin + b * r.Cos;
            minX = std::min(minX, px);
            maxX = std::max(maxX, px);
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);
        }
    return {SatTrunc64(std::floor(minX)) - 1, SatTrunc64(std::floor(minY)) - 1, SatTrunc64(std::ceil(maxX)) + 2,
            SatTrunc64(std::ceil(maxY)) + 2};
}

// 1 << 24 is 16,777,216 mask bytes, the most that DrawRotatedPart allocates at once before
// splitting the clip.
constexpr int64_t kMaxMaskPixels = int64_t{1} << 24;

// Draws a coverage mask given in cell space [m.L, m.R) x [m.T, m.B) through
// the rotation: nearest sampling for two-level coverage, bilinear otherwise.
void MapMask(const std::vector<uint8_t>& mask, const Box& m, const Rotation& r, bool nearest, const TSurface& dst,
             const Box& clip, int64_t x, int64_t y, uint32_t color)
{
    // Only pixels that can see the mask are visited.
    const Box area = Intersect(clip, DestBoundsOf(r, m, x, y));
    const int64_t mw = m.R - m.L;
    auto at = [&](int64_t a, int64_t b) -> uint32_t {
        if (a < m.L || a >= m.R || b < m.T || b >= m.B) return 0;
        return mask[static_cast<std::size_t>((b - m.T) * mw + (a - m.L))];
    };
    // At 1800 tenths, c = -1 and s = 0 give a = -dx and b = -dy, a whole-pixel mirror in both
    // axes.
    if (r.Tenths % 900 == 0) {
        // Quarter turns move whole pixels: integer arithmetic, no sampling.
        const int64_t c = static_cast<int64_t>(r.Cos), s = static_cast<int64_t>(r.Sin);
        for (int64_t py = area.T; py < area.B; ++py) {
            uint32_t* row = dst.Row(static_cast<int32_t>(py));
            const int64_t dy = py - y;
            for (int64_t px = area.L; px < area.R; ++px) {
                const int64_t dx = px - x;
                Put(row[px], color, at(dx * c - dy * s, dx * s + dy * c));
            }
        }
        return;
    }
    for (int64_t py = area.T; py < area.B; ++py) {
        uint32_t* row = dst.Row(static_cast<int32_t>(py));
        for (int64_t px = area.L; px < area.R; ++px) {
            const CellPoint p = ToCell(r, static_cast<double>(px - x), static_cast<double>(py - y));
            // Skips pixels whose cell point is outside the mask. The bound one below m.L and m.T
            // still lets bilinear taps at a0 + 1 and b0 + 1 land inside.
            if (!(p.A > m.L - 1.0 && p.A < static_cast<double>(m.R) && p.B > m.T - 1.0 && p.B < static_cast<double>(m.B)))
                continue;
            uint32_t cov;
            if (nearest) {
                cov = at(SatTrunc64(std::floor(p.A + 0.5)), SatTrunc64(std::floor(p.B + 0.5)));
            } else {
                const double fa = std::floor(p.A);
                const double fb = std::floor(p.B);
                const int64_t a0 = SatTrunc64(fa);
                const int64_t b0 = SatTrunc64(fb);
                const double wa = p.A - fa;
                const double wb = p.B - fb;
                // Weights the four neighbours, counting taps outside the mask as 0. For example,
                // wa 0.25, wb 0, a left tap of 255 and a right tap of 0 give 191.25, which rounds
                // to 191.
                const double v = (at(a0, b0) * (1 - wa) + at(a0 + 1, b0) * wa) * (1 - wb) +
                                 (at(a0, b0 + 1) * (1 - wa) + at(a0 + 1, b0 + 1) * wa) * wb;
                cov = static_cast<uint32_t>(std::clamp(SatTrunc(v + 0.5), 0, 255));
            }
            Put(row[px], color, cov);
        }
    }
}

// A cell-space box that holds everything the text may paint: the cell
// widened by the reach of the glyphs.
Box TextExtent(const FontInstance& inst, std::string_view text)
{
    // For example, with a height of 16 the reach is 40, so the box runs from -40 to advance + 40
    // across and from -40 to 56 down.
    const int64_t reach = Reach(inst);
    return {-reach, -reach, Advance64(inst, text) + reach, inst.Metric.Height + reach};
}

// Renders the glyphs into a cell-space mask that covers only the part of the extent the clip can
// see, plus a margin of 2, and then maps that mask through the rotation. Overlapping glyphs take
// the larger coverage, not the sum, so a mask byte never passes 255.
void DrawRotatedPart(FontInstance& inst, const TLogFont& lf, const Rotation& r, const TSurface& dst, const Box& clip,
                     int64_t x, int64_t y, std::string_view text, const Box& extent, uint32_t color)
{
    const Box m = Intersect(extent, CellBoundsOf(r, clip, x, y, 2));
    if (m.Empty()) return;
    const int64_t mw = m.R - m.L;
    const int64_t mh = m.B - m.T;
    // Splits along the clip's longer side. A clip of one pixel is never split, so the recursion
    // ends, and each half works out its own smaller mask.
    if (mw * mh > kMaxMaskPixels && (clip.R - clip.L > 1 || clip.B - clip.T > 1)) {
        // Too large for one mask: draw the clip area in two halves.
        Box first = clip, second = clip;
        if (clip.R - clip.L >= clip.B - clip.T) first.R = second.L = clip.L + (clip.R - clip.L) / 2;
        else first.B = second.T = clip.T + (clip.B - clip.T) / 2;
        DrawRotatedPart(inst, lf, r, dst, first, x, y, text, extent, color);
        DrawRotatedPart(inst, lf, r, dst, second, x, y, text, extent, color);
        return;
    }
    std::vector<uint8_t> mask(static_cast<std::size_t>(mw * mh), 0);
    int64_t pen = 0;
    const int64_t reach = Reach(inst);
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (pen - reach > m.R) break;
        if (pen + inst.Advance[b] + reach <= m.L) {
            pen += inst.Advance[b];
            continue;
        }
        const Glyph& g = inst.GetGlyph(b);
        if (g.Width > 0) {
            const int64_t gx = pen + g.Left;
            const int64_t gy = inst.Metric.Ascent - g.Top;
            const Box area = Intersect(m, {gx, gy, gx + g.Width, gy + g.Height});
            for (int64_t b2 = area.T; b2 < area.B; ++b2) {
                // Offset by -m.L like cov, so index a is the cell-space column.
                uint8_t* out = mask.data() + (b2 - m.T) * mw - m.L;
                const uint8_t* cov = g.Coverage.get() + (b2 - gy) * g.Width - gx;
                for (int64_t a = area.L; a < area.R; ++a) out[a] = std::max(out[a], cov[a]);
            }
        }
        pen += inst.Advance[b];
    }
    std::vector<Box> lines;
    DecorationBoxes(inst, lf, Advance64(inst, text), lines);
    for (const Box& l : lines) {
        const Box area = Intersect(m, l);
        if (area.Empty()) continue;
        for (int64_t b2 = area.T; b2 < area.B; ++b2)
            std::fill(mask.data() + (b2 - m.T) * mw + (area.L - m.L), mask.data() + (b2 - m.T) * mw + (area.R - m.L),
                      uint8_t{255});
    }
    // Fonts flagged Binary sample with the nearest pixel, because their coverage has two levels.
    MapMask(mask, m, r, inst.Binary, dst, clip, x, y, color);
}

// Rejects a missing surface, one with no area, a stride shorter than a row and clNone. It limits
// the clip to the surface, returns false if nothing remains, and resolves the colour with its top
// byte dropped.
bool Prepare(const TSurface& dst, const TRect& clipRect, TColor color, Box& clip, uint32_t& rgb)
{
    if (!dst.Pixels || dst.Width <= 0 || dst.Height <= 0 || dst.Stride < dst.Width || color == clNone) return false;
    const TRect c = IntersectRect(clipRect, dst.Bounds());
    if (c.IsEmpty()) return false;
    clip = {c.Left, c.Top, c.Right, c.Bottom};
    rgb = ColorToRGB(color) & 0x00FFFFFFu;
    return true;
}

} // namespace

// (X, Y) is the top-left corner of the text cell, and the baseline lies Ascent below it. A
// non-zero escapement rotates the whole line about that corner.
void RenderText(const TFont& font, const TSurface& Dst, const TRect& Clip, int32_t X, int32_t Y,
                std::string_view Text, TColor Color)
{
    Box clip{};
    uint32_t color = 0;
    if (Text.empty() || !Prepare(Dst, Clip, Color, clip, color)) return;
    const TLogFont& lf = font.GetLogFont();
    FontInstance& inst = AcquireInstance(lf);
    const Rotation r = MakeRotation(lf.Escapement);
    if (r.Tenths == 0) {
        DrawUnrotated(inst, lf, Dst, clip, X, Y, Text, color);
        return;
    }
    const Box extent = TextExtent(inst, Text);
    DrawRotatedPart(inst, lf, r, Dst, clip, X, Y, Text, extent, color);
}

// Fills the rectangle Width by font height that text drawn at (X, Y) with the same font occupies,
// rotated the same way.
void FillTextCell(const TFont& font, const TSurface& Dst, const TRect& Clip, int32_t X, int32_t Y, int32_t Width,
                  TColor Color)
{
    Box clip{};
    uint32_t color = 0;
    if (Width <= 0 || !Prepare(Dst, Clip, Color, clip, color)) return;
    const TLogFont& lf = font.GetLogFont();
    const int64_t height = AcquireInstance(lf).Metric.Height;
    const Rotation r = MakeRotation(lf.Escapement);
    const Box cell{0, 0, Width, height};
    if (r.Tenths == 0) {
        FillBox(Dst, Intersect(clip, {X + cell.L, Y + cell.T, X + cell.R, Y + cell.B}), color);
        return;
    }
    // Every pixel whose nearest cell point lies inside the cell.
    const Box area = Intersect(clip, DestBoundsOf(r, cell, X, Y));
    for (int64_t py = area.T; py < area.B; ++py) {
        uint32_t* row = Dst.Row(static_cast<int32_t>(py));
        for (int64_t px = area.L; px < area.R; ++px) {
            const CellPoint p = ToCell(r, static_cast<double>(px - X), static_cast<double>(py - Y));
            // Each pixel maps to its nearest cell point, so the fill matches the nearest sampling
            // that MapMask uses for Binary fonts.
            const double a = std::floor(p.A + 0.5);
            const double b = std::floor(p.B + 0.5);
            if (a >= 0 && a < static_cast<double>(Width) && b >= 0 && b < static_cast<double>(height)) row[px] = color;
        }
    }
}

} // namespace vcl
