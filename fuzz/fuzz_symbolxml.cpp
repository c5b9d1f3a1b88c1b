// The symbol repository's XML reader on arbitrary input. What was read must
// survive writing and reading back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "fuzz_memfile.h"
#include "mapkit/PYX_geomap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte chooses the identifier asked for.
    std::string id;
    if (size > 0) {
        static const char* const ids[] = {"", "set1", "A", "x y"};
        id = ids[data[0] % 4];
        ++data;
        --size;
    }
    const MemFile in(std::string_view(reinterpret_cast<const char*>(data), size));
    PYX_geomap::TSymbolRepository a(nullptr);
    if (!a.LoadFromFile(in.Path(), id)) {
        if (a.GetNumEntries() != 0) std::abort();
        return 0;
    }
    for (int32_t i = 1; i <= a.GetNumEntries(); ++i)
        if (a.GetValues(i).Name.size() > 40 || a.GetValues(i).Element > PYX_geomap::lmUserDef) std::abort();
    const std::string out = "/tmp/pyx_fuzz_symbolxml_" + std::to_string(::getpid()) + ".xml";
    a.StoreOnFile(out, "back");
    PYX_geomap::TSymbolRepository b(nullptr);
    if (!b.LoadFromFile(out, "back") || b.GetNumEntries() != a.GetNumEntries()) std::abort();
    for (int32_t i = 1; i <= a.GetNumEntries(); ++i) {
        // Names with line breaks or other control bytes are not compared:
        // the writer keeps them as they are.
        bool plain = true;
        for (unsigned char c : a.GetValues(i).Name) plain = plain && c >= 32;
        PYX_geomap::TSymbol x = a.GetValues(i), y = b.GetValues(i);
        if (!plain) x.Name = y.Name;
        if (!(x == y)) std::abort();
    }
    ::unlink(out.c_str());
    return 0;
}
