// Named locks across processes and threads: exclusion, re-entry and the "held elsewhere" test.
#include "platform/named_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace k740 {
namespace {

std::string UniqueName(const char* base) {
    return std::string(base) + std::to_string(getpid());
}

// Runs body in a child process and returns its exit status.
template <typename Body> int InChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(NamedLock, HeldByOneProcessAtATime) {
    const std::string name = UniqueName("test_lock_");
    NamedLock lock(name);
    ASSERT_TRUE(lock.TryLock());
    EXPECT_EQ(InChild([&] {
                  NamedLock other(name);
                  return (!other.TryLock() && NamedLock::HeldElsewhere(name)) ? 0 : 1;
              }),
              0);
    lock.Unlock();
    EXPECT_EQ(InChild([&] {
                  NamedLock other(name);
                  return (!NamedLock::HeldElsewhere(name) && other.TryLock()) ? 0 : 1;
              }),
              0);
}

TEST(NamedLock, ReentrantForOwnerOnly) {
    NamedLock lock(UniqueName("test_reentrant_"));
    lock.Lock();
    lock.Lock();
    lock.Unlock();
    EXPECT_TRUE(lock.HeldByThisThread());
    std::atomic<bool> entered = false;
    std::thread other([&] {
        lock.Lock();
        entered = true;
        lock.Unlock();
    });
    usleep(20000);
    EXPECT_FALSE(entered);
    lock.Unlock();
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_FALSE(lock.HeldByThisThread());
}

TEST(NamedLock, WaitsForOtherProcess) {
    const std::string name = UniqueName("test_wait_");
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        NamedLock held(name);
        held.Lock();
        char c = 'x';
        (void)!write(pipe_fds[1], &c, 1);
        usleep(100000);
        held.Unlock();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(pipe_fds[0], &c, 1), 1);
    NamedLock lock(name);
    EXPECT_FALSE(lock.TryLock());
    lock.Lock();
    EXPECT_TRUE(lock.HeldByThisThread());
    lock.Unlock();
    waitpid(pid, nullptr, 0);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
}

} // namespace
} // namespace k740
