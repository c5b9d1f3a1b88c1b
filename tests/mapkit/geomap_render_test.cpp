// The map control's composition: a pan that moves the picture and draws
// only what came into view must give exactly the picture composed from
// scratch, at every magnification and smoothing, with and without the
// cache, with landmarks of every symbol (copied, not drawn), graticule,
// calibration marks, highlight and frame. The reference control draws every
// symbol with the canvas and composes every paint anew, because it has a
// drawing event.
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "mapkit/PYX_geomap.h"
#include "vcl/Forms.h"

using namespace PYX_geomap;

namespace {

// The view (kW by kH) is smaller than the map picture (kMapW by kMapH), so a pan uncovers new
// strips of picture or of the area around it along the edges it moves towards.
constexpr int32_t kW = 301, kH = 203, kMapW = 400, kMapH = 300;

// Builds one map control with a fixed picture, calibration and landmark list; both scenes of a
// test get identical content. With Reference set, the control has an OnDrawLandmark handler, which
// the header comment says makes it draw every symbol with the canvas and compose every paint anew.
struct Scene {
    vcl::TForm form{nullptr};
    TGeoMap* map;

    Scene(bool Reference, int32_t ArrowLength = 12)
    {
        form.SetBounds(0, 0, 400, 300);
        map = new TGeoMap(&form);
        map->SetParent(&form);
        map->SetBounds(0, 0, kW, kH);
        vcl::TBitmap pic(kMapW, kMapH, vcl::pf24bit);
        for (int32_t y = 0; y < kMapH; ++y) {
            uint32_t* row = pic.ScanLine(y);
            // Neighbouring pixels differ in their channels, so a picture shifted by the wrong
            // amount shows up as a difference: for example (1, 0) is 0x010007 and (0, 1) is
            // 0x010500.
            for (int32_t x = 0; x < kMapW; ++x)
                row[x] = uint32_t((x * 7) & 0xFF) | uint32_t(((y * 5) & 0xFF) << 8) | uint32_t(((x ^ y) & 0xFF) << 16);
        }
        map->SetMapBitMap(pic);
        TCalibData d;
        // Calibration points sit on a 3 by 3 grid at the corners, the edge middles and the centre.
        // The centre latitude is raised by 0.05, so the biquadratic model is not a plain linear
        // mapping: at i = j = 1, X = 200, Y = 150, Lat = 50 - 1.5 + 0.05 = 48.55 and Long = 7.
        d.NumCalPoints = 9;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                TCalPoint& p = d.CalPoints[static_cast<size_t>(3 * i + j)];
                p.X = j * kMapW / 2;
                p.Y = i * kMapH / 2;
                p.Lat = 50 - p.Y * 0.01 + (i == 1 && j == 1 ? 0.05 : 0.0);
                p.Long = 5 + p.X * 0.01;
            }
        map->Calibration().SetCalibModel(cmBiquadraticPn);
        map->Calibration().SetCalibData(d);
        map->Calibration().CalcExtentsAndResolution();
        const vcl::TColor colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x000000, 0xFFFFFF, 0x123456};
        // A linear congruential generator with a fixed seed, so both scenes get the same 400
        // landmarks.
        uint32_t seed = 11;
        auto next = [&seed](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        for (int k = 0; k < 400; ++k) {
            TLandMark l;
            l.Lat = 47.2 + next(3200) * 0.001;
            l.Long = 4.8 + next(4400) * 0.001;
            // k % 10 cycles through element values 0 to 9.
            l.Element = static_cast<TLandMarkElement>(k % 10); // 9: an unknown element
            l.Size = 1 + int32_t(next(12));
            l.Dir = int32_t(next(720)) - 360;
            // The landmarks with k = 4, 54, 104 and so on get ArrowLength; the far-reaching test
            // passes 90 here.
            l.Leng = k % 50 == 4 ? ArrowLength : 3 + int32_t(next(20));
            l.ColorFg = colours[next(6)];
            l.ColorBg = colours[next(6)];
            l.Transp = next(2) == 0;
            l.Class = static_cast<uint8_t>(next(3));
            map->AddLandMarks({l});
        }
        // Class 2 is hidden, so about a third of the landmarks must not show in either view.
        map->SetClassVisibility(2, false);
        map->SetHighLM(7);
        map->SetShowGraticule(sgPointsAndLines);
        map->SetGratLineDist(0.5);
        if (Reference)
            map->OnDrawLandmark = [](vcl::TObject*, bool&, vcl::TCanvas&, vcl::TPoint&, const TLandMark&) {};
    }
};

// The first pixel where the views differ as the screen shows them (in
// 15-bit colours), or "" when they are the same.
std::string Difference(const TGeoMap& a, const TGeoMap& b)
{
    // Pixels are compared after quantising them to 15-bit colours.
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const uint32_t p = vcl::Quantise15(a.GetViewImage().ScanLine(y)[x]),
                           q = vcl::Quantise15(b.GetViewImage().ScanLine(y)[x]);
            if (p != q) return "at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(p) +
                               " instead of " + std::to_string(q);
        }
    return {};
}

