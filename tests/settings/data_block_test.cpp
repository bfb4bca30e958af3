// Raw data blocks of waveform data files: the writer's order, reading the first block after a
// section, and damaged files that must fail without touching the destination.
#include "platform/profile.h"
#include "settings/settings_keys.h"
#include "settings_fixture.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace k740 {
namespace {

// Produces deterministic bytes (i*131+seed)&0xff. For example, i=2 with seed 1 gives 263&0xff = 7,
// and different seeds give different blocks.
std::vector<std::uint8_t> Samples(std::size_t count, unsigned seed) {
    std::vector<std::uint8_t> data(count);
    for (std::size_t i = 0; i < count; ++i)
        data[i] = static_cast<std::uint8_t>((i * 131 + seed) & 0xff);
    return data;
}

// Points the setting accessors and the block functions at wave.001. The previous name is restored
// before the base teardown, which reverses the setup order.
class DataFileTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        saved_ = SwapProfileFileName("wave.001");
    }
    void TearDown() override {
        SwapProfileFileName(saved_);
        SettingsTest::TearDown();
    }
    std::string saved_;
};

TEST_F(DataFileTest, BlocksSurviveTheKeysWrittenAfterThem) {
    // The data file writer's order: channel A's keys and block, then B's keys and block.
    std::vector<std::uint8_t> a = Samples(32256, 1);
    // Channel A's binary data contains text that looks like a Channel_B header, a length and a
    // begin marker. Reading must follow the stored length and must not scan inside the block for
    // markers.
    const std::string lookalike = "\n[Channel_B]\nLenght=4\n\n--- begin ---\nfake";
    std::copy(lookalike.begin(), lookalike.end(), a.begin() + 100);
    const std::vector<std::uint8_t> b = Samples(512, 2);
    WriteSetting(key::Range, 0, 3);
    WriteSetting(key::TimeBase, 9);
    WriteChannelBlock(0, a);
    WriteSetting(key::Range, 1, 5);
    WriteSetting(key::TimeBase, 9);
    ASSERT_TRUE(WriteChannelBlock(1, b));

    EXPECT_EQ(ReadSetting(key::Range, 0), 3);
    EXPECT_EQ(ReadSetting(key::Range, 1), 5);
    // The destinations are larger than the blocks and pre-filled with 0xEE. The check at index
    // 32256 shows that only the stored length is copied.
    std::vector<std::uint8_t> readA(32768, 0xEE), readB(32768, 0xEE);
    int lengthA = -1, lengthB = -1;
    ASSERT_TRUE(ReadChannelBlock(0, readA, lengthA));
    ASSERT_TRUE(ReadChannelBlock(1, readB, lengthB));
    EXPECT_EQ(lengthA, 32256);
    EXPECT_EQ(lengthB, 512);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), readA.begin()));
    EXPECT_EQ(readA[32256], 0xEE);
    EXPECT_TRUE(std::equal(b.begin(), b.end(), readB.begin()));

    int lengthC = -1;
    // Channel C has no section, so the read fails and the length is set to 0.
    EXPECT_FALSE(ReadChannelBlock(2, readB, lengthC));
    EXPECT_EQ(lengthC, 0);
}

TEST_F(DataFileTest, EmptyBlockReadsWithNothingCopied) {
    // The length key is stored with this spelling. A zero length succeeds and copies no bytes.
    Store("wave.001", "[Channel_A]\nLenght=0\n\n--- begin ---\n\n---  end  ---\n");
    std::vector<std::uint8_t> destination(16, 0x5A);
    int length = -1;
    EXPECT_TRUE(ReadChannelBlock(0, destination, length));
    EXPECT_EQ(length, 0);
    EXPECT_EQ(destination, std::vector<std::uint8_t>(16, 0x5A));
}

TEST_F(DataFileTest, DamagedFilesFailWithoutTouchingTheDestination) {
    const std::string begin = "\n--- begin ---\n";
    const std::string end = "\n---  end  ---\n";
    // In every case the read must fail and leave the 32 bytes of 0x5A untouched. A length of 6
    // exceeds the 4-byte block, and a length of 40 exceeds the destination. The junk string is
    // built with an explicit length of 28, so its embedded NUL is kept.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"length larger than the file", "[Channel_A]\nLenght=1000000\n" + begin + "abcd" + end},
        {"length larger than the block", "[Channel_A]\nLenght=6\n" + begin + "abcd" + end},
        {"negative length", "[Channel_A]\nLenght=-4\n" + begin + "abcd" + end},
        {"length beyond the destination",
         "[Channel_A]\nLenght=40\n" + begin + std::string(40, 'x') + end},
        {"no begin marker", "[Channel_A]\nLenght=4\nabcd" + end},
        {"no end marker", "[Channel_A]\nLenght=4\n" + begin + "abcd"},
        {"no section", "Lenght=4\n" + begin + "abcd" + end},
        {"block of another section", "[Channel_A]\nLenght=4\n[Channel_B]\n" + begin + "abcd" + end},
        {"binary junk", std::string("\0\xff[Channel_A\x01]--- begin ---\n\r\n", 28)},
    };
    for (const auto& file : files) {
        Store("wave.001", file.bytes);
        std::vector<std::uint8_t> destination(32, 0x5A);
        int length = 0;
        EXPECT_FALSE(ReadChannelBlock(0, destination, length)) << file.name;
        EXPECT_EQ(destination, std::vector<std::uint8_t>(32, 0x5A)) << file.name;
    }
}

TEST_F(DataFileTest, ReadingToleratesCrlfAndAByteOrderMark) {
    // A byte order mark, a lower-case section name and CRLF line ends are all accepted.
    Store("wave.001",
          "\xEF\xBB\xBF[channel_a]\r\nLenght=3\r\n\n--- begin ---\nxyz\n---  end  ---\n");
    std::vector<std::uint8_t> destination(8, 0);
    int length = 0;
    ASSERT_TRUE(ReadChannelBlock(0, destination, length));
    EXPECT_EQ(length, 3);
    EXPECT_EQ(std::string(destination.begin(), destination.begin() + 3), "xyz");
}

TEST_F(DataFileTest, BlockThatCannotBeAppendedIsTakenBack) {
    // A file size limit lets the key through but stops the block part-way, as a full disk would.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Exit code 0 means WriteChannelBlock returned false.
        _exit(WriteChannelBlock(0, Samples(5000, 4)) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the block write reports failure";
    // The failed block is removed, and the section and length key remain.
    EXPECT_EQ(Load("wave.001"), "[Channel_A]\nLenght=5000\n")
        << "the key stays, the block does not";
}

TEST_F(DataFileTest, BlockWriteFailsWhenTheFileCannotBeOpened) {
    // The directory does not exist, so writing fails. Reading then fails too and leaves the
    // destination unchanged.
    SwapProfileFileName(root_ + "/missing-directory/wave.001");
    const std::vector<std::uint8_t> data = Samples(10, 3);
    EXPECT_FALSE(WriteChannelBlock(0, data));
    std::vector<std::uint8_t> destination(10, 0x11);
    int length = 0;
    EXPECT_FALSE(ReadChannelBlock(0, destination, length));
    EXPECT_EQ(destination, std::vector<std::uint8_t>(10, 0x11));
}

} // namespace
} // namespace k740
