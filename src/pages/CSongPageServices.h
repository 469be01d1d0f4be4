#pragma once
// The program's services for the song pages: the process's catalogue
// client for the data folder, the settings record's "CacheDownload" and
// the karaoke subsystem's entry points, the import into the client's list
// of downloaded songs. One may be installed in its place
// (tests); without one the program's own is used.
#include "pages/ISongPageServices.h"

class CSongPageServices : public ISongPageServices {
  public:
    // services null: back to the program's own.
    static void Install(ISongPageServices* services);
    static ISongPageServices& Get();

    // Never creates a client once the program is ending.
    IDownloadManager* Manager() override;
    bool CacheEnabled() override;
    void StartKaraoke(const KaraokeSongInfo& song) override;
    void StartPlayback(int recordId) override;
    std::wstring SkinFolder() override;
    // The catalogue client's song folder and list of downloaded songs.
    ImportPlace SongImportPlace() override;
    // The waiting dialog in progress mode over the main window.
    std::optional<int> RunWithProgressDialog(const CWaitingWorker::Job& job,
                                             const std::wstring& prompt) override;
};
