#pragma once
// Asking the user for a folder with the desktop's own chooser (on GTK, its
// file chooser picking folders), modal to one of the program's windows. The
// headless backend answers from choices scripted by tests.
#include <optional>
#include <string>

#include "platform/ui/UiBackend.h"
#include "platform/ui/UiTypes.h"

namespace platform {

class UiLoop;

// On the loop's thread. Returns when the chooser closes: the folder chosen,
// or nothing when the user cancelled it. While it is open the loop handles
// nothing: posted messages and timers wait until it has closed.
std::optional<std::wstring> ChooseFolder(UiLoop& loop, WindowId parent,
                                         const FolderChooserTexts& texts);

}  // namespace platform
