// Private-profile files: "[section]" and "key=value" lines read and written with the classic
// semantics (case-insensitive names, caller's defaults), keeping every other byte of a file intact.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace k740 {

// The raw block markers of data files. A block is the bytes between the two markers; it follows
// the keys of its section and is never parsed as lines.
inline constexpr std::string_view kBlockBegin = "\n--- begin ---\n";
inline constexpr std::string_view kBlockEnd = "\n---  end  ---\n";

// One parsed profile file held in memory. Lookups and edits never touch the disk.
class ProfileDocument {
public:
    struct Block {
        std::string section; // the section whose keys precede the block
        std::size_t offset;  // first data byte
        std::size_t size;    // data bytes up to the end marker
    };

    explicit ProfileDocument(std::string bytes = {});
    // The parsed lines refer into the bytes, so copies parse their own bytes again.
    ProfileDocument(const ProfileDocument& other);
    ProfileDocument(ProfileDocument&& other);
    ProfileDocument& operator=(const ProfileDocument& other);
    ProfileDocument& operator=(ProfileDocument&& other);

    // The trimmed value of the first matching key of the first matching section.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    // Replaces the key's value, or adds the key after the last key of its section, or adds the
    // section at the end. Refuses names and values that would change the line structure.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    // The value, or the fallback when the section or key is missing, cut to size - 1 characters.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback, std::size_t size) const;

    // The leading decimal number of the value; the fallback when it is missing or empty.
    int ReadInt(std::string_view section, std::string_view key, int fallback) const;

    // The first raw block that follows the keys of a section of that name.
    std::optional<Block> FirstBlock(std::string_view section) const;

    const std::string& Bytes() const { return bytes_; }

private:
    enum class LineKind { Other, Section, Key };
    struct Line {
        LineKind kind;
        std::size_t begin; // first byte of the line
        std::size_t end;   // one past the last byte, newline included
        std::string_view name;
        std::string_view value;
        int section; // index into sectionNames_, -1 before the first section
    };

    // The first end marker at or after a position, remembered across one parse.
    class EndMarkers {
    public:
        std::size_t First(std::string_view all, std::size_t from);

    private:
        bool searched_ = false;
        std::size_t found_ = 0;
    };

    void Parse();
    std::optional<std::size_t> SkipBlock(std::size_t dataStart, std::string_view lengthText,
                                         int section, EndMarkers& endMarkers);
    std::string_view NewLine() const;

    std::string bytes_;
    std::vector<Line> lines_;
    std::vector<std::string_view> sectionNames_;
    std::vector<Block> blocks_;
};

// Case-insensitive comparison of ASCII names, as the profile functions match sections and keys.
bool EqualNoCase(std::string_view a, std::string_view b);

// Copies at most size - 1 characters of the value (or of the fallback when the file, section or
// key is missing) into buffer and terminates it; returns the number of characters copied.
std::size_t ReadProfileString(const std::string& file, std::string_view section,
                              std::string_view key, std::string_view fallback, char* buffer,
                              std::size_t size);

// The same read, returned as a string cut to size - 1 characters.
std::string ReadProfileString(const std::string& file, std::string_view section,
                              std::string_view key, std::string_view fallback, std::size_t size);

// The leading decimal number of the value (0 when it has none); the fallback when the file,
// section or key is missing or the value is empty. Values beyond 32 bits saturate.
int ReadProfileInt(const std::string& file, std::string_view section, std::string_view key,
                   int fallback);

// Sets a key, creating the section and the file when needed. The file is replaced atomically:
// after a crash or a failed write either the old or the new file is on disk, never a torn one.
bool WriteProfileString(const std::string& file, std::string_view section, std::string_view key,
                        std::string_view value);

// Applies several edits to the file and replaces it once; nothing is written when an edit fails
// or nothing changed. The file is created when missing; an unreadable one is left alone.
bool EditProfile(const std::string& file, const std::function<bool(ProfileDocument&)>& edit);

// Makes every completed write of the file durable (the directory entry of its last replacement
// included) before the file is opened by other means.
bool FlushProfile(const std::string& file);

// The leading decimal number of a text, as the integer reads take it.
int LeadingInteger(std::string_view text);

// Profile files larger than this are treated as unreadable rather than loaded into memory.
inline constexpr std::size_t kMaxProfileBytes = 16 * 1024 * 1024;

// Writes every byte, retrying short writes; false on the first failure.
bool WriteAllBytes(int fd, std::string_view bytes);

// The whole file, or nothing when it is missing, unreadable or too large.
std::optional<std::string> ReadWholeFile(const std::string& file);

} // namespace k740
