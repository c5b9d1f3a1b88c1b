// The atlas control: registering and selecting maps, the list of maps,
// zooming between maps by resolution, the buttons and the mouse, pictures
// found beside their calibration files and the outlines of the other maps.
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mapkit/PYX_geoatlas.h"
#include "vcl/Forms.h"
#include "vcl/TestHooks.h"

using namespace PYX_geomap;
using PYX_geoatlas::TGeoAtlas;
using PYX_geoatlas::TMapDefinition;

namespace {

class GeoAtlas : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("pyx_geoatlas_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 520, 420);
        atlas = new TGeoAtlas(form.get());
        atlas->SetParent(form.get());
        atlas->SetBounds(0, 0, 500, 400);
    }
    void TearDown() override
    {
        form.reset();
        std::filesystem::remove_all(dir_);
    }

    std::string Path(const std::string& Name) const { return (dir_ / Name).string(); }

    // A white W x H picture covering LatS..LatN, LongW..LongE and its
    // calibration file (Miller, three points, the given resolution). The
    // file names the picture as MapName (default: the picture's name).
    std::string MakeMap(const std::string& Name, double LatS, double LatN, double LongW, double LongE,
                        double Resolution, const std::string& Caption = "", int32_t W = 400, int32_t H = 200,
                        const std::string& MapName = "")
    {
        vcl::TBitmap b(W, H);
        b.Canvas().Brush().SetColor(vcl::clWhite);
        b.Canvas().FillRect({0, 0, W, H});
        b.SaveToFile(Path(Name + ".bmp"));
        TCalibData d;
        d.MapName = MapName.empty() ? Name + ".bmp" : MapName;
        d.Caption = Caption;
        d.Resolution = Resolution;
        d.Corners = {TCoords{LatN, LongW}, {LatS, LongW}, {LatS, LongE}, {LatN, LongE}};
        d.NumCalPoints = 3;
        d.CalPoints[0] = {LatN, LongW, 0, 0};
        d.CalPoints[1] = {LatN, LongE, W, 0};
        d.CalPoints[2] = {LatS, LongW, 0, H};
        vcl::TTextFile f(Path(Name + ".xml"));
        f.Rewrite();
        WriteRawCalDataToOpenXMLFile(f, true, "", d, cmMillerCylindrical);
        f.Close();
        return Path(Name + ".xml");
    }

    // Maps of 1000, 200 and 50 metres per pixel around 50 N 20 E.
    void ThreeScales()
    {
        ASSERT_TRUE(atlas->RegisterMap(MakeMap("coarse", 40, 60, 0, 40, 1000, "Coarse")));
        ASSERT_TRUE(atlas->RegisterMap(MakeMap("medium", 45, 55, 10, 30, 200, "Medium", 1600, 800)));
        ASSERT_TRUE(atlas->RegisterMap(MakeMap("fine", 48, 52, 18, 22, 50, "Fine")));
    }

    std::filesystem::path dir_;
    std::unique_ptr<vcl::TForm> form;
    TGeoAtlas* atlas = nullptr;
};

} // namespace

TEST_F(GeoAtlas, StartsEmptyWithItsPanel)
{
    EXPECT_EQ(atlas->GetNumMaps(), 0);
    EXPECT_EQ(atlas->GetCurrentMap(), 0);
    EXPECT_EQ(atlas->CmdPanel().GetHeight(), 33);
    EXPECT_TRUE(atlas->PointerButton().GetDown());
    EXPECT_FALSE(atlas->ZoomButton().GetDown());
    EXPECT_EQ(atlas->MapList().GetLeft(), 68);
    EXPECT_EQ(atlas->MapList().GetWidth(), 300);
    EXPECT_EQ(atlas->GeoMap().GetEmptyMsg(), "TGeoAtlas: Empty");
    EXPECT_TRUE(vcl::Screen->HasCursor(TGeoAtlas::crGeoZoom));
    EXPECT_TRUE(vcl::Screen->HasCursor(TGeoAtlas::crGeoHand));
    EXPECT_FALSE(atlas->SelectMap(1));
}

