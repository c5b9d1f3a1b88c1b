// PYX_ntabed: the numeric table editor, a grid over a numkit::TDataTable.
//
// Grid layout: column 0 holds the row names, column 1 the row attributes
// (while AttribRowVisible), then the data columns; row 0 holds the column
// names, row 1 the column attributes (while AttribColVisible), then the data
// rows. Data column c is grid column c + a, data row r grid row r + b, where
// a (b) is 1 while the attribute column (row) is shown. The top-left cell
// shows "column:row" of the current cell.
//
// Every cell shows its value by the table's state byte: csEmpty nothing,
// csNaN "-nan-", any other of bits 2-5 "???"; numbers are formatted with the
// column's decimal places (0..10, 255 meaning exponential text). Marks A and
// B colour the text.
//
// Clipboard: Copy writes the block as lines of values (a blank before the
// first, tabs between, CR LF after each line; non-numbers "####") and keeps a
// copy of the cells; Paste writes that copy back, or, when the clipboard holds
// text that another program put there, the tab-separated cells of that text
// (spreadsheet layout; empty fields become empty cells, other fields that are
// not numbers "-nan-"). Extract reads every number of the clipboard text into
// consecutive cells, one table row per line. Writes never reach outside the
// table: blocks are clipped.
#pragma once

#include "corekit/PYX_pyxbase.h"
#include "numkit/numkit.h"
#include "vcl/Grids.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace PYX_ntabed {

class EPYXNTabedError : public PYX_pyxbase::EPYXError {
public:
    using PYX_pyxbase::EPYXError::EPYXError;
};

// ---------------------------------------------------------------------------
// Text rules of the editor (no control needed).

// Cell text of a number: fixed-point with Decimals (0..8) when it fits nine
// significant digits, otherwise (and for every other Decimals, 255 included)
// exponential text of width NumWidth + 6.
std::string FormatCellValue(double X, int32_t NumWidth, uint8_t Decimals);

// The decimal places that "Change Precision" gives after D: one fewer, with
// 255 after 0 and 10 after 255.
uint8_t NextPrecision(uint8_t D) noexcept;

// Reads one number of clipboard text from Pos (counted from 1) on: blanks are
// skipped, then a sign, digits with "." or "," as separator and an exponent.
// A malformed number ("1.2.3", "2E+x", "2.5EE") gives 0; the value is clamped
// to +-uc_MaxDouble. Pos is left on the first character after the number.
// Found tells whether the text from Pos held a number with at least one digit.
double ScanClipNumber(std::string_view S, int32_t& Pos, bool* Found = nullptr);

// The numbers of clipboard text: one vector per line (lines end at LF; tabs
// and CR separate numbers as blanks do). Characters that cannot start a
// number are skipped. Trailing lines without numbers are dropped.
std::vector<std::vector<double>> ExtractNumbers(std::string_view Text);

// The size of the block Extract fills: the longest line's count of numbers
// and the number of lines (both at least 1); false when no number was found.
bool ClipMatrixSize(std::string_view Text, int32_t& Cols, int32_t& Rows);

// The number typed into a cell: "," counts as ".", blanks around are ignored;
// only sign, digits, one separator and an exponent are accepted (no "inf",
// "nan", hexadecimal or thousands separators). False when the text is not
// such a number; the value is clamped to +-uc_MaxDouble.
bool ParseCellNumber(std::string_view Text, double& Value);

// A cell of a tab-separated text from a spreadsheet.
struct TClipCell {
    double Value = 0;
    uint8_t State = 0; // 0, numkit::csEmpty or numkit::csNaN
};
// Splits text as spreadsheets put it on the clipboard: lines end with LF (a CR
// before it is dropped), fields are separated by tabs; a field is a number by
// ParseCellNumber, empty (blank) or not a number. The final line break does
// not start another row.
std::vector<std::vector<TClipCell>> ParseTabText(std::string_view Text);

// ---------------------------------------------------------------------------

using TBeforeRenderCellEvent =
    std::function<void(vcl::TObject* Sender, int32_t ColIx, int32_t RowIx, std::string& Text, vcl::TColor& ColorText,
                       vcl::TColor& ColorBakg, vcl::TFontStyles& FontStyles)>;

