// The linked FFT companion library as the acquisition cycle's FFT display.
#pragma once
#include "app/cycle/cycle_links.h"

namespace k740 {

class FftCompanion final : public FftLibrary {
public:
    int Redraw(uint8_t* const* sampleCopy, int timeBase, int v1, int v2, int zoom, int scrollOffset,
               const int32_t* ranges, const uint8_t* traceA, const uint8_t* traceB,
               const int32_t* probes, int recordLength) override;
};

} // namespace k740
