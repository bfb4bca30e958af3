// Deflate at the fastest level, stream kept between blocks; a helper thread for channel B.
#include "signalhub/trace_pack.h"

#include <csignal>
#include <pthread.h>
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

RecordPacker::RecordPacker() {
    // Signals stay with the thread that serves the clients.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    helper_ = std::thread([this] { Helper(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

RecordPacker::~RecordPacker() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    helper_.join();
}

void RecordPacker::Pack(Block& a, Block& b, size_t count) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        job_ = &b;
        jobCount_ = count;
    }
    changed_.notify_all();
    a.packed = packerA_.Pack(a.plain, count, a.out, a.room);
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return job_ == nullptr; });
}

void RecordPacker::Helper() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return stop_ || job_ != nullptr; });
        if (stop_)
            return;
        Block& block = *job_;
        size_t count = jobCount_;
        guard.unlock();
        block.packed = packerB_.Pack(block.plain, count, block.out, block.room);
        guard.lock();
        job_ = nullptr;
        changed_.notify_all();
    }
}

} // namespace k740
