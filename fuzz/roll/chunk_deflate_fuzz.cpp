// Arbitrary sample chunks through the HDF5 export's deflate coding, both the literals-only coder
// written here and the per-chunk choice: zlib's own inflate must give back every byte, and the
// streams stay within their bounds.
#include "viewer/chunk_deflate.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace {

void ExpectInflatesTo(const uint8_t* data, size_t size, const std::vector<uint8_t>& stream,
                      size_t length, size_t bound) {
    if (length == 0 || length > bound)
        __builtin_trap();
    std::vector<uint8_t> plain(size + 1);
    uLongf plainLength = plain.size();
    if (uncompress(plain.data(), &plainLength, stream.data(), length) != Z_OK ||
        plainLength != size || (size > 0 && std::memcmp(plain.data(), data, size) != 0))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static k740::ChunkDeflater deflater;
    std::vector<uint8_t> stream(k740::HuffmanZlibBound(size));
    ExpectInflatesTo(data, size, stream, k740::HuffmanZlib(data, size, stream.data()),
                     stream.size());
    stream.assign(deflater.Bound(size), 0);
    ExpectInflatesTo(data, size, stream, deflater.Deflate(data, size, stream.data()),
                     stream.size());
    return 0;
}
