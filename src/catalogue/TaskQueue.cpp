/*
 * Keeps a shared pointer to every queued or running task alongside two worker pools. Queue adds
 * the task to the list and then hands it to a pool, undoing the add if the pool refuses. Find,
 * HasName and Cancel search the list under lock_, and Remove takes a task out when it ends.
 * Shutdown closes the queue, stops every task, and then waits on the pools outside the lock.
 */
#include "catalogue/TaskQueue.h"

#include <algorithm>

// Catalogue work runs at normal priority, while song downloads run below normal.
CTaskQueue::CTaskQueue(int cataloguePoolSize, int songPoolSize)
    : cataloguePool_(std::make_unique<CWorkerPool>(cataloguePoolSize,
                                                   platform::ThreadPriority::Normal, "catalogue")),
      songPool_(std::make_unique<CWorkerPool>(songPoolSize, platform::ThreadPriority::BelowNormal,
                                              "songs")) {}

CTaskQueue::~CTaskQueue() {
    Shutdown();
}

bool CTaskQueue::Queue(std::shared_ptr<CDownloadTask> task, Pool pool) {
    std::lock_guard lock(lock_);
    if (closed_) {
        return false;  // a task queued now would run unstopped and hold the shut-down
    }
    // The task is listed and pushed while lock_ is held, so a Remove from a task that ends at once
    // waits until the entry is there.
    tasks_.push_back(task);
    if (!(pool == Pool::Songs ? *songPool_ : *cataloguePool_).Push(task)) {
        tasks_.pop_back();
        return false;
    }
    return true;
}

std::shared_ptr<CDownloadTask> CTaskQueue::Find(const std::wstring& name, const std::wstring& key,
                                                int type) const {
    std::lock_guard lock(lock_);
    for (const auto& t : tasks_) {
        // All three must match, so tasks with the same name but a different key or type are
        // separate.
        if (t->Type() == type && t->Name() == name && t->Key() == key) {
            return t;
        }
    }
    return nullptr;
}

bool CTaskQueue::HasName(const std::wstring& name) const {
    std::lock_guard lock(lock_);
    return std::any_of(tasks_.begin(), tasks_.end(),
                       [&](const auto& t) { return t->Name() == name; });
}

void CTaskQueue::Remove(const CDownloadTask* task) {
    std::lock_guard lock(lock_);
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(),
                                [&](const auto& t) { return t.get() == task; }),
                 tasks_.end());
}

bool CTaskQueue::Cancel(const std::wstring& name, const std::wstring& key, int type) {
    std::lock_guard lock(lock_);
    for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
        auto& t = *it;
        if (t->Type() == type && t->Name() == name && t->Key() == key) {
            if (!t->Stop()) {
                // Not started: it will never start, so it leaves the list
                // now and the song can be asked for again at once.
                tasks_.erase(it);
            }
            return true;
        }
    }
    return false;
}

void CTaskQueue::Shutdown() {
    {
        std::lock_guard lock(lock_);
        closed_ = true;
        for (auto& t : tasks_) {
            t->Stop();
        }
    }
    // Running tasks end (stopped) and report; queued ones are dropped.
    cataloguePool_->Shutdown();
    songPool_->Shutdown();
    std::lock_guard lock(lock_);
    tasks_.clear();
}

int CTaskQueue::Count() const {
    std::lock_guard lock(lock_);
    return static_cast<int>(tasks_.size());
}

bool CTaskQueue::SongsBusy() const {
    // Only the song pool counts; catalogue downloads never make this true.
    return songPool_->Busy() > 0;
}
