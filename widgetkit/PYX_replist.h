// Report lists: the table data (TRLData) and the grid that shows it
// (TReportListView).
//
// TRLData is a table of text cells with named columns, a format per column
// (the column format language below), optional check-box columns, a common
// header, a comment, an identifier for its XML document and the state of the
// last sort. The cells live in a TStringArray; sorting only permutes rows.
//
// Column formats: "[" type "]" "[" width "]" rest.
//   type   one letter (c l d e f h i s), optionally preceded by "#" (read-only
//          in the row editor); c and l may be followed by ":" and the number
//          of drop-down rows; d by the date/time format of the column.
//   width  the width in pixels of the row editor's field (default 200).
//   rest   the default value, or the items of c and l separated by "|";
//          "rix" n (e f h i) gives the row number, "$pwd$" n (s) a password.
// A format without a type group is of type s, the whole format its rest.
//
// Check-box columns store "X" (checked) or a blank in front of the visible
// text; GetElem and SetElem hide and keep that mark.
#pragma once

#include "corekit/PYX_dstruct.h"
#include "corekit/PYX_pyxbase.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/Streams.h"
#include "vcl/TextFile.h"
#include "vcl/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace PYX_replist {

class EPYXRLDataError : public PYX_pyxbase::EPYXError {
public:
    using PYX_pyxbase::EPYXError::EPYXError;
};

class EPYXRepListError : public PYX_pyxbase::EPYXError {
public:
    using PYX_pyxbase::EPYXError::EPYXError;
};

using TBeforeHTMLExportEvent = std::function<void(vcl::TObject* Sender, std::string& Text, int32_t Col, int32_t Row)>;
using TCheckStateChangeEvent = std::function<void(vcl::TObject* Sender, bool State, int32_t Col, int32_t Row)>;
using TRequestEditFormatEvent =
    std::function<void(vcl::TObject* Sender, int32_t Col, int32_t Row, std::string& Format)>;
using TRenderCellEvent =
    std::function<void(vcl::TObject* Sender, int32_t Col, int32_t Row, vcl::TColor& PenColor, vcl::TColor& BrushColor,
                       vcl::TColor& FontColor, vcl::TFontStyles& FontStyle, std::string& Text)>;

// The kinds of elements of a report list document.
enum TRepListXmlTag : uint8_t {
    xmlNumCols, xmlNumRows, xmlColName, xmlCheckedColumn, xmlCommonHd, xmlColumnFormat, xmlCell, xmlComment,
    xmlEndReplist, xmlInvalid
};
inline constexpr std::string_view kRepListXmlTags[] = {"numcols", "numrows", "colname", "checkedcolumn",
                                                       "commonheader", "columnformat", "cell", "comment",
                                                       "/replist", "invalidtag"};

// Largest table a document may declare: (columns + 1) x rows cells.
inline constexpr int64_t kMaxDocumentCells = int64_t{1} << 25;
inline constexpr int32_t kMaxDocumentColumns = 65536;

// A column format taken apart.
struct TColumnFormat {
    bool HasTypeGroup = false;
    char Type = 's';         // lower case; 0 for an empty type group
    bool ReadOnly = false;   // "#"
    int32_t DropDownCount = 0; // the ":" number of c and l; 0 when absent
    std::string TypeTail;    // the characters after the letter inside the type group (the date format of d)
    int32_t Width = 200;     // the width group; absent or below 1: 200
    bool HasRest = false;    // something follows the type group
    std::string Rest;
};
TColumnFormat ParseColumnFormat(std::string_view Format);

// The number after a marker of the rest: from the 0-based offset From, blanks
// skipped, an optional sign, the digits up to the first non-digit (none: 0).
// Saturates instead of overflowing.
int64_t ScanMarkerNumber(std::string_view Rest, std::size_t From) noexcept;

// The default value of a cell of a column of format Format at row Row.
std::string CellDefaultValue(std::string_view Format, int32_t Row);

// Text of a date/time by a format (the row editor's parser): the value, or
// false when the text does not fit the format. A format without year, month
// and day gives a time only.
bool ParseDateTimeText(std::string_view Text, std::string_view Format, vcl::TDateTime& Value);

// HTML text with & < > " escaped.
std::string HTMLEscape(std::string_view S);

class TRLData : public vcl::TComponent {
public:
    explicit TRLData(vcl::TComponent* AOwner);
    ~TRLData() override;

