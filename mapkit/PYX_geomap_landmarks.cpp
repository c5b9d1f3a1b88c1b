// Landmark symbols, the symbol repository and the landmark list of TGeoMap.
#include "mapkit/internal/GeoMapRender.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>

#include "corekit/PYX_streams.h"
#include "vcl/Graphics.h"
#include "vcl/System.h"

namespace PYX_geomap {

using vcl::TCanvas;
using vcl::TColor;
using vcl::TPoint;

// ---------------------------------------------------------------------------
// Symbols.

namespace {

// Draws a plus sign with arms of length S. LineTo stops short of its end point, so the +1 on the
// far ends lets both arms reach Y+S and X+S.
void CrossAt(TCanvas& C, int32_t X, int32_t Y, int32_t S)
{
    C.MoveTo(X, Y - S);
    C.LineTo(X, Y + S + 1);
    C.MoveTo(X - S, Y);
    C.LineTo(X + S + 1, Y);
}

// Traces the closed border of the square with corners at X±S, Y±S, ending where it began.
void SquareOutline(TCanvas& C, int32_t X, int32_t Y, int32_t S)
{
    C.MoveTo(X - S, Y - S);
    C.LineTo(X - S, Y + S);
    C.LineTo(X + S, Y + S);
    C.LineTo(X + S, Y - S);
    C.LineTo(X - S, Y - S);
}

// Draws a closed outline through the N points in order. P[0] is read, so N must be at least 1.
void Outline(TCanvas& C, const TPoint* P, size_t N)
{
    C.MoveTo(P[0].X, P[0].Y);
    for (size_t i = 1; i < N; ++i) C.LineTo(P[i].X, P[i].Y);
    C.LineTo(P[0].X, P[0].Y);
}

// Every coordinate computed from a sine or cosine in the symbols below passes through this one
// rounding.
int32_t RoundI(double v) noexcept { return vcl::SatRound(v); }

} // namespace

// Draws one symbol centred on X, Y. Dir is in degrees clockwise from straight up, because a point
// at angle t lies at X + r·sin t, Y − r·cos t on a canvas whose Y grows downwards. Size is the
// half width or radius, Leng the arrow shaft, and Transp draws outlines only. The pen and brush
// are left as set here.
void DrawLandMarkSymbolOnCanvas(TCanvas& Canvas, int32_t X, int32_t Y, TLandMarkElement Element, TColor ColorFg,
                                TColor ColorBg, int32_t Size, int32_t Dir, int32_t Leng, bool Transp)
{
    // Sizes and lengths far outside the screen are cut so that the geometry
    // stays within 32 bits.
    const int32_t S = std::clamp(Size, -100000, 100000);
    const int32_t L = std::clamp(Leng, -100000, 100000);
    // The remainder keeps the sign, so -90 stays -90; its sine and cosine equal those of 270, so
    // the direction matches.
    const double theta = static_cast<double>(Dir % 360) * std::numbers::pi / 180.0;
    // 20 degrees: each arrow head's sides leave the shaft at this angle.
    const double alpha = std::numbers::pi / 9.0;
    TCanvas& C = Canvas;
    C.Pen().SetColor(ColorFg);
    C.Pen().SetStyle(vcl::psSolid);
    // The cross never fills, so its brush is left as it was.
    if (Element != lmCross) C.Brush().SetColor(ColorBg);
    // Opaque shapes fill solid whatever style an earlier symbol left.
    if (!Transp && Element != lmCross) C.Brush().SetStyle(vcl::bsSolid);

    switch (Element) {
    case lmCross:
        // An opaque cross is first drawn in the background colour at all nine one-pixel offsets
        // around the centre. This gives a halo, and the foreground cross goes on top.
        if (!Transp) {
            C.Pen().SetColor(ColorBg);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) CrossAt(C, X + dx, Y + dy, S);
            C.Pen().SetColor(ColorFg);
        }
        CrossAt(C, X, Y, S);
        break;
    case lmSquare:
        if (Transp) {
            SquareOutline(C, X, Y, S);
        } else {
            // The background-coloured outline forms a border. The filled rectangle in the
            // foreground pen then starts one pixel inside it at the left and top.
            C.Pen().SetColor(ColorBg);
            SquareOutline(C, X, Y, S);
            C.Pen().SetColor(ColorFg);
            C.Rectangle(X - S + 1, Y - S + 1, X + S, Y + S);
        }
        break;
    case lmTriangle: {
        TPoint P[3];
        // Vertices at Dir and Dir ± 120 degrees, S from the centre. With Dir 0 the apex is (X, Y −
        // S), pointing up.
        const double phi[3] = {theta, theta + 2 * std::numbers::pi / 3, theta - 2 * std::numbers::pi / 3};
        for (int k = 0; k < 3; ++k)
            P[k] = {RoundI(X + S * std::sin(phi[k])), RoundI(Y - S * std::cos(phi[k]))};
        if (Transp)
            Outline(C, P, 3);
        else
            C.Polygon(P, 3);
        break;
    }
    case lmCircle:
        // A transparent circle clears the brush. An opaque one uses the solid brush set above.
        if (Transp) C.Brush().SetStyle(vcl::bsClear);
        C.Ellipse(X - S, Y - S, X + S, Y + S);
        break;
    // The shaft runs from the centre to tip T at distance L in direction Dir, and the head sits at
    // T. Example: Dir 0, L 20, S 6 gives T = (X, Y−20). B1 = (X−2, Y−14) and B2 = (X+2, Y−14),
    // since 6·sin 20° rounds to 2 and 6·cos 20° to 6.
    case lmArrowFrom: {
        const TPoint T{RoundI(X + L * std::sin(theta)), RoundI(Y - L * std::cos(theta))};
        const TPoint B1{T.X - RoundI(std::sin(theta + alpha) * S), T.Y + RoundI(std::cos(theta + alpha) * S)};
        const TPoint B2{T.X - RoundI(std::sin(theta - alpha) * S), T.Y + RoundI(std::cos(theta - alpha) * S)};
        C.MoveTo(X, Y);
        C.LineTo(T.X, T.Y);
        if (Transp) {
            C.LineTo(B1.X, B1.Y);
            C.MoveTo(T.X, T.Y);
            C.LineTo(B2.X, B2.Y);
        } else {
            const TPoint P[3] = {T, B1, B2};
            C.Polygon(P, 3);
        }
        break;
    }
    // This is the same shaft as lmArrowFrom with the head moved to the centre, so the arrow points
    // at X, Y. With Dir 0 and S 6 the head corners are (X+2, Y−6) and (X−2, Y−6).
    case lmArrowTo: {
        const TPoint T{RoundI(X + L * std::sin(theta)), RoundI(Y - L * std::cos(theta))};
        const TPoint B1{X + RoundI(std::sin(theta + alpha) * S), Y - RoundI(std::cos(theta + alpha) * S)};
        const TPoint B2{X + RoundI(std::sin(theta - alpha) * S), Y - RoundI(std::cos(theta - alpha) * S)};
        C.MoveTo(T.X, T.Y);
        C.LineTo(X, Y);
        if (Transp) {
            C.LineTo(B1.X, B1.Y);
            C.MoveTo(X, Y);
            C.LineTo(B2.X, B2.Y);
        } else {
            const TPoint P[3] = {{X, Y}, B1, B2};
            C.Polygon(P, 3);
        }
        break;
    }
    // A square with both diagonals. In the opaque case the diagonals start one pixel inside the
    // lower corners so they stay within the filled rectangle.
    case lmCrossBox:
        if (Transp) {
            SquareOutline(C, X, Y, S);
            C.MoveTo(X - S, Y - S);
            C.LineTo(X + S, Y + S);
            C.MoveTo(X - S, Y + S);
            C.LineTo(X + S, Y - S);
        } else {
            C.Pen().SetColor(ColorBg);
            SquareOutline(C, X, Y, S);
            C.Pen().SetColor(ColorFg);
            C.Rectangle(X - S + 1, Y - S + 1, X + S, Y + S);
            C.MoveTo(X - S + 1, Y + S - 1);
            C.LineTo(X + S, Y - S);
            C.MoveTo(X + S - 1, Y + S - 1);
            C.LineTo(X - S, Y - S);
        }
        break;
    // A diamond with corners S away along the axes. Dir does not turn it.
    case lmSpade:
        if (Transp) {
            const TPoint P[4] = {{X, Y - S}, {X + S, Y}, {X, Y + S}, {X - S, Y}};
            Outline(C, P, 4);
        } else {
            const TPoint P[4] = {{X + S, Y}, {X, Y + S}, {X - S, Y}, {X, Y - S}};
            C.Polygon(P, 4);
        }
        break;
    // Nothing is drawn, though the pen and brush were already set above.
    case lmUserDef:
        break;
    // Any other element value gets a fixed 9-pixel plus in the foreground pen, whatever Size is.
    default:
        C.MoveTo(X - 4, Y);
        C.LineTo(X + 5, Y);
        C.MoveTo(X, Y - 4);
        C.LineTo(X, Y + 5);
        break;
    }
}

