/*
 * Tests the on/off button: the bitmap sheet of each style, glyph size and centring, which quadrant
 * of a sheet is drawn for each on and enabled state, key-colour and transparent drawing, radio
 * groups, hit testing, mouse and speed-button modes, captions, Assign and resizing. Each sheet is
 * a 2 x 2 grid: left column on, right column off, top row enabled, bottom row disabled. The glyph
 * is one quadrant. The fixture builds a 400 x 300 form with a panel, and each button is owned by
 * the panel and becomes its child. Pixel reads flush pending paints first.
 */
#include "widgetkit/PYX_onoffbut.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/Resources.h"
#include "vcl/TestHooks.h"
#include "widgetkit/widgetkit_package.h"

using namespace PYX_onoffbut;
using vcl::TColor;

namespace {

// Four solid quadrants (on/enabled red, off/enabled green, on/disabled blue,
// off/disabled yellow) of 10 x 8, each with a background-key pixel at its
// top-left corner.
vcl::TBitmap QuadrantSheet()
{
    vcl::TBitmap sheet(20, 16);
    const TColor colours[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
    for (int i = 0; i < 4; ++i) {
        // Quadrant i has column i & 1 and row i >> 1, so i = 3 starts at (10, 8).
        const int x = (i & 1) * 10, y = (i >> 1) * 8;
        sheet.Canvas().Brush().SetColor(colours[i]);
        sheet.Canvas().FillRect({x, y, x + 10, y + 8});
        sheet.Canvas().SetPixel(x, y, kBackgroundKey);
    }
    return sheet;
}

class OnOffFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        vcl::SetForceFixedFont(true);
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        panel = new vcl::TPanel(form.get());
        panel->SetBounds(0, 0, 400, 300);
        panel->SetParent(form.get());
    }
    void TearDown() override
    {
        form.reset();
        vcl::SetForceFixedFont(false);
    }
    TOnOffBut* Button(int x = 0, int y = 0)
    {
        auto* b = new TOnOffBut(panel); // the owner becomes the parent
        b->SetBounds(x, y, 100, 50);
        return b;
    }
    TColor Px(int x, int y)
    {
        form->PaintPending();
        return form->BackBuffer().Canvas().GetPixel(x, y);
    }
    std::unique_ptr<vcl::TForm> form;
    vcl::TPanel* panel = nullptr;
};

} // namespace

// Each sheet's halves are compared pixel by pixel, on against off and enabled against disabled,
// and at least one pixel must differ in each pair. The glyph is half the sheet, so the 60 x 36
// oobsColSlideLR sheet gives the default 30 x 18 glyph.
TEST(OnOffSheets, EveryStyleHasItsSheet)
{
    struct Case {
        TOnOffButStyle style;
        int w, h;
    } cases[] = {
        {oobsCheckbox, 32, 32},    {oobsRadioBut, 28, 28},       {oobsSlideTB, 36, 60},     {oobsSlideLR, 60, 36},
        {oobsColSlideTB, 36, 60},  {oobsColSlideLR, 60, 36},     {oobsLedRedGreen, 28, 28}, {oobsArrowTopRgt, 50, 50},
        {oobsArrowUpDown, 50, 50}, {oobsArrowLeftRight, 50, 50}, {oobsTrafficLPed, 62, 62}, {oobsBeveledLed, 34, 34},
        {oobsSmileyYellow, 36, 36}, {oobsSmileyRedGrn, 36, 36},  {oobsBulb, 78, 98},        {oobsButLamp, 98, 48},
        {oobsHDLeft, 96, 32},      {oobsHDRight, 96, 32},        {oobsUser1, 48, 48},       {oobsUser5, 48, 48},
    };
    for (const Case& c : cases) {
        vcl::TBitmap sheet;
        sheet.LoadFromResourceName(widgetkit::Resources(), StyleResourceName(c.style));
        EXPECT_EQ(sheet.GetWidth(), c.w) << StyleResourceName(c.style);
        EXPECT_EQ(sheet.GetHeight(), c.h) << StyleResourceName(c.style);
        // On and off differ, and so do enabled and disabled.
        const int gw = c.w / 2, gh = c.h / 2;
        int diffOnOff = 0, diffEnabled = 0;
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) {
                diffOnOff += sheet.Canvas().GetPixel(x, y) != sheet.Canvas().GetPixel(x + gw, y);
                diffEnabled += sheet.Canvas().GetPixel(x, y) != sheet.Canvas().GetPixel(x, y + gh);
            }
        EXPECT_GT(diffOnOff, 0) << StyleResourceName(c.style);
        EXPECT_GT(diffEnabled, 0) << StyleResourceName(c.style);
    }
}

