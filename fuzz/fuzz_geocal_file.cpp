// The calibration-file readers on arbitrary input: the free parser and the
// map control's reader must agree on what they find, refuse malformed content
// with EPYXGeoMapError only, and what the parser read must read back the same
// after writing.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_memfile.h"
#include "mapkit/PYX_geomap.h"
#include "vcl/Streams.h"

using namespace PYX_geomap;

namespace {

// Written with a fixed number of decimals: half a unit of the last one, or
// the precision of the double for large values.
bool Near(double a, double b, int decimals)
{
    return std::fabs(a - b) <= 0.5000001 * std::pow(10.0, -decimals) + std::fabs(a) * 1e-15;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string id;
    if (size > 0) {
        static const char* const ids[] = {"", "a", "B", "x y"};
        id = ids[data[0] % 4];
        ++data;
        --size;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const MemFile in(text);

    TCalibData d;
    TCalibModel m = cmBiquadraticPn;
    bool found = false, failed = false;
    try {
        found = ParseCalibData(in.Path(), id, d, m);
    } catch (const EPYXGeoMapError&) {
        failed = true;
    }
    // The stream form reads the same.
    {
        vcl::TStringStream s{std::string(text)};
        TCalibData ds;
        TCalibModel ms = cmBiquadraticPn;
        bool fs = false, es = false;
        try {
            fs = ParseCalibData(s, id, ds, ms);
        } catch (const EPYXGeoMapError&) {
            es = true;
        }
        if (fs != found || es != failed || (found && !(ds == d && ms == m))) std::abort();
    }
    // The control is never stricter than the parser (it drops short lines
    // before they count against the capacity). Pictures are not looked up.
    {
        TGeoMap map(nullptr);
        map.OnMapImageRequest = [](vcl::TObject*, std::string& name) { name.clear(); };
        bool ef = false;
        try {
            map.LoadCalDataFromXML(in.Path(), id);
        } catch (const EPYXGeoMapError&) {
            ef = true;
        }
        if (ef && !failed) std::abort();
    }
    if (!found) return 0;
    if (d.NumGratLines < 0 || d.NumGratLines > MaxGratLines || d.NumCalPoints < 0 || d.NumCalPoints > MaxCalPoints)
        std::abort();

    vcl::TMemoryStream out;
    WriteRawCalDataToStream(out, true, "back", d, m);
    out.SetPosition(0);
    TCalibData b;
    TCalibModel mb = cmParabolicIp;
    if (!ParseCalibData(out, "back", b, mb) || mb != m) std::abort();
    // Texts with line breaks or other control bytes are not compared: the
    // writer keeps them as they are.
    auto plain = [](const std::string& s) {
        for (unsigned char c : s)
            if (c < 32) return false;
        return true;
    };
    if (plain(d.MapName) && plain(d.Caption) && (b.MapName != d.MapName || b.Caption != d.Caption)) std::abort();
    if (b.NumGratLines != d.NumGratLines || b.NumCalPoints != d.NumCalPoints) std::abort();
    for (int32_t i = 0; i < d.NumGratLines; ++i) {
        const TGratLine &x = d.GratLines[size_t(i)], &y = b.GratLines[size_t(i)];
        if (x.Kind != y.Kind || x.NumPoints != y.NumPoints || x.Points != y.Points) std::abort();
        if (!(std::fabs(x.Value - y.Value) <= std::fabs(x.Value) * 1e-14)) std::abort();
    }
    for (int32_t k = 0; k < d.NumCalPoints; ++k) {
        const TCalPoint &x = d.CalPoints[size_t(k)], &y = b.CalPoints[size_t(k)];
        if (x.X != y.X || x.Y != y.Y || !Near(x.Lat, y.Lat, 5) || !Near(x.Long, y.Long, 5)) std::abort();
    }
    for (size_t k = 0; k < 4; ++k)
        if (!Near(d.Corners[k].Lat, b.Corners[k].Lat, 5) || !Near(d.Corners[k].Long, b.Corners[k].Long, 5))
            std::abort();
    if (!Near(d.Resolution, b.Resolution, 3)) std::abort();
    return 0;
}
