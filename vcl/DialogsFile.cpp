// The open and save dialogs' own form: a folder list, a file list under the
// chosen filter, a name field and the filter choice.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "vcl/Cp1252.h"
#include "vcl/Dialogs.h"
#include "vcl/Grids.h"
#include "vcl/internal/DialogsForms.h"

namespace vcl {

namespace {

namespace fs = std::filesystem;

// One choice of the filter box: the text it shows and the masks that select files. ParseFilter
// never leaves Masks empty.
struct TFilterEntry {
    std::string Description;
    std::vector<std::string> Masks;
};

// Strips spaces and tabs at both ends; text that is all blanks gives an empty string.
std::string Trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Splits on ';', trims each piece and drops empty pieces, so " *.txt ; ;*.log" gives {"*.txt",
// "*.log"}. Input with no masks gives an empty list, which callers replace with "*".
std::vector<std::string> SplitMasks(const std::string& s)
{
    std::vector<std::string> masks;
    std::size_t start = 0;
    for (;;) {
        const std::size_t semi = s.find(';', start);
        std::string m = Trimmed(s.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (!m.empty()) masks.push_back(std::move(m));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    return masks;
}

// "Description|mask;mask|..." into its pairs; a description without masks
// lists every file. An empty filter gives one entry for all files.
std::vector<TFilterEntry> ParseFilter(const std::string& Filter)
{
    // Splits on every '|' and keeps empty parts, so "A|*.a|B|*.b" gives four parts and "" gives
    // one empty part.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = Filter.find('|', start);
        parts.push_back(Filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<TFilterEntry> entries;
    // Takes the parts in pairs. An odd last part becomes a description that lists every file, so
    // "Text|*.txt|All" gives {"Text", {"*.txt"}} and {"All", {"*"}}.
    for (std::size_t i = 0; i + 1 <= parts.size(); i += 2) {
        TFilterEntry e;
        e.Description = parts[i];
        if (i + 1 < parts.size()) e.Masks = SplitMasks(parts[i + 1]);
        if (e.Masks.empty()) e.Masks.push_back("*");
        // "Text|*.txt|" leaves an empty last part; this check keeps it from becoming a blank
        // entry. An empty filter also stops here and falls back to the entry below.
        if (e.Description.empty() && i + 1 >= parts.size()) break; // a trailing "|"
        entries.push_back(std::move(e));
    }
    if (entries.empty()) entries.push_back({"All files", {"*"}});
    return entries;
}

// Only A to Z are folded; all other bytes, including letters above 127, compare as they are.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "*" and "?" against a name, ASCII letters without regard to case; "*.*"
// matches every name, also one without a dot.
bool WildMatch(std::string_view Pattern, std::string_view Name)
{
    if (Pattern == "*.*") Pattern = "*";
    // Matches greedily with one backtrack point. starP remembers the last '*' and starN the name
    // position it started to absorb; on a mismatch the star takes one more character and matching
    // resumes after it. For example, "a*c" against "abcc" first pairs 'c' with the first 'c', then
    // fails at the end and retries with the star holding "bc".
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < Name.size()) {
        if (p < Pattern.size() && Pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < Pattern.size() && (Pattern[p] == '?' || LowerAscii(Pattern[p]) == LowerAscii(Name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < Pattern.size() && Pattern[p] == '*') ++p;
    // Once the name is used up, trailing stars match the empty rest, and anything else left in the
    // pattern means no match.
    return p == Pattern.size();
}

// Compares case-folded bytes as unsigned values, so bytes above 127 sort after ASCII, and a prefix
// sorts first. Names equal but for case fall back to plain order, for example "B" before "b", so
// the sort order is strict.
bool LessNoCase(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = LowerAscii(a[i]), y = LowerAscii(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

constexpr int kListRowHeight = 18;

// Navigate reads a folder into folders_ and all_, and FillFiles filters all_ by masks_ into
// files_. The grids' rows map one to one onto folders_ and files_, so a row number indexes those
// vectors directly, except for the single blank row of an empty list.
class TFileDialogForm : public TForm {
public:
    TFileDialogForm(TFileDialog& Dialog, bool Save);
    // Shows the form modally; true with the chosen native path in Chosen.
    bool Run(std::string& Chosen);

private:
    TStringGrid* MakeList(const char* Name, int Left, int Width);
    void Navigate(const fs::path& Dir);
    void FillFiles();
    void FillList(TStringGrid& List, const std::vector<std::string>& Names);
    // The name in the field (else the selected file) confirmed, or used as
    // a folder or a mask.
    void Accept();
    void Refuse(const std::string& Why);
    void OpenFolderRow(int32_t Row);
    void GoUp();
    void ListKeys(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FieldKeys(TObject* Sender, uint16_t& Key, TShiftState Shift);
    // A root such as "/" has no relative path, so Up and ".." stop there.
    bool HasParent() const { return dir_.has_relative_path(); }

    // The form reads the dialog's options while it runs; only RunForm writes the result back to
    // the dialog.
    TFileDialog& dialog_;
    bool save_;
    // The folder shown, stored absolute and normalised without a trailing separator.
    fs::path dir_;
    std::vector<TFilterEntry> filters_;
    // The masks in use: those of the chosen filter, or a mask typed into the name field, which
    // stays in effect until the filter changes.
    std::vector<std::string> masks_;
    std::vector<std::string> folders_, files_; // native names, as listed
    std::vector<std::string> all_;             // every file of the folder
    TLabel* folderLabel_ = nullptr;
    TLabel* messageLabel_ = nullptr;
    TStringGrid* folderList_ = nullptr;
    TStringGrid* fileList_ = nullptr;
    TEdit* nameEdit_ = nullptr;
    TComboBox* filterCombo_ = nullptr;
    // The full native path that Accept sets just before closing with OK.
    std::string chosen_;
};

TFileDialogForm::TFileDialogForm(TFileDialog& Dialog, bool Save) : TForm(nullptr), dialog_(Dialog), save_(Save)
{
    detail::SetUpDialogForm(*this, Dialog.GetTitle().empty() ? (Save ? "Save As" : "Open") : Dialog.GetTitle(),
                            600, 404);
    detail::PlaceLabel(*this, "FolderCaption", "Folder:", 8, 12, 56);
    folderLabel_ = detail::PlaceLabel(*this, "FolderLabel", "", 64, 12, 480);
    auto* up = detail::PlaceControl<TSpeedButton>(*this, *this, "UpButton", 552, 6, 40, 26);
    up->SetCaption("Up");
    up->OnClick = [this](TObject*) { GoUp(); };

    folderList_ = MakeList("FolderList", 8, 200);
    fileList_ = MakeList("FileList", 216, 376);

    detail::PlaceLabel(*this, "NameCaption", "File name:", 8, 315, 90);
    nameEdit_ = detail::PlaceControl<TEdit>(*this, *this, "FileNameEdit", 100, 310, 380, 24);
    detail::PlaceLabel(*this, "FilterCaption", "Files of type:", 8, 347, 90);
    filterCombo_ = detail::PlaceControl<TComboBox>(*this, *this, "FilterCombo", 100, 342, 380, 24);
    filterCombo_->SetStyle(csDropDownList);
    // The OK button's result is mrNone, so a click does not close the form by itself; Accept sets
    // mrOk only for a usable path.
    detail::PlaceResultButton(*this, "OKButton", Save ? "Save" : "Open", mrNone, 496, 308)->OnClick =
        [this](TObject*) { Accept(); };
    detail::PlaceResultButton(*this, "CancelButton", "Cancel", mrCancel, 496, 340);
    messageLabel_ = detail::PlaceLabel(*this, "MessageLabel", "", 8, 378, 584);
    messageLabel_->Font().SetColor(0x000000C0);

    // Return accepts and Escape cancels from the name field, the filter box and the form itself.
    // The two lists have their own handler for Return, Backspace and Tab.
    nameEdit_->OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FieldKeys(s, k, sh); };
    filterCombo_->OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FieldKeys(s, k, sh); };
    folderList_->OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { ListKeys(s, k, sh); };
    fileList_->OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { ListKeys(s, k, sh); };
    OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FieldKeys(s, k, sh); };

    // Choosing a file row copies its name, converted to the field's Windows-1252 text, into the
    // name field and clears any earlier message.
    fileList_->OnSelectCell = [this](TObject*, int32_t, int32_t Row, bool&) {
        if (Row >= 0 && Row < static_cast<int32_t>(files_.size())) {
            nameEdit_->SetText(Utf8ToCp1252(files_[static_cast<std::size_t>(Row)]));
            messageLabel_->SetCaption("");
        }
    };
    // Accepts only on a real file row, not on the blank row of an empty list.
    fileList_->OnDblClick = [this](TObject*) {
        if (fileList_->HasSelection() && fileList_->GetRow() < static_cast<int32_t>(files_.size())) Accept();
    };
    folderList_->OnDblClick = [this](TObject*) {
        if (folderList_->HasSelection()) OpenFolderRow(folderList_->GetRow());
    };

    filters_ = ParseFilter(Dialog.GetFilter());
    for (const TFilterEntry& f : filters_) filterCombo_->Items().Add(f.Description);
    int32_t index = Dialog.GetFilterIndex();
    // FilterIndex counts from 1. An out-of-range value falls back to the first filter, which
    // always exists.
    if (index < 1 || index > static_cast<int32_t>(filters_.size())) index = 1;
    filterCombo_->SetItemIndex(index - 1);
    masks_ = filters_[static_cast<std::size_t>(index - 1)].Masks;
    // A new filter replaces masks_, including a mask typed into the name field, and refilters the
    // folder without reading it again.
    filterCombo_->OnChange = [this](TObject*) {
        const int i = filterCombo_->GetItemIndex();
        if (i < 0 || i >= static_cast<int>(filters_.size())) return;
        masks_ = filters_[static_cast<std::size_t>(i)].Masks;
        FillFiles();
    };

    // Where to start: the initial folder, the folder of the file name, the
    // working directory.
    std::error_code ec;
    // The error code keeps these calls from throwing; a failed check counts as not a folder.
    const fs::path name(Dialog.GetFileName());
    fs::path start = Dialog.GetInitialDir();
    if (start.empty() || !fs::is_directory(start, ec)) start = name.parent_path();
    if (start.empty() || !fs::is_directory(start, ec)) start = fs::current_path(ec);
    // The field gets only the file-name part; the folder part was used above only to choose where
    // to start.
    nameEdit_->SetText(Utf8ToCp1252(name.filename().string()));
    Navigate(start);
    // The offered name's file is the list's current row.
    const auto offered = std::find(files_.begin(), files_.end(), name.filename().string());
    if (offered != files_.end() && !name.filename().empty())
        fileList_->SetRow(static_cast<int32_t>(offered - files_.begin()));
    SetActiveControl(nameEdit_);
    nameEdit_->SelectAll();
}

// Sets up a one-column grid as a plain list: no fixed rows or columns, no grid lines, whole-row
// selection and vertical scrolling only.
TStringGrid* TFileDialogForm::MakeList(const char* Name, int Left, int Width)
{
    auto* g = detail::PlaceControl<TStringGrid>(*this, *this, Name, Left, 40, Width, 262);
    g->SetColCount(1);
    g->SetRowCount(1);
    g->SetFixedCols(0);
    g->SetFixedRows(0);
    g->SetDefaultRowHeight(kListRowHeight);
    g->SetGridLineWidth(0);
    g->SetOptions({goRowSelect, goDrawFocusSelected});
    g->SetScrollBars(ssVertical);
    g->SetColor(clWindow);
    g->SetColWidths(0, Width - 20);
    return g;
}

// A grid keeps at least one row, so an empty list shows a single blank row, and callers check the
// row against the vector's size before using it. The list scrolls to the top and the selection is
// cleared, so an old row is not read as part of the new list.
void TFileDialogForm::FillList(TStringGrid& List, const std::vector<std::string>& Names)
{
    List.SetRowCount(std::max<int32_t>(1, static_cast<int32_t>(Names.size())));
    for (std::size_t i = 0; i < Names.size(); ++i) List.SetCells(0, static_cast<int32_t>(i), Utf8ToCp1252(Names[i]));
    if (Names.empty()) List.SetCells(0, 0, "");
    List.SetTopRow(0);
    List.ClearSelection();
    List.Invalidate();
}

// Builds the new listing before touching any member, so a folder that cannot be opened leaves the
// current one shown and a message appears. Names starting with '.' are hidden unless ShowHidden is
// set. Entries whose type cannot be read are listed as files, and an error while reading ends the
// listing with what was read.
void TFileDialogForm::Navigate(const fs::path& Dir)
{
    std::error_code ec;
    fs::path dir = fs::absolute(Dir, ec).lexically_normal();
    if (ec) return Refuse("The folder cannot be opened.");
    // For example, "/home/user/" becomes "/home/user". Roots keep their separator because they
    // have no relative path.
    if (dir.has_relative_path() && !dir.has_filename()) dir = dir.parent_path(); // no trailing "/"
    std::vector<std::string> folders, files;
    fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    if (ec) return Refuse("The folder cannot be opened.");
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string n = it->path().filename().string();
        if (n.empty() || (n[0] == '.' && !dialog_.GetShowHidden())) continue;
        std::error_code e2;
        if (it->is_directory(e2)) folders.push_back(n);
        else files.push_back(n);
    }
    std::sort(folders.begin(), folders.end(), LessNoCase);
    std::sort(files.begin(), files.end(), LessNoCase);
    dir_ = dir;
    folders_.clear();
    // ".." leads the list only when there is a parent folder; the sorted folder names follow it.
    if (HasParent()) folders_.push_back("..");
    folders_.insert(folders_.end(), folders.begin(), folders.end());
    all_ = std::move(files);
    folderLabel_->SetCaption(Utf8ToCp1252(dir_.string()));
    messageLabel_->SetCaption("");
    FillList(*folderList_, folders_);
    FillFiles();
}

// A file is kept when any mask matches it. The order of all_ is preserved, so files_ stays sorted.
void TFileDialogForm::FillFiles()
{
    files_.clear();
    for (const std::string& n : all_)
        if (std::any_of(masks_.begin(), masks_.end(), [&](const std::string& m) { return WildMatch(m, n); }))
            files_.push_back(n);
    FillList(*fileList_, files_);
}

// The form stays open with the reason shown.
void TFileDialogForm::Refuse(const std::string& Why)
{
    MessageBeep();
    messageLabel_->SetCaption(Why);
}

// Rows past folders_, such as the blank row of an empty list, are ignored.
void TFileDialogForm::OpenFolderRow(int32_t Row)
{
    if (Row < 0 || Row >= static_cast<int32_t>(folders_.size())) return;
    const std::string& n = folders_[static_cast<std::size_t>(Row)];
    if (n == "..") GoUp();
    else Navigate(dir_ / n);
}

void TFileDialogForm::GoUp()
{
    if (HasParent()) Navigate(dir_.parent_path());
}

// Works in this order. An empty field falls back to the selected file. A name containing * or ?
// becomes a mask, after opening its folder part. An existing folder is opened. Anything else must
// be an existing file to open, or a name to save in an existing folder.
void TFileDialogForm::Accept()
{
    std::string typed = Trimmed(nameEdit_->GetText());
    if (typed.empty()) {
        if (!fileList_->HasSelection() || fileList_->GetRow() >= static_cast<int32_t>(files_.size()))
            return Refuse("Type or choose a file name.");
        typed = Utf8ToCp1252(files_[static_cast<std::size_t>(fileList_->GetRow())]);
        nameEdit_->SetText(typed);
    }
    // The field holds Windows-1252 text, while paths are built from native UTF-8 names.
    const std::string native = Cp1252ToUtf8(typed);
    if (native.find_first_of("*?") != std::string::npos) {
        // A mask: the file list shows what matches it.
        const fs::path p(native);
        if (p.has_parent_path()) {
            Navigate(p.is_absolute() ? p.parent_path() : dir_ / p.parent_path());
        }
        masks_ = SplitMasks(p.filename().string());
        if (masks_.empty()) masks_.push_back("*");
        FillFiles();
        return;
    }
    fs::path p(native);
    if (!p.is_absolute()) p = dir_ / p;
    p = p.lexically_normal();
    std::error_code ec;
    // A typed folder is opened and the field is cleared.
    if (fs::is_directory(p, ec)) {
        Navigate(p);
        nameEdit_->SetText("");
        return;
    }
    if (!p.has_filename()) return Refuse("Type or choose a file name.");
    if (save_) {
        // For example, "report" with DefaultExt "txt" becomes "report.txt"; a name that already
        // has an extension is kept as typed.
        if (!p.has_extension() && !dialog_.GetDefaultExt().empty())
            p += "." + Cp1252ToUtf8(dialog_.GetDefaultExt());
        // Saving accepts a new or an existing file as long as its folder exists; nothing here asks
        // before replacing a file.
        if (!fs::is_directory(p.parent_path(), ec)) return Refuse("The folder does not exist.");
    } else if (!fs::exists(p, ec) || fs::is_directory(p, ec)) {
        return Refuse("The file does not exist.");
    }
    chosen_ = p.string();
    SetModalResult(mrOk);
}

// Return opens the chosen folder row or accepts the chosen file row, Backspace goes up a folder,
// and Tab moves the focus. Other keys go on to FieldKeys for Return and Escape.
void TFileDialogForm::ListKeys(TObject* Sender, uint16_t& Key, TShiftState Shift)
{
    if (Key == VK_RETURN) {
        if (Sender == folderList_) {
            if (folderList_->HasSelection()) OpenFolderRow(folderList_->GetRow());
        } else if (fileList_->HasSelection() && fileList_->GetRow() < static_cast<int32_t>(files_.size())) {
            Accept();
        } else {
            Refuse("Type or choose a file name.");
        }
        Key = 0;
    } else if (Key == VK_BACK) {
        GoUp();
        Key = 0;
    } else if (Key == VK_TAB) {
        // The grids take every key; here Tab leaves the list.
        Key = 0;
        SelectNext(!Shift.Contains(ssShift));
    } else {
        FieldKeys(Sender, Key, Shift);
    }
}

void TFileDialogForm::FieldKeys(TObject*, uint16_t& Key, TShiftState)
{
    if (Key == VK_RETURN) {
        Key = 0;
        Accept();
    } else if (Key == VK_ESCAPE) {
        Key = 0;
        SetModalResult(mrCancel);
    }
}

// Returns false after Cancel or Escape, which leave chosen_ empty.
bool TFileDialogForm::Run(std::string& Chosen)
{
    if (detail::RunDialogForm(*this) != mrOk || chosen_.empty()) return false;
    Chosen = chosen_;
    return true;
}

} // namespace

// The error code is cleared first, and fileName_ changes only when a path was chosen.
bool TFileDialog::RunForm(bool Save)
{
    extendedError_ = 0;
    std::string chosen;
    TFileDialogForm form(*this, Save);
    if (!form.Run(chosen)) return false;
    fileName_ = chosen;
    return true;
}

} // namespace vcl
