#pragma once
// The text box's own operations, and the command API its context menu
// calls (each command with its enable state). Refused values (a negative
// maximum length or margin) throw CxSkinControlsException.
#include <cstdint>
#include <string>

#include "platform/ui/UiTypes.h"

class IxSkinTextBoxListener;

class IxSkinTextBox {
  public:
    // The language keys of the context menu's commands.
    static constexpr const wchar_t* kCut = L"TextBox_Cut";
    static constexpr const wchar_t* kCopy = L"TextBox_Copy";
    static constexpr const wchar_t* kPaste = L"TextBox_Paste";
    static constexpr const wchar_t* kDelete = L"TextBox_Delete";
    static constexpr const wchar_t* kSelectAll = L"TextBox_SelectAll";

    virtual ~IxSkinTextBox() = default;
    // 0: no limit; counted in characters.
    virtual void SetMaxLength(int characters) = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    virtual void SetPassword(bool password) = 0;
    virtual void SetDigitsOnly(bool digits) = 0;
    virtual void SetNaturalNumber(bool natural) = 0;
    virtual void SetHintText(const std::wstring& hint) = 0;
    virtual void SetHintColor(std::uint32_t argb) = 0;
    virtual void SetCaretColor(std::uint32_t argb) = 0;
    virtual void SetSelectedBkColor(std::uint32_t argb) = 0;
    virtual void SetBorderColor(std::uint32_t argb) = 0;
    virtual void SetMargins(int left, int top, int right, int bottom) = 0;
    // A small button at the right end that clears the text.
    virtual void SetClearButton(bool show) = 0;
    virtual void SetListener(IxSkinTextBoxListener* listener) = 0;

    virtual void SetSel(int anchor, int caret) = 0;
    virtual int GetSelStart() = 0;
    virtual int GetSelEnd() = 0;
    virtual int GetCaret() = 0;

    // ---- context-menu commands ----
    virtual bool CanCut() = 0;
    virtual bool CanCopy() = 0;
    virtual bool CanPaste() = 0;
    virtual bool CanDelete() = 0;
    virtual bool CanSelectAll() = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual void Delete() = 0;
    virtual void SelectAll() = 0;
    // Runs the command named by its language key; false for another key or
    // a command that is not enabled now.
    virtual bool DoCommand(const std::wstring& key) = 0;
    // Where the context menu opens: the caret's foot, in screen coordinates.
    virtual platform::Point GetCaretScreenPosition() = 0;
    // Where the last right click was, in the box's coordinates.
    virtual platform::Point GetContextPoint() = 0;
};