// Items of the data popup, in order (bit i - 1 of mask D enables item i).
enum TDataMenuItem : uint8_t {
    dmMarkA, dmMarkB, dmUnmarkA, dmUnmarkB, dmUnmarkAll, dmClear, dmCopy, dmPaste, dmReadOnly, dmExtract,
    dmSelectAll, dmToggleEmpty
};
// Items of the header popup (bits 0-3 of mask H).
enum THeadMenuItem : uint8_t { hmEditHeading, hmChangePrecision, hmSelectColumn, hmSelectRow };

class TNTabEd : public vcl::TDrawGrid {
public:
    explicit TNTabEd(vcl::TComponent* AOwner);
    ~TNTabEd() override;

    // The table shown (owned). Changing it directly is seen through its
    // notifications.
    numkit::TDataTable& Table() noexcept { return *table_; }

    // Dimensions.
    int32_t GetNrCols() const noexcept { return table_->GetNrOfColumns(); }
    int32_t GetNrRows() const noexcept { return table_->GetNrOfRows(); }
    // A size the table refuses raises EPYXNTabedError, nothing changed.
    void SetNrCols(int32_t n);
    void SetNrRows(int32_t n);
    void Redimension(int32_t Cols, int32_t Rows);
    void InsertRow(int32_t r);
    void InsertColumn(int32_t c);
    void RemoveRow(int32_t r);
    void RemoveColumn(int32_t c);
    void MirrorRows();
    void MirrorColumns();

    bool GetAttribRowVisible() const noexcept { return a_ == 1; }
    void SetRowAttVis(bool v);
    bool GetAttribColVisible() const noexcept { return b_ == 1; }
    void SetColAttVis(bool v);
    // c > 0 a data column, 0 the name column, -1 the attribute column.
    int32_t GetColWidths(int32_t c) const noexcept;
    void SetColWidths(int32_t c, int32_t w);
    // r > 0 a data row, 0 the name row, -1 the attribute row (when shown).
    int32_t GetRowHeight(int32_t r) const noexcept;
    void SetRowHeight(int32_t r, int32_t h);
    int32_t AutoColWidth(int32_t c, bool IncludeHeader, int32_t Extra);
    int32_t AutoRowHeight(int32_t r, int32_t Extra);
    void SetDefColWidth(int32_t w);
    int32_t GetNumWidth() const noexcept { return numWidth_; }
    void SetNumWidth(int32_t w);
    bool GetOptimizeRowHeight() const noexcept { return optimizeRowHeight_; }
    void SetOptimizeRowHeight(bool v);
    bool GetAutoAdvance() const noexcept { return autoAdvance_; }
    void SetAutoAdvance(bool v) { autoAdvance_ = v; }
    PYX_pyxbase::TOrientation GetAutoAdvanceDir() const noexcept { return autoAdvanceDir_; }
    void SetAutoAdvanceDir(PYX_pyxbase::TOrientation v) { autoAdvanceDir_ = v; }

