// pyxgeo: a command-line tool for geographic databases.
//
//   pyxgeo create DB [DESCRIPTION]
//   pyxgeo import DB FILE             FILE: .csv or .geojson/.json
//   pyxgeo info DB
//   pyxgeo get DB ITEMID
//   pyxgeo find DB NAME [exact|prefix|contains]
//   pyxgeo area DB SOUTH NORTH WEST EAST [KIND]
//   pyxgeo export DB FILE             FILE: .csv or .geojson/.json
//   pyxgeo render MAP.xml OUT.png [--db DB | --data FILE] [--size WxH]
//                 [--area SOUTH NORTH WEST EAST] [--grat DEGREES] [--kind KIND]
//
// info, get, find, area and export open the database for reading only, so they
// work while another process has it open for writing; create and import open
// it for writing.
//
// area lists the items whose bounding box meets SOUTH..NORTH, WEST..EAST, the
// bounds included. A box whose WEST is greater than its EAST crosses the 180th
// meridian: "area DB -20 20 170 -170" covers 170..180 and -180..-170.
//
// CSV files follow RFC 4180: a field holding a comma, a double quote, CR or LF
// is enclosed in double quotes, with each inner quote doubled; records end in
// LF or CRLF (LF on export). A header row names the columns: "name" and either
// "lat" and "lon" (a town) or "points" ("lat lon;lat lon;...", a polygon);
// optional "kind" (Border, Town, City, Lake, River, Road, Route) and "closed"
// (0/1; empty: closed for lakes only). A row of a kind other than Town whose
// points, lat and lon are all empty is an item without points. Other columns
// are ignored.
// GeoJSON features: Point (a town), LineString (a route, or the kind given by
// the property "kind"), Polygon and MultiPolygon (outer rings; a border or the
// given kind, closed); the name is the property "name". An empty coordinates
// array is an item without points.
// Text is UTF-8 in the files and stored in the database as Windows-1252, names
// at most 59 bytes. A name that cannot be stored unchanged (invalid UTF-8, a
// character outside Windows-1252, too long) is stored in the nearest form and
// reported on standard error with its CSV line or GeoJSON feature number.
// Coordinates are singles; they are written in the shortest decimal form that
// reads back to the same single, so export and import lose nothing.
// Query results are printed as CSV lines: id,kind,name,lat_low,lat_high,
// long_low,long_high.
//
// render draws the map picture named in the calibration file MAP.xml (looked
// for beside it) into a PNG file, with the graticule and, as landmarks at the
// centres of their boxes, the items of a database (--db) or of a CSV or
// GeoJSON file (--data) that lie inside the view: towns as yellow circles,
// cities as orange squares, everything else as blue crosses. --size sets the
// picture's size in pixels (default: the map's own size), --area the region
// shown (default: the whole map; the region is fitted into the picture and
// centred), --grat the distance of graticule lines in degrees (default:
// about eight lines across the view at a round number of degrees; 0: none), --kind limits the items to one kind. Every
// item in view is drawn. The time taken is printed.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "mapkit/PYX_GeoDB.h"
#include "mapkit/PYX_geomap.h"
#include "vcl/Cp1252.h"
#include "vcl/Forms.h"

using namespace PYX_GeoDB;
using json = nlohmann::json;
// Reads JSON numbers straight into singles: going through a double first
// could round a coordinate twice.
using fjson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

namespace {

struct TUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool EndsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}
bool IsJson(const std::string& path) { return EndsWith(path, ".geojson") || EndsWith(path, ".json"); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A number filling the whole text but for surrounding blanks; a leading '+'
// is allowed. Floating-point values must be finite.
template <class T>
T Number(std::string_view text, const std::string& what)
{
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    if (b + 1 < e && text[b] == '+' && text[b + 1] != '-') ++b;
    T v{};
    const auto r = std::from_chars(text.data() + b, text.data() + e, v);
    bool ok = b < e && r.ec == std::errc() && r.ptr == text.data() + e;
    if constexpr (std::is_floating_point_v<T>) ok = ok && std::isfinite(v);
    if (!ok) throw std::runtime_error("invalid number for " + what + ": \"" + std::string(text) + "\"");
    return v;
}

TgdbItem KindFromName(const std::string& name, TgdbItem dflt)
{
    if (name.empty()) return dflt;
    for (size_t k = 0; k < GDB_ITEMNAMES.size(); ++k)
        if (vcl::AsciiUpperCase(name) == vcl::AsciiUpperCase(std::string(GDB_ITEMNAMES[k]))) {
            if (k == gitBLOB || k == gitUndefined) break;
            return TgdbItem(k);
        }
    throw std::runtime_error("unknown kind \"" + name + "\"");
}

std::string_view KindName(TgdbItem kind) { return GDB_ITEMNAMES[std::min<size_t>(kind, gitUndefined)]; }

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read \"" + path + "\"");
    std::string text;
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) text.append(buf, size_t(in.gcount()));
    if (in.bad()) throw std::runtime_error("cannot read \"" + path + "\"");
    return text;
}

