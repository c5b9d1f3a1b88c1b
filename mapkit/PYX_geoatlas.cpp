// The atlas control.
#include "mapkit/PYX_geoatlas.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "vcl/Forms.h"
#include "vcl/Graphics.h"

namespace PYX_geoatlas {

using PYX_geomap::TGeoMap;
using vcl::TBitmap;
using vcl::TPoint;

namespace {

// Only the ASCII letters A to Z are lowered; every other byte is kept, so "Maps/A.XML" becomes
// "maps/a.xml". RegisterMap uses this to treat file names that differ only in letter case as the
// same map.
std::string LowerAscii(const std::string& s)
{
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

// The file-name part of a name written with either separator.
std::string FileNamePart(const std::string& Name)
{
    // Both separators are searched, so "dir/sub\img.jpg" gives "img.jpg". A name without any
    // separator is returned whole.
    const size_t at = Name.find_last_of("/\\");
    return at == std::string::npos ? Name : Name.substr(at + 1);
}

std::string DirectoryPart(const std::string& Name)
{
    // Only '/' counts here, and the trailing slash is kept so a file name can be appended
    // directly: "maps/alps.xml" gives "maps/". A name without '/' gives an empty directory.
    const size_t at = Name.find_last_of('/');
    return at == std::string::npos ? std::string() : Name.substr(0, at + 1);
}

// The two glyphs of a button (up and disabled), 20 x 20 each, on a
// transparent background taken from the bottom-left pixel.
TBitmap Glyphs(bool Zoom)
{
    constexpr vcl::TColor back = 0x808000; // transparent
    TBitmap b(40, 20);
    vcl::TCanvas& c = b.Canvas();
    c.Brush().SetColor(back);
    // The whole 40 x 20 bitmap is filled with the background first. Neither drawing reaches the
    // bottom-left pixel, so that pixel keeps the background colour.
    c.FillRect({0, 0, 40, 20});
    // Cell 0 (x 0..19) is drawn in black as the up glyph, and cell 1 (x 20..39) in grey as the
    // disabled glyph. SetNumGlyphs(2) splits the bitmap into these halves.
    for (int g = 0; g < 2; ++g) {
        const int x0 = 20 * g;
        const vcl::TColor ink = g == 0 ? vcl::clBlack : 0x808080;
        c.Pen().SetColor(ink);
        c.Brush().SetColor(ink);
        if (Zoom) {
            // A magnifier with a plus.
            c.Brush().SetColor(vcl::clWhite);
            c.Ellipse(x0 + 3, 2, x0 + 14, 13);
            c.MoveTo(x0 + 6, 7);
            c.LineTo(x0 + 11, 7);
            c.MoveTo(x0 + 8, 5);
            c.LineTo(x0 + 8, 10);
            // The handle is drawn twice, one pixel apart, to make it two pixels wide.
            for (int k = 0; k < 2; ++k) {
                c.MoveTo(x0 + 12 + k, 12);
                c.LineTo(x0 + 17 + k, 17);
            }
        } else {
            // An arrow pointing up-left.
            const TPoint arrow[] = {{x0 + 5, 2},  {x0 + 5, 15}, {x0 + 8, 12}, {x0 + 11, 18},
                                    {x0 + 13, 17}, {x0 + 10, 11}, {x0 + 14, 11}};
            c.Polygon(arrow, std::size(arrow));
        }
    }
    return b;
}

} // namespace

TGeoAtlas::TGeoAtlas(vcl::TComponent* AOwner) : vcl::TCustomControl(AOwner)
{
    SetBounds(100, 50, 500, 400);
    // Cursors are registered with the shared screen only once, so a second atlas reuses them.
    if (!vcl::Screen->HasCursor(crGeoZoom)) vcl::Screen->RegisterCursor(crGeoZoom, "CURGEOZOOM");
    if (!vcl::Screen->HasCursor(crGeoHand)) vcl::Screen->RegisterCursor(crGeoHand, "CURGEOHAND");

    panel_ = new vcl::TPanel(this);
    panel_->SetParent(this);
    panel_->SetAlign(vcl::alTop);
    panel_->SetHeight(33);

    pointer_ = new vcl::TSpeedButton(this);
    pointer_->SetParent(panel_);
    pointer_->SetBounds(3, 3, 26, 26);
    pointer_->SetFlat(true);
    // Both buttons share group 999, so they act as a radio pair: pressing one releases the other.
    // The pointer starts pressed.
    pointer_->SetGroupIndex(999);
    pointer_->SetGlyph(Glyphs(false));
    pointer_->SetNumGlyphs(2);
    pointer_->SetDown(true);
    pointer_->OnClick = [this](vcl::TObject*) { FSBPointClick(); };

    zoom_ = new vcl::TSpeedButton(this);
    zoom_->SetParent(panel_);
    zoom_->SetBounds(3 + 26 + 3, 3, 26, 26);
    zoom_->SetFlat(true);
    zoom_->SetGroupIndex(999);
    zoom_->SetGlyph(Glyphs(true));
    zoom_->SetNumGlyphs(2);
    zoom_->OnClick = [this](vcl::TObject*) { FSBZoomClick(); };

    list_ = new vcl::TComboBox(this);
    list_->SetParent(panel_);
    list_->SetStyle(vcl::csDropDownList);
    // The list starts to the right of the two 26-pixel buttons and their gaps: 3 + 26 + 3 + 26 +
    // 10 = 68.
    list_->SetBounds(3 + 26 + 3 + 26 + 10, 5, 300, list_->GetHeight());
    list_->OnChange = [this](vcl::TObject*) { CBoxMapsChange(); };

    map_ = new TGeoMap(this);
    map_->SetParent(this);
    map_->SetAlign(vcl::alClient);
    map_->SetEmptyMsg("TGeoAtlas: Empty");
    // A mouse-down goes through FGeoMapMouseDown, which may also zoom. The other mouse and click
    // events are only re-fired with the atlas as sender.
    map_->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton B, vcl::TShiftState S, int X, int Y) {
        FGeoMapMouseDown(B, S, X, Y);
    };
    map_->OnMouseUp = [this](vcl::TObject*, vcl::TMouseButton B, vcl::TShiftState S, int X, int Y) {
        if (OnMouseUp) OnMouseUp(this, B, S, X, Y);
    };
    map_->OnMouseMove = [this](vcl::TObject*, vcl::TShiftState S, int X, int Y) {
        if (OnMouseMove) OnMouseMove(this, S, X, Y);
    };
    map_->OnClick = [this](vcl::TObject*) {
        if (OnClick) OnClick(this);
    };
    map_->OnDblClick = [this](vcl::TObject*) {
        if (OnDblClick) OnDblClick(this);
    };
    map_->OnDataRendered = [this](vcl::TObject*, vcl::TCanvas& C) { FGeoMapDataRendered(C); };
    map_->OnMapImageRequest = [this](vcl::TObject*, std::string& Name) { FGeoMapImgRequest(Name); };
}

void TGeoAtlas::SetMapOutlineColor(vcl::TColor c)
{
    outlineColor_ = c;
    // The repaint lets FGeoMapDataRendered draw the outlines again with the new setting.
    map_->Invalidate();
}

void TGeoAtlas::SetMapOutlineVisible(bool v)
{
    outlineVisible_ = v;
    map_->Invalidate();
}

// ---------------------------------------------------------------------------
// Registration.

void TGeoAtlas::FillList()
{
    // The index is read before Clear and restored afterwards only if it is still below the map
    // count; otherwise it becomes -1.
    const int keep = list_->GetItemIndex();
    list_->Items().Clear();
    for (const TMapDefinition& d : maps_) list_->Items().Add(d.Caption.empty() ? d.CalFile : d.Caption);
    list_->SetItemIndex(keep < GetNumMaps() ? keep : -1);
}

bool TGeoAtlas::RegisterMap(const std::string& FileName)
{
    PYX_geomap::TCalibData d;
    PYX_geomap::TCalibModel m = PYX_geomap::cmBiquadraticPn;
    try {
        // An empty identifier takes the first calibration element. Only the corners, caption and
        // resolution are kept; no picture is loaded.
        if (!PYX_geomap::ParseCalibData(FileName, "", d, m)) return false;
    } catch (const PYX_geomap::EPYXGeoMapError&) {
        return false;
    }
    TMapDefinition def{FileName, d.Caption, d.Resolution, d.Corners};
    const std::string key = LowerAscii(FileName);
    for (TMapDefinition& old : maps_)
        if (LowerAscii(old.CalFile) == key) {
            old = def;
            FillList();
            return true;
        }
    // The limit is checked only after the search, so a map already registered can be replaced even
    // when 200 maps are registered. A replacement keeps its number.
    if (GetNumMaps() >= MaxMaps) return false;
    maps_.push_back(def);
    FillList();
    return true;
}

void TGeoAtlas::UnregisterMap(int32_t i)
{
    if (i < 1 || i > GetNumMaps()) return;
    // The shown map is read before the erase, because the list index still follows the old
    // numbering.
    const int32_t shown = ShownMap();
    maps_.erase(maps_.begin() + (i - 1));
    // Later numbers shift down by one: with current 5, removing map 3 makes it 4. Removing the
    // current map sets it to 0.
    if (i < current_) --current_;
    else if (i == current_) current_ = 0;
    if (shown == i) {
        list_->SetItemIndex(-1);
        FillList();
        if (maps_.empty()) {
            map_->Clear();
            return;
        }
        // Removing map 3 of 3 shows map 2; removing map 2 of 3 shows the map that moved into place
        // 2.
        SelectMap(std::min(i, GetNumMaps()));
        return;
    }
    // This converts to the new 0-based index before FillList reads it back. Shown 5 with map 3
    // removed gives index 3 (map 4); shown 2 gives index 1.
    list_->SetItemIndex(shown > i ? shown - 2 : shown - 1);
    FillList();
    map_->Invalidate();
}

TMapDefinition TGeoAtlas::GetMapDef(int32_t i) const
{
    if (i < 1 || i > GetNumMaps()) return {};
    return maps_[static_cast<size_t>(i - 1)];
}

bool TGeoAtlas::Load(int32_t i)
{
    // The caller ensures i is in 1..count. current_ changes even when the load fails or throws.
    current_ = i;
    try {
        return map_->LoadCalDataFromXML(maps_[static_cast<size_t>(i - 1)].CalFile, "");
    } catch (const vcl::Exception&) {
        return false;
    }
}

bool TGeoAtlas::SelectMap(int32_t i)
{
    if (i < 1 || i > GetNumMaps()) return false;
    const bool ok = Load(i);
    if (ok) list_->SetItemIndex(i - 1);
    return ok;
}

// ---------------------------------------------------------------------------
// Zooming between maps.

bool TGeoAtlas::ZoomIn(double Lat, double Long, double Resolution)
{
    if (!(Resolution > 0) || !std::isfinite(Resolution)) return false;
    int32_t best = 0;
    for (int32_t k = 1; k <= GetNumMaps(); ++k) {
        const TMapDefinition& d = maps_[static_cast<size_t>(k - 1)];
        if (!PYX_geomap::PositionInMap(Lat, Long, d.Corners)) continue;
        // The candidate must be finer by more than the percentage. With Resolution 100 and 10
        // percent, only maps below 90 metres per pixel qualify.
        if (!((Resolution - d.Resolution) / Resolution > minResDiff_ / 100)) continue;
        // Among the candidates, the coarsest one wins; on equal resolutions the first registered
        // stays.
        if (best == 0 || d.Resolution > maps_[static_cast<size_t>(best - 1)].Resolution) best = k;
    }
    if (best == 0) return false;
    SelectMap(best);
    map_->BringLocationToCenter(Lat, Long);
    return true;
}

bool TGeoAtlas::ZoomOut(double Lat, double Long, double Resolution)
{
    int32_t best = 0;
    for (int32_t k = 1; k <= GetNumMaps(); ++k) {
        const TMapDefinition& d = maps_[static_cast<size_t>(k - 1)];
        if (!PYX_geomap::PositionInMap(Lat, Long, d.Corners)) continue;
        // There is no percentage margin: any strictly coarser map containing the position
        // qualifies. A NaN Resolution matches no map.
        if (!(d.Resolution > Resolution)) continue;
        if (best == 0 || d.Resolution < maps_[static_cast<size_t>(best - 1)].Resolution) best = k;
    }
    if (best == 0) return false;
    SelectMap(best);
    map_->BringLocationToCenter(Lat, Long);
    return true;
}

// ---------------------------------------------------------------------------
// Handlers.

void TGeoAtlas::ButtonClicked()
{
    // In zoom mode panning is switched off, so a click does not drag the map. In pointer mode
    // panning is allowed and the cursor is a hand.
    const bool zooming = zoom_->GetDown();
    const vcl::TCursor c = zooming ? crGeoZoom : vcl::crHandPoint;
    SetCursor(c);
    map_->SetCursor(c);
    map_->SetAllowPan(!zooming);
    if (OnClick) OnClick(this);
}

void TGeoAtlas::FSBZoomClick()
{
    ButtonClicked();
    if (OnZoomButClick) OnZoomButClick(this);
}

void TGeoAtlas::FSBPointClick()
{
    ButtonClicked();
    if (OnPointerButClick) OnPointerButClick(this);
}

void TGeoAtlas::CBoxMapsChange()
{
    const int ix = list_->GetItemIndex();
    // The index is -1 when nothing is chosen. The list already shows the choice, so Load is used
    // instead of SelectMap.
    if (ix < 0 || ix >= GetNumMaps()) return; // nothing chosen
    Load(ix + 1);
    if (OnCBoxMapsChange) OnCBoxMapsChange(this);
}

void TGeoAtlas::FGeoMapMouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y)
{
    // OnMouseDown is fired in both modes, before any zooming.
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
    if (!zoom_->GetDown()) return;
    // The map's stored last click is converted, not X and Y.
    const TPoint p = map_->GetLastMClick();
    bool validLat = false, validLong = false;
    const double lat = map_->CalcLatitude(p.X, p.Y, validLat);
    const double lng = map_->CalcLongitude(p.X, p.Y, validLong);
    if (!validLat || !validLong) return; // a click off the calibration does not zoom
    // Without a current map, the empty definition gives resolution 0. ZoomIn then refuses, and
    // ZoomOut takes the finest containing map with a positive resolution.
    const double res = GetMapDef(current_).Resolution;
    // The right button zooms out; every other button zooms in.
    if (Button == vcl::mbRight) ZoomOut(lat, lng, res);
    else ZoomIn(lat, lng, res);
}

