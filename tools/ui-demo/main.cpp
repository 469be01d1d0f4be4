// A window on the user-interface layer for a person to look at: text in
// English and Chinese, a PNG and an animated GIF, a dot where the mouse was
// pressed and a line of typed text. Drag the title strip to move the window;
// Escape or the window manager's close button ends it.
//
//   vokari-ui-demo [picture.png] [animation.gif]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/draw/Graphics.h"
#include "platform/draw/Image.h"
#include "platform/draw/Surface.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"
#include "platform/ui/UiBackends.h"
#include "platform/ui/UiLoop.h"

using namespace platform;

namespace {

// kWidth and kHeight are the window's client size in pixels: the constructor centres a rectangle
// of this size on the screen and Paint builds a back buffer of exactly this size, so the two must
// stay in step.
constexpr int kWidth = 520;
constexpr int kHeight = 340;
// Presses above this y start a window drag instead of adding a dot, and Paint fills the same strip
// in the title colour.
constexpr int kTitleHeight = 36;
// The only timer id in use; OnMessage treats every kTimer message as this timer and advances the
// animation frame.
constexpr std::uintptr_t kAnimationTimer = 1;

// Two frames of one pixel each, red then blue, shown 400 ms each.
const unsigned char kBlinkGif[] = {
    'G',  'I',  'F',  '8',  '9',  'a',  1,    0,    1,    0,    0x80, 0,    0,   0xE0, 0x30,
    0x30, 0x30, 0x60, 0xE0, 0x21, 0xFF, 0x0B, 'N',  'E',  'T',  'S',  'C',  'A', 'P',  'E',
    '2',  '.',  '0',  3,    1,    0,    0,    0,    0x21, 0xF9, 4,    0x00, 40,  0,    0,
    0,    0x2C, 0,    0,    0,    0,    1,    0,    1,    0,    0,    2,    2,   0x44, 0x01,
    0,    0x21, 0xF9, 4,    0x00, 40,   0,    0,    0,    0x2C, 0,    0,    0,   0,    1,
    0,    1,    0,    0,    2,    2,    0x4C, 0x01, 0,    0x3B,
};

// A translucent disc with a soft rim, written as a PNG so that the demo
// shows the picture loader at work.
std::wstring MakePicture(const std::filesystem::path& folder) {
    // The ellipse is inset 4 pixels in a 96-pixel square, so the 3-pixel pen's rim stays inside
    // the surface; the returned path is what main hands to Image::Load.
    Surface s(96, 96);
    Graphics g(s);
    Path disc;
    disc.AddEllipse({4, 4, 88, 88});
    g.FillPath(disc,
               Brush::Linear({0, 0}, {96, 96}, Color::Argb(0xF0FFC040), Color::Argb(0x60FF4080)));
    g.DrawPath(disc, Pen{Color::Argb(0xFFFFFFFF), 3});
    const std::wstring path = FromUtf8((folder / "vokari-demo.png").string());
    s.SavePng(path);
    return path;
}

// Handler for the one window: it keeps the state Paint draws (dots, typed text, status, frame,
// active flag), and each message it handles updates that state and repaints the whole window.
class Demo : public WindowHandler {
  public:
    Demo(UiLoop& loop, std::shared_ptr<Image> picture, std::shared_ptr<Image> animation)
        : loop_(loop), picture_(std::move(picture)), animation_(std::move(animation)) {
        WindowDesc desc;
        desc.title = L"Vokari UI demo";
        const Size screen = loop_.ScreenSize();
        // Centres the window, e.g. on a 1920x1080 screen the rectangle is {700, 370, 1220, 710}.
        desc.rect = {(screen.width - kWidth) / 2, (screen.height - kHeight) / 2,
                     (screen.width + kWidth) / 2, (screen.height + kHeight) / 2};
        window_ = loop_.CreateWindow(desc, this);
        loop_.Show(window_);
        // The text-input rectangle lies inside the typed-text strip that Paint draws at y 240 to
        // 274.
        loop_.StartTextInput(window_, {20, 250, 22, 272});
        // The timer starts only for a non-null animation with more than one frame, which keeps the
        // kTimer case from running on a missing image or a single frame.
        if (animation_ && animation_->FrameCount() > 1) {
            loop_.SetTimer(window_, kAnimationTimer, Delay());
        }
        Paint();
    }

    // Cases that break fall through to a full repaint; cases that return (drag start, Escape,
    // system commands, unhandled ids) skip it.
    std::intptr_t OnMessage(const Message& m) override {
        switch (m.id) {
            case msg::kLButtonDown: {
                const Point p{msg::PointParamX(m.lParam), msg::PointParamY(m.lParam)};
                if (p.y < kTitleHeight) {
                    loop_.BeginDrag(window_);  // move by the title strip
                    return 0;
                }
                dots_.push_back(p);
                status_ = Format(L"Click at {}, {}", p.x, p.y);
                break;
            }
            case msg::kLButtonDblClk:
                status_ = L"Double click";
                break;
            case msg::kRButtonDown:
                dots_.clear();
                status_ = L"Right click: dots cleared";
                break;
            case msg::kMouseWheel:
                status_ = Format(L"Wheel {}", msg::WheelDelta(m.wParam));
                break;
            case msg::kChar:
                // Codes below 32 are control characters and are not added to the text; deleting is
                // done on kKeyDown with vk::kBack.
                if (m.wParam >= 32) {
                    typed_ += static_cast<wchar_t>(m.wParam);
                }
                break;
            case msg::kKeyDown:
                if (m.wParam == vk::kEscape) {
                    loop_.Quit(0);
                    return 0;
                }
                if (m.wParam == vk::kBack && !typed_.empty()) {
                    typed_.pop_back();
                }
                break;
            // Composition messages change no state here but still break, so the window repaints.
            case msg::kImeComposition:
            case msg::kImeEndComposition:
                break;
            case msg::kTimer:
                // The frame index wraps modulo FrameCount, and the timer is rearmed on every tick
                // with the new frame's own delay, so frames may differ in length.
                frame_ = (frame_ + 1) % animation_->FrameCount();
                loop_.SetTimer(window_, kAnimationTimer, Delay());
                break;
            case msg::kActivate:
                active_ = m.wParam != 0;
                break;
            // Every system command returns 0 here; only close is acted on.
            case msg::kSysCommand:
                if (m.wParam == msg::kScClose) {
                    loop_.Quit(0);
                }
                return 0;
            default:
                return 0;
        }
        Paint();
        return 0;
    }

