#pragma once
// What page handlers need from the program around them: the markup
// controller that builds page documents, the language, the message box and
// the waiting dialog, the main window's handler, the loop to defer work to, and whether the program
// is ending. The program installs one at start-up; tests install fakes.
#include <functional>
#include <optional>
#include <string>

#include "pages/CWaitingWorker.h"
#include "platform/ui/UiTypes.h"

class CLayerDialog;
class IHandler;
class IxSkinObject;

class IHandlerEnvironment {
  public:
    virtual ~IHandlerEnvironment() = default;
    // Builds the page document name (skin folder + name + ".cml") as content
    // of parent, placed in rect (parent's coordinates); the page's root
    // control, or null when it could not be built.
    virtual IxSkinObject* LoadPage(const std::wstring& name, IxSkinObject& parent,
                                   const platform::Rect& rect) = 0;
    // The dictionary text of key; empty when there is none.
    virtual std::wstring LookUpText(const std::wstring& key) = 0;
    // A one-shot text (the message-box button overrides): the text, which
    // is emptied by taking it.
    virtual std::wstring TakeText(const std::wstring& key) = 0;
    // The message box (1 close, 2 window closed, 6 yes, 7 no). x and y are
    // offsets from the main window's top-left; a negative one centres the
    // box on parent. Without text2 the previous second text stays.
    virtual int ShowMessageBox(CLayerDialog* parent, int style, const std::wstring& text1,
                               const std::optional<std::wstring>& text2, int type, int x,
                               int y) = 0;
    // Runs job on a worker thread while the waiting dialog shows prompt over
    // the main window (centred, or on the bottom edge of rect when it is not
    // empty); 1 when the job returned true, 2 otherwise.
    virtual int RunWithWaitingDialog(const CWaitingWorker::Job& job, void* context,
                                     const std::wstring& prompt, bool alternateBackground,
                                     const platform::Rect& rect) = 0;
    // The handler of the main window, or null before it exists.
    virtual IHandler* MainHandler() = 0;
    // Runs task on the user-interface loop once the current event is over.
    virtual void PostTask(std::function<void()> task) = 0;
    // The program is ending: nothing new may start.
    virtual bool Exiting() = 0;
};
