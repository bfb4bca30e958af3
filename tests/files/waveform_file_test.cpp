// Waveform data files: what a save writes for the shown channels, loading it back, and damaged
// or foreign files that must load nothing.
#include "../settings/settings_fixture.h"
#include "files/waveform_file.h"

#include <algorithm>
#include <vector>

namespace k740 {
namespace {

// Values wrap modulo 256. The different seeds give A and B different contents at every index.
std::vector<uint8_t> Ramp(std::size_t n, unsigned seed) {
    std::vector<uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        v[i] = static_cast<uint8_t>(i * 7 + seed);
    }
    return v;
}

class WaveformFileTest : public SettingsTest {
protected:
    // Only the first 1024 samples of each 32768-sample buffer are saved.
    WaveformSave SaveOf(bool a, bool b) {
        WaveformSave save;
        save.shown = {a, b};
        save.range = {3, 6};
        save.timeBase = 11;
        save.bSweep = 1;
        save.sweepStep = 4;
        save.data = {a_.data(), b_.data()};
        save.length = 1024;
        return save;
    }
    std::vector<uint8_t> a_ = Ramp(32768, 1);
    std::vector<uint8_t> b_ = Ramp(32768, 200);
};

// The found value acts as a channel mask in these tests: 3 for both channels, 2 for B only, 1 for
// A only.
TEST_F(WaveformFileTest, BothChannelsComeBackWithTheirSetUp) {
    Store("keep.ini", "");
    const std::string path = PathOf("wave.001");
    Store("wave.001", "[Old]\nstale=1\n");
    ASSERT_TRUE(SaveWaveformFile(path, SaveOf(true, true)));
    // The stale [Old] section vanishing shows the save replaces the file rather than merging into
    // it.
    EXPECT_EQ(Load("wave.001").find("stale"), std::string::npos) << "an old file is replaced";

    const WaveformLoad load = LoadWaveformFile(path);
    EXPECT_EQ(load.found, 3);
    EXPECT_EQ(load.range[0], 3);
    EXPECT_EQ(load.range[1], 6);
    EXPECT_EQ(load.timeBase, 11);
    EXPECT_EQ(load.bSweep, 1);
    EXPECT_EQ(load.sweepStep, 4);
    EXPECT_EQ(load.length[0], 1024);
    for (int ch = 0; ch < 2; ++ch) {
        const auto& want = ch == 0 ? a_ : b_;
        // Samples past the saved length come back as zero.
        EXPECT_TRUE(std::equal(want.begin(), want.begin() + 1024, load.samples[ch].begin()));
        EXPECT_TRUE(std::all_of(load.samples[ch].begin() + 1024, load.samples[ch].end(),
                                [](uint8_t s) { return s == 0; }));
    }
    // Channel A's section and block come before channel B's section.
    const std::string bytes = Load("wave.001");
    EXPECT_LT(bytes.find("[Channel_A]"), bytes.find("--- begin ---"));
    EXPECT_LT(bytes.find("--- begin ---"), bytes.find("[Channel_B]"));
    // Saving must not leave a different settings file in use afterwards.
    EXPECT_EQ(ProfileFileName(), "SCOPE.INI") << "the current settings file is swapped back";
}

TEST_F(WaveformFileTest, ChannelBOnlyWritesNothingOfChannelA) {
    const std::string path = PathOf("b only.002");
    SettingsDirectory();
    ASSERT_TRUE(SaveWaveformFile(path, SaveOf(false, true)));
    const std::string bytes = Load("b only.002");
    EXPECT_EQ(bytes.find("Range_A"), std::string::npos);
    EXPECT_EQ(bytes.find("Channel_A"), std::string::npos);
    EXPECT_NE(bytes.find("Range_B=6"), std::string::npos);
    const WaveformLoad load = LoadWaveformFile(path);
    EXPECT_EQ(load.found, 2);
    EXPECT_EQ(load.range[1], 6);
}

TEST_F(WaveformFileTest, NamesWithSpacesNonAsciiLettersAndNoExtension) {
    SettingsDirectory();
    // An empty extension still yields a trailing dot. The base name is cut to 127 characters and
    // the extension to 3, so 200 x's and "12345" give 127 x's and "123".
    EXPECT_EQ(WaveformFileName("/d/", "M\xC3\xBCller wave", ""), "/d/M\xC3\xBCller wave.");
    EXPECT_EQ(WaveformFileName("/d/", std::string(200, 'x'), "12345"),
              "/d/" + std::string(127, 'x') + ".123");
    const std::string path = WaveformFileName(home_ + "/", "M\xC3\xBCller wave", "");
    ASSERT_TRUE(SaveWaveformFile(path, SaveOf(true, false)));
    EXPECT_EQ(LoadWaveformFile(path).found, 1);
}

TEST_F(WaveformFileTest, UnwritableFileFails) {
    // The parent directory does not exist, so the save must report failure.
    EXPECT_FALSE(SaveWaveformFile(root_ + "/no such dir/wave.001", SaveOf(true, true)));
}

// good is the smallest file that loads: one Channel_A section with Lenght=4 and a four-byte block.
// Each bad case breaks one part of it. The truncated case drops the last 18 bytes, removing the
// end marker and most of the data. 4294967300 is 2^32 + 4, so it must not wrap to 4. Lenght=9 asks
// for more bytes than the block holds.
TEST_F(WaveformFileTest, DamagedAndForeignFilesLoadNothing) {
    const std::string good = "[Vertical]\nRange_A=4\n[TimeBase]\nTimeBase=9\n[Channel_A]\n"
                             "Lenght=4\n\n--- begin ---\nabcd\n---  end  ---\n";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a waveform file", "hello, world\n"},
        {"empty", ""},
        {"binary", std::string("\x7f"
                               "ELF\0\0\xff\xfe",
                               8)},
        {"truncated block", good.substr(0, good.size() - 18)},
        {"negative length", "[Channel_A]\nLenght=-4\n\n--- begin ---\nabcd\n---  end  ---\n"},
        {"length past the buffer",
         "[Channel_A]\nLenght=40000\n\n--- begin ---\nabcd\n---  end  ---\n"},
        {"huge length", "[Channel_B]\nLenght=4294967300\n\n--- begin ---\nabcd\n---  end  ---\n"},
        {"length past the block", "[Channel_A]\nLenght=9\n\n--- begin ---\nabcd\n---  end  ---\n"},
        {"no channel sections", "[Vertical]\nRange_A=4\n[TimeBase]\nTimeBase=9\n"},
        {"section without block", "[Channel_A]\nLenght=4\n[Channel_B]\nLenght=4\n"},
        {"block under another section", "[Channel_C]\nLenght=4\n\n--- begin ---\nabcd\n"
                                        "---  end  ---\n"},
    };
    // The file does not exist yet at this point.
    EXPECT_EQ(LoadWaveformFile(PathOf("good.001")).found, 0) << "a missing file";
    Store("good.001", good);
    EXPECT_EQ(LoadWaveformFile(PathOf("good.001")).found, 1) << "the control case loads";
    for (const Case& c : cases) {
        Store("bad.001", c.bytes);
        const WaveformLoad load = LoadWaveformFile(PathOf("bad.001"));
        EXPECT_EQ(load.found, 0) << c.what;
        // Even a failed load must leave every sample zero, so nothing is taken from a partly read
        // file.
        for (const auto& samples : load.samples) {
            EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](uint8_t s) {
                return s == 0;
            })) << c.what;
        }
    }
}

} // namespace
} // namespace k740
