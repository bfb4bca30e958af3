// Locating the image header, descrambling a configuration from its sync byte on and the
// clear/send/done handshake with ConfigReg.
#include "instrument/fpga_loader.h"

#include "instrument/fpga_image.h"
#include "instrument/instrument_operations.h"
#include "instrument/register_access.h"
#include "wire/little_endian.h"

#include <algorithm>
#include <vector>

namespace k740 {

namespace {

// The header search covers image offsets 0 to 99, so the marker words must start there; the
// built-in image puts them at 12.
constexpr size_t kHeaderWindow = 100;
// The descrambled sync byte must sit between configuration offsets 67 and 71; the built-in image
// places it at 69.
constexpr size_t kSyncFirst = 67;
constexpr size_t kSyncLast = 71;
// No more than this many bytes from a configuration's start are read, and never past the image
// end.
constexpr size_t kConfigurationBound = 6819;
constexpr size_t kTransferBufferBytes = 7168;
constexpr uint8_t kConfigDone = 0x40;

} // namespace

FpgaLoader::FpgaLoader(std::span<const uint8_t> image, std::array<uint8_t, 4> key)
    : image_(image), key_(key) {}

// A match sets header_found_, so a loader scans only once; a failed scan is repeated on the next
// Load.
bool FpgaLoader::LocateHeader() {
    for (size_t at = 0; at < kHeaderWindow && at + 12 <= image_.size(); ++at) {
        if (GetU32(&image_[at]) == kFpgaMarker0 && GetU32(&image_[at + 4]) == kFpgaMarker1) {
            highest_index_ = GetU32(&image_[at + 8]);
            table_ = at + 12;
            header_found_ = true;
            return true;
        }
    }
    return false;
}

uint8_t FpgaLoader::Plain(size_t config_start, size_t offset) const {
    return image_[config_start + offset] ^ key_[offset % 4];
}

int FpgaLoader::Load(int mode) {
    loaded_mode_ = -1;
    if (!header_found_ && !LocateHeader())
        return kResultFpgaHeader;
    if (mode < 0 || static_cast<uint32_t>(mode) > highest_index_)
        return kResultFpgaIndex;
    const size_t entry = table_ + 4 * static_cast<size_t>(mode);
    // An offset table pointing outside the image is as good as no header.
    if (entry + 4 > image_.size())
        return kResultFpgaHeader;
    // Table offsets count from the table start, not the image start: mode 1 of the built-in image
    // lies at table + 12 + 6089.
    const size_t start = table_ + GetU32(&image_[entry]);
    if (start >= image_.size())
        return kResultFpgaHeader;
    const size_t end = std::min(image_.size(), start + kConfigurationBound);
    int result = kResultFpgaNotDone;
    // A sync failure is not retried because the descrambled bytes would be the same; the handshake
    // failures get a second attempt.
    for (int attempt = 0; attempt < 2; ++attempt) {
        result = Attempt(start, end);
        if (result == kResultOk || result == kResultFpgaSync)
            break;
    }
    if (result == kResultOk)
        loaded_mode_ = mode;
    return result;
}

int FpgaLoader::Attempt(size_t start, size_t end) {
    const size_t length = end - start;
    SelectPortMode(0);
    WriteRegister(ConfigReg, 0x64);
    SettleCentiseconds(2);
    WriteRegister(ConfigReg, 0xE4);
    SettleCentiseconds(5);

    // The built-in preamble bytes are all below 0x80, so the first 0xFF found is the sync byte.
    size_t sync = 0;
    while (sync < length && sync <= kSyncLast && Plain(start, sync) != 0xFF)
        ++sync;
    if (sync < kSyncFirst || sync > kSyncLast || sync + 5 > length)
        return kResultFpgaSync;

    if (ReadRegister(ConfigReg) & kConfigDone)
        return kResultFpgaNotCleared;
    SettleCentiseconds(2);

    const uint32_t b1 = Plain(start, sync + 1), b2 = Plain(start, sync + 2);
    const uint32_t b3 = Plain(start, sync + 3), b4 = Plain(start, sync + 4);
    // The length is spread over four bytes: for L = 6000 they are 0x00, 0x01, 0x77, 0x00, giving
    // 4096 + 1904 = 6000, so reached = 69 + 6000 + 20 = 6089.
    const size_t stream = ((b1 & 0x0F) << 20) | (b2 << 12) | (b3 << 4) | (b4 >> 4);
    // The cap keeps a damaged length field from reading past the bound or the image end.
    const size_t reached = std::min(sync + stream + 20, length);
    std::vector<uint8_t> buffer(kTransferBufferBytes, 0);
    for (size_t offset = sync; offset < reached; ++offset)
        buffer[offset - sync] = Plain(start, offset);
    SendFpgaConfiguration(buffer.data(), static_cast<uint32_t>(reached));
    buffer.clear();

    SettleCentiseconds(2);
    return (ReadRegister(ConfigReg) & kConfigDone) ? kResultOk : kResultFpgaNotDone;
}

int LoadFpga(int mode) {
    // There is one loader per process, so the header is located once and LoadedMode keeps its
    // value between calls.
    static FpgaLoader loader(BuiltInFpgaImage(), kFpgaKey);
    return loader.Load(mode);
}

} // namespace k740
