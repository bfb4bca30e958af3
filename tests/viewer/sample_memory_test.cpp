// The sample window's memory: usable to its last byte, handed over by moving, refused plainly.
#include "viewer/sample_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <utility>

namespace k740 {
namespace {

// 3 MiB + 17 bytes makes a size that is no whole number of 4 KiB pages. The first and last bytes
// must still read as zero and be writable.
TEST(SampleMemory, HoldsItsWholeSizeStartingAtZeroAndMovesItsPagesAlong) {
    constexpr uint64_t kBytes = 3 * 1048576 + 17;
    SampleMemory memory(kBytes);
    ASSERT_NE(memory.get(), nullptr);
    EXPECT_EQ(memory.get()[0], 0);
    EXPECT_EQ(memory.get()[kBytes - 1], 0);
    memory.get()[0] = 1;
    memory.get()[kBytes - 1] = 2;
    // Kept to show that the move hands over the same pages, not a copy of them.
    uint8_t* const pages = memory.get();

    SampleMemory moved(std::move(memory));
    EXPECT_EQ(memory.get(), nullptr);
    EXPECT_EQ(memory.size(), 0u);
    EXPECT_EQ(moved.get(), pages);
    EXPECT_EQ(moved.size(), kBytes);

    SampleMemory assigned(1);
    // Move assignment replaces the one byte the target held with the moved pages and their
    // contents.
    assigned = std::move(moved);
    EXPECT_EQ(assigned.get()[0], 1);
    EXPECT_EQ(assigned.get()[kBytes - 1], 2);
}

TEST(SampleMemory, MoreThanTheMachineCanMapIsRefusedAsAFailedAllocation) {
    // 2^62 bytes must fail with std::bad_alloc instead of returning an empty memory.
    EXPECT_THROW(SampleMemory(UINT64_C(1) << 62), std::bad_alloc);
}

} // namespace
} // namespace k740
