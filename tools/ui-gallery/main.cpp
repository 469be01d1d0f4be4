// A skinned dialog built in code with every control of the toolkit in
// every state, for a person to look at and try: buttons (normal, hovered,
// pressed, disabled, checked), check boxes, a radio group, a repeat button,
// transformed and half-transparent controls, a rounded clip, glowing and
// Chinese text, an animated GIF, shapes and tooltips. The pictures are
// drawn in code at start.
//
//   vokari-ui-gallery                     opens the window
//   vokari-ui-gallery --screenshot FILE   renders it headless to a PNG
//   --page controls | input               the second page (GalleryControlsPage)
//   --page lists                          the lists page (GalleryListsPage)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "GalleryControlsPage.h"
#include "GalleryListsPage.h"
#include "GalleryPictures.h"
#include "platform/clock/Clock.h"
#include "platform/draw/Graphics.h"
#include "platform/draw/Surface.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"
#include "platform/ui/UiBackends.h"
#include "platform/ui/UiLoop.h"
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/CxSkinCheckbox.h"
#include "ui/controls/CxSkinDialog.h"
#include "ui/controls/CxSkinRadioButton.h"
#include "ui/controls/CxSkinRepeatButton.h"
#include "ui/controls/CxSkinShape.h"
#include "ui/controls/CxSkinStatic2.h"
#include "ui/controls/CxSkinToolTip.h"

using platform::Rect;

namespace {

// Also sizes the screenshot surface and places the close button and status line.
constexpr int kWidth = 820;
constexpr int kHeight = 600;
// Colours are ARGB, with alpha in the top byte.
constexpr std::uint32_t kLabel = 0xFF9AA8D0;
constexpr std::uint32_t kText = 0xFFF2F2F2;

// A control whose hover and press can be shown without a pointer.
template <typename Base>
class Shown : public Base {
  public:
    // Writes the base's hover and press flags directly, so the static screenshot shows those
    // states with no pointer over the control.
    void Show(bool over, bool pressed) {
        this->over_ = over;
        this->pressed_ = pressed;
    }
};

class Gallery : public CxSkinDialog, public IxSkinButtonListener {
  public:
    // Title, background, size and corner radius are set before Create. Build runs after Create, so
    // every child is made inside an already created dialog.
    Gallery(platform::UiLoop& loop, const GalleryPictures& pictures)
        : CxSkinDialog(loop), p_(pictures) {
        SetTitle(L"Vokari UI gallery");
        SetBackgroundImage(p_.background);
        SetDialogSize(kWidth, kHeight);
        SetCornerRadius(12);
        Create();
        Build();
    }

    // Receives the name each control was given in Add. "close" ends the dialog at once. Every
    // other click, including "repeat", shows its name in the status line.
    void OnClick(const std::wstring& name) override {
        if (name == L"close") {
            EndDialog(kIdOk);
            return;
        }
        if (name == L"repeat") {
            ++repeats_;
            // After three presses the counter reads "3 clicks".
            counter_->SetText(platform::Format(L"{} clicks", repeats_));
            counter_->Redraw();
        }
        status_->SetText(L"Clicked: " + name);
        status_->Redraw();
    }
    void OnRightClick(const std::wstring& name) override {
        status_->SetText(L"Right click: " + name);
        status_->Redraw();
    }
    void OnDoubleClick(const std::wstring& name) override {
        status_->SetText(L"Double click: " + name);
        status_->Redraw();
    }

    // Where the screenshot rests the pointer: on the clipped picture.
    platform::Point TooltipSpot() const { return {470, 300}; }

  private:
    // Gives a new control its name, a 14-point font and the light text colour, then creates it in
    // r under the given parent or under the dialog. The same pointer is returned, so callers can
    // chain further setters.
    template <typename T>
    T* Add(T* control, const std::wstring& name, Rect r, CLayerWnd* parent = nullptr) {
        control->SetName(name);
        control->SetFontSize(14);
        control->SetForeground(kText);
        control->Create(r, parent ? parent : this, 0);
        return control;
    }

    // Labels get an empty name and no listener. The size and colour set here override the defaults
    // that Add applied.
    CxSkinStatic2* Label(const std::wstring& text, Rect r, int size = 13,
                         std::uint32_t colour = kLabel) {
        auto* s = Add(new CxSkinStatic2(), L"", r);
        s->SetText(text);
        s->SetFontSize(size);
        s->SetForeground(colour);
        s->SetTextAlignment(0);
        return s;
    }

