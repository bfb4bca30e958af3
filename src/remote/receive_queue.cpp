// Block chain, private pool and reader/writer discipline of the receive queue.
#include "remote/receive_queue.h"

#include <algorithm>
#include <cstring>

namespace k740 {

namespace {
constexpr size_t kBlocksPerChunk = ReceiveQueue::kInitialPoolBytes / ReceiveQueue::kBlockSize;
constexpr size_t kMaxPoolBlocks = ReceiveQueue::kMaxPoolBytes / ReceiveQueue::kBlockSize;
constexpr auto kPollInterval = std::chrono::milliseconds(20);
} // namespace

ReceiveQueue::ReceiveQueue() {
    std::lock_guard<std::mutex> guard(lock_);
    GrowPoolLocked();
    // The first block starts fully consumed and the last one empty: no bytes available.
    first_ = TakeBlockLocked();
    last_ = TakeBlockLocked();
    first_->free = 0;
    first_->readPosition = kBlockSize;
    first_->next = last_;
    blockCount_ = 2;
}

ReceiveQueue::~ReceiveQueue() = default;

bool ReceiveQueue::GrowPoolLocked() {
    if (poolBlocks_ + kBlocksPerChunk > kMaxPoolBlocks)
        return false;
    auto chunk = std::make_unique<Block[]>(kBlocksPerChunk);
    for (size_t i = 0; i < kBlocksPerChunk; ++i) {
        chunk[i].next = freeList_;
        freeList_ = &chunk[i];
    }
    chunks_.push_back(std::move(chunk));
    poolBlocks_ += kBlocksPerChunk;
    return true;
}

ReceiveQueue::Block* ReceiveQueue::TakeBlockLocked() {
    if (!freeList_ && !GrowPoolLocked())
        return nullptr;
    Block* block = freeList_;
    freeList_ = block->next;
    block->next = nullptr;
    block->free = kBlockSize;
    block->readPosition = 0;
    return block;
}

size_t ReceiveQueue::AvailableLocked() const {
    return (kBlockSize - first_->readPosition) + kBlockSize * (blockCount_ - 2) +
           (kBlockSize - last_->free);
}

size_t ReceiveQueue::Available() {
    std::lock_guard<std::mutex> guard(lock_);
    return AvailableLocked();
}

bool ReceiveQueue::Append(const uint8_t* bytes, size_t count, const std::atomic<bool>* abandon) {
    count = std::min(count, kBlockSize);
    if (count == 0)
        return true;
    std::unique_lock<std::mutex> guard(lock_);
    size_t head;
    Block* extra = nullptr;
    for (;;) {
        // While the writer waits, the reader may turn the last block into the first one, so
        // the split is worked out afresh after every wait. The block is taken before anything is
        // written, so that giving up leaves the queue as it was.
        head = std::min<size_t>(count, last_->free);
        if (head == count || (extra = TakeBlockLocked()))
            break;
        if (abandon && abandon->load())
            return false;
        blockFreed_.wait(guard);
    }
    std::memcpy(last_->data + (kBlockSize - last_->free), bytes, head);
    last_->free = static_cast<uint16_t>(last_->free - head);
    if (extra) {
        last_->next = extra;
        last_ = extra;
        ++blockCount_;
        std::memcpy(extra->data, bytes + head, count - head);
        extra->free = static_cast<uint16_t>(kBlockSize - (count - head));
    }
    appended_ += count;
    guard.unlock();
    dataArrived_.notify_all();
    return true;
}

void ReceiveQueue::AdvanceFirstBlock() {
    // Called by the reader when the first block is exhausted. The first block is never touched
    // by the writer; the chain's end is, so the rest runs under the lock.
    std::lock_guard<std::mutex> guard(lock_);
    Block* old = first_;
    if (old->next == last_) {
        // Only the last block would remain: the old first block becomes the new, empty last
        // block, and the written bytes of the former last block move to the end of its area so
        // that it is completely written, as every block but the last must be.
        Block* former = last_;
        size_t written = kBlockSize - former->free;
        std::memmove(former->data + former->free, former->data, written);
        former->readPosition = former->free;
        former->free = 0;
        old->next = nullptr;
        old->free = kBlockSize;
        old->readPosition = 0;
        former->next = old;
        first_ = former;
        last_ = old;
        return;
    }
    first_ = old->next;
    --blockCount_;
    old->next = freeList_;
    freeList_ = old;
    blockFreed_.notify_all();
}

size_t ReceiveQueue::Read(uint8_t* buffer, size_t count, bool wait) {
    size_t copied = 0;
    while (copied < count) {
        size_t available = Available();
        if (available == 0) {
            if (!wait)
                break;
            std::unique_lock<std::mutex> guard(lock_);
            dataArrived_.wait(guard, [&] { return AvailableLocked() > 0; });
            continue;
        }
        size_t goal = copied + std::min(available, count - copied);
        while (copied < goal) {
            if (first_->readPosition == kBlockSize)
                AdvanceFirstBlock();
            size_t n = std::min<size_t>(kBlockSize - first_->readPosition, goal - copied);
            std::memcpy(buffer + copied, first_->data + first_->readPosition, n);
            first_->readPosition = static_cast<uint16_t>(first_->readPosition + n);
            copied += n;
        }
    }
    removed_ += copied;
    return copied;
}

size_t ReceiveQueue::Peek(uint8_t* buffer, size_t count, bool wait) {
    std::unique_lock<std::mutex> guard(lock_);
    if (wait) {
        size_t goal = std::min(count, kCapacity);
        dataArrived_.wait(guard, [&] { return AvailableLocked() >= goal; });
    }
    size_t n = std::min(count, AvailableLocked());
    size_t copied = 0;
    for (Block* block = first_; block && copied < n; block = block->next) {
        size_t start = block == first_ ? block->readPosition : 0;
        size_t end = kBlockSize - block->free;
        size_t take = std::min(end - start, n - copied);
        std::memcpy(buffer + copied, block->data + start, take);
        copied += take;
    }
    return copied;
}

bool ReceiveQueue::WaitAvailable(size_t count, Clock::time_point deadline,
                                 const std::function<bool()>& stop) {
    if (count > kCapacity)
        return false;
    std::unique_lock<std::mutex> guard(lock_);
    while (AvailableLocked() < count) {
        if (Clock::now() >= deadline || (stop && stop()))
            return false;
        dataArrived_.wait_until(guard, std::min(deadline, Clock::now() + kPollInterval));
    }
    return true;
}

void ReceiveQueue::Interrupt() {
    { std::lock_guard<std::mutex> guard(lock_); }
    dataArrived_.notify_all();
    blockFreed_.notify_all();
}

void ReceiveQueue::Discard() {
    uint8_t sink[kBlockSize];
    while (Read(sink, sizeof sink, false) > 0) {
    }
}

void ReceiveQueue::MarkStreamStart() {
    std::lock_guard<std::mutex> guard(lock_);
    streamStart_ = appended_;
}

void ReceiveQueue::DropOldStream() {
    uint8_t sink[kBlockSize];
    const uint64_t start = streamStart_;
    while (removed_ < start) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(start - removed_, sizeof sink));
        if (Read(sink, n, false) == 0)
            break;
    }
}

size_t ReceiveQueue::BlockCount() {
    std::lock_guard<std::mutex> guard(lock_);
    return blockCount_;
}

size_t ReceiveQueue::PoolBytes() {
    std::lock_guard<std::mutex> guard(lock_);
    return poolBlocks_ * kBlockSize;
}

ReceiveQueue& TheReceiveQueue() {
    static ReceiveQueue queue;
    return queue;
}

bool QueueInit() {
    TheReceiveQueue();
    return true;
}

size_t QueueAvailable() {
    return TheReceiveQueue().Available();
}

size_t QueueRead(uint8_t* buffer, size_t count, bool wait) {
    return TheReceiveQueue().Read(buffer, count, wait);
}

size_t QueuePeek(uint8_t* buffer, size_t count, bool wait) {
    return TheReceiveQueue().Peek(buffer, count, wait);
}

void QueueAppend(const uint8_t* bytes, size_t count) {
    TheReceiveQueue().Append(bytes, count);
}

} // namespace k740
