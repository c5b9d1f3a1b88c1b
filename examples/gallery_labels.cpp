// Gallery page of the raster label and the thumbnails: dot-matrix texts in
// several looks with the whole built-in glyph table, and the thumbnails of a
// folder of JPEG and PNG pictures. The pictures are made at run time into a
// temporary folder and read back as an application would: JPEG files decoded
// at a reduced scale straight from the compressed data, PNG files decoded
// and reduced; the control then paints from that cache of small pictures.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gallery.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/ImageFiles.h"
#include "vcl/StdCtrls.h"
#include "widgetkit/PYX_RasterLab.h"
#include "widgetkit/PYX_Thumbnails.h"

using PYX_RasterLab::TRasterLab;
using PYX_Thumbnails::TThumbnails;

namespace fs = std::filesystem;

namespace {

// The longer side, in pixels, of each cached thumbnail; the JPEG reduction below is chosen against
// it as well.
constexpr int kSlide = 120;

// A small picture: a sky-to-ground gradient, a sun and a few hills, in the
// colours of its number.
vcl::TBitmap Scene(int k, int w, int h)
{
    vcl::TBitmap b(w, h);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = b.ScanLine(y);
        // t runs from 0 at the top row to at most 254 at the bottom, because y never reaches h.
        const uint32_t t = uint32_t(y) * 255 / uint32_t(h);
        for (int x = 0; x < w; ++x)
            row[x] = ((60 + t / 2 + uint32_t(k) * 11) & 0xFF) | (((120 + t / 3) & 0xFF) << 8) |
                     (((255 - t / 2 + uint32_t(x) * 40 / uint32_t(w)) & 0xFF) << 16);
    }
    vcl::TCanvas& c = b.Canvas();
    c.Pen().SetColor(vcl::clYellow);
    // The sun's fill cycles with k % 3 through yellow, 0x30A0FF and white.
    c.Brush().SetColor(k % 3 == 0 ? vcl::clYellow : k % 3 == 1 ? vcl::TColor(0x30A0FF) : vcl::clWhite);
    // For h = 1200 and k = 1 the radius is 150 + 30 = 180, and the sun's centre lies at 3/8 of the
    // width and h / 5.
    const int r = h / 8 + (k % 4) * h / 40;
    c.Ellipse(w * (2 + k % 5) / 8 - r, h / 5 - r, w * (2 + k % 5) / 8 + r, h / 5 + r);
    for (int i = 0; i < 3; ++i) {
        const vcl::TColor green = vcl::TColor(0x208020 + 0x001800 * ((k + i) % 4));
        c.Pen().SetColor(green);
        c.Brush().SetColor(green);
        const int cx = w * (1 + 3 * i + k % 3) / 9;
        // Each hill's ellipse reaches below the picture (to 2h/3 + h), so only its upper arc
        // shows; the middle hill (i = 1) rises h / 6 higher.
        c.Ellipse(cx - w / 3, h * 2 / 3 - h / 6 * (i % 2), cx + w / 3, h * 2 / 3 + h);
    }
    c.Font().SetSize(std::max(8, h / 10));
    c.Font().SetColor(vcl::clBlack);
    // A clear brush draws the number without a filled box behind it.
    c.Brush().SetStyle(vcl::bsClear);
    c.TextOut(w / 20, h - h / 6, "#" + std::to_string(k + 1));
    return b;
}

// Width and Height hold the file's full size as probed; Thumb holds the reduced picture the
// control paints.
struct Slide {
    std::string Name;
    int Width = 0, Height = 0;
    vcl::TBitmap Thumb;
};