// With the default 30 x 18 glyph in a 100 x 50 button, centring gives (100 - 30) / 2 = 35 and (50
// - 18) / 2 = 16. The bulb sheet of 78 x 98 gives a 39 x 49 glyph, so 61 / 2 = 30 and 1 / 2 = 0.
TEST_F(OnOffFixture, NewButtonAndCentring)
{
    TOnOffBut* b = Button();
    EXPECT_EQ(b->GetParent(), panel);
    EXPECT_TRUE(b->GetOnOff());
    EXPECT_EQ(b->GetButtonStyle(), oobsColSlideLR);
    EXPECT_EQ(b->GetGlyphWidth(), 30);
    EXPECT_EQ(b->GetGlyphHeight(), 18);
    EXPECT_EQ(b->GetLeftSpace(), 35);
    EXPECT_EQ(b->GetTopSpace(), 16);
    b->SetLeftSpace(5); // re-centres instead
    EXPECT_EQ(b->GetLeftSpace(), 35);
    b->SetButtonStyle(oobsBulb); // 39 x 49 stays centred
    EXPECT_EQ(b->GetLeftSpace(), 30);
    EXPECT_EQ(b->GetTopSpace(), 0);
    // With auto-centring off, a top space of 1000 is capped at the button height of 50. A negative
    // left space leaves the previous 30 in place.
    b->SetAutoCenter(false);
    b->SetTopSpace(1000);
    EXPECT_EQ(b->GetTopSpace(), 50);
    b->SetLeftSpace(-4);
    EXPECT_EQ(b->GetLeftSpace(), 30);
    // A button without a windowed owner has no parent, and no crash.
    TOnOffBut lone(nullptr);
    EXPECT_EQ(lone.GetParent(), nullptr);
}

// The 20 x 16 user sheet gives a 10 x 8 glyph. The test expects the glyph one pixel inside the
// spaces, so (gx + 5, gy + 4) is the quadrant's middle and (gx, gy) is its key pixel.
TEST_F(OnOffFixture, GlyphShownByStateWithBackgroundKey)
{
    TOnOffBut* b = Button();
    b->SetUserGlyph(QuadrantSheet());
    b->SetButtonStyle(oobsUser);
    b->SetFrameStyle(PYX_pyxbase::fsNone);
    ASSERT_EQ(b->GetGlyphWidth(), 10);
    const int gx = b->GetLeftSpace() + 1, gy = b->GetTopSpace() + 1;
    struct Case {
        bool on, enabled;
        TColor centre;
    } cases[] = {{true, true, 0x0000FF}, {false, true, 0x00FF00}, {true, false, 0xFF0000}, {false, false, 0x00FFFF}};
    const TColor face = vcl::ColorToRGB(vcl::clBtnFace) & 0xFFFFFF;
    for (const Case& c : cases) {
        b->SetOnOff(c.on);
        b->SetEnabled(c.enabled);
        EXPECT_EQ(Px(gx + 5, gy + 4), c.centre) << c.on << c.enabled;
        EXPECT_EQ(Px(gx, gy), face) << "the key pixel shows the background";
    }
    // Transparent: the key pixel and everything outside the glyph show the
    // parent; the glyph stays opaque.
    b->SetEnabled(true);
    b->SetOnOff(true);
    panel->SetColor(0x00123456);
    b->SetTransparent(true);
    EXPECT_EQ(Px(gx, gy), 0x123456u);
    EXPECT_EQ(Px(5, 5), 0x123456u);
    EXPECT_EQ(Px(gx + 5, gy + 4), 0x0000FFu);
    // After a transparent paint the canvas copy mode reads back as cmSrcCopy.
    EXPECT_EQ(b->Canvas().GetCopyMode(), vcl::cmSrcCopy);
}

