// Pixel, line and polyline drawing into the display picture.
#include "display/raster.h"

#include <algorithm>
#include <cstdlib>

namespace k740 {

namespace {
constexpr uint32_t kOpaque = 0xFF000000u;
}

Raster::Raster() : pixels_(kWidth * kHeight, kOpaque) {}

Rgb Raster::PixelAt(int x, int y) const {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) {
        return 0;
    }
    return pixels_[y * kWidth + x] & 0xFFFFFFu;
}

void Raster::Fill(Rgb colour) {
    std::fill(pixels_.begin(), pixels_.end(), kOpaque | (colour & 0xFFFFFFu));
}

void Raster::SetPixel(int x, int y, Rgb colour, RasterOp op) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) {
        return;
    }
    ++pixelWrites_;
    uint32_t& p = pixels_[y * kWidth + x];
    if (op == RasterOp::Xor) {
        p ^= colour & 0xFFFFFFu;
    } else {
        p = kOpaque | (colour & 0xFFFFFFu);
    }
}

void Raster::Line(int x0, int y0, int x1, int y1, Rgb colour, RasterOp op) {
    // Bresenham along the major axis; the loop stops before the end point.
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int x = x0;
    int y = y0;
    if (dx >= dy) {
        int err = 2 * dy - dx;
        for (int i = 0; i < dx; ++i) {
            SetPixel(x, y, colour, op);
            if (err > 0) {
                y += sy;
                err -= 2 * dx;
            }
            err += 2 * dy;
            x += sx;
        }
    } else {
        int err = 2 * dx - dy;
        for (int i = 0; i < dy; ++i) {
            SetPixel(x, y, colour, op);
            if (err > 0) {
                x += sx;
                err -= 2 * dy;
            }
            err += 2 * dx;
            y += sy;
        }
    }
}

void Raster::Polyline(const Point* points, int count, Rgb colour, RasterOp op) {
    for (int i = 0; i + 1 < count; ++i) {
        Line(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, colour, op);
    }
}

} // namespace k740
