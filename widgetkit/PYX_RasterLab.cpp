// Raster label: glyph matrices, dot painting, the frame and scrolling.
#include "widgetkit/PYX_RasterLab.h"

#include <algorithm>
#include <limits>

#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Timers.h"

namespace PYX_RasterLab {

namespace {

// Timer id passed to SetTimer and KillTimer; the message handler ignores WM_TIMER messages with
// any other WParam, so only this timer runs scroll steps.
constexpr uintptr_t kScrollTimer = 1;
// Upper bound for the absolute scroll increment that SetScrollIncrement stores.
constexpr int32_t kMaxIncrement = 65535;

// Saturates a 64-bit result to the int32 range instead of letting it wrap. For example,
// 3'000'000'000 gives 2147483647. Pixel arithmetic in this file is done in int64 and passed
// through here.
int32_t Clamp32(int64_t v) noexcept
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Case-insensitive match against "default". Only ASCII capitals are folded, so "Default" and
// "DEFAULT" match. A name of any other length fails at once.
bool IsDefaultName(const std::string& name)
{
    if (name.size() != 7) return false;
    static constexpr char kDefault[] = "default";
    for (size_t i = 0; i < 7; ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kDefault[i]) return false;
    }
    return true;
}

// True when all 32 rows of the glyph are zero. Code indexes Bits directly, so it must lie in
// 0..255.
bool GlyphEmpty(const TRDCharMatrix& M, int code) noexcept
{
    for (uint32_t row : M.Bits[static_cast<size_t>(code)])
        if (row) return false;
    return true;
}

} // namespace

// Styles drawn as two nested rings (embossed, engraved) take two pixels. Every other style except
// fsNone takes one. AdjustAutoHeight and AdjustAutoCenter add this value.
int32_t FrameInset(TFrameStyle Style) noexcept
{
    switch (Style) {
    case PYX_pyxbase::fsNone: return 0;
    case PYX_pyxbase::fsEmbossed:
    case PYX_pyxbase::fsEngraved: return 2;
    default: return 1;
    }
}

// Copies each table entry: bytes 0 and 1 are the first and last column, bytes 2..13 are rows
// 0..11. Rows 12..31 stay zero from the value-initialised arrays. The matrix is returned without
// SanitizeCharMatrix.
TRDCharMatrix BuiltinCharMatrix()
{
    TRDCharMatrix m;
    m.CharWidth = 7;
    m.CharHeight = 12;
    for (int code = 32; code < 256; ++code) {
        const uint8_t* g = kBuiltinGlyphs[code - 32];
        m.FirstColumn[static_cast<size_t>(code)] = g[0];
        m.LastColumn[static_cast<size_t>(code)] = g[1];
        for (int r = 0; r < 12; ++r) m.Bits[static_cast<size_t>(code)][static_cast<size_t>(r)] = g[2 + r];
    }
    // The control codes show as blanks.
    for (int code = 0; code < 32; ++code) {
        // Codes 0..31 keep all-zero rows and borrow only the blank's column range, so they advance
        // like a space.
        m.FirstColumn[static_cast<size_t>(code)] = m.FirstColumn[32];
        m.LastColumn[static_cast<size_t>(code)] = m.LastColumn[32];
    }
    return m;
}

