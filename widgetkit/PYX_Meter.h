// The analogue panel meter: a circular scale with major and minor ticks and
// labels, optional low/normal/high zones behind it, one or two needles, two
// limit lamps, a caption, a covered pivot (hub), a cover band around the dial
// and a frame. Linear and logarithmic scales; pixels over the control convert
// back to scale values, so a needle can follow the mouse.
//
// Geometry. The scale arc spans Span degrees, symmetric about the vertical
// through the pivot (Cx, Cy), its middle at the top; a scale fraction u in
// 0..1 lies at the angle Span/2 + 90 - Span*u degrees (counter-clockwise from
// the x axis, y up), so the scale runs clockwise from the upper left. The
// layouts place the arc inside the rims (RB, RT, RS: bottom, top, side):
//   mlCirc90   R = H-RB-RT-16,                                 Cy = H-RB-8
//   mlCirc120  R = min(H-RB-RT-16, (W/2-RS-8) * 1.1547),       Cy = H-RB-8
//   mlCirc180  R = min(H-RB-RT-16, W div 2-RS-8),              Cy = H-RB-8
//   mlCirc270  R = min(W div 2-RS-8, (H-RB-RT-16) / 1.7071),   Cy = round(RT+8+R)
//   mlCirc300  R = min(W div 2-RS-8, (H-RB-RT-16) / 1.866),    Cy = round(RT+8+R)
//   mlCirc360  R = min(W div 2-RS-8, (H-RB-RT-16) / 2),        Cy = round(RT+8+R)
// and Cx = W div 2 for all. (1.1547 = 1/sin 60 and 1.866 = 1 + cos 30 make the
// arc's ends touch the rims; 1.7071 = 1 + cos 45 does the same for 270 degrees,
// and a full circle needs its whole diameter.) A meter with R <= 0 paints
// nothing and lets its parent show.
//
// Robustness. Setters ignore NaN and infinite values; the range always keeps
// Max > Min, even where adding 1 to a huge bound would change nothing; a
// logarithmic scale needs Min and Max above 1e-100, also after loading; the
// tick, label and decade loops are bounded, so a paint costs the same for any
// range.
//
// Second needle: it shows ValueSec with NeedleLayoutSec, only while that
// layout is Visible, and is drawn underneath the first needle (first its
// shadow, then the needle). OnBeforeDrawNeedle concerns the first needle only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corekit/PYX_pyxbase.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

namespace PYX_Meter {

using PYX_pyxbase::TBkgFill;
using PYX_pyxbase::TColorScheme;
using PYX_pyxbase::TFrameStyle;

// The shape and colours of one needle. Every setter that changes a value
// fires OnChange (the owning meter repaints).
class TNeedleLayout : public vcl::TPersistent {
public:
    explicit TNeedleLayout(bool Visible = true) : visible_(Visible) {}
    // Copies every property but OnChange, then fires OnChange once.
    void Assign(const vcl::TPersistent* Source) override;

    vcl::TColor GetColorBody() const noexcept { return colorBody_; }
    void SetColorBody(vcl::TColor v);
    vcl::TColor GetColorOutline() const noexcept { return colorOutline_; }
    void SetColorOutline(vcl::TColor v);
    // Pixels from the tip to the barbs along each head edge.
    int32_t GetHeadSize() const noexcept { return headSize_; }
    void SetHeadSize(int32_t v);
    // Width of the shaft in pixels.
    int32_t GetThickness() const noexcept { return thickness_; }
    void SetThickness(int32_t v);
    // Length in percent of the tick radius, 0..100.
    int32_t GetPercentNeedleLength() const noexcept { return percentLength_; }
    void SetPercentNeedleLength(int32_t v);
    // Opening angle of the head in degrees, 0..180.
    int32_t GetHeadAngle() const noexcept { return headAngle_; }
    void SetHeadAngle(int32_t v);
    // Pixels from the tip, along the needle, where the shaft meets the head.
    int32_t GetHeadMidLeng() const noexcept { return headMidLeng_; }
    void SetHeadMidLeng(int32_t v);
    // The shadow lies at (-ShadowDx, -ShadowDy) from the needle.
    int32_t GetShadowDx() const noexcept { return shadowDx_; }
    void SetShadowDx(int32_t v);
    int32_t GetShadowDy() const noexcept { return shadowDy_; }
    void SetShadowDy(int32_t v);
    vcl::TColor GetShadowColor() const noexcept { return shadowColor_; }
    void SetShadowColor(vcl::TColor v);
    // A hidden needle is not drawn and its value fires no threshold events.
    bool GetVisible() const noexcept { return visible_; }
    void SetVisible(bool v);

