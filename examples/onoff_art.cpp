// Draws the picture sheets of the on/off button into a folder as 24-bit BMP
// files (the copies in widgetkit/resources were made with it):
//
//   onoff_art OUTPUT_DIR
//
// A sheet holds 2 x 2 glyphs: on and off (left, right) enabled (top row) and
// disabled (bottom row, a paler grey version of the top row). Pixels of the
// colour 0x00EBBEEB are background.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "vcl/Fonts.h"
#include "vcl/Graphics.h"

namespace {

using vcl::TCanvas;
using vcl::TColor;

// Marks background: Write fills each glyph with it first and copies it unchanged into the disabled
// row.
constexpr TColor kPink = 0x00EBBEEB;
constexpr TColor kGreen = 0x0000C000, kRed = 0x000000E0, kYellow = 0x0000E8FF, kBlue = 0x00C05020;

// Sets colour, width and a solid style together so no pen setting carries over from an earlier
// call. Width defaults to 1.
void Pen(TCanvas& c, TColor col, int w = 1)
{
    c.Pen().SetColor(col);
    c.Pen().SetWidth(w);
    c.Pen().SetStyle(vcl::psSolid);
}
// Sets the brush colour and makes the brush solid.
void Fill(TCanvas& c, TColor col)
{
    c.Brush().SetColor(col);
    c.Brush().SetStyle(vcl::bsSolid);
}
void Line(TCanvas& c, int x1, int y1, int x2, int y2)
{
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
}
// A sunken (or raised) 3-D rectangle outline on [l, r) x [t, b).
void Bevel(TCanvas& c, int l, int t, int r, int b, bool sunken)
{
    Pen(c, sunken ? vcl::clGray : vcl::clWhite);
    Line(c, l, b - 1, l, t);
    Line(c, l, t, r - 1, t);
    Pen(c, sunken ? vcl::clWhite : 0x404040);
    Line(c, r - 1, t, r - 1, b - 1);
    Line(c, r - 1, b - 1, l - 1, b - 1);
}
// Centres s on (cx, cy) by subtracting half its measured extent. The brush is cleared so the text
// has no background box, then set back to solid.
void Text(TCanvas& c, int cx, int cy, const std::string& s, int size, TColor col)
{
    c.Font().SetName("DejaVu Sans");
    c.Font().SetSize(size);
    c.Font().SetColor(col);
    c.Font().SetStyle({vcl::fsBold});
    c.Brush().SetStyle(vcl::bsClear);
    const vcl::TPoint e = c.TextExtent(s);
    c.TextOut(cx - e.X / 2, cy - e.Y / 2, s);
    c.Brush().SetStyle(vcl::bsSolid);
}
// A filled arrow in a w x h box pointing at angle deg (0 right, 90 up).
void Arrow(TCanvas& c, int cx, int cy, int len, double deg, TColor col)
{
    // sa is the negated sine because y grows downward. At 90 degrees, ca is 0 and sa is -1, so the
    // tip at along = h lands h pixels above the centre.
    const double a = deg * M_PI / 180, ca = std::cos(a), sa = -std::sin(a);
    auto pt = [&](double along, double across) {
        return vcl::TPoint{cx + int(std::lround(along * ca - across * sa)), cy + int(std::lround(along * sa + across * ca))};
    };
    const double h = len / 2.0;
    // Seven points make the head and the shaft. The tip is half the length ahead, the head's base
    // crosses the centre at 0.8 of the half-length each side, and the shaft is 0.3 wide each side,
    // running back half the length. For len 21, h is 10.5.
    std::vector<vcl::TPoint> p = {pt(h, 0),          pt(0, -h * 0.8),  pt(0, -h * 0.3), pt(-h, -h * 0.3),
                                  pt(-h, h * 0.3),   pt(0, h * 0.3),   pt(0, h * 0.8)};
    Pen(c, col);
    Fill(c, col);
    c.Polygon(p);
}
// Draws a disc inset by one pixel and two small eyes a third of the way in. The mouth is a
// parabola drawn pixel by pixel.
void Face(TCanvas& c, int s, TColor face, bool happy)
{
    Pen(c, 0x202020);
    Fill(c, face);
    c.Ellipse(1, 1, s - 1, s - 1);
    Fill(c, 0x202020);
    const int e = s / 3;
    c.Rectangle(e, e, e + 2, e + 3);
    c.Rectangle(s - e - 2, e, s - e, e + 3);
    Pen(c, 0x202020);
    // For s 18, mouthY is 11 when happy and 12 when not, and x runs 5 to 12. dy is round(((x - 9)
    // / 4.5)² × 1.8). A happy mouth uses y = 13 - dy, so its ends rise; a sad one uses y = 11 +
    // dy, so its ends drop.
    const int mouthY = happy ? s * 5 / 8 : s * 11 / 16;
    for (int x = s / 4 + 1; x < s - s / 4 - 1; ++x) {
        const double u = (x - s / 2.0) / (s / 4.0);
        const int dy = int(std::lround(u * u * s / 10.0));
        c.SetPixel(x, happy ? mouthY + 2 - dy : mouthY - 1 + dy, 0x202020);
    }
}
// Draws an outer frame, a sunken bevel, a field and a raised knob with three grip lines. When on,
// the knob sits at the top of a vertical slide and at the right of a horizontal one.
void Slide(TCanvas& c, int w, int h, bool on, bool vertical, bool coloured)
{
    Fill(c, 0x909090);
    Pen(c, 0x303030);
    c.Rectangle(0, 0, w, h);
    Bevel(c, 1, 1, w - 1, h - 1, true);
    // The field the knob uncovers, and the knob.
    const bool first = on; // the knob on the first half (top or left) when on
    vcl::TRect knob, field;
    if (vertical) {
        // For 18 x 30 when on, the knob is {2, 2, 16, 15} and the field is {2, 15, 16, 28}.
        knob = first ? vcl::TRect{2, 2, w - 2, h / 2} : vcl::TRect{2, h / 2, w - 2, h - 2};
        field = first ? vcl::TRect{2, h / 2, w - 2, h - 2} : vcl::TRect{2, 2, w - 2, h / 2};
    } else {
        knob = first ? vcl::TRect{w / 2, 2, w - 2, h - 2} : vcl::TRect{2, 2, w / 2, h - 2};
        field = first ? vcl::TRect{2, 2, w / 2, h - 2} : vcl::TRect{w / 2, 2, w - 2, h - 2};
    }
    // Coloured slides use green for on and red for off. Plain slides get a dark field labelled ON
    // or OFF.
    Fill(c, coloured ? (on ? kGreen : kRed) : 0x202020);
    c.FillRect(field);
    if (!coloured)
        Text(c, (field.Left + field.Right) / 2, (field.Top + field.Bottom) / 2, on ? "ON" : "OFF",
             vertical ? 5 : 5, vcl::clWhite);
    Fill(c, 0xD8D8D8);
    c.FillRect(knob);
    Bevel(c, knob.Left, knob.Top, knob.Right, knob.Bottom, false);
    Pen(c, 0x909090);
    for (int i = -1; i <= 1; ++i) {
        if (vertical) Line(c, knob.Left + 3, (knob.Top + knob.Bottom) / 2 + 2 * i, knob.Right - 3, (knob.Top + knob.Bottom) / 2 + 2 * i);
        else Line(c, (knob.Left + knob.Right) / 2 + 2 * i, knob.Top + 3, (knob.Left + knob.Right) / 2 + 2 * i, knob.Bottom - 3);
    }
}
// Draws a bordered disc with a white highlight a quarter of the way in, at least two pixels
// across.
void Led(TCanvas& c, int s, TColor col)
{
    Pen(c, 0x303030);
    Fill(c, col);
    c.Ellipse(0, 0, s, s);
    Pen(c, vcl::clWhite);
    Fill(c, vcl::clWhite);
    c.Ellipse(s / 4, s / 4, s / 4 + std::max(2, s / 5), s / 4 + std::max(2, s / 5));
}
// Draws a stick figure with a two-pixel pen downward from top. Walking spreads the arms and legs;
// standing keeps them straight. The pen width goes back to 1 at the end.
void Figure(TCanvas& c, int cx, int top, bool walking, TColor col)
{
    Pen(c, col, 2);
    Fill(c, col);
    c.Ellipse(cx - 2, top, cx + 3, top + 5);
    Line(c, cx, top + 6, cx, top + 14);
    if (walking) {
        Line(c, cx, top + 8, cx - 4, top + 12);
        Line(c, cx, top + 8, cx + 4, top + 11);
        Line(c, cx, top + 14, cx - 4, top + 21);
        Line(c, cx, top + 14, cx + 5, top + 21);
    } else {
        Line(c, cx - 3, top + 7, cx - 3, top + 14);
        Line(c, cx + 3, top + 7, cx + 3, top + 14);
        Line(c, cx - 1, top + 14, cx - 1, top + 21);
        Line(c, cx + 1, top + 14, cx + 1, top + 21);
    }
    Pen(c, col, 1);
}
// All parts sit at fixed heights for a 49-pixel-tall glyph, and only the centre cx follows w.
void Bulb(TCanvas& c, int w, bool lit)
{
    const int cx = w / 2;
    if (lit) {
        Pen(c, 0x00C0FF);
        // When lit, eight rays every 45 degrees run from radius 15 to 19 around (cx, 17).
        for (int k = 0; k < 8; ++k) {
            const double a = k * M_PI / 4;
            Line(c, cx + int(15 * std::cos(a)), 17 - int(15 * std::sin(a)), cx + int(19 * std::cos(a)),
                 17 - int(19 * std::sin(a)));
        }
    }
    Pen(c, 0x606060);
    Fill(c, lit ? kYellow : 0xF0F0F0);
    c.Ellipse(cx - 12, 5, cx + 13, 30);
    c.Rectangle(cx - 6, 26, cx + 7, 34);
    Fill(c, 0x909090);
    c.Rectangle(cx - 6, 34, cx + 7, 44);
    Pen(c, 0x505050);
    for (int y = 36; y < 44; y += 3) Line(c, cx - 6, y, cx + 7, y);
    Fill(c, 0x404040);
    c.Rectangle(cx - 3, 44, cx + 4, 47);
    Pen(c, lit ? 0x0080C0 : 0x808080);
    Line(c, cx - 3, 26, cx - 3, 18);
    Line(c, cx - 3, 18, cx + 3, 18);
    Line(c, cx + 3, 18, cx + 3, 27);
}
// Draws a box with a small light and an arrow pointing at it from the open side. With fromLeft,
// the box is on the right and the arrow points right at 0 degrees.
void Drive(TCanvas& c, int w, int h, bool on, bool fromLeft)
{
    const int bw = 16;
    const int bx = fromLeft ? w - bw - 1 : 1;
    Pen(c, 0x303030);
    Fill(c, 0xB0B0B0);
    c.Rectangle(bx, 1, bx + bw, h - 1);
    Fill(c, on ? kGreen : 0x404040);
    c.Rectangle(bx + 3, h - 5, bx + 6, h - 3);
    // The arrow: near the box when on, further away when off.
    const int gap = on ? 2 : 14;
    const int tip = fromLeft ? bx - gap : bx + bw + gap;
    const int len = 16;
    Arrow(c, fromLeft ? tip - len / 2 : tip + len / 2, h / 2, len, fromLeft ? 0 : 180, kBlue);
}
void Placeholder(TCanvas& c, int s, int n, bool on)
{
    Pen(c, 0x404040);
    Fill(c, on ? 0x00A0A000 : 0xE0E0E0);
    c.Rectangle(1, 1, s - 1, s - 1);
    Text(c, s / 2, s / 2, "U" + std::to_string(n), 6, on ? vcl::clWhite : 0x404040);
}

// One sheet holds its file name without extension, the size of one glyph, and a drawer that is
// called with on for the left column and off for the right.
struct Sheet {
    const char* Name;
    int W, H; // glyph size
    std::function<void(TCanvas&, bool on)> Draw;
};

// Each glyph is drawn on its own bitmap over the background colour, then copied into the top row.
// A grey version of it goes into the bottom row pixel by pixel.
void Write(const Sheet& s, const std::filesystem::path& dir)
{
    vcl::TBitmap sheet(2 * s.W, 2 * s.H);
    for (int col = 0; col < 2; ++col) {
        vcl::TBitmap g(s.W, s.H);
        TCanvas& c = g.Canvas();
        Fill(c, kPink);
        c.FillRect({0, 0, s.W, s.H});
        s.Draw(c, col == 0);
        sheet.Canvas().Draw(col * s.W, 0, g);
        // The disabled glyph: a pale grey of the same picture.
        for (int y = 0; y < s.H; ++y)
            for (int x = 0; x < s.W; ++x) {
                TColor p = g.Canvas().GetPixel(x, y);
                if (p != kPink) {
                    // Luminance uses weights of 30, 59 and 11 percent on the low (red), middle and
                    // high bytes. It is then mapped into 96 to 224. For pure red, lum is 76 and v
                    // is 96 + 38 = 134.
                    const int lum = int((p & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + ((p >> 16) & 0xFF) * 11) / 100;
                    const int v = 96 + lum * 128 / 255;
                    p = TColor(v | v << 8 | v << 16);
                }
                sheet.Canvas().SetPixel(col * s.W + x, s.H + y, p);
            }
    }
    // The sheet is saved with a 24-bit pixel format.
    sheet.SetPixelFormat(vcl::pf24bit);
    sheet.SaveToFile((dir / (std::string(s.Name) + ".bmp")).string());
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the output folder, is required. Otherwise the program prints a usage
    // line and exits with code 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: onoff_art OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // Also creates missing parent folders, and does nothing if dir already exists.
    std::filesystem::create_directories(dir);
    std::vector<Sheet> sheets = {
        {"checkbox", 16, 16,
         [](TCanvas& c, bool on) {
             Fill(c, vcl::clWhite);
             c.FillRect({1, 1, 15, 15});
             Bevel(c, 0, 0, 16, 16, true);
             Pen(c, 0x404040);
             Line(c, 1, 14, 1, 1);
             Line(c, 1, 1, 14, 1);
             if (on) {
                 Pen(c, vcl::clBlack);
                 // Three strokes, each one pixel lower than the last, make a thick check: down
                 // from (4, 7) to (6, 9), then up to (12, 3).
                 for (int d = 0; d < 3; ++d) {
                     Line(c, 4, 7 + d, 6, 9 + d);
                     Line(c, 6, 9 + d, 12, 3 + d);
                 }
             }
         }},
        {"radiobut", 14, 14,
         [](TCanvas& c, bool on) {
             Pen(c, vcl::clGray);
             Fill(c, vcl::clWhite);
             c.Ellipse(0, 0, 14, 14);
             if (on) {
                 Pen(c, vcl::clBlack);
                 Fill(c, vcl::clBlack);
                 c.Ellipse(4, 4, 10, 10);
             }
         }},
        {"slidetopbot", 18, 30, [](TCanvas& c, bool on) { Slide(c, 18, 30, on, true, false); }},
        {"slidelftrgt", 30, 18, [](TCanvas& c, bool on) { Slide(c, 30, 18, on, false, false); }},
        {"colslidetb", 18, 30, [](TCanvas& c, bool on) { Slide(c, 18, 30, on, true, true); }},
        {"colslidelr", 30, 18, [](TCanvas& c, bool on) { Slide(c, 30, 18, on, false, true); }},
        {"ledredgreen", 14, 14, [](TCanvas& c, bool on) { Led(c, 14, on ? kGreen : kRed); }},
        {"arrowtr", 25, 25,
         [](TCanvas& c, bool on) {
             Pen(c, 0x803000);
             Fill(c, kBlue);
             c.Ellipse(0, 0, 25, 25);
             // On points the white arrow up at 90 degrees; off points it right at 0.
             Arrow(c, 12, 12, 15, on ? 90 : 0, vcl::clWhite);
         }},
        {"arrowud", 25, 25, [](TCanvas& c, bool on) { Arrow(c, 12, 12, 21, on ? 90 : 270, kBlue); }},
        {"arrowlr", 25, 25, [](TCanvas& c, bool on) { Arrow(c, 12, 12, 21, on ? 180 : 0, kBlue); }},
        {"trafficlgt", 31, 31,
         [](TCanvas& c, bool on) {
             Pen(c, 0x404040);
             Fill(c, vcl::clBlack);
             c.Rectangle(1, 1, 30, 30);
             // When on, the figure walks and is green; when off, it stands and is red.
             Figure(c, 15, 4, on, on ? kGreen : kRed);
         }},
        {"beveledled", 17, 17,
         [](TCanvas& c, bool on) {
             Fill(c, on ? kGreen : kRed);
             c.FillRect({0, 0, 17, 17});
             Bevel(c, 0, 0, 17, 17, false);
             Bevel(c, 1, 1, 16, 16, false);
             Bevel(c, 4, 4, 13, 13, true);
         }},
        {"smileys", 18, 18, [](TCanvas& c, bool on) { Face(c, 18, kYellow, on); }},
        {"smileyrg", 18, 18, [](TCanvas& c, bool on) { Face(c, 18, on ? kGreen : kRed, on); }},
        {"bulb", 39, 49, [](TCanvas& c, bool on) { Bulb(c, 39, on); }},
        {"butlamp", 49, 24,
         [](TCanvas& c, bool on) {
             Fill(c, vcl::clSilver);
             c.FillRect({0, 0, 49, 24});
             Bevel(c, 0, 0, 49, 24, false);
             Bevel(c, 1, 1, 48, 23, false);
             Pen(c, 0x404040);
             Fill(c, on ? kYellow : 0x909090);
             c.Ellipse(18, 5, 32, 19);
             if (on) {
                 Pen(c, vcl::clWhite);
                 Fill(c, vcl::clWhite);
                 c.Ellipse(21, 8, 24, 11);
             }
         }},
        {"hdleft", 48, 16, [](TCanvas& c, bool on) { Drive(c, 48, 16, on, true); }},
        {"hdright", 48, 16, [](TCanvas& c, bool on) { Drive(c, 48, 16, on, false); }},
    };
    // Five numbered placeholder sheets are appended with no name yet.
    for (int n = 1; n <= 5; ++n)
        sheets.push_back({nullptr, 24, 24, [n](TCanvas& c, bool on) { Placeholder(c, 24, n, on); }});
    // Name must point to text that outlives the sheets, which the static strings guarantee. The
    // placeholders are the last five sheets, so size() - 5 + n - 1 names them user1 to user5 in
    // order.
    static std::string userNames[5];
    for (int n = 1; n <= 5; ++n) {
        userNames[n - 1] = "user" + std::to_string(n);
        sheets[sheets.size() - 5 + size_t(n - 1)].Name = userNames[n - 1].c_str();
    }
    for (const Sheet& s : sheets) Write(s, dir);
    // The count is 18 drawn sheets plus the 5 user sheets, 23 in all.
    std::printf("wrote %zu sheets into %s\n", sheets.size(), dir.c_str());
    return 0;
}
