// The program's FPGA image, generated at compile time into read-only data.
#include "instrument/fpga_image.h"

namespace k740 {

namespace {

constexpr FpgaImageLayout kLayout{};

constexpr auto MakeImage() {
    std::array<uint8_t, FpgaImageSize(kLayout)> image{};
    WriteFpgaImage(kLayout, image.data());
    return image;
}

constexpr auto kImage = MakeImage();

} // namespace

std::span<const uint8_t> BuiltInFpgaImage() {
    return kImage;
}

} // namespace k740
