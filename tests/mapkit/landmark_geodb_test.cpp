// Landmarks filled from the items of a geographic database in one call.
#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mapkit/PYX_GeoDB.h"
#include "mapkit/PYX_geomap.h"

using namespace PYX_geomap;
using namespace PYX_GeoDB;

namespace {

TEST(LandmarksFromGeoDB, ItemsOfTheAreaBecomeLandmarks)
{
    // The directory name carries the process id, so test runs that happen at the same time use
    // different directories.
    const auto dir = std::filesystem::temp_directory_path() / ("pyx_lmdb_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        TGeoDB db(nullptr);
        db.SetDBName((dir / "towns").string());
        // Each town is a single point, so both ends of its latitude and longitude box are that
        // point. The value 45000 passed here comes back as the landmark's Date.
        auto town = [&](const std::string& name, float lat, float lon) {
            db.AddData(name, {}, false, gitTown, 0, 45000, 0, lat, lat, lon, lon, 0, 0, {}, nullptr, 0, false);
        };
        town("Vienna", 48.2f, 16.37f);
        town("Salzburg", 47.8f, 13.04f);
        // The name is longer than a landmark identifier can hold, so it is cut to 15 characters.
        town("Lisbon with a very long name", 38.72f, -9.14f);
        // The lake spans latitudes 47.5 to 47.7 and longitudes 9.2 to 9.8, so the centre of its
        // box is (47.6, 9.5).
        db.AddData("Lake", {{47.5f, 9.2f}, {47.7f, 9.8f}, {47.6f, 9.5f}}, true, gitLake, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                   {}, nullptr, 0, false);

        TGeoMap map(nullptr);
        TLandMark style;
        style.Element = lmSpade;
        style.Size = 3;
        std::vector<std::string> offered;
        // Records every item offered as a landmark and vetoes Salzburg.
        map.OnLandMarkAction = [&](vcl::TObject*, bool& Allowed, TLandMarkAction, const TLandMark& L) {
            offered.push_back(L.Ident);
            Allowed = L.Ident != "Salzburg";
        };
        // The area from latitude 35 to 50 and longitude -10 to 20, restricted to towns, holds all
        // three towns. Each one is offered to the handler, and two pass its veto; the call returns
        // the number added.
        EXPECT_EQ(map.AddLandMarksFromGeoDB(db, 35, 50, -10, 20, gitTown, style), 2);
        EXPECT_EQ(offered.size(), 3u);
        ASSERT_EQ(map.GetNumLandMarks(), 2);
        const TLandMark a = map.GetLandMarkData(1), b = map.GetLandMarkData(2);
        EXPECT_EQ(a.Ident, "Vienna");
        EXPECT_FLOAT_EQ(static_cast<float>(a.Lat), 48.2f);
        EXPECT_FLOAT_EQ(static_cast<float>(a.Long), 16.37f);
        EXPECT_EQ(a.Element, lmSpade);
        EXPECT_EQ(a.Size, 3);
        EXPECT_EQ(a.Class, gitTown);
        EXPECT_EQ(a.Date, 45000);
        // UserTag holds the database's ItemID of the item, here item 1.
        EXPECT_EQ(a.UserTag, db.GetSumdata(1).ItemID);
        EXPECT_EQ(b.Ident, "Lisbon with a v");
        // Any kind: the lake at the centre of its box.
        map.OnLandMarkAction = nullptr;
        map.RemoveAllLandMarks();
        // Without a kind filter, only the lake lies in this area.
        EXPECT_EQ(map.AddLandMarksFromGeoDB(db, 47, 48, 9, 10), 1);
        EXPECT_NEAR(map.GetLandMarkData(1).Long, 9.5, 1e-5);
        EXPECT_NEAR(map.GetLandMarkData(1).Lat, 47.6, 1e-5);
        EXPECT_EQ(map.GetLandMarkData(1).Class, gitLake);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
