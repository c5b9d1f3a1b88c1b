// Rotated label: the reference-point rule, the drawn text's box at several
// angles, auto-centring, disabled drawing, the frame and huge angles.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/TestHooks.h"
#include "widgetkit/PYX_RotLab.h"

using namespace PYX_RotLab;
using namespace vcl;

namespace {

// Each case asks for the reference point of a 60 x 14 text centred on (100, 100). At 0 degrees
// centred it is (100 - 60 / 2, 100 - 14 / 2) = (70, 93), and at 90 degrees it is (100 - 7, 100 +
// 30) = (93, 130). The cases for 360 and -270 expect the same points as 0 and 90, so angles count
// modulo a full turn.
TEST(RotLabRule, ReferencePoints)
{
    struct Case {
        int angle;
        TAlignment a;
        TPoint want;
    } cases[] = {
        {0, taCenter, {70, 93}},        {90, taCenter, {93, 130}},      {360, taCenter, {70, 93}},
        {-90, taCenter, {107, 70}},     {180, taCenter, {130, 107}},    {45, taCenter, {74, 116}},
        {0, taLeftJustify, {100, 93}},  {90, taLeftJustify, {93, 100}}, {0, taRightJustify, {40, 93}},
        {90, taRightJustify, {93, 160}}, {-270, taCenter, {93, 130}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TRotLab::ReferencePoint(100, 100, c.angle, c.a, 60, 14), c.want) << c.angle << " " << int(c.a);
}

// SetUp switches the font hooks on before the form exists, and TearDown switches them off only
// after destroying it, so every paint in a test uses the fixed block font. The label is created
// with the form as owner and the test never deletes it itself.
struct RotLabFixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    TRotLab* lab = nullptr;
    std::vector<std::string> log;
    void SetUp() override
    {
        SetForceFixedFont(true);
        SetForceMonochromeText(true);
        SetFixedFontBlockGlyphs(true);
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 300);
        lab = new TRotLab(form.get());
        lab->SetParent(form.get());
        lab->SetColor(clYellow);
        lab->Font().SetColor(clBlack);
        lab->SetCaption("ABCD"); // 28 x 14 in the test font
        // Records each resize so a test can check that SetBounds raised the event.
        lab->OnResize = [this](TObject*) { log.push_back("resize"); };
    }
    void TearDown() override
    {
        form.reset();
        SetFixedFontBlockGlyphs(false);
        SetForceFixedFont(false);
        SetForceMonochromeText(false);
    }
    // The bounding box of the pixels of colour c inside the frame.
    TRect Box(TColor c)
    {
        form->PaintPending();
        // The box starts inverted so the first matching pixel sets all four edges. With no
        // matching pixel the result stays inverted.
        TRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        // Skips the two outer rows and columns of the label, where the frame is drawn, and gives
        // coordinates relative to the label. Right and Bottom are one past the last matching
        // pixel.
        for (int y = 2; y < lab->GetHeight() - 2; ++y)
            for (int x = 2; x < lab->GetWidth() - 2; ++x)
                if (form->BackBuffer().ScanLine(lab->GetTop() + y)[lab->GetLeft() + x] == c) {
                    r.Left = std::min(r.Left, x);
                    r.Top = std::min(r.Top, y);
                    r.Right = std::max(r.Right, x + 1);
                    r.Bottom = std::max(r.Bottom, y + 1);
                }
        return r;
    }
};

TEST_F(RotLabFixture, DefaultsAndAutoCentre)
{
    EXPECT_EQ(lab->GetWidth(), 200);
    EXPECT_EQ(lab->GetHeight(), 200);
    EXPECT_EQ(lab->GetAlignment(), taCenter);
    EXPECT_FALSE(lab->GetAutoSize());
    // While auto-centring is on, PosX follows half the width and ignores the written value. A 151
    // x 81 label gives 75 and 40 by integer halving.
    lab->SetPosX(5);
    EXPECT_EQ(lab->GetPosX(), 100);
    lab->SetBounds(0, 0, 151, 81);
    EXPECT_EQ(lab->GetPosX(), 75);
    EXPECT_EQ(lab->GetPosY(), 40);
    EXPECT_EQ(log.back(), "resize");
    // With auto-centring off, the written anchor survives a resize; switching it back on recentres
    // at once.
    lab->SetAutoCenter(false);
    lab->SetPosX(5);
    EXPECT_EQ(lab->GetPosX(), 5);
    lab->SetBounds(0, 0, 200, 200);
    EXPECT_EQ(lab->GetPosX(), 5);
    lab->SetAutoCenter(true);
    EXPECT_EQ(lab->GetPosX(), 100);
}

