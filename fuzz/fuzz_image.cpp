// The JPEG and PNG readers on arbitrary bytes: each must load the image or
// raise EInvalidGraphic, in time that follows the size of the input rather
// than the size its header declares (the corpus replay runs with a limit per
// input). Decoded PNG images must survive a write and a second read
// unchanged.
#include <cstdint>
#include <cstdlib>

#include "vcl/Graphics.h"
#include "vcl/ImageFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vcl;
    TImageFormat format = DetectImageFormat(data, size);
    try {
        (void)ProbeImage(data, size);
    } catch (const EInvalidGraphic&) {
    }
    TBitmap b;
    try {
        if (format == ifPNG) {
            LoadPNG(data, size, b);
        } else {
            // The last byte picks a thumbnail scale, so scaled decoding is
            // exercised too.
            int denom = size ? 1 << (data[size - 1] & 3) : 1;
            LoadJPEG(data, size, b, denom, [](TLoadStage, int32_t percent) {
                if (percent < 0 || percent > 100) std::abort();
            });
        }
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    // The round trip only for pictures of moderate size, to keep single runs
    // short: a few kilobytes of deflate data can hold millions of pixels.
    if (format == ifPNG && !b.Empty() && int64_t(b.GetWidth()) * b.GetHeight() <= (int64_t(1) << 22)) {
        std::vector<uint8_t> again = EncodePNG(b.Surface());
        TBitmap c;
        LoadPNG(again.data(), again.size(), c);
        for (int32_t y = 0; y < b.GetHeight(); ++y)
            for (int32_t x = 0; x < b.GetWidth(); ++x)
                if (b.ScanLine(y)[x] != c.ScanLine(y)[x]) std::abort();
    }
    return 0;
}
