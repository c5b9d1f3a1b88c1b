// The map module of mapkit: the calibration of a map image (the record that
// holds the user's calibration input, and TGeoCalibration, which fits the
// four calibration models to that input and converts between pixels of the
// map image and geographic coordinates), landmarks and their symbols, the
// symbol repository, the table of countries, and TGeoMap, the control that
// shows a calibrated map that users pan and zoom.
//
// Pixels: X to the right, Y downwards, origin at the top-left pixel of the map
// image (independent of zoom and pan). Geography: latitude and longitude in
// degrees, north and east positive.
//
// Longitudes and the date line: when the calibration input of a model lies
// across the date line (for example 170 and -170 for the two edges of a map),
// the fit works on longitudes made continuous (-170 becomes 190). Longitudes
// computed from pixels are then continuous too and may leave -180..180 (190),
// and longitudes given to CalcPixelCoords and IsPositionWithinMap may be
// written in any turn (190, -170 and 550 are the same meridian). Calibrations
// that do not cross the date line (a world map from -180 to 180 included) use
// all longitudes exactly as given.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corekit/PYX_pyxbase.h"
#include "mapkit/PYX_GeoDB.h"
#include "numkit/numkit.h"
#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/DateTime.h"
#include "vcl/GraphicsTypes.h"
#include "vcl/Graphics.h"
#include "vcl/ImageFiles.h"
#include "vcl/Streams.h"
#include "vcl/TextFile.h"

namespace PYX_geomap {

class EPYXGeoMapError : public PYX_pyxbase::EPYXError {
public:
    using PYX_pyxbase::EPYXError::EPYXError;
};

// The calibration models.
enum TCalibModel : uint8_t {
    cmParabolicIp,       // graticule lines fitted as parabolas, interpolation between the nearest two
    cmBiquadraticPn,     // second-degree polynomials both ways, least squares over calibration points
    cmConicConformal,    // parallels as concentric circles, meridians as straight lines through an apex
    cmMillerCylindrical  // Miller cylindrical projection, scale and offset fitted per axis
};

enum TGratLineKind : uint8_t { gtlMeridian, gtlParallel };

enum TCorners : uint8_t { gcoTopLeft, gcoBottomLeft, gcoBottomRight, gcoTopRight };

struct TCoords {
    double Lat = 0;
    double Long = 0;
    friend bool operator==(const TCoords&, const TCoords&) = default;
};

inline constexpr int32_t MaxGratLines = 25;
inline constexpr int32_t MaxGratLinePoints = 10;
inline constexpr int32_t MaxCalPoints = 200;

struct TGratLinePoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TGratLinePoint&, const TGratLinePoint&) = default;
};

// A calibration line: a meridian (Value = its longitude) or a parallel (Value
// = its latitude) and up to MaxGratLinePoints pixels of the image on it.
struct TGratLine {
    TGratLineKind Kind = gtlMeridian;
    double Value = 0;
    int32_t NumPoints = 0;
    std::array<TGratLinePoint, MaxGratLinePoints> Points{};
    friend bool operator==(const TGratLine&, const TGratLine&) = default;
};

struct TCalPoint {
    double Lat = 0;
    double Long = 0;
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TCalPoint&, const TCalPoint&) = default;
};

// The calibration record of a map. Lines and points are numbered from 1 in
// the interface; the arrays here count from 0.
struct TCalibData {
    std::string MapName;
    std::string Caption;
    std::array<TCoords, 4> Corners{};  // indexed by TCorners
    double Resolution = 0;             // metres per pixel along the horizontal middle line
    int32_t NumGratLines = 0;          // 0..MaxGratLines
    std::array<TGratLine, MaxGratLines> GratLines{};
    int32_t NumCalPoints = 0;          // 0..MaxCalPoints
    std::array<TCalPoint, MaxCalPoints> CalPoints{};
    friend bool operator==(const TCalibData&, const TCalibData&) = default;
};

// True when (Lat, Long) lies strictly inside the quadrilateral of the four
// corners (in TCorners order); points on an edge are outside.
bool PositionInMap(double Lat, double Long, const std::array<TCoords, 4>& Corners) noexcept;

// The radius of the earth used for the resolution, in metres.
inline constexpr double EarthRadius = 6378000.0;

// ---------------------------------------------------------------------------
// TGeoCalibration: the calibration of one map image, independent of any
// drawing. The map control holds one and forwards its calibration methods.
//
// Every change of the input refits all models, so that the coefficients
// always belong to the current input. A model without a usable fit (too few
// points, points on one line, a failed decomposition, a zero slope) reports
// Valid false from its conversions, and its coefficients are 0:
//   biquadratic  at least 6 points, neither the pixels nor the positions on
//                one line, both polynomial systems of full rank;
//   Miller, conic at least 3 points, neither the pixels nor the positions on
//                one line, finite non-zero slopes;
//   parabolic    at least 2 parallels and 2 meridians of 3 or more points.
class TGeoCalibration {
public:
    // A new calibration: no input, every coefficient 0, model cmBiquadraticPn,
    // map size 0 x 0. Sender is handed to OnChange (may be null).
    explicit TGeoCalibration(vcl::TObject* Sender = nullptr);

