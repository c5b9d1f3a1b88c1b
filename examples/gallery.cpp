// The gallery: shows what every package offers so far. It prints to the
// terminal and writes pictures into an output folder (default out/gallery),
// listing every file it writes and what the file shows. With --window it then
// opens a window with a tab per page (--page=NAME picks the first shown) and
// runs until the window is closed. Each package adds its pages in a file of
// its own (gallery_<name>.cpp, see gallery.h).
//
//   gallery [--window [--page=NAME]] [OUTPUT_DIR]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "corekit/PYX_pyxbase.h"
#include "corekit/PYX_stringl.h"
#include "corekit/PYX_univconst.h"
#include "molkit/PYX_cform.h"
#include "numkit/numkit.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/Cp1252.h"
#include "vcl/DateTime.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/Timers.h"
#include "vcl/WindowBackend.h"

#include "gallery.h"

using namespace PYX_pyxbase;
using namespace vcl::literals;

namespace gallery {

namespace {
// A function-local static is created on its first call. Any Register call made while another
// file's globals are being initialised therefore finds the vector ready, whatever order the files
// are initialised in.
std::vector<Page>& Registry()
{
    static std::vector<Page> pages;
    return pages;
}
} // namespace

// Keeps the registry sorted by Key. upper_bound puts a new page after any page with an equal key,
// so duplicate keys are all kept, in the order they registered. "00 Text and numbers" therefore
// comes before "10 Platform".
void Register(Page P)
{
    auto& pages = Registry();
    auto at = std::upper_bound(pages.begin(), pages.end(), P.Key,
                               [](const std::string& k, const Page& q) { return k < q.Key; });
    pages.insert(at, std::move(P));
}

// The pages in key order. main renders them in this order, and ShowWindow lays out its tabs in
// this order.
const std::vector<Page>& Pages() { return Registry(); }

// Converts the text to UTF-8 before writing it to standard output. The library's strings are
// cp1252, so accented letters and the euro sign would otherwise reach the terminal as single raw
// bytes.
void Print(const std::string& cp1252) { std::fputs(vcl::Cp1252ToUtf8(cp1252).c_str(), stdout); }

// The underline has as many dashes as the title has bytes. MultiChar caps this at 255 dashes and
// gives a single dash for an empty title.
void Heading(const std::string& title)
{
    Print("\n" + title + "\n" + PYX_stringl::MultiChar('-', static_cast<int32_t>(title.size())) + "\n");
}

// Saves the picture as a PNG named FileName inside Dir. It then prints the full path followed by
// the description What.
void Wrote(const vcl::TBitmap& Picture, const std::filesystem::path& Dir, const std::string& FileName,
           const std::string& What)
{
    const std::filesystem::path file = Dir / FileName;
    Picture.SavePNG(file.string());
    Print("  wrote " + file.string() + ": " + What + "\n");
}

} // namespace gallery

using namespace gallery;

