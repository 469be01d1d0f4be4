#pragma once
// Small fixtures of the result view tests: a program folder with solid
// one-colour pictures (so a probe tells which picture lies where) and a
// replay made in code.
#include <cstdint>
#include <filesystem>

#include "evaluation/ScoreFiles.h"

namespace view_fixtures {

inline constexpr std::uint32_t kMarkColour = 0xFFFF00FF;   // the expression marks
inline constexpr std::uint32_t kArrowColour = 0xFFFFFF00;  // the arrow
// Digit picture d is this colour plus d; the point's is kDotColour.
inline constexpr std::uint32_t kDigitColour = 0xFF102030;
inline constexpr std::uint32_t kDotColour = 0xFF80FF80;

// Writes Skin/ pictures and lang/OndwickEnu.dll into folder.
void WriteProgramFolder(const std::filesystem::path& folder);

// 16 s of rows: code 0 from 0 to 3200 ms, a rest to 4800 ms, code 20 after;
// sung on pitch. Events: vibrato at 1000 ms (on a note), vibrato at 3500 ms
// (on the rest), a struck-off one at 2000 ms and an up glide at 6000 ms.
// Volume 10, 20, 30 at 0, 1000, 2000 ms.
evaluation::ScoreFileSet SyntheticReplay();

// Whether a pixel is close to a colour (both 0xAARRGGBB, opaque).
bool Near(std::uint32_t pixel, std::uint32_t colour, int tolerance = 8);

}  // namespace view_fixtures
