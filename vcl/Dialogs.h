// The platform's dialogs: file open and save dialogs, the colour dialog, a
// yes/no/cancel question, and modal forms.
//
// A dialog's Execute asks its provider first (a handler that tests install
// to script the outcome). Without a provider the dialog builds its own form
// from the standard controls and shows it with ShowModal: in the window mode
// the backend shows it in a window of its own, headless the modal handler
// gets the form (tests find its controls by name, see below) and without a
// modal handler the form, and with it the dialog, is cancelled.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/GraphicsTypes.h"

namespace vcl {

// What the open and save dialogs share.
class TFileDialog : public TComponent {
public:
    explicit TFileDialog(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    // "Description|mask;mask|Description|mask..."
    const std::string& GetFilter() const noexcept { return filter_; }
    void SetFilter(const std::string& Value) { filter_ = Value; }
    int32_t GetFilterIndex() const noexcept { return filterIndex_; }
    void SetFilterIndex(int32_t Value) noexcept { filterIndex_ = Value; }
    const std::string& GetTitle() const noexcept { return title_; }
    void SetTitle(const std::string& Value) { title_ = Value; }
    const std::string& GetInitialDir() const noexcept { return initialDir_; }
    void SetInitialDir(const std::string& Value) { initialDir_ = Value; }
    const std::string& GetFileName() const noexcept { return fileName_; }
    void SetFileName(const std::string& Value) { fileName_ = Value; }
    // Extension added to a typed name without one (stored for providers).
    const std::string& GetDefaultExt() const noexcept { return defaultExt_; }
    void SetDefaultExt(const std::string& Value) { defaultExt_ = Value; }

    // 0 after a confirmation or a plain cancel; the failure's code otherwise
    // (for example 0x3002 for an invalid file name).
    uint32_t ExtendedError() const noexcept { return extendedError_; }

    // Files and folders whose names start with a dot are listed only when
    // set (off by default).
    bool GetShowHidden() const noexcept { return showHidden_; }
    void SetShowHidden(bool v) noexcept { showHidden_ = v; }

protected:
    // Shows the dialog's own form (DialogsFile.cpp); true with FileName set
    // to the chosen path after a confirmation.
    bool RunForm(bool Save);

    // Runs a provider: true when it confirmed without an error code.
    template <typename Dialog>
    bool RunProvider(const std::function<bool(Dialog&, uint32_t&)>& Provider, Dialog& Self)
    {
        extendedError_ = 0;
        if (!Provider) return false;
        uint32_t code = 0;
        const bool confirmed = Provider(Self, code);
        if (code != 0) {
            extendedError_ = code;
            return false;
        }
        return confirmed;
    }

private:
    std::string filter_;
    int32_t filterIndex_ = 1;
    std::string title_;
    std::string initialDir_;
    std::string fileName_;
    std::string defaultExt_;
    uint32_t extendedError_ = 0;
    bool showHidden_ = false;
};

// The dialogs' own forms (the window mode, or a modal handler headless).
//
// Open and save: the caption is the Title ("Open" or "Save As" when empty);
// controls by name: "FolderList" (a string grid: ".." for the parent folder
// first, then the subfolders), "FileList" (a string grid of the files that
// match the chosen filter), "FileNameEdit", "FilterCombo" (the filter's
// descriptions), "UpButton", "OKButton", "CancelButton", "FolderLabel" (the
// folder shown) and "MessageLabel" (why a name was refused). The dialog
// starts in InitialDir, else in the folder of FileName, else in the working
// directory, with the name part of FileName in the name field (and its file
// as the list's current row). Keys: Enter in the name field or the file list
// confirms, in the folder list opens the folder; Backspace in a list goes
// up; Escape cancels; Tab and Shift+Tab move between the lists, the name
// field and the filter. A typed name is taken relative to the folder shown;
// a folder's name opens the folder, a name with "*" or "?" becomes the file
// list's mask (it stays while other folders are opened). The open dialog
// accepts only existing files; the save dialog a name in an existing
// folder, with "." + DefaultExt added to a name without an extension. It
// does not ask about overwriting: the caller decides that (for example
// through the save events of the file system's save dialog). FileName is the
// native path (the bytes the file system holds); names are shown converted
// from UTF-8.
class TSaveDialog : public TFileDialog {
public:
    explicit TSaveDialog(TComponent* AOwner = nullptr) : TFileDialog(AOwner) {}
    // Shows the dialog; true when the user confirmed a name (then in
    // FileName). False after a cancel or a failure.
    bool Execute();
};

class TOpenDialog : public TFileDialog {
public:
    explicit TOpenDialog(TComponent* AOwner = nullptr) : TFileDialog(AOwner) {}
    // Shows the dialog; true when the user chose a file (then in FileName).
    // False after a cancel or a failure.
    bool Execute();
};

// The colour dialog: Execute shows Color; when the user confirms, Color
// holds the chosen colour.
//
// Its own form (caption "Colour") holds by name: "BasicColors" (48 colour
// fields, 8 per row, 28 x 24 pixels apart), "CustomColors" (the 16 custom
// colours, 8 per row), "AddCustomButton" (puts the present colour into the
// chosen custom field, else into the first one, the others moving on by
// one), "Preview" (a panel in the present colour), the edit fields
// "RedEdit", "GreenEdit", "BlueEdit" (0..255), "HueEdit" (degrees 0..359),
// "SatEdit" and "ValEdit" (percent 0..100), and "OKButton", "CancelButton".
// Editing the red, green or blue field updates the hue, saturation and value
// fields and the other way round; values beyond the range count as its end,
// text that is no number as 0 (the field keeps what was typed). The colour
// fields take the arrow keys (the first arrow chooses the first field);
// Enter confirms, Escape cancels. The custom colours are kept by the
// component: a confirmed dialog stores them.
class TColorDialog : public TComponent {
public:
    explicit TColorDialog(TComponent* AOwner = nullptr) : TComponent(AOwner) { customColors_.fill(clWhite); }
    TColor GetColor() const noexcept { return color_; }
    void SetColor(TColor c) noexcept { color_ = c; }
    using TCustomColors = std::array<TColor, 16>;
    const TCustomColors& GetCustomColors() const noexcept { return customColors_; }
    void SetCustomColors(const TCustomColors& Colors) noexcept { customColors_ = Colors; }
    // True when the user confirmed; Color is left alone otherwise.
    bool Execute();

private:
    bool RunForm(); // DialogsColor.cpp
    TColor color_ = clBlack;
    TCustomColors customColors_{};
};

// Asks a question in a modal form (caption Caption, the text, buttons
// "YesButton", "NoButton" and "CancelButton" by name) and returns mrYes, mrNo
// or mrCancel. Enter answers Yes, Escape Cancel, the letters Y and N their
// buttons. Headless without a modal handler: mrCancel.
TModalResult QuestionDlg(const std::string& Caption, const std::string& Text);

namespace test {

// Answers TSaveDialog::Execute: returns true to confirm (after setting the
// dialog's FileName as a user would), false to cancel; setting ErrorCode to
// a non-zero value reports a failure instead of a cancel.
using TSaveDialogProvider = std::function<bool(TSaveDialog& Dialog, uint32_t& ErrorCode)>;
// Installs the provider (nullptr restores the default, which cancels).
void SetSaveDialogProvider(TSaveDialogProvider Provider);

// The same for TOpenDialog::Execute.
using TOpenDialogProvider = std::function<bool(TOpenDialog& Dialog, uint32_t& ErrorCode)>;
void SetOpenDialogProvider(TOpenDialogProvider Provider);

// Answers TColorDialog::Execute: returns true to confirm after setting the
// dialog's Color, false to cancel.
using TColorDialogProvider = std::function<bool(TColorDialog& Dialog)>;
void SetColorDialogProvider(TColorDialogProvider Provider);

// Answers TForm::ShowModal while the form is shown: it may work the form's
// controls as a user would (typing, clicking a button whose handler sets the
// form's ModalResult) and returns the modal result, or mrNone to leave it to
// the form's ModalResult. A window backend shows the form in a window and
// runs a nested loop until ModalResult is set. Without a handler (or when
// neither gives a result) the form is cancelled: mrCancel.
using TModalHandler = std::function<TModalResult(TForm& Form)>;
void SetModalHandler(TModalHandler Handler);

} // namespace test

} // namespace vcl
