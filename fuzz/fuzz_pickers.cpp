// Random property changes, resizes, mouse and key input and clock steps (at
// most 64) on a colour selector, a gradient fill and a mark selector, with a
// paint after every step. The colour dialog and the drop-down list answer
// from the input too. Nothing may crash or hang, and nothing may be drawn
// outside the control.
#include <cstdint>
#include <string>

#include "fuzz_control_input.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/TestHooks.h"
#include "widgetkit/PYX_Colsel.h"
#include "widgetkit/PYX_gradfl.h"
#include "widgetkit/PYX_marksel.h"

namespace {

using Reader = TFuzzInput;

// After each paint, every probed pixel outside the control must still have this colour.
constexpr vcl::TColor kFormColour = 0x00204060;
Reader* gReader = nullptr; // the input being run, for the dialog and the list

// Indices and counts are taken modulo 60 so that they stay near the number of entries.
void ColSel(PYX_Colsel::TColSel& s, Reader& r)
{
    switch (r.Byte() % 20) {
    case 0: s.SetSelColor(r.Colour()); break;
    case 1: s.SetArrayColor(r.Int() % 60, r.Colour()); break;
    case 2: s.SetArrayColorName(r.Int() % 60, r.Text()); break;
    case 3: s.SetArrayAllowEdit(r.Int() % 60, r.Byte() & 1); break;
    case 4: s.SetAllColorEditFlags(); break;
    case 5: s.ResetAllColorEditFlags(); break;
    case 6: s.SetNumColors(r.Int() % 60); break;
    case 7: s.SetColorBarWidth(r.Int() % 300); break;
    case 8: s.SetEnabled(r.Byte() & 1); break;
    case 9: s.LoadBasicVGAPalette(); break;
    case 10: s.LoadExtendedPalette(); break;
    case 11: s.LoadStandardPalette(); break;
    case 12: s.LoadWindowsSystemPalette(); break;
    case 13: s.SetColor(r.Colour()); break;
    case 14: s.SetDropDownCount(r.Int()); break;
    case 15: s.SetItemHeight(r.Int()); break;
    case 16: {
        // Keys to the focused selector.
        try {
            // Focus can be refused with an exception; the step then sends no key.
            vcl::test::SetFocus(s);
        } catch (const vcl::Exception&) {
            break;
        }
        static constexpr uint16_t kKeys[] = {vcl::VK_DOWN, vcl::VK_UP,   vcl::VK_HOME, vcl::VK_END,
                                             vcl::VK_NEXT, vcl::VK_PRIOR, 115 /* F4 */};
        // Bit 7 sends the next byte as a character; otherwise k % 7 picks a key and bit 3 adds
        // Alt, e.g. k = 0x0E gives VK_DOWN with Alt.
        const uint8_t k = r.Byte();
        if (k & 0x80) vcl::test::KeyPress(s, char(r.Byte()));
        else vcl::test::KeyDown(s, kKeys[k % 7], k & 8 ? vcl::TShiftState{vcl::ssAlt} : vcl::TShiftState{});
        break;
    }
    case 17: s.RenderList(r.Int() % 60, r.Int() % 60); break;
    case 18: (void)s.GetSelColorID(); break;
    default: s.LoadColorsIntoComboList(); break;
    }
}

void Grad(PYX_gradfl::TGradFill& g, Reader& r)
{
    using namespace PYX_gradfl;
    switch (r.Byte() % 9) {
    case 0: g.SetColorFirst(r.Colour()); break;
    case 1: g.SetColorLast(r.Colour()); break;
    case 2: g.SetColorFlipped(r.Byte() & 1); break;
    case 3: g.SetFillType(static_cast<TGradType>(r.Byte() % 5)); break;
    case 4: g.SetNrColors(r.Int()); break;
    case 5: g.SetFrameStyle(static_cast<PYX_pyxbase::TFrameStyle>(r.Byte() % 7)); break;
    case 6: g.SetGridMode(static_cast<TGridMode>(r.Byte() % 5)); break;
    case 7: g.SetGridColor(r.Colour()); break;
    // The result is discarded; the call only exercises the band colour lookup.
    default: (void)g.BandColor(r.Int() % 300); break;
    }
}

void Marks(PYX_marksel::TMarkSel& m, Reader& r)
{
    switch (r.Byte() % 18) {
    case 0: m.SetNrOfColumns(r.Int() % 60); break;
    case 1: m.SetNrOfRows(r.Int() % 60); break;
    case 2: m.SetSelected(r.Int() % 60); break;
    case 3: m.SetShowZeroAsCross(r.Byte() & 1); break;
    case 4: m.SetEnabled(r.Byte() & 1); break;
    case 5: m.SetColorBackGnd(r.Colour()); break;
    case 6: m.SetColorMarks(r.Colour()); break;
    case 7: m.SetColorSelFG(r.Colour()); break;
    case 8: m.SetColorSelBG(r.Colour()); break;
    case 9: m.SetColorHiLiteBG(r.Colour()); break;
    case 10: m.SetColorHiLiteSymbol(r.Colour()); break;
    case 11: m.SetFrameStyle(static_cast<PYX_pyxbase::TFrameStyle>(r.Byte() % 7)); break;
    case 12: m.SetVis(r.Int() % 60, r.Byte() & 1); break;
    case 13: m.ShowAllMarks(); break;
    case 14: m.HideAllMarks(); break;
    case 15: m.HiLite(r.Int() % 60); break;
    case 16: m.ResetLastHiLite(); break;
    // The result is discarded; the call only exercises the search.
    default: (void)m.NearestMark(r.Int(), r.Int()); break;
    }
}

void InstallAnswers()
{
    // The dialog reads a flag byte and then a colour from the current input and is accepted when
    // the flag is odd; with no input it is cancelled.
    vcl::test::SetColorDialogProvider([](vcl::TColorDialog& d) {
        if (!gReader) return false;
        const uint8_t k = gReader->Byte();
        d.SetColor(gReader->Colour());
        return (k & 1) != 0;
    });
    // The drop-down draws a list part and then picks an index from -2 to 47, e.g. byte 0 gives -2
    // and byte 51 gives -1; with no input it answers -1.
    vcl::test::SetDropDownHandler([](vcl::TComboBox& c) {
        if (!gReader) return -1;
        c.RenderList(gReader->Byte() % 50, gReader->Byte() % 50);
        return int(gReader->Byte() % 50) - 2;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initialiser installs the providers once per process; the comma operator gives it
    // a bool to hold.
    static const bool installed = (InstallAnswers(), true);
    (void)installed;
    Reader r(data, size);
    gReader = &r;
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    form.SetColor(kFormColour);
    // The first byte chooses which single control this run builds.
    const uint8_t which = r.Byte() % 3;
    vcl::TControl* control = nullptr;
    PYX_Colsel::TColSel* sel = nullptr;
    PYX_gradfl::TGradFill* grad = nullptr;
    PYX_marksel::TMarkSel* marks = nullptr;
    if (which == 0) control = sel = new PYX_Colsel::TColSel(&form);
    else if (which == 1) control = grad = new PYX_gradfl::TGradFill(&form);
    else control = marks = new PYX_marksel::TMarkSel(&form);
    control->SetParent(&form);
    // Keeps the control's default size and moves it to (10, 10).
    control->SetBounds(10, 10, control->GetWidth(), control->GetHeight());
    int steps = 0;
    // At most 63 operations; op below 150 changes a property, 150-169 resizes, 170-234 sends a
    // mouse event, the rest advance the clock.
    while (r.More() && ++steps < 64) {
        const uint8_t op = r.Byte();
        if (op < 150) {
            if (sel) ColSel(*sel, r);
            else if (grad) Grad(*grad, r);
            else Marks(*marks, r);
        } else if (op < 170) {
            // Width 0 to 355 and height 0 to 259 keep the control within 10..365 by 10..269.
            control->SetBounds(10, 10, r.Byte() + (r.Byte() & 1) * 100, r.Byte() % 200 + (r.Byte() & 1) * 60);
        } else if (op < 235) {
            // Coordinates run from -40 to 470, well past the control on every side.
            const int x = int(r.Byte()) * 2 - 40, y = int(r.Byte()) * 2 - 40;
            switch (op % 5) {
            // Bit 3 of op chooses the right button instead of the left.
            case 0: vcl::test::MouseDown(*control, x, y, op & 8 ? vcl::mbRight : vcl::mbLeft); break;
            case 1: vcl::test::MouseUp(*control, x, y); break;
            case 2: vcl::test::MouseMove(*control, x, y); break;
            case 3: vcl::test::DblClick(*control, x, y); break;
            default: vcl::test::Click(*control, x, y); break;
            }
        } else {
            // Moves the clock forward by 0 to 2550.
            vcl::test::Advance(r.Byte() * 10);
        }
        form.PaintPending();
        // Nothing outside the control (which lies within 10..365 x 10..270).
        const vcl::TCanvas& c = form.BackBuffer().Canvas();
        // Each point lies outside the largest control area, e.g. (9, 9) just past its top-left
        // corner and (380, 100) right of its widest extent.
        static constexpr vcl::TPoint kOutside[] = {{0, 0},   {399, 0},   {0, 299}, {5, 200},
                                                   {200, 5}, {380, 100}, {9, 9},   {200, 290}};
        for (vcl::TPoint p : kOutside)
            if (c.GetPixel(p.X, p.Y) != kFormColour) __builtin_trap();
    }
    form.PaintPending();
    // Cleared so that a provider called after the run declines instead of reading an input that no
    // longer exists.
    gReader = nullptr;
    return 0;
}
