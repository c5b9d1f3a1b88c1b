// Raster label: one line of text shown as a dot-matrix display. Every glyph
// is a small grid of dots; a dot is a square of DotSize pixels on a pitch of
// DotSize + DotSpacing pixels, drawn in the "on" colour over a field of "off"
// dots. The text can be placed anywhere, centred automatically, and moved by
// a timer so that it runs through the display.
//
// Glyphs come from the built-in 7 x 12 dot font (a font named "default", in
// any case), are rasterised from any other font, or are installed by the
// application with SetCharMatrix. Every code has a glyph entry; codes without
// dots (0..31, 127, the no-break space and unassigned codes) are as wide as
// the blank, so no glyph ever has a negative width.
//
// Scrolling: right moves the text right and, with ScrollLoop, brings it back
// from the left edge once its offset passes the width; left is the mirror
// image (back from the right edge once the text has left on the left). Down
// and up do the same on the vertical offset, with the text CharHeight dots
// high. Without ScrollLoop the text leaves the display and the offset stops
// growing once the text is out of view.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "corekit/PYX_pyxbase.h"
#include "vcl/Controls.h"

namespace vcl {
class TMessageWindow;
}

namespace PYX_RasterLab {

using PYX_pyxbase::TColorScheme;
using PYX_pyxbase::TFrameStyle;

enum TRDBlockMode : uint8_t {
    rdbmOff,    // no dot grid: the text's dots on a plain background
    rdbmOn,     // dot grid; the dot column between two characters is blanked
    rdbmRaster, // dot grid everywhere
};
enum TRDScrollMode : uint8_t { rdsmOff, rdsmLeft, rdsmRight, rdsmDown, rdsmUp };

// A glyph set: per character code, the dot columns used and 32 rows of dots
// (row 0 at the top; bit j of a row, least significant = column 0, is the dot
// in column j).
struct TRDCharMatrix {
    int32_t CharWidth = 0;  // cell width in dot columns (non-proportional text)
    int32_t CharHeight = 0; // rows painted for every glyph
    std::array<uint8_t, 256> FirstColumn{};
    std::array<uint8_t, 256> LastColumn{};
    std::array<std::array<uint32_t, 32>, 256> Bits{};
};

class EPYXRasterLabError : public PYX_pyxbase::EPYXError {
public:
    using PYX_pyxbase::EPYXError::EPYXError;
};

// The built-in font for the codes 32..255: first column, last column and 12
// rows per code (bit j of a row byte = column j).
extern const uint8_t kBuiltinGlyphs[224][14];

// The built-in 7 x 12 font as a matrix.
TRDCharMatrix BuiltinCharMatrix();
// The matrix of a font: the built-in one for a missing font or one named
// "default" (any case), else every code 32..255 rasterised from the font
// (drawn black and without smoothing, whatever the font's colour and quality).
TRDCharMatrix CreateBitFont(const vcl::TFont* Font);
// Makes a matrix safe to paint: sizes limited to 0..32, columns to 0..31, and
// every glyph without dots or with its last column before its first takes
// the blank's columns.
void SanitizeCharMatrix(TRDCharMatrix& M);
// The pixel width the text occupies with dot pitch DotSize + DotSpacing.
int32_t CalcTextBitLength(const TRDCharMatrix& M, const std::string& Text, int32_t DotSize, int32_t DotSpacing,
                          bool Proportional);
// Frame width of a style for the automatic height and centre.
int32_t FrameInset(TFrameStyle Style) noexcept;

class TRasterLab : public vcl::TGraphicControl {
public:
    explicit TRasterLab(vcl::TComponent* AOwner);
    ~TRasterLab() override;

    const std::string& GetText() const noexcept { return text_; }
    void SetText(const std::string& v);
    int32_t GetDotSize() const noexcept { return dotSize_; }
    // Limited to 1..32.
    void SetDotSize(int32_t v);
    int32_t GetDotSpacing() const noexcept { return dotSpacing_; }
    // Limited to 0..3.
    void SetDotSpacing(int32_t v);
    int32_t GetPosX() const noexcept { return posX_; }
    void SetPosX(int32_t v);
    int32_t GetPosY() const noexcept { return posY_; }
    void SetPosY(int32_t v);
    bool GetProportional() const noexcept { return proportional_; }
    void SetProportional(bool v);
    TRDBlockMode GetCharBlockMode() const noexcept { return blockMode_; }
    void SetCharBlockMode(TRDBlockMode v);
    vcl::TColor GetColorDotOn() const noexcept { return colOn_; }
    void SetColorDotOn(vcl::TColor v);
    vcl::TColor GetColorDotOff() const noexcept { return colOff_; }
    void SetColorDotOff(vcl::TColor v);
    vcl::TColor GetColorLabBakG() const noexcept { return colBack_; }
    void SetColorLabBakG(vcl::TColor v);
    TColorScheme GetColorScheme() const noexcept { return scheme_; }
    void SetColorScheme(TColorScheme v);
    TFrameStyle GetFrameStyle() const noexcept { return frame_; }
    void SetFrameStyle(TFrameStyle v);
    bool GetAutoHeight() const noexcept { return autoHeight_; }
    void SetAutoHeight(bool v);
    bool GetAutoCenter() const noexcept { return autoCenter_; }
    void SetAutoCenter(bool v);
    TRDScrollMode GetScrollMode() const noexcept { return scrollMode_; }
    // Starts or stops the timer (never while designing); rdsmOff also puts
    // the text back where PosX and PosY say. Raises EPYXRasterLabError when
    // no timer is available (the mode stays stored).
    void SetScrollMode(TRDScrollMode v);
    int32_t GetScrollInterval() const noexcept { return scrollInterval_; }
    // At least 10 ms.
    void SetScrollInterval(int32_t v);
    int32_t GetScrollIncrement() const noexcept { return scrollIncrement_; }
    // The absolute value, limited to 1..65535.
    void SetScrollIncrement(int32_t v);
    bool GetScrollLoop() const noexcept { return scrollLoop_; }
    void SetScrollLoop(bool v);