    int32_t GetNrOfColumns() const noexcept { return nrCols_; }
    void SetNrCols(int32_t n);
    void SetNrOfColumns(int32_t n) { SetNrCols(n); }
    int32_t GetNrOfRows() const noexcept { return nrRows_; }
    void SetNrRows(int32_t n);
    void SetNrOfRows(int32_t n) { SetNrRows(n); }
    const std::string& GetCommonHeader() const noexcept { return commonHeader_; }
    void SetCommonHeader(const std::string& s);
    std::string GetColName(int32_t c) const;
    void SetColName(int32_t c, const std::string& Name);
    std::string GetColumnFormat(int32_t c) const;
    void SetColumnFormat(int32_t c, const std::string& Fmt);
    bool GetCheckedCol(int32_t c) const noexcept;
    void SetCheckedCol(int32_t c, bool State);
    // The highest column whose name equals (Partial: contains) Name, any
    // case; -1 when none.
    int32_t ColumnIndex(const std::string& Name, bool Partial) const;

    std::string GetElem(int32_t Col, int32_t Row) const;
    void SetElem(int32_t Col, int32_t Row, const std::string& Text);
    bool GetElemChecked(int32_t Col, int32_t Row) const;
    void SetElemChecked(int32_t Col, int32_t Row, bool State);
    void SetAllCheckmarksOfCol(int32_t Col, bool State);
    void InvertAllCheckmarksOfCol(int32_t Col);
    int32_t CountCheckedElemsInCol(int32_t Col) const;
    int32_t CountCheckedElemsInRow(int32_t Row) const;
    vcl::Extended GetAsNumber(int32_t Col, int32_t Row) const;
    std::string GetCellDefaultValue(int32_t Col, int32_t Row) const;
    // The stored text (with a check mark), columns 0..NrOfColumns.
    std::string GetStored(int32_t Col, int32_t Row) const;
    void SetStored(int32_t Col, int32_t Row, const std::string& Text);
    void Fill(const std::string& Text);
    void Clear();
    void CopyRow(int32_t Source, int32_t Dest);

    void Sort(int32_t Col, int32_t ColSec, bool Ascending);
    void UnSort();
    void BeforeSortExchange(vcl::TObject* Sender, const std::string& InString, std::string& OutString);

    // The text of a block as the clipboard copies put it (bounds ordered and
    // cut to the table; an empty block gives "").
    std::string BlockText(int32_t ColLow, int32_t RowLow, int32_t ColHigh, int32_t RowHigh, bool IncludeHeaders,
                          bool UseTabs) const;
    std::string BlockText(int32_t ColLow, int32_t RowLow, int32_t ColHigh, int32_t RowHigh, bool IncludeHeaders,
                          const std::string& Separator) const;
    void CopyToClipBoard(int32_t ColLow, int32_t RowLow, int32_t ColHigh, int32_t RowHigh, bool IncludeHeaders,
                         bool UseTabs);
    void CopyToClipBoard(int32_t ColLow, int32_t RowLow, int32_t ColHigh, int32_t RowHigh, bool IncludeHeaders,
                         const std::string& Separator);

    void Assign(const vcl::TPersistent* Source) override;
    void AssignTo(vcl::TPersistent& Dest) const override;

    // The XML document. The readers leave the data unchanged and return
    // false for a document that is missing, of another identifier or
    // malformed.
    std::string XMLText(bool CreateHeader, const std::string& DataID) const;
    bool ReadFromXMLString(const std::string& XMLText, const std::string& DataID);
    bool ReadFromXMLStream(vcl::TStream& Stream, const std::string& DataID);
    bool ReadFromOpenXMLFile(vcl::TTextFile& F, const std::string& DataID);
    bool LoadFromXMLFile(const std::string& FileName, const std::string& DataID);
    void WriteToOpenXMLFile(vcl::TTextFile& F, bool CreateHeader, const std::string& DataID) const;
    void WriteToXMLStream(vcl::TStream& Stream, bool CreateHeader, const std::string& DataID) const;
    void SaveAsXMLFile(const std::string& FileName, const std::string& DataID) const;

    // Loads the lines of a text file (LF, CR LF or CR ends a line) into
    // column Col from row FirstRow on (below 1: 1), adding rows as needed.
    // Returns the number of lines stored; -1 for a column outside the table.
    int32_t LoadLinesFromFile(int32_t Col, int32_t FirstRow, const std::string& FileName);
    int32_t LoadLinesFromStream(int32_t Col, int32_t FirstRow, vcl::TStream& Stream);

