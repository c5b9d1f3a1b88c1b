/*
 * Renders print jobs into page bitmaps, then optionally writes them out as a PDF document or as
 * numbered PNG files. TPrinter owns the settings, the list of page bitmaps and one lazily created
 * canvas whose surface always points at the newest page: BeginDoc starts the list, NewPage appends
 * to it, and EndDoc or Abort detaches the canvas. BuildPdf lays out a catalog, a page tree, an
 * info object and three objects per page through PdfWriter. PdfWriter records each object's byte
 * offset so that the cross reference table can be written last. The canvas refuses to draw unless
 * its printer is in a job.
 */
#include "vcl/Printer.h"

#include <charconv>
#include <cstdio>

#include <zlib.h>

#include "vcl/Cp1252.h"
#include "vcl/Fonts.h"
#include "vcl/ImageFiles.h"

namespace vcl {

namespace {

class TPrinterCanvas final : public TCanvas {
public:
    // The canvas keeps a reference to its printer, which owns it through canvas_, so the printer
    // outlives it.
    explicit TPrinterCanvas(const TPrinter& owner) : TCanvas(ckPrinter), owner_(owner) {}

protected:
    // Every drawing call checks the owner's printing flag, so drawing before BeginDoc, after
    // EndDoc or after Abort raises EPrinter.
    void RequireDrawing() override
    {
        if (!owner_.Printing()) throw EPrinter("printing not in progress");
    }

private:
    const TPrinter& owner_;
};

// Worked example: A4 portrait at 150 dpi gives 2100 * 150 / 254 = 1240.16, so 1240 pixels, and
// 2970 * 150 / 254 = 1753.9, so 1754 pixels. Tiny results are raised to at least 1 pixel.
int32_t PixelsOf(int32_t tenthsMm, int32_t dpi)
{
    // tenths of a millimetre -> inches -> pixels, rounded half to even.
    return std::max(1, SatRound(static_cast<double>(tenthsMm) * dpi / 254.0));
}

// ---------------------------------------------------------------------------
// A minimal PDF writer: objects numbered in order of writing, a cross
// reference table of their byte offsets.
class PdfWriter {
public:
    std::vector<uint8_t> out;
    // Entry k is the byte offset of object k. Entry 0 is a placeholder for the free object 0, so
    // object numbers equal indexes.
    std::vector<size_t> offsets{0};

