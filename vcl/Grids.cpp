// The draw grid and the string grid.
#include "vcl/Grids.h"

#include "vcl/Forms.h"
#include "vcl/internal/ClassicLook.h"

#include <algorithm>

namespace vcl {

namespace {
// Width in pixels of either scroll bar. GridWidth and GridHeight subtract it from the client size
// while that bar is visible, and UpdateScrollBars places the bars in that strip.
constexpr int kBarSize = 16;
// How many pixels either side of a column's right edge a press in the fixed rows still counts as
// grabbing that edge for column sizing.
constexpr int kSizingMargin = 4;

// Calls an event handler only when one is assigned, forwarding the arguments, so every hook below
// can fire without its own null check.
template <typename F, typename... A>
void Fire(const F& f, A&&... args)
{
    if (f) f(std::forward<A>(args)...);
}
} // namespace

// ---------------------------------------------------------------------------
// In-place editors

TInplaceEdit::TInplaceEdit(TCustomGrid* Grid) : TCustomEdit(Grid), grid_(Grid)
{
    // The editor is laid exactly over one cell by PlaceEditor, so it must not resize itself or
    // draw a border inside the cell.
    SetAutoSize(false);
    SetBorderStyle(bsNone);
    // Tab moves between cells only with goTabs; otherwise it moves the focus on.
    SetWantAllKeys(Grid->GetOptions().Contains(goTabs));
}

// The grid sees the key first. When EditorKey handles it (Return, Escape, the vertical navigation
// keys, and Tab under goTabs), the key is zeroed so the edit control does not act on it too.
void TInplaceEdit::KeyDown(uint16_t& Key, TShiftState Shift)
{
    if (grid_->EditorKey(Key, Shift)) {
        Key = 0;
        return;
    }
    TCustomEdit::KeyDown(Key, Shift);
}

// EditorCharTaken swallows the carriage return, code 27 and any printable character the grid
// rejects. Other characters reach the edit control.
void TInplaceEdit::KeyPress(char& Key)
{
    if (!grid_->EditorCharTaken(Key)) TCustomEdit::KeyPress(Key);
}

// Leaving the editor commits its text. EndEdit clears editorShown_ before it hides the editor and
// moves focus, so an exit caused by EndEdit itself does not commit a second time.
void TInplaceEdit::DoExit()
{
    TCustomEdit::DoExit();
    if (grid_->editorShown_) grid_->EndEdit(true);
}

TInplacePickList::TInplacePickList(TCustomGrid* Grid) : TComboBox(Grid), grid_(Grid)
{
    SetWantAllKeys(Grid->GetOptions().Contains(goTabs));
}

void TInplacePickList::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // Up and Down pick the neighbouring item; Alt+Down or F4 opens the list.
    if ((Key == VK_DOWN && Shift.Contains(ssAlt)) || Key == 115) {
        OpenList();
        Key = 0;
        return;
    }
    // Up and Down step the item index and clamp it to the list. From index -1 (no item), both Up
    // (max(0, -2)) and Down (min(n-1, 0)) pick item 0. The key is zeroed even for an empty list,
    // so these keys never reach EditorKey from a pick list.
    if (Key == VK_UP || Key == VK_DOWN) {
        const int n = Items().GetCount();
        if (n > 0) {
            int i = GetItemIndex();
            i = Key == VK_UP ? std::max(0, i - 1) : std::min(n - 1, i + 1);
            UserSelect(i);
        }
        Key = 0;
        return;
    }
    // All other keys get the same grid handling as the plain editor.
    if (grid_->EditorKey(Key, Shift)) {
        Key = 0;
        return;
    }
    TComboBox::KeyDown(Key, Shift);
}

void TInplacePickList::KeyPress(char& Key)
{
    if (!grid_->EditorCharTaken(Key)) TComboBox::KeyPress(Key);
}

void TInplacePickList::DoExit()
{
    TComboBox::DoExit();
    if (grid_->editorShown_) grid_->EndEdit(true);
}

