/*
 * Shows a modal message box whose whole face is one drawn element: caption bar, wrapped message
 * and an OK button. Show builds the box on the stack and blocks in DoModal. OnInitDialog creates
 * the window, centres it on the screen and lays a NotifyFace over the full client area. The face's
 * OK button ends the dialog with kIdOk, as do Enter and Escape in OnWindowMessage, while the close
 * message ends it with kIdCancel.
 */
#include "karaoke/window/CKaraokeNotifyBox.h"

#include "platform/ui/UiMessages.h"

namespace {

constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 32;

// The box's face: caption, message and the OK button in one element.
class NotifyFace : public CLayerWnd {
  public:
    explicit NotifyFace(const std::wstring& text) : text_(text) {}

    // The button is 96 x 32, centred horizontally, with its bottom 16 px above the face's bottom.
    // For the 480 x 200 box this gives left (480 - 96) / 2 = 192, top 200 - 32 - 16 = 152, right
    // 288, bottom 184.
    platform::Rect ButtonRect() const {
        const int w = rect_.Width();
        const int h = rect_.Height();
        return {(w - kButtonWidth) / 2, h - kButtonHeight - 16, (w + kButtonWidth) / 2, h - 16};
    }

    void Draw(platform::Graphics& g, const platform::Rect*) override {
        const float w = static_cast<float>(rect_.Width());
        const float h = static_cast<float>(rect_.Height());
        g.Clear(platform::Color::Argb(0xFF1C2733));
        g.FillRect({0, 0, w, 36}, platform::Brush::Solid(platform::Color::Argb(0xFF0B4F7A)));
        const auto white = platform::Brush::Solid(platform::Color::Argb(0xFFFFFFFF));
        g.DrawText(L"Notify", platform::Font{L"Arial", 17, true}, {14, 0, w - 28, 36}, white,
                   platform::TextFormat{platform::TextFormat::Align::Near,
                                        platform::TextFormat::Align::Center});
        // The message starts below the 36 px caption bar. It leaves 64 px at the bottom for the
        // button and its 16 px margins.
        g.DrawText(text_, platform::Font{L"Arial", 16}, {20, 48, w - 40, h - 48 - 64}, white);
        const platform::Rect b = ButtonRect();
        g.FillRect({static_cast<float>(b.left), static_cast<float>(b.top),
                    static_cast<float>(b.Width()), static_cast<float>(b.Height())},
                   platform::Brush::Solid(platform::Color::Argb(0xFF2F89C5)));
        g.DrawText(L"OK", platform::Font{L"Arial", 16, true},
                   {static_cast<float>(b.left), static_cast<float>(b.top),
                    static_cast<float>(b.Width()), static_cast<float>(b.Height())},
                   white,
                   platform::TextFormat{platform::TextFormat::Align::Center,
                                        platform::TextFormat::Align::Center});
    }

    // The point is shifted by the face's own offset and tested against the button alone, so every
    // other spot of the face reports no hit.
    bool HitTest(int x, int y) const override {
        const platform::Rect b = ButtonRect();
        return b.Contains({x - rect_.left, y - rect_.top});
    }
    bool IsContainer() const override { return false; }
    // The release counts only inside the button. The host is the dialog that created this face in
    // OnInitDialog.
    void LButtonUp(std::uint32_t, int x, int y) override {
        if (ButtonRect().Contains({x, y}) && Host() != nullptr) {
            static_cast<CxSkinDialog*>(Host())->EndDialog(CxSkinDialog::kIdOk);
        }
    }

  private:
    std::wstring text_;
};

}  // namespace

CKaraokeNotifyBox::CKaraokeNotifyBox(platform::UiLoop& loop, platform::WindowId owner,
                                     std::wstring text)
    : CxSkinDialog(loop, owner), text_(std::move(text)) {
    SetDialogSize(kWidth, kHeight);
    SetTitle(L"Notify");
}

void CKaraokeNotifyBox::OnInitDialog() {
    Create();
    platform::Rect centre{0, 0, kWidth, kHeight};
    const platform::Size screen = Loop()->ScreenSize();
    // std::max keeps the box's corner on the screen when the screen is smaller than the box. On a
    // 1920 x 1080 screen the box lands at (720, 440).
    centre.left = std::max(0, (screen.width - kWidth) / 2);
    centre.top = std::max(0, (screen.height - kHeight) / 2);
    centre.right = centre.left + kWidth;
    centre.bottom = centre.top + kHeight;
    Loop()->SetRect(Window(), centre);
    (new NotifyFace(text_))->Create({0, 0, kWidth, kHeight}, this, 1);
}

bool CKaraokeNotifyBox::OnWindowMessage(const platform::Message& m, std::intptr_t& result) {
    // Returning true marks the message as handled. False leaves it to the default handling.
    result = 0;
    if (m.id == platform::msg::kKeyDown &&
        (m.wParam == platform::vk::kReturn || m.wParam == platform::vk::kEscape)) {
        EndDialog(kIdOk);
        return true;
    }
    if (m.id == platform::msg::kClose) {
        EndDialog(kIdCancel);
        return true;
    }
    return false;
}

void CKaraokeNotifyBox::Show(platform::UiLoop& loop, platform::WindowId owner,
                             const std::wstring& text) {
    CKaraokeNotifyBox box(loop, owner, text);
    box.DoModal();
}