// Block glyphs cover x 0..5 and y 1..10 of each 7 x 14 cell; the text's
// cell turns about its reference point.
TEST_F(RotLabFixture, DrawnTextAtAngles)
{
    // 0 degrees: reference (86, 93); ink x 86..112, y 94..103.
    EXPECT_EQ(Box(clBlack), (TRect{86, 94, 113, 104}));
    // 90 degrees: reference (93, 114); the text runs upward.
    lab->SetTextAngle(90);
    // At 90 degrees the ink box turns from 27 x 10 into 10 x 27 and stays centred on the label
    // within one pixel.
    const TRect up = Box(clBlack);
    EXPECT_EQ(up.Width(), 10);
    EXPECT_EQ(up.Height(), 27);
    EXPECT_LE(std::abs((up.Left + up.Right) / 2 - 100), 1);
    EXPECT_LE(std::abs((up.Top + up.Bottom) / 2 - 100), 1);
    // A full turn draws as 0; the escapement is given in tenths.
    lab->SetTextAngle(360);
    EXPECT_EQ(Box(clBlack), (TRect{86, 94, 113, 104}));
    lab->SetTextAngle(-90);
    // An angle of -90 is kept as 270 degrees, which is 2700 in tenths.
    EXPECT_EQ(lab->Escapement(), 2700);
    const TRect down = Box(clBlack);
    EXPECT_EQ(down.Width(), 10);
    EXPECT_EQ(down.Height(), 27);
}

TEST_F(RotLabFixture, HugeAnglesAreReducedFirst)
{
    // The expected (INT_MAX % 360) * 10 shows that the angle is reduced to one turn before it is
    // scaled to tenths. INT_MIN must also land inside one turn, and the final paint runs with
    // those reduced angles.
    lab->SetTextAngle(INT_MAX);
    EXPECT_EQ(lab->Escapement(), (INT_MAX % 360) * 10);
    lab->SetTextAngle(INT_MIN);
    EXPECT_GE(lab->Escapement(), 0);
    EXPECT_LT(lab->Escapement(), 3600);
    form->PaintPending();
}

TEST_F(RotLabFixture, DisabledTextIsEngraved)
{
    lab->SetEnabled(false);
    // The shadow copy starts where the enabled text does, at (86, 94). The highlight copy ends one
    // pixel further right and down than the enabled box's (113, 104), so the two copies are offset
    // by one pixel.
    const TRect shadow = Box(ColorToRGB(clBtnShadow));
    EXPECT_EQ(shadow.Left, 86);
    EXPECT_EQ(shadow.Top, 94);
    const TRect light = Box(ColorToRGB(clBtnHighlight));
    EXPECT_EQ(light.Right, 114);
    EXPECT_EQ(light.Bottom, 105);
}

TEST_F(RotLabFixture, FrameAndAlignment)
{
    form->PaintPending();
    // fsLowered: grey outer top-left, white outer bottom-right.
    EXPECT_EQ(form->BackBuffer().ScanLine(0)[50], 0x808080u);
    EXPECT_EQ(form->BackBuffer().ScanLine(199)[50], 0xFFFFFFu);
    lab->SetAlignment(taLeftJustify);
    // Left-justified ink starts at the anchor x of 100. Right-justified text ends at 100, so its
    // last 7-pixel cell spans 93..99 and the block glyph inks 93..98, which gives the box an
    // exclusive Right of 99.
    EXPECT_EQ(Box(clBlack).Left, 100);
    lab->SetAlignment(taRightJustify);
    EXPECT_EQ(Box(clBlack).Right, 100 - 1);
}

TEST_F(RotLabFixture, AssignCopiesAngleAnchorAndLook)
{
    lab->SetAutoCenter(false);
    lab->SetPosX(20);
    lab->SetTextAngle(30);
    lab->SetAntiAlias(false);
    lab->SetAlignment(taLeftJustify);
    auto* other = new TRotLab(form.get());
    other->Assign(lab);
    EXPECT_FALSE(other->GetAutoCenter());
    EXPECT_EQ(other->GetPosX(), 20);
    EXPECT_EQ(other->GetTextAngle(), 30);
    EXPECT_FALSE(other->GetAntiAlias());
    // Assign carries over the anchor, the angle, auto-centring and anti-aliasing, but the copy's
    // alignment stays at its default of taCenter.
    EXPECT_EQ(other->GetAlignment(), taCenter);
}

} // namespace
