// The colour dialog's own form (basic and custom colour fields, a preview,
// red/green/blue and hue/saturation/value fields) and the question form.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/System.h"
#include "vcl/internal/ClassicLook.h"
#include "vcl/internal/DialogsForms.h"

namespace vcl {

namespace {

// Packs the channels into a TColor with red in the lowest byte, green in the next and blue in the
// third, leaving the top byte zero; for example, Rgb(255, 128, 0) gives 0x000080FF. Callers pass
// values from 0 to 255.
constexpr TColor Rgb(int r, int g, int b)
{
    return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

// Eight columns: reds, yellows, greens, cyans, blues, magentas and two greys,
// from light to dark in six rows.
const std::array<TColor, 48> kBasicColors = {
    Rgb(255, 128, 128), Rgb(255, 255, 128), Rgb(128, 255, 128), Rgb(128, 255, 255),
    Rgb(128, 128, 255), Rgb(255, 128, 255), Rgb(255, 255, 255), Rgb(224, 224, 224),
    Rgb(255, 0, 0),     Rgb(255, 255, 0),   Rgb(0, 255, 0),     Rgb(0, 255, 255),
    Rgb(0, 0, 255),     Rgb(255, 0, 255),   Rgb(192, 192, 192), Rgb(160, 160, 164),
    Rgb(255, 128, 0),   Rgb(128, 255, 0),   Rgb(0, 255, 128),   Rgb(0, 128, 255),
    Rgb(128, 0, 255),   Rgb(255, 0, 128),   Rgb(128, 128, 128), Rgb(96, 96, 96),
    Rgb(128, 0, 0),     Rgb(128, 128, 0),   Rgb(0, 128, 0),     Rgb(0, 128, 128),
    Rgb(0, 0, 128),     Rgb(128, 0, 128),   Rgb(64, 64, 64),    Rgb(32, 32, 32),
    Rgb(128, 64, 0),    Rgb(64, 128, 0),    Rgb(0, 128, 64),    Rgb(0, 64, 128),
    Rgb(64, 0, 128),    Rgb(128, 0, 64),    Rgb(255, 224, 192), Rgb(192, 224, 255),
    Rgb(64, 0, 0),      Rgb(64, 64, 0),     Rgb(0, 64, 0),      Rgb(0, 64, 64),
    Rgb(0, 0, 64),      Rgb(64, 0, 64),     Rgb(255, 251, 240), Rgb(0, 0, 0),
};

// Each field sits in a 28 by 24 pixel cell, with 8 cells to a row. FieldRect, the hit test in
// MouseDown and the block sizes in the form's constructor all derive from these values, so
// changing one changes them together.
constexpr int kSwatchPitchX = 28, kSwatchPitchY = 24, kSwatchCols = 8;

// A block of colour fields, 8 per row; one may be chosen (a frame marks it,
// a dotted one while the block has the focus). A click or an arrow key
// chooses a field and reports it.
class TColorSwatches : public TCustomControl {
public:
    // The tab stop lets the block take the focus, which KeyDown needs to receive the arrow keys.
    explicit TColorSwatches(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }

    // The fields' colours in row order. Field i sits in column i % 8 and row i / 8. The owner
    // fills this vector and must repaint after changing it.
    std::vector<TColor> Colors;
    // The index into Colors of the chosen field, or -1 when no field is chosen. Choose keeps this
    // value within the range of Colors.
    int Chosen = -1;
    // Receives the chosen index after a click or an arrow key. Choose with Report set to false
    // skips it, which lets the form clear the other block's choice without a report coming back.
    std::function<void(int)> OnChoose;

    // Any out-of-range index, including -1, clears the choice. The callback runs only when Report
    // is set and a field is actually chosen, so clearing never reports. The block repaints in
    // every case.
    void Choose(int Index, bool Report)
    {
        if (Index < 0 || Index >= static_cast<int>(Colors.size())) Index = -1;
        Chosen = Index;
        Invalidate();
        if (Report && Index >= 0 && OnChoose) OnChoose(Index);
    }
    // The cell of field i, inset by 2 pixels on each side. For example, i = 9 is column 1, row 1,
    // with its cell at (28, 24), giving {30, 26, 54, 46}. The inset leaves room for the frames
    // that Paint draws outside the rectangle.
    TRect FieldRect(int i) const
    {
        const int x = (i % kSwatchCols) * kSwatchPitchX, y = (i / kSwatchCols) * kSwatchPitchY;
        return {x + 2, y + 2, x + kSwatchPitchX - 2, y + kSwatchPitchY - 2};
    }

protected:
    // Clears the block to the button face, then draws each field sunken and filled. The chosen
    // field gets a black frame 2 pixels outside its rectangle and, while the block is focused, a
    // white frame 1 pixel outside, just inside the black one.
    void Paint() override
    {
        TCanvas& c = Canvas();
        look::Fill(c, GetClientRect(), clBtnFace);
        for (int i = 0; i < static_cast<int>(Colors.size()); ++i) {
            const TRect r = FieldRect(i);
            // look::SunkenField draws the border; the rectangle it returns is the part filled with
            // the colour.
            const TRect inner = look::SunkenField(c, r);
            look::Fill(c, inner, Colors[static_cast<std::size_t>(i)]);
            if (i == Chosen) {
                c.Brush().SetColor(clBlack);
                c.FrameRect({r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2});
                if (Focused()) {
                    c.Brush().SetColor(clWhite);
                    c.FrameRect({r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1});
                }
            }
        }
    }
    // Maps the click to a cell by integer division. For example, (60, 30) gives column 2, row 1,
    // index 10. Points right of the eighth column or past the last field take the focus but choose
    // nothing. Negative coordinates are skipped, because division would round them toward 0 into
    // the first row or column.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        if (Button == mbLeft && X >= 0 && Y >= 0) {
            // The focus is taken before Choose so that the repaint Choose triggers already draws
            // the focused frame.
            if (CanFocus() && !Focused()) SetFocus();
            const int i = (Y / kSwatchPitchY) * kSwatchCols + X / kSwatchPitchX;
            if (X / kSwatchPitchX < kSwatchCols && i < static_cast<int>(Colors.size())) Choose(i, true);
        }
        TCustomControl::MouseDown(Button, Shift, X, Y);
    }
    // The inherited handler runs first, and a key it sets to 0 reaches the default branch and is
    // ignored. Arrows move without wrapping: Left stops at column 0, Right stops at column 7 or at
    // the last field, Up stops at the top row, and Down stays put when the row below has no field
    // in that column. Each handled arrow consumes the key and reports, even if the choice did not
    // move.
    void KeyDown(uint16_t& Key, TShiftState Shift) override
    {
        TCustomControl::KeyDown(Key, Shift);
        const int n = static_cast<int>(Colors.size());
        const bool arrow = Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN;
        if (arrow && Chosen < 0 && n > 0) {
            // The first arrow chooses the first field.
            Key = 0;
            Choose(0, true);
            return;
        }
        int i = Chosen;
        switch (Key) {
        case VK_LEFT: i = i % kSwatchCols == 0 ? i : i - 1; break;
        // With 48 fields, i = 15 is in column 7 and stays 15, while i = 14 moves to 15.
        case VK_RIGHT: i = i % kSwatchCols == kSwatchCols - 1 || i + 1 >= n ? i : i + 1; break;
        case VK_UP: i = i >= kSwatchCols ? i - kSwatchCols : i; break;
        // In a block of 16 fields, Down from 10 would give 18, which is past the end, so 10 stays
        // chosen.
        case VK_DOWN: i = i + kSwatchCols < n ? i + kSwatchCols : i; break;
        default: return;
        }
        Key = 0;
        Choose(i, true);
    }
    // Repaints so that the white focus frame on the chosen field appears; DoExit repaints to
    // remove it.
    void DoEnter() override
    {
        Invalidate();
        TCustomControl::DoEnter();
    }
    void DoExit() override
    {
        Invalidate();
        TCustomControl::DoExit();
    }
};

// Whole numbers, as they are shown in and read from the form's hue, saturation and value fields.
struct THsv {
    int H = 0, S = 0, V = 0; // degrees 0..359, percent, percent
};

// V is the largest channel as a percent of 255, and S is the spread as a percent of the largest. H
// starts at 0, 120 or 240 degrees depending on which channel is largest, shifted by the other two.
// For example, Rgb(255, 128, 0) gives mx 255, d 255, V 100, S 100 and H = 60 * 128 / 255 ≈ 30.1,
// which rounds to 30.
THsv ToHsv(TColor c)
{
    const int r = static_cast<int>(c & 0xFF), g = static_cast<int>((c >> 8) & 0xFF);
    const int b = static_cast<int>((c >> 16) & 0xFF);
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    THsv hsv;
    hsv.V = SatRound(mx * 100.0 / 255.0);
    hsv.S = mx == 0 ? 0 : SatRound(d * 100.0 / mx);
    // Greys and black have no hue and keep H 0; returning here also avoids dividing by a zero d.
    if (d == 0) return hsv;
    double h;
    if (mx == r) h = 60.0 * (g - b) / d;
    else if (mx == g) h = 60.0 * (b - r) / d + 120.0;
    else h = 60.0 * (r - g) / d + 240.0;
    // For example, Rgb(255, 0, 128) gives h = 60 * (0 - 128) / 255 ≈ -30.1, which wraps to 329.9
    // and rounds to 330.
    if (h < 0) h += 360.0;
    // A value such as 359.6 rounds to 360, and % 360 turns it into the same hue, 0.
    hsv.H = SatRound(h) % 360;
    return hsv;
}

// Scales V to 0..255 and splits the hue into a sector of 60 degrees and a fraction f within it. p,
// q and t are the low, falling and rising channel levels, and the sector picks which channel takes
// each. For example, H 60, S 100, V 100 gives sector 1 with f 0, so q = 255 and the result is
// Rgb(255, 255, 0).
TColor FromHsv(const THsv& hsv)
{
    const double s = hsv.S / 100.0, v = hsv.V / 100.0 * 255.0;
    // % 360 keeps the sector in 0..5 for any non-negative hue.
    const double h = (hsv.H % 360) / 60.0;
    const int sector = static_cast<int>(h);
    const double f = h - sector;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (sector) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    // Reached for sector 5 (300 to 359 degrees).
    default: r = v; g = p; b = q; break;
    }
    return Rgb(SatRound(r), SatRound(g), SatRound(b));
}

