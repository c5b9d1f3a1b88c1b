// The date/time picker.
#include "vcl/ComCtrls.h"

#include "vcl/Fonts.h"
#include "vcl/internal/ClassicLook.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vcl {

namespace {
// The width of the drop-down or spin button at the right edge, used by ButtonRect.
constexpr int kButtonWidth = 17;
// kMaxValue is exclusive: DayAt, Paint and SetDateTime reject days at or past it, and ClampDay
// keeps days at kMaxValue - 1 or below.
constexpr TDateTime kMinValue = -693593.0;   // 0001-01-01
constexpr TDateTime kMaxValue = 2958466.0;   // 9999-12-31 + 1

const char* const kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kShortDays[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kLongDays[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Left-pads with zeros up to width and leaves wider numbers as they are, so Num(7, 2) is "07" and
// Num(2024, 2) is "2024".
std::string Num(int v, int width)
{
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    return s;
}

// Keeps the result in 0..n-1 for negative v too, so Wrap(-1, 12) is 11.
int Wrap(int v, int n) { return ((v % n) + n) % n; }

// Letter 0 marks literal text. Three or more 'd's show a weekday name, which is displayed but
// cannot be edited as a field.
bool IsFieldToken(char letter, int count) { return letter != 0 && !(letter == 'd' && count >= 3); }

// For negative dates the time is subtracted, matching GetTime's absolute fraction. A date of -2
// with a time of 0.25 gives -2.25.
TDateTime Combine(TDateTime date, TDateTime time) { return date >= 0 ? date + time : date - time; }
} // namespace

// ---------------------------------------------------------------------------
// TMonthCalendar

namespace {
constexpr uint16_t kVkF4 = 115;
const char* const kDayHeads[7] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
constexpr TColor kTodayFrame = 0x000000C0; // dark red

// Monday = 0 .. Sunday = 6 (day 0, 1899-12-30, was a Saturday).
int WeekdayIndex(TDateTime day)
{
    const auto d = static_cast<int64_t>(std::floor(day));
    // Day 0 gives (0 + 5) % 7 = 5, Saturday. The second modulo keeps negative days in range, so
    // day -1 gives 4, Friday.
    return static_cast<int>(((d + 5) % 7 + 7) % 7);
}

// Floors first, so any time of day is dropped before clamping. Callers that take outside input
// check isfinite beforehand.
TDateTime ClampDay(TDateTime day) { return std::clamp(std::floor(day), kMinValue, kMaxValue - 1); }
} // namespace

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetColor(clWindow);
    // today_ is set before SetDate because Paint compares each day with it.
    today_ = std::floor(Now());
    SetDate(today_);
    AdjustSize();
}

// The cell is two digits wide plus 10 pixels of padding, and never under 20. The const_cast exists
// because Font() is not const.
int TMonthCalendar::CellWidth() const { return std::max(TextWidth(const_cast<TMonthCalendar*>(this)->Font(), "00") + 10, 20); }
int TMonthCalendar::RowHeight() const { return std::max(TextHeight(const_cast<TMonthCalendar*>(this)->Font()) + 4, 12); }

void TMonthCalendar::AdjustSize()
{
    // The width is seven cells plus two border pixels. The height is border, title, weekday
    // header, the separator line, six week rows and border.
    SetBounds(GetLeft(), GetTop(), 7 * CellWidth() + 2, 1 + TitleHeight() + RowHeight() + 1 + 6 * RowHeight() + 1);
}

void TMonthCalendar::FontChanged()
{
    TCustomControl::FontChanged();
    AdjustSize();
}

void TMonthCalendar::SetDate(TDateTime v)
{
    // Non-finite values are ignored. Otherwise the shown year and month follow the new date.
    if (!std::isfinite(v)) return;
    date_ = ClampDay(v);
    int32_t y = 0, m = 0, d = 0;
    DecodeDate(date_, y, m, d);
    year_ = y;
    month_ = m;
    Invalidate();
}

void TMonthCalendar::SetToday(TDateTime v)
{
    if (!std::isfinite(v)) return;
    today_ = ClampDay(v);
    Invalidate();
}

TDateTime TMonthCalendar::FirstShown() const
{
    TDateTime first = 0;
    // Starts the 42-day grid on the Monday on or before the 1st of the shown month, falling back
    // to date_ if that 1st cannot be encoded.
    if (!TryEncodeDate(year_, month_, 1, first)) return date_;
    return first - WeekdayIndex(first);
}

TRect TMonthCalendar::PrevButtonRect() const
{
    const int th = TitleHeight();
    // The buttons are th - 6 wide inside the title strip; NextButtonRect mirrors this one against
    // the right edge.
    return {4, 4, 4 + th - 6, th - 2};
}

TRect TMonthCalendar::NextButtonRect() const
{
    const int th = TitleHeight(), w = GetWidth();
    return {w - 4 - (th - 6), 4, w - 4, th - 2};
}

TRect TMonthCalendar::DayRect(TDateTime Day) const
{
    const auto i = static_cast<int64_t>(std::floor(Day) - FirstShown());
    // Days outside the 42 visible cells get an empty rectangle. Otherwise column i % 7 and row i /
    // 7 place the day.
    if (i < 0 || i >= 42) return {};
    const int cw = CellWidth(), rh = RowHeight();
    const int top = 1 + TitleHeight() + rh + 1;
    const int x = 1 + static_cast<int>(i % 7) * cw, y = top + static_cast<int>(i / 7) * rh;
    return {x, y, x + cw, y + rh};
}

bool TMonthCalendar::DayAt(int X, int Y, TDateTime& Day) const
{
    const int cw = CellWidth(), rh = RowHeight();
    const int top = 1 + TitleHeight() + rh + 1;
    // Works as the inverse of DayRect: points outside the grid, and days outside the value range,
    // give false and leave Day untouched.
    if (X < 1 || X >= 1 + 7 * cw || Y < top || Y >= top + 6 * rh) return false;
    const TDateTime d = FirstShown() + ((Y - top) / rh) * 7 + (X - 1) / cw;
    if (d < kMinValue || d >= kMaxValue) return false;
    Day = d;
    return true;
}

void TMonthCalendar::UserSelect(TDateTime Day)
{
    Day = ClampDay(Day);
    // OnChange fires only here, and only for a real change; a programmatic SetDate raises nothing.
    if (Day == date_) return;
    SetDate(Day);
    if (OnChange) OnChange(this);
}

void TMonthCalendar::MoveMonths(int Delta)
{
    int32_t y = 0, m = 0, d = 0;
    DecodeDate(date_, y, m, d);
    // Counts months from year 0. The clamp keeps the result between January of year 1 (12) and
    // December 9999, and the day is capped to the target month, so January 31 plus one month
    // becomes the last day of February.
    int months = y * 12 + (m - 1) + Delta;
    months = std::clamp(months, 12, 9999 * 12 + 11);
    y = months / 12;
    m = months % 12 + 1;
    UserSelect(EncodeDate(y, m, std::min(d, DaysInMonth(y, m))));
}

bool TMonthCalendar::HandleKey(uint16_t Key)
{
    auto token = AliveToken();
    int32_t y = 0, m = 0, d = 0;
    DecodeDate(date_, y, m, d);
    switch (Key) {
    case VK_LEFT: UserSelect(date_ - 1); break;
    case VK_RIGHT: UserSelect(date_ + 1); break;
    case VK_UP: UserSelect(date_ - 7); break;
    case VK_DOWN: UserSelect(date_ + 7); break;
    case VK_PRIOR: MoveMonths(-1); break;
    case VK_NEXT: MoveMonths(1); break;
    case VK_HOME: UserSelect(EncodeDate(y, m, 1)); break;
    case VK_END: UserSelect(EncodeDate(y, m, DaysInMonth(y, m))); break;
    // Return and Escape only raise the events; the picker uses them to close the calendar.
    case VK_RETURN:
        if (OnAccept) OnAccept(this);
        break;
    case VK_ESCAPE:
        if (OnCancel) OnCancel(this);
        break;
    default: return false;
    }
    return true;
}

void TMonthCalendar::KeyDown(uint16_t& Key, TShiftState Shift)
{
    auto token = AliveToken();
    TCustomControl::KeyDown(Key, Shift);
    // The token is checked after the inherited call, which can run the user's key handler; a Key
    // of 0 means that handler already consumed the key.
    if (!*token || Key == 0) return;
    if (HandleKey(Key)) Key = 0;
}

void TMonthCalendar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    auto token = AliveToken();
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (!*token || Button != mbLeft) return;
    TDateTime day = 0;
    if (PrevButtonRect().Contains(X, Y)) MoveMonths(-1);
    else if (NextButtonRect().Contains(X, Y)) MoveMonths(1);
    else if (DayAt(X, Y, day)) {
        UserSelect(day);
        // A click on a day both selects and accepts it. The token is rechecked because OnChange
        // from UserSelect may have destroyed the control.
        if (*token && OnAccept) OnAccept(this);
    }
}

