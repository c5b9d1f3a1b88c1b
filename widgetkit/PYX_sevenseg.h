// Seven-segment display: a short text shown as a row of seven-segment
// digits (0..9, A..F, minus, plus, colon, degree sign and decimal points).
//
// The segment shapes are the package's images SEVENSEG_SEGVERT,
// SEVENSEG_SEGHORZ, SEVENSEG_SEGDOT (1 bit), SEVENSEG_SEGPLUS,
// SEVENSEG_SEGCOLON and SEVENSEG_SEGDEG (24 bits): black shapes on white.
// They are coloured once, composed into a 312 x 432 master per character and
// scaled (halftone) into a cache strip of 21 cells; painting copies cells.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "corekit/PYX_pyxbase.h"
#include "vcl/Controls.h"

namespace PYX_sevenseg {

using PYX_pyxbase::TColorScheme;
using PYX_pyxbase::TFrameStyle;

class TSevenSeg : public vcl::TGraphicControl {
public:
    // The characters of the cache cells in order; the last cell is the
    // decimal point alone.
    static constexpr const char* kCellChars = "0123456789-+:\xB0" "ABCDEF.";
    static constexpr int kCells = 21;
    static constexpr int kMasterWidth = 312, kMasterHeight = 432;

    explicit TSevenSeg(vcl::TComponent* AOwner);
    ~TSevenSeg() override;

    const std::string& GetCaption() const noexcept { return caption_; }
    void SetCaption(const std::string& v);
    int32_t GetNumDigits() const noexcept { return numDigits_; }
    // Accepted within 1..32.
    void SetNumDigits(int32_t v);
    vcl::TColor GetColorText() const noexcept { return colText_; }
    void SetColorText(vcl::TColor v);
    vcl::TColor GetColorBackGnd() const noexcept { return colBack_; }
    void SetColorBackGnd(vcl::TColor v);
    int32_t GetMargin() const noexcept { return margin_; }
    // Limited to 0..height div 2 - 1.
    void SetMargin(int32_t v);
    int32_t GetInterDigDist() const noexcept { return gap_; }
    // Limited to 0..255.
    void SetInterDigDist(int32_t v);
    TFrameStyle GetFrameStyle() const noexcept { return frame_; }
    void SetFrameStyle(TFrameStyle v);
    TColorScheme GetColorScheme() const noexcept { return scheme_; }
    void SetColorScheme(TColorScheme v);

    // Cell geometry in force: width c and height h of a digit cell (either
    // below 1 means no digits are drawn) and the margin used.
    int32_t CellWidth() const noexcept;
    int32_t CellHeight() const noexcept;
    int32_t EffectiveMargin() const noexcept;
    // The x of digit position j (from 1).
    int32_t CellLeft(int32_t j) const noexcept;
    // The master image of a character (cache index 0..20) as last composed,
    // and the strip; for tests.
    const vcl::TBitmap& Strip();
    vcl::TBitmap Master(int Index, bool WithPoint);
    // How often the cache strip was built.
    int GetCacheBuilds() const noexcept { return cacheBuilds_; }

protected:
    void Paint() override;
    void Resize() override;

private:
    void Changed(bool Rebuild);
    void BuildCache();
    void Compose(vcl::TBitmap& Master, int Index, bool WithPoint) const;
    void Colour();

    std::string caption_ = "8.8.8.8.";
    int32_t numDigits_ = 4;
    vcl::TColor colText_ = 0x0000FF, colBack_ = 0x333333;
    int32_t margin_ = 8, gap_ = 2;
    TFrameStyle frame_ = PYX_pyxbase::fsLowered;
    TColorScheme scheme_ = PYX_pyxbase::csBWG;

    // Segment images: vertical, horizontal, dot, plus, colon, degree; the
    // loaded shapes and their coloured copies.
    std::unique_ptr<vcl::TBitmap> shapes_[6];
    std::unique_ptr<vcl::TBitmap> coloured_[6];
    vcl::TBitmap strip_;
    vcl::TBitmap master_;
    vcl::TBitmap picture_;
    uint64_t frameKey_ = 0;
    std::string composedKey_; // the state picture_ was composed from
    bool cacheValid_ = false;
    vcl::TColor builtText_ = 0, builtBack_ = 0;
    int cacheBuilds_ = 0;
    int32_t lastW_ = -1, lastH_ = -1;
};

} // namespace PYX_sevenseg
