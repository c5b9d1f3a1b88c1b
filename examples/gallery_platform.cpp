// The gallery's desktop page: a form of focusable controls with a ring that
// follows the focus, a memo, a date picker, hints, and the open, save and
// colour dialogs from buttons and a menu. Headless it draws the page and the
// dialogs' forms.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "corekit/PYX_filesys.h"
#include "gallery.h"
#include "vcl/Buttons.h"
#include "vcl/ColorNames.h"
#include "vcl/ComCtrls.h"
#include "vcl/Cp1252.h"
#include "vcl/DateTime.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHooks.h"
#include "vcl/WindowBackend.h"

namespace {

using gallery::Print;

// The ring's colour: dark enough for the window test to count its pixels.
constexpr vcl::TColor kRingColor = 0x00602800;

// A frame two pixels wide drawn around the focused control; its inside is
// left to what lies under it.
class TFocusRing : public vcl::TGraphicControl {
public:
    explicit TFocusRing(vcl::TComponent* owner) : vcl::TGraphicControl(owner) {}

    // Moves the ring to four pixels outside each side of c, so the two-pixel frame leaves a
    // two-pixel gap around the control. For example, a control at (120, 48) sized 240 x 24 gives a
    // ring at (116, 44) sized 248 x 32. Bounds are in parent coordinates, so the frame only lines
    // up when the ring and c share a parent, as every field here does with the host. Invalidate
    // makes the frame repaint at its new place.
    void Surround(const vcl::TControl& c)
    {
        SetBounds(c.GetLeft() - 4, c.GetTop() - 4, c.GetWidth() + 8, c.GetHeight() + 8);
        Invalidate();
    }

protected:
    // Fills four two-pixel strips along the top, bottom, left and right edges, and the corners are
    // filled twice. Nothing else is painted, so the control inside the ring still shows.
    void Paint() override
    {
        vcl::TCanvas& cv = Canvas();
        cv.Brush().SetColor(kRingColor);
        const int w = GetWidth(), h = GetHeight();
        cv.FillRect(vcl::Rect(0, 0, w, 2));
        cv.FillRect(vcl::Rect(0, h - 2, w, h));
        cv.FillRect(vcl::Rect(0, 0, 2, h));
        cv.FillRect(vcl::Rect(w - 2, 0, w, h));
    }
};

// Creates a control owned by host, then gives it a name and bounds before parenting it to host. It
// returns the typed pointer so the caller can set the rest.
template <typename T>
T* Place(vcl::TWinControl& host, const char* name, int x, int y, int w, int h)
{
    auto* c = new T(&host);
    c->SetName(name);
    c->SetBounds(x, y, w, h);
    c->SetParent(&host);
    return c;
}

// Labels get a fixed height of 16 with AutoSize off, so each keeps the width passed in. That is 90
// by default for field captions and 1000 for the page's hint line.
vcl::TLabel* Caption(vcl::TWinControl& host, const std::string& text, int x, int y, int w = 90)
{
    auto* l = new vcl::TLabel(&host);
    l->SetBounds(x, y, w, 16);
    l->SetAutoSize(false);
    l->SetCaption(text);
    l->SetParent(&host);
    return l;
}

// The memo gets one line per entry, in this order, and the empty string gives a blank second line.
const char* const kNotes[] = {
    "Notes on the sample compounds",
    "",
    "Benzene: C6H6, a ring of six carbon atoms with alternating bonds drawn as a circle in the structure view.",
    "Ethanol: C2H5OH; its boiling point lies at 78.37 degrees Celsius under normal pressure.",
    "Caffeine: C8H10N4O2, two fused rings; the formula display shows the subscripts.",
    "Aspirin: C9H8O4, acetylsalicylic acid.",
    "Glucose: C6H12O6.",
    "Water: H2O.",
    "Ammonia: NH3.",
    "Methane: CH4.",
    "Acetone: C3H6O.",
    "Toluene: C7H8.",
    "Phenol: C6H5OH.",
    "Urea: CH4N2O.",
    "The memo scrolls with its bars, the wheel and the keys.",
};

// Where a control lies in its form (the window test reads these lines).
void Announce(const vcl::TControl& c)
{
    // Controls that are not inside a form print nothing.
    const vcl::TForm* form = c.GetParentForm();
    if (!form) return;
    // The screen position of the client origin, minus the form's left and top, gives the control's
    // offset from the form's corner. The printed line reads name, x, y, width and height.
    const vcl::TPoint p = c.ClientToScreen({0, 0});
    Print("  desktop: " + c.GetName() + " at " + std::to_string(p.X - form->GetLeft()) + " " +
          std::to_string(p.Y - form->GetTop()) + " " + std::to_string(c.GetWidth()) + " " +
          std::to_string(c.GetHeight()) + "\n");
}

// Keeps what the dialog actions need after building: the page's controls, the result label and
// swatch that show outcomes, the memo whose text is saved, and one colour dialog created with the
// host as owner.
struct DesktopPage {
    vcl::TWinControl* host = nullptr;
    std::vector<vcl::TWinControl*> fields;
    std::vector<vcl::TSpeedButton*> buttons;
    vcl::TLabel* result = nullptr;
    vcl::TPanel* swatch = nullptr;
    vcl::TMemo* memo = nullptr;
    vcl::TColorDialog* colors = nullptr;