void TMonthCalendar::Paint()
{
    TCanvas& c = Canvas();
    const int w = GetWidth(), h = GetHeight();
    const int cw = CellWidth(), rh = RowHeight(), th = TitleHeight();
    const int th2 = TextHeight(Font());
    // Draws the frame and title first, then the weekday header, the separator line and the 42 day
    // cells.
    look::Frame3D(c, {0, 0, w, h}, clWindowFrame, clWindowFrame);
    // The title: the month and year between the arrows.
    look::Fill(c, {1, 1, w - 1, th}, clBtnFace);
    for (const auto& [r, dir] : {std::pair{PrevButtonRect(), 0}, std::pair{NextButtonRect(), 2}}) {
        look::ButtonFace(c, r, false);
        look::Arrow(c, r, dir, clBtnText);
    }
    const std::string title = std::string(kLongMonths[month_ - 1]) + " " + std::to_string(year_);
    look::Text(c, (w - TextWidth(Font(), title)) / 2, (th - th2) / 2, title, clBtnText);
    // The weekday header and the line under it.
    const int headTop = 1 + th;
    for (int i = 0; i < 7; ++i) {
        const int x = 1 + i * cw + (cw - TextWidth(Font(), kDayHeads[i])) / 2;
        look::Text(c, x, headTop + (rh - th2) / 2, kDayHeads[i], clWindowText);
    }
    look::Fill(c, {4, headTop + rh, w - 4, headTop + rh + 1}, clBtnShadow);
    // The days.
    const TDateTime first = FirstShown();
    for (int i = 0; i < 42; ++i) {
        const TDateTime day = first + i;
        // Cells outside the supported date range are left blank.
        if (day < kMinValue || day >= kMaxValue) continue;
        int32_t y = 0, m = 0, d = 0;
        DecodeDate(day, y, m, d);
        const TRect r = DayRect(day);
        const bool selected = day == date_;
        TColor ink = m == month_ ? clWindowText : clGrayText;
        if (selected) {
            look::Fill(c, r, clHighlight);
            ink = clHighlightText;
        }
        // The today frame is drawn after the selection fill, so a selected today shows both.
        if (day == today_) look::Frame3D(c, r, kTodayFrame, kTodayFrame);
        const std::string text = std::to_string(d);
        look::Text(c, r.Left + (cw - TextWidth(Font(), text)) / 2, r.Top + (rh - th2) / 2, text, ink);
    }
}