// The number in a field, clamped to 0..Max (text that is no number: 0).
int FieldValue(const TEdit& e, int Max)
{
    // Reads only leading digits, so "12a" gives 12 and "a12" gives 0. The running value stops
    // growing at 100000, so long input cannot overflow, and the result is then capped: "300" with
    // Max 255 gives 255.
    int v = 0;
    bool any = false;
    for (char ch : e.GetText()) {
        if (ch < '0' || ch > '9') break;
        any = true;
        v = std::min(v * 10 + (ch - '0'), 100000);
    }
    return any ? std::min(v, Max) : 0;
}

// Edits a working colour and a copy of the custom colours. RunForm copies both back only after OK,
// so Cancel leaves the dialog unchanged.
class TColorDialogForm : public TForm {
public:
    explicit TColorDialogForm(const TColorDialog& Dialog);
    TColor Current() const noexcept { return current_; }
    const TColorDialog::TCustomColors& Custom() const noexcept { return custom_; }

private:
    // Places a caption and a three-character number field at the given position and returns the
    // field.
    TEdit* Field(const char* Name, const std::string& Caption, int Left, int Top);
    // Shows the colour everywhere but in the fields From edits.
    void SetCurrent(TColor c, int From);
    void RgbEdited();
    void HsvEdited();
    void Keys(uint16_t& Key);