    // Data.
    double GetElem(int32_t c, int32_t r) const noexcept { return table_->GetElem(c, r); }
    void SetElem(int32_t c, int32_t r, double x) { table_->SetElem(c, r, x); }
    void Fill(double x) { table_->Fill(x); }
    uint8_t GetCellState(int32_t c, int32_t r) const noexcept { return table_->GetCellState(c, r); }
    void SetCellState(int32_t c, int32_t r, uint8_t s) { table_->SetCellState(c, r, s); }
    bool GetIsNumber(int32_t c, int32_t r) const noexcept { return table_->GetIsNumber(c, r); }
    bool GetIsEmpty(int32_t c, int32_t r) const noexcept;
    void SetIsEmpty(int32_t c, int32_t r, bool v);
    bool GetElemMarkedA(int32_t c, int32_t r) const noexcept;
    bool GetElemMarkedB(int32_t c, int32_t r) const noexcept;
    void SetElemMarkedA(int32_t c, int32_t r, bool v);
    void SetElemMarkedB(int32_t c, int32_t r, bool v);
    bool IfRowMarked(int32_t r) const noexcept;
    bool IfColumnMarked(int32_t c) const noexcept;
    bool IfAnyMarked() const noexcept;
    int32_t NrOfMarkedDataA() const noexcept;
    int32_t NrOfMarkedDataB() const noexcept;
    void MarkAllElemsA();
    void MarkAllElemsB();
    void UnMarkAllElems();
    std::string GetColName(int32_t c) const { return table_->GetColName(c); }
    void SetColName(int32_t c, const std::string& Name);
    std::string GetRowName(int32_t r) const { return table_->GetRowName(r); }
    void SetRowName(int32_t r, const std::string& Name);
    uint8_t GetColAttrib(int32_t c) const noexcept { return table_->GetColAttrib(c); }
    void SetColAttrib(int32_t c, uint8_t v);
    uint8_t GetRowAttrib(int32_t r) const noexcept { return table_->GetRowAttrib(r); }
    void SetRowAttrib(int32_t r, uint8_t v);
    uint8_t GetDecPlaces(int32_t c) const noexcept;
    void SetDecPlaces(int32_t c, int8_t Places);
    std::string GetComment() const { return table_->GetFComment(); }
    void SetComment(const std::string& s);
    // Clears the table: values 0, columns "C-n", rows "R-n", 3 decimals.
    void Clear();
    bool GetDataReadOnly() const noexcept { return dataReadOnly_; }
    void SetDataReadOnly(bool v);
    bool GetSuppressPaint() const noexcept { return suppressPaint_; }
    void SetSuppressPaint(bool v);
    // Updating: no paint and no OnChangeSetup until EndUpdate.
    void BeginUpdate() noexcept { ++updating_; }
    void EndUpdate();

    // Sorting: SortRows sorts the data rows R1..R2 by the values in data
    // column KeyCol (SortCols: columns C1..C2 by row KeyRow); cells that are
    // not numbers go last. C1/C2 (R1/R2) of the other direction are not used:
    // whole rows (columns) move with names, attributes and, for columns, their
    // decimal places. IncludeMarks is kept for the signature: marks always
    // move with their cells. Ranges are clamped; false when nothing sorts.
    bool SortCols(int32_t KeyRow, bool Ascending, int32_t C1, int32_t R1, int32_t C2, int32_t R2,
                  bool IncludeMarks);
    bool SortRows(int32_t KeyCol, bool Ascending, int32_t C1, int32_t R1, int32_t C2, int32_t R2,
                  bool IncludeMarks);
    // Sorts columns C1..C2 (rows R1..R2) by names or attributes.
    bool SortColNames(bool Ascending, int32_t C1, int32_t R1, int32_t C2, int32_t R2);
    bool SortRowNames(bool Ascending, int32_t C1, int32_t R1, int32_t C2, int32_t R2);
    bool SortColAttributes(bool Ascending, int32_t C1, int32_t R1, int32_t C2, int32_t R2);
    bool SortRowAttributes(bool Ascending, int32_t C1, int32_t R1, int32_t C2, int32_t R2);
    // The first column (row) named Name, compared without regard to case
    // (cp1252); -1 when none is.
    int32_t FindColIndex(const std::string& Name) const;
    int32_t FindRowIndex(const std::string& Name) const;
    // Copies another table (values, states, names, settings) into this one;
    // the decimal places of new columns are 3.
    void AssignAnotherDataMatrix(const numkit::TDataTable& Source);
    // Copies table, decimal places and display settings of another editor.
    void CopyContentsFrom(const TNTabEd& Source);

    // Clipboard.
    bool GetClipboardUseFullPrec() const noexcept { return clipFullPrec_; }
    void SetClipboardUseFullPrec(bool v) { clipFullPrec_ = v; }
    // The text Copy puts on the clipboard for a block of data cells.
    std::string CopyText(int32_t C1, int32_t R1, int32_t C2, int32_t R2) const;
    void CopyToClipboard();
    bool PasteAvailable() const;
    void PasteFromClipboard();
    void ExtractFromClipboard();
    bool GetClipMatrixSize(int32_t& Cols, int32_t& Rows) const;

