// The report list view: a draw grid that paints a TRLData.
#include "widgetkit/PYX_replist.h"

#include "corekit/PYX_filesys.h"
#include "vcl/Buttons.h"
#include "vcl/StdCtrls.h"
#include "widgetkit/PYX_NumIO.h"

#include <algorithm>
#include <cmath>

namespace PYX_replist {

using vcl::TColor;

namespace {
// Selection bit in the storage's row and column attribute bytes. Marking and unmarking change only
// this bit and keep the others.
constexpr uint8_t kMark = 0x80;
// Pixels on either side of a header cell border that belong to column sizing or width fitting
// rather than to a sort click.
constexpr int kBorderZone = 4;
// Width in pixels, from a cell's left edge, that toggles a checkbox when clicked.
constexpr int kCheckZone = 18;
constexpr TColor kGrey = 0x00808080;
constexpr TColor kWhite = 0x00FFFFFF;
constexpr TColor kBlack = 0x00000000;

// Sets a flag for a scope and puts the old value back on every path.
class PaintGuard {
public:
    // Guards nest: each one restores the value it found, so painting resumes only when the
    // outermost guard ends. SetSuppressPaint(false) then invalidates the view.
    PaintGuard(TReportListView& v) : v_(v), old_(v.GetSuppressPaint()) { v.SetSuppressPaint(true); }
    ~PaintGuard() { v_.SetSuppressPaint(old_); }
    PaintGuard(const PaintGuard&) = delete;
    PaintGuard& operator=(const PaintGuard&) = delete;

private:
    TReportListView& v_;
    bool old_;
};

// Shows cursor c on the screen for the scope and restores the previous cursor on every path.
class CursorGuard {
public:
    explicit CursorGuard(vcl::TCursor c) : old_(vcl::Screen->GetCursor()) { vcl::Screen->SetCursor(c); }
    ~CursorGuard() { vcl::Screen->SetCursor(old_); }
    CursorGuard(const CursorGuard&) = delete;
    CursorGuard& operator=(const CursorGuard&) = delete;

private:
    vcl::TCursor old_;
};

// Sets the pen fully on each call and leaves the pen position at x2, y2. Callers such as Bevel
// continue with LineTo in the same colour.
void Line(vcl::TCanvas& c, int x1, int y1, int x2, int y2, TColor col)
{
    c.Pen().SetColor(col);
    c.Pen().SetWidth(1);
    c.Pen().SetStyle(vcl::psSolid);
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
}

// The raised bevel of the header cells, from x = 0 (or the cell's left) to X.
void Bevel(vcl::TCanvas& c, int left, int top, int bottom, int X)
{
    // The white left and top edges give the light side. A grey inner line and a black outer line
    // on the bottom and right give the shadow side.
    Line(c, left, bottom - 1, left, top, kWhite);
    c.LineTo(X, top);
    Line(c, left + 1, bottom - 1, X - 1, bottom - 1, kGrey);
    c.LineTo(X - 1, top);
    Line(c, X, bottom - 1, X, top - 1, kBlack);
}

// Holds back the storage's change notification for a scope.
class QuietStorage {
public:
    // The handler is moved out and cleared for the scope, so storage writes made inside raise no
    // OnChange. It is moved back even when an exception leaves the scope.
    explicit QuietStorage(PYX_dstruct::TStringArray& s) : s_(s), saved_(std::move(s.OnChange)) { s.OnChange = nullptr; }
    ~QuietStorage() { s_.OnChange = std::move(saved_); }
    QuietStorage(const QuietStorage&) = delete;
    QuietStorage& operator=(const QuietStorage&) = delete;

private:
    PYX_dstruct::TStringArray& s_;
    vcl::TNotifyEvent saved_;
};

// Splits on '|' and keeps empty pieces: "" gives one empty item and "a||b" gives three.
std::vector<std::string> SplitBar(const std::string& s)
{
    std::vector<std::string> out;
    std::size_t p = 0;
    for (;;) {
        const std::size_t e = s.find('|', p);
        out.push_back(s.substr(p, e == std::string::npos ? std::string::npos : e - p));
        if (e == std::string::npos) break;
        p = e + 1;
    }
    return out;
}
} // namespace

TReportListView::TReportListView(vcl::TComponent* AOwner) : vcl::TDrawGrid(AOwner)
{
    // The data object has no owner; the view holds it through data_.
    data_ = std::make_unique<TRLData>(nullptr);
    try {
        // The per-column arrays start sized to the grid's initial column count. A failed
        // allocation is rethrown as the component's own error type with its name.
        ResizeColumnArrays(GetColCount());
    } catch (const std::bad_alloc&) {
        throw EPYXRepListError("Component \"" + GetName() + "\": failed to initialize table editor (out of memory)");
    }
    TDrawGrid::SetFixedCols(0);
    TDrawGrid::SetFixedRows(1);
    // Default drawing is off, so DrawCell and Paint draw every cell, headers included.
    SetDefaultDrawing(false);
    SetOptions({vcl::goFixedVertLine, vcl::goFixedHorzLine, vcl::goColSizing, vcl::goRowSelect,
                vcl::goThumbTracking});
    data_->SetNrCols(TDrawGrid::GetColCount());
    // Grid row 0 is the single column header, so the data rows are the grid rows minus one.
    data_->SetNrRows(TDrawGrid::GetRowCount() - 1);
    // The data's events are forwarded to the view's handlers with the view as sender. Each handler
    // is looked up when the event fires, so it may be set after construction.
    data_->OnCellsChange = [this](vcl::TObject*) { StringsHasChanged(); };
    data_->OnPercentDone = [this](vcl::TObject*, int32_t pc) {
        if (OnPercentDone) OnPercentDone(this, pc);
    };
    data_->OnBeforeSortExchange = [this](vcl::TObject*, const std::string& in, std::string& out) {
        if (OnBeforeSortExchange) OnBeforeSortExchange(this, in, out);
    };
    data_->OnBeforeHTMLExport = [this](vcl::TObject*, std::string& t, int32_t c, int32_t r) {
        if (OnBeforeHTMLExport) OnBeforeHTMLExport(this, t, c, r);
    };
    RefreshGrid();
    TDrawGrid::SetTopRow(1);
}

TReportListView::~TReportListView() = default;

// ---------------------------------------------------------------------------
// Notifications

void TReportListView::Changed()
{
    if (OnChange) OnChange(this);
}
void TReportListView::ChangedSetup()
{
    if (OnChangeSetup) OnChangeSetup(this);
}
void TReportListView::ChangedSelection()
{
    if (OnSelectedChange) OnSelectedChange(this);
}
void TReportListView::StringsHasChanged()
{
    if (OnChange) OnChange(this);
    Invalidate();
}

template <typename T>
void TReportListView::SetAndRepaint(T& Field, const T& Value, bool Setup)
{
    // An equal value does nothing: no repaint and no event. Setup chooses whether OnChangeSetup
    // fires after the repaint request.
    if (Field == Value) return;
    Field = Value;
    Invalidate();
    if (Setup) ChangedSetup();
}

// ---------------------------------------------------------------------------
// Layout

int32_t TReportListView::HeaderHeight()
{
    // Measures "gM" so that both an ascender and a descender count, then adds 6 pixels of margin.
    vcl::TBitmap b(1, 1);
    b.Canvas().Font().Assign(&Font());
    return b.Canvas().TextHeight("gM") + 6;
}

void TReportListView::ApplyHeaderHeights()
{
    const int32_t h = HeaderHeight();
    for (int32_t r = 0; r < CountHeadRows(); ++r) TDrawGrid::SetRowHeights(r, h);
}

void TReportListView::ResizeColumnArrays(int32_t n)
{
    // New entries are left-aligned, not editable and not password columns. Existing entries keep
    // their values, and shrinking drops the trailing ones.
    colAlign_.resize(static_cast<std::size_t>(n), vcl::taLeftJustify);
    colEditable_.resize(static_cast<std::size_t>(n), 0);
    colPwd_.resize(static_cast<std::size_t>(n), 0);
}

void TReportListView::RefreshGrid()
{
    const int32_t chr = CountHeadRows();
    TDrawGrid::SetColCount(data_->GetNrOfColumns());
    // The grid always keeps at least one row below the head rows, even for zero data rows, because
    // fixed rows cannot fill the whole grid. Example: 2 head rows and 0 data rows give 3 grid
    // rows.
    TDrawGrid::SetRowCount(std::max(chr + data_->GetNrOfRows(), chr + 1));
    TDrawGrid::SetFixedRows(chr);
    TDrawGrid::SetFixedCols(fixedFirstCol_ && GetColCount() > 1 ? 1 : 0);
    ResizeColumnArrays(data_->GetNrOfColumns());
    // Of the first two grid rows, those that are now body rows go back to the default height. This
    // matters when a head row becomes a body row after a header is hidden.
    for (int32_t r = 0; r < std::min(2, GetRowCount()); ++r)
        if (r >= chr) TDrawGrid::SetRowHeights(r, GetDefaultRowHeight());
    ApplyHeaderHeights();
    // A highlight pointing past the data is cleared, since 0 means no highlight.
    if (highRow_ > data_->GetNrOfRows()) highRow_ = 0;
    if (highCol_ > data_->GetNrOfColumns()) highCol_ = 0;
    Invalidate();
}

void TReportListView::FontChanged()
{
    TDrawGrid::FontChanged();
    // The header height depends on the font, so it is recomputed after the base class has applied
    // the new font.
    ApplyHeaderHeights();
}

void TReportListView::SetNrCols(int32_t n)
{
    // At least one column is always kept.
    n = std::max(1, n);
    if (n == data_->GetNrOfColumns()) return;
    const int32_t old = data_->GetNrOfColumns();
    // The width of the current last column is read before the column count changes. Every added
    // column takes that width.
    const int32_t lastW = TDrawGrid::GetColWidths(GetColCount() - 1);
    data_->SetNrCols(n);
    try {
        colAlign_.resize(static_cast<std::size_t>(n), vcl::taLeftJustify);
        colEditable_.resize(static_cast<std::size_t>(n), 0);
        colPwd_.resize(static_cast<std::size_t>(n), 0);
    } catch (const std::bad_alloc&) {
        throw EPYXRepListError("Component \"" + GetName() + "\": not enough memory on heap");
    }
    TDrawGrid::SetColCount(n);
    for (int32_t c = old; c < n; ++c) TDrawGrid::SetColWidths(c, lastW);
    // A fixed first column needs at least two columns, so that one column can still scroll.
    TDrawGrid::SetFixedCols(fixedFirstCol_ && n > 1 ? 1 : 0);
    if (highCol_ > n) highCol_ = 0;
    Invalidate();
    ChangedSetup();
}

void TReportListView::SetNrRows(int32_t n)
{
    // The grid selection is cleared because its row may no longer exist.
    data_->SetNrRows(n);
    ClearSelection();
    RefreshGrid();
    ChangedSetup();
}

void TReportListView::SetComHdVis(bool v)
{
    if (v == comHdVis_) return;
    comHdVis_ = v;
    // Showing or hiding a header changes CountHeadRows, so the grid's fixed rows and row count are
    // rebuilt.
    RefreshGrid();
    Changed();
}

void TReportListView::SetColHdVis(bool v)
{
    if (v == colHdVis_) return;
    colHdVis_ = v;
    RefreshGrid();
    Changed();
}

void TReportListView::SetDefRowHeight(int32_t h)
{
    TDrawGrid::SetDefaultRowHeight(h);
    ApplyHeaderHeights();
    Invalidate();
    ChangedSetup();
}

void TReportListView::SetDefColWidth(int32_t w)
{
    TDrawGrid::SetDefaultColWidth(w);
    Invalidate();
    ChangedSetup();
}

int32_t TReportListView::GetColWidths(int32_t Col) const noexcept
{
    // Columns are 1-based here, while the grid's are 0-based. A column of 0 or below gives 0.
    return Col <= 0 ? 0 : TDrawGrid::GetColWidths(Col - 1);
}

void TReportListView::SetColWidths(int32_t Col, int32_t W)
{
    if (Col < 1 || Col > GetNrOfColumns()) return;
    TDrawGrid::SetColWidths(Col - 1, W);
    ChangedSetup();
}

void TReportListView::ExpandColWidth(int32_t Col, int32_t Margin)
{
    if (Col < 1 || Col > GetNrOfColumns()) return;
    int64_t others = 0;
    for (int32_t c = 1; c <= GetNrOfColumns(); ++c)
        if (c != Col) others += GetColWidths(c);
    // Worked example: grid width 500, margin 10, and the other columns 300 in total give this
    // column 190. The result is clamped to the range 16 to 1048576.
    const int64_t w = int64_t{GridWidth()} - Margin - others;
    SetColWidths(Col, static_cast<int32_t>(std::clamp<int64_t>(w, 16, 1 << 20)));
}

void TReportListView::AutoColWidth(int32_t Col, bool IncludeHeader, int32_t Extra)
{
    if (Col < 1 || Col > GetNrOfColumns()) return;
    vcl::TBitmap b(1, 1);
    vcl::TCanvas& cv = b.Canvas();
    cv.Font().Assign(&Font());
    const bool italic = Font().GetStyle().Contains(vcl::fsItalic);
    const bool check = data_->GetCheckedCol(Col);
    int32_t w = 0;
    for (int32_t r = 1; r <= GetNrOfRows(); ++r) {
        // A password column is measured as the six asterisks that DrawCell shows. Checkbox columns
        // add 16 pixels for the box.
        std::string s = colPwd_[static_cast<std::size_t>(Col - 1)] ? std::string("******") : data_->GetElem(Col, r);
        w = std::max(w, cv.TextWidth(s) + (check ? 16 : 0));
    }
    if (italic) w += 2;
    if (IncludeHeader)
        w = std::max(w, cv.TextWidth(data_->GetColName(Col)) + (data_->GetSortColumn() == Col ? 13 : 0) +
                            (italic ? 2 : 0));
    // The 9 pixels match the text padding DrawCell leaves (4 on the left and 5 on the right).
    SetColWidths(Col, std::max(4, w + Extra + 9));
}

void TReportListView::SetLeftCol(int32_t c)
{
    // Takes a 1-based column and clamps it to the grid's first and last columns.
    c = std::min(c, GetNrOfColumns());
    TDrawGrid::SetLeftCol(std::max(c - 1, 0));
}

void TReportListView::SetTopRow(int32_t r)
{
    const int32_t chr = CountHeadRows();
    // r is a grid row, clamped so that the head rows are never scrolled under.
    r = std::clamp(r, chr, std::max(chr, GetRowCount() - 1));
    TDrawGrid::SetTopRow(r);
}

void TReportListView::SetFixedColOne(bool b)
{
    fixedFirstCol_ = b;
    TDrawGrid::SetFixedCols(b && GetColCount() > 1 ? 1 : 0);
    Changed();
    Invalidate();
}

// ---------------------------------------------------------------------------
// Data setters

void TReportListView::SetColName(int32_t c, const std::string& Name)
{
    if (c < 1 || c > GetNrOfColumns()) return;
    data_->SetColName(c, Name);
    Changed();
    Invalidate();
}

void TReportListView::SetColumnFormat(int32_t c, const std::string& Fmt)
{
    if (c < 1 || c > GetNrOfColumns()) return;
    data_->SetColumnFormat(c, Fmt);
    Changed();
    Invalidate();
}

void TReportListView::SetCheckedCol(int32_t c, bool b)
{
    if (c < 1 || c > GetNrOfColumns()) return;
    data_->SetCheckedCol(c, b);
    Changed();
    Invalidate();
}

void TReportListView::SetCommonHeader(const std::string& s)
{
    if (s == data_->GetCommonHeader()) return;
    data_->SetCommonHeader(s);
    Changed();
    Invalidate();
}

void TReportListView::SetSortColumnSec(int32_t c)
{
    // Accepts -1 through the column count and ignores anything else.
    if (c < -1 || c > GetNrOfColumns()) return;
    data_->SetSortColumnSec(c);
    ChangedSetup();
}

vcl::TAlignment TReportListView::GetColAlignment(int32_t c) const noexcept
{
    // Out-of-range columns read as left-aligned.
    return c >= 1 && c <= static_cast<int32_t>(colAlign_.size()) ? colAlign_[static_cast<std::size_t>(c - 1)]
                                                                 : vcl::taLeftJustify;
}

void TReportListView::SetColAlignment(int32_t c, vcl::TAlignment a)
{
    if (c < 1 || c > GetNrOfColumns() || colAlign_[static_cast<std::size_t>(c - 1)] == a) return;
    colAlign_[static_cast<std::size_t>(c - 1)] = a;
    Changed();
    Invalidate();
}

bool TReportListView::GetColumnIsPwd(int32_t c) const noexcept
{
    return c >= 1 && c <= static_cast<int32_t>(colPwd_.size()) && colPwd_[static_cast<std::size_t>(c - 1)] != 0;
}

void TReportListView::SetColumnIsPwd(int32_t c, bool b)
{
    if (c < 1 || c > GetNrOfColumns() || GetColumnIsPwd(c) == b) return;
    colPwd_[static_cast<std::size_t>(c - 1)] = b ? 1 : 0;
    Changed();
    Invalidate();
}

bool TReportListView::GetColumnEditable(int32_t c) const noexcept
{
    return c >= 1 && c <= static_cast<int32_t>(colEditable_.size()) && colEditable_[static_cast<std::size_t>(c - 1)] != 0;
}

// No event or repaint follows. The flag takes effect at the next SelectCell or mouse press, which
// set goEditing from it.
void TReportListView::SetColumnEditable(int32_t c, bool b)
{
    if (c < 1 || c > GetNrOfColumns()) return;
    colEditable_[static_cast<std::size_t>(c - 1)] = b ? 1 : 0;
}

void TReportListView::SetHdAlign(vcl::TAlignment a)
{
    hdAlign_ = a;
    Changed();
    Invalidate();
}

void TReportListView::SetEmptyMsg(const std::string& s) { SetAndRepaint(emptyMsg_, s, true); }
void TReportListView::SetColorEmptyMsg(TColor c) { SetAndRepaint(colorEmptyMsg_, c, true); }
void TReportListView::SetColHdColor(TColor c)
{
    SetAndRepaint(colorColHd_, c, true);
    // The fixed-cell colour is kept equal to the header colour, so the base grid paints fixed
    // cells to match.
    SetFixedColor(c);
}
void TReportListView::SetComHdColor(TColor c) { SetAndRepaint(colorComHd_, c, true); }
void TReportListView::SetColHdTxtColor(TColor c) { SetAndRepaint(colorColHdText_, c, true); }
void TReportListView::SetComHdTxtColor(TColor c) { SetAndRepaint(colorComHdText_, c, true); }
void TReportListView::SetColorNormal(TColor c) { SetAndRepaint(colorText_, c, true); }
void TReportListView::SetRColorNormal(TColor c) { SetAndRepaint(colorBkNormal_, c, true); }
void TReportListView::SetRColorShaded(TColor c) { SetAndRepaint(colorBkShaded_, c, true); }
void TReportListView::SetColorHi(TColor c) { SetAndRepaint(colorHigh_, c, true); }
void TReportListView::SetColorHiText(TColor c) { SetAndRepaint(colorHighText_, c, true); }
void TReportListView::SetColorSelectedRow(TColor c) { SetAndRepaint(colorSelRow_, c, true); }
void TReportListView::SetColorSelectedRowText(TColor c) { SetAndRepaint(colorSelRowText_, c, true); }
void TReportListView::SetColorSelectedCol(TColor c) { SetAndRepaint(colorSelCol_, c, true); }
void TReportListView::SetColorSelectedColText(TColor c) { SetAndRepaint(colorSelColText_, c, true); }
void TReportListView::SetColorSelectedBoth(TColor c) { SetAndRepaint(colorSelBoth_, c, true); }
void TReportListView::SetColorSelectedBothText(TColor c) { SetAndRepaint(colorSelBothText_, c, true); }
void TReportListView::SetHighLightRow(int32_t r) { SetAndRepaint(highRow_, r, true); }
void TReportListView::SetHighLightColumn(int32_t c) { SetAndRepaint(highCol_, c, true); }
void TReportListView::SetHighLightBold(bool b) { SetAndRepaint(highBold_, b, true); }
void TReportListView::SetColPattern(int32_t n) { SetAndRepaint(rowColPattern_, n, true); }
void TReportListView::SetInterRowColor(TColor c) { SetAndRepaint(interRowColor_, c, true); }
// The line width is clamped to 0 through 100 before it is compared and stored.
void TReportListView::SetInterRowWidth(int32_t w) { SetAndRepaint(interRowWidth_, std::clamp(w, 0, 100), true); }
void TReportListView::SetInterRowIndi(int32_t r) { SetAndRepaint(interRow_, r, false); }
void TReportListView::SetROCheckmarks(bool b) { SetAndRepaint(roCheckmarks_, b, false); }
void TReportListView::SetShowEmptyCBx(bool b) { SetAndRepaint(showEmptyCbx_, b, false); }

void TReportListView::SetSuppressPaint(bool b)
{
    // Paint draws nothing while suppression is on. Turning it off asks for one full repaint.
    if (b == suppressPaint_) return;
    suppressPaint_ = b;
    if (!b) Invalidate();
}

void TReportListView::SetEnabled(bool b)
{
    // The colours DrawCell chooses depend on the enabled state, so every cell is repainted.
    TDrawGrid::SetEnabled(b);
    Invalidate();
}

// ---------------------------------------------------------------------------
// Bulk operations

void TReportListView::SetAllCheckmarksOfCol(int32_t Col, bool State)
{
    {
        // Storage change notifications would each repaint the view. The guard holds painting back
        // until the whole column has been changed.
        PaintGuard g(*this);
        data_->SetAllCheckmarksOfCol(Col, State);
    }
    Invalidate();
}

void TReportListView::InvertAllCheckmarksOfCol(int32_t Col)
{
    {
        PaintGuard g(*this);
        data_->InvertAllCheckmarksOfCol(Col);
    }
    Invalidate();
}

void TReportListView::Fill(const std::string& Text)
{
    {
        PaintGuard g(*this);
        data_->Fill(Text);
    }
    Invalidate();
}

void TReportListView::Clear()
{
    // Column alignments and the editable and password flags are reset, but the arrays keep their
    // size, which still matches the column count.
    data_->Clear();
    std::fill(colAlign_.begin(), colAlign_.end(), vcl::taLeftJustify);
    std::fill(colEditable_.begin(), colEditable_.end(), 0);
    std::fill(colPwd_.begin(), colPwd_.end(), 0);
    Invalidate();
}

void TReportListView::Sort(int32_t Col, int32_t ColSec, bool Ascending)
{
    data_->Sort(Col, ColSec, Ascending);
    Invalidate();
}

void TReportListView::UnSort()
{
    data_->UnSort();
    Invalidate();
}

int32_t TReportListView::AddRow()
{
    SetNrRows(GetNrOfRows() + 1);
    // The new row is the last one, so its number equals the new row count.
    return GetNrOfRows();
}

int32_t TReportListView::InsertRow(int32_t r)
{
    // A row number of 0 or below inserts nothing and is returned unchanged.
    if (r <= 0) {
        return r;
    }
    {
        PaintGuard g(*this);
        if (r <= GetNrOfRows()) {
            data_->SetNrRows(GetNrOfRows() + 1);
            // The new last row moves up to r.
            PYX_dstruct::TStringArray& s = data_->Storage();
            // Rows r through the old last row are copied one row down, starting from the end so
            // that no row is overwritten before it is copied.
            for (int32_t k = GetNrOfRows(); k > r; --k) data_->CopyRow(k - 1, k);
            // Column 0 is cleared too, along with the row attribute byte, so the new row carries
            // no selection mark.
            for (int32_t c = 0; c <= GetNrOfColumns(); ++c) s.SetString(c, r, std::string());
            s.SetRowAttrib(r, 0);
            RefreshGrid();
            ChangedSetup();
        } else {
            r = AddRow();
        }
    }
    // Sorts again using -1 for both sort columns and the data's current sort order.
    data_->Sort(-1, -1, data_->GetSortOrder());
    Invalidate();
    return r;
}

void TReportListView::RemoveRow(int32_t r)
{
    if (r < 1 || r > GetNrOfRows()) return;
    // The only remaining row is emptied in place rather than removed, and the row count then drops
    // to zero.
    if (GetNrOfRows() > 1) {
        data_->Storage().RemoveRow(r);
        data_->SetNrRows(GetNrOfRows() - 1);
        ClearSelection();
        RefreshGrid();
        ChangedSetup();
    } else {
        for (int32_t c = 0; c <= GetNrOfColumns(); ++c) data_->Storage().SetString(c, 1, std::string());
        SetNrRows(0);
    }
}

void TReportListView::RemoveEmptyRows()
{
    PaintGuard g(*this);
    // Runs bottom-up so that removing a row does not shift rows not yet examined. A row counts as
    // empty only when every column from 0 to the last is empty.
    for (int32_t r = GetNrOfRows(); r >= 1; --r) {
        bool empty = true;
        for (int32_t c = 0; c <= GetNrOfColumns() && empty; ++c) empty = data_->GetElem(c, r).empty();
        if (empty) RemoveRow(r);
    }
}

// ---------------------------------------------------------------------------
// Selection marks

bool TReportListView::RowMarked(int32_t r) const { return (data_->Storage().GetRowAttrib(r) & kMark) != 0; }

void TReportListView::MarkRow(int32_t r, bool b)
{
    // Marks are no change of the contents: the storage's notification is
    // held back while one is written.
    PYX_dstruct::TStringArray& s = data_->Storage();
    const uint8_t a = s.GetRowAttrib(r);
    const uint8_t n = b ? static_cast<uint8_t>(a | kMark) : static_cast<uint8_t>(a & ~kMark);
    // An unchanged attribute is not written, so no storage write happens for it at all.
    if (n == a) return;
    QuietStorage quiet(s);
    s.SetRowAttrib(r, n);
}

void TReportListView::ClearRowMarks()
{
    for (int32_t r = 1; r <= GetNrOfRows(); ++r) MarkRow(r, false);
}

bool TReportListView::GetRowSelect(int32_t r) const { return r >= 1 && r <= GetNrOfRows() && RowMarked(r); }

void TReportListView::SetRowSelect(int32_t r, bool b)
{
    // Out-of-range rows are ignored without an event.
    if (r < 1 || r > GetNrOfRows()) return;
    MarkRow(r, b);
    ChangedSelection();
    Invalidate();
}

bool TReportListView::GetColSelect(int32_t c) const
{
    return c >= 1 && c <= GetNrOfColumns() && (data_->Storage().GetColAttrib(c) & kMark) != 0;
}

void TReportListView::SetColSelect(int32_t c, bool b)
{
    if (c < 1 || c > GetNrOfColumns()) return;
    PYX_dstruct::TStringArray& s = data_->Storage();
    const uint8_t a = s.GetColAttrib(c);
    QuietStorage quiet(s);
    // Unlike MarkRow, this writes and fires OnSelectedChange even when the bit already has the
    // requested state.
    s.SetColAttrib(c, b ? static_cast<uint8_t>(a | kMark) : static_cast<uint8_t>(a & ~kMark));
    ChangedSelection();
    Invalidate();
}

int32_t TReportListView::FirstSelectedRow() const
{
    // Returns 0 when no row is marked. FirstSelectedColumn does the same for columns.
    for (int32_t r = 1; r <= GetNrOfRows(); ++r)
        if (RowMarked(r)) return r;
    return 0;
}

int32_t TReportListView::FirstSelectedColumn() const
{
    for (int32_t c = 1; c <= GetNrOfColumns(); ++c)
        if (GetColSelect(c)) return c;
    return 0;
}

int32_t TReportListView::NumSelectedRows() const
{
    int32_t n = 0;
    for (int32_t r = 1; r <= GetNrOfRows(); ++r) n += RowMarked(r) ? 1 : 0;
    return n;
}

int32_t TReportListView::NumSelectedColumns() const
{
    int32_t n = 0;
    for (int32_t c = 1; c <= GetNrOfColumns(); ++c) n += GetColSelect(c) ? 1 : 0;
    return n;
}

void TReportListView::SelectAllRows()
{
    {
        PaintGuard g(*this);
        for (int32_t r = 1; r <= GetNrOfRows(); ++r) MarkRow(r, true);
    }
    ChangedSelection();
}

void TReportListView::DeselectAllRows()
{
    {
        PaintGuard g(*this);
        ClearRowMarks();
    }
    ChangedSelection();
}

void TReportListView::SelectAllColumns()
{
    {
        PaintGuard g(*this);
        PYX_dstruct::TStringArray& s = data_->Storage();
        QuietStorage quiet(s);
        for (int32_t c = 1; c <= GetNrOfColumns(); ++c) s.SetColAttrib(c, static_cast<uint8_t>(s.GetColAttrib(c) | kMark));
    }
    ChangedSelection();
}

void TReportListView::DeselectAllColumns()
{
    {
        PaintGuard g(*this);
        PYX_dstruct::TStringArray& s = data_->Storage();
        QuietStorage quiet(s);
        for (int32_t c = 1; c <= GetNrOfColumns(); ++c)
            s.SetColAttrib(c, static_cast<uint8_t>(s.GetColAttrib(c) & ~kMark));
    }
    ChangedSelection();
}

void TReportListView::SetRowSelectMode(int32_t m)
{
    // Modes outside 0 to 2 are clamped. Only mode 2 keeps the existing row marks.
    m = std::clamp(m, 0, 2);
    rowSelectMode_ = m;
    if (m != 2) {
        PaintGuard g(*this);
        ClearRowMarks();
    }
    // Mode 0 holds no grid selection at all.
    if (m == 0) ClearSelection();
    ChangedSelection();
    Invalidate();
}

void TReportListView::MouseCell(int32_t X, int32_t Y, int32_t& Col, int32_t& Row)
{
    int32_t c, r;
    MouseToCell(X, Y, c, r);
    // Col is 1-based. A point outside all cells gives 0 for both Col and Row.
    Col = c + 1;
    if (c < 0 || r < 0) {
        Col = 0;
        Row = 0;
        return;
    }
    // Row is -2 for the common header, -1 for the column header and a data row number otherwise.
    // The grid's placeholder row below the data gives 0.
    if (comHdVis_ && r == 0) Row = -2;
    else if (colHdVis_ && r == ColumnHeaderRow()) Row = -1;
    else {
        Row = DataRowOfGridRow(r);
        if (Row > GetNrOfRows()) Row = 0;
    }
}

// ---------------------------------------------------------------------------
// Painting

void TReportListView::Paint()
{
    // While suppressed, not even the base grid is painted.
    if (suppressPaint_) return;
    TDrawGrid::Paint();
    vcl::TCanvas& cv = Canvas();
    if (comHdVis_) {
        // The common header spans the columns on the screen, over the lines
        // between their cells.
        int32_t X = 0;
        // X becomes the right edge of the rightmost visible column, so the band stops where the
        // columns stop.
        for (int32_t c = 0; c < GetColCount(); ++c) {
            const vcl::TRect rc = CellRect(c, 0);
            if (!rc.IsEmpty()) X = std::max(X, rc.Right);
        }
        const int32_t h = TDrawGrid::GetRowHeights(0);
        cv.Font().Assign(&Font());
        cv.Brush().SetStyle(vcl::bsSolid);
        cv.Brush().SetColor(colorComHd_);
        cv.FillRect({0, 0, X, h});
        cv.Font().SetColor(colorComHdText_);
        cv.Brush().SetStyle(vcl::bsClear);
        const std::string& s = data_->GetCommonHeader();
        const int32_t w = cv.TextWidth(s);
        // Left alignment indents 4 pixels, right alignment leaves 5 pixels at the right, and any
        // other alignment centres the text.
        const int32_t x = hdAlign_ == vcl::taLeftJustify ? 4 : hdAlign_ == vcl::taRightJustify ? X - w - 5 : X / 2 - w / 2;
        cv.TextRect({0, 0, X, h}, x, 2, s);
        Bevel(cv, 0, 0, h, X);
        cv.Brush().SetStyle(vcl::bsSolid);
    }
    int32_t y1 = 0;
    // y1 is the top of the body: each head row's height plus one pixel of grid line.
    for (int32_t r = 0; r < CountHeadRows(); ++r) y1 += TDrawGrid::GetRowHeights(r) + 1;
    // With no data rows, the placeholder row is painted over with the control colour, and the
    // message is centred in the area below the headers.
    if (GetNrOfRows() == 0) {
        const vcl::TRect area{0, y1, GridWidth(), GridHeight()};
        cv.Brush().SetStyle(vcl::bsSolid);
        cv.Brush().SetColor(GetColor());
        cv.FillRect(area);
        if (!emptyMsg_.empty()) {
            cv.Font().Assign(&Font());
            cv.Font().SetColor(colorEmptyMsg_);
            cv.Brush().SetStyle(vcl::bsClear);
            const int32_t x = (GetWidth() - cv.TextWidth(emptyMsg_)) / 2;
            const int32_t y = y1 + (GetHeight() - y1 - cv.TextHeight(emptyMsg_)) / 2 - 2;
            cv.TextRect(area, x, y, emptyMsg_);
            cv.Brush().SetStyle(vcl::bsSolid);
        }
    }
    const int32_t i = interRow_;
    const int32_t top = TDrawGrid::GetTopRow();
    // Only when the indicated row is at or below the first visible data row. GetNrOfRows() + 1
    // denotes the line below the last row.
    if (i != 0 && i >= top - CountHeadRows() + 1 && i <= GetNrOfRows() + 1) {
        // Every body row is assumed to have the default height. Example: 1 head row, top row 1, i
        // = 3, default height 20 and y1 = 21 give y = 63, the top edge of data row 3.
        const int32_t y = (CountHeadRows() + i - top - 1) * (GetDefaultRowHeight() + 1) + y1;
        cv.Pen().SetColor(interRowColor_);
        cv.Pen().SetWidth(interRowWidth_);
        cv.Pen().SetStyle(vcl::psSolid);
        cv.MoveTo(0, y);
        cv.LineTo(GridWidth(), y);
        cv.Pen().SetWidth(1);
    }
}

void TReportListView::DrawCell(int32_t ACol, int32_t ARow, const vcl::TRect& ARect, vcl::TGridDrawState AState)
{
    vcl::TCanvas& cv = Canvas();
    cv.Font().Assign(&Font());
    const bool fixed = AState.Contains(vcl::gdFixed);
    vcl::TRect fill = ARect;
    // Without grid lines the fill also covers the pixel the line would use, so neighbouring cells
    // touch.
    if (!fixed && !GetOptions().Contains(vcl::goVertLine)) ++fill.Right;
    if (!fixed && !GetOptions().Contains(vcl::goHorzLine)) ++fill.Bottom;
    // The text box is inset 4 pixels on the left, 2 at the top and 5 on the right.
    vcl::TRect text{ARect.Left + 4, ARect.Top + 2, ARect.Right - 5, ARect.Bottom};
    const int32_t dataCol = ACol + 1;
    const vcl::TAlignment align = GetColAlignment(dataCol);
    cv.Brush().SetStyle(vcl::bsSolid);

    if (ARow < CountHeadRows()) {
        // The common header is painted across all columns by Paint.
        if (!(comHdVis_ && ARow == 0)) {
            cv.Brush().SetColor(colorColHd_);
            cv.FillRect(fill);
            cv.Font().SetColor(colorColHdText_);
            cv.Brush().SetStyle(vcl::bsClear);
            std::string s = data_->GetColName(dataCol);
            const bool sortCol = data_->GetSortColumn() == dataCol;
            const int32_t colW = ARect.Width();
            // room subtracts the 9 pixels of padding and, for the sorted column, 13 pixels for the
            // arrow.
            const int32_t room = colW - 9 - (sortCol ? 13 : 0);
            const int32_t w = cv.TextWidth(s);
            if (w > room && w > 0) {
                // The number of characters kept is estimated from the average character width.
                // Example: 20 characters 200 pixels wide with room = 100 give round(10 - 3) = 7
                // characters plus "...", and always at least 1 character.
                const double n = vcl::Round(static_cast<double>(s.size()) * room / w - 3);
                s = s.substr(0, static_cast<std::size_t>(std::max(1.0, n))) + "...";
            }
            const int32_t tw = cv.TextWidth(s);
            const bool italic = Font().GetStyle().Contains(vcl::fsItalic);
            int32_t x = text.Left;
            if (align == vcl::taRightJustify) x = text.Right - (tw + (italic ? 2 : 0));
            else if (align == vcl::taCenter) x = (text.Left + text.Right) / 2 - (tw + (italic ? 2 : 0)) / 2;
            cv.TextOut(x, text.Top, s);
            if (sortCol) {
                // The arrow goes 10 pixels after the text, or 11 before it for right-aligned
                // headers. It is capped to stay inside the column.
                int32_t cx = align == vcl::taRightJustify ? x - 11 : x + tw + 10;
                cx = std::min(cx, text.Left + colW - 11);
                const int32_t cy = (ARect.Top + ARect.Bottom) / 2;
                const int32_t l = cx - 4, r = cx + 4, t = cy - 3, b = cy + 3;
                if (data_->GetSortOrder()) {
                    // Pointing up.
                    Line(cv, cx, t, l, b, kGrey);
                    Line(cv, cx, t, r, b, kWhite);
                    Line(cv, l, b, r + 1, b, kWhite);
                } else {
                    Line(cv, l, t, r + 1, t, kGrey);
                    Line(cv, l, t, cx, b, kGrey);
                    Line(cv, r, t, cx, b, kWhite);
                }
            }
            Bevel(cv, ARect.Left, ARect.Top, ARect.Bottom, ARect.Right);
        }
        cv.Brush().SetStyle(vcl::bsSolid);
        TDrawGrid::DrawCell(ACol, ARow, text, AState);
        return;
    }

    const int32_t dataRow = DataRowOfGridRow(ARow);
    // Rows past the data, which means only the placeholder row, show empty text. For checkbox
    // columns the stored text's first character is the check flag and the rest is what is shown.
    std::string s = dataRow <= GetNrOfRows() ? data_->GetStored(dataCol, dataRow) : std::string();
    const bool check = data_->GetCheckedCol(dataCol);
    if (GetColumnIsPwd(dataCol)) s = "******";
    TColor fontColor = colorText_;
    TColor brush = colorBkNormal_;
    // Rows alternate in groups of rowColPattern_, starting with a shaded group. With a pattern of
    // 2, rows 1 and 2 are shaded, rows 3 and 4 normal, and so on.
    if (rowColPattern_ > 0 && ((dataRow - 1) / rowColPattern_) % 2 == 0) brush = colorBkShaded_;
    vcl::TFontStyles styles = Font().GetStyle();
    if (GetEnabled()) {
        const bool rowSel = dataRow <= GetNrOfRows() && RowMarked(dataRow);
        const bool colSel = GetColSelect(dataCol);
        // Precedence: a cell selected by both row and column, then by column only, then by row
        // only. A highlighted row or column overrides all of these. A disabled view keeps the
        // background and only greys the text.
        if (rowSel && colSel) {
            brush = colorSelBoth_;
            fontColor = colorSelBothText_;
        } else if (colSel) {
            brush = colorSelCol_;
            fontColor = colorSelColText_;
        } else if (rowSel) {
            brush = colorSelRow_;
            fontColor = colorSelRowText_;
        }
        if ((highRow_ != 0 && dataRow == highRow_) || (highCol_ != 0 && dataCol == highCol_)) {
            brush = colorHigh_;
            fontColor = colorHighText_;
            if (highBold_) styles.Include(vcl::fsBold);
        }
    } else {
        fontColor = vcl::clGrayText;
    }
    if (fixed) brush = 0x00C0C0C0;
    // The pen defaults to the brush so the cell rectangle has no visible border. The handler may
    // change the colours, the styles and the text itself, and shortening then applies to the
    // handler's text.
    TColor pen = brush;
    if (OnBeforeRenderCell) OnBeforeRenderCell(this, dataCol, dataRow, pen, brush, fontColor, styles, s);
    cv.Font().SetColor(fontColor);
    cv.Font().SetStyle(styles);

    // Shortening with "...".
    const int32_t offset = check ? 16 : 0;
    const int32_t avail = ARect.Width() - offset - 9;
    if (check) {
        const std::string vis = s.empty() ? std::string() : s.substr(1);
        const int32_t w = cv.TextWidth(vis);
        if (w > avail && w > 0 && !vis.empty()) {
            // The flag character is kept in front. Right-aligned text keeps its tail after "..."
            // and other text keeps its head before it. Here 4 characters are reserved against the
            // estimate instead of the header's 3.
            const int32_t n = std::max(1, vcl::SatRound(static_cast<double>(vis.size()) * avail / w - 4));
            const std::string first = s.substr(0, 1);
            if (align == vcl::taRightJustify)
                s = first + "..." + vis.substr(vis.size() - std::min<std::size_t>(vis.size(), static_cast<std::size_t>(n)));
            else
                s = first + vis.substr(0, static_cast<std::size_t>(n)) + "...";
        }
    } else {
        const int32_t w = cv.TextWidth(s);
        if (w > avail && w > 0 && !s.empty()) {
            const int32_t n = std::max(1, vcl::SatRound(static_cast<double>(s.size()) * avail / w - 4));
            const std::size_t k = std::min<std::size_t>(s.size(), static_cast<std::size_t>(n));
            s = align == vcl::taRightJustify ? "..." + s.substr(s.size() - k) : s.substr(0, k) + "...";
        }
    }
    cv.Pen().SetColor(pen);
    cv.Pen().SetWidth(1);
    cv.Pen().SetStyle(vcl::psSolid);
    cv.Brush().SetColor(brush);
    // Rectangle fills with the brush and outlines with the pen, so the handler's pen colour
    // becomes the cell's border.
    cv.Rectangle(fill);
    cv.Brush().SetStyle(vcl::bsClear);
    auto place = [&](const std::string& t) {
        const int32_t tw = cv.TextWidth(t);
        int32_t x = text.Left;
        if (align == vcl::taRightJustify) x = text.Right - tw;
        else if (align == vcl::taCenter) x = (text.Left + text.Right) / 2 - tw / 2;
        // The text is drawn one pixel above the text box's top.
        cv.TextOut(x, text.Top - 1, t);
    };
    if (check) {
        // With read-only checkmarks the box and tick are not drawn, but the text still moves 16
        // pixels right so the columns stay aligned.
        if (!s.empty() || showEmptyCbx_) {
            text.Left += 16;
            // A stored flag other than a space means checked; empty text is never checked.
            const bool checked = !s.empty() && s[0] != ' ';
            place(s.empty() ? std::string() : s.substr(1));
            if (!roCheckmarks_) {
                const TColor boxColor = GetEnabled() ? vcl::clBtnShadow : vcl::clGrayText;
                const int l = fill.Left, t = fill.Top;
                Line(cv, l + 4, t + 4, l + 15, t + 4, boxColor);
                cv.LineTo(l + 15, t + 15);
                cv.LineTo(l + 4, t + 15);
                cv.LineTo(l + 4, t + 4);
                if (checked) {
                    const TColor tick = GetEnabled() ? fontColor : vcl::clGrayText;
                    for (int k = 0; k < 3; ++k) {
                        // Each stroke is drawn three times one pixel lower, which gives a
                        // three-pixel-thick tick.
                        Line(cv, l + 6, t + 8 + k, l + 9, t + 11 + k, tick);
                        Line(cv, l + 8, t + 10 + k, l + 13, t + 5 + k, tick);
                    }
                }
            }
        }
    } else {
        place(s);
    }
    if (fixed) Bevel(cv, ARect.Left, ARect.Top, ARect.Bottom, ARect.Right);
    cv.Brush().SetStyle(vcl::bsSolid);
    TDrawGrid::DrawCell(ACol, ARow, text, AState);
}

// ---------------------------------------------------------------------------
// Input

bool TReportListView::SelectCell(int32_t ACol, int32_t ARow)
{
    vcl::TGridOptions o = GetOptions();
    // In-place editing is switched on only for editable columns and never in grid row 0.
    if (ARow != 0 && GetColumnEditable(ACol + 1)) o.Include(vcl::goEditing);
    else o.Exclude(vcl::goEditing);
    SetOptions(o);
    return TDrawGrid::SelectCell(ACol, ARow);
}

void TReportListView::TopLeftChanged()
{
    // The common header band and the inter-row line are drawn by Paint across several cells, so
    // the whole view is repainted after scrolling.
    Invalidate();
    TDrawGrid::TopLeftChanged();
}

std::string TReportListView::GetEditText(int32_t ACol, int32_t ARow)
{
    const int32_t row = DataRowOfGridRow(ARow);
    std::string s = data_->GetElem(ACol + 1, row);
    // The handler gets the grid's 0-based column but the data row, and may replace the text the
    // editor starts with.
    if (OnGetEditText) OnGetEditText(this, ACol, row, s);
    return s;
}

void TReportListView::SetEditText(int32_t ACol, int32_t ARow, const std::string& Value)
{
    // The event fires once, here (the base step would fire it again).
    const int32_t row = DataRowOfGridRow(ARow);
    data_->SetElem(ACol + 1, row, Value);
    if (OnSetEditText) OnSetEditText(this, ACol, row, Value);
}

vcl::TEditStyle TReportListView::GetEditStyle(int32_t ACol, int32_t)
{
    const TColumnFormat f = ParseColumnFormat(data_->GetColumnFormat(ACol + 1));
    // Columns of type 'c' or 'l' get a pick list in place; all others get a plain editor.
    return f.HasTypeGroup && (f.Type == 'c' || f.Type == 'l') ? vcl::esPickList : vcl::esSimple;
}

void TReportListView::GetPickList(int32_t ACol, int32_t, std::vector<std::string>& Items)
{
    const TColumnFormat f = ParseColumnFormat(data_->GetColumnFormat(ACol + 1));
    if (f.HasTypeGroup && (f.Type == 'c' || f.Type == 'l')) Items = SplitBar(f.Rest);
    // The drop-down row count is applied even when the format has no list type.
    if (f.DropDownCount > 0) SetDropDownRows(f.DropDownCount);
}

void TReportListView::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y)
{
    // Handlers called from here may destroy the view. The token is checked after each such call
    // before any member is touched.
    const auto alive = AliveToken();
    lastMouseX_ = X;
    lastMouseY_ = Y;
    int32_t col, row;
    MouseCell(X, Y, col, row);
    // A press on a column header sorts; the grid's own handling (column
    // sizing near a border) runs for the other presses.
    const bool headerSort = Button == vcl::mbLeft && !Shift.Contains(vcl::ssDouble) && row == -1 && sortEnabled_ &&
                            col >= 1 && !Sizing() && [&] {
                                const vcl::TRect rc = CellRect(col - 1, ColumnHeaderRow());
                                return X > rc.Left + kBorderZone && X < rc.Right - kBorderZone;
                            }();
    TDrawGrid::MouseDown(Button, Shift, X, Y);
    if (!*alive || Button != vcl::mbLeft) return;
    if (headerSort) {
        CursorGuard cursor(vcl::crHourGlass);
        // The record under the grid selection, by its storage row.
        int32_t stored = -1;
        const int32_t curRow = GetRow();
        // The selected record is remembered by its storage sort-order value, so that the grid
        // cursor can be moved back onto the same record after the rows are reordered.
        if (HasSelection() && curRow >= CountHeadRows() && DataRowOfGridRow(curRow) <= GetNrOfRows())
            stored = data_->Storage().GetSortOrder(DataRowOfGridRow(curRow));
        // Each header press flips the sort direction, whichever column is pressed.
        data_->SetHeaderSortToggle(!data_->GetHeaderSortToggle());
        data_->Sort(col, data_->GetSortColumnSec(), data_->GetHeaderSortToggle());
        if (stored > 0) {
            for (int32_t r = 1; r <= GetNrOfRows(); ++r)
                if (data_->Storage().GetSortOrder(r) == stored) {
                    MoveCurrent(GetCol() < 0 ? GetFixedCols() : GetCol(), GridRowOfDataRow(r));
                    break;
                }
        }
        Invalidate();
        return;
    }
    // Only single presses on data rows go on to editing, checkbox and selection handling.
    if (row < 1 || Shift.Contains(vcl::ssDouble)) return;
    {
        PaintGuard guard(*this);
        if (col >= 1) {
            vcl::TGridOptions o = GetOptions();
            if (GetColumnEditable(col)) o.Include(vcl::goEditing);
            else o.Exclude(vcl::goEditing);
            SetOptions(o);
        }
        if (data_->GetCheckedCol(col) && !roCheckmarks_) {
            const vcl::TRect rc = CellRect(col - 1, GridRowOfDataRow(row));
            const std::string st = data_->GetStored(col, row);
            // The toggle needs the press within the box zone and a box actually drawn there, which
            // means non-empty text or showEmptyCbx_.
            if (X - rc.Left < kCheckZone && (!st.empty() || showEmptyCbx_)) {
                const bool now = !data_->GetElemChecked(col, row);
                data_->SetElemChecked(col, row, now);
                if (OnCheckedChange) OnCheckedChange(this, now, col, row);
                // OnCheckedChange may destroy the view; the guard then must not touch it either,
                // so returning here is only safe while the token is checked first.
                if (!*alive) return;
            }
        }
        if (rowSelectMode_ == 1) {
            ClearRowMarks();
            MarkRow(row, true);
            ChangedSelection();
        } else if (rowSelectMode_ == 2) {
            if (Shift.Contains(vcl::ssShift)) {
                // Shift extends from the anchor, clamped into the data rows, and adds marks
                // without clearing the others.
                const int32_t a = std::clamp(anchorRow_, 1, GetNrOfRows());
                for (int32_t r = std::min(a, row); r <= std::max(a, row); ++r) MarkRow(r, true);
            } else {
                anchorRow_ = row;
                // Without Ctrl-based multi-selection, every plain click toggles its row. With it,
                // only Ctrl toggles, and a plain click leaves a single mark.
                if (Shift.Contains(vcl::ssCtrl) || !useCtrlMulti_) MarkRow(row, !RowMarked(row));
                else {
                    ClearRowMarks();
                    MarkRow(row, true);
                }
            }
            ChangedSelection();
        }
    }
    if (*alive) Invalidate();
}

