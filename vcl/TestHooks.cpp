// Headless test hooks.
#include "vcl/TestHooks.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "vcl/Forms.h"
#include "vcl/Timers.h"
#include "vcl/internal/DrawLog.h"
#include "vcl/internal/EventHost.h"

namespace vcl::test {

namespace {

// Form coordinates of a point in the control's client area.
bool ToForm(TControl& C, int X, int Y, TForm*& form, int& fx, int& fy)
{
    // A control with no parent form yields false, and the input wrappers below then drop the
    // event.
    form = C.GetParentForm();
    if (!form) return false;
    // 64-bit sums, saturated: points near the limits of int must not wrap.
    int64_t dx = 0, dy = 0;
    // This sums the Left/Top of C and of each ancestor, stopping at the first control that has no
    // parent, whose own offset is left out. For example, X=10 on a control at Left 5 inside a
    // panel at Left 20 gives fx=35.
    for (TControl* p = &C; p->GetParent(); p = p->GetParent()) {
        dx += p->GetLeft();
        dy += p->GetTop();
    }
    // X + dx is computed in 64 bits before clamping, so X = INT_MAX with dx = 10 yields INT_MAX
    // instead of a wrapped negative value.
    auto sat = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    fx = sat(X + dx);
    fy = sat(Y + dy);
    return true;
}

// A form that paints a checkerboard as its background.
class THostForm : public TForm {
public:
    THostForm() : TForm(nullptr) {}

protected:
    void PaintSelf() override
    {
        TCanvas& c = Canvas();
        const int w = GetClientWidth(), h = GetClientHeight();
        // The squares are 8 pixels, so when the width or height is not a multiple of 8 the last
        // row or column of squares runs past the client edge.
        for (int y = 0; y < h; y += 8)
            for (int x = 0; x < w; x += 8) {
                // Square parity picks the colour: (0,0) gets kCheckerA, (8,0) and (0,8) get
                // kCheckerB, and (8,8) gets kCheckerA again.
                c.Brush().SetColor(((x / 8 + y / 8) % 2) ? kCheckerB : kCheckerA);
                c.FillRect({x, y, x + 8, y + 8});
            }
    }
};

} // namespace

void MouseDown(TControl& C, int X, int Y, TMouseButton Button, TShiftState Shift)
{
    TForm* f;
    int fx, fy;
    if (ToForm(C, X, Y, f, fx, fy)) HostMouseDown(*f, Button, Shift, fx, fy);
}

void MouseUp(TControl& C, int X, int Y, TMouseButton Button, TShiftState Shift)
{
    TForm* f;
    int fx, fy;
    if (ToForm(C, X, Y, f, fx, fy)) HostMouseUp(*f, Button, Shift, fx, fy);
}

void MouseMove(TControl& C, int X, int Y, TShiftState Shift)
{
    TForm* f;
    int fx, fy;
    if (ToForm(C, X, Y, f, fx, fy)) HostMouseMove(*f, Shift, fx, fy);
}

void Click(TControl& C, int X, int Y, TMouseButton Button, TShiftState Shift)
{
    // The control may die in the press: go on through the form.
    TForm* f;
    int fx, fy;
    if (!ToForm(C, X, Y, f, fx, fy)) return;
    // The token is checked after the press, so the release is not sent once the press handler has
    // destroyed the form.
    auto token = f->AliveToken();
    HostMouseDown(*f, Button, Shift, fx, fy);
    if (*token) HostMouseUp(*f, Button, Shift, fx, fy);
}

void DblClick(TControl& C, int X, int Y, TShiftState Shift)
{
    TForm* f;
    int fx, fy;
    if (!ToForm(C, X, Y, f, fx, fy)) return;
    auto token = f->AliveToken();
    // The loop condition rechecks the token, so the second press does not happen if the first
    // click destroyed the form.
    for (int i = 0; i < 2 && *token; ++i) {
        HostMouseDown(*f, mbLeft, Shift, fx, fy);
        if (*token) HostMouseUp(*f, mbLeft, Shift, fx, fy);
    }
}

bool Wheel(TControl& C, int WheelDelta, int X, int Y, TShiftState Shift)
{
    TForm* f;
    int fx, fy;
    if (!ToForm(C, X, Y, f, fx, fy)) return false;
    return HostMouseWheel(*f, Shift, WheelDelta, fx, fy);
}

void KeyDown(TControl& C, uint16_t Key, TShiftState Shift)
{
    if (TForm* f = C.GetParentForm()) HostKeyDown(*f, Key, Shift);
}

void KeyUp(TControl& C, uint16_t Key, TShiftState Shift)
{
    if (TForm* f = C.GetParentForm()) HostKeyUp(*f, Key, Shift);
}

void KeyPress(TControl& C, char Ch)
{
    if (TForm* f = C.GetParentForm()) HostKeyPress(*f, Ch);
}

void TypeText(TControl& C, const std::string& Text)
{
    TForm* f = C.GetParentForm();
    if (!f) return;
    auto token = f->AliveToken();
    for (char ch : Text) {
        // Typing stops at the first character after which the form is gone.
        if (!*token) return;
        uint16_t key = 0;
        TShiftState shift;
        // Lowercase letters send the uppercase key code without Shift, so 'a' sends key 65.
        // Uppercase letters send the same code with Shift.
        if (ch >= 'a' && ch <= 'z') key = static_cast<uint16_t>(ch - 'a' + 'A');
        else if (ch >= 'A' && ch <= 'Z') {
            key = static_cast<uint16_t>(ch);
            shift.Include(ssShift);
        } else if ((ch >= '0' && ch <= '9') || ch == ' ') key = static_cast<uint16_t>(ch);
        else if (ch == '\r') key = VK_RETURN;
        if (key) HostKeyDown(*f, key, shift);
        if (*token) HostKeyPress(*f, ch);
        if (key && *token) HostKeyUp(*f, key, shift);
    }
}

void SetFocus(TWinControl& C) { C.SetFocus(); }

void Advance(int64_t Ms)
{
    detail::AdvanceVirtualClock(Ms);
    // Timers are due once the clock has moved, and processing messages delivers them and paints
    // pending areas.
    Application->ProcessMessages();
}

void SetTimerRefusal(bool Refuse) { detail::SetTimerRefusal(Refuse); }

TBitmap RenderToBitmap(TControl& C)
{
    TBitmap out(C.GetWidth(), C.GetHeight());
    // A zero or negative size returns the bitmap at once and never touches the control's parent or
    // bounds.
    if (C.GetWidth() <= 0 || C.GetHeight() <= 0) return out;
    TForm* form = C.GetParentForm();
    std::unique_ptr<THostForm> host;
    // The parent and position are saved so that a control moved onto the temporary host can be put
    // back.
    TWinControl* oldParent = C.GetParent();
    int32_t oldLeft = C.GetLeft(), oldTop = C.GetTop();
    if (!form) {
        host = std::make_unique<THostForm>();
        host->SetBounds(0, 0, C.GetWidth(), C.GetHeight());
        C.SetParent(host.get());
        C.SetBounds(0, 0, C.GetWidth(), C.GetHeight());
        form = host.get();
    }
    // Invalidating first makes PaintPending repaint the control even when nothing was pending.
    C.Invalidate();
    form->PaintPending();
    // Copy the control's visible part out of the back buffer.
    TPoint o = C.ClientToScreen({0, 0});
    const TPoint fo = form->ClientToScreen({0, 0});
    o.X -= fo.X;
    o.Y -= fo.Y;
    const TSurface& s = form->BackBuffer().Surface();
    for (int y = 0; y < C.GetHeight(); ++y) {
        const int sy = o.Y + y;
        // Rows and columns outside the back buffer are skipped, and those pixels of out stay as
        // the bitmap was constructed.
        if (sy < 0 || sy >= s.Height) continue;
        for (int x = 0; x < C.GetWidth(); ++x) {
            const int sx = o.X + x;
            if (sx < 0 || sx >= s.Width) continue;
            out.ScanLine(y)[x] = s.Row(sy)[sx];
        }
    }
    // The parent is restored before host goes out of scope, so C no longer belongs to the host
    // form when it is destroyed on return.
    if (host) {
        C.SetParent(oldParent);
        C.SetBounds(oldLeft, oldTop, C.GetWidth(), C.GetHeight());
    }
    return out;
}

bool PresentedFrame(const TForm& Form, TBitmap& Frame)
{
    detail::TEventHost* host = detail::EventHost();
    return host && host->PresentedFrame(Form, Frame);
}

TColor PresentedPixel(const TForm& Form, int X, int Y)
{
    TBitmap frame;
    if (!PresentedFrame(Form, frame) || X < 0 || Y < 0 || X >= frame.GetWidth() || Y >= frame.GetHeight())
        return clNone;
    // The mask keeps the low 24 bits, which are the 0x00BBGGRR colour, and drops the top byte.
    return static_cast<TColor>(frame.ScanLine(Y)[X] & 0xFFFFFFu);
}

// ---------------------------------------------------------------------------
// The draw recorder

struct RecorderAccess {
    static std::vector<TDrawRecorder*>& Stack()
    {
        // A function-local static holds the recorders in construction order, and the last entry is
        // the one that logs.
        static std::vector<TDrawRecorder*> stack;
        return stack;
    }

