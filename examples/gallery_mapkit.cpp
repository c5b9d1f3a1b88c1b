// Gallery page of the map control: the sample world map with its graticule
// and the sample time-zone locations as landmarks; in the window mode the
// map pans and zooms with the mouse and reports the position under it.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gallery.h"
#include "mapkit/PYX_geomap.h"
#include "numkit/numkit.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

using namespace PYX_geomap;

namespace {

// The path is built from the source file's own location, so the data files are found however the
// gallery is started and whatever its working directory is.
const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

// The calibration of examples/data/world.bmp (also in world.xml): 4 pixels
// per degree, the top-left corner at 90 N 180 W.
void CalibrateWorld(TGeoMap& map)
{
    // Nine points are placed at the corners, edge midpoints and centre of the image. With integer
    // division, a width of 1440 gives X = 0, 720 and 1440, and X = 720 maps to Long = -180 + 180 =
    // 0. Y = 360 likewise maps to Lat = 90 - 90 = 0.
    const int32_t w = map.GetMapWidth(), h = map.GetMapHeight();
    TCalibData d;
    d.Caption = "World, equirectangular, 4 pixels per degree";
    d.NumCalPoints = 9;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            TCalPoint& p = d.CalPoints[static_cast<size_t>(3 * i + j)];
            p.X = j * w / 2;
            p.Y = i * h / 2;
            p.Lat = 90 - p.Y / 4.0;
            p.Long = -180 + p.X / 4.0;
        }
    // The model and the points are set first, so that the extents and resolution are computed from
    // both.
    map.Calibration().SetCalibModel(cmBiquadraticPn);
    map.Calibration().SetCalibData(d);
    map.Calibration().CalcExtentsAndResolution();
}

// The sample time-zone locations (examples/data/zones.csv: name, lat, lon,
// country) as landmarks: a symbol per continent.
std::vector<TLandMark> ZoneLandmarks()
{
    std::vector<TLandMark> marks;
    // If the file cannot be opened, every getline fails and the result is an empty list. The map
    // then simply has no landmarks.
    std::ifstream in(kData / "zones.csv");
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::stringstream s(line);
        std::string name, lat, lon;
        // Lines with fewer than three comma-separated fields are skipped. The country column is
        // never read.
        if (!std::getline(s, name, ',') || !std::getline(s, lat, ',') || !std::getline(s, lon, ',')) continue;
        TLandMark l;
        l.Lat = std::strtod(lat.c_str(), nullptr);
        l.Long = std::strtod(lon.c_str(), nullptr);
        // If the name has no '/', find returns npos and npos + 1 wraps to 0, so the whole name
        // becomes the identifier. It is cut to LMIdentifierLength characters either way.
        l.Ident = name.substr(name.find('/') + 1, LMIdentifierLength);
        // For a name without '/', substr(0, npos) takes the whole name. That matches none of the
        // four regions, so it falls through to the cross symbol.
        const std::string region = name.substr(0, name.find('/'));
        l.Size = 3;
        if (region == "Europe") {
            l.Element = lmSquare;
            l.ColorFg = 0x000080;
            l.ColorBg = 0x00C0FF;
        } else if (region == "America") {
            l.Element = lmTriangle;
            l.ColorFg = 0x800000;
            l.ColorBg = 0xFFC080;
            l.Size = 4;
        } else if (region == "Africa") {
            l.Element = lmSpade;
            l.ColorFg = 0x004000;
            l.ColorBg = 0x40FF40;
            l.Size = 4;
        } else if (region == "Asia") {
            l.Element = lmCircle;
            l.ColorFg = 0x400040;
            l.ColorBg = 0xFF80FF;
        } else {
            l.Element = lmCross;
            l.ColorFg = 0x000000;
            l.ColorBg = 0xFFFFFF;
        }
        marks.push_back(l);
    }
    return marks;
}

