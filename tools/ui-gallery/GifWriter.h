#pragma once
// Writes frames drawn in code as a looping animated GIF (a fixed palette of
// 216 colours plus transparency), so the gallery can show the GIF player
// with a picture it made itself.
#include <string>
#include <vector>

#include "platform/draw/Surface.h"

struct GifFrame {
    platform::Surface picture;
    int delayMs = 100;
};

// False when the file cannot be written or the frames differ in size.
bool WriteGif(const std::string& path, const std::vector<GifFrame>& frames);