void TReportListView::MouseMove(vcl::TShiftState Shift, int X, int Y)
{
    // Stored for DblClick, which receives no coordinates.
    lastMouseX_ = X;
    lastMouseY_ = Y;
    TDrawGrid::MouseMove(Shift, X, Y);
}

void TReportListView::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y)
{
    TDrawGrid::MouseUp(Button, Shift, X, Y);
    if (rowSelectMode_ != 2) return;
    int32_t c, r;
    MouseToCell(X, Y, c, r);
    bool below = false, right = false;
    // Releasing in the empty space below the last row (left button only) or right of the last
    // column clears every row mark in mode 2.
    if (r < 0 && Y >= 0) {
        // Below the last row or right of the last column.
        const vcl::TRect last = CellRect(std::max(0, GetColCount() - 1), GetRowCount() - 1);
        below = Button == vcl::mbLeft && !last.IsEmpty() && Y >= last.Bottom;
    }
    if (c < 0 && X >= 0) {
        int32_t xr = 0;
        for (int32_t k = 0; k < GetColCount(); ++k) {
            const vcl::TRect rc = CellRect(k, 0);
            if (!rc.IsEmpty()) xr = std::max(xr, rc.Right);
        }
        right = X >= xr && X < GridWidth();
    }
    if (below || right) {
        {
            PaintGuard g(*this);
            ClearRowMarks();
        }
        ChangedSelection();
    }
}

