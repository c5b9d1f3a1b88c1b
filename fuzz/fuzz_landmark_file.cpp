// The landmark-file reader on arbitrary input: the text-file and stream forms
// read the same landmarks, and what was read is written and read back
// exactly.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_memfile.h"
#include "mapkit/PYX_geomap.h"
#include "vcl/Streams.h"

using namespace PYX_geomap;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A first byte, when present, picks one of four ids and is dropped from the text. Empty input
    // leaves both the id and the text empty.
    std::string id;
    if (size > 0) {
        static const char* const ids[] = {"", "a", "B", "x y"};
        id = ids[data[0] % 4];
        ++data;
        --size;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const MemFile in(text);
    std::vector<TLandMark> marks;
    vcl::TTextFile f(in.Path());
    f.Reset();
    const bool found = ReadLandMarksFromOpenXMLFile(f, id, marks);
    f.Close();

    vcl::TStringStream s{std::string(text)};
    std::vector<TLandMark> fromStream;
    // Reading from the file and reading from the stream must agree on both the result and the
    // landmarks.
    if (ReadLandMarksFromStream(s, id, fromStream) != found || fromStream != marks) std::abort();
    if (!found) {
        if (!marks.empty()) std::abort();
        return 0;
    }
    for (const TLandMark& L : marks)
        if (L.Element > lmUserDef || !L.Ident.empty() || L.Date != 0) std::abort();

    vcl::TMemoryStream out;
    // Written under the id "back" and reread from position 0, the landmarks must match exactly.
    WriteLandMarksToStream(out, true, "back", marks);
    out.SetPosition(0);
    std::vector<TLandMark> back;
    if (!ReadLandMarksFromStream(out, "back", back) || back != marks) std::abort();
    return 0;
}
