// Packing of the trace blocks of Data replies: a whole-buffer zlib compressor kept between blocks
// (libdeflate writes the same zlib stream as zlib's deflate, in a third to a quarter of the time
// at the fastest level), and the two traces of a record packed at once on two threads.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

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
    struct Compressor;
    std::unique_ptr<Compressor> compressor_;
};

// Channel B is packed by a helper thread while the caller packs channel A.
class RecordPacker {
public:
    RecordPacker();
    ~RecordPacker();
    RecordPacker(const RecordPacker&) = delete;
    RecordPacker& operator=(const RecordPacker&) = delete;

    struct Block {
        const uint8_t* plain;
        uint8_t* out;
        size_t room;
        size_t packed = 0; // set by Pack
    };
    // Packs count bytes of each block; returns when both are packed.
    void Pack(Block& a, Block& b, size_t count);

private:
    void Helper();

    TracePacker packerA_;
    TracePacker packerB_;
    std::mutex lock_;
    std::condition_variable changed_;
    Block* job_ = nullptr; // the block the helper is to pack; null when it is done
    size_t jobCount_ = 0;
    bool stop_ = false;
    std::thread helper_;
};

} // namespace k740