    // The glyphs in force.
    const TRDCharMatrix& CharMatrix() const noexcept { return *matrix_; }
    // Installs a copy of M (made safe by SanitizeCharMatrix) and repaints;
    // the automatic height and centre are not recomputed.
    void SetCharMatrix(const TRDCharMatrix& M);

    int32_t CalcTextBitLength(const std::string& Text) const;
    void AdjustAutoHeight();
    // Sets PosX (without a repaint) so that the text is centred.
    void AdjustAutoCenter();

    // Draws one glyph's dots at (X, Y); returns the pixel width of its dot
    // columns. Off dots are not drawn.
    static int32_t PaintChar(vcl::TCanvas& Canvas, const TRDCharMatrix& M, int32_t X, int32_t Y, unsigned char Ch,
                             int32_t DotSize, int32_t DotSpacing, vcl::TColor ColorOn, bool NonProportional);
    // Draws the text from (X, Y); in rdbmOn blanks the dot column before the
    // text and after every character (over the height ControlHeight). Width
    // receives the pixels covered, plus one.
    static void PaintString(vcl::TCanvas& Canvas, const TRDCharMatrix& M, int32_t X, int32_t Y,
                            const std::string& Text, int32_t DotSize, int32_t DotSpacing, vcl::TColor ColorOn,
                            vcl::TColor ColorBack, TRDBlockMode BlockMode, bool Proportional, int32_t ControlHeight,
                            int32_t& Width);

    // Scroll state: the offsets added to PosX and PosY, and the text width
    // as last painted.
    int32_t GetHorzOffset() const noexcept { return hOffset_; }
    int32_t GetVertOffset() const noexcept { return vOffset_; }
    int32_t GetPaintedWidth() const noexcept { return paintedWidth_; }
    bool TimerWanted() const noexcept { return timerWanted_; }
    // Stops the timer and starts it again when scrolling is wanted.
    void UpdateTimer();
    // One scroll step and a repaint (what each timer tick runs before
    // OnScrollTimer).
    void ScrollTimerEvent();

    void Assign(const vcl::TPersistent* Source) override;
    void AssignTo(vcl::TPersistent& Dest) const override;

    // Fired after every scroll step of the timer.
    vcl::TNotifyEvent OnScrollTimer;
    // Fired when a looping text starts a new pass.
    vcl::TNotifyEvent OnScrollLoopRestart;

protected:
    void Paint() override;
    void FontChanged() override;
    virtual void DoTimer();
    virtual void DoScrLoopRestart();

private:
    void Changed();
    void Adjust();

    std::string text_ = "Text";
    int32_t dotSize_ = 3, dotSpacing_ = 1;
    int32_t posX_ = 1, posY_ = 1;
    bool proportional_ = true;
    TRDBlockMode blockMode_ = rdbmOn;
    vcl::TColor colOn_ = 0x00FF00, colOff_ = 0x404040, colBack_ = 0;
    TColorScheme scheme_ = PYX_pyxbase::csBWG;
    TFrameStyle frame_ = PYX_pyxbase::fsLowered;
    bool autoHeight_ = false, autoCenter_ = false;
    TRDScrollMode scrollMode_ = rdsmOff;
    int32_t scrollInterval_ = 100, scrollIncrement_ = 1;
    bool scrollLoop_ = true;

    std::unique_ptr<TRDCharMatrix> matrix_;
    int32_t hOffset_ = 0, vOffset_ = 0, paintedWidth_ = 0;
    bool timerWanted_ = false;
    vcl::TColor colDark_ = 0, colShadow_ = 0x808080, colHighlight_ = 0xFFFFFF;
    vcl::TBitmap picture_;
    std::unique_ptr<vcl::TMessageWindow> timer_;
};

} // namespace PYX_RasterLab
