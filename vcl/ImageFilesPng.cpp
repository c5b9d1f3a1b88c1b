// PNG through libpng. Fatal library errors jump back to the routine that
// started the work (all C++ objects live in a context owned by the caller)
// and become EInvalidGraphic.
//
// The work a file can cause is bounded by its size: the image data is a
// deflate stream, which cannot expand more than about 1032 times (a match of
// 258 bytes coded in two bits), so a header that declares more raw data than
// that is refused before anything is decoded. What passes is decoded row by
// row into storage that grows with the rows, so a file whose data ends early
// costs only the rows it held, never the picture it declared.
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <span>

#include <png.h>

#include "vcl/Graphics.h"
#include "vcl/ImageFiles.h"

namespace vcl {

namespace {

// The most raw bytes one byte of deflate data can give (see the top).
constexpr uint64_t kMaxInflateRatio = 1032;

// The sub-images of an image: one for a plain image, the seven passes of
// Adam7 for an interlaced one.
struct PngPass {
    uint32_t X0, Y0, DX, DY;
};
constexpr PngPass kPlain[1] = {{0, 0, 1, 1}};
constexpr PngPass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

uint64_t PassCount(uint64_t n, uint32_t start, uint32_t step) { return n > start ? (n - start + step - 1) / step : 0; }

// The bytes the deflate stream must hold: per row of every sub-image a
// filter byte and the packed pixels.
uint64_t RawImageBytes(uint64_t w, uint64_t h, uint64_t bitsPerPixel, bool interlaced)
{
    uint64_t total = 0;
    for (const PngPass& p : interlaced ? std::span<const PngPass>(kAdam7) : std::span<const PngPass>(kPlain)) {
        const uint64_t cols = PassCount(w, p.X0, p.DX), rows = PassCount(h, p.Y0, p.DY);
        if (cols && rows) total += rows * (1 + (cols * bitsPerPixel + 7) / 8);
    }
    return total;
}

struct PngReadContext {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool headerOnly = false;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[200] = {};
    bool interlaced = false;
    std::vector<uint8_t> row;       // one row as libpng delivers it (RGBA)
    std::vector<uint32_t> decoded;  // the rows of every sub-image in order, blended over white
    TImageInfo result;
    ~PngReadContext() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

void OnPngError(png_structp png, png_const_charp msg)
{
    auto* ctx = static_cast<PngReadContext*>(png_get_error_ptr(png));
    std::snprintf(ctx->message, sizeof ctx->message, "%s", msg ? msg : "error");
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngRead(png_structp png, png_bytep out, png_size_t len)
{
    auto* ctx = static_cast<PngReadContext*>(png_get_io_ptr(png));
    if (len > ctx->size - ctx->pos) png_error(png, "data truncated");
    std::memcpy(out, ctx->data + ctx->pos, len);
    ctx->pos += len;
}

bool Decode(PngReadContext& ctx)
{
    ctx.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, OnPngError, OnPngWarning);
    if (!ctx.png) {
        std::snprintf(ctx.message, sizeof ctx.message, "out of memory");
        return false;
    }
    ctx.info = png_create_info_struct(ctx.png);
    if (!ctx.info) {
        std::snprintf(ctx.message, sizeof ctx.message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(ctx.png))) return false;
    png_set_read_fn(ctx.png, &ctx, OnPngRead);
    png_set_user_limits(ctx.png, static_cast<png_uint_32>(kMaxImageSide), static_cast<png_uint_32>(kMaxImageSide));
    png_set_chunk_malloc_max(ctx.png, 16u << 20);
    png_read_info(ctx.png, ctx.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(ctx.png, ctx.info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
    const int bitsPerPixel = depth * png_get_channels(ctx.png, ctx.info);
    ctx.result = {ifPNG, static_cast<int32_t>(w), static_cast<int32_t>(h), bitsPerPixel};
    if (uint64_t(w) * uint64_t(h) > uint64_t(TBitmap::kMaxPixels)) {
        std::snprintf(ctx.message, sizeof ctx.message, "image too large");
        return false;
    }
    if (ctx.headerOnly) return true;
    ctx.interlaced = interlace != PNG_INTERLACE_NONE;
    if (RawImageBytes(w, h, static_cast<uint64_t>(bitsPerPixel), ctx.interlaced) > kMaxInflateRatio * ctx.size) {
        std::snprintf(ctx.message, sizeof ctx.message, "the picture is larger than the file's data can hold");
        return false;
    }
    // Everything becomes 8-bit RGBA. Interlaced images are read pass by pass
    // (libpng's own interlace handling would need the whole picture at once).
    png_set_expand(ctx.png);
    png_set_strip_16(ctx.png);
    png_set_gray_to_rgb(ctx.png);
    png_set_filler(ctx.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(ctx.png, ctx.info);
    if (png_get_rowbytes(ctx.png, ctx.info) != size_t(w) * 4) {
        std::snprintf(ctx.message, sizeof ctx.message, "unexpected row layout");
        return false;
    }
    ctx.row.resize(size_t(w) * 4);
    ctx.decoded.reserve(std::min<size_t>(size_t(w) * size_t(h), size_t(1) << 20));
    for (const PngPass& p : ctx.interlaced ? std::span<const PngPass>(kAdam7) : std::span<const PngPass>(kPlain)) {
        const uint64_t cols = PassCount(w, p.X0, p.DX), rows = PassCount(h, p.Y0, p.DY);
        if (!cols || !rows) continue; // libpng skips empty passes too
        for (uint64_t r = 0; r < rows; ++r) {
            png_read_row(ctx.png, ctx.row.data(), nullptr);
            const uint8_t* s = ctx.row.data();
            for (uint64_t x = 0; x < cols; ++x, s += 4) {
                // Blend over white: c * a + 255 * (255 - a), rounded.
                const uint32_t a = s[3];
                uint32_t px = 0;
                for (int ch = 0; ch < 3; ++ch) {
                    const uint32_t v = a == 255 ? s[ch] : (s[ch] * a + 255 * (255 - a) + 127) / 255;
                    px |= v << (8 * ch);
                }
                ctx.decoded.push_back(px);
            }
        }
    }
    png_read_end(ctx.png, nullptr);
    return true;
}

struct PngWriteContext {
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[200] = {};
    std::vector<uint8_t> out;
    std::vector<uint8_t> line;
    ~PngWriteContext() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

void OnPngWriteError(png_structp png, png_const_charp msg)
{
    auto* ctx = static_cast<PngWriteContext*>(png_get_error_ptr(png));
    std::snprintf(ctx->message, sizeof ctx->message, "%s", msg ? msg : "error");
    png_longjmp(png, 1);
}

void OnPngWrite(png_structp png, png_bytep data, png_size_t len)
{
    auto* ctx = static_cast<PngWriteContext*>(png_get_io_ptr(png));
    ctx->out.insert(ctx->out.end(), data, data + len);
}

void OnPngFlush(png_structp) {}

bool Encode(PngWriteContext& ctx, const TSurface& s)
{
    ctx.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, OnPngWriteError, OnPngWarning);
    if (!ctx.png) return false;
    ctx.info = png_create_info_struct(ctx.png);
    if (!ctx.info) return false;
    if (setjmp(png_jmpbuf(ctx.png))) return false;
    png_set_write_fn(ctx.png, &ctx, OnPngWrite, OnPngFlush);
    png_set_IHDR(ctx.png, ctx.info, static_cast<png_uint_32>(s.Width), static_cast<png_uint_32>(s.Height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(ctx.png, ctx.info);
    ctx.line.resize(size_t(s.Width) * 3);
    for (int32_t y = 0; y < s.Height; ++y) {
        const uint32_t* src = s.Row(y);
        for (int32_t x = 0; x < s.Width; ++x) {
            ctx.line[size_t(x) * 3] = static_cast<uint8_t>(src[x]);
            ctx.line[size_t(x) * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
            ctx.line[size_t(x) * 3 + 2] = static_cast<uint8_t>(src[x] >> 16);
        }
        png_write_row(ctx.png, ctx.line.data());
    }
    png_write_end(ctx.png, nullptr);
    return true;
}

} // namespace

TImageInfo ProbePNGHeader(const uint8_t* d, size_t n)
{
    PngReadContext ctx;
    ctx.data = d;
    ctx.size = d ? n : 0;
    ctx.headerOnly = true;
    if (!Decode(ctx)) throw EInvalidGraphic(std::string("Invalid PNG data: ") + ctx.message);
    return ctx.result;
}

void LoadPNG(const uint8_t* d, size_t n, TBitmap& Bitmap)
{
    PngReadContext ctx;
    ctx.data = d;
    ctx.size = d ? n : 0;
    if (!Decode(ctx)) throw EInvalidGraphic(std::string("Invalid PNG data: ") + ctx.message);
    const uint32_t w = static_cast<uint32_t>(ctx.result.Width), h = static_cast<uint32_t>(ctx.result.Height);
    TBitmap bitmap;
    bitmap.SetSize(ctx.result.Width, ctx.result.Height);
    bitmap.SetPixelFormat(pf24bit);
    const uint32_t* src = ctx.decoded.data();
    if (!ctx.interlaced) {
        for (uint32_t y = 0; y < h; ++y, src += w) std::memcpy(bitmap.ScanLine(static_cast<int32_t>(y)), src, size_t(w) * 4);
    } else {
        for (const PngPass& p : kAdam7) {
            const uint64_t cols = PassCount(w, p.X0, p.DX), rows = PassCount(h, p.Y0, p.DY);
            if (!cols || !rows) continue;
            for (uint64_t r = 0; r < rows; ++r) {
                uint32_t* dst = bitmap.ScanLine(static_cast<int32_t>(p.Y0 + r * p.DY));
                for (uint64_t c = 0; c < cols; ++c) dst[p.X0 + c * p.DX] = *src++;
            }
        }
    }
    Bitmap.Assign(&bitmap);
}

std::vector<uint8_t> EncodePNG(const TSurface& Surface)
{
    if (!Surface.Pixels || Surface.Width <= 0 || Surface.Height <= 0)
        throw EInvalidGraphic("Cannot encode an empty image");
    PngWriteContext ctx;
    if (!Encode(ctx, Surface)) throw EInvalidGraphic(std::string("PNG encoding failed: ") + ctx.message);
    return std::move(ctx.out);
}

void SavePNGFile(const std::string& FileName, const TSurface& Surface)
{
    WriteFileBytes(FileName, EncodePNG(Surface));
}

} // namespace vcl
