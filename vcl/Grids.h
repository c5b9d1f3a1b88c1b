// Grids: the draw grid (cells painted by their owner) and the string grid.
//
// A grid shows ColCount x RowCount cells; the first FixedCols columns and
// FixedRows rows stay in place while the others scroll. Every column has a
// width and every row a height; the cell pitch is the size plus
// GridLineWidth whether or not lines are drawn, the lines being painted into
// that gap when the matching option is set.
//
// Painting, hit testing and scrolling walk only the rows and columns on the
// screen (from TopRow and LeftCol onward), so their cost does not depend on
// the number of rows.
//
// The grid has a current cell (Col, Row) and a selection rectangle; it can
// also hold no selection at all (Col and Row are then -1): setting a position
// outside the scrollable cells selects nothing.
//
// In-place editing (goEditing, not under goRowSelect): Enter or F2 or a
// character shows an edit field over the current cell, filled with
// GetEditText; Enter commits it through SetEditText, Esc restores the text.
// A column whose GetEditStyle is esPickList gets a combo box instead, whose
// items come from GetPickList; its list opens through the combo box's
// drop-down path (a test handler headless).
#pragma once

#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vcl {

enum TGridOption : uint8_t {
    goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
    goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect, goAlwaysShowEditor,
    goThumbTracking
};

// A set of grid options.
class TGridOptions {
public:
    constexpr TGridOptions() = default;
    constexpr TGridOptions(std::initializer_list<TGridOption> flags)
    {
        for (TGridOption f : flags) bits_ |= 1u << f;
    }
    constexpr bool Contains(TGridOption f) const { return (bits_ >> f) & 1u; }
    constexpr void Include(TGridOption f) { bits_ |= 1u << f; }
    constexpr void Exclude(TGridOption f) { bits_ &= ~(1u << f); }
    friend constexpr bool operator==(TGridOptions, TGridOptions) = default;

private:
    uint32_t bits_ = 0;
};

enum TGridDrawStateFlag : uint8_t { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TFlagSet<TGridDrawStateFlag>;

// A block of cells, corners included.
struct TGridRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

enum TEditStyle : uint8_t { esSimple, esEllipsis, esPickList };

class TCustomGrid;

// The edit field a grid shows over a cell.
class TInplaceEdit : public TCustomEdit {
public:
    explicit TInplaceEdit(TCustomGrid* Grid);

protected:
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void DoExit() override;

private:
    TCustomGrid* grid_;
};

// The combo box a grid shows over a cell of a pick-list column.
class TInplacePickList : public TComboBox {
public:
    explicit TInplacePickList(TCustomGrid* Grid);

protected:
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void DoExit() override;

private:
    TCustomGrid* grid_;
};

using TDrawCellEvent =
    std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect)>;
using TGetEditEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, std::string& Value)>;
using TSetEditEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, const std::string& Value)>;
using TMovedEvent = std::function<void(TObject* Sender, int32_t FromIndex, int32_t ToIndex)>;

class TCustomGrid : public TCustomControl {
public:
    explicit TCustomGrid(TComponent* AOwner);
    ~TCustomGrid() override;

