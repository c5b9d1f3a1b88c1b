// Report list data: columns, check marks, formats, sorting, copies and files.
#include "widgetkit/PYX_replist.h"

#include "corekit/PYX_filesys.h"
#include "corekit/PYX_streams.h"
#include "corekit/PYX_stringl.h"
#include "vcl/Clipboard.h"
#include "vcl/Cp1252.h"

#include <algorithm>
#include <limits>
#include <new>

namespace PYX_replist {

namespace {
// Byte limits enforced through Cut: column names at 50, column formats at 80, stored cell texts at
// 255.
constexpr std::size_t kNameLen = 50;
constexpr std::size_t kFormatLen = 80;
constexpr std::size_t kCellLen = 255;
// Written into the replist start tag; FindDocumentStart and CheckIfValidReplist look for its
// lower-cased form to recognise a document.
constexpr char kSignature[] = "ZERUZaraz";

// New and cleared columns are named from their 1-based number, e.g. "C-3".
std::string ColDefaultName(int32_t c) { return "C-" + std::to_string(c); }

// Truncates by bytes; shorter strings pass unchanged.
std::string Cut(std::string s, std::size_t n)
{
    if (s.size() > n) s.resize(n);
    return s;
}

// Strips spaces, tabs, CR and LF at both ends; an all-blank input yields an empty string.
std::string TrimBlanks(std::string_view s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
    return std::string(s.substr(a, b - a));
}

bool Contains(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }

// Restores the storage's change notification on every path.
struct DetachChange {
    PYX_dstruct::TStringArray& s;
    vcl::TNotifyEvent saved;
    explicit DetachChange(PYX_dstruct::TStringArray& a) : s(a), saved(std::move(a.OnChange)) { s.OnChange = nullptr; }
    ~DetachChange() { s.OnChange = std::move(saved); }
    DetachChange(const DetachChange&) = delete;
    DetachChange& operator=(const DetachChange&) = delete;
};
} // namespace

// ---------------------------------------------------------------------------
// Column formats

TColumnFormat ParseColumnFormat(std::string_view f)
{
    // The format reads "[#t tail][width]rest"; e.g. "[#c:5][120]a|b|c" gives ReadOnly, Type 'c',
    // DropDownCount 5, Width 120 and Rest "a|b|c".
    TColumnFormat r;
    const std::size_t close = f.find(']');
    // Without a leading '[' and a closing ']' there is no type group and the whole text counts as
    // Rest.
    if (f.empty() || f[0] != '[' || close == std::string_view::npos) {
        r.HasRest = !f.empty();
        r.Rest = std::string(f);
        return r;
    }
    r.HasTypeGroup = true;
    std::string_view g = f.substr(1, close - 1);
    std::size_t i = 0;
    if (i < g.size() && g[i] == '#') {
        r.ReadOnly = true;
        ++i;
    }
    // An empty group "[]" leaves Type 0; the type letter is compared in lower case.
    r.Type = i < g.size() ? static_cast<char>(vcl::AsciiLower(static_cast<unsigned char>(g[i]))) : 0;
    if (i < g.size()) ++i;
    r.TypeTail = std::string(g.substr(i));
    if ((r.Type == 'c' || r.Type == 'l') && !r.TypeTail.empty() && r.TypeTail[0] == ':') {
        const int64_t n = ScanMarkerNumber(r.TypeTail, 1);
        // Only list types 'c' and 'l' read a drop-down count after ':', clamped to 0..1000.
        r.DropDownCount = static_cast<int32_t>(std::clamp<int64_t>(n, 0, 1000));
    }
    std::string_view rest = f.substr(close + 1);
    r.HasRest = !rest.empty();
    if (!rest.empty() && rest[0] == '[') {
        const std::size_t c2 = rest.find(']');
        if (c2 != std::string_view::npos) {
            const int64_t w = ScanMarkerNumber(rest.substr(1, c2 - 1), 0);
            // A width group that is missing a number or holds one below 1 means 200; larger values
            // are capped at 10000.
            r.Width = w < 1 ? 200 : static_cast<int32_t>(std::min<int64_t>(w, 10000));
            rest = rest.substr(c2 + 1);
        }
    }
    r.Rest = std::string(rest);
    return r;
}

int64_t ScanMarkerNumber(std::string_view s, std::size_t from) noexcept
{
    // Leading spaces and one sign are allowed; scanning stops at the first non-digit, so "  -12x"
    // gives -12 and text without digits gives 0.
    std::size_t i = from;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        neg = s[i] == '-';
        ++i;
    }
    int64_t n = 0;
    // Digits stop accumulating once the value reaches 2^40, and the result is clamped to that, so
    // long digit runs cannot overflow.
    constexpr int64_t kCap = int64_t{1} << 40;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (n < kCap) n = n * 10 + (s[i] - '0');
        ++i;
    }
    if (n > kCap) n = kCap;
    return neg ? -n : n;
}

std::string CellDefaultValue(std::string_view Format, int32_t Row)
{
    const TColumnFormat f = ParseColumnFormat(Format);
    // A format without a type group is itself the default text.
    if (!f.HasTypeGroup) return f.Rest;
    if (f.ReadOnly || !f.HasRest) return {};
    const std::string& rest = f.Rest;
    const std::string low = vcl::AsciiLowerCase(rest);
    switch (f.Type) {
    case 'c':
    // List types default to their first '|'-separated item; "a|b|c" gives "a".
    case 'l': return rest.substr(0, rest.find('|'));
    case 'd': return rest;
    case 'e':
    case 'f':
    case 'h':
    case 'i': {
        // The "rix" marker is found anywhere, ignoring case, but its number is always scanned from
        // offset 3 of Rest.
        if (!Contains(low, "rix")) return rest;
        // The digits count is bounded by the cell (255); decimals by 18.
        int64_t n = ScanMarkerNumber(rest, 3);
        if (f.Type == 'e' || f.Type == 'f') {
            n = std::clamp<int64_t>(n, 0, 18);
            // Types 'e' and 'f' format the row number with up to 18 decimals.
            return PYX_stringl::strff(Row, 1, static_cast<int32_t>(n));
        }
        if (f.Type == 'h') {
            // Hex width is 1..8 digits; a negative row is shown through its 32-bit pattern, so row
            // -1 with 4 digits gives "FFFF" and row 255 gives "00FF".
            n = std::clamp<int64_t>(n, 0, 8);
            if (n == 0) n = 1;
            static constexpr char hex[] = "0123456789ABCDEF";
            std::string s(static_cast<std::size_t>(n), '0');
            uint32_t v = static_cast<uint32_t>(Row);
            for (int64_t k = n - 1; k >= 0; --k) {
                s[static_cast<std::size_t>(k)] = hex[v & 15u];
                v >>= 4;
            }
            return s;
        }
        // Decimal width is 1..254 digits; "rix4" on row 7 gives "0007", and "rix3" on row 12345
        // keeps only "345".
        n = std::clamp<int64_t>(n, 0, static_cast<int64_t>(kCellLen) - 1);
        if (n == 0) n = 1;
        const int64_t mag = Row < 0 ? -int64_t{Row} : int64_t{Row};
        std::string d = std::to_string(mag);
        // Zero-padded to n digits; only the last n digits are kept.
        if (static_cast<int64_t>(d.size()) > n) d = d.substr(d.size() - static_cast<std::size_t>(n));
        else d.insert(d.begin(), static_cast<std::size_t>(n) - d.size(), '0');
        return Row < 0 ? "-" + d : d;
    }
    case 's':
        if (Contains(low, "$pwd$")) {
            // The "$pwd$" marker makes a new generated password, its length read from offset 5 and
            // clamped to 0..255.
            const int64_t n = std::clamp<int64_t>(ScanMarkerNumber(rest, 5), 0, 255);
            return PYX_filesys::InventPassword(static_cast<int32_t>(n));
        }
        return rest;
    default: return {};
    }
}

