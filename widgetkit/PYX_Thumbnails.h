// Thumbnails: the slides Min..Max as a grid of square slides that scrolls
// vertically. The control holds no images: every paint asks the application,
// for each visible slide (column by column), how to show it and for a bitmap,
// which is fitted into the slide keeping its aspect ratio.
//
// The image buffer handed to OnImageRequest belongs to the control and is
// reused for all requests of one paint: a handler fills it (a copy of a
// cached thumbnail, a decoded file) or moves a bitmap of its own into it; a
// handler that answers irpShowSlide without filling it shows the previous
// slide's picture. Slides run from Min (at least 1; slide 0 means "none"),
// and rows are aligned on Min.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

#include "corekit/PYX_dstruct.h"
#include "corekit/PYX_pyxbase.h"
#include "vcl/Controls.h"

namespace PYX_Thumbnails {

using PYX_pyxbase::TColorScheme;
using PYX_pyxbase::TFrameStyle;

enum TImageRequestProcessing : uint8_t {
    irpShowEmpty,     // the face with a white field and the slide number
    irpShowSlide,     // the face with the bitmap of the buffer
    irpShowFrameOnly, // the face only
    irpShowNothing,   // no face
};
enum TSlideSelectMode : uint8_t { ssmDisabled, ssmSingle, ssmMultiple };

using TImageRequestEvent =
    std::function<void(vcl::TObject* Sender, int32_t ThumbID, TImageRequestProcessing& HowToProcess, int32_t& MarkIt,
                       std::unique_ptr<vcl::TBitmap>& ImgBuffer)>;
using TImageClickEvent = std::function<void(vcl::TObject* Sender, int32_t X, int32_t Y, int32_t ThumbID)>;
using TSlideRenderedEvent =
    std::function<void(vcl::TObject* Sender, vcl::TCanvas& Canvas, int32_t X, int32_t Y, int32_t ThumbID)>;

class TThumbnails : public vcl::TGraphicControl {
public:
    explicit TThumbnails(vcl::TComponent* AOwner);
    ~TThumbnails() override;

    int32_t GetMin() const noexcept { return min_; }
    // Accepted within 1..Max; resizes the selection and keeps the scroll
    // position within the slides.
    void SetMin(int32_t v);
    int32_t GetMax() const noexcept { return max_; }
    // At least 1; a value below Min moves Min down with it.
    void SetMax(int32_t v);
    int32_t GetSlideSize() const noexcept { return slideSize_; }
    // At least 50, at most the control's width.
    void SetSlideSize(int32_t v);
    int32_t GetSlideDistance() const noexcept { return slideDistance_; }
    void SetSlideDistance(int32_t v); // 0..100
    int32_t GetSlideMargin() const noexcept { return slideMargin_; }
    void SetSlideMargin(int32_t v); // 0..100
    int32_t GetFocusLinewidth() const noexcept { return focusLinewidth_; }
    // 0..10; 0 switches the focus highlight off.
    void SetFocusLinewidth(int32_t v);
    int32_t GetFocusedSlide() const noexcept { return focused_; }
    TSlideSelectMode GetSlideSelectMode() const noexcept { return selectMode_; }
    // Clears the selection.
    void SetSlideSelectMode(TSlideSelectMode v);
    vcl::TColor GetColorBackGnd() const noexcept { return colBack_; }
    void SetColorBackGnd(vcl::TColor v);
    vcl::TColor GetColorCover() const noexcept { return colCover_; }
    void SetColorCover(vcl::TColor v);
    vcl::TColor GetColorSelected() const noexcept { return colSelected_; }
    void SetColorSelected(vcl::TColor v);
    vcl::TColor GetColorFocus() const noexcept { return colFocus_; }
    void SetColorFocus(vcl::TColor v);
    vcl::TColor GetColorMark() const noexcept { return colMark_; }
    void SetColorMark(vcl::TColor v);
    TColorScheme GetColorScheme() const noexcept { return scheme_; }
    void SetColorScheme(TColorScheme v);
    TFrameStyle GetFrameStyle() const noexcept { return frame_; }
    void SetFrameStyle(TFrameStyle v);
    TFrameStyle GetOuterFrameStyle() const noexcept { return outerFrame_; }
    void SetOuterFrameStyle(TFrameStyle v);
    TFrameStyle GetInnerFrameStyle() const noexcept { return innerFrame_; }
    void SetInnerFrameStyle(TFrameStyle v);
    bool GetAntiAlias() const noexcept { return antiAlias_; }
    // Slides are scaled with area averaging instead of picking pixels.
    void SetAntiAlias(bool v);