    // The colour being edited. Every change to it goes through SetCurrent, which keeps the preview
    // and the fields in step.
    TColor current_ = clBlack;
    // The working copy that the add button edits; customFields_->Colors is reassigned from it
    // after each edit.
    TColorDialog::TCustomColors custom_;
    // Set while SetCurrent writes the fields, so that RgbEdited and HsvEdited return at once if
    // those writes raise OnChange, instead of reading half-updated fields.
    bool updating_ = false;
    TColorSwatches* basic_ = nullptr;
    TColorSwatches* customFields_ = nullptr;
    TPanel* preview_ = nullptr;
    TEdit *red_ = nullptr, *green_ = nullptr, *blue_ = nullptr;
    TEdit *hue_ = nullptr, *sat_ = nullptr, *val_ = nullptr;
};

// Names the field triple a change came from. SetCurrent leaves that triple as typed, so text the
// user is editing is not rewritten under the caret.
constexpr int kFromNone = 0, kFromRgb = 1, kFromHsv = 2;

TColorDialogForm::TColorDialogForm(const TColorDialog& Dialog)
    : TForm(nullptr), custom_(Dialog.GetCustomColors())
{
    detail::SetUpDialogForm(*this, "Colour", 470, 330);
    detail::PlaceLabel(*this, "BasicCaption", "Basic colours:", 8, 8, 224);
    // The basic block is 8 cells by 6 rows for the 48 basic colours, and the custom block below it
    // has two rows.
    basic_ = detail::PlaceControl<TColorSwatches>(*this, *this, "BasicColors", 8, 26, kSwatchCols * kSwatchPitchX,
                                                  6 * kSwatchPitchY);
    basic_->Colors.assign(kBasicColors.begin(), kBasicColors.end());
    detail::PlaceLabel(*this, "CustomCaption", "Custom colours:", 8, 180, 224);
    customFields_ = detail::PlaceControl<TColorSwatches>(*this, *this, "CustomColors", 8, 198,
                                                         kSwatchCols * kSwatchPitchX, 2 * kSwatchPitchY);
    customFields_->Colors.assign(custom_.begin(), custom_.end());
    auto* add = detail::PlaceControl<TSpeedButton>(*this, *this, "AddCustomButton", 8, 252, 224, 28);
    add->SetCaption("Add to custom colours");
    // With a custom field chosen, the current colour replaces that field. Otherwise every entry
    // moves one place toward the end, the last is dropped, and the colour goes in front. Only the
    // working copy changes until OK.
    add->OnClick = [this](TObject*) {
        // Into the chosen field; else in front, the others moving on by one.
        const int slot = customFields_->Chosen;
        if (slot >= 0) {
            custom_[static_cast<std::size_t>(slot)] = current_;
        } else {
            // copy_backward is needed because the source and destination overlap while shifting
            // right.
            std::copy_backward(custom_.begin(), custom_.end() - 1, custom_.end());
            custom_[0] = current_;
        }
        customFields_->Colors.assign(custom_.begin(), custom_.end());
        customFields_->Invalidate();
    };
    // Choosing in one block clears the other block's choice without reporting, so the add button's
    // test of customFields_->Chosen sees only a field picked in the custom block.
    basic_->OnChoose = [this](int i) {
        customFields_->Choose(-1, false);
        // kFromNone makes a chosen field rewrite all six number fields.
        SetCurrent(basic_->Colors[static_cast<std::size_t>(i)], kFromNone);
    };
    customFields_->OnChoose = [this](int i) {
        basic_->Choose(-1, false);
        SetCurrent(customFields_->Colors[static_cast<std::size_t>(i)], kFromNone);
    };

    detail::PlaceLabel(*this, "PreviewCaption", "Colour:", 248, 8, 200);
    preview_ = detail::PlaceControl<TPanel>(*this, *this, "Preview", 248, 26, 210, 60);
    preview_->SetBevelOuter(bvLowered);
    preview_->SetCaption("");

    red_ = Field("RedEdit", "Red:", 248, 100);
    green_ = Field("GreenEdit", "Green:", 248, 130);
    blue_ = Field("BlueEdit", "Blue:", 248, 160);
    hue_ = Field("HueEdit", "Hue:", 362, 100);
    sat_ = Field("SatEdit", "Sat:", 362, 130);
    val_ = Field("ValEdit", "Val:", 362, 160);
    for (TEdit* e : {red_, green_, blue_}) e->OnChange = [this](TObject*) { RgbEdited(); };
    for (TEdit* e : {hue_, sat_, val_}) e->OnChange = [this](TObject*) { HsvEdited(); };

    detail::PlaceResultButton(*this, "OKButton", "OK", mrOk, 258, 292);
    detail::PlaceResultButton(*this, "CancelButton", "Cancel", mrCancel, 362, 292);

    // Return and Escape close the form from the form itself and from each listed control.
    for (TWinControl* c : std::initializer_list<TWinControl*>{this, basic_, customFields_, red_, green_, blue_, hue_,
                                                               sat_, val_})
        c->OnKeyDown = [this](TObject*, uint16_t& k, TShiftState) { Keys(k); };

    // ColorToRGB resolves the dialog's colour to an RGB value, and the mask drops the top byte so
    // the value can compare equal to the basic table's entries.
    const TColor start = ColorToRGB(Dialog.GetColor()) & 0x00FFFFFF;
    const auto it = std::find(kBasicColors.begin(), kBasicColors.end(), start);
    // A starting colour found in the basic table is framed there without a report; SetCurrent
    // below fills the fields in either case.
    if (it != kBasicColors.end()) basic_->Choose(static_cast<int>(it - kBasicColors.begin()), false);
    SetCurrent(start, kFromNone);
    SetActiveControl(basic_);
}

