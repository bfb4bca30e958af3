// Deflate at the fastest level, stream kept between blocks.
#include "signalhub/trace_pack.h"

#include <zlib.h>

namespace k740 {

struct TracePacker::Stream {
    z_stream z{};
    bool ready = false;
};

TracePacker::TracePacker() : stream_(std::make_unique<Stream>()) {
    stream_->ready = deflateInit(&stream_->z, Z_BEST_SPEED) == Z_OK;
}

TracePacker::~TracePacker() {
    if (stream_->ready)
        deflateEnd(&stream_->z);
}

size_t TracePacker::Pack(const uint8_t* plain, size_t count, uint8_t* out, size_t room) {
    z_stream& z = stream_->z;
    if (!stream_->ready || deflateReset(&z) != Z_OK)
        return 0;
    z.next_in = const_cast<Bytef*>(plain);
    z.avail_in = static_cast<uInt>(count);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(room);
    // Input and room are both complete: one call finishes the stream.
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        return 0;
    return room - z.avail_out;
}

} // namespace k740
