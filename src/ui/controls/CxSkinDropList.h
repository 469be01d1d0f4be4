#pragma once
// The drop-down list of a combo box: an auto-hidden pop-up window of the
// combo box's window holding a list box in drop-down mode. It opens below
// the combo box (above it where the work area ends), keeps the owner
// active, takes the keyboard while shown (the list box moves its highlight
// with the arrows, pages, Home and End, and Enter chooses; Escape closes)
// and reports a chosen row, or a close without a choice, to its combo box.
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/Image.h"
#include "ui/controls/CxSkinDialog.h"
#include "ui/controls/IxSkinListBoxListener.h"

class CxSkinStatic2;
class CxSkinListBox;
class IxSkinComboBoxListener;

class CxSkinDropList : public CxSkinDialog, public IxSkinListBoxListener {
  public:
    CxSkinDropList(platform::UiLoop& loop, platform::WindowId owner, IxSkinComboBoxListener* combo);

    void SetBkImage(const std::wstring& path);
    // Opens under anchor (screen coordinates) with the rows, the selected
    // one highlighted.
    void DropDown(const platform::Rect& anchor, const std::vector<std::wstring>& rows, int selected,
                  int visibleRows);
    void Close();
    bool IsShown();
    CxSkinListBox* List() const { return list_; }

    // ---- from the list box ----
    // A chosen row goes to the combo box and the list closes.
    void OnSelChanged(const std::wstring& name, int index) override;
    void OnHighlight(const std::wstring&, int) override {}

  protected:
    bool OnWindowMessage(const platform::Message& message, std::intptr_t& result) override;

  private:
    void Dismissed();

    IxSkinComboBoxListener* combo_;
    CxSkinStatic2* backdrop_ = nullptr;  // elements of the tree: it owns them
    CxSkinListBox* list_ = nullptr;
    std::shared_ptr<const platform::Image> picture_;
};
