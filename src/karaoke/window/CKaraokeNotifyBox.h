#pragma once
// The karaoke window's message box: a small modal dialog with the caption
// "Notify", the message and an OK button, closed by the button, Enter or
// Escape.
#include <string>

#include "ui/controls/CxSkinDialog.h"

class CKaraokeNotifyBox : public CxSkinDialog {
  public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 200;

    CKaraokeNotifyBox(platform::UiLoop& loop, platform::WindowId owner, std::wstring text);
    const std::wstring& Text() const { return text_; }
    // Shows the box modally over owner and returns when it is closed.
    static void Show(platform::UiLoop& loop, platform::WindowId owner, const std::wstring& text);

  protected:
    void OnInitDialog() override;
    bool OnWindowMessage(const platform::Message& message, std::intptr_t& result) override;

  private:
    std::wstring text_;
};
