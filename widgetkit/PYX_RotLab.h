// Rotated label: a label whose caption is drawn at any angle about an anchor
// point, optionally anti-aliased, inside a frame.
//
// The anchor (PosX, PosY) is the point of the text that Alignment names: the
// middle of its start (left-justified), its centre, or the middle of its end
// (right-justified). With AutoCenter the anchor follows the control's centre.
#pragma once

#include <cstdint>

#include "corekit/PYX_pyxbase.h"
#include "vcl/StdCtrls.h"

namespace PYX_RotLab {

using PYX_pyxbase::TFrameStyle;

class TRotLab : public vcl::TLabel {
public:
    explicit TRotLab(vcl::TComponent* AOwner);

    // Degrees counter-clockwise; stored as given, drawn modulo 360.
    int32_t GetTextAngle() const noexcept { return angle_; }
    void SetTextAngle(int32_t v);
    int32_t GetPosX() const noexcept { return posX_; }
    void SetPosX(int32_t v);
    int32_t GetPosY() const noexcept { return posY_; }
    void SetPosY(int32_t v);
    bool GetAutoCenter() const noexcept { return autoCenter_; }
    void SetAutoCenter(bool v);
    vcl::TAlignment GetAlignment() const noexcept { return vcl::TLabel::GetAlignment(); }
    void SetAlignment(vcl::TAlignment v);
    bool GetAntiAlias() const noexcept { return antiAlias_; }
    void SetAntiAlias(bool v);
    bool GetTransparent() const noexcept { return vcl::TLabel::GetTransparent(); }
    void SetTransparent(bool v);
    TFrameStyle GetFrameStyle() const noexcept { return frame_; }
    void SetFrameStyle(TFrameStyle v);

    // Anchor to the centre (width div 2, height div 2).
    void AdjustAutoCenter();
    // Where the text's top-left corner (in its own rotated frame) goes for a
    // text of the given extent: the reference-point rule.
    static vcl::TPoint ReferencePoint(int32_t PosX, int32_t PosY, int32_t TextAngle, vcl::TAlignment Alignment,
                                      int32_t TextWidth, int32_t TextHeight);
    // The escapement (tenths of a degree) the text is drawn with.
    int32_t Escapement() const noexcept;

    void Assign(const vcl::TPersistent* Source) override;

protected:
    void Paint() override;
    void DoDrawText(vcl::TRect& Rect, uint32_t Flags) override;
    void Resize() override;

private:
    void Changed();
    void PrepareFont(vcl::TCanvas& C) const;
    int32_t angle_ = 0;
    int32_t posX_ = 100, posY_ = 100;
    bool autoCenter_ = true;
    bool antiAlias_ = true;
    TFrameStyle frame_ = PYX_pyxbase::fsLowered;
};

} // namespace PYX_RotLab