void TReportListView::DblClick()
{
    int32_t col, row;
    MouseCell(lastMouseX_, lastMouseY_, col, row);
    // A double click within kBorderZone pixels of a column header border fits the column left of
    // that border to its content. Zero-width columns are skipped when looking for it. Other header
    // double clicks do nothing, and the rest go to the base grid.
    if (row == -1) {
        // Near a border: the column left of it fits its content.
        const int32_t hr = ColumnHeaderRow();
        for (int32_t c = 0; c < GetColCount(); ++c) {
            const vcl::TRect rc = CellRect(c, hr);
            if (rc.IsEmpty()) continue;
            if (std::abs(lastMouseX_ - rc.Right) <= kBorderZone) {
                int32_t k = c;
                while (k > 0 && TDrawGrid::GetColWidths(k) == 0) --k;
                AutoColWidth(k + 1, true, 0);
                return;
            }
            if (std::abs(lastMouseX_ - rc.Left) <= kBorderZone && c > 0) {
                int32_t k = c - 1;
                while (k > 0 && TDrawGrid::GetColWidths(k) == 0) --k;
                AutoColWidth(k + 1, true, 0);
                return;
            }
        }
        return;
    }
    TDrawGrid::DblClick();
}

void TReportListView::KeyDown(uint16_t& Key, vcl::TShiftState Shift)
{
    // Key is copied because the base handler may change or clear it.
    const uint16_t k = Key;
    const auto alive = AliveToken();
    TDrawGrid::KeyDown(Key, Shift);
    if (!*alive) return;
    const bool nav = k == vcl::VK_UP || k == vcl::VK_DOWN || k == vcl::VK_LEFT || k == vcl::VK_RIGHT ||
                     k == vcl::VK_HOME || k == vcl::VK_END || k == vcl::VK_PRIOR || k == vcl::VK_NEXT;
    // In modes 1 and 2, moving with the navigation keys makes the new current row the only marked
    // row.
    if (!nav || rowSelectMode_ == 0 || !HasSelection()) return;
    const int32_t r = DataRowOfGridRow(GetRow());
    if (r < 1 || r > GetNrOfRows()) return;
    {
        PaintGuard g(*this);
        ClearRowMarks();
        MarkRow(r, true);
    }
    ChangedSelection();
    Invalidate();
}

