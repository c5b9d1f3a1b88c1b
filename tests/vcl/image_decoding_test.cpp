// PNG and JPEG decoding beyond the round trips of bitmap_test: every PNG
// layout read plainly and interlaced, and files whose headers declare far
// more picture than their data holds, which must be refused at the cost of
// the data they carry, not of the picture they declare.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vcl/Graphics.h"
#include "vcl/ImageFiles.h"

using namespace vcl;

namespace {

using Bytes = std::vector<uint8_t>;

void Put32BE(Bytes& v, uint32_t x)
{
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

void Put16BE(Bytes& v, uint32_t x)
{
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
}

uint32_t Crc32(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

void Chunk(Bytes& png, const char* type, const Bytes& data)
{
    Put32BE(png, static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put32BE(png, Crc32(png.data() + start, png.size() - start));
}

// A zlib stream of stored (uncompressed) blocks; without Complete it stops
// after the data, as a cut file does.
Bytes StoredZlib(const Bytes& raw, bool Complete = true)
{
    Bytes z = {0x78, 0x01};
    size_t pos = 0;
    do {
        const size_t n = std::min<size_t>(raw.size() - pos, 65535);
        const bool last = Complete && pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<ptrdiff_t>(pos), raw.begin() + static_cast<ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    if (Complete) {
        uint32_t a = 1, b = 0;
        for (uint8_t c : raw) {
            a = (a + c) % 65521;
            b = (b + a) % 65521;
        }
        Put32BE(z, (b << 16) | a);
    }
    return z;
}

Bytes Png(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType, bool interlaced, const Bytes& idat,
          const Bytes& palette = {})
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    Put32BE(ihdr, w);
    Put32BE(ihdr, h);
    ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, static_cast<uint8_t>(interlaced ? 1 : 0)});
    Chunk(png, "IHDR", ihdr);
    if (!palette.empty()) Chunk(png, "PLTE", palette);
    Chunk(png, "IDAT", idat);
    Chunk(png, "IEND", {});
    return png;
}

// The raw (filtered with filter 0) image data of a picture given by its
// samples: Sample(x, y, channel) within the bit depth. Interlaced pictures
// are split into the seven passes of Adam7.
Bytes RawPng(uint32_t w, uint32_t h, int depth, int channels, bool interlaced,
             const std::function<uint32_t(uint32_t, uint32_t, int)>& Sample)
{
    struct Pass {
        uint32_t x0, y0, dx, dy;
    };
    const std::vector<Pass> passes = interlaced
        ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
        : std::vector<Pass>{{0, 0, 1, 1}};
    Bytes raw;
    for (const Pass& p : passes) {
        if (p.x0 >= w || p.y0 >= h) continue;
        for (uint32_t y = p.y0; y < h; y += p.dy) {
            raw.push_back(0);
            uint32_t acc = 0;
            int bits = 0;
            for (uint32_t x = p.x0; x < w; x += p.dx)
                for (int c = 0; c < channels; ++c) {
                    const uint32_t v = Sample(x, y, c);
                    if (depth == 16) {
                        Put16BE(raw, v);
                        continue;
                    }
                    acc = (acc << depth) | v;
                    bits += depth;
                    if (bits == 8) {
                        raw.push_back(static_cast<uint8_t>(acc));
                        acc = 0;
                        bits = 0;
                    }
                }
            if (bits > 0) raw.push_back(static_cast<uint8_t>(acc << (8 - bits)));
        }
    }
    return raw;
}

// What a PNG layout stores at (x, y) and the colour the reader must give.
struct PngLayout {
    const char* name;
    uint8_t depth, colorType;
    int channels;
    std::function<uint32_t(uint32_t, uint32_t, int)> sample;
    std::function<TColor(uint32_t, uint32_t)> expected;
};

uint32_t Mix(uint32_t x, uint32_t y, int c) { return (x * 37 + y * 91 + uint32_t(c) * 53 + x * y * 7) & 0xFF; }

uint32_t BlendOverWhite(uint32_t c, uint32_t a) { return (c * a + 255 * (255 - a) + 127) / 255; }

Bytes Palette16()
{
    Bytes p;
    for (uint32_t i = 0; i < 16; ++i) p.insert(p.end(), {uint8_t(i * 16), uint8_t(255 - i * 9), uint8_t(i * i)});
    return p;
}

const std::vector<PngLayout>& Layouts()
{
    static const std::vector<PngLayout> layouts = {
        {"rgb 8", 8, 2, 3, Mix,
         [](uint32_t x, uint32_t y) { return Mix(x, y, 0) | (Mix(x, y, 1) << 8) | (Mix(x, y, 2) << 16); }},
        {"rgba 8", 8, 6, 4, [](uint32_t x, uint32_t y, int c) { return c == 3 ? (x * 29 + y * 17) & 0xFF : Mix(x, y, c); },
         [](uint32_t x, uint32_t y) {
             const uint32_t a = (x * 29 + y * 17) & 0xFF;
             return BlendOverWhite(Mix(x, y, 0), a) | (BlendOverWhite(Mix(x, y, 1), a) << 8) |
                    (BlendOverWhite(Mix(x, y, 2), a) << 16);
         }},
        {"grey 1", 1, 0, 1, [](uint32_t x, uint32_t y, int) { return (x ^ (y / 2)) & 1; },
         [](uint32_t x, uint32_t y) { return ((x ^ (y / 2)) & 1) ? 0xFFFFFFu : 0u; }},
        {"grey 16", 16, 0, 1, [](uint32_t x, uint32_t y, int) { return (x * 4099 + y * 257) & 0xFFFF; },
         [](uint32_t x, uint32_t y) { return (((x * 4099 + y * 257) & 0xFFFF) >> 8) * 0x010101u; }},
        {"palette 4", 4, 3, 1, [](uint32_t x, uint32_t y, int) { return (x * 3 + y) % 16; },
         [](uint32_t x, uint32_t y) {
             const uint32_t i = (x * 3 + y) % 16;
             return (i * 16) | ((255 - i * 9) << 8) | ((i * i) << 16);
         }},
    };
    return layouts;
}

TEST(PngDecoding, EveryLayoutReadsTheSamePlainAndInterlaced)
{
    // Sizes that leave some Adam7 passes empty (1 x 1, 3 x 2) and sizes that
    // cut every pass short.
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {3, 2}, {13, 11}, {33, 9}};
    for (const PngLayout& l : Layouts())
        for (auto [w, h] : sizes)
            for (bool interlaced : {false, true}) {
                SCOPED_TRACE(testing::Message() << l.name << " " << w << "x" << h << (interlaced ? " interlaced" : ""));
                const Bytes file = Png(w, h, l.depth, l.colorType, interlaced,
                                       StoredZlib(RawPng(w, h, l.depth, l.channels, interlaced, l.sample)),
                                       l.colorType == 3 ? Palette16() : Bytes{});
                TBitmap b;
                ASSERT_NO_THROW(LoadPNG(file.data(), file.size(), b));
                ASSERT_EQ(b.GetWidth(), int32_t(w));
                ASSERT_EQ(b.GetHeight(), int32_t(h));
                for (uint32_t y = 0; y < h; ++y)
                    for (uint32_t x = 0; x < w; ++x)
                        ASSERT_EQ(b.ScanLine(int32_t(y))[x], l.expected(x, y)) << x << "," << y;
            }
}

// A JPEG of one grey component at quality 100 (every quantiser 1) followed
// by Payload as the data of its first scan. A baseline file needs no Huffman
// tables (the decoder's standard ones serve); a progressive one (0xC2) gets
// the standard DC table and a first scan of the DC coefficients only.
Bytes Jpeg(uint8_t sof, uint16_t w, uint16_t h, const Bytes& payload, bool endMarker)
{
    Bytes j = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    j.insert(j.end(), 64, 1);
    j.insert(j.end(), {0xFF, sof, 0x00, 0x0B, 8});
    Put16BE(j, h);
    Put16BE(j, w);
    j.insert(j.end(), {1, 1, 0x11, 0});
    const bool progressive = sof == 0xC2;
    if (progressive) {
        j.insert(j.end(), {0xFF, 0xC4, 0x00, 0x1F, 0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0});
        for (uint8_t v = 0; v < 12; ++v) j.push_back(v);
    }
    j.insert(j.end(), {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, 0, static_cast<uint8_t>(progressive ? 0 : 63), 0});
    j.insert(j.end(), payload.begin(), payload.end());
    if (endMarker) j.insert(j.end(), {0xFF, 0xD9});
    return j;
}

long PeakKilobytes()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

TEST(ImageLimits, PicturesFarLargerThanTheirDataAreRefusedForTheCostOfTheData)
{
    // Stored deflate blocks of zero rows: as much data as the bound on the
    // deflate ratio lets a 16384 x 16384 grey 1-bit picture declare, but far
    // less than it needs.
    const Bytes rows(40000, 0);
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"png: 16384 x 16384 RGBA over a few hundred bytes",
         Png(16384, 16384, 8, 6, false, StoredZlib(Bytes(300, 0), false))},
        {"png: 16384 x 16384 grey 1-bit, data for 19 rows", Png(16384, 16384, 1, 0, false, StoredZlib(rows, false))},
        {"png: the same interlaced", Png(16384, 16384, 1, 0, true, StoredZlib(rows, false))},
        {"jpeg: 2048 x 2048 header and nothing after it", Jpeg(0xC0, 2048, 2048, {}, false)},
        {"jpeg: 16384 x 16384 header, a scan cut after a few hundred bytes",
         Jpeg(0xC0, 16384, 16384, Bytes(530000, 0), true)},
        {"jpeg: a complete header over too little scan data", Jpeg(0xC0, 1024, 1024, Bytes(20000, 0), true)},
        {"jpeg: progressive, too little data for its first scan", Jpeg(0xC2, 1024, 1024, Bytes(3000, 0), true)},
        {"jpeg: arithmetic coding", Jpeg(0xC9, 256, 256, Bytes(20000, 0), true)},
    };
    TBitmap b(3, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long before = PeakKilobytes();
        EXPECT_THROW(LoadImage(c.file.data(), c.file.size(), b), EInvalidGraphic);
        // The declared pictures take 16 MiB to 1 GiB; decoding only what the
        // data holds stays far below.
        EXPECT_LT(PeakKilobytes() - before, 32 * 1024);
        EXPECT_EQ(b.GetWidth(), 3);
    }
}

