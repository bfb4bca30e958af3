// Profile files: lookups with defaults, cut reads, integer reads, edits that keep the rest of the
// file, raw blocks, damaged files and the atomic replacement of the file.
#include "platform/profile.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace k740 {
namespace {

// Each test gets its own temporary directory. SetUp stops the test at once if the directory could
// not be made.
class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()); }
    // Writes the bytes exactly, replacing the file. The stream is a temporary, so it is closed and
    // flushed before the next statement runs.
    void Store(const std::string& bytes) { std::ofstream(file_, std::ios::binary) << bytes; }
    std::string Load() const {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Lists the directory without "." and ".." so tests can check that no temporary file is left
    // beside test.ini. The names come in readdir order.
    std::vector<std::string> DirectoryEntries() const {
        std::vector<std::string> names;
        DIR* directory = opendir(dir_.c_str());
        while (dirent* entry = readdir(directory)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(directory);
        return names;
    }
    test::TempDir temp_{"profile"};
    // dir_ and file_ depend on declaration order: temp_ is declared first, so it exists before its
    // path is read.
    std::string dir_ = temp_.Path();
    std::string file_ = dir_ + "/test.ini";
};

// A comment line, a value with spaces around it, a blank line, a section header in capitals and an
// empty value.
const std::string kSample = "; settings\n"
                            "[Vertical]\n"
                            "Range_A = 3 \n"
                            "ACDC_A=On\n"
                            "\n"
                            "[TIMEBASE]\n"
                            "timebase=17\n"
                            "Empty=\n";

// Section and key match without regard to case, and the value is trimmed ("3 " gives "3"). An
// empty value gives "" and not the default. A comment line is no key. A missing file, or a
// directory given as the file, gives the default.
TEST_F(ProfileFileTest, LookupIgnoresCaseAndFallsBackPerFileSectionAndKey) {
    Store(kSample);
    struct Case {
        std::string file, section, key, expected;
    };
    const std::vector<Case> cases = {
        {file_, "Vertical", "Range_A", "3"},
        {file_, "vertical", "RANGE_a", "3"},
        {file_, "TimeBase", "TimeBase", "17"},
        {file_, "TimeBase", "Empty", ""},
        {file_, "Vertical", "Missing", "dflt"},
        {file_, "Nowhere", "Range_A", "dflt"},
        {file_, "settings", "; settings", "dflt"},
        {dir_ + "/absent.ini", "Vertical", "Range_A", "dflt"},
        {dir_, "Vertical", "Range_A", "dflt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadProfileString(c.file, c.section, c.key, "dflt", 100), c.expected)
            << c.section << "/" << c.key << " in " << c.file;
    }
}

// With size 5, four characters "Osci" and a terminator at index 4 are written, and index 5 is left
// alone. The default is cut the same way. Size 1 writes only the terminator, and size 0 writes
// nothing.
TEST_F(ProfileFileTest, StringReadsAreCutToBufferSizeMinusOne) {
    Store("[S]\nName=Oscilloscope\n");
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(ReadProfileString(file_, "S", "Name", "", buffer, 5), 4u);
    EXPECT_STREQ(buffer, "Osci");
    EXPECT_EQ(buffer[5], 'x') << "nothing is written past the buffer";
    EXPECT_EQ(ReadProfileString(file_, "S", "Missing", "Default", buffer, 4), 3u);
    EXPECT_STREQ(buffer, "Def");
    EXPECT_EQ(ReadProfileString(file_, "S", "Name", "", buffer, 1), 0u);
    EXPECT_STREQ(buffer, "");
    buffer[0] = 'x';
    EXPECT_EQ(ReadProfileString(file_, "S", "Name", "", buffer, 0), 0u);
    EXPECT_EQ(buffer[0], 'x');
}

// Leading spaces are skipped, a sign is taken, and reading stops at the first non-digit: "-7xyz"
// gives -7, "3.9" gives 3 and "0x10" gives 0. A value with no digits gives 0, but an empty value
// gives the default. Numbers out of range are clamped to INT_MAX or INT_MIN.
TEST_F(ProfileFileTest, IntegerReadsTakeTheLeadingDecimalNumber) {
    Store("[N]\nplain=42\nsigned= -7xyz\nplus=+5\nword=abc\nhex=0x10\nempty=\n"
          "huge=99999999999\nhugeneg=-99999999999\ndecimal=3.9\n");
    struct Case {
        const char* key;
        int expected;
    };
    const Case cases[] = {{"plain", 42},  {"signed", -7},   {"plus", 5},       {"word", 0},
                          {"hex", 0},     {"empty", 1234},  {"huge", INT_MAX}, {"hugeneg", INT_MIN},
                          {"decimal", 3}, {"missing", 1234}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadProfileInt(file_, "N", c.key, 1234), c.expected) << c.key;
    EXPECT_EQ(ReadProfileInt(dir_ + "/absent.ini", "N", "plain", -1), -1);
}

// A replaced key keeps its stored spelling, and its line is rewritten as "Range_A=5" without
// spaces. A new key goes at the end of its section, before the blank line. A new section is
// appended at the end of the file. All other bytes stay as they were.
TEST_F(ProfileFileTest, WritesReplaceOrAddAndKeepEverythingElse) {
    Store(kSample);
    ASSERT_TRUE(WriteProfileString(file_, "vertical", "RANGE_A", "5"));
    ASSERT_TRUE(WriteProfileString(file_, "Vertical", "Shield_A", "Off"));
    ASSERT_TRUE(WriteProfileString(file_, "Cursor", "Cursor_0", "20"));
    ASSERT_TRUE(WriteProfileString(file_, "Cursor", "Cursor_1", "235"));
    EXPECT_EQ(Load(), "; settings\n"
                      "[Vertical]\n"
                      "Range_A=5\n"
                      "ACDC_A=On\n"
                      "Shield_A=Off\n"
                      "\n"
                      "[TIMEBASE]\n"
                      "timebase=17\n"
                      "Empty=\n"
                      "[Cursor]\n"
                      "Cursor_0=20\n"
                      "Cursor_1=235\n");
}

TEST_F(ProfileFileTest, WritesCreateTheFileAndKeepLineEndingsAndByteOrderMark) {
    const std::string created = dir_ + "/new.ini";
    ASSERT_TRUE(WriteProfileString(created, "Oscilloscope", "Number", "2"));
    EXPECT_EQ(ReadProfileInt(created, "OSCILLOSCOPE", "number", 0), 2);

    // The "\r\r\n" ending is kept byte for byte through the edit.
    Store("[S]\r\nName=A\r\r\n");
    EXPECT_EQ(ReadProfileString(file_, "S", "Name", "", 10), "A") << "stray CR is a blank";
    ASSERT_TRUE(WriteProfileString(file_, "S", "Name", "On"));
    EXPECT_EQ(ReadProfileString(file_, "S", "Name", "", 10), "On");
    EXPECT_EQ(Load(), "[S]\r\nName=On\r\r\n");

    // The last line "Top=2" has no newline. Editing ends it with the file's CRLF, and added keys
    // and sections use CRLF as well. The byte order mark stays at the front.
    Store("\xEF\xBB\xBF[Window]\r\nLeft=1\r\nTop=2");
    EXPECT_EQ(ReadProfileInt(file_, "Window", "Left", 0), 1);
    ASSERT_TRUE(WriteProfileString(file_, "Window", "Top", "7"));
    ASSERT_TRUE(WriteProfileString(file_, "Window", "Right", "700"));
    ASSERT_TRUE(WriteProfileString(file_, "Help", "Tipix_Help", "On"));
    EXPECT_EQ(Load(), "\xEF\xBB\xBF[Window]\r\nLeft=1\r\nTop=7\r\nRight=700\r\n"
                      "[Help]\r\nTipix_Help=On\r\n");
}

// Each refused write would put a newline or CR into the file, an '=' or ']' inside a name, or a
// name that reads as blank, a header or a comment. None of these writes may change a byte of the
// file.
TEST_F(ProfileFileTest, WritesThatWouldAddLinesAreRefused) {
    Store(kSample);
    const struct {
        const char *section, *key, *value;
    } refused[] = {
        {"Vertical", "Range_A", "1\n[Oscilloscope]\nUse=9"},
        {"Vertical", "Range_A", "1\r"},
        {"Vertical", "Range=A", "1"},
        {"Vertical", "", "1"},
        {"Vertical", " Range_A", "1"},
        {"Vertical", "[Range_A", "1"},
        {"Vertical", ";Range_A", "1"},
        {"Vert]ical", "Range_A", "1"},
        {"", "Range_A", "1"},
        {"Vertical\n", "Range_A", "1"},
    };
    for (const auto& r : refused)
        EXPECT_FALSE(WriteProfileString(file_, r.section, r.key, r.value)) << r.key << r.value;
    EXPECT_EQ(Load(), kSample);
}

// The keys, then the begin marker, the raw data and the end marker.
std::string WithBlock(const std::string& keys, const std::string& data) {
    return keys + std::string(kBlockBegin) + data + std::string(kBlockEnd);
}

TEST_F(ProfileFileTest, RawBlocksAreNeitherParsedNorChangedByKeyWrites) {
    // Block data that looks like lines of the file must stay opaque.
    std::string junk = "\n[Vertical]\nRange_A=9\n\r\n";
    // The length 17 keeps the embedded NUL, which would otherwise end the literal. The count is
    // NUL, 0xff and newline, then the 13-byte marker text and a newline.
    junk += std::string("\0\xff\n--- begin ---\n", 17);
    // Lenght gives the exact size of the data. The block's end therefore comes from the length,
    // not from the lines inside the data that look like markers.
    const std::string keys =
        "[Vertical]\nRange_A=1\n[Channel_A]\nLenght=" + std::to_string(junk.size()) + "\n";
    Store(WithBlock(keys, junk));
    EXPECT_EQ(ReadProfileInt(file_, "Vertical", "Range_A", -1), 1);

    ASSERT_TRUE(WriteProfileString(file_, "Vertical", "Range_B", "4"));
    ASSERT_TRUE(WriteProfileString(file_, "Channel_A", "Extra", "x"));
    ASSERT_TRUE(WriteProfileString(file_, "Channel_B", "Lenght", "0"));
    const ProfileDocument document(Load());
    EXPECT_EQ(document.Find("Vertical", "Range_A"), "1");
    EXPECT_EQ(document.Find("Vertical", "Range_B"), "4");
    EXPECT_EQ(document.Find("Channel_B", "Lenght"), "0");
    // A lowercase section name still finds the block.
    const auto block = document.FirstBlock("channel_a");
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(document.Bytes().substr(block->offset, block->size), junk);
    // The new key sits directly before the blank line and begin marker of Channel_A's block.
    EXPECT_NE(document.Bytes().find("Extra=x\n\n--- begin ---"), std::string::npos)
        << "a key added to the section goes before its block";
}

TEST(ProfileDocument, BlockExtentFollowsLenghtOrTheFirstEndMarker) {
    const std::string data = "ab" + std::string(kBlockEnd) + "cd";
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> block;
    };
    // A length that fits wins even when the data holds an end marker. A length past the file, or a
    // negative one, falls back to the first end marker, giving "ab". A missing end marker, or a
    // block with no section, gives no block.
    const std::vector<Case> cases = {
        {"length fits", WithBlock("[C]\nLenght=" + std::to_string(data.size()) + "\n", data), data},
        {"length past the file", WithBlock("[C]\nLenght=100000\n", data), "ab"},
        {"negative length", WithBlock("[C]\nLenght=-3\n", data), "ab"},
        {"no length", WithBlock("[C]\n", "xyz"), "xyz"},
        {"empty block", WithBlock("[C]\nLenght=0\n", ""), ""},
        {"end marker at file end", "[C]\n\n--- begin ---\nxy\n---  end  ---", "xy"},
        {"no end marker", "[C]\nLenght=2\n\n--- begin ---\nxy\n", std::nullopt},
        {"no section", WithBlock("", "xy"), std::nullopt},
    };
    for (const Case& c : cases) {
        const ProfileDocument document(c.bytes);
        const auto block = document.FirstBlock("C");
        ASSERT_EQ(block.has_value(), c.block.has_value()) << c.name;
        if (block) {
            EXPECT_EQ(document.Bytes().substr(block->offset, block->size), *c.block) << c.name;
        }
    }
}

TEST(ProfileDocument, TerminatingTheLastLineKeepsAFinalBlock) {
    // The file's last line is an end marker without its newline; the edit must terminate that
    // line without turning the marker into something else.
    const char* files[] = {
        "[A]\r\nk=1\r\n[C]\r\n\n--- begin ---\nxy\n---  end  ---",
        "[A]\r\nk=1\r\n[C]\r\n\n--- begin ---\nxy\n---  end  ---\r",
        "[A]\nk=1\n[C]\n\n--- begin ---\nxy\n---  end  ---\r",
        "[A]\nk=1\n[C]\n\n--- begin ---\nxy\n---  end  ---\r\n",
    };
    for (const char* bytes : files) {
        ProfileDocument document(bytes);
        ASSERT_TRUE(document.FirstBlock("C").has_value()) << bytes;
        ASSERT_TRUE(document.Set("New", "key", "v"));
        ASSERT_TRUE(document.Set("C", "after", "w"));
        const auto block = document.FirstBlock("C");
        ASSERT_TRUE(block.has_value()) << bytes;
        EXPECT_EQ(document.Bytes().substr(block->offset, block->size), "xy");
        EXPECT_EQ(document.Find("New", "key"), "v");
        EXPECT_EQ(document.Find("C", "after"), "w");
    }
}

TEST_F(ProfileFileTest, DamagedFilesReadAsDefaults) {
    std::string junk;
    // A fixed byte pattern, so every run feeds the same junk.
    for (int i = 0; i < 4096; ++i)
        junk += static_cast<char>((i * 7919) & 0xff);
    const std::vector<std::pair<const char*, std::string>> files = {
        {"binary junk", junk},
        {"1 MB line", std::string(1 << 20, 'k') + "=1\n"},
        {"1 MB section name", "[" + std::string(1 << 20, 'S')},
        {"keys before any section", "Range_A=5\n"},
        {"key line without a section header", "Vertical\nRange_A=5\n"},
        {"many begin lines without an end",
         [] {
             std::string lines;
             for (int i = 0; i < 200000; ++i)
                 lines += "--- begin ---\n";
             return lines;
         }()},
    };
    // Every damaged file must give the default for both kinds of read, and must not fail or hang.
    for (const auto& [name, bytes] : files) {
        Store(bytes);
        EXPECT_EQ(ReadProfileInt(file_, "Vertical", "Range_A", 77), 77) << name;
        EXPECT_EQ(ReadProfileString(file_, "Window", "Left", "d", 10), "d") << name;
    }
    // An unclosed header still names its section, as the classic reader does.
    Store("[Vertical\nRange_A=5\n");
    EXPECT_EQ(ReadProfileInt(file_, "Vertical", "Range_A", 0), 5);
}

TEST_F(ProfileFileTest, WriteReplacesTheFileInsteadOfRewritingItInPlace) {
    Store(kSample);
    const std::string oldLink = dir_ + "/old-copy";
    // The hard link keeps the old inode. If the write went to a new file that replaced the path,
    // the link still holds kSample.
    ASSERT_EQ(link(file_.c_str(), oldLink.c_str()), 0);
    ASSERT_TRUE(WriteProfileString(file_, "Vertical", "Range_A", "6"));
    // The file is flushed before the link is read, so the check sees the write's final state.
    ASSERT_TRUE(FlushProfile(file_));
    std::ifstream old(oldLink, std::ios::binary);
    std::stringstream oldBytes;
    oldBytes << old.rdbuf();
    EXPECT_EQ(oldBytes.str(), kSample) << "the previous file's bytes were never touched";
    EXPECT_EQ(ReadProfileInt(file_, "Vertical", "Range_A", 0), 6);
    // After the link is removed, the only entry left must be the profile itself.
    unlink(oldLink.c_str());
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"test.ini"}) << "no temporary left";
}

