// Gallery page of the picking controls: colour selectors, gradient fills and
// the mark selector.
#include <algorithm>
#include <string>
#include <vector>

#include "gallery.h"
#include "vcl/Buttons.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "widgetkit/PYX_Colsel.h"
#include "widgetkit/PYX_gradfl.h"
#include "widgetkit/PYX_marksel.h"

using PYX_Colsel::TColSel;
using PYX_gradfl::TGradFill;
using PYX_marksel::TMarkSel;

namespace {

// The width is fixed at 300. Callers widen it through the returned pointer when a text needs more
// room.
vcl::TLabel* Caption(vcl::TWinControl& host, int x, int y, const std::string& text)
{
    auto* l = new vcl::TLabel(&host);
    l->SetBounds(x, y, 300, 16);
    l->SetCaption(text);
    l->SetParent(&host);
    return l;
}

// Three selectors: the standard palette with editable entries, the system
// palette, and a disabled one.
std::vector<TColSel*> PlaceSelectors(vcl::TWinControl& host, int x, int y)
{
    std::vector<TColSel*> out;
    for (int i = 0; i < 3; ++i) {
        auto* s = new TColSel(&host);
        // Each selector is parented before its bounds are set, and its height is kept from
        // GetHeight.
        s->SetParent(&host);
        s->SetBounds(x + i * 190, y, 180, s->GetHeight());
        s->SetDropDownCount(12);
        out.push_back(s);
    }
    // Each selector gets its own setup after the loop: out[0] takes a palette and editable
    // entries, out[1] the system palette, and out[2] no palette and is disabled.
    out[0]->LoadStandardPalette();
    out[0]->SetAllColorEditFlags();
    out[0]->SetSelColor(vcl::clTeal);
    out[1]->LoadWindowsSystemPalette();
    out[1]->SetSelColor(vcl::clBtnFace);
    out[2]->SetSelColor(vcl::clMaroon);
    out[2]->SetEnabled(false);
    return out;
}

struct GradVariant {
    const char* What;
    PYX_gradfl::TGradType Kind;
    int Bands;
    vcl::TColor First, Last;
    PYX_pyxbase::TFrameStyle Frame;
    PYX_gradfl::TGridMode Grid;
    bool Flipped;
};

const GradVariant kGradients[] = {
    {"horizontal, 16", PYX_gradfl::gtHoriz, 16, 0x000080, 0x00FFFF, PYX_pyxbase::fsNone, PYX_gradfl::gmNone, false},
    {"vertical, 64", PYX_gradfl::gtVert, 64, vcl::clNavy, vcl::clAqua, PYX_pyxbase::fsLowered, PYX_gradfl::gmNone,
     false},
    {"mid band, 15", PYX_gradfl::gtMidBandHoriz, 15, vcl::clBlack, vcl::clWhite, PYX_pyxbase::fsRaised,
     PYX_gradfl::gmNone, false},
    {"mid band vert., 16", PYX_gradfl::gtMidBandVert, 16, vcl::clGreen, vcl::clYellow, PYX_pyxbase::fsEngraved,
     PYX_gradfl::gmNone, false},
    {"grid both, 8", PYX_gradfl::gtHoriz, 8, vcl::clWhite, vcl::clBlue, PYX_pyxbase::fsSimple, PYX_gradfl::gmBoth,
     false},
    {"vert. grid, flipped", PYX_gradfl::gtVert, 6, vcl::clRed, vcl::clYellow, PYX_pyxbase::fsEmbossed,
     PYX_gradfl::gmVert, true},
    {"system colours, 2", PYX_gradfl::gtHoriz, 2, vcl::clBtnShadow, vcl::clBtnHighlight, PYX_pyxbase::fsLowered,
     PYX_gradfl::gmHoriz, false},
    {"one band", PYX_gradfl::gtVert, 1, vcl::clPurple, vcl::clWhite, PYX_pyxbase::fsNone, PYX_gradfl::gmBoth,
     false},
};

std::vector<TGradFill*> PlaceGradients(vcl::TWinControl& host, int x, int y)
{
    std::vector<TGradFill*> out;
    int i = 0;
    for (const GradVariant& v : kGradients) {
        // Four columns 135 apart and rows 150 apart, with the fill 18 pixels below its caption.
        // For example, i = 5 gives (x + 135, y + 150), and its fill ends at y + 150 + 18 + 121.
        const int gx = x + (i % 4) * 135, gy = y + (i / 4) * 150;
        auto* g = new TGradFill(&host);
        g->SetBounds(gx, gy + 18, 121, 121);
        g->SetFillType(v.Kind);
        g->SetNrColors(v.Bands);
        g->SetColorFirst(v.First);
        g->SetColorLast(v.Last);
        g->SetFrameStyle(v.Frame);
        g->SetGridMode(v.Grid);
        g->SetGridColor(vcl::clBlack);
        g->SetColorFlipped(v.Flipped);
        g->SetParent(&host);
        Caption(host, gx, gy, v.What)->SetWidth(130);
        out.push_back(g);
        ++i;
    }
    return out;
}

// The default palette with a selection, one of 13 x 4 cells without some
// marks, and a disabled one.
std::vector<TMarkSel*> PlaceMarkSelectors(vcl::TWinControl& host, int x, int y)
{
    std::vector<TMarkSel*> out;
    auto* a = new TMarkSel(&host);
    a->SetBounds(x, y, 236, 178);
    a->SetSelected(9);
    a->SetParent(&host);
    auto* b = new TMarkSel(&host);
    // The size allows 26 pixels per cell plus a 4-pixel margin, which is 342 x 108 for 13 x 4
    // cells.
    b->SetBounds(x + 250, y, 4 + 13 * 26, 4 + 4 * 26);
    b->SetNrOfColumns(13);
    b->SetNrOfRows(4);
    for (int n : {3, 4, 5, 17}) b->SetVis(n, false);
    b->SetColorBackGnd(vcl::clWhite);
    b->SetColorMarks(vcl::clNavy);
    b->SetSelected(20);
    b->SetFrameStyle(PYX_pyxbase::fsLowered);
    b->SetParent(&host);
    auto* c = new TMarkSel(&host);
    // Placed at y + 120, just below b, which ends at y + 108. The smaller 18 x 14 cells make it
    // 238 x 60.
    c->SetBounds(x + 250, y + 120, 4 + 13 * 18, 4 + 4 * 14);
    c->SetNrOfColumns(13);
    c->SetNrOfRows(4);
    c->SetSelected(30);
    c->SetEnabled(false);
    c->SetParent(&host);
    out = {a, b, c};
    return out;
}

void RenderPickers(const std::filesystem::path& dir)
{
    gallery::Heading("Colour selector, gradient fill, mark selector");
    {
        vcl::TForm form(nullptr);
        form.SetBounds(0, 0, 580, 300);
        std::vector<TColSel*> sels = PlaceSelectors(form, 10, 10);
        form.PaintPending();
        vcl::TBitmap pic = form.BackBuffer();
        // The open lists below their fields.
        for (size_t i = 0; i < sels.size(); ++i) {
            const vcl::TBitmap list = sels[i]->RenderList(0, sels[i]->GetItemIndex());
            pic.Canvas().Draw(sels[i]->GetLeft(), sels[i]->GetTop() + sels[i]->GetHeight(), list);
        }
        gallery::Wrote(pic, dir, "colour_selectors.png",
                       "colour selectors: the standard palette with every entry editable (edit marks),\n"
                       "    the system palette, a disabled selector; fields and open lists");
    }
    {
        vcl::TForm form(nullptr);
        form.SetBounds(0, 0, 550, 310);
        PlaceGradients(form, 10, 6);
        form.PaintPending();
        gallery::Wrote(form.BackBuffer(), dir, "gradient_fills.png",
                       "gradient fills: horizontal and vertical bands, mid bands, grids, frames, flipped colours,\n"
                       "    system colours, a single band");
    }
    {
        vcl::TForm form(nullptr);
        form.SetBounds(0, 0, 600, 200);
        std::vector<TMarkSel*> m = PlaceMarkSelectors(form, 10, 10);
        form.PaintPending();
        // The first paint has already happened, so the highlights need a second PaintPending to
        // reach the back buffer.
        m[0]->HiLite(20); // the mark under the mouse
        m[1]->HiLite(33);
        form.PaintPending();
        gallery::Wrote(form.BackBuffer(), dir, "mark_selectors.png",
                       "mark selectors: the 52 marks on 8 x 6 cells with mark 9 selected and mark 20 under the\n"
                       "    mouse; 13 x 4 cells with four marks hidden; disabled");
    }
}

void BuildPickers(vcl::TWinControl& host)
{
    Caption(host, 10, 10, "Colours of the gradient (first, last):")->SetWidth(400);
    auto* first = new TColSel(&host);
    first->SetParent(&host);
    first->SetBounds(10, 30, 200, first->GetHeight());
    first->LoadStandardPalette();
    first->SetDropDownCount(16);
    auto* last = new TColSel(&host);
    last->SetParent(&host);
    last->SetBounds(220, 30, 200, last->GetHeight());
    last->LoadStandardPalette();
    last->SetDropDownCount(16);
    last->SetSelColor(vcl::clYellow);
    Caption(host, 10, 60, "Entry 1 of each list is editable: open the list with the mouse")->SetWidth(420);
    Caption(host, 10, 76, "over its colour bar to choose a colour.")->SetWidth(420);
    // Entry 1 of both lists is made editable, as the captions above tell the user.
    first->SetArrayAllowEdit(1, true);
    last->SetArrayAllowEdit(1, true);

    auto* kinds = new vcl::TComboBox(&host);
    kinds->SetParent(&host);
    kinds->SetStyle(vcl::csDropDownList);
    kinds->SetBounds(430, 30, 150, kinds->GetHeight());
    for (const char* k : {"horizontal", "vertical", "mid band horizontal", "mid band vertical"}) kinds->Items().Add(k);
    kinds->SetItemIndex(0);

    auto* grad = new TGradFill(&host);
    grad->SetBounds(10, 100, 570, 150);
    grad->SetNrColors(32);
    grad->SetFrameStyle(PYX_pyxbase::fsLowered);
    grad->SetParent(&host);
    auto* info = Caption(host, 10, 256, "");
    info->SetWidth(570);
    // A single handler serves all five events. It reads the current state of every control rather
    // than the sender, so it does not matter which control fired.
    const auto update = [first, last, grad, kinds, info](vcl::TObject*) {
        grad->SetColorFirst(first->GetSelColor());
        grad->SetColorLast(last->GetSelColor());
        // The combo index is cast straight to TGradType. The four items are listed in the order
        // that cast relies on, and an index of -1 (no selection) is clamped to 0.
        grad->SetFillType(static_cast<PYX_gradfl::TGradType>(std::max(kinds->GetItemIndex(), 0)));
        info->SetCaption("from " + first->GetSelColorID() + " to " + last->GetSelColorID() + ", " +
                         std::to_string(grad->GetNrColors()) + " bands");
    };
    first->OnChange = update;
    last->OnChange = update;
    first->OnCloseUp = update; // after an edited entry
    last->OnCloseUp = update;
    kinds->OnChange = update;
    // The direct call sets the gradient and caption from the initial selections before any event
    // fires.
    update(nullptr);

    Caption(host, 620, 10, "Pick a mark (double click: use it as the picked mark):")->SetWidth(420);
    auto* marks = new TMarkSel(&host);
    marks->SetBounds(620, 30, 236, 178);
    marks->SetParent(&host);
    auto* picked = Caption(host, 620, 214, "No mark picked yet.");
    picked->SetWidth(420);
    marks->OnMarkClick = [picked](vcl::TObject*, int32_t x, int32_t y, int32_t mark) {
        picked->SetCaption("Mark " + std::to_string(mark) + " clicked at (" + std::to_string(x) + ", " +
                           std::to_string(y) + ")");
    };
    marks->OnMarkDblClick = [picked](vcl::TObject*, int32_t, int32_t, int32_t mark) {
        picked->SetCaption("Mark " + std::to_string(mark) + " double-clicked");
    };
    auto* hideOdd = new vcl::TSpeedButton(&host);
    hideOdd->SetBounds(620, 236, 130, 24);
    hideOdd->SetCaption("Hide odd marks");
    hideOdd->SetParent(&host);
    hideOdd->OnClick = [marks](vcl::TObject*) {
        // Marks 1, 3, ..., 51 are flipped, 26 in all. The loop toggles rather than hides, so a
        // second click shows them again.
        for (int n = 1; n < 52; n += 2) marks->SetVis(n, !marks->GetVis(n));
    };
    // The extra selectors are owned by the host, so the returned pointers are not needed here.
    std::vector<TMarkSel*> more = PlaceMarkSelectors(host, 10, 330);
    (void)more;
}

// Registered at static initialisation like the other gallery pages, with this file's render and
// build functions.
const gallery::Registrar pickersPage({"45 Colours and marks", RenderPickers, BuildPickers});

} // namespace
