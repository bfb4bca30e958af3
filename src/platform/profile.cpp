// Private-profile files: parsing that skips raw data blocks, key edits that keep every other
// byte, and atomic replacement of the file on disk.
#include "platform/profile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace k740 {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBeginLine = "--- begin ---";
// The newline before the dashes belongs to the marker, so a block's data never includes the
// newline that ends it.
constexpr std::string_view kEndLine = "\n---  end  ---"; // followed by a newline or the file end

// The length of the end marker at a position with its line terminator ("\n", "\r\n", or a lone
// "\r" or nothing at the end of the file), or 0 when there is none. Terminating the file's last
// line therefore never makes or breaks a marker.
std::size_t EndMarkerLength(std::string_view all, std::size_t at) {
    if (!all.substr(at).starts_with(kEndLine))
        return 0;
    const std::string_view rest = all.substr(at + kEndLine.size());
    if (rest.empty())
        return kEndLine.size();
    if (rest.starts_with('\n') || rest == "\r")
        return kEndLine.size() + 1;
    if (rest.starts_with("\r\n"))
        return kEndLine.size() + 2;
    // Other text after the dashes on the same line, such as "---  end  ---x", is not a marker.
    return 0;
}

// Stray carriage returns count as blanks, so a line's value never depends on its terminator.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool HasAny(std::string_view text, std::string_view chars) {
    return text.find_first_of(chars) != std::string_view::npos;
}

// Names and values that would not read back as written, or would add lines, are refused.
bool ValidSection(std::string_view name) {
    // The character sets are built with explicit lengths so the embedded NUL is part of the set. A
    // plain literal would stop at it.
    return !name.empty() && Trim(name) == name && !HasAny(name, std::string_view("]\r\n\0", 4));
}

bool ValidKey(std::string_view key) {
    // A leading '[', ';' or '#' would make Parse read the line as a section header or a comment.
    return !key.empty() && Trim(key) == key && !HasAny(key, std::string_view("=\r\n\0", 4)) &&
           key.front() != '[' && key.front() != ';' && key.front() != '#';
}

bool ValidValue(std::string_view value) {
    return !HasAny(value, std::string_view("\r\n\0", 3));
}

// ASCII only and independent of the locale.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

enum class LoadResult { Loaded, Missing, Failed };

LoadResult LoadFile(const std::string& file, std::string& bytes) {
    // O_NONBLOCK keeps the open from hanging on a FIFO, which S_ISREG then refuses. ENOENT is
    // reported as Missing so an edit can create the file.
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? LoadResult::Missing : LoadResult::Failed;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > kMaxProfileBytes) {
        close(fd);
        return LoadResult::Failed;
    }
    bytes.clear();
    char chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        // The size cap is checked again while reading, because the file can grow after fstat.
        if (got < 0 || bytes.size() + static_cast<std::size_t>(got) > kMaxProfileBytes) {
            close(fd);
            return LoadResult::Failed;
        }
        if (got == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
    return LoadResult::Loaded;
}

