// The detection dialog's lines and port-mode boxes from the device words of the port.
#include "devices/detection.h"

#include <gtest/gtest.h>

namespace k740 {
namespace {

TEST(Detection, ListsOscilloscopesAndMarksThoseInUseElsewhere) {
    DeviceWords words{};
    words[0] = 0x0020;
    words[5] = 0x1020;
    words[7] = 0x0031; // some other device answers: not listed
    EXPECT_EQ(
        DetectionLines(words, "found", "busy"),
        (std::vector<std::string>{"   0           found", "   5           found          busy"}));
}

TEST(Detection, NoInstrumentGivesNoLineAndTheFirstPortMode) {
    const DeviceWords none{};
    EXPECT_TRUE(DetectionLines(none, "found", "busy").empty());
    EXPECT_EQ(FailedPortTests(none), 0);
}

TEST(Detection, PortModeIsTheFirstCountThatIsNotTwo) {
    DeviceWords words{};
    words.fill(0x0200);
    words[3] = 0x0120;
    words[4] = 0x0020;
    EXPECT_EQ(FailedPortTests(words), 1);
}

} // namespace
} // namespace k740