    // Dimensions. Counts below 1 become 1; the fixed counts stay below the
    // totals. New rows and columns get the default size.
    int32_t GetColCount() const noexcept { return colCount_; }
    void SetColCount(int32_t v);
    int32_t GetRowCount() const noexcept { return rowCount_; }
    void SetRowCount(int32_t v);
    int32_t GetFixedCols() const noexcept { return fixedCols_; }
    void SetFixedCols(int32_t v);
    int32_t GetFixedRows() const noexcept { return fixedRows_; }
    void SetFixedRows(int32_t v);
    // Setting a default size resets every column (row) to it.
    int32_t GetDefaultColWidth() const noexcept { return defColWidth_; }
    void SetDefaultColWidth(int32_t v);
    int32_t GetDefaultRowHeight() const noexcept { return defRowHeight_; }
    void SetDefaultRowHeight(int32_t v);
    // Width 0 hides a column (height 0 a row). Outside the grid: 0, ignored.
    int32_t GetColWidths(int32_t c) const noexcept;
    void SetColWidths(int32_t c, int32_t w);
    int32_t GetRowHeights(int32_t r) const noexcept;
    void SetRowHeights(int32_t r, int32_t h);
    int32_t GetGridLineWidth() const noexcept { return lineWidth_; }
    void SetGridLineWidth(int32_t v);
    TGridOptions GetOptions() const noexcept { return options_; }
    void SetOptions(TGridOptions v);
    bool GetDefaultDrawing() const noexcept { return defaultDrawing_; }
    void SetDefaultDrawing(bool v);
    TColor GetFixedColor() const noexcept { return fixedColor_; }
    void SetFixedColor(TColor c);
    TColor GetGridLineColor() const noexcept { return lineColor_; }
    void SetGridLineColor(TColor c);
    TScrollStyle GetScrollBars() const noexcept { return scrollBars_; }
    void SetScrollBars(TScrollStyle v);
    bool GetCtl3D() const noexcept { return ctl3D_; }
    void SetCtl3D(bool v);

    // Scrolling: the first scrollable column and row shown, kept between the
    // fixed counts and the largest useful value.
    int32_t GetLeftCol() const noexcept { return leftCol_; }
    void SetLeftCol(int32_t v);
    int32_t GetTopRow() const noexcept { return topRow_; }
    void SetTopRow(int32_t v);
    int32_t MaxTopRow();
    int32_t MaxLeftCol();
    // Scrollable columns (rows) that fit wholly in the view (at least 1).
    int32_t GetVisibleColCount();
    int32_t GetVisibleRowCount();
    // The area for cells: the client area without the scroll bars.
    int32_t GridWidth() const;
    int32_t GridHeight() const;

    // The current cell and the selection. Outside the scrollable cells: no
    // selection (Col = Row = -1).
    int32_t GetCol() const noexcept { return col_; }
    void SetCol(int32_t c);
    int32_t GetRow() const noexcept { return row_; }
    void SetRow(int32_t r);
    // Moves the current cell; false when SelectCell refused or the cell is
    // outside the scrollable cells (then there is no selection).
    bool MoveCurrent(int32_t c, int32_t r, bool Extend = false);
    TGridRect GetSelection() const noexcept { return sel_; }
    void SetSelection(const TGridRect& r);
    bool HasSelection() const noexcept { return col_ >= 0; }
    void ClearSelection();

    // Geometry in client coordinates. CellRect excludes the line gap and is
    // empty for a cell that is not on the screen.
    TRect CellRect(int32_t c, int32_t r);
    // The cell under a point, -1 (each) outside the cells.
    void MouseToCell(int32_t X, int32_t Y, int32_t& ACol, int32_t& ARow);
    TGridRect MouseCoord(int32_t X, int32_t Y);
    // Makes the cell visible by scrolling.
    void ScrollToCell(int32_t c, int32_t r);

    void InvalidateCell(int32_t c, int32_t r);
    void InvalidateRow(int32_t r);
    void InvalidateCol(int32_t c);
    void InvalidateGrid() { Invalidate(); }

    // Editing.
    bool GetEditorMode() const noexcept { return editor_ != nullptr && editorShown_; }
    void SetEditorMode(bool v);
    void ShowEditor();
    void HideEditor();
    // Ends editing: Commit writes the text through SetEditText.
    void EndEdit(bool Commit);
    TWinControl* InplaceEditor() const noexcept { return editor_; }
    int32_t GetDropDownRows() const noexcept { return dropDownRows_; }
    void SetDropDownRows(int32_t v);

    // Column sizing with the mouse in progress.
    bool Sizing() const noexcept { return sizingCol_ >= 0; }

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnTopLeftChanged;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;
    TMovedEvent OnRowMoved;
    TMovedEvent OnColumnMoved;

    // Number of cells drawn by the last paint (for tests and benchmarks).
    int32_t LastPaintCellCount() const noexcept { return paintedCells_; }

protected:
    friend class TInplaceEdit;
    friend class TInplacePickList;