    // The selection in data coordinates (empty Right < Left when none).
    vcl::TGridRect DataSelection();
    void SelectDataBlock(int32_t C1, int32_t R1, int32_t C2, int32_t R2);

    // Colours and look.
    vcl::TColor GetColorBackground() const noexcept { return GetColor(); }
    void SetColorBackground(vcl::TColor c);
    vcl::TColor GetColorFixed() const noexcept { return GetFixedColor(); }
    void SetColorFixed(vcl::TColor c);
    vcl::TColor GetColorNormal() const noexcept { return colorNormal_; }
    void SetColorNormal(vcl::TColor c);
    vcl::TColor GetColorSelected() const noexcept { return colorSelected_; }
    void SetColorSelected(vcl::TColor c);
    vcl::TColor GetColorMarkedA() const noexcept { return colorMarkA_; }
    void SetColorMarkedA(vcl::TColor c);
    vcl::TColor GetColorMarkedB() const noexcept { return colorMarkB_; }
    void SetColorMarkedB(vcl::TColor c);
    vcl::TColor GetColorMarkedBoth() const noexcept { return colorMarkBoth_; }
    void SetColorMarkedBoth(vcl::TColor c);
    bool GetBoldMarks() const noexcept { return boldMarks_; }
    void SetBoldMarks(bool v);
    bool GetBoldSelHeads() const noexcept { return boldSelHeads_; }
    void SetBoldSelHeads(bool v);

    // Popup menus.
    bool GetBlockInternalPopup() const noexcept { return blockPopup_; }
    void SetBlockInternalPopup(bool v) { blockPopup_ = v; }
    bool GetCommentEditingAllowed() const noexcept { return commentAllowed_; }
    void SetCommentEditingAllowed(bool v) { commentAllowed_ = v; }
    int32_t GetPopupDMask() const noexcept { return maskD_; }
    void SetPopupDMask(int32_t m);
    int32_t GetPopupHMask() const noexcept { return maskH_; }
    void SetPopupHMask(int32_t m);
    std::string GetPopupDCaption(int32_t i) const;
    void SetPopupDCaption(int32_t i, const std::string& s);
    std::string GetPopupHCaption(int32_t i) const;
    void SetPopupHCaption(int32_t i, const std::string& s);
    std::string GetPopupMCaption(int32_t i) const;
    void SetPopupMCaption(int32_t i, const std::string& s);
    std::string GetPopupUCaption(int32_t i) const;
    void SetPopupUCaption(int32_t i, const std::string& s);
    vcl::TPopupMenu& DataPopup() noexcept { return *popD_; }
    vcl::TPopupMenu& HeadPopup() noexcept { return *popH_; }
    int32_t GetNomEditDropDownCount() const noexcept { return GetDropDownRows(); }
    void SetDropdownCount(int32_t n) { SetDropDownRows(n); }

    // The floating editors of headings and comment (hidden while not used).
    bool NameEditActive() const noexcept { return nameEditActive_; }
    bool CommentEditActive() const noexcept { return commentEditActive_; }
    vcl::TEdit& NameEdit() noexcept { return *nameEdit_; }
    vcl::TMemo& CommentMemo() noexcept { return *commentMemo_; }

    // The text a data cell shows (before OnBeforeRenderCell).
    std::string CellText(int32_t c, int32_t r) const;
    // The grid cell whose headers are highlighted.
    int32_t CurrentCol() const noexcept { return curCol_; }
    int32_t CurrentRow() const noexcept { return curRow_; }

