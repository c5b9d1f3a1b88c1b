// The meter control: properties, events, the mouse and the picture.
#include "widgetkit/PYX_Meter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "corekit/PYX_stringl.h"
#include "vcl/Fonts.h"
#include "vcl/System.h"

namespace PYX_Meter {

using vcl::TColor;
using vcl::TPoint;

namespace {

// Multiplying degrees by this constant gives radians for the trigonometric calls below.
constexpr double kDeg = std::numbers::pi / 180;
// Logarithmic bounds must lie above this.
constexpr double kLogFloor = 1e-100;
// Every tick loop stops here: a sane raster has a few dozen ticks.
constexpr int kMaxTicks = 10000;

// All pixel coordinates go through this one rounding helper.
int32_t Rnd(double x) noexcept { return vcl::SatRound(x); }

// A bound strictly above (below) v, normally v + 1 (v - 1).
double Above(double v) noexcept
{
    // For large values v + 1 rounds back to v; for example, 1e20 + 1 equals 1e20. The relative
    // step is used then, giving 1e20 + 1e8. nextafter covers values near the largest double, where
    // even that step fails or overflows.
    double r = v + 1;
    if (!(r > v)) r = v + std::fabs(v) * 1e-12;
    if (!(r > v) || !std::isfinite(r)) r = std::nextafter(v, HUGE_VAL);
    return r;
}
double Below(double v) noexcept
{
    // Mirror of Above: a value strictly below v, with the same relative step and nextafter
    // fallbacks.
    double r = v - 1;
    if (!(r < v)) r = v - std::fabs(v) * 1e-12;
    if (!(r < v) || !std::isfinite(r)) r = std::nextafter(v, -HUGE_VAL);
    return r;
}

void Line(vcl::TCanvas& c, std::initializer_list<TPoint> pts)
{
    // The list must hold at least one point; each further point is joined to the one before.
    auto it = pts.begin();
    c.MoveTo(it->X, it->Y);
    for (++it; it != pts.end(); ++it) c.LineTo(it->X, it->Y);
}

void PenBrush(vcl::TCanvas& c, TColor color)
{
    // Pen and brush get the same colour, so filled shapes show no outline of another colour.
    c.Pen().SetColor(color);
    c.Pen().SetStyle(vcl::psSolid);
    c.Brush().SetColor(color);
    c.Brush().SetStyle(vcl::bsSolid);
}

} // namespace

// ---------------------------------------------------------------------------
// TNeedleLayout

template <typename T>
void TNeedleLayout::Set(T& field, T v)
{
    // Equal values fire no OnChange. Otherwise the field is stored first, so the handler sees the
    // new value.
    if (field == v) return;
    field = v;
    if (OnChange) OnChange(this);
}

void TNeedleLayout::SetColorBody(TColor v) { Set(colorBody_, v); }
void TNeedleLayout::SetColorOutline(TColor v) { Set(colorOutline_, v); }
void TNeedleLayout::SetHeadSize(int32_t v) { Set(headSize_, v); }
void TNeedleLayout::SetThickness(int32_t v) { Set(thickness_, v); }
// Out-of-range lengths are clamped rather than rejected, so 150 is stored as 100 and -5 as 0.
void TNeedleLayout::SetPercentNeedleLength(int32_t v) { Set(percentLength_, std::clamp(v, 0, 100)); }
void TNeedleLayout::SetHeadAngle(int32_t v) { Set(headAngle_, std::clamp(v, 0, 180)); }
void TNeedleLayout::SetHeadMidLeng(int32_t v) { Set(headMidLeng_, v); }
void TNeedleLayout::SetShadowDx(int32_t v) { Set(shadowDx_, v); }
void TNeedleLayout::SetShadowDy(int32_t v) { Set(shadowDy_, v); }
void TNeedleLayout::SetShadowColor(TColor v) { Set(shadowColor_, v); }
void TNeedleLayout::SetVisible(bool v) { Set(visible_, v); }

// Sources that are not needle layouts go to the base class. Fields are copied directly, without
// the per-field checks, and OnChange fires once at the end.
void TNeedleLayout::Assign(const vcl::TPersistent* Source)
{
    const auto* s = dynamic_cast<const TNeedleLayout*>(Source);
    if (!s) {
        vcl::TPersistent::Assign(Source);
        return;
    }
    if (s == this) return;
    colorBody_ = s->colorBody_;
    colorOutline_ = s->colorOutline_;
    headSize_ = s->headSize_;
    thickness_ = s->thickness_;
    percentLength_ = s->percentLength_;
    headAngle_ = s->headAngle_;
    headMidLeng_ = s->headMidLeng_;
    shadowDx_ = s->shadowDx_;
    shadowDy_ = s->shadowDy_;
    shadowColor_ = s->shadowColor_;
    visible_ = s->visible_;
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------
// TMeter: properties

TMeter::TMeter(vcl::TComponent* AOwner)
    : vcl::TGraphicControl(AOwner),
      fontCaption_(std::make_unique<vcl::TFont>()),
      backImg_(std::make_unique<vcl::TBitmap>(10, 10)),
      anchorImg_(std::make_unique<vcl::TBitmap>(10, 10)),
      anchorMask_(std::make_unique<vcl::TBitmap>(10, 10)),
      needle_(std::make_unique<TNeedleLayout>(true)),
      needleSec_(std::make_unique<TNeedleLayout>(false)),
      buffer_(std::make_unique<vcl::TBitmap>())
{
    // The caption font starts as a copy of the control font. The three OnChange hooks route every
    // change in a sub-object to a repaint.
    fontCaption_->Assign(&Font());
    fontCaption_->OnChange = [this](vcl::TObject*) { Changed(); };
    needle_->OnChange = [this](vcl::TObject*) { Changed(); };
    needleSec_->OnChange = [this](vcl::TObject*) { Changed(); };
    // The default size is 297×209. The geometry must exist before the first Paint, which returns
    // early while the radius is not positive.
    SetBounds(GetLeft(), GetTop(), 297, 209);
    UpdateGeometry();
}

TMeter::~TMeter() = default;

void TMeter::Changed()
{
    // While the form is loading, property writes only store values; Loaded repaints once at the
    // end.
    if (!Loading()) Repaint();
}

void TMeter::UpdateGeometry()
{
    // The centre, radius and span all follow from the layout, the client size and the three rim
    // widths. Every setter that changes one of these calls this function.
    geo_ = CalcMeterGeometry(layout_, GetWidth(), GetHeight(), rimBottom_, rimSide_, rimTop_);
    // Without a dial the meter draws nothing and its parent shows through.
    SetOpaque(geo_.R > 0);
}

void TMeter::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight)
{
    vcl::TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    UpdateGeometry();
}

void TMeter::FontChanged()
{
    vcl::TGraphicControl::FontChanged();
    Changed();
}

void TMeter::Evaluate(double v, bool Visible)
{
    // Both lamps are cleared first, so a hidden needle leaves them off. With thresholds 20 and 80,
    // a value of 80 lights the high lamp, 20 the low lamp, and 50 fires OnNormalRange.
    lampHigh_ = lampLow_ = false;
    if (!Visible) return;
    if (v >= thresholdHigh_) {
        lampHigh_ = true;
        if (OnOverFlow) OnOverFlow(this);
    } else if (v > thresholdLow_) {
        if (OnNormalRange) OnNormalRange(this);
    } else {
        lampLow_ = true;
        if (OnUnderFlow) OnUnderFlow(this);
    }
}

void TMeter::SetValue(double v)
{
    // Non-finite values are ignored. During loading the raw value is stored, and Loaded clamps it
    // once the bounds are known.
    if (!std::isfinite(v)) return;
    if (Loading()) {
        value_ = v;
        return;
    }
    // The unclamped v is compared. With max 100 and value 100, writing 150 passes this check,
    // clamps back to 100 and fires OnOverFlow again.
    if (v == value_) return;
    value_ = std::clamp(v, min_, max_);
    Evaluate(value_, needle_->GetVisible());
    Changed();
}

void TMeter::SetValueSec(double v)
{
    if (!std::isfinite(v)) return;
    if (Loading()) {
        valueSec_ = v;
        return;
    }
    if (v == valueSec_) return;
    valueSec_ = std::clamp(v, min_, max_);
    // A hidden second needle neither lights nor clears the first one's lamps.
    if (!needleSec_->GetVisible()) return;
    // The second needle's value replaces the lamp state that the first needle's last evaluation
    // left.
    Evaluate(valueSec_, true);
    Changed();
}

void TMeter::SetMeterMinValue(double v)
{
    // In logarithmic mode, bounds at or below the floor are rejected, because their logarithm
    // would be undefined or extreme.
    if (!std::isfinite(v) || (logarithmic_ && v < kLogFloor)) return;
    if (Loading()) {
        min_ = v;
        return;
    }
    if (v == min_) return;
    min_ = v;
    // The maximum is pushed above the new minimum; for example, a minimum of 50 with a maximum of
    // 40 makes the maximum 51.
    if (!(max_ > v)) max_ = Above(v);
    // Both values and both thresholds are raised to at least the new minimum, so every stored
    // quantity stays within the range.
    for (double* x : {&value_, &valueSec_, &thresholdLow_, &thresholdHigh_}) *x = std::max(*x, min_);
    Changed();
}

void TMeter::SetMeterMaxValue(double v)
{
    if (!std::isfinite(v) || (logarithmic_ && v < kLogFloor)) return;
    if (Loading()) {
        max_ = v;
        return;
    }
    if (v == max_) return;
    max_ = v;
    if (!(v > min_)) {
        min_ = Below(v);
        // Below(v) can fall to zero or less in logarithmic mode. A maximum of 0.5 would give -0.5,
        // so the minimum becomes 0.05 instead.
        if (logarithmic_ && !(min_ > 0)) min_ = v / 10;
    }
    for (double* x : {&value_, &valueSec_, &thresholdLow_, &thresholdHigh_}) *x = std::min(*x, max_);
    Changed();
}

void TMeter::SetThresholdLow(double v)
{
    if (!std::isfinite(v) || (logarithmic_ && v < kLogFloor)) return;
    if (Loading()) {
        thresholdLow_ = v;
        return;
    }
    if (v == thresholdLow_) return;
    // The high threshold is pushed up so that low never exceeds high. Only the low lamp is
    // recomputed, and only against the first needle's value.
    thresholdLow_ = std::clamp(v, min_, max_);
    if (thresholdLow_ > thresholdHigh_) thresholdHigh_ = thresholdLow_;
    lampLow_ = false;
    if (value_ <= thresholdLow_) {
        lampLow_ = true;
        if (OnUnderFlow) OnUnderFlow(this);
    }
    Changed();
}

void TMeter::SetThresholdHigh(double v)
{
    if (!std::isfinite(v) || (logarithmic_ && v < kLogFloor)) return;
    if (Loading()) {
        thresholdHigh_ = v;
        return;
    }
    if (v == thresholdHigh_) return;
    // The mirror of SetThresholdLow: the low threshold is pulled down if needed, and only the high
    // lamp is recomputed against value_.
    thresholdHigh_ = std::clamp(v, min_, max_);
    if (thresholdHigh_ < thresholdLow_) thresholdLow_ = thresholdHigh_;
    lampHigh_ = false;
    if (value_ >= thresholdHigh_) {
        lampHigh_ = true;
        if (OnOverFlow) OnOverFlow(this);
    }
    Changed();
}

void TMeter::SetLogarithmic(bool v)
{
    if (Loading()) {
        logarithmic_ = v;
        return;
    }
    if (v == logarithmic_) return;
    // Logarithmic mode turns on only when both bounds already lie above the floor; otherwise the
    // request is dropped.
    logarithmic_ = v && min_ > kLogFloor && max_ > kLogFloor;
    Changed();
}

void TMeter::SetMeterLayout(TMeterLayout v)
{
    // Layouts beyond mlCirc360 are rejected. The centre and radius depend on the layout, so the
    // geometry is rebuilt before the repaint.
    if (v > mlCirc360 || v == layout_) return;
    layout_ = v;
    UpdateGeometry();
    Changed();
}

// The plain setters: store when different, repaint.
#define PYX_METER_SETTER(Name, field, Type)                                                                          \
    void TMeter::Set##Name(Type v)                                                                                   \
    {                                                                                                                \
        if (field == v) return;                                                                                      \
        field = v;                                                                                                   \
        Changed();                                                                                                   \
    }
// The same store-and-repaint pattern applies to each of these plain properties; the three zone
// colours share one array indexed low, normal, high.
PYX_METER_SETTER(MeterScaleLine, scaleLine_, bool)
PYX_METER_SETTER(MeterShortTicks, shortTicks_, bool)
PYX_METER_SETTER(ColorScale, colorScale_, TColor)
PYX_METER_SETTER(ColorBakG, colorBakG_, TColor)
PYX_METER_SETTER(ColorSclBkLow, colorZone_[0], TColor)
PYX_METER_SETTER(ColorSclBkNorm, colorZone_[1], TColor)
PYX_METER_SETTER(ColorSclBkHigh, colorZone_[2], TColor)
PYX_METER_SETTER(RimBottom, rimBottom_, int32_t)
PYX_METER_SETTER(RimSide, rimSide_, int32_t)
PYX_METER_SETTER(RimTop, rimTop_, int32_t)
PYX_METER_SETTER(ColorCover, colorCover_, TColor)
PYX_METER_SETTER(AnchorCovered, anchorCovered_, bool)
PYX_METER_SETTER(AnchorSize, anchorSize_, int32_t)
PYX_METER_SETTER(LimWatchHighOn, limHighOn_, bool)
PYX_METER_SETTER(LimWatchLowOn, limLowOn_, bool)
PYX_METER_SETTER(LimWatchActColor, limActColor_, TColor)
PYX_METER_SETTER(LimWatchPsvColor, limPsvColor_, TColor)
PYX_METER_SETTER(FrameStyle, frameStyle_, TFrameStyle)
#undef PYX_METER_SETTER

// These store and repaint even when unchanged.
void TMeter::SetScaleVisible(bool v)
{
    scaleVisible_ = v;
    Changed();
}
void TMeter::SetScaleBkVisible(bool v)
{
    scaleBkVisible_ = v;
    Changed();
}
void TMeter::SetCaption(const std::string& v)
{
    caption_ = v;
    Changed();
}
void TMeter::SetBkgndFillMode(TBkgFill v)
{
    // Fill modes past bfTile are ignored.
    if (v > PYX_pyxbase::bfTile) return;
    bkgFill_ = v;
    Changed();
}

void TMeter::SetMeterDecPlaces(int32_t v)
{
    // At most four decimals appear in the scale labels, and the tick count is kept between 2 and
    // 21.
    decPlaces_ = std::clamp(v, 0, 4);
    Changed();
}
void TMeter::SetMeterNrTicks(int32_t v)
{
    nrTicks_ = std::clamp(v, 2, 21);
    Changed();
}
void TMeter::SetScaleBkWidth(double v)
{
    // NaN is rejected; infinities clamp to 0 or 100 percent.
    if (std::isnan(v)) return;
    scaleBkWidth_ = std::clamp(v, 0.0, 100.0);
    Changed();
}

void TMeter::SetColorScheme(TColorScheme v)
{
    if (v > PYX_pyxbase::csSystem) return;
    colorScheme_ = v;
    // The frame's dark and light edges follow the scheme, using system button colours for csSystem
    // and plain gray and white otherwise.
    frameDark_ = v == PYX_pyxbase::csSystem ? vcl::clBtnShadow : vcl::clGray;
    frameLight_ = v == PYX_pyxbase::csSystem ? vcl::clBtnHighlight : vcl::clWhite;
    Changed();
}

void TMeter::SetFontCaption(const vcl::TFont& v)
{
    fontCaption_->Assign(&v); // fires the font's OnChange: repaints
    Changed();
}

void TMeter::SetNeedleLayout(const TNeedleLayout& v)
{
    needle_->Assign(&v);
    Changed();
}

void TMeter::SetNeedleLayoutSec(const TNeedleLayout& v)
{
    needleSec_->Assign(&v);
    Changed();
}

void TMeter::LoadBackground(const std::string& FileName)
{
    // A file that is missing or bad leaves the picture shown before.
    auto fresh = std::make_unique<vcl::TBitmap>();
    try {
        fresh->LoadFromFile(FileName);
    } catch (const vcl::Exception&) {
        backImgName_.clear();
        return;
    }
    backImg_ = std::move(fresh);
    backImgName_ = FileName;
}

void TMeter::LoadAnchor(const std::string& FileName)
{
    auto fresh = std::make_unique<vcl::TBitmap>();
    try {
        fresh->LoadFromFile(FileName);
    } catch (const vcl::Exception&) {
        anchorImgName_.clear();
        return;
    }
    // The hub covers its whole rectangle: the mask is black throughout.
    auto mask = std::make_unique<vcl::TBitmap>(fresh->GetWidth(), fresh->GetHeight());
    PenBrush(mask->Canvas(), vcl::clBlack);
    mask->Canvas().FillRect({0, 0, mask->GetWidth(), mask->GetHeight()});
    anchorImg_ = std::move(fresh);
    anchorMask_ = std::move(mask);
    anchorImgName_ = FileName;
}

void TMeter::SetBackGroundImg(const std::string& FileName)
{
    // An empty name clears it, while the bitmap stays loaded. During loading only the name is
    // stored, and Loaded reads the file.
    if (FileName.empty()) backImgName_.clear();
    else if (Loading()) backImgName_ = FileName;
    else LoadBackground(FileName);
    Changed();
}

void TMeter::SetAnchorImage(const std::string& FileName)
{
    if (FileName.empty()) anchorImgName_.clear();
    else if (Loading()) anchorImgName_ = FileName;
    else LoadAnchor(FileName);
    Changed();
}

void TMeter::Loaded()
{
    vcl::TGraphicControl::Loaded();
    // Values stored while loading obey the setters' rules now.
    if (!(max_ > min_)) max_ = Above(min_);
    if (logarithmic_ && !(min_ > kLogFloor && max_ > kLogFloor)) logarithmic_ = false;
    value_ = std::clamp(value_, min_, max_);
    valueSec_ = std::clamp(valueSec_, min_, max_);
    thresholdLow_ = std::clamp(thresholdLow_, min_, max_);
    thresholdHigh_ = std::clamp(thresholdHigh_, thresholdLow_, max_);
    if (!backImgName_.empty()) LoadBackground(backImgName_);
    if (!anchorImgName_.empty()) LoadAnchor(anchorImgName_);
    Changed();
}

// ---------------------------------------------------------------------------
// Mapping between values and pixels

double TMeter::CalcNeedleAngle(double v) const noexcept
{
    // With Span 270 the minimum gives 180 - 135 = 45, the middle gives 180 and the maximum gives
    // 315 degrees.
    const double u = Fraction(std::clamp(v, min_, max_));
    return 180 - (geo_.Span / 2.0 - geo_.Span * u);
}

void TMeter::ConvertToPixelCoords(double v, double RadiusPercent, int32_t& X, int32_t& Y) const noexcept
{
    // The middle of the scale gives b = -270°, a point straight above the centre. A 270° minimum
    // gives b = -135°, which is left of and below the centre, since y grows downward.
    const double b = (-90 - CalcNeedleAngle(v)) * kDeg;
    const double r = RadiusPercent * 0.01 * geo_.R;
    X = Rnd(std::cos(b) * r + geo_.Cx);
    Y = Rnd(geo_.Cy - std::sin(b) * r);
}

bool TMeter::ConvertPixelToValue(int32_t X, int32_t Y, double& Value) const noexcept
{
    // Screen y grows downward, so theta turns clockwise. atan covers only half the circle; dx < 0
    // adds pi, and the result is then wrapped into 0..2π.
    const double dx = double(X) - geo_.Cx, dy = double(Y) - geo_.Cy;
    double theta;
    if (dx == 0) theta = dy > 0 ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2;
    else {
        theta = std::atan(dy / dx);
        if (dx < 0) theta += std::numbers::pi;
    }
    theta = std::fmod(theta, 2 * std::numbers::pi);
    if (theta < 0) theta += 2 * std::numbers::pi;
    // Shifting by 90 makes straight up p = 180. For example, dx = -1 and dy = 1 gives theta 135°
    // and p = 45, the minimum of a 270° scale.
    double p = theta / kDeg - 90;
    if (p < 0) p += 360;
    const double from = 180 - geo_.Span / 2.0;
    if (p < from || p > 180 + geo_.Span / 2.0) {
        // Points outside the swept arc return false with a value of 0.
        Value = 0;
        return false;
    }
    const double u = (p - from) / geo_.Span;
    // Logarithmic scales interpolate geometrically, so with min 1 and max 100, u = 0.5 gives 10.
    if (logarithmic_ && min_ > 0 && max_ > 0) Value = std::exp(std::log(min_) + (std::log(max_) - std::log(min_)) * u);
    else Value = min_ + u * (max_ - min_);
    // This handles max - min overflowing, for example min -1e308 and max 1e308. Halving each bound
    // before subtracting keeps the result finite.
    if (!std::isfinite(Value)) Value = min_ / 2 + u * (max_ / 2 - min_ / 2) + min_ / 2;
    return true;
}

void TMeter::MouseMove(vcl::TShiftState Shift, int X, int Y)
{
    vcl::TGraphicControl::MouseMove(Shift, X, Y);
    // The pixel conversion runs only when someone listens.
    if (!OnMouseMoveInMeter) return;
    double v = 0;
    const bool inside = ConvertPixelToValue(X, Y, v);
    OnMouseMoveInMeter(this, inside, Shift, v);
}

TPoint TMeter::PointAt(double u, double r) const noexcept
{
    // With Span 270, u = 0 points at 225° (lower left) and u = 1 at -45° (lower right).
    const double a = (geo_.Span / 2.0 + 90 - geo_.Span * u) * kDeg;
    return {Rnd(geo_.Cx + r * std::cos(a)), Rnd(geo_.Cy - r * std::sin(a))};
}

// ---------------------------------------------------------------------------
// The picture

void TMeter::Paint()
{
    // Without a dial nothing is painted, matching the non-opaque setting in UpdateGeometry.
    if (!(geo_.R > 0)) return;
    const int32_t W = GetWidth(), H = GetHeight();
    // The buffer is resized only when the control's size changed. The whole picture is rendered
    // into the buffer and then copied to the screen in one Draw.
    if (buffer_->GetWidth() != W || buffer_->GetHeight() != H) buffer_->SetSize(W, H);
    vcl::TCanvas& c = buffer_->Canvas();
    c.SetCopyMode(vcl::cmSrcCopy);
    c.Pen().SetMode(vcl::pmCopy);
    c.Pen().SetWidth(1);
    Render(c);
    Canvas().Draw(0, 0, *buffer_);
}

void TMeter::Render(vcl::TCanvas& c)
{
    const int32_t W = GetWidth(), H = GetHeight();
    const double R = geo_.R;
    const int32_t cx = geo_.Cx, cy = geo_.Cy;

    // Background.
    c.Font().Assign(&Font());
    // With no image name the background is the flat colour. Otherwise it is stretched, tiled over
    // the colour, or drawn once at the top left over a black-bordered white rectangle.
    if (backImgName_.empty()) {
        PenBrush(c, colorBakG_);
        c.FillRect({0, 0, W, H});
    } else if (bkgFill_ == PYX_pyxbase::bfStretch) {
        c.StretchDraw({0, 0, W, H}, *backImg_);
    } else if (bkgFill_ == PYX_pyxbase::bfTile) {
        PenBrush(c, colorBakG_);
        c.FillRect({0, 0, W, H});
        const int32_t w = backImg_->GetWidth(), h = backImg_->GetHeight();
        // A zero-sized image would never advance the tiling loops.
        if (w > 0 && h > 0)
            for (int32_t y = 0; y < H; y += h)
                for (int32_t x = 0; x < W; x += w) c.Draw(x, y, *backImg_);
    } else {
        c.Pen().SetColor(vcl::clBlack);
        c.Brush().SetColor(vcl::clWhite);
        c.Brush().SetStyle(vcl::bsSolid);
        c.Rectangle(0, 0, W, H);
        c.Draw(0, 0, *backImg_);
    }

    // Zone ring.
    if (scaleBkVisible_) {
        // The ring runs from R + 4 down to the inner radius. With R 100 and a width of 20 percent,
        // the inner radius is 80, and the final ellipse in the background colour cuts out the
        // centre.
        const int32_t o = Rnd(R + 4), i = Rnd((100 - scaleBkWidth_) * R / 100);
        // The three zones are min to low, low to high, and high to max, each in its own colour.
        const double bounds[4] = {min_, thresholdLow_, thresholdHigh_, max_};
        for (int z = 0; z < 3; ++z) {
            const double lo = Fraction(bounds[z]), hi = Fraction(bounds[z + 1]);
            // Zones whose arc is below 1e-6 radians are skipped, such as a low zone when
            // thresholdLow equals min.
            if (std::fabs(hi - lo) * geo_.Span * kDeg <= 1e-6) continue;
            const TPoint a = PointAt(hi, R), b = PointAt(lo, R);
            PenBrush(c, colorZone_[z]);
            c.Pie(cx - o, cy - o, cx + o + 1, cy + o, a.X, a.Y, b.X, b.Y);
        }
        PenBrush(c, colorBakG_);
        c.Ellipse(cx - i, cy - i, cx + i + 1, cy + i);
    }

    // From here on, text and arcs are drawn without filling behind them.
    c.Brush().SetStyle(vcl::bsClear);
    if (scaleVisible_) DrawScale(c);

    // Caption.
    if (!caption_.empty()) {
        c.Font().Assign(fontCaption_.get());
        const TPoint ext = c.TextExtent(caption_);
        c.Brush().SetStyle(vcl::bsClear);
        // The caption is centred horizontally, a third of the radius above the centre.
        c.TextOut(cx - ext.X / 2, cy - Rnd(R / 3) - ext.Y / 2, caption_);
        c.Font().Assign(&Font());
    }

    // Needles: the second underneath.
    if (needleSec_->GetVisible()) DrawNeedle(c, *needleSec_, valueSec_);
    bool drawn = false;
    // The handler can draw its own needle and set drawn to true, which suppresses the default main
    // needle.
    if (OnBeforeDrawNeedle) OnBeforeDrawNeedle(this, c, drawn);
    if (!drawn && needle_->GetVisible()) DrawNeedle(c, *needle_, value_);

    // Cover band.
    PenBrush(c, colorCover_);
    // The cover bands paint the rims over everything drawn so far, hiding scale or needle parts
    // that reach into them.
    c.Rectangle(0, 0, rimSide_ - 1, H);
    c.Rectangle(0, 0, W, rimTop_);
    c.Rectangle(W - rimSide_, 0, W, H);
    c.Rectangle(0, H - rimBottom_, W, H);

    // Hub and lamps sit over the cover bands. The user hook runs next, and the frame is drawn last
    // so it stays on top.
    DrawHub(c);
    DrawLamps(c);
    if (OnMeterRendered) OnMeterRendered(this, c);
    DrawFrame(c);
}

void TMeter::DrawScale(vcl::TCanvas& c)
{
    const double R = geo_.R;
    c.Pen().SetColor(colorScale_);
    c.Pen().SetStyle(vcl::psSolid);
    if (scaleLine_) {
        const int32_t r = Rnd(R);
        const TPoint a = PointAt(1, R), b = PointAt(0, R);
        c.Arc(geo_.Cx - r, geo_.Cy - r, geo_.Cx + r + 1, geo_.Cy + r, a.X, a.Y, b.X, b.Y);
    }
    // Each tick runs from the scale radius inward by the given length: 8 pixels for major ticks, 4
    // for minor ones.
    auto tick = [&](double v, double inner) {
        const double u = Fraction(v);
        const TPoint p = PointAt(u, R), q = PointAt(u, R - inner);
        c.MoveTo(p.X, p.Y);
        c.LineTo(q.X, q.Y);
    };
    // Labels are centred at radius R - offset; the offsets come from the label
    // of the maximum.
    const TPoint maxExt = c.TextExtent(PYX_stringl::strff(max_, 1, decPlaces_));
    // A maximum label 40 wide and 14 high gives offsets of 35 and 22.
    const double ox = maxExt.X / 2.0 + 15, oy = maxExt.Y / 2.0 + 15;
    // A full circle puts the maximum on the minimum: its label is left out
    // when the minimum has one.
    bool minLabelled = false;
    auto label = [&](double v) {
        const double u = Fraction(v);
        // On a full circle the maximum's label is skipped only if the minimum was labelled earlier
        // in this paint.
        if (geo_.Span == 360 && u > 1 - 1e-9 && minLabelled) return;
        if (std::fabs(u) <= 1e-9) minLabelled = true;
        const double a = (geo_.Span / 2.0 + 90 - geo_.Span * Fraction(v)) * kDeg;
        const int32_t x = Rnd(geo_.Cx + (R - ox) * std::cos(a)), y = Rnd(geo_.Cy - (R - oy) * std::sin(a));
        std::string text = PYX_stringl::strff(v, 1, decPlaces_);
        TPoint ext = c.TextExtent(text);
        // The handler may rewrite the text, and an empty result suppresses the label. The extent
        // is measured again and the pen colour restored afterwards.
        if (OnBeforeDrawScaleLabel) {
            OnBeforeDrawScaleLabel(this, c, text, x - ext.X / 2, y - ext.Y / 2);
            ext = c.TextExtent(text);
        }
        if (text.empty()) return;
        c.Brush().SetStyle(vcl::bsClear);
        c.TextOut(x - ext.X / 2, y - ext.Y / 2, text);
        c.Pen().SetColor(colorScale_);
    };

    // The decade path is used when a logarithmic scale spans at least one decade; for example,
    // 1..1000 gives log10 = 3. Narrower logarithmic ranges use the linear raster.
    const bool decades = logarithmic_ && min_ > 0 && std::fabs(std::log10(max_ / min_)) >= 1;
    if (decades) {
        for (const TLogTick& t : LogScaleTicks(min_, max_)) {
            tick(t.Value, 8);
            if (t.Labelled) label(t.Value);
        }
        return;
    }
    const TScaleRaster r = CalcScaleRaster(min_, max_, nrTicks_);
    // A zero step means no ticks or labels are drawn.
    if (r.Step == 0) return;
    const double d = r.Step / r.Subdivisions;
    if (shortTicks_) {
        // Minor ticks start one major step below First, so those between min and First appear.
        // Positions on a major tick (k integral within 1e-5) and below min are skipped.
        const double start = r.First - r.Step;
        for (int j = 0; j < kMaxTicks; ++j) {
            const double v = start + j * d;
            // The 0.1 percent tolerance keeps a tick that lands on max despite rounding; kMaxTicks
            // caps runaway loops.
            if (!(v <= max_ + 0.001 * d)) break;
            const double k = (v - r.First) / r.Step;
            if (std::fabs(k - std::trunc(k)) <= 1e-5 || std::fabs(k - std::trunc(k)) >= 1 - 1e-5 || v < min_) continue;
            tick(v, 4);
        }
    }
    for (int j = 0; j < kMaxTicks; ++j) {
        const double v = r.First + j * r.Step;
        if (!(v <= max_ + 0.001 * r.Step)) break;
        tick(v, 8);
        label(v);
    }
}

void TMeter::DrawNeedle(vcl::TCanvas& c, const TNeedleLayout& n, double v)
{
    // The needle length is a percentage of the radius less 4 pixels.
    const double L = geo_.R - 4;
    const double length = n.GetPercentNeedleLength() * L * 0.01;
    const double a = (geo_.Span / 2.0 + 90 - geo_.Span * Fraction(std::clamp(v, min_, max_))) * kDeg;
    const double beta = n.GetHeadAngle() * kDeg;
    const double hs = n.GetHeadSize(), mid = n.GetHeadMidLeng();
    const double cx = geo_.Cx, cy = geo_.Cy;
    const double tx = vcl::Round(std::cos(a) * length + cx), ty = vcl::Round(cy - std::sin(a) * length);
    // (sx, sy) is half the thickness, perpendicular to the needle's direction, and widens the
    // shaft on both sides.
    const double sx = std::sin(a) * n.GetThickness() / 2, sy = std::cos(a) * n.GetThickness() / 2;
    // The points go: barb, tip, barb, then the shaft back from the head base to both sides of the
    // centre.
    TPoint poly[7] = {
        {Rnd(tx - std::cos(a + beta / 2) * hs), Rnd(ty + std::sin(a + beta / 2) * hs)},
        {Rnd(tx), Rnd(ty)},
        {Rnd(tx - std::cos(a - beta / 2) * hs), Rnd(ty + std::sin(a - beta / 2) * hs)},
        {Rnd(tx - sx - std::cos(a) * mid), Rnd(ty - sy + std::sin(a) * mid)},
        {Rnd(cx - sx), Rnd(cy - sy)},
        {Rnd(cx + sx), Rnd(cy + sy)},
        {Rnd(tx + sx - std::cos(a) * mid), Rnd(ty + sy + std::sin(a) * mid)},
    };
    // The shadow is the same polygon shifted by subtracting the offsets, so ShadowDx 3 puts it 3
    // pixels to the left. It is drawn first, underneath the needle.
    if (n.GetShadowDx() != 0 || n.GetShadowDy() != 0) {
        TPoint shadow[7];
        for (int i = 0; i < 7; ++i)
            shadow[i] = {vcl::SatRound(double(poly[i].X) - n.GetShadowDx()),
                         vcl::SatRound(double(poly[i].Y) - n.GetShadowDy())};
        PenBrush(c, n.GetShadowColor());
        c.Polygon(shadow, 7);
    }
    c.Pen().SetColor(n.GetColorOutline());
    c.Pen().SetStyle(vcl::psSolid);
    c.Brush().SetColor(n.GetColorBody());
    c.Brush().SetStyle(vcl::bsSolid);
    c.Polygon(poly, 7);
}

void TMeter::DrawHub(vcl::TCanvas& c)
{
    const int32_t W = GetWidth(), H = GetHeight();
    const int32_t RS = rimSide_, RT = rimTop_, RB = rimBottom_;
    const int32_t cx = geo_.Cx, cy = geo_.Cy, A = anchorSize_;
    // The bevel draws white on the bottom and right edges of the inner area, and gray on the top
    // and left.
    auto bevel = [&] {
        c.Pen().SetColor(vcl::clWhite);
        Line(c, {{RS - 1, H - RB}, {W - RS, H - RB}, {W - RS, RT}});
        c.Pen().SetColor(vcl::clGray);
        Line(c, {{W - RS, RT}, {RS - 1, RT}, {RS - 1, H - RB}});
    };
    if (!anchorCovered_) {
        bevel();
        return;
    }
    if (!anchorImgName_.empty()) {
        bevel();
        const int32_t x = cx - anchorImg_->GetWidth() / 2, y = cy - anchorImg_->GetHeight() / 2;
        // The black mask ANDed in clears the rectangle, and the image ORed over it then shows
        // unchanged. Copy mode is restored for later drawing.
        c.SetCopyMode(vcl::cmSrcAnd);
        c.Draw(x, y, *anchorMask_);
        c.SetCopyMode(vcl::cmSrcPaint);
        c.Draw(x, y, *anchorImg_);
        c.SetCopyMode(vcl::cmSrcCopy);
        return;
    }
    // Circular layouts get a disc whose lower left edge is white and upper right edge gray.
    if (layout_ == mlCirc270 || layout_ == mlCirc300 || layout_ == mlCirc360) {
        PenBrush(c, colorCover_);
        c.Ellipse(cx - A, cy - A, cx + A, cy + A);
        bevel();
        c.Pen().SetColor(vcl::clWhite);
        c.Arc(cx - A, cy - A, cx + A, cy + A, cx - A, cy + A, cx + A, cy - A);
        c.Pen().SetColor(vcl::clGray);
        c.Arc(cx - A, cy - A, cx + A, cy + A, cx + A, cy - A, cx - A, cy + A);
        return;
    }
    // Other layouts get an upper half disc joined to a rectangle reaching down to the bottom rim.
    PenBrush(c, colorCover_);
    c.Pie(cx - A, cy - A, cx + A, cy + A, W, cy, 0, cy);
    c.Rectangle(cx - A, cy, cx + A, H - RB);
    c.Pen().SetColor(vcl::clGray);
    Line(c, {{cx + A - 1, cy}, {cx + A - 1, H - RB}});
    bevel();
    c.Pen().SetColor(vcl::clWhite);
    Line(c, {{cx - A, H - RB}, {cx - A, cy - 1}});
    c.Arc(cx - A, cy - A, cx + A, cy + A, W, cy, 0, cy);
    c.Pen().SetColor(vcl::clGray);
    c.Arc(cx - A, cy - A, cx + A, cy + A, cx + A, cy, cx + A, cy - A);
}

void TMeter::DrawLamps(vcl::TCanvas& c)
{
    const int32_t RT = rimTop_;
    // Each lamp is a 10-pixel square 8 pixels below the top rim; the high lamp sits at the right
    // and the low lamp at the left.
    auto lamp = [&](int32_t left, bool lit) {
        c.Pen().SetColor(vcl::clBlack);
        c.Brush().SetStyle(vcl::bsSolid);
        c.Brush().SetColor(lit ? limActColor_ : limPsvColor_);
        c.Rectangle(left, RT + 8, left + 10, RT + 18);
        c.Pen().SetColor(vcl::clWhite);
        Line(c, {{left + 1, RT + 17}, {left + 9, RT + 17}, {left + 9, RT + 8}});
        c.Pen().SetColor(vcl::clSilver);
        Line(c, {{left + 2, RT + 16}, {left + 8, RT + 16}, {left + 8, RT + 9}});
        c.Pen().SetColor(vcl::clGray);
        Line(c, {{left + 1, RT + 16}, {left + 1, RT + 9}, {left + 9, RT + 9}});
    };
    if (limHighOn_) lamp(GetWidth() - rimSide_ - 18, lampHigh_);
    if (limLowOn_) lamp(rimSide_ + 8, lampLow_);
}

void TMeter::DrawFrame(vcl::TCanvas& c)
{
    const int32_t W = GetWidth(), H = GetHeight();
    c.Pen().SetStyle(vcl::psSolid);
    auto raisedOrLowered = [&](TColor topLeft, TColor bottomRight) {
        c.Pen().SetColor(topLeft);
        Line(c, {{0, H - 1}, {0, 0}, {W - 1, 0}});
        c.Pen().SetColor(bottomRight);
        Line(c, {{W - 1, 0}, {W - 1, H - 1}, {0, H - 1}});
    };
    auto embossed = [&](TColor first, TColor second) {
        c.Pen().SetColor(first);
        Line(c, {{0, 0}, {W - 2, 0}, {W - 2, H - 2}, {0, H - 2}, {0, 0}});
        c.Pen().SetColor(second);
        Line(c, {{1, H - 3}, {1, 1}, {W - 2, 1}});
        Line(c, {{1, H - 1}, {W - 1, H - 1}, {W - 1, 0}});
    };
    // fsSimple draws a one-pixel border in the background colour. Lowered and raised swap the dark
    // and light edges, as do engraved and embossed; other styles draw no frame.
    switch (frameStyle_) {
    case PYX_pyxbase::fsSimple:
        c.Pen().SetColor(colorBakG_);
        Line(c, {{0, H - 1}, {0, 0}, {W - 1, 0}, {W - 1, H - 1}, {0, H - 1}});
        break;
    case PYX_pyxbase::fsLowered: raisedOrLowered(frameDark_, frameLight_); break;
    case PYX_pyxbase::fsRaised: raisedOrLowered(frameLight_, frameDark_); break;
    case PYX_pyxbase::fsEmbossed: embossed(frameLight_, frameDark_); break;
    case PYX_pyxbase::fsEngraved: embossed(frameDark_, frameLight_); break;
    default: break;
    }
}

} // namespace PYX_Meter