// ---------------------------------------------------------------------------
// The symbol repository.

TSymbol DefaultSymbolRecord() { return TSymbol{}; }

// Room for 1000 symbols is reserved up front.
TSymbolRepository::TSymbolRepository(vcl::TComponent* AOwner) : vcl::TComponent(AOwner)
{
    entries_.reserve(1000);
}

// Copies both the symbols and the snapshot from another repository. Assigning a repository to
// itself does nothing, and other sources go to the base class.
void TSymbolRepository::Assign(const vcl::TPersistent* Source)
{
    if (const auto* other = dynamic_cast<const TSymbolRepository*>(Source)) {
        if (other == this) return;
        entries_ = other->entries_;
        backup_ = other->backup_;
        return;
    }
    vcl::TComponent::Assign(Source);
}

// Hands the copy to Dest's own Assign, so both directions share one code path.
void TSymbolRepository::AssignTo(vcl::TPersistent& Dest) const
{
    if (auto* other = dynamic_cast<TSymbolRepository*>(&Dest)) {
        other->Assign(this);
        return;
    }
    vcl::TComponent::AssignTo(Dest);
}

// Negative counts are ignored. Growing appends default records, and shrinking drops symbols from
// the end.
void TSymbolRepository::SetNEntries(int32_t n)
{
    if (n < 0) return;
    entries_.resize(static_cast<size_t>(n), DefaultSymbolRecord());
}