// "a.ini" gives ".", "/a.ini" gives "/", and "d/a.ini" gives "d".
std::string DirectoryOf(const std::string& file) {
    const auto slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

// The file's own path when it is a symbolic link, so that replacing it keeps the link.
std::string ReplacementTarget(const std::string& file) {
    char resolved[PATH_MAX];
    // realpath fails for a file that does not exist yet; the path as given is then used, so the
    // new file is created there.
    if (realpath(file.c_str(), resolved) != nullptr)
        return resolved;
    return file;
}

// Writes a complete new copy next to the file, syncs it and renames it over the old one.
bool ReplaceFile(const std::string& target, const std::string& bytes) {
    // The temporary file is in the target's directory, so rename stays on one file system and
    // replaces the target in a single step.
    std::string temporary = target + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    struct stat old {};
    // mkstemp creates the file with mode 0600. The old file's permission bits are copied, or 0644
    // is used for a new file.
    const mode_t mode = stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    const bool written = fchmod(fd, mode) == 0 && WriteAllBytes(fd, bytes) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    // On any failure the temporary file is removed and the old file is left as it was.
    if (!written || !closed || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// A missing or unreadable file reads as an empty one, so every key gives its fallback.
ProfileDocument LoadDocument(const std::string& file) {
    std::string bytes;
    if (LoadFile(file, bytes) != LoadResult::Loaded)
        bytes.clear();
    return ProfileDocument(std::move(bytes));
}

} // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

// Leading blanks and one sign are allowed, and digits are read up to the first non-digit. The
// magnitude stops at 2^32 so long digit runs cannot overflow, then the result is clamped to int.
// For example, "  -12abc" gives -12, "99999999999" gives INT_MAX, and "" or "x" gives 0.
int LeadingInteger(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        magnitude = std::min<std::int64_t>(magnitude * 10 + (c - '0'), std::int64_t{1} << 32);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// Searches only forward from where the last search ended, so that many begin lines without an
// end marker cost one pass over the file rather than one pass each.
std::size_t ProfileDocument::EndMarkers::First(std::string_view all, std::size_t from) {
    // Parse calls this with increasing starts. A cached npos therefore also holds for any later
    // start, and a cached hit is reused while it is not before the start.
    if (searched_ && (found_ == std::string_view::npos || found_ >= from))
        return found_;
    searched_ = true;
    // Candidates followed by other text are skipped, and the search continues from the next byte.
    for (found_ = all.find(kEndLine, from); found_ != std::string_view::npos;
         found_ = all.find(kEndLine, found_ + 1)) {
        if (EndMarkerLength(all, found_) > 0)
            break;
    }
    return found_;
}

ProfileDocument::ProfileDocument(std::string bytes) : bytes_(std::move(bytes)) {
    Parse();
}

// lines_, sectionNames_ and blocks_ hold views into bytes_, so every copy or move parses its own
// buffer again rather than keeping views into the other object.
ProfileDocument::ProfileDocument(const ProfileDocument& other) : bytes_(other.bytes_) {
    Parse();
}

ProfileDocument::ProfileDocument(ProfileDocument&& other) : bytes_(std::move(other.bytes_)) {
    Parse();
    // The moved-from object is emptied and parsed so its views stay consistent with its bytes.
    other.bytes_.clear();
    other.Parse();
}

ProfileDocument& ProfileDocument::operator=(const ProfileDocument& other) {
    if (this != &other) {
        bytes_ = other.bytes_;
        Parse();
    }
    return *this;
}

ProfileDocument& ProfileDocument::operator=(ProfileDocument&& other) {
    if (this != &other) {
        bytes_ = std::move(other.bytes_);
        Parse();
        other.bytes_.clear();
        other.Parse();
    }
    return *this;
}

// Each line keeps its byte range [begin, end) including its terminator, and the index of the
// section it lies in (-1 before the first header).
void ProfileDocument::Parse() {
    lines_.clear();
    sectionNames_.clear();
    blocks_.clear();
    std::size_t pos = bytes_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    int section = -1;
    std::string_view lengthText; // the section's "Lenght", which sizes its block
    EndMarkers endMarkers;
    const std::string_view all(bytes_);
    while (pos < all.size()) {
        const std::size_t newline = all.find('\n', pos);
        const std::size_t contentEnd = newline == std::string_view::npos ? all.size() : newline;
        const std::size_t end = newline == std::string_view::npos ? all.size() : newline + 1;
        std::string_view content = all.substr(pos, contentEnd - pos);
        if (!content.empty() && content.back() == '\r')
            content.remove_suffix(1);
        // A begin line counts only when a newline follows, since the data starts after it. When
        // SkipBlock finds no end, the line falls through and is parsed as an ordinary line.
        if (content == kBeginLine && newline != std::string_view::npos) {
            if (const auto after = SkipBlock(end, lengthText, section, endMarkers)) {
                // The whole block, from the begin line through the end marker's terminator,
                // becomes one Other line, so Find and Set never look inside the data.
                lines_.push_back({LineKind::Other, pos, *after, {}, {}, section});
                pos = *after;
                continue;
            }
        }
        const std::string_view text = Trim(content);
        Line line{LineKind::Other, pos, end, {}, {}, section};
        if (text.starts_with('[')) {
            const std::size_t close = text.find(']');
            // The name runs to the first ']', or to the end of the line when there is none.
            // Duplicate names get separate indexes.
            const std::string_view name =
                Trim(text.substr(1, close == std::string_view::npos ? close : close - 1));
            section = static_cast<int>(sectionNames_.size());
            sectionNames_.push_back(name);
            // Each section's length applies only to blocks inside that section.
            lengthText = {};
            line = {LineKind::Section, pos, end, name, {}, section};
        } else if (!text.starts_with(';') && !text.starts_with('#')) {
            const std::size_t equals = text.find('=');
            const std::string_view key = Trim(text.substr(0, equals));
            // Lines without '=' or with an empty key stay Other and are kept byte for byte.
            if (equals != std::string_view::npos && !key.empty()) {
                line = {LineKind::Key, pos, end, key, Trim(text.substr(equals + 1)), section};
                // Only the first "Lenght" seen before a block sizes it; a "Lenght" written after
                // the block has not been read yet.
                if (section >= 0 && lengthText.empty() && EqualNoCase(key, "Lenght"))
                    lengthText = line.value;
            }
        }
        lines_.push_back(line);
        pos = end;
    }
}

// A block ends where its section's "Lenght" says, when the end marker is there; otherwise at the
// first end marker. Without an end marker the begin line is an ordinary line.
std::optional<std::size_t> ProfileDocument::SkipBlock(std::size_t dataStart,
                                                      std::string_view lengthText, int section,
                                                      EndMarkers& endMarkers) {
    const std::string_view all(bytes_);
    std::size_t dataEnd = std::string_view::npos;
    // A negative or absent length falls back to searching for the first marker. For example, with
    // Lenght=5 and data "abcde" followed by "\n---  end  ---\n", the position dataStart+5 holds a
    // 15-byte marker, so the block ends there even if a marker-like text appears inside longer
    // data.
    const int length = lengthText.empty() ? -1 : LeadingInteger(lengthText);
    // The bound check keeps dataStart + length inside the buffer before EndMarkerLength is called.
    if (length >= 0 && static_cast<std::size_t>(length) <= all.size() - dataStart &&
        EndMarkerLength(all, dataStart + length) > 0)
        dataEnd = dataStart + length;
    else
        dataEnd = endMarkers.First(all, dataStart);
    if (dataEnd == std::string_view::npos)
        return std::nullopt;
    // Blocks before any section header get an empty section name.
    const std::string name = section >= 0 ? std::string(sectionNames_[section]) : std::string();
    blocks_.push_back({name, dataStart, dataEnd - dataStart});
    return dataEnd + EndMarkerLength(all, dataEnd);
}

// Follows the first line's terminator; a file without any newline gets "\n".
std::string_view ProfileDocument::NewLine() const {
    const std::size_t newline = bytes_.find('\n');
    return (newline != std::string::npos && newline > 0 && bytes_[newline - 1] == '\r') ? "\r\n"
                                                                                        : "\n";
}

std::optional<std::string_view> ProfileDocument::Find(std::string_view section,
                                                      std::string_view key) const {
    // Only the first section of a matching name is searched, so keys in a later duplicate section
    // are never found. The first matching key within that section wins.
    const auto match =
        std::find_if(sectionNames_.begin(), sectionNames_.end(),
                     [&](std::string_view name) { return EqualNoCase(name, section); });
    if (match == sectionNames_.end())
        return std::nullopt;
    const int index = static_cast<int>(match - sectionNames_.begin());
    for (const Line& line : lines_) {
        if (line.kind == LineKind::Key && line.section == index && EqualNoCase(line.name, key))
            return line.value;
    }
    return std::nullopt;
}

// Every edit is a single replacement of bytes_ followed by a fresh Parse, which keeps all views
// valid.
bool ProfileDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (!ValidSection(section) || !ValidKey(key) || !ValidValue(value))
        return false;
    const std::string_view newLine = NewLine();
    std::string keyLine(key);
    keyLine += '=';
    keyLine += value;
    const auto match =
        std::find_if(sectionNames_.begin(), sectionNames_.end(),
                     [&](std::string_view name) { return EqualNoCase(name, section); });
    // The edit replaces the bytes [from, to) by text.
    std::size_t from = bytes_.size();
    std::size_t to = from;
    std::string text;
    // A lone carriage return at the end of the file is completed rather than doubled.
    const auto terminateLineBefore = [&](std::size_t at) {
        if (at > 0 && bytes_[at - 1] != '\n')
            text += bytes_[at - 1] == '\r' ? std::string_view("\n") : newLine;
    };
    // A missing section is appended at the end of the file with its one key.
    if (match == sectionNames_.end()) {
        terminateLineBefore(from);
        text += '[';
        text += section;
        text += ']';
        text += newLine;
        text += keyLine;
        text += newLine;
    } else {
        const int index = static_cast<int>(match - sectionNames_.begin());
        const auto inSection = [&](const Line& line) { return line.section == index; };
        // The first line carrying the section's index is its header, since lines before it belong
        // to earlier sections.
        const auto header = std::find_if(lines_.begin(), lines_.end(), inSection);
        const auto isKey = [&](const Line& line) {
            return inSection(line) && line.kind == LineKind::Key;
        };
        const auto same = std::find_if(lines_.begin(), lines_.end(), [&](const Line& line) {
            return isKey(line) && EqualNoCase(line.name, key);
        });
        // Only the content up to the terminator is replaced. The original key spelling is kept,
        // while the spacing around '=' becomes key=value.
        if (same != lines_.end()) {
            // Keep the key's spelling and the line's own terminator.
            from = same->begin;
            to = same->end;
            while (to > from && (bytes_[to - 1] == '\n' || bytes_[to - 1] == '\r'))
                --to;
            text = std::string(same->name) + '=';
            text += value;
        } else {
            const auto lastKey = std::find_if(lines_.rbegin(), lines_.rend(), isKey);
            // A new key goes right after the section's last key line, or after the header when
            // there is none. Comments and blocks after that point stay after it.
            from = to = lastKey != lines_.rend() ? lastKey->end : header->end;
            terminateLineBefore(from);
            text += keyLine;
            text += newLine;
        }
    }
    bytes_.replace(from, to - from, text);
    Parse();
    return true;
}

std::optional<ProfileDocument::Block> ProfileDocument::FirstBlock(std::string_view section) const {
    // Blocks are searched in file order across all sections of that name, unlike Find.
    for (const Block& block : blocks_) {
        if (EqualNoCase(block.section, section))
            return block;
    }
    return std::nullopt;
}

std::string ProfileDocument::ReadString(std::string_view section, std::string_view key,
                                        std::string_view fallback, std::size_t size) const {
    // size acts like a buffer size counting the terminator, so at most size - 1 characters are
    // returned. For example, size 4 with the value "abcdef" gives "abc". A present but empty value
    // gives "", not the fallback.
    if (size == 0)
        return {};
    const std::string_view text = Find(section, key).value_or(fallback);
    return std::string(text.substr(0, size - 1));
}

int ProfileDocument::ReadInt(std::string_view section, std::string_view key, int fallback) const {
    const auto value = Find(section, key);
    // An empty value gives the fallback; a non-numeric value such as "x" gives 0.
    return (value && !value->empty()) ? LeadingInteger(*value) : fallback;
}

bool WriteAllBytes(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is treated as a failure so the loop cannot spin forever.
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

std::optional<std::string> ReadWholeFile(const std::string& file) {
    std::string bytes;
    // Missing and unreadable files both give nullopt.
    if (LoadFile(file, bytes) != LoadResult::Loaded)
        return std::nullopt;
    return bytes;
}

std::string ReadProfileString(const std::string& file, std::string_view section,
                              std::string_view key, std::string_view fallback, std::size_t size) {
    return LoadDocument(file).ReadString(section, key, fallback, size);
}

std::size_t ReadProfileString(const std::string& file, std::string_view section,
                              std::string_view key, std::string_view fallback, char* buffer,
                              std::size_t size) {
    if (buffer == nullptr || size == 0)
        return 0;
    // ReadString already caps the text at size - 1 bytes, so the text and its NUL fit in the
    // buffer.
    const std::string text = ReadProfileString(file, section, key, fallback, size);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return text.size();
}

int ReadProfileInt(const std::string& file, std::string_view section, std::string_view key,
                   int fallback) {
    return LoadDocument(file).ReadInt(section, key, fallback);
}

// Edits are serialised across processes by a lock on the file's directory, so that two programs
// writing keys of one file at the same time do not lose each other's keys.
bool EditProfile(const std::string& file, const std::function<bool(ProfileDocument&)>& edit) {
    // A missing file loads as empty, so the first write creates it. When the edit fails, nothing
    // is written. The lock is released when the directory descriptor is closed.
    const std::string target = ReplacementTarget(file);
    const int directory = open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return false;
    std::string bytes;
    bool done = false;
    if (flock(directory, LOCK_EX) == 0 && LoadFile(target, bytes) != LoadResult::Failed) {
        ProfileDocument document(bytes);
        done =
            edit(document) && (document.Bytes() == bytes || ReplaceFile(target, document.Bytes()));
    }
    close(directory);
    return done;
}

bool WriteProfileString(const std::string& file, std::string_view section, std::string_view key,
                        std::string_view value) {
    return EditProfile(
        file, [&](ProfileDocument& document) { return document.Set(section, key, value); });
}

bool FlushProfile(const std::string& file) {
    const std::string target = ReplacementTarget(file);
    const int directory = open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return false;
    // Syncing the directory makes a completed rename durable on disk.
    const bool synced = fsync(directory) == 0;
    close(directory);
    return synced;
}

} // namespace k740