    // An HTML page holding the block as a table (bounds ordered and cut to
    // the table). ColWidths gives pixel widths per block column (missing or
    // below 1: none); Border, CellPadding, CellSpacing the table attributes
    // (below 0: left out). The texts are escaped, then passed through
    // OnBeforeHTMLExport. The file is written in UTF-8.
    std::string HTMLTableText(int32_t ColLow, int32_t RowLow, int32_t ColHigh, int32_t RowHigh,
                              const std::vector<int32_t>& ColWidths, int32_t Border, int32_t CellPadding,
                              int32_t CellSpacing, bool IncludeHeaders, const std::string& Title,
                              const std::string& BgColor, const std::string& FontFace);
    void ExportHTMLTable(const std::string& FileName, int32_t ColLow, int32_t RowLow, int32_t ColHigh,
                         int32_t RowHigh, const std::vector<int32_t>& ColWidths, int32_t Border, int32_t CellPadding,
                         int32_t CellSpacing, bool IncludeHeaders, const std::string& Title,
                         const std::string& BgColor, const std::string& FontFace);
    void BeforeHTMLExport(std::string& Text, int32_t Col, int32_t Row);

    int32_t GetSortColumn() const noexcept { return sortCol_; }
    int32_t GetSortColumnSec() const noexcept { return sortColSec_; }
    void SetSortColumnSec(int32_t c) noexcept { sortColSec_ = c; }
    bool GetSortOrder() const noexcept { return sortOrder_; }
    bool GetHeaderSortToggle() const noexcept { return headerSortToggle_; }
    void SetHeaderSortToggle(bool v) noexcept { headerSortToggle_ = v; }
    const std::string& GetDataID() const noexcept { return dataID_; }
    void SetDataID(const std::string& s) { dataID_ = s; }
    const std::string& GetComment() const noexcept { return comment_; }
    void SetComment(const std::string& s) { comment_ = s; }
    int64_t WorkTotal() const noexcept { return workTotal_; }
    int64_t WorkStep() const noexcept { return workStep_; }

    // The cell storage (attributes, sort permutation).
    PYX_dstruct::TStringArray& Storage() noexcept { return *cells_; }
    const PYX_dstruct::TStringArray& Storage() const noexcept { return *cells_; }

    PYX_dstruct::TBeforeSortExchgEvent OnBeforeSortExchange;
    TBeforeHTMLExportEvent OnBeforeHTMLExport;
    PYX_pyxbase::TOnPercentDoneEvent OnPercentDone;
    // The storage's change notification (cells, size, order).
    vcl::TNotifyEvent OnCellsChange;

private:
    void ConnectStorage();
    void RecalcWork() noexcept;
    void Percent(int64_t Done);
    bool IsCheckCol(int32_t c) const noexcept { return GetCheckedCol(c); }
    void SwapContent(TRLData& Other) noexcept;
    bool ParseDocument(std::string_view Body, const std::string& DataID);

    int32_t nrCols_ = 1;
    int32_t nrRows_ = 0;
    std::vector<std::string> colNames_;
    std::vector<std::string> colFormats_;
    std::vector<uint8_t> checked_;
    std::string commonHeader_ = "PYX Report Listview";
    int32_t sortCol_ = -1;
    int32_t sortColSec_ = -1;
    bool sortOrder_ = true;
    std::string dataID_;
    bool headerSortToggle_ = true;
    int64_t workTotal_ = 1;
    int64_t workStep_ = 1;
    int32_t lastPercent_ = -1;
    std::string comment_;
    std::unique_ptr<PYX_dstruct::TStringArray> cells_;
};

// True when the input holds a report list document with the identifier
// (any identifier when it is empty).
bool CheckIfValidReplist(const std::string& FileName, const std::string& DataID);
bool CheckIfValidReplist(vcl::TStream& Stream, const std::string& DataID);

class TReportListView : public vcl::TDrawGrid {
public:
    explicit TReportListView(vcl::TComponent* AOwner);
    ~TReportListView() override;

    TRLData& Data() noexcept { return *data_; }
    const TRLData& Data() const noexcept { return *data_; }

