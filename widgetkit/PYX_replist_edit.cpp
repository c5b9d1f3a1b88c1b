// The row editor of the report list view and its date/time text parser.
#include "widgetkit/PYX_replist.h"

#include "corekit/PYX_filesys.h"
#include "corekit/PYX_pyxbase.h"
#include "vcl/Buttons.h"
#include "vcl/Cp1252.h"
#include "vcl/DateTime.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "widgetkit/PYX_NumIO.h"

#include <algorithm>
#include <cmath>

namespace PYX_replist {

namespace {
// Letters that begin a field in a ParseDateTimeText format. Any other ASCII letter outside quotes
// makes the parse fail, so a literal word such as T must be quoted ('T').
bool IsFormatLetter(char c)
{
    return c == 'H' || c == 'M' || c == 'd' || c == 'h' || c == 'm' || c == 's' || c == 't' || c == 'y';
}

// A number of exactly n characters (n > 0) or, for n = 0, an optional sign
// and the digits that follow.
bool TakeNumber(std::string_view& t, int n, int& v)
{
    // Digits are read while they last, or up to n of them. A fixed width must be met exactly: with
    // n = 2, "7/" fails but "07/" gives 7 and leaves "/". A lone sign with no digits also fails.
    // On failure t and v are left as they were. Once x reaches 100000000, further digits are
    // consumed but no longer added, so the result always fits in an int.
    std::size_t i = 0;
    bool neg = false;
    if (n == 0 && i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    const std::size_t start = i;
    int64_t x = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && (n == 0 || static_cast<int>(i) < n)) {
        if (x < 100000000) x = x * 10 + (t[i] - '0');
        ++i;
    }
    if (i == start || (n > 0 && static_cast<int>(i) != n)) return false;
    v = static_cast<int>(neg ? -x : x);
    t.remove_prefix(i);
    return true;
}

// Case-insensitive prefix test, comparing each byte through vcl::AnsiLower. An empty w never
// matches, so an empty name entry cannot claim the input without consuming anything.
bool StartsWithNoCase(std::string_view t, std::string_view w)
{
    if (w.empty() || t.size() < w.size()) return false;
    for (std::size_t i = 0; i < w.size(); ++i)
        if (vcl::AnsiLower(static_cast<unsigned char>(t[i])) != vcl::AnsiLower(static_cast<unsigned char>(w[i])))
            return false;
    return true;
}
} // namespace

// Walks Format from left to right and consumes Text as it goes. It returns false at the first
// mismatch, and Value is written only on success. Text left over after the last format element is
// not examined.
bool ParseDateTimeText(std::string_view Text, std::string_view Format, vcl::TDateTime& Value)
{
    std::string_view t = Text;
    // A date part left at -1 was never given. The time parts default to 0, so a format with no
    // time fields gives midnight.
    int year = -1, month = -1, day = -1, hour = 0, minute = 0, second = 0;
    bool twelve = false, pm = false;
    std::size_t i = 0;
    while (i < Format.size()) {
        const char f = Format[i];
        if (f == '\'') {
            // A quoted literal; '' stands for a quote.
            std::string lit;
            ++i;
            while (i < Format.size()) {
                if (Format[i] == '\'') {
                    if (i + 1 < Format.size() && Format[i + 1] == '\'') {
                        lit += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                lit += Format[i++];
            }
            // The literal must match exactly, including case. A quote that is never closed takes
            // the rest of the format as the literal.
            if (t.substr(0, lit.size()) != lit) return false;
            t.remove_prefix(lit.size());
            continue;
        }
        if (!IsFormatLetter(f)) {
            if ((f >= 'a' && f <= 'z') || (f >= 'A' && f <= 'Z')) return false;
            // A run of separator characters, such as ", " or " - ", is matched against the text as
            // one block.
            std::size_t j = i;
            while (j < Format.size() && !IsFormatLetter(Format[j]) && Format[j] != '\'' &&
                   !((Format[j] >= 'a' && Format[j] <= 'z') || (Format[j] >= 'A' && Format[j] <= 'Z')))
                ++j;
            const std::string_view lit = Format.substr(i, j - i);
            if (t.substr(0, lit.size()) != lit) return false;
            t.remove_prefix(lit.size());
            i = j;
            continue;
        }
        // The run length of a repeated letter picks the field form. For example, "MMM" is n = 3
        // and means a short month name.
        std::size_t j = i;
        while (j < Format.size() && Format[j] == f) ++j;
        const int n = static_cast<int>(j - i);
        i = j;
        int v = 0;
        switch (f) {
        case 'y':
            // Only "yyyy" and "yy" are accepted. Any other count of y, such as "y" or "yyy", fails
            // the parse.
            if (n == 4) {
                if (!TakeNumber(t, 4, v)) return false;
                year = v;
            } else if (n == 2) {
                if (!TakeNumber(t, 2, v)) return false;
                // The century that puts the year within 50 years of today.
                int32_t cy, cm, cd;
                vcl::DecodeDate(vcl::Now(), cy, cm, cd);
                // Worked example with the current year cy = 2024. For v = 80, y = 2000 + 80 =
                // 2080, which is above 2073, so the year becomes 1980. For v = 30, the year stays
                // 2030.
                int y = cy - cy % 100 + v;
                if (y > cy + 49) y -= 100;
                else if (y < cy - 50) y += 100;
                year = y;
            } else return false;
            break;
        case 'M':
            if (n >= 4) {
                bool found = false;
                // Names are tried for months 1 to 12 in order, and the first one that prefixes the
                // text wins. The month's length is taken from the name, not from the format.
                for (int m = 1; m <= 12 && !found; ++m) {
                    const std::string_view name = PYX_pyxbase::MonthLong[1][m];
                    if (StartsWithNoCase(t, name)) {
                        month = m;
                        t.remove_prefix(name.size());
                        found = true;
                    }
                }
                if (!found) return false;
            } else if (n == 3) {
                bool found = false;
                for (int m = 1; m <= 12 && !found; ++m) {
                    const std::string_view name = PYX_pyxbase::MonthShort[1][m];
                    if (StartsWithNoCase(t, name)) {
                        month = m;
                        t.remove_prefix(name.size());
                        found = true;
                    }
                }
                if (!found) return false;
            } else {
                // "M" takes any signed number and "MM" exactly two digits. The value is not
                // range-checked here; an out-of-range month is rejected later by TryEncodeDate.
                if (!TakeNumber(t, n == 2 ? 2 : 0, v)) return false;
                month = v;
            }
            break;
        case 'd':
            if (n >= 3) {
                bool found = false;
                // A weekday name is only consumed, never stored, so it cannot contradict the date.
                for (int d = 1; d <= 7 && !found; ++d) {
                    const std::string_view name =
                        n >= 4 ? PYX_pyxbase::WeekDayLong[1][d] : PYX_pyxbase::WeekDayShort[1][d];
                    if (StartsWithNoCase(t, name)) {
                        t.remove_prefix(name.size());
                        found = true;
                    }
                }
                if (!found) return false;
            } else {
                if (!TakeNumber(t, n == 2 ? 2 : 0, v)) return false;
                day = v;
            }
            break;
        case 'H':
        case 'h':
            if (!TakeNumber(t, n == 2 ? 2 : 0, v)) return false;
            hour = v;
            // A single 'h' anywhere in the format makes the hour a 12-hour value, even if an 'H'
            // field also appears.
            twelve = twelve || f == 'h';
            break;
        case 'm':
            if (!TakeNumber(t, n == 2 ? 2 : 0, v)) return false;
            minute = v;
            break;
        case 's':
            if (!TakeNumber(t, n == 2 ? 2 : 0, v)) return false;
            second = v;
            break;
        case 't':
            // "tt" consumes two characters and "t" consumes one. Any text that does not begin with
            // "am" (or "a" for "t") counts as pm, so "xx" reads as pm.
            if (n >= 2) {
                if (t.size() < 2) return false;
                pm = !StartsWithNoCase(t, "am");
                t.remove_prefix(2);
            } else {
                if (t.empty()) return false;
                pm = !StartsWithNoCase(t, "a");
                t.remove_prefix(1);
            }
            break;
        default: return false;
        }
    }
    if (twelve) {
        // Worked values: 12 am becomes hour 0, 3 pm becomes 15, and 12 pm stays 12. Without a 't'
        // field, pm stays false, so an 'h' hour of 12 becomes 0.
        if (!pm && hour == 12) hour = 0;
        else if (pm && hour != 12) hour += 12;
    }
    vcl::TDateTime date = 0;
    // With no date field in the format, the date stays 0 and only the time fraction is returned.
    if (year >= 0 || month >= 0 || day >= 0) {
        // Parts not given take those of 1 January 2000.
        if (!vcl::TryEncodeDate(year < 0 ? 2000 : year, month < 0 ? 1 : month, day < 0 ? 1 : day, date))
            return false;
    }
    // The check comes after the 12-hour shift, so "13" read with 'h' and pm becomes 25 and is
    // rejected.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
    const vcl::TDateTime time = vcl::EncodeTime(hour, minute, second, 0);
    // For a negative day number the time is subtracted rather than added, so the fraction moves
    // away from zero the same way as the day number.
    Value = date >= 0 ? date + time : date - time;
    return true;
}

// ---------------------------------------------------------------------------
// The row editor

namespace {
// Every component the row editor creates is named with this prefix. Cleanup deletes exactly the
// form components whose name contains it.
constexpr char kPrefix[] = "runtime_rlre_";

// One entry per column that received an editing control. col is the 1-based column and type is the
// format's type letter ('s' when the format has no type group). It is used after the dialog closes
// to decide which cells to write.
struct Editor {
    int32_t col = 0;
    char type = 's';
    bool readOnly = false;
    vcl::TControl* ctl = nullptr;
    std::string initial;     // text (or formatted value) when the dialog opened
    // Filled only for 'd' columns. EditorText uses it to turn the picker's value into text.
    std::string dateFormat;
};

// Gives the text that is compared with Editor::initial and written to the cell. A picker's value
// is formatted with the column's date format, so both sides compare as text. A control of none of
// these kinds yields an empty string.
std::string EditorText(const Editor& e)
{
    if (auto* cb = dynamic_cast<vcl::TComboBox*>(e.ctl)) return cb->GetText();
    if (auto* dp = dynamic_cast<vcl::TDateTimePicker*>(e.ctl))
        return vcl::TDateTimePicker::FormatValue(e.dateFormat, dp->GetDateTime());
    if (auto* ed = dynamic_cast<vcl::TCustomEdit*>(e.ctl)) return ed->GetText();
    return {};
}
} // namespace

vcl::TModalResult TReportListView::EditRowEntries(int32_t Row, int32_t X, int32_t Y)
{
    // Builds its own dialog, placed at screen position X, Y, with English captions.
    return EditRowEntriesIntern(Row, nullptr, X, Y, "Editing Row " + std::to_string(Row), "OK", "Cancel");
}

vcl::TModalResult TReportListView::EditRowEntries(int32_t Row, int32_t X, int32_t Y, const std::string& Caption,
                                                  const std::string& OKCaption, const std::string& CancelCaption)
{
    return EditRowEntriesIntern(Row, nullptr, X, Y, Caption, OKCaption, CancelCaption);
}

vcl::TModalResult TReportListView::EditRowEntries(int32_t Row, vcl::TForm* Form, int32_t X, int32_t Y)
{
    // Uses the caller's form. The empty captions matter only for an own form's buttons, so here no
    // buttons are added, and X, Y are the offset of the first label inside that form.
    return EditRowEntriesIntern(Row, Form, X, Y, "", "", "");
}

vcl::TModalResult TReportListView::EditRowEntriesIntern(int32_t Row, vcl::TForm* Form, int32_t X, int32_t Y,
                                                        const std::string& Caption, const std::string& OKCaption,
                                                        const std::string& CancelCaption)
{
    // A row outside 1..GetNrOfRows() returns mrCancel without showing anything.
    if (Row < 1 || Row > GetNrOfRows()) return vcl::mrCancel;
    std::unique_ptr<vcl::TForm> own;
    vcl::TForm* form = Form;
    int32_t ox = X, oy = Y;
    if (!form) {
        own = std::make_unique<vcl::TForm>(nullptr);
        form = own.get();
        // An own form starts at 300 by 200 and is resized once every column has been measured. Its
        // controls start 45 pixels down to leave room for the OK and Cancel buttons across the
        // top.
        form->SetBounds(X, Y, 300, 200);
        ox = 0;
        oy = 45;
    }
    // The dialog's components go on every path, the form created here too.
    struct Cleanup {
        TReportListView& view;
        vcl::TForm* form;
        ~Cleanup()
        {
            view.editForm_ = nullptr;
            // Walking from the last index down keeps the indices of components not yet visited
            // valid while others are deleted. Components of a caller's form that lack the prefix
            // stay.
            for (int i = form->GetComponentCount() - 1; i >= 0; --i) {
                vcl::TComponent* c = form->GetComponent(i);
                if (c->GetName().find(kPrefix) != std::string::npos) delete c;
            }
        }
    } cleanup{*this, form};
    editForm_ = form;

    vcl::TCanvas& fc = form->Canvas();
    fc.Font().Assign(&form->Font());
    int32_t L = 0;
    // L is the width of the widest column name in the form's font, measured on a scratch 1x1
    // bitmap. The 8 pixels added below separate the labels from the editors.
    for (int32_t c = 1; c <= GetNrOfColumns(); ++c) {
        vcl::TBitmap b(1, 1);
        b.Canvas().Font().Assign(&form->Font());
        L = std::max(L, b.Canvas().TextWidth(data_->GetColName(c)));
    }
    L += 8;
    std::vector<Editor> editors;
    int32_t M = 0;
    // Pressing Enter in any editable control closes the dialog as OK. Setting k to 0 swallows the
    // key so the control does not see it.
    auto closeOk = [form](vcl::TObject*, char& k) {
        if (k == '\r') {
            form->SetModalResult(vcl::mrOk);
            k = 0;
        }
    };
    for (int32_t o = 1; o <= GetNrOfColumns(); ++o) {
        const int32_t y = (o - 1) * 25 + oy;
        std::string fmt = data_->GetColumnFormat(o);
        // The handler may replace the format for this one cell, for example to give a different
        // type or list. The replaced format also feeds CellDefaultValue below.
        if (OnRequestEditFormat) OnRequestEditFormat(this, o, Row, fmt);
        const TColumnFormat f = ParseColumnFormat(fmt);
        auto* lab = new vcl::TLabel(form);
        lab->SetName(kPrefix + std::string("Label") + std::to_string(o));
        lab->SetParent(form);
        lab->SetAutoSize(false);
        lab->SetAlignment(vcl::taRightJustify);
        lab->SetCaption(data_->GetColName(o) + ":");
        lab->SetBounds(ox + 8, y + 3, L, 17);
        const std::string cell = data_->GetElem(o, Row);
        const int32_t left = L + ox + 12;
        Editor e;
        e.col = o;
        e.type = f.HasTypeGroup ? f.Type : 's';
        e.readOnly = f.ReadOnly;
        vcl::TWinControl* ctl = nullptr;
        switch (e.type) {
        // 'c' allows free text next to the list, while 'l' allows only list items. Rest is split
        // on '|', so "a|b|" yields three items, the last one empty.
        case 'c':
        case 'l': {
            auto* cb = new vcl::TComboBox(form);
            cb->SetName(kPrefix + std::string("CBox") + std::to_string(o));
            cb->SetStyle(e.type == 'c' ? vcl::csDropDown : vcl::csDropDownList);
            std::size_t p = 0;
            for (;;) {
                const std::size_t q = f.Rest.find('|', p);
                cb->Items().Add(f.Rest.substr(p, q == std::string::npos ? std::string::npos : q - p));
                if (q == std::string::npos) break;
                p = q + 1;
            }
            if (f.DropDownCount > 0) cb->SetDropDownCount(f.DropDownCount);
            cb->SetText(cell);
            ctl = cb;
            break;
        }
        case 'd': {
            auto* dp = new vcl::TDateTimePicker(form);
            dp->SetName(kPrefix + std::string("DtPick") + std::to_string(o));
            e.dateFormat = f.TypeTail;
            dp->SetFormat(f.TypeTail);
            vcl::TDateTime v = 0;
            // An empty cell falls back to the text after the type group. If neither text parses,
            // the picker keeps its own starting value.
            if (ParseDateTimeText(cell.empty() ? f.Rest : cell, f.TypeTail, v)) dp->SetDateTime(v);
            ctl = dp;
            break;
        }
        case 'e':
        case 'f':
        case 'h':
        case 'i': {
            auto* ni = new PYX_NumIO::TNumIO(form);
            ni->SetName(kPrefix + std::string("NumIO") + std::to_string(o));
            ni->SetRangeLow(-1.7e308);
            ni->SetRangeHigh(1.7e308);
            ni->SetInputFormat(e.type == 'e'   ? PYX_NumIO::itDynamic
                               : e.type == 'f' ? PYX_NumIO::itFloat
                               : e.type == 'h' ? PYX_NumIO::itHex
                                               : PYX_NumIO::itInt);
            ni->SetEditText(cell.empty() ? CellDefaultValue(fmt, Row) : cell);
            ctl = ni;
            break;
        }
        case 's': {
            auto* ed = new vcl::TEdit(form);
            ed->SetName(kPrefix + std::string("Edit") + std::to_string(o));
            if (GetColumnIsPwd(o)) ed->SetPasswordChar('*');
            std::string text = cell;
            if (text.empty() && f.HasTypeGroup) text = CellDefaultValue(fmt, Row);
            else if (text.empty()) text = f.Rest;
            ed->SetText(text);
            ctl = ed;
            break;
        }
        // An unknown type gets no control. Its label is still shown, and the column is never
        // written back.
        default: break;
        }
        if (!ctl) continue;
        ctl->SetTag(o);
        ctl->SetParent(form);
        // The fallback of 21 pixels applies when the control reports no height of its own.
        ctl->SetBounds(left, y, f.Width, ctl->GetHeight() > 0 ? ctl->GetHeight() : 21);
        // A read-only column is shown greyed and disabled and has no Enter handler. It is also
        // skipped when the results are written.
        if (e.readOnly) {
            ctl->SetEnabled(false);
            ctl->SetColor(0x00E0E0E0);
            ctl->Font().SetColor(0x00808080);
        } else {
            ctl->OnKeyPress = closeOk;
        }
        M = std::max(M, f.Width);
        e.ctl = ctl;
        // initial is read after the control has been filled, defaults included. A default the user
        // leaves untouched therefore does not count as a change and is not written to an empty
        // cell.
        e.initial = EditorText(e);
        editors.push_back(e);
    }
    if (own) {
        // Example for an own form with 3 columns, L = 80 and M = 120: the form is 228 by 158
        // pixels. OK sits at x = 46 and Cancel at x = 131.
        form->SetBounds(X, Y, M + L + 28, GetNrOfColumns() * 25 + 83);
        form->SetBorderStyle(vcl::bsDialog);
        auto* ok = new vcl::TSpeedButton(form);
        ok->SetName(kPrefix + std::string("OK"));
        ok->SetParent(form);
        ok->SetCaption(OKCaption);
        ok->SetBounds(M + L - 154, 4, 81, 29);
        ok->OnClick = [form](vcl::TObject*) { form->SetModalResult(vcl::mrOk); };
        auto* cancel = new vcl::TSpeedButton(form);
        cancel->SetName(kPrefix + std::string("Cancel"));
        cancel->SetParent(form);
        cancel->SetCaption(CancelCaption);
        cancel->SetBounds(M + L - 69, 4, 81, 29);
        cancel->OnClick = [form](vcl::TObject*) { form->SetModalResult(vcl::mrCancel); };
    } else {
        // A supplied form is only ever enlarged, never shrunk.
        form->SetBounds(form->GetLeft(), form->GetTop(), std::max(form->GetWidth(), M + L + 28),
                        std::max(form->GetHeight(), GetNrOfColumns() * 25 + 38));
    }
    form->SetCaption(Caption);
    const vcl::TModalResult result = form->ShowModal();
    if (result == vcl::mrOk) {
        // Only the cells whose editor the user changed are written, all
        // after every editor has been checked; an editor whose text does not
        // read leaves its cell as it was.
        std::vector<std::pair<int32_t, std::string>> writes;
        for (const Editor& e : editors) {
            if (e.readOnly) continue;
            const std::string now = EditorText(e);
            if (now == e.initial) continue;
            if (e.type == 'l') {
                auto* cb = dynamic_cast<vcl::TComboBox*>(e.ctl);
                // For a list-only column, text that matches no item (item index -1) is not
                // written.
                if (!cb || cb->GetItemIndex() < 0) continue;
            }
            if (auto* ni = dynamic_cast<PYX_NumIO::TNumIO*>(e.ctl)) {
                double v = 0;
                if (!ni->ConvertNumString(now, v)) continue;
            }
            writes.emplace_back(e.col, now);
        }

        {
            // Painting is held back while the cells are written and restored on every path,
            // exceptions included. When it was off before, SetSuppressPaint(false) repaints the
            // view once.
            const bool old = GetSuppressPaint();
            SetSuppressPaint(true);
            struct Restore {
                TReportListView& v;
                bool old;
                ~Restore() { v.SetSuppressPaint(old); }
            } restore{*this, old};
            for (const auto& [c, text] : writes) data_->SetElem(c, Row, text);
        }
    }
    return result;
}

} // namespace PYX_replist
