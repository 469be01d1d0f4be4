#pragma once
// Where imported songs are listed: the list of downloaded songs, seen only
// as far as the importer needs it.
#include <string>

#include "catalogue/SongItem.h"

namespace songimport {

class ISongShelf {
  public:
    virtual ~ISongShelf() = default;
    virtual bool HasSong(const std::wstring& songId) = 0;
    // Adds the record and keeps the list on disk; false when it could not
    // be kept (the song then counts as not imported).
    virtual bool AddSong(const CSongItem& song) = 0;
};

}  // namespace songimport
