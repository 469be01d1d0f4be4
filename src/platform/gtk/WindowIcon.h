#pragma once
// The icon every window of the program shows in the task bar and the window
// switcher: the program's picture at each size a desktop asks for, read once
// at start-up from the icons/ folder of the program folder.
#include <string>
#include <vector>

namespace platform {

// The sizes of the picture in pixels, each in its own file vokari-<size>.png.
// Smallest first: where the X server limits the length of the window's icon
// property, GDK keeps the pictures up to the one that would pass it.
inline constexpr int kWindowIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

struct WindowIconReport {
    std::vector<int> loaded;  // the sizes now in the icon
    // Files that are missing, are not pictures, or are not square pictures
    // of their size; the icon is made of the others.
    std::vector<std::wstring> unusable;
};

// Makes the pictures in folder the icon of every window opened afterwards
// (popups have none). Without a single usable picture, windows keep the
// icon the desktop gives them; start-up goes on either way.
WindowIconReport SetDefaultWindowIcon(const std::wstring& folder);

}  // namespace platform
