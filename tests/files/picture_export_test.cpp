// Picture and clipboard export: the white-background rule, BMP and PNG files decoded back to
// the display's pixels, a failed write reported, and the fixed 9-byte clipboard lines.
#include "files/picture_export.h"
#include "support/temp_dir.h"
#include "wire/little_endian.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

namespace k740 {
namespace {

namespace fs = std::filesystem;

// Reads four bytes at `at` as one big-endian 32-bit value, the byte order PNG uses for chunk
// lengths and the IHDR width and height. BMP fields are read with GetU32 instead. It does no
// bounds check, so the caller must make sure at + 3 lies inside b.
uint32_t Be32(const std::vector<uint8_t>& b, std::size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// Black everywhere except four marked pixels. The near-black 0x000001 at the origin must survive
// the white-background rule. Pure green sits at the bottom-right corner (499, 255), an arbitrary
// colour at (10, 200), and white at the top-right corner. The corners show whether rows or columns
// come out reversed.
Raster TestRaster() {
    Raster raster;
    raster.Fill(0x000000);
    raster.SetPixel(0, 0, 0x000001, RasterOp::Copy);
    raster.SetPixel(499, 255, 0x00FF00, RasterOp::Copy);
    raster.SetPixel(10, 200, 0x123456, RasterOp::Copy);
    raster.SetPixel(499, 0, 0xFFFFFF, RasterOp::Copy);
    return raster;
}

// Pixels are indexed row by row as y * 500 + x, so (499, 255) is index 255 * 500 + 499 = 127999,
// the last one. Pixel 1 is plain filled black: it stays 0 without the white background and becomes
// 0xFFFFFF with it. Only exactly 0x000000 is replaced.
TEST(PictureExport, WhiteBackgroundTurnsOnlyPureBlackWhite) {
    const Raster raster = TestRaster();
    const ExportPicture own = CapturePicture(raster, false);
    const ExportPicture white = CapturePicture(raster, true);
    ASSERT_EQ(white.pixels.size(), 500u * 256u);
    EXPECT_EQ(own.pixels[1], 0x000000u);
    EXPECT_EQ(white.pixels[1], 0xFFFFFFu);
    EXPECT_EQ(white.pixels[0], 0x000001u) << "(0, 0, 1) is not black";
    EXPECT_EQ(white.pixels[255 * 500 + 499], 0x00FF00u);
    EXPECT_EQ(white.pixels[200 * 500 + 10], 0x123456u);
}

TEST(PictureExport, BmpHoldsTheDisplayPixelsBottomUp) {
    const ExportPicture picture = CapturePicture(TestRaster(), false);
    const std::vector<uint8_t> bmp = EncodeBmp(picture);
    // The file is a 54-byte header followed by 256 rows of 500 * 3 = 1500 bytes. 1500 is already a
    // multiple of 4, so the rows need no padding bytes.
    ASSERT_EQ(bmp.size(), 54u + 1500u * 256u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(GetU32(&bmp[2]), bmp.size());
    // Offset 10 holds where the pixel data starts, 18 the width and 22 the height. The height is
    // positive here, which in BMP means the rows are stored bottom-up.
    EXPECT_EQ(GetU32(&bmp[10]), 54u);
    EXPECT_EQ(GetU32(&bmp[18]), 500u);
    EXPECT_EQ(GetU32(&bmp[22]), 256u);
    // Maps display (x, y) to file row 255 - y, because the bottom display row is stored first.
    // Each pixel's bytes are in blue, green, red order. For example (0, 0) starts at 54 + 255 *
    // 1500 = 382554.
    auto pixel = [&](int x, int y) {
        const std::size_t at = 54 + static_cast<std::size_t>(255 - y) * 1500 + x * 3;
        return static_cast<Rgb>(bmp[at + 2] << 16 | bmp[at + 1] << 8 | bmp[at]);
    };
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 500; ++x) {
            ASSERT_EQ(pixel(x, y), picture.pixels[static_cast<std::size_t>(y * 500 + x)])
                << x << "," << y;
        }
    }
}

TEST(PictureExport, PngInflatesToTheDisplayPixels) {
    const ExportPicture picture = CapturePicture(TestRaster(), true);
    const std::vector<uint8_t> png = EncodePng(picture);
    // 8 bytes of signature plus a 25-byte IHDR chunk (length, type, 13 data bytes, CRC) plus two
    // 12-byte chunks with no data is the size with no pixel data at all. Any real picture must be
    // larger.
    ASSERT_GT(png.size(), 8u + 25u + 12u + 12u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_EQ(Be32(png, 8), 13u);
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(Be32(png, 16), 500u);
    EXPECT_EQ(Be32(png, 20), 256u);
    // The test expects a single IDAT chunk directly after IHDR, at offset 8 + 25 = 33.
    const std::size_t idat = 8 + 25;
    ASSERT_EQ(std::string(png.begin() + idat + 4, png.begin() + idat + 8), "IDAT");
    const uint32_t length = Be32(png, idat);
    // The chunk's CRC covers its type and data.
    EXPECT_EQ(Be32(png, idat + 8 + length),
              crc32(0, png.data() + idat + 4, static_cast<uInt>(4 + length)));
    // Each scanline is one filter byte plus 500 * 3 colour bytes, 1501 in all, so 256 rows inflate
    // to exactly 384256 bytes.
    std::vector<uint8_t> raw(256 * 1501);
    uLongf rawSize = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &rawSize, png.data() + idat + 8, length), Z_OK);
    ASSERT_EQ(rawSize, raw.size());
    for (int y = 0; y < 256; ++y) {
        // Every row uses filter type 0, so the raw bytes are the pixels themselves. They are in
        // red, green, blue order, the reverse of the BMP byte order.
        ASSERT_EQ(raw[static_cast<std::size_t>(y) * 1501], 0);
        for (int x = 0; x < 500; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * 1501 + 1 + x * 3;
            ASSERT_EQ(static_cast<Rgb>(raw[at] << 16 | raw[at + 1] << 8 | raw[at + 2]),
                      picture.pixels[static_cast<std::size_t>(y * 500 + x)]);
        }
    }
    // IEND carries no data, so its type sits 8 bytes before the end, followed only by its 4-byte
    // CRC.
    EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
}

// The uppercase ".PNG" name, which also holds a space and a UTF-8 letter, must produce the PNG
// signature byte 0x89. No extension and ".bmp" both produce a BMP starting with 'B'. An empty
// result means the save succeeded.
TEST(PictureExport, FileFormatFollowsTheExtensionAndFailuresAreWorded) {
    const test::TempDir temp("export");
    const fs::path dir = temp.Path();
    const ExportPicture picture = CapturePicture(TestRaster(), false);
    const struct {
        const char* name;
        char first;
    } cases[] = {{"d\xC3\xA4ta shot.PNG", '\x89'}, {"plain", 'B'}, {"shot.bmp", 'B'}};
    for (const auto& c : cases) {
        const fs::path path = dir / c.name;
        EXPECT_EQ(SavePicture(path.string(), picture), "") << c.name;
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(in.get(), static_cast<unsigned char>(c.first)) << c.name;
    }
    // The parent directory does not exist, so the message must carry both the fixed wording and
    // the system's error text.
    const std::string missing = SavePicture((dir / "no dir" / "x.bmp").string(), picture);
    EXPECT_NE(missing.find("could not be saved"), std::string::npos);
    EXPECT_NE(missing.find("No such file"), std::string::npos) << missing;
    // A file size limit makes the write fail part way, as a full disk does.
    rlimit old{};
    // The old limit is kept so it can be restored. SIGXFSZ is ignored because its default action
    // ends the process; with it ignored, the over-limit write fails with an error instead.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 1000 bytes is far less than the encoded picture, so the write stops part way.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string full = SavePicture((dir / "full.png").string(), picture);
    // The limit and the handler are restored before the expectations run, so a failing check
    // cannot leave later tests under the small limit.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(full.find("too large"), std::string::npos) << full;
    EXPECT_FALSE(fs::exists(dir / "full.png")) << "the torn picture is taken away";
}

// Each line is A right-aligned in three characters, a tab, B the same way, a tab and a newline: 9
// bytes. The third argument times 512 gives the line count, 512 for 1 and 63 * 512 = 32256 for 63.
// That makes index 32255 the last sample exported.
TEST(ClipboardText, NineByteLinesOfBothChannels) {
    std::vector<uint8_t> a(32768), b(32768);
    a[0] = 7;
    b[0] = 200;
    a[1] = 255;
    b[1] = 0;
    a[32255] = 42;
    b[32255] = 99;
    const std::string one = SamplesClipboardText(a.data(), b.data(), 1);
    EXPECT_EQ(one.size(), 512u * 9u);
    EXPECT_EQ(one.substr(0, 18), "  7\t200\t\n255\t  0\t\n");
    // Lines end with a bare newline only.
    EXPECT_EQ(one.find('\r'), std::string::npos);

    const std::string full = SamplesClipboardText(a.data(), b.data(), 63); // zoom 64
    EXPECT_EQ(std::count(full.begin(), full.end(), '\n'), 32256);
    EXPECT_EQ(full.size(), 32256u * 9u);
    EXPECT_EQ(full.substr(full.size() - 9), " 42\t 99\t\n");
    for (std::size_t i = 0; i < full.size(); i += 9) {
        ASSERT_EQ(full[i + 3], '\t');
        ASSERT_EQ(full[i + 7], '\t');
        ASSERT_EQ(full[i + 8], '\n');
    }
}

} // namespace
} // namespace k740