TEdit* TColorDialogForm::Field(const char* Name, const std::string& Caption, int Left, int Top)
{
    // The caption is placed 3 pixels lower than the 24-pixel field to its right.
    detail::PlaceLabel(*this, (std::string(Name) + "Caption").c_str(), Caption, Left, Top + 3, 48);
    auto* e = detail::PlaceControl<TEdit>(*this, *this, Name, Left + 48, Top, 48, 24);
    // Three characters hold the largest accepted values: 255, 359 and 100.
    e->SetMaxLength(3);
    e->SetAutoSelect(true);
    return e;
}

// For example, c = Rgb(255, 128, 0) from a swatch writes 255, 128 and 0 to the RGB fields and 30,
// 100 and 100 to the HSV fields.
void TColorDialogForm::SetCurrent(TColor c, int From)
{
    current_ = c;
    preview_->SetColor(c);
    updating_ = true;
    if (From != kFromRgb) {
        red_->SetText(std::to_string(c & 0xFF));
        green_->SetText(std::to_string((c >> 8) & 0xFF));
        blue_->SetText(std::to_string((c >> 16) & 0xFF));
    }
    if (From != kFromHsv) {
        const THsv hsv = ToHsv(c);
        hue_->SetText(std::to_string(hsv.H));
        sat_->SetText(std::to_string(hsv.S));
        val_->SetText(std::to_string(hsv.V));
    }
    updating_ = false;
}

