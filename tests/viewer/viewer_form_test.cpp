// The viewer main form's decisions: open and retry, update timing and texts, channel choice,
// read-outs and copy, run in virtual time.
#include "roll_test_files.h"
#include "viewer/viewer_form.h"

#include <gtest/gtest.h>

namespace k740 {
namespace {

using testing::RecordItem;
using testing::SampleItem;

// Values count up from first, wrapping modulo 256 through the cast.
std::vector<testing::Item> Samples(size_t n, uint8_t first = 0) {
    std::vector<testing::Item> items;
    for (size_t i = 0; i < n; ++i) {
        items.push_back(SampleItem(static_cast<uint8_t>(first + i)));
    }
    return items;
}

class ViewerFormTest : public ::testing::Test {
protected:
    // Every clock, sleep and display callback of the form goes to the fixture, so all timing is
    // virtual milliseconds. Each status text advances the clock by statusCost_ to model a slow
    // step. Both sources' pacers share the same clock.
    void SetUp() override {
        form_.Now = [this] { return now_; };
        form_.Sleep = [this](int ms) { now_ += ms; };
        form_.SetStatusText = [this](const std::string& t) {
            statuses_.push_back(t);
            now_ += statusCost_;
        };
        form_.SetUpdateText = [this](const std::string& t) { updateTexts_.push_back(t); };
        form_.TimerChanged = [this](bool on, int interval) {
            timerOn_ = on;
            interval_ = interval;
        };
        for (TRollDataSource* s : {&form_.SourceA(), &form_.SourceB()}) {
            s->Pacer().SetTime([this] { return now_; }, [this](int64_t ms) { now_ += ms; });
        }
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    test::TempDir temp_{"viewer"};
    std::filesystem::path dir_ = temp_.Path();
    ViewerForm form_;
    int64_t now_ = 1000000;
    int64_t statusCost_ = 0; // virtual milliseconds each status step takes
    std::vector<std::string> statuses_;
    std::vector<std::string> updateTexts_;
    bool timerOn_ = false;
    int interval_ = 0;
};

// Naming the channel B file also opens its channel A partner. Both counts and the screen are cut
// to the shorter 1000 samples. The timer then ticks every 1000 ms.
TEST_F(ViewerFormTest, ChoosingTheChannelBFileOpensBothAndCutsToTheShorter) {
    testing::WriteRecording(dir_ / "rec.dta", Samples(1200));
    testing::WriteRecording(dir_ / "rec.dtb", Samples(1000, 7));
    EXPECT_TRUE(form_.OpenRecordingNamed(Path("rec.dtb")));
    EXPECT_TRUE(form_.SourceA().Ready());
    EXPECT_TRUE(form_.SourceB().Ready());
    EXPECT_EQ(form_.SourceA().SampleCount(), 1000u);
    EXPECT_EQ(form_.SourceB().SampleCount(), 1000u);
    EXPECT_EQ(form_.Screen().SampleCount(), 1000);
    EXPECT_EQ(statuses_.front(), "Reading channel A ...");
    EXPECT_EQ(statuses_.back(), "");
    EXPECT_TRUE(timerOn_);
    EXPECT_EQ(interval_, 1000);
    EXPECT_TRUE(form_.PendingName().empty());
}

TEST_F(ViewerFormTest, ASlowOpenLeavesUpdatesToTheUser) {
    testing::WriteRecording(dir_ / "rec.dta", Samples(1000));
    // Four status steps at 1750 ms make a 7 s open. That is slow enough that the form stops
    // updating on its own.
    statusCost_ = 1750; // four status steps: 7 seconds
    form_.OpenRecordingNamed(Path("rec.dta"));
    EXPECT_TRUE(form_.UpdateOnRequest());
    EXPECT_EQ(updateTexts_.back(), "Update on request");
    statusCost_ = 0;
    testing::WriteRecording(dir_ / "rec.dta", Samples(1500));
    now_ += 100000;
    form_.TimerTick();
    EXPECT_EQ(form_.SourceA().SampleCount(), 1000u) << "the timer no longer updates";
    form_.UpdateNow();
    EXPECT_EQ(form_.SourceA().SampleCount(), 1500u) << "\"Update now !\" still does";
    // The fast reload clears request-only mode again.
    EXPECT_FALSE(form_.UpdateOnRequest());
}

TEST_F(ViewerFormTest, TheTimerUpdatesWhenTheTimeHasComeAndSaysWhatItDid) {
    testing::WriteRecording(dir_ / "rec.dta", Samples(1000));
    testing::WriteRecording(dir_ / "rec.dtb", Samples(1000));
    // Four status steps and the 100 ms growth measurement: the open takes a second, so the
    // next update is 10 seconds away.
    statusCost_ = 225;
    // A name without extension opens the .dta and .dtb pair.
    form_.OpenRecordingNamed(Path("rec"));
    statusCost_ = 0;
    EXPECT_EQ(form_.UpdateText(), "Update in 10 seconds");
    // 5.5 s after the open, 4.5 s remain, which is shown as 4.
    now_ += 5500;
    form_.TimerTick();
    EXPECT_EQ(updateTexts_.back(), "Update in 4 seconds");
    // 10.1 s have now passed, so the update is due. The file has not grown, so nothing reloads.
    now_ += 4600;
    form_.TimerTick(); // due, but the file did not change
    EXPECT_EQ(updateTexts_.back(), "Update not necessary");
    testing::WriteRecording(dir_ / "rec.dta", Samples(3000));
    testing::WriteRecording(dir_ / "rec.dtb", Samples(3000));
    form_.UpdateNow();
    EXPECT_EQ(form_.SourceA().SampleCount(), 3000u);
    // With status steps free, the reload takes only the growth measurement, so the next update is
    // under a second away.
    EXPECT_EQ(updateTexts_.back(), "Update in less than 1 second");
    form_.SetAutoupdate(false);
    EXPECT_EQ(updateTexts_.back(), "Autoupdate off");
    EXPECT_FALSE(timerOn_);
}

TEST_F(ViewerFormTest, WithAutoupdateOffTheTimerStaysOff) {
    testing::WriteRecording(dir_ / "rec.dta", Samples(1000));
    form_.SetAutoupdate(false);
    // With autoupdate off before the open, the timer is never started.
    form_.OpenRecordingNamed(Path("rec"));
    EXPECT_FALSE(timerOn_);
    EXPECT_FALSE(form_.TimerEnabled());
    EXPECT_EQ(form_.UpdateText(), "Autoupdate off");
}

TEST_F(ViewerFormTest, AMissingRecordingStaysPendingUntilItAppears) {
    // A missing file is kept as pending. The timer polls each second, and read-outs stay empty.
    EXPECT_FALSE(form_.OpenRecordingNamed(Path("later.dta")));
    EXPECT_EQ(form_.PendingName(), Path("later.dta"));
    EXPECT_TRUE(timerOn_);
    EXPECT_EQ(updateTexts_.back(), "Checking file every second ...");
    ViewerReadouts none;
    EXPECT_EQ(form_.Readouts(), none);
    form_.TimerTick();
    EXPECT_FALSE(form_.Screen().Attached());
    testing::WriteRecording(dir_ / "later.dtb", Samples(800));
    form_.TimerTick();
    EXPECT_TRUE(form_.Screen().Attached());
    EXPECT_TRUE(form_.PendingName().empty());
    // Only the .dtb file exists, so channel B supplies the times.
    EXPECT_EQ(form_.Screen().TimeSource(), &form_.SourceB());
}

TEST_F(ViewerFormTest, ReadoutsGoThroughTheChannelsUnits) {
    std::vector<testing::Item> items = {RecordItem(RollMarkRange, 8)}; // 0.15625 V per step
    auto more = Samples(1000);
    items.insert(items.end(), more.begin(), more.end());
    testing::WriteRecording(dir_ / "rec.dta", items);
    form_.OpenRecordingNamed(Path("rec"));
    // H1 64, H2 192, H3 128; V1 10, V2 490 at 100 ms per sample.
    ViewerReadouts r = form_.Readouts();
    EXPECT_EQ(r.time[0], "00:48");
    EXPECT_EQ(r.time[1], "00:01");
    EXPECT_EQ(r.time[2], "00:49");
    EXPECT_EQ(r.channel[0][0], "20V");
    EXPECT_EQ(r.channel[0][1], "-10V");
    EXPECT_EQ(r.channel[0][2], "10V");
    EXPECT_EQ(r.channel[1][0], "N/A") << "channel B has no file";
    UnitDefinition bar{"Pressure", "bar", 1, false, false, false, false};
    form_.Units().Units.push_back(bar);
    form_.Units().Channels[kChannelA].UnitIndex = 1;
    form_.Units().Channels[kChannelA].Factor = 10.0;
    r = form_.Readouts();
    // The 20 V difference times factor 10 reads as 200 bar.
    EXPECT_EQ(r.channel[0][0], "200bar");
}

TEST_F(ViewerFormTest, CopyWritesTheShownChannelsLineByLine) {
    testing::WriteRecording(dir_ / "rec.dta", Samples(3, 1));
    testing::WriteRecording(dir_ / "rec.dtb", Samples(4, 250));
    form_.OpenRecordingNamed(Path("rec"));
    EXPECT_FALSE(form_.CopyNeedsQuestion());
    // Rows hold A, a tab, then B, ending in CR LF. B's fourth sample is left out, since counts are
    // cut to the shorter file.
    EXPECT_EQ(form_.CopyText(), "1\t250\r\n2\t251\r\n3\t252\r\n");
    form_.ChooseChannels(ChannelChoice::ChannelB);
    EXPECT_FALSE(form_.Screen().Shown(RollScreen::kChannelA));
    // A hidden channel leaves its column empty but keeps the tab.
    EXPECT_EQ(form_.CopyText(), "\t250\r\n\t251\r\n\t252\r\n");
    form_.ChooseChannels(ChannelChoice::ChannelA);
    EXPECT_EQ(form_.CopyText(), "1\t\r\n2\t\r\n3\t\r\n");
}

// The result is the second argument as a percent of the first. 1/8 = 12.5 goes to 12, and 3/8 =
// 37.5 to 38. A count past the total, or a zero total, gives 0.
TEST(ViewerProgress, PercentRoundsHalvesToEven) {
    EXPECT_EQ(ProgressPercent(8, 1), 12);
    EXPECT_EQ(ProgressPercent(8, 3), 38);
    EXPECT_EQ(ProgressPercent(200, 200), 100);
    EXPECT_EQ(ProgressPercent(1, 2), 0); // the end of a drawing
    EXPECT_EQ(ProgressPercent(0, 0), 0);
}

} // namespace
} // namespace k740
