// Structure diagrams of arbitrary connection tables: random atoms, bonds,
// charges, display words and coordinates (NaN, infinities and huge values
// included) drawn into small bitmaps in every mode. Drawing never crashes,
// shown labels never overlap, and the searches near a point stay within the
// table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "molkit/PYX_ChemGrph.h"
#include "vcl/Graphics.h"

namespace {

struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t Byte()
    {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    float Float()
    {
        uint8_t b[4] = {Byte(), Byte(), Byte(), Byte()};
        // Mostly ordinary coordinates; one form in eight is the raw bits.
        if ((b[3] & 0xE0) != 0xE0) return float(int16_t(b[0] | (b[1] << 8))) / float(1 + (b[2] & 15));
        float f;
        std::memcpy(&f, b, 4);
        return f;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader r{data, size};
    PYX_ChemGrph::TChemGraph g(nullptr);
    PYX_cstruct::TCTab& t = g.Structure();
    const int n = r.Byte() % (PYX_cstruct::MaxAtoms + 1);
    const uint8_t setup = r.Byte();
    const int w = 4 + r.Byte() % 120, h = 4 + r.Byte() % 120;
    for (int a = 1; a <= n; ++a) {
        PYX_cstruct::CTElem e;
        e.AtNum = uint8_t(r.Byte() % (PYX_cstruct::MaxAtNum + 1));
        e.Charge = int8_t(r.Byte());
        e.AtWeight = r.Byte();
        e.Coords = {r.Float(), r.Float(), (setup & 0x80) ? r.Float() : 0.0f};
        if (!t.AddAtom(e)) break;
        if (r.Byte() & 1) {
            PYX_cstruct::CTElem d = t.GetAtomEntries(a);
            d.Display = uint32_t(r.Byte()) << 24 | uint32_t(r.Byte()) << 8 | r.Byte();
            t.SetAtomEntries(a, d);
        }
    }
    const int atoms = t.GetNumAtoms();
    while (r.n >= 3 && atoms > 0) {
        const int a = r.Byte() % atoms + 1, b = r.Byte() % atoms + 1, type = r.Byte() % 6;
        if (a != b) t.MakeConnection(a, b, type == 0 ? 1 : type);
    }

    g.SetDisplayMode(PYX_ChemGrph::TCGDispMode(setup & 3));
    g.SetFrameStyle(PYX_pyxbase::TFrameStyle((setup >> 2) % 6));
    g.SetDrawAsIs((setup & 0x20) != 0);
    g.SetBestView((setup & 0x40) != 0);
    g.SetMaxBondLeng((setup & 0x10) ? 0 : 30);
    g.SetBounds(0, 0, w, h);
    vcl::TBitmap pic;
    g.RenderTo(pic);
    if (pic.GetWidth() != w || pic.GetHeight() != h) std::abort();
    const PYX_ChemGrph::TDiagramLayout& L = g.GetLastLayout();
    if (L.LabelsOverlap()) std::abort();
    if (!L.Atoms.empty() && L.Atoms.size() != std::size_t(atoms)) std::abort();
    for (const PYX_ChemGrph::TDiagramBond& b : L.Bonds)
        if (b.A < 1 || b.B > atoms || b.A >= b.B) std::abort();
    const int at = g.AtomAt(w / 2, h / 2);
    if (at < 0 || at > atoms) std::abort();

    // Into a box of another canvas, and atom by atom.
    vcl::TBitmap other(w, h);
    g.ShowMoleculeInABox(other.Canvas(), PYX_ChemGrph::dmAllAtoms, 2, 2, w - 2, h - 2, 20);
    if (atoms > 0) {
        g.DispElemSymb(1, PYX_ChemGrph::dmNumbers, 1.0, 0, 0, true, other.Canvas());
        g.DrawConnections(1, false, PYX_ChemGrph::dmAllAtoms, 0.5, 3, 3, true, other.Canvas());
    }

    // The searches near a point.
    const double x = atoms > 0 ? t.GetCoords(1, 1) : 0, y = atoms > 0 ? t.GetCoords(1, 2) : 0;
    PYX_cstruct::RingType ring;
    g.FindRingNextToCursor(x, y, ring);
    for (int k = 0; k < ring.Size; ++k)
        if (ring.Atoms[std::size_t(k)] < 1 || ring.Atoms[std::size_t(k)] > atoms) std::abort();
    PYX_cstruct::AtListType chain;
    const int c = g.FindChainNexttoCursor(x, y, chain);
    if (c < 0 || c > atoms || c != chain.Count) std::abort();
    for (int k = 0; k < c; ++k)
        if (chain.Atoms[std::size_t(k)] < 1 || chain.Atoms[std::size_t(k)] > atoms) std::abort();

    // The optimiser on small tables (its work grows with the cube of the size).
    if (atoms <= 8) {
        const double before = g.LayoutScore(10);
        g.SetSuppressPaint(true);
        g.OptimizeMolShape(10);
        const double after = g.LayoutScore(10);
        if (before == before && after < before) std::abort();
    }
    return 0;
}
