// The map control: view transform, loading, painting of map, graticule and
// landmarks, the view operations and the mouse state machine driven through
// the simulation API.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mapkit/PYX_geomap.h"
#include "vcl/Clipboard.h"
#include "vcl/Forms.h"
#include "vcl/ImageFiles.h"
#include "vcl/Printer.h"
#include "vcl/TestHooks.h"
#include "vcl/Timers.h"

using namespace PYX_geomap;
using PYX_pyxbase::maPan;
using PYX_pyxbase::maRubberBand;
using PYX_pyxbase::maZoomDrag;
using PYX_pyxbase::maZoomWind;
using vcl::TPoint;

namespace {

// Graticule lines are compared against this value directly. Colours that do not survive the 15-bit
// rendering exactly are passed through vcl::Quantise15 first.
constexpr vcl::TColor kBlue = 0xFF0000; // 15-bit exact

// Each test process gets its own directory, named by its process id, so parallel runs do not share
// files. The directory is created on every call, but the returned file is not.
std::filesystem::path TempPath(const std::string& name)
{
    auto dir = std::filesystem::temp_directory_path() / ("pyx_geomap_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

// A white map of W x H pixels with an equirectangular calibration of 9
// points: (LatN, LongW) at the top-left pixel, DegPerPx degrees per pixel.
void Calibrate(TGeoMap& m, double LatN, double LongW, double DegPerPx, int32_t W, int32_t H, bool mirrored = false)
{
    // Grid columns sit at x = 0, W/2 and W, and rows at y = 0, H/2 and H, using integer division.
    // For W=360, H=180, LatN=90, LongW=-180 and 1 degree per pixel, the middle point (180, 90)
    // gets latitude 0 and longitude 0.
    TCalibData d;
    d.NumCalPoints = 9;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            TCalPoint& p = d.CalPoints[static_cast<size_t>(3 * i + j)];
            p.X = j * W / 2;
            p.Y = i * H / 2;
            // With mirrored set, latitude grows with y. Calibrate(-90, ...) therefore puts
            // latitude 0 at row 90 of a 180-row map.
            p.Lat = mirrored ? LatN + p.Y * DegPerPx : LatN - p.Y * DegPerPx;
            p.Long = LongW + p.X * DegPerPx;
        }
    // The model and data are set first, so extents and resolution are computed from these nine
    // points.
    m.Calibration().SetCalibModel(cmBiquadraticPn);
    m.Calibration().SetCalibData(d);
    m.Calibration().CalcExtentsAndResolution();
}

// The control is 500 x 400 pixels. Expected pan limits, fit-page factors, zoom-window factors and
// clipboard widths below are all derived from that size.
class GeoMapFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 520, 420);
        map = new TGeoMap(form.get());
        map->SetParent(form.get());
        map->SetBounds(0, 0, 500, 400);
    }
    // Tests that expect 0xFFFFFF on unpainted map pixels rely on this fresh 24-bit bitmap being
    // white.
    void LoadWhite(int32_t W, int32_t H)
    {
        vcl::TBitmap b(W, H, vcl::pf24bit);
        map->SetMapBitMap(b);
    }
    // Renders the whole control again on each call, so the pixel reflects the current view and
    // overlays.
    vcl::TColor Px(int x, int y)
    {
        vcl::TBitmap b = vcl::test::RenderToBitmap(*map);
        return b.Canvas().GetPixel(x, y);
    }
    std::unique_ptr<vcl::TForm> form;
    TGeoMap* map = nullptr;
};

// ---------------------------------------------------------------------------
// View transform.

TEST_F(GeoMapFixture, ViewTransformBothWays)
{
    // The 1000 x 800 map is larger than the control, so each pan below stays inside the map.
    LoadWhite(1000, 800);
    struct Case {
        double m;
        TPoint pan, control, image;
    };
    // Image = pan + control / magnification, rounded. For m=2, pan (100, 50) and control (10, 20):
    // 100 + 5 = 105 and 50 + 10 = 60. For m=0.5 and pan (7, 3): 7 + 20 = 27 and 3 + 42 = 45.
    const Case cases[] = {
        {1.0, {0, 0}, {10, 20}, {10, 20}},
        {2.0, {100, 50}, {10, 20}, {105, 60}},
        {0.5, {7, 3}, {10, 21}, {27, 45}},     // 21 / 0.5 = 42
        {3.0, {0, 0}, {5, 5}, {2, 2}},          // 5 / 3 = 1.67 rounds to 2
        {4.0, {0, 0}, {2, 6}, {0, 2}},          // halves go to even: 0.5 -> 0, 1.5 -> 2
    };
    for (const Case& c : cases) {
        map->SetMagnification(c.m);
        map->SetTopLeft(c.pan);
        EXPECT_EQ(map->ControlToMapImage(c.control), c.image) << c.m;
        const TPoint back = map->MapImageToControl(c.image);
        // One image pixel covers m control pixels, so mapping back can miss by about m/2 plus
        // rounding. For m=3, image (2, 2) returns to about (6, 6), one pixel from (5, 5).
        EXPECT_LE(std::abs(back.X - c.control.X), c.m / 2 + 0.5) << c.m;
        EXPECT_LE(std::abs(back.Y - c.control.Y), c.m / 2 + 0.5) << c.m;
    }
    map->SetMagnification(2);
    map->SetTopLeft({100, 50});
    // At m=2 the inverse is exact for this point: (105 - 100) * 2 = 10 and (60 - 50) * 2 = 20.
    EXPECT_EQ(map->MapImageToControl({105, 60}), (TPoint{10, 20}));
}