// ---------------------------------------------------------------------------
// The picker's drop-down

TDateTimePicker::~TDateTimePicker() = default;

void TDateTimePicker::DropDown()
{
    // Opens only for the date kind and only when no calendar is open. The calendar becomes a child
    // of the parent form, so the picker needs a form.
    if (calendar_ || kind_ != dtkDate) return;
    TForm* form = GetParentForm();
    if (!form) return;
    auto token = AliveToken();
    if (OnDropDown) OnDropDown(this);
    // OnDropDown may destroy the picker or open a calendar itself, so both are checked again.
    if (!*token || calendar_) return;
    auto* cal = new TMonthCalendar(this);
    calendar_ = cal;
    cal->SetDate(GetDate());
    // Below the picker, or above it when the form has no room below; kept
    // inside the form sideways.
    const TPoint me = ClientToScreen({0, 0}), origin = form->ClientToScreen({0, 0});
    const int x0 = me.X - origin.X, y0 = me.Y - origin.Y;
    int y = y0 + GetHeight();
    // For example, with the picker at y0 = 300 and 22 high, a 170-high calendar in a 400-high form
    // would end at 492. Since 300 - 170 >= 0, it opens above at 130.
    if (y + cal->GetHeight() > form->GetClientHeight() && y0 - cal->GetHeight() >= 0) y = y0 - cal->GetHeight();
    // Clamped into 0..client width minus calendar width; when the calendar is wider than the form,
    // 0 wins.
    const int x = std::max(0, std::min(x0, form->GetClientWidth() - cal->GetWidth()));
    cal->SetBounds(x, y, cal->GetWidth(), cal->GetHeight());
    cal->OnAccept = [this](TObject*) { CloseUp(true); };
    cal->OnCancel = [this](TObject*) { CloseUp(false); };
    cal->SetParent(form);
    Invalidate();
}