// One snapshot only. Restore replaces the whole list, count included, with the last Backup.
void TSymbolRepository::Backup() { backup_ = entries_; }
void TSymbolRepository::Restore() { entries_ = backup_; }

// The count stays; each entry is reset to the default record.
void TSymbolRepository::Clear()
{
    for (auto& e : entries_) e = DefaultSymbolRecord();
}

// Indexes are 1-based. Out of range, e.g. 0 or one past the count, yields a default record rather
// than an error.
TSymbol TSymbolRepository::GetValues(int32_t i) const
{
    if (i < 1 || i > GetNumEntries()) return DefaultSymbolRecord();
    return entries_[static_cast<size_t>(i - 1)];
}

// Indexes are 1-based, and out-of-range writes are silently dropped. The name is cut to the same
// 40 characters the file reader keeps.
void TSymbolRepository::SetValues(int32_t i, const TSymbol& s)
{
    if (i < 1 || i > GetNumEntries()) return;
    TSymbol& e = entries_[static_cast<size_t>(i - 1)];
    e = s;
    if (e.Name.size() > 40) e.Name.resize(40);
}

namespace {

constexpr std::string_view kSymbolsElement = "lmsymbols";

std::string IntText(int64_t v) { return std::to_string(v); }

// Matches the name without regard to ASCII case and takes its position in the list as the element
// value, so the list order must follow the enum. Unknown names give lmCross.
TLandMarkElement ElementFromName(std::string_view Name)
{
    std::string lower;
    // Adding 32 turns 'A'..'Z' into 'a'..'z'. Every other byte passes through unchanged.
    for (char c : Name) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    static constexpr std::array<std::string_view, 9> names = {
        "cross", "square", "triangle", "circle", "arrowfrom", "arrowto", "crossbox", "spade", "user-defined"};
    for (size_t i = 0; i < names.size(); ++i)
        if (lower == names[i]) return static_cast<TLandMarkElement>(i);
    return lmCross;
}

} // namespace