TEST_F(GeoAtlas, RegistersMapsOncePerFile)
{
    const std::string a = MakeMap("Alpha", 40, 60, 0, 40, 1000, "Alpha map");
    const std::string b = MakeMap("beta", 45, 55, 10, 30, 200);
    EXPECT_TRUE(atlas->RegisterMap(a));
    EXPECT_TRUE(atlas->RegisterMap(b));
    EXPECT_TRUE(atlas->RegisterMap(a));
    ASSERT_EQ(atlas->GetNumMaps(), 2);
    // The same name in another letter case is the same map.
    std::filesystem::copy_file(a, Path("ALPHA.XML"));
    EXPECT_TRUE(atlas->RegisterMap(Path("ALPHA.XML")));
    ASSERT_EQ(atlas->GetNumMaps(), 2);
    const TMapDefinition d = atlas->GetMapDef(1);
    EXPECT_EQ(d.CalFile, Path("ALPHA.XML")); // kept as spelled for the file system
    EXPECT_EQ(d.Caption, "Alpha map");
    EXPECT_EQ(d.Resolution, 1000);
    EXPECT_EQ(d.Corners[gcoBottomRight], (TCoords{40, 40}));
    // The list shows captions, or the file name when there is none.
    ASSERT_EQ(atlas->MapList().Items().GetCount(), 2);
    EXPECT_EQ(atlas->MapList().Items().Get(0), "Alpha map");
    EXPECT_EQ(atlas->MapList().Items().Get(1), b);

    // Files that cannot be used change nothing.
    vcl::TStringStream("no calibration here").SaveToFile(Path("none.xml"));
    vcl::TStringStream("<geomap sig=\"ZERUZaraz\">\r\n<calquads npoints=\"2\">[1,2,3,4]</calquads>\r\n</geomap>\r\n")
        .SaveToFile(Path("bad.xml"));
    for (const std::string& f : {Path("missing.xml"), Path("none.xml"), Path("bad.xml")}) {
        EXPECT_FALSE(atlas->RegisterMap(f)) << f;
    }
    EXPECT_EQ(atlas->GetNumMaps(), 2);

    // Definitions outside 1..count are empty.
    for (int32_t i : {0, 3, 200, 201, -1}) EXPECT_EQ(atlas->GetMapDef(i), TMapDefinition{}) << i;
}

TEST_F(GeoAtlas, HoldsAtMost200Maps)
{
    const std::string a = MakeMap("m", 40, 60, 0, 40, 1000);
    for (int k = 0; k < TGeoAtlas::MaxMaps; ++k) {
        const std::string copy = Path("m" + std::to_string(k) + ".xml");
        std::filesystem::copy_file(a, copy);
        ASSERT_TRUE(atlas->RegisterMap(copy));
    }
    EXPECT_FALSE(atlas->RegisterMap(a));
    EXPECT_EQ(atlas->GetNumMaps(), TGeoAtlas::MaxMaps);
    EXPECT_TRUE(atlas->RegisterMap(Path("m7.xml"))); // a replacement still works
}