void TDateTimePicker::CloseUp(bool Accept)
{
    TMonthCalendar* cal = calendar_;
    if (!cal) return;
    // calendar_ is cleared first so that a nested CloseUp returns at once, and the handlers are
    // detached so the hidden calendar cannot call back.
    calendar_ = nullptr;
    const TDateTime day = cal->GetDate();
    cal->OnAccept = nullptr;
    cal->OnCancel = nullptr;
    cal->SetVisible(false);
    // It may be the control whose event runs now.
    cal->Release();
    Invalidate();
    auto token = AliveToken();
    if (Accept && day != GetDate()) {
        int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
        DecodeDate(day, y, mo, d);
        // The accepted day takes the picker's current time of day, and UserSet raises OnChange
        // only if the value really changes.
        DecodeTime(value_, h, mi, s, ms);
        UserSet(y, mo, d, h, mi, s, ms);
    }
    if (*token && OnCloseUp) OnCloseUp(this);
}

void TDateTimePicker::Notification(TComponent* AComponent, TOperation Operation)
{
    // Drops the pointer when the calendar is destroyed by other means, so CloseUp and the key
    // handlers never use it afterwards.
    if (Operation == TOperation::opRemove && AComponent == calendar_) calendar_ = nullptr;
    TWinControl::Notification(AComponent, Operation);
}

void TDateTimePicker::DoExit()
{
    auto token = AliveToken();
    // Losing focus closes any open calendar without accepting its day.
    CloseUp(false);
    if (*token) TWinControl::DoExit();
}

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner)
{
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 186, 22);
    // Starts at today's date with a time of zero.
    value_ = std::trunc(Now());
    Reparse();
    AdjustHeight();
}

void TDateTimePicker::AdjustHeight() { SetHeight(TextHeight(Font()) + 8); }

void TDateTimePicker::FontChanged()
{
    TWinControl::FontChanged();
    AdjustHeight();
}

std::string TDateTimePicker::EffectiveFormat() const
{
    // An empty format selects the default for the current kind.
    if (!format_.empty()) return format_;
    return kind_ == dtkDate ? "yyyy-MM-dd" : "HH:mm:ss";
}

std::vector<TDateTimePicker::TToken> TDateTimePicker::Tokenize(const std::string& Format)
{
    std::vector<TToken> out;
    // Adjacent literal text merges into one token, so tokens alternate between fields and literal
    // runs.
    const auto literal = [&](const std::string& s) {
        if (!out.empty() && out.back().Letter == 0) out.back().Literal += s;
        else out.push_back({0, 0, s});
    };
    for (size_t i = 0; i < Format.size();) {
        const char ch = Format[i];
        // Quoted text is literal, two quotes inside it give one quote, and an unclosed quote runs
        // to the end of the format.
        if (ch == '\'') {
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
            literal(lit);
        } else if (std::string_view("yMdHhmst").find(ch) != std::string_view::npos) {
            size_t j = i;
            while (j < Format.size() && Format[j] == ch) ++j;
            out.push_back({ch, static_cast<int>(j - i), {}});
            i = j;
        } else {
            literal(std::string(1, ch));
            ++i;
        }
    }
    return out;
}

std::string TDateTimePicker::TokenText(const TToken& T, TDateTime Value)
{
    if (T.Letter == 0) return T.Literal;
    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(Value, y, mo, d);
    DecodeTime(Value, h, mi, s, ms);
    const int n = T.Count;
    switch (T.Letter) {
    // One y gives the year mod 100 unpadded, two give it padded to two digits, three give the full
    // year unpadded, and four or more pad the year to four digits.
    case 'y': return n == 1 ? std::to_string(y % 100) : n == 2 ? Num(y % 100, 2) : Num(y, n >= 4 ? 4 : 1);
    case 'M':
        if (mo < 1) return "";
        return n == 1 ? std::to_string(mo) : n == 2 ? Num(mo, 2) : n == 3 ? kShortMonths[mo - 1] : kLongMonths[mo - 1];
    case 'd': {
        if (n <= 2) return Num(d, n);
        // The day names are indexed with w - 1, starting at Monday; a w below 1 shows nothing.
        const int w = DayOfTheWeek(Value);
        if (w < 1) return "";
        return n == 3 ? kShortDays[w - 1] : kLongDays[w - 1];
    }
    case 'H': return Num(h, std::min(n, 2));
    // Hours 0 and 12 both show as 12.
    case 'h': return Num(h % 12 == 0 ? 12 : h % 12, std::min(n, 2));
    case 'm': return Num(mi, std::min(n, 2));
    case 's': return Num(s, std::min(n, 2));
    case 't': return n == 1 ? (h < 12 ? "A" : "P") : (h < 12 ? "AM" : "PM");
    default: return "";
    }
}

