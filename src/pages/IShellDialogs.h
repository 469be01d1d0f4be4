#pragma once
// The two modal dialogs of the application shell as the application object
// runs them: the message box and the waiting dialog. The program's are the
// skinned dialogs (CShellDialogs); tests put recorders in their place.
#include <optional>
#include <string>

#include "pages/CWaitingWorker.h"
#include "platform/ui/UiTypes.h"

class CLayerDialog;

class IShellDialogs {
  public:
    virtual ~IShellDialogs() = default;
    // The message box over parent (the main window when null); x and y are
    // offsets from the main window's top-left, and a negative one centres
    // the box on its parent. Returns 1 close, 2 window closed or not built,
    // 6 yes, 7 no.
    virtual int ShowMessageBox(CLayerDialog* parent, int style, const std::wstring& text1,
                               const std::optional<std::wstring>& text2, int type, int x,
                               int y) = 0;
    // The waiting dialog over the main window while job runs on its worker
    // thread; 1 when the job returned true, 2 otherwise.
    virtual int RunWithWaitingDialog(const CWaitingWorker::Job& job, void* context,
                                     const std::wstring& prompt, bool alternateBackground,
                                     const platform::Rect& rect) = 0;
};
