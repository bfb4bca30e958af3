// One-pass indexing of a roll-mode recording body.
#include "viewer/roll_index.h"

#include "files/roll_format.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace k740 {

const uint8_t* FindRollMarkByte(const uint8_t* p, const uint8_t* end) {
#if defined(__SSE2__)
    // Sixteen bytes at a time: a byte is 0xFE or 0xFF exactly when max(byte, 0xFE) equals it.
    const __m128i markFloor = _mm_set1_epi8(static_cast<char>(kRollEscape));
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Maxing each byte with the floor leaves a byte unchanged only when it is at or above
        // `kRollEscape` (an unsigned comparison). The movemask gives one bit per byte, and its
        // lowest set bit is the first such byte in memory.
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, markFloor), v));
        if (mask != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
        p += 16;
    }
#endif
    // This loop covers the tail of fewer than 16 bytes, or every byte when SSE2 is absent. It
    // stops at the same bytes as the vector test: any byte at or above `kRollEscape`.
    while (p < end && *p < kRollEscape) {
        ++p;
    }
    return p;
}

RollIndexer::RollIndexer(uint64_t bodyOffset, RollSummaries summaries)
    : offset_(bodyOffset), summaries_(summaries) {}

// A power of two, so that the scan's per-run arithmetic is masks rather than divisions.
uint64_t RollIndexer::MarkEvery() const {
    static_assert((RollPyramid::kBaseSamples & (RollPyramid::kBaseSamples - 1)) == 0 &&
                  (kRollBlockSamples & (kRollBlockSamples - 1)) == 0);
    // With summaries, every `kBaseSamples`-th sample gets a start entry; without them, only
    // samples that begin a block are marked.
    return summaries_ == RollSummaries::Built ? RollPyramid::kBaseSamples : kRollBlockSamples;
}

// This is only called for multiples of `MarkEvery()`. Sample 0 is a multiple of both steps, so a
// block entry always exists before the first start is stored relative to it.
void RollIndexer::MarkStart(uint64_t sample, uint64_t offset) {
    if (sample % kRollBlockSamples == 0) {
        index_.blocks.push_back(offset);
    }
    if (summaries_ == RollSummaries::Skipped) {
        return;
    }
    // Past 4 GiB inside one block (a body of almost nothing but records) the decoder starts at
    // the block entry instead.
    const uint64_t delta = offset - index_.blocks.back();
    index_.starts.push_back(delta < UINT32_MAX ? static_cast<uint32_t>(delta) : UINT32_MAX);
}

void RollIndexer::StartSample(uint64_t offset) {
    // The check is made before the count is raised, so it tests the sample whose encoding begins
    // at this escape byte.
    if ((index_.sampleCount & (MarkEvery() - 1)) == 0) {
        MarkStart(index_.sampleCount, offset);
    }
}

void RollIndexer::AddPlainRun(uint64_t runOffset, uint64_t length) {
    const uint64_t first = index_.sampleCount;
    const uint64_t step = MarkEvery();
    // `k` is `first` rounded up to the step. Plain bytes are one byte per sample, so sample `k`
    // sits at `runOffset + (k - first)`. For example, with step 256, first 250 and length 20,
    // sample 256 is marked at `runOffset + 6`.
    for (uint64_t k = (first + step - 1) & ~(step - 1); k < first + length; k += step) {
        MarkStart(k, runOffset + (k - first));
    }
    index_.sampleCount += length;
}

// Layout used here: byte 0 is the mark, byte 1 the length, bytes 2–3 the type and bytes 8–11 the
// value. `sampleIndex` is the count of samples before the record, which is the index of the next
// sample. Range records are also listed in `ranges`.
void RollIndexer::FinishRecord() {
    RollRecord r;
    r.mark = record_[0];
    r.length = record_[1];
    r.type = GetU16(&record_[2]);
    r.sampleIndex = index_.sampleCount;
    r.value = GetU32(&record_[8]);
    index_.records.push_back(r);
    if (r.type == RollMarkRange) {
        index_.ranges.push_back(RollRangeEntry{r.sampleIndex, r.value});
    }
    recordFill_ = 0;
}

