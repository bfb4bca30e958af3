// The deflate coding of sample chunks: a literals-only block in a Huffman code of the chunk's own,
// written here, or libdeflate where matches pay.
#include "viewer/chunk_deflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace k740 {

namespace {

constexpr int kSymbols = 257; // the 256 byte values and the end of the block
constexpr int kEndOfBlock = 256;
constexpr unsigned kMaxBits = 15;
// Below this many bits per byte in the chunk's Huffman code the signal is quiet enough for runs
// and repeats to matter.
constexpr uint64_t kMatchSearchBelowBits = 3;

using Counts = std::array<uint64_t, kSymbols>;
using Lengths = std::array<uint8_t, kSymbols>;

Counts Histogram(const uint8_t* data, size_t n) {
    // Four tables, so that runs of one value do not wait on their own increments.
    std::array<std::array<uint64_t, 256>, 4> part{};
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        ++part[0][data[i]];
        ++part[1][data[i + 1]];
        ++part[2][data[i + 2]];
        ++part[3][data[i + 3]];
    }
    for (; i < n; ++i) {
        ++part[0][data[i]];
    }
    Counts counts{};
    for (int v = 0; v < 256; ++v) {
        counts[v] = part[0][v] + part[1][v] + part[2][v] + part[3][v];
    }
    counts[kEndOfBlock] = 1;
    return counts;
}

// Code lengths of a Huffman code for `counts` (none for a symbol that never occurs), at most
// kMaxBits long: where the optimal code is longer, the counts are flattened (halved, a count
// of 1 staying 1) until it fits, which it does at the latest when they are all 1.
Lengths CodeLengths(Counts counts) {
    for (;;) {
        using Node = std::pair<uint64_t, int>; // weight, node: symbols first, then inner nodes
        std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
        for (int s = 0; s < kSymbols; ++s) {
            if (counts[s] > 0) {
                queue.push({counts[s], s});
            }
        }
        Lengths lengths{};
        if (queue.size() == 1) {
            lengths[queue.top().second] = 1;
            return lengths;
        }
        std::array<int, 2 * kSymbols> parent{};
        int next = kSymbols;
        while (queue.size() > 1) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            parent[a.second] = next;
            parent[b.second] = next;
            queue.push({a.first + b.first, next++});
        }
        // An inner node is made after its children: depths follow from the root down.
        std::array<unsigned, 2 * kSymbols> depth{};
        for (int node = next - 2; node >= kSymbols; --node) {
            depth[node] = depth[parent[node]] + 1;
        }
        bool fits = true;
        for (int s = 0; s < kSymbols; ++s) {
            if (counts[s] > 0) {
                const unsigned length = depth[parent[s]] + 1;
                fits = fits && length <= kMaxBits;
                lengths[s] = static_cast<uint8_t>(length);
            }
        }
        if (fits) {
            return lengths;
        }
        for (uint64_t& count : counts) {
            count = (count + 1) / 2;
        }
    }
}

uint32_t Reversed(uint32_t code, unsigned bits) {
    uint32_t r = 0;
    for (unsigned i = 0; i < bits; ++i) {
        r = (r << 1) | ((code >> i) & 1);
    }
    return r;
}

struct Code {
    uint32_t bits = 0; // in the order they are written, first bit lowest
    uint32_t length = 0;
};

// The canonical codes of deflate for the lengths: shorter codes first, equal lengths in symbol
// order.
std::array<Code, kSymbols> CanonicalCodes(const Lengths& lengths) {
    std::array<uint32_t, kMaxBits + 1> perLength{};
    for (const uint8_t length : lengths) {
        perLength[length] += length > 0 ? 1 : 0;
    }
    std::array<uint32_t, kMaxBits + 1> nextCode{};
    uint32_t code = 0;
    for (unsigned bits = 1; bits <= kMaxBits; ++bits) {
        code = (code + perLength[bits - 1]) << 1;
        nextCode[bits] = code;
    }
    std::array<Code, kSymbols> codes{};
    for (int s = 0; s < kSymbols; ++s) {
        if (lengths[s] > 0) {
            codes[s] = {Reversed(nextCode[lengths[s]]++, lengths[s]), lengths[s]};
        }
    }
    return codes;
}

