// The equivalent-time reconstruction worked out from its definition in plain integers, for
// comparing the layer's trace exactly: the first sampled value before the first sampled position;
// from each sampled position s to the next one t the 8.8 fixed-point line
// (v * 256 + (k - s + 1) * ((w - v) * 256 / (t - s))) / 256 for k = s .. t - 1; the last sampled
// value from the last sampled position to the end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace k740::test {

inline std::vector<uint8_t> ReferenceEtsTrace(const std::vector<uint8_t>& accumulator) {
    std::vector<size_t> sampled;
    for (size_t i = 0; i < accumulator.size(); ++i) {
        if (accumulator[i] != 0) {
            sampled.push_back(i);
        }
    }
    std::vector<uint8_t> trace(accumulator.size(), 0);
    if (sampled.empty()) {
        return trace;
    }
    auto line = [&](size_t from, size_t to, int v, int w) {
        if (to == from) {
            return;
        }
        const int step = (w - v) * 256 / static_cast<int>(to - from);
        for (size_t k = from; k < to; ++k) {
            trace[k] =
                static_cast<uint8_t>((v * 256 + static_cast<int>(k - from + 1) * step) / 256);
        }
    };
    line(0, sampled.front(), accumulator[sampled.front()], accumulator[sampled.front()]);
    for (size_t n = 0; n + 1 < sampled.size(); ++n) {
        line(sampled[n], sampled[n + 1], accumulator[sampled[n]], accumulator[sampled[n + 1]]);
    }
    for (size_t k = sampled.back(); k < trace.size(); ++k) {
        trace[k] = accumulator[sampled.back()];
    }
    return trace;
}

} // namespace k740::test
