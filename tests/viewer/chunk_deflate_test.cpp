// The deflate coding of sample chunks, inflated again by zlib: byte spreads that stress the
// Huffman code (a single value, all values, counts that would need codes longer than deflate
// allows) and the choice between the two codings.
#include "viewer/chunk_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace k740 {
namespace {

std::vector<uint8_t> Inflated(const std::vector<uint8_t>& stream, size_t size) {
    std::vector<uint8_t> out(size + 1);
    uLongf length = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size())) != Z_OK) {
        return {1, 2, 3}; // differs from every input below
    }
    out.resize(length);
    return out;
}

struct Case {
    std::string name;
    std::function<std::vector<uint8_t>()> make;
    double mostRatio; // the largest compressed/input size ChunkDeflater may reach
};

std::vector<uint8_t> Noise(size_t n, unsigned seed) {
    // A square wave with noise, as recorded: values in two bands of 56.
    std::mt19937 rng(seed);
    std::vector<uint8_t> data(n);
    for (size_t k = 0; k < n; ++k) {
        data[k] = static_cast<uint8_t>((k / 997) % 2 ? 200 + rng() % 56 : rng() % 56);
    }
    return data;
}

std::vector<uint8_t> FibonacciCounts() {
    // Value k occurs Fib(k + 2) times (1, 2, 3, 5, ...; the end of the block is the other 1): the
    // optimal code for this is 24 bits deep, deflate allows 15.
    std::vector<uint8_t> data;
    uint64_t a = 1;
    uint64_t b = 2;
    for (uint8_t value = 0; value < 24; ++value) {
        data.insert(data.end(), a, value);
        const uint64_t next = a + b;
        a = b;
        b = next;
    }
    std::shuffle(data.begin(), data.end(), std::mt19937(5));
    return data;
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"empty", [] { return std::vector<uint8_t>(); }, 1000},
        {"one value", [] { return std::vector<uint8_t>(1 << 18, 0x80); }, 0.01},
        {"two values alternating",
         [] {
             std::vector<uint8_t> d(100001);
             for (size_t i = 0; i < d.size(); ++i) {
                 d[i] = i % 2 ? 0xFF : 0x00;
             }
             return d;
         },
         0.01},
        {"every value, evenly",
         [] {
             std::vector<uint8_t> d(1 << 18);
             std::mt19937 rng(3);
             for (uint8_t& v : d) {
                 v = static_cast<uint8_t>(rng());
             }
             return d;
         },
         1.01},
        {"noise in two bands", [] { return Noise(1 << 18, 1); }, 0.87},
        {"counts deeper than deflate's codes", FibonacciCounts, 0.5},
        {"odd length", [] { return Noise(12345, 2); }, 0.9},
    };
    return cases;
}

TEST(ChunkDeflate, BothCodingsInflateToTheInput) {
    ChunkDeflater deflater;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> data = c.make();
        std::vector<uint8_t> stream(HuffmanZlibBound(data.size()));
        stream.resize(HuffmanZlib(data.data(), data.size(), stream.data()));
        EXPECT_EQ(Inflated(stream, data.size()), data);

        stream.assign(deflater.Bound(data.size()), 0);
        stream.resize(deflater.Deflate(data.data(), data.size(), stream.data()));
        ASSERT_GT(stream.size(), 0u);
        EXPECT_EQ(Inflated(stream, data.size()), data);
        EXPECT_LE(static_cast<double>(stream.size()),
                  c.mostRatio * static_cast<double>(std::max<size_t>(data.size(), 1)));
    }
}

} // namespace
} // namespace k740
