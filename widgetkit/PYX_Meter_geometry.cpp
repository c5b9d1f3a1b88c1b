// The meter's drawing-free geometry: layouts, the scale raster, the scale
// mapping and the logarithmic ticks.
#include "widgetkit/PYX_Meter.h"

#include <algorithm>
#include <cmath>

#include "vcl/System.h"

namespace PYX_Meter {

TMeterGeometry CalcMeterGeometry(TMeterLayout Layout, int32_t W, int32_t H, int32_t RB, int32_t RS,
                                 int32_t RT) noexcept
{
    // 64-bit sums: rims and sizes may be anything a setter accepted.
    const double height = double(int64_t(H) - RB - RT - 16);
    const double halfWidth = double(int64_t(W / 2) - RS - 8);
    TMeterGeometry g;
    g.Cx = W / 2;
    const int32_t cyBottom = vcl::SatRound(double(int64_t(H) - RB - 8));
    auto hanging = [&](double r) { return vcl::SatRound(double(RT) + 8 + r); };
    switch (Layout) {
    case mlCirc90:
        g.Span = 90;
        g.R = height;
        g.Cy = cyBottom;
        break;
    case mlCirc120:
        g.Span = 120;
        g.R = std::min(height, (double(W) / 2 - RS - 8) * 1.1547);
        g.Cy = cyBottom;
        break;
    case mlCirc180:
        g.Span = 180;
        g.R = std::min(height, halfWidth);
        g.Cy = cyBottom;
        break;
    case mlCirc270:
        g.Span = 270;
        g.R = std::min(halfWidth, height / 1.7071);
        g.Cy = hanging(g.R);
        break;
    case mlCirc300:
        g.Span = 300;
        g.R = std::min(halfWidth, height / 1.866);
        g.Cy = hanging(g.R);
        break;
    case mlCirc360:
    default:
        g.Span = 360;
        g.R = std::min(halfWidth, height / 2);
        g.Cy = hanging(g.R);
        break;
    }
    return g;
}

TScaleRaster CalcScaleRaster(double Min, double Max, int32_t NrTicks) noexcept
{
    TScaleRaster r;
    r.First = Min;
    if (!(Max != Min) || !std::isfinite(Min) || !std::isfinite(Max) || NrTicks < 1) return r;
    const double dir = Min < Max ? 1.0 : -1.0;
    // |Max - Min| without overflow: halves first.
    const double halfSpan = std::fabs(Max / 2 - Min / 2);
    double x = std::log10(halfSpan) + std::log10(2.0) - std::log10(double(NrTicks));
    double f = x - std::trunc(x);
    if (std::fabs(f) < 1e-10 || std::fabs(f) > 0.9999999999) {
        f = 0;
        x = vcl::Round(x);
    }
    if (x < 0 && f != 0) x -= 1;
    if (f < 0) f += 1;
    static const double log2 = std::log10(2.0), log5 = std::log10(5.0);
    if (f < log2 + 1e-10) {
        x = std::trunc(x);
        r.Subdivisions = 5;
    } else if (f < log5 + 1e-10) {
        x = std::trunc(x) + log2;
        r.Subdivisions = 4;
    } else {
        x = std::trunc(x) + log5;
        r.Subdivisions = 5;
    }
    const double step = dir * std::pow(10.0, x);
    if (!std::isfinite(step) || step == 0) return TScaleRaster{Min, 0, 1};
    double first = (std::trunc(Min / step) - 1) * step;
    // A step far below the magnitude of Min makes no progress: a few steps
    // settle any representable case, the bound keeps the rest finite.
    for (int i = 0; i < 64 && dir * (Min - first) > 0.001 * std::fabs(step); ++i) first += step;
    if (!std::isfinite(first)) return TScaleRaster{Min, 0, 1};
    r.First = first;
    r.Step = step;
    return r;
}

double ScaleFraction(double V, double Min, double Max, bool Log) noexcept
{
    if (Log && V > 0 && Min > 0 && Max > 0) {
        const double d = std::log(Max) - std::log(Min);
        return d == 0 ? 0.0 : (std::log(V) - std::log(Min)) / d;
    }
    // Halves keep the differences finite for any pair of finite values.
    const double d = Max / 2 - Min / 2;
    if (d == 0 || !std::isfinite(d)) return 0.0;
    const double u = (V / 2 - Min / 2) / d;
    return std::isfinite(u) ? u : 0.0;
}

std::vector<TLogTick> LogScaleTicks(double Min, double Max)
{
    std::vector<TLogTick> ticks;
    if (!(Min > 0) || !(Max > Min) || !std::isfinite(Max)) return ticks;
    const double e = std::floor(std::log10(0.999999999 * Min));
    if (!std::isfinite(e)) return ticks;
    // Doubles hold some 630 decades; the bound only guards the loop.
    for (int decade = 0; decade < 700; ++decade) {
        const double g = std::pow(10.0, e + decade);
        if (!std::isfinite(g) || 0.999999999 * g > Max) break;
        for (int k = 1; k <= 9; ++k) {
            const double t = k * g;
            if (t / 0.999999999 > Min && t * 0.999999999 < Max) ticks.push_back({t, k == 1 || k == 2 || k == 5});
        }
    }
    return ticks;
}

} // namespace PYX_Meter
