#pragma once
// The manager's running and queued download tasks and the two worker pools
// that run them: the catalogue pool (lists, icons, update packages) and the
// song pool. The pools own the tasks; the list here only finds them.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue/DownloadTask.h"
#include "catalogue/WorkerPool.h"

class CTaskQueue {
  public:
    enum class Pool { Catalogue, Songs };

    CTaskQueue(int cataloguePoolSize, int songPoolSize);
    ~CTaskQueue();
    CTaskQueue(const CTaskQueue&) = delete;
    CTaskQueue& operator=(const CTaskQueue&) = delete;

    // False when the pool no longer takes tasks.
    bool Queue(std::shared_ptr<CDownloadTask> task, Pool pool);
    std::shared_ptr<CDownloadTask> Find(const std::wstring& name, const std::wstring& key,
                                        int type) const;
    bool HasName(const std::wstring& name) const;
    // A task's end (run or never started).
    void Remove(const CDownloadTask* task);
    // Stops the task; one that has not started leaves the list at once, so
    // it can be asked for again. False when there is no such task.
    bool Cancel(const std::wstring& name, const std::wstring& key, int type);
    // Stops every task, waits for the running ones (they report, without
    // this lock held) and drops the queued ones.
    void Shutdown();
    int Count() const;
    bool SongsBusy() const;

  private:
    mutable std::mutex lock_;
    std::vector<std::shared_ptr<CDownloadTask>> tasks_;
    bool closed_ = false;  // set by Shutdown: nothing is queued any more
    std::unique_ptr<CWorkerPool> cataloguePool_;
    std::unique_ptr<CWorkerPool> songPool_;
};