// Writes one self-closing symbol line per entry in list order, inside an lmsymbols element
// carrying the escaped ID. Colours are written as eight hex digits, and transparency as TRUE or
// FALSE.
void TSymbolRepository::WriteToOpenXMLFile(vcl::TTextFile& F, const std::string& ID) const
{
    using namespace PYX_streams;
    F.WriteLn("<lmsymbols sig=\"ZERUZaraz\" vers=\"1.0\" id=\"" + XMLEscape(ID) + "\">");
    for (const TSymbol& s : entries_) {
        // An element value past lmUserDef is written under the first name instead.
        const size_t el = s.Element <= lmUserDef ? s.Element : 0;
        F.WriteLn("<symbol element=\"" + std::string(LMTypeNames[el]) + "\" name=\"" + XMLEscape(s.Name) +
                  "\" category=\"" + IntText(s.Category) + "\" colorfg=\"" + numkit::Hex(s.ColorFg, 8) +
                  "\" colorbg=\"" + numkit::Hex(s.ColorBg, 8) + "\" size=\"" + IntText(s.Size) + "\" transp=\"" +
                  (s.Transp ? "TRUE" : "FALSE") + "\" dir=\"" + IntText(s.Dir) + "\" leng=\"" + IntText(s.Leng) +
                  "\" />");
    }
    F.WriteLn("</lmsymbols>");
}

// Produces a whole XML document: declaration, blank line, comment, then the element written by
// WriteToOpenXMLFile.
void TSymbolRepository::StoreOnFile(const std::string& FileName, const std::string& ID) const
{
    PYX_streams::SaveAsXMLFile(FileName, [&](vcl::TTextFile& F) {
        F.WriteLn("<?xml version=\"1.0\"?>");
        F.WriteLn();
        F.WriteLn("<!-- TGeoMap Landmark Repository / PYX Component Suite -->");
        WriteToOpenXMLFile(F, ID);
    });
}

// Returns false, leaving the list untouched, when no lmsymbols element with this ID is found.
// Otherwise the list is replaced by the symbols read, even if there are none.
bool TSymbolRepository::ReadFromOpenXMLFile(vcl::TTextFile& F, const std::string& ID)
{
    using namespace PYX_streams;
    if (!FindXMLObjectStart(F, kSymbolsElement, ID)) return false;
    // The callback treats index 0 as a symbol and index 2 as the end of an enclosing geomap. Every
    // other tag is skipped.
    static constexpr std::string_view tags[] = {"symbol", "/lmsymbols", "/geomap", ""};
    std::vector<TSymbol> read;
    bool stop = false;
    ReadXMLObjectBody(F, kSymbolsElement, tags, [&](int ix, const std::string&, const std::string& a) {
        if (stop) return;
        if (ix == 2) { // the end of an enclosing element ends the list too
            stop = true;
            return;
        }
        if (ix != 0) return;
        // Missing or unreadable attributes keep the default record's values, and an unknown
        // element name becomes a cross.
        TSymbol s = DefaultSymbolRecord();
        std::string text;
        if (XMLAttrString(a, "element", text)) s.Element = ElementFromName(text);
        XMLAttrString(a, "name", s.Name);
        if (s.Name.size() > 40) s.Name.resize(40);
        XMLAttrInt(a, "category", s.Category);
        XMLAttrInt(a, "size", s.Size);
        XMLAttrInt(a, "dir", s.Dir);
        XMLAttrInt(a, "leng", s.Leng);
        // A colour is stored only when its attribute parses, so a bad colorbg leaves the default
        // even though col still holds the foreground.
        uint32_t col = 0;
        if (XMLAttrHex(a, "colorfg", col)) s.ColorFg = col;
        if (XMLAttrHex(a, "colorbg", col)) s.ColorBg = col;
        text.clear();
        XMLAttrString(a, "transp", text);
        std::string lower;
        for (char c : text) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        // Any value containing "true" in any case counts, e.g. "True" or "TRUE". A missing
        // attribute gives false.
        s.Transp = lower.find("true") != std::string::npos;
        read.push_back(std::move(s));
    });
    // The old list is replaced only after the whole body has been read.
    entries_ = std::move(read);
    return true;
}

