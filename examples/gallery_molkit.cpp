// Gallery page of the chemistry controls: structure diagrams of the sample
// molecules in the four display modes and formulas with isotopes; in the
// window mode a diagram that names the atom under the mouse.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gallery.h"
#include "molkit/PYX_ChemGrph.h"
#include "molkit/PYX_cform.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/Streams.h"

using namespace PYX_ChemGrph;

namespace {

const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

// The records of the sample file, by name.
std::vector<std::unique_ptr<PYX_cstruct::TCTab>> SampleMolecules()
{
    std::vector<std::unique_ptr<PYX_cstruct::TCTab>> out;
    // A file that cannot be opened or read ends in the catch. Whatever was read before that is
    // still returned, possibly nothing.
    try {
        vcl::TFileStream s((kData / "sample.sdf").string(), vcl::fmOpenRead);
        PYX_cstruct::TPropArray props;
        for (;;) {
            // A fresh table is used for each record. The one that hits the end of the file is
            // thrown away.
            auto t = std::make_unique<PYX_cstruct::TCTab>(nullptr);
            const bool ok = t->ReadFromMDLSDStream(s, props);
            if (t->GetReadStatus() == PYX_cstruct::rsEndOfFile) break;
            // Records that fail without a doubtful status are dropped, and reading goes on with
            // the next one.
            if (ok || t->GetReadStatus() == PYX_cstruct::rsDoubtful) out.push_back(std::move(t));
        }
    } catch (const std::exception& e) {
        gallery::Print(std::string("cannot read the sample molecules: ") + e.what());
    }
    return out;
}

const PYX_cstruct::TCTab* Find(const std::vector<std::unique_ptr<PYX_cstruct::TCTab>>& mols, const std::string& name)
{
    for (const auto& m : mols)
        if (m->GetStrucName() == name) return m.get();
    // If the name is missing, the first molecule stands in. nullptr comes back only when nothing
    // was read, so each diagram shows something whenever any record loaded.
    return mols.empty() ? nullptr : mols.front().get();
}

struct Shown {
    const char* name;
    TCGDispMode mode;
    PYX_pyxbase::TFrameStyle frame;
};

// Eight entries, one for each cell of the 4 x 2 grid made by Place.
const Shown kShown[] = {
    {"caffeine", dmHeteroOnly, PYX_pyxbase::fsRaised},   {"aspirin", dmHeteroOnly, PYX_pyxbase::fsLowered},
    {"nicotine", dmSkeleton, PYX_pyxbase::fsEmbossed},   {"glucose", dmHeteroOnly, PYX_pyxbase::fsEngraved},
    {"cholesterol", dmHeteroOnly, PYX_pyxbase::fsSimple}, {"paracetamol", dmAllAtoms, PYX_pyxbase::fsRaised},
    {"pyridine", dmNumbers, PYX_pyxbase::fsLowered},     {"sodium acetate", dmHeteroOnly, PYX_pyxbase::fsRaised},
};

const char* const kFormulas[] = {"C8H10N4O2", "13C 1H4", "D2O", "C D3 O D", "C6H12O6", "235U F6"};

// Diagrams in a 4 x 2 grid and formulas below them; returns the diagrams.
std::vector<TChemGraph*> Place(vcl::TWinControl& host, const std::vector<std::unique_ptr<PYX_cstruct::TCTab>>& mols)
{
    std::vector<TChemGraph*> graphs;
    int i = 0;
    for (const Shown& s : kShown) {
        auto* g = new TChemGraph(&host);
        // Index i gives column i % 4 and row i / 4. For example, i = 5 is placed at (270, 240).
        g->SetBounds(10 + (i % 4) * 260, 10 + (i / 4) * 230, 250, 220);
        g->SetDisplayMode(s.mode);
        g->SetFrameStyle(s.frame);
        g->SetColorBkg(i % 2 ? vcl::clWhite : 0xF4F0EC);
        g->SetMaxBondLeng(36);
        if (const PYX_cstruct::TCTab* t = Find(mols, s.name)) g->Structure().CopyFrom(*t);
        // The check on the atom count skips the colouring when no molecule could be copied.
        if (std::string(s.name) == "caffeine" && g->Structure().GetNumAtoms() > 0) {
            // The nitrogens in blue, one oxygen in red and bold, one inverted.
            for (int a = 1; a <= g->Structure().GetNumAtoms(); ++a)
                if (g->Structure().GetAtNum(a) == 7) g->SetAtColor(a, vcl::clBlue);
            // The atomic numbers 7 and 8 select nitrogen and oxygen. Counter o gives the first
            // oxygen attribute 1 and every later one attribute 2.
            for (int a = 1, o = 0; a <= g->Structure().GetNumAtoms(); ++a)
                if (g->Structure().GetAtNum(a) == 8) {
                    g->SetAtColor(a, vcl::clRed);
                    g->SetVisAttrib(a, o++ == 0 ? 1 : 2);
                }
        }
        g->SetParent(&host);
        graphs.push_back(g);
        ++i;
    }
    int x = 10;
    for (const char* f : kFormulas) {
        auto* m = new PYX_cform::TMolForm(&host);
        m->SetParentFont(false);
        m->Font().SetName("Liberation Sans");
        m->Font().SetSize(14);
        // The six formulas step 172 pixels from x = 10. The last starts at 870 and ends at 1030,
        // inside the 1060-wide form.
        m->SetBounds(x, 480, 160, 40);
        m->SetColorBkg(vcl::clWhite);
        m->SetIsotopeVis(PYX_cform::ivSpecial);
        m->SetMolFormula(f);
        m->SetParent(&host);
        x += 172;
    }
    return graphs;
}

void RenderMolecules(const std::filesystem::path& dir)
{
    gallery::Heading("Molecules");
    const auto mols = SampleMolecules();
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 1060, 540);
    form.SetColor(vcl::clWhite);
    Place(form, mols);
    form.PaintPending();
    gallery::Wrote(form.BackBuffer(), dir, "molecules.png",
                   "structure diagrams of the sample molecules (hetero atoms, skeleton, all atoms, atom numbers;\n"
                   "    coloured, bold and inverted labels; every frame style) and formulas with isotopes and D");
    // A bigger single diagram drawn into a box of a plain bitmap, as pyxmol does.
    if (const PYX_cstruct::TCTab* t = Find(mols, "cholesterol")) {
        TChemGraph g(nullptr);
        g.Structure().CopyFrom(*t);
        vcl::TBitmap pic(640, 420);
        pic.Canvas().Brush().SetColor(vcl::clWhite);
        pic.Canvas().FillRect({0, 0, 640, 420});
        // ShowMoleculeInABox draws the structure straight onto the bitmap's canvas, inside the
        // rectangle 20, 20 to 620, 400.
        g.ShowMoleculeInABox(pic.Canvas(), dmHeteroOnly, 20, 20, 620, 400, 0);
        gallery::Wrote(pic, dir, "cholesterol.png", "cholesterol drawn into a box of a bitmap");
    }
}