    // The name of the owning component, used in error messages.
    const std::string& GetName() const noexcept { return name_; }
    void SetName(const std::string& Name) { name_ = Name; }

    // The size of the map image in pixels. A change refits (the apex search of
    // the conic model starts at the image centre) and recomputes the corners
    // and the resolution. Negative sizes count as 0.
    int32_t GetMapWidth() const noexcept { return width_; }
    int32_t GetMapHeight() const noexcept { return height_; }
    void SetMapSize(int32_t Width, int32_t Height);

    TCalibModel GetCalibModel() const noexcept { return model_; }
    // Stores the model and refits, also when it is unchanged. A value outside
    // the enumeration is ignored.
    void SetCalibModel(TCalibModel Model);

    // The calibration record. SetCalibData takes the whole record (counts are
    // clamped to their ranges, point counts of lines too) and refits; the
    // corners and the resolution are taken as given (as read from a file).
    const TCalibData& GetCalibData() const noexcept { return data_; }
    void SetCalibData(const TCalibData& Data);
    void SetMapName(const std::string& Name) { data_.MapName = Name; }
    void SetCaption(const std::string& Caption) { data_.Caption = Caption; }

    // Adds a pixel on a calibration line (only under cmParabolicIp; otherwise
    // raises EPYXGeoMapError). A line of the same kind and exactly the same
    // value is extended, else a new line is started. False when the tables are
    // full (25 lines, 10 points per line) or Value is not finite.
    bool AddCalibPoint(TGratLineKind Kind, double Value, int32_t X, int32_t Y);
    // Adds a calibration point (only under the three point models; otherwise
    // raises EPYXGeoMapError). False when 200 points are used or a coordinate
    // is not finite.
    bool AddCalibPoint(double Lat, double Long, int32_t X, int32_t Y);
    // Removes the pixel (X, Y) from the line of that kind and value (only
    // under cmParabolicIp). True when it was found.
    bool RemoveCalibPoint(TGratLineKind Kind, double Value, int32_t X, int32_t Y);
    // Removes the calibration input nearest to (X, Y): a calibration point
    // under the point models, a line pixel under cmParabolicIp. The removed
    // input is kept for RestoreLastDeletedCalPoint. True when any existed.
    bool RemoveCalibPoint(int32_t X, int32_t Y);
    // Adds the last removed input of the current model's kind again, once.
    bool RestoreLastDeletedCalPoint();
    // Empties the lines and points and the corners; every fit becomes
    // invalid with all coefficients 0. Map name, caption and resolution stay.
    void ClearCalibData();
    // Refits every model and recomputes the corners and the resolution.
    void RecalcCalibration();

    // Pixel to geography. Valid tells whether the value means anything; an
    // invalid result is 0.
    double CalcLatitude(int32_t X, int32_t Y, bool& Valid) const noexcept;
    double CalcLongitude(int32_t X, int32_t Y, bool& Valid) const noexcept;
    double CalcLatitude(vcl::TPoint P, bool& Valid) const noexcept { return CalcLatitude(P.X, P.Y, Valid); }
    double CalcLongitude(vcl::TPoint P, bool& Valid) const noexcept { return CalcLongitude(P.X, P.Y, Valid); }
    // Geography to pixel, rounded to whole pixels. False (X = Y = 0) when the
    // model has no usable fit, the position has no pixel (beyond the apex of
    // a conic map, an inversion that does not converge) or the pixel lies
    // outside the 32-bit range.
    bool CalcPixelCoords(double Lat, double Long, int32_t& X, int32_t& Y) const noexcept;

    // Root mean square of the pixel residuals of the calibration points
    // converted back to pixels, separately for X and Y. Both are 0 under
    // cmParabolicIp and when the model has no usable fit (the result is then
    // false).
    bool CalibQuality(double& QualX, double& QualY) const;
    // True when the position lies inside the quadrilateral of Corners.
    bool IsPositionWithinMap(double Lat, double Long) const noexcept;

    // The individual steps of RecalcCalibration.
    bool RecalcGratMat();
    void CalcBiquadraticCalibration();
    void CalcConicCalibration();
    void CalcMillerCylCalibration();
    void CalcExtentsAndResolution();

    // True when the model has a usable fit.
    bool GetModelValid(TCalibModel Model) const noexcept;

    // Derived state (read only). GratMat has one row per fitted calibration
    // line: (1 for a parallel or 0 for a meridian, value, k0, k1, k2), or one
    // row of zeros. The coefficient vectors have 6 elements (1..6).
    const numkit::TMatrix& GetGratMat() const noexcept { return gratMat_; }
    const numkit::TVector& GetXFromGeo() const noexcept { return xFromGeo_; }
    const numkit::TVector& GetYFromGeo() const noexcept { return yFromGeo_; }
    const numkit::TVector& GetLatFromPixel() const noexcept { return latFromPixel_; }
    const numkit::TVector& GetLongFromPixel() const noexcept { return longFromPixel_; }
    double GetMillerKx() const noexcept { return millerKx_; }
    double GetMillerDx() const noexcept { return millerDx_; }
    double GetMillerKy() const noexcept { return millerKy_; }
    double GetMillerDy() const noexcept { return millerDy_; }
    double GetConicXc() const noexcept { return conicXc_; }
    double GetConicYc() const noexcept { return conicYc_; }
    double GetConicKLat() const noexcept { return conicKLat_; }
    double GetConicDLat() const noexcept { return conicDLat_; }
    double GetConicKLong() const noexcept { return conicKLong_; }
    double GetConicDLong() const noexcept { return conicDLong_; }