void TGeoAtlas::FGeoMapImgRequest(std::string& FileName)
{
    if (current_ < 1 || current_ > GetNumMaps()) return;
    // For example, calibration file "maps/alps.xml" and requested "C:\img\alps.jpg" give
    // "maps/alps.jpg".
    FileName = DirectoryPart(maps_[static_cast<size_t>(current_ - 1)].CalFile) + FileNamePart(FileName);
}

void TGeoAtlas::FGeoMapDataRendered(vcl::TCanvas& C)
{
    if (!outlineVisible_) return;
    C.Pen().SetColor(outlineColor_);
    C.Pen().SetStyle(vcl::psSolid);
    const int32_t shown = ShownMap();
    // Visiting TopRight again at the end closes the quadrilateral.
    static constexpr PYX_geomap::TCorners order[] = {PYX_geomap::gcoTopRight, PYX_geomap::gcoTopLeft,
                                                     PYX_geomap::gcoBottomLeft, PYX_geomap::gcoBottomRight,
                                                     PYX_geomap::gcoTopRight};
    for (int32_t k = 1; k <= GetNumMaps(); ++k) {
        // The skipped map is found from the list index, not from current_.
        if (k == shown) continue;
        const TMapDefinition& d = maps_[static_cast<size_t>(k - 1)];
        bool started = false;
        for (PYX_geomap::TCorners c : order) {
            int32_t x = 0, y = 0;
            if (!map_->CalcPixelCoords(d.Corners[c].Lat, d.Corners[c].Long, x, y)) {
                // A corner without a pixel breaks the path. If TopLeft fails, both of its edges
                // are left out and BottomLeft starts a new path.
                started = false; // the next converted corner starts anew
                continue;
            }
            // CalcPixelCoords gives image pixels; the canvas needs control pixels under the
            // current zoom and pan.
            const TPoint q = map_->MapImageToControl({x, y});
            if (started) C.LineTo(q.X, q.Y);
            else C.MoveTo(q.X, q.Y);
            started = true;
        }
    }
}

} // namespace PYX_geoatlas