// Writes a folder of pictures, reads their thumbnails and removes it again.
std::vector<Slide> MakeSlides()
{
    std::string t = (fs::temp_directory_path() / "pyx-gallery-thumbs-XXXXXX").string();
    std::vector<Slide> slides;
    // mkdtemp replaces the trailing six X characters inside t's own buffer, so t then names the
    // new folder; on failure the result is empty.
    if (!::mkdtemp(t.data())) return slides;
    const fs::path dir = t;
    for (int k = 0; k < 18; ++k) {
        const bool png = k % 3 == 2;
        // Every third picture (k % 3 == 2) is a PNG of 640 x 480..720; the rest are JPEGs 1600 or
        // 2000 wide and 1200 down to 600 high.
        const int w = png ? 640 : 1600 + (k % 2) * 400, h = png ? 480 + (k % 4) * 80 : 1200 - (k % 5) * 150;
        // k % 7 == 3 swaps the sides for a portrait picture: k = 3 gives 750 x 2000 and k = 10
        // gives 1200 x 1600.
        const vcl::TBitmap pic = Scene(k, k % 7 == 3 ? h : w, k % 7 == 3 ? w : h);
        const fs::path file = dir / ("picture" + std::to_string(k + 1) + (png ? ".png" : ".jpg"));
        if (png) vcl::SavePNGFile(file.string(), pic.Surface());
        else vcl::WriteFileBytes(file.string(), vcl::EncodeJPEG(pic.Surface(), 88));
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    // Directory order is unspecified, and plain name order would put picture10 before picture2, so
    // files sort by the number after the 7-letter "picture".
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const auto num = [](const fs::path& p) { return std::stoi(p.stem().string().substr(7)); };
        return num(a) < num(b);
    });
    for (const fs::path& f : files) {
        Slide s;
        s.Name = f.filename().string();
        const std::vector<uint8_t> bytes = vcl::ReadFileBytes(f.string());
        const vcl::TImageInfo info = vcl::ProbeImage(bytes.data(), bytes.size());
        s.Width = info.Width;
        s.Height = info.Height;
        vcl::TBitmap decoded;
        if (info.Format == vcl::ifJPEG) {
            // The largest reduction that still leaves the slide's size.
            int denom = 8;
            while (denom > 1 && std::max(info.Width, info.Height) / denom < kSlide) denom /= 2;
            // For a 2000-pixel side, 2000 / 8 = 250 is not below 120, so the decoder reduces by 8;
            // a 600-pixel side would stop at 4 (150 pixels).
            vcl::LoadJPEG(bytes.data(), bytes.size(), decoded, denom);
        } else {
            vcl::LoadImage(bytes.data(), bytes.size(), decoded);
        }
        const int w = decoded.GetWidth(), h = decoded.GetHeight();
        // The longer side is fitted to kSlide and the other kept in proportion: a 200 x 150 decode
        // gives a 120 x 90 thumbnail.
        const int tw = w >= h ? kSlide : kSlide * w / h, th = w >= h ? kSlide * h / w : kSlide;
        s.Thumb.SetSize(tw, th);
        s.Thumb.Canvas().SetStretchMode(vcl::smHalftone);
        s.Thumb.Canvas().StretchDraw({0, 0, tw, th}, decoded);
        slides.push_back(std::move(s));
    }
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing.
    fs::remove_all(dir, ec);
    return slides;
}

struct Page {
    TRasterLab* banner = nullptr;
    TRasterLab* status = nullptr;
    TThumbnails* thumbs = nullptr;
    vcl::TScrollBar* bar = nullptr;
    // Shared so that the event handlers still hold the slides after the Page value returned by
    // Place is gone.
    std::shared_ptr<std::vector<Slide>> slides;
};