    // Fired after every change of the input or of the model.
    vcl::TNotifyEvent OnChange;

private:
    // How the longitudes of the input are made continuous: unchanged, or
    // moved into [cut, cut + 360).
    struct TLongWrap {
        bool Active = false;
        double Cut = 0;
        double Apply(double Long) const noexcept;
    };

    void Changed();
    [[noreturn]] void RaiseUnsupported(const char* Routine) const;
    void SanitizeData() noexcept;
    void RefitAll();
    bool AddLinePointNoFit(TGratLineKind Kind, double Value, int32_t X, int32_t Y);
    bool RemoveLinePointAt(int32_t Line, int32_t Point);
    void RemoveCalPointAt(int32_t Index);
    void UpdatePointWrap();
    bool PointInputUsable() const;
    double ConicLat(double X, double Y, bool& Valid) const noexcept;
    double ConicLong(double X, double Y, bool& Valid) const noexcept;
    double ParabolicLat(double X, double Y, bool& Valid) const noexcept;
    double ParabolicLong(double X, double Y, bool& Valid) const noexcept;
    bool ParabolicPixel(double Lat, double Long, double& X, double& Y) const noexcept;
    bool GeoToPixel(double Lat, double Long, double& X, double& Y) const noexcept;

    vcl::TObject* sender_;
    std::string name_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    TCalibModel model_ = cmBiquadraticPn;
    TCalibData data_;

    numkit::TMatrix gratMat_;
    numkit::TVector xFromGeo_, yFromGeo_, latFromPixel_, longFromPixel_;
    double millerKx_ = 0, millerDx_ = 0, millerKy_ = 0, millerDy_ = 0;
    double conicXc_ = 0, conicYc_ = 0, conicKLat_ = 0, conicDLat_ = 0, conicKLong_ = 0, conicDLong_ = 0;
    double conicSide_ = 1; // +1: the map lies below the apex (larger Y), -1: above
    bool biqValid_ = false, millerValid_ = false, conicValid_ = false, paraValid_ = false;
    TLongWrap pointWrap_; // longitudes of the calibration points
    TLongWrap lineWrap_;  // values of the meridian lines

    TCalPoint lastPoint_{};
    bool lastPointValid_ = false;
    TGratLineKind lastLineKind_ = gtlMeridian;
    double lastLineValue_ = 0;
    TGratLinePoint lastLinePoint_{};
    bool lastLinePointValid_ = false;
};

// ===========================================================================
// Landmarks and their symbols.
// ===========================================================================

enum TLandMarkElement : uint8_t {
    lmCross, lmSquare, lmTriangle, lmCircle, lmArrowFrom, lmArrowTo, lmCrossBox, lmSpade, lmUserDef
};
inline constexpr std::array<std::string_view, 9> LMTypeNames = {
    "Cross", "Square", "Triangle", "Circle", "ArrowFrom", "ArrowTo", "CrossBox", "Spade", "User-Defined"};

enum TLandMarkAction : uint8_t { lmaAdd, lmaRemove };

// A landmark identifier holds at most this many characters (longer ones are
// cut where they are stored).
inline constexpr size_t LMIdentifierLength = 15;

// One landmark: a geographic point shown as a symbol.
struct TLandMark {
    double Lat = 0;
    double Long = 0;
    double Height = 0;
    uint8_t Class = 0;      // selects visibility through TGeoMap::SetClassVisibility
    int32_t UserTag = 0;    // free for the application
    TLandMarkElement Element = lmCross;
    int32_t Size = 7;       // pixels
    vcl::TColor ColorFg = 0xFF0000;
    vcl::TColor ColorBg = 0xFFFFFF;
    bool Transp = false;
    int32_t Dir = 0;        // degrees clockwise from north
    int32_t Leng = 10;      // shaft length of arrows, pixels
    std::string Ident;      // at most LMIdentifierLength characters
    vcl::TDateTime Date = 0;
    friend bool operator==(const TLandMark&, const TLandMark&) = default;
};

// Draws one landmark symbol centred on (X, Y) with the canvas's pen and brush
// set from the colours. Line ends are exclusive as everywhere on the canvas.
// Opaque shapes fill with a solid brush in ColorBg; the transparent circle
// leaves the brush clear. lmUserDef draws nothing, an unknown element a small
// cross. The canvas keeps the pen and brush colours and styles set here.
void DrawLandMarkSymbolOnCanvas(vcl::TCanvas& Canvas, int32_t X, int32_t Y, TLandMarkElement Element,
                                vcl::TColor ColorFg, vcl::TColor ColorBg, int32_t Size, int32_t Dir, int32_t Leng,
                                bool Transp);

