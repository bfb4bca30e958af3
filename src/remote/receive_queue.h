// The byte queue between the network receiver thread (the only writer) and the user-interface
// thread (the only reader): a chain of 512-byte blocks taken from a private, bounded pool.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace k740 {

class ReceiveQueue {
public:
    static constexpr size_t kBlockSize = 512;
    static constexpr size_t kInitialPoolBytes = 16384;
    static constexpr size_t kMaxPoolBytes = 262144;
    // The most a reader can ever wait for: every pool block but the always-consumed first one.
    static constexpr size_t kCapacity = kMaxPoolBytes - kBlockSize;

    using Clock = std::chrono::steady_clock;

    ReceiveQueue();
    ~ReceiveQueue();
    ReceiveQueue(const ReceiveQueue&) = delete;
    ReceiveQueue& operator=(const ReceiveQueue&) = delete;

    size_t Available();

    // Removes up to count bytes. With wait set it first blocks until count bytes are queued.
    size_t Read(uint8_t* buffer, size_t count, bool wait);
    // Copies up to count bytes from the front without removing them; wait as for Read.
    size_t Peek(uint8_t* buffer, size_t count, bool wait);

    // Appends count (<= 512) bytes and wakes a waiting reader. When the pool is exhausted the
    // writer waits for the reader to drain the queue; it gives up (returning false, nothing
    // appended) only when *abandon becomes true and Interrupt() is called.
    bool Append(const uint8_t* bytes, size_t count, const std::atomic<bool>* abandon = nullptr);

    // Waits until at least count bytes are queued. Gives up at the deadline or when stop() turns
    // true (tested at least every poll interval); returns whether the bytes are there.
    bool WaitAvailable(size_t count, Clock::time_point deadline,
                       const std::function<bool()>& stop = {});

    // Wakes every waiting writer and reader so they re-test their conditions.
    void Interrupt();

    // Removes every queued byte (the reader's way of dropping a stream it cannot follow).
    void Discard();

    // A new connection starts: every byte queued until now belongs to the old one. Called on
    // the writer's side before the new connection's first byte is appended.
    void MarkStreamStart();
    // Removes what is still queued of the bytes appended before the latest stream start, and
    // nothing after it (the reader's side).
    void DropOldStream();

    size_t BlockCount();
    size_t PoolBytes();

private:
    struct Block {
        Block* next = nullptr;
        uint16_t free = kBlockSize;
        uint16_t readPosition = 0;
        uint8_t data[kBlockSize];
    };

    size_t AvailableLocked() const;
    Block* TakeBlockLocked();
    bool GrowPoolLocked();
    void AdvanceFirstBlock();

    std::mutex lock_;
    std::condition_variable dataArrived_;
    std::condition_variable blockFreed_;
    std::vector<std::unique_ptr<Block[]>> chunks_;
    size_t poolBlocks_ = 0;
    Block* freeList_ = nullptr;
    Block* first_ = nullptr;
    Block* last_ = nullptr;
    size_t blockCount_ = 0;
    uint64_t appended_ = 0;                // bytes ever appended, under the lock
    std::atomic<uint64_t> streamStart_{0}; // appended_ when the latest stream started
    uint64_t removed_ = 0;                 // bytes ever removed, by the reader alone
};

// The process-wide queue and the plain functions the protocol layer reads it through.
ReceiveQueue& TheReceiveQueue();
bool QueueInit();
size_t QueueAvailable();
size_t QueueRead(uint8_t* buffer, size_t count, bool wait);
size_t QueuePeek(uint8_t* buffer, size_t count, bool wait);
void QueueAppend(const uint8_t* bytes, size_t count);

} // namespace k740
