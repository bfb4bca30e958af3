// The index of a roll-mode recording file, built in one sequential pass over its body: sample
// count, record list, range list, the block index for random access and, unless left out, the
// min/max/sum pyramid. A growing file's index is extended by feeding the indexer the new bytes.
#pragma once
#include "viewer/large_array.h"
#include "viewer/roll_pyramid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace k740 {

constexpr uint64_t kRollBlockSamples = 16384;

// One record of the file with the sample index it stands at in place of its stored offset.
struct RollRecord {
    uint8_t mark = 0;
    uint8_t length = 0;
    uint16_t type = 0;
    uint64_t sampleIndex = 0;
    uint32_t value = 0;

    bool operator==(const RollRecord&) const = default;
};

struct RollRangeEntry {
    uint64_t sampleIndex = 0;
    uint32_t range = 0;

    bool operator==(const RollRangeEntry&) const = default;
};

struct RollIndex {
    uint64_t sampleCount = 0;
    std::vector<RollRecord> records;
    // A default entry (0, 3) first, then one per range record in file order.
    std::vector<RollRangeEntry> ranges{RollRangeEntry{0, 3}};
    // Entry k: file offset of the first byte of sample k * 16384's encoding; entries past the
    // last sample hold the end of the indexed body.
    std::vector<uint64_t> blocks;
    // Entry j: file offset of sample j * 256's encoding, less the block index entry it lies in,
    // so that a few samples anywhere are decoded without walking a whole block.
    LargeArray<uint32_t> starts;
    RollPyramid pyramid;

    bool operator==(const RollIndex&) const = default;
};

// Whether an index holds the summaries. They cost about 1/32 byte per sample, which a reader
// that only walks the samples in order (an export) has no use for.
enum class RollSummaries {
    Built,   // the pyramid and the 256-sample starts: columns of any width, a few samples anywhere
    Skipped, // neither: samples are found through the block index alone
};

// Builds a RollIndex from the body handed over in pieces of any size. Bytes after the last
// complete sample or record (a torn record, a lone escape byte) are ignored.
class RollIndexer {
public:
    explicit RollIndexer(uint64_t bodyOffset, RollSummaries summaries = RollSummaries::Built);

    void Feed(const uint8_t* data, size_t n);
    // Room for a body of that many bytes (never fewer bytes than samples), so that the index
    // does not grow by doubling.
    void Reserve(uint64_t bodyBytes);

    // Sizes the block index to sample count / 16384 + 3 and shows the index; feeding more
    // afterwards extends it.
    const RollIndex& Finish();
    const RollIndex& Index() const { return index_; }

    uint64_t Offset() const { return offset_; }
    uint64_t SampleCount() const { return index_.sampleCount; }

private:
    // Samples whose start is marked: every 256th with summaries, else every block's first.
    uint64_t MarkEvery() const;
    void AddPlainRun(uint64_t runOffset, uint64_t length);
    void StartSample(uint64_t offset);
    void MarkStart(uint64_t sample, uint64_t offset);
    void FinishRecord();

    RollIndex index_;
    uint64_t offset_;
    RollSummaries summaries_;
    uint8_t record_[12] = {};
    size_t recordFill_ = 0;
    bool inEscape_ = false;
    size_t realBlocks_ = 0; // block entries before Finish padded them
    bool padded_ = false;
};

// Builds the index of a whole body held in memory (the file from offset bodyOffset on).
RollIndex IndexRollBody(const uint8_t* body, size_t n, uint64_t bodyOffset,
                        RollSummaries summaries = RollSummaries::Built);

// First byte at or after p that is a record start or an escape, or end.
const uint8_t* FindRollMarkByte(const uint8_t* p, const uint8_t* end);

} // namespace k740
