// The trace display's own picture: a 500 x 256 pixel buffer drawn with the XOR and copy raster
// operations and the classic line rule that leaves out the end point of every line.
#pragma once
#include <cstdint>
#include <vector>

namespace k740 {

// 0xRRGGBB colour of the display picture.
using Rgb = uint32_t;

enum class RasterOp { Copy, Xor };

struct Point {
    int x;
    int y;
};

class Raster {
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 256;

    Raster();

    // Pixels as 0xFFRRGGBB words, row after row: the layout of a 32-bit RGB image.
    const uint32_t* Bits() const { return pixels_.data(); }
    uint32_t* Bits() { return pixels_.data(); }

    Rgb PixelAt(int x, int y) const;
    void Fill(Rgb colour);

    // Points outside the picture are clipped silently.
    void SetPixel(int x, int y, Rgb colour, RasterOp op);
    // From (x0, y0) to (x1, y1) without the end point; a line of zero length draws nothing.
    void Line(int x0, int y0, int x1, int y1, Rgb colour, RasterOp op);
    // Segments through consecutive points, each without its end point, so that every pixel of
    // the path is drawn once and the last point not at all.
    void Polyline(const Point* points, int count, Rgb colour, RasterOp op);

    // Pixels written inside the picture since construction: how much a paint really drew.
    uint64_t PixelWrites() const { return pixelWrites_; }

private:
    std::vector<uint32_t> pixels_;
    uint64_t pixelWrites_ = 0;
};

} // namespace k740
