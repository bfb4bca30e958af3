// The converter values of one channel over a record, generated once and copied while the signal,
// the front end and the sample clock stay the same. The noise-free part of a sample depends only
// on those and on the sample's point within the signal period, so a record that starts a whole
// number of sample periods further along the period is a stretch of the kept samples. Noise is
// drawn afresh for every record.
#pragma once
#include "virtual-instrument/front_end.h"
#include "virtual-instrument/signal_source.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace k740 {

class ChannelTape {
public:
    // Writes the converter values at t0, t0 + dt, ... (count of them) to out[0], out[stride], ...
    void Fill(SignalSource& source, const FrontEnd& front_end, bool compensation_on, Picoseconds t0,
              Picoseconds dt, int count, uint8_t* out, size_t stride);
    // Noise-free samples computed so far: a record copied from the tape adds none.
    int64_t SamplesGenerated() const { return generated_; }

private:
    // Everything the noise-free samples depend on apart from their times.
    struct Conditions {
        SignalSettings signal;
        bool compensation_on = false;
        FrontEndSettings front_end;
        Picoseconds dt = 0;

        bool operator==(const Conditions&) const = default;
    };

    // Tape index of a sample at `start` within the period, or -1 when no tape sample sits there.
    int64_t IndexOf(Picoseconds start) const;
    void Generate(const Conditions& conditions, const SignalSource& source,
                  const FrontEnd& front_end, Picoseconds period, Picoseconds start, int64_t length);

    std::optional<Conditions> conditions_;
    Picoseconds period_ = 1;
    Picoseconds start_ = 0; // point within the period of the first tape sample
    std::vector<double> counts_;
    std::vector<uint8_t> values_; // counts_ converted, for records without noise
    int64_t generated_ = 0;
};

} // namespace k740
