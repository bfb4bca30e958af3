// Export of what the operator sees: the display picture as a BMP or PNG file, in its own
// colours or with white instead of black, and the samples as clipboard text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "display/raster.h"

namespace k740 {

// A picture as 0xRRGGBB pixels, row after row from the top.
struct ExportPicture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
};

// The display picture as it is; with whiteBackground every pure black pixel becomes pure white
// and every other colour, even (0, 0, 1), stays.
ExportPicture CapturePicture(const Raster& raster, bool whiteBackground);

// A 24-bit uncompressed Windows bitmap, bottom-up rows padded to four bytes.
std::vector<uint8_t> EncodeBmp(const ExportPicture& picture);
// An 8-bit RGB PNG without interlace.
std::vector<uint8_t> EncodePng(const ExportPicture& picture);

// Writes the picture as PNG when the name ends in ".png" (any case), else as BMP. Returns ""
// on success or a sentence saying what went wrong.
std::string SavePicture(const std::string& path, const ExportPicture& picture);

// Lines of the first blocks x 512 sample pairs, "% 3u\t% 3u\t\n" each (9 bytes, no carriage
// return); blocks is the display's record length, 1..63.
std::string SamplesClipboardText(const uint8_t* a, const uint8_t* b, int blocks);

} // namespace k740