TEST_F(OnOffFixture, GroupsActAsRadioButtons)
{
    TOnOffBut* a = Button(0, 0);
    TOnOffBut* b = Button(0, 60);
    TOnOffBut* c = Button(0, 120);
    // The loner keeps group index 0 and stays in its default on state throughout.
    TOnOffBut* loner = Button(0, 180); // index 0: never affected
    for (TOnOffBut* x : {a, b, c}) {
        x->SetOnOff(false);
        x->SetGroupIndex(1);
    }
    // Within group 1, turning b on turns a off.
    a->SetOnOff(true);
    b->SetOnOff(true);
    EXPECT_FALSE(a->GetOnOff());
    EXPECT_TRUE(b->GetOnOff());
    EXPECT_FALSE(c->GetOnOff());
    EXPECT_TRUE(loner->GetOnOff());
    // Not all off: the last button on stays on, by property and by mouse.
    b->SetAllowAllOff(false); // handed to the others
    EXPECT_FALSE(c->GetAllowAllOff());
    b->SetOnOff(false);
    EXPECT_TRUE(b->GetOnOff());
    vcl::test::Click(*b, b->GetLeftSpace() + 5, b->GetTopSpace() + 5);
    EXPECT_TRUE(b->GetOnOff());
    vcl::test::Advance(1000);
    // A click on another member still moves the on state to it.
    vcl::test::Click(*c, c->GetLeftSpace() + 5, c->GetTopSpace() + 5);
    EXPECT_TRUE(c->GetOnOff());
    EXPECT_FALSE(b->GetOnOff());
    // A speed button of the same group index announces itself with the same
    // notification: it is ignored.
    auto* speed = new vcl::TSpeedButton(form.get());
    speed->SetGroupIndex(1);
    speed->SetParent(panel);
    speed->SetDown(true);
    EXPECT_TRUE(c->GetOnOff());
}

// A click toggles only when it lands strictly inside the glyph rectangle. Columns ls + 1 to ls +
// gw - 1 count, while ls, ls + gw, ts and ts + gh do not. OnClick fires once for each toggle and
// never for a miss.
TEST_F(OnOffFixture, StrictHitTestAndMouseModes)
{
    TOnOffBut* b = Button();
    b->SetOnOff(false);
    const int ls = b->GetLeftSpace(), ts = b->GetTopSpace(), gw = b->GetGlyphWidth(), gh = b->GetGlyphHeight();
    int clicks = 0;
    b->OnClick = [&](vcl::TObject*) { ++clicks; };
    struct Case {
        int x, y;
        bool toggles;
    } cases[] = {{ls, ts + 5, false},      {ls + 1, ts + 5, true},      {ls + gw, ts + 5, false},
                 {ls + gw - 1, ts + 5, true}, {ls + 5, ts, false},      {ls + 5, ts + gh, false}};
    for (const Case& c : cases) {
        const bool before = b->GetOnOff();
        const int clicksBefore = clicks;
        vcl::test::Advance(1000);
        vcl::test::Click(*b, c.x, c.y);
        EXPECT_EQ(b->GetOnOff() != before, c.toggles) << c.x << "," << c.y;
        EXPECT_EQ(clicks - clicksBefore, c.toggles ? 1 : 0) << c.x << "," << c.y;
    }
    // oomaPlain: anywhere; oomaNone: never.
    b->SetMouseAction(oomaPlain);
    bool before = b->GetOnOff();
    vcl::test::Advance(1000);
    vcl::test::Click(*b, 2, 2);
    EXPECT_NE(b->GetOnOff(), before);
    b->SetMouseAction(oomaNone);
    before = b->GetOnOff();
    vcl::test::Advance(1000);
    vcl::test::Click(*b, ls + 5, ts + 5);
    EXPECT_EQ(b->GetOnOff(), before);
}