namespace {

// Each row prints the call's text next to its result. Per the header's rules, strff(-3.5, -8, 2)
// gives "-0003.50", and 1e150 needs a three-digit exponent, so it gives ten asterisks.
// FormatData(0.05, 8, 1) falls back to strff(0.05, 14, -2) because 0.05 is below 10^-1.
// TimeString(3723.456, 0) is 1 h 2 min 3.456 s, shown as 01:02:03.45.
void ShowNumbers()
{
    using namespace PYX_stringl;
    Heading("Number formatting");
    struct Row { const char* call; std::string text; } rows[] = {
        {"strff(1.5, 10, -2)", strff(1.5L, 10, -2)},
        {"strff(-3.5, -8, 2)", strff(-3.5L, -8, 2)},
        {"strff(1e150, 10, -2)", strff(1e150L, 10, -2)},
        {"strffForcePlus(3.5, 6, 2)", strffForcePlus(3.5L, 6, 2)},
        {"FormatData(0.05, 8, 1)", FormatData(0.05, 8, 1)},
        {"FormatData(1234.5678, 10, 2)", FormatData(1234.5678, 10, 2)},
        {"SigDigStr(3.14159265, 10, 4)", SigDigStr(3.14159265, 10, 4)},
        {"TimeString(3723.456, 0)", TimeString(3723.456, 0)},
        {"TimeString(3723.456, 3)", TimeString(3723.456, 3)},
        {"TimeString(3723.456, 5)", TimeString(3723.456, 5)},
        {"BoolToStr(true, 2)", BoolToStr(true, 2)},
    };
    // The result goes in quotes so that its padding blanks stay visible. LeftString pads each call
    // text to a 32-column field.
    for (const auto& r : rows) Print("  " + LeftString(r.call, 32) + "'" + r.text + "'\n");
    // A field width of 0 gives the bare fixed-point text with 11 decimals.
    Print("  uc_LnFactorial[1000] = " + strff(PYX_univconst::uc_LnFactorial[1000], 0, 11) + "\n");
}

void ShowLanguageTables()
{
    Heading("Language tables");
    // Walks every language from lgEnglish to lgSpanish. This needs those enumerators to be
    // consecutive. The row label is LanguageID[lg][lg], the table's diagonal entry.
    for (int lg = lgEnglish; lg <= lgSpanish; ++lg) {
        std::string line = "  " + PYX_stringl::LeftString(LanguageID[lg][lg], 10);
        // The month and weekday tables are read from index 1: months 1 to 12, weekdays 1 to 7.
        for (int m = 1; m <= 12; ++m) line += " " + std::string(MonthShort[lg][m]);
        line += " |";
        for (int d = 1; d <= 7; ++d) line += " " + std::string(WeekDayShort[lg][d]);
        Print(line + "\n");
    }
}

void ShowFormulas()
{
    Heading("Molecular formulas");
    // Element symbols are separated by a count, a blank, a comma or a period.
    const char* formulas[] = {"H2O", "C6H12O6", "C8H10N4O2", "Na Cl", "C D3 O D", "13C6 H6"};
    for (const char* f : formulas) {
        PYX_cform::TMolFormModel m;
        m.SetMolFormula(f);
        // A formula that fails to parse gets a "not understood" line, and no weights are asked
        // for.
        if (!m.GetLastParseOK()) {
            Print("  " + PYX_stringl::LeftString(f, 12) + "not understood\n");
            continue;
        }
        // Average and exact weights go by element; the nominal weight counts
        // the mass numbers of labelled atoms.
        Print("  " + PYX_stringl::LeftString(f, 12) + PYX_stringl::LeftString(m.GetMolFormula(), 20) +
              " average " + PYX_stringl::strff(m.ChemMolWgt(), 9, 4) + "   exact " +
              PYX_stringl::strff(m.ExactMolWgt(), 10, 5) + "   nominal " +
              std::to_string(m.NominalMolWgt()) + "\n");
    }
}

void ShowNumerics()
{
    Heading("Numerics");
    numkit::TCurveFit fit;
    // Ten points on y = 2.5 x + 1, shifted by -0.1, 0 and +0.1 in turn. i = 0, 1, 2 give 0.9, 3.5
    // and 6.1.
    for (int i = 0; i < 10; ++i) fit.EnterStatValue(i, 2.5 * i + 1 + ((i % 3) - 1) * 0.1);
    double k = 0, d = 0, q = 0;
    // The line is printed only when CalcLinFit reports success.
    if (fit.CalcLinFit(k, d, q))
        Print("  least-squares line through 10 points: y = " + PYX_stringl::strff(k, 0, 4) + " x + " +
              PYX_stringl::strff(d, 0, 4) + " (RMS residual " + PYX_stringl::strff(q, 0, 4) + ")\n");
    // The radius is given in metres, so dividing the result by 1000 gives the kilometres printed
    // below.
    double km = numkit::SphereGreatCircleDist(6378000, 48.2082, 16.3738, 40.7128, -74.0060) / 1000;
    Print("  great-circle distance Vienna - New York: " + PYX_stringl::strff(km, 0, 1) + " km\n");
}

vcl::TBitmap CanvasSheet()
{
    vcl::TBitmap bmp(480, 300);
    vcl::TCanvas& c = bmp.Canvas();
    c.Brush().SetColor(vcl::clWhite);
    // The whole 480 x 300 sheet is filled white before anything is drawn.
    c.FillRect(vcl::Rect(0, 0, 480, 300));

    c.Pen().SetColor(vcl::clNavy);
    c.Brush().SetColor(0xE0F0FF);
    c.Rectangle(10, 10, 110, 80);
    c.Brush().SetColor(0xA0E0A0);
    c.Ellipse(130, 10, 230, 80);
    c.Brush().SetColor(0x80C0FF);
    c.Pie(250, 10, 330, 90, 330, 50, 290, 10);
    c.Brush().SetColor(0xFFC0C0);
    // Five points whose edges cross each other, so the picture shows how the overlapping part of
    // the polygon is filled.
    c.Polygon(std::vector<vcl::TPoint>{{360, 80}, {400, 10}, {440, 80}, {380, 40}, {420, 40}});

    const vcl::TPenStyle styles[] = {vcl::psSolid, vcl::psDash, vcl::psDot, vcl::psDashDot, vcl::psDashDotDot};
    for (int i = 0; i < 5; ++i) {
        c.Pen().SetStyle(styles[i]);
        c.MoveTo(10, 110 + 10 * i);
        c.LineTo(230, 110 + 10 * i);
    }
    // Back to a solid pen so that the fan below is not dashed.
    c.Pen().SetStyle(vcl::psSolid);
    for (int a = 0; a < 16; ++a) { // a fan of lines in every octant
        // The sixteen end points lie on the border of an 80-pixel square around (330, 145), spaced
        // 20 pixels apart. The axes and both diagonals are included.
        static const int dx[] = {40, 40, 40, 20, 0, -20, -40, -40, -40, -40, -40, -20, 0, 20, 40, 40};
        static const int dy[] = {0, 20, 40, 40, 40, 40, 40, 20, 0, -20, -40, -40, -40, -40, -40, -20};
        c.MoveTo(330, 145);
        c.LineTo(330 + dx[a], 145 + dy[a]);
    }

    // A clear brush draws the text without a filled box behind it.
    c.Brush().SetStyle(vcl::bsClear);
    const char* fonts[] = {"Liberation Sans", "Liberation Serif", "Liberation Mono"};
    for (int i = 0; i < 3; ++i) {
        c.Font().SetName(fonts[i]);
        c.Font().SetSize(11);
        c.Font().SetColor(vcl::clBlack);
        // The sample text holds accented letters, a dash and the euro sign, so each font also
        // shows glyphs beyond ASCII.
        c.TextOut(10, 200 + 22 * i, std::string(fonts[i]) + ": " + std::string("Grüße, März, déjà vu – 1/2 € "_cp));
    }
    c.Font().SetName("Liberation Sans");
    c.Font().SetSize(10);
    c.Font().SetColor(vcl::clMaroon);
    // Escapement counts tenths of a degree, so 900 turns the text by 90 degrees.
    c.Font().SetEscapement(900);
    // The text starts near the bottom right corner so that the rotated line stays inside the
    // 300-pixel height.
    c.TextOut(450, 290, "rotated by 90 degrees");
    return bmp;
}

// Out of line: g++ 12 misjudges the object size of a fresh control once this
// is inlined into a long function.
[[gnu::noinline]] void Place(vcl::TControl& c, vcl::TWinControl& parent, int x, int y, int w, int h)
{
    c.SetBounds(x, y, w, h);
    c.SetParent(&parent);
}

// A form with the standard controls, painted headless by the paint cycle:
// labels, edit fields (one with a password character), a memo, combo boxes,
// a scroll bar, a group of speed buttons, a panel and date/time pickers.
vcl::TBitmap ControlsSheet()
{
    // Every control below is created with the form as its owner, which ties its lifetime to this
    // local form.
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 480, 250);
    // Places a control on the form and returns the same typed pointer, so that a setter can be
    // chained onto it.
    auto at = [&form](auto* c, int x, int y, int w, int h) {
        Place(*c, form, x, y, w, h);
        return c;
    };
    at(new vcl::TLabel(&form), 10, 12, 90, 16)->SetCaption("Name:");
    at(new vcl::TEdit(&form), 100, 8, 160, 24)->SetText("Ethanol");
    at(new vcl::TLabel(&form), 10, 42, 90, 16)->SetCaption("Password:");
    auto* pw = at(new vcl::TEdit(&form), 100, 38, 160, 24);
    pw->SetPasswordChar('*');
    pw->SetText("secret");
    auto* memo = at(new vcl::TMemo(&form), 10, 72, 250, 64);
    memo->Lines().Add("C2 H6 O, 46.07 g/mol");
    memo->Lines().Add(std::string("boils at 78.4 °C"_cp));
    auto* combo = at(new vcl::TComboBox(&form), 280, 8, 190, 24);
    for (const char* s : {"Helium", "Neon", "Argon"}) combo->Items().Add(s);
    // Item indexes count from 0, so index 2 selects "Argon".
    combo->SetItemIndex(2);
    auto* list = at(new vcl::TComboBox(&form), 280, 38, 190, 24);
    list->SetStyle(vcl::csDropDownList);
    for (const char* s : {"Degrees", "Radians"}) list->Items().Add(s);
    list->SetItemIndex(0);
    auto* bar = at(new vcl::TScrollBar(&form), 280, 72, 190, 17);
    bar->SetMax(100);
    bar->SetPosition(35);
    const char* captions[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        auto* b = at(new vcl::TSpeedButton(&form), 280 + i * 30, 100, 28, 26);
        b->SetCaption(captions[i]);
        // The three buttons share group 1, and the middle one, "B", is shown pressed.
        b->SetGroupIndex(1);
        if (i == 1) b->SetDown(true);
    }
    auto* panel = at(new vcl::TPanel(&form), 10, 146, 250, 40);
    panel->SetBevelInner(vcl::bvLowered);
    panel->SetCaption("A panel with two bevels");
    auto* date = at(new vcl::TDateTimePicker(&form), 280, 146, 190, 24);
    date->SetDateTime(vcl::EncodeDate(2026, 12, 11));
    auto* time = at(new vcl::TDateTimePicker(&form), 280, 176, 190, 24);
    time->SetKind(vcl::dtkTime);
    // A date-time value counts days, so adding 0.5625 day (13.5 hours) shows 13:30.
    time->SetDateTime(vcl::EncodeDate(2026, 12, 11) + 0.5625);
    form.Repaint();
    // The returned bitmap is built from the back buffer before the local form and its controls are
    // destroyed.
    return form.BackBuffer();
}