TRDCharMatrix CreateBitFont(const vcl::TFont* Font)
{
    // A null font or a font named "default" skips rasterising entirely.
    if (!Font || IsDefaultName(Font->GetName())) return BuiltinCharMatrix();
    TRDCharMatrix m;
    // Only the top-left 32 x 32 pixels are scanned, because a row of Bits holds 32 columns.
    vcl::TBitmap bmp(65, 65);
    vcl::TCanvas& c = bmp.Canvas();
    // Black and unsmoothed whatever the font says: the dots are where the
    // font's pixels are, not where its colour or its grey edges happen to be.
    c.Font().Assign(Font);
    c.Font().SetColor(vcl::clBlack);
    c.Font().SetQuality(vcl::fqNonAntialiased);
    for (int code = 32; code < 256; ++code) {
        // The bitmap is cleared before every code because TextOut only darkens the glyph's pixels.
        // Without the clear, the previous glyph would leak into this one.
        c.Pen().SetColor(vcl::clWhite);
        c.Brush().SetColor(vcl::clWhite);
        c.Brush().SetStyle(vcl::bsSolid);
        c.FillRect({0, 0, 65, 65});
        c.Pen().SetColor(vcl::clBlack);
        c.TextOut(0, 0, std::string(1, static_cast<char>(code)));
        // Starting at 31 and 0 means a code with no dark pixel ends with first > last.
        // SanitizeCharMatrix later gives such a code the blank's columns.
        int first = 31, last = 0;
        auto& rows = m.Bits[static_cast<size_t>(code)];
        for (int y = 0; y < 32; ++y) {
            const uint32_t* line = bmp.ScanLine(y);
            uint32_t word = 0;
            for (int x = 0; x < 32; ++x)
                if ((line[x] & 0xFFFFFFu) != 0xFFFFFFu) {
                    word |= uint32_t{1} << x;
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            rows[static_cast<size_t>(y)] = word;
            // CharHeight grows to the lowest dotted row plus one. For example, dots in row 13 of
            // any glyph make it at least 14.
            if (word) m.CharHeight = std::max(m.CharHeight, y + 1);
        }
        m.FirstColumn[static_cast<size_t>(code)] = static_cast<uint8_t>(first);
        m.LastColumn[static_cast<size_t>(code)] = static_cast<uint8_t>(last);
        // This only applies when a dot was found. Example: dots in columns 2..6 give a width of 5,
        // and CharWidth becomes the widest such span.
        if (last >= first) m.CharWidth = std::max(m.CharWidth, last - first + 1);
    }
    // The blank is forced to columns 0..CharWidth/2 with no dots, whatever the font drew. For
    // example, CharWidth 9 gives columns 0..4.
    m.FirstColumn[32] = 0;
    m.LastColumn[32] = static_cast<uint8_t>(m.CharWidth / 2);
    m.Bits[32] = {};
    SanitizeCharMatrix(m);
    return m;
}

void SanitizeCharMatrix(TRDCharMatrix& M)
{
    // The sizes are clamped first because the blank's fallback width below is derived from
    // CharWidth.
    M.CharWidth = std::clamp(M.CharWidth, 0, 32);
    M.CharHeight = std::clamp(M.CharHeight, 0, 32);
    for (size_t i = 0; i < 256; ++i) {
        M.FirstColumn[i] = std::min<uint8_t>(M.FirstColumn[i], 31);
        M.LastColumn[i] = std::min<uint8_t>(M.LastColumn[i], 31);
    }
    // The blank's columns; a blank without a sensible range gets half a cell.
    uint8_t bf = M.FirstColumn[32], bl = M.LastColumn[32];
    // The blank is repaired before the loop because the loop copies its columns into other codes.
    if (bl < bf) {
        bf = 0;
        bl = static_cast<uint8_t>(std::min(M.CharWidth / 2, 31));
        M.FirstColumn[32] = bf;
        M.LastColumn[32] = bl;
    }
    for (int code = 0; code < 256; ++code) {
        if (code == 32) continue;
        const size_t i = static_cast<size_t>(code);
        const bool emptyRows = GlyphEmpty(M, code);
        // A glyph without dots whose columns come from a rasteriser (31..0)
        // or are reversed would draw backwards; it takes the blank's width.
        if (M.LastColumn[i] < M.FirstColumn[i] || (emptyRows && code < 32)) {
            M.FirstColumn[i] = bf;
            M.LastColumn[i] = bl;
        }
    }
}

int32_t CalcTextBitLength(const TRDCharMatrix& M, const std::string& Text, int32_t DotSize, int32_t DotSpacing,
                          bool Proportional)
{
    // Pitch of one dot cell. Example: DotSize 3 and DotSpacing 1 give p = 4.
    const int64_t p = int64_t{DotSize} + DotSpacing;
    int64_t sum = 0;
    for (char ch : Text) {
        const auto c = static_cast<unsigned char>(ch);
        // Proportional text takes the glyph's columns plus one gap column; fixed text takes
        // CharWidth plus one. Example with p = 4: columns 1..5 give (5 - 1 + 2) * 4 = 24 pixels.
        // Empty text gives 0.
        sum += Proportional ? (int64_t{M.LastColumn[c]} - M.FirstColumn[c] + 2) * p : (int64_t{M.CharWidth} + 1) * p;
    }
    return Clamp32(sum);
}

// ---------------------------------------------------------------------------

TRasterLab::TRasterLab(vcl::TComponent* AOwner) : vcl::TGraphicControl(AOwner)
{
    SetOpaque(true);
    // Default size is 400 x 68 at the current position.
    SetBounds(GetLeft(), GetTop(), 400, 68);
    // Ticks arrive through this message window. The handler only acts on WM_TIMER with
    // kScrollTimer.
    timer_ = std::make_unique<vcl::TMessageWindow>([this](vcl::TMessage& m) {
        if (m.Msg != vcl::WM_TIMER || m.WParam != kScrollTimer) return;
        // A failing step or handler is reported and the timer keeps going.
        try {
            DoTimer();
        } catch (...) {
            vcl::Application->HandleException(std::current_exception(), this);
        }
    });
    SetParentFont(false);
    // Naming the font "default" makes CreateBitFont return the built-in 7 x 12 matrix.
    Font().SetName("default");
    Font().SetSize(8);
    // matrix_ must be set before any paint or width calculation, because both dereference it
    // unchecked.
    matrix_ = std::make_unique<TRDCharMatrix>(CreateBitFont(&Font()));
}

TRasterLab::~TRasterLab()
{
    // The message window, whose handler calls back into this object, is released in the destructor
    // body. This happens before the base class destructor runs.
    timer_.reset();
}

void TRasterLab::Changed()
{
    // A transparent control is only invalidated. An opaque one is repainted at once, but only when
    // it has a parent.
    if (GetTransparent()) Invalidate();
    else if (GetParent()) Repaint();
}

void TRasterLab::Adjust()
{
    // The height is adjusted before the centre; both run only when their flag is set.
    if (autoHeight_) AdjustAutoHeight();
    if (autoCenter_) AdjustAutoCenter();
}

void TRasterLab::SetText(const std::string& v)
{
    if (v == text_) return;
    text_ = v;
    // The text width changes with the text, so only the centre is recomputed; the automatic height
    // does not depend on the text.
    if (autoCenter_) AdjustAutoCenter();
    Changed();
}

void TRasterLab::SetDotSize(int32_t v)
{
    // Out-of-range values are clamped, not rejected. For example, 0 becomes 1 and 40 becomes 32.
    v = std::clamp(v, 1, 32);
    if (v == dotSize_) return;
    dotSize_ = v;
    Adjust();
    Changed();
}

void TRasterLab::SetDotSpacing(int32_t v)
{
    v = std::clamp(v, 0, 3);
    if (v == dotSpacing_) return;
    dotSpacing_ = v;
    Adjust();
    Changed();
}

void TRasterLab::SetPosX(int32_t v)
{
    if (v == posX_) return;
    posX_ = v;
    Changed();
}

void TRasterLab::SetPosY(int32_t v)
{
    if (v == posY_) return;
    posY_ = v;
    Changed();
}

void TRasterLab::SetProportional(bool v)
{
    if (v == proportional_) return;
    proportional_ = v;
    Changed();
}

void TRasterLab::SetCharBlockMode(TRDBlockMode v)
{
    // A value beyond rdbmRaster is ignored silently and nothing repaints.
    if (v == blockMode_ || v > rdbmRaster) return;
    blockMode_ = v;
    Changed();
}

void TRasterLab::SetColorDotOn(vcl::TColor v)
{
    if (v == colOn_) return;
    colOn_ = v;
    Changed();
}

void TRasterLab::SetColorDotOff(vcl::TColor v)
{
    if (v == colOff_) return;
    colOff_ = v;
    Changed();
}

void TRasterLab::SetColorLabBakG(vcl::TColor v)
{
    if (v == colBack_) return;
    colBack_ = v;
    Changed();
}

void TRasterLab::SetColorScheme(TColorScheme v)
{
    if (v == scheme_ || v > PYX_pyxbase::csSystem) return;
    scheme_ = v;
    // csBWG uses fixed grey and white. Every other scheme takes the system button colours.
    // colDark_ is left as it is.
    if (v == PYX_pyxbase::csBWG) {
        colShadow_ = vcl::clGray;
        colHighlight_ = vcl::clWhite;
    } else {
        colShadow_ = vcl::clBtnShadow;
        colHighlight_ = vcl::clBtnHighlight;
    }
    Changed();
}

void TRasterLab::SetFrameStyle(TFrameStyle v)
{
    if (v == frame_ || v > PYX_pyxbase::fsEngraved) return;
    frame_ = v;
    Changed();
}

void TRasterLab::SetAutoHeight(bool v)
{
    if (v == autoHeight_) return;
    autoHeight_ = v;
    if (v) AdjustAutoHeight();
    Changed();
}

void TRasterLab::SetAutoCenter(bool v)
{
    if (v == autoCenter_) return;
    autoCenter_ = v;
    if (v) AdjustAutoCenter();
    else posX_ = 1;
    Changed();
}

void TRasterLab::SetScrollMode(TRDScrollMode v)
{
    if (v == scrollMode_ || v > rdsmUp) return;
    scrollMode_ = v;
    // At design time the timer is neither started nor stopped, and timerWanted_ keeps its value.
    if (!GetComponentState().Designing) {
        timerWanted_ = v != rdsmOff;
        // This may throw EPYXRasterLabError, leaving scrollMode_ already updated. rdsmOff never
        // throws, because UpdateTimer does not restart the timer in that mode.
        UpdateTimer();
    }
    // Only switching scrolling off resets the offsets. Changing between directions keeps the text
    // where it has scrolled to.
    if (v == rdsmOff) {
        hOffset_ = vOffset_ = 0;
        Changed();
    }
}

void TRasterLab::SetScrollInterval(int32_t v)
{
    // Example: 0 or 5 becomes 10. Because the stored interval is always positive, UpdateTimer's
    // interval test always passes.
    v = std::max(v, 10);
    if (v == scrollInterval_) return;
    scrollInterval_ = v;
    UpdateTimer();
}

void TRasterLab::SetScrollIncrement(int32_t v)
{
    // The value is widened before negation, so INT32_MIN does not overflow. Examples: -5 gives 5,
    // 0 gives 1, and 100000 gives 65535.
    const int64_t a = v < 0 ? -int64_t{v} : int64_t{v};
    const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(a, 1, kMaxIncrement));
    if (n == scrollIncrement_) return;
    scrollIncrement_ = n;
    UpdateTimer();
}