// ---- Names ----------------------------------------------------------------

// Length of the well-formed UTF-8 sequence starting at s[i]; 0 when the byte
// starts none (a stray continuation byte, a truncated or overlong sequence, a
// surrogate or a code point past U+10FFFF).
size_t Utf8Sequence(std::string_view s, size_t i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return 1;
    size_t n = 0;
    char32_t least = 0;
    if ((b & 0xE0) == 0xC0) n = 2, least = 0x80;
    else if ((b & 0xF0) == 0xE0) n = 3, least = 0x800;
    else if ((b & 0xF8) == 0xF0) n = 4, least = 0x10000;
    else return 0;
    if (i + n > s.size()) return 0;
    char32_t cp = b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool ValidUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8Sequence(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// A name quoted for a one-line message: quotes and backslashes escaped,
// control characters and bytes that are not UTF-8 written as \n, \r, \t, \xHH.
std::string Quoted(std::string_view s)
{
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8Sequence(s, i);
        const auto c = static_cast<unsigned char>(s[i]);
        if (n > 1) {
            out.append(s.substr(i, n));
            i += n;
            continue;
        }
        ++i;
        if (c == '"' || c == '\\') (out += '\\') += char(c);
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (n == 0 || c < 0x20 || c == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else out += char(c);
    }
    return out + "\"";
}

// Converts the UTF-8 names of one input file to the database's form and
// reports on standard error each name that cannot be stored unchanged.
class TNames {
public:
    // Where: the file and the place in it ("zones.csv:12").
    std::string Store(const std::string& utf8, const std::string& where)
    {
        std::string stored = vcl::Utf8ToCp1252(utf8);
        std::string why;
        if (!ValidUtf8(utf8)) why = "invalid UTF-8";
        else if (vcl::Cp1252ToUtf8(stored) != utf8) why = "not in Windows-1252";
        if (stored.size() > GdbNameRoom) {
            stored.resize(GdbNameRoom);
            why += std::string(why.empty() ? "" : ", ") + "longer than " + std::to_string(GdbNameRoom) + " bytes";
        }
        if (!why.empty()) {
            std::cerr << "pyxgeo: " << where << ": name " << Quoted(utf8) << " stored as "
                      << Quoted(vcl::Cp1252ToUtf8(stored)) << " (" << why << ")\n";
            ++changed_;
        }
        return stored;
    }
    int Changed() const { return changed_; }

private:
    int changed_ = 0;
};

// ---- Reading --------------------------------------------------------------

// One item to import.
struct TItem {
    std::string Name; // database encoding
    TgdbItem Kind = gitTown;
    bool Closed = false;
    TgdbPolygon Points;
};

// Adds an item read, so that a bad one is reported with its place in the file.
void Add(std::vector<TItem>& items, const TItem& it)
{
    if (it.Kind == gitTown && it.Points.size() != 1) throw std::runtime_error("a town needs one location");
    items.push_back(it);
}

void Store(TGeoDB& db, const TItem& it)
{
    if (it.Kind == gitTown) {
        db.AddTown(it.Name, vcl::Now(), 0, it.Points[0], 0, 0, 0);
    } else {
        db.AddData(it.Name, it.Points, it.Closed, it.Kind, 0, vcl::Now(), 0, 0, 0, 0, 0, 0, 0, TMetaInfo{}, nullptr, 0,
                   false);
    }
}

// RFC 4180 records: fields separated by commas, records by LF or CRLF. A field
// that starts with a double quote runs to the next lone double quote and may
// hold commas, line breaks and doubled quotes. Blank lines are skipped; a
// UTF-8 byte order mark at the start is ignored.
class TCsvReader {
public:
    TCsvReader(std::string text, std::string path) : text_(std::move(text)), path_(std::move(path))
    {
        if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    }

    // Reads the next record into fields; false at the end of the text.
    bool Next(std::vector<std::string>& fields)
    {
        fields.clear();
        while (pos_ < text_.size() && (text_[pos_] == '\n' || text_.compare(pos_, 2, "\r\n") == 0)) {
            pos_ += text_[pos_] == '\n' ? 1 : 2;
            ++line_;
        }
        if (pos_ >= text_.size()) return false;
        start_ = line_;
        for (;;) {
            std::string f;
            if (text_[pos_] == '"') {
                for (++pos_;; ++pos_) {
                    if (pos_ >= text_.size()) throw Error("a quoted field is not closed");
                    if (text_[pos_] == '"') {
                        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') ++pos_;
                        else break;
                    }
                    if (text_[pos_] == '\n') ++line_;
                    f += text_[pos_];
                }
                ++pos_;
                if (text_.compare(pos_, 2, "\r\n") == 0 || (pos_ + 1 == text_.size() && text_[pos_] == '\r')) ++pos_;
                if (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n')
                    throw Error("a quoted field must be followed by a comma or the end of the line");
            } else {
                const size_t end = std::min(text_.find_first_of(",\n", pos_), text_.size());
                f.assign(text_, pos_, end - pos_);
                pos_ = end;
                if (!f.empty() && f.back() == '\r' && (pos_ == text_.size() || text_[pos_] == '\n')) f.pop_back();
            }
            fields.push_back(std::move(f));
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size()) {
                ++pos_; // the line feed
                ++line_;
            }
            return true;
        }
    }

    // "file:line" of the line where the last record read starts.
    std::string Where() const { return path_ + ":" + std::to_string(start_); }
    std::runtime_error Error(const std::string& what) const { return std::runtime_error(Where() + ": " + what); }

private:
    std::string text_;
    std::string path_;
    size_t pos_ = 0;
    int line_ = 1;  // line of pos_
    int start_ = 1; // line where the current record starts
};

// "lat lon;lat lon;..."; an empty (or blank) text has no points.
TgdbPolygon CsvPoints(const std::string& text)
{
    TgdbPolygon pts;
    if (text.find_first_not_of(" \t") == std::string::npos) return pts;
    size_t b = 0;
    for (;;) {
        const size_t e = std::min(text.find(';', b), text.size());
        std::vector<std::string_view> ll;
        std::string_view p(text.data() + b, e - b);
        for (size_t i = 0; i < p.size();) {
            if (IsBlank(p[i])) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < p.size() && !IsBlank(p[j])) ++j;
            ll.push_back(p.substr(i, j - i));
            i = j;
        }
        if (ll.size() != 2) throw std::runtime_error("a point needs \"lat lon\": \"" + std::string(p) + "\"");
        pts.push_back({Number<float>(ll[0], "lat"), Number<float>(ll[1], "lon")});
        if (e == text.size()) return pts;
        b = e + 1;
    }
}

std::vector<TItem> ReadCsv(const std::string& path, TNames& names)
{
    TCsvReader in(ReadFile(path), path);
    std::vector<std::string> head, f;
    if (!in.Next(head)) throw std::runtime_error("\"" + path + "\" is empty");
    auto col = [&](const char* n) {
        for (size_t k = 0; k < head.size(); ++k)
            if (head[k] == n) return int(k);
        return -1;
    };
    const int cName = col("name"), cLat = col("lat"), cLon = col("lon"), cPts = col("points"), cKind = col("kind"),
              cClosed = col("closed");
    if (cName < 0 || (cPts < 0 && (cLat < 0 || cLon < 0)))
        throw std::runtime_error("\"" + path + "\": the header needs name and lat,lon or points");
    std::vector<TItem> items;
    while (in.Next(f)) {
        auto get = [&](int c) { return c >= 0 && size_t(c) < f.size() ? f[size_t(c)] : std::string(); };
        try {
            TItem it;
            it.Name = names.Store(get(cName), in.Where());
            const std::string lat = get(cLat), lon = get(cLon), closed = get(cClosed);
            it.Points = CsvPoints(get(cPts));
            it.Kind = KindFromName(get(cKind), it.Points.empty() ? gitTown : gitRoute);
            // Without points, lat and lon give one; a town needs them, other
            // kinds may leave both empty to have no points at all.
            if (it.Points.empty() && (it.Kind == gitTown || !lat.empty() || !lon.empty()))
                it.Points.push_back({Number<float>(lat, "lat"), Number<float>(lon, "lon")});
            if (closed == "1") it.Closed = true;
            else if (closed.empty()) it.Closed = it.Kind == gitLake;
            else if (closed != "0") throw std::runtime_error("closed must be 0 or 1, not \"" + closed + "\"");
            Add(items, it);
        } catch (const std::exception& e) {
            throw in.Error(e.what());
        }
    }
    return items;
}

TgdbPolygon Ring(const fjson& coords)
{
    if (!coords.is_array()) throw std::runtime_error("coordinates must be an array");
    TgdbPolygon p;
    for (const fjson& c : coords) {
        if (!c.is_array() || c.size() < 2 || !c[0].is_number() || !c[1].is_number())
            throw std::runtime_error("a position needs [longitude, latitude]");
        const float lon = c[0].get<float>(), lat = c[1].get<float>();
        if (!std::isfinite(lon) || !std::isfinite(lat)) throw std::runtime_error("a coordinate is out of range");
        p.push_back({lat, lon});
    }
    return p;
}

std::vector<TItem> ReadGeoJson(const std::string& path, TNames& names)
{
    fjson doc;
    try {
        doc = fjson::parse(ReadFile(path));
    } catch (const fjson::exception& e) {
        throw std::runtime_error("\"" + path + "\": " + e.what());
    }
    if (!doc.is_object() || doc.value("type", "") != "FeatureCollection" || !doc.contains("features") ||
        !doc["features"].is_array())
        throw std::runtime_error("\"" + path + "\" is not a GeoJSON FeatureCollection");
    std::vector<TItem> items;
    size_t k = 0;
    for (const fjson& f : doc["features"]) {
        const std::string where = path + ": feature " + std::to_string(++k);
        try {
            if (!f.is_object()) throw std::runtime_error("not an object");
            if (!f.contains("geometry") || f["geometry"].is_null()) {
                std::cerr << "pyxgeo: " << where << ": no geometry, skipped\n";
                continue;
            }
            const fjson& g = f["geometry"];
            if (!g.is_object()) throw std::runtime_error("the geometry is not an object");
            const fjson props =
                f.contains("properties") && f["properties"].is_object() ? f["properties"] : fjson::object();
            auto text = [&](const char* key) {
                if (!props.contains(key) || props[key].is_null()) return std::string();
                if (!props[key].is_string())
                    throw std::runtime_error(std::string("the property \"") + key + "\" is not text");
                return props[key].get<std::string>();
            };
            const std::string kind = text("kind");
            const std::string type = g.contains("type") && g["type"].is_string() ? g["type"].get<std::string>() : "";
            if (!g.contains("coordinates")) throw std::runtime_error("no coordinates");
            const fjson& c = g["coordinates"];
            TItem it;
            it.Name = names.Store(text("name"), where);
            if (type == "Point") {
                it.Kind = gitTown;
                it.Points = Ring(fjson::array({c}));
                Add(items, it);
            } else if (type == "LineString") {
                it.Kind = KindFromName(kind, gitRoute);
                it.Points = Ring(c);
                Add(items, it);
            } else if (type == "Polygon" || type == "MultiPolygon") {
                it.Kind = KindFromName(kind, gitBorder);
                it.Closed = true;
                if (!c.is_array()) throw std::runtime_error("coordinates must be an array");
                std::vector<const fjson*> polys;
                if (type == "Polygon") polys.push_back(&c);
                else
                    for (const fjson& p : c) polys.push_back(&p);
                // An empty Polygon or MultiPolygon is one item without points.
                if (polys.empty()) polys.push_back(&c);
                size_t holes = 0;
                for (const fjson* p : polys) {
                    if (!p->is_array()) throw std::runtime_error("a polygon must be an array of rings");
                    it.Points = p->empty() ? TgdbPolygon() : Ring((*p)[0]);
                    holes += p->empty() ? 0 : p->size() - 1;
                    // The closing point of a GeoJSON ring repeats the first.
                    if (it.Points.size() > 1 && it.Points.front() == it.Points.back()) it.Points.pop_back();
                    Add(items, it);
                }
                if (holes) std::cerr << "pyxgeo: " << where << ": " << holes << " inner ring(s) skipped\n";
            } else {
                throw std::runtime_error("unsupported geometry \"" + type + "\"");
            }
        } catch (const std::exception& e) {
            throw std::runtime_error(where + ": " + e.what());
        }
    }
    return items;
}

// ---- Writing --------------------------------------------------------------

// The shortest decimal that reads back as the same single.
std::string Num(float v)
{
    char b[32];
    auto r = std::to_chars(b, b + sizeof b, v);
    return std::string(b, r.ptr);
}

// The same for JSON, where "-0" would read back as the integer 0.
std::string JsonNum(float v)
{
    return v == 0 && std::signbit(v) ? "-0.0" : Num(v);
}

// One CSV field, quoted when it holds a comma, a double quote, CR or LF.
std::string CsvField(const std::string& s)
{
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string Line(const TgdbData& d)
{
    return std::to_string(d.ItemID) + "," + std::string(KindName(d.Kind)) + "," + CsvField(vcl::Cp1252ToUtf8(d.Name)) +
           "," + Num(d.LatLow) + "," + Num(d.LatHigh) + "," + Num(d.LongLow) + "," + Num(d.LongHigh);
}

// The points of entry e; false for entries without (BLOBs, undefined items,
// polygons whose data is missing). Points that no file could read back (NaN,
// infinity: a damaged database) stop the export.
bool Points(TGeoDB& db, int32_t e, const TgdbData& d, TgdbPolygon& p)
{
    p.clear();
    if (d.Kind == gitTown) p.push_back(ExtractLocation(d));
    else if (!IsPolygonKind(d.Kind) || !(db.RetrievePolygon(e, p) || d.DataSize == 0)) return false;
    for (const TSCoords& c : p)
        if (!std::isfinite(c.Lat) || !std::isfinite(c.Long))
            throw std::runtime_error("item " + std::to_string(d.ItemID) + ": a coordinate is not a finite number");
    return true;
}

// Exports the entries with points in entry order; returns how many were left
// out for having none.
int Export(TGeoDB& db, std::ostream& out, bool geoJson)
{
    int skipped = 0;
    bool first = true;
    out << (geoJson ? "{\"type\": \"FeatureCollection\", \"features\": [\n" : "name,kind,lat,lon,points,closed\n");
    for (int32_t e = 1; e <= db.GetNumEntries(); ++e) {
        const TgdbData d = db.GetSumdata(e);
        TgdbPolygon p;
        if (!Points(db, e, d, p)) {
            ++skipped;
            continue;
        }
        const std::string name = vcl::Cp1252ToUtf8(d.Name);
        if (geoJson) {
            auto pos = [](const TSCoords& c) { return "[" + JsonNum(c.Long) + ", " + JsonNum(c.Lat) + "]"; };
            std::string geom;
            if (d.Kind == gitTown) {
                geom = "{\"type\": \"Point\", \"coordinates\": " + pos(p[0]) + "}";
            } else {
                std::string ring;
                for (const TSCoords& c : p) ring += (ring.empty() ? "" : ", ") + pos(c);
                if (d.Closed && !p.empty()) ring += ", " + pos(p[0]);
                // An empty polygon has no ring at all: "coordinates": [].
                if (d.Closed) geom = "{\"type\": \"Polygon\", \"coordinates\": [" + (p.empty() ? "" : "[" + ring + "]");
                else geom = "{\"type\": \"LineString\", \"coordinates\": [" + ring;
                geom += "]}";
            }
            out << (first ? "" : ",\n") << "{\"type\": \"Feature\", \"properties\": {\"name\": " << json(name).dump()
                << ", \"kind\": \"" << KindName(d.Kind) << "\", \"id\": " << d.ItemID << "}, \"geometry\": " << geom
                << "}";
            first = false;
        } else if (d.Kind == gitTown) {
            out << CsvField(name) << ",Town," << Num(p[0].Lat) << "," << Num(p[0].Long) << ",,0\n";
        } else {
            std::string pts;
            for (const TSCoords& c : p) pts += (pts.empty() ? "" : ";") + Num(c.Lat) + " " + Num(c.Long);
            out << CsvField(name) << "," << KindName(d.Kind) << ",,," << pts << "," << (d.Closed ? 1 : 0) << "\n";
        }
    }
    if (geoJson) out << (first ? "" : "\n") << "]}\n";
    return skipped;
}

// ---- Commands ---------------------------------------------------------------

void OpenExisting(TGeoDB& db, const std::string& name, bool readOnly)
{
    std::ifstream probe(name + ".pyxgds");
    if (!probe) throw std::runtime_error("no database \"" + name + "\" (create it first)");
    db.SetReadOnly(readOnly);
    db.SetDBName(name);
    // What the opening repaired after an interrupted change is said once.
    std::istringstream report(db.GetRecoveryReport());
    for (std::string line; std::getline(report, line);) std::cerr << "pyxgeo: " << name << ": " << line << "\n";
}

// ---- Rendering maps -------------------------------------------------------

struct TRenderOptions {
    std::string MapFile, OutFile, DB, Data;
    int32_t W = 0, H = 0;
    bool HasArea = false;
    double South = 0, North = 0, West = 0, East = 0;
    double Grat = -1; // automatic
    TgdbItem Kind = gitUndefined;
};

TRenderOptions RenderArgs(const std::vector<std::string>& a)
{
    if (a.size() < 3) throw TUsageError("render needs a calibration file and a PNG file");
    TRenderOptions o;
    o.MapFile = a[1];
    o.OutFile = a[2];
    for (size_t k = 3; k < a.size(); ++k) {
        auto next = [&](const char* what) -> const std::string& {
            if (k + 1 >= a.size()) throw TUsageError(a[k] + " needs " + what);
            return a[++k];
        };
        if (a[k] == "--db") {
            o.DB = next("a database");
        } else if (a[k] == "--data") {
            o.Data = next("a file");
        } else if (a[k] == "--size") {
            const std::string& v = next("WxH");
            const size_t x = v.find('x');
            if (x == std::string::npos) throw TUsageError("--size needs WxH");
            o.W = Number<int32_t>(std::string_view(v).substr(0, x), "width");
            o.H = Number<int32_t>(std::string_view(v).substr(x + 1), "height");
            if (o.W < 1 || o.H < 1 || int64_t(o.W) * o.H > 40000000)
                throw TUsageError("--size must be at least 1x1 and at most 40 million pixels");
        } else if (a[k] == "--area") {
            if (k + 4 >= a.size()) throw TUsageError("--area needs SOUTH NORTH WEST EAST");
            o.South = Number<double>(a[++k], "south");
            o.North = Number<double>(a[++k], "north");
            o.West = Number<double>(a[++k], "west");
            o.East = Number<double>(a[++k], "east");
            if (!(o.North > o.South) || !(o.East > o.West))
                throw TUsageError("--area needs SOUTH < NORTH and WEST < EAST");
            o.HasArea = true;
        } else if (a[k] == "--grat") {
            o.Grat = Number<double>(next("degrees"), "graticule distance");
            if (!(o.Grat >= 0)) throw TUsageError("--grat needs a distance of 0 or more");
        } else if (a[k] == "--kind") {
            o.Kind = KindFromName(next("a kind"), gitBLOB);
            if (o.Kind == gitBLOB) throw TUsageError("unknown kind \"" + a[k] + "\"");
        } else {
            throw TUsageError("unknown option \"" + a[k] + "\"");
        }
    }
    if (!o.DB.empty() && !o.Data.empty()) throw TUsageError("give either --db or --data");
    return o;
}

// The symbol of an item's kind.
PYX_geomap::TLandMark StyleOf(TgdbItem kind)
{
    using namespace PYX_geomap;
    TLandMark l;
    l.Class = kind;
    if (kind == gitTown) {
        l.Element = lmCircle;
        l.Size = 3;
        l.ColorFg = 0x000000;
        l.ColorBg = 0x00FFFF;
    } else if (kind == gitCity) {
        l.Element = lmSquare;
        l.Size = 4;
        l.ColorFg = 0x000000;
        l.ColorBg = 0x0080FF;
    } else {
        l.Element = lmCross;
        l.Size = 3;
        l.ColorFg = 0xFF0000;
    }
    return l;
}

// The geographic box of what the view shows: the view's border converted
// point by point (the calibration's corners when that fails).
void ViewBox(PYX_geomap::TGeoMap& map, double& s, double& n, double& w, double& e)
{
    s = w = 1e300;
    n = e = -1e300;
    const int32_t W = map.GetClientWidth(), H = map.GetClientHeight();
    bool any = false;
    for (int k = 0; k <= 40; ++k)
        for (const vcl::TPoint c : {vcl::TPoint{W * k / 40, 0}, vcl::TPoint{W * k / 40, H},
                                    vcl::TPoint{0, H * k / 40}, vcl::TPoint{W, H * k / 40}}) {
            const vcl::TPoint p = map.ControlToMapImage(c);
            bool v1 = false, v2 = false;
            const double lat = map.CalcLatitude(p.X, p.Y, v1), lng = map.CalcLongitude(p.X, p.Y, v2);
            if (!v1 || !v2) continue;
            any = true;
            s = std::min(s, lat);
            n = std::max(n, lat);
            w = std::min(w, lng);
            e = std::max(e, lng);
        }
    if (!any) {
        for (const auto& c : map.Calibration().GetCalibData().Corners) {
            s = std::min(s, c.Lat);
            n = std::max(n, c.Lat);
            w = std::min(w, c.Long);
            e = std::max(e, c.Long);
        }
    }
    s = std::max(s, -90.0);
    n = std::min(n, 90.0);
}

int Render(const std::vector<std::string>& a)
{
    using namespace PYX_geomap;
    const TRenderOptions o = RenderArgs(a);
    const auto t0 = std::chrono::steady_clock::now();
    vcl::TForm form(nullptr);
    auto* map = new TGeoMap(&form);
    map->SetName("pyxgeo");
    if (!map->LoadCalDataFromXML(o.MapFile, ""))
        std::cerr << "pyxgeo: " << o.MapFile << ": no usable calibration (no graticule, no items)\n";
    if (map->GetMapWidth() == 0) throw std::runtime_error("\"" + o.MapFile + "\": the map picture was not found");
    const int32_t W = o.W ? o.W : map->GetMapWidth(), H = o.H ? o.H : map->GetMapHeight();
    form.SetBounds(0, 0, W, H);
    map->SetParent(&form);
    map->SetBounds(0, 0, W, H);
    map->SetFrameStyle(PYX_pyxbase::fsNone);
    map->SetConfinePanToMapImage(false);
    if (o.HasArea) {
        // The region's box in image pixels, fitted into the picture and centred.
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        bool any = false;
        for (int k = 0; k <= 20; ++k)
            for (const auto& [lat, lng] : {std::pair{o.South + (o.North - o.South) * k / 20, o.West},
                                           std::pair{o.South + (o.North - o.South) * k / 20, o.East},
                                           std::pair{o.South, o.West + (o.East - o.West) * k / 20},
                                           std::pair{o.North, o.West + (o.East - o.West) * k / 20}}) {
                int32_t x = 0, y = 0;
                if (!map->CalcPixelCoords(lat, lng, x, y)) continue;
                any = true;
                x0 = std::min(x0, double(x));
                x1 = std::max(x1, double(x));
                y0 = std::min(y0, double(y));
                y1 = std::max(y1, double(y));
            }
        if (!any || x1 <= x0 || y1 <= y0) throw std::runtime_error("the area is not on the map");
        map->SetMagnification(std::min(W / (x1 - x0), H / (y1 - y0)));
        map->BringMapPixelToCenter({vcl::SatRound((x0 + x1) / 2), vcl::SatRound((y0 + y1) / 2)});
    } else {
        map->ZoomFitPage();
    }
    double s = 0, n = 0, w = 0, e = 0;
    ViewBox(*map, s, n, w, e);
    if (o.Grat != 0) {
        double dist = o.Grat;
        if (dist < 0) {
            // About eight lines across the view, at a round number of degrees.
            dist = 45;
            for (double d : {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0})
                if (d >= (e - w) / 8) {
                    dist = d;
                    break;
                }
        }
        map->SetShowGraticule(sgLines);
        map->SetGratLineDist(dist);
    }
    int32_t items = 0;
    std::vector<TLandMark> marks;
    if (!o.DB.empty()) {
        TGeoDB db(nullptr);
        db.SetName("pyxgeo");
        OpenExisting(db, o.DB, true);
        std::vector<int32_t> found;
        db.SearchArea(s, n, w, e, found, o.Kind);
        marks.reserve(found.size());
        for (int32_t k : found) {
            const TgdbData d = db.GetSumdata(k);
            TLandMark l = StyleOf(d.Kind);
            l.Lat = (double(d.LatLow) + d.LatHigh) / 2;
            double hi = d.LongHigh;
            if (hi < d.LongLow) hi += 360;
            l.Long = (double(d.LongLow) + hi) / 2;
            if (l.Long > 180) l.Long -= 360;
            l.UserTag = d.ItemID;
            marks.push_back(l);
        }
    } else if (!o.Data.empty()) {
        TNames names;
        const std::vector<TItem> read = IsJson(o.Data) ? ReadGeoJson(o.Data, names) : ReadCsv(o.Data, names);
        for (const TItem& it : read) {
            if (it.Points.empty() || (o.Kind != gitUndefined && it.Kind != o.Kind)) continue;
            double la0 = 1e300, la1 = -1e300, lo0 = 1e300, lo1 = -1e300;
            for (const TSCoords& c : it.Points) {
                la0 = std::min<double>(la0, c.Lat);
                la1 = std::max<double>(la1, c.Lat);
                lo0 = std::min<double>(lo0, c.Long);
                lo1 = std::max<double>(lo1, c.Long);
            }
            TLandMark l = StyleOf(it.Kind);
            l.Lat = (la0 + la1) / 2;
            l.Long = (lo0 + lo1) / 2;
            if (l.Lat < s || l.Lat > n || l.Long < w || l.Long > e) continue;
            marks.push_back(l);
        }
    }
    if (!marks.empty()) {
        map->SetRandSampleLimit(std::max<int32_t>(map->GetRandSampleLimit(), int32_t(marks.size())));
        items = map->AddLandMarks(marks);
    }
    form.PaintPending();
    vcl::TBitmap picture(W, H);
    picture.Canvas().CopyRect({0, 0, W, H}, form.BackBuffer().Surface(), {0, 0, W, H});
    picture.SavePNG(o.OutFile);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::cout << "rendered " << o.OutFile << ": " << W << "x" << H << ", " << items << " items in view, "
              << std::lround(ms) << " ms\n";
    return 0;
}

int Run(const std::vector<std::string>& a)
{
    if (!a.empty() && a[0] == "render") return Render(a);
    if (a.size() < 2) throw TUsageError("missing command or database");
    const std::string& cmd = a[0];
    const std::string& dbName = a[1];
    TGeoDB db(nullptr);
    db.SetName("pyxgeo");

    if (cmd == "create") {
        db.SetDBName(dbName);
        if (a.size() > 2) db.SetDescription(vcl::Utf8ToCp1252(a[2]));
        db.Close();
        return 0;
    }
    if (cmd == "import") {
        if (a.size() < 3) throw TUsageError("import needs a file");
        OpenExisting(db, dbName, false);
        TNames names;
        std::vector<TItem> items = IsJson(a[2]) ? ReadGeoJson(a[2], names) : ReadCsv(a[2], names);
        db.SetLazyWrite(true);
        int shown = -1;
        const bool tty = ::isatty(2);
        for (size_t k = 0; k < items.size(); ++k) {
            Store(db, items[k]);
            int pct = int((k + 1) * 100 / items.size());
            if (items.size() >= 1000 && pct != shown && (tty || pct % 10 == 0)) {
                std::cerr << (tty ? "\rimporting: " : "importing: ") << pct << "%" << (tty ? "" : "\n") << std::flush;
                shown = pct;
            }
        }
        if (shown >= 0 && tty) std::cerr << "\n";
        db.Close(); // saves the indexes
        std::cout << "imported " << items.size() << " items\n";
        if (names.Changed())
            std::cerr << "pyxgeo: " << a[2] << ": " << names.Changed()
                      << (names.Changed() == 1 ? " name" : " names") << " could not be stored unchanged\n";
        return 0;
    }
    if (cmd != "info" && cmd != "get" && cmd != "find" && cmd != "area" && cmd != "export")
        throw TUsageError("unknown command \"" + cmd + "\"");
    OpenExisting(db, dbName, true);
    if (cmd == "info") {
        std::string text;
        db.ReadSystemInformation(text);
        std::cout << vcl::Cp1252ToUtf8(text);
    } else if (cmd == "get") {
        if (a.size() < 3) throw TUsageError("get needs an item ID");
        const int32_t e = db.SearchForItemID(Number<int32_t>(a[2], "item ID"));
        if (e == 0) {
            std::cerr << "pyxgeo: no item " << a[2] << "\n";
            return 1;
        }
        std::cout << Line(db.GetSumdata(e)) << "\n";
        TgdbPolygon p;
        if (db.RetrievePolygon(e, p))
            for (const TSCoords& c : p) std::cout << "  " << Num(c.Lat) << " " << Num(c.Long) << "\n";
    } else if (cmd == "find") {
        if (a.size() < 3) throw TUsageError("find needs a name");
        uint8_t mode = 0;
        if (a.size() > 3) mode = a[3] == "prefix" ? 1 : a[3] == "contains" ? 2 : a[3] == "exact" ? 0 : 255;
        if (mode == 255) throw TUsageError("mode must be exact, prefix or contains");
        const std::string name = vcl::Utf8ToCp1252(a[2]);
        int found = 0;
        for (int32_t e = db.SearchData(name, gitUndefined, 1, mode); e > 0; e = db.SearchData(name, gitUndefined, e + 1, mode)) {
            std::cout << Line(db.GetSumdata(e)) << "\n";
            ++found;
        }
        return found ? 0 : 1;
    } else if (cmd == "area") {
        if (a.size() < 6) throw TUsageError("area needs SOUTH NORTH WEST EAST");
        TgdbItem kind = a.size() > 6 ? KindFromName(a[6], gitUndefined) : gitUndefined;
        std::vector<int32_t> found;
        // Passed on as given: WEST > EAST is a box across the 180th meridian.
        db.SearchArea(Number<double>(a[2], "south"), Number<double>(a[3], "north"), Number<double>(a[4], "west"),
                      Number<double>(a[5], "east"), found, kind);
        for (int32_t e : found) std::cout << Line(db.GetSumdata(e)) << "\n";
    } else if (cmd == "export") {
        if (a.size() < 3) throw TUsageError("export needs a file");
        std::ofstream out(a[2], std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write \"" + a[2] + "\"");
        const int skipped = Export(db, out, IsJson(a[2]));
        if (!out.flush()) throw std::runtime_error("cannot write \"" + a[2] + "\"");
        if (skipped)
            std::cerr << "pyxgeo: " << skipped << (skipped == 1 ? " item" : " items")
                      << " without points (BLOB, Undefined or missing data) not exported\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return Run(args);
    } catch (const TUsageError& e) {
        std::cerr << "pyxgeo: " << e.what() << "\n"
                  << "usage: pyxgeo create DB [DESCRIPTION] | import DB FILE | info DB | get DB ITEMID |\n"
                  << "       find DB NAME [exact|prefix|contains] | area DB SOUTH NORTH WEST EAST [KIND] |\n"
                  << "       export DB FILE |\n"
                  << "       render MAP.xml OUT.png [--db DB | --data FILE] [--size WxH]\n"
                  << "              [--area SOUTH NORTH WEST EAST] [--grat DEGREES] [--kind KIND]\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "pyxgeo: " << e.what() << "\n";
        return 1;
    }
}