// Frames of every style, the drawn data marks with their numbers and a text
// label, as the drawing routines of the foundation library paint them.
vcl::TBitmap MarksSheet()
{
    const int W = 560, H = 370;
    vcl::TBitmap bmp(W, H);
    vcl::TCanvas& c = bmp.Canvas();
    c.Brush().SetColor(0xE8E8E8);
    c.FillRect(vcl::Rect(0, 0, W, H));
    c.Font().SetName("Liberation Sans");
    c.Font().SetSize(8);
    c.Font().SetColor(vcl::clBlack);
    c.Brush().SetStyle(vcl::bsClear);

    // One frame per style, 90 pixels apart, each with its style's name above it.
    for (int s = fsNone; s <= fsEngraved; ++s) {
        const int x = 12 + 90 * s;
        c.TextOut(x, 8, std::string(xmlFrameStyle[static_cast<size_t>(s)]));
        DrawFrame(c, static_cast<TFrameStyle>(s), x, 26, x + 70, 76, vcl::clWhite, vcl::clSilver, vcl::clGray,
                  vcl::clBlack, vcl::clNavy);
    }

    c.Pen().SetColor(vcl::clBlack);
    c.TextOut(12, 92, "Marks 0 to " + std::to_string(NumDrawnMarks - 1) + " (52 to 255 are characters: 65 is \"A\")");
    // Each mark as drawn (left) and as a bitmap enlarged three times (right).
    for (int m = 0; m < NumDrawnMarks; ++m) {
        // Thirteen marks per row, in 41-pixel columns and 48-pixel rows. Mark 14, for example,
        // goes at x = 53, y = 160.
        const int x = 12 + (m % 13) * 41, y = 112 + (m / 13) * 48;
        c.Font().SetColor(vcl::clGray);
        c.TextOut(x, y, std::to_string(m));
        c.Pen().SetColor(vcl::clNavy);
        c.Brush().SetStyle(vcl::bsSolid);
        DrawMarkOnCanvas(c, static_cast<uint8_t>(m), x + 4, y + 30);
        c.Brush().SetStyle(vcl::bsClear);
        const auto big = CreateMarkAsBitmap(static_cast<uint8_t>(m), vcl::clNavy, vcl::clWhite, 2);
        c.StretchDraw(vcl::Rect(x + 11, y + 12, x + 11 + 27, y + 12 + 27), *big);
    }
    c.Pen().SetColor(vcl::clMaroon);
    // Mark 65 is drawn next to the heading as the example of a character mark.
    DrawMarkOnCanvas(c, 65, 540, 92 + 7);

    TCustomTextLabel label;
    label.SetCaption("Peak at 45123.7");
    label.SetShadowDx(3);
    label.SetShadowDy(3);
    vcl::TFont f;
    f.SetSize(11);
    f.SetStyle({vcl::fsBold});
    label.SetFont(f);
    // The label's font is copied to the canvas so that TextExtent measures the caption in the font
    // it will be drawn in.
    c.Font().Assign(&label.GetFont());
    c.Font().SetColor(vcl::clBlack);
    const vcl::TPoint ext = c.TextExtent(label.GetCaption());
    // The box is the text extent plus 12 by 8 pixels. With the text at offset (6, 4), this centres
    // the caption in the box.
    const vcl::TRect box = vcl::Rect(200, 318, 200 + ext.X + 12, 318 + ext.Y + 8);
    c.Brush().SetStyle(vcl::bsSolid);
    c.Pen().SetColor(label.GetColorShadow());
    c.Brush().SetColor(label.GetColorShadow());
    // The shadow rectangle is drawn first, offset by ShadowDx and ShadowDy. The framed box then
    // covers it, so the shadow shows only to the right and below.
    c.Rectangle(box.Left + label.GetShadowDx(), box.Top + label.GetShadowDy(), box.Right + label.GetShadowDx(),
                box.Bottom + label.GetShadowDy());
    c.Pen().SetColor(label.GetColorBrd());
    c.Brush().SetColor(label.GetColorBkg());
    c.Rectangle(box);
    c.Brush().SetStyle(vcl::bsClear);
    c.TextOut(box.Left + 6, box.Top + 4, label.GetCaption());
    return bmp;
}

