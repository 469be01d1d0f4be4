#pragma once
// The context menu of the text boxes of a page: built from the skin's
// "MenuTextBox" document each time a box asks for it (the previous menu
// goes), with cut and copy greyed without a selection and paste greyed
// with nothing to paste, at the window transparency of the settings, opened
// at the box's caret. A chosen command goes to the box it was opened for,
// if that box still exists.
#include <functional>
#include <memory>
#include <string>

#include "ui/controls/IxSkinMenuListener.h"

class CxSkinMenu;
class CxSkinTextBox;
class CLayerDialog;

class CTextBoxMenu : public IxSkinMenuListener {
  public:
    static constexpr const wchar_t* kDocument = L"MenuTextBox";
    // Builds a markup document into a menu; false when nothing was built.
    using Builder = std::function<bool(CxSkinMenu& menu, const std::wstring& document)>;

    // The program's builder, installed with the markup controller.
    static void SetBuilder(Builder builder);

    CTextBoxMenu();
    ~CTextBoxMenu() override;
    CTextBoxMenu(const CTextBoxMenu&) = delete;
    CTextBoxMenu& operator=(const CTextBoxMenu&) = delete;

    // Opens a new menu for box; false when the box has no window or the
    // menu cannot be built.
    bool Open(CxSkinTextBox& box);
    // The open menu, or null.
    CxSkinMenu* Menu() const { return menu_.get(); }

    // ---- IxSkinMenuListener ----
    void OnMenuCommand(const std::wstring& itemName, int value) override;
    void OnMenuSelect(const std::wstring&, int, const std::wstring&) override {}

  private:
    static Builder& BuilderSlot();
    // The box the menu was opened for, while it is still in its window.
    CxSkinTextBox* LiveBox() const;

    std::unique_ptr<CxSkinMenu> menu_;
    CxSkinTextBox* box_ = nullptr;
    CLayerDialog* host_ = nullptr;
};