    vcl::TNotifyEvent OnChange;

private:
    template <typename T>
    void Set(T& field, T v);
    vcl::TColor colorBody_ = vcl::clSilver;
    vcl::TColor colorOutline_ = vcl::clBlack;
    int32_t headSize_ = 20;
    int32_t thickness_ = 0;
    int32_t percentLength_ = 100;
    int32_t headAngle_ = 30;
    int32_t headMidLeng_ = 20;
    int32_t shadowDx_ = 0;
    int32_t shadowDy_ = 0;
    vcl::TColor shadowColor_ = vcl::clGray;
    bool visible_ = true;
};

enum TMeterLayout : uint8_t { mlCirc90, mlCirc120, mlCirc180, mlCirc270, mlCirc300, mlCirc360 };

// ---------------------------------------------------------------------------
// The drawing-free geometry of the meter (used by the control; public for
// applications that lay out their own dials and for tests).

struct TMeterGeometry {
    int32_t Span = 90; // degrees
    double R = 0;      // tick radius in pixels
    int32_t Cx = 0, Cy = 0;
};
TMeterGeometry CalcMeterGeometry(TMeterLayout Layout, int32_t Width, int32_t Height, int32_t RimBottom,
                                 int32_t RimSide, int32_t RimTop) noexcept;

// Major ticks at First + j*Step (j = 0, 1, ...) up to Max, each interval cut
// into Subdivisions minor ones. Step 0 means no ticks (an empty or unusable
// range). MinorStep is Step / Subdivisions.
struct TScaleRaster {
    double First = 0;
    double Step = 0;
    int32_t Subdivisions = 1;
};
// The 1-2-5 raster with at least NrTicks major intervals between Min and Max.
TScaleRaster CalcScaleRaster(double Min, double Max, int32_t NrTicks) noexcept;

// The scale fraction of V: 0 at Min, 1 at Max (logarithmic when Log and V, Min
// and Max are all positive), not limited; 0 when Max = Min.
double ScaleFraction(double V, double Min, double Max, bool Log) noexcept;

// The ticks of a logarithmic scale of a decade or more: k * 10^e for every
// decade and k = 1..9 inside [Min, Max] (with a relative tolerance of 1e-9);
// Labelled marks k = 1, 2 and 5. At most a few thousand ticks.
struct TLogTick {
    double Value;
    bool Labelled;
};
std::vector<TLogTick> LogScaleTicks(double Min, double Max);

// ---------------------------------------------------------------------------

using TMouseMoveInMeterEvent =
    std::function<void(vcl::TObject* Sender, bool WithinRange, vcl::TShiftState Shift, double MeterValue)>;
using TmtBeforeDrawScaleLabelEvent = std::function<void(vcl::TObject* Sender, vcl::TCanvas& Canvas,
                                                        std::string& CurrentTickLabel, int32_t ChartX,
                                                        int32_t ChartY)>;
using TMeterRenderedEvent = std::function<void(vcl::TObject* Sender, vcl::TCanvas& Canvas)>;
using TBeforeDrawNeedleEvent = std::function<void(vcl::TObject* Sender, vcl::TCanvas& Canvas, bool& NeedleDrawn)>;

class TMeter : public vcl::TGraphicControl {
public:
    explicit TMeter(vcl::TComponent* AOwner);
    ~TMeter() override;

    void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;

    // Values. Value and ValueSec are clamped to [MeterMinValue, MeterMaxValue].
    double GetValue() const noexcept { return value_; }
    void SetValue(double v);
    double GetValueSec() const noexcept { return valueSec_; }
    void SetValueSec(double v);
    double GetMeterMinValue() const noexcept { return min_; }
    void SetMeterMinValue(double v);
    double GetMeterMaxValue() const noexcept { return max_; }
    void SetMeterMaxValue(double v);
    double GetThresholdLow() const noexcept { return thresholdLow_; }
    void SetThresholdLow(double v);
    double GetThresholdHigh() const noexcept { return thresholdHigh_; }
    void SetThresholdHigh(double v);
    bool GetLogarithmic() const noexcept { return logarithmic_; }
    void SetLogarithmic(bool v);

    // The lamps' states, set by the value and threshold setters.
    bool GetHighLampLit() const noexcept { return lampHigh_; }
    bool GetLowLampLit() const noexcept { return lampLow_; }

