// One reusable inflate stream for the compressed trace blocks.
#include "remote/trace_unpack.h"

#include <zlib.h>

namespace k740 {

namespace {

// Keeps zlib's inflate state between blocks: a reset costs far less than a fresh init.
class Inflater {
public:
    Inflater() { ready_ = inflateInit(&stream_) == Z_OK; }
    ~Inflater() {
        if (ready_)
            inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    size_t Unpack(const uint8_t* packed, size_t packedLength, uint8_t* out, size_t limit) {
        if (!ready_ || inflateReset(&stream_) != Z_OK)
            return 0;
        stream_.next_in = const_cast<Bytef*>(packed);
        stream_.avail_in = static_cast<uInt>(packedLength);
        stream_.next_out = out;
        stream_.avail_out = static_cast<uInt>(limit);
        // One call takes the whole block: input and output are both complete in memory.
        inflate(&stream_, Z_FINISH);
        return limit - stream_.avail_out;
    }

private:
    z_stream stream_{};
    bool ready_ = false;
};

} // namespace

size_t UnpackBlock(const uint8_t* packed, size_t packedLength, uint8_t* out, size_t limit) {
    static thread_local Inflater inflater;
    return inflater.Unpack(packed, packedLength, out, limit);
}

} // namespace k740
