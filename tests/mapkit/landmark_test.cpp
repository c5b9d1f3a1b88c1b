// Landmarks: the list of the map control with its veto, the symbols' pixels,
// the symbol repository's file and the table of countries.
#include <cmath>
#include <unistd.h>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corekit/PYX_streams.h"
#include "mapkit/PYX_geomap.h"
#include "vcl/Graphics.h"

using namespace PYX_geomap;

namespace {

// ---------------------------------------------------------------------------
// The landmark list.

class LandmarkList : public ::testing::Test {
protected:
    // Each test starts with an empty list on a control without owner.
    void SetUp() override { map = std::make_unique<TGeoMap>(nullptr); }
    // Landmarks at the given positions, told apart by UserTag 1..n.
    void AddAt(const std::vector<std::pair<double, double>>& pos, uint8_t Class = 0)
    {
        for (const auto& [lat, lon] : pos) {
            // Tags follow the order of adding (1, 2, 3, ...), so Tags() shows where each landmark
            // ended up.
            const int32_t tag = map->GetNumLandMarks() + 1;
            map->AddLandMark(lat, lon, 0, lmCross, Class, "", 0, tag, 0xFF0000, 0xFFFFFF, 7, false, 0, 10);
        }
    }
    // The UserTags in list order.
    std::vector<int32_t> Tags() const
    {
        std::vector<int32_t> t;
        for (const TLandMark& l : map->LandMarks()) t.push_back(l.UserTag);
        return t;
    }
    std::unique_ptr<TGeoMap> map;
};

// The short forms equal a default landmark carrying the given position, height, identifier and
// date. Identifiers are cut to 15 characters: "a-very-long-ide".
TEST_F(LandmarkList, ShortFormsUseTheDefaultLandmarkAndCutTheIdentifier)
{
    map->AddLandMark(48.2, 16.4, 170);
    map->AddLandMark(1, 2, 3, "a-very-long-identifier", 45000.5);
    ASSERT_EQ(map->GetNumLandMarks(), 2);
    TLandMark def;
    def.Lat = 48.2;
    def.Long = 16.4;
    def.Height = 170;
    EXPECT_EQ(map->GetLandMarkData(1), def);
    EXPECT_EQ(map->GetLandMarkData(2).Ident, "a-very-long-ide");
    EXPECT_EQ(map->GetLandMarkData(2).Date, 45000.5);
    // The default landmark has Size 7 and a red foreground.
    EXPECT_EQ(map->GetLandMarkData(1).Size, 7);
    EXPECT_EQ(map->GetLandMarkData(1).ColorFg, 0xFF0000u);
    // Out of range: the default record.
    EXPECT_EQ(map->GetLandMarkData(0), TLandMark{});
    EXPECT_EQ(map->GetLandMarkData(3), TLandMark{});
}

TEST_F(LandmarkList, RemovingSeveralFillsTheGapsFromTheEnd)
{
    // Landmarks 2 and 4 lie together; removing them by radius moves 5 into
    // place 2 and keeps 3 where it is.
    AddAt({{0, 0}, {10, 10}, {20, 20}, {10, 10}, {30, 30}});
    // Trace: removing 2 moves the last one, 5, into place 2, giving 1, 5, 3, 4. Then 4 is the last
    // and is simply dropped, giving 1, 5, 3.
    EXPECT_EQ(map->RemoveLandMark(10, 10, -1, 1.0), 2);
    EXPECT_EQ(Tags(), (std::vector<int32_t>{1, 5, 3}));
}

TEST_F(LandmarkList, FindAndTheClassFilter)
{
    AddAt({{0, 0}}, 1);
    AddAt({{5, 5}, {5, 5}}, 2);
    // Only landmark 1 has class 1, so it is found although 2 and 3 are nearer.
    EXPECT_EQ(map->FindLandMark(4, 4, 1), 1);
    EXPECT_EQ(map->FindLandMark(4, 4, 2), 2); // the first of two equally near
    EXPECT_EQ(map->FindLandMark(4, 4, 300), 2); // out of range: every class
    EXPECT_EQ(map->FindLandMark(4, 4, -7), 2);
    // No landmark has class 3, so the result is 0.
    EXPECT_EQ(map->FindLandMark(4, 4, 3), 0);
}

TEST_F(LandmarkList, RemovalForms)
{
    AddAt({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0);
    AddAt({{1, 1}}, 7);
    // The area is strict: a landmark on its edge stays.
    EXPECT_EQ(map->RemoveLandMark(PYX_pyxbase::TRectDouble{0, 2, 2, 0}, -1), 2);
    EXPECT_EQ(map->GetNumLandMarks(), 3);
    // Removes (0, 0); (2, 2) and (3, 3) remain.
    EXPECT_EQ(map->RemoveLandMark(0.1, 0.1, 0), 1); // the nearest of class 0
    EXPECT_EQ(map->FindLandMark(0, 0, -1) > 0, true);
    map->RemoveLastLandMark();
    EXPECT_EQ(map->GetNumLandMarks(), 1);
    // Removes the last class-0 landmark, which leaves the list empty.
    map->RemoveAllLandMarks(uint8_t(0));
    EXPECT_EQ(map->GetNumLandMarks(), 0);
    // Removing from an empty list removes nothing and returns 0.
    EXPECT_EQ(map->RemoveLandMark(0, 0, -1), 0);
}

// Every single removal, every add and the class form of RemoveAllLandMarks ask the handler first;
// only RemoveAllLandMarks without an argument clears the list without asking.
TEST_F(LandmarkList, TheVetoStopsSingleActionsButNotTheArgumentLessClear)
{
    AddAt({{0, 0}, {1, 1}, {2, 2}});
    std::vector<std::pair<TLandMarkAction, int32_t>> log;
    map->OnLandMarkAction = [&](vcl::TObject* Sender, bool& Allowed, TLandMarkAction Action, const TLandMark& L) {
        EXPECT_EQ(Sender, map.get());
        log.emplace_back(Action, L.UserTag);
        Allowed = L.UserTag != 2; // keeps landmark 2
    };
    // The class form asks once for each of the three landmarks, and the handler vetoes tag 2.
    map->RemoveAllLandMarks(uint8_t(0));
    EXPECT_EQ(Tags(), (std::vector<int32_t>{2}));
    EXPECT_EQ(log.size(), 3u);
    map->AddLandMark(5, 5, 0); // UserTag 0: allowed
    map->OnLandMarkAction = [&](vcl::TObject*, bool& Allowed, TLandMarkAction, const TLandMark&) { Allowed = false; };
    // The veto now refuses everything: this add, the class clear, the removal of the last landmark
    // and the removal by radius all leave both landmarks in place.
    map->AddLandMark(6, 6, 0);
    EXPECT_EQ(map->GetNumLandMarks(), 2);
    map->RemoveAllLandMarks(uint8_t(0));
    map->RemoveLastLandMark();
    EXPECT_EQ(map->RemoveLandMark(5, 5, -1, 100), 0);
    EXPECT_EQ(map->GetNumLandMarks(), 2);
    map->RemoveAllLandMarks();
    EXPECT_EQ(map->GetNumLandMarks(), 0);
}

// The handler's own adds and removals have no effect, so the removal by radius works on the three
// landmarks it started with.
TEST_F(LandmarkList, ChangesFromInsideTheHandlerAreIgnored)
{
    AddAt({{0, 0}, {0, 0}, {0, 0}});
    int calls = 0;
    map->OnLandMarkAction = [&](vcl::TObject*, bool& Allowed, TLandMarkAction, const TLandMark&) {
        ++calls;
        map->AddLandMark(9, 9, 0);
        map->RemoveAllLandMarks();
        map->RemoveLastLandMark();
        Allowed = true;
    };
    EXPECT_EQ(map->RemoveLandMark(0, 0, -1, 1.0), 3);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(map->GetNumLandMarks(), 0);
}

// ---------------------------------------------------------------------------
// Symbol pixels.

class SymbolPixels : public ::testing::Test {
protected:
    // The tests expect pixels that no symbol touched to read as White.
    static constexpr vcl::TColor Fg = 0x0000FF, Bg = 0x00FF00, White = 0xFFFFFF;
    vcl::TBitmap bmp{100, 100, vcl::pf32bit};
    vcl::TCanvas& C = bmp.Canvas();
    vcl::TColor At(int x, int y) { return C.GetPixel(x, y); }
    int Count(vcl::TColor c)
    {
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) n += At(x, y) == c;
        return n;
    }
};

// With size 3, each arm reaches 3 pixels from the centre and stops before the 4th: 7 + 7 - 1 = 13
// foreground pixels.
TEST_F(SymbolPixels, TransparentCrossHasExclusiveEndsOnBothArms)
{
    DrawLandMarkSymbolOnCanvas(C, 50, 50, lmCross, Fg, Bg, 3, 0, 0, true);
    for (int d = -3; d <= 3; ++d) {
        EXPECT_EQ(At(50, 50 + d), Fg) << d;
        EXPECT_EQ(At(50 + d, 50), Fg) << d;
    }
    EXPECT_EQ(At(50, 54), White);
    EXPECT_EQ(At(54, 50), White);
    EXPECT_EQ(Count(Fg), 13);
}

// The halo is drawn in the background colour and reaches one pixel past the end of the arm. It
// changes no foreground pixel, so the count stays 13.
TEST_F(SymbolPixels, OpaqueCrossHasAHaloInTheBackground)
{
    DrawLandMarkSymbolOnCanvas(C, 50, 50, lmCross, Fg, Bg, 3, 0, 0, false);
    EXPECT_EQ(At(50, 50), Fg);
    EXPECT_EQ(At(49, 49), Bg);
    EXPECT_EQ(At(51, 54), Bg); // halo past the end of the arm
    EXPECT_EQ(At(50, 55), White);
    EXPECT_EQ(Count(Fg), 13);
}

// With size 10, the apex is 10 pixels above the centre and the base corners are 5 pixels below it,
// 9 pixels to each side.
TEST_F(SymbolPixels, TriangleCornersPointNorth)
{
    DrawLandMarkSymbolOnCanvas(C, 50, 50, lmTriangle, Fg, Bg, 10, 0, 0, true);
    EXPECT_EQ(At(50, 40), Fg);
    EXPECT_EQ(At(59, 55), Fg);
    EXPECT_EQ(At(41, 55), Fg);
    EXPECT_EQ(At(50, 50), White); // outline only
    EXPECT_EQ(At(50, 39), White);
}

// Direction 90 lays the shaft along increasing x; with length 20 it covers x = 50 to 70.
TEST_F(SymbolPixels, ArrowToHasItsShaftFromTheTail)
{
    DrawLandMarkSymbolOnCanvas(C, 50, 50, lmArrowTo, Fg, Bg, 5, 90, 20, true);
    for (int x = 50; x <= 70; ++x) EXPECT_EQ(At(x, 50), Fg) << x;
    EXPECT_EQ(At(71, 50), White);
    // Barbs from the tip to (55, 52) and (55, 48), 20 degrees off the shaft;
    // their ends are exclusive.
    EXPECT_EQ(At(53, 51), Fg);
    EXPECT_EQ(At(53, 49), Fg);
    EXPECT_EQ(At(55, 52), White);
}

// With size 5, the opaque square has a background outline at 5 pixels from the centre, a
// foreground rectangle at 4 pixels and a background interior.
TEST_F(SymbolPixels, OpaqueSquareOutlineInBackgroundRectangleInForeground)
{
    DrawLandMarkSymbolOnCanvas(C, 50, 50, lmSquare, Fg, Bg, 5, 0, 0, false);
    EXPECT_EQ(At(45, 50), Bg);
    EXPECT_EQ(At(46, 50), Fg);
    EXPECT_EQ(At(54, 50), Fg);
    EXPECT_EQ(At(55, 50), Bg);
    EXPECT_EQ(At(50, 50), Bg);
    EXPECT_EQ(At(56, 50), White);
}

TEST_F(SymbolPixels, OpaqueShapesFillAfterATransparentCircle)
{
    // The transparent circle clears the brush; the next opaque shape must fill.
    DrawLandMarkSymbolOnCanvas(C, 20, 20, lmCircle, Fg, Bg, 6, 0, 0, true);
    EXPECT_EQ(At(20, 20), White);
    for (TLandMarkElement e : {lmSquare, lmCircle, lmSpade, lmCrossBox}) {
        C.Brush().SetColor(White);
        C.FillRect({0, 0, 100, 100});
        DrawLandMarkSymbolOnCanvas(C, 20, 20, lmCircle, Fg, Bg, 6, 0, 0, true);
        DrawLandMarkSymbolOnCanvas(C, 60, 60, e, Fg, Bg, 8, 0, 0, false);
        // (62, 59) lies inside each shape of size 8 centred at (60, 60), so it must show the
        // background fill.
        EXPECT_EQ(At(62, 59), Bg) << LMTypeNames[e];
    }
}

TEST_F(SymbolPixels, UserDefinedDrawsNothingAndUnknownASmallCross)
{
    DrawLandMarkSymbolOnCanvas(C, 50, 50, lmUserDef, Fg, Bg, 5, 0, 0, false);
    // All 100 * 100 pixels are still white.
    EXPECT_EQ(Count(White), 10000);
    DrawLandMarkSymbolOnCanvas(C, 50, 50, static_cast<TLandMarkElement>(42), Fg, Bg, 5, 0, 0, false);
    // An unknown element draws a cross whose arms reach 4 pixels: 9 + 9 - 1 = 17 foreground
    // pixels.
    EXPECT_EQ(At(46, 50), Fg);
    EXPECT_EQ(At(54, 50), Fg);
    EXPECT_EQ(At(55, 50), White);
    EXPECT_EQ(Count(Fg), 17);
}

// Extreme size, direction and length for every element, transparent or not; the test only requires
// that drawing returns.
TEST_F(SymbolPixels, HugeSizesStayWithinTheCanvas)
{
    for (int e = 0; e <= 9; ++e)
        DrawLandMarkSymbolOnCanvas(C, 50, 50, static_cast<TLandMarkElement>(e), Fg, Bg, INT32_MAX, INT32_MIN,
                                   INT32_MAX, e % 2 == 0);
    SUCCEED();
}

// ---------------------------------------------------------------------------
// The symbol repository.

std::filesystem::path TempFile(const std::string& name)
{
    // The process id in the name keeps the files of test runs that happen at the same time apart.
    return std::filesystem::temp_directory_path() / ("pyx_landmark_" + std::to_string(::getpid()) + "_" + name);
}

TEST(SymbolRepository, EntriesDefaultsBackupAndAssign)
{
    TSymbolRepository r(nullptr);
    EXPECT_EQ(r.GetNumEntries(), 0);
    r.SetNEntries(3);
    // A negative count is ignored.
    r.SetNEntries(-1);
    EXPECT_EQ(r.GetNumEntries(), 3);
    TSymbol s;
    s.Element = lmSpade;
    s.Name = std::string(50, 'n');
    r.SetValues(2, s);
    // Indices run from 1 to the number of entries, so 4 is beyond the 3 entries.
    r.SetValues(4, s); // out of range: nothing
    EXPECT_EQ(r.GetValues(2).Element, lmSpade);
    // Names are cut to 40 characters.
    EXPECT_EQ(r.GetValues(2).Name.size(), 40u);
    EXPECT_EQ(r.GetValues(0), DefaultSymbolRecord());
    EXPECT_EQ(DefaultSymbolRecord().ColorBg, 0x0000FFu);
    EXPECT_EQ(DefaultSymbolRecord().Dir, 90);
    r.Backup();
    // Clear resets every entry to the default record but keeps the number of entries.
    r.Clear();
    EXPECT_EQ(r.GetNumEntries(), 3);
    EXPECT_EQ(r.GetValues(2), DefaultSymbolRecord());
    r.SetNEntries(1);
    // Restore brings back both the number of entries and the values saved by Backup.
    r.Restore();
    EXPECT_EQ(r.GetNumEntries(), 3);
    EXPECT_EQ(r.GetValues(2).Element, lmSpade);
    TSymbolRepository copy(nullptr);
    // Assign copies the backup along with the entries.
    copy.Assign(&r);
    EXPECT_EQ(copy.GetValues(2), r.GetValues(2));
    copy.Clear();
    copy.Restore(); // the backup came along
    EXPECT_EQ(copy.GetValues(2).Element, lmSpade);
}

TEST(SymbolRepository, FileRoundTripKeepsEveryElementAndText)
{
    TSymbolRepository r(nullptr);
    r.SetNEntries(10);
    for (int i = 0; i < 9; ++i) {
        TSymbol s;
        s.Element = static_cast<TLandMarkElement>(i);
        s.Size = i + 3;
        s.ColorFg = 0x010203u * static_cast<uint32_t>(i);
        s.ColorBg = 0xFFFFFFFFu - static_cast<uint32_t>(i);
        s.Transp = i % 2 == 1;
        s.Dir = -i * 45;
        s.Leng = i * 7;
        // The quotes, angle brackets and ampersand in the names must survive the XML file.
        s.Name = "sym \"" + std::to_string(i) + "\" <a&b>";
        s.Category = i - 4;
        r.SetValues(i + 1, s);
    }
    const auto file = TempFile("symbols.xml");
    r.StoreOnFile(file.string(), "set1");
    TSymbolRepository back(nullptr);
    // A set name that is not in the file fails and leaves the repository empty.
    EXPECT_FALSE(back.LoadFromFile(file.string(), "other"));
    EXPECT_EQ(back.GetNumEntries(), 0);
    ASSERT_TRUE(back.LoadFromFile(file.string(), "set1"));
    ASSERT_EQ(back.GetNumEntries(), 10);
    // Entry 10 was never set and must come back as the default record.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(back.GetValues(i), r.GetValues(i)) << i; // user-defined included
    EXPECT_FALSE(back.LoadFromFile(TempFile("missing.xml").string(), ""));
    std::filesystem::remove(file);
}

TEST(SymbolRepository, ReaderStopsAtItsOwnEndTag)
{
    TSymbolRepository a(nullptr), b(nullptr);
    a.SetNEntries(2);
    b.SetNEntries(3);
    TSymbol s;
    s.Name = "second";
    b.SetValues(1, s);
    const auto file = TempFile("two.xml");
    // Two sets in one file, so the reader must stop at the end tag of the set it reads.
    PYX_streams::SaveAsXMLFile(file.string(), [&](vcl::TTextFile& F) {
        a.WriteToOpenXMLFile(F, "a");
        b.WriteToOpenXMLFile(F, "b");
    });
    TSymbolRepository r(nullptr);
    ASSERT_TRUE(r.LoadFromFile(file.string(), "a"));
    EXPECT_EQ(r.GetNumEntries(), 2);
    ASSERT_TRUE(r.LoadFromFile(file.string(), "b"));
    EXPECT_EQ(r.GetNumEntries(), 3);
    EXPECT_EQ(r.GetValues(1).Name, "second");
    // An empty set name loads the first set in the file, here a with 2 entries.
    ASSERT_TRUE(r.LoadFromFile(file.string(), "")); // the first element
    EXPECT_EQ(r.GetNumEntries(), 2);
    std::filesystem::remove(file);
}

// ---------------------------------------------------------------------------
// Countries.

TEST(CountryTable, PublishedRowsAndCodes)
{
    // The table is in alphabetical order, with 231 rows; the United States is at index 218.
    ASSERT_EQ(CountryData.size(), 231u);
    EXPECT_EQ(CountryData.front().Name, "Afghanistan");
    EXPECT_EQ(CountryData.back().Name, "Zimbabwe");
    const TCountryRecord& us = CountryData[218];
    EXPECT_EQ(us.Name, "United States");
    EXPECT_EQ(us.Capital, "Washington, DC");
    EXPECT_EQ(us.CapLat, 38.9051);
    EXPECT_EQ(us.Elevation, 2);
    std::set<std::string_view> iso2, iso3;
    for (size_t i = 0; i < CountryData.size(); ++i) {
        const TCountryRecord& c = CountryData[i];
        const int32_t ix = static_cast<int32_t>(i);
        EXPECT_EQ(c.Iso2.size(), 2u) << c.Name;
        EXPECT_EQ(c.Iso3.size(), 3u) << c.Name;
        EXPECT_TRUE(iso2.insert(c.Iso2).second) << c.Name;
        EXPECT_TRUE(iso3.insert(c.Iso3).second) << c.Name;
        // The ISO codes and the FIPS code hold lower-case letters only.
        for (char ch : std::string(c.Iso2) + std::string(c.Iso3) + std::string(c.Fips))
            EXPECT_TRUE(ch >= 'a' && ch <= 'z') << c.Name;
        // The "known" queries agree with whether the stored latitude is NaN.
        EXPECT_EQ(CapitalPosKnown(ix), !std::isnan(c.CapLat)) << c.Name;
        EXPECT_EQ(CountryPosKnown(ix), !std::isnan(c.Lat)) << c.Name;
        if (CapitalPosKnown(ix)) {
            EXPECT_LE(std::fabs(c.CapLat), 90) << c.Name;
            EXPECT_LE(std::fabs(c.CapLong), 180) << c.Name;
        }
        // An unknown capital elevation is stored as 0.
        if (!CapitalElevationKnown(ix)) {
            EXPECT_EQ(c.Elevation, 0) << c.Name;
        }
    }
    EXPECT_EQ(CountryData[0].Elevation, 1807);
    // Indices outside 0..230 are never known.
    EXPECT_FALSE(CapitalPosKnown(-1));
    EXPECT_FALSE(CapitalPosKnown(231));
}

// The nearest landmark is found on a grid; it must be the one a scan of the
// whole list finds: the first of equally near ones, none for positions that
// are not numbers, the class filter, positions on and beyond the grid,
// clusters, duplicates and landmarks without a usable position.
TEST(LandmarkSearch, NearestEqualsAScanOfTheList)
{
    // Reference search over the whole list. A class outside -1..255 matches every class, and the
    // strict < keeps the first of equally near landmarks. A NaN or infinite distance is never
    // below best, so such landmarks are never found, and a query that is not a number finds
    // nothing.
    auto scan = [](const std::vector<TLandMark>& marks, double lat, double lon, int32_t cls) {
        if (cls < -1 || cls > 255) cls = -1;
        double best = 1e10;
        int32_t found = 0;
        for (size_t i = 0; i < marks.size(); ++i) {
            if (cls != -1 && marks[i].Class != cls) continue;
            const double a = marks[i].Lat - lat, b = marks[i].Long - lon, d = a * a + b * b;
            if (d < best) {
                best = d;
                found = int32_t(i + 1);
            }
        }
        return found;
    };
    uint32_t seed = 3;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 4; ++round) {
        TGeoMap map(nullptr);
        std::vector<TLandMark> marks;
        // The four rounds have 1, 7, 3000 and 3000 landmarks.
        const size_t n = round == 0 ? 1 : round == 1 ? 7 : 3000;
        for (size_t i = 0; i < n; ++i) {
            TLandMark l;
            // Coarse positions make many ties; a cluster and outliers
            // stretch the grid.
            l.Lat = round == 3 && i % 10 ? 45 + next(100) * 0.0001 : -80 + next(160);
            l.Long = round == 3 && i % 10 ? 7 + next(100) * 0.0001 : -170 + next(340);
            l.Class = uint8_t(next(3));
            // Some landmarks get a NaN latitude or an infinite longitude, so they have no usable
            // position.
            if (i % 97 == 5) l.Lat = std::nan("");
            if (i % 89 == 7) l.Long = INFINITY;
            // Every 50th landmark copies an earlier one, making exact duplicates.
            if (i % 50 == 0 && i > 0) l = marks[i / 2];
            marks.push_back(l);
        }
        map.AddLandMarks(marks);
        ASSERT_EQ(map.GetNumLandMarks(), int32_t(n));
        for (int q = 0; q < 2000; ++q) {
            double lat = -100 + next(200000) * 0.001, lon = -200 + next(400000) * 0.001;
            // Every fifth query lies exactly on a landmark, including those without a usable
            // position.
            if (q % 5 == 0 && n > 0) {
                const TLandMark& l = marks[next(uint32_t(n))];
                lat = l.Lat;
                lon = l.Long;
            }
            // Queries 7 to 9 are not numbers, infinite, or far beyond the grid.
            if (q == 7) lat = std::nan("");
            if (q == 8) lon = -INFINITY;
            if (q == 9) lat = 1e6;
            // The class is -1 (any class), a random class 0..2, or 300 (outside the range, so
            // every class).
            const int32_t cls = q % 3 == 0 ? -1 : q % 3 == 1 ? int32_t(next(3)) : 300;
            ASSERT_EQ(map.FindLandMark(lat, lon, cls), scan(marks, lat, lon, cls))
                << "round " << round << " query " << lat << ", " << lon << " class " << cls;
        }
    }
}

} // namespace