void TReportListView::KeyPress(char& Key)
{
    // Enter, or a key already cleared to 0, moves down one row as the Down key would, including
    // the row-mark update in KeyDown. The key is then swallowed.
    if (autoAdvance_ && (Key == '\r' || Key == 0)) {
        uint16_t k = vcl::VK_DOWN;
        KeyDown(k, {});
        Key = 0;
        return;
    }
    TDrawGrid::KeyPress(Key);
}

// ---------------------------------------------------------------------------
// Reading

int32_t TReportListView::LoadLinesFromFile(int32_t Col, int32_t FirstRow, const std::string& FileName)
{
    // Returns what the data reports, after the grid dimensions have been rebuilt to match.
    const int32_t n = data_->LoadLinesFromFile(Col, FirstRow, FileName);
    RefreshGrid();
    return n;
}

bool TReportListView::ReadFromXMLString(const std::string& XMLText, const std::string& DataID)
{
    // On failure the grid is not rebuilt and the selection is kept. The same holds for the three
    // readers below.
    if (!data_->ReadFromXMLString(XMLText, DataID)) return false;
    ClearSelection();
    ResizeColumnArrays(GetNrOfColumns());
    RefreshGrid();
    return true;
}

bool TReportListView::ReadFromXMLStream(vcl::TStream& Stream, const std::string& DataID)
{
    if (!data_->ReadFromXMLStream(Stream, DataID)) return false;
    ClearSelection();
    RefreshGrid();
    return true;
}

