// A large checksummed byte stream through the receive queue between two threads: built as an
// ordinary test and, in a ThreadSanitizer build, as the queue's race check.
#include "remote/receive_queue.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

namespace k740 {
namespace {

uint64_t Fnv1a(uint64_t hash, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

constexpr uint64_t kFnvStart = 14695981039346656037ull;

TEST(ReceiveQueueStream, ChecksumSurvivesTheCrossing) {
    ReceiveQueue queue;
    constexpr size_t kTotal = 24u << 20;
    uint64_t written = kFnvStart;
    std::thread writer([&] {
        std::mt19937 random(7);
        std::vector<uint8_t> chunk(512);
        size_t done = 0;
        while (done < kTotal) {
            size_t n = std::min<size_t>(1 + random() % 512, kTotal - done);
            for (size_t i = 0; i < n; ++i)
                chunk[i] = static_cast<uint8_t>(random());
            written = Fnv1a(written, chunk.data(), n);
            queue.Append(chunk.data(), n);
            done += n;
        }
    });

    std::mt19937 random(11);
    std::vector<uint8_t> buffer(70000);
    std::vector<uint8_t> peeked(70000);
    uint64_t read = kFnvStart;
    size_t done = 0;
    while (done < kTotal) {
        size_t n = std::min<size_t>(1 + random() % 66000, kTotal - done);
        if (random() % 4 == 0) {
            // A blocking peek must show exactly the bytes the next read removes.
            ASSERT_EQ(queue.Peek(peeked.data(), n, true), n);
            ASSERT_EQ(queue.Read(buffer.data(), n, true), n);
            ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + n, peeked.begin()));
        } else {
            ASSERT_EQ(queue.Read(buffer.data(), n, true), n);
        }
        read = Fnv1a(read, buffer.data(), n);
        done += n;
    }
    writer.join();
    EXPECT_EQ(read, written);
    EXPECT_EQ(queue.Available(), 0u);
    EXPECT_LE(queue.PoolBytes(), ReceiveQueue::kMaxPoolBytes);
}

} // namespace
} // namespace k740
