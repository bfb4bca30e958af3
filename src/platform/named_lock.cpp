// flock() gives the cross-process exclusion; a depth count and owner id on top make the lock
// re-entrant for its thread and exclusive against the other threads of the same process.
#include "named_lock.h"

#include "runtime_dir.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace k740 {

namespace {

std::string LockPath(const std::string& name) {
    return RuntimeDirectory() + "/" + name + ".lock";
}

int OpenLockFile(const std::string& name) {
    return open(LockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

bool FlockRetrying(int fd, int operation) {
    while (flock(fd, operation) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

NamedLock::NamedLock(std::string name) : name_(std::move(name)), fd_(OpenLockFile(name_)) {}

NamedLock::~NamedLock() {
    if (fd_ >= 0)
        close(fd_);
}

bool NamedLock::Acquire(bool wait) {
    std::unique_lock guard(mutex_);
    const auto self = std::this_thread::get_id();
    if (depth_ > 0 && owner_ == self) {
        ++depth_;
        return true;
    }
    if (wait)
        released_.wait(guard, [&] { return depth_ == 0; });
    else if (depth_ > 0)
        return false;
    // Claim the lock inside the process first, so the flock() wait runs without the mutex.
    owner_ = self;
    depth_ = 1;
    guard.unlock();
    // Without a lock file (no runtime directory) exclusion within the process still holds.
    if (fd_ < 0 || FlockRetrying(fd_, wait ? LOCK_EX : LOCK_EX | LOCK_NB))
        return true;
    guard.lock();
    depth_ = 0;
    owner_ = {};
    released_.notify_one();
    return false;
}

bool NamedLock::TryLock() {
    return Acquire(false);
}

void NamedLock::Lock() {
    Acquire(true);
}

void NamedLock::Unlock() {
    std::lock_guard guard(mutex_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id())
        return;
    if (--depth_ > 0)
        return;
    owner_ = {};
    if (fd_ >= 0)
        FlockRetrying(fd_, LOCK_UN);
    released_.notify_one();
}

bool NamedLock::HeldByThisThread() const {
    std::lock_guard guard(mutex_);
    return depth_ > 0 && owner_ == std::this_thread::get_id();
}

bool NamedLock::HeldElsewhere(const std::string& name) {
    // A fresh open file description conflicts with every other holder, including this process's
    // own NamedLock of that name; callers ask only about names they do not hold.
    const int fd = open(LockPath(name).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return !free;
}

} // namespace k740
