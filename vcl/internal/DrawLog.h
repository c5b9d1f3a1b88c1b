// The canvas operations as the test hooks' draw recorder sees them: each
// operation reports its call here before it draws (TestHooks.cpp listens).
#pragma once

#include "vcl/Graphics.h"

#include <cstddef>
#include <string>

namespace vcl::detail {

enum TDrawCallKind : uint8_t {
    dcTextOut, dcTextRect, dcFillRect, dcFrameRect, dcInvertRect, dcRectangle, dcLineTo, dcPolyline, dcPolygon,
    dcEllipse, dcArc, dcPie, dcChord, dcSetPixel, dcFloodFill, dcDraw, dcStretchDraw, dcCopyRect
};

struct TDrawCall {
    TDrawCallKind Kind;
    TRect Rect{};                  // box, destination or text clip
    const TPoint* Points = nullptr; // line ends, polygon points, radial points, text position
    size_t Count = 0;
    const std::string* Text = nullptr;
    TColor Color = clNone;         // pixel or flood-fill colour
};

using TDrawLogFn = void (*)(TCanvas& Canvas, const TDrawCall& Call);
// Set while a recorder listens; nullptr otherwise.
extern TDrawLogFn drawLog;

inline void LogDraw(TCanvas& Canvas, const TDrawCall& Call)
{
    if (drawLog) drawLog(Canvas, Call);
}

} // namespace vcl::detail
