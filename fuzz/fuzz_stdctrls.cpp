// The standard controls from fuzz input: an edit, a memo (word wrap and
// scroll bars switched at random), a combo box (sorted or not), a scroll bar
// and a date/time picker with its drop-down calendar on one form, driven by
// property writes, keys, characters, mouse presses, holds and releases,
// wheel turns and clock steps, with a paint after every step. After every
// step the controls must be consistent: carets and selections inside their
// texts, the memo's rows covering its text in order with the top row among
// them, positions inside their ranges, the combo box's items in order when
// sorted, and the calendar open exactly while the picker says so.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_control_input.h"
#include "vcl/ComCtrls.h"
#include "vcl/Cp1252.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHooks.h"

using namespace vcl;

namespace {

void Check(bool ok)
{
    if (!ok) __builtin_trap();
}

const uint16_t kKeys[] = {VK_LEFT, VK_RIGHT, VK_UP,   VK_DOWN,   VK_HOME,  VK_END,   VK_PRIOR,
                          VK_NEXT, VK_RETURN, VK_ESCAPE, VK_BACK, VK_DELETE, VK_SPACE, VK_TAB, 'A'};

void CheckEdit(TCustomEdit& e)
{
    const int n = static_cast<int>(e.GetText().size());
    Check(e.GetSelStart() >= 0 && e.GetSelStart() <= n);
    Check(e.GetSelLength() >= 0 && e.GetSelStart() + e.GetSelLength() <= n);
}

void CheckMemo(TMemo& m)
{
    CheckEdit(m);
    const int rows = m.GetRowCount();
    const int n = static_cast<int>(m.GetText().size());
    Check(rows >= 1);
    Check(m.GetTopRow() >= 0 && m.GetTopRow() < rows);
    int last = 0;
    for (int r = 0; r < rows; ++r) {
        Check(m.RowStart(r) >= last && m.RowStart(r) <= m.RowEnd(r) && m.RowEnd(r) <= n);
        last = m.RowEnd(r);
    }
    for (TScrollBar* b : {&m.VertScrollBar(), &m.HorzScrollBar()})
        Check(b->GetMin() <= b->GetPosition() && b->GetPosition() <= b->GetMax());
}

// Whether a comes before b without regard to case.
bool LessNoCase(const std::string& a, const std::string& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const unsigned char x = AnsiLower(static_cast<unsigned char>(a[i]));
        const unsigned char y = AnsiLower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

void CheckCombo(TComboBox& c)
{
    const int count = c.Items().GetCount();
    Check(c.GetItemIndex() >= -1 && c.GetItemIndex() < count);
    if (c.GetSorted())
        for (int i = 1; i < count; ++i) Check(!LessNoCase(c.Items().Get(i), c.Items().Get(i - 1)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput in(data, size);
    test::Advance(0);
    test::SetDropDownHandler([&in](TComboBox& c) { return int(in.Byte()) % (c.Items().GetCount() + 2) - 1; });
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    auto* edit = new TEdit(form.get());
    auto* memo = new TMemo(form.get());
    auto* combo = new TComboBox(form.get());
    auto* bar = new TScrollBar(form.get());
    auto* picker = new TDateTimePicker(form.get());
    TControl* controls[] = {edit, memo, combo, bar, picker};
    edit->SetBounds(5, 5, 120, 24);
    memo->SetBounds(5, 35, 150, 100);
    combo->SetBounds(200, 5, 120, 24);
    bar->SetBounds(200, 40, 17, 150);
    picker->SetBounds(5, 150, 150, 24);
    for (TControl* c : controls) c->SetParent(form.get());
    form->Show();

    for (int step = 0; step < 200 && in.More(); ++step) {
        TControl& target = *controls[in.Byte() % 5];
        const TRect b = target.GetBoundsRect();
        const int x = in.Byte() % (b.Width() + 10) - 5, y = in.Byte() % (b.Height() + 10) - 5;
        switch (in.Byte() % 24) {
        case 0: edit->SetText(in.Text(40)); break;
        case 1: memo->SetText(in.Text(200)); break;
        case 2: memo->SetWordWrap(in.Byte() & 1); break;
        case 3: memo->SetScrollBars(static_cast<TScrollStyle>(in.Byte() % 4)); break;
        case 4: memo->SetTopRow(in.Int()); break;
        case 5: memo->SetScrollX(in.Int()); break;
        case 6: combo->Items().Add(in.Text(8)); break;
        case 7: combo->SetSorted(in.Byte() & 1); break;
        case 8: combo->SetItemIndex(in.Int()); break;
        case 9: combo->SetStyle(static_cast<TComboBoxStyle>(in.Byte() % 3)); break;
        case 10: bar->SetParams(in.Int(), in.Int(), in.Int()); break;
        case 11: bar->SetKind(static_cast<TScrollBarKind>(in.Byte() & 1)); break;
        case 12: picker->SetDateTime(in.Real()); break;
        case 13: picker->SetKind(static_cast<TDateTimeKind>(in.Byte() & 1)); break;
        case 14: picker->DropDown(); break;
        case 15: picker->CloseUp(in.Byte() & 1); break;
        case 16:
            if (auto* w = dynamic_cast<TWinControl*>(&target)) test::SetFocus(*w);
            break;
        case 17: {
            const uint16_t key = kKeys[in.Byte() % (sizeof kKeys / sizeof kKeys[0])];
            const uint8_t bits = in.Byte();
            TShiftState shift;
            if (bits & 1) shift.Include(ssShift);
            if (bits & 2) shift.Include(ssCtrl);
            if (bits & 4) shift.Include(ssAlt);
            TControl* keyTarget = &target;
            if (picker->GetDroppedDown() && (in.Byte() & 1)) keyTarget = picker->GetCalendar();
            const bool toCalendar = keyTarget != &target;
            test::KeyDown(*keyTarget, key, shift);
            // Enter and Escape close the calendar, which is gone then.
            if (!toCalendar || picker->GetCalendar() == keyTarget) test::KeyUp(*keyTarget, key, shift);
            break;
        }
        case 18: test::KeyPress(target, char(in.Byte())); break;
        case 19: test::MouseDown(target, x, y); break;
        case 20: test::MouseMove(target, x, y); break;
        case 21: test::MouseUp(target, x, y); break;
        case 22: test::Wheel(target, (int(in.Byte()) - 128) * 4, x, y); break;
        case 23:
            if (picker->GetDroppedDown()) {
                TMonthCalendar& cal = *picker->GetCalendar();
                test::Click(cal, in.Byte() % (cal.GetWidth() + 4), in.Byte() % (cal.GetHeight() + 4));
            }
            break;
        }
        test::Advance(in.Byte() * 8);
        form->PaintPending();
        CheckEdit(*edit);
        CheckMemo(*memo);
        CheckCombo(*combo);
        Check(bar->GetMin() <= bar->GetPosition() && bar->GetPosition() <= bar->GetMax());
        Check((picker->GetCalendar() != nullptr) == picker->GetDroppedDown());
        Check(std::isfinite(picker->GetDateTime()));
    }
    form.reset();
    test::SetDropDownHandler(nullptr);
    return 0;
}