    void Paint() override;
    virtual void DrawCell(int32_t ACol, int32_t ARow, const TRect& ARect, TGridDrawState AState);
    virtual bool SelectCell(int32_t ACol, int32_t ARow);
    virtual void TopLeftChanged();
    virtual std::string GetEditText(int32_t ACol, int32_t ARow);
    virtual void SetEditText(int32_t ACol, int32_t ARow, const std::string& Value);
    virtual TEditStyle GetEditStyle(int32_t ACol, int32_t ARow);
    virtual void GetPickList(int32_t ACol, int32_t ARow, std::vector<std::string>& Items);
    virtual bool CanEditAcceptKey(char Key);
    virtual bool CanEditShow();
    virtual void ColWidthsChanged();
    virtual void SizeChanged(int32_t OldColCount, int32_t OldRowCount);

    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void Resize() override;

    // The editor's keys that the grid handles (Enter, Esc, Up, Down, Tab).
    bool EditorKey(uint16_t Key, TShiftState Shift);
    // A character typed into an editor that the grid takes or refuses
    // (Enter and Esc, characters CanEditAcceptKey refuses): true when the
    // editor must not see it (Key is then 0).
    bool EditorCharTaken(char& Key);

private:
    void UpdateScrollBars();
    void ScrollBarScroll(TObject* Sender, TScrollCode Code, int& Pos);
    void PlaceEditor();
    void SetTopLeft(int32_t c, int32_t r);
    // The column border near X on a fixed row (the column left of it), -1.
    int32_t ColBorderAt(int32_t X, int32_t Y);
    int32_t ColLeft(int32_t c); // x of a visible column, -1 when not shown
    int32_t RowTop(int32_t r);  // y of a visible row, -1 when not shown

    int32_t colCount_ = 5, rowCount_ = 5, fixedCols_ = 1, fixedRows_ = 1;
    int32_t defColWidth_ = 64, defRowHeight_ = 24, lineWidth_ = 1;
    std::vector<int32_t> colWidths_, rowHeights_;
    TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    bool defaultDrawing_ = true;
    bool ctl3D_ = true;
    TColor fixedColor_ = clBtnFace;
    TColor lineColor_ = 0x00C0C0C0;
    TScrollStyle scrollBars_ = ssBoth;
    int32_t leftCol_ = 1, topRow_ = 1;
    int32_t col_ = 1, row_ = 1;
    int32_t anchorCol_ = 1, anchorRow_ = 1;
    TGridRect sel_{1, 1, 1, 1};
    TScrollBar* hBar_ = nullptr;
    TScrollBar* vBar_ = nullptr;
    bool updatingBars_ = false;
    TWinControl* editor_ = nullptr;
    bool editorShown_ = false;
    int32_t editCol_ = -1, editRow_ = -1;
    std::string editOriginal_;
    int32_t dropDownRows_ = 8;
    int32_t sizingCol_ = -1, sizingStartX_ = 0, sizingStartW_ = 0;
    bool selecting_ = false;
    int32_t paintedCells_ = 0;
};

class TDrawGrid : public TCustomGrid {
public:
    explicit TDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}

    using TCustomGrid::CellRect;
};

// A grid that holds a text per cell and draws it.
class TStringGrid : public TDrawGrid {
public:
    explicit TStringGrid(TComponent* AOwner);

    // Cells outside the grid read as empty; writes there are ignored.
    std::string GetCells(int32_t c, int32_t r) const;
    void SetCells(int32_t c, int32_t r, const std::string& s);

protected:
    void DrawCell(int32_t ACol, int32_t ARow, const TRect& ARect, TGridDrawState AState) override;
    std::string GetEditText(int32_t ACol, int32_t ARow) override;
    void SetEditText(int32_t ACol, int32_t ARow, const std::string& Value) override;
    void SizeChanged(int32_t OldColCount, int32_t OldRowCount) override;

private:
    // Rows of cells, created when first written.
    std::vector<std::vector<std::string>> rows_;
};

} // namespace vcl
