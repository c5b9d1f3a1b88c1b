// TGeoMap: the map image, the view, the paint pipeline and the exports.
#include "mapkit/internal/GeoMapRender.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "corekit/PYX_filesys.h"
#include "corekit/PYX_stringl.h"
#include "vcl/Clipboard.h"
#include "vcl/Fonts.h"
#include "vcl/Printer.h"
#include "vcl/System.h"

namespace PYX_geomap {

using vcl::TBitmap;
using vcl::TCanvas;
using vcl::TColor;
using vcl::TPoint;
using vcl::TRect;

namespace {

// Only the ASCII letters A to Z are lowered, by adding 32; every other byte, including non-ASCII
// ones, is kept as it is.
std::string LowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// Returns the text from the last dot, dot included, or an empty string when there is no dot or the
// last dot lies in a directory part. For example "maps/a.b/plan" gives "" and "maps/plan.JPG"
// gives ".JPG".
std::string ExtensionOf(const std::string& Path)
{
    const size_t slash = Path.find_last_of('/');
    const size_t dot = Path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return Path.substr(dot);
}

// True only for a non-empty path that stat resolves to a regular file, so directories and missing
// paths give false.
bool IsRegularFile(const std::string& Path)
{
    struct stat st {};
    return !Path.empty() && ::stat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string SizeError(const std::string& Name, int64_t W, int64_t H)
{
    return "Component \"" + Name + "\": Cannot use map image, maximum of 3000000 pixels exceeded (size of map is " +
           std::to_string(W) + " x " + std::to_string(H) + ")";
}

} // namespace

// The control starts at 500 by 400 with every landmark class visible and room for 1000 landmarks.
// Each change of the calibration object is routed to Changed, and the zoom history is seeded with
// the starting view.
TGeoMap::TGeoMap(vcl::TComponent* AOwner)
    : vcl::TCustomControl(AOwner), calib_(this), render_(std::make_unique<TRenderCache>())
{
    SetBounds(0, 0, 500, 400);
    // The view holds 15-bit colours: it is composed at 32 bits and reduced
    // once per paint (one pass instead of one per drawing operation).
    view_.SetPixelFormat(vcl::pf32bit);
    cache_.SetPixelFormat(vcl::pf15bit);
    classVisible_.fill(true);
    landmarks_.reserve(1000);
    cachedAntiAlias_ = antiAlias_;
    calib_.OnChange = [this](vcl::TObject*) { Changed(); };
    SetOpaque(true);
    ClearZoomHistory();
}

TGeoMap::~TGeoMap() = default;

// Changed drops the render cache and then repaints, for anything that alters what is drawn.
// ViewChanged below only repaints, for pan and zoom, which can reuse the cache. While painting is
// suppressed, Changed still drops the cache.
void TGeoMap::Changed()
{
    if (render_) render_->Invalidate();
    if (!suppressPaint_) Invalidate();
}

void TGeoMap::ViewChanged()
{
    if (!suppressPaint_) Invalidate();
}

// ---------------------------------------------------------------------------
// Coordinates.

TPoint TGeoMap::ControlToMapImage(TPoint P) const noexcept
{
    // The control point is divided by the magnification and rounded first, and then the pan is
    // added. For example, with m_ = 2 and panX_ = 100, control X 50 gives 25 + 100 = 125.
    return {vcl::SatRound(static_cast<double>(vcl::SatRound(P.X / m_)) + panX_),
            vcl::SatRound(static_cast<double>(vcl::SatRound(P.Y / m_)) + panY_)};
}

TPoint TGeoMap::MapImageToControl(TPoint P) const noexcept
{
    // This is the inverse of ControlToMapImage: the pan is removed and the result is scaled. With
    // the numbers above, map X 125 gives (125 - 100) * 2 = 50.
    return {vcl::SatRound((static_cast<double>(P.X) - panX_) * m_),
            vcl::SatRound((static_cast<double>(P.Y) - panY_) * m_)};
}

// ---------------------------------------------------------------------------
// The map image.

void TGeoMap::CommitMap(TBitmap&& Map, const std::string& Name)
{
    // A new map resets the pan and empties both the level cache and the magnified cache. The
    // calibration is told the new size before the repaint.
    source_ = std::move(Map);
    render_->Levels.clear();
    mapW_ = source_.GetWidth();
    mapH_ = source_.GetHeight();
    mapImgName_ = Name;
    cachedMag_ = 0;
    cache_.SetSize(0, 0);
    panX_ = 0;
    panY_ = 0;
    calib_.SetMapSize(mapW_, mapH_);
    Changed();
}

// Clears the image, its name and the caches, but leaves the calibration and the view as they are;
// Clear also clears the calibration.
void TGeoMap::EmptyMap()
{
    mapImgName_.clear();
    mapW_ = 0;
    mapH_ = 0;
    source_.SetSize(0, 0);
    render_->Levels.clear();
    cache_.SetSize(0, 0);
    cachedMag_ = 0;
    Changed();
}

void TGeoMap::SetMapImgName(const std::string& FileName)
{
    std::string file = FileName;
    // The handler may replace the file name before any check is made on it.
    if (OnMapImageRequest) OnMapImageRequest(this, file);
    cachedMag_ = 0;
    const std::string ext = LowerAscii(ExtensionOf(file));
    const bool jpeg = ext == ".jpg" || ext == ".jpeg";
    // Anything other than an existing file with a .jpg, .jpeg or .bmp extension, in any case,
    // empties the map instead of throwing.
    if (!IsRegularFile(file) || (!jpeg && ext != ".bmp")) {
        EmptyMap();
        return;
    }
    const std::vector<uint8_t> bytes = vcl::ReadFileBytes(file);
    // The size is checked on the header, before any pixel is decoded.
    const vcl::TImageInfo info = vcl::ProbeImage(bytes.data(), bytes.size());
    // The products are taken in 64 bits, so width times height cannot overflow. The decoded bitmap
    // is checked again after loading, against the size actually produced.
    if (int64_t(info.Width) * int64_t(info.Height) > MaxMapPixels)
        throw EPYXGeoMapError(SizeError(GetName(), info.Width, info.Height));
    TBitmap map;
    // The loader is chosen by the probed content, not by the extension.
    if (info.Format == vcl::ifJPEG) {
        vcl::LoadJPEG(bytes.data(), bytes.size(), map, 1, OnDataLoading);
    } else if (info.Format == vcl::ifBMP) {
        vcl::LoadBMP(bytes.data(), bytes.size(), map);
    } else {
        vcl::LoadImage(bytes.data(), bytes.size(), map);
    }
    if (int64_t(map.GetWidth()) * int64_t(map.GetHeight()) > MaxMapPixels)
        throw EPYXGeoMapError(SizeError(GetName(), map.GetWidth(), map.GetHeight()));
    CommitMap(std::move(map), FileName);
}

void TGeoMap::SetMapBitMap(const TBitmap& Bitmap)
{
    if (int64_t(Bitmap.GetWidth()) * int64_t(Bitmap.GetHeight()) > MaxMapPixels)
        throw EPYXGeoMapError(SizeError(GetName(), Bitmap.GetWidth(), Bitmap.GetHeight()));
    // The caller's bitmap is copied into the control, and the map is recorded under the name
    // "$unknown$".
    CommitMap(TBitmap(Bitmap), "$unknown$");
}

bool TGeoMap::RenameMapImg(const std::string& NewName)
{
    // Only an existing map file can be renamed. The new path keeps the current directory and
    // extension and takes from NewName only its base name, reduced to FN83-compliant characters;
    // an empty result fails.
    if (mapImgName_.empty() || !IsRegularFile(mapImgName_)) return false;
    std::string name = PYX_filesys::StripExtension(PYX_filesys::StripPath(NewName));
    name = PYX_stringl::ReduceStringToFN83CompliantChars(name);
    if (name.empty()) return false;
    const size_t slash = mapImgName_.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : mapImgName_.substr(0, slash + 1);
    const std::string target = dir + name + ExtensionOf(mapImgName_);
    // Renaming to the same path counts as success and leaves the file untouched.
    if (target == mapImgName_) return true;
    // No-replace rename: the new name is linked first, which fails when it
    // exists, then the old one removed.
    if (::link(mapImgName_.c_str(), target.c_str()) != 0) return false;
    // If the old name cannot be removed, the new link is removed again, so the file keeps only its
    // old name, and false is returned.
    if (::unlink(mapImgName_.c_str()) != 0) {
        ::unlink(target.c_str());
        return false;
    }
    mapImgName_ = target;
    return true;
}

void TGeoMap::Clear()
{
    calib_.ClearCalibData();
    EmptyMap();
}

void TGeoMap::CreateAndLoadEmptyMap(const std::string& FileName, double LatLow, double LongLow, double LatHigh,
                                    double LongHigh, double LatStep, double LongStep, int32_t Width, int32_t Height,
                                    const TEmptyMapDrawProc& DrawProc)
{
    // Reversed ranges are swapped, invalid steps become 1, and each side is at least 100 pixels.
    // Only then are the ranges and the pixel count checked.
    if (LatHigh < LatLow) std::swap(LatLow, LatHigh);
    if (LongHigh < LongLow) std::swap(LongLow, LongHigh);
    if (!(LatStep > 0) || !std::isfinite(LatStep)) LatStep = 1.0;
    if (!(LongStep > 0) || !std::isfinite(LongStep)) LongStep = 1.0;
    Width = std::max(Width, 100);
    Height = std::max(Height, 100);
    if (!std::isfinite(LatLow) || !std::isfinite(LatHigh) || !std::isfinite(LongLow) || !std::isfinite(LongHigh) ||
        !(LatHigh > LatLow) || !(LongHigh > LongLow))
        throw EPYXGeoMapError("Component \"" + GetName() + "\": empty range of latitudes or longitudes");
    if (int64_t(Width) * int64_t(Height) > MaxMapPixels)
        throw EPYXGeoMapError(SizeError(GetName(), Width, Height));
    // Steps are widened so that no direction gets more than 1000 lines.
    LatStep = std::max(LatStep, (LatHigh - LatLow) / 1000.0);
    LongStep = std::max(LongStep, (LongHigh - LongLow) / 1000.0);

    const std::string base = PYX_filesys::StripExtension(FileName);
    const std::string imageFile = base + ".bmp";

    // The picture is 4-bit: a white page with a solid frame 30 pixels in from each edge, a dotted
    // frame at 26 pixels, and dashed grey grid lines inside.
    TBitmap bmp(Width, Height, vcl::pf4bit);
    TCanvas& C = bmp.Canvas();
    C.Brush().SetColor(vcl::clWhite);
    C.FillRect({0, 0, Width, Height});
    C.Pen().SetColor(vcl::clBlack);
    C.Pen().SetStyle(vcl::psSolid);
    C.Brush().SetStyle(vcl::bsClear);
    C.Rectangle(30, 30, Width - 30, Height - 30);
    C.Pen().SetStyle(vcl::psDot);
    C.Rectangle(26, 26, Width - 26, Height - 26);
    C.Pen().SetStyle(vcl::psDash);
    C.Pen().SetColor(0xC0C0C0);
    C.Font().SetColor(vcl::clBlack);
    // Steps of 0.06 or less are labelled down to seconds.
    const auto fmtLat = LatStep <= 0.06 ? PYX_pyxbase::dfDegMinSec : PYX_pyxbase::dfDegMin;
    const auto fmtLong = LongStep <= 0.06 ? PYX_pyxbase::dfDegMinSec : PYX_pyxbase::dfDegMin;
    for (int64_t k = 0;; ++k) {
        // The first candidate is LatLow truncated to a multiple of the step, and it may lie
        // outside the frame. For example, LatLow 47.3 with step 0.5 starts at 47.0, whose line the
        // frame test below skips. A count above 2000 also ends the loop.
        const double v = std::trunc(LatLow / LatStep) * LatStep + static_cast<double>(k) * LatStep;
        if (!(v < LatHigh) || k > 2000) break;
        // Latitude grows upward: LatLow maps to y = Height - 30 and LatHigh maps to y = 30.
        const int32_t y = Height - 30 - vcl::SatRound((v - LatLow) / (LatHigh - LatLow) * (Height - 60));
        // Lines on or outside the frame are skipped, so the frame edges are never drawn over.
        if (y <= 30 || y >= Height - 30) continue;
        C.MoveTo(30, y);
        C.LineTo(Width - 30, y);
        const std::string label = " " + numkit::DegreeToStr(std::fabs(v), fmtLat, 0) + (v >= 0 ? " N " : " S ");
        const int32_t th = C.TextHeight(label);
        // Each parallel is labelled at both ends inside the frame, centred vertically on its line.
        C.TextOut(36, y - th / 2, label);
        C.TextOut(Width - 36 - C.TextWidth(label), y - th / 2, label);
    }
    for (int64_t k = 0;; ++k) {
        const double v = std::trunc(LongLow / LongStep) * LongStep + static_cast<double>(k) * LongStep;
        if (!(v < LongHigh) || k > 2000) break;
        // Longitude grows to the right, with LongLow at x = 30.
        const int32_t x = 30 + vcl::SatRound((v - LongLow) / (LongHigh - LongLow) * (Width - 60));
        if (x <= 30 || x >= Width - 30) continue;
        C.MoveTo(x, 30);
        C.LineTo(x, Height - 30);
        const std::string label = " " + numkit::DegreeToStr(std::fabs(v), fmtLong, 0) + (v >= 0 ? " E " : " W ");
        const int32_t tw = C.TextWidth(label), th = C.TextHeight(label);
        // Meridian labels go above the top frame and below the bottom frame.
        C.TextOut(x - tw / 2, 24 - th, label);
        C.TextOut(x - tw / 2, Height - 24, label);
    }
    C.Pen().SetStyle(vcl::psSolid);
    // The caller's procedure draws last, on the same canvas, and receives the ranges and the size
    // as adjusted above.
    if (DrawProc) DrawProc(this, C, LatLow, LongLow, LatHigh, LongHigh, Width, Height);
    bmp.SaveToFile(imageFile);

    // Nine calibration points lie on a 3 by 3 grid at the frame corners, the edge midpoints and
    // the centre; i picks the latitude row from LatLow upward and j the longitude column. For a
    // 500 by 400 picture, X takes 30, 250 and 470 and Y takes 370, 200 and 30.
    TCalibData d;
    d.MapName = imageFile;
    d.Caption = "Map generated by Roamwise";
    d.NumCalPoints = 9;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            TCalPoint& p = d.CalPoints[static_cast<size_t>(3 * (i - 1) + j - 1)];
            p.Lat = LatLow + (LatHigh - LatLow) * (i - 1) / 2.0;
            p.Long = LongLow + (LongHigh - LongLow) * (j - 1) / 2.0;
            p.X = vcl::SatRound((j - 1) * (Width - 60) / 2.0 + 30);
            p.Y = vcl::SatRound(Height - 30 - (Height - 60) * (i - 1) / 2.0);
        }
    // The picture is loaded first, so the calibration receives its size through CommitMap before
    // the model and the points are set.
    SetMapImgName(imageFile);
    calib_.SetCalibModel(cmBiquadraticPn);
    calib_.SetCalibData(d);
    // Corners and resolution follow from the fit over the whole picture, so
    // that an atlas can use the file; it is written beside the picture and
    // read back as any calibration file is.
    calib_.CalcExtentsAndResolution();
    const std::string calFile = base + ".xml";
    SaveCalDataAsXML(calFile, "PYX_geomap_caldata");
    LoadCalDataFromXML(calFile, "PYX_geomap_caldata");
    Changed();
}

// ---------------------------------------------------------------------------
// The view.

void TGeoMap::SetViewNoPaint(double m, int32_t PanX, int32_t PanY)
{
    // Unlike SetMagnification, an invalid magnification is ignored while the pan is still taken,
    // and nothing is repainted.
    if (std::isfinite(m) && m > 0) m_ = std::clamp(m, MinMagnification, MaxMagnification);
    panX_ = PanX;
    panY_ = PanY;
}

void TGeoMap::SetMagnification(double m)
{
    // Non-finite or non-positive values are ignored, and the rest are clamped to the allowed
    // range. A repaint follows only when the value actually changes.
    if (!std::isfinite(m) || m <= 0) return;
    m = std::clamp(m, MinMagnification, MaxMagnification);
    if (m == m_) return;
    m_ = m;
    ViewChanged();
}

void TGeoMap::SetTopLeft(TPoint P)
{
    if (P.X == panX_ && P.Y == panY_) return;
    panX_ = P.X;
    panY_ = P.Y;
    ViewChanged();
}

void TGeoMap::ZoomFitPage()
{
    // Without a map nothing changes. Otherwise the smaller ratio makes the whole image fit: a 1000
    // by 500 map in a 400 by 400 client gives m = 0.4, and the view returns to the top-left
    // corner.
    if (mapW_ <= 0 || mapH_ <= 0) return;
    const double W = GetClientWidth(), H = GetClientHeight();
    SetMagnification(std::min(H / mapH_, W / mapW_));
    SetTopLeft({0, 0});
}

void TGeoMap::PanMapToFillWindow()
{
    const double W = GetClientWidth(), H = GetClientHeight();
    int32_t px = panX_, py = panY_;
    // The right and bottom limits are applied first and 0 last, so a map smaller than the window
    // ends at pan 0. For example, mapW_ 1000 with a 400-pixel client and m_ 2 allows panX_ up to
    // 800.
    if (px > mapW_ - W / m_) px = vcl::SatRound(mapW_ - W / m_);
    if (py > mapH_ - H / m_) py = vcl::SatRound(mapH_ - H / m_);
    if (px < 0) px = 0;
    if (py < 0) py = 0;
    SetTopLeft({px, py});
}

void TGeoMap::BringMapPixelToCenter(TPoint P)
{
    const double W = GetClientWidth(), H = GetClientHeight();
    // The pan puts P half a client size, measured in map pixels, from the top-left corner and is
    // then clamped. ViewChanged is called even when the clamp leaves the pan where it was set.
    panX_ = vcl::SatRound(static_cast<double>(P.X) - vcl::Round(W / m_ / 2));
    panY_ = vcl::SatRound(static_cast<double>(P.Y) - vcl::Round(H / m_ / 2));
    PanMapToFillWindow();
    ViewChanged();
}

void TGeoMap::BringLocationToCenter(double Lat, double Long)
{
    int32_t X = 0, Y = 0;
    // Nothing happens when the calibration gives no pixel for the location.
    if (!calib_.CalcPixelCoords(Lat, Long, X, Y)) return;
    const int32_t hw = vcl::SatRound(GetClientWidth() / m_ / 2), hh = vcl::SatRound(GetClientHeight() / m_ / 2);
    // The arithmetic is done in 64 bits so that the subtraction and the clamps cannot overflow.
    // The pan is limited to the map size minus one client size, then raised to at least 0, then
    // capped at the int32 range.
    int64_t px = int64_t(X) - hw, py = int64_t(Y) - hh;
    px = std::max<int64_t>(std::min<int64_t>(px, int64_t(mapW_) - 2 * int64_t(hw)), 0);
    py = std::max<int64_t>(std::min<int64_t>(py, int64_t(mapH_) - 2 * int64_t(hh)), 0);
    panX_ = static_cast<int32_t>(std::min<int64_t>(px, INT32_MAX));
    panY_ = static_cast<int32_t>(std::min<int64_t>(py, INT32_MAX));
    ViewChanged();
}

void TGeoMap::ZoomStateOnStack()
{
    // Nothing is recorded while the component is loading.
    if (GetComponentState().Loading) return;
    // The 16 entries form a ring: zoomIndex_ runs from 1 to 16, names the slot written next and
    // wraps from 16 back to 1.
    zoomStack_[static_cast<size_t>(zoomIndex_ - 1)] = {panX_, panY_, m_};
    zoomIndex_ = zoomIndex_ >= 16 ? 1 : zoomIndex_ + 1;
}

TZoomStackEntry TGeoMap::GetZoomStackEntry(int32_t n) const noexcept
{
    // n is 0 for the latest entry and goes down to -15 for older ones; outside that range an empty
    // entry is returned. For example, with zoomIndex_ 1, n = 0 gives slot 16, the last slot
    // written before the wrap.
    if (n < -15 || n > 0) return {};
    int32_t slot = zoomIndex_ + n - 1;
    if (slot < 1) slot += 16;
    return zoomStack_[static_cast<size_t>(slot - 1)];
}

void TGeoMap::ZoomHistory(int32_t n)
{
    if (n < -15 || n > 0) return;
    const TZoomStackEntry e = GetZoomStackEntry(n);
    // An empty entry means nothing was recorded there, so the view is left unchanged.
    if (e == TZoomStackEntry{}) return;
    SetViewNoPaint(e.Magnification, e.PanX, e.PanY);
    ViewChanged();
}

void TGeoMap::ClearZoomHistory()
{
    // After clearing, the current view becomes the first entry.
    zoomStack_.fill({});
    zoomIndex_ = 1;
    ZoomStateOnStack();
}

void TGeoMap::DoZoomPanEvent()
{
    if (OnZoomPan) OnZoomPan(this);
}

// ---------------------------------------------------------------------------
// Properties.

void TGeoMap::SetAntiAlias(bool v)
{
    if (v == antiAlias_) return;
    antiAlias_ = v;
    Changed();
}

void TGeoMap::SetCacheMagLimit(double v)
{
    if (!std::isfinite(v)) return;
    // The limit is kept between 0 and 2/3. The cache is dropped only while the magnification is
    // below 2/3.
    v = std::clamp(v, 0.0, 2.0 / 3.0);
    if (v == cacheMagLimit_) return;
    cacheMagLimit_ = v;
    if (m_ < 2.0 / 3.0) Changed();
}

void TGeoMap::SetColorBackGnd(TColor c)
{
    if (c == colorBackGnd_) return;
    colorBackGnd_ = c;
    Changed();
}

void TGeoMap::SetColorGraticule(TColor c)
{
    if (c == colorGraticule_) return;
    colorGraticule_ = c;
    Changed();
}

void TGeoMap::SetColorCalibPoints(TColor c)
{
    if (c == colorCalibPoints_) return;
    colorCalibPoints_ = c;
    Changed();
}

void TGeoMap::SetColorFrame(TColor c)
{
    if (c == colorFrame_) return;
    colorFrame_ = c;
    Changed();
}

void TGeoMap::SetConfinePanToMapImage(bool v)
{
    // Turning confinement on clamps the current pan at once; turning it off leaves the pan as it
    // is.
    confinePan_ = v;
    if (v) PanMapToFillWindow();
}

void TGeoMap::SetEmptyMsg(const std::string& s)
{
    if (s == emptyMsg_) return;
    emptyMsg_ = s;
    Changed();
}

void TGeoMap::SetFrameStyle(PYX_pyxbase::TFrameStyle s)
{
    if (s == frameStyle_) return;
    frameStyle_ = s;
    Changed();
}

void TGeoMap::SetGratLineDist(double v)
{
    if (!std::isfinite(v)) return;
    // The distance is kept between 0 and 60.
    v = std::clamp(v, 0.0, 60.0);
    if (v == gratLineDist_) return;
    gratLineDist_ = v;
    Changed();
}

void TGeoMap::SetShowGraticule(TShowGrat s)
{
    // Values beyond sgPointsAndLines are ignored.
    if (s == showGrat_ || s > sgPointsAndLines) return;
    showGrat_ = s;
    Changed();
}

void TGeoMap::SetRandSampleLimit(int32_t n)
{
    // Limits of 1000 or less are ignored.
    if (n <= 1000 || n == randSampleLimit_) return;
    randSampleLimit_ = n;
    Changed();
}

void TGeoMap::SetSuppressPaint(bool v)
{
    if (v == suppressPaint_) return;
    suppressPaint_ = v;
    // Turning suppression off repaints once to show the changes made meanwhile; turning it on does
    // not repaint.
    if (!v) Invalidate();
}

void TGeoMap::SetHighLM(int32_t n)
{
    // An index outside the range 0 to the landmark count selects 0.
    if (n < 0 || n > GetNumLandMarks()) n = 0;
    if (n == highLM_) return;
    highLM_ = n;
    Changed();
}

void TGeoMap::SetHighLightProperties(TColor Fg, TColor Bg, bool Transp)
{
    highFg_ = Fg;
    highBg_ = Bg;
    highTransp_ = Transp;
    Changed();
}

void TGeoMap::SetClassVisibility(uint8_t Class, bool Visible)
{
    classVisible_[Class] = Visible;
    Changed();
}

// ---------------------------------------------------------------------------
// Export.

void TGeoMap::CopyToClipboard()
{
    // The view is composed first and then copied into a 24-bit bitmap, quantised to 15-bit colour,
    // inside a 2-pixel margin. A black outline is drawn one pixel in from the edge; a client of 4
    // pixels or less in either direction gets the outline only.
    const int32_t W = GetClientWidth(), H = GetClientHeight();
    ConstructInternalMapImg();
    TBitmap bmp(W, H, vcl::pf24bit);
    TCanvas& C = bmp.Canvas();
    if (W > 4 && H > 4) CopyQuantised15(bmp.Surface(), view_.Surface(), {2, 2, W - 2, H - 2});
    C.Pen().SetColor(vcl::clBlack);
    C.Pen().SetStyle(vcl::psSolid);
    C.MoveTo(1, 1);
    C.LineTo(W - 2, 1);
    C.LineTo(W - 2, H - 2);
    C.LineTo(1, H - 2);
    C.LineTo(1, 1);
    vcl::Clipboard().SetBitmap(bmp);
}

void TGeoMap::CopyToBMP(TBitmap& Bitmap, TPoint Origin, double ScaleF, int32_t Left, int32_t Top, int32_t Right,
                        int32_t Bottom)
{
    if (!std::isfinite(ScaleF) || ScaleF <= 0) return;
    ScaleF = std::clamp(ScaleF, MinMagnification, MaxMagnification);
    if (Right < Left) std::swap(Left, Right);
    if (Bottom < Top) std::swap(Top, Bottom);
    // The sizes are the rectangle in map pixels times the scale, computed in 64 bits.
    const int64_t w64 = vcl::SatRound64((double(Right) - Left) * ScaleF);
    const int64_t h64 = vcl::SatRound64((double(Bottom) - Top) * ScaleF);
    // Only the part that lands on the bitmap is rendered.
    const int64_t u0 = std::max<int64_t>(0, -int64_t(Origin.X)), v0 = std::max<int64_t>(0, -int64_t(Origin.Y));
    const int64_t u1 = std::min<int64_t>(w64, int64_t(Bitmap.GetWidth()) - Origin.X);
    const int64_t v1 = std::min<int64_t>(h64, int64_t(Bitmap.GetHeight()) - Origin.Y);
    // Nothing is drawn when the scaled rectangle misses the bitmap.
    if (u1 <= u0 || v1 <= v0) return;
    TBitmap tmp(static_cast<int32_t>(u1 - u0), static_cast<int32_t>(v1 - v0), vcl::pf24bit);
    RenderInto(tmp, tmp.GetWidth(), tmp.GetHeight(), ScaleF, vcl::SatRound(Left + vcl::Round(u0 / ScaleF)),
               vcl::SatRound(Top + vcl::Round(v0 / ScaleF)), false);
    // The strip is placed where its first column falls on the bitmap.
    Origin = {static_cast<int32_t>(Origin.X + u0), static_cast<int32_t>(Origin.Y + v0)};
    TCanvas& C = Bitmap.Canvas();
    C.SetCopyMode(vcl::cmSrcCopy);
    C.Draw(Origin.X, Origin.Y, tmp);
}

void TGeoMap::CopyEntireMapToClipboard()
{
    // Makes a full-size 24-bit copy of the map image at scale 1, without the outline that
    // CopyToClipboard adds.
    if (mapW_ <= 0 || mapH_ <= 0) return;
    TBitmap bmp(mapW_, mapH_, vcl::pf24bit);
    CopyToBMP(bmp, {0, 0}, 1.0, 0, 0, mapW_, mapH_);
    vcl::Clipboard().SetBitmap(bmp);
}

void TGeoMap::PrintIt(double ScaleF)
{
    if (!std::isfinite(ScaleF) || ScaleF <= 0) return;
    vcl::TPrinter& P = vcl::Printer();
    // A document is begun and ended here only when none is already printing, so this output can
    // become part of a document the caller has opened.
    const bool own = !P.Printing();
    if (own) P.BeginDoc();
    // The view's image region, scaled to fit the page, times ScaleF.
    const int32_t W = GetClientWidth(), H = GetClientHeight();
    const int32_t left = panX_, top = panY_;
    const int32_t right = vcl::SatRound(W / m_ + panX_), bottom = vcl::SatRound(H / m_ + panY_);
    const double iw = double(right) - left, ih = double(bottom) - top;
    const double fit = std::min(P.PageWidth() / std::max(1.0, iw), P.PageHeight() / std::max(1.0, ih));
    // A ScaleF below 1 shrinks the page-fitted image, while values above 1 leave it at the page
    // fit.
    const double s = std::min(fit, fit * ScaleF);
    const int64_t w = vcl::SatRound64(iw * s), h = vcl::SatRound64(ih * s);
    // An image of zero size or over the bitmap limit is not printed, but a document opened here is
    // still ended.
    if (w > 0 && h > 0 && w * h <= TBitmap::kMaxPixels) {
        TBitmap tmp(static_cast<int32_t>(w), static_cast<int32_t>(h), vcl::pf24bit);
        RenderInto(tmp, tmp.GetWidth(), tmp.GetHeight(), s, left, top, false);
        P.DrawDIB(0, 0, tmp);
    }
    if (own) P.EndDoc();
}

} // namespace PYX_geomap