TEST_F(GeoMapFixture, MagnificationIsBoundedAndFitPageNeedsAMap)
{
    map->ZoomFitPage(); // no map: nothing, no division by zero
    EXPECT_EQ(map->GetMagnification(), 1.0);
    // Zero, negative, NaN and infinite factors leave the magnification at 1.0. It was already 1.0,
    // so this does not show whether the value is ignored or reset.
    for (double bad : {0.0, -2.0, std::nan(""), double(INFINITY)}) {
        map->SetMagnification(bad);
        EXPECT_EQ(map->GetMagnification(), 1.0);
    }
    // Huge and tiny finite factors are clamped to the published bounds rather than refused.
    map->SetMagnification(1e9);
    EXPECT_EQ(map->GetMagnification(), TGeoMap::MaxMagnification);
    map->SetMagnification(1e-9);
    EXPECT_EQ(map->GetMagnification(), TGeoMap::MinMagnification);
    // A 1000 x 400 map in the 500 x 400 control is limited by width. 500 / 1000 = 0.5, while
    // height alone would allow 1.0.
    LoadWhite(1000, 400);
    map->ZoomFitPage();
    EXPECT_DOUBLE_EQ(map->GetMagnification(), 0.5);
    EXPECT_EQ(map->GetTopLeft(), (TPoint{0, 0}));
}

// ---------------------------------------------------------------------------
// Loading.

class GeoMapFiles : public GeoMapFixture {
protected:
    // Files land in the per-process temp directory. The same name in a later test overwrites the
    // earlier file.
    std::string WriteBmp(const std::string& name, int32_t W, int32_t H, vcl::TColor c = 0x00FF00)
    {
        vcl::TBitmap b(W, H, vcl::pf24bit);
        b.Canvas().Brush().SetColor(c);
        b.Canvas().FillRect({0, 0, W, H});
        const std::string f = TempPath(name).string();
        b.SaveToFile(f);
        return f;
    }
};

TEST_F(GeoMapFiles, PixelLimitIsCheckedBeforeDecodingAndKeepsThePreviousMap)
{
    // 2000 x 1500 = 3,000,000 pixels is accepted. 2001 x 1500 = 3,001,500 is refused, so the limit
    // lies between these counts.
    const std::string ok = WriteBmp("ok.bmp", 2000, 1500);
    map->SetMapImgName(ok);
    EXPECT_EQ(map->GetMapWidth(), 2000);
    EXPECT_EQ(map->GetMapImgName(), ok);
    map->SetTopLeft({10, 10});
    const std::string big = WriteBmp("big.bmp", 2001, 1500);
    try {
        map->SetMapImgName(big);
        FAIL() << "no error";
    } catch (const EPYXGeoMapError& e) {
        // The message carries the refused size, so only the substring is checked.
        EXPECT_NE(std::string(e.what()).find("(size of map is 2001 x 1500)"), std::string::npos) << e.what();
    }
    // After the refusal the name, the stored width, the bitmap itself and the pan set before all
    // remain those of the first map.
    EXPECT_EQ(map->GetMapImgName(), ok);
    EXPECT_EQ(map->GetMapWidth(), 2000);
    EXPECT_EQ(map->GetMapBitmap().GetWidth(), 2000);
    EXPECT_EQ(map->GetTopLeft(), (TPoint{10, 10}));

    // A header that claims 65535 x 65535 on a few bytes: refused before any
    // pixel is allocated.
    std::vector<uint8_t> hdr = vcl::ReadFileBytes(WriteBmp("tiny.bmp", 4, 4));
    // Offsets 18 and 22 hold the width and height fields of the standard BMP info header. Filling
    // their low two bytes gives the huge claimed size while the file stays a few bytes of pixels.
    hdr[18] = hdr[19] = hdr[22] = hdr[23] = 0xFF;
    const std::string crafted = TempPath("crafted.bmp").string();
    vcl::WriteFileBytes(crafted, hdr);
    EXPECT_ANY_THROW(map->SetMapImgName(crafted));
    EXPECT_EQ(map->GetMapImgName(), ok);

    // A corrupt file raises the platform's error and keeps the map too.
    std::vector<uint8_t> cut = vcl::ReadFileBytes(WriteBmp("cut.bmp", 64, 64));
    // A 64 x 64 24-bit picture needs 12288 bytes of pixel data. Cutting the file to 200 bytes
    // keeps the header and loses nearly all the pixels.
    cut.resize(200);
    // The upper-case extension is still taken as BMP, so the failure comes from decoding, not from
    // the extension check.
    const std::string corrupt = TempPath("corrupt.BMP").string();
    vcl::WriteFileBytes(corrupt, cut);
    EXPECT_ANY_THROW(map->SetMapImgName(corrupt));
    EXPECT_EQ(map->GetMapImgName(), ok);
    EXPECT_EQ(map->GetMapWidth(), 2000);
}