    vcl::TNotifyEvent OnChange;
    vcl::TNotifyEvent OnChangeSetup;
    vcl::TNotifyEvent OnHeadingChanged;
    TBeforeRenderCellEvent OnBeforeRenderCell;

protected:
    void Paint() override;
    void DrawCell(int32_t ACol, int32_t ARow, const vcl::TRect& ARect, vcl::TGridDrawState AState) override;
    std::string GetEditText(int32_t ACol, int32_t ARow) override;
    void SetEditText(int32_t ACol, int32_t ARow, const std::string& Value) override;
    vcl::TEditStyle GetEditStyle(int32_t ACol, int32_t ARow) override;
    void GetPickList(int32_t ACol, int32_t ARow, std::vector<std::string>& Items) override;
    bool CanEditAcceptKey(char Key) override;
    bool CanEditShow() override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(vcl::TShiftState Shift, int WheelDelta, vcl::TPoint MousePos) override;
    void KeyDown(uint16_t& Key, vcl::TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void FontChanged() override;

private:
    friend struct TNTabEdAccess;
    void ChangedData();
    void ChangedSetup();
    void ChangedHeading();
    void DataHasChanged(vcl::TObject*);
    void SetupHasChanged(vcl::TObject*);
    void DataHasBeenResized(int32_t OldCols, int32_t OldRows, int32_t NewCols, int32_t NewRows);
    void ExchangeDuringSort(uint8_t What, int32_t i1, int32_t i2);
    void Repaint();
    void BuildMenus();
    void DataPopupOpens();
    void DataAction(TDataMenuItem Item, int32_t Sub);
    void HeadAction(THeadMenuItem Item);
    void HighLightSelCell();
    void ShowNameEdit();
    void NameEditKey(vcl::TObject*, uint16_t& Key, vcl::TShiftState);
    void ShowCommentMemo();
    void CommentMemoKey(vcl::TObject*, uint16_t& Key, vcl::TShiftState);
    void HideCommentMemo(bool Store);
    void ApplyRowHeights();
    void MarkBlock(uint8_t Bits, bool Set, int32_t Sub);
    void WriteCells(int32_t C0, int32_t R0, const std::vector<std::vector<TClipCell>>& Cells);
    bool IsDataCell(int32_t ACol, int32_t ARow) const noexcept;
    std::string HeaderText(int32_t ACol, int32_t ARow) const;
    int32_t TextW(const std::string& s);

    numkit::TDataTable* table_ = nullptr;
    numkit::TDataTable* clip_ = nullptr;
    std::vector<uint8_t> decPlaces_;
    int32_t a_ = 1, b_ = 0;
    int32_t attrColWidth_ = 32;
    int32_t numWidth_ = 1;
    bool autoAdvance_ = false;
    PYX_pyxbase::TOrientation autoAdvanceDir_ = PYX_pyxbase::orVert;
    bool optimizeRowHeight_ = false;
    int32_t optimizedHeight_ = -1; // the height set for the current font
    bool clipFullPrec_ = true;
    bool pasteAvailable_ = false;
    std::string copiedText_;
    bool suppressPaint_ = false;
    int32_t updating_ = 0;
    bool blockPopup_ = false;
    bool commentAllowed_ = true;
    bool dataReadOnly_ = false;
    int32_t maskD_ = -1, maskH_ = -1;
    vcl::TColor colorNormal_ = 0x00002000, colorSelected_ = 0x000000FF;
    vcl::TColor colorMarkA_ = 0x000000FF, colorMarkB_ = 0x00FF0000, colorMarkBoth_ = 0x00CC00BB;
    bool boldSelHeads_ = true, boldMarks_ = false;
    vcl::TEdit* nameEdit_ = nullptr;
    vcl::TMemo* commentMemo_ = nullptr;
    bool nameEditActive_ = false, commentEditActive_ = false;
    int32_t curCol_ = -1, curRow_ = -1;
    int32_t lastDownCol_ = -1, lastDownRow_ = -1;
    // The menus and the last right click belong to this editor.
    vcl::TPopupMenu* popD_ = nullptr;
    vcl::TPopupMenu* popH_ = nullptr;
    std::array<vcl::TMenuItem*, 12> itemsD_{};
    std::array<vcl::TMenuItem*, 4> itemsH_{};
    std::array<std::array<vcl::TMenuItem*, 4>, 4> subItems_{}; // mark A, mark B, unmark A, unmark B
    int32_t clickCol_ = -1, clickRow_ = -1;
    vcl::TRect outlined_{};
    bool outlineShown_ = false;
};

} // namespace PYX_ntabed