// All three fields are read on every change; an empty or non-numeric field counts as 0.
void TColorDialogForm::RgbEdited()
{
    if (updating_) return;
    SetCurrent(Rgb(FieldValue(*red_, 255), FieldValue(*green_, 255), FieldValue(*blue_, 255)), kFromRgb);
}

// The HSV fields stay as typed, even though converting the result back through ToHsv may give
// slightly different numbers after rounding.
void TColorDialogForm::HsvEdited()
{
    if (updating_) return;
    THsv hsv;
    hsv.H = FieldValue(*hue_, 359);
    hsv.S = FieldValue(*sat_, 100);
    hsv.V = FieldValue(*val_, 100);
    SetCurrent(FromHsv(hsv), kFromHsv);
}

// Setting Key to 0 marks the key as handled.
void TColorDialogForm::Keys(uint16_t& Key)
{
    if (Key == VK_RETURN) {
        Key = 0;
        SetModalResult(mrOk);
    } else if (Key == VK_ESCAPE) {
        Key = 0;
        SetModalResult(mrCancel);
    }
}

} // namespace

// The dialog's colour and custom colours change only when the form ends with mrOk.
bool TColorDialog::RunForm()
{
    TColorDialogForm form(*this);
    if (detail::RunDialogForm(form) != mrOk) return false;
    color_ = form.Current();
    customColors_ = form.Custom();
    return true;
}

// Y and Return answer Yes, N answers No, and Escape answers Cancel. Any other result, such as
// closing the window, is returned as mrCancel, so callers see only these three answers.
TModalResult QuestionDlg(const std::string& Caption, const std::string& Text)
{
    TForm form(nullptr);
    detail::SetUpDialogForm(form, Caption, 360, 120);
    auto* text = detail::PlaceLabel(form, "TextLabel", Text, 12, 14, 336);
    text->SetWordWrap(true);
    // The fixed height keeps wrapped text clear of the buttons, which start at 80.
    text->SetHeight(48);
    detail::PlaceResultButton(form, "YesButton", "Yes", mrYes, 40, 80, 88);
    detail::PlaceResultButton(form, "NoButton", "No", mrNo, 136, 80, 88);
    detail::PlaceResultButton(form, "CancelButton", "Cancel", mrCancel, 232, 80, 88);
    // Capturing the form by reference works because the form lives until the function returns,
    // after RunDialogForm. Letter keys arrive as their upper-case virtual key codes.
    form.OnKeyDown = [&form](TObject*, uint16_t& Key, TShiftState) {
        TModalResult r = mrNone;
        if (Key == VK_RETURN || Key == 'Y') r = mrYes;
        else if (Key == 'N') r = mrNo;
        else if (Key == VK_ESCAPE) r = mrCancel;
        if (r == mrNone) return;
        Key = 0;
        form.SetModalResult(r);
    };
    const TModalResult r = detail::RunDialogForm(form);
    return r == mrYes || r == mrNo ? r : mrCancel;
}

} // namespace vcl