    // Dimensions and layout.
    int32_t GetNrOfColumns() const noexcept { return data_->GetNrOfColumns(); }
    void SetNrCols(int32_t n);
    void SetNrOfColumns(int32_t n) { SetNrCols(n); }
    int32_t GetNrOfRows() const noexcept { return data_->GetNrOfRows(); }
    void SetNrRows(int32_t n);
    void SetNrOfRows(int32_t n) { SetNrRows(n); }
    int32_t CountHeadRows() const noexcept { return (comHdVis_ ? 1 : 0) + (colHdVis_ ? 1 : 0); }
    bool GetCommonHeaderVisible() const noexcept { return comHdVis_; }
    void SetComHdVis(bool v);
    bool GetColumnHeadersVisible() const noexcept { return colHdVis_; }
    void SetColHdVis(bool v);
    void SetDefRowHeight(int32_t h);
    void SetDefColWidth(int32_t w);
    int32_t GetColWidths(int32_t Col) const noexcept;
    void SetColWidths(int32_t Col, int32_t W);
    void ExpandColWidth(int32_t Col, int32_t Margin);
    void AutoColWidth(int32_t Col, bool IncludeHeader, int32_t Extra);
    int32_t GetLeftCol() const noexcept { return TDrawGrid::GetLeftCol() + 1; }
    void SetLeftCol(int32_t c);
    int32_t GetTopRow() const noexcept { return TDrawGrid::GetTopRow(); }
    void SetTopRow(int32_t r);
    bool GetFixedFirstColumn() const noexcept { return fixedFirstCol_; }
    void SetFixedColOne(bool b);

    // Data (forwarded).
    std::string GetElem(int32_t Col, int32_t Row) const { return data_->GetElem(Col, Row); }
    void SetElem(int32_t Col, int32_t Row, const std::string& Text) { data_->SetElem(Col, Row, Text); }
    bool GetElemChecked(int32_t Col, int32_t Row) const { return data_->GetElemChecked(Col, Row); }
    void SetElemChecked(int32_t Col, int32_t Row, bool State) { data_->SetElemChecked(Col, Row, State); }
    int32_t CountCheckedElemsInCol(int32_t Col) const { return data_->CountCheckedElemsInCol(Col); }
    int32_t CountCheckedElemsInRow(int32_t Row) const { return data_->CountCheckedElemsInRow(Row); }
    vcl::Extended GetAsNumber(int32_t Col, int32_t Row) const { return data_->GetAsNumber(Col, Row); }
    std::string GetCellDefaultValue(int32_t Col, int32_t Row) const { return data_->GetCellDefaultValue(Col, Row); }
    int32_t ColumnIndex(const std::string& Name, bool Partial) const { return data_->ColumnIndex(Name, Partial); }
    std::string GetColName(int32_t c) const { return data_->GetColName(c); }
    void SetColName(int32_t c, const std::string& Name);
    std::string GetColumnFormat(int32_t c) const { return data_->GetColumnFormat(c); }
    void SetColumnFormat(int32_t c, const std::string& Fmt);
    bool GetCheckedCol(int32_t c) const { return data_->GetCheckedCol(c); }
    void SetCheckedCol(int32_t c, bool b);
    const std::string& GetCommonHeader() const noexcept { return data_->GetCommonHeader(); }
    void SetCommonHeader(const std::string& s);
    const std::string& GetDataID() const noexcept { return data_->GetDataID(); }
    void SetDataID(const std::string& s) { data_->SetDataID(s); }
    const std::string& GetComment() const noexcept { return data_->GetComment(); }
    void SetComment(const std::string& s) { data_->SetComment(s); }
    int32_t GetSortColumn() const noexcept { return data_->GetSortColumn(); }
    int32_t GetSortColumnSec() const noexcept { return data_->GetSortColumnSec(); }
    bool GetSortOrder() const noexcept { return data_->GetSortOrder(); }
    void SetSortColumnSec(int32_t c);
    void CopyToClipBoard(int32_t ColLow, int32_t RowLow, int32_t ColHigh, int32_t RowHigh, bool IncludeHeaders,
                         bool UseTabs)
    {
        data_->CopyToClipBoard(ColLow, RowLow, ColHigh, RowHigh, IncludeHeaders, UseTabs);
    }
    void CopyToClipBoard(int32_t ColLow, int32_t RowLow, int32_t ColHigh, int32_t RowHigh, bool IncludeHeaders,
                         const std::string& Separator)
    {
        data_->CopyToClipBoard(ColLow, RowLow, ColHigh, RowHigh, IncludeHeaders, Separator);
    }
    int32_t LoadLinesFromFile(int32_t Col, int32_t FirstRow, const std::string& FileName);
    bool ReadFromXMLString(const std::string& XMLText, const std::string& DataID);
    bool ReadFromXMLStream(vcl::TStream& Stream, const std::string& DataID);
    bool ReadFromOpenXMLFile(vcl::TTextFile& F, const std::string& DataID);
    bool LoadFromXMLFile(const std::string& FileName, const std::string& DataID);
    void WriteToOpenXMLFile(vcl::TTextFile& F, bool CreateHeader, const std::string& DataID) const
    {
        data_->WriteToOpenXMLFile(F, CreateHeader, DataID);
    }
    void WriteToXMLStream(vcl::TStream& Stream, bool CreateHeader, const std::string& DataID) const
    {
        data_->WriteToXMLStream(Stream, CreateHeader, DataID);
    }
    void SaveAsXMLFile(const std::string& FileName, const std::string& DataID) const
    {
        data_->SaveAsXMLFile(FileName, DataID);
    }
    void ExportHTMLTable(const std::string& FileName, int32_t ColLow, int32_t RowLow, int32_t ColHigh,
                         int32_t RowHigh, const std::vector<int32_t>& ColWidths, int32_t Border, int32_t CellPadding,
                         int32_t CellSpacing, bool IncludeHeaders, const std::string& Title,
                         const std::string& BgColor, const std::string& FontFace)
    {
        data_->ExportHTMLTable(FileName, ColLow, RowLow, ColHigh, RowHigh, ColWidths, Border, CellPadding,
                               CellSpacing, IncludeHeaders, Title, BgColor, FontFace);
    }

