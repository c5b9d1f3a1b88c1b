// The printer: pages as bitmaps at a set resolution, misuse raising EPrinter,
// and the PDF and PNG output at EndDoc.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "vcl/Fonts.h"
#include "vcl/ImageFiles.h"
#include "vcl/Printer.h"

using namespace vcl;

namespace {

// Fixture that gives each test a fresh TPrinter set to 150 dpi before any job starts, because
// SetResolution raises once BeginDoc has run. It also makes a scratch directory named after the
// process id, so that test processes running at the same time keep their files apart. TearDown
// deletes the directory and everything written into it.
class PrinterTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("pyx_printer_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        p.SetResolution(150);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    TPrinter p;
};

// Turns file bytes into a string so that PDF keywords can be searched with find and compare.
std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST_F(PrinterTest, CanvasOutsideAJobRaises)
{
    EXPECT_TRUE(p.Canvas().IsPrinter());
    EXPECT_FALSE(p.Printing());
    try {
        p.Canvas().Rectangle(0, 0, 10, 10);
        FAIL();
    } catch (const EPrinter& e) {
        EXPECT_STREQ(e.what(), "printing not in progress");
    }
    EXPECT_THROW(p.Canvas().TextOut(0, 0, "x"), EPrinter);
    EXPECT_THROW(p.NewPage(), EPrinter);
    EXPECT_THROW(p.EndDoc(), EPrinter);
    // Outside a job PageNumber is 0; BeginDoc makes it 1, as the next test shows.
    EXPECT_EQ(p.PageNumber(), 0);
    // Inside a job, a second BeginDoc and a change of resolution both raise. Abort then ends the
    // job with Aborted set and no pages kept.
    p.BeginDoc();
    EXPECT_THROW(p.BeginDoc(), EPrinter);
    EXPECT_THROW(p.SetResolution(300), EPrinter);
    p.Abort();
    EXPECT_TRUE(p.Aborted());
    EXPECT_EQ(p.GetPageCount(), 0);
}

TEST_F(PrinterTest, PagesAreWhiteBitmapsAtTheResolution)
{
    // At 150 dpi the default portrait page is 1240 by 1754 pixels. Landscape swaps the two, and 72
    // dpi gives 595 by 842.
    EXPECT_EQ(p.PageWidth(), 1240);
    EXPECT_EQ(p.PageHeight(), 1754);
    p.SetOrientation(poLandscape);
    EXPECT_EQ(p.PageWidth(), 1754);
    p.SetOrientation(poPortrait);
    p.SetResolution(72);
    EXPECT_EQ(p.PageWidth(), 595);
    EXPECT_EQ(p.PageHeight(), 842);
    p.BeginDoc();
    EXPECT_EQ(p.PageNumber(), 1);
    // Page 1 gets a square filled from 10 to 20 on both axes. Pixel (15,15) therefore holds the
    // brush colour, while (0,0) keeps the white background.
    p.Canvas().Brush().SetColor(0x00FF0000);
    p.Canvas().FillRect(Rect(10, 10, 20, 20));
    p.NewPage();
    // The 3 by 2 bitmap drawn at (5,6) covers columns 5 to 7 and rows 6 and 7 of page 2. So (7,7)
    // takes its colour, and (7,8), just below it, is still white.
    TBitmap dib(3, 2);
    dib.Canvas().Brush().SetColor(0x000000FF);
    dib.Canvas().FillRect(Rect(0, 0, 3, 2));
    p.Canvas().SetCopyMode(cmSrcAnd);
    p.DrawDIB(5, 6, dib); // 1:1, a plain copy whatever the copy mode
    // Drawing the bitmap leaves the canvas copy mode as it was set.
    EXPECT_EQ(p.Canvas().GetCopyMode(), cmSrcAnd);
    p.EndDoc();
    ASSERT_EQ(p.GetPageCount(), 2);
    const TBitmap* first = p.GetPage(1);
    EXPECT_EQ(first->GetWidth(), 595);
    EXPECT_EQ(first->ScanLine(15)[15], 0x00FF0000u);
    EXPECT_EQ(first->ScanLine(0)[0], 0x00FFFFFFu);
    EXPECT_EQ(p.GetPage(2)->ScanLine(7)[7], 0x000000FFu);
    EXPECT_EQ(p.GetPage(2)->ScanLine(8)[7], 0x00FFFFFFu);
    // GetPage counts from 1, so index 0 and one past the last page both give nullptr.
    EXPECT_EQ(p.GetPage(0), nullptr);
    EXPECT_EQ(p.GetPage(3), nullptr);
    // After EndDoc the canvas raises again, as it does outside any job.
    EXPECT_THROW(p.Canvas().FillRect(Rect(0, 0, 1, 1)), EPrinter);
}

TEST_F(PrinterTest, EndDocWritesAPdfWithOneImagePerPage)
{
    p.SetResolution(50);
    p.SetTitle("Map of M\xE4rz");
    p.SetOutputFile((dir / "out.pdf").string());
    p.BeginDoc();
    p.Canvas().Pen().SetColor(clBlack);
    p.Canvas().MoveTo(0, 0);
    p.Canvas().LineTo(100, 100);
    p.NewPage();
    p.EndDoc();
    std::string pdf = Text(ReadFileBytes((dir / "out.pdf").string()));
    EXPECT_EQ(pdf.substr(0, 8), "%PDF-1.4");
    EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
    EXPECT_NE(pdf.find("/FlateDecode"), std::string::npos);
    // A4 at 50 dpi is 413 x 585 pixels, 594.72 x 842.4 points.
    EXPECT_NE(pdf.find("/Width 413 /Height 585"), std::string::npos);
    // Points are pixels times 72 over the resolution: 413 * 72 / 50 = 594.72 and 585 * 72 / 50 =
    // 842.4.
    EXPECT_NE(pdf.find("/MediaBox [0 0 594.72 842.4]"), std::string::npos);
    // The title must appear in the file as exactly this hex string.
    EXPECT_NE(pdf.find("<FEFF004D006100700020006F00660020004D00E40072007A>"), std::string::npos);
    // Every cross-reference entry points at its object.
    size_t xref = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
    // The number after startxref is the byte offset of the cross-reference table, and the table
    // must begin there.
    ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
    // pos moves to the line after the subsection header. The object count is read seven bytes in,
    // after "xref\n0 ", so the subsection is taken to start at object 0.
    size_t pos = pdf.find('\n', xref + 5) + 1;
    int objects = std::stoi(pdf.substr(xref + 7));
    // The expected count is one, plus three, plus three for each of the two pages.
    EXPECT_EQ(objects, 1 + 3 + 2 * 3);
    pos += 20; // the free entry
    for (int k = 1; k < objects; ++k, pos += 20) {
        // Each entry is 20 bytes and begins with a ten-digit offset. The object at that offset
        // must start with "k 0 obj", which is six bytes longer than the digits of k.
        size_t off = std::stoul(pdf.substr(pos, 10));
        EXPECT_EQ(pdf.compare(off, std::to_string(k).size() + 6, std::to_string(k) + " 0 obj"), 0) << k;
    }
}

TEST_F(PrinterTest, JpegPagesAndPngOutput)
{
    p.SetResolution(30);
    // With JPEG encoding set, the page images must use the DCTDecode filter.
    p.SetPdfImageEncoding(peJPEG);
    p.SetOutputFile((dir / "j.pdf").string());
    p.BeginDoc();
    p.EndDoc();
    EXPECT_NE(Text(ReadFileBytes((dir / "j.pdf").string())).find("/DCTDecode"), std::string::npos);
    // An output name ending in .png gives one file per page, numbered from 1 after a dash. Each
    // file is as wide as the page.
    p.SetOutputFile((dir / "pages.png").string());
    p.BeginDoc();
    p.NewPage();
    p.EndDoc();
    TImageInfo info = ProbeImageFile((dir / "pages-2.png").string());
    EXPECT_EQ(info.Width, p.PageWidth());
    EXPECT_TRUE(std::filesystem::exists(dir / "pages-1.png"));
    // A file that cannot be written raises, and the job is over anyway.
    p.SetOutputFile((dir / "missing" / "x.pdf").string());
    // The directory does not exist, so EndDoc raises EInOutError, yet the job still ends.
    p.BeginDoc();
    EXPECT_THROW(p.EndDoc(), EInOutError);
    EXPECT_FALSE(p.Printing());
}

// The rows of the first and last pixel darker than mid-grey, as a height.
int InkHeight(const TBitmap& b)
{
    // Only the low byte of each pixel is compared. The column loop breaks at the first dark pixel,
    // since one is enough to mark the row. If ink covers rows 20 to 69 the result is 50; a blank
    // bitmap gives 0.
    int first = -1, last = -1;
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            if ((b.ScanLine(y)[x] & 0xFF) < 128) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

TEST_F(PrinterTest, TextPrintsAtItsSizeInPoints)
{
    // The cap height of the font as a fraction of its size, from a large
    // rendering; a 10-point "H" on the page must then be that fraction of
    // 10/72 inch high, at whatever resolution the page has.
    TBitmap big(600, 900);
    // A negative height gives the em size in pixels: here a 720-pixel em, just as 12 points at 96
    // ppi gives -16 in a later test. Dividing the ink height by 720 gives the cap height per em.
    big.Canvas().Font().SetHeight(-720);
    big.Canvas().Font().SetColor(clBlack);
    big.Canvas().TextOut(20, 20, "H");
    const double capPerEm = InkHeight(big) / 720.0;
    // The bounds only check that a plausible glyph was found.
    ASSERT_GT(capPerEm, 0.5);
    ASSERT_LT(capPerEm, 0.9);

    // screenFont holds its size in points. Assigning it to the printer font must give the same 10
    // points, not a height taken at 96 pixels per inch.
    TFont screenFont; // at 96 pixels per inch
    screenFont.SetSize(10);
    // Each resolution is tried twice, once with the size set directly and once by assigning the
    // screen font. Each try runs its own job, so page 1 is always the new job's page.
    for (int dpi : {72, 150, 300})
        for (bool assigned : {false, true}) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, " << (assigned ? "assigned" : "size set"));
            p.SetResolution(dpi);
            p.BeginDoc();
            TFont& f = p.Canvas().Font();
            if (assigned)
                f.Assign(&screenFont);
            else
                f.SetSize(10);
            EXPECT_EQ(f.GetSize(), 10);
            f.SetColor(clBlack);
            p.Canvas().TextOut(50, 50, "H");
            p.EndDoc();
            // The expected ink height is cap per em times the em in device pixels, 10 * dpi / 72.
            // At 300 dpi the em is about 41.7 pixels, so a cap of 0.7 em would give about 29 rows,
            // with one row allowed either way.
            EXPECT_NEAR(InkHeight(*p.GetPage(1)), capPerEm * 10 * dpi / 72, 1.0);
        }
}

TEST_F(PrinterTest, ASizeSetBeforeTheJobIsKeptInPoints)
{
    // Before the job the canvas works at 96 pixels per inch, so 12 points is 12 * 96 / 72 = 16
    // pixels.
    p.Canvas().Font().SetSize(12);
    EXPECT_EQ(p.Canvas().Font().GetHeight(), -16); // 96 pixels per inch before the job
    p.SetResolution(300);
    p.BeginDoc();
    // BeginDoc keeps the 12 points and recomputes the height for the page: 12 * 300 / 72 = 50.
    EXPECT_EQ(p.Canvas().Font().GetSize(), 12);
    EXPECT_EQ(p.Canvas().Font().GetHeight(), -50);
    // A height in pixels stays device pixels.
    p.Canvas().Font().SetHeight(-30);
    EXPECT_EQ(p.Canvas().Font().GetHeight(), -30);
    p.EndDoc();
}

TEST(PrinterSingleton, IsOneObject)
{
    // Printer() must return the same printer, with the same canvas, on each call.
    EXPECT_EQ(&Printer(), &Printer());
    EXPECT_EQ(&Printer().Canvas(), &Printer().Canvas());
}

} // namespace