// I/O errors surface as false; any other exception passes to the caller.
bool TSymbolRepository::LoadFromFile(const std::string& FileName, const std::string& ID)
{
    try {
        return PYX_streams::LoadFromXMLFile(FileName,
                                            [&](vcl::TTextFile& F) { return ReadFromOpenXMLFile(F, ID); });
    } catch (const vcl::EInOutError&) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// The landmark list of the map control.

namespace {

// -1 means every class. Values outside -1..255 are widened to -1 too, so Class 300 matches all
// landmarks.
int32_t ClassFilter(int32_t Class) noexcept { return (Class < -1 || Class > 255) ? -1 : Class; }
bool Matches(const TLandMark& L, int32_t Class) noexcept { return Class == -1 || L.Class == Class; }

} // namespace

// Asks the OnLandMarkAction handler, which may clear allowed. Without a handler every action is
// allowed. While the handler runs, landmarkBusy_ makes the list-changing methods return without
// effect. The flag is reset before a handler exception is rethrown.
bool TGeoMap::OfferLandMark(TLandMarkAction Action, const TLandMark& Mark)
{
    bool allowed = true;
    if (OnLandMarkAction) {
        landmarkBusy_ = true;
        try {
            OnLandMarkAction(this, allowed, Action, Mark);
        } catch (...) {
            landmarkBusy_ = false;
            throw;
        }
        landmarkBusy_ = false;
    }
    return allowed;
}

// Indexes are 1-based; out of range yields a default landmark.
TLandMark TGeoMap::GetLandMarkData(int32_t n) const
{
    if (n < 1 || n > GetNumLandMarks()) return TLandMark{};
    return landmarks_[static_cast<size_t>(n - 1)];
}

// Ignored while a handler runs or when n is out of range. The handler is not asked, and the
// identifier is cut to LMIdentifierLength.
void TGeoMap::SetLandMarkData(int32_t n, const TLandMark& Data)
{
    if (landmarkBusy_ || n < 1 || n > GetNumLandMarks()) return;
    TLandMark& l = landmarks_[static_cast<size_t>(n - 1)];
    l = Data;
    if (l.Ident.size() > LMIdentifierLength) l.Ident.resize(LMIdentifierLength);
    Changed();
}

// Each mark is offered to the handler on its own, and refused ones are skipped. Returns the number
// added and signals Changed once per batch. During a handler call nothing is added and 0 is
// returned.
int32_t TGeoMap::AddLandMarks(const std::vector<TLandMark>& Marks)
{
    if (landmarkBusy_) return 0;
    int32_t added = 0;
    for (const TLandMark& m : Marks) {
        TLandMark l = m;
        if (l.Ident.size() > LMIdentifierLength) l.Ident.resize(LMIdentifierLength);
        if (!OfferLandMark(lmaAdd, l)) continue;
        try {
            // Capacity grows in steps of 1000. A failed allocation is reported as EPYXGeoMapError
            // naming the component.
            if (landmarks_.size() == landmarks_.capacity()) landmarks_.reserve(landmarks_.size() + 1000);
            landmarks_.push_back(std::move(l));
        } catch (const std::bad_alloc&) {
            throw EPYXGeoMapError("Component \"" + GetName() + "\": insufficient memory");
        }
        ++added;
    }
    if (added > 0) Changed();
    return added;
}

// The remaining fields keep TLandMark's defaults. A refusal or a busy list is dropped silently.
void TGeoMap::AddLandMark(double Lat, double Long, double Height)
{
    TLandMark l;
    l.Lat = Lat;
    l.Long = Long;
    l.Height = Height;
    AddLandMarks({l});
}

void TGeoMap::AddLandMark(double Lat, double Long, double Height, const std::string& Ident, vcl::TDateTime Date)
{
    TLandMark l;
    l.Lat = Lat;
    l.Long = Long;
    l.Height = Height;
    l.Ident = Ident;
    l.Date = Date;
    AddLandMarks({l});
}

// Sets every field itself. As with the shorter forms, the result of AddLandMarks is not reported.
void TGeoMap::AddLandMark(double Lat, double Long, double Height, TLandMarkElement Element, uint8_t Class,
                          const std::string& Ident, vcl::TDateTime Date, int32_t UserTag, TColor ColorFg,
                          TColor ColorBg, int32_t Size, bool Transp, int32_t Dir, int32_t Leng)
{
    TLandMark l;
    l.Lat = Lat;
    l.Long = Long;
    l.Height = Height;
    l.Element = Element;
    l.Class = Class;
    l.Ident = Ident;
    l.Date = Date;
    l.UserTag = UserTag;
    l.ColorFg = ColorFg;
    l.ColorBg = ColorBg;
    l.Size = Size;
    l.Transp = Transp;
    l.Dir = Dir;
    l.Leng = Leng;
    AddLandMarks({l});
}

int32_t TGeoMap::FindLandMark(double Lat, double Long, int32_t Class) const
{
    // The nearest by the plain distance in degrees, the first of equals, none
    // farther than 1e5 degrees; searched on a grid in rings around the
    // position until no cell left can hold anything nearer.
    Class = ClassFilter(Class);
    // A query point that is NaN or infinite finds nothing.
    if (!std::isfinite(Lat) || !std::isfinite(Long)) return 0;
    TRenderCache& rc = *render_;
    // The grid is built on first use and kept in the render cache until NearValid is cleared.
    if (!rc.NearValid) {
        double lat0 = 0, lat1 = -1, long0 = 0, long1 = -1;
        size_t finite = 0;
        for (const TLandMark& l : landmarks_) {
            if (!std::isfinite(l.Lat) || !std::isfinite(l.Long)) continue;
            if (finite++ == 0) {
                lat0 = lat1 = l.Lat;
                long0 = long1 = l.Long;
            }
            lat0 = std::min(lat0, l.Lat);
            lat1 = std::max(lat1, l.Lat);
            long0 = std::min(long0, l.Long);
            long1 = std::max(long1, l.Long);
        }
        // A side of about √(n/2), from 1 to 1024, averages two landmarks per cell. Example: 2000
        // finite landmarks give side 31 and 961 cells.
        const int32_t side = std::clamp(static_cast<int32_t>(std::sqrt(static_cast<double>(finite) / 2.0)), 1, 1024);
        rc.NearRows = rc.NearCols = finite > 0 ? side : 0;
        rc.NearLat0 = lat0;
        rc.NearLong0 = long0;
        // If every landmark shares one latitude or longitude, that span is 0 and a cell size of 1
        // degree is used instead.
        rc.NearCellLat = lat1 > lat0 ? (lat1 - lat0) / side : 1.0;
        rc.NearCellLong = long1 > long0 ? (long1 - long0) / side : 1.0;
        if (!std::isfinite(rc.NearCellLat) || !std::isfinite(rc.NearCellLong) || rc.NearCellLat <= 0 ||
            rc.NearCellLong <= 0)
            rc.NearRows = rc.NearCols = 0; // spans beyond the doubles: no grid
        rc.NearCells.assign(size_t(rc.NearRows) * size_t(rc.NearCols), {});
        if (rc.NearRows > 0)
            for (size_t i = 0; i < landmarks_.size(); ++i) {
                const TLandMark& l = landmarks_[i];
                if (!std::isfinite(l.Lat) || !std::isfinite(l.Long)) continue;
                // A landmark on the upper bound would fall at index side, so the clamp puts it in
                // the last cell.
                const int32_t r = std::clamp(static_cast<int32_t>((l.Lat - lat0) / rc.NearCellLat), 0, side - 1);
                const int32_t c = std::clamp(static_cast<int32_t>((l.Long - long0) / rc.NearCellLong), 0, side - 1);
                rc.NearCells[size_t(r) * size_t(side) + size_t(c)].push_back(static_cast<int32_t>(i));
            }
        rc.NearValid = true;
    }
    double best = 1e10;
    int32_t found = 0;
    // Compares squared distances, keeping the lower index on a tie. A landmark with a NaN
    // coordinate gives a NaN distance and is never chosen.
    auto consider = [&](size_t i) {
        const TLandMark& l = landmarks_[i];
        if (!Matches(l, Class)) return;
        const double dlat = l.Lat - Lat, dlong = l.Long - Long;
        const double d2 = dlat * dlat + dlong * dlong;
        if (d2 < best || (d2 == best && found > 0 && static_cast<int32_t>(i + 1) < found)) {
            best = d2;
            found = static_cast<int32_t>(i + 1);
        }
    };
    // With no grid, i.e. no finite landmarks or oversized spans, every landmark is scanned.
    if (rc.NearRows == 0) {
        for (size_t i = 0; i < landmarks_.size(); ++i) consider(i);
        return found;
    }
    const int32_t rows = rc.NearRows, cols = rc.NearCols;
    const double fr = (Lat - rc.NearLat0) / rc.NearCellLat, fc = (Long - rc.NearLong0) / rc.NearCellLong;
    // A query outside the grid starts from the nearest edge cell.
    const int32_t r0 = static_cast<int32_t>(std::clamp(std::floor(fr), 0.0, double(rows - 1)));
    const int32_t c0 = static_cast<int32_t>(std::clamp(std::floor(fc), 0.0, double(cols - 1)));
    // Ring k covers the border of the square of cells k steps around the start cell. The full top
    // and bottom rows come first, then the side columns without their corners; ring 0 is the start
    // cell alone.
    for (int32_t ring = 0;; ++ring) {
        const int32_t top = r0 - ring, bottom = r0 + ring, left = c0 - ring, right = c0 + ring;
        auto cell = [&](int32_t r, int32_t c) {
            if (r < 0 || r >= rows || c < 0 || c >= cols) return;
            for (int32_t i : rc.NearCells[size_t(r) * size_t(cols) + size_t(c)]) consider(size_t(i));
        };
        for (int32_t c = left; c <= right; ++c) {
            cell(top, c);
            if (bottom != top) cell(bottom, c);
        }
        for (int32_t r = top + 1; r < bottom; ++r) {
            cell(r, left);
            if (right != left) cell(r, right);
        }
        // Once the block covers the whole grid, every landmark has been considered.
        if (top <= 0 && left <= 0 && bottom >= rows - 1 && right >= cols - 1) break;
        // Everything outside the block searched so far lies at least this
        // far away in one of the coordinates (less a margin for the rounding
        // of the cell bounds); a point there at exactly the best distance
        // could still be an earlier one, hence the strict comparison.
        const double dTop = top <= 0 ? INFINITY : Lat - (rc.NearLat0 + top * rc.NearCellLat);
        const double dBottom = bottom >= rows - 1 ? INFINITY : rc.NearLat0 + (bottom + 1) * rc.NearCellLat - Lat;
        const double dLeft = left <= 0 ? INFINITY : Long - (rc.NearLong0 + left * rc.NearCellLong);
        const double dRight = right >= cols - 1 ? INFINITY : rc.NearLong0 + (right + 1) * rc.NearCellLong - Long;
        const double slack = 1e-9 * (1 + std::fabs(Lat) + std::fabs(Long) + std::fabs(rc.NearLat0) +
                                     std::fabs(rc.NearLong0) + rc.NearCellLat * rows + rc.NearCellLong * cols);
        const double reach = std::min({dTop, dBottom, dLeft, dRight}) - slack;
        // Stops only after a match is found and its squared distance is below the squared reach.
        if (found > 0 && reach > 0 && best < reach * reach) break;
    }
    return found;
}

// Removes the marked landmarks: the lowest marked place is filled with the
// highest unmarked landmark until none lies above a marked place.
int32_t TGeoMap::RemoveMarked(std::vector<uint8_t>& Marked)
{
    // lo runs upwards to the next marked slot and hi downwards past marked slots at the top.
    // Marked must hold one entry per landmark.
    size_t lo = 0, hi = landmarks_.size();
    int32_t removed = 0;
    for (uint8_t m : Marked) removed += m ? 1 : 0;
    // With nothing marked the list is left as is and Changed is not signalled.
    if (removed == 0) return 0;
    for (;;) {
        while (lo < hi && !Marked[lo]) ++lo;
        while (hi > lo && Marked[hi - 1]) --hi;
        if (lo >= hi) break;
        // lo is marked, hi - 1 unmarked and above it
        landmarks_[lo] = std::move(landmarks_[hi - 1]);
        Marked[lo] = 0;
        Marked[hi - 1] = 1;
        --hi;
    }
    landmarks_.resize(landmarks_.size() - static_cast<size_t>(removed));
    // An emptied list gives its memory back and reserves 1000 again.
    if (landmarks_.empty()) {
        landmarks_.shrink_to_fit();
        landmarks_.reserve(1000);
    }
    Changed();
    return removed;
}

// Removes the nearest landmark of Class, if the handler allows. Returns 1 or 0.
int32_t TGeoMap::RemoveLandMark(double Lat, double Long, int32_t Class)
{
    if (landmarkBusy_) return 0;
    const int32_t n = FindLandMark(Lat, Long, Class);
    if (n == 0) return 0;
    if (!OfferLandMark(lmaRemove, landmarks_[static_cast<size_t>(n - 1)])) return 0;
    std::vector<uint8_t> marked(landmarks_.size(), 0);
    marked[static_cast<size_t>(n - 1)] = 1;
    return RemoveMarked(marked);
}

// Removes each landmark of Class strictly closer than Radius in plain degrees, asking the handler
// for each. The radius is squared, so its sign does not matter.
int32_t TGeoMap::RemoveLandMark(double Lat, double Long, int32_t Class, double Radius)
{
    if (landmarkBusy_) return 0;
    Class = ClassFilter(Class);
    const double r2 = Radius * Radius;
    std::vector<uint8_t> marked(landmarks_.size(), 0);
    for (size_t i = 0; i < landmarks_.size(); ++i) {
        const TLandMark& l = landmarks_[i];
        if (!Matches(l, Class)) continue;
        const double dlat = l.Lat - Lat, dlong = l.Long - Long;
        if (dlat * dlat + dlong * dlong < r2 && OfferLandMark(lmaRemove, l)) marked[i] = 1;
    }
    return RemoveMarked(marked);
}

// Only landmarks strictly inside Area count, with Top as the larger latitude. A point on an edge
// stays.
int32_t TGeoMap::RemoveLandMark(const PYX_pyxbase::TRectDouble& Area, int32_t Class)
{
    if (landmarkBusy_) return 0;
    Class = ClassFilter(Class);
    std::vector<uint8_t> marked(landmarks_.size(), 0);
    for (size_t i = 0; i < landmarks_.size(); ++i) {
        const TLandMark& l = landmarks_[i];
        if (!Matches(l, Class)) continue;
        if (Area.Left < l.Long && l.Long < Area.Right && Area.Bottom < l.Lat && l.Lat < Area.Top &&
            OfferLandMark(lmaRemove, l))
            marked[i] = 1;
    }
    return RemoveMarked(marked);
}

// Removes whatever sits at the last position. After earlier removals moved landmarks, that need
// not be the one added last.
void TGeoMap::RemoveLastLandMark()
{
    if (landmarkBusy_ || landmarks_.empty()) return;
    if (!OfferLandMark(lmaRemove, landmarks_.back())) return;
    std::vector<uint8_t> marked(landmarks_.size(), 0);
    marked.back() = 1;
    RemoveMarked(marked);
}

// Asks the handler for each landmark of exactly this class.
void TGeoMap::RemoveAllLandMarks(uint8_t Class)
{
    if (landmarkBusy_) return;
    std::vector<uint8_t> marked(landmarks_.size(), 0);
    for (size_t i = 0; i < landmarks_.size(); ++i)
        if (landmarks_[i].Class == Class && OfferLandMark(lmaRemove, landmarks_[i])) marked[i] = 1;
    RemoveMarked(marked);
}

// Clears everything without asking the handler, and signals Changed only if there was something to
// remove.
void TGeoMap::RemoveAllLandMarks()
{
    if (landmarkBusy_) return;
    const bool had = !landmarks_.empty();
    landmarks_.clear();
    landmarks_.shrink_to_fit();
    landmarks_.reserve(1000);
    if (had) Changed();
}

} // namespace PYX_geomap
