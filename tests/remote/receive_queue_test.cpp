// Receive queue: block boundaries, the reader/writer discipline, blocking reads, peeks and the
// bounded pool.
#include "remote/receive_queue.h"

#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

namespace k740 {
namespace {

using namespace std::chrono_literals;

// Consecutive byte values from start, wrapping past 255 because the vector holds uint8_t; for
// example, Pattern(512, 1) has 0 at index 255.
std::vector<uint8_t> Pattern(size_t count, uint8_t start) {
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), start);
    return bytes;
}

TEST(ReceiveQueue, AppendBeyondLastBlockSpillsIntoNewBlock) {
    ReceiveQueue queue;
    auto first = Pattern(412, 0);
    ASSERT_TRUE(queue.Append(first.data(), first.size()));
    // A single 412-byte append leaves two blocks; no check in these tests sees fewer than two.
    EXPECT_EQ(queue.BlockCount(), 2u);
    auto second = Pattern(256, 100);
    ASSERT_TRUE(queue.Append(second.data(), second.size()));
    // 100 bytes filled the last block, 156 went into a new one.
    EXPECT_EQ(queue.BlockCount(), 3u);
    // 412 + 256 bytes, all still readable in append order across the three blocks.
    EXPECT_EQ(queue.Available(), 668u);

    std::vector<uint8_t> out(668);
    ASSERT_EQ(queue.Read(out.data(), out.size(), false), 668u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), out.begin()));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), out.begin() + 412));
}

TEST(ReceiveQueue, DrainingExactlyLeavesAnEmptyQueueThatStillAccepts) {
    ReceiveQueue queue;
    auto bytes = Pattern(300, 7);
    queue.Append(bytes.data(), bytes.size());
    std::vector<uint8_t> out(300);
    ASSERT_EQ(queue.Read(out.data(), 300, false), 300u);
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(queue.Available(), 0u);
    // Draining every byte keeps the two blocks, and a non-blocking read of an empty queue returns
    // 0 instead of waiting.
    EXPECT_EQ(queue.BlockCount(), 2u);
    EXPECT_EQ(queue.Read(out.data(), 1, false), 0u);

    auto more = Pattern(512, 1);
    queue.Append(more.data(), more.size());
    queue.Append(more.data(), 3);
    EXPECT_EQ(queue.Available(), 515u);
    std::vector<uint8_t> again(515);
    ASSERT_EQ(queue.Read(again.data(), 515, false), 515u);
    EXPECT_TRUE(std::equal(more.begin(), more.end(), again.begin()));
    // The second append repeated the first three bytes of more (1, 2, 3), so they sit at indexes
    // 512 to 514.
    EXPECT_EQ(again[512], 1);
    EXPECT_EQ(again[514], 3);
}

// Dropping the old stream removes exactly the bytes queued before the mark, however many of
// them were read already and however many came after it.
TEST(ReceiveQueue, DroppingTheOldStreamKeepsWhatCameAfterTheMark) {
    ReceiveQueue queue;
    auto old = Pattern(700, 0);
    queue.Append(old.data(), 500);
    queue.Append(old.data() + 500, 200);
    std::vector<uint8_t> out(600);
    ASSERT_EQ(queue.Read(out.data(), 100, false), 100u);
    queue.MarkStreamStart();
    auto fresh = Pattern(300, 50);
    queue.Append(fresh.data(), fresh.size());
    queue.DropOldStream();
    // Of the 700 old bytes, 100 were read before the mark and the other 600 are dropped, which
    // leaves only the 300 fresh ones.
    ASSERT_EQ(queue.Available(), 300u);
    ASSERT_EQ(queue.Read(out.data(), 300, false), 300u);
    EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), out.begin()));
    // A second drop for the same mark removes nothing; a later mark makes those bytes old.
    queue.Append(fresh.data(), 10);
    queue.DropOldStream();
    EXPECT_EQ(queue.Available(), 10u);
    queue.MarkStreamStart();
    queue.DropOldStream();
    EXPECT_EQ(queue.Available(), 0u);
}

