// Key access through the profile functions and raw blocks appended to and found in data files.
#include "settings/pfile.h"

#include "platform/profile.h"
#include "settings/settings_location.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace k740 {

// The path is resolved once, here. The accessor then uses it for every read and write, even if the
// current settings file name is swapped later.
TPFile::TPFile(std::string section, const std::string& fileName)
    : section_(std::move(section)), path_(ResolveSettingsPath(fileName)) {}

int TPFile::ReadInt(std::string_view key, int fallback) const {
    return ReadProfileInt(path_, section_, key, fallback);
}

bool TPFile::ReadString(std::string_view key, char* buffer, std::size_t size,
                        std::string_view fallback) const {
    return ReadProfileString(path_, section_, key, fallback, buffer, size) > 0;
}

std::string TPFile::ReadString(std::string_view key, std::size_t size,
                               std::string_view fallback) const {
    return ReadProfileString(path_, section_, key, fallback, size);
}

bool TPFile::WriteString(std::string_view key, std::string_view text) {
    return WriteProfileString(path_, section_, key, text);
}

bool TPFile::WriteInt(std::string_view key, int value) {
    // The value is stored as decimal text, so -12 becomes "-12", which ReadInt reads back as -12.
    return WriteString(key, std::to_string(value));
}

bool TPFile::Flush() {
    // WriteChannelBlock calls this before appending a block, so the section's keys reach the file
    // before the raw bytes do.
    return FlushProfile(path_);
}

TFile::TFile(std::string section, const std::string& fileName)
    : section_(std::move(section)), path_(ResolveSettingsPath(fileName)) {}

bool TFile::WriteBlock(std::span<const std::uint8_t> data) {
    // With O_APPEND every write lands at the current end. Without O_CREAT, a missing file fails
    // here instead of being created.
    const int fd = open(path_.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    // The non-blocking exclusive lock fails at once when another descriptor holds one, rather than
    // waiting. S_ISREG rejects directories and devices. The st_size read here is the length to cut
    // back to if the write fails.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    // The block is put together in one string so that the begin marker, the data and the end
    // marker go out in a single WriteAllBytes call.
    std::string bytes(kBlockBegin);
    bytes.append(reinterpret_cast<const char*>(data.data()), data.size());
    bytes += kBlockEnd;
    const bool written = WriteAllBytes(fd, bytes) && fsync(fd) == 0;
    if (!written) {
        // Take the partial block back; should that fail too, its missing end marker keeps
        // readers from taking it.
        const int restored = ftruncate(fd, info.st_size);
        // The truncate result is ignored, because the write's failure is what gets reported either
        // way.
        static_cast<void>(restored);
    }
    close(fd);
    return written;
}

bool ReadBlockFrom(std::string_view fileBytes, std::string_view section,
                   std::span<std::uint8_t> destination, int length) {
    // A negative length, or one longer than destination, fails before the file is parsed.
    if (length < 0 || static_cast<std::size_t>(length) > destination.size())
        return false;
    const ProfileDocument document{std::string(fileBytes)};
    const auto block = document.FirstBlock(section);
    // A block shorter than length fails. A longer block gives only its first length bytes: length
    // 3 of a 10-byte block copies bytes 0 to 2.
    if (!block || static_cast<std::size_t>(length) > block->size)
        return false;
    std::copy_n(document.Bytes().begin() + static_cast<std::ptrdiff_t>(block->offset), length,
                destination.begin());
    return true;
}

bool TFile::ReadBlock(std::span<std::uint8_t> destination, int length) const {
    const auto bytes = ReadWholeFile(path_);
    // An unreadable file fails the same way as a missing block and leaves destination untouched.
    return bytes && ReadBlockFrom(*bytes, section_, destination, length);
}

} // namespace k740