// Escapes &, <, > and double quotes; all other bytes, including single quotes, pass through.
std::string HTMLEscape(std::string_view S)
{
    std::string out;
    out.reserve(S.size());
    for (char ch : S) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// TRLData

TRLData::TRLData(vcl::TComponent* AOwner) : vcl::TComponent(AOwner)
{
    try {
        // The storage always has at least one row, even while nrRows_ is 0, so column and row
        // attributes always have a place.
        cells_ = std::make_unique<PYX_dstruct::TStringArray>(nullptr);
        cells_->SetAllocRowsBy(10);
        cells_->Resize(1, 1);
        cells_->Clear();
        colNames_.assign(1, ColDefaultName(1));
        colFormats_.assign(1, std::string());
        checked_.assign(1, 0);
    } catch (const std::bad_alloc&) {
        // Allocation failures are reported as the component's own error type rather than
        // bad_alloc.
        throw EPYXRLDataError("Component \"" + GetName() + "\": failed to initialize (out of memory)");
    }
    // Event forwarding is connected only once the storage exists.
    ConnectStorage();
    RecalcWork();
}

TRLData::~TRLData() = default;

void TRLData::ConnectStorage()
{
    // The lambdas capture this, so they must be rebuilt whenever the storage moves to another
    // object (see SwapContent).
    cells_->OnBeforeSortExchange = [this](vcl::TObject* s, const std::string& in, std::string& out) {
        BeforeSortExchange(s, in, out);
    };
    cells_->OnChange = [this](vcl::TObject*) {
        if (OnCellsChange) OnCellsChange(this);
    };
    cells_->OnPercentDone = [this](vcl::TObject*, int32_t pc) {
        if (OnPercentDone) OnPercentDone(this, pc);
    };
}

void TRLData::RecalcWork() noexcept
{
    // Column 0 is included, hence nrCols_ + 1; e.g. 50 rows and 3 columns give 200 units and a
    // step of 3, and an empty table counts as 1 to avoid dividing by zero.
    workTotal_ = int64_t{nrRows_} * (int64_t{nrCols_} + 1);
    if (workTotal_ == 0) workTotal_ = 1;
    workStep_ = workTotal_ / 100 + 1;
}

void TRLData::Percent(int64_t Done)
{
    if (!OnPercentDone) return;
    // Fires only when the whole percentage changes; e.g. Done 100 of 200 reports 50 once, and
    // callers reset lastPercent_ to -1 so the next run starts fresh.
    const int32_t pc = static_cast<int32_t>(std::clamp<int64_t>(Done * 100 / std::max<int64_t>(1, workTotal_), 0, 100));
    if (pc == lastPercent_) return;
    lastPercent_ = pc;
    OnPercentDone(this, pc);
}

void TRLData::SetNrCols(int32_t n)
{
    // At least one column is always kept.
    n = std::max(1, n);
    if (n == nrCols_) return;
    // Everything is prepared first, so a failure leaves the table as it was.
    std::vector<std::string> names, formats;
    std::vector<uint8_t> checked;
    try {
        names = colNames_;
        formats = colFormats_;
        checked = checked_;
        names.resize(static_cast<std::size_t>(n));
        formats.resize(static_cast<std::size_t>(n));
        checked.resize(static_cast<std::size_t>(n), 0);
        // Only columns beyond the old count get default names; growing from 3 to 5 adds "C-4" and
        // "C-5".
        for (int32_t c = nrCols_ + 1; c <= n; ++c) names[static_cast<std::size_t>(c - 1)] = ColDefaultName(c);
    } catch (const std::bad_alloc&) {
        throw EPYXRLDataError("Component \"" + GetName() + "\": not enough memory on heap");
    }
    // The storage keeps at least one row, matching the constructor.
    if (!cells_->Resize(n, std::max(nrRows_, 1)))
        throw EPYXRLDataError("Component \"" + GetName() + "\": not enough memory on heap");
    // The metadata vectors are swapped in only after the storage resize succeeded.
    colNames_.swap(names);
    colFormats_.swap(formats);
    checked_.swap(checked);
    nrCols_ = n;
    RecalcWork();
}

void TRLData::SetNrRows(int32_t n)
{
    n = std::max(0, n);
    if (n == nrRows_) return;
    if (n >= 1) {
        if (!cells_->Resize(nrCols_, n))
            throw EPYXRLDataError("Component \"" + GetName() + "\": not enough memory on heap");
    } else {
        // Zero rows keeps one storage row, blanked in every column including 0 and with attribute
        // 0, while nrRows_ = 0 makes every row accessor refuse it.
        cells_->Resize(nrCols_, 1);
        for (int32_t c = 0; c <= nrCols_; ++c) cells_->SetString(c, 1, std::string());
        cells_->SetRowAttrib(1, 0);
    }
    nrRows_ = n;
    RecalcWork();
}

void TRLData::SetCommonHeader(const std::string& s)
{
    if (s != commonHeader_) commonHeader_ = s;
}

std::string TRLData::GetColName(int32_t c) const
{
    // Columns are numbered from 1; out-of-range numbers give an empty string.
    return c >= 1 && c <= nrCols_ ? colNames_[static_cast<std::size_t>(c - 1)] : std::string();
}

void TRLData::SetColName(int32_t c, const std::string& Name)
{
    // Names are cut to 50 bytes; out-of-range columns are ignored.
    if (c >= 1 && c <= nrCols_) colNames_[static_cast<std::size_t>(c - 1)] = Cut(Name, kNameLen);
}

std::string TRLData::GetColumnFormat(int32_t c) const
{
    return c >= 1 && c <= nrCols_ ? colFormats_[static_cast<std::size_t>(c - 1)] : std::string();
}

void TRLData::SetColumnFormat(int32_t c, const std::string& Fmt)
{
    // Formats are cut to 80 bytes; out-of-range columns are ignored.
    if (c >= 1 && c <= nrCols_) colFormats_[static_cast<std::size_t>(c - 1)] = Cut(Fmt, kFormatLen);
}

bool TRLData::GetCheckedCol(int32_t c) const noexcept
{
    return c >= 1 && c <= nrCols_ && checked_[static_cast<std::size_t>(c - 1)] != 0;
}

// In a check column every non-empty stored text starts with a one-byte mark; switching the column
// on prepends an unchecked space (then cuts to 255), switching it off strips the first byte; empty
// cells stay empty, and no change event is raised.
void TRLData::SetCheckedCol(int32_t c, bool State)
{
    if (c < 1 || c > nrCols_ || GetCheckedCol(c) == State) return;
    checked_[static_cast<std::size_t>(c - 1)] = State ? 1 : 0;
    DetachChange guard(*cells_);
    for (int32_t r = 1; r <= nrRows_; ++r) {
        const std::string s = cells_->GetString(c, r);
        if (s.empty()) continue;
        cells_->SetString(c, r, State ? Cut(" " + s, kCellLen) : s.substr(1));
    }
}

int32_t TRLData::ColumnIndex(const std::string& Name, bool Partial) const
{
    const std::string want = vcl::AnsiLowerCase(Name);
    // Matching ignores case and runs from the last column, so among duplicate names the highest
    // number wins; with Partial an empty name matches the last column; -1 means none.
    for (int32_t c = nrCols_; c >= 1; --c) {
        const std::string n = vcl::AnsiLowerCase(colNames_[static_cast<std::size_t>(c - 1)]);
        if (Partial ? Contains(n, want) : n == want) return c;
    }
    return -1;
}

std::string TRLData::GetStored(int32_t Col, int32_t Row) const
{
    // Stored text is raw, including a check mark; column 0 is accepted as well.
    if (Col < 0 || Col > nrCols_ || Row < 1 || Row > nrRows_) return {};
    return cells_->GetString(Col, Row);
}

void TRLData::SetStored(int32_t Col, int32_t Row, const std::string& Text)
{
    if (Col < 0 || Col > nrCols_ || Row < 1 || Row > nrRows_) return;
    cells_->SetString(Col, Row, Cut(Text, kCellLen));
}

std::string TRLData::GetElem(int32_t Col, int32_t Row) const
{
    if (Col < 0 || Col > nrCols_ || Row < 1 || Row > nrRows_) return {};
    std::string s = cells_->GetString(Col, Row);
    // The leading check mark is stripped so callers see only the text.
    if (IsCheckCol(Col) && !s.empty()) s.erase(0, 1);
    return s;
}

void TRLData::SetElem(int32_t Col, int32_t Row, const std::string& Text)
{
    if (Col < 0 || Col > nrCols_ || Row < 1 || Row > nrRows_) return;
    if (IsCheckCol(Col)) {
        const std::string cur = cells_->GetString(Col, Row);
        // The existing mark survives the new text; e.g. stored "Xabc" set to "new" becomes "Xnew",
        // and an empty cell gets the unchecked mark.
        const char mark = cur.empty() ? ' ' : cur[0];
        cells_->SetString(Col, Row, Cut(std::string(1, mark) + Text, kCellLen));
    } else {
        cells_->SetString(Col, Row, Cut(Text, kCellLen));
    }
}

bool TRLData::GetElemChecked(int32_t Col, int32_t Row) const
{
    if (!IsCheckCol(Col) || Row < 1 || Row > nrRows_) return false;
    const std::string s = cells_->GetString(Col, Row);
    // Any first byte other than a space counts as checked.
    return !s.empty() && s[0] != ' ';
}

void TRLData::SetElemChecked(int32_t Col, int32_t Row, bool State)
{
    if (!IsCheckCol(Col) || Row < 1 || Row > nrRows_) return;
    std::string s = cells_->GetString(Col, Row);
    // An empty cell becomes just the mark, "X" or " ".
    if (s.empty()) s = State ? "X" : " ";
    else s[0] = State ? 'X' : ' ';
    cells_->SetString(Col, Row, s);
}

void TRLData::SetAllCheckmarksOfCol(int32_t Col, bool State)
{
    if (!IsCheckCol(Col)) return;
    for (int32_t r = 1; r <= nrRows_; ++r) SetElemChecked(Col, r, State);
}

void TRLData::InvertAllCheckmarksOfCol(int32_t Col)
{
    if (!IsCheckCol(Col)) return;
    for (int32_t r = 1; r <= nrRows_; ++r) {
        std::string s = cells_->GetString(Col, r);
        if (s.empty()) s = "X";
        else s[0] = s[0] == 'X' ? ' ' : 'X';
        cells_->SetString(Col, r, s);
    }
}

int32_t TRLData::CountCheckedElemsInCol(int32_t Col) const
{
    if (!IsCheckCol(Col)) return 0;
    int32_t n = 0;
    for (int32_t r = 1; r <= nrRows_; ++r) n += GetElemChecked(Col, r) ? 1 : 0;
    return n;
}

int32_t TRLData::CountCheckedElemsInRow(int32_t Row) const
{
    int32_t n = 0;
    // Counts over columns 1..nrCols_; non-check columns always contribute 0.
    for (int32_t c = 1; c <= nrCols_; ++c) n += GetElemChecked(c, Row) ? 1 : 0;
    return n;
}

// Passed straight to the storage, which defines the conversion and the indexing.
vcl::Extended TRLData::GetAsNumber(int32_t Col, int32_t Row) const { return cells_->GetAsNumber(Col, Row); }

std::string TRLData::GetCellDefaultValue(int32_t Col, int32_t Row) const
{
    // The column's format decides the default; see CellDefaultValue.
    return CellDefaultValue(GetColumnFormat(Col), Row);
}

void TRLData::Fill(const std::string& Text)
{
    const std::string plain = Cut(Text, kCellLen);
    bool anyChecked = false;
    // With no check column the storage's own Fill is used; otherwise each cell is set so marks are
    // kept.
    for (int32_t c = 1; c <= nrCols_; ++c) anyChecked = anyChecked || IsCheckCol(c);
    if (!anyChecked) {
        // Column 0 keeps its texts.
        std::vector<std::string> col0;
        col0.reserve(static_cast<std::size_t>(std::max(nrRows_, 1)));
        // Column 0 is saved first because the storage's Fill overwrites every column.
        for (int32_t r = 1; r <= std::max(nrRows_, 1); ++r) col0.push_back(cells_->GetString(0, r));
        {
            DetachChange guard(*cells_);
            cells_->Fill(plain);
            for (int32_t r = 1; r <= std::max(nrRows_, 1); ++r)
                cells_->SetString(0, r, col0[static_cast<std::size_t>(r - 1)]);
            // With zero rows the placeholder storage row is blanked again, so filling never makes
            // a row appear.
            if (nrRows_ == 0)
                for (int32_t c = 1; c <= nrCols_; ++c) cells_->SetString(c, 1, std::string());
        }
        if (OnCellsChange) OnCellsChange(this);
        return;
    }
    {
        DetachChange guard(*cells_);
        for (int32_t c = 1; c <= nrCols_; ++c)
            for (int32_t r = 1; r <= nrRows_; ++r) {
                if (IsCheckCol(c)) {
                    const std::string cur = cells_->GetString(c, r);
                    const char mark = cur.empty() ? ' ' : cur[0];
                    cells_->SetString(c, r, Cut(std::string(1, mark) + Text, kCellLen));
                } else {
                    cells_->SetString(c, r, plain);
                }
            }
    }
    // Column 0 is not touched on this path, and one change event covers the whole fill.
    if (OnCellsChange) OnCellsChange(this);
}

void TRLData::Clear()
{
    // Texts and column metadata are reset while the column and row counts stay; no change event is
    // raised.
    cells_->Clear();
    for (int32_t c = 1; c <= nrCols_; ++c) {
        colNames_[static_cast<std::size_t>(c - 1)] = ColDefaultName(c);
        colFormats_[static_cast<std::size_t>(c - 1)].clear();
        checked_[static_cast<std::size_t>(c - 1)] = 0;
    }
}

void TRLData::CopyRow(int32_t Source, int32_t Dest)
{
    // Both rows must exist, otherwise nothing is copied.
    if (Source < 1 || Source > nrRows_ || Dest < 1 || Dest > nrRows_) return;
    cells_->CopyRow(Source, Dest);
}

void TRLData::Sort(int32_t Col, int32_t ColSec, bool Ascending)
{
    // The sort settings are stored before the checks, so they are kept even when nothing is
    // sorted.
    sortCol_ = Col;
    sortColSec_ = ColSec;
    sortOrder_ = Ascending;
    lastPercent_ = -1;
    Percent(0);
    // An invalid column or fewer than two rows only reports 0 and 100 percent.
    if (Col < 0 || Col > nrCols_ || nrRows_ < 2) {
        Percent(workTotal_);
        lastPercent_ = -1;
        return;
    }
    // A secondary column is used only when it is a valid data column; column 0 is never secondary.
    const int32_t sec = ColSec >= 1 && ColSec <= nrCols_ ? ColSec : -1;
    const int32_t n = nrRows_;
    // The keys are made once per cell (mapped by the key event, then A..Z
    // lower-cased) into one buffer. Rows are sorted by the first eight bytes
    // of their key as one number, the rest of the key only on a tie; equal
    // keys keep their order. The result becomes the storage's permutation.
    struct Item {
        uint64_t prefix;
        uint32_t off, len;
        uint32_t off2, len2;
        int32_t row; // logical row before the sort, from 0
    };
    std::string buf;
    std::vector<Item> items(static_cast<std::size_t>(n));
    std::string in, out;
    // Keys pass through BeforeSortExchange only when a handler is set; only ASCII A..Z are
    // lowered, so other bytes compare by raw value, and items hold offsets because buf reallocates
    // as it grows.
    auto addKey = [&](int32_t c, int32_t r, uint32_t& off, uint32_t& len) {
        in = cells_->GetString(c, r);
        const std::string* t = &in;
        if (OnBeforeSortExchange) {
            BeforeSortExchange(this, in, out);
            t = &out;
        }
        off = static_cast<uint32_t>(buf.size());
        len = static_cast<uint32_t>(t->size());
        for (char ch : *t) buf.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch);
    };
    // Progress counts one unit per row for each key pass plus n for the sort and permutation.
    const int64_t total = int64_t{n} * (sec > 0 ? 3 : 2);
    const int64_t saveTotal = workTotal_;
    workTotal_ = total;
    // Progress is reported about every n/50 rows.
    const int32_t step = std::max<int32_t>(1, n / 50);
    buf.reserve(static_cast<std::size_t>(n) * 12);
    for (int32_t r = 1; r <= n; ++r) {
        Item& it = items[static_cast<std::size_t>(r - 1)];
        it.row = r - 1;
        addKey(Col, r, it.off, it.len);
        it.off2 = it.len2 = 0;
        if (r % step == 0) Percent(r);
    }
    if (sec > 0)
        for (int32_t r = 1; r <= n; ++r) {
            Item& it = items[static_cast<std::size_t>(r - 1)];
            addKey(sec, r, it.off2, it.len2);
            if (r % step == 0) Percent(int64_t{n} + r);
        }
    // Offsets and lengths are 32-bit, so a larger key buffer is refused with the out-of-memory
    // error.
    if (buf.size() > std::numeric_limits<uint32_t>::max()) throw EPYXRLDataError("Component \"" + GetName() + "\": not enough memory on heap");
    const char* base = buf.data();
    for (Item& it : items) {
        uint64_t p = 0;
        // The first eight key bytes are packed big-endian and shorter keys are zero-padded; e.g.
        // "ab" gives 0x6162000000000000, so comparing prefixes orders like comparing those bytes.
        for (uint32_t k = 0; k < 8; ++k)
            p = (p << 8) | (k < it.len ? static_cast<unsigned char>(base[it.off + k]) : 0u);
        it.prefix = p;
    }
    auto cmpText = [base](uint32_t oa, uint32_t la, uint32_t ob, uint32_t lb) {
        return std::string_view(base + oa, la).compare(std::string_view(base + ob, lb));
    };
    auto less = [&](const Item& a, const Item& b) {
        int cmp = 0;
        if (a.prefix != b.prefix) cmp = a.prefix < b.prefix ? -1 : 1;
        else if (a.len > 8 || b.len > 8 || a.len != b.len) cmp = cmpText(a.off, a.len, b.off, b.len);
        if (cmp == 0 && sec > 0) cmp = cmpText(a.off2, a.len2, b.off2, b.len2);
        if (cmp != 0) return Ascending ? cmp < 0 : cmp > 0;
        // Ties fall back to the original row in both directions, which makes std::sort stable and
        // keeps the ordering strict.
        return a.row < b.row;
    };
    std::sort(items.begin(), items.end(), less);
    Percent(total - n / 2);
    std::vector<int32_t> stored(static_cast<std::size_t>(n));
    // The current permutation is read first so the new one is composed with it: sorted row r takes
    // the storage row that logical row items[r-1].row + 1 had; e.g. keys b, a, c over storage rows
    // s1, s2, s3 give s2, s1, s3.
    for (int32_t r = 1; r <= n; ++r) stored[static_cast<std::size_t>(r - 1)] = cells_->GetSortOrder(r);
    for (int32_t r = 1; r <= n; ++r)
        cells_->SetSortOrder(r, stored[static_cast<std::size_t>(items[static_cast<std::size_t>(r - 1)].row)]);
    Percent(total);
    // The table's own work total is restored for later progress reports.
    workTotal_ = saveTotal;
    lastPercent_ = -1;
    if (OnCellsChange) OnCellsChange(this);
}