// A named symbol style.
struct TSymbol {
    TLandMarkElement Element = lmCross;
    int32_t Size = 8;
    vcl::TColor ColorFg = 0;
    vcl::TColor ColorBg = 0x0000FF;
    bool Transp = false;
    int32_t Dir = 90;
    int32_t Leng = 40;
    std::string Name;       // at most 40 characters
    int32_t Category = 0;
    friend bool operator==(const TSymbol&, const TSymbol&) = default;
};

TSymbol DefaultSymbolRecord();

// A list of symbol styles with a backup copy and an XML file of its own:
//   <lmsymbols sig="ZERUZaraz" vers="1.0" id="...">
//   <symbol element="Cross" name="..." category="0" colorfg="00000000" ... />
//   </lmsymbols>
// Names are escaped when written and decoded when read.
class TSymbolRepository : public vcl::TComponent {
public:
    explicit TSymbolRepository(vcl::TComponent* AOwner);

    void Assign(const vcl::TPersistent* Source) override;
    void AssignTo(vcl::TPersistent& Dest) const override;

    int32_t GetNumEntries() const noexcept { return static_cast<int32_t>(entries_.size()); }
    // Negative values are ignored; otherwise the list gets exactly n entries
    // (new ones are DefaultSymbolRecord).
    void SetNEntries(int32_t n);
    void SetNumEntries(int32_t n) { SetNEntries(n); }

    void Backup();
    void Restore();
    // Every entry becomes DefaultSymbolRecord; the count stays.
    void Clear();

    // 1-based; outside 1..NumEntries the default record, or nothing.
    TSymbol GetValues(int32_t i) const;
    void SetValues(int32_t i, const TSymbol& s);

    void StoreOnFile(const std::string& FileName, const std::string& ID) const;
    void WriteToOpenXMLFile(vcl::TTextFile& F, const std::string& ID) const;
    // Reads the element with the identifier ID (any when empty) from the
    // file's position; false and no change when none is found. The entries
    // are read up to the element's own end tag.
    bool ReadFromOpenXMLFile(vcl::TTextFile& F, const std::string& ID);
    // False when the file cannot be opened or holds no such element.
    bool LoadFromFile(const std::string& FileName, const std::string& ID);

private:
    std::vector<TSymbol> entries_;
    std::vector<TSymbol> backup_;
};

// ===========================================================================
// Calibration and landmark files.
//
//   <geomap sig="ZERUZaraz" vers="1.0" id="..." model="biquadraticpn" map="..." caption="...">
//   <corners> [lat,long] x 4 </corners>  <resolution>..</resolution>
//   <calline type="parallel|meridian" value=".." npoints="n"> [x,y] ... </calline>
//   <calquads npoints="n"> [lat,long,x,y] ... </calquads>
//   </geomap>
//   <gmlandmarks sig="ZERUZaraz" vers="1.0" id="...">
//   <landmark lat=".." long=".." height=".." class=".." ... element="cross" />
//   </gmlandmarks>
//
// Attribute values are escaped when written and decoded when read. Readers
// find the start tag on a line of its own (identifiers compared in lower
// case, an empty identifier takes the first element), parse into a record of
// their own and change nothing when the element is missing or malformed:
// content errors and records beyond the capacity of TCalibData (25 lines, 10
// points on a line, 4 corners, 200 points) raise EPYXGeoMapError.
// ===========================================================================

// Names of the calibration models as written (indexed by TCalibModel).
inline constexpr std::array<std::string_view, 4> CalibModelNames = {"parabolicip", "biquadraticpn",
                                                                    "conicconformal", "millercylindrical"};

// Writes a calibration element (with the XML declaration, an empty line and
// a comment before it when CreateHeader is true).
void WriteRawCalDataToOpenXMLFile(vcl::TTextFile& F, bool CreateHeader, const std::string& ID,
                                  const TCalibData& Data, TCalibModel Model);
void WriteRawCalDataToStream(vcl::TStream& Stream, bool CreateHeader, const std::string& ID,
                             const TCalibData& Data, TCalibModel Model);
// Reads the calibration element with the identifier ID into Data and Model
// without a map control: lines of fewer than 3 points are kept, no fit is
// computed. Data is replaced as a whole when the element is found (true);
// false, and nothing changed, when the file cannot be opened or holds no
// such element.
bool ParseCalibData(const std::string& FileName, const std::string& ID, TCalibData& Data, TCalibModel& Model);
bool ParseCalibData(vcl::TStream& Stream, const std::string& ID, TCalibData& Data, TCalibModel& Model);

// Landmark elements. The identifier and the date of a landmark are not
// written; everything else reads back exactly (non-finite coordinates read
// as 0). Readers replace Marks when the element is found and stop at its end
// tag.
void WriteLandMarksToOpenXMLFile(vcl::TTextFile& F, bool CreateHeader, const std::string& ID,
                                 const std::vector<TLandMark>& Marks);
void WriteLandMarksToStream(vcl::TStream& Stream, bool CreateHeader, const std::string& ID,
                            const std::vector<TLandMark>& Marks);
bool ReadLandMarksFromOpenXMLFile(vcl::TTextFile& F, const std::string& ID, std::vector<TLandMark>& Marks);
bool ReadLandMarksFromStream(vcl::TStream& Stream, const std::string& ID, std::vector<TLandMark>& Marks);

// ===========================================================================
// Countries and capitals.
// ===========================================================================