void TRasterLab::SetScrollLoop(bool v)
{
    // Unlike the other setters, there is no equality check, so this always repaints.
    scrollLoop_ = v;
    Changed();
}

void TRasterLab::SetCharMatrix(const TRDCharMatrix& M)
{
    // The copy is sanitised before it replaces matrix_, so painting never sees an unchecked
    // matrix. The old matrix is freed by the move.
    auto m = std::make_unique<TRDCharMatrix>(M);
    SanitizeCharMatrix(*m);
    matrix_ = std::move(m);
    Changed();
}

void TRasterLab::FontChanged()
{
    vcl::TGraphicControl::FontChanged();
    // The font may change glyph widths and CharHeight, so the matrix is rebuilt before Adjust.
    matrix_ = std::make_unique<TRDCharMatrix>(CreateBitFont(&Font()));
    Adjust();
    Changed();
}

int32_t TRasterLab::CalcTextBitLength(const std::string& Text) const
{
    return PYX_RasterLab::CalcTextBitLength(*matrix_, Text, dotSize_, dotSpacing_, proportional_);
}

void TRasterLab::AdjustAutoHeight()
{
    // Height = frame inset + pitch * CharHeight. Example: fsLowered (1) with dots 3 + 1 and
    // CharHeight 12 gives 1 + 48 = 49.
    const int64_t h = FrameInset(frame_) + (int64_t{dotSize_} + dotSpacing_) * matrix_->CharHeight;
    SetHeight(Clamp32(h));
}

