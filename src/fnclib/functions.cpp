// The fourteen trace functions of the plug-in and their dialog entry points.
#include "fnclib/k740fnc.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kLength = K740FNC_TRACE_LENGTH;

using Sample = unsigned char;

Sample Clamp(int32_t value) {
    return static_cast<Sample>(std::clamp<int32_t>(value, 0, 255));
}

void Fill(Sample* output, Sample value) {
    std::memset(output, value, kLength);
}

// The trace of display channel 0..3, or nullptr for any other channel.
const Sample* Selected(int32_t channel, const Sample* a, const Sample* b, const Sample* c,
                       const Sample* d) {
    switch (channel) {
    case 0:
        return a;
    case 1:
        return b;
    case 2:
        return c;
    case 3:
        return d;
    default:
        return nullptr;
    }
}

// output[i] = clamp(op(x[i], y[i])). The offset arithmetic saturates at the 32-bit limits, so an
// extreme offset clamps like a large one instead of overflowing.
template <typename Op> void Arithmetic(Sample* output, const Sample* x, const Sample* y, Op op) {
    if (!output || !x || !y)
        return;
    for (int i = 0; i < kLength; ++i)
        output[i] = Clamp(op(x[i], y[i]));
}

int32_t SaturatingAdd(int32_t value, int32_t offset) {
    int32_t sum;
    return __builtin_add_overflow(value, offset, &sum) ? (offset < 0 ? INT32_MIN : INT32_MAX) : sum;
}

int32_t SaturatingSub(int32_t value, int32_t offset) {
    int32_t difference;
    return __builtin_sub_overflow(value, offset, &difference) ? (offset < 0 ? INT32_MAX : INT32_MIN)
                                                              : difference;
}

void Copy(Sample* output, const Sample* input) {
    if (output && input)
        std::memcpy(output, input, kLength);
}

void Zeros(Sample* output) {
    if (output)
        Fill(output, 0);
}

void ChannelAOrB(Sample* output, const Sample* a, const Sample* b, int32_t channel) {
    if (channel == 0)
        Copy(output, a);
    else if (channel == 1)
        Copy(output, b);
    else
        Zeros(output);
}

} // namespace

extern "C" {

void function1(Sample* output, const Sample* a, const Sample*, const Sample*, const Sample*,
               int32_t, int32_t, int32_t, int32_t offset) {
    Arithmetic(output, a, a, [offset](int x, int) { return SaturatingAdd(255 - x, offset); });
}

void function2(Sample* output, const Sample*, const Sample* b, const Sample*, const Sample*,
               int32_t, int32_t, int32_t, int32_t offset) {
    Arithmetic(output, b, b, [offset](int x, int) { return SaturatingAdd(255 - x, offset); });
}

void function3(Sample* output, const Sample* a, const Sample* b, const Sample*, const Sample*,
               int32_t, int32_t, int32_t, int32_t offset) {
    Arithmetic(output, a, b, [offset](int x, int y) { return SaturatingSub(x + y, offset); });
}

void function4(Sample* output, const Sample* a, const Sample* b, const Sample*, const Sample*,
               int32_t, int32_t, int32_t, int32_t offset) {
    Arithmetic(output, a, b, [offset](int x, int y) { return SaturatingAdd(x - y, offset); });
}

// Every sample becomes the truncated mean of the selected trace; zeros for an unknown channel.
void function5(Sample* output, const Sample* a, const Sample* b, const Sample* c, const Sample* d,
               int32_t, int32_t, int32_t channel, int32_t) {
    if (!output)
        return;
    const Sample* trace = Selected(channel, a, b, c, d);
    const bool known = channel >= 0 && channel <= 3;
    if (known && !trace)
        return;
    unsigned int sum = 0;
    for (int i = 0; known && i < kLength; ++i)
        sum += trace[i];
    Fill(output, static_cast<Sample>(sum / kLength));
}

// X-Y: B drawn against A. A level of 0..255 maps to index 400..1, so the output stays inside the
// trace; later samples overwrite earlier ones at the same index.
void function6(Sample* output, const Sample* a, const Sample* b, const Sample*, const Sample*,
               int32_t, int32_t, int32_t, int32_t) {
    if (!output || !a || !b)
        return;
    Fill(output, 0);
    for (int i = 0; i < kLength; ++i)
        output[((256 - a[i]) * 50) >> 5] = b[i];
}

// The spectrum is drawn by the host; the function only passes channel A on.
void function7(Sample* output, const Sample* a, const Sample*, const Sample*, const Sample*,
               int32_t, int32_t, int32_t, int32_t) {
    Copy(output, a);
}

// MultiWave: the selected trace; the output stays as it was for an unknown channel.
void function8(Sample* output, const Sample* a, const Sample* b, const Sample* c, const Sample* d,
               int32_t, int32_t, int32_t channel, int32_t) {
    Copy(output, Selected(channel, a, b, c, d));
}

// The 80% cursors are placed by the host; the trace itself is empty.
void function9(Sample* output, const Sample*, const Sample*, const Sample*, const Sample*, int32_t,
               int32_t, int32_t, int32_t) {
    Zeros(output);
}

// Voltmeter: the measured channel is passed on for the host's reading.
void function10(Sample* output, const Sample* a, const Sample* b, const Sample*, const Sample*,
                int32_t, int32_t, int32_t channel, int32_t) {
    ChannelAOrB(output, a, b, channel);
}

void function11(Sample* output, const Sample* a, const Sample* b, const Sample*, const Sample*,
                int32_t, int32_t, int32_t channel, int32_t) {
    ChannelAOrB(output, a, b, channel);
}

void function12(Sample* output, const Sample*, const Sample*, const Sample*, const Sample*, int32_t,
                int32_t, int32_t, int32_t) {
    Zeros(output);
}

void function13(Sample* output, const Sample*, const Sample*, const Sample*, const Sample*, int32_t,
                int32_t, int32_t, int32_t) {
    Zeros(output);
}

void function14(Sample* output, const Sample*, const Sample*, const Sample*, const Sample*, int32_t,
                int32_t, int32_t, int32_t) {
    Zeros(output);
}

// The host looks these up and never calls them.
void dlg1(void) {}
void dlg2(void) {}
void dlg3(void) {}
void dlg4(void) {}
void dlg5(void) {}
void dlg6(void) {}
void dlg7(void) {}
void dlg8(void) {}
void dlg9(void) {}
void dlg10(void) {}
void dlg11(void) {}
void dlg12(void) {}
void dlg13(void) {}
void dlg14(void) {}

} // extern "C"
