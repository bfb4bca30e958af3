// Fuzzes the data block reader: any file, length and destination size must either copy exactly
// the block's first bytes or fail without touching the destination.
#include "platform/profile.h"
#include "settings/pfile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const char* sections[] = {"Channel_A", "Channel_B", "channel_a"};
    const char* section = sections[data[0] % 3];
    const std::size_t capacity = data[1] | (data[2] & 0x7f) << 8;
    const bool useStoredLength = data[3] & 1;
    const std::string file(reinterpret_cast<const char*>(data) + 4, size - 4);

    const k740::ProfileDocument document(file);
    const int length = useStoredLength ? document.ReadInt(section, "Lenght", 0)
                                       : static_cast<int>(data[3] >> 1) * 13 - 64;
    // An exactly sized heap buffer, so the sanitizer sees any write past it.
    std::vector<std::uint8_t> destination(capacity, 0xA5);
    const bool read = k740::ReadBlockFrom(file, section, destination, length);
    const auto block = document.FirstBlock(section);
    if (!read) {
        for (std::uint8_t byte : destination)
            Check(byte == 0xA5);
        return 0;
    }
    Check(block.has_value() && length >= 0 && static_cast<std::size_t>(length) <= block->size &&
          static_cast<std::size_t>(length) <= capacity);
    Check(length == 0 || std::memcmp(destination.data(), file.data() + block->offset,
                                     static_cast<std::size_t>(length)) == 0);
    return 0;
}
