#pragma once
// The gallery's pictures, drawn in code at start and written as PNG and
// GIF files into a skin folder, so that they reach the controls the way a
// skin's pictures do: by path, through the image cache.
#include <filesystem>
#include <string>

struct GalleryPictures {
    std::wstring background;
    std::wstring button, buttonOver, buttonDown, buttonDisabled, buttonSelected, buttonSelectedOver;
    std::wstring boxOff, boxOffOver, boxOn, boxOnOver, boxDisabled;
    std::wstring radioOff, radioOffOver, radioOn, radioOnOver;
    std::wstring note;
    std::wstring photo;
    std::wstring spinner;
};

// Writes every picture under folder/Skin/Gallery/; empty paths on failure.
GalleryPictures MakeGalleryPictures(const std::filesystem::path& folder);
