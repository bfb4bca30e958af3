// The FPGA image built into the program: three configurations (normal, HT, roll mode) behind a
// marker header and an offset table, each scrambled with the program's four-byte key.
//
// Image: filler, u32 0x21F69CBA, u32 0xE38D0205, u32 highest configuration index, u32 offsets
// (relative to the table start). Descrambled configuration: a preamble free of 0xFF, then the
// stream the instrument receives: 0xFF sync, four length bytes giving L, the hardware mode, L + 10
// body bytes, and the CRC-32 (zlib) of the stream's first L + 16 bytes, little-endian.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace k740 {

constexpr uint32_t kFpgaMarker0 = 0x21F69CBA;
constexpr uint32_t kFpgaMarker1 = 0xE38D0205;
constexpr std::array<uint8_t, 4> kFpgaKey = {0x5A, 0xC3, 0x17, 0x8E};

// What the image builder is told; the defaults make the program's own image.
struct FpgaImageLayout {
    uint32_t marker_offset = 12;   // where the first marker word starts
    uint32_t highest_index = 2;    // the count field
    uint32_t configurations = 3;   // how many are stored
    uint32_t preamble = 69;        // sync byte offset within each configuration
    uint32_t stream_length = 6000; // L
};

constexpr uint32_t Crc32Update(uint32_t crc, uint8_t byte) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k)
        crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    return crc;
}

constexpr size_t FpgaConfigurationSize(const FpgaImageLayout& layout) {
    return layout.preamble + layout.stream_length + 20;
}

constexpr size_t FpgaImageSize(const FpgaImageLayout& layout) {
    return layout.marker_offset + 12 + 4 * layout.configurations +
           layout.configurations * FpgaConfigurationSize(layout);
}

// Writes the image into out (FpgaImageSize bytes). Usable at compile time and by tests.
constexpr void WriteFpgaImage(const FpgaImageLayout& layout, uint8_t* out) {
    auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    for (size_t i = 0; i < layout.marker_offset; ++i)
        out[i] = static_cast<uint8_t>('A' + i % 26);
    put32(layout.marker_offset, kFpgaMarker0);
    put32(layout.marker_offset + 4, kFpgaMarker1);
    put32(layout.marker_offset + 8, layout.highest_index);
    const size_t table = layout.marker_offset + 12;
    const size_t size = FpgaConfigurationSize(layout);
    const size_t first = 4 * layout.configurations;
    for (uint32_t mode = 0; mode < layout.configurations; ++mode) {
        const size_t relative = first + mode * size;
        put32(table + 4 * mode, static_cast<uint32_t>(relative));
        uint8_t* config = out + table + relative;
        uint32_t noise = 0x1234567u + mode * 0x9E3779B9u;
        auto next = [&] {
            noise = noise * 1664525u + 1013904223u;
            return static_cast<uint8_t>(noise >> 24);
        };
        for (size_t i = 0; i < layout.preamble; ++i)
            config[i] = static_cast<uint8_t>(next() & 0x7F);
        uint8_t* stream = config + layout.preamble;
        const uint32_t l = layout.stream_length;
        stream[0] = 0xFF;
        stream[1] = static_cast<uint8_t>((l >> 20) & 0x0F);
        stream[2] = static_cast<uint8_t>(l >> 12);
        stream[3] = static_cast<uint8_t>(l >> 4);
        stream[4] = static_cast<uint8_t>((l & 0x0F) << 4);
        stream[5] = static_cast<uint8_t>(mode);
        for (size_t i = 6; i < l + 16; ++i)
            stream[i] = next();
        uint32_t crc = 0xFFFFFFFFu;
        for (size_t i = 0; i < l + 16; ++i)
            crc = Crc32Update(crc, stream[i]);
        crc ^= 0xFFFFFFFFu;
        for (int i = 0; i < 4; ++i)
            stream[l + 16 + i] = static_cast<uint8_t>(crc >> (8 * i));
        for (size_t i = 0; i < size; ++i)
            config[i] ^= kFpgaKey[i % 4];
    }
}

// The program's own image.
std::span<const uint8_t> BuiltInFpgaImage();

} // namespace k740
