// Clipboard text as the numeric table editor reads it: the number scanner,
// the extraction of numbers by lines, the block size, typed numbers and
// spreadsheet text. Nothing may crash or hang; every scan moves forward,
// values stay finite and within the clamp, and the block size agrees with
// the extracted rows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "corekit/PYX_univconst.h"
#include "widgetkit/PYX_ntabed.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

bool InRange(double v)
{
    return std::isfinite(v) && std::fabs(v) <= static_cast<double>(PYX_univconst::uc_MaxDouble);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view text(reinterpret_cast<const char*>(Data), Size);
    // Scanning from every start position: forward progress, bounded values.
    for (size_t i = 0; i < text.size() && i < 64; ++i) {
        int32_t pos = static_cast<int32_t>(i + 1);
        bool found = false;
        const double v = PYX_ntabed::ScanClipNumber(text, pos, &found);
        Check(InRange(v));
        Check(pos >= static_cast<int32_t>(i + 1) && static_cast<size_t>(pos) <= text.size() + 1);
    }
    const auto rows = PYX_ntabed::ExtractNumbers(text);
    size_t widest = 0;
    for (const auto& r : rows) {
        widest = std::max(widest, r.size());
        for (double v : r) Check(InRange(v));
    }
    int32_t cols = 0, nrows = 0;
    const bool any = PYX_ntabed::ClipMatrixSize(text, cols, nrows);
    Check(any == (widest > 0));
    Check(cols == std::max<int32_t>(1, static_cast<int32_t>(widest)));
    Check(nrows == std::max<int32_t>(1, static_cast<int32_t>(rows.size())));
    if (!rows.empty()) Check(!rows.back().empty());

    double v = 0;
    if (PYX_ntabed::ParseCellNumber(text, v)) {
        Check(InRange(v));
        // A typed number is also one number for the extraction.
        Check(rows.size() == 1 && rows[0].size() == 1);
    }
    for (const auto& line : PYX_ntabed::ParseTabText(text))
        for (const auto& cell : line) {
            Check(InRange(cell.Value));
            Check(cell.State == 0 || cell.State == numkit::csEmpty || cell.State == numkit::csNaN);
        }
    return 0;
}
