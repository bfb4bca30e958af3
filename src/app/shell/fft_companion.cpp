// The FFT display's redraw, passed through to the companion library.
#include "app/shell/fft_companion.h"

#include "k740fft.h"

namespace k740 {

int FftCompanion::Redraw(uint8_t* const* sampleCopy, int timeBase, int v1, int v2, int zoom,
                         int scrollOffset, const int32_t* ranges, const uint8_t* traceA,
                         const uint8_t* traceB, const int32_t* probes, int recordLength) {
    return k740fft_redraw(sampleCopy, timeBase, v1, v2, zoom, scrollOffset, ranges, traceA, traceB,
                          probes, recordLength);
}

} // namespace k740
