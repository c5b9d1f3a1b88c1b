// The dialogs' own forms, worked through the modal handler as a user would:
// the open and save dialogs on a scratch folder, the colour dialog and the
// question form; and the providers still answering first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "vcl/Buttons.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHooks.h"

using namespace vcl;
namespace fs = std::filesystem;

namespace {

// Looks the name up on the form and casts it to T; it throws with the name when no component has
// that name or it is of another type, so a renamed control fails the test with a message instead
// of a null dereference.
template <typename T>
T& Find(TForm& f, const char* name)
{
    auto* c = dynamic_cast<T*>(f.FindComponent(name));
    if (!c) throw std::runtime_error(std::string("no control ") + name);
    return *c;
}

// Reads column 0 of every grid row and keeps only non-empty cells, so the result is the list of
// names as shown, without the blank rows left at the end of the grid.
std::vector<std::string> Rows(TStringGrid& g)
{
    std::vector<std::string> rows;
    for (int32_t r = 0; r < g.GetRowCount(); ++r)
        if (!g.GetCells(0, r).empty()) rows.push_back(g.GetCells(0, r));
    return rows;
}

// Clicks 4 pixels in from the left edge of the row's column-0 cell, halfway down it.
void ClickRow(TStringGrid& g, int32_t row)
{
    const TRect r = g.CellRect(0, row);
    // A double click on a file confirms the dialog, so a plain selection needs this gap from the
    // last click.
    test::Advance(1000); // apart from any earlier click
    test::Click(g, r.Left + 4, (r.Top + r.Bottom) / 2);
}

// A full keystroke: key down, then key up with the same shift state.
void Press(TWinControl& c, uint16_t key, TShiftState shift = {})
{
    test::KeyDown(c, key, shift);
    test::KeyUp(c, key, shift);
}

// A scratch folder: a.txt, b.mol, C.MOL, .hidden.mol, sub/inner.mol and
// .hiddendir/.
struct FileDialogFixture : ::testing::Test {
    // Per-test scratch folder, rebuilt by SetUp and deleted by TearDown.
    fs::path dir;
    void SetUp() override
    {
        // Of this process and test: test programs of several build trees
        // may run at once.
        dir = fs::temp_directory_path() / ("pyx_dialogs_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run with the same process id and test name, so each
        // listing holds only the files made below.
        fs::remove_all(dir);
        fs::create_directories(dir / "sub");
        fs::create_directories(dir / ".hiddendir");
        // Each file gets one byte; the temporary stream closes at the end of the statement, so the
        // files exist before the dialog reads the folder; sub/inner.mol needs the sub folder made
        // above.
        for (const char* n : {"a.txt", "b.mol", "C.MOL", ".hidden.mol", "sub/inner.mol"}) std::ofstream(dir / n) << "x";
    }
    // Resets the global hooks so a handler that captures this test's locals by reference cannot
    // run after those locals are gone.
    void TearDown() override
    {
        test::SetModalHandler(nullptr);
        test::SetOpenDialogProvider(nullptr);
        test::SetSaveDialogProvider(nullptr);
        fs::remove_all(dir);
    }
    // Absolute path of a name in the scratch folder, the form in which the dialogs return their
    // chosen file.
    std::string In(const std::string& name) const { return (dir / name).string(); }
};

// Filter index 2 is "Molecules": its mask lists b.mol and C.MOL but not a.txt, .hidden.mol or
// sub/inner.mol.
TEST_F(FileDialogFixture, OpenDialogListsFoldersAndFilteredFilesAndPicksByMouse)
{
    TOpenDialog open(nullptr);
    open.SetFilter("Text|*.txt|Molecules|*.mol;*.sdf");
    open.SetFilterIndex(2);
    open.SetInitialDir(dir.string());
    std::string caption;
    // The handler gets the built form instead of a modal loop; returning mrNone leaves the result
    // to what the OK button click sets.
    test::SetModalHandler([&](TForm& f) {
        caption = f.GetCaption();
        EXPECT_EQ(Find<TLabel>(f, "FolderLabel").GetCaption(), dir.string());
        auto& folders = Find<TStringGrid>(f, "FolderList");
        auto& files = Find<TStringGrid>(f, "FileList");
        // Hidden entries are left out; masks ignore case; names sorted so too.
        EXPECT_EQ(Rows(folders), (std::vector<std::string>{"..", "sub"}));
        EXPECT_EQ(Rows(files), (std::vector<std::string>{"b.mol", "C.MOL"}));
        EXPECT_EQ(Find<TComboBox>(f, "FilterCombo").GetText(), "Molecules");
        // Grid row 1 is the second sorted file, C.MOL; clicking it copies its name into the name
        // field.
        ClickRow(files, 1);
        EXPECT_EQ(Find<TEdit>(f, "FileNameEdit").GetText(), "C.MOL");
        test::Click(Find<TSpeedButton>(f, "OKButton"), 5, 5);
        return mrNone;
    });
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(caption, "Open");
    EXPECT_EQ(open.GetFileName(), In("C.MOL"));
    EXPECT_EQ(open.ExtendedError(), 0u);
}

// Starts in sub because the file name is an absolute path inside it; the filter "*.*" lists every
// visible file.
TEST_F(FileDialogFixture, KeyboardMovesThroughTheDialog)
{
    TOpenDialog open(nullptr);
    open.SetFilter("All|*.*");
    open.SetFileName(In("sub/inner.mol")); // starts in its folder with its name
    std::vector<std::string> log;
    test::SetModalHandler([&](TForm& f) {
        auto& name = Find<TEdit>(f, "FileNameEdit");
        auto& files = Find<TStringGrid>(f, "FileList");
        auto& folders = Find<TStringGrid>(f, "FolderList");
        EXPECT_EQ(f.GetActiveControl(), &name);
        EXPECT_EQ(name.GetText(), "inner.mol");
        // Tab order: folders, files, name, filter.
        Press(name, VK_TAB);
        log.push_back(f.GetActiveControl()->GetName());
        Press(name, VK_TAB, {ssShift});
        Press(name, VK_TAB, {ssShift});
        log.push_back(f.GetActiveControl()->GetName());
        Press(files, VK_TAB, {ssShift});
        log.push_back(f.GetActiveControl()->GetName());
        // Backspace goes up, Enter on a folder opens it.
        Press(folders, VK_BACK);
        log.push_back(Rows(files).empty() ? "" : Rows(files).front());
        Press(folders, VK_DOWN); // ".."
        Press(folders, VK_DOWN); // "sub"
        Press(folders, VK_RETURN);
        log.push_back(Rows(files).front());
        // Into the file list; Down chooses the first file, Enter confirms.
        Press(folders, VK_TAB);
        Press(files, VK_DOWN);
        log.push_back(name.GetText());
        Press(files, VK_RETURN);
        return mrNone;
    });
    EXPECT_TRUE(open.Execute());
    // The last two entries are both inner.mol: first the only file after opening sub, then the
    // name field after Down.
    EXPECT_EQ(log, (std::vector<std::string>{"FilterCombo", "FileList", "FolderList", "a.txt", "inner.mol",
                                             "inner.mol"}));
    EXPECT_EQ(open.GetFileName(), In("sub/inner.mol"));
}

// Each case builds a fresh pair of dialogs and runs only the one chosen by save.
TEST_F(FileDialogFixture, TypedNamesInTheNameField)
{
    struct Case {
        const char* name;
        bool save;
        std::string typed;
        bool confirmed;
        std::string expected; // the file name after, relative to the folder
        bool refused;         // the dialog said why and beeped
    };
    const std::vector<Case> cases = {
        {"open an existing file", false, "a.txt", true, "a.txt", false},
        {"open refuses a missing file", false, "missing.txt", false, "", true},
        {"open refuses a folder path that is no file", false, "nothere/x.mol", false, "", true},
        {"open by a relative path", false, "sub/inner.mol", true, "sub/inner.mol", false},
        {"open by an absolute path", false, In("b.mol"), true, "b.mol", false},
        {"save adds the default extension", true, "result", true, "result.dat", false},
        {"save keeps a typed extension", true, "result.csv", true, "result.csv", false},
        {"save over an existing file (the caller asks)", true, "a.txt", true, "a.txt", false},
        {"save into a missing folder is refused", true, "none/result", false, "", true},
        {"save of an empty name is refused", true, "   ", false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSaveDialog save(nullptr);
        TOpenDialog open(nullptr);
        // The cast gives the conditional a common type, so the setup below applies to either
        // dialog through the base class.
        TFileDialog& d = c.save ? static_cast<TFileDialog&>(save) : open;
        d.SetInitialDir(dir.string());
        // Only the save case without an extension gets it: "result" becomes "result.dat", while
        // "result.csv" is kept.
        d.SetDefaultExt("dat");
        // A sentinel value: a refused or cancelled dialog must leave it unchanged, as checked
        // after Execute.
        d.SetFileName("before");
        bool refused = false;
        test::SetModalHandler([&](TForm& f) {
            auto& name = Find<TEdit>(f, "FileNameEdit");
            // Emptied first so the typed text replaces "before" instead of adding to it.
            name.SetText("");
            test::SetFocus(name);
            test::TypeText(name, c.typed);
            const int beeps = MessageBeepCount();
            Press(name, VK_RETURN);
            // A refusal needs all three: the beep count grew, the message label has text, and the
            // form is still open; a silent refusal or a closed form counts as no refusal.
            refused = MessageBeepCount() > beeps && !Find<TLabel>(f, "MessageLabel").GetCaption().empty() &&
                      f.GetModalResult() == mrNone;
            // If Enter left the form open, Escape closes it unconfirmed, so Execute returns false
            // and the name stays "before".
            if (f.GetModalResult() == mrNone) Press(name, VK_ESCAPE);
            return mrNone;
        });
        const bool confirmed = c.save ? save.Execute() : open.Execute();
        EXPECT_EQ(confirmed, c.confirmed);
        // Expected names are resolved against the folder; the absolute-path case typed In("b.mol")
        // and expects that same path.
        EXPECT_EQ(d.GetFileName(), c.confirmed ? In(c.expected) : "before");
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(d.ExtendedError(), 0u);
    }
}

// A mask typed in the name field replaces the filter's list: "*.txt" shows a.txt even though the
// only filter is "*.mol".
TEST_F(FileDialogFixture, NameFieldOpensFoldersAndTakesMasks)
{
    TSaveDialog save(nullptr);
    save.SetTitle("Export");
    save.SetFilter("Molecules|*.mol");
    save.SetInitialDir(dir.string());
    test::SetModalHandler([&](TForm& f) {
        EXPECT_EQ(f.GetCaption(), "Export");
        auto& name = Find<TEdit>(f, "FileNameEdit");
        auto& files = Find<TStringGrid>(f, "FileList");
        name.SetText("*.txt");
        Press(name, VK_RETURN);
        EXPECT_EQ(Rows(files), (std::vector<std::string>{"a.txt"}));
        // Choosing a filter again shows its files.
        auto& filter = Find<TComboBox>(f, "FilterCombo");
        // The typed mask adds no entry to the filter list.
        EXPECT_EQ(filter.Items().GetCount(), 1);
        // A folder name opens that folder and empties the field; sub has no .txt file, so the
        // empty list shows that "*.txt" is still in force.
        name.SetText("sub");
        Press(name, VK_RETURN);
        EXPECT_EQ(name.GetText(), "");
        EXPECT_EQ(Rows(files), (std::vector<std::string>{})); // the mask stays
        name.SetText("*.mol");
        Press(name, VK_RETURN);
        EXPECT_EQ(Rows(files), (std::vector<std::string>{"inner.mol"}));
        EXPECT_EQ(Find<TLabel>(f, "FolderLabel").GetCaption(), (dir / "sub").string());
        test::Click(Find<TSpeedButton>(f, "UpButton"), 5, 5);
        EXPECT_EQ(Find<TLabel>(f, "FolderLabel").GetCaption(), dir.string());
        // Double-clicking a folder opens it, a file confirms it.
        auto& folders = Find<TStringGrid>(f, "FolderList");
        // Folder row 1 is "sub" (row 0 is ".."); under the "*.mol" mask sub's file row 0 is
        // inner.mol, so the second double click confirms it.
        const TRect r = folders.CellRect(0, 1);
        test::Advance(1000);
        test::DblClick(folders, r.Left + 4, r.Top + 4);
        const TRect fr = files.CellRect(0, 0);
        test::Advance(1000);
        test::DblClick(files, fr.Left + 4, fr.Top + 4);
        return mrNone;
    });
    EXPECT_TRUE(save.Execute());
    // The save dialog accepts an existing file without asking.
    EXPECT_EQ(save.GetFileName(), In("sub/inner.mol"));
}

TEST_F(FileDialogFixture, FilterChoiceChangesTheList)
{
    TOpenDialog open(nullptr);
    open.SetFilter("Text|*.txt|Molecules|*.MOL|Everything|");
    // Index 7 is past the three filters, so the dialog starts on "Text" and lists only a.txt.
    open.SetFilterIndex(7); // out of range: the first
    open.SetInitialDir(dir.string());
    std::vector<std::vector<std::string>> seen;
    test::SetModalHandler([&](TForm& f) {
        auto& files = Find<TStringGrid>(f, "FileList");
        auto& filter = Find<TComboBox>(f, "FilterCombo");
        seen.push_back(Rows(files));
        test::SetFocus(filter);
        // Each Down in the focused combo moves to the next filter and refreshes the list: "*.MOL"
        // matches b.mol and C.MOL regardless of case, and the empty mask of "Everything" lists
        // every visible file.
        Press(filter, VK_DOWN);
        seen.push_back(Rows(files));
        Press(filter, VK_DOWN);
        seen.push_back(Rows(files));
        return mrCancel;
    });
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{
                        {"a.txt"}, {"b.mol", "C.MOL"}, {"a.txt", "b.mol", "C.MOL"}}));
}

TEST_F(FileDialogFixture, HiddenFilesOnRequestAndCancelKeepsTheName)
{
    TOpenDialog open(nullptr);
    open.SetInitialDir(dir.string());
    // With hidden entries shown, dot names sort ahead of letters: ".hiddendir" comes before "sub"
    // and ".hidden.mol" before "a.txt".
    open.SetShowHidden(true);
    open.SetFileName("kept");
    std::vector<std::string> folders, files;
    test::SetModalHandler([&](TForm& f) {
        folders = Rows(Find<TStringGrid>(f, "FolderList"));
        files = Rows(Find<TStringGrid>(f, "FileList"));
        // Cancel must leave the preset name "kept" untouched.
        test::Click(Find<TSpeedButton>(f, "CancelButton"), 5, 5);
        return mrNone;
    });
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(open.GetFileName(), "kept");
    EXPECT_EQ(folders, (std::vector<std::string>{"..", ".hiddendir", "sub"}));
    EXPECT_EQ(files, (std::vector<std::string>{".hidden.mol", "a.txt", "b.mol", "C.MOL"}));
}

TEST_F(FileDialogFixture, ProvidersAnswerBeforeTheFormAndNoHandlerCancels)
{
    TOpenDialog open(nullptr);
    open.SetInitialDir(dir.string());
    bool formShown = false;
    test::SetModalHandler([&](TForm&) {
        formShown = true;
        return mrOk;
    });
    // While a provider is set, Execute takes its answer and the name it sets, and the modal
    // handler is never called.
    test::SetOpenDialogProvider([](TOpenDialog& d, uint32_t&) {
        d.SetFileName("/by/provider");
        return true;
    });
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(open.GetFileName(), "/by/provider");
    EXPECT_FALSE(formShown);
    // An OK without a chosen name is no confirmation.
    test::SetOpenDialogProvider(nullptr);
    EXPECT_FALSE(open.Execute());
    EXPECT_TRUE(formShown);
    test::SetModalHandler(nullptr);
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(open.GetFileName(), "/by/provider");
}

// ---------------------------------------------------------------------------
// Colour dialog

struct ColorDialogFixture : ::testing::Test {
    void TearDown() override
    {
        test::SetModalHandler(nullptr);
        test::SetColorDialogProvider(nullptr);
    }
};

// Binds the dialog's form; Rgb and Hsv join the raw texts of three fields with commas, so invalid
// text such as "999" or "x" shows in the results as typed.
struct ColorFields {
    TForm& f;
    std::string Rgb() { return Get("RedEdit") + "," + Get("GreenEdit") + "," + Get("BlueEdit"); }
    std::string Hsv() { return Get("HueEdit") + "," + Get("SatEdit") + "," + Get("ValEdit"); }
    std::string Get(const char* n) { return Find<TEdit>(f, n).GetText(); }
    // Focuses the field and selects all of it, so the typed text replaces the old value and the
    // other fields recompute from it.
    void Type(const char* n, const std::string& text)
    {
        auto& e = Find<TEdit>(f, n);
        test::SetFocus(e);
        e.SelectAll();
        test::TypeText(e, text);
    }
};

TEST_F(ColorDialogFixture, FieldsFollowEachOtherAndOKTakesTheColour)
{
    TColorDialog dlg(nullptr);
    // Red shows as 255,0,0 and in HSV as 0,100,100. Hue 120 gives 0,255,0; value 50 gives
    // 255*0.5=127.5, shown as 128. Red 999 is taken as 255, so hue = 60*128/255, about 30. Later,
    // green 64 and blue 32 give 0x002040FF in 0x00BBGGRR order.
    dlg.SetColor(clRed);
    std::vector<std::string> log;
    test::SetModalHandler([&](TForm& f) {
        ColorFields c{f};
        log.push_back(f.GetCaption() + " " + c.Rgb() + " " + c.Hsv());
        c.Type("HueEdit", "120");
        log.push_back(c.Rgb());
        c.Type("ValEdit", "50");
        log.push_back(c.Rgb());
        c.Type("RedEdit", "999"); // beyond the range: its end; the field keeps the text
        log.push_back(c.Rgb() + " " + c.Hsv());
        c.Type("BlueEdit", "x"); // no number: 0
        log.push_back(c.Rgb());
        c.Type("GreenEdit", "64");
        c.Type("BlueEdit", "32");
        // The preview panel carries the colour the fields describe.
        const TColor preview = Find<TPanel>(f, "Preview").GetColor();
        log.push_back(std::to_string(preview));
        test::Click(Find<TSpeedButton>(f, "OKButton"), 5, 5);
        return mrNone;
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(log, (std::vector<std::string>{"Colour 255,0,0 0,100,100", "0,255,0", "0,128,0",
                                             "999,128,0 30,100,100", "999,128,x", std::to_string(0x002040FF)}));
    EXPECT_EQ(dlg.GetColor(), 0x002040FFu);
}

TEST_F(ColorDialogFixture, BasicColoursByMouseAndKeysAndEscapeCancels)
{
    TColorDialog dlg(nullptr);
    dlg.SetColor(clBtnFace); // a system colour starts as its RGB value
    std::vector<std::string> log;
    test::SetModalHandler([&](TForm& f) {
        ColorFields c{f};
        log.push_back(c.Rgb());
        auto& basic = Find<TWinControl>(f, "BasicColors");
        EXPECT_EQ(f.GetActiveControl(), &basic);
        // Basic cells are 28 by 24 pixels, so this point falls in column index 4 of row index 1.
        test::Click(basic, 28 * 4 + 10, 24 * 1 + 10); // row 2, column 5: pure blue
        log.push_back(c.Rgb());
        Press(basic, VK_RIGHT);
        log.push_back(c.Rgb());
        Press(basic, VK_DOWN);
        log.push_back(c.Rgb());
        // Escape cancels, so GetColor keeps clBtnFace itself, not its RGB value.
        Press(basic, VK_ESCAPE);
        return mrNone;
    });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(dlg.GetColor(), clBtnFace);
    EXPECT_EQ(log, (std::vector<std::string>{"192,192,192", "0,0,255", "255,0,255", "255,0,128"}));
}

TEST_F(ColorDialogFixture, FirstArrowChoosesTheFirstField)
{
    TColorDialog dlg(nullptr);
    // 0x00123456 reads as red 0x56=86, green 0x34=52, blue 0x12=18; it matches no basic cell, so
    // the first arrow selects cell one instead of moving.
    dlg.SetColor(0x00123456); // no basic colour
    std::vector<std::string> log;
    test::SetModalHandler([&](TForm& f) {
        ColorFields c{f};
        auto& basic = Find<TWinControl>(f, "BasicColors");
        log.push_back(c.Rgb());
        Press(basic, VK_RIGHT);
        log.push_back(c.Rgb());
        Press(basic, VK_LEFT); // stays at the row's start
        log.push_back(c.Rgb());
        Press(basic, VK_RETURN);
        return mrNone;
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(log, (std::vector<std::string>{"86,52,18", "255,128,128", "255,128,128"}));
}

TEST_F(ColorDialogFixture, CustomColoursAreKeptWhenConfirmed)
{
    TColorDialog dlg(nullptr);
    dlg.SetColor(0x00102030);
    auto addAndAnswer = [&](const std::string& red, bool ok) {
        // red and ok are copied into the handler.
        test::SetModalHandler([&, red, ok](TForm& f) {
            ColorFields c{f};
            // Typing red 1 or 2 over 0x00102030 gives 0x00102001 and 0x00102002; each confirmed
            // add goes to the front of the custom list, while the cancelled third is dropped and
            // unused slots stay white.
            c.Type("RedEdit", red);
            test::Click(Find<TSpeedButton>(f, "AddCustomButton"), 5, 5);
            Press(Find<TWinControl>(f, "RedEdit"), ok ? VK_RETURN : VK_ESCAPE);
            return mrNone;
        });
        return dlg.Execute();
    };
    EXPECT_TRUE(addAndAnswer("1", true));
    EXPECT_TRUE(addAndAnswer("2", true));
    EXPECT_FALSE(addAndAnswer("3", false));
    const auto& custom = dlg.GetCustomColors();
    EXPECT_EQ(custom[0], 0x00102002u); // the latest in front
    EXPECT_EQ(custom[1], 0x00102001u);
    EXPECT_EQ(custom[2], clWhite);
    EXPECT_EQ(dlg.GetColor(), 0x00102002u);
    // A custom field chosen by the mouse gives its colour.
    test::SetModalHandler([&](TForm& f) {
        // Point (38, 10) lies in the second custom cell, 0x00102001; mrOk confirms it over the
        // clBlack set before.
        test::Click(Find<TWinControl>(f, "CustomColors"), 28 + 10, 10);
        return mrOk;
    });
    dlg.SetColor(clBlack);
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.GetColor(), 0x00102001u);
}

TEST_F(ColorDialogFixture, PaintedFieldsShowTheirColours)
{
    TColorDialog dlg(nullptr);
    dlg.SetColor(0x0000FF00);
    test::SetModalHandler([&](TForm& f) {
        auto& basic = Find<TWinControl>(f, "BasicColors");
        TBitmap shot = test::RenderToBitmap(basic);
        // Cell centres sit 12 pixels into each 28 by 24 cell; colours read in 0x00BBGGRR order.
        EXPECT_EQ(shot.Canvas().GetPixel(28 * 0 + 12, 24 * 1 + 12), 0x000000FFu); // red
        EXPECT_EQ(shot.Canvas().GetPixel(28 * 2 + 12, 24 * 1 + 12), 0x0000FF00u); // green
        TBitmap preview = test::RenderToBitmap(Find<TPanel>(f, "Preview"));
        EXPECT_EQ(preview.Canvas().GetPixel(100, 30), 0x0000FF00u);
        return mrCancel;
    });
    EXPECT_FALSE(dlg.Execute());
}

TEST(QuestionDialog, AnswersByKeysAndButtons)
{
    struct Case {
        const char* name;
        std::function<void(TForm&)> act;
        TModalResult expected;
    };
    // Enter and Y answer yes, N answers no, and Escape or closing the form gives mrCancel.
    const std::vector<Case> cases = {
        {"Enter", [](TForm& f) { Press(f, VK_RETURN); }, mrYes},
        {"Y", [](TForm& f) { Press(f, 'Y'); }, mrYes},
        {"N", [](TForm& f) { Press(f, 'N'); }, mrNo},
        {"Escape", [](TForm& f) { Press(f, VK_ESCAPE); }, mrCancel},
        {"No button", [](TForm& f) { test::Click(Find<TSpeedButton>(f, "NoButton"), 5, 5); }, mrNo},
        {"Yes button", [](TForm& f) { test::Click(Find<TSpeedButton>(f, "YesButton"), 5, 5); }, mrYes},
        {"closed", [](TForm& f) { f.Close(); }, mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        test::SetModalHandler([&](TForm& f) {
            text = f.GetCaption() + ": " + Find<TLabel>(f, "TextLabel").GetCaption();
            c.act(f);
            return mrNone;
        });
        EXPECT_EQ(QuestionDlg("Save", "Replace x.txt?"), c.expected);
        EXPECT_EQ(text, "Save: Replace x.txt?");
    }
    // With no handler the question is answered with mrCancel.
    test::SetModalHandler(nullptr);
    EXPECT_EQ(QuestionDlg("Save", "Replace?"), mrCancel);
}

} // namespace