std::string TDateTimePicker::FormatValue(const std::string& Format, TDateTime Value)
{
    std::string out;
    for (const TToken& t : Tokenize(Format)) out += TokenText(t, Value);
    return out;
}

void TDateTimePicker::Reparse()
{
    // fields_ holds the indices of editable tokens within tokens_, and focused_ is clamped to the
    // new field count. Any half-typed digits are dropped.
    tokens_ = Tokenize(EffectiveFormat());
    fields_.clear();
    for (size_t i = 0; i < tokens_.size(); ++i)
        if (IsFieldToken(tokens_[i].Letter, tokens_[i].Count)) fields_.push_back(static_cast<int>(i));
    focused_ = std::clamp(focused_, 0, std::max(GetFieldCount() - 1, 0));
    typed_.clear();
    Invalidate();
}

void TDateTimePicker::SetKind(TDateTimeKind v)
{
    if (v == kind_) return;
    // Any open calendar is closed first, since only the date kind has one.
    CloseUp(false);
    kind_ = v;
    Reparse();
}

void TDateTimePicker::SetFormat(const std::string& v)
{
    if (v == format_) return;
    format_ = v;
    Reparse();
}

void TDateTimePicker::SetDateTime(TDateTime v)
{
    // Rejects non-finite and out-of-range values and raises no OnChange; only UserSet reports
    // changes.
    if (!std::isfinite(v) || v <= kMinValue - 1 || v >= kMaxValue) return;
    if (v == value_) return;
    value_ = v;
    typed_.clear();
    Invalidate();
}

TDateTime TDateTimePicker::GetDate() const noexcept { return std::trunc(value_); }
// The absolute value keeps the time positive for negative dates; Combine undoes it.
TDateTime TDateTimePicker::GetTime() const noexcept { return std::fabs(value_ - std::trunc(value_)); }
void TDateTimePicker::SetDate(TDateTime v)
{
    if (std::isfinite(v)) SetDateTime(Combine(std::trunc(v), GetTime()));
}
void TDateTimePicker::SetTime(TDateTime v)
{
    if (std::isfinite(v)) SetDateTime(Combine(GetDate(), std::fabs(v - std::trunc(v))));
}

void TDateTimePicker::SetFocusedField(int v)
{
    // With no fields the focus stays at 0.
    v = std::clamp(v, 0, std::max(GetFieldCount() - 1, 0));
    if (v == focused_) return;
    focused_ = v;
    typed_.clear();
    Invalidate();
}

char TDateTimePicker::FieldLetter(int Field) const noexcept
{
    if (Field < 0 || Field >= GetFieldCount()) return 0;
    return tokens_[static_cast<size_t>(fields_[static_cast<size_t>(Field)])].Letter;
}

void TDateTimePicker::Change()
{
    if (OnChange) OnChange(this);
}

void TDateTimePicker::UserSet(int Y, int Mo, int D, int H, int Mi, int S, int Ms)
{
    // The day is capped to the month first, so stepping the month from 31 March to April gives 30
    // April. A failed encode drops the change silently.
    D = std::min(D, DaysInMonth(Y, Mo));
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(Y, Mo, D, date) || !TryEncodeTime(H, Mi, S, Ms, time)) return;
    const TDateTime v = Combine(date, time);
    if (v == value_) return;
    value_ = v;
    Invalidate();
    Change();
}

