// Short-lived accessors of one section of a settings file: keys (TPFile) and the raw data block
// that follows the section's keys (TFile).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace k740 {

class TPFile {
public:
    // The file name is resolved against the settings directory (ResolveSettingsPath).
    TPFile(std::string section, const std::string& fileName);

    int ReadInt(std::string_view key, int fallback) const;
    // Fills buffer with at most size - 1 characters; true when something non-empty was delivered.
    bool ReadString(std::string_view key, char* buffer, std::size_t size,
                    std::string_view fallback) const;
    // The same read as a string of at most size - 1 characters.
    std::string ReadString(std::string_view key, std::size_t size, std::string_view fallback) const;
    bool WriteString(std::string_view key, std::string_view text);
    bool WriteInt(std::string_view key, int value);
    bool Flush();

    const std::string& Path() const { return path_; }

private:
    std::string section_;
    std::string path_;
};

class TFile {
public:
    TFile(std::string section, const std::string& fileName);

    // Appends "\n--- begin ---\n", the data and "\n---  end  ---\n" to the existing file, which
    // no one else may have open for a block at the same time. A failed append is taken back.
    bool WriteBlock(std::span<const std::uint8_t> data);

    // Copies length bytes of the first block of the section into destination. Fails, leaving
    // destination untouched, when there is no such block or the block or destination is shorter.
    bool ReadBlock(std::span<std::uint8_t> destination, int length) const;

private:
    std::string section_;
    std::string path_;
};

// The block read over a file's bytes already in memory.
bool ReadBlockFrom(std::string_view fileBytes, std::string_view section,
                   std::span<std::uint8_t> destination, int length);

} // namespace k740
