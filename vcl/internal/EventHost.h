// The link between the application's message loop and a window backend.
// Without a host the loop is headless: input comes only from the test hooks
// and waiting is plain sleeping.
#pragma once

#include <cstdint>

namespace vcl {
class TBitmap;
class TForm;
} // namespace vcl

namespace vcl::detail {

class TEventHost {
public:
    virtual ~TEventHost() = default;
    // Reads the host events waiting now and routes them as input; never waits.
    virtual void Pump() = 0;
    // Shows on screen what the paint flush changed in the back buffers, and
    // opens or closes windows for forms shown or hidden meanwhile.
    virtual void Present() = 0;
    // Waits until a host event arrives or the time (ms, >= 0) has passed.
    virtual void Wait(int64_t Ms) = 0;
    // Whether a window is open (the loop of Application->Run ends without).
    virtual bool HasWindows() const = 0;
    // The size of the display; false when the host does not know it.
    virtual bool DisplaySize(int& Width, int& Height) const
    {
        (void)Width;
        (void)Height;
        return false;
    }
    // The pixels last copied to the form's window, as 0x00BBGGRR words of the
    // window's size; false when the form has no window.
    virtual bool PresentedFrame(const TForm& Form, TBitmap& Frame) const
    {
        (void)Form;
        (void)Frame;
        return false;
    }
};

// The host in force, or nullptr (headless).
TEventHost* EventHost() noexcept;
void SetEventHost(TEventHost* Host) noexcept;

} // namespace vcl::detail
