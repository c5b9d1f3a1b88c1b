// Mark selector: a palette of the 52 data marks (0..51, as DrawMarkOnCanvas
// draws them) laid out in a grid of NrOfColumns x NrOfRows cells. Hidden
// marks take no cell; the mark nearest the mouse is highlighted straight on
// the control, and a click or double click selects the nearest mark and
// reports it.
//
// Only the marks in the grid's cells can be picked: a mark that lies beyond
// the last cell (and so outside the control) is never the nearest one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "corekit/PYX_pyxbase.h"
#include "vcl/Controls.h"

namespace PYX_marksel {

using PYX_pyxbase::TFrameStyle;

using TMarkClickEvent = std::function<void(vcl::TObject* Sender, int32_t X, int32_t Y, int32_t Mark)>;

class TMarkSel : public vcl::TGraphicControl {
public:
    static constexpr int32_t kMarkCount = PYX_pyxbase::NumDrawnMarks; // 52

    explicit TMarkSel(vcl::TComponent* AOwner);

    // 1..51 each; other values are ignored.
    int32_t GetNrOfColumns() const noexcept { return cols_; }
    void SetNrOfColumns(int32_t v);
    int32_t GetNrOfRows() const noexcept { return rows_; }
    void SetNrOfRows(int32_t v);
    // -1 (none) .. 51; other values are ignored.
    int32_t GetSelected() const noexcept { return selected_; }
    void SetSelected(int32_t v);
    bool GetShowZeroAsCross() const noexcept { return zeroAsCross_; }
    void SetShowZeroAsCross(bool v);
    void SetEnabled(bool v) override;
    vcl::TColor GetColorBackGnd() const noexcept { return colBack_; }
    void SetColorBackGnd(vcl::TColor v);
    vcl::TColor GetColorMarks() const noexcept { return colMarks_; }
    void SetColorMarks(vcl::TColor v);
    vcl::TColor GetColorSelFG() const noexcept { return colSelFG_; }
    void SetColorSelFG(vcl::TColor v);
    vcl::TColor GetColorSelBG() const noexcept { return colSelBG_; }
    void SetColorSelBG(vcl::TColor v);
    vcl::TColor GetColorHiLiteBG() const noexcept { return colHiBG_; }
    void SetColorHiLiteBG(vcl::TColor v);
    vcl::TColor GetColorHiLiteSymbol() const noexcept { return colHiSym_; }
    void SetColorHiLiteSymbol(vcl::TColor v);
    TFrameStyle GetFrameStyle() const noexcept { return frame_; }
    void SetFrameStyle(TFrameStyle v);

    // Visibility of mark n. Reading clamps n below 0 to 0 and gives mark 0's
    // flag above 51; writing takes n in 1..51 only (mark 0 is always shown).
    bool GetVis(int32_t n) const noexcept;
    void SetVis(int32_t n, bool v);
    void ShowAllMarks();
    void HideAllMarks();

    // Draws the whole palette on the bitmap (of any size).
    void DrawMarks(vcl::TBitmap& Bitmap);
    // Draws the highlight of mark n on the control, making it the highlighted
    // mark; ResetLastHiLite draws the highlighted mark's cell as painted.
    void HiLite(int32_t n);
    void ResetLastHiLite();

    // The mark nearest to (X, Y) among the marks shown by the last paint
    // (ties go to the lower number; 0 when none is shown).
    int32_t NearestMark(int32_t X, int32_t Y) const noexcept;
    // The centre of mark n's cell as the last paint placed it; false when the
    // mark has no cell in the grid (hidden, beyond the grid, not painted yet).
    bool MarkCentre(int32_t n, vcl::TPoint& Centre) const noexcept;
    int32_t GetHiLited() const noexcept { return hiLited_; }
    int32_t GetCellWidth() const noexcept { return cw_; }
    int32_t GetCellHeight() const noexcept { return ch_; }

    TMarkClickEvent OnMarkClick;
    TMarkClickEvent OnMarkDblClick;
    vcl::TNotifyEvent OnPaint;

protected:
    void Paint() override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;

private:
    void Changed();
    // Pick at (X, Y): Selected, the event, a repaint and the highlight.
    void Pick(int32_t X, int32_t Y, const TMarkClickEvent& Event);
    // Draws mark n (or the cross of mark 0) centred on (x, y) + 2 in the pen
    // colour.
    void DrawOne(vcl::TCanvas& C, int32_t n, int32_t x, int32_t y) const;

    int32_t cols_ = 8, rows_ = 6;
    int32_t selected_ = -1;
    bool zeroAsCross_ = true;
    vcl::TColor colBack_ = vcl::clBtnFace, colMarks_ = vcl::clBlack, colSelFG_ = 0x800000, colSelBG_ = 0xFFFFFF,
                colHiBG_ = 0x0000FF, colHiSym_ = 0xFFFFFF;
    TFrameStyle frame_ = PYX_pyxbase::fsEngraved;
    std::array<bool, kMarkCount> vis_{};
    // Geometry of the last paint: cell size and halves, and the centre of
    // each mark that has a cell in the grid.
    int32_t cw_ = 0, ch_ = 0, hw_ = 0, hh_ = 0;
    std::array<vcl::TPoint, kMarkCount> centre_{};
    std::array<bool, kMarkCount> inGrid_{};
    int32_t hiLited_ = 0;
};

} // namespace PYX_marksel