void RollIndexer::Feed(const uint8_t* data, size_t n) {
    // Finish padded the block list with end-of-body entries. They are dropped before new bytes are
    // scanned, so that new block entries follow the real ones.
    if (padded_) {
        index_.blocks.resize(realBlocks_);
        padded_ = false;
    }
    const uint8_t* p = data;
    const uint8_t* const end = data + n;
    while (p < end) {
        if (recordFill_ > 0) {
            // A record can straddle Feed calls. `record_` keeps the bytes gathered so far until
            // all `kRollRecordLength` of them have arrived.
            const size_t take = std::min<size_t>(kRollRecordLength - recordFill_, end - p);
            std::memcpy(record_ + recordFill_, p, take);
            recordFill_ += take;
            p += take;
            if (recordFill_ == kRollRecordLength) {
                FinishRecord();
            }
            continue;
        }
        if (inEscape_) {
            // Whatever follows an escape byte is the sample it stands for.
            inEscape_ = false;
            if (summaries_ == RollSummaries::Built) {
                index_.pyramid.Add(*p == kRollEscapedFF ? kRollRecordStart : kRollEscape);
            }
            ++index_.sampleCount;
            ++p;
            continue;
        }
        const uint8_t* mark = FindRollMarkByte(p, end);
        // `offset_` is the file offset of `data[0]`, so `offset_ + (p - data)` is the run's file
        // offset.
        if (mark > p) {
            if (summaries_ == RollSummaries::Built) {
                index_.pyramid.AddRun(p, static_cast<size_t>(mark - p));
            }
            AddPlainRun(offset_ + (p - data), static_cast<uint64_t>(mark - p));
            p = mark;
            continue;
        }
        // A record does not start a sample and gets no start entry. An escape does: that sample's
        // encoding begins at the escape byte.
        if (*p == kRollRecordStart) {
            record_[0] = *p;
            recordFill_ = 1;
        } else {
            StartSample(offset_ + (p - data));
            inEscape_ = true;
        }
        ++p;
    }
    // `offset_` advances by the whole piece even when the piece ends inside a record or after an
    // escape. `recordFill_` and `inEscape_` carry that state into the next call.
    offset_ += n;
}

void RollIndexer::Reserve(uint64_t bodyBytes) {
    // Since samples never outnumber bytes, this covers Finish's padding of sample count / 16384 +
    // 3 entries.
    index_.blocks.reserve(static_cast<size_t>(bodyBytes / kRollBlockSamples + 3));
    if (summaries_ == RollSummaries::Skipped) {
        return;
    }
    index_.starts.reserve(static_cast<size_t>(bodyBytes / RollPyramid::kBaseSamples + 1));
    index_.pyramid.Reserve(bodyBytes);
}

// The real block count is at most sample count / 16384 + 1, so the resize below always adds
// entries. For example, 40000 samples have 3 real entries, padded to 5, with entries 3 and 4
// holding `offset_`. With 0 samples there are three pad entries.
const RollIndex& RollIndexer::Finish() {
    if (padded_) {
        index_.blocks.resize(realBlocks_);
    }
    realBlocks_ = index_.blocks.size();
    padded_ = true;
    index_.blocks.resize(index_.sampleCount / kRollBlockSamples + 3, offset_);
    return index_;
}

// The whole body is fed in one call, and the padded index is returned by value.
RollIndex IndexRollBody(const uint8_t* body, size_t n, uint64_t bodyOffset,
                        RollSummaries summaries) {
    RollIndexer indexer(bodyOffset, summaries);
    indexer.Feed(body, n);
    return indexer.Finish();
}

} // namespace k740
