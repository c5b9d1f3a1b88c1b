// Calibration and landmark files: round trips through files and streams,
// files written by hand, identifiers, malformed content and the control's
// load and save operations.
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mapkit/PYX_geomap.h"
#include "vcl/Graphics.h"
#include "vcl/Streams.h"

using namespace PYX_geomap;

namespace {

// Each test gets its own temporary directory, named after the process id and the test name. It is
// emptied before the test and removed afterwards.
class GeoFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("pyx_geofiles_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& Name) const { return (dir_ / Name).string(); }
    // Saves Text as file Name in the test directory and returns the full path.
    std::string Write(const std::string& Name, const std::string& Text) const
    {
        vcl::TStringStream(Text).SaveToFile(Path(Name));
        return Path(Name);
    }
    // Returns the whole file as a byte string, with nothing translated.
    static std::string Read(const std::string& File)
    {
        vcl::TMemoryStream m;
        m.LoadFromFile(File);
        return std::string(m.Bytes().begin(), m.Bytes().end());
    }
    // A white picture of W x H pixels saved as a BMP file.
    std::string Picture(const std::string& Name, int32_t W, int32_t H) const
    {
        vcl::TBitmap b(W, H);
        b.Canvas().Brush().SetColor(vcl::clWhite);
        b.Canvas().FillRect({0, 0, W, H});
        b.SaveToFile(Path(Name));
        return Path(Name);
    }

    // The per-test directory created by SetUp.
    std::filesystem::path dir_;
};

// A record that uses every part of the format: lines of both kinds, points,
// corners, resolution and texts that need escaping.
TCalibData FullRecord()
{
    TCalibData d;
    // A value that ends like the start of the next attribute must not be
    // taken for it.
    d.MapName = "Karten/Wien & \"Umgebung\" <1>.bmp caption=";
    // The caption has the byte 0xE9 alongside a quote, angle brackets and an ampersand, so
    // escaping has to handle all of them.
    d.Caption = "Caf\xE9 \"<Wien>\" & Umgebung";
    d.Corners = {TCoords{48.3, 16.2}, TCoords{48.1, 16.2}, TCoords{48.1, 16.5}, TCoords{48.3, 16.5}};
    d.Resolution = 12.3456;
    d.NumGratLines = 3;
    d.GratLines[0] = {gtlParallel, 48.25, 3, {TGratLinePoint{0, 10}, {50, 11}, {100, 12}}};
    // The last point uses the largest int32 as Y, so integer coordinates must be written and read
    // without any loss.
    d.GratLines[1] = {gtlMeridian, 16.25, 4, {TGratLinePoint{20, 0}, {21, 40}, {22, 80}, {-5, 2147483647}}};
    d.GratLines[2] = {gtlMeridian, -0.125, 2, {TGratLinePoint{7, 8}, {9, 10}}};
    d.NumCalPoints = 5;
    for (int k = 0; k < 5; ++k)
        d.CalPoints[static_cast<size_t>(k)] = {48.1 + 0.05 * k, 16.2 - 0.25 * k, 10 * k, -20 * k};
    return d;
}

// The tolerances follow the writer's precision: coordinates are written with five decimals (5e-6)
// and the resolution with three (5e-4). Graticule lines and pixel positions are compared exactly,
// and only the counted number of lines and points is checked.
void ExpectSameRecord(const TCalibData& a, const TCalibData& b)
{
    EXPECT_EQ(a.MapName, b.MapName);
    EXPECT_EQ(a.Caption, b.Caption);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(a.Corners[k].Lat, b.Corners[k].Lat, 5e-6);
        EXPECT_NEAR(a.Corners[k].Long, b.Corners[k].Long, 5e-6);
    }
    EXPECT_NEAR(a.Resolution, b.Resolution, 5e-4);
    ASSERT_EQ(a.NumGratLines, b.NumGratLines);
    for (int32_t i = 0; i < a.NumGratLines; ++i) EXPECT_EQ(a.GratLines[size_t(i)], b.GratLines[size_t(i)]) << i;
    ASSERT_EQ(a.NumCalPoints, b.NumCalPoints);
    for (int32_t k = 0; k < a.NumCalPoints; ++k) {
        const TCalPoint &p = a.CalPoints[size_t(k)], &q = b.CalPoints[size_t(k)];
        EXPECT_NEAR(p.Lat, q.Lat, 5e-6);
        EXPECT_NEAR(p.Long, q.Long, 5e-6);
        EXPECT_EQ(p.X, q.X);
        EXPECT_EQ(p.Y, q.Y);
    }
}

