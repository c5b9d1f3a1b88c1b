// The numeric table editor: layout, data access, drawing, editing, menus
// and the clipboard.
#include "widgetkit/PYX_ntabed.h"

#include "corekit/PYX_stringl.h"
#include "vcl/Clipboard.h"
#include "vcl/Cp1252.h"
#include "vcl/System.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>

namespace PYX_ntabed {

namespace {

// Background colour of the comment memo, also used for the top-left cell while the comment is
// being edited.
constexpr vcl::TColor kCommentColor = 0x00808000;
// Names and menu captions are cut to this many characters by Cut.
constexpr int32_t kCaptionMax = 50;

// The order must follow TDataMenuItem, because BuildMenus casts the index to that type; the first
// four entries receive submenus.
const char* const kDataCaptions[12] = {"Mark as type A", "Mark as type B", "Unmark type A", "Unmark type B",
                                       "Unmark All",     "Clear",          "Copy",          "Paste",
                                       "Data Read-Only", "Extract from Clipboard", "Select All",
                                       "Toggle Empty State"};
const char* const kHeadCaptions[4] = {"Edit Heading", "Change Precision", "Select Column", "Select Row"};
// The submenu index reaches MarkBlock as Sub: 0 marks the selected block, 1 the selected columns
// over all rows, 2 the selected rows over all columns, 3 the whole table.
const char* const kSubCaptions[4] = {"Range", "Column", "Row", "All"};

// Keeps at most n bytes.
std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Restores a flag on every exit path.
struct TFlagGuard {
    // The guard saves the flag's old value and sets the new one; its destructor puts the old value
    // back, so nested guards unwind in order and an exception cannot leave the flag set.
    bool& flag;
    bool old;
    TFlagGuard(bool& f, bool v) : flag(f), old(f) { f = v; }
    ~TFlagGuard() { flag = old; }
};

// Detaches the table's change notification for a bulk change.
struct TDetachChange {
    numkit::TDataTable& t;
    vcl::TNotifyEvent saved;
    // Moves the handler out so that cell writes in a bulk change do not each run DataHasChanged;
    // the caller sends one notification afterwards, and the destructor restores the handler on
    // every exit.
    explicit TDetachChange(numkit::TDataTable& T) : t(T), saved(std::move(T.OnChange)) { t.OnChange = nullptr; }
    ~TDetachChange() { t.OnChange = std::move(saved); }
};

// The box pictures of the read-only item.
void DrawBox(vcl::TBitmap& b, bool Checked)
{
    // A 13 x 13 white box with a black border; the check mark is drawn twice, one pixel apart, so
    // it is two pixels thick.
    b.SetSize(13, 13);
    vcl::TCanvas& c = b.Canvas();
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(vcl::clWhite);
    c.FillRect({0, 0, 13, 13});
    c.Pen().SetColor(vcl::clBlack);
    c.Brush().SetStyle(vcl::bsClear);
    c.Rectangle(0, 0, 13, 13);
    if (Checked) {
        for (int k = 0; k < 2; ++k) {
            c.MoveTo(3, 6 + k);
            c.LineTo(5, 8 + k);
            c.LineTo(10, 3 + k);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

TNTabEd::TNTabEd(vcl::TComponent* AOwner) : vcl::TDrawGrid(AOwner)
{
    // Allocation failures in this block are rethrown as EPYXNTabedError, with the component's name
    // in the message.
    try {
        table_ = new numkit::TDataTable(this);
        clip_ = new numkit::TDataTable(this);
        // The table is resized before OnResize is connected, so the decimal places for its 3
        // columns are set here by hand, 3 places each.
        table_->Resize(3, 4);
        decPlaces_.assign(3, 3);
        popD_ = new vcl::TPopupMenu(this);
        popD_->SetName("PopupDTAction");
        popH_ = new vcl::TPopupMenu(this);
        popH_->SetName("PopupHTAction");
        nameEdit_ = new vcl::TEdit(this);
        commentMemo_ = new vcl::TMemo(this);
    } catch (const std::bad_alloc&) {
        throw EPYXNTabedError("Component \"" + GetName() + "\": failed to initialize table editor (out of memory)");
    }
    // 5 x 5 grid: 3 data columns plus the row-name and attribute columns, and 4 data rows plus the
    // heading row, following the formula in DataHasBeenResized with the attribute column shown and
    // the attribute row hidden.
    SetColCount(5);
    SetRowCount(5);
    SetFixedCols(2);
    SetFixedRows(1);
    vcl::TDrawGrid::SetColWidths(0, 80);
    vcl::TDrawGrid::SetColWidths(1, attrColWidth_);
    SetColor(vcl::clWindow);
    SetFixedColor(vcl::clBtnFace);
    vcl::TGridOptions o = GetOptions();
    o.Include(vcl::goEditing);
    o.Include(vcl::goRangeSelect);
    SetOptions(o);

    // All four table notifications go through the editor's handlers, which keep the grid and
    // decPlaces_ in step with the table.
    table_->OnChange = [this](vcl::TObject* s) { DataHasChanged(s); };
    table_->OnChangeSetup = [this](vcl::TObject* s) { SetupHasChanged(s); };
    table_->OnResize = [this](vcl::TObject*, int32_t oc, int32_t orr, int32_t nc, int32_t nr) {
        DataHasBeenResized(oc, orr, nc, nr);
    };
    table_->OnSortExchange = [this](vcl::TObject*, uint8_t what, int32_t i1, int32_t i2, int32_t, int32_t) {
        ExchangeDuringSort(what, i1, i2);
    };

    // The name edit and the comment memo stay hidden; they get a parent and bounds only when
    // ShowNameEdit or ShowCommentMemo opens them.
    nameEdit_->SetVisible(false);
    nameEdit_->OnKeyDown = [this](vcl::TObject* s, uint16_t& k, vcl::TShiftState sh) { NameEditKey(s, k, sh); };
    commentMemo_->SetVisible(false);
    commentMemo_->SetColor(kCommentColor);
    commentMemo_->Font().SetColor(vcl::clWhite);
    commentMemo_->SetWantReturns(false);
    commentMemo_->OnKeyDown = [this](vcl::TObject* s, uint16_t& k, vcl::TShiftState sh) {
        CommentMemoKey(s, k, sh);
    };
    // Has to follow the creation of both popup menus, because BuildMenus fills them.
    BuildMenus();
}

TNTabEd::~TNTabEd()
{
    // The table's notifications must not reach a half-destroyed editor.
    if (table_) {
        // Each handler captures this, so it is cleared before the editor goes away.
        table_->OnChange = nullptr;
        table_->OnChangeSetup = nullptr;
        table_->OnResize = nullptr;
        table_->OnSortExchange = nullptr;
    }
    if (nameEdit_) nameEdit_->OnKeyDown = nullptr;
    if (commentMemo_) commentMemo_->OnKeyDown = nullptr;
}

// The data menu gets 12 items, the first four with four submenu items each, and the heading menu
// gets 4 items; every click ends in DataAction or HeadAction with the item's enum value.
void TNTabEd::BuildMenus()
{
    // Each new item is created with the editor as owner and appended to the parent's items.
    auto item = [this](vcl::TMenuItem& parent, const std::string& caption) {
        auto* it = new vcl::TMenuItem(this);
        it->SetCaption(caption);
        parent.Add(it);
        return it;
    };
    for (int i = 0; i < 12; ++i) {
        itemsD_[static_cast<size_t>(i)] = item(popD_->Items(), kDataCaptions[i]);
        const auto which = static_cast<TDataMenuItem>(i);
        // Items with submenus get no OnClick of their own; k is captured by value, so each submenu
        // item passes its own Sub.
        if (i < 4) {
            for (int k = 0; k < 4; ++k) {
                vcl::TMenuItem* s = item(*itemsD_[static_cast<size_t>(i)], kSubCaptions[k]);
                subItems_[static_cast<size_t>(i)][static_cast<size_t>(k)] = s;
                s->OnClick = [this, which, k](vcl::TObject*) { DataAction(which, k); };
            }
        } else {
            itemsD_[static_cast<size_t>(i)]->OnClick = [this, which](vcl::TObject*) { DataAction(which, 0); };
        }
    }
    for (int i = 0; i < 4; ++i) {
        itemsH_[static_cast<size_t>(i)] = item(popH_->Items(), kHeadCaptions[i]);
        const auto which = static_cast<THeadMenuItem>(i);
        itemsH_[static_cast<size_t>(i)]->OnClick = [this, which](vcl::TObject*) { HeadAction(which); };
    }
    // The enabled state is refreshed each time the menu opens; the direct call also sets it once
    // at construction.
    popD_->OnPopup = [this](vcl::TObject*) { DataPopupOpens(); };
    DataPopupOpens();
}

// ---------------------------------------------------------------------------
// Notifications

void TNTabEd::ChangedData()
{
    // The OnChange event of the editor itself, separate from the table's notification.
    if (OnChange) OnChange(this);
}

void TNTabEd::ChangedHeading()
{
    if (OnHeadingChanged) OnHeadingChanged(this);
}

void TNTabEd::ChangedSetup()
{
    // Skipped while painting is suppressed or an update is open, and not replayed later; otherwise
    // the current cell is recorded before OnChangeSetup runs.
    if (suppressPaint_ || updating_ > 0) return;
    curCol_ = GetCol();
    curRow_ = GetRow();
    if (OnChangeSetup) OnChangeSetup(this);
}

// Suppressed repaints are dropped, not queued; SetSuppressPaint(false) and the outermost EndUpdate
// make up for them with one repaint.
void TNTabEd::Repaint()
{
    if (suppressPaint_ || updating_ > 0) return;
    Invalidate();
}

void TNTabEd::DataHasChanged(vcl::TObject*)
{
    ChangedData();
    Repaint();
}

void TNTabEd::SetupHasChanged(vcl::TObject*)
{
    ChangedSetup();
    Repaint();
}

void TNTabEd::EndUpdate()
{
    // Extra calls at a count of 0 do nothing; only the call that brings the count to 0 repaints.
    if (updating_ > 0 && --updating_ == 0) Repaint();
}

// Added grid columns and rows copy the width and height of the old last ones. Example: with the
// attribute column shown, going from 3 to 5 data columns grows the grid from 5 to 7 columns, and
// columns 5 and 6 take column 4's width.
void TNTabEd::DataHasBeenResized(int32_t, int32_t, int32_t NewCols, int32_t NewRows)
{
    const int32_t oldGC = GetColCount(), oldGR = GetRowCount();
    const int32_t lastW = vcl::TDrawGrid::GetColWidths(oldGC - 1);
    const int32_t lastH = GetRowHeights(oldGR - 1);
    // The grid always keeps one scrollable column and row, also for an
    // empty table; they are drawn empty.
    const int32_t gc = std::max(NewCols, 1) + a_ + 1, gr = std::max(NewRows, 1) + b_ + 1;
    SetColCount(gc);
    SetRowCount(gr);
    for (int32_t c = oldGC; c < gc; ++c) vcl::TDrawGrid::SetColWidths(c, lastW);
    for (int32_t r = oldGR; r < gr; ++r) SetRowHeights(r, lastH);
    // Places for new columns copy the last column's, or 3 when there were none; shrinking drops
    // places from the end.
    const uint8_t lastD = decPlaces_.empty() ? 3 : decPlaces_.back();
    try {
        decPlaces_.resize(static_cast<size_t>(std::max(NewCols, 0)), lastD);
    } catch (const std::bad_alloc&) {
        throw EPYXNTabedError("Component \"" + GetName() + "\": not enough memory on heap");
    }
    Repaint();
}

// Only column exchanges (What == 1) move places, because places are kept per column; the 1-based
// indexes must both lie inside decPlaces_.
void TNTabEd::ExchangeDuringSort(uint8_t What, int32_t i1, int32_t i2)
{
    if (What != 1) return;
    const auto n = static_cast<int32_t>(decPlaces_.size());
    if (i1 >= 1 && i1 <= n && i2 >= 1 && i2 <= n)
        std::swap(decPlaces_[static_cast<size_t>(i1 - 1)], decPlaces_[static_cast<size_t>(i2 - 1)]);
}

// ---------------------------------------------------------------------------
// Dimensions and layout

void TNTabEd::Redimension(int32_t Cols, int32_t Rows)
{
    // Throws when either size is below 1 or the table refuses it; on success the grid follows
    // through OnResize and DataHasBeenResized.
    if (Cols < 1 || Rows < 1 || !table_->Resize(Cols, Rows))
        throw EPYXNTabedError("Component \"" + GetName() + "\": the table cannot take " + std::to_string(Cols) +
                              " columns and " + std::to_string(Rows) + " rows");
    ChangedSetup();
}

void TNTabEd::SetNrCols(int32_t n) { Redimension(n, GetNrRows()); }
void TNTabEd::SetNrRows(int32_t n) { Redimension(GetNrCols(), n); }

namespace {
// Runs Action with suppressPaint_ set, so the Repaint and ChangedSetup caused by table
// notifications are dropped and the caller repaints once; ChangedData is not gated and still
// reaches OnChange.
template <class F>
void Quietly(bool& SuppressFlag, F&& Action)
{
    TFlagGuard g(SuppressFlag, true);
    Action();
}
} // namespace

void TNTabEd::InsertRow(int32_t r)
{
    // r may be one past the last row, which appends a row.
    if (r < 1 || r > GetNrRows() + 1) return;
    Quietly(suppressPaint_, [&] { table_->InsertRow(r); });
    Repaint();
}

void TNTabEd::InsertColumn(int32_t c)
{
    if (c < 1 || c > GetNrCols() + 1) return;
    // The new column takes the places of the column now at c, or of the last column when
    // appending.
    const uint8_t d = decPlaces_.empty() ? 3 : decPlaces_[static_cast<size_t>(std::min(c, GetNrCols()) - 1)];
    Quietly(suppressPaint_, [&] {
        if (table_->InsertColumn(c)) {
            // The resize appended a place for the new column; move it to c.
            decPlaces_.pop_back();
            decPlaces_.insert(decPlaces_.begin() + (c - 1), d);
        }
    });
    Repaint();
}

void TNTabEd::RemoveRow(int32_t r)
{
    // The last row is never removed; the in-place editor is closed before its row can go.
    if (GetNrRows() < 2 || r < 1 || r > GetNrRows()) return;
    HideEditor();
    Quietly(suppressPaint_, [&] { table_->RemoveRow(r); });
    Repaint();
}

void TNTabEd::RemoveColumn(int32_t c)
{
    if (GetNrCols() < 2 || c < 1 || c > GetNrCols()) return;
    HideEditor();
    // The resize during removal drops the last place, which belongs to the wrong column unless c
    // is last. Example: {2, 5, 7} with column 1 removed: the copy is restored and entry 0 erased,
    // giving {5, 7}.
    const std::vector<uint8_t> before = decPlaces_;
    Quietly(suppressPaint_, [&] {
        if (table_->RemoveColumn(c)) {
            decPlaces_ = before;
            decPlaces_.erase(decPlaces_.begin() + (c - 1));
        }
    });
    Repaint();
}

void TNTabEd::MirrorRows()
{
    Quietly(suppressPaint_, [&] { table_->MirrorRows(); });
    Repaint();
}

void TNTabEd::MirrorColumns()
{
    Quietly(suppressPaint_, [&] {
        table_->MirrorColumns();
        // Reversed along with the columns, so each column keeps its places.
        std::reverse(decPlaces_.begin(), decPlaces_.end());
    });
    Repaint();
}

void TNTabEd::SetRowAttVis(bool v)
{
    // a_ is 1 while the attribute column is shown.
    if (v == (a_ == 1)) return;
    // Column widths of the grid move along with the inserted or removed column.
    std::vector<int32_t> w;
    for (int32_t c = 0; c < GetColCount(); ++c) w.push_back(vcl::TDrawGrid::GetColWidths(c));
    const int32_t keepCol = GetCol(), keepRow = GetRow();
    if (v) {
        w.insert(w.begin() + 1, attrColWidth_);
    } else {
        // The hidden column's width is remembered for the next time the column is shown.
        attrColWidth_ = w[1];
        w.erase(w.begin() + 1);
    }
    a_ = v ? 1 : 0;
    SetColCount(static_cast<int32_t>(w.size()));
    SetFixedCols(a_ + 1);
    for (size_t c = 0; c < w.size(); ++c) vcl::TDrawGrid::SetColWidths(static_cast<int32_t>(c), w[c]);
    // Moves the current cell by one column, so it stays on the same data cell.
    if (keepCol >= 0) MoveCurrent(keepCol + (v ? 1 : -1), keepRow);
    ChangedSetup();
    Repaint();
}

void TNTabEd::SetColAttVis(bool v)
{
    if (v == (b_ == 1)) return;
    std::vector<int32_t> h;
    for (int32_t r = 0; r < GetRowCount(); ++r) h.push_back(GetRowHeights(r));
    const int32_t keepCol = GetCol(), keepRow = GetRow();
    // A newly shown attribute row takes the height of the heading row.
    if (v) h.insert(h.begin() + 1, h[0]);
    else h.erase(h.begin() + 1);
    b_ = v ? 1 : 0;
    SetRowCount(static_cast<int32_t>(h.size()));
    SetFixedRows(b_ + 1);
    for (size_t r = 0; r < h.size(); ++r) SetRowHeights(static_cast<int32_t>(r), h[r]);
    if (keepRow >= 0) MoveCurrent(keepCol, keepRow + (v ? 1 : -1));
    ChangedSetup();
    Repaint();
}

int32_t TNTabEd::GetColWidths(int32_t c) const noexcept
{
    // -1 addresses the attribute column and gives its stored width while it is hidden; 0 is the
    // row-name column and 1..NrCols the data columns; other indexes give 0.
    if (c == -1) return a_ == 1 ? vcl::TDrawGrid::GetColWidths(1) : attrColWidth_;
    if (c < 0 || c > GetNrCols()) return 0;
    return vcl::TDrawGrid::GetColWidths(c == 0 ? 0 : c + a_);
}

void TNTabEd::SetColWidths(int32_t c, int32_t w)
{
    // Setting -1 while the attribute column is hidden only stores the width for when it is shown;
    // an out-of-range index changes nothing and fires no ChangedSetup.
    if (c == -1) {
        attrColWidth_ = w;
        if (a_ == 1) vcl::TDrawGrid::SetColWidths(1, w);
    } else if (c == 0) {
        vcl::TDrawGrid::SetColWidths(0, w);
    } else if (c > 0 && c <= GetNrCols()) {
        vcl::TDrawGrid::SetColWidths(c + a_, w);
    } else {
        return;
    }
    ChangedSetup();
}

int32_t TNTabEd::GetRowHeight(int32_t r) const noexcept
{
    // -1 addresses the attribute row and gives 0 while it is hidden; 0 is the heading row.
    if (r == -1) return b_ == 1 ? GetRowHeights(1) : 0;
    if (r < 0 || r > GetNrRows()) return 0;
    return GetRowHeights(r == 0 ? 0 : r + b_);
}

void TNTabEd::SetRowHeight(int32_t r, int32_t h)
{
    // -1 while the attribute row is hidden and out-of-range rows are ignored, and no ChangedSetup
    // follows.
    if (r == -1 && b_ == 1) SetRowHeights(1, h);
    else if (r == 0) SetRowHeights(0, h);
    else if (r > 0 && r <= GetNrRows()) SetRowHeights(r + b_, h);
}

int32_t TNTabEd::TextW(const std::string& s)
{
    vcl::TCanvas& cv = Canvas();
    // Measured in the control's font, which is copied onto the canvas first.
    cv.Font().Assign(&Font());
    return cv.TextWidth(s);
}

// The widest text plus Extra plus 8, at least 4, becomes the new width. Column -1 measures
// "Attrib" or "255", column 0 a position sample and the row names, and a data column its heading,
// attribute and cell texts. Example: a widest text of 40 with Extra 0 gives 48.
int32_t TNTabEd::AutoColWidth(int32_t c, bool IncludeHeader, int32_t Extra)
{
    int32_t w = 0;
    if (c == -1) {
        w = TextW(IncludeHeader ? "Attrib" : "255");
    } else if (c == 0) {
        w = TextW("999:9999");
        for (int32_t r = 1; r <= GetNrRows(); ++r) w = std::max(w, TextW(GetRowName(r)));
    } else if (c <= GetNrCols()) {
        if (IncludeHeader) w = TextW(GetColName(c));
        w = std::max(w, TextW(std::to_string(GetColAttrib(c))));
        for (int32_t r = 1; r <= GetNrRows(); ++r) w = std::max(w, TextW(CellText(c, r)));
    } else {
        return 0;
    }
    const int32_t result = std::max(w + Extra + 8, 4);
    SetColWidths(c, result);
    return result;
}

int32_t TNTabEd::AutoRowHeight(int32_t r, int32_t Extra)
{
    vcl::TCanvas& cv = Canvas();
    cv.Font().Assign(&Font());
    // The sample holds tall and descending glyphs; its height plus Extra plus 2, at least 8,
    // becomes the row height, and the row is only set when its height differs.
    const int32_t h = std::max(cv.TextHeight("9GMg\xDC$\xA7[{|") + Extra + 2, 8);
    if (GetRowHeight(r) != h) SetRowHeight(r, h);
    return h;
}

void TNTabEd::ApplyRowHeights()
{
    // The height depends on the font only: set once per font, and only
    // where it differs.
    if (!optimizeRowHeight_) return;
    // Every row from the attribute row to the last gets the same height, which is also kept in
    // optimizedHeight_; turning the option off leaves the current heights as they are.
    for (int32_t r = -1; r <= GetNrRows(); ++r) optimizedHeight_ = AutoRowHeight(r, 3);
}

void TNTabEd::SetOptimizeRowHeight(bool v)
{
    if (v == optimizeRowHeight_) return;
    optimizeRowHeight_ = v;
    ApplyRowHeights();
}

void TNTabEd::FontChanged()
{
    vcl::TDrawGrid::FontChanged();
    ApplyRowHeights();
}

void TNTabEd::SetDefColWidth(int32_t w)
{
    // The default width applies to all columns, so the row-name column is put back to 80 and the
    // attribute column to its stored width.
    SetDefaultColWidth(w);
    vcl::TDrawGrid::SetColWidths(0, 80);
    if (a_ == 1) vcl::TDrawGrid::SetColWidths(1, attrColWidth_);
    ChangedSetup();
}

void TNTabEd::SetNumWidth(int32_t w)
{
    // Accepts 1..20; ChangedSetup fires even for a rejected value.
    if (w >= 1 && w <= 20 && w != numWidth_) {
        numWidth_ = w;
        Repaint();
    }
    ChangedSetup();
}

// ---------------------------------------------------------------------------
// Data

bool TNTabEd::GetIsEmpty(int32_t c, int32_t r) const noexcept
{
    // Only the flag is read here; no range check is made before asking the table.
    return (table_->GetCellState(c, r) & numkit::csEmpty) != 0;
}

void TNTabEd::SetIsEmpty(int32_t c, int32_t r, bool v)
{
    if (c < 1 || c > GetNrCols() || r < 1 || r > GetNrRows()) return;
    const uint8_t s = table_->GetCellState(c, r);
    table_->SetCellState(c, r, v ? (s | numkit::csEmpty) : (s & ~numkit::csEmpty));
}

bool TNTabEd::GetElemMarkedA(int32_t c, int32_t r) const noexcept
{
    return (table_->GetCellState(c, r) & numkit::csMarkA) != 0;
}

bool TNTabEd::GetElemMarkedB(int32_t c, int32_t r) const noexcept
{
    return (table_->GetCellState(c, r) & numkit::csMarkB) != 0;
}

void TNTabEd::SetElemMarkedA(int32_t c, int32_t r, bool v)
{
    if (c < 1 || c > GetNrCols() || r < 1 || r > GetNrRows()) return;
    const uint8_t s = table_->GetCellState(c, r);
    {
        // Marks count as setup, not data, so the table's change event is detached and ChangedSetup
        // reports the change instead.
        TDetachChange d(*table_);
        table_->SetCellState(c, r, v ? (s | numkit::csMarkA) : (s & ~numkit::csMarkA));
    }
    Repaint();
    ChangedSetup();
}

void TNTabEd::SetElemMarkedB(int32_t c, int32_t r, bool v)
{
    if (c < 1 || c > GetNrCols() || r < 1 || r > GetNrRows()) return;
    const uint8_t s = table_->GetCellState(c, r);
    {
        TDetachChange d(*table_);
        table_->SetCellState(c, r, v ? (s | numkit::csMarkB) : (s & ~numkit::csMarkB));
    }
    Repaint();
    ChangedSetup();
}

// True when any cell of the row carries mark A or mark B; rows outside the table give false.
bool TNTabEd::IfRowMarked(int32_t r) const noexcept
{
    if (r < 1 || r > GetNrRows()) return false;
    for (int32_t c = 1; c <= GetNrCols(); ++c)
        if (table_->GetCellState(c, r) & (numkit::csMarkA | numkit::csMarkB)) return true;
    return false;
}

bool TNTabEd::IfColumnMarked(int32_t c) const noexcept
{
    if (c < 1 || c > GetNrCols()) return false;
    for (int32_t r = 1; r <= GetNrRows(); ++r)
        if (table_->GetCellState(c, r) & (numkit::csMarkA | numkit::csMarkB)) return true;
    return false;
}

bool TNTabEd::IfAnyMarked() const noexcept
{
    for (int32_t r = 1; r <= GetNrRows(); ++r)
        if (IfRowMarked(r)) return true;
    return false;
}

// Counts over the whole table; a cell with both marks counts once here and once for B.
int32_t TNTabEd::NrOfMarkedDataA() const noexcept
{
    int32_t n = 0;
    for (int32_t c = 1; c <= GetNrCols(); ++c)
        for (int32_t r = 1; r <= GetNrRows(); ++r) n += (table_->GetCellState(c, r) & numkit::csMarkA) != 0;
    return n;
}

int32_t TNTabEd::NrOfMarkedDataB() const noexcept
{
    int32_t n = 0;
    for (int32_t c = 1; c <= GetNrCols(); ++c)
        for (int32_t r = 1; r <= GetNrRows(); ++r) n += (table_->GetCellState(c, r) & numkit::csMarkB) != 0;
    return n;
}

// Set ORs Bits into each cell's state and clearing removes them, leaving other state bits alone.
// For Sub 0..2 an empty selection changes nothing; Sub 3 always covers the whole table.
void TNTabEd::MarkBlock(uint8_t Bits, bool Set, int32_t Sub)
{
    int32_t c1 = 1, r1 = 1, c2 = GetNrCols(), r2 = GetNrRows();
    if (Sub != 3) {
        const vcl::TGridRect s = DataSelection();
        if (s.Right < s.Left) return;
        if (Sub == 0 || Sub == 1) c1 = s.Left, c2 = s.Right;
        if (Sub == 0 || Sub == 2) r1 = s.Top, r2 = s.Bottom;
    }
    {
        TDetachChange d(*table_);
        for (int32_t c = c1; c <= c2; ++c)
            for (int32_t r = r1; r <= r2; ++r) {
                const uint8_t s = table_->GetCellState(c, r);
                table_->SetCellState(c, r, Set ? (s | Bits) : (s & ~Bits));
            }
    }
    Repaint();
    ChangedSetup();
}

void TNTabEd::MarkAllElemsA() { MarkBlock(numkit::csMarkA, true, 3); }
void TNTabEd::MarkAllElemsB() { MarkBlock(numkit::csMarkB, true, 3); }
void TNTabEd::UnMarkAllElems() { MarkBlock(numkit::csMarkA | numkit::csMarkB, false, 3); }

void TNTabEd::SetColName(int32_t c, const std::string& Name)
{
    if (c < 1 || c > GetNrCols()) return;
    // Longer names are cut to 50 characters.
    table_->SetColName(c, Cut(Name, kCaptionMax)); // the table notifies
}

void TNTabEd::SetRowName(int32_t r, const std::string& Name)
{
    if (r < 1 || r > GetNrRows()) return;
    table_->SetRowName(r, Cut(Name, kCaptionMax));
}

void TNTabEd::SetColAttrib(int32_t c, uint8_t v)
{
    // Out-of-range columns are ignored.
    if (c >= 1 && c <= GetNrCols()) table_->SetColAttrib(c, v);
}

void TNTabEd::SetRowAttrib(int32_t r, uint8_t v)
{
    if (r >= 1 && r <= GetNrRows()) table_->SetRowAttrib(r, v);
}

uint8_t TNTabEd::GetDecPlaces(int32_t c) const noexcept
{
    // Columns outside decPlaces_ report 0 places.
    if (c < 1 || c > static_cast<int32_t>(decPlaces_.size())) return 0;
    return decPlaces_[static_cast<size_t>(c - 1)];
}

void TNTabEd::SetDecPlaces(int32_t c, int8_t Places)
{
    if (c < 1 || c > static_cast<int32_t>(decPlaces_.size())) return;
    // Negative values store 255, which CopyText passes to strff as -1; more than 10 places are
    // stored as 10. Example: 12 becomes 10 and -1 becomes 255.
    const uint8_t v = Places < 0 ? 255 : static_cast<uint8_t>(std::min<int>(Places, 10));
    decPlaces_[static_cast<size_t>(c - 1)] = v;
    Repaint();
    ChangedSetup();
}

void TNTabEd::SetComment(const std::string& s)
{
    // Control characters are removed before the comment is stored.
    table_->SetFComment(PYX_stringl::RemoveControlChars(s)); // the table notifies
}

// Values and states are cleared, names are reset to "C-n" and "R-n", and every column gets 3
// places; the notifications are held back and sent once at the end.
void TNTabEd::Clear()
{
    Quietly(suppressPaint_, [&] {
        TDetachChange d(*table_);
        table_->Clear();
        for (int32_t c = 1; c <= GetNrCols(); ++c) table_->SetColName(c, "C-" + std::to_string(c));
        for (int32_t r = 1; r <= GetNrRows(); ++r) table_->SetRowName(r, "R-" + std::to_string(r));
        std::fill(decPlaces_.begin(), decPlaces_.end(), uint8_t{3});
    });
    ChangedData();
    Repaint();
}

// Read-only removes goEditing and closes an open editor; the menu's box picture shows the new
// state. MouseUp applies the same option again after each release.
void TNTabEd::SetDataReadOnly(bool v)
{
    if (v == dataReadOnly_) return;
    dataReadOnly_ = v;
    vcl::TGridOptions o = GetOptions();
    if (v) {
        HideEditor();
        o.Exclude(vcl::goEditing);
    } else {
        o.Include(vcl::goEditing);
    }
    SetOptions(o);
    DrawBox(itemsD_[dmReadOnly]->Bitmap(), v);
}

void TNTabEd::SetSuppressPaint(bool v)
{
    // Turning suppression off repaints once, to make up for the repaints dropped while it was on.
    if (v == suppressPaint_) return;
    suppressPaint_ = v;
    if (!v) Repaint();
}

// ---------------------------------------------------------------------------
// Sorting, finding, assignment

namespace {
// Puts the pair in order and clamps it to 1..n. Example: (5, 2) with n = 4 becomes (2, 4).
void ClampRange(int32_t& a, int32_t& b, int32_t n)
{
    if (a > b) std::swap(a, b);
    a = std::max(a, 1);
    b = std::min(b, n);
}
} // namespace

// Only KeyRow, the direction and the column range are used; the row bounds and the final flag are
// ignored, as in the other sort methods.
bool TNTabEd::SortCols(int32_t KeyRow, bool Ascending, int32_t C1, int32_t, int32_t C2, int32_t, bool)
{
    ClampRange(C1, C2, GetNrCols());
    bool done = false;
    Quietly(suppressPaint_, [&] { done = table_->SortColumns(numkit::skValue, KeyRow, Ascending, C1, C2); });
    Repaint();
    return done;
}

bool TNTabEd::SortRows(int32_t KeyCol, bool Ascending, int32_t, int32_t R1, int32_t, int32_t R2, bool)
{
    ClampRange(R1, R2, GetNrRows());
    bool done = false;
    Quietly(suppressPaint_, [&] { done = table_->SortRows(numkit::skValue, KeyCol, Ascending, R1, R2); });
    Repaint();
    return done;
}

bool TNTabEd::SortColNames(bool Ascending, int32_t C1, int32_t, int32_t C2, int32_t)
{
    ClampRange(C1, C2, GetNrCols());
    bool done = false;
    Quietly(suppressPaint_, [&] { done = table_->SortColumns(numkit::skName, 0, Ascending, C1, C2); });
    Repaint();
    return done;
}

bool TNTabEd::SortRowNames(bool Ascending, int32_t, int32_t R1, int32_t, int32_t R2)
{
    ClampRange(R1, R2, GetNrRows());
    bool done = false;
    Quietly(suppressPaint_, [&] { done = table_->SortRows(numkit::skName, 0, Ascending, R1, R2); });
    Repaint();
    return done;
}

bool TNTabEd::SortColAttributes(bool Ascending, int32_t C1, int32_t, int32_t C2, int32_t)
{
    ClampRange(C1, C2, GetNrCols());
    bool done = false;
    Quietly(suppressPaint_, [&] { done = table_->SortColumns(numkit::skAttribute, 0, Ascending, C1, C2); });
    Repaint();
    return done;
}

bool TNTabEd::SortRowAttributes(bool Ascending, int32_t, int32_t R1, int32_t, int32_t R2)
{
    ClampRange(R1, R2, GetNrRows());
    bool done = false;
    Quietly(suppressPaint_, [&] { done = table_->SortRows(numkit::skAttribute, 0, Ascending, R1, R2); });
    Repaint();
    return done;
}

int32_t TNTabEd::FindColIndex(const std::string& Name) const
{
    // The first name that matches without regard to case wins; -1 means none matches.
    for (int32_t c = 1; c <= GetNrCols(); ++c)
        if (vcl::AnsiSameText(table_->GetColName(c), Name)) return c;
    return -1;
}

int32_t TNTabEd::FindRowIndex(const std::string& Name) const
{
    for (int32_t r = 1; r <= GetNrRows(); ++r)
        if (vcl::AnsiSameText(table_->GetRowName(r), Name)) return r;
    return -1;
}

void TNTabEd::AssignAnotherDataMatrix(const numkit::TDataTable& Source)
{
    // Assigning the editor's own table does nothing; an empty source throws before anything
    // changes.
    if (&Source == table_) return;
    if (Source.GetNrOfColumns() < 1 || Source.GetNrOfRows() < 1)
        throw EPYXNTabedError("Component \"" + GetName() + "\": the table cannot take an empty table");
    HideEditor();
    // The old column count is taken before DataHasBeenResized resizes decPlaces_, so that every
    // added column can then be given 3 places rather than the inherited ones.
    const size_t oldCols = decPlaces_.size();
    Quietly(suppressPaint_, [&] {
        TDetachChange d(*table_);
        table_->Assign(&Source);
    });
    // Assign resizes without the resize notification: bring the grid along.
    DataHasBeenResized(static_cast<int32_t>(oldCols), 0, Source.GetNrOfColumns(), Source.GetNrOfRows());
    for (size_t c = oldCols; c < decPlaces_.size(); ++c) decPlaces_[c] = 3;
    ChangedData();
    Repaint();
}

void TNTabEd::CopyContentsFrom(const TNTabEd& Source)
{
    if (&Source == this) return;
    // The table comes first, because assigning it resets decPlaces_; the source's places are
    // copied afterwards, when both tables have the same number of columns.
    AssignAnotherDataMatrix(*Source.table_);
    decPlaces_ = Source.decPlaces_;
    numWidth_ = Source.numWidth_;
    clipFullPrec_ = Source.clipFullPrec_;
    colorNormal_ = Source.colorNormal_;
    colorSelected_ = Source.colorSelected_;
    colorMarkA_ = Source.colorMarkA_;
    colorMarkB_ = Source.colorMarkB_;
    colorMarkBoth_ = Source.colorMarkBoth_;
    boldMarks_ = Source.boldMarks_;
    boldSelHeads_ = Source.boldSelHeads_;
    SetRowAttVis(Source.a_ == 1);
    SetColAttVis(Source.b_ == 1);
    SetDataReadOnly(Source.dataReadOnly_);
    ChangedSetup();
    Repaint();
}

// ---------------------------------------------------------------------------
// Colours

void TNTabEd::SetColorBackground(vcl::TColor c)
{
    // No equality check: the colour is always set and ChangedSetup always fires.
    SetColor(c);
    ChangedSetup();
}

void TNTabEd::SetColorFixed(vcl::TColor c)
{
    SetFixedColor(c);
    ChangedSetup();
}

// Defines the five colour setters: each ignores a colour equal to the current one, otherwise
// repaints and reports a setup change.
#define PYX_NTABED_COLOR_SETTER(Name, member)                                                                        \
    void TNTabEd::Set##Name(vcl::TColor c)                                                                           \
    {                                                                                                                \
        if (c == member) return;                                                                                     \
        member = c;                                                                                                  \
        Repaint();                                                                                                   \
        ChangedSetup();                                                                                              \
    }
PYX_NTABED_COLOR_SETTER(ColorNormal, colorNormal_)
PYX_NTABED_COLOR_SETTER(ColorSelected, colorSelected_)
PYX_NTABED_COLOR_SETTER(ColorMarkedA, colorMarkA_)
PYX_NTABED_COLOR_SETTER(ColorMarkedB, colorMarkB_)
PYX_NTABED_COLOR_SETTER(ColorMarkedBoth, colorMarkBoth_)
#undef PYX_NTABED_COLOR_SETTER

void TNTabEd::SetBoldMarks(bool v)
{
    // Bold applies to the text of marked data cells.
    if (v == boldMarks_) return;
    boldMarks_ = v;
    Repaint();
    ChangedSetup();
}

void TNTabEd::SetBoldSelHeads(bool v)
{
    // Bold applies to the headings of the current column and row.
    if (v == boldSelHeads_) return;
    boldSelHeads_ = v;
    Repaint();
    ChangedSetup();
}

// ---------------------------------------------------------------------------
// Menus

void TNTabEd::SetPopupDMask(int32_t m)
{
    // Bit i enables data item i in TDataMenuItem order; Paste also needs PasteAvailable. Example:
    // m = 3 enables only the two marking items.
    maskD_ = m;
    for (size_t i = 0; i < itemsD_.size(); ++i) itemsD_[i]->SetEnabled(((m >> i) & 1) != 0);
    itemsD_[dmPaste]->SetEnabled((m >> dmPaste & 1) != 0 && PasteAvailable());
    ChangedSetup();
}

void TNTabEd::SetPopupHMask(int32_t m)
{
    // Bit 0 enables Edit Heading, bit 1 Change Precision, bit 2 Select Column and bit 3 Select
    // Row; MouseDown adds further conditions each time the heading menu opens.
    maskH_ = m;
    for (size_t i = 0; i < itemsH_.size(); ++i) itemsH_[i]->SetEnabled(((m >> i) & 1) != 0);
    ChangedSetup();
}

std::string TNTabEd::GetPopupDCaption(int32_t i) const
{
    // 1-based index; out of range gives an empty string.
    return i >= 1 && i <= 12 ? itemsD_[static_cast<size_t>(i - 1)]->GetCaption() : std::string();
}

void TNTabEd::SetPopupDCaption(int32_t i, const std::string& s)
{
    if (i >= 1 && i <= 12) itemsD_[static_cast<size_t>(i - 1)]->SetCaption(Cut(s, kCaptionMax));
}

std::string TNTabEd::GetPopupHCaption(int32_t i) const
{
    return i >= 1 && i <= 4 ? itemsH_[static_cast<size_t>(i - 1)]->GetCaption() : std::string();
}

void TNTabEd::SetPopupHCaption(int32_t i, const std::string& s)
{
    if (i >= 1 && i <= 4) itemsH_[static_cast<size_t>(i - 1)]->SetCaption(Cut(s, kCaptionMax));
}

std::string TNTabEd::GetPopupMCaption(int32_t i) const
{
    return i >= 1 && i <= 4 ? subItems_[0][static_cast<size_t>(i - 1)]->GetCaption() : std::string();
}

// Sets caption i in both marking submenus at once; the getter reads the mark A submenu.
void TNTabEd::SetPopupMCaption(int32_t i, const std::string& s)
{
    if (i < 1 || i > 4) return;
    for (size_t k = 0; k < 2; ++k) subItems_[k][static_cast<size_t>(i - 1)]->SetCaption(Cut(s, kCaptionMax));
}

std::string TNTabEd::GetPopupUCaption(int32_t i) const
{
    return i >= 1 && i <= 4 ? subItems_[2][static_cast<size_t>(i - 1)]->GetCaption() : std::string();
}

// Sets caption i in both unmarking submenus at once; the getter reads the unmark A submenu.
void TNTabEd::SetPopupUCaption(int32_t i, const std::string& s)
{
    if (i < 1 || i > 4) return;
    for (size_t k = 2; k < 4; ++k) subItems_[k][static_cast<size_t>(i - 1)]->SetCaption(Cut(s, kCaptionMax));
}

// Recomputed on every opening, because the clipboard may have changed since the mask was set.
void TNTabEd::DataPopupOpens()
{
    for (size_t i = 0; i < itemsD_.size(); ++i) itemsD_[i]->SetEnabled(((maskD_ >> i) & 1) != 0);
    itemsD_[dmPaste]->SetEnabled(((maskD_ >> dmPaste) & 1) != 0 && PasteAvailable());
    DrawBox(itemsD_[dmReadOnly]->Bitmap(), dataReadOnly_);
}

void TNTabEd::DataAction(TDataMenuItem Item, int32_t Sub)
{
    switch (Item) {
    case dmMarkA: MarkBlock(numkit::csMarkA, true, Sub); break;
    case dmMarkB: MarkBlock(numkit::csMarkB, true, Sub); break;
    case dmUnmarkA: MarkBlock(numkit::csMarkA, false, Sub); break;
    case dmUnmarkB: MarkBlock(numkit::csMarkB, false, Sub); break;
    // Removes all marks in the whole table, whatever the selection.
    case dmUnmarkAll:
        {
            TDetachChange d(*table_);
            table_->UnmarkAllCells();
        }
        Repaint();
        ChangedSetup();
        break;
    case dmClear:
    case dmToggleEmpty: {
        const vcl::TGridRect s = DataSelection();
        if (s.Right < s.Left) return;
        {
            TDetachChange d(*table_);
            for (int32_t c = s.Left; c <= s.Right; ++c)
                for (int32_t r = s.Top; r <= s.Bottom; ++r) {
                    // Clear sets the value to 0 and the state to 0, so marks and the empty flag go
                    // too; the toggle flips only the empty bit.
                    if (Item == dmClear) {
                        table_->SetElem(c, r, 0);
                        table_->SetCellState(c, r, 0);
                    } else {
                        table_->SetCellState(c, r, table_->GetCellState(c, r) ^ numkit::csEmpty);
                    }
                }
        }
        Repaint();
        ChangedData();
        break;
    }
    case dmCopy: CopyToClipboard(); break;
    case dmPaste: PasteFromClipboard(); break;
    // The toggle reports a setup change on top of what SetDataReadOnly does.
    case dmReadOnly:
        SetDataReadOnly(!dataReadOnly_);
        ChangedSetup();
        break;
    case dmExtract: ExtractFromClipboard(); break;
    case dmSelectAll: SelectDataBlock(1, 1, GetNrCols(), GetNrRows()); break;
    }
}

void TNTabEd::HeadAction(THeadMenuItem Item)
{
    // Turns the clicked grid cell into data indexes by removing the attribute column and row
    // offsets.
    const int32_t dc = clickCol_ - a_, dr = clickRow_ - b_;
    switch (Item) {
    case hmEditHeading: ShowNameEdit(); break;
    case hmChangePrecision: {
        // Precision applies only to a data column, not to the row-name or attribute columns.
        if (clickCol_ <= a_ || dc > GetNrCols()) return;
        decPlaces_[static_cast<size_t>(dc - 1)] = NextPrecision(decPlaces_[static_cast<size_t>(dc - 1)]);
        Repaint();
        // The menu opens again at the same place, the cell outlined, so that
        // the precision can be stepped on.
        const vcl::TRect rc = CellRect(clickCol_, clickRow_);
        // InvertRect undoes itself, so outlineShown_ tracks whether the outline is on screen;
        // Paint draws it again after each repaint, and only the level that drew it removes it.
        const bool wasShown = outlineShown_;
        if (!wasShown) {
            Canvas().InvertRect(rc);
            outlined_ = rc;
            outlineShown_ = true;
        }
        const vcl::TPoint p = ClientToScreen({rc.Left + 20, rc.Top + 20});
        popH_->Popup(p.X, p.Y);
        if (!wasShown && outlineShown_) {
            Canvas().InvertRect(outlined_);
            outlineShown_ = false;
        }
        ChangedSetup();
        break;
    }
    case hmSelectColumn:
        if (clickCol_ > a_ && dc <= GetNrCols()) SelectDataBlock(dc, 1, dc, GetNrRows());
        break;
    case hmSelectRow:
        if (clickRow_ > b_ && dr <= GetNrRows()) SelectDataBlock(1, dr, GetNrCols(), dr);
        break;
    }
}

// ---------------------------------------------------------------------------
// Selection

vcl::TGridRect TNTabEd::DataSelection()
{
    // {1, 1, 0, 0} means no selection, and callers test Right < Left. The grid selection is
    // shifted by the offsets and clipped. Example: with the attribute column shown, grid columns
    // 1..3 become data 0..2 and then 1..2.
    if (!HasSelection()) return {1, 1, 0, 0};
    const vcl::TGridRect s = GetSelection();
    vcl::TGridRect d{s.Left - a_, s.Top - b_, s.Right - a_, s.Bottom - b_};
    d.Left = std::max(d.Left, 1);
    d.Top = std::max(d.Top, 1);
    d.Right = std::min(d.Right, GetNrCols());
    d.Bottom = std::min(d.Bottom, GetNrRows());
    if (d.Right < d.Left || d.Bottom < d.Top) return {1, 1, 0, 0};
    return d;
}

// The block is clipped to the table and changed to grid coordinates; the headings are then
// refreshed for the new current cell.
void TNTabEd::SelectDataBlock(int32_t C1, int32_t R1, int32_t C2, int32_t R2)
{
    // Clipped to the table: a block never reaches outside the grid.
    C1 = std::max(C1, 1);
    R1 = std::max(R1, 1);
    C2 = std::min(C2, GetNrCols());
    R2 = std::min(R2, GetNrRows());
    if (C2 < C1 || R2 < R1) return;
    SetSelection({C1 + a_, R1 + b_, C2 + a_, R2 + b_});
    HighLightSelCell();
}

// ---------------------------------------------------------------------------
// Clipboard

std::string TNTabEd::CopyText(int32_t C1, int32_t R1, int32_t C2, int32_t R2) const
{
    // Each row starts with a space, cells are separated by tabs, and every row ends with CRLF; a
    // cell that holds no number is written as "####". About 24 bytes per cell are reserved.
    std::string out;
    if (C2 < C1 || R2 < R1) return out;
    out.reserve(static_cast<size_t>(C2 - C1 + 1) * static_cast<size_t>(R2 - R1 + 1) * 24);
    for (int32_t r = R1; r <= R2; ++r) {
        for (int32_t c = C1; c <= C2; ++c) {
            out.push_back(c == C1 ? ' ' : '\t');
            if (!table_->GetIsNumber(c, r)) {
                out += "####";
            } else if (clipFullPrec_) {
                // The shortest text that reads back to the same double.
                char buf[32];
                const auto res = std::to_chars(buf, buf + sizeof buf, table_->GetElem(c, r));
                out.append(buf, res.ptr);
            } else {
                const uint8_t d = GetDecPlaces(c);
                // 255 is the free format, passed to strff as -1.
                out += PYX_stringl::strff(table_->GetElem(c, r), 1, d == 255 ? -1 : d);
            }
        }
        out += "\r\n";
    }
    return out;
}

// A private copy of the values and states is kept in clip_, together with the text;
// PasteFromClipboard compares that text to recognise its own copy.
void TNTabEd::CopyToClipboard()
{
    const vcl::TGridRect s = DataSelection();
    if (s.Right < s.Left) return;
    const int32_t nc = s.Right - s.Left + 1, nr = s.Bottom - s.Top + 1;
    clip_->Resize(nc, nr);
    for (int32_t c = 0; c < nc; ++c)
        for (int32_t r = 0; r < nr; ++r) {
            clip_->SetElem(c + 1, r + 1, table_->GetElem(s.Left + c, s.Top + r));
            clip_->SetCellState(c + 1, r + 1, table_->GetCellState(s.Left + c, s.Top + r));
        }
    copiedText_ = CopyText(s.Left, s.Top, s.Right, s.Bottom);
    vcl::Clipboard().SetAsText(copiedText_);
    pasteAvailable_ = true;
}

bool TNTabEd::PasteAvailable() const
{
    // True after an own copy, even when the clipboard no longer holds text.
    return pasteAvailable_ || vcl::Clipboard().HasFormat(vcl::CF_TEXT);
}

// Writing starts at (C0, R0) and stops at the table's right and bottom edges; sums are taken in 64
// bits. Example: 3 x 2 cells at (4, 5) in a 5 x 5 table write columns 4..5 of row 5, and the
// selection is clipped to that block.
void TNTabEd::WriteCells(int32_t C0, int32_t R0, const std::vector<std::vector<TClipCell>>& Cells)
{
    int32_t wide = 0;
    {
        TDetachChange d(*table_);
        for (size_t r = 0; r < Cells.size(); ++r) {
            const int64_t tr = int64_t{R0} + static_cast<int64_t>(r);
            if (tr > GetNrRows()) break;
            wide = std::max(wide, static_cast<int32_t>(std::min<size_t>(Cells[r].size(), INT32_MAX)));
            for (size_t c = 0; c < Cells[r].size(); ++c) {
                const int64_t tc = int64_t{C0} + static_cast<int64_t>(c);
                if (tc > GetNrCols()) break;
                table_->SetElem(static_cast<int32_t>(tc), static_cast<int32_t>(tr), Cells[r][c].Value);
                table_->SetCellState(static_cast<int32_t>(tc), static_cast<int32_t>(tr), Cells[r][c].State);
            }
        }
    }
    const int32_t rows = static_cast<int32_t>(std::min<size_t>(Cells.size(), INT32_MAX));
    if (rows > 0 && wide > 0)
        SelectDataBlock(C0, R0, static_cast<int32_t>(std::min<int64_t>(int64_t{C0} + wide - 1, INT32_MAX)),
                        static_cast<int32_t>(std::min<int64_t>(int64_t{R0} + rows - 1, INT32_MAX)));
    Repaint();
    ChangedData();
}

void TNTabEd::PasteFromClipboard()
{
    const vcl::TGridRect s = DataSelection();
    // With no selection, pasting starts at cell (1, 1).
    const int32_t c0 = s.Right < s.Left ? 1 : s.Left, r0 = s.Right < s.Left ? 1 : s.Top;
    const bool hasText = vcl::Clipboard().HasFormat(vcl::CF_TEXT);
    const std::string text = hasText ? vcl::Clipboard().GetAsText() : std::string();
    std::vector<std::vector<TClipCell>> cells;
    // The own copy is used when the clipboard text is unchanged or the clipboard holds no text at
    // all.
    if (pasteAvailable_ && (!hasText || text == copiedText_)) {
        // Our own copy: the exact values and states.
        cells.resize(static_cast<size_t>(clip_->GetNrOfRows()));
        for (int32_t r = 1; r <= clip_->GetNrOfRows(); ++r)
            for (int32_t c = 1; c <= clip_->GetNrOfColumns(); ++c)
                cells[static_cast<size_t>(r - 1)].push_back({clip_->GetElem(c, r), clip_->GetCellState(c, r)});
    } else if (hasText) {
        // Text from another program: tab-separated cells.
        cells = ParseTabText(text);
    } else {
        return;
    }
    WriteCells(c0, r0, cells);
}

void TNTabEd::ExtractFromClipboard()
{
    // The numbers found in each line are written as plain numbers with state 0; the selected block
    // is at least 1 x 1.
    if (!vcl::Clipboard().HasFormat(vcl::CF_TEXT)) return;
    const std::string text = vcl::Clipboard().GetAsText();
    const std::vector<std::vector<double>> rows = ExtractNumbers(text);
    const vcl::TGridRect s = DataSelection();
    const int32_t c0 = s.Right < s.Left ? 1 : s.Left, r0 = s.Right < s.Left ? 1 : s.Top;
    // The block size as ClipMatrixSize gives it, without scanning again.
    size_t widest = 1;
    for (const auto& row : rows) widest = std::max(widest, row.size());
    const int64_t cols = static_cast<int64_t>(std::min<size_t>(widest, INT32_MAX));
    const int64_t nrows = std::max<int64_t>(1, static_cast<int64_t>(std::min<size_t>(rows.size(), INT32_MAX)));
    {
        TDetachChange d(*table_);
        for (size_t r = 0; r < rows.size(); ++r) {
            const int64_t tr = int64_t{r0} + static_cast<int64_t>(r);
            if (tr > GetNrRows()) break;
            for (size_t c = 0; c < rows[r].size(); ++c) {
                const int64_t tc = int64_t{c0} + static_cast<int64_t>(c);
                if (tc > GetNrCols()) break;
                table_->SetElem(static_cast<int32_t>(tc), static_cast<int32_t>(tr), rows[r][c]);
                table_->SetCellState(static_cast<int32_t>(tc), static_cast<int32_t>(tr), 0);
            }
        }
    }
    SelectDataBlock(c0, r0, static_cast<int32_t>(std::min<int64_t>(c0 + cols - 1, INT32_MAX)),
                    static_cast<int32_t>(std::min<int64_t>(r0 + nrows - 1, INT32_MAX)));
    Repaint();
    ChangedData();
}

bool TNTabEd::GetClipMatrixSize(int32_t& Cols, int32_t& Rows) const
{
    // Without text on the clipboard the size is 1 x 1 and the result false.
    Cols = Rows = 1;
    if (!vcl::Clipboard().HasFormat(vcl::CF_TEXT)) return false;
    return ClipMatrixSize(vcl::Clipboard().GetAsText(), Cols, Rows);
}

// ---------------------------------------------------------------------------
// Drawing

bool TNTabEd::IsDataCell(int32_t ACol, int32_t ARow) const noexcept
{
    // Grid coordinates inside the table's data, past the fixed columns and rows.
    return ACol > a_ && ARow > b_ && ACol - a_ <= GetNrCols() && ARow - b_ <= GetNrRows();
}

std::string TNTabEd::CellText(int32_t c, int32_t r) const
{
    if (c < 1 || c > GetNrCols() || r < 1 || r > GetNrRows()) return {};
    const uint8_t s = table_->GetCellState(c, r);
    if (s & 0x3F) {
        if (s & numkit::csEmpty) return {};
        if (s & numkit::csNaN) return "-nan-";
        return "???";
    }
    const double x = table_->GetElem(c, r);
    const numkit::TMScaleType st = table_->GetMScaleType(c);
    if (st == numkit::mstNominal || st == numkit::mstOrdinal) {
        // Nominal and ordinal values are rounded, with non-finite ones taken as 0; an ID in
        // 1..MaxNomIDs with a name shows the name, otherwise the scale name and the number, as in
        // "name:3".
        const int32_t n = std::isfinite(x) ? vcl::SatRound(x) : 0;
        if (n >= 1 && n <= numkit::TDataTable::MaxNomIDs) {
            std::string id = table_->GetNominalID(c, n);
            if (!id.empty()) return id;
        }
        return std::string(numkit::MScaleTypeNames[st]) + ":" + std::to_string(n);
    }
    return FormatCellValue(x, numWidth_, GetDecPlaces(c));
}

std::string TNTabEd::HeaderText(int32_t ACol, int32_t ARow) const
{
    // The top-left cell shows the current cell in data indexes. Example: grid (3, 1) with the
    // attribute column shown and the attribute row hidden gives "2:1". It is empty until a current
    // cell is recorded.
    if (ACol == 0 && ARow == 0) {
        if (commentEditActive_) return "Comment:";
        if (curCol_ < 0 || curRow_ < 0) return {};
        return std::to_string(curCol_ - a_) + ":" + std::to_string(curRow_ - b_);
    }
    if (ARow == 0) {
        if (ACol == 1 && a_ == 1) return "Attrib";
        return GetColName(ACol - a_);
    }
    if (ARow == 1 && b_ == 1) {
        if (ACol == 0) return "Attribute";
        if (ACol == 1 && a_ == 1) return {};
        return ACol - a_ <= GetNrCols() ? std::to_string(GetColAttrib(ACol - a_)) : std::string();
    }
    if (ACol == 0) return GetRowName(ARow - b_);
    if (ACol == 1 && a_ == 1) return ARow - b_ <= GetNrRows() ? std::to_string(GetRowAttrib(ARow - b_)) : std::string();
    return {};
}

void TNTabEd::Paint()
{
    // While suppressed nothing is drawn at all. The first paint with a selection records the
    // current cell, and a shown outline is drawn again over the fresh cells.
    if (suppressPaint_ || updating_ > 0) return;
    if (curCol_ < 0 && HasSelection()) {
        curCol_ = GetCol();
        curRow_ = GetRow();
    }
    vcl::TDrawGrid::Paint();
    if (outlineShown_) Canvas().InvertRect(outlined_);
}

void TNTabEd::DrawCell(int32_t ACol, int32_t ARow, const vcl::TRect& ARect, vcl::TGridDrawState AState)
{
    vcl::TCanvas& cv = Canvas();
    if (!AState.Contains(vcl::gdFixed)) {
        if (!IsDataCell(ACol, ARow)) return;
        const int32_t c = ACol - a_, r = ARow - b_;
        std::string text = CellText(c, r);
        const uint8_t st = table_->GetCellState(c, r);
        const uint8_t marks = st & (numkit::csMarkA | numkit::csMarkB);
        vcl::TColor fg = cv.Font().GetColor();
        vcl::TColor bg = cv.Brush().GetColor();
        vcl::TFontStyles fs = Font().GetStyle();
        // Marks decide the font colour: A alone, B alone, or both. Unmarked cells use the normal
        // colour unless selected, where the grid's selected colour stays.
        if (marks) {
            fg = marks == numkit::csMarkA ? colorMarkA_ : marks == numkit::csMarkB ? colorMarkB_ : colorMarkBoth_;
            if (boldMarks_) fs.Include(vcl::fsBold);
        } else if (!AState.Contains(vcl::gdSelected)) {
            fg = colorNormal_;
        }
        // The hook may change the text, colours and style; only a changed background refills the
        // cell.
        if (OnBeforeRenderCell) {
            const vcl::TColor bg0 = bg;
            OnBeforeRenderCell(this, c, r, text, fg, bg, fs);
            if (bg != bg0) {
                cv.Brush().SetColor(bg);
                cv.FillRect(ARect);
            }
        }
        cv.Font().SetColor(fg);
        cv.Font().SetStyle(fs);
        cv.Brush().SetStyle(vcl::bsClear);
        cv.TextRect(ARect, ARect.Left + 2, ARect.Top + 1, text);
        cv.Brush().SetStyle(vcl::bsSolid);
        // The control's font style is restored so that the next cell starts from it.
        cv.Font().SetStyle(Font().GetStyle());
        return;
    }
    // Fixed cells: the top-left cell shows the current position (or the
    // comment label), the others names and attributes.
    std::string text = HeaderText(ACol, ARow);
    cv.Brush().SetStyle(vcl::bsSolid);
    if (ACol == 0 && ARow == 0) {
        cv.Brush().SetColor(commentEditActive_ ? kCommentColor : vcl::TColor(vcl::clWindow));
        cv.FillRect(ARect);
        cv.Font().SetColor(commentEditActive_ ? vcl::clWhite : colorNormal_);
        cv.Brush().SetStyle(vcl::bsClear);
        cv.TextRect(ARect, ARect.Left + 3, ARect.Top + 2, text);
        cv.Brush().SetStyle(vcl::bsSolid);
        return;
    }
    vcl::TRect rc{ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1};
    bool current = false;
    // A heading counts as current when it is a column heading of the current column or a row
    // heading of the current row.
    if (ARow == 0 || (ARow == 1 && b_ == 1)) current = ACol > a_ && ACol == curCol_;
    if (ACol == 0 || (ACol == 1 && a_ == 1)) current = current || (ARow > b_ && ARow == curRow_);
    vcl::TFontStyles fs = Font().GetStyle();
    if (current && boldSelHeads_) fs.Include(vcl::fsBold);
    cv.Font().SetStyle(fs);
    cv.Font().SetColor(current ? colorSelected_ : colorNormal_);
    cv.Brush().SetStyle(vcl::bsClear);
    vcl::TRect tr = rc;
    tr.Right -= 2;
    cv.TextRect(tr, rc.Left + 2, rc.Top + 1, text);
    cv.Brush().SetStyle(vcl::bsSolid);
    cv.Font().SetStyle(Font().GetStyle());
}

// The current cell is recorded even while painting is suppressed; then only the top-left cell and
// the headings of the old and new current column and row are invalidated, not the whole grid.
void TNTabEd::HighLightSelCell()
{
    const int32_t oc = curCol_, orr = curRow_;
    curCol_ = GetCol();
    curRow_ = GetRow();
    if (suppressPaint_ || updating_ > 0) return;
    InvalidateCell(0, 0);
    for (int32_t c : {oc, curCol_}) {
        if (c < 0) continue;
        InvalidateCell(c, 0);
        if (b_ == 1) InvalidateCell(c, 1);
    }
    for (int32_t r : {orr, curRow_}) {
        if (r < 0) continue;
        InvalidateCell(0, r);
        if (a_ == 1) InvalidateCell(1, r);
    }
}

// ---------------------------------------------------------------------------
// Editing

vcl::TEditStyle TNTabEd::GetEditStyle(int32_t ACol, int32_t)
{
    // Nominal and ordinal columns edit through a pick list of their IDs.
    const numkit::TMScaleType st = table_->GetMScaleType(ACol - a_);
    return st == numkit::mstNominal || st == numkit::mstOrdinal ? vcl::esPickList : vcl::esSimple;
}

void TNTabEd::GetPickList(int32_t ACol, int32_t, std::vector<std::string>& Items)
{
    const int32_t c = ACol - a_;
    // Lists the named IDs in ID order, skipping unnamed ones.
    for (int32_t k = 1; k <= numkit::TDataTable::MaxNomIDs; ++k) {
        std::string id = table_->GetNominalID(c, k);
        if (!id.empty()) Items.push_back(std::move(id));
    }
}

bool TNTabEd::CanEditAcceptKey(char Key)
{
    // Typing is refused in pick-list cells.
    if (GetEditStyle(GetCol(), GetRow()) == vcl::esPickList) return false;
    return vcl::TDrawGrid::CanEditAcceptKey(Key);
}

bool TNTabEd::CanEditShow()
{
    // The editor opens only on data cells, and never while read-only.
    return !dataReadOnly_ && IsDataCell(GetCol(), GetRow()) && vcl::TDrawGrid::CanEditShow();
}

std::string TNTabEd::GetEditText(int32_t ACol, int32_t ARow)
{
    std::string text;
    if (IsDataCell(ACol, ARow)) {
        const int32_t c = ACol - a_, r = ARow - b_;
        const numkit::TMScaleType st = table_->GetMScaleType(c);
        const double x = table_->GetElem(c, r);
        // Nominal cells edit their ID name, or the rounded number when the ID has no name; numeric
        // cells edit their formatted value without leading spaces. The hook may replace the text.
        if (st == numkit::mstNominal || st == numkit::mstOrdinal) {
            const int32_t n = std::isfinite(x) ? vcl::SatRound(x) : 0;
            if (n >= 1 && n <= numkit::TDataTable::MaxNomIDs) text = table_->GetNominalID(c, n);
            if (text.empty()) text = std::to_string(n);
        } else {
            text = FormatCellValue(x, numWidth_, GetDecPlaces(c));
            const size_t b = text.find_first_not_of(' ');
            text = b == std::string::npos ? std::string() : text.substr(b);
        }
    }
    if (OnGetEditText) OnGetEditText(this, ACol, ARow, text);
    return text;
}

void TNTabEd::SetEditText(int32_t ACol, int32_t ARow, const std::string& Value)
{
    if (IsDataCell(ACol, ARow)) {
        const int32_t c = ACol - a_, r = ARow - b_;
        const numkit::TMScaleType st = table_->GetMScaleType(c);
        // An unknown ID or text that does not parse sets the NaN state and leaves the stored value
        // as it was.
        if (st == numkit::mstNominal || st == numkit::mstOrdinal) {
            const int32_t ord = table_->OrdinalOfNominalID(c, Value, true);
            if (ord <= 0) {
                table_->SetCellState(c, r, numkit::csNaN);
            } else {
                TDetachChange d(*table_);
                table_->SetElem(c, r, ord);
                table_->SetCellState(c, r, 0);
            }
        } else {
            double v = 0;
            if (!ParseCellNumber(Value, v)) {
                table_->SetCellState(c, r, numkit::csNaN);
            } else {
                {
                    // The value is written detached, so that only the state write that follows can
                    // notify.
                    TDetachChange d(*table_);
                    table_->SetElem(c, r, v);
                }
                table_->SetCellState(c, r, 0);
            }
        }
        // A state equal to the old one notifies nobody; the cell is redrawn anyway.
        InvalidateCell(ACol, ARow);
    }
    // The base step fires OnSetEditText, once, in grid coordinates.
    vcl::TDrawGrid::SetEditText(ACol, ARow, Value);
}

void TNTabEd::ShowNameEdit()
{
    // Needs a clicked heading; the top-left cell and cells that are neither a name nor an
    // attribute heading open nothing. An open comment memo is closed without storing.
    if (clickCol_ < 0 || clickRow_ < 0 || (clickCol_ == 0 && clickRow_ == 0)) return;
    if (commentEditActive_) HideCommentMemo(false);
    const vcl::TRect rc = CellRect(clickCol_, clickRow_);
    if (!nameEdit_->GetParent() && GetParent()) nameEdit_->SetParent(GetParent());
    // The edit sits on the parent, 30 pixels right of and 5 below the clicked cell, and is at
    // least 80 pixels wide.
    nameEdit_->SetBounds(GetLeft() + rc.Left + 30, GetTop() + rc.Top + 5, std::max(GetColWidths(0), 80), 22);
    // Which heading: names in row 0 / column 0, attributes in row 1 / column 1.
    std::string text;
    if (clickRow_ == 0 && clickCol_ > a_) text = GetColName(clickCol_ - a_);
    else if (clickRow_ == 1 && b_ == 1 && clickCol_ > a_) text = std::to_string(GetColAttrib(clickCol_ - a_));
    else if (clickCol_ == 0 && clickRow_ > b_) text = GetRowName(clickRow_ - b_);
    else if (clickCol_ == 1 && a_ == 1 && clickRow_ > b_) text = std::to_string(GetRowAttrib(clickRow_ - b_));
    else return;
    nameEdit_->SetText(text);
    nameEdit_->SetVisible(true);
    nameEditActive_ = true;
    if (nameEdit_->CanFocus()) {
        try {
            nameEdit_->SetFocus();
        } catch (const vcl::Exception&) {
        }
    }
}

void TNTabEd::NameEditKey(vcl::TObject*, uint16_t& Key, vcl::TShiftState)
{
    // Enter stores and Escape discards; Key is set to 0 so the edit does nothing more with the
    // key, and the edit closes in both cases.
    if (Key != vcl::VK_RETURN && Key != vcl::VK_ESCAPE) return;
    const bool store = Key == vcl::VK_RETURN;
    Key = 0;
    nameEdit_->SetVisible(false);
    nameEditActive_ = false;
    if (!store) return;
    const std::string text = nameEdit_->GetText();
    const bool attrib = (clickRow_ == 1 && b_ == 1) || (clickCol_ == 1 && a_ == 1);
    uint8_t attr = 0;
    if (attrib) {
        double v = 0;
        if (!ParseCellNumber(text, v)) return; // not a number: ignored
        // Clamped, rounded, then clamped to a byte. Example: 300 becomes 255, 12.6 becomes 13 and
        // -0.4 becomes 0. Text that is not a number stores nothing.
        attr = static_cast<uint8_t>(std::clamp(vcl::SatRound(std::clamp(v, -1.0, 256.0)), 0, 255));
    }
    if (clickRow_ == 0 && clickCol_ > a_) SetColName(clickCol_ - a_, text);
    else if (clickRow_ == 1 && b_ == 1 && clickCol_ > a_) SetColAttrib(clickCol_ - a_, attr);
    else if (clickCol_ == 0 && clickRow_ > b_) SetRowName(clickRow_ - b_, text);
    else if (clickCol_ == 1 && a_ == 1 && clickRow_ > b_) SetRowAttrib(clickRow_ - b_, attr);
    // Fires whenever a value is stored, even if the setter rejected it.
    ChangedHeading();
}

void TNTabEd::ShowCommentMemo()
{
    // An open name edit closes without storing.
    if (nameEditActive_) {
        nameEdit_->SetVisible(false);
        nameEditActive_ = false;
    }
    if (!commentMemo_->GetParent() && GetParent()) commentMemo_->SetParent(GetParent());
    const int32_t w0 = vcl::TDrawGrid::GetColWidths(0);
    // The memo spans the grid to the right of the row-name column, 80 pixels high and at least 20
    // wide; the top-left cell is redrawn with the comment label.
    commentMemo_->SetBounds(GetLeft() + w0, GetTop(), std::max(GetWidth() - w0 - 20, 20), 80);
    commentMemo_->SetText(GetComment());
    commentMemo_->SetVisible(true);
    commentEditActive_ = true;
    InvalidateCell(0, 0);
    if (commentMemo_->CanFocus()) {
        try {
            commentMemo_->SetFocus();
        } catch (const vcl::Exception&) {
        }
    }
}

void TNTabEd::HideCommentMemo(bool Store)
{
    commentMemo_->SetVisible(false);
    commentEditActive_ = false;
    InvalidateCell(0, 0);
    // Storing removes control characters, through SetComment, and reports a data change.
    if (Store) {
        SetComment(commentMemo_->GetText());
        ChangedData();
    }
}

void TNTabEd::CommentMemoKey(vcl::TObject*, uint16_t& Key, vcl::TShiftState)
{
    // Enter stores and Escape discards the memo's text.
    if (Key != vcl::VK_RETURN && Key != vcl::VK_ESCAPE) return;
    const bool store = Key == vcl::VK_RETURN;
    Key = 0;
    HideCommentMemo(store);
}

// ---------------------------------------------------------------------------
// Mouse and keys

void TNTabEd::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y)
{
    // While the memo is open, clicks only close it, without storing, when they land on the
    // top-left cell. While the name edit is open, every click is ignored.
    if (commentEditActive_) {
        int32_t c, r;
        MouseToCell(X, Y, c, r);
        if (c == 0 && r == 0) HideCommentMemo(false);
        return;
    }
    if (nameEditActive_) return;
    int32_t c, r;
    MouseToCell(X, Y, c, r);
    const int32_t prevC = lastDownCol_, prevR = lastDownRow_;
    lastDownCol_ = c;
    lastDownRow_ = r;
    const auto alive = AliveToken();
    // The left button goes through the grid's selection handling; other buttons skip it and go to
    // the plain control handler.
    if (Button == vcl::mbLeft) vcl::TDrawGrid::MouseDown(Button, Shift, X, Y);
    else vcl::TCustomControl::MouseDown(Button, Shift, X, Y);
    if (!*alive) return;
    // Pressing on a different cell closes the in-place editor.
    if (c != prevC || r != prevR) HideEditor();
    Invalidate();
    if (c < 0 || r < 0) return;
    if (IsDataCell(c, r)) {
        if (Button == vcl::mbRight) {
            // An assigned PopupMenu or blockPopup_ stops the editor's own data menu.
            if (!GetPopupMenu() && !blockPopup_) {
                clickCol_ = c;
                clickRow_ = r;
                const vcl::TPoint p = ClientToScreen({X + 10, Y - 20});
                popD_->Popup(p.X, p.Y);
            }
        } else if (Button == vcl::mbLeft) {
            HighLightSelCell();
        }
        return;
    }
    if (Button != vcl::mbRight) return;
    if (c == 0 && r == 0) {
        if (commentAllowed_) ShowCommentMemo();
        return;
    }
    if (GetPopupMenu() || blockPopup_) return;
    clickCol_ = c;
    clickRow_ = r;
    const bool dataCol = c > a_ && c - a_ <= GetNrCols();
    const bool dataRow = r > b_ && r - b_ <= GetNrRows();
    // Heading items are enabled by the mask, and the column and row items only when the clicked
    // heading belongs to data.
    itemsH_[hmEditHeading]->SetEnabled((maskH_ & 1) != 0);
    itemsH_[hmChangePrecision]->SetEnabled(dataCol && (maskH_ & 2) != 0);
    itemsH_[hmSelectColumn]->SetEnabled(dataCol && (maskH_ & 4) != 0);
    itemsH_[hmSelectRow]->SetEnabled(dataRow && (maskH_ & 8) != 0);
    const vcl::TRect rc = CellRect(c, r);
    // The heading stays outlined while the menu is up; the outline is removed only if the control
    // is still alive and the outline is still on.
    Canvas().InvertRect(rc);
    outlined_ = rc;
    outlineShown_ = true;
    const vcl::TPoint p = ClientToScreen({rc.Left + 20, rc.Top + 20});
    popH_->Popup(p.X, p.Y);
    if (!*alive) return;
    if (outlineShown_) {
        Canvas().InvertRect(outlined_);
        outlineShown_ = false;
    }
}

void TNTabEd::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y)
{
    vcl::TDrawGrid::MouseUp(Button, Shift, X, Y);
    vcl::TGridOptions o = GetOptions();
    // Applies the editing option again from the read-only flag after every release.
    if (dataReadOnly_) o.Exclude(vcl::goEditing);
    else o.Include(vcl::goEditing);
    SetOptions(o);
}

bool TNTabEd::DoMouseWheel(vcl::TShiftState Shift, int WheelDelta, vcl::TPoint MousePos)
{
    const bool done = vcl::TDrawGrid::DoMouseWheel(Shift, WheelDelta, MousePos);
    // The wheel can move the current cell, so the headings are refreshed.
    HighLightSelCell();
    return done;
}

void TNTabEd::KeyDown(uint16_t& Key, vcl::TShiftState Shift)
{
    vcl::TDrawGrid::KeyDown(Key, Shift);
    // Refreshes the headings after the grid's key handling has moved the current cell.
    HighLightSelCell();
}

void TNTabEd::KeyPress(char& Key)
{
    // With auto-advance on, Enter or a zero key ends the edit, storing it, and moves down or right
    // through KeyDown, so the headings are refreshed too.
    if (autoAdvance_ && (Key == '\r' || Key == 0)) {
        if (GetEditorMode()) EndEdit(true);
        uint16_t k = autoAdvanceDir_ == PYX_pyxbase::orVert ? vcl::VK_DOWN : vcl::VK_RIGHT;
        KeyDown(k, {});
        Key = 0;
        return;
    }
    // Escape with an in-place editor closes it, and the key goes no further.
    if (Key == 27 && InplaceEditor()) {
        HideEditor();
        Key = 0;
        return;
    }
    vcl::TDrawGrid::KeyPress(Key);
}

} // namespace PYX_ntabed