    // The scroll position: the integer part is the first slide of the top
    // row, the fraction how much of that row has scrolled out at the top.
    double GetFirstThumbIx() const noexcept { return firstThumbIx_; }
    // Clamped to Min..Max (NaN gives Max); a slide within a row becomes the
    // matching fraction of that row. The stored value does nothing.
    void SetFirstThumbIx(double Value);

    bool GetSelectedSlide(int32_t n) const noexcept;
    void SetSelectedSlide(int32_t n, bool Value);
    void ResetAllSelections();
    int32_t NumSlidesSelected() const noexcept;
    // The lowest selected slide, or Min - 1.
    int32_t FirstSelectedSlide() const noexcept;
    int32_t GetLastClickedSlide() const noexcept { return lastClicked_; }

    // Cell pitch: slide size, distance and two margins (at least 1, for a
    // control so narrow that its slides shrank to nothing).
    int32_t Pitch() const noexcept { return std::max(1, slideSize_ + slideDistance_ + 2 * slideMargin_); }
    int32_t GetColumns() const noexcept { return cols_; }
    int32_t GetRows() const noexcept { return rows_; }
    void CalcSlidePos(int32_t n, int32_t& X, int32_t& Y) const noexcept;
    // The slide at a point, 0 for none.
    int32_t CalcSlideIndex(int32_t X, int32_t Y) const noexcept;

    // The focus highlight, drawn and erased straight on the control.
    void HiLite(int32_t n);
    void ResetLastHiLite();

    void Assign(const vcl::TPersistent* Source) override;
    void AssignTo(vcl::TPersistent& Dest) const override;

    TImageRequestEvent OnImageRequest;
    TImageClickEvent OnImageClick;
    TImageClickEvent OnImageDblClick;
    TSlideRenderedEvent OnSlideRendered;
    vcl::TNotifyEvent OnFocusChange;
    vcl::TNotifyEvent OnFirstImageRequest;
    vcl::TNotifyEvent OnLastImageRequest;

protected:
    void Paint() override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;

private:
    void Changed();
    int32_t ScrollShift() const noexcept; // round(frac(FirstThumbIx) x pitch)
    void DrawFocus(int32_t n, vcl::TColor Pen);
    double AlignedPosition(double Value) const noexcept;

    int32_t min_ = 1, max_ = 100;
    int32_t slideSize_ = 120, slideDistance_ = 2, slideMargin_ = 7;
    int32_t focusLinewidth_ = 1, focused_ = 0;
    TSlideSelectMode selectMode_ = ssmSingle;
    vcl::TColor colBack_ = vcl::clBtnFace, colCover_ = 0xC0C0C0, colSelected_ = 0x800000, colFocus_ = 0xFF0000,
                colMark_ = 0;
    TColorScheme scheme_ = PYX_pyxbase::csBWG;
    vcl::TColor colDark_ = 0, colShadow_ = 0x808080, colHighlight_ = 0xFFFFFF;
    TFrameStyle frame_ = PYX_pyxbase::fsLowered, outerFrame_ = PYX_pyxbase::fsRaised,
                innerFrame_ = PYX_pyxbase::fsLowered;
    bool antiAlias_ = false;

    double firstThumbIx_ = 1.0;
    int32_t cols_ = 2, rows_ = 0;
    bool painting_ = false;
    int32_t lastClicked_ = 0;
    PYX_dstruct::TBitFld* selection_ = nullptr; // owned as a component
    vcl::TBitmap picture_;
};

} // namespace PYX_Thumbnails
