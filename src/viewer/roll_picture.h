// A picture of the roll screen: 0xFFRRGGBB pixels of any size, drawn in copy or exclusive-or
// mode, with lines that leave out their end point as the classic line rule does.
#pragma once
#include <cstdint>
#include <vector>

namespace k740 {

enum class PenMode { Copy, Xor };

namespace roll_colour {
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kSilver = 0xC0C0C0;
constexpr uint32_t kFuchsia = 0xFF00FF;
constexpr uint32_t kAqua = 0x00FFFF;
} // namespace roll_colour

class RollPicture {
public:
    void Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Pixels as 0xFFRRGGBB words, row after row: the layout of a 32-bit RGB image.
    const uint32_t* Bits() const { return pixels_.data(); }
    uint32_t At(int x, int y) const; // the colour without its alpha byte

    void Fill(uint32_t rgb);
    // Everything outside the picture is clipped.
    void Set(int x, int y, uint32_t rgb, PenMode mode);
    // Both ends included.
    void VerticalLine(int x, int y0, int y1, uint32_t rgb, PenMode mode);
    void HorizontalLine(int x0, int x1, int y, uint32_t rgb, PenMode mode);
    // From (x0, y0) to (x1, y1) without the end point; a line of zero length draws nothing.
    void Line(int x0, int y0, int x1, int y1, uint32_t rgb, PenMode mode);
    // Copies another picture of the same width in at row y.
    void Place(const RollPicture& part, int y);

    bool operator==(const RollPicture&) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
};

} // namespace k740