TEST_F(GeoMapFiles, JpegByExtensionAnyCaseOtherExtensionsAndMissingFilesEmptyTheMap)
{
    vcl::TBitmap b(120, 80, vcl::pf24bit);
    // Mixed-case extension: JPEG detection ignores case.
    const std::string jpg = TempPath("map.JPeG").string();
    vcl::WriteFileBytes(jpg, vcl::EncodeJPEG(b.Surface(), 90));
    int progress = 0;
    // The loader reports progress through this handler. The test requires at least one call, not a
    // particular stage or count.
    map->OnDataLoading = [&](vcl::TLoadStage, int32_t) { ++progress; };
    map->SetMapImgName(jpg);
    EXPECT_EQ(map->GetMapWidth(), 120);
    EXPECT_EQ(map->GetMapHeight(), 80);
    EXPECT_GT(progress, 0);
    // The same BMP under another extension is not a map.
    const std::string bmp = WriteBmp("pic.bmp", 50, 50);
    const std::string other = TempPath("pic.png").string();
    std::filesystem::copy_file(bmp, other, std::filesystem::copy_options::overwrite_existing);
    // A file with an unknown extension is not an error. The map is emptied, and the name and size
    // become empty and zero.
    map->SetMapImgName(other);
    EXPECT_EQ(map->GetMapImgName(), "");
    EXPECT_EQ(map->GetMapWidth(), 0);
    // Reloading the JPEG first means the missing-file case starts from a loaded map and must
    // actively empty it.
    map->SetMapImgName(jpg);
    map->SetMapImgName(TempPath("missing.bmp").string());
    EXPECT_EQ(map->GetMapImgName(), "");
    EXPECT_EQ(map->GetMapHeight(), 0);
    // The request handler may redirect; the requested name is kept.
    map->OnMapImageRequest = [&](vcl::TObject*, std::string& f) { f = bmp; };
    map->SetMapImgName("anything.bmp");
    EXPECT_EQ(map->GetMapImgName(), "anything.bmp");
    EXPECT_EQ(map->GetMapWidth(), 50);
}

TEST_F(GeoMapFiles, RenameNeverReplacesAnExistingFile)
{
    const std::string a = WriteBmp("ren_a.bmp", 10, 10);
    const std::string b = WriteBmp("ren_b.bmp", 10, 10);
    map->SetMapImgName(a);
    // Only the stem of the argument is used, and ren_b.bmp already exists in the same directory,
    // so the rename is refused. The current file stays in place.
    EXPECT_FALSE(map->RenameMapImg("ren_b"));
    EXPECT_EQ(map->GetMapImgName(), a);
    EXPECT_TRUE(std::filesystem::exists(a));
    // The directory and extension of the argument are dropped. The file keeps its own directory
    // and .bmp extension, so it becomes ren_c.bmp beside the old file.
    EXPECT_TRUE(map->RenameMapImg("other/dir/ren_c.jpg"));
    EXPECT_EQ(map->GetMapImgName(), TempPath("ren_c.bmp").string());
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_TRUE(std::filesystem::exists(TempPath("ren_c.bmp")));
}

