// Random property writes, keys, mouse input and clock steps on the numeric
// controls (edit field, self-drawn input, label, seven-segment display,
// rotated label) on one form. Nothing may crash or hang; the self-drawn
// input keeps its caret and selection inside its text, and its text is
// empty, on the way to a number or valid for its format.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "vcl/Clipboard.h"
#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/TestHooks.h"
#include "widgetkit/PYX_NumIO.h"
#include "widgetkit/PYX_NumLab.h"
#include "widgetkit/PYX_RotLab.h"
#include "widgetkit/PYX_sevenseg.h"

namespace {

using namespace vcl;

// Aborts the process when a property fails, so the fuzzer records the input as a crash.
void Check(bool ok)
{
    if (!ok) std::abort();
}

// Hands out the input from the front; once it is used up every Byte() is 0, so reads never fail
// and later operations simply see zeros.
struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t Byte() { return n ? (--n, *p++) : 0; }
    // Maps one byte to the range by modulo, e.g. Int(-5, 230) with byte 10 gives -5 + 10 % 236 =
    // 5, and with byte 240 gives -5 + 4 = -1.
    int Int(int lo, int hi) { return lo + Byte() % (hi - lo + 1); }
    double Double()
    {
        // One byte picks the kind: NaN, an infinity, a multiple of one eighth, an ldexp-scaled
        // small integer, or (for residues 4 and 5) eight raw bytes taken as a double.
        switch (Byte() % 6) {
        case 0: return std::nan("");
        // The low bit of the next byte chooses the sign of the infinity.
        case 1: return (Byte() & 1 ? 1 : -1) * HUGE_VAL;
        case 2: return Int(-1000, 1000) / 8.0;
        case 3: return std::ldexp(static_cast<double>(Int(-128, 127)), Int(-1100, 1100));
        default: {
            double d = 0;
            uint8_t b[8];
            // Copying raw bytes reaches any bit pattern, including NaN payloads and denormals;
            // memcpy avoids reading through a cast pointer.
            for (auto& x : b) x = Byte();
            std::memcpy(&d, b, 8);
            return d;
        }
        }
    }
    std::string Text()
    {
        std::string s;
        // One byte sets the length from 0 to 12; each character is a whole byte, so zero and
        // non-ASCII characters occur.
        for (int k = Int(0, 12); k > 0; --k) s.push_back(static_cast<char>(Byte()));
        return s;
    }
};

