// Records of any content in any display mode: the incremental XOR picture after several records
// must equal a fresh display's picture of the last one, and nothing may read or write outside
// the buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "display/tdisplay.h"
#include "support/fake_display_host.h"

namespace {

using namespace k740;

// Display settings decoded from the seven header bytes. Both displays get the same settings.
struct Modes {
    int zoom;
    int peakMode;
    bool lineMode;
    bool overrange;
    bool htMode;
    bool grid;
    bool showB;
    int scroll;
    int htSample;
};

// Both displays are configured in the same order. Any difference in the picture can then only come
// from the history of records the incremental one has drawn.
void Configure(TDisplay& d, const Modes& m) {
    d.ShowChannel(0, true);
    d.ShowChannel(1, m.showB);
    d.SetLineMode(m.lineMode);
    d.SetOverrangeVisible(m.overrange);
    d.SetPeakMode(m.peakMode);
    d.SetZoom(m.zoom);
    d.SetScroll(m.scroll, true);
    d.SetHtMode(m.htMode);
    d.SetHtMarkSample(m.htSample);
    d.SetGrid(m.grid);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Seven header bytes carry the modes. Samples may be empty.
    if (size < 7) {
        return 0;
    }
    Modes m;
    // The zoom is a power of two from 1 to 64.
    m.zoom = 1 << (data[0] % 7);
    m.peakMode = data[1] % 6;
    m.lineMode = data[2] & 1;
    m.overrange = data[2] & 2;
    m.htMode = data[2] & 4;
    m.grid = data[2] & 8;
    m.showB = data[2] & 16;
    // A 16-bit little-endian value reduced into the buffer, as is the mark sample below.
    m.scroll = (data[3] | data[4] << 8) % kBufferBytes;
    m.htSample = (data[5] | data[6] << 8) % kBufferBytes;
    const uint8_t* samples = data + 7;
    const size_t n = size - 7;

    test::FakeDisplayHost host;
    const DisplayColours colours{0x00FF00, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFF0000,
                                 0x0000FF, 0xFF0000, 0x0000FF, 0xFFFFFF, 0x808080,
                                 0x000000, 0x404040, 0x404040, 0x404040, 0x404040};
    TDisplay incremental(host.Links(), colours, DisplayPositions{});
    Configure(incremental, m);
    std::vector<uint8_t> a(kBufferBytes), b(kBufferBytes);
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < kBufferBytes; ++i) {
            // Different strides and offsets per record make the three records differ. With no
            // sample bytes, every record is all zero.
            a[i] = n ? samples[(static_cast<size_t>(i) * 7 + r * 131) % n] : 0;
            b[i] = n ? samples[(static_cast<size_t>(i) * 3 + r * 17) % n] : 0;
        }
        incremental.SetData(a.data(), b.data(), 0, 0, 0, false);
        incremental.Refresh();
    }
    // The fresh display draws only the third record, which a and b still hold after the loop.
    TDisplay fresh(host.Links(), colours, DisplayPositions{});
    Configure(fresh, m);
    fresh.SetData(a.data(), b.data(), 0, 0, 0, false);
    fresh.Refresh();
    const uint32_t* p = incremental.Picture().Bits();
    const uint32_t* q = fresh.Picture().Bits();
    // The check is on every pixel. A single difference aborts.
    for (int i = 0; i < Raster::kWidth * Raster::kHeight; ++i) {
        if (p[i] != q[i]) {
            std::abort();
        }
    }
    return 0;
}
