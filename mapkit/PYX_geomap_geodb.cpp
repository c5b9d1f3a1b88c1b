// Landmarks from the items of a geographic database.
#include "mapkit/PYX_geomap.h"

#include <cmath>

namespace PYX_geomap {

// Looks up the DB items of Kind inside the given latitude and longitude bounds. Each one becomes a
// copy of Style placed at the centre of the item's box and carrying its name, ID, kind and time
// stamp. The whole list goes to AddLandMarks, and the method returns the count that call accepted.
int32_t TGeoMap::AddLandMarksFromGeoDB(const PYX_GeoDB::TGeoDB& DB, double LatLow, double LatHigh, double LongLow,
                                       double LongHigh, PYX_GeoDB::TgdbItem Kind, const TLandMark& Style)
{
    std::vector<int32_t> entries;
    DB.SearchArea(LatLow, LatHigh, LongLow, LongHigh, entries, Kind);
    std::vector<TLandMark> marks;
    marks.reserve(entries.size());
    for (int32_t e : entries) {
        const PYX_GeoDB::TgdbData d = DB.GetSumdata(e);
        TLandMark l = Style;
        l.Lat = (static_cast<double>(d.LatLow) + d.LatHigh) / 2;
        // A box across the 180th meridian is stored with LongLow > LongHigh.
        double hi = d.LongHigh;
        // Example: a box from 175 to -165 gets hi = 195. Its centre of 185 is then folded back to
        // -175 below.
        if (hi < d.LongLow) hi += 360;
        l.Long = (static_cast<double>(d.LongLow) + hi) / 2;
        if (l.Long > 180) l.Long -= 360;
        // Long names are cut here as well as in AddLandMarks.
        l.Ident = d.Name.substr(0, LMIdentifierLength);
        l.UserTag = d.ItemID;
        l.Class = static_cast<uint8_t>(d.Kind);
        l.Date = d.TimeStamp;
        marks.push_back(std::move(l));
    }
    return AddLandMarks(marks);
}

} // namespace PYX_geomap