void TRLData::UnSort()
{
    // The remembered columns are cleared, and the storage returns to its unsorted row order.
    sortCol_ = -1;
    sortColSec_ = -1;
    cells_->UnSort();
}

void TRLData::BeforeSortExchange(vcl::TObject*, const std::string& InString, std::string& OutString)
{
    // By default the key is the cell text unchanged; the handler may rewrite OutString.
    OutString = InString;
    if (OnBeforeSortExchange) OnBeforeSortExchange(this, InString, OutString);
}

// ---------------------------------------------------------------------------
// Clipboard text

namespace {
struct Block {
    int32_t c1, r1, c2, r2;
    bool empty;
};
Block OrderBlock(int32_t c1, int32_t r1, int32_t c2, int32_t r2, int32_t cols, int32_t rows)
{
    // Corners may be given in any order and are clamped to the table; e.g. (5, 9, 2, 1) on 4
    // columns and 6 rows gives columns 2..4 and rows 1..6.
    Block b{std::max(1, std::min(c1, c2)), std::max(1, std::min(r1, r2)), std::min(cols, std::max(c1, c2)),
            std::min(rows, std::max(r1, r2)), false};
    // An empty block, e.g. when the table has zero rows, produces no text.
    b.empty = b.c1 > b.c2 || b.r1 > b.r2;
    return b;
}
} // namespace