    // Every action ends here, showing the outcome in the result label and printing it. The flush
    // makes each printed line reach the output at once.
    void Report(const std::string& what)
    {
        result->SetCaption(what);
        Print("  desktop: " + what + "\n");
        std::fflush(stdout);
    }

    // Uses a fresh dialog on each call. Filter index 3 picks the third pair, All files, with
    // Molecules as 1 and Text files as 2.
    void OpenFile()
    {
        vcl::TOpenDialog dlg(nullptr);
        dlg.SetTitle("Open a file");
        dlg.SetFilter("Molecules|*.mol;*.sdf|Text files|*.txt|All files|*.*");
        dlg.SetFilterIndex(3);
        // A cancelled dialog reports and returns early. Otherwise the chosen name is converted
        // from UTF-8 to Cp1252 for the label.
        if (!dlg.Execute()) return Report("open: cancelled");
        Report("opened " + vcl::Utf8ToCp1252(dlg.GetFileName()));
    }

    void SaveFile()
    {
        PYX_filesys::TUnivSaveDialog dlg(nullptr);
        dlg.SetName("NotesSave");
        // Filter, default extension and caption are passed together as one string of key="value"
        // pairs.
        dlg.SetParameters("filter=\"Text files|*.txt|All files|*.*\" ext=\"txt\" caption=\"Save the notes\"");
        dlg.SetFileName("notes.txt");
        // Runs when the chosen file already exists. It asks about the bare file name, not the
        // whole path, and hands the user's answer back through reply.
        dlg.OnOverwrite = [](vcl::TObject*, const std::string& name, PYX_filesys::TModalResult& reply) {
            const std::string shown = vcl::Utf8ToCp1252(std::filesystem::path(name).filename().string());
            reply = vcl::QuestionDlg("Replace the file", "\"" + shown + "\" exists already. Replace it?");
        };
        if (!dlg.Execute()) return Report("save: cancelled");
        // Binary mode writes the memo text byte for byte, with no line-end translation. The
        // stream's state after writing decides between the saved and could-not-write reports.
        std::ofstream out(dlg.GetFileName(), std::ios::binary);
        out << memo->GetText();
        Report((out ? "saved " : "could not write ") + vcl::Utf8ToCp1252(dlg.GetFileName()));
    }