// A calibration of three points loads as usable, so the list follows; the
// picture is taken from the calibration file's folder whatever folder the
// file names.
TEST_F(GeoAtlas, SelectsMapsWithTheirPictures)
{
    ThreeScales();
    ASSERT_TRUE(atlas->RegisterMap(MakeMap("moved", 0, 10, 0, 10, 5, "", 120, 90, "C:\\Old Maps\\moved.bmp")));
    int changes = 0;
    atlas->OnCBoxMapsChange = [&](vcl::TObject*) { ++changes; };
    for (int32_t i : {2, 4, 1}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(atlas->SelectMap(i));
        EXPECT_EQ(atlas->GetCurrentMap(), i);
        EXPECT_EQ(atlas->MapList().GetItemIndex(), i - 1);
    }
    atlas->SelectMap(4);
    EXPECT_EQ(atlas->GeoMap().GetMapWidth(), 120);
    EXPECT_EQ(atlas->GeoMap().GetMapHeight(), 90);
    EXPECT_EQ(changes, 0); // the program's selection fires nothing
    EXPECT_FALSE(atlas->SelectMap(0));
    EXPECT_FALSE(atlas->SelectMap(5));
    EXPECT_EQ(atlas->GetCurrentMap(), 4);

    // A choice in the list loads the map and tells the application.
    atlas->MapList().UserSelect(1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(atlas->GetCurrentMap(), 2);
    EXPECT_EQ(atlas->GeoMap().GetMapWidth(), 1600);

    // A map whose file has become unusable keeps the previous picture.
    std::filesystem::remove(atlas->GetMapDef(3).CalFile);
    EXPECT_FALSE(atlas->SelectMap(3));
    EXPECT_EQ(atlas->MapList().GetItemIndex(), 1);
    EXPECT_EQ(atlas->GeoMap().GetMapWidth(), 1600);
}

TEST_F(GeoAtlas, ZoomsByResolution)
{
    ThreeScales();
    struct Case {
        const char* What;
        bool In;
        double Lat, Long, Res;
        bool Found;
        int32_t Map;
    } cases[] = {
        {"in from 1000", true, 50, 20, 1000, true, 2},
        {"in from 210: 200 is less than 10 % finer", true, 50, 20, 210, true, 3},
        {"in from 50", true, 50, 20, 50, false, 0},
        {"in with no resolution", true, 50, 20, 0, false, 0},
        {"in where only the coarse map is", true, 42, 2, 5000, true, 1},
        {"out from 50", false, 50, 20, 50, true, 2},
        {"out from 200", false, 50, 20, 200, true, 1},
        {"out from 1000", false, 50, 20, 1000, false, 0},
        {"out outside every map", false, 10, 20, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(atlas->SelectMap(1));
        EXPECT_EQ(c.In ? atlas->ZoomIn(c.Lat, c.Long, c.Res) : atlas->ZoomOut(c.Lat, c.Long, c.Res), c.Found);
        EXPECT_EQ(atlas->GetCurrentMap(), c.Found ? c.Map : 1);
    }
    // The position is brought to the centre of the view.
    ASSERT_TRUE(atlas->SelectMap(1));
    ASSERT_TRUE(atlas->ZoomIn(50, 21, 1000));
    TGeoMap& map = atlas->GeoMap();
    int32_t x = 0, y = 0;
    ASSERT_TRUE(map.CalcPixelCoords(50, 21, x, y));
    const vcl::TPoint p = map.MapImageToControl({x, y});
    EXPECT_NEAR(p.X, map.GetClientWidth() / 2, 2);
    EXPECT_NEAR(p.Y, map.GetClientHeight() / 2, 2);
}

TEST_F(GeoAtlas, ButtonsAndMouseZoom)
{
    ThreeScales();
    ASSERT_TRUE(atlas->SelectMap(1));
    std::string log;
    atlas->OnZoomButClick = [&](vcl::TObject*) { log += "zoom "; };
    atlas->OnPointerButClick = [&](vcl::TObject*) { log += "pointer "; };
    atlas->OnClick = [&](vcl::TObject*) { log += "click "; };
    atlas->OnMouseDown = [&](vcl::TObject* s, vcl::TMouseButton, vcl::TShiftState, int, int) {
        log += s == atlas ? "down(" + std::to_string(atlas->GetCurrentMap()) + ") " : "down(?) ";
    };
    TGeoMap& map = atlas->GeoMap();

    // With the pointer button down a click does not zoom.
    vcl::test::MouseDown(map, 200, 100);
    vcl::test::MouseUp(map, 200, 100);
    EXPECT_EQ(atlas->GetCurrentMap(), 1);

    vcl::test::Click(atlas->ZoomButton(), 5, 5);
    EXPECT_TRUE(atlas->ZoomButton().GetDown());
    EXPECT_FALSE(atlas->PointerButton().GetDown());
    EXPECT_FALSE(map.GetAllowPan());
    EXPECT_EQ(map.GetCursor(), TGeoAtlas::crGeoZoom);

    // Left button: in, at the clicked position (50 N 20 E at image pixel
    // (200, 100) of the coarse map); the atlas's event comes first.
    log.clear();
    vcl::test::MouseDown(map, 200, 100);
    vcl::test::MouseUp(map, 200, 100);
    EXPECT_EQ(atlas->GetCurrentMap(), 2);
    EXPECT_EQ(log.substr(0, 8), "down(1) ");
    // Right button: out again.
    const vcl::TPoint centre{map.GetClientWidth() / 2, map.GetClientHeight() / 2};
    vcl::test::MouseDown(map, centre.X, centre.Y, vcl::mbRight);
    vcl::test::MouseUp(map, centre.X, centre.Y, vcl::mbRight);
    EXPECT_EQ(atlas->GetCurrentMap(), 1);

    log.clear();
    vcl::test::Click(atlas->PointerButton(), 5, 5);
    EXPECT_EQ(log, "click pointer ");
    EXPECT_TRUE(map.GetAllowPan());
    EXPECT_EQ(map.GetCursor(), vcl::crHandPoint);
    log.clear();
    vcl::test::Click(atlas->ZoomButton(), 5, 5);
    EXPECT_EQ(log, "click zoom ");
}

// A click where the map has no calibration does not zoom (to 0 N 0 E, where
// a map is registered here).
TEST_F(GeoAtlas, ClickWithoutCalibrationDoesNotZoom)
{
    ASSERT_TRUE(atlas->RegisterMap(MakeMap("nowhere", -5, 5, -5, 5, 10)));
    vcl::TBitmap b(300, 200);
    atlas->GeoMap().SetMapBitMap(b);
    vcl::test::Click(atlas->ZoomButton(), 5, 5);
    vcl::test::MouseDown(atlas->GeoMap(), 100, 100);
    vcl::test::MouseUp(atlas->GeoMap(), 100, 100);
    EXPECT_EQ(atlas->GetCurrentMap(), 0);
}

TEST_F(GeoAtlas, UnregistersMaps)
{
    ThreeScales();
    ASSERT_TRUE(atlas->RegisterMap(MakeMap("fourth", 0, 10, 0, 10, 5, "Fourth", 120, 90)));
    // Removing the map shown shows the one that moves into its place.
    ASSERT_TRUE(atlas->SelectMap(2));
    atlas->UnregisterMap(2);
    EXPECT_EQ(atlas->GetNumMaps(), 3);
    EXPECT_EQ(atlas->GetCurrentMap(), 2);
    EXPECT_EQ(atlas->GetMapDef(2).Caption, "Fine");
    EXPECT_EQ(atlas->MapList().GetItemIndex(), 1);
    EXPECT_EQ(atlas->MapList().Items().Get(1), "Fine");
    // Removing one before it moves the current number with its map.
    atlas->UnregisterMap(1);
    EXPECT_EQ(atlas->GetCurrentMap(), 1);
    EXPECT_EQ(atlas->MapList().GetItemIndex(), 0);
    EXPECT_EQ(atlas->GetMapDef(1).Caption, "Fine");
    // Removing one after it changes nothing shown; out of range nothing.
    atlas->UnregisterMap(2);
    atlas->UnregisterMap(0);
    atlas->UnregisterMap(5);
    EXPECT_EQ(atlas->GetNumMaps(), 1);
    EXPECT_EQ(atlas->GetCurrentMap(), 1);
    // Removing the last map shown shows the new last one.
    ASSERT_TRUE(atlas->RegisterMap(MakeMap("fifth", 0, 10, 0, 10, 5, "Fifth", 120, 90)));
    ASSERT_TRUE(atlas->SelectMap(2));
    atlas->UnregisterMap(2);
    EXPECT_EQ(atlas->GetCurrentMap(), 1);
    EXPECT_EQ(atlas->MapList().GetItemIndex(), 0);
    EXPECT_EQ(atlas->GeoMap().GetMapWidth(), 400);
    // Without maps the control is empty.
    atlas->UnregisterMap(1);
    EXPECT_EQ(atlas->GetNumMaps(), 0);
    EXPECT_EQ(atlas->GetCurrentMap(), 0);
    EXPECT_EQ(atlas->MapList().GetItemIndex(), -1);
    EXPECT_EQ(atlas->GeoMap().GetMapWidth(), 0);
}

// The outlines of the medium and the fine map over the coarse one.
TEST_F(GeoAtlas, OutlinesTheOtherMaps)
{
    ThreeScales();
    ASSERT_TRUE(atlas->SelectMap(1));
    TGeoMap& map = atlas->GeoMap();
    map.SetMagnification(1);
    map.SetTopLeft({0, 0});
    atlas->SetMapOutlineColor(0x0000FF);
    auto px = [&](double Lat, double Long, int dy = 0) {
        int32_t x = 0, y = 0;
        EXPECT_TRUE(map.CalcPixelCoords(Lat, Long, x, y));
        const vcl::TPoint p = map.MapImageToControl({x, y});
        vcl::TBitmap b = vcl::test::RenderToBitmap(map);
        return b.Canvas().GetPixel(p.X, p.Y + dy);
    };
    EXPECT_EQ(px(55, 20), 0x0000FFu);    // medium, top edge
    EXPECT_EQ(px(50, 10), 0x0000FFu);    // medium, left edge
    EXPECT_EQ(px(45, 25), 0x0000FFu);    // medium, bottom edge
    EXPECT_EQ(px(52, 20), 0x0000FFu);    // fine, top edge
    EXPECT_NE(px(55, 20, 3), 0x0000FFu); // inside
    EXPECT_NE(px(58, 20), 0x0000FFu);    // outside
    atlas->SetMapOutlineVisible(false);
    EXPECT_NE(px(55, 20), 0x0000FFu);
}

// A corner that does not convert is left out, and the outline goes on from
// the next one that does, not from wherever the pen was.
TEST_F(GeoAtlas, OutlineSkipsCornersThatDoNotConvert)
{
    ASSERT_TRUE(atlas->RegisterMap(MakeMap("coarse", 40, 60, 0, 40, 1000)));
    TCalibData d;
    d.Corners = {TCoords{55, 10}, {45, 10}, {45, 30}, {55, 1e12}}; // the top-right corner lies far off
    d.Resolution = 200;
    {
        vcl::TTextFile f(Path("odd.xml"));
        f.Rewrite();
        WriteRawCalDataToOpenXMLFile(f, true, "", d, cmMillerCylindrical);
        f.Close();
    }
    ASSERT_TRUE(atlas->RegisterMap(Path("odd.xml")));
    ASSERT_TRUE(atlas->SelectMap(1));
    TGeoMap& map = atlas->GeoMap();
    map.SetMagnification(1);
    map.SetTopLeft({0, 0});
    atlas->SetMapOutlineColor(0x0000FF);
    int32_t x = 0, y = 0;
    ASSERT_FALSE(map.CalcPixelCoords(55, 1e12, x, y));
    vcl::TBitmap b = vcl::test::RenderToBitmap(map);
    auto at = [&](double Lat, double Long) {
        EXPECT_TRUE(map.CalcPixelCoords(Lat, Long, x, y));
        const vcl::TPoint p = map.MapImageToControl({x, y});
        return b.Canvas().GetPixel(p.X, p.Y);
    };
    EXPECT_EQ(at(50, 10), 0x0000FFu); // left edge
    EXPECT_EQ(at(45, 20), 0x0000FFu); // bottom edge
    // Nothing runs from the control's origin to the top-left corner.
    ASSERT_TRUE(map.CalcPixelCoords(55, 10, x, y));
    const vcl::TPoint tl = map.MapImageToControl({x, y});
    EXPECT_NE(b.Canvas().GetPixel(tl.X / 2, tl.Y / 2), 0x0000FFu);
}