TEST(ImageLimits, TheMostCompressiblePicturesStillLoad)
{
    // A black picture deflates about as well as deflate can, and a flat JPEG
    // needs the fewest bits per block: the bounds must let both through.
    TBitmap black(2048, 1024);
    black.Canvas().Brush().SetColor(clBlack);
    black.Canvas().FillRect(Rect(0, 0, 2048, 1024));
    const Bytes png = EncodePNG(black.Surface());
    EXPECT_GT(uint64_t(2048) * 1024 * 3 / png.size(), 900u) << "the picture should compress close to the limit";
    TBitmap b;
    LoadPNG(png.data(), png.size(), b);
    EXPECT_EQ(b.GetWidth(), 2048);
    EXPECT_EQ(b.ScanLine(1023)[2047], 0u);

    const Bytes jpg = EncodeJPEG(black.Surface(), 50);
    LoadJPEG(jpg.data(), jpg.size(), b);
    EXPECT_EQ(b.GetHeight(), 1024);
    EXPECT_LE(b.ScanLine(500)[1000] & 0xFF, 2u);
    // A file that ends after its last scan, without the end marker, loads.
    LoadJPEG(jpg.data(), jpg.size() - 2, b);
    EXPECT_EQ(b.GetHeight(), 1024);
}

} // namespace
