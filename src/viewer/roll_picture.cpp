// Drawing into the roll screen's pictures.
#include "viewer/roll_picture.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace k740 {

namespace {
// Alpha byte that Resize, Fill and copy-mode Set put into every stored word. At masks it off, so
// callers see plain 0xRRGGBB values.
constexpr uint32_t kOpaque = 0xFF000000;
}

void RollPicture::Resize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // The product is taken in size_t, so a large width times height cannot overflow int. New
    // pixels are opaque black.
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), kOpaque);
}

uint32_t RollPicture::At(int x, int y) const {
    // There is no bounds check here, unlike Set, so x and y must already lie inside the picture.
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] &
           ~kOpaque;
}

void RollPicture::Fill(uint32_t rgb) {
    std::fill(pixels_.begin(), pixels_.end(), rgb | kOpaque);
}

void RollPicture::Set(int x, int y, uint32_t rgb, PenMode mode) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    uint32_t& p =
        pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
    // Xor mode combines rgb with the stored word, so drawing the same shape twice restores what
    // was there. Copy mode replaces the word and sets alpha again.
    p = mode == PenMode::Xor ? p ^ rgb : (rgb | kOpaque);
}

void RollPicture::VerticalLine(int x, int y0, int y1, uint32_t rgb, PenMode mode) {
    if (y0 > y1) {
        std::swap(y0, y1);
    }
    // Only the rows inside the picture are visited. A column x outside the picture is left to Set
    // to clip.
    for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y) {
        Set(x, y, rgb, mode);
    }
}

void RollPicture::HorizontalLine(int x0, int x1, int y, uint32_t rgb, PenMode mode) {
    if (x0 > x1) {
        std::swap(x0, x1);
    }
    for (int x = std::max(x0, 0); x <= std::min(x1, width_ - 1); ++x) {
        Set(x, y, rgb, mode);
    }
}

// Integer line stepping: err tracks the distance from the ideal line. Example (0,0) to (3,1): dx
// 3, dy -1, err 2, giving pixels (0,0), (1,0) and (2,1).
void RollPicture::Line(int x0, int y0, int x1, int y1, uint32_t rgb, PenMode mode) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0;
    int y = y0;
    // The test comes before Set, so (x1, y1) itself is never drawn. This lets joined Xor segments
    // avoid flipping a shared point twice.
    while (x != x1 || y != y1) {
        Set(x, y, rgb, mode);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void RollPicture::Place(const RollPicture& part, int y) {
    // Rows are copied as one contiguous run, which works only when the widths match. The part is
    // cut off at this picture's bottom edge.
    const int rows = std::min(part.height_, height_ - y);
    if (part.width_ != width_ || y < 0 || rows <= 0) {
        return;
    }
    std::copy(part.pixels_.begin(),
              part.pixels_.begin() + static_cast<std::ptrdiff_t>(rows) * width_,
              pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_);
}

} // namespace k740
