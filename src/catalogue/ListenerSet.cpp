/*
 * Notify calls listeners outside the lock, working from a snapshot, and checks before each call
 * that the listener is still registered. While a call runs, it counts that listener in inFlight_.
 * Remove unregisters a listener and then waits on idle_ until that count drops to the number of
 * calls the removing thread is itself inside. A listener that removes itself from its own
 * notification therefore returns at once instead of waiting on itself.
 */
#include "catalogue/ListenerSet.h"

#include <algorithm>

namespace {

// Which listeners are being notified on this thread (a listener may remove
// itself from inside its own notification).
thread_local std::vector<IDownloadManagerListener*> tCalling;

}  // namespace

void CListenerSet::Add(IDownloadManagerListener* listener) {
    std::lock_guard lock(lock_);
    if (listener != nullptr &&
        std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void CListenerSet::Remove(IDownloadManagerListener* listener) {
    std::unique_lock lock(lock_);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
    // A listener removing itself inside its one notification has own 1 and an in-flight count of
    // 1, so the wait ends immediately.
    const int own = static_cast<int>(std::count(tCalling.begin(), tCalling.end(), listener));
    idle_.wait(lock, [&] {
        const auto it = inFlight_.find(listener);
        return it == inFlight_.end() || it->second <= own;
    });
}

void CListenerSet::Notify(const std::function<void(IDownloadManagerListener&)>& call) {
    std::vector<IDownloadManagerListener*> copy;
    {
        std::lock_guard lock(lock_);
        copy = listeners_;
    }
    for (IDownloadManagerListener* l : copy) {
        {
            std::lock_guard lock(lock_);
            if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) {
                continue;  // removed meanwhile: never called again
            }
            // The count is raised under the same lock as the membership check, so a Remove that
            // runs after this point waits for this call.
            ++inFlight_[l];
        }
        tCalling.push_back(l);
        call(*l);
        tCalling.pop_back();
        {
            std::lock_guard lock(lock_);
            if (--inFlight_[l] == 0) {
                inFlight_.erase(l);
            }
        }
        // Wakes any Remove that is waiting for this listener's count to fall.
        idle_.notify_all();
    }
}