std::string TRLData::BlockText(int32_t ColLow, int32_t RowLow, int32_t ColHigh, int32_t RowHigh, bool IncludeHeaders,
                               bool UseTabs) const
{
    // Tab separation uses the separator form; the fixed-width layout is used only without tabs.
    if (UseTabs) return BlockText(ColLow, RowLow, ColHigh, RowHigh, IncludeHeaders, std::string("\t"));
    const Block b = OrderBlock(ColLow, RowLow, ColHigh, RowHigh, nrCols_, nrRows_);
    if (b.empty) return {};
    std::vector<std::size_t> width(static_cast<std::size_t>(b.c2 - b.c1 + 1), 0);
    for (int32_t c = b.c1; c <= b.c2; ++c) {
        std::size_t& w = width[static_cast<std::size_t>(c - b.c1)];
        // Widths are measured on the stored text, including any check mark, so a check column is
        // one byte wider than its visible texts.
        for (int32_t r = b.r1; r <= b.r2; ++r) w = std::max(w, cells_->GetString(c, r).size());
        if (IncludeHeaders) w = std::max(w, GetColName(c).size());
    }
    std::string out;
    auto put = [&](int32_t c, const std::string& s) {
        // Every cell is padded to its column width plus one space; e.g. a widest text of 5 pads
        // each cell to 6.
        const std::size_t w = width[static_cast<std::size_t>(c - b.c1)] + 1;
        out += s;
        if (w > s.size()) out.append(w - s.size(), ' ');
    };
    if (IncludeHeaders) {
        for (int32_t c = b.c1; c <= b.c2; ++c) put(c, GetColName(c));
        // The header line is followed by a blank line.
        out += "\n\n";
    }
    for (int32_t r = b.r1; r <= b.r2; ++r) {
        for (int32_t c = b.c1; c <= b.c2; ++c) put(c, GetElem(c, r));
        out += '\n';
    }
    return out;
}