void TRasterLab::AdjustAutoCenter()
{
    // Example: width 400, text 96 pixels, inset 1 gives (400 - 96) / 2 + 1 + 1 = 154. Text wider
    // than the control gives a negative PosX.
    const int64_t x = (int64_t{GetWidth()} - CalcTextBitLength(text_)) / 2 + FrameInset(frame_) + 1;
    posX_ = Clamp32(x);
}

// ---------------------------------------------------------------------------
// Painting

int32_t TRasterLab::PaintChar(vcl::TCanvas& Canvas, const TRDCharMatrix& M, int32_t X, int32_t Y, unsigned char Ch,
                              int32_t DotSize, int32_t DotSpacing, vcl::TColor ColorOn, bool NonProportional)
{
    const int32_t p = DotSize + DotSpacing;
    int32_t first = M.FirstColumn[Ch], last = M.LastColumn[Ch];
    // Fixed pitch uses columns 0..CharWidth-1 instead of the glyph's own range, so every character
    // fills the same cell.
    if (NonProportional) {
        first = 0;
        last = std::min(M.CharWidth, 32) - 1;
    }
    first = std::clamp(first, 0, 31);
    last = std::min(last, 31);
    // rows is the per-glyph row count CharHeight, clamped to 0..32.
    const int32_t rows = std::clamp(M.CharHeight, 0, 32);
    // One colour for all dots of the glyph.
    const vcl::TColor on = vcl::ColorToRGB(ColorOn);
    Canvas.Brush().SetColor(on);
    Canvas.Brush().SetStyle(vcl::bsSolid);
    Canvas.Pen().SetColor(on);
    // When last < first no row is drawn. For example, CharWidth 0 in fixed mode gives last = -1,
    // and the return value below is 0.
    for (int32_t r = 0; r < rows && last >= first; ++r) {
        // Shifting by first makes bit 0 the glyph's first drawn column; the inner loop ends as
        // soon as the remaining bits are zero.
        uint32_t word = M.Bits[Ch][static_cast<size_t>(r)] >> first;
        const int64_t y = int64_t{Y} + int64_t{r} * p;
        for (int32_t k = 0; word && k <= last - first; ++k, word >>= 1) {
            if (!(word & 1u)) continue;
            const int64_t x = int64_t{X} + int64_t{k} * p;
            // A one-pixel dot is drawn with SetPixel instead of a rectangle.
            if (DotSize == 1) Canvas.SetPixel(Clamp32(x), Clamp32(y), on);
            else Canvas.FillRect({Clamp32(x), Clamp32(y), Clamp32(x + DotSize), Clamp32(y + DotSize)});
        }
    }
    return (last - first + 1) * p;
}

