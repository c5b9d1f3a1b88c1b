// Loading lines into a report list on arbitrary input: the first byte picks
// the column (a check-box column for odd bytes) and the first row; the rest
// is the file. Every line lands in its row, cut to the cell's capacity, and
// the copies of the table (clipboard text, HTML) handle whatever was read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vcl/Streams.h"
#include "widgetkit/PYX_replist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t head = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    PYX_replist::TRLData d(nullptr);
    d.SetNrCols(3);
    d.SetNrRows(2);
    const int32_t col = 1 + (head >> 1) % 3;
    const int32_t first = (head >> 3) % 5 - 1;
    if (head & 1) d.SetCheckedCol(col, true);
    vcl::TStringStream s(text);
    const int32_t n = d.LoadLinesFromStream(col, first, s);
    if (n < 0) std::abort();
    const int32_t from = first < 1 ? 1 : first;
    if (n > 0 && d.GetNrOfRows() < from + n - 1) std::abort();
    for (int32_t r = 1; r <= d.GetNrOfRows(); ++r)
        if (d.GetStored(col, r).size() > 255) std::abort();
    const std::string tabs = d.BlockText(1, 1, 3, d.GetNrOfRows(), true, false);
    const std::string html = d.HTMLTableText(1, 1, 3, d.GetNrOfRows(), {}, 1, 0, 0, true, text.substr(0, 20), "", "");
    // Nothing read can open markup of its own: the page holds exactly one
    // cell tag per cell and one row tag per row (and the header row).
    auto count = [&](const std::string& what) {
        std::size_t found = 0;
        for (std::size_t p = html.find(what); p != std::string::npos; p = html.find(what, p + 1)) ++found;
        return found;
    };
    if (count("<td") != static_cast<std::size_t>(d.GetNrOfRows()) * 3) std::abort();
    if (count("<tr") != static_cast<std::size_t>(d.GetNrOfRows()) + 1) std::abort();
    (void)tabs;
    return 0;
}
