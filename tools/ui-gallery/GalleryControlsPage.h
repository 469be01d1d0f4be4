#pragma once
// The gallery's second page: sliders and progress bars, scroll bars, a
// scrolling panel, a tab, text boxes in every mode, combo boxes, a list box
// and a pop-up menu, each in its states.
#include <string>

struct GalleryPictures;

// Which states the screenshot shows: "controls" (a selection in a focused
// text box and an open menu) or "input" (an input-method composition and
// an open drop-down list).
bool IsControlsPage(const std::string& page);

// Runs the page in a window, or renders it headless to file when file is
// not empty; the process's exit code.
int RunControlsPage(const std::string& page, const std::string& file,
                    const GalleryPictures& pictures);