    // Every button shares the same picture set and reports to this dialog, so its clicks reach
    // OnClick under its name. The tooltip defaults to the text plus " button", and the close
    // button later replaces it.
    template <typename T>
    T* Button(const std::wstring& name, const std::wstring& text, Rect r) {
        auto* b = new T();
        b->SetNormalSkin(p_.button);
        b->SetOverSkin(p_.buttonOver);
        b->SetDownSkin(p_.buttonDown);
        b->SetDisabledSkin(p_.buttonDisabled);
        b->SetPowerSkin(p_.buttonSelected, p_.buttonDown, p_.buttonSelectedOver, L"");
        b->SetText(text);
        b->SetListener(this);
        b->SetForegroundOver(0xFFFFE9B0);
        b->SetTooltip(text + L" button");
        return Add(b, name, r);
    }

    // radio picks the round pictures instead of the box pictures for off, hovered and on states.
    // Both kinds share the disabled box picture.
    template <typename T>
    T* Box(const std::wstring& name, const std::wstring& text, Rect r, bool radio) {
        auto* b = new T();
        b->SetContentImageAlign(1);
        b->SetTextPosition(CxSkinButton2::kTextAfterContent);
        b->SetTextAlignment(0);
        b->SetContentSkin(radio ? p_.radioOff : p_.boxOff);
        b->SetContentOverSkin(radio ? p_.radioOffOver : p_.boxOffOver);
        b->SetContentSelectedSkin(radio ? p_.radioOn : p_.boxOn);
        b->SetContentDisableSkin(p_.boxDisabled);
        b->SetText(text);
        b->SetListener(this);
        return Add(b, name, r);
    }

