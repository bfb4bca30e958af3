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

namespace {

// Bresenham along the major axis; the loop stops before the end point. The raster operation is
// a template argument so that the per-pixel work has no branch on it.
// A steep line inside the picture, drawn as vertical runs: the same pixels as the point-by-point
// loop below, with the decision where x steps taken once per run instead of once per pixel.
template <bool kXor>
uint64_t SteepLine(uint32_t* pixels, int x0, int y0, int dx, int dy, int sx, int sy,
                   uint32_t value) {
    constexpr int W = Raster::kWidth;
    uint32_t* p = pixels + static_cast<long>(y0) * W + x0;
    const long step = static_cast<long>(sy) * W;
    int remaining = dy;
    int err = 2 * dx - dy;
    while (remaining > 0) {
        // Pixels up to and including the one after which x steps: the first k with
        // err + (k - 1) * 2dx > 0.
        int run = dx == 0 ? remaining : err > 0 ? 1 : -err / (2 * dx) + 2;
        const bool steps = run <= remaining;
        run = std::min(run, remaining);
        for (int k = 0; k < run; ++k, p += step) {
            *p = kXor ? *p ^ value : value;
        }
        remaining -= run;
        if (steps) {
            p += sx;
            err += run * 2 * dx - 2 * dy;
        }
    }
    return static_cast<uint64_t>(dy);
}

template <bool kXor, bool kClip>
uint64_t DrawLine(uint32_t* pixels, int x0, int y0, int x1, int y1, uint32_t colour) {
    constexpr int W = Raster::kWidth;
    constexpr int H = Raster::kHeight;
    const uint32_t value = kXor ? colour : kOpaque | colour;
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    if (!kClip && dy > dx) {
        return SteepLine<kXor>(pixels, x0, y0, dx, dy, sx, sy, value);
    }
    const bool xMajor = dx >= dy;
    const int major = xMajor ? dx : dy;
    const int minor = xMajor ? dy : dx;
    // Steps along the major and the minor axis, as pixel offsets and as coordinates.
    const long majorStep = xMajor ? sx : sy * W;
    const long minorStep = xMajor ? sy * W : sx;
    const int majorX = xMajor ? sx : 0;
    const int majorY = xMajor ? 0 : sy;
    int x = x0;
    int y = y0;
    long offset = static_cast<long>(y0) * W + x0;
    uint64_t writes = 0;
    int err = 2 * minor - major;
    for (int i = 0; i < major; ++i) {
        if (!kClip || (static_cast<unsigned>(x) < static_cast<unsigned>(W) &&
                       static_cast<unsigned>(y) < static_cast<unsigned>(H))) {
            uint32_t& p = pixels[offset];
            p = kXor ? p ^ value : value;
            ++writes;
        }
        if (err > 0) {
            offset += minorStep;
            if (kClip) {
                x += majorY ? sx : 0;
                y += majorX ? sy : 0;
            }
            err -= 2 * major;
        }
        err += 2 * minor;
        offset += majorStep;
        if (kClip) {
            x += majorX;
            y += majorY;
        }
    }
    return writes;
}

} // namespace

void Raster::Line(int x0, int y0, int x1, int y1, Rgb colour, RasterOp op) {
    const uint32_t c = colour & 0xFFFFFFu;
    uint32_t* p = pixels_.data();
    // Every point of a line lies between its end points: with both inside, nothing is clipped.
    const bool inside = x0 >= 0 && x0 < kWidth && x1 >= 0 && x1 < kWidth && y0 >= 0 &&
                        y0 < kHeight && y1 >= 0 && y1 < kHeight;
    if (op == RasterOp::Xor) {
        pixelWrites_ += inside ? DrawLine<true, false>(p, x0, y0, x1, y1, c)
                               : DrawLine<true, true>(p, x0, y0, x1, y1, c);
    } else {
        pixelWrites_ += inside ? DrawLine<false, false>(p, x0, y0, x1, y1, c)
                               : DrawLine<false, true>(p, x0, y0, x1, y1, c);
    }
}

void Raster::Polyline(const Point* points, int count, Rgb colour, RasterOp op) {
    for (int i = 0; i + 1 < count; ++i) {
        Line(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, colour, op);
    }
}

} // namespace k740
