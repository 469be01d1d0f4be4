#pragma once
// What the song pages need from the program besides the page framework:
// the catalogue client, the "CacheDownload" setting, the two entry points
// of a performance, where imported songs go. The program's are
// CSongPageServices; tests install fakes.
#include <memory>
#include <optional>
#include <string>

#include "karaoke/KaraokeSystem.h"
#include "pages/CWaitingWorker.h"
#include "songimport/SongShelf.h"

class IDownloadManager;

class ISongPageServices {
  public:
    virtual ~ISongPageServices() = default;
    // The catalogue client, or null while there is none (the program ends).
    virtual IDownloadManager* Manager() = 0;
    // "CacheDownload" is non-zero: requests name their cache files.
    virtual bool CacheEnabled() = 0;
    // Both return when the karaoke window has closed (modal).
    virtual void StartKaraoke(const KaraokeSongInfo& song) = 0;
    virtual void StartPlayback(int recordId) = 0;
    // The skin folder (ending with '/'): "Song/Empty.png" is in it.
    virtual std::wstring SkinFolder() = 0;

    // Where imported songs go: the song folder (ending with '/') and the
    // list of downloaded songs that takes their records.
    struct ImportPlace {
        std::wstring songFolder;
        // Null when there is no list to import into (the program ends).
        std::shared_ptr<songimport::ISongShelf> shelf;
    };
    virtual ImportPlace SongImportPlace() { return {}; }
    // Runs job under the waiting dialog with a progress bar (the job posts
    // its percentage, and the user may cancel it): 1 when the job returned
    // true, 2 otherwise. Nothing when this program has no such dialog: the
    // plain waiting dialog runs the job then.
    virtual std::optional<int> RunWithProgressDialog(const CWaitingWorker::Job& /*job*/,
                                                     const std::wstring& /*prompt*/) {
        return std::nullopt;
    }
};