    static void Log(TCanvas& c, const detail::TDrawCall& call)
    {
        auto& stack = Stack();
        // With no recorder alive, the call is ignored.
        if (stack.empty()) return;
        TDrawRecord r;
        r.Op = static_cast<TDrawOp>(call.Kind);
        r.Canvas = &c;
        if (call.Text) r.Text = *call.Text;
        if (call.Points) r.Points.assign(call.Points, call.Points + call.Count);
        // For text operations only, the first point becomes Pos. Other operations keep their
        // points in Points alone.
        if ((call.Kind == detail::dcTextOut || call.Kind == detail::dcTextRect) && call.Count > 0) r.Pos = call.Points[0];
        r.Rect = call.Rect;
        r.Color = call.Color;
        // Font, pen, brush and copy mode are copied at the moment of the call, so later changes to
        // the canvas do not alter the record.
        TFont& f = c.Font();
        r.FontColor = f.GetColor();
        r.FontName = f.GetName();
        r.FontSize = f.GetSize();
        r.FontStyle = f.GetStyle();
        r.Escapement = f.GetEscapement();
        r.PenColor = c.Pen().GetColor();
        r.PenStyle = c.Pen().GetStyle();
        r.PenWidth = c.Pen().GetWidth();
        r.BrushColor = c.Brush().GetColor();
        r.BrushStyle = c.Brush().GetStyle();
        r.CopyMode = c.GetCopyMode();
        stack.back()->records_.push_back(std::move(r));
    }
};

TDrawRecorder::TDrawRecorder()
{
    RecorderAccess::Stack().push_back(this);
    // Every recorder installs the same hook, so nesting just adds another stack entry.
    detail::drawLog = &RecorderAccess::Log;
}

TDrawRecorder::~TDrawRecorder()
{
    auto& stack = RecorderAccess::Stack();
    // Removal works wherever this recorder sits in the stack, so destruction out of order is
    // handled. The hook is cleared only when no recorder remains.
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    if (stack.empty()) detail::drawLog = nullptr;
}

std::vector<TDrawRecord> TDrawRecorder::Texts() const
{
    std::vector<TDrawRecord> out;
    for (const TDrawRecord& r : records_)
        if (r.Op == doTextOut || r.Op == doTextRect) out.push_back(r);
    return out;
}

std::vector<TDrawRecord> RecordPaint(TControl& C)
{
    // The recorder has to outlive the render so that it captures every draw call, and its records
    // are copied out before it is destroyed.
    TDrawRecorder rec;
    (void)RenderToBitmap(C);
    return rec.Records();
}

} // namespace vcl::test