// One row of CountryData. Names are cp1252; the codes lower case. A value
// that has no source is marked: coordinates as NaN (HasCountryPos false,
// HasCapitalPos false), an unknown elevation as ElevationUnknown.
struct TCountryRecord {
    std::string_view Name;
    std::string_view Fips;   // FIPS 10-4
    std::string_view Iso2;   // ISO 3166-1 alpha-2
    std::string_view Iso3;   // ISO 3166-1 alpha-3
    double Lat;
    double Long;
    std::string_view Capital;
    double CapLat;
    double CapLong;
    int32_t Elevation;       // metres; 0 when unknown (see CapitalElevationKnown)
};

inline constexpr int32_t NumCountries = 231;
extern const std::array<TCountryRecord, NumCountries> CountryData;
// Whether the row's country position, capital position and capital elevation
// come from a source (index from 0 as CountryData).
bool CountryPosKnown(int32_t Index) noexcept;
bool CapitalPosKnown(int32_t Index) noexcept;
bool CapitalElevationKnown(int32_t Index) noexcept;

// ===========================================================================
// TGeoMap: the map control.
// ===========================================================================

enum TShowGrat : uint8_t { sgNone, sgPoints, sgLines, sgPointsAndLines };

using TZoomPanEvent = vcl::TNotifyEvent;
using TMapImgRequestEvent = std::function<void(vcl::TObject* Sender, std::string& FileName)>;
using TRenderEvent = std::function<void(vcl::TObject* Sender, vcl::TCanvas& Canvas)>;
using TDrawLandMarkEvent = std::function<void(vcl::TObject* Sender, bool& Handled, vcl::TCanvas& Canvas,
                                              vcl::TPoint& APoint, const TLandMark& LandMarkData)>;
using TLandMarkActionEvent =
    std::function<void(vcl::TObject* Sender, bool& Allowed, TLandMarkAction Action, const TLandMark& LandMarkData)>;
using TOnRubberBandActionEvent = std::function<void(vcl::TObject* Sender, vcl::TPoint& APoint)>;
using TEmptyMapDrawProc = std::function<void(vcl::TObject* Sender, vcl::TCanvas& Canvas, double LatLow,
                                             double LongLow, double LatHigh, double LongHigh, int32_t Width,
                                             int32_t Height)>;

// One view of the zoom history.
struct TZoomStackEntry {
    int32_t PanX = 0;
    int32_t PanY = 0;
    double Magnification = 0;
    friend bool operator==(const TZoomStackEntry&, const TZoomStackEntry&) = default;
};

// The largest map image, in pixels.
inline constexpr int64_t MaxMapPixels = 3000000;

// The control shows a map image (BMP or JPEG file, or a bitmap handed over)
// at magnification m (control pixels per image pixel) with the image pixel
// (PanX, PanY) at its top-left corner, overlays the graticule and the marks of
// its calibration and the landmarks, and lets the user pan and zoom with the
// mouse. Image pixels map to the control as
//   control = round((image - Pan) * m),  image = round(control / m) + Pan.
//
// Loading checks the image's header against the pixel limit before decoding
// and decodes into a temporary: a refused or corrupt file raises and leaves
// the map shown before untouched. The magnification is kept in
// [MinMagnification, MaxMagnification].
class TGeoMap : public vcl::TCustomControl {
public:
    static constexpr double MinMagnification = 1e-3;
    static constexpr double MaxMagnification = 1e3;

    explicit TGeoMap(vcl::TComponent* AOwner);
    ~TGeoMap() override;

    // The calibration (owned by the control; its conversions work on image
    // pixels). Changes of the calibration repaint.
    TGeoCalibration& Calibration() noexcept { return calib_; }
    const TGeoCalibration& Calibration() const noexcept { return calib_; }
    TCalibModel GetCalibModel() const noexcept { return calib_.GetCalibModel(); }
    void SetCalibModel(TCalibModel Model) { calib_.SetCalibModel(Model); }
    double CalcLatitude(int32_t X, int32_t Y, bool& Valid) const noexcept { return calib_.CalcLatitude(X, Y, Valid); }
    double CalcLongitude(int32_t X, int32_t Y, bool& Valid) const noexcept
    {
        return calib_.CalcLongitude(X, Y, Valid);
    }
    bool CalcPixelCoords(double Lat, double Long, int32_t& X, int32_t& Y) const noexcept
    {
        return calib_.CalcPixelCoords(Lat, Long, X, Y);
    }

    // Coordinates.
    vcl::TPoint ControlToMapImage(vcl::TPoint P) const noexcept;
    vcl::TPoint MapImageToControl(vcl::TPoint P) const noexcept;

