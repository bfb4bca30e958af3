// Cross-process named locks: the instance names "ZUL_SW_0".."ZUL_SW_9" and the port lock
// "EPP_ZUL_MUTEX". Each name is a lock file in the runtime directory held with flock().
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace k740 {

class NamedLock {
public:
    explicit NamedLock(std::string name);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Takes the lock without waiting; false when another process holds it. Re-entrant.
    bool TryLock();
    // Waits without time-out. Re-entrant for the owning thread; other threads of this process
    // wait as other processes do.
    void Lock();
    void Unlock();
    bool HeldByThisThread() const;

    // True when a process other than this one holds the lock of that name.
    static bool HeldElsewhere(const std::string& name);

    const std::string& Name() const { return name_; }

private:
    bool Acquire(bool wait);

    std::string name_;
    int fd_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_;
    int depth_ = 0;
};

} // namespace k740
