// The column format language and the row editor's date parser on arbitrary
// input: "format \n text". Defaults of typed columns stay within a cell, and
// a parsed date is a finite value.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "widgetkit/PYX_replist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string all(reinterpret_cast<const char*>(data), size);
    const std::size_t nl = all.find('\n');
    const std::string format = all.substr(0, nl);
    const std::string text = nl == std::string::npos ? std::string() : all.substr(nl + 1);
    const PYX_replist::TColumnFormat f = PYX_replist::ParseColumnFormat(format);
    if (f.Width < 1 || f.DropDownCount < 0) std::abort();
    for (int32_t row : {1, 7, -12, 2147483647, -2147483647 - 1}) {
        const std::string v = PYX_replist::CellDefaultValue(format, row);
        if (f.HasTypeGroup && f.Type != 's' && f.Type != 'c' && f.Type != 'l' && f.Type != 'd' &&
            v.size() > 256 && v != f.Rest)
            std::abort();
    }
    PYX_replist::TRLData d(nullptr);
    d.SetNrRows(3);
    d.SetColumnFormat(1, format);
    if (d.GetCellDefaultValue(1, 2).size() > 300) std::abort();
    vcl::TDateTime t = 0;
    if (PYX_replist::ParseDateTimeText(text, f.TypeTail.empty() ? format : f.TypeTail, t) && !std::isfinite(t))
        std::abort();
    return 0;
}
