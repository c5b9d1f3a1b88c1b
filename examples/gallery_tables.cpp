// Gallery page of the numeric table editor: the elements' properties from
// the element data as a table of measurements, with per-column decimals,
// empty cells where a value is unknown, a category column (the block of the
// periodic system) and marked cells. The live page edits it in place, and its
// menus copy to and paste from the desktop's clipboard as tab-separated text.
#include <filesystem>
#include <string>

#include "gallery.h"
#include "molkit/PYX_CData.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "widgetkit/PYX_ntabed.h"

using PYX_ntabed::TNTabEd;

namespace fs = std::filesystem;

namespace {

constexpr int kElements = 54;

// The block of the periodic system by the element's place in it.
int BlockOf(int z)
{
    int col = 0, row = 0;
    PYX_CData::PerSysCoord(z, col, row);
    if (row >= 7) return 4; // the lanthanide and actinide rows
    if (z == 2 || col <= 1) return 1;
    if (col >= 12) return 2;
    return 3;
}

TNTabEd* MakeEditor(vcl::TWinControl& host, int x, int y, int w, int h)
{
    auto* ed = new TNTabEd(&host);
    ed->SetParent(&host);
    ed->SetBounds(x, y, w, h);
    ed->SetColAttVis(true);
    ed->Redimension(6, kElements);
    const char* names[6] = {"Z", "Weight", "Isotope mass", "vdW radius", "Outer e-", "Block"};
    const int8_t places[6] = {0, 4, 6, 2, 0, 0};
    const int widths[6] = {40, 80, 110, 80, 64, 56};
    numkit::TDataTable& t = ed->Table();
    t.SetMScaleType(6, numkit::mstNominal);
    const char* blocks[4] = {"s", "p", "d", "f"};
    for (int k = 0; k < 4; ++k) t.SetNominalID(6, k + 1, blocks[k]);
    ed->BeginUpdate();
    for (int c = 1; c <= 6; ++c) {
        ed->SetColName(c, names[c - 1]);
        ed->SetDecPlaces(c, places[c - 1]);
        ed->SetColWidths(c, widths[c - 1]);
        ed->SetColAttrib(c, static_cast<uint8_t>(c == 6 ? 1 : 4));
    }
    for (int z = 1; z <= kElements; ++z) {
        ed->SetRowName(z, PYX_CData::CElemSymb(z) + "  " + PYX_CData::CElemName(z));
        ed->SetRowAttrib(z, static_cast<uint8_t>(PYX_CData::NumOuterElectrons(z)));
        ed->SetElem(1, z, z);
        ed->SetElem(2, z, PYX_CData::ChemAtWeight(z));
        ed->SetElem(3, z, static_cast<double>(PYX_CData::ExactAtWeight(z)));
        ed->SetElem(4, z, PYX_CData::VDWRadius(z));
        ed->SetElem(5, z, PYX_CData::NumOuterElectrons(z));
        ed->SetElem(6, z, BlockOf(z));
        // Unknown values are shown as empty cells.
        if (PYX_CData::ChemAtWeight(z) == 0) ed->SetIsEmpty(2, z, true);
        if (PYX_CData::VDWRadius(z) == 0) ed->SetIsEmpty(4, z, true);
        // Noble gases marked A, halogens B.
        const int outer = PYX_CData::NumOuterElectrons(z);
        if (outer == 8 || z == 2) ed->SetElemMarkedA(1, z, true);
        if (outer == 7 && BlockOf(z) == 2) ed->SetElemMarkedB(1, z, true);
    }
    ed->SetColWidths(0, 130);
    ed->SetComment("Element data: weights and masses in u, radii in angstrom");
    ed->EndUpdate();
    ed->SelectDataBlock(2, 6, 3, 9);
    return ed;
}

void RenderTables(const fs::path& dir)
{
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 700, 460);
    TNTabEd* ed = MakeEditor(form, 0, 0, 700, 460);
    form.PaintPending();
    gallery::Wrote(form.BackBuffer(), dir, "ntabed.png",
                   "numeric table editor over the element data: names and attributes, per-column\n"
                   "    decimals, empty cells, a category column, marks A (noble gases) and B (halogens)");
    gallery::Print("copy of the selected block:\n" + ed->CopyText(2, 6, 3, 9));
    gallery::Wrote(vcl::PaintMenuBox(ed->DataPopup().Items()), dir, "ntabed_menu.png",
                   "the data cells' popup menu (Paste disabled until something was copied)");
}

void BuildTables(vcl::TWinControl& host)
{
    auto* hint = new vcl::TLabel(&host);
    hint->SetParent(&host);
    hint->SetBounds(10, 8, 1000, 20);
    hint->SetCaption("Click a cell twice or press F2 to edit; right-click cells or headers for the menus; "
                     "right-click the top-left cell for the comment. Copy and Paste use the desktop clipboard.");
    MakeEditor(host, 10, 34, 1040, 580);
}

const gallery::Registrar tablesPage({"42 Numeric tables", RenderTables, BuildTables});

} // namespace