std::string Element(const std::string& Attrs, const std::string& Body)
{
    // Builds a signed geomap element with an XML prolog, a blank line and a comment before it, and
    // CRLF line ends. Attrs is inserted after sig and vers.
    return "<?xml version=\"1.0\"?>\r\n\r\n<!-- x -->\r\n<geomap sig=\"ZERUZaraz\" vers=\"1.0\" " + Attrs + ">\r\n" +
           Body + "</geomap>\r\n";
}

} // namespace

// Every model, through a file and through a stream, with texts that must be
// escaped and an identifier that must be too.
TEST_F(GeoFiles, CalibrationRoundTripsWithEveryModel)
{
    const TCalibData d = FullRecord();
    for (TCalibModel m : {cmParabolicIp, cmBiquadraticPn, cmConicConformal, cmMillerCylindrical}) {
        SCOPED_TRACE(int(m));
        // The identifier contains a quote, an ampersand and angle brackets, so it must be escaped
        // in the attribute too.
        const std::string id = "Set \"A\" & <b>";
        {
            vcl::TTextFile f(Path("cal.xml"));
            f.Rewrite();
            // The first call, with true, starts the file with a decoy element "other". The second,
            // with false, adds the element that is looked for.
            WriteRawCalDataToOpenXMLFile(f, true, "other", TCalibData{}, cmParabolicIp);
            WriteRawCalDataToOpenXMLFile(f, false, id, d, m);
            f.Close();
        }
        TCalibData back;
        TCalibModel mb = cmParabolicIp;
        // The lookup ignores case: the lower- and upper-case spelling finds the element written
        // with id Set "A" & <b>.
        ASSERT_TRUE(ParseCalibData(Path("cal.xml"), "set \"a\" & <B>", back, mb));
        EXPECT_EQ(mb, m);
        ExpectSameRecord(d, back);

        vcl::TMemoryStream s;
        WriteRawCalDataToStream(s, true, id, d, m);
        s.SetPosition(0);
        TCalibData fromStream;
        ASSERT_TRUE(ParseCalibData(s, id, fromStream, mb));
        EXPECT_EQ(mb, m);
        // Reading from the stream gives exactly the same record as reading from the file.
        EXPECT_EQ(fromStream, back);
    }
}

TEST_F(GeoFiles, CalibrationTextLayout)
{
    TCalibData d;
    d.MapName = "m.bmp";
    d.Corners[gcoTopLeft] = {-0.000004, 1.5};
    // The resolution of 0.0005 is written with three decimals as 0.001.
    d.Resolution = 0.0005; // ties go to the even digit
    vcl::TMemoryStream s;
    WriteRawCalDataToStream(s, false, "x", d, cmMillerCylindrical);
    const std::string text(s.Bytes().begin(), s.Bytes().end());
    // Attributes come in the order sig, vers, id, model, map, caption. Each corner is written in
    // brackets followed by a blank, and a zero corner is written as 0.00000. No calline blocks
    // appear when there are no graticule lines, and calquads with no points still has an empty
    // line.
    EXPECT_EQ(text, "<geomap sig=\"ZERUZaraz\" vers=\"1.0\" id=\"x\" model=\"millercylindrical\" map=\"m.bmp\" "
                    "caption=\"\">\r\n<corners>\r\n[-0.00000,1.50000] [0.00000,0.00000] [0.00000,0.00000] "
                    "[0.00000,0.00000] \r\n</corners>\r\n<resolution>0.001</resolution>\r\n"
                    "<calquads npoints=\"0\">\r\n\r\n</calquads>\r\n</geomap>\r\n");
}