void TRasterLab::PaintString(vcl::TCanvas& Canvas, const TRDCharMatrix& M, int32_t X, int32_t Y,
                             const std::string& Text, int32_t DotSize, int32_t DotSpacing, vcl::TColor ColorOn,
                             vcl::TColor ColorBack, TRDBlockMode BlockMode, bool Proportional, int32_t ControlHeight,
                             int32_t& Width)
{
    // x advances in int64 and is clamped only where it is handed to the canvas.
    const int64_t p = int64_t{DotSize} + DotSpacing;
    const vcl::TColor back = vcl::ColorToRGB(ColorBack);
    int64_t x = X;
    // The column before x, blanked to the background (the rectangle of the
    // pen and brush: p - 1 pixels wide).
    auto blank = [&] {
        // Blanking applies only in rdbmOn with a pitch of at least 2. It covers the full control
        // height, not only the text rows.
        if (BlockMode != rdbmOn || p < 2) return;
        Canvas.Brush().SetColor(back);
        Canvas.Brush().SetStyle(vcl::bsSolid);
        Canvas.FillRect({Clamp32(x - p), 0, Clamp32(x - 1), ControlHeight});
    };
    blank();
    for (char ch : Text) {
        const auto c = static_cast<unsigned char>(ch);
        const int32_t w = PaintChar(Canvas, M, Clamp32(x), Y, c, DotSize, DotSpacing, ColorOn, !Proportional);
        // Proportional text advances by the glyph width plus one gap pitch. Fixed text advances by
        // CharWidth pitches plus one, matching PaintChar's return value plus p for CharWidth up to
        // 32.
        x += Proportional ? w + p : p * M.CharWidth + p;
        blank();
    }
    // Example: p = 4 and two proportional glyphs of 5 columns each advance 24 pixels apiece, so x
    // - X = 48 and Width = 49. ScrollTimerEvent reads this value.
    Width = Clamp32(x - X + 1);
}