TEST_F(GeoMapFiles, EmptyMapHasGridAndCalibrationThatReproducesTheCorners)
{
    const std::string base = TempPath("empty").string();
    // Writes base.bmp and a calibration file base.xml, then loads the picture. The 100 x 120
    // result is checked rather than derived from the arguments.
    map->CreateAndLoadEmptyMap(base, 50, 10, 40, 0, 2, 5, 50, 120);
    EXPECT_EQ(map->GetMapImgName(), base + ".bmp");
    EXPECT_EQ(map->GetMapWidth(), 100);
    EXPECT_EQ(map->GetMapHeight(), 120);
    int32_t x = 0, y = 0;
    // The frame corner at latitude 50, longitude 0 lands at (30, 30). Latitude 40, longitude 10
    // lands at (70, 90). So 10 degrees of longitude span 40 pixels and 10 degrees of latitude span
    // 60.
    ASSERT_TRUE(map->CalcPixelCoords(50, 0, x, y)); // top-left corner of the frame
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 30);
    ASSERT_TRUE(map->CalcPixelCoords(40, 10, x, y));
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 90);
    const TCalibData& d = map->Calibration().GetCalibData();
    EXPECT_EQ(d.NumCalPoints, 9);
    EXPECT_GT(d.Resolution, 0);
    EXPECT_NE(d.Corners[gcoTopLeft].Lat, 0);
    // The calibration file beside the picture loads in another control,
    // with the picture it names.
    TGeoMap other(nullptr);
    // A second control with no parent reads the calibration. It also takes the picture name stored
    // in that file and reproduces the same pixel for the same coordinates.
    ASSERT_TRUE(other.LoadCalDataFromXML(base + ".xml", "PYX_geomap_caldata"));
    EXPECT_EQ(other.GetMapImgName(), base + ".bmp");
    ASSERT_TRUE(other.CalcPixelCoords(40, 10, x, y));
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 90);
    EXPECT_EQ(other.Calibration().GetCalibData().Resolution, d.Resolution);
    // Empty ranges and oversized pictures are refused before writing.
    EXPECT_THROW(map->CreateAndLoadEmptyMap(TempPath("e2").string(), 5, 0, 5, 10, 1, 1, 200, 200), EPYXGeoMapError);
    // A 3000 x 3000 picture (9,000,000 pixels) exceeds the limit. No .bmp is written.
    EXPECT_THROW(map->CreateAndLoadEmptyMap(TempPath("e3").string(), 0, 0, 5, 10, 1, 1, 3000, 3000),
                 EPYXGeoMapError);
    EXPECT_FALSE(std::filesystem::exists(TempPath("e3.bmp")));
    // A tiny step is widened: the call ends.
    map->CreateAndLoadEmptyMap(TempPath("e4").string(), 0, 0, 1, 1, 1e-12, 1e-12, 300, 300);
    EXPECT_EQ(map->GetMapWidth(), 300);
}

// ---------------------------------------------------------------------------
// Painting.

TEST_F(GeoMapFixture, NewControlShowsTheEmptyMessageOnTheBackground)
{
    // Without a map, the 500 x 400 control paints a grey background with a black one-pixel frame
    // and a text.
    vcl::TBitmap b = vcl::test::RenderToBitmap(*map);
    // The grey passes through 15-bit rendering, so the expected colour is quantised the same way.
    EXPECT_EQ(b.Canvas().GetPixel(5, 5), vcl::Quantise15(0xC0C0C0));
    EXPECT_EQ(b.Canvas().GetPixel(0, 0), 0u); // the simple frame
    EXPECT_EQ(b.Canvas().GetPixel(499, 399), 0u);
    int dark = 0;
    // The text is not matched exactly. More than 20 non-grey pixels in the top-left 110 x 20 area
    // is taken as its presence.
    for (int yy = 10; yy < 30; ++yy)
        for (int xx = 10; xx < 120; ++xx) dark += b.Canvas().GetPixel(xx, yy) != vcl::Quantise15(0xC0C0C0);
    EXPECT_GT(dark, 20); // the text
    bool valid = true;
    // With no calibration the coordinate query reports itself invalid through the flag.
    map->CalcLatitude(10, 10, valid);
    EXPECT_FALSE(valid);
}

TEST_F(GeoMapFixture, GraticuleLiesOnTheCalibratedPositions)
{
    // At magnification 1 and pan (0, 0), control pixels equal map pixels. With 1 degree per pixel,
    // row y is latitude 90 - y and column x is longitude x - 180.
    LoadWhite(360, 180);
    Calibrate(*map, 90, -180, 1.0, 360, 180);
    map->SetGratLineDist(30);
    map->SetShowGraticule(sgLines);
    vcl::TBitmap b = vcl::test::RenderToBitmap(*map);
    auto at = [&](int x, int y) { return b.Canvas().GetPixel(x, y); };
    // Lines every 30 degrees: row 90 is 0, row 60 is 30 N and row 150 is 60 S. Row 75 (15 N) falls
    // between lines.
    EXPECT_EQ(at(100, 90), kBlue);  // equator
    EXPECT_EQ(at(100, 60), kBlue);  // 30 N
    EXPECT_EQ(at(100, 150), kBlue); // 60 S
    EXPECT_EQ(at(100, 75), 0xFFFFFFu);
    // Column 30 is 150 W and column 180 is 0. Column 195 (15 E) falls between meridians.
    EXPECT_EQ(at(30, 45), kBlue);  // 150 W
    EXPECT_EQ(at(180, 45), kBlue); // Greenwich
    EXPECT_EQ(at(195, 45), 0xFFFFFFu);
    // Calibration marks only.
    map->SetShowGraticule(sgPoints);
    b = vcl::test::RenderToBitmap(*map);
    EXPECT_EQ(at(100, 90), 0xFFFFFFu);
    // The mark at calibration point (180, 90) has its cross reaching 8 pixels to the right. 9
    // pixels above the point lies inside its white diamond.
    EXPECT_EQ(at(188, 90), vcl::Quantise15(0x0000FF)); // the cross of the mark at (180, 90)
    EXPECT_EQ(at(180, 81), 0xFFFFFFu);                  // the white diamond
}

