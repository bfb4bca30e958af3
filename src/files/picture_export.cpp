// BMP and PNG encoding of the display picture, written field by field, and the clipboard text.
#include "files/picture_export.h"
#include "platform/socket_io.h"
#include "wire/little_endian.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace k740 {

namespace {

// The last two constants bound the clipboard text at 63 x 512 = 32256 sample lines.
constexpr Rgb kBlack = 0x000000;
constexpr Rgb kWhite = 0xFFFFFF;
constexpr int kSamplesPerBlock = 512;
constexpr int kLargestBlocks = 63;

// PNG lengths, sizes and CRCs are written most significant byte first, unlike the little-endian
// BMP fields. For example, 500 becomes 00 00 01 F4.
void Put32BigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

// The length counts only the data. The CRC covers the type and the data but not the length, which
// is why the type's offset is noted before it is inserted.
void PutPngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Put32BigEndian(out, static_cast<uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    Put32BigEndian(out, static_cast<uint32_t>(crc));
}

// Only the last four characters are compared, after folding ASCII capitals to lower case. "A.PNG"
// counts as PNG, and any path shorter than four characters is written as BMP.
bool EndsWithPng(const std::string& path) {
    if (path.size() < 4) {
        return false;
    }
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return tail == ".png";
}

} // namespace

// Pixels are stored row-major from the top, so pixel (x, y) sits at index y * width + x. Both
// encoders rely on this layout.
ExportPicture CapturePicture(const Raster& raster, bool whiteBackground) {
    ExportPicture picture{Raster::kWidth, Raster::kHeight, {}};
    picture.pixels.reserve(static_cast<std::size_t>(picture.width * picture.height));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgb colour = raster.PixelAt(x, y);
            picture.pixels.push_back(whiteBackground && colour == kBlack ? kWhite : colour);
        }
    }
    return picture;
}

std::vector<uint8_t> EncodeBmp(const ExportPicture& picture) {
    // Three bytes per pixel, rounded up to a multiple of four. For example, width 5 gives 15
    // bytes, padded to 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(picture.width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(picture.height);
    constexpr uint32_t kHeaders = 14 + 40;
    std::vector<uint8_t> out;
    out.reserve(kHeaders + imageBytes);
    out.push_back('B');
    out.push_back('M');
    AppendU32(out, kHeaders + imageBytes);
    AppendU32(out, 0); // reserved
    AppendU32(out, kHeaders);
    AppendU32(out, 40); // info header size
    AppendU32(out, static_cast<uint32_t>(picture.width));
    AppendU32(out, static_cast<uint32_t>(picture.height)); // positive: bottom-up rows
    AppendU16(out, 1);                                     // planes
    AppendU16(out, 24);                                    // bits per pixel
    AppendU32(out, 0);                                     // no compression
    AppendU32(out, imageBytes);
    AppendU32(out, 3780); // 96 dpi in pixels per metre
    AppendU32(out, 3780);
    AppendU32(out, 0); // colours used
    AppendU32(out, 0); // important colours
    // A positive height means the file lists the bottom row first, so rows are read from the last
    // one upward.
    for (int y = picture.height - 1; y >= 0; --y) {
        const std::size_t rowStart = out.size();
        for (int x = 0; x < picture.width; ++x) {
            const Rgb c = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
            // BMP stores each pixel as blue, green, red, the reverse of the 0xRRGGBB layout.
            out.push_back(static_cast<uint8_t>(c));       // blue
            out.push_back(static_cast<uint8_t>(c >> 8));  // green
            out.push_back(static_cast<uint8_t>(c >> 16)); // red
        }
        // Zero bytes fill each row out to its padded length.
        out.resize(rowStart + rowBytes, 0);
    }
    return out;
}

std::vector<uint8_t> EncodePng(const ExportPicture& picture) {
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(picture.height * (1 + picture.width * 3)));
    for (int y = 0; y < picture.height; ++y) {
        // Every PNG scanline starts with its filter byte, followed by red, green and blue.
        raw.push_back(0); // filter: none
        for (int x = 0; x < picture.width; ++x) {
            const Rgb c = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
            raw.push_back(static_cast<uint8_t>(c >> 16));
            raw.push_back(static_cast<uint8_t>(c >> 8));
            raw.push_back(static_cast<uint8_t>(c));
        }
    }
    // compressBound gives the worst-case size. compress2 lowers packedSize to the real length, and
    // the buffer is then cut to that length.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_SPEED) != Z_OK) {
        // An empty result makes SavePicture report that the picture could not be encoded.
        return {};
    }
    packed.resize(packedSize);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32BigEndian(header, static_cast<uint32_t>(picture.width));
    Put32BigEndian(header, static_cast<uint32_t>(picture.height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // depth 8, RGB, deflate, no filter, no interlace
    PutPngChunk(out, "IHDR", header);
    PutPngChunk(out, "IDAT", packed);
    PutPngChunk(out, "IEND", {});
    return out;
}

std::string SavePicture(const std::string& path, const ExportPicture& picture) {
    // The format is chosen only by the name's ending, and the name itself is never changed.
    const std::vector<uint8_t> bytes = EndsWithPng(path) ? EncodePng(picture) : EncodeBmp(picture);
    if (bytes.empty()) {
        return "The picture could not be encoded.";
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return "The picture could not be saved as \"" + path + "\": " + std::strerror(errno) + ".";
    }
    bool written = WriteAll(fd, bytes.data(), bytes.size());
    // errno is kept right after the write, because the following fstat and close could overwrite
    // it.
    int error = errno;
    struct stat info {};
    // Only a regular file holding a torn picture is taken away; a device or anything else that
    // was named is never removed.
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // A failing close counts only when the write had succeeded, so the first error is the one
    // reported.
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        if (regular) {
            ::unlink(path.c_str());
        }
        return "The picture could not be saved as \"" + path + "\": " + std::strerror(error) + ".";
    }
    return "";
}

std::string SamplesClipboardText(const uint8_t* a, const uint8_t* b, int blocks) {
    // Any blocks value below 1 still gives 512 lines, and any value above 63 gives 32256 lines.
    // Both a and b must hold that many bytes.
    const int lines = std::clamp(blocks, 1, kLargestBlocks) * kSamplesPerBlock;
    std::string text;
    text.reserve(static_cast<std::size_t>(lines) * 9);
    char line[16];
    for (int i = 0; i < lines; ++i) {
        // Three right-aligned digits each: the width alone pads as the blank flag would.
        std::snprintf(line, sizeof line, "%3u\t%3u\t\n", static_cast<unsigned>(a[i]),
                      static_cast<unsigned>(b[i]));
        // Each line is exactly 9 bytes. For example, samples 7 and 200 give "  7\t200\t\n", which
        // is why nine bytes per line are reserved.
        text += line;
    }
    return text;
}

} // namespace k740
