// Random sequences of view operations, property changes, landmark edits,
// mouse events and paints on a small calibrated map. The magnification must
// stay finite and within its bounds, what a paint composed (after a pan
// perhaps only what came into view) must equal a composition from scratch,
// and nothing may crash or overflow.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "mapkit/PYX_geomap.h"
#include "vcl/Forms.h"
#include "vcl/TestHooks.h"

namespace {

// Reads fuzz bytes front to back. Once they run out, Byte returns 0, so Int then yields INT32_MAX
// and Real yields NaN instead of failing.
struct Reader {
    const uint8_t* p;
    size_t n;
    bool Empty() const { return n == 0; }
    uint8_t Byte()
    {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    // The first byte picks the kind. Remainders 0 and 1 give the extremes, 2 gives a full 32-bit
    // value from four more bytes, and the other five remainders give a 16-bit value reduced into
    // -699..699. For example, bytes 3, 0x01, 0x2C give 300.
    int32_t Int()
    {
        // Small values mostly, the extremes sometimes.
        const uint8_t k = Byte();
        switch (k % 8) {
        case 0: return INT32_MAX;
        case 1: return INT32_MIN;
        case 2: return static_cast<int32_t>((uint32_t(Byte()) << 24) | (uint32_t(Byte()) << 16) | (Byte() << 8) | Byte());
        default: return static_cast<int32_t>(int16_t((Byte() << 8) | Byte())) % 700;
        }
    }
    // Uses the same selector scheme as Int: NaN, infinity, an arbitrary 64-bit pattern (which may
    // itself be a NaN, infinity or subnormal), or a 16-bit value in steps of 1/256. For example,
    // bytes 3, 0x01, 0x00 give 1.0.
    double Real()
    {
        const uint8_t k = Byte();
        switch (k % 8) {
        case 0: return std::nan("");
        case 1: return INFINITY;
        case 2: {
            uint64_t b = 0;
            for (int i = 0; i < 8; ++i) b = (b << 8) | Byte();
            double d;
            std::memcpy(&d, &b, 8);
            return d;
        }
        default: return (int16_t((Byte() << 8) | Byte())) / 256.0;
        }
    }
};

// Builds a 3 by 3 grid of calibration points 32 pixels apart across and 24 down over the 64x48
// picture, plus two parallels and two meridians of three points each. The model comes from the
// byte mod 4, and extents and resolution are computed last, from the data just set.
void Calibrate(PYX_geomap::TGeoMap& m, uint8_t model)
{
    using namespace PYX_geomap;
    TCalibData d;
    d.NumCalPoints = 9;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            TCalPoint& p = d.CalPoints[static_cast<size_t>(3 * i + j)];
            p.X = j * 32;
            p.Y = i * 24;
            // Latitude falls 10 degrees per row and shifts half a degree per column, so the grid
            // is slightly skewed. For example, row 1, column 2 sits at pixel (64, 24), 51 N, 40 E.
            p.Lat = 60 - i * 10.0 + j * 0.5;
            p.Long = 10 + j * 15.0;
        }
    d.NumGratLines = 4;
    for (int l = 0; l < 4; ++l) {
        TGratLine& g = d.GratLines[static_cast<size_t>(l)];
        g.Kind = l < 2 ? gtlParallel : gtlMeridian;
        // The parallels lie at 60 and 40 and the meridians at 10 and 40. A parallel's points climb
        // one pixel per point from y = l*48, and a meridian's points move one pixel right per
        // point from x = (l-2)*64.
        g.Value = l < 2 ? 60 - l * 20 : 10 + (l - 2) * 30;
        g.NumPoints = 3;
        for (int k = 0; k < 3; ++k)
            g.Points[static_cast<size_t>(k)] = l < 2 ? TGratLinePoint{k * 32, l * 48 + k} : TGratLinePoint{(l - 2) * 64 + k, k * 24};
    }
    m.Calibration().SetCalibModel(static_cast<TCalibModel>(model % 4));
    m.Calibration().SetCalibData(d);
    m.Calibration().CalcExtentsAndResolution();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PYX_geomap;
    Reader r{data, size};
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 160, 120);
    auto* map = new TGeoMap(&form);
    map->SetParent(&form);
    map->SetBounds(0, 0, 150, 110);
    // A filled rectangle on the picture gives paints something other than one uniform colour to
    // compare.
    vcl::TBitmap pic(64, 48, vcl::pf24bit);
    pic.Canvas().Brush().SetColor(0x336699);
    pic.Canvas().FillRect({8, 8, 40, 30});
    map->SetMapBitMap(pic);
    // The first input byte chooses the calibration model before any operation runs.
    Calibrate(*map, r.Byte());
    // Six landmarks at 45..50 N and 15..30 E fall inside the calibrated 40..61 N, 10..40 E area,
    // with differing element kinds, so paints and removals find them.
    for (int i = 0; i < 6; ++i)
        map->AddLandMark(45 + i, 15 + i * 3, 0, static_cast<TLandMarkElement>(i), uint8_t(i), "lm", 0, i, 0xFF, 0xFF00,
                         4, i % 2 == 0, i * 60, 12);
    int steps = 0;
    // Runs at most 200 operations. A button byte is read on every step, even for operations that
    // ignore it.
    while (!r.Empty() && steps++ < 200) {
        const uint8_t op = r.Byte();
        const auto button = static_cast<vcl::TMouseButton>(r.Byte() % 3);
        switch (op % 26) {
        case 0: map->SetMagnification(r.Real()); break;
        case 1: map->SetTopLeft({r.Int(), r.Int()}); break;
        case 2: map->ZoomFitPage(); break;
        case 3: map->PanMapToFillWindow(); break;
        case 4: map->BringMapPixelToCenter({r.Int(), r.Int()}); break;
        case 5: map->BringLocationToCenter(r.Real(), r.Real()); break;
        // The modulo keeps the sign, so the argument runs from -19 to 19; for example, INT32_MIN
        // gives -8.
        case 6: map->ZoomHistory(r.Int() % 20); break;
        case 7: map->ZoomStateOnStack(); break;
        case 8: map->SetMouseAction(static_cast<PYX_pyxbase::TMouseActMode>(r.Byte() % 15)); break;
        // Mouse positions stay within a million pixels (the form's input
        // routing works in 32 bits).
        case 9: vcl::test::MouseDown(*map, r.Int() % 1000000, r.Int() % 1000000, button, {r.Byte() & 1 ? vcl::ssCtrl : vcl::ssShift}); break;
        case 10: vcl::test::MouseMove(*map, r.Int() % 1000000, r.Int() % 1000000, {vcl::ssLeft}); break;
        case 11: vcl::test::MouseUp(*map, r.Int() % 1000000, r.Int() % 1000000, button); break;
        case 12: map->SetShowGraticule(static_cast<TShowGrat>(r.Byte() % 5)); break;
        case 13: map->SetGratLineDist(r.Real()); break;
        case 14: map->AddLandMark(r.Real(), r.Real(), 0); break;
        case 15: map->RemoveLandMark(r.Real(), r.Real(), r.Int(), r.Real()); break;
        case 16: map->SetHighLM(r.Int()); break;
        // Width and height are 0..255, so empty client areas occur.
        case 17: map->SetBounds(0, 0, r.Byte(), r.Byte()); break;
        case 18: {
            // What the paint composed (perhaps only a strip after a pan)
            // must be what a composition from scratch gives.
            form.PaintPending();
            // The client size is read after the paint, so the compared rows match the current
            // bounds.
            const int32_t W = map->GetClientWidth(), H = map->GetClientHeight();
            map->ConstructInternalMapImg();
            std::vector<uint32_t> seen;
            // Compared as the screen shows them, in 15-bit colours.
            auto shown = [&](int32_t y) {
                std::vector<uint32_t> row(map->GetViewImage().ScanLine(y), map->GetViewImage().ScanLine(y) + W);
                for (uint32_t& p : row) p = vcl::Quantise15(p);
                return row;
            };
            for (int32_t y = 0; y < H; ++y) {
                const std::vector<uint32_t> row = shown(y);
                seen.insert(seen.end(), row.begin(), row.end());
            }
            // Toggling anti-aliasing and restoring it leaves the setting unchanged before the
            // second construction, which is compared against the rows recorded above.
            const bool aa = map->GetAntiAlias();
            map->SetAntiAlias(!aa);
            map->SetAntiAlias(aa);
            map->ConstructInternalMapImg();
            // Row y of the recording starts at y*W; any differing pixel aborts.
            for (int32_t y = 0; y < H; ++y)
                if (!std::equal(seen.begin() + ptrdiff_t(y) * W, seen.begin() + ptrdiff_t(y + 1) * W,
                                shown(y).begin()))
                    std::abort();
            break;
        }
        case 19: map->SetAntiAlias(r.Byte() & 1); break;
        case 20: map->SetCacheMagLimit(r.Real()); break;
        case 21: map->SetConfinePanToMapImage(r.Byte() & 1); break;
        case 22: map->MouseBoxAbort(); break;
        case 24: {
            // Small pans, by steps that a composition may scroll.
            const int32_t unit = 1 << (r.Byte() % 4);
            const int32_t dx = (int32_t(r.Byte() % 17) - 8) * unit, dy = (int32_t(r.Byte() % 17) - 8) * unit;
            map->SetTopLeft({map->GetTopLeft().X + dx, map->GetTopLeft().Y + dy});
            break;
        }
        case 25: {
            // Eight fixed magnifications from a quarter to three times.
            static constexpr double kMags[] = {0.25, 0.375, 0.5, 0.75, 1, 1.5, 2, 3};
            map->SetMagnification(kMags[r.Byte() % 8]);
            break;
        }
        case 23: {
            vcl::TBitmap b(40, 30, vcl::pf24bit);
            // The destination offsets run from -49 to 49, which reach past the 40x30 bitmap on
            // either side.
            map->CopyToBMP(b, {r.Int() % 50, r.Int() % 50}, r.Real(), r.Int(), r.Int(), r.Int(), r.Int());
            break;
        }
        }
        // Checked after every operation, including those that only move the mouse or paint.
        const double m = map->GetMagnification();
        if (!std::isfinite(m) || m < TGeoMap::MinMagnification || m > TGeoMap::MaxMagnification) std::abort();
    }
    // Flushes the paints left pending by the final operations.
    form.PaintPending();
    return 0;
}
