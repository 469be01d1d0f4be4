/*
 * Builds what the view tests share: a throw-away program folder whose every picture is one solid
 * colour, a minimal English language file, a replay made in code and a per-channel pixel
 * comparison. Solid, distinct colours let a single probed pixel tell which picture was drawn
 * there.
 */
#include "ViewFixtures.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/draw/Surface.h"

namespace view_fixtures {
namespace {

void Solid(const std::filesystem::path& path, int w, int h, std::uint32_t argb) {
    platform::Surface s(w, h);
    s.Fill(argb);  // opaque, so premultiplied and straight agree
    s.SavePng(path.wstring());
}

}  // namespace

void WriteProgramFolder(const std::filesystem::path& folder) {
    const std::filesystem::path skin = folder / "Skin";
    std::filesystem::create_directories(skin);
    for (const char* name : {"PUWav.png", "PDWav.png", "VWav.png"}) {
        Solid(skin / name, 6, 6, kMarkColour);
    }
    for (const char* name : {"UPSmall.png", "DPSmall.png", "VSmall.png"}) {
        Solid(skin / name, 4, 4, kMarkColour);
    }
    Solid(skin / "Arrow.png", 4, 4, kArrowColour);
    // N0 to N9 get kDigitColour + d, which changes only the blue byte (0x30 to 0x39), so the ten
    // digits stay opaque and distinct.
    for (int d = 0; d < 10; ++d) {
        std::string name = "N";
        name += std::to_string(d);
        name += ".png";
        Solid(skin / name, 8, 8, kDigitColour + static_cast<std::uint32_t>(d));
    }
    Solid(skin / "NDot.png", 8, 8, kDotColour);
    std::filesystem::create_directories(folder / "lang");
    std::ofstream(folder / "lang" / "OndwickEnu.dll")
        << "[STRING]\r\nIDS_STATIC_LOADING=Loading\r\nIDS_STATIC_ANALYSIS=Scoring\r\n"
           "IDS_STATIC_FEATURES_COUNT=Count\r\nIDS_STATIC_FEATURES_COUNT_KARAOKE=Live\r\n";
}

evaluation::ScoreFileSet SyntheticReplay() {
    evaluation::ScoreFileSet set;
    // 1000 rows 16 ms apart cover 0 to 15984 ms. Rows below 200 end at 3200 ms and rows below 300
    // at 4800 ms; -128 is the code these rows use for the rest. sung copies reference, so every
    // note is sung on pitch.
    for (int i = 0; i < 1000; ++i) {
        evaluation::ScoreRow row;
        row.timeMs = i * 16;
        row.reference = i < 200 ? 0 : i < 300 ? -128 : 20;
        row.sung = row.reference;
        set.rows.push_back(row);
    }
    set.events = {{1000, 3}, {2000, 0}, {3500, 3}, {6000, 1}};
    set.volume = {{0, 10}, {1000, 20}, {2000, 30}};
    set.radar.vibrato = 20;
    return set;
}

// All four bytes are compared, alpha included. A difference equal to the tolerance still passes;
// for example, 0xA9 against 0xAC passes with tolerance 3.
bool Near(std::uint32_t pixel, std::uint32_t colour, int tolerance) {
    for (int shift = 0; shift <= 24; shift += 8) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((colour >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) {
            return false;
        }
    }
    return true;
}

}  // namespace view_fixtures