    // Per-column view settings.
    vcl::TAlignment GetColAlignment(int32_t c) const noexcept;
    void SetColAlignment(int32_t c, vcl::TAlignment a);
    bool GetColumnIsPwd(int32_t c) const noexcept;
    void SetColumnIsPwd(int32_t c, bool b);
    bool GetColumnEditable(int32_t c) const noexcept;
    void SetColumnEditable(int32_t c, bool b);
    vcl::TAlignment GetCommonHeaderAlignment() const noexcept { return hdAlign_; }
    void SetHdAlign(vcl::TAlignment a);
    const std::string& GetEmptyMessage() const noexcept { return emptyMsg_; }
    void SetEmptyMsg(const std::string& s);

    // Colours and marks.
    vcl::TColor GetColorEmptyMsg() const noexcept { return colorEmptyMsg_; }
    void SetColorEmptyMsg(vcl::TColor c);
    vcl::TColor GetColorColumnHd() const noexcept { return colorColHd_; }
    void SetColHdColor(vcl::TColor c);
    vcl::TColor GetColorCommonHd() const noexcept { return colorComHd_; }
    void SetComHdColor(vcl::TColor c);
    vcl::TColor GetColorColumnHdText() const noexcept { return colorColHdText_; }
    void SetColHdTxtColor(vcl::TColor c);
    vcl::TColor GetColorCommonHdText() const noexcept { return colorComHdText_; }
    void SetComHdTxtColor(vcl::TColor c);
    vcl::TColor GetColorText() const noexcept { return colorText_; }
    void SetColorNormal(vcl::TColor c);
    vcl::TColor GetColorBkgdNormal() const noexcept { return colorBkNormal_; }
    void SetRColorNormal(vcl::TColor c);
    vcl::TColor GetColorBkgdShaded() const noexcept { return colorBkShaded_; }
    void SetRColorShaded(vcl::TColor c);
    vcl::TColor GetColorHigh() const noexcept { return colorHigh_; }
    void SetColorHi(vcl::TColor c);
    vcl::TColor GetColorHighText() const noexcept { return colorHighText_; }
    void SetColorHiText(vcl::TColor c);
    vcl::TColor GetColorSelectedRow() const noexcept { return colorSelRow_; }
    void SetColorSelectedRow(vcl::TColor c);
    vcl::TColor GetColorSelectedRowText() const noexcept { return colorSelRowText_; }
    void SetColorSelectedRowText(vcl::TColor c);
    vcl::TColor GetColorSelectedCol() const noexcept { return colorSelCol_; }
    void SetColorSelectedCol(vcl::TColor c);
    vcl::TColor GetColorSelectedColText() const noexcept { return colorSelColText_; }
    void SetColorSelectedColText(vcl::TColor c);
    vcl::TColor GetColorSelectedBoth() const noexcept { return colorSelBoth_; }
    void SetColorSelectedBoth(vcl::TColor c);
    vcl::TColor GetColorSelectedBothText() const noexcept { return colorSelBothText_; }
    void SetColorSelectedBothText(vcl::TColor c);
    int32_t GetHighLightRow() const noexcept { return highRow_; }
    void SetHighLightRow(int32_t r);
    int32_t GetHighLightColumn() const noexcept { return highCol_; }
    void SetHighLightColumn(int32_t c);
    bool GetHighLightBold() const noexcept { return highBold_; }
    void SetHighLightBold(bool b);
    int32_t GetRowColPattern() const noexcept { return rowColPattern_; }
    void SetColPattern(int32_t n);
    int32_t GetInterRowIndi() const noexcept { return interRow_; }
    void SetInterRowIndi(int32_t r);
    vcl::TColor GetInterRowIndicatorColor() const noexcept { return interRowColor_; }
    void SetInterRowColor(vcl::TColor c);
    int32_t GetInterRowIndicatorWidth() const noexcept { return interRowWidth_; }
    void SetInterRowWidth(int32_t w);
    bool GetROCheckmarks() const noexcept { return roCheckmarks_; }
    void SetROCheckmarks(bool b);
    bool GetShowEmptyCheckBoxes() const noexcept { return showEmptyCbx_; }
    void SetShowEmptyCBx(bool b);
    bool GetSuppressPaint() const noexcept { return suppressPaint_; }
    void SetSuppressPaint(bool b);
    bool GetEnabledView() const noexcept { return GetEnabled(); }
    void SetEnabled(bool b) override;
    bool GetAutoAdvance() const noexcept { return autoAdvance_; }
    void SetAutoAdvance(bool b) noexcept { autoAdvance_ = b; }
    bool GetSortEnabled() const noexcept { return sortEnabled_; }
    void SetSortEnabled(bool b) noexcept { sortEnabled_ = b; }
    bool GetUseCtrlForMultiSel() const noexcept { return useCtrlMulti_; }
    void SetUseCtrlForMultiSel(bool b) noexcept { useCtrlMulti_ = b; }