// A control that shows a picture.
class TPicture : public vcl::TGraphicControl {
public:
    TPicture(vcl::TComponent* owner, vcl::TBitmap picture) : vcl::TGraphicControl(owner), picture_(std::move(picture))
    {
        SetOpaque(true);
    }

protected:
    // Draws the picture unscaled at the top left corner. BuildPlatform gives each TPicture bounds
    // equal to its picture's size.
    void Paint() override { Canvas().Draw(0, 0, picture_); }

private:
    vcl::TBitmap picture_;
};

void RenderPlatform(const std::filesystem::path& dir)
{
    Heading("Pictures");
    // Each sheet is drawn fresh and saved as a PNG in the output folder.
    Wrote(CanvasSheet(), dir, "canvas.png", "shapes, pen styles, lines in every octant, text in three fonts, rotated text");
    Wrote(MarksSheet(), dir, "marks.png", "frames of every style, the 52 drawn data marks with their numbers, a text label");
    Wrote(ControlsSheet(), dir, "controls.png",
          "the standard controls on a form: labels, edit fields, a memo, combo boxes,\n"
          "    a scroll bar, speed buttons, a panel, date and time pickers");
}

// The platform page's edit field while its page lives (the window test reads
// what it held at the end).
vcl::TEdit* platformEdit = nullptr;

