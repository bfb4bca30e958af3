// Turns a stretch of a recording body back into samples: escapes resolved, records skipped.
#pragma once
#include <cstddef>
#include <cstdint>

namespace k740 {

class RollDecoder {
public:
    // Samples to produce: the first `skip` are dropped, the next `want` go to out.
    RollDecoder(uint64_t skip, uint8_t* out, uint64_t want);

    // Decodes one piece; pieces continue one another. Returns false once everything wanted
    // was produced.
    bool Feed(const uint8_t* data, size_t n);

    uint64_t Remaining() const { return skip_ + want_ - produced_; }
    uint64_t Produced() const { return produced_; }

private:
    void Emit(uint8_t sample);

    uint64_t skip_;
    uint8_t* out_;
    uint64_t want_;
    uint64_t produced_ = 0;
    size_t recordLeft_ = 0;
    bool inEscape_ = false;
};

} // namespace k740