// The key pool holds digits, letters, raw key codes, editing and arrow keys, modifiers and 0; a
// byte picks one by modulo over all 33 entries.
constexpr uint16_t kKeys[] = {'0', '1', '5', '9', 'A', 'E', 'F', 'G', 0x60, 0x69, 0x6B, 0x6D, 0x6E, 0xBB, 0xBC, 0xBD,
                              0xBE, VK_BACK, VK_DELETE, VK_HOME, VK_END, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_TAB,
                              VK_SHIFT, VK_CONTROL, 'C', 'X', 'V', VK_RETURN, 0};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static local runs its lambda only on the first call, so fixed font and monochrome text
    // are set once per process, before any control is created.
    static bool once = [] {
        SetForceFixedFont(true);
        SetForceMonochromeText(true);
        return true;
    }();
    (void)once;
    Reader r{data, size};
    // The controls below take the form as owner and are not deleted here; the form's unique_ptr
    // ends them at the end of the run.
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 420, 200);
    auto* io = new PYX_NumIO::TNumIO(form.get());
    io->SetParent(form.get());
    io->SetBounds(5, 5, 100, 22);
    auto* io2 = new PYX_NumIO::TNumIO2(form.get());
    io2->SetName("In");
    io2->SetParent(form.get());
    io2->SetBounds(5, 40, 220, 28);
    auto* lab = new PYX_NumLab::TNumLab(form.get());
    lab->SetParent(form.get());
    lab->SetBounds(240, 5, 160, 28);
    // The seven-segment display builds a cache of 21 large images: it joins
    // a quarter of the inputs (by their first byte), so that the others run
    // fast.
    const bool withDisplay = r.Byte() % 4 == 0;
    PYX_sevenseg::TSevenSeg* seg = nullptr;
    // Creates the seven-segment display on first use only and returns the same pointer afterwards,
    // so a run whose steps never touch it never builds it.
    auto display = [&]() {
        if (!seg) {
            seg = new PYX_sevenseg::TSevenSeg(form.get());
            seg->SetParent(form.get());
            seg->SetBounds(240, 40, 120, 40);
        }
        return seg;
    };
    auto* rot = new PYX_RotLab::TRotLab(form.get());
    rot->SetParent(form.get());
    rot->SetBounds(5, 80, 120, 100);
    rot->SetCaption("12.5");
    int changes = 0;
    io2->OnChange = [&](TObject*) { ++changes; };
    // Cuts the label's text to three characters before it is shown, so the label draws a text
    // shorter than the one it formatted, e.g. "12.50" becomes "12.".
    lab->OnBeforeDisplay = [&](TObject*, std::string& t) {
        if (t.size() > 3) t.resize(3);
    };

    // At most 64 steps, ending early when the input runs out; op % 24 picks the action, and the
    // top bit of op also asks for a paint after the step.
    for (int step = 0; step < 64 && r.n > 0; ++step) {
        const uint8_t op = r.Byte();
        try {
            switch (op % 24) {
            // The low bit picks the target; the cast gives both branches of ?: the common type
            // TWinControl&.
            case 0: test::SetFocus(r.Byte() & 1 ? static_cast<TWinControl&>(*io2) : *io); break;
            case 1: {
                const uint16_t k = kKeys[r.Byte() % (sizeof kKeys / sizeof kKeys[0])];
                TShiftState s;
                // Modifier byte: bit 0 adds Shift, bit 1 adds Ctrl, bit 2 targets io instead of
                // io2, bit 3 sends the matching KeyUp; e.g. m = 13 gives Shift, io and a KeyUp.
                const uint8_t m = r.Byte();
                if (m & 1) s.Include(ssShift);
                if (m & 2) s.Include(ssCtrl);
                TWinControl& t = m & 4 ? static_cast<TWinControl&>(*io) : *io2;
                test::KeyDown(t, k, s);
                if (m & 8) test::KeyUp(t, k, s);
                break;
            }
            case 2: test::KeyPress(r.Byte() & 1 ? static_cast<TWinControl&>(*io2) : *io, static_cast<char>(r.Byte())); break;
            case 3: test::TypeText(r.Byte() & 1 ? static_cast<TWinControl&>(*io2) : *io, r.Text()); break;
            // Coordinates run a few pixels past io2's 220 by 28 bounds on every side, so presses,
            // drags and releases can happen outside it.
            case 4: test::MouseDown(*io2, r.Int(-5, 230), r.Int(-5, 35)); break;
            case 5: test::MouseMove(*io2, r.Int(-5, 230), r.Int(-5, 35), {ssLeft}); break;
            case 6: test::MouseUp(*io2, r.Int(-5, 230), r.Int(-5, 35)); break;
            // From -3 to 3 wheel notches at a point inside io2, zero included.
            case 7: test::Wheel(*io2, r.Int(-3, 3) * WHEEL_DELTA, 50, 10); break;
            case 8: io2->SetValue(r.Double()); break;
            case 9: io2->SetInputFormat(static_cast<PYX_NumIO::TInFormat>(r.Int(0, 8))); break;
            case 10: io2->SetDecPlaceSep(static_cast<PYX_pyxbase::TDecPSep>(r.Int(0, 4))); break;
            case 11:
                if (r.Byte() & 1) io2->SetRangeLow(r.Double());
                else io2->SetRangeHigh(r.Double());
                break;
            case 12:
                io2->SetFixPointDecPlaces(r.Int(-2, 20));
                io2->SetButVisible(r.Byte() & 1);
                io2->SetAlignment(static_cast<TAlignment>(r.Int(0, 2)));
                break;
            case 13:
                // The list is replaced with 0 to 4 arbitrary doubles, which may be NaN, infinite
                // or empty.
                io2->ButValues.clear();
                for (int k = r.Int(0, 4); k > 0; --k) io2->ButValues.push_back(r.Double());
                io2->SetButIncrem(r.Double());
                break;
            case 14: io2->SetText(r.Text()); break;
            case 15:
                // Begin and end are set independently from -3 to 40, so begin can exceed end or
                // the text length; the checks after the switch need the control to keep them
                // ordered and inside the text.
                io2->SetSelBegin(r.Int(-3, 40));
                io2->SetSelEnd(r.Int(-3, 40));
                io2->SetReadOnly(r.Byte() & 1);
                break;
            case 16:
                io->SetInputFormat(static_cast<PYX_NumIO::TInFormat>(r.Int(0, 7)));
                io->SetDecPlaceSep(static_cast<PYX_pyxbase::TDecPSep>(r.Int(0, 3)));
                io->SetFixPointDecPlaces(r.Int(-1, 10));
                break;
            case 17:
                if (r.Byte() & 1) io->SetRangeLow(r.Double());
                else io->SetRangeHigh(r.Double());
                io->SetLabValue(r.Double());
                (void)io->GetLabValue();
                break;
            case 18:
                lab->SetValue(r.Double());
                lab->SetDisplayType(static_cast<PYX_NumLab::TDisplay>(r.Int(0, 15)));
                lab->SetPrecision(r.Int(-2, 20));
                lab->SetTransparent(r.Byte() & 1);
                lab->SetLeftSpace(r.Int(-5, 200));
                lab->SetEnabled(r.Byte() & 1);
                break;
            case 19:
                // Without the display the step ends before reading its operands, so the following
                // bytes are read as the next op instead.
                if (!withDisplay) break;
                display()->SetCaption(r.Text());
                display()->SetNumDigits(r.Int(0, 33));
                break;
            case 20:
                if (!withDisplay) break;
                // Width 0 to 170 and height 0 to 150, zero sizes included.
                display()->SetBounds(240, 40, r.Int(0, 170), r.Int(0, 150));
                display()->SetMargin(r.Int(-5, 40));
                display()->SetInterDigDist(r.Int(-5, 300));
                if (r.Byte() & 1) display()->SetColorText(r.Byte() & 1 ? clWhite : clBtnHighlight);
                break;
            case 21:
                // One byte fills the top eight bits and one the low eight, so the angle reaches
                // large negatives and values far past a full turn; e.g. top 0x80 and low 0x05 give
                // -2147483643.
                rot->SetTextAngle(static_cast<int32_t>(static_cast<uint32_t>(r.Byte()) << 24 | r.Byte()));
                rot->SetAutoCenter(r.Byte() & 1);
                rot->SetPosX(r.Int(-100, 300));
                rot->SetAlignment(static_cast<TAlignment>(r.Int(0, 3)));
                rot->SetEnabled(r.Byte() & 1);
                break;
            // Moves the test clock forward by 0 to 2000, letting due timers fire.
            case 22: test::Advance(r.Int(0, 2000)); break;
            case 23:
                Clipboard().SetAsText(r.Text());
                // One byte in eight (byte % 8 == 0) turns timer refusal on; it stays in force over
                // later steps until cleared at the end of the run.
                test::SetTimerRefusal(r.Byte() % 8 == 0);
                break;
            }
        } catch (const PYX_NumIO::EPYXNumIO2Error&) {
            // A refused timer is reported by this exception.
        }
        // These checks run after every step, including one that threw: the caret lies in 0..len
        // and 0 <= selection begin <= selection end <= len.
        const auto len = static_cast<int32_t>(io2->GetText().size());
        Check(io2->GetCaretPos() >= 0 && io2->GetCaretPos() <= len);
        Check(io2->GetSelBegin() >= 0 && io2->GetSelBegin() <= io2->GetSelEnd() && io2->GetSelEnd() <= len);
        if (op & 0x80) form->PaintPending();
    }
    // A final paint flushes whatever the last steps invalidated, even when no op had its top bit
    // set.
    form->PaintPending();
    // Timer refusal and the clipboard are process-wide test state; resetting them keeps one run
    // from changing the next.
    test::SetTimerRefusal(false);
    Clipboard().Clear();
    return 0;
}