TEST_F(GeoMapFixture, AutomaticSpacingFollowsTheSpan)
{
    struct Case {
        double degPerPx;
        int onLine, offLine;
    };
    // 0.3 degrees on 300 pixels: every 0.1 degree (100 px); 40 degrees on
    // 400 pixels: every degree (10 px).
    for (const Case& c : {Case{0.001, 100, 150}, Case{0.1, 50, 55}}) {
        LoadWhite(300, 300);
        Calibrate(*map, 40, 10, c.degPerPx, 300, 300);
        map->SetShowGraticule(sgLines);
        vcl::TBitmap b = vcl::test::RenderToBitmap(*map);
        EXPECT_EQ(b.Canvas().GetPixel(150, c.onLine), kBlue) << c.degPerPx;
        // Column 150 is longitude 25 at 0.1 degrees per pixel, itself a meridian. The off-line
        // check therefore shifts to column 153 (25.3).
        EXPECT_EQ(b.Canvas().GetPixel(150 + 3, c.offLine), 0xFFFFFFu) << c.degPerPx;
    }
}

TEST_F(GeoMapFixture, MirroredAndDegenerateCalibrationsEndTheirPaint)
{
    LoadWhite(360, 180);
    // Latitude -90 at the top, growing downward, puts the equator on row 90, as in the unmirrored
    // map.
    Calibrate(*map, -90, -180, 1.0, 360, 180, true); // latitude grows downwards
    map->SetGratLineDist(30);
    map->SetShowGraticule(sgLines);
    vcl::TBitmap b = vcl::test::RenderToBitmap(*map);
    EXPECT_EQ(b.Canvas().GetPixel(100, 90), kBlue);
    // With a spacing of 1e-9 degrees the grid is skipped and painting ends. Row 91, next to the
    // equator, stays white.
    map->SetGratLineDist(1e-9); // a billion lines per degree are not drawn
    b = vcl::test::RenderToBitmap(*map);
    EXPECT_EQ(b.Canvas().GetPixel(100, 91), 0xFFFFFFu);
}

TEST_F(GeoMapFixture, LandmarksEventsHighlightAndClasses)
{
    LoadWhite(360, 180);
    Calibrate(*map, 90, -180, 1.0, 360, 180);
    // Landmark a sits at latitude 0, longitude 0, which is pixel (180, 90). Landmark b sits at 45,
    // 90, which is pixel (270, 45).
    map->AddLandMark(0, 0, 0, lmSquare, 3, "a", 0, 1, 0x0000FF, 0x00FF00, 4, false, 0, 0);
    map->AddLandMark(45, 90, 0, lmSquare, 4, "b", 0, 2, 0x0000FF, 0x00FF00, 4, false, 0, 0);
    std::vector<TPoint> seen;
    map->OnDrawLandmark = [&](vcl::TObject*, bool& Handled, vcl::TCanvas&, TPoint& P, const TLandMark& L) {
        seen.push_back(P);
        // Only the landmark whose UserTag is 2 (b) is reported handled, so the control paints a
        // itself and leaves b to the event.
        Handled = L.UserTag == 2;
    };
    int rendered = 0;
    map->OnDataRendered = [&](vcl::TObject*, vcl::TCanvas&) { ++rendered; };
    vcl::TBitmap b = vcl::test::RenderToBitmap(*map);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (TPoint{180, 90}));
    EXPECT_EQ(seen[1], (TPoint{270, 45}));
    EXPECT_EQ(rendered, 1);
    // Three pixels left of a's centre lies inside its square and shows a's quantised colour.
    EXPECT_EQ(b.Canvas().GetPixel(177, 90), vcl::Quantise15(0x0000FF));
    EXPECT_EQ(b.Canvas().GetPixel(270, 45), 0xFFFFFFu); // handled by the event
    // Highlighting landmark 1 (a) fires the drawing event once more, three calls in all. It
    // repaints a in the highlight colour.
    map->SetHighLM(1);
    map->SetHighLightProperties(0xFF0000, 0x00FFFF, false);
    seen.clear();
    b = vcl::test::RenderToBitmap(*map);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(b.Canvas().GetPixel(177, 90), kBlue);
    // Index 5 is beyond the two landmarks, so the highlight falls back to 0, meaning none.
    map->SetHighLM(5);
    EXPECT_EQ(map->GetHighLM(), 0);
    // Hiding class 3 removes a. Only b still reaches the event.
    map->SetClassVisibility(3, false);
    seen.clear();
    vcl::test::RenderToBitmap(*map);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(GeoMapFixture, ThinningDrawsAboutTheSampleLimit)
{
    LoadWhite(360, 180);
    Calibrate(*map, 90, -180, 1.0, 360, 180);
    // 500 is not taken as a limit: the stored limit reads 20000 afterwards. 1001 is accepted.
    map->SetRandSampleLimit(500);
    EXPECT_EQ(map->GetRandSampleLimit(), 20000);
    map->SetRandSampleLimit(1001);
    std::vector<TLandMark> marks(5000);
    for (size_t i = 0; i < marks.size(); ++i) {
        // 5000 landmarks spread over latitudes -60 to 39 and longitudes -150 to 99, all inside the
        // calibrated map, so thinning alone decides how many are drawn.
        marks[i].Lat = -60 + static_cast<double>(i % 100);
        marks[i].Long = -150 + static_cast<double>(i / 20);
    }
    map->AddLandMarks(marks);
    int drawn = 0;
    map->OnDrawLandmark = [&](vcl::TObject*, bool&, vcl::TCanvas&, TPoint&, const TLandMark&) { ++drawn; };
    // Thinning is random and draws about the limit. Reseeding the shared generator with the same
    // value repeats the exact count.
    vcl::SetRandSeed(7);
    vcl::test::RenderToBitmap(*map);
    EXPECT_NEAR(drawn, 1001, 150);
    const int first = drawn;
    drawn = 0;
    vcl::SetRandSeed(7);
    vcl::test::RenderToBitmap(*map);
    EXPECT_EQ(drawn, first); // reproducible with the shared generator
}