TEST(ReceiveQueue, PeekAcrossBlockBoundaryLeavesQueueUnchanged) {
    ReceiveQueue queue;
    auto bytes = Pattern(512, 0);
    queue.Append(bytes.data(), 500);
    std::vector<uint8_t> skip(490);
    // The 12 bytes appended next fill that block to 512, and the 20 after them start a new block.
    queue.Read(skip.data(), skip.size(), false); // the front block now holds 10 unread bytes
    queue.Append(bytes.data() + 500, 12);
    queue.Append(bytes.data(), 20); // spills into a further block

    std::vector<uint8_t> peeked(42);
    // The 42 bytes peeked are bytes 490 to 511 of the pattern, then its first 20 bytes, in order
    // across all three blocks.
    ASSERT_EQ(queue.Peek(peeked.data(), peeked.size(), false), 42u);
    std::vector<uint8_t> expected(bytes.begin() + 490, bytes.end());
    expected.insert(expected.end(), bytes.begin(), bytes.begin() + 20);
    EXPECT_EQ(peeked, expected);
    EXPECT_EQ(queue.Available(), 42u);

    std::vector<uint8_t> shortPeek(100);
    // A non-blocking peek asking for more than is queued returns the 42 bytes it has, not 0.
    EXPECT_EQ(queue.Peek(shortPeek.data(), shortPeek.size(), false), 42u);

    std::vector<uint8_t> read(42);
    ASSERT_EQ(queue.Read(read.data(), read.size(), false), 42u);
    EXPECT_EQ(read, expected);
}

TEST(ReceiveQueue, BlockingReadWaitsForSeveralAppends) {
    ReceiveQueue queue;
    uint8_t head[4] = {1, 2, 3, 4};
    queue.Append(head, 4);
    std::atomic<int> appendsStarted{0};
    std::thread writer([&] {
        for (uint8_t b = 5; b <= 10; ++b) {
            std::this_thread::sleep_for(5ms);
            // The counter is raised before each append, so when the blocking read returns, all six
            // appends must have started.
            ++appendsStarted;
            queue.Append(&b, 1);
        }
    });
    uint8_t out[10] = {};
    // 4 bytes are queued at once and the other 6 arrive one at a time about 5 ms apart; the read
    // returns only when all 10 are in.
    size_t n = queue.Read(out, 10, true);
    int started = appendsStarted.load();
    writer.join();
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(started, 6);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], i + 1);
}

TEST(ReceiveQueue, BlockingPeekWaitsWithoutConsuming) {
    ReceiveQueue queue;
    std::thread writer([&] {
        auto bytes = Pattern(600, 0);
        for (size_t i = 0; i < 600; i += 200) {
            std::this_thread::sleep_for(2ms);
            queue.Append(bytes.data() + i, 200);
        }
    });
    std::vector<uint8_t> out(600);
    // The peek returns only after all three 200-byte appends, and leaves all 600 bytes queued.
    EXPECT_EQ(queue.Peek(out.data(), 600, true), 600u);
    writer.join();
    EXPECT_EQ(out, Pattern(600, 0));
    EXPECT_EQ(queue.Available(), 600u);
}

// Random appends, reads and peeks against a plain deque: every byte and every count must agree.
TEST(ReceiveQueue, MatchesSimpleModelUnderRandomOperations) {
    ReceiveQueue queue;
    std::deque<uint8_t> model;
    std::mt19937 random(42);
    uint8_t next = 0;
    for (int step = 0; step < 20000; ++step) {
        const int action = static_cast<int>(random() % 3);
        size_t count = random() % 600;
        // When the model holds 100000 bytes or more, action 0 falls through to the else branch and
        // does a peek.
        if (action == 0 && model.size() < 100000) {
            // Appends are capped at 512 bytes, while reads and peeks may ask for up to 599, or for
            // 0.
            count = std::min<size_t>(count, 512);
            std::vector<uint8_t> bytes(count);
            for (auto& b : bytes)
                b = next++;
            ASSERT_TRUE(queue.Append(bytes.data(), count));
            model.insert(model.end(), bytes.begin(), bytes.end());
        } else {
            std::vector<uint8_t> out(count);
            size_t n = action == 1 ? queue.Read(out.data(), count, false)
                                   : queue.Peek(out.data(), count, false);
            // Non-blocking reads and peeks must return exactly the smaller of the request and what
            // is queued.
            ASSERT_EQ(n, std::min(count, model.size()));
            ASSERT_TRUE(std::equal(out.begin(), out.begin() + n, model.begin()));
            if (action == 1)
                model.erase(model.begin(), model.begin() + n);
        }
        ASSERT_EQ(queue.Available(), model.size());
        ASSERT_GE(queue.BlockCount(), 2u);
    }
}

