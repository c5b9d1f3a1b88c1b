// Colour selector: an owner-drawn drop-down list of up to 47 colours, each row
// a colour bar and the colour's name. The entries start as the platform's
// named colours; four palettes refill them, the program may change single
// entries, and entries marked editable are changed by the user through the
// colour dialog, which opens when the list is dropped down with the mouse over
// the colour bar.
//
// Entries count from 1; row p of the list (from 0) is entry p + 1. Entries
// above NumColors keep their colours and names and come back when NumColors
// grows.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "vcl/StdCtrls.h"

namespace PYX_Colsel {

class TColSel : public vcl::TComboBox {
public:
    static constexpr int32_t kMaxColors = 47;

    explicit TColSel(vcl::TComponent* AOwner);

    // The colour of the selected entry. Writing selects the first listed
    // entry that shows the same colour (system colours compared by their
    // current value); when none does, the selected entry takes the colour and
    // the name of its plain value. Fires no change event.
    vcl::TColor GetSelColor() const noexcept;
    void SetSelColor(vcl::TColor c);
    // The name of the selected entry; empty when no row is selected.
    std::string GetSelColorID() const;
    // Selected entry (from 1).
    int32_t GetSelIndex() const noexcept { return selIndex_; }

    // Entries 1..NumColors; reads outside give black, "" or false, writes
    // outside are ignored. Writing a colour also names the entry after it.
    vcl::TColor GetArrayColor(int32_t i) const noexcept;
    void SetArrayColor(int32_t i, vcl::TColor c);
    std::string GetArrayColorName(int32_t i) const;
    void SetArrayColorName(int32_t i, const std::string& Name);
    bool GetArrayAllowEdit(int32_t i) const noexcept;
    void SetArrayAllowEdit(int32_t i, bool b);
    // All 47 editable flags on, respectively off.
    void SetAllColorEditFlags();
    void ResetAllColorEditFlags();

    // 1..47 entries listed; a change selects the first entry and reloads the
    // list.
    int32_t GetNumColors() const noexcept { return numColors_; }
    void SetNumColors(int32_t v);
    // Width of the colour bar in pixels; 0 hides it, negative values are
    // ignored.
    int32_t GetColorBarWidth() const noexcept { return barWidth_; }
    void SetColorBarWidth(int32_t v);
    void SetEnabled(bool v) override;
    // Whether the mouse was last over the colour bar.
    bool GetMouseOnBar() const noexcept { return mouseOnBar_; }

    // The palettes: the first 16, 20 or all 47 named colours, or the 27
    // system colour references and special values. Each selects the first
    // entry and leaves the editable flags alone.
    void LoadBasicVGAPalette();
    void LoadExtendedPalette();
    void LoadStandardPalette();
    void LoadWindowsSystemPalette();

    // Refills the list with the names of entries 1..NumColors and selects
    // row SelIndex - 1.
    void LoadColorsIntoComboList();

protected:
    void DrawItem(int Index, const vcl::TRect& Rect, vcl::TOwnerDrawState State) override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
    void Click() override;
    void Change() override;
    void DropDown() override;
    void Loaded() override;
    void FontChanged() override;

private:
    void Changed();
    void LoadPalette(int32_t First, int32_t Count);
    void SyncRow(int32_t i);
    std::array<vcl::TColor, kMaxColors> colors_{};
    std::array<std::string, kMaxColors> names_;
    std::array<bool, kMaxColors> allowEdit_{};
    int32_t numColors_ = 20;
    int32_t selIndex_ = 1;
    int32_t barWidth_ = 30;
    bool mouseOnBar_ = false;
};

} // namespace PYX_Colsel
