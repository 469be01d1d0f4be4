// Presenting dirty regions and the paint requests that drive them, on the
// headless backend and the loop's fake clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/UiLoop.h"
#include "support/RealTimeProbe.h"

namespace {

using namespace platform;

// Records every message id in arrival order and then runs the optional react hook. Tests use the
// hook to present, post or end a modal loop from inside dispatch.
class Painted : public WindowHandler {
  public:
    std::intptr_t OnMessage(const Message& m) override {
        ids.push_back(m.id);
        if (react) {
            react(m);
        }
        return 0;
    }
    // Counts the kPaint entries in ids; each comparison adds 1 when true and 0 when false.
    int Paints() const {
        int n = 0;
        for (const auto id : ids) {
            n += id == msg::kPaint;
        }
        return n;
    }
    std::vector<std::uint32_t> ids;
    std::function<void(const Message&)> react;
};

class Present : public ::testing::Test {
  protected:
    // Creates and shows a window through the loop. The default 40 x 30 rect matches the fixed size
    // that Buffer and Show present, so any other rect would present a mismatched size.
    WindowId Make(Painted& p, Rect rect = {0, 0, 40, 30}) {
        WindowDesc desc;
        desc.rect = rect;
        const WindowId w = loop.CreateWindow(desc, &p);
        loop.Show(w);
        return w;
    }
    // A back buffer of 40 x 30 filled with one colour.
    std::vector<std::uint32_t> Buffer(std::uint32_t colour) {
        return std::vector<std::uint32_t>(40 * 30, colour);
    }
    void Show(WindowId w, const std::vector<std::uint32_t>& pixels, std::vector<Rect> region,
              std::uint8_t alpha = 255) {
        // The row stride is 40 pixels of 4 bytes each.
        loop.Present(w, pixels.data(), 40, 30, 40 * 4, alpha, region);
    }
    FakeClock clock{5000};
    HeadlessBackend backend;
    // Members are initialised in declaration order, so clock and backend exist before loop takes
    // references to them; moving loop above them would hand it unconstructed objects.
    UiLoop loop{backend, clock};
};

TEST_F(Present, OnlyTheDirtyRegionReachesTheWindow) {
    Painted p;
    const WindowId w = Make(p);
    // An empty region presents the whole window.
    Show(w, Buffer(0xFF000000), {});
    EXPECT_EQ(backend.LastPresentRegion(w), (std::vector<Rect>{{0, 0, 40, 30}})) << "all of it";

    // Rects here are left, top, right, bottom. {-8,-8,2,3} clips to {0,0,2,3} and {35,25,90,90}
    // clips to {35,25,40,30}.
    Show(w, Buffer(0xFFFFFFFF), {{10, 5, 20, 10}, {-8, -8, 2, 3}, {35, 25, 90, 90}});
    EXPECT_EQ(backend.LastPresentRegion(w),
              (std::vector<Rect>{{10, 5, 20, 10}, {0, 0, 2, 3}, {35, 25, 40, 30}}))
        << "clipped to the window";
    const Frame* f = backend.LastFrame(w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->At(10, 5), 0xFFFFFFFFu);
    EXPECT_EQ(f->At(19, 9), 0xFFFFFFFFu);
    EXPECT_EQ(f->At(1, 2), 0xFFFFFFFFu);
    EXPECT_EQ(f->At(39, 29), 0xFFFFFFFFu);
    EXPECT_EQ(f->At(20, 9), 0xFF000000u) << "outside the region the old picture stays";
    EXPECT_EQ(f->At(10, 10), 0xFF000000u);
    // The first full present counts 40 x 30 = 1200 pixels, then the three clipped rects add 10 x 5
    // = 50, 2 x 3 = 6 and 5 x 5 = 25.
    EXPECT_EQ(backend.PresentedPixels(w), 40u * 30 + 50 + 6 + 25);

    const int before = backend.PresentCount(w);
    // {50,50,60,60} lies outside the window and {5,5,5,9} has zero width, so both clip to nothing
    // and no present happens.
    Show(w, Buffer(0xFF00FF00), {{50, 50, 60, 60}, {5, 5, 5, 9}});
    EXPECT_EQ(backend.PresentCount(w), before) << "a region outside the window shows nothing";
}

TEST_F(Present, ANewSizeOrConstantAlphaPresentsEverything) {
    Painted p;
    const WindowId w = Make(p);
    Show(w, Buffer(0xFF000000), {});
    // Alpha changes from 255 to 128, so the small region is ignored and the whole window is
    // presented. Repeating the same size and alpha presents only the region.
    Show(w, Buffer(0xFF102030), {{1, 1, 2, 2}}, 128);
    EXPECT_EQ(backend.LastPresentRegion(w), (std::vector<Rect>{{0, 0, 40, 30}}));
    EXPECT_EQ(backend.LastFrame(w)->constantAlpha, 128);
    Show(w, Buffer(0xFF102030), {{1, 1, 2, 2}}, 128);
    EXPECT_EQ(backend.LastPresentRegion(w), (std::vector<Rect>{{1, 1, 2, 2}}));

    const std::vector<std::uint32_t> big(50 * 30, 0xFFABCDEF);
    // The width grows from 40 to 50, which forces a full present of the new size.
    loop.Present(w, big.data(), 50, 30, 50 * 4, 128, std::vector<Rect>{{1, 1, 2, 2}});
    EXPECT_EQ(backend.LastPresentRegion(w), (std::vector<Rect>{{0, 0, 50, 30}}));
    EXPECT_EQ(backend.LastFrame(w)->At(49, 29), 0xFFABCDEFu);
}

// The whole-window buffers are made once: painting and presenting a region
// frame after frame allocates nothing.
TEST_F(Present, FramesAfterTheFirstAllocateNothing) {
    Painted p;
    const WindowId w = Make(p);
    const std::vector<std::uint32_t> pixels = Buffer(0xFF000000);
    const std::vector<Rect> region{{10, 5, 20, 10}, {0, 0, 3, 3}};
    // Presents from inside the paint handler, so every paint turns into exactly one present.
    p.react = [&](const Message& m) {
        if (m.id == msg::kPaint) {
            loop.Present(w, pixels.data(), 40, 30, 40 * 4, 255, region);
        }
    };
    for (int i = 0; i < 2; ++i) {  // the first frames make the buffers
        loop.RequestPaint(w);
        loop.RunPending();
        // Advancing one frame after each turn keeps the next request from being held back by frame
        // spacing.
        clock.Advance(UiLoop::kFrameMs);
    }
    // Reserving the ids vector here keeps its push_back out of the measured allocations. The probe
    // is made after warm-up, so only the 20 later frames are measured; 22 paints is those 20 plus
    // the 2 warm-up frames.
    p.ids.reserve(100);
    testing_support::RealTimeProbe probe;
    for (int i = 0; i < 20; ++i) {
        loop.RequestPaint(w);
        loop.RunPending();
        clock.Advance(UiLoop::kFrameMs);
    }
    EXPECT_EQ(probe.Allocations(), 0);
    EXPECT_EQ(p.Paints(), 22);
    EXPECT_EQ(backend.PresentCount(w), 22);
}

TEST_F(Present, ManyPaintRequestsInOneTurnGiveOnePaint) {
    Painted p;
    const WindowId w = Make(p);
    for (int i = 0; i < 5; ++i) {
        loop.RequestPaint(w);
    }
    // Five requests collapse into one pending flag, which the single paint clears.
    EXPECT_TRUE(loop.PaintRequested(w));
    loop.RunPending();
    EXPECT_EQ(p.Paints(), 1);
    EXPECT_FALSE(loop.PaintRequested(w));
    loop.RunPending();
    EXPECT_EQ(p.Paints(), 1);
}

TEST_F(Present, PaintsOfAWindowAreAFrameApartOnTheLoopsClock) {
    Painted p;
    const WindowId w = Make(p);
    loop.RequestPaint(w);
    loop.RunPending();
    ASSERT_EQ(p.Paints(), 1);
    loop.RequestPaint(w);
    // Running one millisecond short of a frame after the last paint holds the request back; the
    // next millisecond releases it.
    clock.Advance(UiLoop::kFrameMs - 1);
    loop.RunPending();
    EXPECT_EQ(p.Paints(), 1) << "too soon after the last paint";
    clock.Advance(1);
    loop.RunPending();
    EXPECT_EQ(p.Paints(), 2);

    // A request long after the last paint is served in the same turn.
    clock.Advance(1000);
    loop.RequestPaint(w);
    loop.RunPending();
    EXPECT_EQ(p.Paints(), 3);
}

TEST_F(Present, APaintWaitsForTheQueueButABusyQueueCannotHoldItPastAFrame) {
    Painted p;
    const WindowId w = Make(p);
    loop.RequestPaint(w);
    loop.Post(w, msg::kUser);
    loop.Post(w, msg::kUser + 1);
    loop.RunPending();
    // kActivate is left over from showing the window in Make.
    EXPECT_EQ(p.ids,
              (std::vector<std::uint32_t>{msg::kActivate, msg::kUser, msg::kUser + 1, msg::kPaint}))
        << "painted once the queue is empty";

    // Each message takes 20 ms and posts the next one: the queue never
    // empties, yet the request is served within a frame.
    p.ids.clear();
    int left = 4;
    // left goes 4 to 3, 3 to 2, then 2 to 1, posting each time, and posts nothing when it reaches
    // 0. That gives four kUser messages, each advancing the clock 20 ms, with the paint expected
    // after the first one.
    p.react = [&](const Message& m) {
        if (m.id == msg::kUser && --left > 0) {
            clock.Advance(20);
            loop.Post(w, msg::kUser);
        }
    };
    clock.Advance(100);
    loop.RequestPaint(w);
    loop.Post(w, msg::kUser);
    loop.RunPending();
    EXPECT_EQ(p.ids, (std::vector<std::uint32_t>{msg::kUser, msg::kPaint, msg::kUser, msg::kUser,
                                                 msg::kUser}));
}

TEST_F(Present, PaintsGoOnInsideAModalLoopAndStopWithTheWindow) {
    Painted owner, dialog;
    const WindowId o = Make(owner);
    const WindowId d = Make(dialog);
    WindowDesc desc;
    loop.RequestPaint(o);
    dialog.react = [&](const Message& m) {
        if (m.id == msg::kPaint) {
            loop.EndModal(d, 7);
        }
    };
    // The task runs inside the modal loop, where its request paints the dialog and the dialog's
    // handler ends the modal loop with 7. The owner's earlier request is served there too.
    loop.PostTask([&] { loop.RequestPaint(d); });
    EXPECT_EQ(loop.RunModal(d), 7);
    EXPECT_EQ(owner.Paints(), 1) << "the disabled owner still paints";

    loop.RequestPaint(o);
    // Destroying the window drops its pending request, so no paint reaches the handler.
    loop.DestroyWindow(o);
    loop.RunPending();
    EXPECT_EQ(owner.Paints(), 1);
}

TEST_F(Present, CancellingAPaintDropsTheRequestAndStartsAFrame) {
    Painted p;
    const WindowId w = Make(p);
    loop.RequestPaint(w);
    // Cancelling drops the request and counts as a paint for spacing, so a new request waits a
    // full frame.
    loop.CancelPaint(w);
    loop.RunPending();
    EXPECT_EQ(p.Paints(), 0);
    loop.RequestPaint(w);
    loop.RunPending();
    EXPECT_EQ(p.Paints(), 0) << "the host painted itself just now";
    clock.Advance(UiLoop::kFrameMs);
    loop.RunPending();
    EXPECT_EQ(p.Paints(), 1);
}

}  // namespace
