// Compressing a chunk of 8-bit samples into a zlib stream, the form HDF5's deflate filter stores,
// at the speed of memory rather than of a match search.
#pragma once
#include <cstddef>
#include <cstdint>

struct libdeflate_compressor;

namespace k740 {

// The most bytes HuffmanZlib writes for n bytes.
size_t HuffmanZlibBound(size_t n);

// data[0, n) as a zlib stream of one deflate block of literals only, in a Huffman code made for
// these bytes: all a match search gains on noisy samples is their uneven spread of values, and
// this gains it without one. `out` holds HuffmanZlibBound(n) bytes. Returns the stream's size.
size_t HuffmanZlib(const uint8_t* data, size_t n, uint8_t* out);

// Picks the coding per chunk: noisy samples by HuffmanZlib; samples that code in under 3 bits
// each that way (a quiet or flat signal, where runs and repeats are what compresses) by
// libdeflate's fastest level, which finds the repeats. One per thread.
class ChunkDeflater {
public:
    ChunkDeflater();
    ~ChunkDeflater();
    ChunkDeflater(const ChunkDeflater&) = delete;
    ChunkDeflater& operator=(const ChunkDeflater&) = delete;

    // The most bytes Deflate writes for n bytes.
    size_t Bound(size_t n) const;
    // data[0, n) into out (Bound(n) bytes) as a zlib stream; its size, 0 on failure.
    size_t Deflate(const uint8_t* data, size_t n, uint8_t* out);

private:
    libdeflate_compressor* compressor_;
};

} // namespace k740
