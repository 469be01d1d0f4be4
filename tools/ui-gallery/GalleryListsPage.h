#pragma once
// The gallery's lists page: a template list of 1,000 rows (each a panel of
// six controls) scrolled into its middle with one row hovered and one
// selected, and a grouped list of singers under their index letters.
#include <string>

struct GalleryPictures;

bool IsListsPage(const std::string& page);

// Runs the page in a window, or renders it headless to file when file is
// not empty; the process's exit code.
int RunListsPage(const std::string& file, const GalleryPictures& pictures);
