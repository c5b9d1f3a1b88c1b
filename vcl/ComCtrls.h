// The date/time picker: a field showing a date or a time in a pattern, whose
// parts the user steps with the arrow keys or types.
#pragma once

#include "vcl/Controls.h"
#include "vcl/DateTime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vcl {

enum TDateTimeKind : uint8_t { dtkDate, dtkTime };

// A month calendar: a title with the month and year between two arrow
// buttons, a header of weekdays (weeks begin with Monday) and six weeks of
// days from the Monday on or before the 1st; days of the neighbouring months
// are grey, today has a frame and the selected day the highlight colours.
//
// Keys: Left and Right move the selection by a day, Up and Down by a week,
// PgUp and PgDn by a month (a day past the end of the new month is clamped),
// Home and End to the first and last day of the month; Enter accepts and
// Escape cancels (OnAccept, OnCancel). The mouse: the arrows move by a month,
// a click on a day selects it and accepts. Every move of the selection by
// the user fires OnChange. Dates stay within the years 1..9999.
class TMonthCalendar : public TCustomControl {
public:
    explicit TMonthCalendar(TComponent* AOwner);

    // The selected day (whole days); its month is shown.
    TDateTime GetDate() const noexcept { return date_; }
    void SetDate(TDateTime v);
    // The day marked as today; by default the clock's date at creation.
    TDateTime GetToday() const noexcept { return today_; }
    void SetToday(TDateTime v);
    // The month shown.
    int GetYear() const noexcept { return year_; }
    int GetMonth() const noexcept { return month_; }
    // The first day on the grid (a Monday).
    TDateTime FirstShown() const;

    // Geometry (client coordinates): the arrow buttons, the cell of a day
    // (empty when it is not on the grid), and the day under a point
    // (false when there is none).
    TRect PrevButtonRect() const;
    TRect NextButtonRect() const;
    TRect DayRect(TDateTime Day) const;
    bool DayAt(int X, int Y, TDateTime& Day) const;

    // Handles a key as the calendar does (a drop-down's owner passes its
    // keys on); returns whether it used it.
    bool HandleKey(uint16_t Key);

    TNotifyEvent OnChange;
    TNotifyEvent OnAccept;
    TNotifyEvent OnCancel;

protected:
    void Paint() override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void FontChanged() override;

private:
    void UserSelect(TDateTime Day);
    void MoveMonths(int Delta);
    void AdjustSize();
    int CellWidth() const;
    int RowHeight() const;
    int TitleHeight() const { return RowHeight() + 6; }
    TDateTime date_ = 0;
    TDateTime today_ = 0;
    int year_ = 1899, month_ = 12;
};

// Format letters (a run of one letter is one field):
//   y yy yyyy   year without century (no padding / two digits), full year
//   M MM        month (no padding / two digits); MMM, MMMM short, long name
//   d dd        day; ddd, dddd short, long weekday name (shown, not a field)
//   H HH        hour 0..23; h hh hour 1..12
//   m mm, s ss  minute, second
//   t tt        "A"/"P", "AM"/"PM"
//   '...'       literal text ('' is a quote); any other character is copied.
// An empty Format shows "yyyy-MM-dd" (date kind) or "HH:mm:ss" (time kind).
//
// Keys: Left and Right move between the fields, Home and End to the first and
// last; Up and Down step the focused field by one, wrapping within it (day
// within its month, month within the year, hour, minute and second around
// the clock; years stop at 1 and 9999, and a day past the end of a new month
// is clamped); digits type the field's value and move on when it is
// complete. Every user change fires OnChange; writes by the program fire
// nothing.
//
// The date kind drops down a month calendar (the button, F4 or Alt+Down):
// it lies on the picker's form below the picker (above it when there is no
// room below), shows the picker's date and takes the picker's keys while it
// is open; Enter or a click on a day takes the day (the time of day is
// kept), Escape, the button or the focus leaving the picker close it without
// a change.
class TDateTimePicker : public TWinControl {
public:
    explicit TDateTimePicker(TComponent* AOwner);
    ~TDateTimePicker() override;

    TDateTimeKind GetKind() const noexcept { return kind_; }
    void SetKind(TDateTimeKind v);
    const std::string& GetFormat() const noexcept { return format_; }
    void SetFormat(const std::string& v);
    // Values that are not finite or outside the years 1..9999 are ignored.
    TDateTime GetDateTime() const noexcept { return value_; }
    void SetDateTime(TDateTime v);
    // The whole days and the time of day of the value.
    TDateTime GetDate() const noexcept;
    void SetDate(TDateTime v);
    TDateTime GetTime() const noexcept;
    void SetTime(TDateTime v);

    // The value as shown.
    std::string GetText() const { return FormatValue(EffectiveFormat(), value_); }
    static std::string FormatValue(const std::string& Format, TDateTime Value);

    // The editable fields, counted from 0, and the focused one.
    int GetFieldCount() const noexcept { return static_cast<int>(fields_.size()); }
    int GetFocusedField() const noexcept { return focused_; }
    void SetFocusedField(int v);
    // The format letter of a field (0 outside the range).
    char FieldLetter(int Field) const noexcept;

    // The drop-down calendar (date kind only): open it, close it taking its
    // day or not, and the open calendar (nullptr while closed).
    void DropDown();
    void CloseUp(bool Accept);
    bool GetDroppedDown() const noexcept { return calendar_ != nullptr; }
    TMonthCalendar* GetCalendar() const noexcept { return calendar_; }

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

protected:
    virtual void Change();
    void DoExit() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Paint() override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void FontChanged() override;

private:
    struct TToken {
        char Letter = 0; // 0: literal text
        int Count = 0;
        std::string Literal;
    };
    static std::vector<TToken> Tokenize(const std::string& Format);
    static std::string TokenText(const TToken& T, TDateTime Value);
    std::string EffectiveFormat() const;
    void Reparse();
    void Step(int Delta);
    void TypeDigit(int Digit);
    void UserSet(int Y, int Mo, int D, int H, int Mi, int S, int Ms);
    TRect ButtonRect() const;
    void AdjustHeight();

    TDateTimeKind kind_ = dtkDate;
    std::string format_;
    TDateTime value_ = 0;
    std::vector<TToken> tokens_;
    std::vector<int> fields_; // token index of each field
    int focused_ = 0;
    std::string typed_; // digits typed into the focused field so far
    TMonthCalendar* calendar_ = nullptr;
};

} // namespace vcl
