// What the map control keeps between paints so that a paint costs what
// changed: the image positions of the landmarks with a grid over them, the
// graticule's lines in image coordinates, landmark symbols drawn once and
// copied, and what the view image holds.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "mapkit/PYX_geomap.h"

namespace PYX_geomap {

// A landmark symbol as the canvas draws it: the pixels it writes, in runs
// per row, relative to the symbol's centre. Drawing a symbol is an exact
// copy of the canvas's own drawing because all of it is solid paint.
struct TSymbolSprite {
    struct Run {
        int32_t Dx, Dy, Len;
        uint32_t Start; // into Colors
    };
    std::vector<Run> Runs;
    std::vector<uint32_t> Colors;
    // The box of every run around the centre (half-open).
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TSymbolKey {
    TLandMarkElement Element;
    bool Transp;
    uint8_t Parity; // bit 0: X odd, bit 1: Y odd (halves round to even)
    vcl::TColor Fg, Bg;
    int32_t Size, Dir, Leng;
    friend bool operator==(const TSymbolKey&, const TSymbolKey&) = default;
};

struct TSymbolKeyHash {
    size_t operator()(const TSymbolKey& k) const noexcept
    {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        auto mix = [&h](uint64_t v) { h = (h ^ v) * 0xBF58476D1CE4E5B9ull; h ^= h >> 29; };
        mix(uint64_t(k.Element) | uint64_t(k.Transp) << 8 | uint64_t(k.Parity) << 16);
        mix(uint64_t(k.Fg) | uint64_t(k.Bg) << 32);
        mix(uint64_t(uint32_t(k.Size)) | uint64_t(uint32_t(k.Dir)) << 32);
        mix(uint64_t(uint32_t(k.Leng)));
        return static_cast<size_t>(h);
    }
};

struct TGeoMap::TRenderCache {
    // What the view image holds: the scene at this size and view, valid
    // until something other than the view changes.
    bool ViewValid = false;
    int32_t W = 0, H = 0;
    double M = 0;
    int32_t PanX = 0, PanY = 0;
    // The magnification of the last paint that composed the whole view: a
    // second one at the same magnification below the cache limit builds the
    // cache image.
    double LastFullMag = 0;

    // Landmark positions in image pixels (Ok false where the calibration
    // gives none) and a grid of cells over them; marks whose symbols reach
    // farther than sprites do are listed apart.
    bool MarksValid = false;
    std::vector<vcl::TPoint> Pos;
    std::vector<uint8_t> Ok;
    int64_t GridX0 = 0, GridY0 = 0, Cell = 64;
    int32_t GridW = 0, GridH = 0;
    std::vector<std::vector<int32_t>> Cells;
    std::vector<int32_t> Wide;
    int32_t Reach = 0; // the farthest any gridded symbol reaches from its centre
    // Per landmark and parity of its position, its symbol (null until drawn).
    std::vector<const TSymbolSprite*> SpriteOf;
    std::vector<uint8_t> Picked; // scratch

    // The graticule's polylines in image pixels (models other than the
    // parabolic one, whose lines depend on the view) and the largest
    // coordinate among them.
    bool GratValid = false;
    std::vector<std::vector<vcl::TPoint>> Grat;
    int64_t GratExtent = 0;

    std::unordered_map<TSymbolKey, TSymbolSprite, TSymbolKeyHash> Sprites;

    // The map reduced by 2, 4, 8...: Levels[k - 1] is the 2 x 2 average of
    // the level above, made when first needed, dropped with the map.
    std::vector<vcl::TBitmap> Levels;

    // Landmarks by geographic position: a grid of cells over latitude and
    // longitude for the nearest-landmark search (finite positions only; no
    // other can be nearest).
    bool NearValid = false;
    double NearLat0 = 0, NearLong0 = 0, NearCellLat = 1, NearCellLong = 1;
    int32_t NearRows = 0, NearCols = 0;
    std::vector<std::vector<int32_t>> NearCells;

    void Invalidate() noexcept
    {
        ViewValid = false;
        MarksValid = false;
        GratValid = false;
        NearValid = false;
    }
};

// Copies R of the view image to the same place of D in the view's 15-bit
// colours (the view is composed in full colour).
void CopyQuantised15(const vcl::TSurface& D, const vcl::TSurface& S, const vcl::TRect& R);

} // namespace PYX_geomap