std::string TRLData::BlockText(int32_t ColLow, int32_t RowLow, int32_t ColHigh, int32_t RowHigh, bool IncludeHeaders,
                               const std::string& Separator) const
{
    const Block b = OrderBlock(ColLow, RowLow, ColHigh, RowHigh, nrCols_, nrRows_);
    if (b.empty) return {};
    std::string out;
    out.reserve(static_cast<std::size_t>(b.r2 - b.r1 + 1) * static_cast<std::size_t>(b.c2 - b.c1 + 1) * 8);
    if (IncludeHeaders) {
        for (int32_t c = b.c1; c <= b.c2; ++c) {
            // The separator goes between cells only, never at the line ends.
            if (c > b.c1) out += Separator;
            out += GetColName(c);
        }
        out += "\n\n";
    }
    for (int32_t r = b.r1; r <= b.r2; ++r) {
        for (int32_t c = b.c1; c <= b.c2; ++c) {
            if (c > b.c1) out += Separator;
            out += GetElem(c, r);
        }
        out += '\n';
    }
    return out;
}

void TRLData::CopyToClipBoard(int32_t ColLow, int32_t RowLow, int32_t ColHigh, int32_t RowHigh, bool IncludeHeaders,
                              bool UseTabs)
{
    // The same text as BlockText, so the clipboard and BlockText agree.
    vcl::Clipboard().SetAsText(BlockText(ColLow, RowLow, ColHigh, RowHigh, IncludeHeaders, UseTabs));
}

void TRLData::CopyToClipBoard(int32_t ColLow, int32_t RowLow, int32_t ColHigh, int32_t RowHigh, bool IncludeHeaders,
                              const std::string& Separator)
{
    vcl::Clipboard().SetAsText(BlockText(ColLow, RowLow, ColHigh, RowHigh, IncludeHeaders, Separator));
}

// ---------------------------------------------------------------------------
// Assignment

void TRLData::SwapContent(TRLData& o) noexcept
{
    // Swaps every piece of content, including the storage, but not the event handlers.
    std::swap(nrCols_, o.nrCols_);
    std::swap(nrRows_, o.nrRows_);
    colNames_.swap(o.colNames_);
    colFormats_.swap(o.colFormats_);
    checked_.swap(o.checked_);
    commonHeader_.swap(o.commonHeader_);
    std::swap(sortCol_, o.sortCol_);
    std::swap(sortColSec_, o.sortColSec_);
    std::swap(sortOrder_, o.sortOrder_);
    dataID_.swap(o.dataID_);
    std::swap(headerSortToggle_, o.headerSortToggle_);
    comment_.swap(o.comment_);
    cells_.swap(o.cells_);
    // Both sides reconnect because the storage's lambdas still point at the object that created
    // them.
    ConnectStorage();
    o.ConnectStorage();
    RecalcWork();
    o.RecalcWork();
}

void TRLData::Assign(const vcl::TPersistent* Source)
{
    const auto* src = dynamic_cast<const TRLData*>(Source);
    if (!src) {
        vcl::TComponent::Assign(Source);
        return;
    }
    if (src == this) return;
    // The copy is built aside and swapped in, so a failure changes nothing.
    TRLData tmp(nullptr);
    try {
        const PYX_dstruct::TStringArray& s = *src->cells_;
        tmp.cells_->SetAllocRowsBy(s.GetAllocRowsBy());
        if (!tmp.cells_->Resize(src->nrCols_, std::max(src->nrRows_, 1))) throw std::bad_alloc();
        const int32_t rows = std::max(src->nrRows_, 1);
        // Every row keeps its place in both orders: the storage row of the
        // source's sorted row r receives it, then the permutation is copied.
        tmp.cells_->UnSort();
        for (int32_t r = 1; r <= rows; ++r) {
            const int32_t stored = s.GetSortOrder(r);
            for (int32_t c = 0; c <= src->nrCols_; ++c) tmp.cells_->SetString(c, stored, s.GetString(c, r));
            tmp.cells_->SetRowAttrib(stored, s.GetRowAttrib(r));
        }
        for (int32_t r = 1; r <= rows; ++r) tmp.cells_->SetSortOrder(r, s.GetSortOrder(r));
        for (int32_t c = 1; c <= src->nrCols_; ++c) tmp.cells_->SetColAttrib(c, s.GetColAttrib(c));
        tmp.colNames_ = src->colNames_;
        tmp.colFormats_ = src->colFormats_;
        tmp.checked_ = src->checked_;
        tmp.commonHeader_ = src->commonHeader_;
        tmp.comment_ = src->comment_;
        tmp.dataID_ = src->dataID_;
    } catch (const std::bad_alloc&) {
        throw EPYXRLDataError("Component \"" + GetName() + "\": not enough memory on heap");
    }
    tmp.nrCols_ = src->nrCols_;
    tmp.nrRows_ = src->nrRows_;
    tmp.sortCol_ = src->sortCol_;
    tmp.sortColSec_ = src->sortColSec_;
    tmp.sortOrder_ = src->sortOrder_;
    tmp.headerSortToggle_ = src->headerSortToggle_;
    // Of the handlers, only the sort key handler is copied; the change and progress events stay
    // this object's.
    OnBeforeSortExchange = src->OnBeforeSortExchange;
    SwapContent(tmp);
    // One change event for the whole copy.
    if (OnCellsChange) OnCellsChange(this);
}

void TRLData::AssignTo(vcl::TPersistent& Dest) const
{
    // Routed through Assign so both directions share one path.
    if (auto* d = dynamic_cast<TRLData*>(&Dest)) {
        d->Assign(this);
        return;
    }
    vcl::TComponent::AssignTo(Dest);
}

// ---------------------------------------------------------------------------
// The XML document

