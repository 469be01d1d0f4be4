#pragma once
// The page handler of a skinned dialog with the message-box buttons: once
// the markup is built it shows the close button or the yes/no pair for the
// message type and applies the one-shot button texts; the buttons end the
// dialog with 1 (close), 2 (the window's own close button), 6 (yes) or 7
// (no).
#include <string>

#include "pages/CBaseHandler.h"

class CDialogHandler : public CBaseHandler {
  public:
    static constexpr int kResultClose = 1;
    static constexpr int kResultCancel = 2;
    static constexpr int kResultYes = 6;
    static constexpr int kResultNo = 7;
    // The message-box type bits that choose the buttons.
    static constexpr int kButtonBits = 7;

    explicit CDialogHandler(std::wstring name);

    using CBaseHandler::OnLoaded;
    // Button set-up, then the base's refresh.
    void OnLoaded() override;
    void OnClick(const std::wstring& name) override;

    virtual void OnDialogCancel();
    virtual void OnDialogYes();
    virtual void OnDialogNo();
    virtual void OnDialogClose();
    // Dispatches the control with identifier id like a click; 0 when it was
    // one of the four dialog buttons, -1 otherwise.
    virtual int OnDialogCommand(int reserved, int id, int reserved2);

  protected:
    // Ends the modal loop of the handler's window with result.
    void EndDialog(int result);
    void SetUpButtons();
    // The integer a dictionary text holds (0 when it is not a number).
    int DictionaryNumber(const std::wstring& key) const;

  private:
    // True when name is one of the four dialog buttons.
    bool Dispatch(const std::wstring& name);
};