// Deflate's bit order, first bit lowest; whole bytes go out after each Put, eight at a time, so
// the output needs 8 bytes to spare past its end.
class BitWriter {
public:
    static_assert(std::endian::native == std::endian::little, "the bytes are stored as a word");
    explicit BitWriter(uint8_t* out) : out_(out) {}
    // The low `count` bits of `bits`, at most 56.
    void Put(uint64_t bits, unsigned count) {
        buffer_ |= bits << filled_;
        filled_ += count;
        std::memcpy(out_, &buffer_, sizeof buffer_);
        out_ += filled_ / 8;
        buffer_ >>= filled_ & ~7u;
        filled_ &= 7;
    }
    // The end of the output, the last byte padded with zero bits.
    uint8_t* End() const { return out_ + (filled_ > 0 ? 1 : 0); }

private:
    uint8_t* out_;
    uint64_t buffer_ = 0;
    unsigned filled_ = 0;
};

struct Plan {
    Lengths lengths;
    uint64_t bits = 0; // of the coded bytes, headers aside
};

Plan MakePlan(const uint8_t* data, size_t n) {
    const Counts counts = Histogram(data, n);
    Plan plan{CodeLengths(counts), 0};
    for (int s = 0; s < kSymbols; ++s) {
        plan.bits += counts[s] * plan.lengths[s];
    }
    return plan;
}

size_t Encode(const Plan& plan, const uint8_t* data, size_t n, uint8_t* out) {
    // zlib header: deflate with a 32 KiB window, fastest level; the pair is a multiple of 31.
    out[0] = 0x78;
    out[1] = 0x01;
    BitWriter writer(out + 2);
    writer.Put(1, 1);  // the last block
    writer.Put(2, 2);  // with Huffman codes of its own
    writer.Put(0, 5);  // 257 literal/length codes: the bytes and the end of the block
    writer.Put(0, 5);  // 1 distance code, never used
    writer.Put(15, 4); // 19 code-length codes, the lengths 0 to 15 each 4 bits long
    constexpr std::array<uint8_t, 19> kLengthCodeOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};
    for (const uint8_t symbol : kLengthCodeOrder) {
        writer.Put(symbol <= kMaxBits ? 4 : 0, 3);
    }
    // With every length 4 bits long, the code of length L is L itself.
    for (const uint8_t length : plan.lengths) {
        writer.Put(Reversed(length, 4), 4);
    }
    writer.Put(Reversed(1, 4), 4); // the one distance code: 1 bit, as a lone code is sent
    const std::array<Code, kSymbols> codes = CanonicalCodes(plan.lengths);
    // Three codes (45 bits at most) go in at a time: fewer trips through the writer.
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const Code& c0 = codes[data[i]];
        const Code& c1 = codes[data[i + 1]];
        const Code& c2 = codes[data[i + 2]];
        writer.Put(c0.bits | (uint64_t{c1.bits} << c0.length) |
                       (uint64_t{c2.bits} << (c0.length + c1.length)),
                   c0.length + c1.length + c2.length);
    }
    for (; i < n; ++i) {
        writer.Put(codes[data[i]].bits, codes[data[i]].length);
    }
    writer.Put(codes[kEndOfBlock].bits, codes[kEndOfBlock].length);
    uint8_t* end = writer.End();
    const uint32_t adler = libdeflate_adler32(1, data, n);
    for (int k = 3; k >= 0; --k) {
        *end++ = static_cast<uint8_t>(adler >> (8 * k));
    }
    return static_cast<size_t>(end - out);
}

} // namespace

size_t HuffmanZlibBound(size_t n) {
    // zlib header, block header (1106 bits), codes of at most kMaxBits per byte, end of block,
    // Adler-32 and the 8 bytes BitWriter stores past the end.
    return 2 + 139 + (n * kMaxBits + 7) / 8 + 2 + 4 + 8;
}

size_t HuffmanZlib(const uint8_t* data, size_t n, uint8_t* out) {
    return Encode(MakePlan(data, n), data, n, out);
}

ChunkDeflater::ChunkDeflater() : compressor_(libdeflate_alloc_compressor(1)) {}

ChunkDeflater::~ChunkDeflater() {
    libdeflate_free_compressor(compressor_);
}

size_t ChunkDeflater::Bound(size_t n) const {
    return std::max(HuffmanZlibBound(n),
                    compressor_ != nullptr ? libdeflate_zlib_compress_bound(compressor_, n) : 0);
}

size_t ChunkDeflater::Deflate(const uint8_t* data, size_t n, uint8_t* out) {
    const Plan plan = MakePlan(data, n);
    if (plan.bits >= kMatchSearchBelowBits * n) {
        return Encode(plan, data, n, out);
    }
    return compressor_ != nullptr ? libdeflate_zlib_compress(compressor_, data, n, out, Bound(n))
                                  : 0;
}

} // namespace k740
