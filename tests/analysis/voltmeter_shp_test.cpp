// The voltmeter read-out's text feed and the shape prediction sensitivity's level and dialog.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/shape_prediction.h"
#include "analysis/voltmeter.h"

namespace k740 {
namespace {

// SetVoltmeterText returns true only when the stored text or the clipped flag changes; that return
// decides a repaint.
TEST(VoltmeterReadout, RepaintsOnlyWhenTextOrClippedFlagChanges) {
    constexpr Rgb kChannel = 0x00FF00;
    VoltmeterReadout v(1);
    EXPECT_TRUE(v.SetVoltmeterText("  1.234 V", false));
    EXPECT_FALSE(v.SetVoltmeterText("  1.234 V", false));
    EXPECT_EQ(v.TextColour(kChannel), kChannel);
    EXPECT_TRUE(v.SetVoltmeterText("  1.234 V", true));
    EXPECT_EQ(v.TextColour(kChannel), VoltmeterReadout::kClippedColour);
    EXPECT_TRUE(v.SetVoltmeterText("  1.250 V", false));
    EXPECT_EQ(v.TextColour(kChannel), kChannel) << "red only while clipped";
    // Text is cut to 23 characters, so 41 eights store the same 23 as 40 and ask for no repaint.
    EXPECT_TRUE(v.SetVoltmeterText(std::string(40, '8'), false));
    EXPECT_EQ(v.Text().size(), 23u);
    EXPECT_FALSE(v.SetVoltmeterText(std::string(41, '8'), false)) << "the same 23 characters";
}

TEST(ShapePrediction, StoredLevelIsSentAtStartAndTheDialogChangesItOnOk) {
    std::vector<int> sent;
    ShapePrediction shp([&](int level) { sent.push_back(level); });
    // Loading a stored level sends it to the instrument at once.
    shp.LoadShpLevel(3);
    EXPECT_EQ(sent, std::vector<int>{3});
    EXPECT_EQ(shp.DialogOpened(), 3) << "item 3 preselected";

    // Picking the button item sets the choice to 2 even when cancelled; the level stays and
    // nothing is sent.
    shp.DialogClosed(ShapePrediction::kButtonItem, false); // button 102, then Cancel
    EXPECT_EQ(shp.ShpLevel(), 3);
    EXPECT_EQ(shp.ShpChoice(), 2);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(shp.DialogOpened(), 3) << "the next opening starts from the level";

    shp.DialogClosed(3, true);
    EXPECT_EQ(sent, (std::vector<int>{3, 3})) << "OK sends even an unchanged level";
    shp.DialogClosed(0, true);
    EXPECT_EQ(shp.ShpLevel(), 0);
    EXPECT_EQ(sent.back(), 0);
}

TEST(ShapePrediction, LevelsTheInstrumentDoesNotKnowAreSentWithoutWrapping) {
    std::vector<int> sent;
    ShapePrediction shp([&](int level) { sent.push_back(level); });
    shp.LoadShpLevel(7);
    EXPECT_EQ(sent, std::vector<int>{7});
    const struct {
        int level;
        int byte;
    } cases[] = {{0, 0}, {4, 4}, {5, 5}, {255, 255}, {258, 255}, {-1, 255}};
    for (const auto& c : cases) {
        EXPECT_EQ(ShapePrediction::InstrumentArgument(c.level), c.byte) << c.level;
    }
}

} // namespace
} // namespace k740
