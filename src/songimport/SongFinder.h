#pragma once
// The songs under a path given to the import: a file is taken as it is; a
// folder is walked with all its sub-folders (symbolic links to folders are
// not followed, so a loop cannot trap the walk) for community song texts
// (".txt" files that begin with a "#" header line) and, in folders that hold
// no such text, lyric files (".lrc", ".hlf"). Sorted, so that imports run
// in the same order every time.
#include <string>
#include <vector>

namespace songimport {

class SongFinder {
  public:
    static std::vector<std::wstring> Find(const std::wstring& path);
    // True when the file's first line that is not blank starts with '#'.
    static bool LooksLikeSongText(const std::wstring& path);
};

}  // namespace songimport