    void Text(const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }
    // The offset is recorded before the header is written, and numbers follow call order.
    // BuildPdf's hard-coded references (1 catalog, 2 pages, 3 info, then 4 + 3i per page) depend
    // on calling Begin in exactly that order.
    int Begin()
    {
        offsets.push_back(out.size());
        int n = static_cast<int>(offsets.size() - 1);
        Text(std::to_string(n) + " 0 obj\n");
        return n;
    }
    void End() { Text("endobj\n"); }
    void Stream(const std::string& dict, const std::vector<uint8_t>& data)
    {
        // /Length is the byte count of the data alone; the newline before "endstream" is not
        // counted.
        Text("<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n");
        out.insert(out.end(), data.begin(), data.end());
        Text("\nendstream\n");
    }
};

// Fixed notation with three decimals, then trailing zeros and a bare point are stripped. For
// example, 841.92 prints "841.920" and becomes "841.92", 595.2 becomes "595.2", and 100.0 becomes
// "100".
std::string Num(double v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    std::string s(buf, r.ptr);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Text strings as UTF-16BE in hexadecimal, which needs no escaping.
std::string PdfText(const std::string& cp1252)
{
    static const char* hex = "0123456789ABCDEF";
    // The hex string starts with the byte-order mark. Each cp1252 byte becomes one 16-bit code
    // unit written as four hex digits, so 'A' gives "0041"; bytes undefined in cp1252 become '?'.
    std::string s = "<FEFF";
    for (unsigned char c : cp1252) {
        char32_t u = Cp1252ToUnicode(c);
        if (Cp1252Undefined(c)) u = U'?';
        for (int shift = 12; shift >= 0; shift -= 4) s += hex[(u >> shift) & 0xF];
    }
    return s + ">";
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw)
{
    // compressBound gives the worst-case size. compress2 then shrinks size to the bytes actually
    // written, in the zlib format that /FlateDecode reads.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        throw EInvalidGraphic("Compression of a page failed");
    out.resize(size);
    return out;
}

} // namespace

std::vector<uint8_t> BuildPdf(const std::vector<const TBitmap*>& Pages, int32_t Dpi, TPdfImageEncoding Encoding,
                              const std::string& Title)
{
    PdfWriter w;
    // The second header line is a comment of bytes above 127, the usual PDF marker for binary
    // content.
    w.Text("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    const int n = static_cast<int>(Pages.size());
    // Objects: 1 catalog, 2 page tree, 3 info, then per page: page, content,
    // image.
    w.Begin();
    w.Text("<< /Type /Catalog /Pages 2 0 R >>\n");
    w.End();
    w.Begin();
    std::string kids;
    // Page i is object 4 + 3i, so the kids are 4, 7, 10, ...
    for (int i = 0; i < n; ++i) kids += std::to_string(4 + 3 * i) + " 0 R ";
    w.Text("<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(n) + " >>\n");
    w.End();
    w.Begin();
    w.Text("<< /Title " + PdfText(Title) + " /Producer (PYX) >>\n");
    w.End();
    // Page size in points is pixels * 72 / Dpi: 1240 pixels at 150 dpi give 595.2 points. A Dpi
    // below 1 counts as 1.
    const double scale = 72.0 / std::max(Dpi, 1);
    for (int i = 0; i < n; ++i) {
        const TBitmap& page = *Pages[static_cast<size_t>(i)];
        // An empty bitmap still gets a 1 x 1 page.
        const int32_t pw = std::max(page.GetWidth(), 1), ph = std::max(page.GetHeight(), 1);
        const std::string wpt = Num(pw * scale), hpt = Num(ph * scale);
        const int pageObj = 4 + 3 * i;
        w.Begin();
        w.Text("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + wpt + " " + hpt + "] /Resources << /XObject << /Im0 " +
               std::to_string(pageObj + 2) + " 0 R >> >> /Contents " + std::to_string(pageObj + 1) + " 0 R >>\n");
        w.End();
        w.Begin();
        // The cm operator scales the image's unit square up to the whole page before Do paints
        // Im0.
        std::string content = "q " + wpt + " 0 0 " + hpt + " 0 0 cm /Im0 Do Q\n";
        w.Stream("", std::vector<uint8_t>(content.begin(), content.end()));
        w.End();
        w.Begin();
        std::string dict = "/Type /XObject /Subtype /Image /Width " + std::to_string(pw) + " /Height " +
                           std::to_string(ph) + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
        if (page.Empty()) {
            // An empty page is stored as a single white pixel, matching its 1 x 1 size.
            w.Stream(dict + " /Filter /FlateDecode", Deflate({255, 255, 255}));
        } else if (Encoding == peJPEG) {
            w.Stream(dict + " /Filter /DCTDecode", EncodeJPEG(page.Surface(), 90));
        } else {
            // Each 32-bit pixel is split low byte first into the R, G, B order that /DeviceRGB
            // expects, so the low byte is taken as red.
            std::vector<uint8_t> raw;
            raw.reserve(size_t(pw) * size_t(ph) * 3);
            for (int32_t y = 0; y < ph; ++y) {
                const uint32_t* row = page.ScanLine(y);
                for (int32_t x = 0; x < pw; ++x) {
                    raw.push_back(static_cast<uint8_t>(row[x]));
                    raw.push_back(static_cast<uint8_t>(row[x] >> 8));
                    raw.push_back(static_cast<uint8_t>(row[x] >> 16));
                }
            }
            w.Stream(dict + " /Filter /FlateDecode", Deflate(raw));
        }
        w.End();
    }
    const size_t xref = w.out.size();
    // Each entry, including the free entry of object 0, is exactly 20 bytes: 10 digits, a space, 5
    // digits, a space, the letter, a space and '\n'. startxref then points at this table's offset.
    w.Text("xref\n0 " + std::to_string(w.offsets.size()) + "\n0000000000 65535 f \n");
    for (size_t k = 1; k < w.offsets.size(); ++k) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", w.offsets[k]);
        w.Text(line);
    }
    // /Size counts object 0 as well, which is why it is offsets.size().
    w.Text("trailer\n<< /Size " + std::to_string(w.offsets.size()) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n");
    return std::move(w.out);
}

// ---------------------------------------------------------------------------
TPrinter::TPrinter() = default;
TPrinter::~TPrinter() = default;

TCanvas& TPrinter::Canvas() noexcept
{
    // The canvas is created on first use and reused by every later job.
    if (!canvas_) canvas_ = std::make_unique<TPrinterCanvas>(*this);
    return *canvas_;
}

int32_t TPrinter::PageWidth() const noexcept
{
    // Landscape swaps the paper's width and height.
    return PixelsOf(orientation_ == poPortrait ? paperW_ : paperH_, dpi_);
}

int32_t TPrinter::PageHeight() const noexcept
{
    return PixelsOf(orientation_ == poPortrait ? paperH_ : paperW_, dpi_);
}

void TPrinter::RequireIdle() const
{
    if (printing_) throw EPrinter("printing in progress");
}

void TPrinter::SetResolution(int32_t Dpi)
{
    RequireIdle();
    dpi_ = std::clamp(Dpi, 10, 1200);
}

void TPrinter::SetPaperSize(int32_t W, int32_t H)
{
    RequireIdle();
    paperW_ = std::clamp(W, 10, 50000);
    paperH_ = std::clamp(H, 10, 50000);
}

void TPrinter::SetOrientation(TPrinterOrientation o)
{
    RequireIdle();
    // Values beyond the two enumerators are ignored.
    if (o <= poLandscape) orientation_ = o;
}

void TPrinter::AddPage()
{
    auto page = std::make_unique<TBitmap>();
    // The page takes the current size settings. The canvas is retargeted at it, so drawing reaches
    // only the newest page while earlier pages stay in pages_.
    page->SetSize(PageWidth(), PageHeight());
    page->SetPixelFormat(pf24bit);
    pages_.push_back(std::move(page));
    Canvas().SetSurface(pages_.back()->Surface());
}

void TPrinter::BeginDoc()
{
    RequireIdle();
    // The previous job's pages are dropped here rather than in EndDoc, so they stay readable after
    // a job ends.
    pages_.clear();
    aborted_ = false;
    // Text is sized in points on the page: the font takes the page resolution
    // (keeping a size in points set before the job).
    Canvas().Font().SetPixelsPerInch(dpi_);
    AddPage();
    // printing_ is set only after AddPage, so a failure while creating the page leaves the printer
    // idle.
    printing_ = true;
}

void TPrinter::NewPage()
{
    if (!printing_) throw EPrinter("printing not in progress");
    AddPage();
}

void TPrinter::Abort()
{
    // Does nothing when idle. Clearing pages_ makes GetPage return nullptr for every index.
    if (!printing_) return;
    printing_ = false;
    aborted_ = true;
    pages_.clear();
    Canvas().SetSurface({});
}

void TPrinter::EndDoc()
{
    if (!printing_) throw EPrinter("printing not in progress");
    // The job is ended before any file is written, so a file error still leaves the printer idle,
    // with its pages kept.
    printing_ = false;
    Canvas().SetSurface({});
    if (outputFile_.empty()) return;
    const std::string& f = outputFile_;
    // The extension test ignores case while the stem keeps it: "Out.PNG" with two pages writes
    // "Out-1.png" and "Out-2.png".
    if (f.size() >= 4 && AsciiLowerCase(f.substr(f.size() - 4)) == ".png") {
        std::string stem = f.substr(0, f.size() - 4);
        for (size_t i = 0; i < pages_.size(); ++i)
            SavePNGFile(stem + "-" + std::to_string(i + 1) + ".png", pages_[i]->Surface());
        return;
    }
    std::vector<const TBitmap*> pages;
    for (const auto& p : pages_) pages.push_back(p.get());
    WriteFileBytes(f, BuildPdf(pages, dpi_, encoding_, title_));
}

void TPrinter::DrawDIB(int32_t X, int32_t Y, const TBitmap& Bitmap)
{
    TCanvas& c = Canvas();
    // The copy mode is forced to cmSrcCopy for the draw and restored on both the normal and the
    // exceptional path.
    TCopyMode saved = c.GetCopyMode();
    c.SetCopyMode(cmSrcCopy);
    try {
        c.Draw(X, Y, Bitmap);
    } catch (...) {
        c.SetCopyMode(saved);
        throw;
    }
    c.SetCopyMode(saved);
}

const TBitmap* TPrinter::GetPage(int32_t Index) const noexcept
{
    // Pages are counted from 1, so index 1 reads pages_[0].
    if (Index < 1 || Index > GetPageCount()) return nullptr;
    return pages_[static_cast<size_t>(Index - 1)].get();
}

TPrinter& Printer()
{
    // The printer is a function-local static, created on first call and shared by every caller.
    static TPrinter printer;
    return printer;
}

} // namespace vcl
