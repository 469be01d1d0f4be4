#pragma once
// A skinned dialog whose content is a markup document, built by the markup
// controller when the dialog opens. It also handles the messages other
// threads post to have elements redrawn; a message naming an element that
// is gone is dropped without touching it.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls/CxSkinDialog.h"

class IxUIDialogEnvironment;

class CUIDialog : public CxSkinDialog {
  public:
    // Element messages: redraw, invalidate a descendant, invalidate, and
    // let the element handle the second parameter (or show a message).
    static constexpr std::uint32_t kRedrawElement = 1125;
    static constexpr std::uint32_t kInvalidateDescendant = 1126;
    static constexpr std::uint32_t kInvalidateElement = 1133;
    static constexpr std::uint32_t kElementMessage = 1135;

    CUIDialog(platform::UiLoop& loop, std::wstring markupName, platform::WindowId owner = 0);
    ~CUIDialog() override;

    // The program's environment, installed once at start-up.
    static void SetEnvironment(IxUIDialogEnvironment* environment);
    static IxUIDialogEnvironment* Environment();

    const std::wstring& MarkupName() const { return markupName_; }
    // -1 (either) centres the dialog on its parent.
    void SetPosition(int x, int y);
    void SetCreatedHidden(bool hidden) { createdHidden_ = hidden; }
    std::vector<std::wstring>& DialogList() { return list_; }

  protected:
    void OnInitDialog() override;
    bool OnWindowMessage(const platform::Message& message, std::intptr_t& result) override;

  private:
    std::wstring markupName_;
    std::vector<std::wstring> list_;
    int x_ = -1, y_ = -1;
    bool createdHidden_ = false;
    bool registered_ = false;
};
