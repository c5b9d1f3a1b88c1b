// Random edit, paste and menu sequences on a small numeric table editor:
// typed cell text, clipboard text pasted and extracted, every item of both
// popup menus (the precision menu re-opening itself), resizing, inserting and
// removing rows and columns, attribute rows and columns shown and hidden,
// with a paint after every step. Nothing may crash; the grid, the decimals
// and the selection must always match the table.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "vcl/Clipboard.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/TestHooks.h"
#include "widgetkit/PYX_ntabed.h"

namespace {

// Hands out fuzz bytes in order and returns 0 once they run out, so Text then yields an empty
// string.
class Reader {
public:
    Reader(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    bool More() const { return i_ < n_; }
    uint8_t Byte() { return i_ < n_ ? d_[i_++] : 0; }
    std::string Text()
    {
        // The length is 0..23 from one byte, followed by one byte per character, NUL included.
        std::string s(Byte() % 24, '\0');
        for (char& ch : s) ch = static_cast<char>(Byte());
        return s;
    }

private:
    const uint8_t* d_;
    size_t n_;
    size_t i_ = 0;
};

void Check(bool ok)
{
    if (!ok) std::abort();
}

void CheckInvariants(PYX_ntabed::TNTabEd& ed)
{
    const int32_t a = ed.GetAttribRowVisible() ? 1 : 0, b = ed.GetAttribColVisible() ? 1 : 0;
    Check(ed.GetColCount() == ed.GetNrCols() + a + 1);
    Check(ed.GetRowCount() == ed.GetNrRows() + b + 1);
    Check(ed.GetFixedCols() == a + 1 && ed.GetFixedRows() == b + 1);
    for (int32_t c = 1; c <= ed.GetNrCols(); ++c) {
        const uint8_t d = ed.GetDecPlaces(c);
        Check(d <= 10 || d == 255);
    }
    Check(ed.GetDecPlaces(ed.GetNrCols() + 1) == 0);
    if (ed.HasSelection()) {
        const vcl::TGridRect s = ed.GetSelection();
        Check(s.Left >= a + 1 && s.Right < ed.GetColCount() && s.Top >= b + 1 && s.Bottom < ed.GetRowCount());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    Reader in(Data, Size);
    vcl::Clipboard().Clear();
    auto form = std::make_unique<vcl::TForm>(nullptr);
    form->SetBounds(0, 0, 420, 260);
    auto* ed = new PYX_ntabed::TNTabEd(form.get());
    ed->SetParent(form.get());
    ed->SetBounds(0, 0, 400, 240);
    // These values are shared with the popup handler: menuItem and subItem pick the item to click,
    // and reopen limits how many popups in a row still click something.
    int menuItem = 0, subItem = 0, reopen = 0;
    vcl::test::SetPopupHandler([&](vcl::TPopupMenu& m, int, int) {
        // Each call decrements reopen, even when it returns early. With reopen = 2, the first two
        // popups click an item and the third returns.
        if (reopen-- <= 0) return;
        // Taking at least 1 avoids a modulo by zero on an empty menu. When the chosen item has
        // sub-items, one of them is clicked instead.
        vcl::TMenuItem* it = m.Items().GetItem(menuItem % std::max(1, m.Items().GetCount()));
        if (it && it->GetCount() > 0) it = it->GetItem(subItem % it->GetCount());
        if (it) it->Click();
    });
    int steps = 0;
    while (in.More() && steps++ < 64) {
        const uint8_t op = in.Byte();
        // The column runs from -1 to 5 and the row from -1 to 6, so -1 reaches fixed or
        // out-of-range cells.
        const int32_t c = in.Byte() % 7 - 1, r = in.Byte() % 8 - 1;
        switch (op % 14) {
        // Values run from -47.36 to 46.99.
        case 0: ed->SetElem(c, r, (in.Byte() - 128) * 0.37); break;
        case 1: ed->SetCellState(c, r, in.Byte()); break;
        // The block extends up to 3 cells beyond its start in each direction.
        case 2: ed->SelectDataBlock(c, r, c + in.Byte() % 4, r + in.Byte() % 4); break;
        case 3: {
            // Typing into the current cell through the in-place editor.
            const vcl::TRect rc = ed->CellRect(ed->GetCol(), ed->GetRow());
            // Typing happens only when the current cell has a nonempty rectangle.
            if (!rc.IsEmpty()) {
                // F2 is sent first. Text goes to the in-place editor only if one exists, and
                // Return or Escape goes to that editor, or to the grid when there is none.
                vcl::test::KeyDown(*ed, vcl::VK_F2);
                if (ed->InplaceEditor()) vcl::test::TypeText(*ed->InplaceEditor(), in.Text());
                vcl::test::KeyDown(ed->InplaceEditor() ? static_cast<vcl::TControl&>(*ed->InplaceEditor())
                                                       : static_cast<vcl::TControl&>(*ed),
                                   in.Byte() & 1 ? vcl::VK_RETURN : vcl::VK_ESCAPE);
            }
            break;
        }
        case 4: vcl::Clipboard().SetAsText(in.Text()); break;
        case 5:
        case 6: {
            // A right click on some cell with a menu choice (maybe re-opening).
            menuItem = in.Byte();
            subItem = in.Byte();
            reopen = in.Byte() % 4;
            // Negative indices are clamped to 0 for the right-click cell.
            const vcl::TRect rc = ed->CellRect(std::max(c, 0), std::max(r, 0));
            if (!rc.IsEmpty()) {
                vcl::test::MouseDown(*ed, rc.Left + 2, rc.Top + 2, vcl::mbRight);
                vcl::test::MouseUp(*ed, rc.Left + 2, rc.Top + 2, vcl::mbRight);
            }
            // A menu choice may have opened the name or comment editor. Each open one gets fuzz
            // text and is ended with Return or Escape.
            if (ed->NameEditActive()) {
                ed->NameEdit().SetText(in.Text());
                vcl::test::KeyDown(ed->NameEdit(), in.Byte() & 1 ? vcl::VK_RETURN : vcl::VK_ESCAPE);
            }
            if (ed->CommentEditActive()) {
                ed->CommentMemo().SetText(in.Text());
                vcl::test::KeyDown(ed->CommentMemo(), in.Byte() & 1 ? vcl::VK_RETURN : vcl::VK_ESCAPE);
            }
            break;
        }
        case 7:
            // Both new dimensions are 0..8. EPYXNTabedError is swallowed, and any other exception
            // ends the run.
            try {
                ed->Redimension(in.Byte() % 9, in.Byte() % 9);
            } catch (const PYX_ntabed::EPYXNTabedError&) {
            }
            break;
        case 8:
            if (in.Byte() & 1) ed->InsertRow(r);
            else ed->RemoveRow(r);
            break;
        case 9:
            if (in.Byte() & 1) ed->InsertColumn(c);
            else ed->RemoveColumn(c);
            break;
        case 10: ed->SetRowAttVis(in.Byte() & 1); break;
        case 11: ed->SetColAttVis(in.Byte() & 1); break;
        // The int8_t cast passes -128..127, so values outside the allowed decimals reach the
        // setter, and CheckInvariants checks what it stored.
        case 12: ed->SetDecPlaces(c, static_cast<int8_t>(in.Byte())); break;
        case 13: {
            const uint8_t k = in.Byte();
            if (k & 1) ed->SortRows(c, k & 2, 1, 1, 9, 9, true);
            else ed->SortCols(r, k & 2, 1, 1, 9, 9, true);
            if (k & 4) ed->MirrorColumns();
            // The number width is 0..15, taken from the high nibble.
            if (k & 8) ed->SetNumWidth(k >> 4);
            break;
        }
        }
        // Paints after every step so that drawing runs on each state before it is checked.
        form->PaintPending();
        CheckInvariants(*ed);
    }
    // The handler captures locals by reference, so it is cleared before they go out of scope.
    vcl::test::SetPopupHandler(nullptr);
    vcl::Clipboard().Clear();
    return 0;
}
