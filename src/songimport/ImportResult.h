#pragma once
// What became of one song given to the importer.
#include <string>

namespace songimport {

enum class ImportVerdict {
    Imported,
    AlreadyThere,
    NotFound,           // the path does not exist
    NotASong,           // neither a community song text nor a lyric file
    Unreadable,         // the file cannot be read (or its container deciphered)
    NoAudio,            // no audio file named, or none beside the text
    AudioNotDecodable,  // the audio file is there but does not decode
    NoNotes,            // nothing with a pitch to sing
    NoBpm,              // "#BPM" missing, not a number, or not above 0
    BadTiming,          // a line that cannot be read or a time out of range
    CannotWrite,        // the song folder or the list cannot be written
};

struct ImportResult {
    ImportVerdict verdict = ImportVerdict::NotASong;
    int line = 0;  // BadTiming and NoBpm: the line of the text at fault
    std::wstring songId;
    std::wstring title;
    std::wstring artist;
    // Characters of the words that the lyric file's code page cannot hold
    // (written as '?').
    int replacedCharacters = 0;

    bool Succeeded() const {
        return verdict == ImportVerdict::Imported || verdict == ImportVerdict::AlreadyThere;
    }
    // "imported", "already there", or why not: "no audio", "bad timing line 12"...
    std::string Text() const;
};

}  // namespace songimport