std::string TRLData::XMLText(bool CreateHeader, const std::string& DataID) const
{
    using PYX_streams::XMLAttr;
    using PYX_streams::XMLEscape;
    std::string out;
    // The XML header line is written only on request; the rest always follows with CRLF line ends.
    if (CreateHeader) out += "<?xml version=\"1.0\"?>\r\n";
    out += "\r\n<!-- TRLData / PYX Component Suite -->\r\n";
    // The DataID parameter fills the id attribute that readers search for, while the stored
    // dataID_ goes into the separate dataid attribute.
    out += "<replist sig=\"" + std::string(kSignature) + "\" vers=\"1.0\" id=\"" + XMLEscape(DataID) + "\"" +
           XMLAttr("sortcol", std::to_string(sortCol_)) + XMLAttr("sortcolsec", std::to_string(sortColSec_)) +
           XMLAttr("sortorder", sortOrder_ ? "1" : "0") + XMLAttr("headersorttoggle", headerSortToggle_ ? "1" : "0") +
           XMLAttr("dataid", dataID_) + ">\r\n";
    out += " <numcols>" + std::to_string(nrCols_) + "</numcols>\r\n";
    out += " <numrows>" + std::to_string(nrRows_) + "</numrows>\r\n";
    out += " <commonheader>" + XMLEscape(commonHeader_) + "</commonheader>\r\n";
    out += " <comment>" + XMLEscape(comment_) + "</comment>\r\n";
    for (int32_t c = 1; c <= nrCols_; ++c) {
        const std::string col = XMLAttr("col", std::to_string(c));
        out += " <colname" + col + ">" + XMLEscape(GetColName(c)) + "</colname>\r\n";
        // Format and checked entries are written only for columns that have them.
        if (!GetColumnFormat(c).empty())
            out += " <columnformat" + col + ">" + XMLEscape(GetColumnFormat(c)) + "</columnformat>\r\n";
        if (GetCheckedCol(c)) out += " <checkedcolumn" + col + ">1</checkedcolumn>\r\n";
    }
    // Cells go out by logical (sorted) row with their raw stored text, marks included, and empty
    // cells are skipped, so a reloaded list holds its rows in the saved order.
    for (int32_t r = 1; r <= nrRows_; ++r)
        for (int32_t c = 0; c <= nrCols_; ++c) {
            const std::string s = cells_->GetString(c, r);
            if (s.empty()) continue;
            out += " <cell" + XMLAttr("c", std::to_string(c)) + XMLAttr("r", std::to_string(r)) + ">" +
                   XMLEscape(s) + "</cell>\r\n";
        }
    out += "</replist>\r\n";
    return out;
}

namespace {
// The line holding the start tag of a report list with the identifier; the
// offset just after that tag's ">" (npos when not found).
std::size_t FindDocumentStart(std::string_view text, const std::string& DataID, std::string* attrs)
{
    // The start tag must sit on one line holding both "<replist" and the signature, in any case;
    // an empty DataID accepts the first such tag, otherwise the trimmed id must match ignoring
    // case.
    const std::string want = vcl::AsciiLowerCase(DataID);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string low = vcl::AsciiLowerCase(std::string(text.substr(pos, end - pos)));
        const std::size_t at = low.find("<replist");
        if (at != std::string::npos && Contains(low, "zeruzaraz")) {
            const std::size_t close = low.find('>', at);
            if (close != std::string::npos) {
                // The attribute text is taken from the original line; offsets from the lowered
                // copy still apply because ASCII lowering keeps the length, and 8 skips
                // "<replist".
                const std::string a = std::string(text.substr(pos + at + 8, close - at - 8));
                std::string id;
                PYX_streams::XMLAttrString(a, "id", id);
                id = vcl::AsciiLowerCase(std::string(TrimBlanks(id)));
                if (want.empty() || id == want) {
                    if (attrs) *attrs = a;
                    return pos + close + 1;
                }
            }
        }
        pos = end;
        while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) ++pos;
    }
    return std::string_view::npos;
}

int32_t ToInt(std::string_view s, bool& ok)
{
    const std::string t(TrimBlanks(s));
    int64_t v = 0;
    std::size_t i = 0;
    bool neg = false;
    // Only trimmed text with one optional sign and digits is accepted; empty text or a sign alone
    // fails.
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
    if (i >= t.size()) {
        ok = false;
        return 0;
    }
    for (; i < t.size(); ++i) {
        // Stops once the value exceeds int32, before another multiply, so v cannot overflow.
        if (t[i] < '0' || t[i] > '9' || v > std::numeric_limits<int32_t>::max()) {
            ok = false;
            return 0;
        }
        v = v * 10 + (t[i] - '0');
    }
    v = neg ? -v : v;
    // The final range check still allows -2147483648, while 2147483648 and "12a" fail.
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) {
        ok = false;
        return 0;
    }
    return static_cast<int32_t>(v);
}
} // namespace

