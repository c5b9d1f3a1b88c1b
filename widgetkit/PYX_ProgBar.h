// The progress bar: a bar whose length shows where Value lies between Min and
// Max, in one colour or as a gradient from a table of 1024 colours, over an
// optional stretched background picture, with a grid across the bar, an inner
// and an outer frame, and the value as text at a free position and angle.
//
// Directions: dirUpward grows from the bottom edge of the inner area,
// dirRightward from its left edge; dirDownward and dirLeftward are their
// mirror images, growing from the top and from the right edge (gradient and
// grid start at that edge too).
//
// Robustness: Min = Max shows no bar; a value below Min shows no bar; a value
// far above Max fills to the control's edge at the cost of the control's
// size only. Setters ignore NaN and infinite values.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "corekit/PYX_pyxbase.h"
#include "vcl/Controls.h"
#include "vcl/Types.h"

namespace PYX_ProgBar {

using PYX_pyxbase::TColorScheme;
using PYX_pyxbase::TDirection;
using PYX_pyxbase::TFrameStyle;

// How the gradient lies on the bar: cgmCover shows the part of the whole
// gradient the bar covers, cgmStretch squeezes the whole gradient into the
// bar, cgmMove shows the gradient's last part, ending at ColorMax at the tip.
enum TColorMapping : uint8_t { cgmCover, cgmStretch, cgmMove };

using TBeforeShowValueEvent = std::function<void(vcl::TObject* Sender, std::string& ValueText)>;

// The colour table entry at bar position e (0 at the bar's start) for a bar of
// Len pixels out of Full, limited to 0..1023.
int32_t GradientIndex(TColorMapping Mode, int64_t e, int64_t Len, int64_t Full) noexcept;

class TProgBar : public vcl::TGraphicControl {
public:
    static constexpr int32_t kColorCount = 1024;

    explicit TProgBar(vcl::TComponent* AOwner);
    ~TProgBar() override;

    void Assign(const vcl::TPersistent* Source) override;
    void AssignTo(vcl::TPersistent& Dest) const override;

    double GetValue() const noexcept { return value_; }
    void SetValue(double v);
    double GetMin() const noexcept { return min_; }
    void SetMin(double v);
    double GetMax() const noexcept { return max_; }
    void SetMax(double v);
    // Min becomes the smaller, Max the larger of A and B; always repaints.
    void SetRange(double A, double B);
    TDirection GetDirection() const noexcept { return direction_; }
    void SetDirection(TDirection v);

    // Colours: the table's ends; setting one refills entries 1..1022 by
    // interpolation (system colours resolved first).
    vcl::TColor GetColorMin() const noexcept { return table_[0]; }
    void SetColorMin(vcl::TColor v);
    vcl::TColor GetColorMax() const noexcept { return table_[kColorCount - 1]; }
    void SetColorMax(vcl::TColor v);
    // One entry, 0..1023: reads outside give 0, writes outside are ignored;
    // a write does not repaint.
    vcl::TColor GetBarColorElem(int32_t Index) const noexcept;
    void SetBarColorElem(int32_t Index, vcl::TColor Color) noexcept;
    bool GetShowColorGradient() const noexcept { return gradient_; }
    void SetShowColorGradient(bool v);
    TColorMapping GetColorMapMode() const noexcept { return mapMode_; }
    void SetColorMapMode(TColorMapping v);
    vcl::TColor GetColorMargin() const noexcept { return colorMargin_; }
    void SetColorMargin(vcl::TColor v);
    vcl::TColor GetColorBackGnd() const noexcept { return colorBackGnd_; }
    void SetColorBackGnd(vcl::TColor v);
    vcl::TColor GetColorGrid() const noexcept { return colorGrid_; }
    void SetColorGrid(vcl::TColor v);
    // Pixels between grid lines; a grid is drawn only above 1.
    int32_t GetGridDist() const noexcept { return gridDist_; }
    void SetGridDist(int32_t v);

