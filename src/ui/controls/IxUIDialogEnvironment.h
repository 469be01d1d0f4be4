#pragma once
// What a markup-loaded dialog needs from the program around it: the markup
// controller that builds a document into it, the main window's list of
// open dialogs, and the message box for a message number.
#include <cstdint>
#include <string>

class CUIDialog;

class IxUIDialogEnvironment {
  public:
    virtual ~IxUIDialogEnvironment() = default;
    // Builds the markup document name into dialog; false on failure.
    virtual bool LoadWindow(CUIDialog& dialog, const std::wstring& name) = 0;
    // The main window closes registered dialogs first when it closes.
    virtual void RegisterDialog(CUIDialog& dialog) = 0;
    virtual void UnregisterDialog(CUIDialog& dialog) = 0;
    // Shows the message whose text and caption are looked up for id.
    virtual void ShowMessage(std::intptr_t id) = 0;
};