void TDateTimePicker::Step(int Delta)
{
    if (GetFieldCount() == 0) return;
    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(value_, y, mo, d);
    DecodeTime(value_, h, mi, s, ms);
    if (y < 1) return;
    const TToken& t = tokens_[static_cast<size_t>(fields_[static_cast<size_t>(focused_)])];
    switch (t.Letter) {
    case 'y': y = std::clamp(y + Delta, 1, 9999); break;
    case 'M': mo = Wrap(mo - 1 + Delta, 12) + 1; break;
    // The day wraps inside its month, so 31 plus one in a 31-day month gives Wrap(31, 31) + 1 = 1.
    // The year clamps to 1..9999 instead of wrapping.
    case 'd': d = Wrap(d - 1 + Delta, DaysInMonth(y, mo)) + 1; break;
    case 'H': h = Wrap(h + Delta, 24); break;
    // Stays within the current half of the day: hour 23 plus one gives 12 + Wrap(12, 12) = 12.
    case 'h': h = (h / 12) * 12 + Wrap(h % 12 + Delta, 12); break;
    case 'm': mi = Wrap(mi + Delta, 60); break;
    case 's': s = Wrap(s + Delta, 60); break;
    case 't': h = (h + 12) % 24; break;
    default: return;
    }
    UserSet(y, mo, d, h, mi, s, ms);
}

void TDateTimePicker::TypeDigit(int Digit)
{
    if (GetFieldCount() == 0) return;
    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(value_, y, mo, d);
    DecodeTime(value_, h, mi, s, ms);
    if (y < 1) return;
    const TToken& t = tokens_[static_cast<size_t>(fields_[static_cast<size_t>(focused_)])];
    if (t.Letter == 't') return;
    // Four-digit years need all four digits. A two-digit year keeps the century, so typing 9 and 9
    // over 2024 gives 2000 + 99 = 2099.
    const int digits = (t.Letter == 'y' && t.Count >= 3) ? 4 : 2;
    typed_ += static_cast<char>('0' + Digit);
    // A valid first digit applies at once, so typing 1 into the month sets January before the
    // second digit arrives.
    const int v = std::stoi(typed_);
    bool ok = true;
    switch (t.Letter) {
    case 'y':
        // Years take effect once all their digits are typed.
        if (static_cast<int>(typed_.size()) < digits) {
            ok = false;
        } else {
            y = digits == 4 ? v : (y / 100) * 100 + v;
            ok = y >= 1;
        }
        break;
    case 'M': ok = v >= 1 && v <= 12; mo = v; break;
    case 'd': ok = v >= 1 && v <= DaysInMonth(y, mo); d = v; break;
    case 'H': ok = v <= 23; h = v; break;
    case 'h': ok = v >= 1 && v <= 12; h = (h / 12) * 12 + v % 12; break;
    case 'm': ok = v <= 59; mi = v; break;
    case 's': ok = v <= 59; s = v; break;
    default: return;
    }
    if (ok) UserSet(y, mo, d, h, mi, s, ms);
    if (static_cast<int>(typed_.size()) >= digits) {
        typed_.clear();
        // A completed valid field moves the focus on. A completed invalid one, such as month 15,
        // restarts with its last digit, here giving May; that inner call has a single digit, so it
        // cannot recurse again.
        if (ok && focused_ + 1 < GetFieldCount()) {
            ++focused_;
            Invalidate();
        } else if (!ok) {
            // A value out of range starts again with this digit.
            TypeDigit(Digit);
        }
    }
}

void TDateTimePicker::KeyDown(uint16_t& Key, TShiftState Shift)
{
    auto token = AliveToken();
    TWinControl::KeyDown(Key, Shift);
    if (!*token || Key == 0) return;
    // While the calendar is open, every key is consumed. F4 or Alt+Up closes it without accepting,
    // and the rest go to the calendar.
    if (calendar_) {
        // The open calendar takes the keys.
        if (Key == kVkF4 || (Key == VK_UP && Shift.Contains(ssAlt))) CloseUp(false);
        else calendar_->HandleKey(Key);
        Key = 0;
        return;
    }
    if (kind_ == dtkDate && (Key == kVkF4 || (Key == VK_DOWN && Shift.Contains(ssAlt)))) {
        Key = 0;
        DropDown();
        return;
    }
    switch (Key) {
    case VK_LEFT: SetFocusedField(focused_ - 1); break;
    case VK_RIGHT: SetFocusedField(focused_ + 1); break;
    case VK_HOME: SetFocusedField(0); break;
    case VK_END: SetFocusedField(GetFieldCount() - 1); break;
    // Arrow steps discard half-typed digits so they cannot combine with the stepped value.
    case VK_UP:
        typed_.clear();
        Step(1);
        break;
    case VK_DOWN:
        typed_.clear();
        Step(-1);
        break;
    default: return;
    }
    Key = 0;
}