TEST_F(ProfileFileTest, FailedWriteKeepsTheOldFile) {
    Store(kSample);
    // A file size limit makes writing the new copy fail part-way, as a full disk would.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{32, 32};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(WriteProfileString(file_, "Vertical", "Range_A", "6") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reports failure";
    EXPECT_EQ(Load(), kSample);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"test.ini"});

    // A file too large to load is left alone rather than replaced by a fresh one.
    ASSERT_EQ(truncate(file_.c_str(), static_cast<off_t>(kMaxProfileBytes + 1)), 0);
    EXPECT_FALSE(WriteProfileString(file_, "Vertical", "Range_A", "6"));
    struct stat info {};
    ASSERT_EQ(stat(file_.c_str(), &info), 0);
    EXPECT_EQ(static_cast<std::size_t>(info.st_size), kMaxProfileBytes + 1);
    EXPECT_EQ(ReadProfileInt(file_, "Vertical", "Range_A", 99), 99);
}

// Two children each write 100 keys of their own into one section at the same time. Each write
// replaces the whole file, so a write based on a copy read before the other's change would lose
// the other's keys. All 200 keys must be present.
TEST_F(ProfileFileTest, ConcurrentWritersKeepEachOthersKeys) {
    constexpr int kKeys = 100;
    const auto writer = [&](const char* prefix) {
        const pid_t child = fork();
        if (child == 0) {
            bool ok = true;
            for (int i = 0; i < kKeys; ++i)
                ok = WriteProfileString(file_, "Shared", prefix + std::to_string(i), "1") && ok;
            _exit(ok ? 0 : 1);
        }
        return child;
    };
    const pid_t first = writer("first");
    const pid_t second = writer("second");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    for (pid_t child : {first, second}) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const ProfileDocument document(Load());
    for (int i = 0; i < kKeys; ++i) {
        EXPECT_EQ(document.Find("Shared", "first" + std::to_string(i)), "1") << i;
        EXPECT_EQ(document.Find("Shared", "second" + std::to_string(i)), "1") << i;
    }
}

TEST_F(ProfileFileTest, WriteThroughASymbolicLinkKeepsTheLink) {
    Store(kSample);
    const std::string link = dir_ + "/link.ini";
    ASSERT_EQ(symlink(file_.c_str(), link.c_str()), 0);
    ASSERT_TRUE(WriteProfileString(link, "Vertical", "Range_A", "8"));
    struct stat info {};
    // lstat looks at the link itself. The path must still be a symbolic link, not a regular file
    // put in its place, and the new value must reach the target.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadProfileInt(file_, "Vertical", "Range_A", 0), 8);
}

} // namespace
} // namespace k740
