/*
 * Gives each import verdict a short English text for reports.
 */
#include "songimport/ImportResult.h"

namespace songimport {

std::string ImportResult::Text() const {
    switch (verdict) {
        case ImportVerdict::Imported:
            return "imported";
        case ImportVerdict::AlreadyThere:
            return "already there";
        case ImportVerdict::NotFound:
            return "not found";
        case ImportVerdict::NotASong:
            return "not a song";
        case ImportVerdict::Unreadable:
            return "cannot be read";
        case ImportVerdict::NoAudio:
            return "no audio";
        case ImportVerdict::AudioNotDecodable:
            return "audio not decodable";
        case ImportVerdict::NoNotes:
            return "no notes";
        case ImportVerdict::NoBpm:
            return line > 0 ? "bad BPM line " + std::to_string(line) : "no BPM";
        case ImportVerdict::BadTiming:
            return "bad timing line " + std::to_string(line);
        case ImportVerdict::CannotWrite:
            return "cannot write the song folder";
    }
    // Reached only by a value outside the listed verdicts.
    return "not imported";
}

}  // namespace songimport
