// One reusable deflate stream for the trace blocks of Data replies: resetting it costs far less
// than setting up a fresh one for every block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace k740 {

class TracePacker {
public:
    TracePacker();
    ~TracePacker();
    TracePacker(const TracePacker&) = delete;
    TracePacker& operator=(const TracePacker&) = delete;

    // Packs count bytes as one zlib stream into out (room for at least compressBound(count)
    // bytes). Returns the packed length, 0 when the stream could not be made.
    size_t Pack(const uint8_t* plain, size_t count, uint8_t* out, size_t room);

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
};

} // namespace k740