void TDateTimePicker::KeyPress(char& Key)
{
    auto token = AliveToken();
    TWinControl::KeyPress(Key);
    if (!*token || Key == 0) return;
    if (calendar_) {
        Key = 0;
        return;
    }
    if (Key >= '0' && Key <= '9') {
        TypeDigit(Key - '0');
        Key = 0;
    } else if ((Key == 'a' || Key == 'A' || Key == 'p' || Key == 'P') && FieldLetter(focused_) == 't') {
        int32_t h = 0, mi = 0, s = 0, ms = 0;
        DecodeTime(value_, h, mi, s, ms);
        // Steps only when the typed half differs from the current one; for the 't' field Step
        // swaps AM and PM.
        if ((h < 12) != (Key == 'a' || Key == 'A')) Step(1);
        Key = 0;
    }
}

TRect TDateTimePicker::ButtonRect() const
{
    const int w = GetWidth(), h = GetHeight();
    // The max with 2 keeps the edges inside the border on tiny controls: at width 10 the button
    // spans 2..8.
    return {std::max(2, w - 2 - kButtonWidth), 2, std::max(2, w - 2), std::max(2, h - 2)};
}

void TDateTimePicker::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    auto token = AliveToken();
    TWinControl::MouseDown(Button, Shift, X, Y);
    if (!*token || Button != mbLeft) return;
    if (!Focused() && CanFocus()) SetFocus();
    // SetFocus can run handlers, so the token is checked again.
    if (!*token) return;
    const TRect b = ButtonRect();
    if (calendar_) {
        CloseUp(false);
        // A click on the button while the calendar is open only closes it, so the button toggles
        // the drop-down.
        if (b.Contains(X, Y)) return;
    }
    if (b.Contains(X, Y)) {
        if (kind_ == dtkDate) {
            DropDown();
            return;
        }
        // The time kind's spin button: upper half up, lower half down.
        {
            typed_.clear();
            Step(Y < b.Top + b.Height() / 2 ? 1 : -1);
        }
        return;
    }
    // The field under the pointer (or the nearest one to its left).
    int x = 4;
    int field = -1, best = 0;
    for (size_t i = 0; i < tokens_.size(); ++i) {
        const int w = TextWidth(Font(), TokenText(tokens_[i], value_));
        const auto f = std::find(fields_.begin(), fields_.end(), static_cast<int>(i));
        if (f != fields_.end()) {
            const int index = static_cast<int>(f - fields_.begin());
            if (X >= x) best = index;
            if (X >= x && X < x + w) field = index;
        }
        x += w;
    }
    SetFocusedField(field >= 0 ? field : best);
}

void TDateTimePicker::Paint()
{
    TCanvas& c = Canvas();
    look::SunkenField(c, GetClientRect());
    const TRect b = ButtonRect();
    const bool enabled = IsEnabledInChain();
    const TColor arrow = enabled ? clBtnText : clGrayText;
    if (kind_ == dtkDate) {
        look::ButtonFace(c, b, calendar_ != nullptr);
        look::Arrow(c, b, 3, arrow);
    } else {
        const int mid = b.Top + b.Height() / 2;
        const TRect up{b.Left, b.Top, b.Right, mid}, down{b.Left, mid, b.Right, b.Bottom};
        look::ButtonFace(c, up, false);
        look::Arrow(c, up, 1, arrow, 3);
        look::ButtonFace(c, down, false);
        look::Arrow(c, down, 3, arrow, 3);
    }
    const TRect area{2, 2, b.Left, GetHeight() - 2};
    // Text is clipped to the area left of the button, so long formats cannot draw over it.
    look::ClipScope clip(c, area);
    const int th = TextHeight(Font());
    const int ty = area.Top + (area.Height() - th) / 2;
    const bool focused = Focused();
    int x = 4;
    for (size_t i = 0; i < tokens_.size(); ++i) {
        const std::string text = TokenText(tokens_[i], value_);
        const int w = TextWidth(Font(), text);
        // The empty check guards the index, because focused_ is 0 even when there are no fields.
        const bool current = focused && !fields_.empty() && fields_[static_cast<size_t>(focused_)] == static_cast<int>(i);
        if (current) look::Fill(c, {x, ty, x + w, ty + th}, clHighlight);
        look::Text(c, x, ty, text, !enabled ? clGrayText : current ? clHighlightText : Font().GetColor());
        x += w;
    }
}

} // namespace vcl
