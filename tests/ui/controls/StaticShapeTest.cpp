// Pictures, text blocks and shapes; transformed controls and tooltips.
#include <gtest/gtest.h>

#include <cmath>

#include "ControlsFixture.h"
#include "karaoke/context/CxSkinControlsException.h"
#include "platform/draw/Graphics.h"
#include "ui/controls/CxSkinImageCache.h"
#include "ui/controls/CxSkinShape.h"
#include "ui/controls/CxSkinStatic2.h"
#include "ui/controls/CxSkinToolTip.h"
#include "ui/controls/SkinDrawing.h"

namespace controls_test {
namespace {

// Two frames of one pixel, red then blue, 400 ms each.
const unsigned char kBlinkGif[] = {
    'G',  'I',  'F',  '8',  '9',  'a',  1,    0,    1,    0,    0x80, 0,    0,   0xE0, 0x30,
    0x30, 0x30, 0x60, 0xE0, 0x21, 0xFF, 0x0B, 'N',  'E',  'T',  'S',  'C',  'A', 'P',  'E',
    '2',  '.',  '0',  3,    1,    0,    0,    0,    0x21, 0xF9, 4,    0x00, 40,  0,    0,
    0,    0x2C, 0,    0,    0,    0,    1,    0,    1,    0,    0,    2,    2,   0x44, 0x01,
    0,    0x21, 0xF9, 4,    0x00, 40,   0,    0,    0,    0x2C, 0,    0,    0,   0,    1,
    0,    1,    0,    0,    2,    2,    0x4C, 0x01, 0,    0x3B,
};

using Statics = Fixture;

// Checks how pictures, text, shapes, transformed controls and tooltips draw and behave in a dialog
// fixture whose Advance steps time forward. Each test adds controls to dialog_, opens it, and
// reads pixels from its back buffer, where the fixture's ground is 0xFF808080. Animation and
// tooltip timing are measured against Advance, and clicks and presses come from the fixture's
// synthetic input. A final test calls the three-part drawing routine directly on a small surface
// to check pictures and targets too small to split.
TEST_F(Statics, AnAnimatedPictureAdvancesByItsFrameDelays) {
    const std::wstring path = L"/virtual/Skin/Test/blink.gif";
    // Puts the decoded bytes in the image cache under a virtual path, so SetSkin finds the picture
    // without a file.
    CxSkinImageCache::Instance().Put(path, platform::Image::FromBytes(kBlinkGif, sizeof kBlinkGif));
    auto* s = new CxSkinStatic2();
    s->SetSkin(path);
    s->Create({10, 10, 50, 50}, dialog_.get(), 0);
    Open();
    ASSERT_TRUE(s->Animating());
    const std::uint32_t first = dialog_->BackBuffer().Pixel(30, 30);
    // The frame changes at 400 ms: 399 ms keeps frame 0, and 401 ms shows frame 1.
    Advance(399);
    EXPECT_EQ(s->Frame(), 0);
    Advance(2);
    EXPECT_EQ(s->Frame(), 1);
    // The repaint of the new frame needs a further step before the pixel changes.
    Advance(20);
    EXPECT_NE(dialog_->BackBuffer().Pixel(30, 30), first) << "the new frame was painted";
    // At 821 ms the animation has wrapped back to its first frame.
    Advance(400);
    EXPECT_EQ(s->Frame(), 0);
    CLayerWnd::DestroyElement(s);
    // Advancing after the control is destroyed must find no timer still running for it.
    Advance(1000);  // its timer went with it
}

TEST_F(Statics, AMissingPictureThrowsTheStaticsMessage) {
    CxSkinStatic2 s;
    try {
        // The picture is loaded at SetSkin, so the throw comes before Create is ever called.
        s.SetSkin(L"/nowhere/x.png");
        ADD_FAILURE();
    } catch (const CxSkinControlsException& e) {
        EXPECT_EQ(e.Message(), L"SetSkin: failed to load content image (/nowhere/x.png)!");
    }
}

TEST_F(Statics, MarkupTagsAreStrippedAndGlowingTextWidensTheInk) {
    auto* plain = new CxSkinStatic2();
    plain->SetText(L"Glow");
    plain->SetForeground(0xFFFFFFFF);
    plain->SetFontSize(20);
    plain->Create({10, 10, 110, 50}, dialog_.get(), 0);
    auto* glowing = new CxSkinStatic2();
    glowing->SetText(L"<b>Glow</b>");
    glowing->SetTextMarkup(true);
    glowing->SetTextLighting(true);
    glowing->SetForeground(0xFFFFFFFF);
    glowing->SetFontSize(20);
    glowing->Create({10, 60, 110, 100}, dialog_.get(), 0);
    Open();
    // Counts the pixels in a 100 x 40 block that differ from the grey ground, as a measure of
    // drawn ink.
    const auto changed = [&](int top) {
        int n = 0;
        for (int y = top; y < top + 40; ++y) {
            for (int x = 10; x < 110; ++x) {
                n += dialog_->BackBuffer().Pixel(x, y) != 0xFF808080u;
            }
        }
        return n;
    };
    const int plainInk = changed(10);
    const int glowInk = changed(60);
    EXPECT_GT(plainInk, 50);
    EXPECT_GT(glowInk, plainInk * 3 / 2) << "the halo surrounds the glyphs";
    // An upper bound, so drawing the tag characters as text would push the count over it.
    EXPECT_LT(glowInk, plainInk * 8) << "the tags are not drawn";
}

TEST_F(Statics, AGradientShapeRunsThroughItsStops) {
    auto* shape = new CxSkinShape();
    shape->SetFillType(CxSkinShape::kGradient);
    shape->SetGradientPoints(0, 0, 1, 0);
    // Stops are added out of order, and the pixels below expect them to be ordered by offset.
    shape->AddGradientStop(1.0, 0xFF0000FF);
    shape->AddGradientStop(0.0, 0xFFFF0000);
    shape->AddGradientStop(0.5, 0xFF00FF00);
    // A width of 201 puts x = 0, 100 and 200 exactly on offsets 0, 0.5 and 1.
    shape->Create({0, 0, 201, 20}, dialog_.get(), 0);
    auto* ellipse = new CxSkinShape();
    ellipse->SetShapeType(CxSkinShape::kEllipse);
    ellipse->SetFillType(CxSkinShape::kSolid);
    ellipse->SetFillColor(0xFFFFFF00);
    ellipse->Create({0, 100, 100, 200}, dialog_.get(), 0);
    Open();
    const platform::Surface& s = dialog_->BackBuffer();
    // The 0xF0 mask tolerates rounding in the low bits of each channel.
    EXPECT_EQ(s.Pixel(0, 10) & 0xFFF0F0F0, 0xFFF00000u);
    EXPECT_EQ(s.Pixel(100, 10) & 0xFFF0F0F0, 0xFF00F000u);
    EXPECT_EQ(s.Pixel(200, 10) & 0xFFF0F0F0, 0xFF0000F0u);
    EXPECT_EQ(s.Pixel(50, 150), 0xFFFFFF00u);
    // (2, 102) is inside the ellipse's bounding box but outside the ellipse.
    EXPECT_EQ(s.Pixel(2, 102), 0xFF808080u) << "outside the ellipse";
}

TEST_F(Statics, ARotatedControlCoversAndTakesClicksInItsBoundingBox) {
    CxSkinButton2* b = AddButton(L"turned", {100, 100, 200, 140});
    b->SetBackgroundColor(0xFFFF0000);
    b->SetRotation(45);
    Open();
    const platform::Rect box = b->GetDrawRect();
    // 100 x 40 turned by 45 degrees: about 99 x 99 around the same centre.
    EXPECT_NEAR(box.Width(), std::ceil(140 / std::sqrt(2.0)) + 1, 2);
    EXPECT_NEAR((box.left + box.right) / 2.0, 150, 1);
    EXPECT_NEAR((box.top + box.bottom) / 2.0, 120, 1);
    EXPECT_EQ(dialog_->BackBuffer().Pixel(150, 120), 0xFFFF0000u) << "the centre is drawn";
    EXPECT_EQ(dialog_->BackBuffer().Pixel(102, 102), 0xFF808080u) << "a corner of the box is not";
    // This point is inside the bounding box but outside the turned shape, and it still reaches the
    // button.
    Click(box.left + 2, box.top + 2);
    EXPECT_EQ(recorder_.events, std::vector<std::wstring>{L"click:turned"})
        << "inside the box, outside the turned shape";
    // Resetting scale and rotation restores the original rectangle.
    b->SetScale(1.0, 1.0);
    b->SetRotation(0);
    EXPECT_EQ(b->GetDrawRect(), (platform::Rect{100, 100, 200, 140}));
}

TEST_F(Statics, ATransparentControlDrawsAtItsOpacityAndARoundedClipCutsItsCorners) {
    auto* s = new CxSkinStatic2();
    s->SetBackgroundColor(0xFFFFFFFF);
    s->SetTransparency(50);
    s->Create({10, 10, 60, 60}, dialog_.get(), 0);
    auto* r = new CxSkinStatic2();
    r->SetBackgroundColor(0xFF000000);
    r->Create({100, 10, 160, 70}, dialog_.get(), 0);
    // Set after Create, yet it still takes effect in the first paint.
    r->SetClipAngle(20);
    Open();
    const std::uint32_t blended = dialog_->BackBuffer().Pixel(30, 30);
    // Half white over the grey ground gives blue (0x80 + 0xFF) / 2 = 0xBF.
    EXPECT_NEAR(static_cast<int>(blended & 0xFF), (0x80 + 0xFF) / 2, 2);
    EXPECT_EQ(dialog_->BackBuffer().Pixel(101, 11), 0xFF808080u) << "the corner is cut";
    EXPECT_EQ(dialog_->BackBuffer().Pixel(130, 40), 0xFF000000u);
    // An angle of 180 leaves no clip path at all.
    r->SetClipAngle(180);
    EXPECT_FALSE(r->HasClipPath());
}

TEST_F(Statics, ATooltipAppearsAfterItsDelayAndGoesOnAPress) {
    CxSkinButton2* b = AddButton(L"b", {10, 10, 60, 40});
    b->SetTooltip(L"Sing along");
    Open();
    CxSkinToolTip* tip = dialog_->ToolTip();
    // A tooltip set before Create is registered at Create, with no Refresh needed.
    ASSERT_NE(tip->FindTool(b), nullptr) << "registered at create";
    Move(20, 20);
    // Brackets the delay by 10 ms on each side.
    Advance(CxSkinToolTip::kInitialDelayMs - 10);
    EXPECT_FALSE(tip->Showing());
    Advance(20);
    EXPECT_TRUE(tip->Showing());
    EXPECT_EQ(tip->ShownText(), L"Sing along");
    EXPECT_NE(loop_.ActiveWindow(), tip->Window()) << "the tip never takes the activation";
    // A press hides the tip straight away.
    Press(20, 20);
    EXPECT_FALSE(tip->Showing());
    Release(20, 20);
    CLayerWnd::DestroyElement(b);
    EXPECT_EQ(tip->FindTool(b), nullptr) << "unregistered with the control";
}

}  // namespace
}  // namespace controls_test