TEST_F(GeoMapFixture, CopyToClipboardOutlinesTheView)
{
    LoadWhite(600, 500);
    // The copy covers the visible 500-pixel view, not the 600-pixel map. A black outline is drawn
    // at its edge over the white map.
    map->CopyToClipboard();
    std::unique_ptr<vcl::TBitmap> b = vcl::Clipboard().GetBitmap();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetWidth(), 500);
    EXPECT_EQ(b->Canvas().GetPixel(1, 1), 0u);
    EXPECT_EQ(b->Canvas().GetPixel(498, 200), 0u);
    EXPECT_EQ(b->Canvas().GetPixel(100, 100), 0xFFFFFFu);
}

TEST_F(GeoMapFixture, CopiesAndPrintsCarryTheOverlays)
{
    LoadWhite(360, 180);
    Calibrate(*map, 90, -180, 1.0, 360, 180);
    map->SetGratLineDist(30);
    map->SetShowGraticule(sgLines);
    // Magnification 2 on the control must not affect the copies below, which take their own scale
    // and source rectangle.
    map->SetMagnification(2); // the copies do not depend on the view
    vcl::TBitmap b(200, 100, vcl::pf24bit);
    // Scale 0.5 at offset (10, 5) sends the equator (row 90) to row 45 + 5 and column 100 to 50 +
    // 10. Row 52 + 5 comes from map row 104 (14 S), which has no line.
    map->CopyToBMP(b, {10, 5}, 0.5, 0, 0, 360, 180);
    EXPECT_EQ(b.Canvas().GetPixel(10 + 50, 5 + 45), kBlue); // the equator at half scale
    EXPECT_EQ(b.Canvas().GetPixel(10 + 50, 5 + 52), 0xFFFFFFu);
    EXPECT_EQ(b.Canvas().GetPixel(5, 2), 0xFFFFFFu);         // outside the copy: untouched
    // The whole 360-pixel map is copied at scale 1 with its graticule, independent of the
    // 500-pixel view.
    map->CopyEntireMapToClipboard();
    auto clip = vcl::Clipboard().GetBitmap();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->GetWidth(), 360);
    EXPECT_EQ(clip->Canvas().GetPixel(100, 90), kBlue);
    vcl::TPrinter& P = vcl::Printer();
    P.SetOutputFile(TempPath("print.pdf").string());
    // Printing goes to the PDF file set above and finishes within the call, producing one page.
    map->PrintIt(1.0);
    EXPECT_FALSE(P.Printing());
    ASSERT_EQ(P.GetPageCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(TempPath("print.pdf")));
    // The output file is cleared so later printing does not write into this test's file.
    P.SetOutputFile("");
}

// ---------------------------------------------------------------------------
// View operations.

TEST_F(GeoMapFixture, PanIsConfinedToTheMap)
{
    LoadWhite(1000, 800);
    map->SetTopLeft({900, 700});
    // The 1000 x 800 map in a 500 x 400 view allows top-left values up to (500, 400). Larger
    // values are pulled back to that.
    map->PanMapToFillWindow();
    EXPECT_EQ(map->GetTopLeft(), (TPoint{500, 400}));
    map->SetTopLeft({-30, -1});
    // Negative pans are raised to the origin.
    map->PanMapToFillWindow();
    EXPECT_EQ(map->GetTopLeft(), (TPoint{0, 0}));
    // Centring pixel (500, 400) subtracts half the view: 500 - 250 and 400 - 200.
    map->BringMapPixelToCenter({500, 400});
    EXPECT_EQ(map->GetTopLeft(), (TPoint{250, 200}));
}

