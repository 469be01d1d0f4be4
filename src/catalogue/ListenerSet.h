#pragma once
// The manager's listeners, with the guarantee that a listener is never
// called after its removal has returned.
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "catalogue/DownloadManagerListener.h"

class CListenerSet {
  public:
    void Add(IDownloadManagerListener* listener);
    // Returns once no notification is using the listener any more (at once
    // when called from inside one of its own notifications).
    void Remove(IDownloadManagerListener* listener);
    // Calls `call` for each listener, on the calling thread.
    void Notify(const std::function<void(IDownloadManagerListener&)>& call);

  private:
    std::mutex lock_;
    std::condition_variable idle_;
    std::vector<IDownloadManagerListener*> listeners_;
    std::map<IDownloadManagerListener*, int> inFlight_;
};