    // Rectangles are {left, top, right, bottom} in dialog pixels. For example, the close button
    // spans 686 to 796, which is 110 wide, and ends 24 pixels from the right edge.
    void Build() {
        auto* title = Label(L"Vokari UI gallery", {24, 12, 400, 44}, 22, 0xFFFFE9B0);
        title->SetTextLighting(true);
        title->SetFontStyle(1);
        auto* close =
            Button<CxSkinButton2>(L"close", L"Close", {kWidth - 134, 10, kWidth - 24, 46});
        close->SetTooltip(L"Closes the gallery");

        Label(L"Buttons: normal, hovered, pressed, disabled, checked, with content",
              {24, 66, 700, 86});
        Button<CxSkinButton2>(L"normal", L"Normal", {30, 90, 140, 126});
        // Hovered only; the next button shows hovered and pressed together.
        Button<Shown<CxSkinButton2>>(L"hover", L"Hovered", {150, 90, 260, 126})->Show(true, false);
        Button<Shown<CxSkinButton2>>(L"pressed", L"Pressed", {270, 90, 380, 126})->Show(true, true);
        Button<CxSkinButton2>(L"disabled", L"Disabled", {390, 90, 500, 126})->Enable(false, false);
        Button<CxSkinButton2>(L"checked", L"Checked", {510, 90, 620, 126})->SetCheck(true, false);
        auto* play = Button<CxSkinButton2>(L"play", L"Sing", {630, 90, 740, 126});
        play->SetContentSkin(p_.note);
        play->SetContentImageAlign(1);

        Label(L"Check boxes and a radio group", {24, 142, 700, 162});
        Box<CxSkinCheckbox>(L"box1", L"Echo", {30, 168, 150, 192}, false);
        Box<CxSkinCheckbox>(L"box2", L"Scoring", {150, 168, 270, 192}, false)
            ->SetCheck(true, false);
        Box<CxSkinCheckbox>(L"box3", L"Disabled", {270, 168, 390, 192}, false)
            ->Enable(false, false);
        auto* hovered =
            Box<Shown<CxSkinCheckbox>>(L"box4", L"Hovered", {390, 168, 510, 192}, false);
        hovered->Show(true, false);
        const wchar_t* modes[] = {L"Solo", L"Duet", L"Chorus"};
        // Names run mode0 to mode2, each box is 90 wide and steps right by 95, so the last spans
        // 710 to 800. The shared group name makes them one group, with only "Duet" checked.
        for (int i = 0; i < 3; ++i) {
            auto* r = Box<CxSkinRadioButton>(L"mode" + std::to_wstring(i), modes[i],
                                             {520 + i * 95, 168, 610 + i * 95, 192}, true);
            r->SetGroupName(L"mode");
            r->SetCheck(i == 1, false);
        }

        Label(L"Repeat button, half transparent, rounded clip", {24, 208, 700, 228});
        Button<CxSkinRepeatButton>(L"repeat", L"Hold me", {30, 234, 140, 270});
        // Kept in counter_ so OnClick can rewrite it on each repeat click.
        counter_ = Label(L"0 clicks", {150, 243, 260, 263}, 14, kText);
        auto* faded = Button<CxSkinButton2>(L"faded", L"50 % faded", {270, 234, 380, 270});
        faded->SetTransparency(50);
        auto* photo = Add(new CxSkinStatic2(), L"photo", {400, 232, 560, 332});
        photo->SetSkin(p_.photo);
        photo->SetClipAngle(24);
        photo->SetTooltip(L"A picture clipped to a rounded outline");
        auto* framed = Add(new CxSkinStatic2(), L"framed", {580, 232, 740, 332});
        framed->SetSkin(p_.photo);
        // The same photo is shown twice: clipped to a rounded outline on the left, and stretched
        // with a gold border on the right.
        framed->SetStretchMode(2);
        framed->SetBorder(2, 0xFFFFC940);

        Label(L"Transformed", {24, 290, 380, 310});
        auto* turned = Button<CxSkinButton2>(L"turned", L"Turned 15°", {40, 326, 150, 362});
        turned->SetRotation(15);
        auto* small = Button<CxSkinButton2>(L"scaled", L"Scaled 0.8", {180, 326, 290, 362});
        small->SetScale(0.8, 0.8);
        // A 40×40 square turned 45 degrees draws as a diamond.
        auto* diamond = Add(new CxSkinShape(), L"diamond", {318, 322, 358, 362});
        diamond->SetFillType(CxSkinShape::kSolid);
        diamond->SetFillColor(0xFFE08A50);
        diamond->SetRotation(45);

        Label(L"Text", {24, 384, 700, 404});
        auto* glow = Label(L"Glowing text", {30, 408, 230, 440}, 22, 0xFFFFFFFF);
        glow->SetTextLighting(true);
        Label(L"\u6B22\u8FCE\u6765\u5230 Vokari \u5361\u62C9OK", {240, 408, 480, 440}, 20, kText)
            ->SetFontFamily(platform::kChineseDefaultFace);
        auto* markup =
            Label(L"<b>Markup</b> tags <i>stripped</i>", {490, 408, 740, 440}, 16, kText);
        markup->SetTextMarkup(true);

        Label(L"Animated GIF and shapes", {24, 456, 700, 476});
        auto* spinner = Add(new CxSkinStatic2(), L"spinner", {30, 482, 78, 530});
        spinner->SetSkin(p_.spinner);
        spinner->SetTooltip(L"An animated GIF drawn in code");
        auto* bar = Add(new CxSkinShape(), L"gradient", {100, 490, 340, 522});
        bar->SetFillType(CxSkinShape::kGradient);
        bar->AddGradientStop(0, 0xFFE0405A);
        bar->AddGradientStop(0.5, 0xFFFFC940);
        bar->AddGradientStop(1, 0xFF40B0E0);
        bar->SetStroke(1, 0xFFFFFFFF);
        auto* ellipse = Add(new CxSkinShape(), L"ellipse", {360, 482, 440, 530});
        ellipse->SetShapeType(CxSkinShape::kEllipse);
        ellipse->SetFillType(CxSkinShape::kSolid);
        // Alpha 0xC0 makes the ellipse partly see-through over the background.
        ellipse->SetFillColor(0xC040B0E0);
        ellipse->SetStroke(2, 0xFFFFFFFF);
        auto* triangle = Add(new CxSkinShape(), L"triangle", {460, 482, 520, 530});
        triangle->SetShapeType(CxSkinShape::kTriangle);
        triangle->SetFillType(CxSkinShape::kGradient);
        // The gradient runs from the top (0,0) to the bottom (0,1) of the triangle, from yellow to
        // red.
        triangle->SetGradientPoints(0, 0, 0, 1);
        triangle->AddGradientStop(0, 0xFFFFE27A);
        triangle->AddGradientStop(1, 0xFFE0405A);

        // OnClick and its siblings dereference status_ without a check. Build runs in the
        // constructor, so it is set before any click can arrive.
        status_ = Label(L"Hover a control for its tooltip; click, hold and drag the window.",
                        {24, kHeight - 36, kWidth - 24, kHeight - 12}, 13, 0xFFB0B8D8);
    }

