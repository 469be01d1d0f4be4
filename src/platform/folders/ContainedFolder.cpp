/*
 * Lets a caller write files only beneath one root folder and keep them invisible until it decides
 * to keep them. Open() holds the root as a directory descriptor, and every later path is checked
 * by IsSafeRelative() and walked from that descriptor one component at a time by OpenFolder().
 * BeginFile(), Write() and Finish() fill one temporary file at a time and record it in pending_.
 * Commit() renames every pending file to its real name. Discard(), which the destructor runs
 * unless Commit() ran, deletes the temporaries and then the folders recorded in createdFolders_,
 * deepest first.
 */
#include "platform/folders/ContainedFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/folders/Folders.h"
#include "platform/text/Utf.h"

namespace platform {
namespace {

// Splits "a/b/c" into "a/b" and "c".
void SplitLast(std::string_view path, std::string& folder, std::string& name) {
    // Without a slash the whole path is the name and folder is left empty, which OpenFolder()
    // takes as the root itself; "c" gives "" and "c".
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        folder.clear();
        name = std::string(path);
        return;
    }
    folder = std::string(path.substr(0, slash));
    name = std::string(path.substr(slash + 1));
}

bool IsSafeComponent(std::string_view c) {
    return !c.empty() && c != "." && c != "..";
}

}  // namespace

// Commit() sets committed_ even when a rename failed, so after any Commit() the folders this
// object made are kept.
ContainedFolder::~ContainedFolder() {
    if (!committed_) {
        Discard();
    }
    if (root_ >= 0) {
        ::close(root_);
    }
}

bool ContainedFolder::IsSafeRelative(std::string_view relative) {
    if (relative.empty() || relative.front() == '/') {
        return false;
    }
    for (const char ch : relative) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') {
            return false;
        }
    }
    // Each component between slashes is checked, so "a//b", "/a" and "a/b/" all fail on an empty
    // component. For "a/b": start 0 finds end 1 ("a"), start 2 finds no slash and uses end 3
    // ("b"), and start 4 ends the loop.
    std::size_t start = 0;
    while (start <= relative.size()) {
        auto end = relative.find('/', start);
        if (end == std::string_view::npos) {
            end = relative.size();
        }
        if (!IsSafeComponent(relative.substr(start, end - start))) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool ContainedFolder::Open(std::wstring_view root) {
    // A second Open() on the same object fails rather than replacing the root descriptor.
    if (root_ >= 0 || !MakeWholePath(root)) {
        return false;
    }
    root_ = ::open(ToUtf8(root).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return root_ >= 0;
}

// Walks the components from the root, never following a link; with
// `create` a missing folder is made and remembered for Discard().
int ContainedFolder::OpenFolder(std::string_view relative, bool create) {
    // A fresh descriptor for the root, so the loop can close every descriptor it leaves behind and
    // never closes root_ itself; an empty path returns this descriptor.
    int fd = ::openat(root_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string walked;
    std::size_t start = 0;
    while (fd >= 0 && start < relative.size()) {
        auto end = relative.find('/', start);
        if (end == std::string_view::npos) {
            end = relative.size();
        }
        const std::string part(relative.substr(start, end - start));
        walked += (walked.empty() ? "" : "/") + part;
        // Only a mkdirat that really created the folder is recorded; a folder that already existed
        // fails with EEXIST and so is never removed by Discard().
        if (create && ::mkdirat(fd, part.c_str(), 0755) == 0) {
            createdFolders_.push_back(walked);
        }
        const int next =
            ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
        start = end + 1;
    }
    return fd;
}

bool ContainedFolder::MakeFolder(std::string_view relative) {
    if (root_ < 0 || !IsSafeRelative(relative)) {
        return false;
    }
    const int fd = OpenFolder(relative, true);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

bool ContainedFolder::BeginFile(std::string_view relative, bool executable) {
    if (root_ < 0 || file_ >= 0 || !IsSafeRelative(relative)) {
        return false;
    }
    Pending p;
    SplitLast(relative, p.folder, p.name);
    const int dir = OpenFolder(p.folder, true);
    if (dir < 0) {
        return false;
    }
    // The process id and the count of pending files make each temporary name distinct within one
    // object; O_EXCL below then fails instead of reusing a name that already exists.
    p.temp = ".vkpart-" + std::to_string(::getpid()) + "-" + std::to_string(pending_.size());
    ::unlinkat(dir, p.temp.c_str(), 0);  // a leftover of an interrupted run
    file_ = ::openat(dir, p.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     executable ? 0755 : 0644);
    ::close(dir);
    if (file_ < 0) {
        return false;
    }
    // A file is recorded only once it is open, so Discard() and Commit() never look for a
    // temporary that was not created.
    pending_.push_back(std::move(p));
    return true;
}

bool ContainedFolder::Write(std::span<const std::uint8_t> data) {
    while (file_ >= 0 && !data.empty()) {
        const ssize_t n = ::write(file_, data.data(), data.size());
        // A write cut short by a signal is retried; a short write continues with the rest, and a
        // zero or failed write stops with false.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data = data.subspan(static_cast<std::size_t>(n));
    }
    // With no open file this is false even for empty data.
    return file_ >= 0;
}

bool ContainedFolder::Finish(std::time_t modified) {
    if (file_ < 0) {
        return false;
    }
    if (modified != 0) {
        // The access time stays as it is.
        timespec times[2] = {{0, UTIME_OMIT}, {modified, 0}};
        ::futimens(file_, times);
    }
    const bool closed = ::close(file_) == 0;
    file_ = -1;
    return closed;
}

bool ContainedFolder::Commit() {
    // Refused while a file is still open, so a half-written file is never renamed.
    if (root_ < 0 || file_ >= 0) {
        return false;
    }
    bool all = true;
    for (const Pending& p : pending_) {
        const int dir = OpenFolder(p.folder, false);
        // renameat within the same folder replaces a file of that name; a temporary that could not
        // be renamed is deleted so it is not left behind.
        if (dir < 0 || ::renameat(dir, p.temp.c_str(), dir, p.name.c_str()) != 0) {
            all = false;
            if (dir >= 0) {
                ::unlinkat(dir, p.temp.c_str(), 0);
            }
        }
        if (dir >= 0) {
            ::close(dir);
        }
    }
    pending_.clear();
    committed_ = true;
    return all;
}

void ContainedFolder::Discard() {
    if (file_ >= 0) {
        ::close(file_);
        file_ = -1;
    }
    for (const Pending& p : pending_) {
        const int dir = OpenFolder(p.folder, false);
        if (dir >= 0) {
            ::unlinkat(dir, p.temp.c_str(), 0);
            ::close(dir);
        }
    }
    pending_.clear();
    // Deepest first; a folder that is not empty (something else lives there)
    // stays.
    for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it) {
        if (root_ >= 0) {
            ::unlinkat(root_, it->c_str(), AT_REMOVEDIR);
        }
    }
    createdFolders_.clear();
}

}  // namespace platform