bool TReportListView::ReadFromOpenXMLFile(vcl::TTextFile& F, const std::string& DataID)
{
    if (!data_->ReadFromOpenXMLFile(F, DataID)) return false;
    ClearSelection();
    RefreshGrid();
    return true;
}

bool TReportListView::LoadFromXMLFile(const std::string& FileName, const std::string& DataID)
{
    if (!data_->LoadFromXMLFile(FileName, DataID)) return false;
    ClearSelection();
    RefreshGrid();
    return true;
}

// ---------------------------------------------------------------------------
// Assignment

void TReportListView::Assign(const vcl::TPersistent* Source)
{
    const auto* s = dynamic_cast<const TReportListView*>(Source);
    if (!s) {
        // Any other source kind is left to the base grid.
        vcl::TDrawGrid::Assign(Source);
        return;
    }
    if (s == this) return;
    data_->Assign(s->data_.get());
    autoAdvance_ = s->autoAdvance_;
    lastMouseX_ = s->lastMouseX_;
    lastMouseY_ = s->lastMouseY_;
    // The handlers are copied as they are but are called with this view as sender.
    OnChange = s->OnChange;
    OnChangeSetup = s->OnChangeSetup;
    OnSelectedChange = s->OnSelectedChange;
    OnCheckedChange = s->OnCheckedChange;
    OnGetEditText = s->OnGetEditText;
    OnSetEditText = s->OnSetEditText;
    OnRequestEditFormat = s->OnRequestEditFormat;
    OnPercentDone = s->OnPercentDone;
    OnBeforeRenderCell = s->OnBeforeRenderCell;
    OnBeforeSortExchange = s->OnBeforeSortExchange;
    OnBeforeHTMLExport = s->OnBeforeHTMLExport;
    anchorRow_ = s->anchorRow_;
    rowSelectMode_ = s->rowSelectMode_;
    sortEnabled_ = s->sortEnabled_;
    useCtrlMulti_ = s->useCtrlMulti_;
    TDrawGrid::SetEnabled(s->GetEnabled());
    colorSelRow_ = s->colorSelRow_;
    colorSelRowText_ = s->colorSelRowText_;
    colorSelCol_ = s->colorSelCol_;
    colorSelColText_ = s->colorSelColText_;
    colorSelBoth_ = s->colorSelBoth_;
    colorSelBothText_ = s->colorSelBothText_;
    colorHigh_ = s->colorHigh_;
    colorHighText_ = s->colorHighText_;
    colorText_ = s->colorText_;
    colorBkNormal_ = s->colorBkNormal_;
    colorBkShaded_ = s->colorBkShaded_;
    colorComHd_ = s->colorComHd_;
    colorComHdText_ = s->colorComHdText_;
    colorColHd_ = s->colorColHd_;
    colorColHdText_ = s->colorColHdText_;
    colorEmptyMsg_ = s->colorEmptyMsg_;
    emptyMsg_ = s->emptyMsg_;
    highBold_ = s->highBold_;
    highRow_ = s->highRow_;
    highCol_ = s->highCol_;
    // Copied directly, so no repaint is triggered even when painting is switched back on.
    suppressPaint_ = s->suppressPaint_;
    rowColPattern_ = s->rowColPattern_;
    hdAlign_ = s->hdAlign_;
    comHdVis_ = s->comHdVis_;
    colHdVis_ = s->colHdVis_;
    showEmptyCbx_ = s->showEmptyCbx_;
    roCheckmarks_ = s->roCheckmarks_;
    interRow_ = s->interRow_;
    interRowColor_ = s->interRowColor_;
    interRowWidth_ = s->interRowWidth_;
    fixedFirstCol_ = s->fixedFirstCol_;
    try {
        colAlign_ = s->colAlign_;
        colEditable_ = s->colEditable_;
        colPwd_ = s->colPwd_;
    } catch (const std::bad_alloc&) {
        throw EPYXRepListError("Component \"" + GetName() + "\": not enough memory on heap");
    }
    // Column widths are copied after RefreshGrid has set the column count, so every copied width
    // has a column to go to.
    RefreshGrid();
    for (int32_t c = 0; c < GetColCount(); ++c) TDrawGrid::SetColWidths(c, s->TDrawGrid::GetColWidths(c));
    Invalidate();
}

void TReportListView::AssignTo(vcl::TPersistent& Dest) const
{
    // Another view is filled through its Assign. Any other destination goes to the base class.
    if (auto* d = dynamic_cast<TReportListView*>(&Dest)) {
        d->Assign(this);
        return;
    }
    vcl::TDrawGrid::AssignTo(Dest);
}

} // namespace PYX_replist