bool TRLData::ReadFromXMLString(const std::string& XMLText, const std::string& DataID)
{
    std::string attrs;
    // Parsing has two passes: collect the tags up to "</replist>", then check sizes, fill a
    // scratch table and swap it in, so a failed read leaves this object unchanged.
    const std::size_t start = FindDocumentStart(XMLText, DataID, &attrs);
    if (start == std::string::npos) return false;
    struct Item {
        TRepListXmlTag tag;
        std::string attrs, content;
    };
    std::vector<Item> items;
    std::string_view body(XMLText);
    std::size_t p = start;
    bool ended = false;
    while (!ended) {
        const std::size_t lt = body.find('<', p);
        if (lt == std::string_view::npos) break;
        std::size_t q = lt + 1;
        std::size_t nameEnd = q;
        while (nameEnd < body.size() && body[nameEnd] != '>' && body[nameEnd] != ' ' && body[nameEnd] != '\t' &&
               body[nameEnd] != '\r' && body[nameEnd] != '\n' && body[nameEnd] != '/')
            ++nameEnd;
        // An end tag stops the name scan at its '/', so the name is extended here to include it,
        // e.g. "/replist".
        if (nameEnd == q && nameEnd < body.size() && body[nameEnd] == '/') {
            ++nameEnd;
            while (nameEnd < body.size() && body[nameEnd] != '>' && body[nameEnd] != ' ') ++nameEnd;
        }
        const std::string name = vcl::AsciiLowerCase(std::string(body.substr(q, nameEnd - q)));
        const std::size_t gt = body.find('>', nameEnd);
        if (gt == std::string_view::npos) return false;
        if (name == "/replist") {
            ended = true;
            break;
        }
        // Comments, declarations, processing instructions and stray end tags are skipped.
        if (name.empty() || name[0] == '!' || name[0] == '?' || name[0] == '/') {
            p = gt + 1;
            continue;
        }
        const bool selfClosed = gt > nameEnd && body[gt - 1] == '/';
        std::string a(body.substr(nameEnd, gt - nameEnd - (selfClosed ? 1 : 0)));
        std::string content;
        std::size_t next = gt + 1;
        if (!selfClosed) {
            // The first following end tag of the same name closes the element; a tag with no end
            // tag fails the whole read.
            const std::string endTag = "</" + name + ">";
            // End tags are matched without regard to case.
            std::size_t e = next;
            for (;;) {
                e = body.find("</", e);
                if (e == std::string_view::npos) return false;
                if (e + endTag.size() <= body.size() &&
                    vcl::AsciiLowerCase(std::string(body.substr(e, endTag.size()))) == endTag)
                    break;
                e += 2;
            }
            content = std::string(body.substr(next, e - next));
            next = e + endTag.size();
        }
        TRepListXmlTag tag = xmlInvalid;
        // Names are matched against kRepListXmlTags by index; unknown tags are dropped.
        for (int k = 0; k < xmlEndReplist; ++k)
            if (name == kRepListXmlTags[k]) tag = static_cast<TRepListXmlTag>(k);
        if (tag != xmlInvalid) items.push_back({tag, std::move(a), std::move(content)});
        p = next;
    }
    if (!ended) return false;

    // Sizes first, validated before anything is allocated.
    int32_t cols = -1, rows = -1;
    for (const Item& it : items) {
        bool ok = true;
        // If numcols or numrows appears twice, the last one wins.
        if (it.tag == xmlNumCols) cols = ToInt(it.content, ok);
        if (it.tag == xmlNumRows) rows = ToInt(it.content, ok);
        if (!ok) return false;
    }
    // A missing numcols leaves -1 and fails; the cell limit counts column 0, and an empty table as
    // one row.
    if (cols < 1 || cols > kMaxDocumentColumns || rows < 0) return false;
    if ((int64_t{cols} + 1) * std::max<int64_t>(rows, 1) > kMaxDocumentCells) return false;

    TRLData tmp(nullptr);
    try {
        tmp.SetNrCols(cols);
        tmp.SetNrRows(rows);
    } catch (const EPYXRLDataError&) {
        return false;
    }
    // Column entries go through the setters, so out-of-range columns are ignored and texts cut;
    // cells use SetStored with the same range check and 255-byte cut.
    for (const Item& it : items) {
        int32_t c = -1, r = -1;
        const std::string text = PYX_streams::XMLUnescape(it.content);
        switch (it.tag) {
        case xmlCommonHd: tmp.commonHeader_ = text; break;
        case xmlComment: tmp.comment_ = text; break;
        case xmlColName:
            if (PYX_streams::XMLAttrInt(it.attrs, "col", c)) tmp.SetColName(c, text);
            break;
        case xmlColumnFormat:
            if (PYX_streams::XMLAttrInt(it.attrs, "col", c)) tmp.SetColumnFormat(c, text);
            break;
        case xmlCheckedColumn:
            if (PYX_streams::XMLAttrInt(it.attrs, "col", c) && c >= 1 && c <= cols)
                tmp.checked_[static_cast<std::size_t>(c - 1)] = TrimBlanks(text) == "1" ? 1 : 0;
            break;
        case xmlCell:
            if (PYX_streams::XMLAttrInt(it.attrs, "c", c) && PYX_streams::XMLAttrInt(it.attrs, "r", r))
                tmp.SetStored(c, r, text);
            break;
        default: break;
        }
    }
    int32_t v = 0;
    if (PYX_streams::XMLAttrInt(attrs, "sortcol", v)) tmp.sortCol_ = v;
    if (PYX_streams::XMLAttrInt(attrs, "sortcolsec", v)) tmp.sortColSec_ = v;
    if (PYX_streams::XMLAttrInt(attrs, "sortorder", v)) tmp.sortOrder_ = v != 0;
    if (PYX_streams::XMLAttrInt(attrs, "headersorttoggle", v)) tmp.headerSortToggle_ = v != 0;
    std::string id;
    // Without a dataid attribute the current identifier is kept.
    if (PYX_streams::XMLAttrString(attrs, "dataid", id)) tmp.dataID_ = id;
    else tmp.dataID_ = dataID_;
    SwapContent(tmp);
    // Loading always ends at 100 percent, then the counter resets for the next operation.
    Percent(workTotal_);
    lastPercent_ = -1;
    if (OnCellsChange) OnCellsChange(this);
    return true;
}

bool TRLData::ReadFromXMLStream(vcl::TStream& Stream, const std::string& DataID)
{
    // The whole stream is read into memory before parsing.
    return ReadFromXMLString(PYX_streams::StreamAsString(Stream), DataID);
}

bool TRLData::ReadFromOpenXMLFile(vcl::TTextFile& F, const std::string& DataID)
{
    std::string text;
    while (!F.Eof()) {
        text += F.ReadLn();
        text += "\r\n";
        // Only the last 64 characters are searched, so the check stays cheap per line, and reading
        // stops at the first "</replist>" so later content in the file is left unread.
        if (vcl::AsciiLowerCase(text.substr(text.size() > 64 ? text.size() - 64 : 0)).find("</replist>") !=
            std::string::npos)
            break;
    }
    return ReadFromXMLString(text, DataID);
}

bool TRLData::LoadFromXMLFile(const std::string& FileName, const std::string& DataID)
{
    // Opening and closing the file is done by the streams helper; this object only parses.
    return PYX_streams::LoadFromXMLFile(FileName, [&](vcl::TTextFile& F) { return ReadFromOpenXMLFile(F, DataID); });
}

void TRLData::WriteToOpenXMLFile(vcl::TTextFile& F, bool CreateHeader, const std::string& DataID) const
{
    F.Write(XMLText(CreateHeader, DataID));
}

void TRLData::WriteToXMLStream(vcl::TStream& Stream, bool CreateHeader, const std::string& DataID) const
{
    Stream.WriteBuffer(XMLText(CreateHeader, DataID));
}

void TRLData::SaveAsXMLFile(const std::string& FileName, const std::string& DataID) const
{
    // Saved files always get the XML header line.
    PYX_streams::SaveAsXMLFile(FileName, [&](vcl::TTextFile& F) { WriteToOpenXMLFile(F, true, DataID); });
}

bool CheckIfValidReplist(vcl::TStream& Stream, const std::string& DataID)
{
    const std::string want = vcl::AsciiLowerCase(DataID);
    bool eos = false;
    while (!eos) {
        const std::string line = vcl::AsciiLowerCase(PYX_streams::ReadLnStream(Stream, eos, 2));
        // Only the start tag line is checked; the rest of the document is not parsed.
        if (!Contains(line, "<replist") || !Contains(line, "zeruzaraz")) continue;
        std::string id;
        const std::size_t at = line.find(" id");
        if (at != std::string::npos) {
            std::size_t i = at + 3;
            while (i < line.size() && line[i] == ' ') ++i;
            // The id value must follow " id" with optional spaces around '=' and be in double
            // quotes; an unterminated quote takes the rest of the line.
            if (i < line.size() && line[i] == '=') {
                ++i;
                while (i < line.size() && line[i] == ' ') ++i;
                if (i < line.size() && line[i] == '"') {
                    const std::size_t e = line.find('"', i + 1);
                    id = line.substr(i + 1, e == std::string::npos ? std::string::npos : e - i - 1);
                }
            }
        }
        id = std::string(TrimBlanks(id));
        if (want.empty() || id == want) return true;
    }
    return false;
}

bool CheckIfValidReplist(const std::string& FileName, const std::string& DataID)
{
    // The file opens read-only; an open failure propagates as an exception.
    vcl::TFileStream f(FileName, vcl::fmOpenRead);
    return CheckIfValidReplist(f, DataID);
}

// ---------------------------------------------------------------------------
// Lines and HTML