    // Dial and scale.
    TMeterLayout GetMeterLayout() const noexcept { return layout_; }
    void SetMeterLayout(TMeterLayout v);
    bool GetScaleVisible() const noexcept { return scaleVisible_; }
    void SetScaleVisible(bool v);
    bool GetMeterScaleLine() const noexcept { return scaleLine_; }
    void SetMeterScaleLine(bool v);
    bool GetMeterShortTicks() const noexcept { return shortTicks_; }
    void SetMeterShortTicks(bool v);
    // 0..4.
    int32_t GetMeterDecPlaces() const noexcept { return decPlaces_; }
    void SetMeterDecPlaces(int32_t v);
    // The wanted number of major intervals (a lower bound), 2..21.
    int32_t GetMeterNrTicks() const noexcept { return nrTicks_; }
    void SetMeterNrTicks(int32_t v);
    vcl::TColor GetColorScale() const noexcept { return colorScale_; }
    void SetColorScale(vcl::TColor v);
    vcl::TColor GetColorBakG() const noexcept { return colorBakG_; }
    void SetColorBakG(vcl::TColor v);
    // Zones: low (min..ThresholdLow), normal, high (ThresholdHigh..max), as a
    // ring of ScaleBkWidth percent (0..100) of the tick radius.
    bool GetScaleBkVisible() const noexcept { return scaleBkVisible_; }
    void SetScaleBkVisible(bool v);
    double GetScaleBkWidth() const noexcept { return scaleBkWidth_; }
    void SetScaleBkWidth(double v);
    vcl::TColor GetColorSclBkLow() const noexcept { return colorZone_[0]; }
    void SetColorSclBkLow(vcl::TColor v);
    vcl::TColor GetColorSclBkNorm() const noexcept { return colorZone_[1]; }
    void SetColorSclBkNorm(vcl::TColor v);
    vcl::TColor GetColorSclBkHigh() const noexcept { return colorZone_[2]; }
    void SetColorSclBkHigh(vcl::TColor v);

    // Caption (the unit label inside the dial) and its font.
    const std::string& GetCaption() const noexcept { return caption_; }
    void SetCaption(const std::string& v);
    vcl::TFont& FontCaption() noexcept { return *fontCaption_; }
    void SetFontCaption(const vcl::TFont& v);

    // Cover band, hub and lamps.
    int32_t GetRimBottom() const noexcept { return rimBottom_; }
    void SetRimBottom(int32_t v);
    int32_t GetRimSide() const noexcept { return rimSide_; }
    void SetRimSide(int32_t v);
    int32_t GetRimTop() const noexcept { return rimTop_; }
    void SetRimTop(int32_t v);
    vcl::TColor GetColorCover() const noexcept { return colorCover_; }
    void SetColorCover(vcl::TColor v);
    bool GetAnchorCovered() const noexcept { return anchorCovered_; }
    void SetAnchorCovered(bool v);
    int32_t GetAnchorSize() const noexcept { return anchorSize_; }
    void SetAnchorSize(int32_t v);
    bool GetLimWatchHighOn() const noexcept { return limHighOn_; }
    void SetLimWatchHighOn(bool v);
    bool GetLimWatchLowOn() const noexcept { return limLowOn_; }
    void SetLimWatchLowOn(bool v);
    vcl::TColor GetLimWatchActColor() const noexcept { return limActColor_; }
    void SetLimWatchActColor(vcl::TColor v);
    vcl::TColor GetLimWatchPsvColor() const noexcept { return limPsvColor_; }
    void SetLimWatchPsvColor(vcl::TColor v);

    // Frame.
    TFrameStyle GetFrameStyle() const noexcept { return frameStyle_; }
    void SetFrameStyle(TFrameStyle v);
    TColorScheme GetColorScheme() const noexcept { return colorScheme_; }
    void SetColorScheme(TColorScheme v);

    // Pictures. A file that does not exist or cannot be read clears the name
    // and keeps the picture shown before (none when the name was empty).
    const std::string& GetBackGroundImg() const noexcept { return backImgName_; }
    void SetBackGroundImg(const std::string& FileName);
    TBkgFill GetBkgndFillMode() const noexcept { return bkgFill_; }
    void SetBkgndFillMode(TBkgFill v);
    // A picture drawn as the hub, centred on the pivot, opaque over its
    // rectangle.
    const std::string& GetAnchorImage() const noexcept { return anchorImgName_; }
    void SetAnchorImage(const std::string& FileName);