  private:
    // Delay of the current frame in milliseconds; 20 ms or less becomes 100 ms, e.g. 0 gives 100
    // and 40 stays 40.
    unsigned Delay() const {
        const int d = animation_->FrameDelayMs(frame_);
        return static_cast<unsigned>(d > 20 ? d : 100);
    }

    // Each paint draws into a fresh back buffer clipped to a rounded rectangle of radius 18, so
    // nothing lands outside the rounded corners, then presents it at full constant alpha.
    void Paint() {
        Surface back(kWidth, kHeight);
        Graphics g(back);
        Path shape;
        shape.AddRoundedRect({0, 0, kWidth, kHeight}, 18);
        g.ClipPath(shape);
        g.FillRect(
            {0, 0, kWidth, kHeight},
            Brush::Linear({0, 0}, {0, kHeight}, Color::Argb(0xF0203050), Color::Argb(0xF0101828)));
        g.FillRect({0, 0, kWidth, kTitleHeight},
                   Brush::Solid(Color::Argb(active_ ? 0xFF3060A0 : 0xFF405060)));
        Font title;
        title.sizePx = 16;
        title.bold = true;
        TextFormat middle;
        middle.lineAlign = TextFormat::Align::Center;
        g.DrawText(L"Vokari — 卡拉OK 演示", title, {14, 0, kWidth - 28, kTitleHeight},
                   Brush::Solid(Color::Argb(0xFFFFFFFF)), middle);

        Font body;
        body.sizePx = 15;
        g.DrawText(L"English text in a substitute for Arial.", body, {20, 50, 300, 24},
                   Brush::Solid(Color::Argb(0xFFE0E8F0)));
        Font chinese;
        chinese.family = L"SimHei";
        chinese.sizePx = 18;
        g.DrawText(L"中文歌词：月亮代表我的心", chinese, {20, 80, 300, 28},
                   Brush::Solid(Color::Argb(0xFFFFD060)));

        if (picture_) {
            g.DrawImage(picture_->Frame(0), 330, 50);
        }
        if (animation_) {
            // Nearest-neighbour scaling keeps the tiny animation frame's pixels hard-edged when it
            // is stretched to 48x48; bilinear is restored afterwards.
            g.SetInterpolation(Interpolation::NearestNeighbor);
            const Surface& f = animation_->Frame(frame_);
            g.DrawImage(f, {440, 60, 48, 48},
                        {0, 0, static_cast<float>(f.Width()), static_cast<float>(f.Height())});
            g.SetInterpolation(Interpolation::Bilinear);
        }
        for (const Point& p : dots_) {
            Path dot;
            dot.AddEllipse({p.x - 5.0f, p.y - 5.0f, 10, 10});
            g.FillPath(dot, Brush::Solid(Color::Argb(0xC0FF6060)));
        }
        g.FillRect({16, 240, kWidth - 32, 34}, Brush::Solid(Color::Argb(0x40FFFFFF)));
        const std::wstring line =
            typed_.empty() ? L"Type here (Backspace deletes, Esc ends)" : typed_ + L"|";
        g.DrawText(line, body, {24, 240, kWidth - 48, 34},
                   Brush::Solid(Color::Argb(typed_.empty() ? 0xFF90A0B0 : 0xFFFFFFFF)), middle);
        g.DrawText(status_, body, {20, 290, kWidth - 40, 30}, Brush::Solid(Color::Argb(0xFFB0C8E0)),
                   middle);
        loop_.Present(window_, back.Pixels(), back.Width(), back.Height(), back.StrideBytes(), 255);
    }

    // The loop is held by reference and must outlive the handler; main builds both in the same
    // scope, loop first.
    UiLoop& loop_;
    WindowId window_ = 0;
    std::shared_ptr<Image> picture_;
    std::shared_ptr<Image> animation_;
    int frame_ = 0;
    std::vector<Point> dots_;
    std::wstring typed_;
    std::wstring status_ = L"Click, double-click, right-click, scroll or type.";
    bool active_ = true;
};

}  // namespace

// Needs a real display: a headless backend ends the program with 1. A failed picture load is only
// reported; the window still runs and Paint skips a null image.
int main(int argc, char** argv) {
    auto backend = OpenUiBackend();
    if (backend->Kind() == UiBackendKind::Headless) {
        std::fprintf(stderr, "vokari-ui-demo: no display to open (is DISPLAY set?)\n");
        return 1;
    }
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    const std::wstring picturePath = argc > 1 ? FromUtf8(argv[1]) : MakePicture(temp);
    auto picture = Image::Load(picturePath);
    std::shared_ptr<Image> animation =
        argc > 2 ? Image::Load(FromUtf8(argv[2])) : Image::FromBytes(kBlinkGif, sizeof kBlinkGif);
    if (!picture || !animation) {
        std::fprintf(stderr, "vokari-ui-demo: a picture could not be read\n");
    }
    UiLoop loop(*backend, SystemClock());
    Demo demo(loop, picture, animation);
    return loop.Run();
}