int32_t TRLData::LoadLinesFromStream(int32_t Col, int32_t FirstRow, vcl::TStream& Stream)
{
    // An invalid column returns -1; rows before 1 are treated as row 1.
    if (Col < 1 || Col > nrCols_) return -1;
    FirstRow = std::max(1, FirstRow);
    const std::string text = PYX_streams::StreamAsString(Stream);
    // The lines, as offsets, counted before the table grows once.
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t e = text.find_first_of("\r\n", p);
        if (e == std::string::npos) e = text.size();
        lines.emplace_back(p, e - p);
        // A line ends at CR, LF or CRLF, CRLF counting once, and a final line ending adds no empty
        // line; e.g. "a\r\nb\n" gives two lines.
        if (e < text.size() && text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ++e;
        p = e + 1;
    }
    // The count is clamped so the last row fits int32 and the table stays within
    // kMaxDocumentCells; e.g. FirstRow 10 with room for 100 rows stores 91 of 500 lines.
    const int64_t room = int64_t{std::numeric_limits<int32_t>::max()} - FirstRow + 1;
    const int64_t maxRows = kMaxDocumentCells / (int64_t{nrCols_} + 1);
    int64_t n = std::min<int64_t>(static_cast<int64_t>(lines.size()), room);
    n = std::min<int64_t>(n, std::max<int64_t>(0, maxRows - FirstRow + 1));
    if (n <= 0) return 0;
    const int64_t last = FirstRow + n - 1;
    // The table grows once to fit and is never shrunk.
    if (last > nrRows_) SetNrRows(static_cast<int32_t>(last));
    const int64_t saveTotal = workTotal_;
    workTotal_ = n;
    lastPercent_ = -1;
    {
        DetachChange guard(*cells_);
        for (int64_t i = 0; i < n; ++i) {
            const auto& [off, len] = lines[static_cast<std::size_t>(i)];
            // SetElem keeps any check marks and cuts each line to 255 bytes.
            SetElem(Col, static_cast<int32_t>(FirstRow + i), text.substr(off, len));
            // workStep_ was recomputed for the table size, so reports come at regular intervals.
            if ((i + 1) % workStep_ == 0) Percent(i + 1);
        }
    }
    Percent(n);
    workTotal_ = saveTotal;
    lastPercent_ = -1;
    if (OnCellsChange) OnCellsChange(this);
    // The result is the number of lines stored, which may be fewer than the stream held.
    return static_cast<int32_t>(n);
}

int32_t TRLData::LoadLinesFromFile(int32_t Col, int32_t FirstRow, const std::string& FileName)
{
    vcl::TFileStream f(FileName, vcl::fmOpenRead);
    // The file opens read-only; an open failure propagates.
    return LoadLinesFromStream(Col, FirstRow, f);
}

void TRLData::BeforeHTMLExport(std::string& Text, int32_t Col, int32_t Row)
{
    // The handler receives HTML-escaped text and may change it before it goes into the page.
    if (OnBeforeHTMLExport) OnBeforeHTMLExport(this, Text, Col, Row);
}

std::string TRLData::HTMLTableText(int32_t ColLow, int32_t RowLow, int32_t ColHigh, int32_t RowHigh,
                                   const std::vector<int32_t>& ColWidths, int32_t Border, int32_t CellPadding,
                                   int32_t CellSpacing, bool IncludeHeaders, const std::string& Title,
                                   const std::string& BgColor, const std::string& FontFace)
{
    const Block b = OrderBlock(ColLow, RowLow, ColHigh, RowHigh, nrCols_, nrRows_);
    // Texts are escaped first and then converted from code page 1252 to UTF-8, matching the page's
    // declared charset.
    auto u = [](const std::string& s) { return vcl::Cp1252ToUtf8(s); };
    std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + u(HTMLEscape(Title)) +
                      "</title>\n</head>\n<body";
    if (!BgColor.empty()) out += " bgcolor=\"" + u(HTMLEscape(BgColor)) + "\"";
    out += ">\n";
    if (!FontFace.empty()) out += "<div style=\"font-family: " + u(HTMLEscape(FontFace)) + "\">\n";
    out += "<table";
    // Negative border, padding or spacing values leave that attribute out.
    if (Border >= 0) out += " border=\"" + std::to_string(Border) + "\"";
    if (CellPadding >= 0) out += " cellpadding=\"" + std::to_string(CellPadding) + "\"";
    if (CellSpacing >= 0) out += " cellspacing=\"" + std::to_string(CellSpacing) + "\"";
    out += ">\n";
    auto widthAttr = [&](int32_t c) -> std::string {
        const std::size_t k = static_cast<std::size_t>(c - b.c1);
        // ColWidths[0] belongs to the first exported column; missing entries or values below 1
        // give no width.
        if (k < ColWidths.size() && ColWidths[k] >= 1) return " width=\"" + std::to_string(ColWidths[k]) + "\"";
        return {};
    };
    const int64_t total = b.empty ? 1 : (int64_t{b.r2} - b.r1 + 1);
    lastPercent_ = -1;
    const int64_t saveTotal = workTotal_;
    workTotal_ = total;
    if (!b.empty) {
        if (IncludeHeaders) {
            out += "<tr>";
            for (int32_t c = b.c1; c <= b.c2; ++c) {
                std::string t = HTMLEscape(GetColName(c));
                // Header cells are passed to the handler with row 0.
                BeforeHTMLExport(t, c, 0);
                out += "<th" + widthAttr(c) + ">" + u(t) + "</th>";
            }
            out += "</tr>\n";
        }
        for (int32_t r = b.r1; r <= b.r2; ++r) {
            out += "<tr>";
            for (int32_t c = b.c1; c <= b.c2; ++c) {
                std::string t = HTMLEscape(GetElem(c, r));
                BeforeHTMLExport(t, c, r);
                // Widths go on the header cells when there are headers, otherwise on every data
                // cell; empty cells get "&nbsp;".
                out += "<td" + (IncludeHeaders ? std::string() : widthAttr(c)) + ">" + (t.empty() ? "&nbsp;" : u(t)) +
                       "</td>";
            }
            out += "</tr>\n";
            Percent(int64_t{r} - b.r1 + 1);
        }
    }
    // An empty block still produces a table, just with no rows.
    workTotal_ = saveTotal;
    lastPercent_ = -1;
    out += "</table>\n";
    if (!FontFace.empty()) out += "</div>\n";
    out += "</body>\n</html>\n";
    return out;
}

void TRLData::ExportHTMLTable(const std::string& FileName, int32_t ColLow, int32_t RowLow, int32_t ColHigh,
                              int32_t RowHigh, const std::vector<int32_t>& ColWidths, int32_t Border,
                              int32_t CellPadding, int32_t CellSpacing, bool IncludeHeaders, const std::string& Title,
                              const std::string& BgColor, const std::string& FontFace)
{
    // The page is built completely before the file is created, so a failure while building leaves
    // any existing file untouched.
    const std::string html = HTMLTableText(ColLow, RowLow, ColHigh, RowHigh, ColWidths, Border, CellPadding,
                                           CellSpacing, IncludeHeaders, Title, BgColor, FontFace);
    // fmCreate replaces an existing file.
    vcl::TFileStream f(FileName, vcl::fmCreate);
    f.WriteBuffer(html);
}

} // namespace PYX_replist
