#pragma once
// One import of a folder the user chose, run as the job of a waiting
// dialog: it finds the songs under the folder, imports them one after the
// other into the song folder and onto the shelf of downloaded songs, and
// posts the percentage after each. Once the dialog is cancelled it stops
// between two songs; the importer writes a song whole or not at all, so a
// stop never leaves half a song. The job holds a share of this record: a
// worker that outlives its dialog still finds it, and the outcome is read
// under its lock.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "songimport/ImportResult.h"
#include "songimport/SongShelf.h"

class CWaitingWorker;

class CFolderImport {
  public:
    struct Failure {
        // The song's file, from the chosen folder on.
        std::wstring name;
        songimport::ImportResult result;
    };
    struct Outcome {
        std::size_t found = 0;
        int imported = 0;
        int alreadyThere = 0;
        std::vector<Failure> failed;
        // Songs found but not looked at: the import was stopped.
        std::size_t left = 0;
    };

    // songFolder ends with '/'.
    CFolderImport(std::wstring folder, std::wstring songFolder,
                  std::shared_ptr<songimport::ISongShelf> shelf);

    // The waiting dialog's job (its worker thread); true when every song
    // found was imported or already there.
    bool Run(CWaitingWorker& worker);
    // What became of the songs so far.
    Outcome Result() const;

  private:
    void Record(const std::wstring& song, const songimport::ImportResult& result);
    std::wstring NameUnderFolder(const std::wstring& song) const;

    std::wstring folder_;
    std::wstring songFolder_;
    std::shared_ptr<songimport::ISongShelf> shelf_;
    mutable std::mutex lock_;
    Outcome outcome_;
};