    // Bulk operations.
    void SetAllCheckmarksOfCol(int32_t Col, bool State);
    void InvertAllCheckmarksOfCol(int32_t Col);
    void Fill(const std::string& Text);
    void Clear();
    void Sort(int32_t Col, int32_t ColSec, bool Ascending);
    void UnSort();
    int32_t AddRow();
    int32_t InsertRow(int32_t r);
    void RemoveRow(int32_t r);
    void RemoveEmptyRows();

    // Selection marks.
    bool GetRowSelect(int32_t r) const;
    void SetRowSelect(int32_t r, bool b);
    bool GetColSelect(int32_t c) const;
    void SetColSelect(int32_t c, bool b);
    int32_t FirstSelectedRow() const;
    int32_t FirstSelectedColumn() const;
    int32_t NumSelectedRows() const;
    int32_t NumSelectedColumns() const;
    void SelectAllRows();
    void DeselectAllRows();
    void SelectAllColumns();
    void DeselectAllColumns();
    int32_t GetRowSelectMode() const noexcept { return rowSelectMode_; }
    void SetRowSelectMode(int32_t m);

    // The data cell under a pixel: column = grid column + 1; row 0 outside,
    // -1 on the column headers, -2 on the common header.
    void MouseCell(int32_t X, int32_t Y, int32_t& Col, int32_t& Row);

    // The row editor dialog: returns its modal result.
    vcl::TModalResult EditRowEntries(int32_t Row, int32_t X, int32_t Y);
    vcl::TModalResult EditRowEntries(int32_t Row, int32_t X, int32_t Y, const std::string& Caption,
                                     const std::string& OKCaption, const std::string& CancelCaption);
    vcl::TModalResult EditRowEntries(int32_t Row, vcl::TForm* Form, int32_t X, int32_t Y);
    // The dialog's form while it runs.
    vcl::TForm* EditForm() const noexcept { return editForm_; }

    void Assign(const vcl::TPersistent* Source) override;
    void AssignTo(vcl::TPersistent& Dest) const override;

    // Header height: TextHeight("gM") + 6 of the font.
    int32_t HeaderHeight();

