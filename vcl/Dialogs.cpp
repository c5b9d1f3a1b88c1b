// Dialogs and modal forms answered by providers.
#include "vcl/Dialogs.h"

#include <utility>

namespace vcl {

namespace {

// Holds one function-local static per provider type, created empty on first use. It is shared by
// the setters in test and the Execute methods.
template <typename T>
T& Slot()
{
    static T provider;
    return provider;
}

} // namespace

bool TSaveDialog::Execute()
{
    const test::TSaveDialogProvider provider = Slot<test::TSaveDialogProvider>(); // a copy: it may replace itself
    // An empty provider means the dialog's own form runs; true selects the save variant.
    if (!provider) return RunForm(true);
    return RunProvider(provider, *this);
}

bool TOpenDialog::Execute()
{
    const test::TOpenDialogProvider provider = Slot<test::TOpenDialogProvider>();
    if (!provider) return RunForm(false);
    return RunProvider(provider, *this);
}

bool TColorDialog::Execute()
{
    const test::TColorDialogProvider provider = Slot<test::TColorDialogProvider>();
    if (!provider) return RunForm();
    // A cancel puts back a colour the provider may have touched.
    const TColor before = color_;
    // The provider may change Color before cancelling, so the saved value is restored on false.
    const bool confirmed = provider(*this);
    if (!confirmed) color_ = before;
    return confirmed;
}

// ---------------------------------------------------------------------------
// Modal forms

TModalResult TForm::ShowModal()
{
    // A nested ShowModal of the same form throws before any state changes.
    if (modal_) throw EInvalidOperation("The form is already shown modally");
    modalResult_ = mrNone;
    modal_ = true;
    SetVisible(true);
    auto token = AliveToken();
    const test::TModalHandler handler = Slot<test::TModalHandler>();
    TModalResult result = mrNone;
    try {
        if (handler) result = handler(*this);
    } catch (...) {
        // On an exception the form stays visible, and modal_ is cleared only if the form still
        // exists.
        if (*token) modal_ = false;
        throw;
    }
    // A handler that freed the form still gets its answer through.
    if (!*token) return result != mrNone ? result : mrCancel;
    // A handler's own result wins; otherwise ModalResult as set by the form's controls, otherwise
    // mrCancel.
    if (result == mrNone) result = modalResult_;
    if (result == mrNone) result = mrCancel;
    modalResult_ = result;
    modal_ = false;
    SetVisible(false);
    return result;
}

void TForm::Close()
{
    // While modal, Close only records mrCancel unless a result is already set. ShowModal hides the
    // form when it returns.
    if (modal_) {
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        return;
    }
    SetVisible(false);
}

namespace test {

// Setting an empty function makes Execute fall back to the dialog's own form.
void SetSaveDialogProvider(TSaveDialogProvider Provider) { Slot<TSaveDialogProvider>() = std::move(Provider); }
void SetOpenDialogProvider(TOpenDialogProvider Provider) { Slot<TOpenDialogProvider>() = std::move(Provider); }
void SetColorDialogProvider(TColorDialogProvider Provider) { Slot<TColorDialogProvider>() = std::move(Provider); }
void SetModalHandler(TModalHandler Handler) { Slot<TModalHandler>() = std::move(Handler); }

} // namespace test

} // namespace vcl