    // A picture stretched over the inner area. A file that cannot be read
    // leaves the name (and picture) as they were; an empty name stops drawing
    // it.
    const std::string& GetBackGroundImg() const noexcept { return backImgName_; }
    void SetBackGroundImg(const std::string& FileName);

    int32_t GetMarginLeft() const noexcept { return margin_[0]; }
    void SetMarginLeft(int32_t v);
    int32_t GetMarginTop() const noexcept { return margin_[1]; }
    void SetMarginTop(int32_t v);
    int32_t GetMarginRight() const noexcept { return margin_[2]; }
    void SetMarginRight(int32_t v);
    int32_t GetMarginBottom() const noexcept { return margin_[3]; }
    void SetMarginBottom(int32_t v);
    TFrameStyle GetFrameStyleOuter() const noexcept { return frameOuter_; }
    void SetFrameStyleOuter(TFrameStyle v);
    TFrameStyle GetFrameStyleInner() const noexcept { return frameInner_; }
    void SetFrameStyleInner(TFrameStyle v);
    TColorScheme GetColorScheme() const noexcept { return colorScheme_; }
    void SetColorScheme(TColorScheme v);

    // The value text: (TextPosX, TextPosY) is the middle of the text's left
    // edge, centre or right edge (by TextAlignment), turned with the text by
    // TextAngle degrees (0..360). TextDecPlaces: 0..10 decimals, -1 the
    // exponential form with a two-digit exponent, -2 with four digits.
    bool GetTextVisible() const noexcept { return textVisible_; }
    void SetTextVisible(bool v);
    int32_t GetTextPosX() const noexcept { return textPosX_; }
    void SetTextPosX(int32_t v);
    int32_t GetTextPosY() const noexcept { return textPosY_; }
    void SetTextPosY(int32_t v);
    vcl::TAlignment GetTextAlignment() const noexcept { return textAlign_; }
    void SetTextAlignment(vcl::TAlignment v);
    int32_t GetTextDecPlaces() const noexcept { return textDecPlaces_; }
    void SetTextDecPlaces(int32_t v);
    int32_t GetTextAngle() const noexcept { return textAngle_; }
    void SetTextAngle(int32_t v);
    // The text shown for the present value (before OnShowValue).
    std::string ValueText() const;

    TBeforeShowValueEvent OnShowValue;

protected:
    void Paint() override;
    void FontChanged() override;

private:
    void Changed();
    void Refill();
    void DrawBar(vcl::TCanvas& c);
    void DrawFrame(vcl::TCanvas& c, TFrameStyle Style, int32_t L, int32_t T, int32_t R, int32_t B);
    void DrawValueText(vcl::TCanvas& c);
    template <typename T>
    void Set(T& field, T v);

    double value_ = 10, min_ = 0, max_ = 100;
    TDirection direction_ = PYX_pyxbase::dirRightward;
    std::array<vcl::TColor, kColorCount> table_{};
    bool gradient_ = false;
    TColorMapping mapMode_ = cgmStretch;
    vcl::TColor colorMargin_ = vcl::clSilver, colorBackGnd_ = vcl::clSilver, colorGrid_ = vcl::clBlack;
    int32_t gridDist_ = 0;
    std::string backImgName_;
    int32_t margin_[4] = {4, 4, 4, 4}; // left, top, right, bottom
    TFrameStyle frameOuter_ = PYX_pyxbase::fsRaised, frameInner_ = PYX_pyxbase::fsLowered;
    TColorScheme colorScheme_ = PYX_pyxbase::csBWG;
    vcl::TColor frameDark_ = vcl::clGray, frameLight_ = vcl::clWhite;
    bool textVisible_ = true;
    int32_t textPosX_ = 14, textPosY_ = 14;
    vcl::TAlignment textAlign_ = vcl::taCenter;
    int32_t textDecPlaces_ = 0, textAngle_ = 0;
    std::unique_ptr<vcl::TBitmap> backImg_;
    std::unique_ptr<vcl::TBitmap> buffer_;
};

} // namespace PYX_ProgBar