    vcl::TNotifyEvent OnChange;
    vcl::TNotifyEvent OnChangeSetup;
    vcl::TNotifyEvent OnSelectedChange;
    TCheckStateChangeEvent OnCheckedChange;
    TRequestEditFormatEvent OnRequestEditFormat;
    PYX_pyxbase::TOnPercentDoneEvent OnPercentDone;
    TRenderCellEvent OnBeforeRenderCell;
    PYX_dstruct::TBeforeSortExchgEvent OnBeforeSortExchange;
    TBeforeHTMLExportEvent OnBeforeHTMLExport;

protected:
    void Paint() override;
    void DrawCell(int32_t ACol, int32_t ARow, const vcl::TRect& ARect, vcl::TGridDrawState AState) override;
    bool SelectCell(int32_t ACol, int32_t ARow) override;
    void TopLeftChanged() override;
    std::string GetEditText(int32_t ACol, int32_t ARow) override;
    void SetEditText(int32_t ACol, int32_t ARow, const std::string& Value) override;
    vcl::TEditStyle GetEditStyle(int32_t ACol, int32_t ARow) override;
    void GetPickList(int32_t ACol, int32_t ARow, std::vector<std::string>& Items) override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void KeyDown(uint16_t& Key, vcl::TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void FontChanged() override;

private:
    void Changed();
    void ChangedSetup();
    void ChangedSelection();
    void StringsHasChanged();
    void RefreshGrid();
    void ApplyHeaderHeights();
    int32_t DataRowOfGridRow(int32_t r) const noexcept { return r - CountHeadRows() + 1; }
    int32_t GridRowOfDataRow(int32_t r) const noexcept { return r - 1 + CountHeadRows(); }
    int32_t ColumnHeaderRow() const noexcept { return comHdVis_ ? 1 : 0; }
    void ResizeColumnArrays(int32_t n);
    void ClearRowMarks();
    void MarkRow(int32_t r, bool b);
    bool RowMarked(int32_t r) const;
    vcl::TModalResult EditRowEntriesIntern(int32_t Row, vcl::TForm* Form, int32_t X, int32_t Y,
                                           const std::string& Caption, const std::string& OKCaption,
                                           const std::string& CancelCaption);
    template <typename T>
    void SetAndRepaint(T& Field, const T& Value, bool Setup);

    std::unique_ptr<TRLData> data_;
    bool autoAdvance_ = false;
    int32_t lastMouseX_ = 0, lastMouseY_ = 0;
    std::vector<vcl::TAlignment> colAlign_;
    std::vector<uint8_t> colEditable_;
    std::vector<uint8_t> colPwd_;
    std::string emptyMsg_;
    vcl::TAlignment hdAlign_ = vcl::taCenter;
    bool comHdVis_ = false;
    vcl::TColor colorComHd_ = vcl::clBtnFace, colorComHdText_ = 0x00000000;
    bool colHdVis_ = true;
    vcl::TColor colorColHd_ = vcl::clBtnFace, colorColHdText_ = 0x00000000;
    vcl::TColor colorEmptyMsg_ = 0x00000000;
    int32_t anchorRow_ = 1;
    int32_t rowSelectMode_ = 1;
    bool useCtrlMulti_ = true;
    bool sortEnabled_ = true;
    vcl::TColor colorSelRow_ = 0x0094BAED, colorSelRowText_ = 0x00800000;
    vcl::TColor colorSelCol_ = 0, colorSelColText_ = 0, colorSelBoth_ = 0, colorSelBothText_ = 0;
    bool showEmptyCbx_ = true;
    bool roCheckmarks_ = false;
    vcl::TColor colorHigh_ = 0x00CC9966, colorHighText_ = 0x00FFFFFF;
    bool highBold_ = false;
    int32_t highRow_ = 0, highCol_ = 0;
    bool suppressPaint_ = false;
    vcl::TColor colorText_ = 0x00002000;
    vcl::TColor colorBkNormal_ = 0x00FFFFFF, colorBkShaded_ = 0x00F0E0D0;
    int32_t rowColPattern_ = 1;
    int32_t interRow_ = 0;
    vcl::TColor interRowColor_ = 0x000000FF;
    int32_t interRowWidth_ = 3;
    bool fixedFirstCol_ = false;
    vcl::TForm* editForm_ = nullptr;
};

} // namespace PYX_replist
