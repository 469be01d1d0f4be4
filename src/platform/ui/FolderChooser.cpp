#include "platform/ui/FolderChooser.h"

#include "platform/ui/UiLoop.h"

namespace platform {

std::optional<std::wstring> ChooseFolder(UiLoop& loop, WindowId parent,
                                         const FolderChooserTexts& texts) {
    // A capture or an open pop-up would hold the pointer grab that the
    // chooser needs for itself.
    loop.ReleaseCapture();
    loop.DismissPopups();
    return loop.Backend().ChooseFolder(loop.IsWindow(parent) ? parent : 0, texts);
}

}  // namespace platform