void TRasterLab::Paint()
{
    const int32_t W = GetWidth(), H = GetHeight();
    // With no parent or an empty area, nothing is drawn and paintedWidth_ keeps its previous
    // value.
    if (!GetParent() || W <= 0 || H <= 0) return;
    if (!GetVisible() && !GetComponentState().Designing) return;
    // All drawing goes to picture_, which is reallocated only when the control's size changes. The
    // screen then receives just the finished image.
    if (picture_.GetWidth() != W || picture_.GetHeight() != H) picture_.SetSize(W, H);
    vcl::TCanvas& c = picture_.Canvas();
    c.ResetClipRect();
    c.SetCopyMode(vcl::cmSrcCopy);
    c.Pen().SetWidth(1);
    c.Pen().SetStyle(vcl::psSolid);
    c.Pen().SetMode(vcl::pmCopy);
    c.Brush().SetStyle(vcl::bsSolid);

    const vcl::TColor back = vcl::ColorToRGB(colBack_);
    const int32_t p = dotSize_ + dotSpacing_;
    // 1. The field.
    c.Brush().SetColor(blockMode_ == rdbmOff ? back : vcl::ColorToRGB(colOff_));
    if (frame_ == PYX_pyxbase::fsNone) {
        c.FillRect({0, 0, W, H});
    } else {
        c.FillRect({1, 1, W - 1, H - 1});
        // The frame's ring starts white, as a new bitmap: the pixels that no
        // frame line reaches stay white.
        c.Brush().SetColor(vcl::clWhite);
        c.FillRect({0, 0, W, 1});
        c.FillRect({0, H - 1, W, H});
        c.FillRect({0, 0, 1, H});
        c.FillRect({W - 1, 0, W, H});
    }

    // The scroll offsets are added to PosX and PosY here, so the grid below moves with the text.
    const int32_t x0 = Clamp32(int64_t{posX_} + hOffset_), y0 = Clamp32(int64_t{posY_} + vOffset_);
    // 2. The spacing lines between the dot cells.
    if (blockMode_ != rdbmOff && dotSpacing_ > 0) {
        c.Brush().SetColor(back);
        // The remainders align the grid with the text origin; p is at least 1 because DotSize is
        // at least 1. Example: p = 4, spacing 1, y0 = 1 puts lines at y = 0, 4, 8, and so on, just
        // above each dot cell. A negative origin gives a negative remainder; the loops run one
        // extra pitch to cover it.
        const int32_t by = y0 % p, bx = x0 % p;
        for (int32_t k = 0; k <= H / p + 1; ++k) {
            const int32_t y = by + k * p - dotSpacing_;
            c.FillRect({0, y, W, y + dotSpacing_});
        }
        for (int32_t k = 0; k <= W / p + 1; ++k) {
            const int32_t x = bx + k * p - dotSpacing_;
            c.FillRect({x, 0, x + dotSpacing_, H});
        }
    }
    // 3. The text.
    PaintString(c, *matrix_, x0, y0, text_, dotSize_, dotSpacing_, colOn_, colBack_, blockMode_, proportional_, H,
                paintedWidth_);
    // 4. The frame.
    const vcl::TColor D = vcl::ColorToRGB(colDark_), S = vcl::ColorToRGB(colShadow_),
                      L = vcl::ColorToRGB(colHighlight_);
    // Draws a polyline through the points in one pen colour.
    auto path = [&c](vcl::TColor pen, std::initializer_list<vcl::TPoint> pts) {
        c.Pen().SetColor(pen);
        auto it = pts.begin();
        c.MoveTo(it->X, it->Y);
        for (++it; it != pts.end(); ++it) c.LineTo(it->X, it->Y);
    };
    // Example: W = 100, H = 50 gives corners (0,0)-(98,48) for o = 0 and (1,1)-(99,49) for o = 1.
    auto ring = [&path, W, H](vcl::TColor pen, int32_t o) {
        // From (o, o) round the rectangle whose far corner is (W - 2 + o, H - 2 + o).
        path(pen, {{o, o}, {W - 2 + o, o}, {W - 2 + o, H - 2 + o}, {o, H - 2 + o}, {o, o}});
    };
    switch (frame_) {
    case PYX_pyxbase::fsSimple:
        path(S, {{0, 0}, {W - 1, 0}, {W - 1, H - 1}, {0, H - 1}, {0, 0}});
        break;
    case PYX_pyxbase::fsLowered:
        path(D, {{1, H - 3}, {1, 1}, {W - 2, 1}});
        // The dark and highlight edges are drawn first; the shadow ring then draws over the outer
        // top and left edges.
        path(L, {{2, H - 1}, {W - 1, H - 1}, {W - 1, 0}});
        ring(S, 0);
        break;
    case PYX_pyxbase::fsRaised:
        path(L, {{1, H - 3}, {1, 1}, {W - 2, 1}});
        path(D, {{0, H - 1}, {W - 1, H - 1}, {W - 1, 0}});
        ring(S, 0);
        break;
    case PYX_pyxbase::fsEmbossed:
        // The rings share pixels, so the ring drawn second wins where they overlap.
        ring(S, 1);
        ring(L, 0);
        break;
    case PYX_pyxbase::fsEngraved:
        ring(L, 1);
        ring(S, 0);
        break;
    default: break;
    }
    // 5. One copy to the screen.
    vcl::TCanvas& out = Canvas();
    out.SetCopyMode(vcl::cmSrcCopy);
    out.Draw(0, 0, picture_);
}