    // The map image.
    const std::string& GetMapImgName() const noexcept { return mapImgName_; }
    // Loads a BMP or JPEG file (by its extension, any case). A missing file or
    // another extension empties the map (name empty, size 0 x 0). A map above
    // MaxMapPixels raises EPYXGeoMapError, a corrupt file the platform's
    // graphic error; either leaves the previous map as it was.
    void SetMapImgName(const std::string& FileName);
    // Takes a copy of the bitmap (same pixel limit); the name becomes
    // "$unknown$".
    void SetMapBitMap(const vcl::TBitmap& Bitmap);
    const vcl::TBitmap& GetMapBitmap() const noexcept { return source_; }
    int32_t GetMapWidth() const noexcept { return mapW_; }
    int32_t GetMapHeight() const noexcept { return mapH_; }
    // Renames the map's file within its directory (the new name cut to its
    // file-name part, reduced to portable characters, the old extension kept).
    // False when there is no map file or a file of the new name exists.
    bool RenameMapImg(const std::string& NewName);
    // Empties the calibration and the map.
    void Clear();
    // Writes a blank map with a labelled grid as FileName's ".bmp" and loads
    // it with a calibration of 9 points (model cmBiquadraticPn), corners and
    // resolution. EPYXGeoMapError for an empty range or a picture above the
    // pixel limit, before anything is written.
    void CreateAndLoadEmptyMap(const std::string& FileName, double LatLow, double LongLow, double LatHigh,
                               double LongHigh, double LatStep, double LongStep, int32_t Width, int32_t Height,
                               const TEmptyMapDrawProc& DrawProc = {});

    // The view.
    double GetMagnification() const noexcept { return m_; }
    // Non-positive and non-finite values are ignored; others are clamped.
    void SetMagnification(double m);
    vcl::TPoint GetTopLeft() const noexcept { return {panX_, panY_}; }
    void SetTopLeft(vcl::TPoint P);
    // Shows the whole map; nothing without a map.
    void ZoomFitPage();
    void BringMapPixelToCenter(vcl::TPoint P);
    void BringLocationToCenter(double Lat, double Long);
    void PanMapToFillWindow();
    // n in -15..0: the view stored n steps before the last one.
    void ZoomHistory(int32_t n);
    void ClearZoomHistory();
    void ZoomStateOnStack();
    TZoomStackEntry GetZoomStackEntry(int32_t n) const noexcept;
    void DoZoomPanEvent();

    // Properties.
    bool GetAllowPan() const noexcept { return mouseAction_ == PYX_pyxbase::maPan; }
    void SetAllowPan(bool v) { mouseAction_ = v ? PYX_pyxbase::maPan : PYX_pyxbase::maNone; }
    bool GetAntiAlias() const noexcept { return antiAlias_; }
    void SetAntiAlias(bool v);
    double GetCacheMagLimit() const noexcept { return cacheMagLimit_; }
    void SetCacheMagLimit(double v);
    vcl::TColor GetColorBackGnd() const noexcept { return colorBackGnd_; }
    void SetColorBackGnd(vcl::TColor c);
    vcl::TColor GetColorGraticule() const noexcept { return colorGraticule_; }
    void SetColorGraticule(vcl::TColor c);
    vcl::TColor GetColorCalibPoints() const noexcept { return colorCalibPoints_; }
    void SetColorCalibPoints(vcl::TColor c);
    vcl::TColor GetColorFrame() const noexcept { return colorFrame_; }
    void SetColorFrame(vcl::TColor c);
    bool GetConfinePanToMapImage() const noexcept { return confinePan_; }
    void SetConfinePanToMapImage(bool v);
    const std::string& GetEmptyMsg() const noexcept { return emptyMsg_; }
    void SetEmptyMsg(const std::string& s);
    PYX_pyxbase::TFrameStyle GetFrameStyle() const noexcept { return frameStyle_; }
    void SetFrameStyle(PYX_pyxbase::TFrameStyle s);
    double GetGratLineDist() const noexcept { return gratLineDist_; }
    void SetGratLineDist(double v);
    PYX_pyxbase::TMouseActMode GetMouseAction() const noexcept { return mouseAction_; }
    void SetMouseAction(PYX_pyxbase::TMouseActMode a) noexcept { mouseAction_ = a; }
    TShowGrat GetShowGraticule() const noexcept { return showGrat_; }
    void SetShowGraticule(TShowGrat s);
    int32_t GetRandSampleLimit() const noexcept { return randSampleLimit_; }
    void SetRandSampleLimit(int32_t n);
    bool GetSuppressPaint() const noexcept { return suppressPaint_; }
    void SetSuppressPaint(bool v);
    int32_t GetHighLM() const noexcept { return highLM_; }
    void SetHighLM(int32_t n);
    void SetHighLightProperties(vcl::TColor Fg, vcl::TColor Bg, bool Transp);
    bool GetClassVisibility(uint8_t Class) const noexcept { return classVisible_[Class]; }
    void SetClassVisibility(uint8_t Class, bool Visible);