// ---------------------------------------------------------------------------
// TCustomGrid

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner)
{
    // Both vectors hold one entry per column or row. Every count setter resizes them to match,
    // which is what lets the width and height getters index them after only a range check.
    colWidths_.assign(static_cast<std::size_t>(colCount_), defColWidth_);
    rowHeights_.assign(static_cast<std::size_t>(rowCount_), defRowHeight_);
    SetBounds(0, 0, 320, 120);
    SetColor(clWindow);
    SetTabStop(true);
    // Tab is taken by the grid only under goTabs. Otherwise it moves focus to the next control.
    SetWantAllKeys(options_.Contains(goTabs));
    SetOpaque(true);
    // The bars are child controls that stay hidden until UpdateScrollBars finds content that
    // overflows. Both route to ScrollBarScroll, which tells them apart by Sender.
    vBar_ = new TScrollBar(this);
    vBar_->SetKind(sbVertical);
    vBar_->SetTabStop(false);
    vBar_->SetVisible(false);
    vBar_->SetParent(this);
    vBar_->OnScroll = [this](TObject* s, TScrollCode c, int& p) { ScrollBarScroll(s, c, p); };
    hBar_ = new TScrollBar(this);
    hBar_->SetKind(sbHorizontal);
    hBar_->SetTabStop(false);
    hBar_->SetVisible(false);
    hBar_->SetParent(this);
    hBar_->OnScroll = [this](TObject* s, TScrollCode c, int& p) { ScrollBarScroll(s, c, p); };
    UpdateScrollBars();
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::SetColCount(int32_t v)
{
    // The count is kept at 1 or more. Any open editor is discarded without committing, because its
    // column may be about to vanish.
    v = std::max(1, v);
    if (v == colCount_) return;
    const int32_t old = colCount_;
    if (editorShown_) EndEdit(false);
    colCount_ = v;
    colWidths_.resize(static_cast<std::size_t>(v), defColWidth_);
    // At least one non-fixed column is kept. For example, 5 fixed columns with the count set to 3
    // leaves 2 fixed.
    if (fixedCols_ >= v) fixedCols_ = v - 1;
    // SizeChanged runs after the counts and the width vector are updated, so a subclass can trim
    // its own storage to the new size. The current cell is then pulled back inside the grid.
    SizeChanged(old, rowCount_);
    if (col_ >= v) MoveCurrent(v - 1, row_);
    sel_.Left = std::min(sel_.Left, v - 1);
    sel_.Right = std::min(sel_.Right, v - 1);
    // Under goRowSelect a selection always spans every scrollable column, so its right edge
    // follows the new last column.
    if (options_.Contains(goRowSelect) && HasSelection()) sel_.Right = v - 1;
    // Re-clamps the scroll position against the new MaxLeftCol.
    SetTopLeft(leftCol_, topRow_);
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetRowCount(int32_t v)
{
    v = std::max(1, v);
    if (v == rowCount_) return;
    const int32_t old = rowCount_;
    // Unlike SetColCount, the editor is closed (without commit) only when its own row is removed.
    if (editorShown_ && editRow_ >= v) EndEdit(false);
    rowCount_ = v;
    rowHeights_.resize(static_cast<std::size_t>(v), defRowHeight_);
    if (fixedRows_ >= v) fixedRows_ = v - 1;
    SizeChanged(colCount_, old);
    if (row_ >= v) MoveCurrent(col_, v - 1);
    sel_.Top = std::min(sel_.Top, v - 1);
    sel_.Bottom = std::min(sel_.Bottom, v - 1);
    SetTopLeft(leftCol_, topRow_);
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetFixedCols(int32_t v)
{
    // Clamped to [0, colCount_-1] so at least one scrollable column remains. A current cell that
    // now falls in the fixed area moves to the first scrollable column.
    v = std::clamp(v, 0, colCount_ - 1);
    if (v == fixedCols_) return;
    fixedCols_ = v;
    if (HasSelection() && col_ < v) MoveCurrent(v, row_);
    SetTopLeft(std::max(leftCol_, v), topRow_);
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetFixedRows(int32_t v)
{
    v = std::clamp(v, 0, rowCount_ - 1);
    if (v == fixedRows_) return;
    fixedRows_ = v;
    if (HasSelection() && row_ < v) MoveCurrent(col_, v);
    SetTopLeft(leftCol_, std::max(topRow_, v));
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int32_t v)
{
    v = std::max(0, v);
    // Every column takes the new width, so widths set one by one are lost. ColWidthsChanged is the
    // subclass hook; the row-height setter has no matching hook.
    defColWidth_ = v;
    std::fill(colWidths_.begin(), colWidths_.end(), v);
    ColWidthsChanged();
    SetTopLeft(leftCol_, topRow_);
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int32_t v)
{
    v = std::max(0, v);
    defRowHeight_ = v;
    std::fill(rowHeights_.begin(), rowHeights_.end(), v);
    SetTopLeft(leftCol_, topRow_);
    UpdateScrollBars();
    Invalidate();
}

int32_t TCustomGrid::GetColWidths(int32_t c) const noexcept
{
    // An out-of-range index yields width 0 instead of failing.
    return c >= 0 && c < colCount_ ? colWidths_[static_cast<std::size_t>(c)] : 0;
}

void TCustomGrid::SetColWidths(int32_t c, int32_t w)
{
    // A bad index is ignored and a negative width becomes 0. A zero-width column is skipped by
    // Paint and gets an empty CellRect. PlaceEditor runs because the editor's cell may have moved
    // or resized.
    if (c < 0 || c >= colCount_) return;
    w = std::max(0, w);
    int32_t& cur = colWidths_[static_cast<std::size_t>(c)];
    if (cur == w) return;
    cur = w;
    ColWidthsChanged();
    UpdateScrollBars();
    PlaceEditor();
    Invalidate();
}

int32_t TCustomGrid::GetRowHeights(int32_t r) const noexcept
{
    return r >= 0 && r < rowCount_ ? rowHeights_[static_cast<std::size_t>(r)] : 0;
}

void TCustomGrid::SetRowHeights(int32_t r, int32_t h)
{
    if (r < 0 || r >= rowCount_) return;
    h = std::max(0, h);
    int32_t& cur = rowHeights_[static_cast<std::size_t>(r)];
    if (cur == h) return;
    cur = h;
    UpdateScrollBars();
    PlaceEditor();
    Invalidate();
}

void TCustomGrid::SetGridLineWidth(int32_t v)
{
    // Line width is kept in 0..100. It is added after every column and row in all geometry sums,
    // even when the line itself is not drawn.
    v = std::clamp(v, 0, 100);
    if (v == lineWidth_) return;
    lineWidth_ = v;
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions v)
{
    if (v == options_) return;
    options_ = v;
    // Without goTabs, Tab leaves the grid (and its editor) for the next control.
    SetWantAllKeys(options_.Contains(goTabs));
    if (editor_) editor_->SetWantAllKeys(options_.Contains(goTabs));
    // Turning on row select or turning off editing closes an open editor, committing its text.
    if ((options_.Contains(goRowSelect) || !options_.Contains(goEditing)) && editorShown_) EndEdit(true);
    // Turning row select on stretches an existing selection across all scrollable columns.
    if (options_.Contains(goRowSelect) && HasSelection()) {
        sel_.Left = fixedCols_;
        sel_.Right = colCount_ - 1;
    }
    Invalidate();
}

void TCustomGrid::SetDefaultDrawing(bool v)
{
    if (v == defaultDrawing_) return;
    defaultDrawing_ = v;
    Invalidate();
}

void TCustomGrid::SetFixedColor(TColor c)
{
    if (c == fixedColor_) return;
    fixedColor_ = c;
    Invalidate();
}

void TCustomGrid::SetGridLineColor(TColor c)
{
    if (c == lineColor_) return;
    lineColor_ = c;
    Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle v)
{
    if (v == scrollBars_) return;
    scrollBars_ = v;
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetCtl3D(bool v)
{
    if (v == ctl3D_) return;
    ctl3D_ = v;
    Invalidate();
}

void TCustomGrid::SetDropDownRows(int32_t v)
{
    // Kept in 1..1000 and passed on at once to a pick-list editor that is already open.
    dropDownRows_ = std::clamp(v, 1, 1000);
    if (auto* p = dynamic_cast<TInplacePickList*>(editor_)) p->SetDropDownCount(dropDownRows_);
}

// ---------------------------------------------------------------------------
// Geometry

int32_t TCustomGrid::GridWidth() const
{
    // The cell area's width is what cells are drawn and hit-tested in: the client width, less the
    // vertical bar when it shows, never negative.
    return std::max(0, GetWidth() - (vBar_ && vBar_->GetVisible() ? kBarSize : 0));
}

int32_t TCustomGrid::GridHeight() const
{
    return std::max(0, GetHeight() - (hBar_ && hBar_->GetVisible() ? kBarSize : 0));
}

int32_t TCustomGrid::MaxTopRow()
{
    int64_t avail = GridHeight();
    for (int32_t r = 0; r < fixedRows_; ++r) avail -= GetRowHeights(r) + lineWidth_;
    int32_t r = rowCount_ - 1;
    int64_t used = 0;
    while (r >= fixedRows_) {
        used += GetRowHeights(r) + lineWidth_;
        if (used > avail) break;
        --r;
    }
    return std::max(fixedRows_, std::min(rowCount_ - 1, r + 1));
}

// The column twin of MaxTopRow: the largest left column that still shows the last column fully to
// the right of the fixed columns.
int32_t TCustomGrid::MaxLeftCol()
{
    int64_t avail = GridWidth();
    for (int32_t c = 0; c < fixedCols_; ++c) avail -= GetColWidths(c) + lineWidth_;
    int32_t c = colCount_ - 1;
    int64_t used = 0;
    while (c >= fixedCols_) {
        used += GetColWidths(c) + lineWidth_;
        if (used > avail) break;
        --c;
    }
    return std::max(fixedCols_, std::min(colCount_ - 1, c + 1));
}

// Counts the scrollable columns from leftCol_ that fit whole after the fixed ones. The result is
// at least 1 even when none fits, so using it as a page step never yields zero.
int32_t TCustomGrid::GetVisibleColCount()
{
    int64_t x = 0;
    for (int32_t c = 0; c < fixedCols_; ++c) x += GetColWidths(c) + lineWidth_;
    int32_t n = 0;
    for (int32_t c = leftCol_; c < colCount_; ++c) {
        x += GetColWidths(c) + lineWidth_;
        if (x > GridWidth()) break;
        ++n;
    }
    return std::max(1, n);
}

// Like GetVisibleColCount but for rows: the number of rows that fit whole from topRow_, never less
// than 1. KeyDown uses it as the page size and UpdateScrollBars as the bar's large change.
int32_t TCustomGrid::GetVisibleRowCount()
{
    int64_t y = 0;
    for (int32_t r = 0; r < fixedRows_; ++r) y += GetRowHeights(r) + lineWidth_;
    int32_t n = 0;
    for (int32_t r = topRow_; r < rowCount_; ++r) {
        y += GetRowHeights(r) + lineWidth_;
        if (y > GridHeight()) break;
        ++n;
    }
    return std::max(1, n);
}

int32_t TCustomGrid::ColLeft(int32_t c)
{
    if (c < 0 || c >= colCount_) return -1;
    int64_t x = 0;
    for (int32_t i = 0; i < std::min(c, fixedCols_); ++i) x += GetColWidths(i) + lineWidth_;
    if (c >= fixedCols_) {
        if (c < leftCol_) return -1;
        for (int32_t i = leftCol_; i < c; ++i) {
            x += GetColWidths(i) + lineWidth_;
            if (x >= GridWidth()) return -1;
        }
    }
    return x >= GridWidth() ? -1 : static_cast<int32_t>(x);
}

// The row counterpart of ColLeft: -1 for rows scrolled off above or starting below the cell area.
int32_t TCustomGrid::RowTop(int32_t r)
{
    if (r < 0 || r >= rowCount_) return -1;
    int64_t y = 0;
    for (int32_t i = 0; i < std::min(r, fixedRows_); ++i) y += GetRowHeights(i) + lineWidth_;
    if (r >= fixedRows_) {
        if (r < topRow_) return -1;
        for (int32_t i = topRow_; i < r; ++i) {
            y += GetRowHeights(i) + lineWidth_;
            if (y >= GridHeight()) return -1;
        }
    }
    return y >= GridHeight() ? -1 : static_cast<int32_t>(y);
}

// Returns an empty rect for cells not on screen or of zero size. The rect excludes the line gap
// and may run past the cell area for a partly shown last cell.
TRect TCustomGrid::CellRect(int32_t c, int32_t r)
{
    const int32_t x = ColLeft(c), y = RowTop(r);
    if (x < 0 || y < 0) return {};
    const int32_t w = GetColWidths(c), h = GetRowHeights(r);
    if (w <= 0 || h <= 0) return {};
    return {x, y, x + w, y + h};
}

void TCustomGrid::MouseToCell(int32_t X, int32_t Y, int32_t& ACol, int32_t& ARow)
{
    ACol = -1;
    ARow = -1;
    if (X < 0 || Y < 0 || X >= GridWidth() || Y >= GridHeight()) return;
    int64_t x = 0;
    for (int32_t c = 0; c < colCount_; c = (c + 1 == fixedCols_ ? std::max(c + 1, leftCol_) : c + 1)) {
        if (c >= fixedCols_ && c < leftCol_) c = leftCol_;
        if (c >= colCount_) break;
        const int64_t w = GetColWidths(c);
        if (X >= x && X < x + w) {
            ACol = c;
            break;
        }
        x += w + lineWidth_;
        if (x > X) break;
    }
    int64_t y = 0;
    for (int32_t r = 0; r < rowCount_; r = (r + 1 == fixedRows_ ? std::max(r + 1, topRow_) : r + 1)) {
        if (r >= fixedRows_ && r < topRow_) r = topRow_;
        if (r >= rowCount_) break;
        const int64_t h = GetRowHeights(r);
        if (Y >= y && Y < y + h) {
            ARow = r;
            break;
        }
        y += h + lineWidth_;
        if (y > Y) break;
    }
    if (ACol < 0 || ARow < 0) ACol = ARow = -1;
}

// Wraps MouseToCell as a one-cell grid rect, with all four sides -1 when the point hits no cell.
TGridRect TCustomGrid::MouseCoord(int32_t X, int32_t Y)
{
    TGridRect g;
    MouseToCell(X, Y, g.Left, g.Top);
    g.Right = g.Left;
    g.Bottom = g.Top;
    return g;
}

// Returns the column whose right edge, before its line gap, lies within kSizingMargin of X. Ties
// go to the later column because of <=. For example, with an edge at 64, X=66 is 2 away and
// selects that column. The scan stops once edges pass X plus the margin.
int32_t TCustomGrid::ColBorderAt(int32_t X, int32_t Y)
{
    // Only on the fixed rows.
    int64_t y = 0;
    for (int32_t r = 0; r < fixedRows_; ++r) y += GetRowHeights(r) + lineWidth_;
    if (Y < 0 || Y >= y) return -1;
    int64_t x = 0;
    int32_t best = -1;
    int64_t bestDist = kSizingMargin + 1;
    for (int32_t c = 0; c < colCount_; ++c) {
        if (c >= fixedCols_ && c < leftCol_) c = leftCol_;
        if (c >= colCount_) break;
        x += GetColWidths(c);
        const int64_t d = X >= x ? X - x : x - X;
        if (d <= kSizingMargin && d <= bestDist) {
            best = c;
            bestDist = d;
        }
        x += lineWidth_;
        if (x > int64_t{X} + kSizingMargin || x >= GridWidth()) break;
    }
    return best;
}

// Every scroll path ends here. Both values are clamped between the fixed count and the largest
// allowed start. Only a real change updates the bars, moves the editor, repaints and fires
// TopLeftChanged.
void TCustomGrid::SetTopLeft(int32_t c, int32_t r)
{
    c = std::clamp(c, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
    r = std::clamp(r, fixedRows_, std::max(fixedRows_, MaxTopRow()));
    if (c == leftCol_ && r == topRow_) return;
    leftCol_ = c;
    topRow_ = r;
    UpdateScrollBars();
    PlaceEditor();
    Invalidate();
    TopLeftChanged();
}

void TCustomGrid::SetLeftCol(int32_t v) { SetTopLeft(v, topRow_); }
void TCustomGrid::SetTopRow(int32_t v) { SetTopLeft(leftCol_, v); }

// Changes the scroll position only as far as needed to show a cell. Fixed and negative indices
// leave that axis alone.
void TCustomGrid::ScrollToCell(int32_t c, int32_t r)
{
    int32_t left = leftCol_, top = topRow_;
    if (c >= fixedCols_) {
        if (c < left) left = c;
        else {
            // Move right until c fits wholly.
            while (left < c) {
                int64_t x = 0;
                for (int32_t i = 0; i < fixedCols_; ++i) x += GetColWidths(i) + lineWidth_;
                for (int32_t i = left; i <= c; ++i) x += GetColWidths(i) + lineWidth_;
                if (x <= GridWidth()) break;
                ++left;
            }
        }
    }
    if (r >= fixedRows_) {
        if (r < top) top = r;
        else {
            int64_t y = 0;
            for (int32_t i = 0; i < fixedRows_; ++i) y += GetRowHeights(i) + lineWidth_;
            // Rows from top to r; when they exceed the height, start from r
            // and walk back (only the rows on the screen are visited).
            int64_t span = y;
            bool fits = true;
            for (int32_t i = top; i <= r; ++i) {
                span += GetRowHeights(i) + lineWidth_;
                if (span > GridHeight()) {
                    fits = false;
                    break;
                }
            }
            // Packs rows upward from r. For example, height 100, rows of 25 including line, no
            // fixed rows, r=5: rows 5, 4, 3 and 2 use exactly 100 and row 1 would overflow, so the
            // top becomes 2.
            if (!fits) {
                int32_t t = r;
                int64_t used = y + GetRowHeights(r) + lineWidth_;
                while (t > fixedRows_) {
                    const int64_t h = GetRowHeights(t - 1) + lineWidth_;
                    if (used + h > GridHeight()) break;
                    used += h;
                    --t;
                }
                top = t;
            }
        }
    }
    SetTopLeft(left, top);
}

// ---------------------------------------------------------------------------
// Selection

void TCustomGrid::ClearSelection()
{
    // Any open editor is committed first. The current cell and the selection rect are then all set
    // to -1.
    if (editorShown_) EndEdit(true);
    col_ = row_ = -1;
    sel_ = {-1, -1, -1, -1};
    Invalidate();
}

bool TCustomGrid::MoveCurrent(int32_t c, int32_t r, bool Extend)
{
    // A target outside the scrollable cells, including any fixed cell, drops the selection and
    // returns false.
    if (c < fixedCols_ || c >= colCount_ || r < fixedRows_ || r >= rowCount_) {
        ClearSelection();
        return false;
    }
    // When OnSelectCell vetoes the move, nothing changes, not even the editor.
    if (!SelectCell(c, r)) return false;
    if (editorShown_ && (c != editCol_ || r != editRow_)) EndEdit(true);
    col_ = c;
    row_ = r;
    // With Shift and goRangeSelect, the selection is the box between the anchor and the new cell.
    // For example, anchor (2,3) to (5,1) gives {2,1,5,3}. A plain move resets the anchor to the
    // new cell.
    if (Extend && options_.Contains(goRangeSelect) && anchorCol_ >= 0) {
        sel_ = {std::min(anchorCol_, c), std::min(anchorRow_, r), std::max(anchorCol_, c), std::max(anchorRow_, r)};
    } else {
        anchorCol_ = c;
        anchorRow_ = r;
        sel_ = {c, r, c, r};
    }
    if (options_.Contains(goRowSelect)) {
        sel_.Left = fixedCols_;
        sel_.Right = colCount_ - 1;
    }
    ScrollToCell(c, r);
    Invalidate();
    return true;
}

// With no current row, the first scrollable row is used. SetRow does the same for columns.
void TCustomGrid::SetCol(int32_t c) { MoveCurrent(c, row_ < 0 ? fixedRows_ : row_); }
void TCustomGrid::SetRow(int32_t r) { MoveCurrent(col_ < 0 ? fixedCols_ : col_, r); }

void TCustomGrid::SetSelection(const TGridRect& g)
{
    // The corners are put in order first. A rect reaching outside the scrollable cells clears the
    // selection. Unlike MoveCurrent, this skips SelectCell and does not scroll.
    TGridRect n{std::min(g.Left, g.Right), std::min(g.Top, g.Bottom), std::max(g.Left, g.Right),
                std::max(g.Top, g.Bottom)};
    if (n.Left < fixedCols_ || n.Right >= colCount_ || n.Top < fixedRows_ || n.Bottom >= rowCount_) {
        ClearSelection();
        return;
    }
    if (editorShown_) EndEdit(true);
    // The current cell and the anchor both become the rect's top-left corner.
    col_ = anchorCol_ = n.Left;
    row_ = anchorRow_ = n.Top;
    sel_ = n;
    if (options_.Contains(goRowSelect)) {
        sel_.Left = fixedCols_;
        sel_.Right = colCount_ - 1;
    }
    Invalidate();
}

// ---------------------------------------------------------------------------
// Invalidation: the grid repaints as a whole; the parts are for callers that
// know what changed.

void TCustomGrid::InvalidateCell(int32_t, int32_t) { Invalidate(); }
void TCustomGrid::InvalidateRow(int32_t) { Invalidate(); }
void TCustomGrid::InvalidateCol(int32_t) { Invalidate(); }

// ---------------------------------------------------------------------------
// Scroll bars

void TCustomGrid::UpdateScrollBars()
{
    // Returns early while either bar is not yet created. updatingBars_ stops nested calls while
    // the bars are being set.
    if (!vBar_ || !hBar_ || updatingBars_) return;
    updatingBars_ = true;
    const bool wantV = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    const bool wantH = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    // Two passes: a bar that appears narrows the other direction.
    for (int pass = 0; pass < 2; ++pass) {
        vBar_->SetVisible(wantV && MaxTopRow() > fixedRows_);
        hBar_->SetVisible(wantH && MaxLeftCol() > fixedCols_);
    }
    const int32_t w = GetWidth(), h = GetHeight();
    if (vBar_->GetVisible()) {
        vBar_->SetBounds(w - kBarSize, 0, kBarSize, GridHeight());
        const int32_t maxTop = MaxTopRow();
        // The bar range runs from the first scrollable index to the largest allowed start, so a
        // bar position is a row or column index. The large change is one page of visible rows or
        // columns.
        vBar_->SetPageSize(0);
        vBar_->SetParams(std::min(topRow_, maxTop), fixedRows_, maxTop);
        vBar_->SetLargeChange(GetVisibleRowCount());
    }
    if (hBar_->GetVisible()) {
        hBar_->SetBounds(0, h - kBarSize, GridWidth(), kBarSize);
        const int32_t maxLeft = MaxLeftCol();
        hBar_->SetPageSize(0);
        hBar_->SetParams(std::min(leftCol_, maxLeft), fixedCols_, maxLeft);
        hBar_->SetLargeChange(GetVisibleColCount());
    }
    updatingBars_ = false;
}

void TCustomGrid::ScrollBarScroll(TObject* Sender, TScrollCode Code, int& Pos)
{
    // End-of-scroll notices are ignored, and thumb dragging moves the grid only under
    // goThumbTracking. The clamped index is written back so the bar shows the real position.
    if (Code == scEndScroll) return;
    if (Code == scTrack && !options_.Contains(goThumbTracking)) return;
    if (Sender == vBar_) {
        SetTopRow(Pos);
        Pos = topRow_;
    } else {
        SetLeftCol(Pos);
        Pos = leftCol_;
    }
}

void TCustomGrid::Resize()
{
    // The bars are updated before SetTopLeft, because their visibility changes the area its clamp
    // depends on.
    UpdateScrollBars();
    SetTopLeft(leftCol_, topRow_);
    PlaceEditor();
    TCustomControl::Resize();
}

// ---------------------------------------------------------------------------
// Painting

void TCustomGrid::Paint()
{
    // Paint measures the columns and rows on screen with the same walk as MouseToCell, keeping a
    // partly visible last one. It then paints each cell's line gap, background, content and focus
    // mark in that order.
    TCanvas& cv = Canvas();
    cv.Font().Assign(&Font());
    const TColor textColor = Font().GetColor();
    const int32_t gw = GridWidth(), gh = GridHeight();
    // The columns and rows on the screen.
    struct Span {
        int32_t index, pos, size;
    };
    std::vector<Span> cols, rows;
    {
        int64_t x = 0;
        for (int32_t c = 0; c < colCount_ && x < gw; ++c) {
            if (c >= fixedCols_ && c < leftCol_) c = leftCol_;
            if (c >= colCount_) break;
            cols.push_back({c, static_cast<int32_t>(x), GetColWidths(c)});
            x += GetColWidths(c) + lineWidth_;
        }
        int64_t y = 0;
        for (int32_t r = 0; r < rowCount_ && y < gh; ++r) {
            if (r >= fixedRows_ && r < topRow_) r = topRow_;
            if (r >= rowCount_) break;
            rows.push_back({r, static_cast<int32_t>(y), GetRowHeights(r)});
            y += GetRowHeights(r) + lineWidth_;
        }
    }
    // Focus in the editor counts as grid focus, so the current cell keeps its focused look while
    // editing.
    const bool focused = Focused() || (editor_ && editor_->Focused());
    const bool rowSelect = options_.Contains(goRowSelect);
    paintedCells_ = 0;
    // Drawing is limited to the cell area so partly shown cells do not spill under the scroll
    // bars.
    look::ClipScope area(cv, TRect{0, 0, gw, gh});
    for (const Span& rs : rows) {
        for (const Span& cs : cols) {
            const int32_t c = cs.index, r = rs.index;
            const bool fixed = c < fixedCols_ || r < fixedRows_;
            const TRect rect{cs.pos, rs.pos, cs.pos + cs.size, rs.pos + rs.size};
            // The line gap right of and below the cell.
            if (lineWidth_ > 0) {
                const bool vert = fixed ? options_.Contains(goFixedVertLine) : options_.Contains(goVertLine);
                const bool horz = fixed ? options_.Contains(goFixedHorzLine) : options_.Contains(goHorzLine);
                const TColor lc = fixed ? clBlack : lineColor_;
                if (vert) look::Fill(cv, {rect.Right, rect.Top, rect.Right + lineWidth_, rect.Bottom + lineWidth_}, lc);
                if (horz) look::Fill(cv, {rect.Left, rect.Bottom, rect.Right + lineWidth_, rect.Bottom + lineWidth_}, lc);
            }
            if (cs.size <= 0 || rs.size <= 0) continue;
            TGridDrawState st;
            if (fixed) st.Include(gdFixed);
            const bool isCurrent = c == col_ && r == row_;
            if (isCurrent && focused) st.Include(gdFocused);
            const bool inSel = HasSelection() && !fixed && c >= sel_.Left && c <= sel_.Right && r >= sel_.Top &&
                               r <= sel_.Bottom;
            // The current cell is drawn as selected only under row select, with
            // goDrawFocusSelected, or when the grid is unfocused. Otherwise it shows the focus
            // mark instead.
            if (inSel && (rowSelect || !isCurrent || options_.Contains(goDrawFocusSelected) || !focused))
                st.Include(gdSelected);
            // Clipping to the cell keeps DrawCell and its handler inside the cell. The line gap
            // was already drawn outside this clip.
            look::ClipScope cellClip(cv, rect);
            // The background and font colour are set before DrawCell, so a handler draws on them.
            // The 3D frame and focus mark come after it and sit on top.
            if (defaultDrawing_) {
                cv.Brush().SetStyle(bsSolid);
                cv.Brush().SetColor(fixed ? fixedColor_ : st.Contains(gdSelected) ? clHighlight : GetColor());
                cv.Font().SetColor(st.Contains(gdSelected) ? clHighlightText : textColor);
                cv.FillRect(rect);
            }
            DrawCell(c, r, rect, st);
            ++paintedCells_;
            if (defaultDrawing_) {
                if (fixed && ctl3D_) look::Frame3D(cv, rect, clBtnHighlight, clBtnShadow);
                // The dotted focus rectangle uses an inverting pen and is skipped while the editor
                // is open. The pen is set back to copy mode and solid style afterwards.
                if (st.Contains(gdFocused) && !rowSelect && !GetEditorMode()) {
                    cv.Pen().SetStyle(psDot);
                    cv.Pen().SetMode(pmNot);
                    cv.Pen().SetWidth(1);
                    cv.MoveTo(rect.Left, rect.Top);
                    cv.LineTo(rect.Right - 1, rect.Top);
                    cv.LineTo(rect.Right - 1, rect.Bottom - 1);
                    cv.LineTo(rect.Left, rect.Bottom - 1);
                    cv.LineTo(rect.Left, rect.Top);
                    cv.Pen().SetMode(pmCopy);
                    cv.Pen().SetStyle(psSolid);
                }
            }
        }
    }
    // The corner between the scroll bars.
    if (vBar_->GetVisible() && hBar_->GetVisible())
        look::Fill(cv, {gw, gh, GetWidth(), GetHeight()}, clBtnFace);
}

void TCustomGrid::DrawCell(int32_t ACol, int32_t ARow, const TRect& ARect, TGridDrawState AState)
{
    // The base draws nothing itself. Custom content comes only from OnDrawCell, or from overrides
    // that call this.
    Fire(OnDrawCell, this, ACol, ARow, ARect, AState);
}

// ---------------------------------------------------------------------------
// Hooks

bool TCustomGrid::SelectCell(int32_t ACol, int32_t ARow)
{
    // A handler sets the flag to false to veto moving the current cell.
    bool can = true;
    Fire(OnSelectCell, this, ACol, ARow, can);
    return can;
}

void TCustomGrid::TopLeftChanged() { Fire(OnTopLeftChanged, this); }

// Returns an empty string unless OnGetEditText fills it in.
std::string TCustomGrid::GetEditText(int32_t ACol, int32_t ARow)
{
    std::string s;
    Fire(OnGetEditText, this, ACol, ARow, s);
    return s;
}

void TCustomGrid::SetEditText(int32_t ACol, int32_t ARow, const std::string& Value)
{
    Fire(OnSetEditText, this, ACol, ARow, Value);
}

TEditStyle TCustomGrid::GetEditStyle(int32_t, int32_t) { return esSimple; }
void TCustomGrid::GetPickList(int32_t, int32_t, std::vector<std::string>&) {}
bool TCustomGrid::CanEditAcceptKey(char) { return true; }
// Editing needs goEditing, no row select and a current cell.
bool TCustomGrid::CanEditShow()
{
    return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && HasSelection();
}
void TCustomGrid::ColWidthsChanged() {}
void TCustomGrid::SizeChanged(int32_t, int32_t) {}

// ---------------------------------------------------------------------------
// Editing

void TCustomGrid::SetEditorMode(bool v)
{
    // Turning the mode off commits the text.
    if (v) ShowEditor();
    else EndEdit(true);
}

void TCustomGrid::ShowEditor()
{
    if (!CanEditShow()) return;
    // Editing the same cell again does nothing. Editing another cell commits that one first, and
    // the cell is scrolled into view so it has a rect.
    if (editorShown_ && editCol_ == col_ && editRow_ == row_) return;
    if (editorShown_) EndEdit(true);
    ScrollToCell(col_, row_);
    const bool pick = GetEditStyle(col_, row_) == esPickList;
    const bool isPick = dynamic_cast<TInplacePickList*>(editor_) != nullptr;
    // One editor object serves every cell. It is replaced only when the cell's style switches
    // between plain edit and pick list.
    if (editor_ && pick != isPick) {
        editor_->SetVisible(false);
        editor_->Release();
        editor_ = nullptr;
    }
    if (!editor_) {
        if (pick) editor_ = new TInplacePickList(this);
        else editor_ = new TInplaceEdit(this);
        editor_->SetVisible(false);
        editor_->SetParent(this);
    }
    editCol_ = col_;
    editRow_ = row_;
    // The starting text is kept so EndEdit can skip writing back unchanged text.
    editOriginal_ = GetEditText(col_, row_);
    if (auto* p = dynamic_cast<TInplacePickList*>(editor_)) {
        std::vector<std::string> items;
        GetPickList(col_, row_, items);
        p->Items().Clear();
        for (const std::string& s : items) p->Items().Add(s);
        p->SetDropDownCount(dropDownRows_);
        // The probe character 'a' decides the style: if CanEditAcceptKey accepts it, the list
        // allows free typing, otherwise only listed items.
        p->SetStyle(CanEditAcceptKey('a') ? csDropDown : csDropDownList);
        p->SetText(editOriginal_);
    } else if (auto* e = dynamic_cast<TInplaceEdit*>(editor_)) {
        e->SetText(editOriginal_);
        e->SelectAll();
    }
    // editorShown_ must be set before PlaceEditor, which does nothing without it. A refused
    // SetFocus is ignored.
    editorShown_ = true;
    PlaceEditor();
    editor_->SetVisible(true);
    if (editor_->CanFocus()) {
        try {
            editor_->SetFocus();
        } catch (const EInvalidOperation&) {
        }
    }
    Invalidate();
}

void TCustomGrid::HideEditor() { EndEdit(true); }

void TCustomGrid::EndEdit(bool Commit)
{
    // Does nothing when no editor is shown. editorShown_ is cleared before the editor is hidden,
    // so a DoExit triggered here does not call back in.
    if (!editorShown_ || !editor_) return;
    editorShown_ = false;
    std::string text;
    if (auto* p = dynamic_cast<TInplacePickList*>(editor_)) text = p->GetText();
    else if (auto* e = dynamic_cast<TInplaceEdit*>(editor_)) text = e->GetText();
    // Focus comes back to the grid only if the editor held it.
    const bool hadFocus = editor_->Focused();
    editor_->SetVisible(false);
    if (hadFocus && CanFocus()) {
        try {
            SetFocus();
        } catch (const EInvalidOperation&) {
        }
    }
    // The edit cell is cleared before SetEditText runs, so handlers already see editing as ended.
    // Text is written only on commit and only when it differs from the starting text, so Escape
    // writes nothing.
    const int32_t c = editCol_, r = editRow_;
    editCol_ = editRow_ = -1;
    if (Commit && text != editOriginal_) SetEditText(c, r, text);
    Invalidate();
}

void TCustomGrid::PlaceEditor()
{
    if (!editor_ || !editorShown_) return;
    const TRect rc = CellRect(editCol_, editRow_);
    // When the cell scrolls out of view, the editor shrinks to zero size instead of hiding, and
    // editing stays open.
    if (rc.IsEmpty()) {
        editor_->SetBounds(0, 0, 0, 0);
        return;
    }
    editor_->SetBounds(rc.Left, rc.Top, rc.Width(), rc.Height());
}

bool TCustomGrid::EditorCharTaken(char& Key)
{
    // A carriage return is swallowed because EditorKey already acted on Return at key-down.
    // Printable characters that CanEditAcceptKey rejects are dropped with a beep. Other control
    // characters pass through.
    if (Key == '\r' || Key == 27) {
        Key = 0;
        return true;
    }
    if (static_cast<unsigned char>(Key) >= 32 && !CanEditAcceptKey(Key)) {
        Key = 0;
        MessageBeep();
        return true;
    }
    return false;
}

// Returns true when the grid used the key and the editor must ignore it.
bool TCustomGrid::EditorKey(uint16_t Key, TShiftState Shift)
{
    switch (Key) {
    case VK_RETURN:
        EndEdit(true);
        return true;
    case VK_ESCAPE:
        EndEdit(false);
        return true;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    // The vertical navigation keys commit the edit and then replay a copy through the grid's
    // KeyDown, which moves the current cell.
    case VK_NEXT: {
        EndEdit(true);
        uint16_t k = Key;
        KeyDown(k, Shift);
        return true;
    }
    case VK_TAB:
        // Without goTabs, Tab is left to the editor.
        if (!options_.Contains(goTabs)) return false;
        {
            EndEdit(true);
            uint16_t k = Key;
            KeyDown(k, Shift);
        }
        return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Input

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The token is read after the focus change and the selection handlers have run. When it reads
    // false, the base MouseDown is skipped.
    const auto alive = AliveToken();
    if (CanFocus() && !Focused()) {
        try {
            SetFocus();
        } catch (const EInvalidOperation&) {
        }
    }
    // Double clicks are ignored here. A left press near a header column edge starts sizing and
    // records the start X and width.
    if (Button == mbLeft && !Shift.Contains(ssDouble)) {
        const int32_t border = options_.Contains(goColSizing) ? ColBorderAt(X, Y) : -1;
        if (border >= 0) {
            sizingCol_ = border;
            sizingStartX_ = X;
            sizingStartW_ = GetColWidths(border);
        } else {
            int32_t c, r;
            MouseToCell(X, Y, c, r);
            if (c >= fixedCols_ && r >= fixedRows_) {
                // Clicking the current cell again opens the editor. Clicking any other scrollable
                // cell makes it current, with Shift extending the range, and starts a drag
                // selection.
                if (c == col_ && r == row_ && options_.Contains(goEditing) && !options_.Contains(goRowSelect) &&
                    !editorShown_) {
                    ShowEditor();
                } else {
                    MoveCurrent(c, r, Shift.Contains(ssShift));
                    selecting_ = true;
                }
            }
        }
    }
    if (*alive) TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y)
{
    if (sizingCol_ >= 0) {
        // The new width is the start width plus the drag distance, never below 0. For example,
        // width 64 grabbed at X=100 and dragged to 130 gives 94.
        SetColWidths(sizingCol_, std::max(0, sizingStartW_ + X - sizingStartX_));
    } else if (selecting_ && Shift.Contains(ssLeft) && options_.Contains(goRangeSelect)) {
        int32_t c, r;
        MouseToCell(X, Y, c, r);
        // While dragging with the left button under goRangeSelect, each new cell extends the range
        // from the anchor.
        if (c >= fixedCols_ && r >= fixedRows_ && (c != col_ || r != row_)) MoveCurrent(c, r, true);
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Any button release ends both column sizing and drag selection.
    sizingCol_ = -1;
    selecting_ = false;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

bool TCustomGrid::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    // When the base handler reports the wheel as handled, the grid does nothing more.
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    // A delta smaller than one notch still counts as one step in its direction. For example, with
    // a notch of 120, 240 gives 2, 40 gives 1 and -40 gives -1.
    const int32_t steps = WheelDelta / WHEEL_DELTA != 0 ? WheelDelta / WHEEL_DELTA : (WheelDelta > 0 ? 1 : -1);
    // With a current cell, the wheel moves it by one row per step, a positive delta moving up.
    // Without one, the view scrolls three rows per step. Both are clamped in 64-bit arithmetic so
    // large deltas cannot overflow.
    if (HasSelection()) {
        const int64_t r = std::clamp<int64_t>(int64_t{row_} - steps, fixedRows_, rowCount_ - 1);
        MoveCurrent(col_, static_cast<int32_t>(r));
    } else {
        const int64_t t = std::clamp<int64_t>(int64_t{topRow_} - 3 * int64_t{steps}, fixedRows_, rowCount_ - 1);
        SetTopRow(static_cast<int32_t>(t));
    }
    return true;
}

void TCustomGrid::KeyDown(uint16_t& Key, TShiftState Shift)
{
    const auto alive = AliveToken();
    TCustomControl::KeyDown(Key, Shift);
    // A handler that zeroes the key stops the grid's own handling, as does a token that reads
    // false after the handlers.
    if (!*alive || Key == 0) return;
    const bool rowSelect = options_.Contains(goRowSelect);
    const bool extend = Shift.Contains(ssShift) && options_.Contains(goRangeSelect) && !rowSelect;
    const int32_t firstC = fixedCols_, lastC = colCount_ - 1, firstR = fixedRows_, lastR = rowCount_ - 1;
    int32_t c = col_, r = row_;
    // With no current cell, movement starts from the top-left scrollable cell on screen.
    if (!HasSelection()) {
        c = std::max(firstC, leftCol_);
        r = std::max(firstR, topRow_);
    }
    int64_t nc = c, nr = r;
    switch (Key) {
    case VK_UP: nr = r - 1; break;
    case VK_DOWN: nr = r + 1; break;
    case VK_LEFT:
        // Under row select, Left and Right scroll the view instead of moving the cell.
        if (rowSelect) {
            SetLeftCol(leftCol_ - 1);
            return;
        }
        nc = c - 1;
        break;
    case VK_RIGHT:
        if (rowSelect) {
            SetLeftCol(leftCol_ + 1);
            return;
        }
        nc = c + 1;
        break;
    case VK_HOME:
        // Home and End move only the column, unless Ctrl is held. Under row select they move only
        // the row.
        if (Shift.Contains(ssCtrl) || rowSelect) nr = firstR;
        if (!rowSelect) nc = firstC;
        break;
    case VK_END:
        if (Shift.Contains(ssCtrl) || rowSelect) nr = lastR;
        if (!rowSelect) nc = lastC;
        break;
    case VK_PRIOR: nr = int64_t{r} - GetVisibleRowCount(); break;
    case VK_NEXT: nr = int64_t{r} + GetVisibleRowCount(); break;
    // Tab wraps at row ends and stops at the grid's ends. For example, with 5 columns, 1 fixed,
    // Tab from (4,2) goes to (1,3), and Shift+Tab from (1,3) goes to (4,2).
    case VK_TAB:
        if (!options_.Contains(goTabs)) return;
        if (Shift.Contains(ssShift)) {
            nc = c - 1;
            if (nc < firstC) {
                nc = lastC;
                nr = r - 1;
            }
        } else {
            nc = c + 1;
            if (nc > lastC) {
                nc = firstC;
                nr = r + 1;
            }
        }
        if (nr < firstR || nr > lastR) return;
        break;
    case VK_RETURN:
    case VK_F2:
        // Return and F2 toggle the editor, and the key is consumed only when editing is allowed.
        // Escape cancels an open edit.
        if (CanEditShow()) {
            if (GetEditorMode()) EndEdit(true);
            else ShowEditor();
            Key = 0;
        }
        return;
    case VK_ESCAPE:
        if (GetEditorMode()) EndEdit(false);
        return;
    default: return;
    }
    nc = std::clamp<int64_t>(nc, firstC, lastC);
    nr = std::clamp<int64_t>(nr, firstR, lastR);
    if (firstC > lastC || firstR > lastR) return;
    MoveCurrent(static_cast<int32_t>(nc), static_cast<int32_t>(nr), extend);
}

void TCustomGrid::KeyPress(char& Key)
{
    const auto alive = AliveToken();
    TCustomControl::KeyPress(Key);
    if (!*alive || Key == 0) return;
    // A printable character typed on a cell with no editor open starts editing. In a plain edit,
    // the character replaces the cell text with the caret after it. It is then consumed so it is
    // not processed twice.
    if (static_cast<unsigned char>(Key) >= 32 && CanEditShow() && !GetEditorMode() && CanEditAcceptKey(Key)) {
        ShowEditor();
        if (auto* e = dynamic_cast<TInplaceEdit*>(editor_); e && editorShown_) {
            e->SetText(std::string(1, Key));
            e->SetSelStart(1);
        }
        Key = 0;
    }
}

// ---------------------------------------------------------------------------
// TStringGrid

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner)
{
    // One entry per row. Each row's cells are allocated only when a non-empty value is first
    // written.
    rows_.resize(static_cast<std::size_t>(GetRowCount()));
}

std::string TStringGrid::GetCells(int32_t c, int32_t r) const
{
    // Out-of-range cells and cells in rows never written return an empty string.
    if (c < 0 || c >= GetColCount() || r < 0 || r >= GetRowCount()) return {};
    const auto& row = rows_[static_cast<std::size_t>(r)];
    return static_cast<std::size_t>(c) < row.size() ? row[static_cast<std::size_t>(c)] : std::string();
}

void TStringGrid::SetCells(int32_t c, int32_t r, const std::string& s)
{
    if (c < 0 || c >= GetColCount() || r < 0 || r >= GetRowCount()) return;
    auto& row = rows_[static_cast<std::size_t>(r)];
    if (static_cast<std::size_t>(c) >= row.size()) {
        // Writing an empty string into unallocated storage does nothing. The first non-empty write
        // sizes the row to the full column count. An unchanged value causes no repaint.
        if (s.empty()) return;
        row.resize(static_cast<std::size_t>(GetColCount()));
    }
    if (row[static_cast<std::size_t>(c)] == s) return;
    row[static_cast<std::size_t>(c)] = s;
    InvalidateCell(c, r);
}

void TStringGrid::SizeChanged(int32_t OldColCount, int32_t)
{
    // This runs after the counts change. Rows past the new row count lose their text. When columns
    // shrink, each row is cut to the new width. Growth is left to SetCells' lazy sizing.
    rows_.resize(static_cast<std::size_t>(GetRowCount()));
    if (GetColCount() < OldColCount)
        for (auto& row : rows_)
            if (row.size() > static_cast<std::size_t>(GetColCount())) row.resize(static_cast<std::size_t>(GetColCount()));
}

void TStringGrid::DrawCell(int32_t ACol, int32_t ARow, const TRect& ARect, TGridDrawState AState)
{
    if (GetDefaultDrawing()) {
        const std::string s = GetCells(ACol, ARow);
        // The text is drawn 2 pixels in from the cell corner, in the font colour Paint chose
        // (highlight text when selected). OnDrawCell then fires and can draw on top.
        if (!s.empty()) look::Text(Canvas(), ARect.Left + 2, ARect.Top + 2, s, Canvas().Font().GetColor());
    }
    TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

std::string TStringGrid::GetEditText(int32_t ACol, int32_t ARow)
{
    // The stored text is the starting value, and OnGetEditText may replace it.
    std::string s = GetCells(ACol, ARow);
    if (OnGetEditText) OnGetEditText(this, ACol, ARow, s);
    return s;
}

void TStringGrid::SetEditText(int32_t ACol, int32_t ARow, const std::string& Value)
{
    // The value is stored before OnSetEditText fires, so the handler reads the new text from the
    // cell.
    SetCells(ACol, ARow, Value);
    TDrawGrid::SetEditText(ACol, ARow, Value);
}

} // namespace vcl