// A file written by hand: attributes in another order, upper-case names and
// values, blanks inside groups, LF line ends, exponents and a comma as
// decimal separator where either is allowed, and unknown attributes.
TEST_F(GeoFiles, HandWrittenCalibration)
{
    // Inside a group, "16,4" is read as 16.4, and "1,5e2" and "4,75e1" give 150 and 47.5. Only two
    // corner groups are given.
    const std::string file = Write(
        "hand.xml",
        "<GEOMAP caption=\" Hand made \" MAP=\"Dir/Map.BMP\" id=\"Hand\" model=\"ConicConformal\" extra=\"1\" "
        "sig=\"ZERUZaraz\">\n"
        "<Corners>\n[ 4.82e1 , 16,4] [48.1,16.2]\n</Corners>\n"
        "<resolution>\n  1,5e2 \n</resolution>\n"
        "<calline npoints=\"3\" value=\"4,75e1\" type=\"Parallel\" note=\"x\">\n[ 1, 2] [3 ,4]\n[5,6]\n</calline>\n"
        "<calquads npoints=\"2\">\n[48.50000,16.25000,10,20] [-1.5,-2.25,-3,-4]\n</calquads>\n"
        "</geomap>\n");
    TCalibData d;
    TCalibModel m = cmBiquadraticPn;
    // "HAND" finds the element with id="Hand".
    ASSERT_TRUE(ParseCalibData(file, "HAND", d, m));
    EXPECT_EQ(m, cmConicConformal);
    EXPECT_EQ(d.MapName, "Dir/Map.BMP"); // the spelling is kept for the file system
    // Blanks at both ends of the caption value are removed.
    EXPECT_EQ(d.Caption, "Hand made");
    EXPECT_DOUBLE_EQ(d.Corners[0].Lat, 48.2);
    EXPECT_DOUBLE_EQ(d.Corners[0].Long, 16.4);
    EXPECT_DOUBLE_EQ(d.Corners[1].Long, 16.2);
    // A corner with no group in the file stays zero.
    EXPECT_EQ(d.Corners[2], TCoords{});
    EXPECT_DOUBLE_EQ(d.Resolution, 150);
    ASSERT_EQ(d.NumGratLines, 1);
    EXPECT_EQ(d.GratLines[0].Kind, gtlParallel);
    EXPECT_DOUBLE_EQ(d.GratLines[0].Value, 47.5);
    EXPECT_EQ(d.GratLines[0].Points[1], (TGratLinePoint{3, 4}));
    EXPECT_EQ(d.GratLines[0].Points[2], (TGratLinePoint{5, 6}));
    ASSERT_EQ(d.NumCalPoints, 2);
    EXPECT_EQ(d.CalPoints[1], (TCalPoint{-1.5, -2.25, -3, -4}));
}

// A tag outside the list ends the body: what follows it is not read.
TEST_F(GeoFiles, UnknownTagEndsTheCalibrationBody)
{
    const std::string file = Write("u.xml", Element("id=\"\"", "<resolution>5</resolution>\r\n<note>n</note>\r\n"
                                                                "<resolution>7</resolution>\r\n"));
    TCalibData d;
    TCalibModel m;
    // An empty requested identifier matches id="".
    ASSERT_TRUE(ParseCalibData(file, "", d, m));
    EXPECT_EQ(d.Resolution, 5);
    EXPECT_EQ(m, cmBiquadraticPn); // no model attribute
}