    // Landmarks (numbered 1..count).
    int32_t GetNumLandMarks() const noexcept { return static_cast<int32_t>(landmarks_.size()); }
    const std::vector<TLandMark>& LandMarks() const noexcept { return landmarks_; }
    TLandMark GetLandMarkData(int32_t n) const;
    void SetLandMarkData(int32_t n, const TLandMark& Data);
    void AddLandMark(double Lat, double Long, double Height);
    void AddLandMark(double Lat, double Long, double Height, const std::string& Ident, vcl::TDateTime Date);
    void AddLandMark(double Lat, double Long, double Height, TLandMarkElement Element, uint8_t Class,
                     const std::string& Ident, vcl::TDateTime Date, int32_t UserTag, vcl::TColor ColorFg,
                     vcl::TColor ColorBg, int32_t Size, bool Transp, int32_t Dir, int32_t Leng);
    // Adds every landmark (after the veto); returns the number added. One
    // repaint at the end.
    int32_t AddLandMarks(const std::vector<TLandMark>& Marks);
    // Landmarks from a geographic database: every item of Kind (gitUndefined:
    // any kind) whose bounding box meets the area (as TGeoDB::SearchArea,
    // LongLow > LongHigh crossing the 180th meridian) becomes a landmark in
    // the style of Style at the centre of its box, with Ident the item's name
    // (cut to 15 characters), UserTag its item identifier, Class its kind and
    // Date its time stamp. Each addition is offered to OnLandMarkAction;
    // returns the number added. The database must be open.
    int32_t AddLandMarksFromGeoDB(const PYX_GeoDB::TGeoDB& DB, double LatLow, double LatHigh, double LongLow,
                                  double LongHigh, PYX_GeoDB::TgdbItem Kind = PYX_GeoDB::gitUndefined,
                                  const TLandMark& Style = TLandMark{});
    // Class -1 (and any value outside 0..255) matches every class.
    int32_t FindLandMark(double Lat, double Long, int32_t Class) const;
    int32_t RemoveLandMark(double Lat, double Long, int32_t Class);
    int32_t RemoveLandMark(double Lat, double Long, int32_t Class, double Radius);
    int32_t RemoveLandMark(const PYX_pyxbase::TRectDouble& Area, int32_t Class);
    void RemoveLastLandMark();
    void RemoveAllLandMarks(uint8_t Class);
    void RemoveAllLandMarks();

    // Calibration and landmark files. The writers first recompute the
    // corners and the resolution and take MapImgName as the map name.
    // Readers report whether the element was found and the model read has a
    // usable fit (under cmParabolicIp: two parallels and two meridians); they
    // then load the map image named in the file (OnMapImageRequest may
    // redirect it). Lines of fewer than 3 points are dropped.
    void WriteCalDataToOpenXMLFile(vcl::TTextFile& F, bool CreateHeader, const std::string& ID);
    void SaveCalDataAsXML(const std::string& FileName, const std::string& ID);
    void SaveCalDataAsXML(vcl::TStream& Stream, const std::string& ID);
    bool ReadCalDataFromOpenXMLFile(vcl::TTextFile& F, const std::string& ID);
    bool LoadCalDataFromXML(const std::string& FileName, const std::string& ID);
    bool LoadCalDataFromXML(vcl::TStream& Stream, const std::string& ID);
    // The landmark list replaced by the element's landmarks (no veto);
    // ignored while OnLandMarkAction runs.
    void WriteLandMarksToOpenXMLFile(vcl::TTextFile& F, bool CreateHeader, const std::string& ID) const;
    void SaveLandmarks(const std::string& FileName, const std::string& ID) const;
    bool ReadLandMarksFromOpenXMLFile(vcl::TTextFile& F, const std::string& ID);
    bool LoadLandMarks(const std::string& FileName, const std::string& ID);
    // The calibration file: an existing file is stored and loaded (empty
    // identifier); otherwise the map is emptied.
    const std::string& GetCalDatName() const noexcept { return calDatName_; }
    void SetCalDatName(const std::string& FileName);

    // Painting.
    // Composes the view image (the map, graticule, marks, landmarks, frame).
    void ConstructInternalMapImg();
    // The composed picture in full colour: the screen and the clipboard get
    // it in 15-bit colours (vcl::Quantise15 of every pixel), which saves a
    // pass over the picture on every paint.
    const vcl::TBitmap& GetViewImage() const noexcept { return view_; }
    // How many pixels the last composition drew: the control's area, less
    // when a pan only moved the picture and drew what came into view, 0 when
    // nothing had changed.
    int64_t GetLastComposedPixels() const noexcept { return lastComposed_; }

    // Mouse.
    // Runs a nested message loop until the user has dragged a box with the
    // mouse (true, the box in control coordinates ordered) or MouseBoxAbort
    // is called (false).
    bool MouseBox(int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2);
    void MouseBoxAbort();
    // The state of the box selection: msNormal (idle), msFirstCorner
    // (waiting), msRectDraw (dragging), msFinished (completed).
    PYX_pyxbase::TMouseBoxState GetMouseBoxState() const noexcept { return boxState_; }
    bool GetZoomWindowOpen() const noexcept { return zoomWinOpen_; }
    bool GetRubberBandActive() const noexcept { return rubberActive_; }
    vcl::TPoint GetLastMClick() const noexcept { return lastClick_; }
    double GetLastMClickLatitude() const noexcept;
    double GetLastMClickLongitude() const noexcept;

    // Export. CopyToClipboard puts the view (as painted, with a black
    // outline) on the clipboard; CopyEntireMapToClipboard the whole map at
    // magnification 1 with its overlays. CopyToBMP renders the map region
    // (Left, Top)..(Right, Bottom) of the image at ScaleF with its overlays
    // into Bitmap at Origin. PrintIt prints the region of the image in view
    // with its overlays on the platform printer, as large as it fits the
    // page times ScaleF (at most 1), at the page's top-left corner; it
    // starts and ends a job unless one is running.
    void CopyToClipboard();
    void CopyEntireMapToClipboard();
    void CopyToBMP(vcl::TBitmap& Bitmap, vcl::TPoint Origin, double ScaleF, int32_t Left, int32_t Top,
                   int32_t Right, int32_t Bottom);
    void PrintIt(double ScaleF);

