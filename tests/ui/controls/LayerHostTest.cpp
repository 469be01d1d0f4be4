// The layered host: what it paints and presents after invalidations, how
// often, the composed background and the window's constant alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ControlsFixture.h"
#include "ui/controls/CxSkinImageCache.h"
#include "ui/controls/CxSkinStatic2.h"

namespace controls_test {
namespace {

using platform::Rect;

using LayerHost = Fixture;

// Two buttons are added but only one is invalidated. The counts are read after Open, so the paints
// Open itself causes are not counted.
TEST_F(LayerHost, OneButtonChangingPaintsAndPresentsOnlyItsRectangleOncePerTurn) {
    CxSkinButton2* button = AddButton(L"b", {40, 30, 120, 60});
    button->SetText(L"OK");
    AddButton(L"other", {200, 30, 280, 60})->SetText(L"Other");
    Open();
    const std::uint64_t paints = dialog_->PaintCount();
    const int presents = backend_.PresentCount(dialog_->Window());
    // Several invalidations in one turn of the loop.
    button->Redraw();
    button->Redraw();
    button->SetCheck(true, true);
    Advance(20);
    // Advance(20) lets the loop paint. Three invalidations of one rect must come out as one paint
    // and one present, limited to that rect and leaving the other button alone.
    EXPECT_EQ(dialog_->PaintCount(), paints + 1) << "coalesced into one paint";
    EXPECT_EQ(backend_.PresentCount(dialog_->Window()), presents + 1);
    EXPECT_EQ(dialog_->LastPaintedRegion(), std::vector<Rect>{(Rect{40, 30, 120, 60})});
    EXPECT_EQ(backend_.LastPresentRegion(dialog_->Window()),
              std::vector<Rect>{(Rect{40, 30, 120, 60})});
}

TEST_F(LayerHost, PaintsComeAtMostOncePerFrame) {
    CxSkinButton2* button = AddButton(L"b", {40, 30, 120, 60});
    Open();
    button->Redraw();
    // The first redraw is painted within these 17 ms. A redraw right after it, pumped without any
    // time passing, must wait.
    Advance(17);
    const std::uint64_t paints = dialog_->PaintCount();
    button->Redraw();
    Pump();
    EXPECT_EQ(dialog_->PaintCount(), paints) << "still inside the frame of the last paint";
    // Another 17 ms let the waiting redraw through, exactly once.
    Advance(17);
    EXPECT_EQ(dialog_->PaintCount(), paints + 1);
}

TEST_F(LayerHost, SeparateChangesStaySeparateRectanglesAndAFullPaintCoversTheWindow) {
    CxSkinButton2* a = AddButton(L"a", {10, 10, 50, 30});
    CxSkinButton2* b = AddButton(L"b", {300, 200, 350, 230});
    Open();
    Advance(20);
    a->Redraw();
    b->Redraw();
    Advance(20);
    // Rects far apart stay two entries instead of merging into their bounding box. PaintWindow
    // then paints the whole 400 x 300 window.
    EXPECT_EQ(dialog_->LastPaintedRegion(),
              (std::vector<Rect>{{10, 10, 50, 30}, {300, 200, 350, 230}}));
    dialog_->PaintWindow();
    EXPECT_EQ(dialog_->LastPaintedRegion(), std::vector<Rect>{(Rect{0, 0, kWidth, kHeight})});
}

TEST_F(LayerHost, TheDirtyRegionStaysShortWhateverIsInvalidated) {
    Open();
    for (int i = 0; i < 40; ++i) {
        // Forty rects of 5 x 5, each 9 further right and cycling through five heights: far more
        // rects than kMaxDirtyRects.
        const Rect r{i * 9, (i % 5) * 50, i * 9 + 5, (i % 5) * 50 + 5};
        dialog_->InvalidateRect(&r);
    }
    EXPECT_LE(dialog_->DirtyRegion().size(), CLayerDialog::kMaxDirtyRects);
    // covered starts at zero, so its left and top stay at 0. Only the right edge is checked; the
    // last rect's right edge is 39 * 9 + 5 = 356.
    Rect covered{};
    for (const Rect& r : dialog_->DirtyRegion()) {
        covered = {std::min(covered.left, r.left), std::min(covered.top, r.top),
                   std::max(covered.right, r.right), std::max(covered.bottom, r.bottom)};
    }
    EXPECT_EQ(covered.right, 39 * 9 + 5) << "nothing invalidated was dropped";
}

// Two static controls, one red and one blue, are placed on the dialog and painted by Open.
TEST_F(LayerHost, PaintingARegionDrawsOnlyTheElementsThatMeetIt) {
    CxSkinStatic2* a = new CxSkinStatic2();
    a->SetBackgroundColor(0xFFFF0000);
    a->Create({10, 10, 50, 50}, dialog_.get(), 0);
    CxSkinStatic2* b = new CxSkinStatic2();
    b->SetBackgroundColor(0xFF0000FF);
    b->Create({100, 10, 140, 50}, dialog_.get(), 0);
    Open();
    EXPECT_EQ(dialog_->BackBuffer().Pixel(20, 20), 0xFFFF0000u);
    EXPECT_EQ(dialog_->BackBuffer().Pixel(120, 20), 0xFF0000FFu);
    // Change both colours but paint only a's rectangle.
    a->SetBackgroundColor(0xFF00FF00);
    b->SetBackgroundColor(0xFFFFFF00);
    a->Redraw();
    Advance(20);
    EXPECT_EQ(dialog_->BackBuffer().Pixel(20, 20), 0xFF00FF00u);
    // b changed colour without a redraw, so its pixel in the back buffer is still the old blue.
    EXPECT_EQ(dialog_->BackBuffer().Pixel(120, 20), 0xFF0000FFu) << "b was not painted";
    const platform::Frame* frame = backend_.LastFrame(dialog_->Window());
    ASSERT_NE(frame, nullptr);
    // The frame handed to the backend also shows a's new green.
    EXPECT_EQ(frame->At(20, 20), 0xFF00FF00u);
}

TEST_F(LayerHost, TransparencyGivesTheConstantAlphaClampedToItsRange) {
    const struct {
        int percent;
        std::uint8_t alpha;
    } cases[] = {{0, 255}, {30, 178}, {100, 0}, {-10, 255}, {150, 0}};
    Open();
    for (const auto& c : cases) {
        dialog_->SetTransparency(c.percent, true);
        Advance(20);
        const platform::Frame* frame = backend_.LastFrame(dialog_->Window());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->constantAlpha, c.alpha) << c.percent;
    }
}

TEST_F(LayerHost, WithoutAPictureTheSurfaceIsGreyAtTheRequestedSize) {
    // The picture fails to load, so Create composes a plain grey surface of exactly 123 x 45; two
    // opposite corners are checked.
    EXPECT_FALSE(dialog_->SetBackgroundImage(L"/nonexistent/Skin/x.png"));
    dialog_->SetDialogSize(123, 45);
    dialog_->Create();
    EXPECT_EQ(dialog_->ComposedBackground().Width(), 123);
    EXPECT_EQ(dialog_->ComposedBackground().Height(), 45);
    EXPECT_EQ(dialog_->ComposedBackground().Pixel(0, 0), 0xFF808080u);
    EXPECT_EQ(dialog_->ComposedBackground().Pixel(122, 44), 0xFF808080u);
}

TEST_F(LayerHost, AnyCornerRadiusGivesTheSameCornersAndNoneGivesSquareOnes) {
    const std::wstring picture = MakePicture(L"corner-bg.png", 200, 150, 0xFF2060C0);
    // Each call builds a separate dialog on the same loop and returns its composed background
    // before that dialog goes away.
    const auto compose = [&](int radius) {
        CxSkinDialog d(loop_);
        EXPECT_TRUE(d.SetBackgroundImage(picture));
        d.SetDialogSize(200, 150);
        d.SetCornerRadius(radius);
        d.Create();
        return d.ComposedBackground();
    };
    const platform::Surface five = compose(5);
    const platform::Surface forty = compose(40);
    const platform::Surface square = compose(0);
    ASSERT_EQ(five.Width(), 200);
    // 200 × 150 pixels of 4 bytes each: radius 5 and radius 40 must give byte-equal pictures.
    EXPECT_EQ(0, std::memcmp(five.Pixels(), forty.Pixels(), 200u * 150u * 4u));
    EXPECT_EQ(five.Pixel(0, 0) >> 24, 0u) << "the corner is cut";
    EXPECT_NE(five.Pixel(100, 0), 0xFF2060C0u) << "the border line lies on the edge";
    // With radius 0, the fill colour reaches the corner and the top edge unchanged.
    EXPECT_EQ(square.Pixel(0, 0), 0xFF2060C0u) << "square corners, no border";
    EXPECT_EQ(square.Pixel(100, 0), 0xFF2060C0u);
}

TEST_F(LayerHost, APictureSetsTheRootSizeAndTheImageCacheServesIt) {
    const std::wstring picture = MakePicture(L"size-bg.png", 64, 48, 0xFF101010);
    EXPECT_TRUE(dialog_->SetBackgroundImage(picture));
    // A size of 0 x 0 lets the 64 x 48 picture set the size.
    dialog_->SetDialogSize(0, 0);
    dialog_->Create();
    EXPECT_EQ(dialog_->GetRect().Width(), 64);
    EXPECT_EQ(dialog_->Width(), 64);
    EXPECT_TRUE(CxSkinImageCache::Instance().Contains(picture));
}

}  // namespace
}  // namespace controls_test
