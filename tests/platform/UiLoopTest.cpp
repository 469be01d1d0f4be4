/*
 * Drives UiLoop over a HeadlessBackend and a FakeClock, so time moves only when a test advances
 * it, and input injected through the backend reaches the handlers before the injecting call
 * returns. Each test builds windows through the fixture, each with a Recorder that logs what it
 * receives and may react. The test then feeds events, tasks or clock steps and checks which
 * messages arrived, in what order, on which thread, and the loop's state afterwards: activation,
 * modal nesting, capture, visibility and timers.
 */
#include "platform/ui/UiLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/ui/HeadlessBackend.h"

namespace {

using namespace platform;

// Holds the id and both parameters of one message, copied out of the Message that the handler
// receives by reference.
struct Received {
    std::uint32_t id;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// Records every message; an optional reaction runs after recording.
class Recorder : public WindowHandler {
  public:
    // threads records the calling thread for each message, so tests can check that every handler
    // call ran on the loop thread. react's result becomes the handler's answer, and the answer is
    // 0 when react is unset.
    std::intptr_t OnMessage(const Message& m) override {
        messages.push_back({m.id, m.wParam, m.lParam});
        threads.push_back(std::this_thread::get_id());
        return react ? react(m) : 0;
    }
    std::vector<std::uint32_t> Ids() const {
        std::vector<std::uint32_t> ids;
        for (const auto& m : messages) {
            ids.push_back(m.id);
        }
        return ids;
    }
    // Keeps arrival order, which the ordering checks depend on.
    std::vector<Received> Only(std::uint32_t id) const {
        std::vector<Received> out;
        for (const auto& m : messages) {
            if (m.id == id) {
                out.push_back(m);
            }
        }
        return out;
    }
    std::vector<Received> messages;
    std::vector<std::thread::id> threads;
    std::function<std::intptr_t(const Message&)> react;
};

class Ui : public ::testing::Test {
  protected:
    WindowId Make(Recorder& r, Rect rect, WindowKind kind = WindowKind::TopLevel,
                  WindowId owner = 0) {
        WindowDesc desc;
        desc.kind = kind;
        desc.owner = owner;
        desc.rect = rect;
        return loop.CreateWindow(desc, &r);
    }
    // The clock starts at 1000 ms and moves only through Advance, so timers and double-click
    // timing are fully controlled by the test.
    FakeClock clock{1000};
    HeadlessBackend backend;
    // Declared after backend and clock, so both exist when the loop is built from them, and the
    // loop is destroyed before them.
    UiLoop loop{backend, clock};
};

TEST_F(Ui, PostsFromOtherThreadsArriveInOrderOnTheLoopThread) {
    Recorder r;
    const WindowId w = Make(r, {0, 0, 10, 10});
    constexpr int kThreads = 3;
    constexpr int kEach = 300;
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Each thread posts its own message id, with wParam counting up from 0, so order
                // can be checked per thread. Post returns true while the window exists.
                EXPECT_TRUE(loop.Post(w, msg::kUser + static_cast<std::uint32_t>(t), i));
            }
            // The last thread to finish asks for the quit through a task, so that Quit runs on the
            // loop thread.
            if (++finished == kThreads) {
                loop.PostTask([&] { loop.Quit(0); });
            }
        });
    }
    EXPECT_EQ(loop.Run(), 0);
    for (auto& worker : workers) {
        worker.join();
    }
    // Delivers anything still queued when Run returned, so that all 900 posts are counted.
    loop.RunPending();
    for (int t = 0; t < kThreads; ++t) {
        const auto got = r.Only(msg::kUser + static_cast<std::uint32_t>(t));
        ASSERT_EQ(got.size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i) {
            // wParam rising 0, 1, 2 … 299 within each id shows that each thread's posts kept their
            // order.
            EXPECT_EQ(got[static_cast<std::size_t>(i)].wParam, static_cast<std::uintptr_t>(i));
        }
    }
    for (const auto& id : r.threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST_F(Ui, MessagesToADestroyedWindowAreDropped) {
    Recorder r;
    const WindowId w = Make(r, {0, 0, 10, 10});
    EXPECT_TRUE(loop.Post(w, msg::kUser, 1));
    loop.DestroyWindow(w);
    EXPECT_FALSE(loop.IsWindow(w));
    EXPECT_FALSE(loop.Post(w, msg::kUser, 2));
    // Sending from another thread to a destroyed window returns 0 at once, even though no loop is
    // running to handle it.
    std::thread([&] { EXPECT_EQ(loop.Send(w, msg::kUser, 3), 0); }).join();
    loop.RunPending();
    EXPECT_TRUE(r.messages.empty()) << "queued before the destruction: dropped as well";

    Recorder second;
    const WindowId w2 = Make(second, {0, 0, 10, 10});
    // The new window gets an id different from the destroyed one.
    EXPECT_NE(w2, w) << "handles are never reused";
}

TEST_F(Ui, SendWaitsForTheLoopAndReturnsTheResult) {
    Recorder r;
    r.react = [](const Message& m) { return static_cast<std::intptr_t>(m.wParam * 2); };
    const WindowId w = Make(r, {0, 0, 10, 10});
    std::intptr_t result = -1;
    std::thread worker([&] {
        // Blocks the worker until the loop thread runs the handler, which doubles 21 to 42.
        result = loop.Send(w, msg::kUser, 21);
        loop.PostTask([&] { loop.Quit(); });
    });
    loop.Run();
    worker.join();
    EXPECT_EQ(result, 42);
    ASSERT_EQ(r.threads.size(), 1u);
    EXPECT_EQ(r.threads[0], std::this_thread::get_id());
    // On the loop thread Send calls the handler directly, so 5 becomes 10 without any loop
    // running.
    EXPECT_EQ(loop.Send(w, msg::kUser, 5), 10) << "on the loop thread: a direct call";
}

TEST_F(Ui, SendPendingWhenTheWindowGoesAwayReturnsZero) {
    Recorder r;
    r.react = [](const Message&) { return 7; };
    const WindowId w = Make(r, {0, 0, 10, 10});
    std::atomic<bool> taskRunning{false};
    std::atomic<bool> sending{false};
    std::intptr_t result = -1;
    loop.PostTask([&] {
        // The worker sends while the loop is busy here; then the window goes.
        taskRunning = true;
        // Spins until the worker is about to send. The 20 ms real sleep gives Send time to queue
        // its message before the window is destroyed.
        while (!sending) {
            std::this_thread::yield();
        }
        SleepMs(20);
        loop.DestroyWindow(w);
    });
    std::thread worker([&] {
        while (!taskRunning) {
            std::this_thread::yield();
        }
        sending = true;
        result = loop.Send(w, msg::kUser, 1);
    });
    // The task runs here. The destruction must release the blocked Send with 0, or the join below
    // would hang.
    loop.RunPending();
    worker.join();
    EXPECT_EQ(result, 0) << "not handled: the window went away first";
    EXPECT_TRUE(r.messages.empty());
}

TEST_F(Ui, TimersFollowTheLayersClock) {
    Recorder r;
    const WindowId w = Make(r, {0, 0, 10, 10});
    // Timer 7 has a 100 ms period on the fake clock. Starting at 1000, it is first due at 1100.
    loop.SetTimer(w, 7, 100);
    loop.RunPending();
    EXPECT_TRUE(r.messages.empty());
    clock.Advance(99);
    loop.RunPending();
    EXPECT_TRUE(r.messages.empty());
    clock.Advance(1);
    loop.RunPending();
    ASSERT_EQ(r.Only(msg::kTimer).size(), 1u);
    EXPECT_EQ(r.messages[0].wParam, 7u);
    clock.Advance(1000);
    loop.RunPending();
    EXPECT_EQ(r.Only(msg::kTimer).size(), 2u) << "a late timer fires once, not ten times";

    // From here the handler kills the timer on its first tick. Of the next two periods only the
    // first fires, which makes 2 earlier ticks plus 1.
    r.react = [&](const Message& m) {
        if (m.id == msg::kTimer) {
            loop.KillTimer(w, m.wParam);
        }
        return 0;
    };
    clock.Advance(100);
    loop.RunPending();
    clock.Advance(100);
    loop.RunPending();
    EXPECT_EQ(r.Only(msg::kTimer).size(), 3u) << "killed from its own handler";
}

TEST_F(Ui, TimerFiresInsideANestedModalLoopWhoseOwnerIsDisabled) {
    Recorder owner;
    Recorder dialog;
    const WindowId o = Make(owner, {0, 0, 400, 300});
    const WindowId d = Make(dialog, {100, 100, 200, 200}, WindowKind::TopLevel, o);
    loop.Show(o);
    loop.Show(d);
    // Timer 1 on the owner, due 50 ms after the start.
    loop.SetTimer(o, 1, 50);
    owner.react = [&](const Message& m) {
        if (m.id == msg::kTimer) {
            EXPECT_TRUE(loop.InModal(d));
            loop.EndModal(d, 6);
        }
        return 0;
    };
    // The task runs inside RunModal's loop. By then the owner is disabled, so the click on it is
    // lost. Advancing the clock makes the timer due, and the timer's handler ends the dialog with
    // 6.
    loop.PostTask([&] {
        EXPECT_FALSE(loop.IsEnabled(o));
        backend.Click({10, 10});  // on the disabled owner: dropped
        clock.Advance(50);
    });
    EXPECT_EQ(loop.RunModal(d), 6);
    // Ending the modal loop enables the owner again.
    EXPECT_TRUE(loop.IsEnabled(o));
    EXPECT_TRUE(owner.Only(msg::kLButtonDown).empty());
    EXPECT_EQ(owner.Only(msg::kTimer).size(), 1u) << "the disabled owner's timer still runs";
}

TEST_F(Ui, EndingAnOuterLoopUnwindsTheInnerOnes) {
    Recorder a, b, c;
    const WindowId wa = Make(a, {0, 0, 10, 10});
    const WindowId wb = Make(b, {0, 0, 10, 10}, WindowKind::TopLevel, wa);
    const WindowId wc = Make(c, {0, 0, 10, 10}, WindowKind::TopLevel, wb);
    std::vector<std::string> order;
    // The tasks nest three modal loops, a, b and c. The innermost task ends b's loop while c's
    // loop is still running.
    loop.PostTask([&] {
        loop.PostTask([&] {
            loop.PostTask([&] { loop.EndModal(wb, 5); });
            // c's loop unwinds and returns 2 because a loop below it ended. Afterwards b still
            // returns the 5 it was ended with.
            order.push_back("c=" + std::to_string(loop.RunModal(wc)));
            EXPECT_EQ(loop.ModalDepth(), 2) << "b's loop ended but is still on the stack";
        });
        order.push_back("b=" + std::to_string(loop.RunModal(wb)));
        EXPECT_TRUE(loop.IsEnabled(wb));
        EXPECT_TRUE(loop.InModal(wa)) << "the loop below the ended one keeps running";
        // a's loop is ended by hand, with 1, only after b's RunModal has returned.
        loop.EndModal(wa, 1);
    });
    order.push_back("a=" + std::to_string(loop.RunModal(wa)));
    EXPECT_EQ(order, (std::vector<std::string>{"c=2", "b=5", "a=1"}));
    EXPECT_EQ(loop.ModalDepth(), 0);
}

TEST_F(Ui, QuitEndsEveryNestedLoop) {
    Recorder a, b;
    const WindowId wa = Make(a, {0, 0, 10, 10});
    const WindowId wb = Make(b, {0, 0, 10, 10}, WindowKind::TopLevel, wa);
    std::vector<std::string> order;
    loop.PostTask([&] {
        loop.PostTask([&] {
            // Quit from inside both loops makes each RunModal return 2, as in the unwinding above,
            // and Run returns the exit code 3.
            loop.PostTask([&] { loop.Quit(3); });
            order.push_back("b=" + std::to_string(loop.RunModal(wb)));
        });
        order.push_back("a=" + std::to_string(loop.RunModal(wa)));
    });
    EXPECT_EQ(loop.Run(), 3);
    EXPECT_EQ(order, (std::vector<std::string>{"b=2", "a=2"}));
    EXPECT_EQ(loop.RunModal(wa), UiLoop::kModalCancel) << "no new loop once quitting";
}

TEST_F(Ui, DestroyingTheModalWindowEndsItsLoop) {
    Recorder a;
    const WindowId wa = Make(a, {0, 0, 10, 10});
    loop.PostTask([&] { loop.DestroyWindow(wa); });
    // The task destroys the window while its own modal loop runs, and that loop then ends with
    // kModalCancel.
    EXPECT_EQ(loop.RunModal(wa), UiLoop::kModalCancel);
}

// Pop-ups (menus, drop-downs) and tool tips leave the activation with their
// owner; the loop dismisses them on a press anywhere else in the program,
// outside it, and when the program loses the focus.
TEST_F(Ui, PopupsNeverTakeTheActivationAndCloseOnAPressElsewhere) {
    Recorder owner, popup, sub, tip;
    const WindowId o = Make(owner, {0, 0, 400, 300});
    const WindowId p = Make(popup, {50, 50, 150, 250}, WindowKind::Popup, o);
    const WindowId q = Make(sub, {150, 50, 250, 150}, WindowKind::Popup, p);
    // The sub-menu q hangs from the pop-up p, not from the owner. The tool tip t hangs from the
    // owner.
    const WindowId t = Make(tip, {300, 0, 380, 20}, WindowKind::ToolTip, o);
    loop.Show(o);
    loop.Show(p);
    loop.Show(t);
    EXPECT_EQ(loop.ActiveWindow(), o);
    EXPECT_TRUE(popup.Only(msg::kActivate).empty());
    EXPECT_TRUE(tip.Only(msg::kActivate).empty());
    ASSERT_EQ(owner.Only(msg::kActivate).size(), 1u) << "the owner was never deactivated";

    // (60,60) lies inside p, which spans 50..150 by 50..250.
    backend.Click({60, 60});
    EXPECT_TRUE(loop.IsVisible(p)) << "a press inside the pop-up keeps it";
    EXPECT_EQ(popup.Only(msg::kLButtonDown).size(), 1u);
    EXPECT_FALSE(loop.IsVisible(t)) << "the tool tip is not in the pressed pop-up's chain";
    EXPECT_EQ(tip.Only(msg::kCancelMode).size(), 1u);

    loop.Show(q);
    // (160,60) lies inside q only: q spans 150..250 by 50..150, and p ends at x 150.
    backend.Click({160, 60});
    EXPECT_TRUE(loop.IsVisible(p)) << "a press in a sub-menu keeps the menu it hangs from";
    EXPECT_TRUE(loop.IsVisible(q));

    // (10,10) hits only the owner. Both p and q close, each with one kCancelMode, and the press
    // still goes through to the owner.
    backend.Click({10, 10});
    EXPECT_FALSE(loop.IsVisible(p));
    EXPECT_FALSE(loop.IsVisible(q));
    EXPECT_EQ(popup.Only(msg::kCancelMode).size(), 1u);
    EXPECT_EQ(sub.Only(msg::kCancelMode).size(), 1u);
    EXPECT_EQ(owner.Only(msg::kLButtonDown).size(), 1u) << "the press still reaches the owner";
    EXPECT_EQ(owner.Only(msg::kActivate).size(), 1u);
    EXPECT_EQ(loop.ActiveWindow(), o);

    loop.Show(p);
    // (900,900) lies beyond every window of the program.
    backend.Click({900, 900});
    EXPECT_FALSE(loop.IsVisible(p)) << "a press outside every window of the program";
    EXPECT_EQ(popup.Only(msg::kCancelMode).size(), 2u);

    loop.Show(p);
    InputEvent out;
    out.kind = InputKind::AppFocusOut;
    // AppFocusOut means the program lost the focus: the pop-up closes and no window stays active.
    backend.Inject(out);
    EXPECT_FALSE(loop.IsVisible(p)) << "leaving the program closes it";
    EXPECT_EQ(popup.Only(msg::kCancelMode).size(), 3u);
    EXPECT_EQ(loop.ActiveWindow(), 0u);
}

TEST_F(Ui, APopupThatDestroysItselfWhenDismissedIsNotTouchedAgain) {
    Recorder owner, popup;
    const WindowId o = Make(owner, {0, 0, 400, 300});
    const WindowId p = Make(popup, {50, 50, 150, 250}, WindowKind::Popup, o);
    // The handler destroys p while the loop is still dismissing it. The click must then go on to
    // the owner without touching p again.
    popup.react = [&](const Message& m) {
        if (m.id == msg::kCancelMode) {
            loop.DestroyWindow(p);
        }
        return 0;
    };
    loop.Show(o);
    loop.Show(p);
    backend.Click({10, 10});
    EXPECT_FALSE(loop.IsWindow(p));
    EXPECT_EQ(owner.Only(msg::kLButtonUp).size(), 1u);
}

TEST_F(Ui, KeysGoToAPopupThatTakesThemWhileItIsShown) {
    Recorder owner, menu, list;
    const WindowId o = Make(owner, {0, 0, 400, 300});
    WindowDesc desc;
    desc.kind = WindowKind::Popup;
    desc.owner = o;
    desc.rect = {50, 50, 150, 250};
    // The same desc without takesKeyboard, so showing this pop-up leaves the keys with the owner.
    const WindowId l = loop.CreateWindow(desc, &list);  // takes no keys
    desc.takesKeyboard = true;
    const WindowId m = loop.CreateWindow(desc, &menu);
    loop.Show(o);
    loop.Show(l);
    backend.Key(vk::kDown);
    EXPECT_EQ(owner.Only(msg::kKeyDown).size(), 1u);
    // Showing the keyboard pop-up makes it KeyboardPopup. Hiding it later returns the keys to the
    // owner, not to the other pop-up that is still shown.
    loop.Show(m);
    EXPECT_EQ(loop.KeyboardPopup(), m);
    backend.Key(vk::kDown);
    backend.Type(L"x");
    EXPECT_EQ(menu.Only(msg::kKeyDown).size(), 1u);
    EXPECT_EQ(menu.Only(msg::kChar).size(), 1u);
    EXPECT_EQ(owner.Only(msg::kKeyDown).size(), 1u);
    EXPECT_EQ(loop.ActiveWindow(), o) << "taking keys is not taking the activation";
    loop.Hide(m);
    backend.Key(vk::kDown);
    EXPECT_EQ(owner.Only(msg::kKeyDown).size(), 2u);
    EXPECT_TRUE(list.Only(msg::kKeyDown).empty());
}

TEST_F(Ui, ButtonsFollowTheDoubleClickSequence) {
    Recorder r;
    const WindowId w = Make(r, {100, 100, 300, 300});
    loop.Show(w);
    // The second click comes 200 ms after the first and close to it, so it makes a double click.
    // The third comes 100 ms later and starts a new pair. The fourth, 600 ms on, is too late. The
    // fifth, 100 ms on but 18 pixels away, is too far.
    backend.Click({110, 120});
    clock.Advance(200);
    backend.Click({112, 121});
    clock.Advance(100);
    backend.Click({112, 121});  // a third click starts a new pair
    clock.Advance(600);
    backend.Click({112, 121});  // too late for a double click
    clock.Advance(100);
    backend.Click({130, 121});  // too far
    std::vector<std::uint32_t> buttons;
    for (const auto id : r.Ids()) {
        // Keeps only the mouse ids from kMouseMove to kMButtonDblClk and drops activation
        // messages.
        if (id >= msg::kMouseMove && id <= msg::kMButtonDblClk) {
            buttons.push_back(id);
        }
    }
    EXPECT_EQ(buttons,
              (std::vector<std::uint32_t>{513, 514, 515, 514, 513, 514, 513, 514, 513, 514}));
    const auto downs = r.Only(msg::kLButtonDown);
    // (110,120) in the window whose corner is at (100,100) is point (10,20). The down carries the
    // left-button flag; the up carries none, since the button is released by then.
    EXPECT_EQ(msg::PointParamX(downs[0].lParam), 10);
    EXPECT_EQ(msg::PointParamY(downs[0].lParam), 20);
    EXPECT_EQ(downs[0].wParam, msg::kMkLButton);
    EXPECT_EQ(r.Only(msg::kLButtonUp)[0].wParam, 0u);

    backend.Click({150, 150}, MouseButton::Right);
    EXPECT_EQ(r.Only(msg::kRButtonDown).size(), 1u);
}

TEST_F(Ui, WheelCarriesDeltaAndScreenPosition) {
    Recorder r;
    const WindowId w = Make(r, {100, 100, 300, 300});
    loop.Show(w);
    // -2 notches give a delta of -240, that is 120 per notch. The point stays in screen
    // coordinates, unlike the point in button messages.
    backend.Wheel({150, 160}, -2);
    const auto wheel = r.Only(msg::kMouseWheel);
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(msg::WheelDelta(wheel[0].wParam), -240);
    EXPECT_EQ(msg::PointParamX(wheel[0].lParam), 150);
    EXPECT_EQ(msg::PointParamY(wheel[0].lParam), 160);
}

TEST_F(Ui, CaptureKeepsThePointerAndDragMovesTheWindow) {
    Recorder r, other;
    const WindowId w = Make(r, {100, 100, 200, 200});
    const WindowId o = Make(other, {300, 300, 400, 400});
    loop.Show(o);
    loop.Show(w);
    r.react = [&](const Message& m) {
        if (m.id == msg::kLButtonDown) {
            // Capture is taken on the press and released on the release, so the move outside the
            // window still comes to this window.
            loop.SetCapture(w);
        } else if (m.id == msg::kLButtonUp) {
            loop.ReleaseCapture();
        }
        return 0;
    };
    // The move to (350,50) is (250,-50) relative to the window at (100,100). It lies outside the
    // window, and the move is delivered to the capturing window anyway.
    backend.Press({150, 150});
    backend.Move({350, 50});
    backend.Release({350, 50});
    const auto moves = r.Only(msg::kMouseMove);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(msg::PointParamX(moves[0].lParam), 250);
    EXPECT_EQ(msg::PointParamY(moves[0].lParam), -50);
    EXPECT_EQ(moves[0].wParam, msg::kMkLButton);
    EXPECT_EQ(msg::PointParamX(r.Only(msg::kLButtonUp)[0].lParam), 250);
    EXPECT_TRUE(other.Only(msg::kMouseMove).empty());
    EXPECT_EQ(loop.Capture(), 0u);

    // BeginDrag on the press. Moving from (110,110) to (140,90) shifts the window by (30,-20),
    // from (100,100,200,200) to (130,80,230,180). The loop and the backend's state must both show
    // the new rectangle.
    r.react = [&](const Message& m) {
        if (m.id == msg::kLButtonDown) {
            loop.BeginDrag(w);
        }
        return 0;
    };
    const std::size_t before = r.messages.size();
    backend.Press({110, 110});
    EXPECT_TRUE(loop.Dragging());
    backend.Move({140, 90});
    backend.Release({140, 90});
    EXPECT_FALSE(loop.Dragging());
    EXPECT_EQ(loop.GetRect(w), (Rect{130, 80, 230, 180}));
    EXPECT_EQ(backend.State(w)->desc.rect, (Rect{130, 80, 230, 180}));
    EXPECT_EQ(r.messages.size(), before + 1) << "only the press; the drag eats moves and release";
}

TEST_F(Ui, KeysTextAndCompositionGoToTheActiveWindow) {
    Recorder a, b;
    const WindowId wa = Make(a, {0, 0, 10, 10});
    const WindowId wb = Make(b, {20, 0, 30, 10});
    // Showing wb last makes it active, so all the keyboard input below goes to it.
    loop.Show(wa);
    loop.Show(wb);
    backend.Key(vk::kReturn);
    // Two characters give two kChar messages, the first carrying 中.
    backend.Type(L"中a");
    InputEvent compose;
    compose.kind = InputKind::Composition;
    compose.text = L"zhong";
    compose.cursor = 5;
    // Composition text with cursor 5 arrives as a start-composition message followed by a
    // composition message whose wParam is the cursor. CompositionEnd then ends the composition.
    backend.Inject(compose);
    EXPECT_EQ(loop.CompositionText(), L"zhong");
    compose.kind = InputKind::CompositionEnd;
    backend.Inject(compose);
    EXPECT_EQ(a.Ids(), (std::vector<std::uint32_t>{msg::kActivate, msg::kActivate}))
        << "activated, then deactivated when b was shown; nothing else";
    EXPECT_EQ(b.Ids(), (std::vector<std::uint32_t>{msg::kActivate, msg::kKeyDown, msg::kChar,
                                                   msg::kChar, msg::kImeStartComposition,
                                                   msg::kImeComposition, msg::kImeEndComposition}));
    EXPECT_EQ(b.Only(msg::kKeyDown)[0].wParam, vk::kReturn);
    EXPECT_EQ(b.Only(msg::kChar)[0].wParam, static_cast<std::uintptr_t>(L'中'));
    EXPECT_EQ(b.Only(msg::kImeComposition)[0].wParam, 5u);

    // Tells the backend which window takes text input and where the candidate window should go.
    loop.StartTextInput(wb, {1, 2, 3, 20});
    EXPECT_EQ(backend.TextInputWindow(), wb);
    EXPECT_EQ(backend.CandidateRect(), (Rect{1, 2, 3, 20}));
}

TEST_F(Ui, CloseRequestScreenAndClipboard) {
    Recorder r;
    const WindowId w = Make(r, {0, 0, 10, 10});
    InputEvent close;
    close.kind = InputKind::CloseRequest;
    close.window = w;
    // A close request from the window system arrives as a system command with kScClose; the window
    // is not destroyed.
    backend.Inject(close);
    ASSERT_EQ(r.Only(msg::kSysCommand).size(), 1u);
    EXPECT_EQ(r.Only(msg::kSysCommand)[0].wParam, msg::kScClose);

    // A resolution of 0 stands for a display that reports none.
    backend.SetScreen({1600, 900}, 0);
    EXPECT_EQ(loop.ScreenSize(), (Size{1600, 900}));
    EXPECT_EQ(loop.HorizontalDpi(), 96) << "a display that reports no resolution";
    loop.SetClipboardText(L"复制");
    EXPECT_EQ(loop.ClipboardText(), L"复制");
    loop.SetCursor(w, CursorKind::Hand);
    EXPECT_EQ(backend.State(w)->cursor, CursorKind::Hand);
}

// Maps transparency percent to alpha as (100 - percent) * 255 / 100, truncated, with percent kept
// within 0..100. For example, 30 gives 70*255/100 = 178, 50 gives 127, -10 counts as 0 and gives
// 255, and 130 counts as 100 and gives 0.
TEST(UiTransparency, ConstantAlphaForTransparency) {
    const struct {
        int percent;
        int alpha;
    } cases[] = {{0, 255}, {30, 178}, {50, 127}, {100, 0}, {-10, 255}, {130, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ConstantAlphaForTransparency(c.percent), c.alpha) << c.percent;
    }
}

}  // namespace