void BuildMolecules(vcl::TWinControl& host)
{
    // Static, so the sample file is read only on the first build and reused on later ones. The
    // diagrams copy the structures, so they do not share them.
    static std::vector<std::unique_ptr<PYX_cstruct::TCTab>> mols = SampleMolecules();
    std::vector<TChemGraph*> graphs = Place(host, mols);
    auto* hint = new vcl::TLabel(&host);
    // y = 540 is just below the formula row, which spans 480 to 520.
    hint->SetBounds(10, 540, 1000, 18);
    hint->SetCaption("Move the mouse over a diagram: the atom under it is named here.");
    hint->SetParent(&host);
    for (TChemGraph* g : graphs) {
        g->OnMouseMove = [g, hint](vcl::TObject*, vcl::TShiftState, int X, int Y) {
            // AtomAt returns a 1-based atom number, or 0 when no atom is under the point.
            const int a = g->AtomAt(X, Y);
            if (a == 0) {
                hint->SetCaption(g->Structure().GetStrucName() + ": no atom under the mouse");
                return;
            }
            std::string label;
            g->ConstructElemSymb(a, label);
            hint->SetCaption(g->Structure().GetStrucName() + ": atom " + std::to_string(a) + " (" + label + ", " +
                             std::to_string(g->Structure().GetNBonds(a)) + " bonds)");
        };
    }
}

const gallery::Registrar moleculesPage({"50 Molecules", RenderMolecules, BuildMolecules});

} // namespace