// A speed button starts off, is on while pressed and goes off on release. The click comes after
// the up event, with the state already off.
TEST_F(OnOffFixture, SpeedButtonMode)
{
    TOnOffBut* b = Button();
    b->SetMode(oobmSpeedBut);
    EXPECT_FALSE(b->GetOnOff());
    std::vector<std::string> log;
    b->OnMouseDown = [&](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) { log.push_back("down"); };
    b->OnMouseUp = [&](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) { log.push_back("up"); };
    b->OnClick = [&](vcl::TObject*) { log.push_back(b->GetOnOff() ? "click on" : "click off"); };
    const int x = b->GetLeftSpace() + 5, y = b->GetTopSpace() + 5;
    vcl::test::MouseDown(*b, x, y);
    EXPECT_TRUE(b->GetOnOff());
    vcl::test::MouseUp(*b, x, y);
    EXPECT_FALSE(b->GetOnOff());
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "click off"}));
    // Released outside the picture: stays on, no click.
    log.clear();
    vcl::test::Advance(1000);
    vcl::test::MouseDown(*b, x, y);
    vcl::test::MouseUp(*b, 1, 1);
    EXPECT_TRUE(b->GetOnOff());
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
}

// Captions are centred on the glyph rows: 16 + (18 - 14) / 2 = 18. Block ink covers cell columns 0
// to 5 and rows 1 to 10. The disabled check at column 6, row 11 is just past the grey ink, where
// only the offset white copy shows.
TEST_F(OnOffFixture, CaptionsPlacedAndEngravedWhenDisabled)
{
    vcl::SetFixedFontBlockGlyphs(true);
    TOnOffBut* b = Button();
    b->SetFrameStyle(PYX_pyxbase::fsNone);
    b->SetLeftText("L"); // right-justified: x = LS - 7 - 3
    b->SetRightText("R"); // left-justified: x = LS + GW + 4
    const int ls = b->GetLeftSpace(), ts = b->GetTopSpace(), gw = b->GetGlyphWidth(), gh = b->GetGlyphHeight();
    const int y = ts + (gh - 14) / 2;
    // Block glyphs cover x 0..5 and y 1..10 of the 7 x 14 cell.
    EXPECT_EQ(Px(ls - 10 + 2, y + 5), 0u);
    EXPECT_EQ(Px(ls + gw + 4 + 2, y + 5), 0u);
    b->SetEnabled(false);
    // Grey in place, the white copy one pixel right and down shows past it.
    EXPECT_EQ(Px(ls - 10 + 2, y + 5), 0x808080u);
    EXPECT_EQ(Px(ls - 10 + 6, y + 11), 0xFFFFFFu);
    vcl::SetFixedFontBlockGlyphs(false);
}

// Assign copies the style (and with it the 18-pixel smiley glyph), the on state and the left text.
// The bottom text, group index and mode keep their defaults.
TEST_F(OnOffFixture, AssignLeavesGroupAndModeAlone)
{
    TOnOffBut* a = Button();
    TOnOffBut* b = Button(0, 60);
    a->SetButtonStyle(oobsSmileyYellow);
    a->SetOnOff(false);
    a->SetLeftText("left");
    a->SetBottomText("bottom");
    a->SetGroupIndex(3);
    a->SetMode(oobmSpeedBut);
    b->Assign(a);
    EXPECT_EQ(b->GetButtonStyle(), oobsSmileyYellow);
    EXPECT_EQ(b->GetGlyphWidth(), 18);
    EXPECT_FALSE(b->GetOnOff());
    EXPECT_EQ(b->GetLeftText(), "left");
    EXPECT_EQ(b->GetBottomText(), "");
    EXPECT_EQ(b->GetGroupIndex(), 0);
    EXPECT_EQ(b->GetMode(), oobmNormalBut);
    // A 1 x 1 bitmap is rejected as a user sheet, and loading a file that does not exist throws.
    vcl::TBitmap tiny(1, 1);
    EXPECT_THROW(b->SetUserGlyph(tiny), vcl::EInvalidGraphic);
    EXPECT_THROW(b->LoadUserGlyph("/nonexistent/sheet.bmp"), vcl::Exception);
}

// An OnResize handler set by the application runs once, and centring is still applied: (200 - 30)
// / 2 = 85 and (100 - 18) / 2 = 41.
TEST_F(OnOffFixture, ApplicationResizeHandlerKeepsCentring)
{
    TOnOffBut* b = Button();
    int resized = 0;
    b->OnResize = [&](vcl::TObject*) { ++resized; };
    b->SetBounds(0, 0, 200, 100);
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(b->GetLeftSpace(), (200 - 30) / 2);
    EXPECT_EQ(b->GetTopSpace(), (100 - 18) / 2);
}
