// The samples of a recording body decoded in one pass, as the reference the viewer's windowed
// and indexed reads are checked against.
#pragma once
#include "viewer/roll_decoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace k740::test {

// Every sample of the body (the file from the header on); a torn record or a lone escape at
// the end gives none.
inline std::vector<uint8_t> DecodeRollBody(const uint8_t* body, size_t n) {
    // A sample takes at least one byte.
    std::vector<uint8_t> samples(n);
    RollDecoder decoder(0, samples.data(), n);
    decoder.Feed(body, n);
    samples.resize(static_cast<size_t>(decoder.Produced()));
    return samples;
}

} // namespace k740::test