TEST_F(GeoFiles, FindsTheElementByIdentifier)
{
    // Two signed elements a and b, followed by an element c that has no sig attribute.
    const std::string file =
        Write("two.xml", Element("id=\"a\" caption=\"first\"", "") + Element("id=\"b\" caption=\"second\"", "") +
                             "<geomap id=\"c\" caption=\"unsigned\">\r\n</geomap>\r\n");
    struct Case {
        const char* Id;
        bool Found;
        const char* Caption;
    } cases[] = {{"B", true, "second"}, {"", true, "first"}, {"a", true, "first"}, {"c", false, ""}, {"z", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Id);
        TCalibData d;
        d.Caption = "before";
        TCalibModel m = cmParabolicIp;
        EXPECT_EQ(ParseCalibData(file, c.Id, d, m), c.Found);
        // When nothing is found, the caller's record and model are left as they were. When found,
        // the model becomes cmBiquadraticPn because the element has no model attribute.
        EXPECT_EQ(d.Caption, c.Found ? c.Caption : "before");
        EXPECT_EQ(m, c.Found ? cmBiquadraticPn : cmParabolicIp);
    }
    TCalibData d;
    TCalibModel m;
    // A file that does not exist gives false instead of raising.
    EXPECT_FALSE(ParseCalibData(Path("missing.xml"), "", d, m));
}

// The free parser replaces the whole record: nothing of the caller's earlier
// record leaks into the result.
TEST_F(GeoFiles, ParserStartsFromAnEmptyRecord)
{
    const std::string file = Write("c.xml", Element("id=\"\"", "<corners>[1,2]</corners>\r\n"));
    TCalibData d = FullRecord();
    TCalibModel m;
    ASSERT_TRUE(ParseCalibData(file, "", d, m));
    EXPECT_EQ(d.NumCalPoints, 0);
    EXPECT_EQ(d.NumGratLines, 0);
    EXPECT_EQ(d.Resolution, 0);
    EXPECT_EQ(d.MapName, "");
    EXPECT_EQ(d.Corners[0], (TCoords{1, 2}));
    EXPECT_EQ(d.Corners[3], TCoords{});
}

