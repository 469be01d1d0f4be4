#pragma once
// The combo box's own operations. Rows are counted from 0; -1 is no row.
// Refused values (an index outside the rows, a row count below 1) throw
// CxSkinControlsException.
#include <string>

class IxSkinComboBoxListener;

class IxSkinComboBox {
  public:
    virtual ~IxSkinComboBox() = default;
    virtual int AddString(const std::wstring& text) = 0;
    virtual void DeleteString(int index) = 0;
    virtual void ResetContent() = 0;
    virtual int GetCount() = 0;
    virtual int GetCurSel() = 0;
    virtual void SetCurSel(int index) = 0;
    virtual std::wstring GetLBText(int index) = 0;
    // An edit area (a text box) in place of the label.
    virtual void SetEditable(bool editable) = 0;
    // Rows the drop-down list shows before it scrolls.
    virtual void SetDropRows(int rows) = 0;
    virtual void SetDropListBkImage(const std::wstring& path) = 0;
    virtual void SetLabelBkImage(const std::wstring& path) = 0;
    virtual void SetLabelBkMouseOverImage(const std::wstring& path) = 0;
    virtual void ShowDropDown(bool show) = 0;
    virtual bool IsDroppedDown() = 0;
    virtual void SetListener(IxSkinComboBoxListener* listener) = 0;
};
