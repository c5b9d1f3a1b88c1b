// What the dialogs' own forms share: placing named controls, buttons that
// close the form with a result, and the keys every dialog knows.
#pragma once

#include <string>

#include "vcl/Buttons.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowBackend.h"

namespace vcl::detail {

// A control owned by the form and placed on Parent.
template <typename T>
T* PlaceControl(TForm& Form, TWinControl& Parent, const char* Name, int Left, int Top, int Width, int Height)
{
    auto* c = new T(&Form);
    c->SetName(Name);
    c->SetParent(&Parent);
    c->SetBounds(Left, Top, Width, Height);
    return c;
}

inline TLabel* PlaceLabel(TForm& Form, const char* Name, const std::string& Caption, int Left, int Top,
                          int Width)
{
    auto* l = PlaceControl<TLabel>(Form, Form, Name, Left, Top, Width, 18);
    l->SetAutoSize(false);
    l->SetCaption(Caption);
    return l;
}

// A button that sets the form's modal result when clicked.
inline TSpeedButton* PlaceResultButton(TForm& Form, const char* Name, const std::string& Caption,
                                       TModalResult Result, int Left, int Top, int Width = 96)
{
    auto* b = PlaceControl<TSpeedButton>(Form, Form, Name, Left, Top, Width, 28);
    b->SetCaption(Caption);
    b->OnClick = [&Form, Result](TObject*) { Form.SetModalResult(Result); };
    return b;
}

// Dialog border, the given client size, centred on the screen.
inline void SetUpDialogForm(TForm& Form, const std::string& Caption, int Width, int Height)
{
    Form.SetBorderStyle(bsDialog);
    Form.SetCaption(Caption);
    Form.SetBounds((Screen->GetWidth() - Width) / 2, (Screen->GetHeight() - Height) / 2, Width, Height);
}

// Shows the dialog's form modally. In the window mode its window is closed
// before this returns: the caller's work after the dialog (writing the file
// chosen) does not keep the dialog on the screen.
inline TModalResult RunDialogForm(TForm& Form)
{
    const TModalResult r = Form.ShowModal();
    if (WindowBackendActive()) Application->ProcessMessages();
    return r;
}

} // namespace vcl::detail
