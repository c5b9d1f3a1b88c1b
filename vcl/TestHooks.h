// Headless test hooks: input simulation through the same path as real input,
// the virtual clock, and rendering a control to a bitmap.
#pragma once

#include "vcl/Controls.h"

#include <string>
#include <vector>

namespace vcl::test {

// Mouse input at a point in the control's client coordinates. The input
// enters through the control's form, so capture, hit testing and the
// enabled checks apply: a control lying above the point gets it instead.
// Controls not on a form get nothing.
void MouseDown(TControl& C, int X, int Y, TMouseButton Button = mbLeft, TShiftState Shift = {});
void MouseUp(TControl& C, int X, int Y, TMouseButton Button = mbLeft, TShiftState Shift = {});
void MouseMove(TControl& C, int X, int Y, TShiftState Shift = {});
// Press and release. Two clicks at the same clock time on the same spot make
// a double click, as with a real mouse: advance the clock past the
// double-click time to keep them apart.
void Click(TControl& C, int X, int Y, TMouseButton Button = mbLeft, TShiftState Shift = {});
// Press, release, press, release.
void DblClick(TControl& C, int X, int Y, TShiftState Shift = {});
bool Wheel(TControl& C, int WheelDelta, int X = 0, int Y = 0, TShiftState Shift = {});

// Keyboard input to the focused control of the control's form.
void KeyDown(TControl& C, uint16_t Key, TShiftState Shift = {});
void KeyUp(TControl& C, uint16_t Key, TShiftState Shift = {});
void KeyPress(TControl& C, char Ch);
// A key down, its character and the key up, for every character (letters
// and digits carry their key codes, other characters the code 0 and reach
// KeyPress only).
void TypeText(TControl& C, const std::string& Text);
// Focuses the control (raises EInvalidOperation when it cannot take it).
void SetFocus(TWinControl& C);

// Switches to the virtual clock (if not yet) and advances it, delivering
// every due timer tick in time order; then paints pending areas.
void Advance(int64_t Ms);
// Makes SetTimer fail.
void SetTimerRefusal(bool Refuse);

// Paints the control and returns its pixels. A control without a form is
// placed for the time on a host form whose background is a checkerboard of
// two colours (kCheckerA/kCheckerB in 8-pixel squares), so that transparent
// parts show.
constexpr TColor kCheckerA = 0x00FF00FF, kCheckerB = 0x0000FF00;
TBitmap RenderToBitmap(TControl& C);

// The frame the window backend last presented for the form: the pixels it
// copied to the form's window, as the back buffer holds them (0x00BBGGRR,
// the window's size), so that window tests check positions and colours
// whatever the depth of the display. False, with Frame left alone, while
// the form has no window (headless, or not shown).
bool PresentedFrame(const TForm& Form, TBitmap& Frame);
// The colour of one presented pixel, clNone outside the frame or without a
// window.
TColor PresentedPixel(const TForm& Form, int X, int Y);

// The draw recorder: while one exists, every canvas operation of every
// canvas is logged with the canvas state it draws with, so that tests check
// what a control draws (texts, positions, colours, escapement) without
// depending on glyph shapes. Recorders nest; the innermost one logs.
enum TDrawOp : uint8_t {
    doTextOut, doTextRect, doFillRect, doFrameRect, doInvertRect, doRectangle, doLineTo, doPolyline, doPolygon,
    doEllipse, doArc, doPie, doChord, doSetPixel, doFloodFill, doDraw, doStretchDraw, doCopyRect
};
struct TDrawRecord {
    TDrawOp Op;
    const TCanvas* Canvas = nullptr;
    // Texts: the text and its position (the top-left of the text cell).
    std::string Text;
    TPoint Pos{};
    // The rectangle or box (TextRect: its clip rectangle; Draw, StretchDraw
    // and CopyRect: the destination).
    TRect Rect{};
    // Line ends (LineTo: from, to), polygon and polyline points, the two
    // radial points of arcs, pies and chords; the point of SetPixel and
    // FloodFill.
    std::vector<TPoint> Points;
    // The colour given to SetPixel or FloodFill.
    TColor Color = clNone;
    // The canvas state.
    TColor FontColor = clNone, PenColor = clNone, BrushColor = clNone;
    TBrushStyle BrushStyle = bsSolid;
    TPenStyle PenStyle = psSolid;
    int PenWidth = 1;
    std::string FontName;
    int FontSize = 0;
    TFontStyles FontStyle;
    int Escapement = 0; // tenths of a degree
    TCopyMode CopyMode = cmSrcCopy;
};
class TDrawRecorder {
public:
    TDrawRecorder();
    ~TDrawRecorder();
    TDrawRecorder(const TDrawRecorder&) = delete;
    TDrawRecorder& operator=(const TDrawRecorder&) = delete;
    const std::vector<TDrawRecord>& Records() const noexcept { return records_; }
    // The text operations only.
    std::vector<TDrawRecord> Texts() const;
    void Clear() { records_.clear(); }

private:
    friend struct RecorderAccess;
    std::vector<TDrawRecord> records_;
};
// Paints the control as RenderToBitmap does and returns what was drawn: by
// the control, and under it by its parents or the host form (the record's
// Canvas tells them apart: the control's own is &C.Canvas()). Positions are
// in the coordinates of the canvas drawn on.
std::vector<TDrawRecord> RecordPaint(TControl& C);

} // namespace vcl::test
