// Named locks across processes and threads: exclusion, re-entry and the "held elsewhere" test.
#include "platform/named_lock.h"

#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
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
    std::atomic<bool> triedWhileHeld = false;
    std::atomic<bool> waiting = false;
    std::atomic<bool> entered = false;
    std::thread other([&] {
        triedWhileHeld = lock.TryLock();
        waiting = true;
        lock.Lock();
        entered = true;
        lock.Unlock();
    });
    // The other thread has been refused and is on its way into Lock(): it must not get in
    // before the owner lets go.
    ASSERT_TRUE(test::WaitUntil([&] { return waiting.load(); }));
    EXPECT_FALSE(triedWhileHeld);
    EXPECT_FALSE(entered);
    lock.Unlock();
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_FALSE(lock.HeldByThisThread());
}

TEST(NamedLock, WaitsForOtherProcess) {
    const std::string name = UniqueName("test_wait_");
    // to_child: "release" then "you were followed"; to_parent: "held".
    int to_child[2], to_parent[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(to_parent), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        NamedLock held(name);
        held.Lock();
        char c = 'x';
        (void)!write(to_parent[1], &c, 1);
        (void)!read(to_child[0], &c, 1);
        held.Unlock();
        (void)!read(to_child[0], &c, 1);
        // The parent, waiting in Lock(), has the lock now.
        _exit(NamedLock::HeldElsewhere(name) ? 0 : 1);
    }
    char c = 'x';
    ASSERT_EQ(read(to_parent[0], &c, 1), 1);
    NamedLock lock(name);
    EXPECT_FALSE(lock.TryLock());
    EXPECT_TRUE(NamedLock::HeldElsewhere(name));
    ASSERT_EQ(write(to_child[1], &c, 1), 1);
    lock.Lock();
    EXPECT_TRUE(lock.HeldByThisThread());
    ASSERT_EQ(write(to_child[1], &c, 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child did not see the lock held";
    lock.Unlock();
    for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]})
        close(fd);
}

} // namespace
} // namespace k740
