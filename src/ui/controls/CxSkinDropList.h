#pragma once
// The drop-down list of a combo box: an auto-hidden pop-up window of the
// combo box's window holding the list part. It opens below the combo box
// (above it where the work area ends), keeps the owner active, takes the
// keyboard while shown (arrows, Home/End, Enter chooses, Escape closes)
// and reports a chosen row, or a close without a choice, to its combo box.
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/Image.h"
#include "ui/controls/CxSkinDialog.h"

class CxSkinStatic2;
class CxSkinDropListBox;
class IxSkinComboBoxListener;

class CxSkinDropList : public CxSkinDialog {
  public:
    CxSkinDropList(platform::UiLoop& loop, platform::WindowId owner, IxSkinComboBoxListener* combo);

    void SetBkImage(const std::wstring& path);
    // Opens under anchor (screen coordinates) with the rows, selected hot.
    void DropDown(const platform::Rect& anchor, const std::vector<std::wstring>& rows, int selected,
                  int visibleRows);
    void Close();
    bool IsShown();
    CxSkinDropListBox* List() const { return list_; }

  protected:
    bool OnWindowMessage(const platform::Message& message, std::intptr_t& result) override;

  private:
    void Choose(int row);
    void Dismissed();

    IxSkinComboBoxListener* combo_;
    CxSkinStatic2* backdrop_ = nullptr;  // elements of the tree: it owns them
    CxSkinDropListBox* list_ = nullptr;
    std::shared_ptr<const platform::Image> picture_;
};