TGeoMap* MakeWorldMap(vcl::TWinControl* Parent, int32_t W, int32_t H)
{
    auto* map = new TGeoMap(Parent);
    map->SetBounds(0, 0, W, H);
    // With a null Parent the map is left unparented and the caller owns it, as RenderMaps does
    // through unique_ptr.
    if (Parent) map->SetParent(Parent);
    map->SetMapImgName((kData / "world.bmp").string());
    CalibrateWorld(*map);
    map->SetGratLineDist(30);
    map->SetShowGraticule(sgLines);
    map->SetColorGraticule(0x808080);
    // The landmarks are added after the calibration, which is what their latitude and longitude
    // are placed by.
    map->AddLandMarks(ZoneLandmarks());
    return map;
}

vcl::TBitmap Render(TGeoMap& map)
{
    // A temporary form the size of the map hosts it just long enough to paint.
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, map.GetWidth(), map.GetHeight());
    map.SetParent(&form);
    form.PaintPending();
    vcl::TBitmap b = form.BackBuffer();
    // The map is detached before the form goes out of scope, so it survives and RenderMaps can
    // change it and render it again.
    map.SetParent(nullptr);
    return b;
}

void RenderMaps(const std::filesystem::path& dir)
{
    auto map = std::unique_ptr<TGeoMap>(MakeWorldMap(nullptr, 1000, 500));
    // The same map object is reused for the Europe view below. Its magnification and centre are
    // set on top of this fitted state.
    map->ZoomFitPage();
    gallery::Wrote(Render(*map), dir, "geomap_world.png",
                   "the sample world map fitted to the view, 30-degree graticule, 312 time-zone locations");
    // Europe at twice the map's scale, landmark 'Vienna' highlighted.
    map->SetMagnification(2);
    map->BringLocationToCenter(50, 15);
    map->SetGratLineDist(5);
    map->SetFrameStyle(PYX_pyxbase::fsLowered);
    // Landmarks are numbered from 1. If several identifiers equal "Vienna", the last one found
    // stays highlighted.
    for (int32_t i = 1; i <= map->GetNumLandMarks(); ++i)
        if (map->GetLandMarkData(i).Ident == "Vienna") map->SetHighLM(i);
    map->SetHighLightProperties(0xFFFFFF, 0xFF0000, false);
    gallery::Wrote(Render(*map), dir, "geomap_europe.png",
                   "Europe at magnification 2: 5-degree graticule, Vienna highlighted in blue, lowered frame");
    // The calibration marks and the landmark symbols of every kind.
    auto marks = std::unique_ptr<TGeoMap>(MakeWorldMap(nullptr, 600, 300));
    marks->RemoveAllLandMarks();
    marks->ZoomFitPage();
    marks->SetShowGraticule(sgPointsAndLines);
    // The eight symbols are placed at latitude -45 and longitudes -150, -110, ..., 130, 40 degrees
    // apart. The cast relies on the element values 0 to 7. Odd e passes true for the transparency
    // flag.
    for (int e = 0; e < 8; ++e)
        marks->AddLandMark(-45, -150 + 40 * e, 0, static_cast<TLandMarkElement>(e), 0, "", 0, 0, 0x000000,
                           0x00C0FF, 8, e % 2 == 1, 45, 20);
    gallery::Wrote(Render(*marks), dir, "geomap_marks.png",
                   "calibration marks of the 9 points and the eight landmark symbols (odd ones transparent)");
    // A blank map of the Alps with its grid, and the calibration made for it.
    auto blank = std::make_unique<TGeoMap>(nullptr);
    blank->SetBounds(0, 0, 640, 480);
    // The map image is created under the output directory before the graticule and landmarks are
    // set on it.
    blank->CreateAndLoadEmptyMap((dir / "geomap_blank").string(), 45.5, 5.5, 48.5, 17, 0.5, 1, 640, 480);
    blank->SetShowGraticule(sgPoints);
    blank->AddLandMark(48.2082, 16.3738, 0, lmSquare, 0, "Vienna", 0, 0, 0x800000, 0xFFC080, 4, false, 0, 0);
    blank->AddLandMark(47.3769, 8.5417, 0, lmSquare, 0, "Zurich", 0, 0, 0x800000, 0xFFC080, 4, false, 0, 0);
    gallery::Wrote(Render(*blank), dir, "geomap_blank.png",
                   "a blank map made by CreateAndLoadEmptyMap: dashed grid with labels, its 9 calibration points, "
                   "two landmarks");
}