    void ChooseColour()
    {
        // Seeding the dialog with the swatch's colour makes it open on the current choice. If the
        // user accepts, the swatch takes the new colour and its name is reported.
        colors->SetColor(swatch->GetColor());
        if (!colors->Execute()) return Report("colour: cancelled");
        swatch->SetColor(colors->GetColor());
        Report("colour " + vcl::ColorToString(colors->GetColor()));
    }
};

// The page that button and menu handlers act on. The handlers capture only a member pointer and
// call through this, so it must point at a built page whenever they can run.
DesktopPage* livePage = nullptr;

void BuildDesktop(vcl::TWinControl& host)
{
    // One static page is emptied on each build, which drops the previous build's pointers while
    // its address, stored in livePage, stays the same.
    static DesktopPage page; // one live page per run
    page = DesktopPage{};
    page.host = &host;
    Caption(host, "Tab and Shift+Tab move the focus (the dark ring follows it). The buttons, or a right click, "
                  "open the dialogs; rest the mouse on a button for its hint.",
            24, 12, 1000);

    // The ring has no size until the first Surround call.
    auto* ring = new TFocusRing(&host);
    ring->SetParent(&host);

    Caption(host, "Name:", 24, 52);
    auto* name = Place<vcl::TEdit>(host, "NameEdit", 120, 48, 240, 24);
    name->SetText("Caffeine");
    Caption(host, "Kind:", 24, 92);
    auto* kind = Place<vcl::TComboBox>(host, "KindCombo", 120, 88, 240, 24);
    kind->SetStyle(vcl::csDropDownList);
    for (const char* k : {"Alkaloid", "Alcohol", "Aromatic", "Sugar"}) kind->Items().Add(k);
    kind->SetItemIndex(0);
    Caption(host, "Measured:", 24, 132);
    auto* date = Place<vcl::TDateTimePicker>(host, "DatePicker", 120, 128, 240, 24);
    date->SetDateTime(vcl::EncodeDate(2026, 12, 13));
    Caption(host, "Amount:", 24, 172);
    auto* amount = Place<vcl::TScrollBar>(host, "AmountBar", 120, 172, 240, 16);
    amount->SetParams(40, 0, 100);
    Caption(host, "Notes:", 24, 212);
    auto* memo = Place<vcl::TMemo>(host, "NotesMemo", 120, 208, 360, 180);
    memo->SetScrollBars(vcl::ssBoth);
    for (const char* line : kNotes) memo->Lines().Add(line);
    page.memo = memo;
    // This list fixes which controls move the ring and the order in which they are announced.
    page.fields = {name, kind, date, amount, memo};

    // Each button sits at x 540 and measures 160 x 28. Its click runs the given action through
    // livePage rather than the captured page, and the button is kept in buttons for the announce
    // step.
    auto button = [&](const char* n, const char* caption, const char* hint, int y, void (DesktopPage::*act)()) {
        auto* b = Place<vcl::TSpeedButton>(host, n, 540, y, 160, 28);
        b->SetCaption(caption);
        b->SetHint(hint);
        b->SetShowHint(true);
        b->OnClick = [act](vcl::TObject*) { (livePage->*act)(); };
        page.buttons.push_back(b);
    };
    button("OpenButton", "Open a file...", "Shows the open dialog", 48, &DesktopPage::OpenFile);
    button("SaveButton", "Save the notes...", "Saves the notes through the save dialog", 84, &DesktopPage::SaveFile);
    button("ColourButton", "Choose a colour...", "Shows the colour dialog", 120, &DesktopPage::ChooseColour);
    page.result = Caption(host, "Nothing chosen yet.", 540, 164, 500);
    page.result->SetName("ResultLabel");
    page.swatch = Place<vcl::TPanel>(host, "ColourSwatch", 540, 192, 160, 60);
    page.swatch->SetBevelOuter(vcl::bvLowered);
    page.swatch->SetColor(0x00C08040);
    page.swatch->SetCaption("");
    page.colors = new vcl::TColorDialog(&host);

    auto* menu = new vcl::TPopupMenu(&host);
    // Each menu item runs the same actions as the buttons, also through livePage.
    auto item = [&](const char* caption, void (DesktopPage::*act)()) {
        auto* i = new vcl::TMenuItem(menu);
        i->SetCaption(caption);
        i->OnClick = [act](vcl::TObject*) { (livePage->*act)(); };
        menu->Items().Add(i);
    };
    item("&Open a file...", &DesktopPage::OpenFile);
    item("&Save the notes...", &DesktopPage::SaveFile);
    item("Choose a &colour...", &DesktopPage::ChooseColour);
    // A right click on the host shows these three items.
    host.SetPopupMenu(menu);

    // Each field moves the ring to itself when it gets the focus. Both pointers are captured by
    // value, so each handler keeps its own field.
    for (vcl::TWinControl* f : page.fields)
        f->OnEnter = [ring, f](vcl::TObject*) { ring->Surround(*f); };
    // Set only after every handler exists.
    livePage = &page;
    // Starts the ring on the name field, which is also made the form's active control when the
    // host has a form.
    ring->Surround(*name);
    if (vcl::TForm* form = host.GetParentForm()) form->SetActiveControl(name);
    // Positions are printed only when a window backend is running.
    if (vcl::WindowBackendActive()) {
        for (vcl::TWinControl* f : page.fields) Announce(*f);
        for (vcl::TSpeedButton* b : page.buttons) Announce(*b);
        Announce(*page.result);
    }
}

// The picture of a form after painting it.
vcl::TBitmap Snapshot(vcl::TForm& f)
{
    // Painting pending updates first makes the back buffer current. The copy has the buffer's size
    // and does not depend on the form afterwards.
    f.PaintPending();
    vcl::TBitmap copy(f.BackBuffer().GetWidth(), f.BackBuffer().GetHeight());
    copy.Canvas().Draw(0, 0, f.BackBuffer());
    return copy;
}

void RenderDesktop(const std::filesystem::path& dir)
{
    gallery::Heading("Desktop controls and dialogs");
    {
        vcl::TForm form(nullptr);
        form.SetBounds(0, 0, 1060, 420);
        auto* host = new vcl::TPanel(&form);
        host->SetBevelOuter(vcl::bvNone);
        host->SetBounds(0, 0, 1060, 420);
        host->SetParent(&form);
        form.Show();
        BuildDesktop(*host);
        gallery::Wrote(Snapshot(form), dir, "desktop.png",
                       "a form of focusable controls with the focus ring on the name field, a memo with\n"
                       "    scroll bars, a date picker, buttons for the dialogs");
        // Cleared before the form and its controls are destroyed at the end of this scope, so
        // livePage no longer points at a page built on them.
        livePage = nullptr;
    }
    // The dialogs' own forms, on a folder of a few files beside the pictures
    // (a folder of this run's own: galleries may run side by side).
    const std::filesystem::path scratch = dir / "dialog_sample";
    // Errors from removing and creating the folder go into ec and are not checked, so a folder
    // that is missing at the first remove stops nothing.
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    std::filesystem::create_directories(scratch / "spectra", ec);
    // Each sample file holds one character, which is enough for it to exist and be listed.
    for (const char* n : {"benzene.mol", "caffeine.mol", "ethanol.sdf", "readme.txt"})
        std::ofstream(scratch / n) << "x";
    vcl::TBitmap shot;
    // While this handler is set, each modal form is passed to it. It snapshots the form into shot
    // and answers Cancel, so each following Execute or QuestionDlg returns with shot holding that
    // dialog's picture for the next Wrote.
    vcl::test::SetModalHandler([&shot](vcl::TForm& f) {
        shot = Snapshot(f);
        return vcl::mrCancel;
    });
    vcl::TOpenDialog open(nullptr);
    open.SetFilter("Molecules|*.mol;*.sdf|All files|*.*");
    open.SetInitialDir(scratch.string());
    // The initial folder and file name make the dialog show the sample folder with caffeine.mol
    // already filled in.
    open.SetFileName("caffeine.mol");
    open.Execute();
    gallery::Wrote(shot, dir, "dialog_open.png",
                   "the open dialog: folders, the files under the filter, name and filter");
    vcl::TColorDialog colour(nullptr);
    colour.SetColor(0x000080FF);
    colour.Execute();
    gallery::Wrote(shot, dir, "dialog_colour.png", "the colour dialog: basic and custom colours, RGB and HSV fields");
    vcl::QuestionDlg("Replace the file", "\"notes.txt\" exists already. Replace it?");
    gallery::Wrote(shot, dir, "dialog_question.png", "the question of the save dialog's overwrite event");
    // Removes the handler before the scratch folder is deleted.
    vcl::test::SetModalHandler(nullptr);
    std::filesystem::remove_all(scratch, ec);
}

// Registers the page under its title with both the headless render and the live build.
const gallery::Registrar desktopPage({"12 Desktop", RenderDesktop, BuildDesktop});

} // namespace
