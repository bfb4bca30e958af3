// Memory for the index's large arrays: small and large allocations are usable whole, large ones
// start on a huge-page boundary, and a growing array keeps its contents across the threshold.
#include "viewer/large_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace k740 {
namespace {

TEST(LargeArray, AllocationsAreUsableWholeAndLargeOnesAlignedToHugePages) {
    constexpr size_t kHuge = size_t{2} << 20;
    for (const size_t bytes : {size_t{1}, kHuge - 1, kHuge, kHuge + 1, 5 * kHuge + 12345}) {
        auto* p = static_cast<uint8_t*>(AllocateLargeArray(bytes));
        ASSERT_NE(p, nullptr);
        std::memset(p, 0xA5, bytes);
        EXPECT_EQ(p[bytes - 1], 0xA5);
        if (bytes >= kHuge) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kHuge, 0u) << bytes;
        }
        FreeLargeArray(p, bytes);
    }
}

TEST(LargeArray, AGrowingArrayKeepsItsContentsAcrossTheThreshold) {
    LargeArray<uint32_t> a;
    for (uint32_t i = 0; i < 3000000; ++i) {
        a.push_back(i * 2654435761u);
    }
    for (uint32_t i = 0; i < 3000000; i += 9973) {
        ASSERT_EQ(a[i], i * 2654435761u) << i;
    }
    const LargeArray<uint32_t> copy = a;
    EXPECT_EQ(copy, a);
}

} // namespace
} // namespace k740