Page Place(vcl::TWinControl& host)
{
    Page p;
    p.banner = new TRasterLab(&host);
    p.banner->SetBounds(10, 10, 640, 58);
    p.banner->SetText("PYX dot-matrix display \x96 7 x 12 dots, \xE4\xF6\xFC \xC9\xE8 \x80 \xA9");
    p.banner->SetParent(&host);

    // The glyph table, 32 codes to a line.
    for (int line = 0; line < 7; ++line) {
        auto* g = new TRasterLab(&host);
        // Seven lines of 32 codes cover codes 32..255, at y 78..274; fixed-width glyphs keep the
        // columns aligned.
        g->SetBounds(10, 78 + line * 28, 640, 28);
        g->SetDotSize(2);
        g->SetDotSpacing(0);
        g->SetFrameStyle(PYX_pyxbase::fsNone);
        g->SetCharBlockMode(PYX_RasterLab::rdbmOff);
        g->SetColorDotOn(vcl::TColor(0x40E0FF));
        g->SetPosX(4);
        g->SetPosY(2);
        g->SetProportional(false);
        std::string text;
        for (int c = 32 + line * 32; c < 64 + line * 32; ++c) text += static_cast<char>(c);
        g->SetText(text);
        g->SetParent(&host);
    }

    struct Look {
        const char* Text;
        PYX_RasterLab::TRDBlockMode Mode;
        vcl::TColor On, Off, Back;
        int Dot, Spacing;
        PYX_pyxbase::TFrameStyle Frame;
    } looks[] = {
        {"12:45:07", PYX_RasterLab::rdbmRaster, 0x0000FF, 0x202040, 0x000000, 4, 1, PYX_pyxbase::fsEngraved},
        {"Gate B12", PYX_RasterLab::rdbmOn, 0x00C0FF, 0x203040, 0x000000, 3, 1, PYX_pyxbase::fsRaised},
        {"\xABNext stop\xBB", PYX_RasterLab::rdbmOff, 0xFFFFFF, 0, 0x802000, 2, 1, PYX_pyxbase::fsSimple},
    };
    // 284 starts just below the glyph table; with auto height each look sets its own height, and y
    // moves on by that height plus 8.
    int y = 284;
    for (const Look& l : looks) {
        auto* r = new TRasterLab(&host);
        r->SetBounds(10, y, 640, 60);
        r->SetText(l.Text);
        r->SetCharBlockMode(l.Mode);
        r->SetColorDotOn(l.On);
        r->SetColorDotOff(l.Off);
        r->SetColorLabBakG(l.Back);
        r->SetDotSize(l.Dot);
        r->SetDotSpacing(l.Spacing);
        r->SetFrameStyle(l.Frame);
        r->SetAutoHeight(true);
        r->SetAutoCenter(true);
        r->SetParent(&host);
        y += r->GetHeight() + 8;
    }
    p.status = new TRasterLab(&host);
    p.status->SetBounds(10, 552, 640, 40);
    p.status->SetDotSize(2);
    p.status->SetDotSpacing(1);
    p.status->SetAutoHeight(true);
    p.status->SetColorDotOn(vcl::TColor(0x80FF80));
    p.status->SetPosX(6);
    p.status->SetParent(&host);

    // The thumbnails of the picture folder.
    p.slides = std::make_shared<std::vector<Slide>>(MakeSlides());
    p.thumbs = new TThumbnails(&host);
    // Three columns of 100-pixel slides.
    p.thumbs->SetBounds(668, 10, 3 * 116 + 22, 600);
    p.thumbs->SetSlideSize(100);
    // SetMax is kept at 1 or more, even when no slides were made.
    p.thumbs->SetMax(static_cast<int32_t>(std::max<size_t>(1, p.slides->size())));
    p.thumbs->SetColorBackGnd(vcl::TColor(0x505050));
    p.thumbs->SetAntiAlias(true);
    auto slides = p.slides;
    p.thumbs->OnImageRequest = [slides](vcl::TObject*, int32_t id, PYX_Thumbnails::TImageRequestProcessing& how,
                                        int32_t& mark, std::unique_ptr<vcl::TBitmap>& buf) {
        // Ids are 1-based; for an id outside the slides the request is left unchanged.
        if (id < 1 || id > static_cast<int32_t>(slides->size())) return;
        const Slide& s = (*slides)[static_cast<size_t>(id - 1)];
        how = PYX_Thumbnails::irpShowSlide;
        *buf = s.Thumb;
        // PNG files carry a mark.
        if (s.Name.ends_with(".png")) mark = 3;
    };
    p.thumbs->SetColorMark(vcl::clWhite);
    p.thumbs->SetParent(&host);
    p.bar = new vcl::TScrollBar(&host);
    p.bar->SetKind(vcl::sbVertical);
    // The bar sits 2 pixels right of the thumbnails (668 + 370 + 2 = 1040) and, 18 wide, ends
    // within the 1060-pixel form.
    p.bar->SetBounds(p.thumbs->GetLeft() + p.thumbs->GetWidth() + 2, 10, 18, 600);
    p.bar->SetParent(&host);
    return p;
}

