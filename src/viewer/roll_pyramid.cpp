// Building and querying the min/max/sum pyramid of a recording.
#include "viewer/roll_pyramid.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace k740 {

// Folds a run into the running stats. Min and max continue from the current values; sum and count
// are added to. n = 0 changes nothing.
void SampleStats::AddRun(const uint8_t* p, size_t n) {
    if (n == 0) {
        return;
    }
    const uint8_t* const end = p + n;
    uint8_t lo = min;
    uint8_t hi = max;
    uint64_t s = 0;
#if defined(__SSE2__)
    // The vector path is used only for runs of at least 16 bytes; any tail shorter than 16 falls
    // through to the scalar loop below.
    if (n >= 16) {
        // Lanes start at the identities 255 for min and 0 for max, so lanes never touched by data
        // cannot affect the final reduction.
        __m128i vmin = _mm_set1_epi8(static_cast<char>(0xFF));
        __m128i vmax = _mm_setzero_si128();
        __m128i vsum = _mm_setzero_si128();
        const __m128i zero = _mm_setzero_si128();
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            vmin = _mm_min_epu8(vmin, v);
            vmax = _mm_max_epu8(vmax, v);
            // Sums of absolute differences against zero: two 64-bit lanes of byte sums.
            vsum = _mm_add_epi64(vsum, _mm_sad_epu8(v, zero));
            p += 16;
        }
        alignas(16) uint8_t mins[16];
        alignas(16) uint8_t maxs[16];
        alignas(16) uint64_t sums[2];
        _mm_store_si128(reinterpret_cast<__m128i*>(mins), vmin);
        _mm_store_si128(reinterpret_cast<__m128i*>(maxs), vmax);
        _mm_store_si128(reinterpret_cast<__m128i*>(sums), vsum);
        for (int i = 0; i < 16; ++i) {
            lo = std::min(lo, mins[i]);
            hi = std::max(hi, maxs[i]);
        }
        // Assigned rather than added because s is still 0 at this point. The 16 lane minima and
        // maxima were folded just above.
        s = sums[0] + sums[1];
    }
#endif
    for (; p < end; ++p) {
        lo = std::min(lo, *p);
        hi = std::max(hi, *p);
        s += *p;
    }
    min = lo;
    max = hi;
    sum += s;
    count += n;
}

void RollPyramid::CompleteBase() {
    // A base sum fits in 16 bits: 256 samples times 255 is 65280. partial_ is reset for the next
    // block.
    base_.push_back(Base{partial_.min, partial_.max, static_cast<uint16_t>(partial_.sum)});
    partial_ = SampleStats{};
    // Each completed group of 16 blocks of a level makes one block of the next.
    uint64_t n = base_.size();
    // Cascades upward while the count at the current level is a multiple of 16. Example: the 256th
    // base block makes the 16th entry of upper_[0], which in turn makes the first entry of
    // upper_[1].
    for (size_t level = 0; n % (uint64_t{1} << kFanShift) == 0; ++level) {
        if (upper_.size() == level) {
            upper_.emplace_back();
        }
        const uint64_t first = n - (uint64_t{1} << kFanShift);
        SampleStats s;
        for (uint64_t i = first; i < n; ++i) {
            // EntryStats(level, i) reads base_ at level 0 and upper_[level - 1] above it, so this
            // reads the level being completed.
            s.Merge(EntryStats(level, i));
        }
        upper_[level].push_back(Upper{s.min, s.max, s.sum});
        n = upper_[level].size();
    }
}

// Only base_ is reserved, one entry per 256 samples.
void RollPyramid::Reserve(uint64_t samples) {
    // The upper levels hold a sixteenth of this together and may grow as they like.
    base_.reserve(static_cast<size_t>(samples >> kBaseShift));
}

void RollPyramid::Add(uint8_t v) {
    partial_.Add(v);
    if (partial_.count == kBaseSamples) {
        CompleteBase();
    }
}

void RollPyramid::AddRun(const uint8_t* p, size_t n) {
    // take never lets partial_ pass 256 samples, so every full block is completed before more
    // samples enter it.
    while (n > 0) {
        const size_t take =
            static_cast<size_t>(std::min<uint64_t>(n, kBaseSamples - partial_.count));
        partial_.AddRun(p, take);
        p += take;
        n -= take;
        if (partial_.count == kBaseSamples) {
            CompleteBase();
        }
    }
}

SampleStats RollPyramid::EntryStats(size_t level, uint64_t i) const {
    SampleStats s;
    if (level == 0) {
        const Base& b = base_[i];
        s.min = b.min;
        s.max = b.max;
        s.sum = b.sum;
        s.count = kBaseSamples;
    } else {
        const Upper& u = upper_[level - 1][i];
        s.min = u.min;
        s.max = u.max;
        s.sum = u.sum;
        // An entry at level k covers 256 shifted left by 4k samples. Example: level 1 is 4096
        // samples.
        s.count = kBaseSamples << (kFanShift * level);
    }
    return s;
}

void RollPyramid::RawSplit(uint64_t a, uint64_t b, const RawStats& raw, SampleStats& into) {
    while (a < b) {
        // Cuts [a, b) at base-block boundaries. Example: a = 250, b = 600 gives raw(250, 6),
        // raw(256, 256) and raw(512, 88).
        const uint64_t blockEnd = (a / kBaseSamples + 1) * kBaseSamples;
        const uint64_t end = std::min(b, blockEnd);
        raw(a, end - a, into);
        a = end;
    }
}

SampleStats RollPyramid::Stats(uint64_t a, uint64_t b, const RawStats& raw) const {
    SampleStats s;
    if (a >= b) {
        return s;
    }
    // a0 rounds a up and b0 rounds b down to whole blocks. b0 is also capped at Covered(), because
    // the block still being filled has no summary. Example: a = 300, b = 5000 gives a0 = 512, b0 =
    // 4864.
    const uint64_t a0 = (a + kBaseSamples - 1) / kBaseSamples * kBaseSamples;
    const uint64_t b0 = std::min(b / kBaseSamples * kBaseSamples, Covered());
    // No whole summarised block lies inside the range, so everything comes from raw.
    if (a0 >= b0) {
        RawSplit(a, b, raw, s);
        return s;
    }
    RawSplit(a, a0, raw, s);
    // The largest complete block that starts at pos and ends by b0, level by level.
    uint64_t pos = a0;
    while (pos < b0) {
        size_t level = 0;
        // Climbs while pos is aligned to the next level's block, that block ends by b0 and it
        // already exists. Example: pos = 0, b0 = 8192 merges upper_[0] entry 0, then entry 1.
        while (level < upper_.size()) {
            const unsigned shift = kBaseShift + kFanShift * static_cast<unsigned>(level + 1);
            const uint64_t size = uint64_t{1} << shift;
            if (pos % size != 0 || pos + size > b0 || (pos >> shift) >= upper_[level].size()) {
                break;
            }
            ++level;
        }
        const unsigned shift = kBaseShift + kFanShift * static_cast<unsigned>(level);
        s.Merge(EntryStats(level, pos >> shift));
        pos += uint64_t{1} << shift;
    }
    RawSplit(b0, b, raw, s);
    return s;
}

size_t RollPyramid::MemoryBytes() const {
    // Counts capacity, so reserved but unused room is included.
    size_t bytes = base_.capacity() * sizeof(Base);
    for (const auto& level : upper_) {
        bytes += level.capacity() * sizeof(Upper);
    }
    return bytes;
}

} // namespace k740
