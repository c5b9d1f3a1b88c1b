// Gallery page of the numeric controls: numeric inputs (edit field and
// self-drawn, with spin buttons, presets and warning colours), numeric
// labels of every display kind, seven-segment displays and rotated labels.
#include <string>
#include <vector>

#include "gallery.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "widgetkit/PYX_NumIO.h"
#include "widgetkit/PYX_NumLab.h"
#include "widgetkit/PYX_RotLab.h"
#include "widgetkit/PYX_sevenseg.h"

using namespace PYX_NumIO;
using PYX_NumLab::TNumLab;
using PYX_RotLab::TRotLab;
using PYX_sevenseg::TSevenSeg;

namespace {

vcl::TLabel* Caption(vcl::TWinControl& host, int x, int y, const std::string& text)
{
    auto* l = new vcl::TLabel(&host);
    l->SetBounds(x, y, 300, 16);
    l->SetCaption(text);
    l->SetParent(&host);
    return l;
}

struct Page {
    // The inputs are kept in the order of the table in Place, so indices 0 to 6 are U, f, p, n,
    // mask, bits and T. Later code addresses them by these indices.
    std::vector<TNumIO2*> inputs;
    TNumIO* edit = nullptr;
    TNumLab* mirror = nullptr;
    TSevenSeg* display = nullptr;
    TRotLab* dial = nullptr;
};

// Everything of the page on Host (about 1060 x 620).
Page Place(vcl::TWinControl& host)
{
    Page p;
    // Numeric inputs.
    Caption(host, 10, 8, "Numeric inputs (type, spin with the buttons or the wheel)");
    struct In {
        const char* Left;
        const char* Right;
        TInFormat Format;
        // Value is deliberately allowed to lie outside Low..High. T is given 120 with a range of
        // -40 to 100.
        double Value, Low, High;
        bool Buttons;
    } ins[] = {
        {"U", "V", itFloat, 12.5, 0, 24, true},   {"f", "Hz", itExp, 1.5e6, 1, 1e9, true},
        {"p", "bar", itFixPoint, 3.14159, 0, 10, true}, {"n", "", itInt, 42, -100, 100, true},
        {"mask", "", itHex, 48879, 0, 65535, false},   {"bits", "", itBin, 165, 0, 255, false},
        {"T", "\xB0" "C", itFloat, 120, -40, 100, true},
    };
    // The seven inputs sit 36 pixels apart from y = 30, so y leaves the loop at 282 and the edit
    // field goes below it.
    int y = 30;
    for (const In& in : ins) {
        auto* n = new TNumIO2(&host);
        // The binary input gets a wider control and text box, because 8 bits and more need more
        // digits than the other formats.
        n->SetBounds(10, y, in.Format == itBin ? 400 : 240, 28);
        if (in.Format == itBin) n->SetTextBoxWidth(250);
        n->SetLeftText(in.Left);
        n->SetRightText(in.Right);
        n->SetInputFormat(in.Format);
        n->SetRangeLow(in.Low);
        n->SetRangeHigh(in.High);
        n->SetButVisible(in.Buttons);
        n->SetValue(in.Value);
        n->SetBeep(true);
        n->SetParent(&host);
        p.inputs.push_back(n);
        y += 36;
    }
    // Presets, disabled, read-only and frame styles.
    p.inputs[2]->ButValues = {0, 1, 2.5, 5, 7.5, 10};
    p.inputs[3]->SetFrameStyle(PYX_pyxbase::fsRaised);
    p.inputs[4]->SetEnabled(false);
    p.inputs[5]->SetFrameStyle(PYX_pyxbase::fsSimple);

    Caption(host, 10, y + 4, "Edit field restricted to numbers ($hex, %bin, &&oct, float):");
    p.edit = new TNumIO(&host);
    p.edit->SetBounds(10, y + 24, 180, 24);
    p.edit->SetRangeLow(-1e6);
    p.edit->SetRangeHigh(1e6);
    p.edit->SetBeep(true);
    p.edit->SetParent(&host);
    p.edit->SetLabValue(255);

    // Numeric labels of every kind.
    Caption(host, 440, 8, "Numeric labels");
    const struct Lab {
        PYX_NumLab::TDisplay Kind;
        const char* Name;
        double Value;
        int Precision;
    } labs[] = {
        {PYX_NumLab::dtFloat, "float", 3.14159265, 5}, {PYX_NumLab::dtFixP, "fixed", -2.71828, 3},
        {PYX_NumLab::dtExp, "exp", 6.02214e23, 4},     {PYX_NumLab::dtHex, "hex", 48879, 0},
        {PYX_NumLab::dtZeroInt, "zero", 42, 6},        {PYX_NumLab::dtInt, "int", 2.5, 0},
        {PYX_NumLab::dtDateTime, "date", 46000.5, 0},  {PYX_NumLab::dtState, "state", 0, 0},
        {PYX_NumLab::dtBin, "bin", 165, 0},            {PYX_NumLab::dtOct, "oct", 511, 0},
        {PYX_NumLab::dtDeg, "deg", 48.2087, 2},        {PYX_NumLab::dtDegMin, "d m", 48.2087, 1},
        {PYX_NumLab::dtDegMinSec, "d m s", 48.2087, 1}, {PYX_NumLab::dtEEng, "eng", 47000, 3},
        {PYX_NumLab::dtEEngNoDP, "eng.", 0.0047, 3},   {PYX_NumLab::dtFixP, "wide", 123456789, 2},
    };
    int i = 0;
    for (const Lab& l : labs) {
        auto* n = new TNumLab(&host);
        // Two columns 210 apart and rows 32 apart. The sixteenth label, i = 15, lands at (650,
        // 254), just above the mirror label at y = 292.
        n->SetBounds(440 + (i % 2) * 210, 30 + (i / 2) * 32, 200, 28);
        n->SetLeftSpace(45);
        n->SetLabelWidth(110);
        n->SetLeftText(l.Name);
        n->SetDisplayType(l.Kind);
        n->SetPrecision(l.Precision);
        n->SetValue(l.Value);
        n->SetColorLabBakG(vcl::clWhite);
        // The frame styles cycle through the values 1 to 5.
        n->SetFrameStyle(static_cast<PYX_pyxbase::TFrameStyle>(1 + i % 5));
        if (l.Kind == PYX_NumLab::dtState) n->SetStateText("running");
        // Index 1 is the "fixed" label with -2.71828, and index 3 is the "hex" label.
        if (i == 1) n->SetForcePlusSign(true);
        if (i == 3) n->SetEnabled(false);
        n->SetParent(&host);
        ++i;
    }
    p.mirror = new TNumLab(&host);
    p.mirror->SetBounds(440, 292, 410, 28);
    p.mirror->SetLeftSpace(90);
    p.mirror->SetLabelWidth(200);
    p.mirror->SetLeftText("first input");
    p.mirror->SetRightText("(comma)");
    p.mirror->SetComma(true);
    p.mirror->SetPrecision(3);
    p.mirror->SetColorLabBakG(0x00E0FFFF);
    // The mirror starts with the first input's value. BuildNumeric keeps it in step from then on.
    p.mirror->SetValue(p.inputs[0]->GetValue());
    p.mirror->SetParent(&host);

    // Seven-segment displays.
    Caption(host, 10, 430, "Seven-segment displays");
    p.display = new TSevenSeg(&host);
    p.display->SetBounds(10, 450, 300, 90);
    p.display->SetNumDigits(5);
    p.display->SetCaption("12.50");
    p.display->SetParent(&host);
    const struct Seg {
        const char* Caption;
        int Digits;
        vcl::TColor Text, Back;
    } segs[] = {{"-3.1\xB0", 5, 0x0000FF00, 0x00102010}, {"12:45", 5, 0x0000C0FF, 0x00202020},
                {"CAFE.", 4, vcl::clBlack, 0x0090B0A0}, {"+8.8.8", 4, vcl::clWhite, vcl::clNavy}};
    // The four extra displays start at x = 320 and step 185, so the last spans 875 to 1050.
    int x = 320;
    for (const Seg& s : segs) {
        auto* d = new TSevenSeg(&host);
        d->SetBounds(x, 450, 175, 64);
        d->SetNumDigits(s.Digits);
        d->SetColorText(s.Text);
        d->SetColorBackGnd(s.Back);
        d->SetCaption(s.Caption);
        d->SetMargin(6);
        d->SetParent(&host);
        x += 185;
    }
    auto* tiny = new TSevenSeg(&host);
    // y = 522 lies below the extra displays, which end at 450 + 64 = 514.
    tiny->SetBounds(320, 522, 120, 30);
    tiny->SetCaption("0.123");
    tiny->SetMargin(3);
    tiny->SetInterDigDist(1);
    tiny->SetParent(&host);

    // Rotated labels.
    Caption(host, 860, 292, "Rotated labels");
    p.dial = new TRotLab(&host);
    p.dial->SetBounds(860, 312, 190, 130);
    p.dial->SetCaption("12.50 V");
    p.dial->SetTextAngle(30);
    p.dial->Font().SetSize(16);
    p.dial->SetParent(&host);
    const int angles[] = {90, -45, 180};
    for (int k = 0; k < 3; ++k) {
        auto* r = new TRotLab(&host);
        r->SetBounds(440 + k * 140, 330, 130, 90);
        // The middle label, at -45 degrees, is shown disabled and its caption says so in place of
        // the angle.
        r->SetCaption(k == 1 ? "disabled" : "angle " + std::to_string(angles[k]));
        r->SetTextAngle(angles[k]);
        // The frame styles go 2, 3 and 4 for the three labels.
        r->SetFrameStyle(static_cast<PYX_pyxbase::TFrameStyle>(2 + k));
        if (k == 1) r->SetEnabled(false);
        r->SetParent(&host);
    }
    return p;
}

void RenderNumeric(const std::filesystem::path& dir)
{
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 1060, 620);
    Page p = Place(form);
    // A typed value beyond the range shows the warning colours.
    p.inputs[6]->SetValue(120);
    // Painting comes after the value is set, so the picture includes the warning state.
    form.PaintPending();
    gallery::Wrote(form.BackBuffer(), dir, "numeric.png",
                   "numeric inputs of every format with spin buttons and warning colours, an edit field,\n"
                   "    numeric labels of every display kind, seven-segment displays, rotated labels");
}

// The live page: the first input drives the label, the seven-segment
// display and the rotated label.
void BuildNumeric(vcl::TWinControl& host)
{
    Page p = Place(host);
    TNumIO2* first = p.inputs[0];
    TNumLab* mirror = p.mirror;
    TSevenSeg* display = p.display;
    TRotLab* dial = p.dial;
    // The lambda captures raw pointers. The controls live as long as the host that owns them, not
    // as long as the local Page.
    first->OnChange = [first, mirror, display, dial](vcl::TObject*) {
        const double v = first->GetValue();
        mirror->SetValue(v);
        display->SetCaption(PYX_NumIO::FormatFixed(v, 2));
        dial->SetCaption(PYX_NumIO::FormatFixed(v, 2) + " V");
        // The angle is the value times ten, rounded. For example, 12.5 V gives "12.50 V" at 125
        // degrees. Until the first change the label keeps its initial 30 degrees.
        dial->SetTextAngle(static_cast<int32_t>(vcl::SatRound(v * 10)));
    };
}

const gallery::Registrar numericPage({"40 Numeric", RenderNumeric, BuildNumeric});

} // namespace
