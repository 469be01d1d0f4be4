#pragma once
// Imports one song into the song folder and onto the shelf of downloaded
// songs:
//  - a community song text (".txt"): its audio file is copied as it is,
//    its notes become a lyric file with word tags and note annotations,
//    its cover becomes the song's icon;
//  - a lyric file of the program's own form (".lrc", or ".hlf" in the
//    enciphered container) with an audio file beside it: both are copied.
// The song id comes from the song text's bytes in the local range, so the
// same song imports once and never meets a catalogue id. Files are written
// under temporary names and renamed into place; the record goes onto the
// shelf last. A song that fails leaves nothing behind.
#include <string>

#include "catalogue/SongItem.h"
#include "songimport/ImportResult.h"
#include "songimport/SongShelf.h"

namespace songimport {

class SongImporter {
  public:
    // songFolder: the data folder's "song/" (ending with '/').
    SongImporter(std::wstring songFolder, ISongShelf& shelf);

    ImportResult Import(const std::wstring& path);

    // True for the file names the importer takes (by extension).
    static bool IsSongText(const std::wstring& path);
    static bool IsLyricFile(const std::wstring& path);
    static bool IsAudioFile(const std::wstring& path);
    // True when FFmpeg opens the file and decodes audio from it.
    static bool CanDecodeAudio(const std::wstring& path);

  private:
    struct Files;

    ImportResult ImportSongText(const std::wstring& path);
    ImportResult ImportLyricFile(const std::wstring& path);
    // Checks the audio, then writes the files and shelves the record.
    ImportVerdict Install(const Files& files, CSongItem& record);

    std::wstring songFolder_;
    ISongShelf& shelf_;
};

}  // namespace songimport
