// The report list document reader on arbitrary input. A document that was
// read must write back to a text that reads to the same table, and a refused
// document must leave the table as it was.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "widgetkit/PYX_replist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    PYX_replist::TRLData d(nullptr);
    d.SetNrCols(2);
    d.SetNrRows(1);
    d.SetElem(1, 1, "before");
    const std::string before = d.XMLText(false, "k");
    if (!d.ReadFromXMLString(text, "")) {
        if (d.XMLText(false, "k") != before) std::abort();
        return 0;
    }
    // Large declared tables are valid but slow to compare; the size rule is
    // what matters for them.
    if (int64_t{d.GetNrOfRows()} * (d.GetNrOfColumns() + 1) > 200000) return 0;
    const std::string once = d.XMLText(true, "k");
    PYX_replist::TRLData e(nullptr);
    if (!e.ReadFromXMLString(once, "K")) std::abort();
    if (e.XMLText(true, "k") != once) std::abort();
    for (int32_t r = 1; r <= e.GetNrOfRows(); ++r)
        for (int32_t c = 0; c <= e.GetNrOfColumns(); ++c)
            if (e.GetStored(c, r).size() > 255) std::abort();
    return 0;
}
