// Seven-segment display: colouring, composition, the cache strip and
// painting.
#include "widgetkit/PYX_sevenseg.h"

#include <algorithm>
#include <cstring>

#include "vcl/Cp1252.h"
#include "vcl/Graphics.h"
#include "widgetkit/widgetkit_package.h"

namespace PYX_sevenseg {

namespace {

// Draws a seven-segment display control from six segment bitmaps loaded from resources. Colour
// fills each shape with the text colour, and Compose lays the lit shapes for one cell onto a
// fixed-size white master, then turns the remaining white into the background colour. BuildCache
// scales each of the kCells masters into one strip, with cell i at x = i * cell width. Paint reads
// the caption, copies a strip cell per digit position into a persistent picture, adds decimal
// points and a frame, and draws the picture. Setters that change colour or geometry invalidate the
// strip with Changed(true), while a caption change only repaints.
enum : int { kVert, kHorz, kDot, kPlus, kColon, kDeg };

// The order follows the enum above, so each enum value indexes shapes_ and coloured_ directly.
const char* const kResourceNames[6] = {"SEVENSEG_SEGVERT", "SEVENSEG_SEGHORZ", "SEVENSEG_SEGDOT",
                                       "SEVENSEG_SEGPLUS", "SEVENSEG_SEGCOLON", "SEVENSEG_SEGDEG"};

// Segments 1..7: image and position in the master.
struct TPlace {
    int Image;
    int X, Y;
};
// Entry s is segment s+1, matching bit s of the kLit masks.
constexpr TPlace kSegments[7] = {{kHorz, 94, 0},   {kVert, 37, 23},  {kVert, 244, 23}, {kHorz, 57, 197},
                                 {kVert, 0, 220},  {kVert, 207, 220}, {kHorz, 20, 394}};
constexpr TPlace kPointPlace{kDot, 269, 394};
constexpr TPlace kPlusPlace{kPlus, 57, 120};
constexpr TPlace kColonPlace{kColon, 122, 121};
constexpr TPlace kDegPlace{kDeg, 150, 0};

// Segment n sets bit n-1; for example Seg({3, 6}) gives 0b00100100 = 0x24.
constexpr uint8_t Seg(std::initializer_list<int> s)
{
    uint8_t m = 0;
    for (int i : s) m = static_cast<uint8_t>(m | (1u << (i - 1)));
    return m;
}

// Lit segments of the cells 0..20 (cells 11..13 and 20 use their own image).
constexpr uint8_t kLit[TSevenSeg::kCells] = {
    Seg({1, 2, 3, 5, 6, 7}), Seg({3, 6}),          Seg({1, 3, 4, 5, 7}),    Seg({1, 3, 4, 6, 7}),
    Seg({2, 3, 4, 6}),       Seg({1, 2, 4, 6, 7}), Seg({1, 2, 4, 5, 6, 7}), Seg({1, 3, 6}),
    Seg({1, 2, 3, 4, 5, 6, 7}), Seg({1, 2, 3, 4, 6, 7}), Seg({4}), 0, 0, 0,
    Seg({1, 2, 3, 4, 5, 6}), Seg({2, 4, 5, 6, 7}), Seg({1, 2, 5, 7}), Seg({3, 4, 5, 6, 7}),
    Seg({1, 2, 4, 5, 7}),    Seg({1, 2, 4, 5}),    0};

// Finds a character's cell from its position in kCellChars after ASCII uppercasing, and maps ','
// to the last cell; returns -1 when there is no match.
int CellOf(char c)
{
    const auto u = static_cast<char>(vcl::AsciiUpper(static_cast<unsigned char>(c)));
    if (u == ',') return TSevenSeg::kCells - 1;
    const char* p = std::strchr(TSevenSeg::kCellChars, u);
    // The u != 0 test is needed because strchr also matches the terminating null, which would
    // return a bogus cell.
    return u != 0 && p ? static_cast<int>(p - TSevenSeg::kCellChars) : -1;
}

// Drops the top byte so that results can be compared with plain 24-bit values such as 0xFFFFFF.
vcl::TColor Resolve(vcl::TColor c) { return vcl::ColorToRGB(c) & 0x00FFFFFF; }

} // namespace

TSevenSeg::TSevenSeg(vcl::TComponent* AOwner) : vcl::TGraphicControl(AOwner)
{
    for (int i = 0; i < 6; ++i) {
        shapes_[i] = std::make_unique<vcl::TBitmap>();
        shapes_[i]->LoadFromResourceName(widgetkit::Resources(), kResourceNames[i]);
        // Compose reads scan lines as 32-bit words, so the shapes are converted to 32 bits per
        // pixel here.
        shapes_[i]->SetPixelFormat(vcl::pf32bit);
        coloured_[i] = std::make_unique<vcl::TBitmap>();
    }
    master_.SetSize(kMasterWidth, kMasterHeight);
    // The picture covers the whole control: the parent need not paint under it.
    SetOpaque(true);
    SetBounds(GetLeft(), GetTop(), 216, 76);
}

TSevenSeg::~TSevenSeg() = default;

// ---------------------------------------------------------------------------
// Properties

void TSevenSeg::Changed(bool Rebuild)
{
    // Only changes that alter the strip pass Rebuild; a caption change just makes Paint pick
    // different cells.
    if (Rebuild) cacheValid_ = false;
    if (GetTransparent()) Invalidate();
    else if (GetParent()) Repaint();
}

void TSevenSeg::SetCaption(const std::string& v)
{
    if (v == caption_) return;
    caption_ = v;
    Changed(false);
}

void TSevenSeg::SetNumDigits(int32_t v)
{
    // Out-of-range values are ignored, which keeps the divisor in CellWidth at 1 or more.
    if (v < 1 || v > 32 || v == numDigits_) return;
    numDigits_ = v;
    Changed(true);
}

void TSevenSeg::SetColorText(vcl::TColor v)
{
    if (v == colText_) return;
    colText_ = v;
    Changed(true);
}

void TSevenSeg::SetColorBackGnd(vcl::TColor v)
{
    if (v == colBack_) return;
    colBack_ = v;
    Changed(true);
}

void TSevenSeg::SetMargin(int32_t v)
{
    // The margin is kept below half the height so that at least one row remains for the digits;
    // EffectiveMargin clamps again after a resize.
    v = std::clamp(v, 0, std::max(0, GetHeight() / 2 - 1));
    if (v == margin_) return;
    margin_ = v;
    Changed(true);
}

void TSevenSeg::SetInterDigDist(int32_t v)
{
    v = std::clamp(v, 0, 255);
    if (v == gap_) return;
    gap_ = v;
    Changed(true);
}

void TSevenSeg::SetFrameStyle(TFrameStyle v)
{
    if (v == frame_) return;
    frame_ = v;
    // Frame and scheme do not affect the strip; Paint sees the change through frameKey.
    Invalidate();
}

void TSevenSeg::SetColorScheme(TColorScheme v)
{
    if (v == scheme_) return;
    scheme_ = v;
    Invalidate();
}

void TSevenSeg::Resize()
{
    // Only a real size change drops the strip, because the cell size depends on width and height.
    if (GetWidth() != lastW_ || GetHeight() != lastH_) {
        lastW_ = GetWidth();
        lastH_ = GetHeight();
        cacheValid_ = false;
        Invalidate();
    }
    vcl::TGraphicControl::Resize();
}

// ---------------------------------------------------------------------------
// Geometry

int32_t TSevenSeg::EffectiveMargin() const noexcept
{
    // For example, height 76 with margin_ 50 gives 37.
    return std::clamp(margin_, 0, std::max(0, GetHeight() / 2 - 1));
}

int32_t TSevenSeg::CellWidth() const noexcept
{
    // For example, width 216, margin 2, 4 digits and gap 3 give 212 / 4 - 3 = 50.
    return (GetWidth() - 2 * EffectiveMargin()) / numDigits_ - gap_;
}

int32_t TSevenSeg::CellHeight() const noexcept { return GetHeight() - 2 * EffectiveMargin(); }

// j counts from 1; with the numbers above, CellLeft(2) = 53 + 2 = 55.
int32_t TSevenSeg::CellLeft(int32_t j) const noexcept { return (j - 1) * (CellWidth() + gap_) + EffectiveMargin(); }

// ---------------------------------------------------------------------------
// Cache

// The segment images with their shapes in the text colour (white text is
// made 0xFEFEFE so that it stays apart from the white surroundings).
void TSevenSeg::Colour()
{
    vcl::TColor text = Resolve(colText_);
    // Compose turns every pure-white pixel into background, so white text would disappear without
    // this.
    if (text == 0xFFFFFF) text = 0xFEFEFE;
    for (int i = 0; i < 6; ++i) {
        vcl::TBitmap& b = *coloured_[i];
        b = *shapes_[i];
        vcl::TCanvas& c = b.Canvas();
        c.Brush().SetStyle(vcl::bsSolid);
        c.Brush().SetColor(text);
        const int32_t w = b.GetWidth(), h = b.GetHeight();
        // Fills the connected area of the seed pixel's colour, so each seed must lie inside the
        // shape. The colon needs one seed per dot.
        auto fill = [&](int32_t x, int32_t y) { c.FloodFill(x, y, c.GetPixel(x, y), vcl::fsSurface); };
        if (i == kColon) {
            fill(18, h - 18);
            fill(w - 18, 18);
        } else if (i == kDeg) {
            fill(25, h / 2);
        } else {
            fill(w / 2, h / 2);
        }
    }
}

void TSevenSeg::Compose(vcl::TBitmap& M, int Index, bool WithPoint) const
{
    M.SetSize(kMasterWidth, kMasterHeight);
    vcl::TCanvas& c = M.Canvas();
    // The white base is needed because the later cmSrcAnd draws keep only the darker of image and
    // master, so white parts of a segment image leave the master unchanged.
    c.SetCopyMode(vcl::cmSrcCopy);
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(vcl::clWhite);
    c.FillRect({0, 0, kMasterWidth, kMasterHeight});
    c.SetCopyMode(vcl::cmSrcAnd);
    auto put = [&](const TPlace& p) { c.Draw(p.X, p.Y, *coloured_[p.Image]); };
    // An index outside the cells leaves the master blank, apart from an optional point.
    if (Index >= 0 && Index < kCells) {
        for (int s = 0; s < 7; ++s)
            if (kLit[Index] & (1u << s)) put(kSegments[s]);
        // Cells whose character is plus, colon, degree sign or point also get their own image at
        // its fixed place.
        const char ch = kCellChars[Index];
        if (ch == '+') put(kPlusPlace);
        else if (ch == ':') put(kColonPlace);
        else if (ch == '\xB0') put(kDegPlace);
        else if (ch == '.') put(kPointPlace);
    }
    if (WithPoint) put(kPointPlace);
    c.SetCopyMode(vcl::cmSrcCopy);
    // Everything not lit takes the background, enclosed areas included.
    const uint32_t back = Resolve(colBack_);
    // Only the low 24 bits are tested, so the alpha byte cannot hide a white pixel.
    for (int32_t y = 0; y < kMasterHeight; ++y) {
        uint32_t* row = M.ScanLine(y);
        for (int32_t x = 0; x < kMasterWidth; ++x)
            if ((row[x] & 0x00FFFFFF) == 0xFFFFFF) row[x] = back;
    }
}

void TSevenSeg::BuildCache()
{
    const int32_t cw = CellWidth(), ch = CellHeight();
    // The cache is marked valid even when the cells are too small; the strip then stays empty
    // until some later change, and Paint fills only the background.
    cacheValid_ = true;
    builtText_ = colText_;
    builtBack_ = colBack_;
    if (cw < 1 || ch < 1) {
        strip_.SetSize(0, 0);
        return;
    }
    // Paint puts this counter into its key, so a rebuilt strip always forces a new picture.
    ++cacheBuilds_;
    Colour();
    strip_.SetSize(kCells * cw, ch);
    vcl::TCanvas& s = strip_.Canvas();
    s.SetCopyMode(vcl::cmSrcCopy);
    s.Brush().SetStyle(vcl::bsSolid);
    s.Brush().SetColor(Resolve(colBack_));
    s.FillRect({0, 0, kCells * cw, ch});
    s.SetStretchMode(vcl::smHalftone);
    for (int i = 0; i < kCells; ++i) {
        // One master is reused for every cell and is drawn scaled down into the cell's slot.
        Compose(master_, i, false);
        s.StretchDraw({i * cw, 0, (i + 1) * cw, ch}, master_);
    }
}

const vcl::TBitmap& TSevenSeg::Strip()
{
    if (!cacheValid_) BuildCache();
    return strip_;
}

// Builds a separate bitmap at master size without touching the strip; Colour runs first so that it
// reflects the current text colour.
vcl::TBitmap TSevenSeg::Master(int Index, bool WithPoint)
{
    Colour();
    vcl::TBitmap m;
    Compose(m, Index, WithPoint);
    return m;
}

// ---------------------------------------------------------------------------
// Painting

void TSevenSeg::Paint()
{
    const int32_t W = GetWidth(), H = GetHeight();
    if (!GetParent() || W <= 0 || H <= 0) return;
    if (!GetVisible() && !GetComponentState().Designing) return;
    // The colour check also catches colours that differ from those of the last build.
    if (!cacheValid_ || builtText_ != colText_ || builtBack_ != colBack_) BuildCache();

    // The picture is kept between paints. Its frame is drawn again only when
    // the size or the frame's look changed, or when the digits reach into
    // its two-pixel ring (a margin below 2); otherwise the frame is clipped
    // out and the rest is drawn over.
    const bool bwg = scheme_ == PYX_pyxbase::csBWG;
    const vcl::TColor hl = Resolve(bwg ? vcl::clWhite : vcl::clBtnHighlight);
    const vcl::TColor sh = Resolve(bwg ? vcl::clGray : vcl::clBtnShadow);
    // The key combines the frame style with both resolved frame colours, so a change to the scheme
    // or to the system colours redraws the frame.
    const uint64_t frameKey = (uint64_t(frame_) << 56) ^ (uint64_t(hl) << 28) ^ sh;
    const bool keepFrame = picture_.GetWidth() == W && picture_.GetHeight() == H && frameKey == frameKey_ &&
                           EffectiveMargin() >= 2 && W > 4 && H > 4;
    // A picture composed from the same state is shown as it is.
    const std::string composedKey = caption_ + '\0' + std::to_string(numDigits_) + ' ' + std::to_string(colText_) +
                                    ' ' + std::to_string(colBack_) + ' ' + std::to_string(margin_) + ' ' +
                                    std::to_string(gap_) + ' ' + std::to_string(frameKey) + ' ' +
                                    std::to_string(W) + ' ' + std::to_string(H) + ' ' + std::to_string(cacheBuilds_);
    // When nothing changed, the stored picture is copied out without any recomposition.
    if (keepFrame && composedKey == composedKey_) {
        vcl::TCanvas& out = Canvas();
        out.SetCopyMode(vcl::cmSrcCopy);
        out.Draw(0, 0, picture_);
        return;
    }
    composedKey_ = composedKey;
    if (picture_.GetWidth() != W || picture_.GetHeight() != H) picture_.SetSize(W, H);
    vcl::TCanvas& c = picture_.Canvas();
    // Clipping to the inside of the two-pixel ring keeps the existing frame pixels.
    if (keepFrame) c.SetClipRect({2, 2, W - 2, H - 2});
    else c.ResetClipRect();
    c.SetCopyMode(vcl::cmSrcCopy);
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(Resolve(colBack_));
    const int32_t cw = CellWidth(), chh = CellHeight(), m = EffectiveMargin();
    if (cw < 1 || chh < 1 || strip_.Empty()) {
        c.FillRect({0, 0, W, H});
    } else {
        // The background where no cell is copied: the margins, the gaps and
        // the blank positions.
        c.FillRect({0, 0, W, m});
        c.FillRect({0, m + chh, W, H});
        c.FillRect({0, m, m, m + chh});
        const vcl::TCanvas& src = strip_.Canvas();
        std::size_t i = 0;
        int32_t right = m;
        // Each position uses one caption character plus a directly following '.' or ','; a lone
        // point takes a blank position. For example, "1.5" on 3 digits gives '1' with a point,
        // then '5', then a blank.
        for (int32_t j = 1; j <= numDigits_; ++j) {
            const int32_t x = CellLeft(j);
            int cell = -1;
            bool point = false;
            if (i < caption_.size()) {
                const char ch = caption_[i++];
                if (ch == '.' || ch == ',') {
                    point = true;
                } else {
                    cell = CellOf(ch);
                    if (i < caption_.size() && (caption_[i] == '.' || caption_[i] == ',')) {
                        point = true;
                        ++i;
                    }
                }
            }
            // Unknown characters and positions past the end of the caption are filled with
            // background.
            if (cell >= 0) c.CopyRect({x, m, x + cw, m + chh}, src, {cell * cw, 0, (cell + 1) * cw, chh});
            else c.FillRect({x, m, x + cw, m + chh});
            if (point) {
                // The point is the lower-right corner of the last strip cell, from 5/6 of the
                // cell's width and height; with cw 50 and chh 72, that is offsets 41 and 60.
                const int32_t px = 5 * cw / 6, py = 5 * chh / 6;
                const int32_t sx = (kCells - 1) * cw + px;
                c.CopyRect({x + px, m + py, x + cw, m + chh}, src, {sx, py, kCells * cw, chh});
            }
            // The gap after each cell is filled, and right tracks its end so that the rest of the
            // row can be cleared.
            c.FillRect({x + cw, m, x + cw + gap_, m + chh});
            right = x + cw + gap_;
        }
        c.FillRect({right, m, W, m + chh});
    }
    if (!keepFrame) {
        PYX_pyxbase::DrawFrame(c, frame_, 0, 0, W - 1, H - 1, hl, vcl::clSilver, sh, vcl::clBlack, vcl::clBlack);
        // The key is stored only when the frame is actually drawn, so keepFrame stays true only
        // for a frame that matches it.
        frameKey_ = frameKey;
    }
    // Resetting the clip keeps it from affecting the next composition.
    c.ResetClipRect();
    vcl::TCanvas& out = Canvas();
    out.SetCopyMode(vcl::cmSrcCopy);
    out.Draw(0, 0, picture_);
}

} // namespace PYX_sevenseg