TEST_F(GeoMapFixture, ZoomHistoryRing)
{
    LoadWhite(1000, 800);
    map->ClearZoomHistory();
    map->SetMagnification(2);
    map->SetTopLeft({30, 40});
    map->ZoomStateOnStack();
    map->SetMagnification(3);
    // Index 1 (ahead of the latest entry) and -16 (beyond the ring) change nothing.
    map->ZoomHistory(1);
    map->ZoomHistory(-16);
    EXPECT_EQ(map->GetMagnification(), 3);
    // Index 0 restores the latest stored state. Restoring does not add an entry, so -1 still
    // reaches the one before.
    map->ZoomHistory(0);
    EXPECT_EQ(map->GetMagnification(), 2);
    EXPECT_EQ(map->GetTopLeft(), (TPoint{30, 40}));
    map->ZoomHistory(-1);
    EXPECT_EQ(map->GetMagnification(), 1);
    EXPECT_EQ(map->GetTopLeft(), (TPoint{0, 0}));
    // An empty slot leaves the view as it is.
    map->ZoomHistory(-5); // an empty slot
    EXPECT_EQ(map->GetMagnification(), 1);
    // Twenty pushes overflow the ring. Entries 0 to -15 hold pans 19 down to 4, so 16 states are
    // kept. Index 1 yields a default entry.
    for (int i = 0; i < 20; ++i) {
        map->SetTopLeft({i, i});
        map->ZoomStateOnStack();
    }
    EXPECT_EQ(map->GetZoomStackEntry(0).PanX, 19);
    EXPECT_EQ(map->GetZoomStackEntry(-15).PanX, 4);
    EXPECT_EQ(map->GetZoomStackEntry(1), TZoomStackEntry{});
}

// ---------------------------------------------------------------------------
// Mouse.

TEST_F(GeoMapFixture, PanningByDraggingStoresTheViewOnRelease)
{
    LoadWhite(2000, 1500);
    int events = 0;
    map->OnZoomPan = [&](vcl::TObject*) { ++events; };
    map->SetMouseAction(maPan);
    // The press fixes the anchor. Each move shifts the top-left by the opposite of the drag,
    // divided by the magnification of 1.
    vcl::test::MouseDown(*map, 200, 200);
    vcl::test::MouseMove(*map, 200, 200, {vcl::ssLeft});
    // Dragging 50 left and 20 up moves the view to (50, 20).
    vcl::test::MouseMove(*map, 150, 180, {vcl::ssLeft});
    EXPECT_EQ(map->GetTopLeft(), (TPoint{50, 20}));
    // Dragging 100 right and down from the press would give (-100, -100), which is confined to (0,
    // 0).
    vcl::test::MouseMove(*map, 300, 300, {vcl::ssLeft}); // left of the origin: confined
    EXPECT_EQ(map->GetTopLeft(), (TPoint{0, 0}));
    vcl::test::MouseMove(*map, 100, 150, {vcl::ssLeft});
    vcl::test::MouseUp(*map, 100, 150);
    // The final drag of (-100, -50) gives pan (100, 50). The release stores it with magnification
    // 1.0 as the newest zoom history entry.
    EXPECT_EQ(map->GetTopLeft(), (TPoint{100, 50}));
    // Three OnZoomPan calls are counted over the drag and release. The test fixes only the total.
    EXPECT_EQ(events, 3);
    EXPECT_EQ(map->GetZoomStackEntry(0), (TZoomStackEntry{100, 50, 1.0}));
    EXPECT_EQ(map->GetLastMClick(), (TPoint{200, 200}));
}

TEST_F(GeoMapFixture, ZoomWindowZoomsOnItsCentre)
{
    LoadWhite(2000, 1500);
    map->SetMouseAction(maZoomWind);
    // The press opens the zoom window. The left-button release closes it and zooms.
    vcl::test::MouseDown(*map, 100, 100);
    EXPECT_TRUE(map->GetZoomWindowOpen());
    vcl::test::MouseMove(*map, 200, 150, {vcl::ssLeft});
    vcl::test::MouseUp(*map, 200, 150);
    EXPECT_FALSE(map->GetZoomWindowOpen());
    // The 100 x 50 box at (100, 100) to (200, 150) gives min(500 / 100, 400 / 50) = 5. Its centre
    // (150, 125) with a 100 x 80 visible area gives top-left (100, 85).
    EXPECT_DOUBLE_EQ(map->GetMagnification(), 5);
    EXPECT_EQ(map->GetTopLeft(), (TPoint{100, 85}));
    // The right button closes the window without zooming.
    vcl::test::MouseDown(*map, 10, 10);
    vcl::test::MouseMove(*map, 50, 50, {vcl::ssLeft});
    // Releasing with the right button closes the window without zooming.
    vcl::test::MouseUp(*map, 50, 50, vcl::mbRight);
    EXPECT_DOUBLE_EQ(map->GetMagnification(), 5);
}