    // Events.
    TZoomPanEvent OnZoomPan;
    TMapImgRequestEvent OnMapImageRequest;
    vcl::TDataLoadingEvent OnDataLoading;
    TRenderEvent OnDataRendered;
    TDrawLandMarkEvent OnDrawLandmark;
    TLandMarkActionEvent OnLandMarkAction;
    TOnRubberBandActionEvent OnBeginRubberBand;
    TOnRubberBandActionEvent OnContinueRubberBand;
    TOnRubberBandActionEvent OnEndRubberBand;

protected:
    // The view covers the whole control: no background is painted first.
    void PaintSelf() override
    {
        if (suppressPaint_) vcl::TCustomControl::PaintSelf();
        else Paint();
    }
    void Paint() override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;

private:
    struct TRenderCache;

    // Changed: something the picture shows changed (it is composed anew).
    // ViewChanged: only the magnification or the pan did (what stays in
    // view is moved, not composed).
    void Changed();
    void ViewChanged();
    void CommitMap(vcl::TBitmap&& Map, const std::string& Name);
    void EmptyMap();
    void RenderInto(vcl::TBitmap& Target, int32_t W, int32_t H, double m, int32_t PanX, int32_t PanY,
                    bool Frame);
    void RenderInto(vcl::TBitmap& Target, int32_t W, int32_t H, double m, int32_t PanX, int32_t PanY,
                    bool Frame, const vcl::TRect& Area);
    bool ScrollView(int32_t W, int32_t H);
    void DrawGraticule(vcl::TCanvas& C, int32_t W, int32_t H, double m, int32_t PanX, int32_t PanY);
    void DrawLandMarks(vcl::TCanvas& C, int32_t W, int32_t H, double m, int32_t PanX, int32_t PanY,
                       const vcl::TRect& Area);
    void UpdateLandMarkPositions();
    void UpdateGraticuleLines();
    bool OfferLandMark(TLandMarkAction Action, const TLandMark& Mark);
    int32_t RemoveMarked(std::vector<uint8_t>& Marked);
    void XorRect(vcl::TPoint A, vcl::TPoint B);
    void XorLine(vcl::TPoint A, vcl::TPoint B);
    void SetViewNoPaint(double m, int32_t PanX, int32_t PanY);
    bool CommitCalData(TCalibData& Data, TCalibModel Model);

    TGeoCalibration calib_;
    vcl::TBitmap source_;
    vcl::TBitmap cache_;
    vcl::TBitmap view_;
    int32_t mapW_ = 0, mapH_ = 0;
    std::string mapImgName_;
    std::string calDatName_;
    double cachedMag_ = 0;
    bool cachedAntiAlias_ = true;

    double m_ = 1.0;
    int32_t panX_ = 0, panY_ = 0;
    std::array<TZoomStackEntry, 16> zoomStack_{};
    int32_t zoomIndex_ = 1;

    std::vector<TLandMark> landmarks_;
    std::unique_ptr<TRenderCache> render_;
    int64_t lastComposed_ = 0;
    bool landmarkBusy_ = false;
    std::array<bool, 256> classVisible_{};
    int32_t highLM_ = 0;
    vcl::TColor highFg_ = 0xFF0000, highBg_ = 0x00FFFF;
    bool highTransp_ = false;
    int32_t randSampleLimit_ = 20000;
    bool suppressPaint_ = false;

    bool antiAlias_ = true;
    double cacheMagLimit_ = 2.0 / 3.0;
    vcl::TColor colorBackGnd_ = 0xC0C0C0;
    vcl::TColor colorGraticule_ = 0xFF0000;
    vcl::TColor colorCalibPoints_ = 0x0000FF;
    vcl::TColor colorFrame_ = 0;
    bool confinePan_ = true;
    std::string emptyMsg_ = "GeoMap: empty";
    PYX_pyxbase::TFrameStyle frameStyle_ = PYX_pyxbase::fsSimple;
    double gratLineDist_ = 0;
    PYX_pyxbase::TMouseActMode mouseAction_ = PYX_pyxbase::maPan;
    TShowGrat showGrat_ = sgNone;

    // Mouse state.
    vcl::TPoint lastClick_{};
    PYX_pyxbase::TMouseBoxState boxState_ = PYX_pyxbase::msNormal;
    vcl::TPoint boxStart_{}, boxEnd_{};
    bool boxDrawn_ = false;
    bool zoomWinOpen_ = false;
    vcl::TPoint zoomStart_{}, zoomEnd_{};
    bool zoomDrawn_ = false;
    bool rubberActive_ = false;
    vcl::TPoint rubberAnchor_{}, rubberEnd_{};
    bool rubberDrawn_ = false;
    bool dragStarted_ = false;
    vcl::TPoint dragStart_{};
    int32_t dragPanX_ = 0, dragPanY_ = 0;
    double dragMag_ = 1;
};

} // namespace PYX_geomap