// Fills the pool to its limit: the writer must wait, not drop or overwrite, and go on once the
// reader drains.
TEST(ReceiveQueue, WriterWaitsWhenPoolIsExhausted) {
    ReceiveQueue queue;
    // Twice the pool limit, so the writer cannot finish until the reader drains.
    constexpr size_t kTotal = ReceiveQueue::kMaxPoolBytes * 2;
    std::atomic<size_t> appended{0};
    std::thread writer([&] {
        uint8_t chunk[256];
        for (size_t done = 0; done < kTotal; done += sizeof chunk) {
            for (size_t i = 0; i < sizeof chunk; ++i)
                chunk[i] = static_cast<uint8_t>((done + i) * 31 >> 3);
            queue.Append(chunk, sizeof chunk);
            appended += sizeof chunk;
        }
    });
    // Wait until the writer has filled the pool as far as it goes.
    ASSERT_TRUE(test::WaitUntil([&] {
        return queue.Available() >= ReceiveQueue::kMaxPoolBytes - 2 * ReceiveQueue::kBlockSize;
    }));
    // The writer has not appended everything, which shows it is waiting on the full pool.
    EXPECT_LT(appended.load(), kTotal);
    EXPECT_LE(queue.PoolBytes(), ReceiveQueue::kMaxPoolBytes);
    EXPECT_GE(queue.Available(), ReceiveQueue::kMaxPoolBytes - 2 * ReceiveQueue::kBlockSize);

    std::vector<uint8_t> out(kTotal);
    // A blocking read of the whole stream frees room while the writer goes on appending, with no
    // byte lost or reordered.
    ASSERT_EQ(queue.Read(out.data(), kTotal, true), kTotal);
    writer.join();
    for (size_t i = 0; i < kTotal; ++i)
        ASSERT_EQ(out[i], static_cast<uint8_t>(i * 31 >> 3)) << "at " << i;
    EXPECT_EQ(queue.Available(), 0u);
}

TEST(ReceiveQueue, AbandonedWriterGivesUpWithoutAppending) {
    ReceiveQueue queue;
    uint8_t chunk[512] = {};
    // Fill the pool: a writer that is already abandoned gives up, unappended, where it would wait.
    const std::atomic<bool> givenUp{true};
    // Appends succeed while the pool has room; the first one that would have to wait returns false
    // because the flag is already set.
    while (queue.Append(chunk, sizeof chunk, &givenUp)) {
    }
    const size_t before = queue.Available();
    EXPECT_GE(before, ReceiveQueue::kMaxPoolBytes - 2 * ReceiveQueue::kBlockSize);
    // The pool is then exactly at kMaxPoolBytes.
    EXPECT_EQ(queue.PoolBytes(), ReceiveQueue::kMaxPoolBytes);
    // A writer that is not abandoned waits on the full pool until it is.
    std::atomic<bool> abandon{false};
    std::atomic<bool> result{true};
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::thread writer([&] {
        started = true;
        result = queue.Append(chunk, sizeof chunk, &abandon);
        finished = true;
    });
    ASSERT_TRUE(test::WaitUntil([&] { return started.load(); }));
    // The writer has started but is expected to be still blocked in Append.
    EXPECT_FALSE(finished.load());
    abandon = true;
    // After abandon is set, Interrupt wakes the waiting writer, whose Append then returns false
    // without adding bytes.
    queue.Interrupt();
    writer.join();
    EXPECT_FALSE(result.load());
    EXPECT_EQ(queue.Available(), before);
}

TEST(ReceiveQueue, WaitAvailableEndsAtDeadlineOrStop) {
    ReceiveQueue queue;
    uint8_t b = 1;
    queue.Append(&b, 1);
    auto soon = ReceiveQueue::Clock::now() + 30ms;
    // One byte is queued, so a wait for 1 succeeds; a wait for 2 runs until the deadline and
    // fails.
    EXPECT_TRUE(queue.WaitAvailable(1, soon));
    EXPECT_FALSE(queue.WaitAvailable(2, soon));
    // The stop callback returns true, so the wait fails even though its deadline is 10 s away.
    EXPECT_FALSE(queue.WaitAvailable(2, ReceiveQueue::Clock::now() + 10s, [] { return true; }));
    EXPECT_FALSE(
        queue.WaitAvailable(ReceiveQueue::kCapacity + 1, ReceiveQueue::Clock::now() + 10s));
    std::thread writer([&] {
        std::this_thread::sleep_for(10ms);
        queue.Append(&b, 1);
    });
    // The writer's one byte brings the count to 2, well before the deadline.
    EXPECT_TRUE(queue.WaitAvailable(2, ReceiveQueue::Clock::now() + 10s));
    writer.join();
}

} // namespace
} // namespace k740