TEST(GeoMapComposition, PannedViewsEqualViewsComposedAnew)
{
    // Pans by multiples of Unit image pixels move the picture by an even
    // number of screen pixels (or any number at whole magnifications); the
    // others are composed anew.
    struct Case {
        double m;
        // Unit is the pan step, in image pixels, whose multiples move the picture by a whole
        // number of screen pixels that can be reused.
        int32_t Unit; // 0: pans never move the picture at this magnification
    };
    // At 0.3 and 1.05 no pan can reuse the picture, so every step must compose the whole view.
    const Case cases[] = {{1.0, 1},  {0.5, 4}, {0.75, 8},  {1.5, 4},  {2.0, 1},
                          {0.25, 8}, {3.0, 1}, {0.375, 16}, {0.3, 0}, {1.05, 0}};
    for (const Case& c : cases)
        for (bool smooth : {true, false}) {
            SCOPED_TRACE("m " + std::to_string(c.m) + (smooth ? " smoothed" : " nearest"));
            Scene a(false), b(true);
            for (Scene* s : {&a, &b}) {
                s->map->SetAntiAlias(smooth);
                s->map->SetMagnification(c.m);
                // The start is left of and above the picture, so the view begins partly outside
                // it.
                s->map->SetTopLeft({-30, -20});
                s->map->ConstructInternalMapImg();
            }
            ASSERT_EQ(Difference(*a.map, *b.map), "");
            uint32_t seed = 5;
            int scrolled = 0;
            for (int step = 0; step < 40; ++step) {
                seed = seed * 1103515245u + 12345u;
                // dx lies in -16..16 and dy in -12..12.
                int32_t dx = int32_t((seed >> 8) % 33) - 16, dy = int32_t((seed >> 16) % 25) - 12;
                // On three steps out of four the pan is rounded to multiples of Unit: with dx =
                // -13 and Unit 8, -13 / 4 truncates to -3, giving -24. Every fourth step keeps the
                // raw pan, which must still give the same picture.
                if (c.Unit > 0 && step % 4 != 3) {
                    dx = dx / 4 * c.Unit;
                    dy = dy / 4 * c.Unit;
                }
                const vcl::TPoint p{a.map->GetTopLeft().X + dx, a.map->GetTopLeft().Y + dy};
                for (Scene* s : {&a, &b}) {
                    s->map->SetTopLeft(p);
                    s->map->ConstructInternalMapImg();
                }
                // Fewer composed pixels than the whole view means the call moved the old picture
                // and drew only the uncovered part.
                const int64_t composed = a.map->GetLastComposedPixels();
                if ((dx != 0 || dy != 0) && composed < int64_t(kW) * kH) ++scrolled;
                ASSERT_EQ(Difference(*a.map, *b.map), "") << "step " << step << " pan " << p.X << ", " << p.Y;
            }
            // Panning by whole units must scroll on more than a quarter of the 40 steps; at
            // magnifications without a unit it must never scroll.
            if (c.Unit > 0)
                EXPECT_GT(scrolled, 10);
            else
                EXPECT_EQ(scrolled, 0);
        }
}

TEST(GeoMapComposition, ChangesComposeEverythingAndNothingChangedComposesNothing)
{
    Scene a(false), b(true);
    for (Scene* s : {&a, &b}) {
        s->map->SetTopLeft({40, 30});
        s->map->ConstructInternalMapImg();
        s->map->SetTopLeft({44, 30});
        s->map->ConstructInternalMapImg();
    }
    // A 4-pixel pan composes only part of the view.
    EXPECT_LT(a.map->GetLastComposedPixels(), int64_t(kW) * kH);
    a.map->ConstructInternalMapImg();
    // A call with nothing changed composes no pixels at all.
    EXPECT_EQ(a.map->GetLastComposedPixels(), 0);

    // Each change alters what is drawn, so even combined with a small pan the whole view must be
    // composed again.
    const std::function<void(TGeoMap&)> changes[] = {
        [](TGeoMap& m) { m.SetColorGraticule(0x00FFFF); },
        [](TGeoMap& m) { m.SetHighLM(9); },
        [](TGeoMap& m) { m.SetClassVisibility(2, true); },
        [](TGeoMap& m) { m.AddLandMark(48.0, 6.0, 0); },
        [](TGeoMap& m) { m.RemoveLastLandMark(); },
        [](TGeoMap& m) { m.SetFrameStyle(PYX_pyxbase::fsLowered); },
        [](TGeoMap& m) { m.Calibration().SetCalibModel(cmConicConformal); },
    };
    for (size_t k = 0; k < std::size(changes); ++k) {
        for (Scene* s : {&a, &b}) {
            changes[k](*s->map);
            // The 2-pixel pan on its own would allow a scroll; the change must prevent it.
            s->map->SetTopLeft({s->map->GetTopLeft().X + 2, s->map->GetTopLeft().Y});
            s->map->ConstructInternalMapImg();
        }
        EXPECT_EQ(a.map->GetLastComposedPixels(), int64_t(kW) * kH) << "change " << k;
        EXPECT_EQ(Difference(*a.map, *b.map), "") << "change " << k;
    }
}

TEST(GeoMapComposition, SymbolsReachingFarAreDrawnAndStopScrolling)
{
    // Arrows 90 pixels long reach far beyond the strip uncovered by a 2-pixel pan.
    Scene a(false, 90), b(true, 90);
    for (Scene* s : {&a, &b}) {
        s->map->SetTopLeft({10, 10});
        s->map->ConstructInternalMapImg();
        s->map->SetTopLeft({12, 10});
        s->map->ConstructInternalMapImg();
    }
    // Such symbols make the control compose the whole view instead of moving the picture.
    EXPECT_EQ(a.map->GetLastComposedPixels(), int64_t(kW) * kH);
    EXPECT_EQ(Difference(*a.map, *b.map), "");
}

} // namespace