// ---------------------------------------------------------------------------
// Scrolling

void TRasterLab::UpdateTimer()
{
    // The timer is always killed first, so both a new interval and stopping take effect. It
    // restarts only when a mode is set and scrolling is wanted.
    timer_->KillTimer(kScrollTimer);
    if (scrollInterval_ > 0 && scrollMode_ != rdsmOff && timerWanted_ &&
        !timer_->SetTimer(kScrollTimer, static_cast<uint32_t>(scrollInterval_)))
        throw EPYXRasterLabError("Component \"" + GetName() + "\": no timer available");
}

void TRasterLab::ScrollTimerEvent()
{
    const int64_t W = GetWidth(), H = GetHeight(), inc = scrollIncrement_;
    // Text height in pixels: the pitch times CharHeight rows.
    const int64_t textH = int64_t{dotSize_ + dotSpacing_} * matrix_->CharHeight;
    bool restart = false;
    switch (scrollMode_) {
    case rdsmOff:
        // The offsets are reset and scrolling is marked unwanted, but the timer is not killed
        // here.
        timerWanted_ = false;
        hOffset_ = vOffset_ = 0;
        break;
    case rdsmRight: {
        int64_t o = int64_t{hOffset_} + inc;
        // Example without loop: W = 400, offset 399, increment 5 gives 404. That becomes max(399,
        // 401) = 401 and stays 401 on every later tick.
        if (o > W) {
            if (scrollLoop_) {
                // The loop restarts with the text one painted width left of PosX. paintedWidth_ is
                // 0 until the first paint.
                o = -int64_t{paintedWidth_};
                restart = true;
            } else {
                // Out of view: the offset stays just past the right edge.
                o = std::max<int64_t>(hOffset_, W + 1);
            }
        }
        hOffset_ = Clamp32(o);
        break;
    }
    case rdsmLeft: {
        int64_t o = int64_t{hOffset_} - inc;
        // The text's right end has passed the left edge.
        if (posX_ + o + paintedWidth_ < 0) {
            if (scrollLoop_) {
                // The loop restarts with the text's left edge at the right edge of the control.
                o = W - posX_;
                restart = true;
            } else {
                o = std::min<int64_t>(hOffset_, -int64_t{posX_} - paintedWidth_ - 1);
            }
        }
        hOffset_ = Clamp32(o);
        break;
    }
    case rdsmDown: {
        int64_t o = int64_t{vOffset_} + inc;
        if (o > H) {
            if (scrollLoop_) {
                o = -textH;
                restart = true;
            } else {
                o = std::max<int64_t>(vOffset_, H + 1);
            }
        }
        vOffset_ = Clamp32(o);
        break;
    }
    case rdsmUp: {
        int64_t o = int64_t{vOffset_} - inc;
        // The text's bottom row has passed the top edge, using textH as the text height.
        if (posY_ + o + textH < 0) {
            if (scrollLoop_) {
                o = H - posY_;
                restart = true;
            } else {
                o = std::min<int64_t>(vOffset_, -int64_t{posY_} - textH - 1);
            }
        }
        vOffset_ = Clamp32(o);
        break;
    }
    }
    // The restart event fires before the repaint, so its handler sees the new offset.
    if (restart) DoScrLoopRestart();
    Changed();
}

