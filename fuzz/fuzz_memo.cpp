// The memo from fuzz input: any text (line breaks of every kind, blanks,
// long words), any size, word wrap and scroll bars switched at random, and
// keys, typing, clicks, wheel turns, resizes and clock steps. After every
// step the rows must cover the text exactly (a row holds no line break; two
// rows meet either where a line wraps or across one line break), a wrapped
// row fits the text area unless it holds a single character (blanks at its
// end may stick out), the top row lies in range, the caret lies on a row and
// inside the control, and Lines agrees with the text.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "fuzz_control_input.h"
#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHooks.h"

using namespace vcl;

namespace {

// Names the failed check's line before stopping.
void Check(bool ok, int line = __builtin_LINE())
{
    if (ok) return;
    std::fprintf(stderr, "memo check failed at line %d\n", line);
    __builtin_trap();
}

void CheckMemo(TMemo& m)
{
    const std::string& t = m.GetText();
    const int rows = m.GetRowCount();
    Check(rows >= 1);
    Check(m.RowStart(0) == 0);
    Check(m.RowEnd(rows - 1) == static_cast<int>(t.size()));
    const bool vBar = m.VertScrollBar().GetVisible();
    const int area = std::max(0, m.GetWidth() - 8 - (vBar ? 16 : 0));
    for (int r = 0; r < rows; ++r) {
        const int s = m.RowStart(r), e = m.RowEnd(r);
        Check(s <= e);
        const std::string row = t.substr(static_cast<size_t>(s), static_cast<size_t>(e - s));
        Check(row.find_first_of("\r\n") == std::string::npos);
        if (r > 0) {
            const int pe = m.RowEnd(r - 1);
            const std::string gap = t.substr(static_cast<size_t>(pe), static_cast<size_t>(s - pe));
            Check(gap.empty() || gap == "\r\n" || gap == "\r" || gap == "\n");
            if (gap.empty()) Check(m.GetWordWrap());
        }
        if (m.GetWordWrap()) {
            const size_t ink = row.find_last_not_of(' ');
            const int inked = ink == std::string::npos ? 0 : static_cast<int>(ink) + 1;
            Check(inked <= 1 || TextWidth(m.Font(), row.substr(0, static_cast<size_t>(inked))) <= area);
        }
    }
    const int top = m.GetTopRow();
    Check(top >= 0 && top <= std::max(0, rows - m.GetVisibleRows()));
    const int caretRow = m.RowOf(m.GetSelStart());
    Check(caretRow >= 0 && caretRow < rows);
    const TRect c = m.CaretRect();
    if (!c.IsEmpty()) Check(c.Left >= 0 && c.Top >= 0 && c.Right <= m.GetWidth() && c.Bottom <= m.GetHeight());
    // Lines holds the lines of the text.
    std::string joined;
    for (int i = 0; i < m.Lines().GetCount(); ++i) joined += (i ? "\r\n" : "") + m.Lines().Get(i);
    std::string normal;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r' || t[i] == '\n') {
            if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
            normal += "\r\n";
        } else {
            normal += t[i];
        }
    }
    Check(joined == normal);
}

const uint16_t kKeys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_PRIOR, VK_NEXT, VK_DELETE, VK_BACK};

std::string Words(TFuzzInput& in)
{
    static const char* const kParts[] = {" ", "  ", "\r\n", "\n", "\r", "a", "word", "longerword",
                                         "averyveryverylongwordwithoutblanks", "x y z", "\t"};
    std::string s;
    const int n = in.Byte() % 40;
    for (int i = 0; i < n; ++i) {
        const uint8_t k = in.Byte();
        s += k < 240 ? std::string(kParts[k % 11]) : in.Text(4);
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput in(data, size);
    SetForceFixedFont(true);
    test::Advance(0);
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    auto* memo = new TMemo(form.get());
    memo->SetParent(form.get());
    memo->SetBounds(5, 5, in.Byte() + 1, in.Byte() + 1);
    memo->SetWordWrap(in.Byte() & 1);
    memo->SetScrollBars(static_cast<TScrollStyle>(in.Byte() % 4));
    memo->SetText(Words(in));
    test::SetFocus(*memo);
    CheckMemo(*memo);
    for (int step = 0; step < 64 && in.More(); ++step) {
        const uint8_t op = in.Byte();
        switch (op % 12) {
        case 0:
        case 1: {
            TShiftState shift;
            const uint8_t m = in.Byte();
            if (m & 1) shift.Include(ssShift);
            if (m & 2) shift.Include(ssCtrl);
            const uint16_t key = kKeys[(m >> 2) % std::size(kKeys)];
            test::KeyDown(*memo, key, shift);
            if (key == VK_BACK) test::KeyPress(*memo, '\b');
            test::KeyUp(*memo, key, shift);
            break;
        }
        case 2: test::KeyPress(*memo, static_cast<char>(in.Byte())); break;
        case 3: test::TypeText(*memo, Words(in)); break;
        case 4: test::Click(*memo, in.Int() % 600, in.Int() % 600); break;
        case 5: test::Wheel(*memo, (static_cast<int>(in.Byte()) - 128) * 8, 10, 10); break;
        case 6: memo->SetBounds(5, 5, in.Byte() % 300, in.Byte() % 300); break;
        case 7: memo->SetWordWrap(!memo->GetWordWrap()); break;
        case 8: memo->SetScrollBars(static_cast<TScrollStyle>(in.Byte() % 4)); break;
        case 9: memo->Lines().Add(Words(in)); break;
        case 10: memo->SetSelStart(in.Int()); break;
        default: test::Advance(in.Byte() * 10); break;
        }
        form->PaintPending();
        CheckMemo(*memo);
    }
    form.reset();
    SetForceFixedFont(false);
    return 0;
}