// Both pictures, an edit field whose text a label repeats, and a popup menu.
void BuildPlatform(vcl::TWinControl& host)
{
    auto* canvas = new TPicture(&host, CanvasSheet());
    canvas->SetBounds(10, 10, 480, 300);
    canvas->SetParent(&host);
    auto* marks = new TPicture(&host, MarksSheet());
    marks->SetBounds(500, 10, 560, 370);
    marks->SetParent(&host);
    auto* prompt = new vcl::TLabel(&host);
    prompt->SetBounds(10, 322, 300, 16);
    prompt->SetCaption("Click into the field and type:");
    prompt->SetParent(&host);
    auto* edit = new vcl::TEdit(&host);
    edit->SetBounds(10, 342, 300, 24);
    edit->SetParent(&host);
    auto* echo = new vcl::TLabel(&host);
    echo->SetBounds(10, 376, 480, 16);
    echo->SetCaption("The field is empty.");
    echo->SetParent(&host);
    // The handler holds raw pointers to the field and the label. Both have the host as their
    // owner, so the handler uses them only while the page exists.
    edit->OnChange = [edit, echo](vcl::TObject*) {
        echo->SetCaption(edit->GetText().empty() ? std::string("The field is empty.")
                                                 : "The field holds: " + edit->GetText());
    };
    // A right click on the page opens a menu that works on the field.
    auto* menu = new vcl::TPopupMenu(&host);
    auto* hello = new vcl::TMenuItem(menu);
    hello->SetCaption("Say hello");
    hello->OnClick = [edit](vcl::TObject*) { edit->SetText("Hello"); };
    menu->Items().Add(hello);
    auto* clear = new vcl::TMenuItem(menu);
    clear->SetCaption("Clear the field");
    clear->OnClick = [edit](vcl::TObject*) { edit->Clear(); };
    menu->Items().Add(clear);
    host.SetPopupMenu(menu);
    // Kept so that ShowWindow can report the field's text after the event loop ends.
    platformEdit = edit;
    // When the host sits on a form, the field's position is printed relative to the form's top
    // left corner.
    if (vcl::TForm* form = host.GetParentForm()) {
        const vcl::TPoint e = edit->ClientToScreen({0, 0});
        Print("  window: edit field at " + std::to_string(e.X - form->GetLeft()) + " " +
              std::to_string(e.Y - form->GetTop()) + " " + std::to_string(edit->GetWidth()) + " " +
              std::to_string(edit->GetHeight()) + "\n");
    }
}