    // A copy of the picture paths, so the dialog does not depend on the caller's object.
    GalleryPictures p_;
    CxSkinStatic2* counter_ = nullptr;
    CxSkinStatic2* status_ = nullptr;
    int repeats_ = 0;
};

// A random suffix under the temp folder makes it unlikely that two runs share pictures.
// create_directories throws on failure, which stops the program before any window opens. main
// removes the folder when it ends.
std::filesystem::path PictureFolder() {
    auto dir = std::filesystem::temp_directory_path() /
               ("vokari-gallery-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Renders the gallery on the headless backend with the pointer resting on
// the clipped picture, and writes the window and its tooltip as one PNG.
int Screenshot(const std::string& file, const GalleryPictures& pictures) {
    auto backend = platform::OpenUiBackend(platform::UiBackendChoice::Headless);
    // A fake clock starting at 1000 ms, so time only moves when pump advances it.
    platform::FakeClock clock(1000);
    platform::UiLoop loop(*backend, clock);
    Gallery gallery(loop, pictures);
    if (!gallery.Open()) {
        return 1;
    }
    gallery.ShowDialog(true);
    // Advances time in 10 ms steps and drains every pending task after each step, so timers fire
    // in order. pump(20) is two steps and pump(700) is seventy, enough time for the tooltip to
    // appear.
    const auto pump = [&](unsigned ms) {
        for (unsigned t = 0; t < ms; t += 10) {
            clock.Advance(10);
            while (loop.RunPending()) {
            }
        }
    };
    pump(20);
    platform::InputEvent move;
    move.kind = platform::InputKind::MouseMove;
    move.window = gallery.Window();
    move.position = gallery.TooltipSpot();
    // A single move onto the clipped picture is what starts its tooltip.
    loop.DispatchInput(move);
    pump(700);
    // Painting fills the back buffer that the composite below copies.
    gallery.PaintWindow();

    platform::Surface shot(kWidth, kHeight);
    {
        platform::Graphics g(shot);
        g.Clear(platform::Color::Argb(0xFF202020));
        g.DrawImage(gallery.BackBuffer(), 0, 0);
        CxSkinToolTip* tip = gallery.ToolTip();
        // The tooltip is its own window, so its position is made relative to the dialog. A tip at
        // (560,380) over a dialog at (100,50) is drawn at (460,330).
        if (tip && tip->Showing()) {
            const Rect at = loop.GetRect(tip->Window());
            const Rect window = loop.GetRect(gallery.Window());
            g.DrawImage(tip->Picture(), static_cast<float>(at.left - window.left),
                        static_cast<float>(at.top - window.top));
        }
    }
    // The path arrives as UTF-8 from the command line and is widened for SavePng.
    if (!shot.SavePng(platform::FromUtf8(file))) {
        std::fprintf(stderr, "vokari-ui-gallery: cannot write %s\n", file.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string screenshot;
    std::string page;
    // An unknown argument, or --screenshot or --page with no value after it, prints the usage line
    // and exits with 2 before any picture is made.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) {
            page = argv[++i];
        } else {
            std::fprintf(
                stderr,
                "usage: vokari-ui-gallery [--page controls|input|lists] [--screenshot FILE]\n");
            return 2;
        }
    }
    // The pictures are made once and shared by whichever page runs.
    const std::filesystem::path folder = PictureFolder();
    const GalleryPictures pictures = MakeGalleryPictures(folder);
    int code = 0;
    // The lists page is tried first, then the controls page, which also gets the page name. A page
    // name that neither accepts falls through to the main gallery, which is rendered headless when
    // a screenshot file was given.
    if (IsListsPage(page)) {
        code = RunListsPage(screenshot, pictures);
    } else if (IsControlsPage(page)) {
        code = RunControlsPage(page, screenshot, pictures);
    } else if (!screenshot.empty()) {
        code = Screenshot(screenshot, pictures);
    } else {
        // Interactive run on the default backend and the real clock. DoModal returns when the
        // dialog ends, and the exit code stays 0.
        auto backend = platform::OpenUiBackend();
        platform::UiLoop loop(*backend, platform::SystemClock());
        Gallery gallery(loop, pictures);
        gallery.DoModal();
    }
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing or changing the exit code.
    std::filesystem::remove_all(folder, ec);
    return code;
}
