// Random property changes, glyph matrices, resizes, mouse events and clock
// steps on a raster label and a thumbnail control, with a paint after every
// step. The thumbnail control's application answers each request as the
// input says (any processing, marks, buffers filled, replaced, emptied or
// dropped, and now and then an exception). Nothing may crash or hang, and
// nothing may be drawn outside the control.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_control_input.h"
#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/TestHooks.h"
#include "widgetkit/PYX_RasterLab.h"
#include "widgetkit/PYX_Thumbnails.h"

namespace {

using Reader = TFuzzInput;

// After each step, every probed pixel outside the control must still have this colour.
constexpr vcl::TColor kFormColour = 0x00204060;

void Raster(PYX_RasterLab::TRasterLab& l, Reader& r)
{
    using namespace PYX_RasterLab;
    switch (r.Byte() % 24) {
    // Texts are limited to 48 characters.
    case 0: l.SetText(r.Text(48)); break;
    case 1: l.SetDotSize(r.Int()); break;
    case 2: l.SetDotSpacing(r.Int()); break;
    case 3: l.SetPosX(r.Int()); break;
    case 4: l.SetPosY(r.Int()); break;
    case 5: l.SetProportional(r.Byte() & 1); break;
    case 6: l.SetCharBlockMode(static_cast<TRDBlockMode>(r.Byte() % 4)); break;
    case 7: l.SetColorDotOn(r.Colour()); break;
    case 8: l.SetColorLabBakG(r.Colour()); break;
    case 9: l.SetColorScheme(static_cast<PYX_pyxbase::TColorScheme>(r.Byte() % 3)); break;
    case 10: l.SetFrameStyle(static_cast<PYX_pyxbase::TFrameStyle>(r.Byte() % 7)); break;
    case 11: l.SetAutoHeight(r.Byte() & 1); break;
    case 12: l.SetAutoCenter(r.Byte() & 1); break;
    case 13: l.SetScrollMode(static_cast<TRDScrollMode>(r.Byte() % 6)); break;
    case 14: l.SetScrollInterval(r.Int()); break;
    case 15: l.SetScrollIncrement(r.Int()); break;
    case 16: l.SetScrollLoop(r.Byte() & 1); break;
    // Runs a scroll step directly, even while timers are refused.
    case 17: l.ScrollTimerEvent(); break;
    case 18: {
        // A glyph matrix with arbitrary sizes, columns and rows.
        TRDCharMatrix m = BuiltinCharMatrix();
        m.CharWidth = r.Int();
        m.CharHeight = r.Int();
        for (int k = r.Byte() % 16; k > 0; --k) {
            const uint8_t code = r.Byte();
            m.FirstColumn[code] = r.Byte();
            m.LastColumn[code] = r.Byte();
            m.Bits[code][r.Byte() % 32] = r.Colour();
        }
        l.SetCharMatrix(m);
        break;
    }
    // Switches the font between two names.
    case 19: l.Font().SetName(r.Byte() & 1 ? "default" : "Liberation Sans"); break;
    case 20: l.SetDesigning(r.Byte() & 1); break;
    // The refusal can stay on over later steps; it is cleared at the end of the run.
    case 21: vcl::test::SetTimerRefusal(r.Byte() & 1); break;
    case 22: l.SetVisible(r.Byte() & 1); break;
    default: l.SetColorDotOff(r.Colour()); break;
    }
}

void Thumbs(PYX_Thumbnails::TThumbnails& t, Reader& r)
{
    using namespace PYX_Thumbnails;
    switch (r.Byte() % 22) {
    // Slide ranges up to a million: the selection holds a bit per slide, so
    // two billion slides cost a quarter gigabyte to clear.
    case 0: t.SetMin(r.Int() % 1000000); break;
    case 1: t.SetMax(r.Int() % 1000000); break;
    case 2: t.SetSlideSize(r.Int()); break;
    case 3: t.SetSlideDistance(r.Int()); break;
    case 4: t.SetSlideMargin(r.Int()); break;
    case 5: t.SetFocusLinewidth(r.Int()); break;
    case 6: t.SetSlideSelectMode(static_cast<TSlideSelectMode>(r.Byte() % 4)); break;
    case 7: t.SetFirstThumbIx(r.Real()); break;
    case 8: t.SetSelectedSlide(r.Int(), r.Byte() & 1); break;
    case 9: t.ResetAllSelections(); break;
    case 10: t.SetColorBackGnd(r.Colour()); break;
    case 11: t.SetColorCover(r.Colour()); break;
    case 12: t.SetFrameStyle(static_cast<PYX_pyxbase::TFrameStyle>(r.Byte() % 7)); break;
    case 13: t.SetOuterFrameStyle(static_cast<PYX_pyxbase::TFrameStyle>(r.Byte() % 7)); break;
    case 14: t.SetInnerFrameStyle(static_cast<PYX_pyxbase::TFrameStyle>(r.Byte() % 7)); break;
    case 15: t.SetAntiAlias(r.Byte() & 1); break;
    case 16: t.HiLite(r.Int()); break;
    case 17: t.ResetLastHiLite(); break;
    case 18: t.SetColorScheme(static_cast<PYX_pyxbase::TColorScheme>(r.Byte() % 3)); break;
    case 19: t.SetColorMark(r.Colour()); break;
    case 20: t.SetVisible(r.Byte() & 1); break;
    // Scrolls by (byte - 128) / 16, from -8 to about +7.94; e.g. byte 0 gives -8.0 and byte 200
    // gives 4.5.
    default: t.SetFirstThumbIx(t.GetFirstThumbIx() + (int(r.Byte()) - 128) / 16.0); break;
    }
}

// The application's answers for one run: a list of replies taken in turn.
struct Replies {
    // Reply codes read from the input, 0 to 7 of them.
    std::vector<uint8_t> codes;
    // Taken modulo the count, so the replies repeat in a cycle.
    size_t next = 0;
    std::unique_ptr<vcl::TBitmap> own; // a bitmap the application may hand over
    // A code c sets the processing to c % 5, sets the mark when bit 3 is set, and bits 5-7 pick
    // the buffer action; e.g. c = 0x2B gives processing 3, mark 2 * 37 - 40 = 34, and resizes a
    // present buffer to 1 by 259.
    void Answer(PYX_Thumbnails::TImageRequestProcessing& how, int32_t& mark, std::unique_ptr<vcl::TBitmap>& buf)
    {
        // Without codes the request is left as the control set it.
        if (codes.empty()) return;
        const uint8_t c = codes[next++ % codes.size()];
        how = static_cast<PYX_Thumbnails::TImageRequestProcessing>(c % 5);
        if (c & 8) mark = (c >> 4) * 37 - 40;
        switch ((c >> 5) & 7) {
        case 0: buf.reset(); break;
        case 1: if (buf) buf->SetSize(c % 7, (c * 13) % 300); break;
        case 2:
            // After a move own is empty, so each such answer makes a new bitmap of 1 to 90 by 1 to
            // 90 pixels and hands it over, replacing any buffer already there.
            if (!own) own = std::make_unique<vcl::TBitmap>(1 + c % 90, 1 + (c * 7) % 90);
            buf = std::move(own);
            break;
        // Only c = 0x7F lands here and throws, since 0x7F >> 5 is 3; other codes in this group
        // change nothing.
        case 3: if (c == 0x7F) throw std::runtime_error("no picture"); break;
        default: break;
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static local sets the fixed font once per process, before any control exists.
    static const bool fixed = [] {
        vcl::SetForceFixedFont(true);
        return true;
    }();
    (void)fixed;
    Reader r(data, size);
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 640, 480);
    form.SetColor(kFormColour);
    // The first byte's low bit picks the raster label or the thumbnails; the next byte gives 0 to
    // 7 reply codes.
    const bool raster = r.Byte() & 1;
    Replies replies;
    for (int k = r.Byte() % 8; k > 0; --k) replies.codes.push_back(r.Byte());
    vcl::TControl* control = nullptr;
    PYX_RasterLab::TRasterLab* lab = nullptr;
    PYX_Thumbnails::TThumbnails* th = nullptr;
    if (raster) {
        control = lab = new PYX_RasterLab::TRasterLab(&form);
    } else {
        control = th = new PYX_Thumbnails::TThumbnails(&form);
        // Each image request is answered from the reply list.
        th->OnImageRequest = [&replies](vcl::TObject*, int32_t, PYX_Thumbnails::TImageRequestProcessing& how,
                                        int32_t& mark, std::unique_ptr<vcl::TBitmap>& buf) {
            replies.Answer(how, mark, buf);
        };
    }
    control->SetParent(&form);
    control->SetBounds(10, 10, control->GetWidth(), control->GetHeight());
    int steps = 0;
    // At most 199 operations, with the same op ranges as the picker fuzzer except that the mouse
    // ends at 224.
    while (r.More() && ++steps < 200) {
        const uint8_t op = r.Byte();
        // Raster label errors and the reply's "no picture" are caught; any other runtime_error is
        // rethrown and ends the run as a failure.
        try {
            if (op < 150) {
                if (lab) Raster(*lab, r);
                else Thumbs(*th, r);
            } else if (op < 170) {
                // Width 0 to 511 and height 0 to 455 keep the control within 10..521 by 10..465.
                control->SetBounds(10, 10, r.Byte() * 2 + (r.Byte() & 1), r.Byte() + (r.Byte() & 1) * 200);
            } else if (op < 225) {
                // Coordinates run from -40 to 470 around and beyond the control.
                const int x = int(r.Byte()) * 2 - 40, y = int(r.Byte()) * 2 - 40;
                switch (op % 5) {
                case 0: vcl::test::MouseDown(*control, x, y); break;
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
        } catch (const PYX_RasterLab::EPYXRasterLabError&) {
        } catch (const std::runtime_error& e) {
            if (std::strcmp(e.what(), "no picture") != 0) throw;
        }
        // Pixels are probed after every step, including a step that threw; each point lies outside
        // 10..521 by 10..465.
        const vcl::TCanvas& c = form.BackBuffer().Canvas();
        for (vcl::TPoint p : {vcl::TPoint{0, 0}, {639, 0}, {0, 479}, {5, 300}, {300, 5}, {635, 100}})
            if (c.GetPixel(p.X, p.Y) != kFormColour) __builtin_trap();
    }
    // Clears timer refusal and the application's stored exception messages so the next run starts
    // from the same state.
    vcl::test::SetTimerRefusal(false);
    vcl::Application->ClearExceptionMessages();
    return 0;
}
