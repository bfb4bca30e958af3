// libdeflate's zlib format at its fastest level, compressor kept between blocks; a helper thread
// for channel B.
#include "signalhub/trace_pack.h"

#include <csignal>
#include <libdeflate.h>
#include <pthread.h>

namespace k740 {

namespace {

// libdeflate's fastest level that still compresses (level 0 only stores).
constexpr int kPackLevel = 1;

} // namespace

struct TracePacker::Compressor {
    libdeflate_compressor* c = libdeflate_alloc_compressor(kPackLevel);
    ~Compressor() { libdeflate_free_compressor(c); }
};

TracePacker::TracePacker() : compressor_(std::make_unique<Compressor>()) {}

TracePacker::~TracePacker() = default;

size_t TracePacker::Pack(const uint8_t* plain, size_t count, uint8_t* out, size_t room) {
    if (compressor_->c == nullptr)
        return 0;
    // 0 when the room is too small, which compressBound's room never is.
    return libdeflate_zlib_compress(compressor_->c, plain, count, out, room);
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