// The text page only prints; its build function is empty, so it gets no tab in the window.
const Registrar textPage({"00 Text and numbers",
                          [](const std::filesystem::path&) {
                              ShowNumbers();
                              ShowLanguageTables();
                              ShowFormulas();
                              ShowNumerics();
                          },
                          {}});
const Registrar platformPage({"10 Platform", RenderPlatform, BuildPlatform});

// The caption of a page's tab: its key without the ordering number.
std::string TabCaption(const std::string& key)
{
    // "10 Platform" gives "Platform". A key without a blank is returned whole.
    const auto space = key.find(' ');
    return space == std::string::npos ? key : key.substr(space + 1);
}

// One window with a tab button per live page; a page is built when its tab is
// first pressed. Runs until the window is closed.
int ShowWindow(const std::string& first)
{
    // Pages drawn headless may have moved the timers to the virtual clock
    // (test::Advance); the window's timers (caret, hints) run in real time.
    vcl::detail::SetVirtualClock(false);
    if (!vcl::StartWindowBackend()) {
        std::fprintf(stderr, "gallery: %s\n", vcl::WindowBackendError().c_str());
        return 1;
    }
    {
        // The form lives in its own block so that it, and every page built on it, is destroyed
        // before StopWindowBackend runs.
        vcl::TForm form(nullptr);
        form.SetCaption("PYX gallery");
        form.SetBounds(40, 40, 1080, 668);
        form.Show();
        std::vector<const Page*> live;
        // Only pages that have a build function get a tab.
        for (const Page& p : Pages())
            if (p.Build) live.push_back(&p);
        std::vector<vcl::TPanel*> hosts(live.size(), nullptr);
        std::vector<vcl::TSpeedButton*> tabs;
        // Hides every other built page, and builds page i on its own panel the first time it is
        // shown. The panel sits below the tab row: 36 + 632 = 668, the form's height.
        auto show = [&form, &live, &hosts](size_t i) {
            for (size_t j = 0; j < hosts.size(); ++j)
                if (hosts[j] && j != i) hosts[j]->SetVisible(false);
            if (!hosts[i]) {
                auto* host = new vcl::TPanel(&form);
                host->SetBevelOuter(vcl::bvNone);
                host->SetBounds(0, 36, 1080, 632);
                host->SetParent(&form);
                live[i]->Build(*host);
                hosts[i] = host;
            }
            hosts[i]->SetVisible(true);
        };
        // The tabs share one row: their padding shrinks when all of them
        // would not fit the window's width otherwise.
        int textWidth = 0;
        // Estimates 7 pixels per caption character plus a 4-pixel gap per tab.
        for (const Page* p : live) textWidth += 7 * static_cast<int>(TabCaption(p->Key).size()) + 4;
        const int count = std::max<int>(1, static_cast<int>(live.size()));
        // Shares the width left over among the tabs, clamped to 8 to 24 pixels each. For a single
        // tab "Platform": textWidth = 60, (1064 - 60) / 1 = 1004, clamped to 24, so the tab is 80
        // pixels wide.
        const int pad = std::clamp((1080 - 16 - textWidth) / count, 8, 24);
        int x = 8;
        size_t start = 0;
        for (size_t i = 0; i < live.size(); ++i) {
            auto* tab = new vcl::TSpeedButton(&form);
            const std::string caption = TabCaption(live[i]->Key);
            tab->SetCaption(caption);
            const int w = pad + 7 * static_cast<int>(caption.size());
            tab->SetBounds(x, 6, w, 24);
            tab->SetGroupIndex(1);
            tab->SetParent(&form);
            // show is captured by value, but it refers to form, live and hosts, which last until
            // the end of the block.
            tab->OnClick = [show, i](vcl::TObject*) { show(i); };
            tabs.push_back(tab);
            x += w + 4;
            // The --page name is matched ignoring case. Without a match, the first tab is shown.
            if (vcl::AnsiUpperCase(caption) == vcl::AnsiUpperCase(first)) start = i;
        }
        // With no live page there is no tab to press. This check comes before tabs[start] is used.
        if (live.empty()) return 0;
        tabs[start]->SetDown(true);
        show(start);
        // Flushes what was printed so far before the event loop takes over.
        std::fflush(stdout);
        vcl::Application->Run();
        // The field is destroyed together with the form, so the pointer is cleared after its text
        // is printed.
        if (platformEdit) Print("  the field held: '" + platformEdit->GetText() + "'\n");
        platformEdit = nullptr;
    }
    vcl::StopWindowBackend();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path outDir = "out/gallery";
    bool window = false;
    std::string firstPage;
    // Options can come in any order. The last argument that does not start with "-" becomes the
    // output folder.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--window") window = true;
        else if (a.rfind("--page=", 0) == 0) firstPage = a.substr(7);
        else if (a.rfind("-", 0) == 0) {
            std::fprintf(a == "--help" || a == "-h" ? stdout : stderr,
                         "usage: gallery [--window [--page=NAME]] [OUTPUT_DIR]\n");
            // --help and -h print the usage to stdout and exit with 0. Any other unknown option
            // prints it to stderr and exits with 2.
            return a == "--help" || a == "-h" ? 0 : 2;
        } else outDir = a;
    }

    Print("PYX gallery\n");
    std::error_code ec;
    // The error_code form reports failure through ec instead of throwing. A folder that already
    // exists is not an error.
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "gallery: cannot create %s: %s\n", outDir.c_str(), ec.message().c_str());
        return 1;
    }
    try {
        // Every page that has a render function writes its output in key order, before any window
        // opens.
        for (const Page& p : Pages())
            if (p.Render) p.Render(outDir);
        if (window) {
            Heading("Window");
            return ShowWindow(firstPage);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gallery: %s\n", e.what());
        return 1;
    }
    return 0;
}
