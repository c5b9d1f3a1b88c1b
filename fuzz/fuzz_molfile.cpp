// MDL molfiles and SD files of any bytes: the SD reader walks the records to
// the end, the molfile and table readers read the same bytes from a file and
// from a stream; tables stay consistent, and a complete read survives being
// written and read back.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_ctab_check.h"
#include "fuzz_memfile.h"
#include "molkit/PYX_cstruct.h"
#include "vcl/Streams.h"
#include "vcl/TextFile.h"

namespace {

// The coordinates of the atom lines of a written molfile.
std::vector<std::array<double, 3>> WrittenCoords(const std::string& text, int atoms)
{
    std::vector<std::array<double, 3>> xyz;
    std::size_t pos = 0;
    for (int line = 0; line < 4 + atoms; ++line) {
        const std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) std::abort();
        if (line >= 4) {
            std::array<double, 3> c{};
            for (std::size_t m = 0; m < 3; ++m) c[m] = std::strtod(text.substr(pos + 10 * m, 10).c_str(), nullptr);
            xyz.push_back(c);
        }
        pos = end + 1;
    }
    return xyz;
}

// A table of drawing units survives being written (in angstrom, four
// decimals) and read back: the file holds the table's coordinates uniformly
// scaled, with a mean bond of 1.5 unless that would not fit the columns; the
// table read back has the same atoms and bonds and, where the readers keep
// drawing units as they are, coordinates within what the file's decimals
// tell (the readers scale by the extents, which the file gives to 1e-4).
void CheckRoundTrip(const PYX_cstruct::TCTab& t)
{
    vcl::TStringStream out;
    const_cast<PYX_cstruct::TCTab&>(t).WriteToMDLMolStream(out, "FUZZ", "", 0, "");
    const std::vector<std::array<double, 3>> w = WrittenCoords(out.DataString(), t.GetNumAtoms());
    double big = 0, k = 0, reach = 0;
    for (int a = 1; a <= t.GetNumAtoms(); ++a)
        for (std::size_t m = 0; m < 3; ++m) {
            const double c = t.GetCoords(a, static_cast<int>(m) + 1);
            reach = std::max(reach, std::fabs(c));
            if (std::fabs(c) > big) {
                big = std::fabs(c);
                k = w[static_cast<std::size_t>(a - 1)][m] / c;
            }
        }
    const double top = std::fabs(k) * big;
    for (int a = 1; a <= t.GetNumAtoms(); ++a)
        for (std::size_t m = 0; m < 3; ++m)
            if (std::fabs(w[static_cast<std::size_t>(a - 1)][m] - k * t.GetCoords(a, static_cast<int>(m) + 1)) > 1.0001e-4)
                std::abort();
    const double bond = MeanBondLength(t);
    if (bond > 0 && reach * 1.5 / bond <= 9999.9999 && std::fabs(k * bond - 1.5) > 1.5 * 1.0001e-4 / top + 1e-9)
        std::abort();

    out.SetPosition(0);
    PYX_cstruct::TCTab back;
    if (!back.ReadFromMDLMolStream(out)) std::abort();
    if (!SameStructure(back, t)) std::abort();
    if (!DrawingUnitsStable(t)) return;
    double narrowest = 1e300;
    for (std::size_t m = 0; m < 3; ++m) {
        double lo = 1e300, hi = -1e300, written = 0;
        for (int a = 1; a <= t.GetNumAtoms(); ++a) {
            lo = std::min(lo, static_cast<double>(t.GetCoords(a, static_cast<int>(m) + 1)));
            hi = std::max(hi, static_cast<double>(t.GetCoords(a, static_cast<int>(m) + 1)));
        }
        if (hi == lo) continue;
        double wlo = 1e300, whi = -1e300;
        for (const auto& c : w) {
            wlo = std::min(wlo, c[m]);
            whi = std::max(whi, c[m]);
        }
        written = whi - wlo;
        narrowest = std::min(narrowest, written);
    }
    if (narrowest < 0.01) return; // too few digits to give the readers' scale
    const double tolerance = narrowest > 1e299 ? 0.0 : 1.0 + 32767.0 * 2e-4 / narrowest;
    for (int a = 1; a <= t.GetNumAtoms(); ++a)
        for (int m = 1; m <= 3; ++m)
            if (std::fabs(static_cast<double>(back.GetCoords(a, m)) - t.GetCoords(a, m)) > tolerance) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    MemFile mem(text);
    PYX_cstruct::TCTab t;
    {
        vcl::TTextFile F(mem.Path());
        F.Reset();
        PYX_cstruct::TPropArray props;
        PYX_cstruct::TSDDataItems items;
        for (int i = 0; i < 10000; ++i) {
            const bool ok = t.ReadFromMDLSDFile(F, props, &items);
            CheckTable(t, true);
            if (ok) CheckRoundTrip(t);
            if (t.GetReadStatus() == PYX_cstruct::rsEndOfFile) break;
            if (!ok && t.GetReadError().empty()) std::abort();
        }
        if (!F.Eof()) std::abort();
    }
    {
        vcl::TTextFile F(mem.Path());
        F.Reset();
        const bool ok = t.ReadFromMDLMolFile(F);
        CheckTable(t, true);
        if (ok) CheckRoundTrip(t);
    }
    {
        vcl::TStringStream S(text);
        PYX_cstruct::TCTab u;
        const bool ok = u.ReadFromMDLCTabStream(S);
        CheckTable(u, true);
        if (ok) CheckRoundTrip(u);
        vcl::TStringStream S2(text);
        PYX_cstruct::TPropArray props;
        for (int i = 0; i < 10000 && S2.GetPosition() < S2.GetSize(); ++i) {
            u.ReadFromMDLSDStream(S2, props);
            CheckTable(u, true);
        }
    }
    return 0;
}