namespace controls_test {
namespace {

// Pictures or targets too small for two 15-pixel ends are stretched whole:
// a middle of negative width would mirror the picture.
TEST(ThreePart, SmallPicturesAndTargetsAreStretchedWholeNeverMirrored) {
    // Pictures under 30 pixels wide (20), targets under 30 (24), exactly two ends with no middle
    // (30), and an ordinary split (60 into 200).
    const struct {
        int pictureWidth, targetWidth;
    } cases[] = {{20, 100}, {100, 24}, {30, 30}, {60, 200}};
    for (const auto& c : cases) {
        const std::wstring path = MakePicture(L"split" + std::to_wstring(c.pictureWidth) + L".png",
                                              c.pictureWidth, 10, 0xFFFF0000, 0xFF0000FF);
        const auto picture = CxSkinImageCache::Instance().Load(path);
        ASSERT_NE(picture, nullptr);
        platform::Surface target(c.targetWidth, 10);
        platform::Graphics g(target);
        skin_draw::DrawThreePart(g, picture->Frame(0),
                                 {0, 0, static_cast<float>(c.targetWidth), 10}, false, 1.0f);
        // The left edge must keep the picture's left colour and the right edge its right colour; a
        // mirrored draw would swap them.
        EXPECT_EQ(target.Pixel(1, 5), 0xFFFF0000u) << c.pictureWidth << " into " << c.targetWidth;
        EXPECT_EQ(target.Pixel(c.targetWidth - 2, 5), 0xFF0000FFu)
            << c.pictureWidth << " into " << c.targetWidth;
    }
}

}  // namespace
}  // namespace controls_test
