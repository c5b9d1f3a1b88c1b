// Gallery page of the atlas control: the sample world map and three regional
// maps cut from it and enlarged (Europe, North America, the Alps), each with
// a calibration file of its own written at run time; the atlas switches
// between them by resolution and outlines the others.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "gallery.h"
#include "mapkit/PYX_geoatlas.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

using namespace PYX_geomap;
using PYX_geoatlas::TGeoAtlas;

namespace {

const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

struct TRegion {
    const char* File;
    const char* Caption;
    double South, North, West, East;
    int Scale; // pixels per degree
};

// The sample world map holds 4 pixels per degree from 90 N 180 W.
constexpr TRegion kRegions[] = {
    {"europe", "Europe (8 px per degree)", 34, 72, -25, 45, 8},
    {"america", "North America (8 px per degree)", 14, 62, -130, -55, 8},
    {"alps", "The Alps (32 px per degree)", 43.5, 48.5, 5, 17, 32},
};

// Cuts the regions from the world map into Dir, each enlarged to its scale
// and calibrated with 9 points; returns the calibration files.
std::vector<std::string> MakeRegionalMaps(const std::filesystem::path& Dir)
{
    std::filesystem::create_directories(Dir);
    vcl::TBitmap world;
    world.LoadFromFile((kData / "world.bmp").string());
    std::vector<std::string> files;
    for (const TRegion& r : kRegions) {
        const int32_t w = vcl::SatRound((r.East - r.West) * r.Scale), h = vcl::SatRound((r.North - r.South) * r.Scale);
        const vcl::TRect from{vcl::SatRound((r.West + 180) * 4), vcl::SatRound((90 - r.North) * 4),
                              vcl::SatRound((r.East + 180) * 4), vcl::SatRound((90 - r.South) * 4)};
        vcl::TBitmap cut(w, h);
        cut.Canvas().CopyRect({0, 0, w, h}, world.Surface(), from);
        const std::string picture = (Dir / (std::string(r.File) + ".bmp")).string();
        cut.SaveToFile(picture);
        TGeoMap map(nullptr);
        map.SetMapImgName(picture);
        map.SetCalibModel(cmBiquadraticPn);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                map.Calibration().AddCalibPoint(r.North - (r.North - r.South) * i / 2, r.West + (r.East - r.West) * j / 2,
                                                w * j / 2, h * i / 2);
        map.Calibration().SetCaption(r.Caption);
        const std::string cal = (Dir / (std::string(r.File) + ".xml")).string();
        map.SaveCalDataAsXML(cal, "");
        files.push_back(cal);
    }
    return files;
}

std::filesystem::path MapsDir()
{
    return std::filesystem::temp_directory_path() / ("pyx_gallery_atlas_" + std::to_string(::getpid()));
}

// Shows the current map as a whole, with graticule lines at a distance
// that suits its scale.
void FitCurrent(TGeoAtlas& a)
{
    const double res = a.GetMapDef(a.GetCurrentMap()).Resolution;
    a.GeoMap().SetGratLineDist(res > 20000 ? 30 : res > 5000 ? 10 : 2);
    a.GeoMap().ZoomFitPage();
}

std::string Describe(TGeoAtlas& a)
{
    const PYX_geoatlas::TMapDefinition d = a.GetMapDef(a.GetCurrentMap());
    return d.Caption + ", " + std::to_string(vcl::SatRound(d.Resolution)) + " m per pixel";
}

TGeoAtlas* MakeAtlas(vcl::TWinControl& Parent, int32_t W, int32_t H)
{
    auto* atlas = new TGeoAtlas(&Parent);
    atlas->SetParent(&Parent);
    atlas->SetBounds(0, 0, W, H);
    atlas->RegisterMap((kData / "world.xml").string());
    for (const std::string& f : MakeRegionalMaps(MapsDir())) atlas->RegisterMap(f);
    atlas->GeoMap().SetShowGraticule(sgLines);
    atlas->SetMapOutlineColor(0x0000FF);
    atlas->SelectMap(1);
    FitCurrent(*atlas);
    return atlas;
}

void RenderAtlas(const std::filesystem::path& dir)
{
    gallery::Heading("Atlas");
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 800, 500);
    TGeoAtlas* atlas = MakeAtlas(form, 800, 500);
    for (int32_t i = 1; i <= atlas->GetNumMaps(); ++i) {
        const auto d = atlas->GetMapDef(i);
        gallery::Print("map " + std::to_string(i) + ": " + d.Caption + ", " + std::to_string(vcl::SatRound(d.Resolution)) +
                       " m per pixel\n");
    }
    auto shot = [&](const std::string& file, const std::string& what) {
        form.PaintPending();
        gallery::Wrote(form.BackBuffer(), dir, file, what);
    };
    shot("atlas_world.png", "the world map with the outlines of the three regional maps in red");
    // Zooming in at Vienna goes to Europe, then to the Alps; zooming out
    // from the Alps goes back to Europe.
    const double res = atlas->GetMapDef(1).Resolution;
    atlas->ZoomIn(48.2, 16.4, res);
    FitCurrent(*atlas);
    gallery::Print("zoom in at Vienna: " + Describe(*atlas) + "\n");
    shot("atlas_europe.png", "zoomed in at Vienna: Europe, the Alps outlined");
    atlas->ZoomIn(47.0, 11.0, atlas->GetMapDef(atlas->GetCurrentMap()).Resolution);
    FitCurrent(*atlas);
    gallery::Print("zoom in at Innsbruck: " + Describe(*atlas) + "\n");
    shot("atlas_alps.png", "zoomed in again: the Alps at 32 pixels per degree");
    atlas->ZoomOut(47.0, 11.0, atlas->GetMapDef(atlas->GetCurrentMap()).Resolution);
    gallery::Print("zoom out: " + Describe(*atlas) + "\n");
    std::error_code ec;
    std::filesystem::remove_all(MapsDir(), ec);
}

void BuildAtlas(vcl::TWinControl& host)
{
    const int32_t W = std::min(host.GetClientWidth() - 20, 1040), H = std::min(host.GetClientHeight() - 50, 560);
    TGeoAtlas* atlas = MakeAtlas(host, std::max(W, 400), std::max(H, 250));
    atlas->SetLeft(10);
    atlas->SetTop(10);
    auto* info = new vcl::TLabel(&host);
    info->SetBounds(10, atlas->GetTop() + atlas->GetHeight() + 8, 1000, 18);
    info->SetCaption("Press the magnifier, then click to zoom in (right button: out); or pick a map from the list.");
    info->SetParent(&host);
    // After a change of map the new one is shown whole.
    auto shown = std::make_shared<int32_t>(atlas->GetCurrentMap());
    auto show = [atlas, info, shown](vcl::TObject*) {
        if (*shown == atlas->GetCurrentMap()) return;
        *shown = atlas->GetCurrentMap();
        FitCurrent(*atlas);
        info->SetCaption("Showing: " + Describe(*atlas));
    };
    atlas->OnCBoxMapsChange = show;
    atlas->OnMouseUp = [show](vcl::TObject* s, vcl::TMouseButton, vcl::TShiftState, int, int) { show(s); };
}

const gallery::Registrar atlasPage({"61 Atlas", RenderAtlas, BuildAtlas});

} // namespace