void BuildMaps(vcl::TWinControl& host)
{
    // The size follows the host's client area, with margins subtracted and upper caps applied. The
    // max calls below give a floor of 200 x 150. For example, an 800 x 600 client gives a 780 x
    // 550 map, and a 150 x 100 client gives 200 x 150.
    const int32_t W = std::min(host.GetClientWidth() - 20, 1040), H = std::min(host.GetClientHeight() - 50, 560);
    TGeoMap* map = MakeWorldMap(&host, std::max(W, 200), std::max(H, 150));
    map->SetLeft(10);
    map->SetTop(10);
    map->ZoomFitPage();
    // The history is cleared after the fit, so a right click never steps back to a view from
    // before the fitted one.
    map->ClearZoomHistory();
    auto* info = new vcl::TLabel(&host);
    info->SetBounds(10, map->GetTop() + map->GetHeight() + 8, 1000, 18);
    info->SetCaption("Drag to pan, wheel to zoom, right click for the last view.");
    info->SetParent(&host);
    map->OnMouseMove = [map, info](vcl::TObject*, vcl::TShiftState, int X, int Y) {
        // Mouse coordinates are turned into map image pixels first, because the latitude and
        // longitude are computed from image pixels.
        const vcl::TPoint p = map->ControlToMapImage({X, Y});
        bool v1 = false, v2 = false;
        const double lat = map->CalcLatitude(p.X, p.Y, v1), lon = map->CalcLongitude(p.X, p.Y, v2);
        // Positions where either coordinate cannot be computed leave the previous caption
        // unchanged.
        if (!v1 || !v2) return;
        std::string text = numkit::DegreeToStr(std::fabs(lat), PYX_pyxbase::dfDegMin, 0) + (lat >= 0 ? " N  " : " S  ") +
                           numkit::DegreeToStr(std::fabs(lon), PYX_pyxbase::dfDegMin, 0) + (lon >= 0 ? " E" : " W");
        // A result of 0 or less means no landmark was found, and no name is added.
        const int32_t n = map->FindLandMark(lat, lon, -1);
        if (n > 0) text += "   nearest: " + map->GetLandMarkData(n).Ident;
        text += "   magnification " + std::to_string(map->GetMagnification());
        info->SetCaption(text);
    };
    map->OnMouseWheel = [map](vcl::TObject*, vcl::TShiftState, int Delta, vcl::TPoint P, bool& Handled) {
        // The position comes in the form's coordinates.
        vcl::TForm* form = map->GetParentForm();
        // If the map has no parent form, the point is used as it is.
        const vcl::TPoint client = form ? map->ScreenToClient(form->ClientToScreen(P)) : P;
        // The image pixel under the cursor is taken before zooming, so that the same pixel is the
        // one centred afterwards.
        const vcl::TPoint at = map->ControlToMapImage(client);
        // 0.8 is 1/1.25, so one notch up and one down restore the magnification. For example, 2
        // becomes 2.5 and then 2 again.
        map->SetMagnification(map->GetMagnification() * (Delta > 0 ? 1.25 : 0.8));
        map->BringMapPixelToCenter(at);
        // Each wheel step is pushed on the zoom stack, which the right click in OnMouseUp pops
        // with ZoomHistory(-1).
        map->ZoomStateOnStack();
        Handled = true;
    };
    // The map must be able to take focus, or the wheel handler is never reached.
    map->SetTabStop(true);
    map->OnMouseDown = [map](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
        if (map->CanFocus()) map->SetFocus(); // the wheel goes to the focused control
    };
    map->OnMouseUp = [map](vcl::TObject*, vcl::TMouseButton B, vcl::TShiftState, int, int) {
        if (B == vcl::mbRight) map->ZoomHistory(-1);
    };
}

// A namespace-scope object, constructed at static initialisation, that hands the render and build
// functions to the gallery.
const gallery::Registrar mapsPage({"60 Maps", RenderMaps, BuildMaps});

} // namespace
