#pragma once
// Fills the handler registry; called once at start-up, before the first
// markup document is built.
#include <array>
#include <string_view>

namespace pages {

// The names markup documents give their handlers.
inline constexpr std::array<std::wstring_view, 14> kHandlerNames = {
    L"MainWindow",
    L"SongList",
    L"Newest",
    L"Ranking",
    L"Singer",
    L"SingerAll",
    L"SingerGroup",
    L"SingerList",
    L"SingerSongList",
    L"MyDownload",
    L"MyKTV",
    L"About",
    L"DialogMessageBox",
    L"DialogVersionUpdate",
};

// Registers every handler class of the program under its name.
void RegisterHandlers();

}  // namespace pages
