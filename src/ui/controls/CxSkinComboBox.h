#pragma once
// A combo box: a label (or an edit area, a text box) showing the chosen
// row, a drop button, and a drop-down list window. A press on the label or
// the button opens or closes the list; with the box focused, Up/Down choose
// the previous or next row and F4 or Alt+Down open the list. A row chosen
// in the list becomes the box's text before the listener hears of it.
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/Image.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/IxSkinButtonListener.h"
#include "ui/controls/IxSkinComboBox.h"
#include "ui/controls/IxSkinComboBoxListener.h"
#include "ui/controls/IxSkinTextBoxListener.h"

class CxSkinButton2;
class CxSkinDropList;
class CxSkinTextBox;

class CxSkinComboBox : public CxSkinCtrl,
                       public IxSkinComboBox,
                       public IxSkinComboBoxListener,
                       public IxSkinButtonListener,
                       public IxSkinTextBoxListener {
  public:
    static constexpr int kDefaultDropRows = 8;

    CxSkinComboBox();
    ~CxSkinComboBox() override;

    std::wstring GetTypeName() override { return L"combo"; }

    // ---- IxSkinComboBox ----
    int AddString(const std::wstring& text) override;
    void DeleteString(int index) override;
    void ResetContent() override;
    int GetCount() override { return static_cast<int>(rows_.size()); }
    int GetCurSel() override { return current_; }
    void SetCurSel(int index) override;
    std::wstring GetLBText(int index) override;
    void SetEditable(bool editable) override;
    void SetDropRows(int rows) override;
    void SetDropListBkImage(const std::wstring& path) override;
    void SetLabelBkImage(const std::wstring& path) override;
    void SetLabelBkMouseOverImage(const std::wstring& path) override;
    void ShowDropDown(bool show) override;
    bool IsDroppedDown() override;
    void SetListener(IxSkinComboBoxListener* listener) override { listener_ = listener; }

    // ---- from the drop-down list ----
    void OnComboSelChange(const std::wstring& name, int index) override;
    void OnComboCloseUp(const std::wstring& name) override;
    void OnComboEnter(const std::wstring&, const std::wstring&) override {}
    void OnComboEditChanged(const std::wstring&) override {}
    // ---- from the drop button ----
    void OnClick(const std::wstring& name) override;
    void OnRightClick(const std::wstring&) override {}
    void OnDoubleClick(const std::wstring&) override {}
    // ---- from the edit area ----
    void OnEnter(const std::wstring& name, const std::wstring& text) override;
    void OnContextMenu(const std::wstring&) override {}
    void OnTextChanged(const std::wstring& name) override;
    void OnFocusLost(const std::wstring&, const std::wstring&) override {}

    // ---- element ----
    std::wstring GetText() override;
    bool IsContainer() const override { return true; }
    void LButtonDown(std::uint32_t flags, int x, int y) override;
    void KeyDown(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags) override;

    CxSkinButton2* DropButton() const { return button_; }
    CxSkinTextBox* EditArea() const { return edit_; }
    CxSkinDropList* DropList() const { return list_.get(); }

  protected:
    void OnCreated() override;
    void DrawControl(platform::Graphics& g) override;

  private:
    void CheckIndex(int index, const wchar_t* operation) const;
    // Takes the row's text and tells the listener.
    void Choose(int index);
    void LayoutParts();
    // Whether the list was open when the press being handled began (the
    // press itself closes it before the box hears of the press).
    bool ListOpenAtPress();
    platform::Rect ScreenRect();

    std::vector<std::wstring> rows_;
    int current_ = -1;
    bool editable_ = false;
    int dropRows_ = kDefaultDropRows;
    std::wstring dropImage_;
    std::shared_ptr<const platform::Image> label_, labelOver_;
    CxSkinButton2* button_ = nullptr;  // children: the tree owns them
    CxSkinTextBox* edit_ = nullptr;
    std::unique_ptr<CxSkinDropList> list_;
    bool closedByPressOnBox_ = false;
    bool openAtPress_ = false;
    IxSkinComboBoxListener* listener_ = nullptr;
};
