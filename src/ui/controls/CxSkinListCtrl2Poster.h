#pragma once
// Hands rows to a template list from other threads. Made on the
// user-interface thread for a list; Post may then be called from any
// thread: the change runs later on the user-interface thread, in the order
// it was posted from each thread, and only while the list still exists (a
// page closed meanwhile drops it).
#include <functional>
#include <memory>

class CxSkinListCtrl2;
namespace platform {
class UiLoop;
}

class CxSkinListCtrl2Poster {
  public:
    CxSkinListCtrl2Poster(platform::UiLoop& loop, CxSkinListCtrl2& list);
    // Any thread.
    void Post(std::function<void(CxSkinListCtrl2& list)> change) const;

  private:
    platform::UiLoop& loop_;
    // Read and cleared on the user-interface thread only.
    std::shared_ptr<CxSkinListCtrl2*> alive_;
};