    // Needles: the meter's own layouts (Set copies into them).
    TNeedleLayout& NeedleLayout() noexcept { return *needle_; }
    void SetNeedleLayout(const TNeedleLayout& v);
    TNeedleLayout& NeedleLayoutSec() noexcept { return *needleSec_; }
    void SetNeedleLayoutSec(const TNeedleLayout& v);

    // The computed layout (updated on construction, layout change and resize).
    const TMeterGeometry& Geometry() const noexcept { return geo_; }

    // The needle angle of v in the pointer system of ConvertPixelToValue
    // (degrees): 180 - (Span/2 - Span*u).
    double CalcNeedleAngle(double v) const noexcept;
    // The pixel where v lies on the circle of RadiusPercent % of R.
    void ConvertToPixelCoords(double v, double RadiusPercent, int32_t& X, int32_t& Y) const noexcept;
    // Whether the pixel lies within the scale's angular range, and the value
    // there (0 outside).
    bool ConvertPixelToValue(int32_t X, int32_t Y, double& Value) const noexcept;

    TMouseMoveInMeterEvent OnMouseMoveInMeter;
    vcl::TNotifyEvent OnOverFlow;
    vcl::TNotifyEvent OnUnderFlow;
    vcl::TNotifyEvent OnNormalRange;
    TmtBeforeDrawScaleLabelEvent OnBeforeDrawScaleLabel;
    TMeterRenderedEvent OnMeterRendered;
    TBeforeDrawNeedleEvent OnBeforeDrawNeedle;

protected:
    void Paint() override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
    void Loaded() override;
    void FontChanged() override;

private:
    // Repaints now unless loading.
    void Changed();
    void UpdateGeometry();
    void Evaluate(double v, bool Visible);
    bool Loading() const noexcept { return GetComponentState().Loading; }
    void Render(vcl::TCanvas& c);
    void DrawScale(vcl::TCanvas& c);
    void DrawNeedle(vcl::TCanvas& c, const TNeedleLayout& n, double v);
    void DrawHub(vcl::TCanvas& c);
    void DrawLamps(vcl::TCanvas& c);
    void DrawFrame(vcl::TCanvas& c);
    // The pixel at radius r for the scale fraction u.
    vcl::TPoint PointAt(double u, double r) const noexcept;
    double Fraction(double v) const noexcept { return ScaleFraction(v, min_, max_, logarithmic_); }
    void LoadBackground(const std::string& FileName);
    void LoadAnchor(const std::string& FileName);

    double value_ = 0, valueSec_ = 0;
    double min_ = 0, max_ = 1;
    double thresholdLow_ = 0, thresholdHigh_ = 1;
    bool logarithmic_ = false;
    bool lampHigh_ = false, lampLow_ = false;
    TMeterLayout layout_ = mlCirc90;
    TMeterGeometry geo_;
    bool scaleVisible_ = true, scaleLine_ = true, shortTicks_ = true;
    int32_t decPlaces_ = 1, nrTicks_ = 3;
    vcl::TColor colorScale_ = vcl::clNavy, colorBakG_ = vcl::clWhite;
    bool scaleBkVisible_ = false;
    double scaleBkWidth_ = 0;
    vcl::TColor colorZone_[3] = {vcl::clLime, 0x000080FF, vcl::clRed};
    std::string caption_;
    std::unique_ptr<vcl::TFont> fontCaption_;
    int32_t rimBottom_ = 10, rimSide_ = 10, rimTop_ = 8;
    vcl::TColor colorCover_ = vcl::clBtnFace;
    bool anchorCovered_ = true;
    int32_t anchorSize_ = 24;
    bool limHighOn_ = true, limLowOn_ = true;
    vcl::TColor limActColor_ = vcl::clRed, limPsvColor_ = vcl::clGray;
    TFrameStyle frameStyle_ = PYX_pyxbase::fsRaised;
    TColorScheme colorScheme_ = PYX_pyxbase::csBWG;
    vcl::TColor frameDark_ = vcl::clGray, frameLight_ = vcl::clWhite;
    std::string backImgName_, anchorImgName_;
    TBkgFill bkgFill_ = PYX_pyxbase::bfSimple;
    std::unique_ptr<vcl::TBitmap> backImg_, anchorImg_, anchorMask_;
    std::unique_ptr<TNeedleLayout> needle_, needleSec_;
    std::unique_ptr<vcl::TBitmap> buffer_; // the off-screen picture, kept between paints
};

} // namespace PYX_Meter
