// Random property changes, resizes, loading phases, mouse events and clock
// steps on a meter, a progress bar and an on/off button, with a paint after
// every step. Nothing may crash or hang, and nothing may be drawn outside the
// control.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_control_input.h"
#include "vcl/Forms.h"
#include "vcl/TestHooks.h"
#include "widgetkit/PYX_Meter.h"
#include "widgetkit/PYX_ProgBar.h"
#include "widgetkit/PYX_onoffbut.h"

namespace {

using Reader = TFuzzInput;

// The form's fill colour: after every paint, each pixel the loop samples outside the control must
// still have exactly this value, or the run traps.
constexpr vcl::TColor kFormColour = 0x00204060;

// One byte modulo 24 picks a meter setter, and each setter then reads its own value from the
// input; 22 starts loading and every other leftover value (23) ends it, so BeginLoading and
// EndLoading can come unpaired and in any order.
void Meter(PYX_Meter::TMeter& m, Reader& r)
{
    using namespace PYX_Meter;
    switch (r.Byte() % 24) {
    case 0: m.SetValue(r.Real()); break;
    case 1: m.SetValueSec(r.Real()); break;
    case 2: m.SetMeterMinValue(r.Real()); break;
    case 3: m.SetMeterMaxValue(r.Real()); break;
    case 4: m.SetThresholdLow(r.Real()); break;
    case 5: m.SetThresholdHigh(r.Real()); break;
    case 6: m.SetLogarithmic(r.Byte() & 1); break;
    case 7: m.SetMeterLayout(static_cast<TMeterLayout>(r.Byte() % 7)); break;
    case 8: m.SetMeterNrTicks(r.Int()); break;
    case 9: m.SetMeterDecPlaces(r.Int()); break;
    // The remainder keeps the sign of Int's result, so rims range from -399 to 399; INT32_MIN
    // gives -48, INT32_MAX gives 47.
    case 10: m.SetRimBottom(r.Int() % 400); break;
    case 11: m.SetRimSide(r.Int() % 400); break;
    case 12: m.SetRimTop(r.Int() % 400); break;
    case 13: m.SetScaleBkVisible(r.Byte() & 1); break;
    case 14: m.SetScaleBkWidth(r.Real()); break;
    case 15: m.SetAnchorSize(r.Int() % 1000); break;
    case 16: m.SetCaption(r.Text()); break;
    case 17: m.SetFrameStyle(static_cast<PYX_pyxbase::TFrameStyle>(r.Byte() % 7)); break;
    case 18: m.NeedleLayout().SetHeadSize(r.Int()); break;
    case 19: m.NeedleLayout().SetThickness(r.Int()); break;
    case 20: m.NeedleLayoutSec().SetVisible(r.Byte() & 1); break;
    case 21: m.NeedleLayout().SetShadowDx(r.Int()); break;
    case 22: m.BeginLoading(); break;
    default: m.EndLoading(); break;
    }
}

// Same scheme as the meter with 20 choices; the default takes only 19, the outer frame style.
void Bar(PYX_ProgBar::TProgBar& b, Reader& r)
{
    using namespace PYX_ProgBar;
    switch (r.Byte() % 20) {
    case 0: b.SetValue(r.Real()); break;
    case 1: b.SetMin(r.Real()); break;
    case 2: b.SetMax(r.Real()); break;
    case 3: b.SetRange(r.Real(), r.Real()); break;
    case 4: b.SetDirection(static_cast<PYX_pyxbase::TDirection>(r.Byte() % 5)); break;
    case 5: b.SetShowColorGradient(r.Byte() & 1); break;
    case 6: b.SetColorMapMode(static_cast<TColorMapping>(r.Byte() % 4)); break;
    case 7: b.SetGridDist(r.Int()); break;
    case 8: b.SetMarginLeft(r.Int()); break;
    case 9: b.SetMarginTop(r.Int()); break;
    case 10: b.SetMarginRight(r.Int()); break;
    case 11: b.SetMarginBottom(r.Int()); break;
    case 12: b.SetTextAngle(r.Int()); break;
    case 13: b.SetTextDecPlaces(r.Int()); break;
    case 14: b.SetTextPosX(r.Int()); break;
    case 15: b.SetTextAlignment(static_cast<vcl::TAlignment>(r.Byte() % 4)); break;
    case 16: b.SetBarColorElem(r.Int(), r.Colour()); break;
    case 17: b.SetColorMin(r.Colour()); break;
    case 18: b.SetFrameStyleInner(static_cast<PYX_pyxbase::TFrameStyle>(r.Byte() % 7)); break;
    default: b.SetFrameStyleOuter(static_cast<PYX_pyxbase::TFrameStyle>(r.Byte() % 7)); break;
    }
}

// Same scheme with 16 choices; the default (15) installs a user glyph from a fresh bitmap.
void Button(PYX_onoffbut::TOnOffBut& b, Reader& r)
{
    using namespace PYX_onoffbut;
    switch (r.Byte() % 16) {
    case 0: b.SetOnOff(r.Byte() & 1); break;
    case 1: b.SetButtonStyle(static_cast<TOnOffButStyle>(r.Byte() % 25)); break;
    case 2: b.SetMode(static_cast<TOOButMode>(r.Byte() % 3)); break;
    case 3: b.SetMouseAction(static_cast<TOOButMouseAction>(r.Byte() % 4)); break;
    case 4: b.SetGroupIndex(r.Byte() % 3); break;
    case 5: b.SetAllowAllOff(r.Byte() & 1); break;
    case 6: b.SetAutoCenter(r.Byte() & 1); break;
    case 7: b.SetLeftSpace(r.Int()); break;
    case 8: b.SetTopSpace(r.Int()); break;
    case 9: b.SetLeftText(r.Text()); break;
    case 10: b.SetTopText(r.Text()); break;
    case 11: b.SetBottomTextAlignment(static_cast<vcl::TAlignment>(r.Byte() % 4)); break;
    case 12: b.SetTransparent(r.Byte() & 1); break;
    case 13: b.SetEnabled(r.Byte() & 1); break;
    case 14: b.SetFrameStyle(static_cast<PYX_pyxbase::TFrameStyle>(r.Byte() % 7)); break;
    default: {
        // Each side is 0 to 39 pixels, so empty sheets are tried too; a vcl::Exception from
        // SetUserGlyph is caught so a refused sheet does not end the run.
        vcl::TBitmap sheet(r.Byte() % 40, r.Byte() % 40);
        try {
            b.SetUserGlyph(sheet);
        } catch (const vcl::Exception&) {
        }
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader r(data, size);
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 640, 480);
    form.SetColor(kFormColour);
    // 0 picks the meter, 1 the progress bar, 2 the on/off button with a partner.
    const uint8_t which = r.Byte() % 3;
    vcl::TControl* control = nullptr;
    PYX_Meter::TMeter* meter = nullptr;
    PYX_ProgBar::TProgBar* bar = nullptr;
    PYX_onoffbut::TOnOffBut* button = nullptr;
    PYX_onoffbut::TOnOffBut* peer = nullptr;
    if (which == 0) control = meter = new PYX_Meter::TMeter(&form);
    else if (which == 1) control = bar = new PYX_ProgBar::TProgBar(&form);
    else {
        control = button = new PYX_onoffbut::TOnOffBut(&form);
        // The partner covers 600..629 x 440..469, clear of every pixel sampled below, and shares
        // group index 1 with the values case 4 of Button can give.
        peer = new PYX_onoffbut::TOnOffBut(&form); // a group partner
        peer->SetBounds(600, 440, 30, 30);
        peer->SetGroupIndex(1);
    }
    control->SetParent(&form);
    // Keeps the control's own default size but moves it to 10,10, the origin every later resize
    // also uses.
    control->SetBounds(10, 10, control->GetWidth(), control->GetHeight());
    int steps = 0;
    // At most 199 steps, whatever the input length, which bounds the run time.
    while (r.More() && ++steps < 200) {
        const uint8_t op = r.Byte();
        // Of the 256 op values, 0..159 change a property, 160..179 resize, 180..229 send a mouse
        // event and 230..255 advance the clock.
        if (op < 160) {
            if (meter) Meter(*meter, r);
            else if (bar) Bar(*bar, r);
            else Button(*button, r);
        } else if (op < 180) {
            // Width is 0 to 511 and height 0 to 455, so the right edge is at most 10 + 511 = 521
            // and the bottom 10 + 455 = 465, inside the 620 x 470 limit the check assumes.
            control->SetBounds(10, 10, r.Byte() * 2 + (r.Byte() & 1), r.Byte() + (r.Byte() & 1) * 200);
        } else if (op < 230) {
            // Coordinates run from -40 to 470 in steps of 2, so events also land outside the
            // control.
            const int x = int(r.Byte()) * 2 - 40, y = int(r.Byte()) * 2 - 40;
            switch (op % 4) {
            // op % 4 picks the event kind; bit 4 of op picks the right button for a press.
            case 0: vcl::test::MouseDown(*control, x, y, op & 4 ? vcl::mbRight : vcl::mbLeft); break;
            case 1: vcl::test::MouseUp(*control, x, y); break;
            case 2: vcl::test::MouseMove(*control, x, y, {vcl::ssLeft}); break;
            default: vcl::test::Click(*control, x, y); break;
            }
        } else {
            // The clock moves by the byte times ten, 0 to 2550.
            vcl::test::Advance(r.Byte() * 10);
        }
        // The paint comes before the check so the pixels sampled reflect this step's change.
        form.PaintPending();
        // Nothing outside the control (which lies within 10..620 x 10..470).
        const vcl::TCanvas& c = form.BackBuffer().Canvas();
        // Each point lies outside 10..620 x 10..470: two corners and the bottom-left, one left of
        // x 10, one above y 10 and one right of x 620.
        for (vcl::TPoint p : {vcl::TPoint{0, 0}, {639, 0}, {0, 479}, {5, 300}, {300, 5}, {635, 100}})
            if (c.GetPixel(p.X, p.Y) != kFormColour) __builtin_trap();
    }
    // A run that stops mid-load ends loading before the last paint.
    if (meter && meter->GetComponentState().Loading) meter->EndLoading();
    form.PaintPending();
    return 0;
}