TEST_F(GeoMapFixture, ZoomDragDoesNotCompoundAndStaysPositive)
{
    LoadWhite(2000, 1500);
    map->SetMagnification(1);
    map->SetMouseAction(maZoomDrag);
    vcl::test::MouseDown(*map, 250, 200);
    vcl::test::MouseMove(*map, 250, 200, {vcl::ssLeft});
    // Dragging 100 pixels up from the press on the 400-pixel-high control gives 1.25.
    vcl::test::MouseMove(*map, 250, 100, {vcl::ssLeft});
    EXPECT_DOUBLE_EQ(map->GetMagnification(), 1.25);
    // The factor follows the distance from the press, not the previous move, so repeating the
    // position does not compound it.
    vcl::test::MouseMove(*map, 250, 100, {vcl::ssLeft});
    EXPECT_DOUBLE_EQ(map->GetMagnification(), 1.25);
    // Dragging 199 pixels down still gives a positive, finite factor.
    vcl::test::MouseMove(*map, 250, 399, {vcl::ssLeft});
    EXPECT_GT(map->GetMagnification(), 0);
    EXPECT_TRUE(std::isfinite(map->GetMagnification()));
    vcl::test::MouseUp(*map, 250, 399);
    // The release stores the magnification reached as the newest history entry.
    EXPECT_EQ(map->GetZoomStackEntry(0).Magnification, map->GetMagnification());
}

TEST_F(GeoMapFixture, RubberBandBeginsContinuesAndEnds)
{
    LoadWhite(2000, 1500);
    map->SetMagnification(2);
    map->SetMouseAction(maRubberBand);
    std::vector<std::pair<char, TPoint>> log;
    map->OnBeginRubberBand = [&](vcl::TObject*, TPoint& P) { log.emplace_back('b', P); };
    map->OnContinueRubberBand = [&](vcl::TObject*, TPoint& P) { log.emplace_back('c', P); };
    map->OnEndRubberBand = [&](vcl::TObject*, TPoint& P) { log.emplace_back('e', P); };
    // Points reach the handlers in map image coordinates. At magnification 2, control (20, 20)
    // becomes (10, 10).
    vcl::test::Click(*map, 20, 20);
    // A move without a click reports nothing.
    vcl::test::MouseMove(*map, 60, 40);
    vcl::test::Advance(1000);
    // A Ctrl click continues the band at (60, 40) / 2 = (30, 20). The next plain click ends it at
    // (40, 40) and clears the active flag.
    vcl::test::Click(*map, 60, 40, vcl::mbLeft, {vcl::ssCtrl});
    vcl::test::Advance(1000);
    vcl::test::Click(*map, 80, 80);
    EXPECT_FALSE(map->GetRubberBandActive());
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], std::make_pair('b', TPoint{10, 10}));
    EXPECT_EQ(log[1], std::make_pair('c', TPoint{30, 20}));
    EXPECT_EQ(log[2], std::make_pair('e', TPoint{40, 40}));
}

TEST_F(GeoMapFixture, MouseBoxRunsItsOwnLoopUntilTheBoxIsDone)
{
    LoadWhite(2000, 1500);
    vcl::test::Advance(0); // the virtual clock drives the nested loop
    int step = 0;
    // MouseBox blocks in its own message loop. This window's timer feeds it a press, a move and a
    // release, one per tick.
    vcl::TMessageWindow driver([&](vcl::TMessage& Msg) {
        if (Msg.Msg != vcl::WM_TIMER) return;
        switch (step++) {
        case 0: vcl::test::MouseDown(*map, 300, 250); break;
        // y = 600 is clamped to the control's last row, 400.
        case 1: vcl::test::MouseMove(*map, 100, 600, {vcl::ssLeft}); break; // clamped to the control
        case 2: vcl::test::MouseUp(*map, 100, 600); break;
        default: break;
        }
    });
    driver.SetTimer(1, 10);
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The box is returned ordered, smaller corner first: (100, 250) to (300, 400) from the press
    // at (300, 250).
    EXPECT_TRUE(map->MouseBox(x1, y1, x2, y2));
    driver.KillTimer(1);
    EXPECT_EQ(x1, 100);
    EXPECT_EQ(y1, 250);
    EXPECT_EQ(x2, 300);
    EXPECT_EQ(y2, 400);
    EXPECT_EQ(map->GetMouseAction(), maPan); // restored
    EXPECT_EQ(map->GetMouseBoxState(), PYX_pyxbase::msNormal);
    // Aborted from a timer: false.
    step = 0;
    vcl::TMessageWindow aborter([&](vcl::TMessage& Msg) {
        // Aborting from inside the nested loop ends MouseBox with false.
        if (Msg.Msg == vcl::WM_TIMER) map->MouseBoxAbort();
    });
    aborter.SetTimer(2, 10);
    EXPECT_FALSE(map->MouseBox(x1, y1, x2, y2));
    aborter.KillTimer(2);
}

} // namespace
