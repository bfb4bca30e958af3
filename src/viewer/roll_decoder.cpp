// Decoding of recording bodies into samples.
#include "viewer/roll_decoder.h"

#include "files/roll_format.h"
#include "viewer/roll_index.h"

#include <algorithm>
#include <cstring>

namespace k740 {

RollDecoder::RollDecoder(uint64_t skip, uint8_t* out, uint64_t want)
    : skip_(skip), out_(out), want_(want) {}

// Nothing is stored until `skip_` samples have gone by, and then a sample lands at `produced_ -
// skip_`: with skip 3, the fourth sample goes to `out[0]`. Emit itself does not check `want_`;
// Feed tests `Remaining()` before each byte.
void RollDecoder::Emit(uint8_t sample) {
    if (produced_ >= skip_) {
        out_[produced_ - skip_] = sample;
    }
    ++produced_;
}

bool RollDecoder::Feed(const uint8_t* data, size_t n) {
    const uint8_t* p = data;
    const uint8_t* const end = data + n;
    while (p < end && Remaining() > 0) {
        if (recordLeft_ > 0) {
            // A record's bytes can run past the end of this piece, so the count still owed carries
            // over into the next Feed call.
            const size_t take = std::min<size_t>(recordLeft_, end - p);
            recordLeft_ -= take;
            p += take;
            continue;
        }
        if (inEscape_) {
            inEscape_ = false;
            // The escape byte may have ended the previous piece. The byte after it decides the
            // sample: `kRollEscapedFF` stands for `kRollRecordStart`, and any other byte stands
            // for `kRollEscape`.
            Emit(*p == kRollEscapedFF ? kRollRecordStart : kRollEscape);
            ++p;
            continue;
        }
        const uint8_t* mark = FindRollMarkByte(p, end);
        // The run is capped at `Remaining()`, so it never writes beyond the `want` samples.
        const uint64_t run = std::min<uint64_t>(mark - p, Remaining());
        if (run > 0) {
            // Only the part of the run that is still inside the skip is dropped. For example, with
            // skip 10, produced 4 and run 20, 6 are dropped and 14 are copied to `out[0..14)`.
            const uint64_t dropped = produced_ < skip_ ? std::min(run, skip_ - produced_) : 0;
            if (run > dropped) {
                std::memcpy(out_ + (produced_ + dropped - skip_), p + dropped, run - dropped);
            }
            produced_ += run;
            p += run;
            continue;
        }
        if (*p == kRollRecordStart) {
            // The record-start byte is consumed here, so only the record's other bytes are left to
            // pass over.
            recordLeft_ = kRollRecordLength - 1;
        } else {
            inEscape_ = true;
        }
        ++p;
    }
    return Remaining() > 0;
}

} // namespace k740