std::string Describe(const Slide& s)
{
    return s.Name + "  " + std::to_string(s.Width) + " x " + std::to_string(s.Height);
}

void RenderLabels(const fs::path& dir)
{
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 1060, 620);
    Page p = Place(form);
    // Slide 2 is selected; as ids are 1-based, the status line describes index 1 of the slides.
    p.thumbs->SetSelectedSlide(2, true);
    if (!p.slides->empty()) p.status->SetText("clicked: " + Describe((*p.slides)[1]));
    p.banner->SetPosX(-40); // as the scrolling text is a moment later
    form.PaintPending();
    gallery::Wrote(form.BackBuffer(), dir, "labels.png",
                   "raster labels (the glyph table of codes 32..255, block modes, frames) and the\n"
                   "    thumbnails of a folder of JPEG and PNG pictures decoded at reduced scale");
}

// The live page: the banner scrolls, the bar scrolls the thumbnails, a click
// shows the picture's file in the status line, the mouse wheel scrolls too.
void BuildLabels(vcl::TWinControl& host)
{
    Page p = Place(host);
    // The banner moves 2 pixels to the left each time its interval of 30 passes.
    p.banner->SetScrollIncrement(2);
    p.banner->SetScrollInterval(30);
    p.banner->SetScrollMode(PYX_RasterLab::rdsmLeft);
    p.status->SetText("click a picture");
    TThumbnails* th = p.thumbs;
    TRasterLab* status = p.status;
    vcl::TScrollBar* bar = p.bar;
    auto slides = p.slides;
    // Values are scaled by 100, so the bar works in hundredths of a thumbnail index.
    bar->SetParams(th->GetMin() * 100, th->GetMin() * 100, th->GetMax() * 100);
    // A bar position of 250 shows thumbnail index 2.5 as the first one, a scroll by part of a
    // slide.
    bar->OnChange = [th, bar](vcl::TObject*) { th->SetFirstThumbIx(bar->GetPosition() / 100.0); };
    th->OnImageClick = [slides, status](vcl::TObject*, int32_t, int32_t, int32_t id) {
        // A click away from any picture, or on an id outside the slides, shows "no picture here"
        // instead.
        if (id < 1 || id > static_cast<int32_t>(slides->size())) status->SetText("no picture here");
        else status->SetText("clicked: " + Describe((*slides)[static_cast<size_t>(id - 1)]));
    };
    th->OnImageDblClick = [slides, status](vcl::TObject*, int32_t, int32_t, int32_t id) {
        if (id >= 1 && id <= static_cast<int32_t>(slides->size()))
            status->SetText("opened: " + Describe((*slides)[static_cast<size_t>(id - 1)]));
    };
    th->OnMouseWheel = [th, bar](vcl::TObject*, vcl::TShiftState, int delta, vcl::TPoint, bool& handled) {
        const int cols = std::max(1, th->GetColumns());
        // One wheel notch moves cols * 50 hundredths: with 3 columns, 150, or half a row; turning
        // the wheel up (positive delta) moves toward the start.
        bar->SetPosition(bar->GetPosition() - (delta > 0 ? 1 : -1) * cols * 50);
        (void)th;
        handled = true;
    };
}

// Key 47 sets this page's place among the tabs.
const gallery::Registrar labelsPage({"47 Dot labels and thumbnails", RenderLabels, BuildLabels});

} // namespace