// Malformed content and records beyond the capacity raise and change
// nothing, in the free parser and in the control.
TEST_F(GeoFiles, MalformedContentRaisesAndChangesNothing)
{
    // 26 lines are more than the graticule capacity, 11 points are more than the capacity of one
    // line, and 5 groups are more than the four corners.
    std::string manyLines, elevenPoints, fivePoints;
    for (int k = 0; k < 26; ++k)
        manyLines += "<calline type=\"meridian\" value=\"" + std::to_string(k) + "\" npoints=\"3\">[1,1] [2,2] [3,3]"
                     "</calline>\r\n";
    for (int k = 0; k < 11; ++k) elevenPoints += "[1,1] ";
    for (int k = 0; k < 5; ++k) fivePoints += "[1,1] ";
    struct Case {
        const char* What;
        std::string Body;
        const char* Message;
    } cases[] = {
        {"fewer groups than points", "<calquads npoints=\"3\">[1,2,3,4] [5,6,7,8]</calquads>", "does not match"},
        {"more groups than points", "<calquads npoints=\"1\">[1,2,3,4] [5,6,7,8]</calquads>", "does not match"},
        {"negative count", "<calquads npoints=\"-1\"></calquads>", "number of calibration points"},
        {"too many points", "<calquads npoints=\"201\"></calquads>", "number of calibration points"},
        {"line type", "<calline type=\"line\" value=\"1\" npoints=\"0\"></calline>", "type=\"line\""},
        {"line mismatch", "<calline type=\"meridian\" value=\"1\" npoints=\"3\">[1,1]</calline>", "does not match"},
        {"line capacity", "<calline type=\"meridian\" value=\"1\" npoints=\"11\">" + elevenPoints + "</calline>",
         "points on a graticule line"},
        {"too many lines", manyLines, "graticule lines"},
        {"too many corners", "<corners>" + fivePoints + "</corners>", "corners"},
    };
    const TCalibData before = FullRecord();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string file = Write("bad.xml", Element("id=\"\" model=\"parabolicip\"", c.Body + "\r\n"));
        TCalibData d = before;
        TCalibModel m = cmMillerCylindrical;
        try {
            ParseCalibData(file, "", d, m);
            ADD_FAILURE() << "no error";
        } catch (const EPYXGeoMapError& e) {
            EXPECT_NE(std::string(e.what()).find("ParseCalibData: "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
        // After any of these errors the caller's record is still equal to before, so nothing was
        // written into it before the check failed.
        EXPECT_EQ(d, before);
        EXPECT_EQ(m, cmMillerCylindrical);

        // The control is named "Map1" so its error message carries that component prefix.
        TGeoMap map(nullptr);
        map.SetName("Map1");
        map.Calibration().SetCalibData(before);
        try {
            map.LoadCalDataFromXML(file, "");
            ADD_FAILURE() << "no error";
        } catch (const EPYXGeoMapError& e) {
            EXPECT_NE(std::string(e.what()).find("Component \"Map1\": "), std::string::npos) << e.what();
        }
        EXPECT_EQ(map.Calibration().GetCalibData(), before);
        // The control's model is still cmBiquadraticPn, so the file's parabolicip model was not
        // applied.
        EXPECT_EQ(map.GetCalibModel(), cmBiquadraticPn);
    }
}

// The control drops lines of fewer than 3 points; the free parser keeps them.
TEST_F(GeoFiles, ShortLinesDroppedByTheControlOnly)
{
    const std::string file = Write(
        "short.xml", Element("id=\"\" model=\"parabolicip\"",
                             "<calline type=\"parallel\" value=\"10\" npoints=\"2\">[1,1] [2,2]</calline>\r\n"
                             "<calline type=\"meridian\" value=\"20\" npoints=\"3\">[1,1] [2,2] [3,4]</calline>\r\n"));
    TCalibData d;
    TCalibModel m;
    ASSERT_TRUE(ParseCalibData(file, "", d, m));
    // The free parser keeps both lines, including the one with only 2 points.
    EXPECT_EQ(d.NumGratLines, 2);
    TGeoMap map(nullptr);
    EXPECT_FALSE(map.LoadCalDataFromXML(file, "")); // one meridian is no graticule
    ASSERT_EQ(map.Calibration().GetCalibData().NumGratLines, 1);
    EXPECT_EQ(map.Calibration().GetCalibData().GratLines[0].Value, 20);
}

// The load reports whether the model read has a usable fit: a point model
// with enough points is true without any graticule line.
TEST_F(GeoFiles, LoadReportsTheModelsOwnFit)
{
    // Four points at the corners of a box from latitude 40 to 50 and longitude 10 to 20, mapped
    // onto pixels 0 to 1000 across and 0 to 800 or 900 down.
    TCalibData four;
    four.NumCalPoints = 4;
    four.CalPoints[0] = {50, 10, 0, 0};
    four.CalPoints[1] = {50, 20, 1000, 0};
    four.CalPoints[2] = {40, 10, 0, 800};
    four.CalPoints[3] = {40, 20, 1000, 900};
    four.Corners = {TCoords{50, 10}, {40, 10}, {40, 20}, {50, 20}};
    four.Resolution = 777.5;
    struct Case {
        TCalibModel Model;
        int32_t Points;
        bool Result;
    } cases[] = {{cmMillerCylindrical, 4, true}, {cmConicConformal, 4, true}, {cmBiquadraticPn, 4, false},
                 {cmMillerCylindrical, 2, false}, {cmParabolicIp, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Model));
        TCalibData d = four;
        d.NumCalPoints = c.Points;
        {
            vcl::TTextFile f(Path("m.xml"));
            f.Rewrite();
            WriteRawCalDataToOpenXMLFile(f, true, "", d, c.Model);
            f.Close();
        }
        TGeoMap map(nullptr);
        EXPECT_EQ(map.LoadCalDataFromXML(Path("m.xml"), ""), c.Result);
        // The model is taken from the file whether or not the fit is usable, and the record is
        // stored as read.
        EXPECT_EQ(map.GetCalibModel(), c.Model);
        ExpectSameRecord(d, map.Calibration().GetCalibData());
    }
}

// Save and load through the control: the map picture named in the file is
// found beside the calibration file with its spelling, the conversions agree
// and the corners and resolution stay as written.
TEST_F(GeoFiles, ControlSavesAndLoads)
{
    std::filesystem::create_directories(dir_ / "Maps");
    // The picture name uses upper-case letters, so the load must find it with that exact spelling.
    Picture("Maps/Vienna.BMP", 400, 300);
    TGeoMap a(nullptr);
    a.SetMapImgName(Path("Maps/Vienna.BMP"));
    a.SetCalibModel(cmMillerCylindrical);
    a.Calibration().AddCalibPoint(48.3, 16.2, 0, 0);
    a.Calibration().AddCalibPoint(48.3, 16.6, 400, 0);
    a.Calibration().AddCalibPoint(48.1, 16.2, 0, 300);
    a.Calibration().SetCaption("Wien");
    a.SaveCalDataAsXML(Path("Maps/Vienna.xml"), "v");
    // The saved map attribute holds the full path of the picture.
    EXPECT_NE(Read(Path("Maps/Vienna.xml")).find("map=\"" + Path("Maps/Vienna.BMP") + "\""), std::string::npos);

    // A relative name is looked for beside the calibration file.
    TCalibData d = a.Calibration().GetCalibData();
    // This copy names the picture without a directory, to test the search beside the calibration
    // file.
    d.MapName = "Vienna.BMP";
    {
        vcl::TTextFile f(Path("Maps/rel.xml"));
        f.Rewrite();
        WriteRawCalDataToOpenXMLFile(f, true, "", d, cmMillerCylindrical);
        f.Close();
    }
    for (const std::string& file : {Path("Maps/Vienna.xml"), Path("Maps/rel.xml")}) {
        SCOPED_TRACE(file);
        TGeoMap b(nullptr);
        ASSERT_TRUE(b.LoadCalDataFromXML(file, ""));
        // A width of 400 shows that the picture was found and loaded, for the full path as well as
        // the relative name.
        EXPECT_EQ(b.GetMapWidth(), 400);
        EXPECT_EQ(b.GetMapHeight(), 300);
        EXPECT_EQ(b.GetCalibModel(), cmMillerCylindrical);
        bool va = false, vb = false;
        // Converting pixel 123, 45 gives the same latitude, within 1e-5, on the original and the
        // loaded control, and both report the conversion as valid.
        EXPECT_NEAR(b.CalcLatitude(123, 45, vb), a.CalcLatitude(123, 45, va), 1e-5);
        EXPECT_TRUE(va && vb);
        EXPECT_NEAR(b.Calibration().GetCalibData().Resolution, a.Calibration().GetCalibData().Resolution, 5e-4);
        EXPECT_EQ(b.Calibration().GetCalibData().Caption, "Wien");
    }
    TGeoMap r(nullptr);
    ASSERT_TRUE(r.LoadCalDataFromXML(Path("Maps/rel.xml"), ""));
    EXPECT_EQ(r.Calibration().GetCalibData().MapName, "Vienna.BMP"); // as written

    // The stream forms.
    vcl::TMemoryStream s;
    a.SaveCalDataAsXML(s, "");
    s.SetPosition(0);
    TGeoMap c(nullptr);
    ASSERT_TRUE(c.LoadCalDataFromXML(s, ""));
    EXPECT_EQ(c.GetMapWidth(), 400);

    // The calibration file name: an existing file loads, a missing one
    // empties the map.
    TGeoMap e(nullptr);
    // Setting the calibration file name loads it immediately, picture included.
    e.SetCalDatName(Path("Maps/Vienna.xml"));
    EXPECT_EQ(e.GetCalDatName(), Path("Maps/Vienna.xml"));
    EXPECT_EQ(e.GetMapWidth(), 400);
    // A name that does not exist empties the map: no picture and width 0.
    e.SetCalDatName(Path("Maps/none.xml"));
    EXPECT_EQ(e.GetMapWidth(), 0);
    EXPECT_EQ(e.GetMapImgName(), "");
}

// ---------------------------------------------------------------------------
// Landmarks.

namespace {

// Builds N random landmarks from a fixed seed, so every run tests the same values, and then
// appends one default mark.
std::vector<TLandMark> RandomMarks(uint32_t Seed, int N)
{
    std::mt19937_64 rng(Seed);
    std::uniform_real_distribution<double> lat(-90, 90), lng(-180, 180), h(-500, 9000);
    std::vector<TLandMark> v;
    for (int k = 0; k < N; ++k) {
        TLandMark L;
        L.Lat = lat(rng);
        // Every seventh longitude is scaled down by 2^-40, so it can only be written correctly
        // with an exponent.
        L.Long = k % 7 == 0 ? std::ldexp(lng(rng), -40) : lng(rng); // tiny values need an exponent
        // Every fifth height is a whole number, so integer values are tested alongside fractional
        // ones.
        L.Height = k % 5 == 0 ? std::round(h(rng)) : h(rng);
        L.Class = static_cast<uint8_t>(rng());
        L.UserTag = static_cast<int32_t>(rng());
        L.Element = static_cast<TLandMarkElement>(rng() % 9);
        L.Size = static_cast<int32_t>(rng() % 100) - 10;
        L.ColorFg = static_cast<uint32_t>(rng());
        L.ColorBg = static_cast<uint32_t>(rng());
        L.Transp = rng() & 1;
        L.Dir = static_cast<int32_t>(rng() % 720) - 360;
        L.Leng = static_cast<int32_t>(rng());
        v.push_back(L);
    }
    // The appended default mark has Lat set to negative zero, so the function returns N + 1 marks.
    v.push_back(TLandMark{}); // defaults, zeros
    v.back().Lat = -0.0;
    return v;
}

} // namespace

TEST_F(GeoFiles, LandmarksRoundTripExactly)
{
    // Uses 3000 random marks plus the default, 3001 in all.
    const std::vector<TLandMark> marks = RandomMarks(24, 3000);
    {
        vcl::TTextFile f(Path("lm.xml"));
        f.Rewrite();
        // A first element with a single mark comes before the one that is looked for, so the
        // reader has to skip it.
        WriteLandMarksToOpenXMLFile(f, true, "first", {marks[0]});
        WriteLandMarksToOpenXMLFile(f, false, "Se\"c<o>nd&", marks);
        f.Close();
    }
    std::vector<TLandMark> back;
    vcl::TTextFile f(Path("lm.xml"));
    f.Reset();
    ASSERT_TRUE(ReadLandMarksFromOpenXMLFile(f, "se\"c<o>ND&", back));
    f.Close();
    // The exact equality shows that every double is written with enough digits to be read back
    // unchanged.
    EXPECT_EQ(back, marks);

    vcl::TMemoryStream s;
    WriteLandMarksToStream(s, true, "", marks);
    s.SetPosition(0);
    // The vector starts with one mark. The result equals marks exactly, so reading replaces what
    // the vector held.
    std::vector<TLandMark> fromStream{TLandMark{}};
    ASSERT_TRUE(ReadLandMarksFromStream(s, "", fromStream));
    EXPECT_EQ(fromStream, marks);

    // Identifiers and dates are not written.
    TGeoMap map(nullptr);
    // The mark is added with an identifier and a date, which the checks below show are not saved.
    map.AddLandMark(1.5, 2.5, 3, "Ident", 45000.5);
    map.SaveLandmarks(Path("one.xml"), "");
    TGeoMap other(nullptr);
    ASSERT_TRUE(other.LoadLandMarks(Path("one.xml"), ""));
    ASSERT_EQ(other.GetNumLandMarks(), 1);
    TLandMark expected = map.GetLandMarkData(1);
    expected.Ident.clear();
    expected.Date = 0;
    EXPECT_EQ(other.GetLandMarkData(1), expected);
}

// A file written by hand: element and flag names in any case, plain values,
// missing attributes (zeros), unknown ones, and a second element after the
// end tag that must not be appended.
TEST_F(GeoFiles, HandWrittenLandmarks)
{
    // Covers a value without quotes (long=-7.25), a comma decimal ("4,5e1" = 45), hexadecimal
    // colors with and without $, a class of 300 and a size with a leading blank.
    const std::string file = Write(
        "hand.xml",
        "<gmlandmarks id=\"x\" sig=\"ZERUZaraz\">\n"
        "<landmark element=\"Spade\" LAT=\"4,5e1\" long=-7.25 transp=\"TRUE\" colorfg=\"FF0000\" extra=\"q\" />\n"
        "<LANDMARK element=\"userdef\" class=\"300\" size=\" 12\" dir=\"-90\" leng=\"5\" usertag=\"-3\" />\n"
        "<landmark element=\"User-Defined\" transp=\"yes\" colorbg=\"$00ff00\"/>\n"
        "<landmark/>\n"
        "</gmlandmarks>\n"
        "<gmlandmarks sig=\"ZERUZaraz\" id=\"y\">\n<landmark lat=\"1\" />\n</gmlandmarks>\n");
    TGeoMap map(nullptr);
    // One existing mark is present before the load. The count of 4 afterwards shows it was
    // replaced, not kept.
    map.AddLandMark(1, 1, 1);
    // "X" finds id="x". The second element, y, is not appended.
    ASSERT_TRUE(map.LoadLandMarks(file, "X"));
    ASSERT_EQ(map.GetNumLandMarks(), 4);
    const TLandMark a = map.GetLandMarkData(1), b = map.GetLandMarkData(2), c = map.GetLandMarkData(3),
                    d = map.GetLandMarkData(4);
    EXPECT_EQ(a.Element, lmSpade);
    EXPECT_EQ(a.Lat, 45);
    EXPECT_EQ(a.Long, -7.25);
    EXPECT_TRUE(a.Transp);
    EXPECT_EQ(a.ColorFg, 0xFF0000u);
    EXPECT_EQ(b.Element, lmCross);
    // A class of 300 is stored as its low byte, 44.
    EXPECT_EQ(b.Class, 300 % 256);
    EXPECT_EQ(b.Size, 12);
    EXPECT_EQ(b.Dir, -90);
    EXPECT_EQ(b.Leng, 5);
    EXPECT_EQ(b.UserTag, -3);
    EXPECT_EQ(c.Element, lmUserDef);
    // "yes" does not count as true, while "TRUE" in the first mark does.
    EXPECT_FALSE(c.Transp);
    EXPECT_EQ(c.ColorBg, 0x00FF00u);
    // A bare landmark element gives zeros even for Size, both colors and Leng, which differ from
    // the defaults of TLandMark.
    TLandMark zero;
    zero.Size = 0;
    zero.ColorFg = 0;
    zero.ColorBg = 0;
    zero.Leng = 0;
    EXPECT_EQ(d, zero);

    ASSERT_TRUE(map.LoadLandMarks(file, "y"));
    EXPECT_EQ(map.GetNumLandMarks(), 1);
    // An identifier that is not found gives false and leaves the mark loaded before it in place.
    EXPECT_FALSE(map.LoadLandMarks(file, "z"));
    EXPECT_EQ(map.GetNumLandMarks(), 1);
    EXPECT_FALSE(map.LoadLandMarks(Path("missing.xml"), ""));
}

// Landmarks inside a calibration element end with it.
TEST_F(GeoFiles, LandmarksEndWithAnEnclosingElement)
{
    // The landmarks element has no end tag of its own. The enclosing </geomap> ends it, so the
    // mark with lat 2 after it is not read.
    const std::string file =
        Write("in.xml", Element("id=\"\"", "<gmlandmarks sig=\"ZERUZaraz\" id=\"\">\r\n<landmark lat=\"1\" />\r\n") +
                            "<landmark lat=\"2\" />\r\n");
    std::vector<TLandMark> marks;
    vcl::TTextFile f(file);
    f.Reset();
    ASSERT_TRUE(ReadLandMarksFromOpenXMLFile(f, "", marks));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Lat, 1);
}
