// Fuzz target: the index of a recording body from arbitrary bytes, built whole and in pieces
// (pyramid included) and without summaries, decoding from every block index entry and every
// 256-sample start, and the pyramid's figures of stretches against the decoded samples.
#include "files/roll_format.h"
#include "viewer/roll_decoder.h"
#include "viewer/roll_index.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace k740;
    if (size < 4) {
        return 0;
    }
    // The first two bytes choose the piece size, the next two how many plain samples come
    // before the fuzzed bytes, so that these land on and around the first block boundary.
    const size_t piece = 1 + (static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8));
    const size_t prefix = (static_cast<size_t>(data[2]) | (static_cast<size_t>(data[3]) << 8)) %
                          (kRollBlockSamples + 16);
    std::vector<uint8_t> input(prefix, 0x41);
    input.insert(input.end(), data + 4, data + size);
    const uint8_t* body = input.data();
    const size_t n = input.size();

    const RollIndex whole = IndexRollBody(body, n, kRollHeaderSize);
    RollIndexer indexer(kRollHeaderSize);
    for (size_t at = 0; at < n; at += piece) {
        indexer.Feed(body + at, std::min(piece, n - at));
    }
    if (!(indexer.Finish() == whole)) {
        __builtin_trap();
    }
    // Without summaries: the same index but for the pyramid and the starts.
    RollIndex lean = whole;
    lean.starts.clear();
    lean.pyramid = RollPyramid();
    if (!(IndexRollBody(body, n, kRollHeaderSize, RollSummaries::Skipped) == lean)) {
        __builtin_trap();
    }
    if (whole.sampleCount > n || whole.blocks.size() != whole.sampleCount / kRollBlockSamples + 3) {
        __builtin_trap();
    }

    // From every block entry the rest of the samples decode completely.
    std::vector<uint8_t> out;
    for (uint64_t k = 0; k * kRollBlockSamples < whole.sampleCount; ++k) {
        const uint64_t offset = whole.blocks[k] - kRollHeaderSize;
        if (offset > n) {
            __builtin_trap();
        }
        const uint64_t want = whole.sampleCount - k * kRollBlockSamples;
        out.assign(want, 0);
        RollDecoder decoder(0, out.data(), want);
        decoder.Feed(body + offset, n - offset);
        if (decoder.Remaining() != 0) {
            __builtin_trap();
        }
    }

    std::vector<uint8_t> samples(whole.sampleCount);
    RollDecoder all(0, samples.data(), samples.size());
    all.Feed(body, n);
    // A lone escape byte at the very end marks where its sample would start: one entry more.
    const uint64_t startsWanted =
        (whole.sampleCount + RollPyramid::kBaseSamples - 1) / RollPyramid::kBaseSamples;
    if (whole.starts.size() != startsWanted && whole.starts.size() != startsWanted + 1) {
        __builtin_trap();
    }
    for (uint64_t j = 0; j < startsWanted; ++j) {
        const uint64_t first = j * RollPyramid::kBaseSamples;
        const uint64_t offset = whole.blocks[first / kRollBlockSamples] + whole.starts[j];
        uint8_t sample = 0;
        RollDecoder one(0, &sample, 1);
        // The sample's own encoding starts there: one byte, or two for an escape.
        one.Feed(body + (offset - kRollHeaderSize),
                 std::min<size_t>(2, n - (offset - kRollHeaderSize)));
        if (first >= samples.size() || one.Remaining() != 0 || sample != samples[first]) {
            __builtin_trap();
        }
    }
    const RollPyramid::RawStats raw = [&](uint64_t first, uint64_t count, SampleStats& into) {
        into.AddRun(samples.data() + first, static_cast<size_t>(count));
    };
    const uint64_t total = samples.size();
    // Stretches that start before, on and after base block boundaries.
    for (const uint64_t a : {uint64_t{0}, uint64_t{1}, uint64_t{255}, uint64_t{257}, total / 3}) {
        if (a >= total) {
            continue;
        }
        const uint64_t b = total - a / 2;
        SampleStats direct;
        for (uint64_t i = a; i < b; ++i) {
            direct.Add(samples[i]);
        }
        if (!(whole.pyramid.Stats(a, b, raw) == direct)) {
            __builtin_trap();
        }
    }
    return 0;
}