void TRasterLab::DoTimer()
{
    // The step and repaint come first, then the user event. Exceptions from either reach the
    // handler set up in the constructor.
    ScrollTimerEvent();
    if (OnScrollTimer) OnScrollTimer(this);
}

void TRasterLab::DoScrLoopRestart()
{
    if (OnScrollLoopRestart) OnScrollLoopRestart(this);
}

// ---------------------------------------------------------------------------

void TRasterLab::Assign(const vcl::TPersistent* Source)
{
    // Only the frame, text, colours and scheme are copied. Dot sizes, positions, scrolling and the
    // matrix stay, and the automatic height and centre are not recomputed.
    const auto* s = dynamic_cast<const TRasterLab*>(Source);
    if (!s) {
        vcl::TGraphicControl::Assign(Source);
        return;
    }
    frame_ = s->frame_;
    text_ = s->text_;
    colBack_ = s->colBack_;
    colOn_ = s->colOn_;
    colDark_ = s->colDark_;
    colShadow_ = s->colShadow_;
    colHighlight_ = s->colHighlight_;
    scheme_ = s->scheme_;
    Changed();
}

void TRasterLab::AssignTo(vcl::TPersistent& Dest) const
{
    // Another TRasterLab is filled through its own Assign; any other target goes to the base
    // class.
    if (auto* d = dynamic_cast<TRasterLab*>(&Dest)) d->Assign(this);
    else vcl::TGraphicControl::AssignTo(Dest);
}

} // namespace PYX_RasterLab
