// The atlas control: a browser for a set of calibrated maps of different
// scales. The application registers calibration files; the user picks a map
// from the list on the command panel, or zooms in and out with the mouse,
// and the atlas switches to the registered map that contains the clicked
// position at the next finer or coarser resolution. The outlines of the
// other registered maps are drawn over the current one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mapkit/PYX_geomap.h"
#include "vcl/Buttons.h"
#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

namespace PYX_geoatlas {

using PYX_geomap::TCoords;

// One registered map.
struct TMapDefinition {
    std::string CalFile; // the calibration file, spelled as registered
    std::string Caption;
    double Resolution = 0; // metres per pixel
    std::array<TCoords, 4> Corners{}; // in TCorners order
    friend bool operator==(const TMapDefinition&, const TMapDefinition&) = default;
};

class TGeoAtlas : public vcl::TCustomControl {
public:
    static constexpr int32_t MaxMaps = 200;
    // The cursors the atlas registers with the screen.
    static constexpr vcl::TCursor crGeoZoom = 1000;
    static constexpr vcl::TCursor crGeoHand = 1001;

    explicit TGeoAtlas(vcl::TComponent* AOwner);

    // Reads the calibration element (empty identifier) of FileName and adds
    // the map, or replaces the definition of a map registered under the same
    // name in any letter case. False, and nothing changed, when the file
    // cannot be read, holds no calibration or 200 maps are registered.
    bool RegisterMap(const std::string& FileName);
    // Removes map i (1..count). When it was the map shown, the map that
    // moves into its place (or the new last one) is shown; without maps the
    // control is emptied.
    void UnregisterMap(int32_t i);
    // Shows map i (1..count): the control loads its calibration and picture;
    // the list shows the map when the load reports a usable calibration. The
    // result is that of the load.
    bool SelectMap(int32_t i);
    // A copy of definition i for 1..count, otherwise an empty definition.
    TMapDefinition GetMapDef(int32_t i) const;
    int32_t GetNumMaps() const noexcept { return static_cast<int32_t>(maps_.size()); }
    // The map selected last (0 when none).
    int32_t GetCurrentMap() const noexcept { return current_; }

    // Switches to the coarsest registered map containing the position that
    // is finer than Resolution by more than MinResDiff percent (ZoomIn), or
    // to the finest one coarser than Resolution (ZoomOut), and centres the
    // position. False when there is none (and for ZoomIn when Resolution is
    // not positive).
    bool ZoomIn(double Lat, double Long, double Resolution);
    bool ZoomOut(double Lat, double Long, double Resolution);

    // Parts.
    PYX_geomap::TGeoMap& GeoMap() noexcept { return *map_; }
    vcl::TPanel& CmdPanel() noexcept { return *panel_; }
    vcl::TSpeedButton& PointerButton() noexcept { return *pointer_; }
    vcl::TSpeedButton& ZoomButton() noexcept { return *zoom_; }
    vcl::TComboBox& MapList() noexcept { return *list_; }

    // Properties.
    bool GetCmdPanelVisible() const noexcept { return panel_->GetVisible(); }
    void SetCmdPanelVisible(bool v) { panel_->SetVisible(v); }
    vcl::TColor GetMapOutlineColor() const noexcept { return outlineColor_; }
    void SetMapOutlineColor(vcl::TColor c);
    bool GetMapOutlineVisible() const noexcept { return outlineVisible_; }
    void SetMapOutlineVisible(bool v);
    // Percent.
    double GetMinResDiff() const noexcept { return minResDiff_; }
    void SetMinResDiff(double v) noexcept { minResDiff_ = v; }

    // Events (the mouse and click events of the inherited OnMouseDown, ...
    // are fired for those of the embedded map control).
    vcl::TNotifyEvent OnZoomButClick;
    vcl::TNotifyEvent OnPointerButClick;
    vcl::TNotifyEvent OnCBoxMapsChange;

private:
    void FSBZoomClick();
    void FSBPointClick();
    void ButtonClicked();
    void CBoxMapsChange();
    void FGeoMapMouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
    void FGeoMapDataRendered(vcl::TCanvas& Canvas);
    void FGeoMapImgRequest(std::string& FileName);
    void FillList();
    // The list index as a map number (0 when none is shown).
    int32_t ShownMap() const noexcept { return list_->GetItemIndex() + 1; }
    bool Load(int32_t i);

    vcl::TPanel* panel_;
    vcl::TSpeedButton* pointer_;
    vcl::TSpeedButton* zoom_;
    vcl::TComboBox* list_;
    PYX_geomap::TGeoMap* map_;
    std::vector<TMapDefinition> maps_;
    int32_t current_ = 0;
    vcl::TColor outlineColor_ = 0xFF0000;
    bool outlineVisible_ = true;
    double minResDiff_ = 10.0;
};

} // namespace PYX_geoatlas
