// The start-up connection attempt tick by tick, editing the device meanwhile, and the count of the
// first sends.
#include "remote/connection_attempt.h"

#include <gtest/gtest.h>

namespace k740 {
namespace {

// Drives a ConnectionAttempt through a host that logs each show, start and stop call as text and
// reports whatever link state the test sets by hand. The tests check the outcome of each tick, and
// check the log for the order of calls: the target is shown before the link starts, each target is
// started once however many ticks pass, and a stop comes before any new target. Editing the device
// mid-attempt either ends it locally or restarts the tick count for a new server. SendProgress is
// checked on its own, for how it counts the first sends.
class RecordingConnection : public ConnectionHost {
public:
    // LinkState returns this value; the tests treat 0 as an up link, so starting at 1 keeps the
    // attempt waiting until a test sets it.
    int state = 1;
    std::string calls;
    void StartRemote(const std::string& host, std::uint16_t port) override {
        calls += "start " + host + ":" + std::to_string(port) + ";";
    }
    void StopRemote() override { calls += "stop;"; }
    int LinkState() override { return state; }
    void ShowTarget(const RemoteTarget& target) override {
        calls += "show " + target.server + ":" + std::to_string(target.port) + ";";
    }
};

const RemoteTarget kHub{true, "hub", 3456};

TEST(ConnectionAttempt, FirstTickStartsTheLinkAndATickSeeingItUpCloses) {
    RecordingConnection link;
    ConnectionAttempt attempt(link, kHub);
    // The first tick shows the target and starts the link, but the link is not up yet, so it
    // waits.
    EXPECT_EQ(attempt.Tick(), ConnectionOutcome::Waiting);
    link.state = 0;
    EXPECT_EQ(attempt.Tick(), ConnectionOutcome::Connected);
    EXPECT_EQ(link.calls, "show hub:3456;start hub:3456;");
}

TEST(ConnectionAttempt, TheThirtiethTickGivesUp) {
    RecordingConnection link;
    ConnectionAttempt attempt(link, kHub);
    // Ticks 1 to kConnectTicks - 1 all wait; the tick numbered kConnectTicks is the one that gives
    // up.
    for (int tick = 1; tick < kConnectTicks; ++tick) {
        ASSERT_EQ(attempt.Tick(), ConnectionOutcome::Waiting) << tick;
    }
    EXPECT_EQ(attempt.Tick(), ConnectionOutcome::GiveUp);
    // Giving up records no stop, and the repeated ticks never start the link a second time.
    EXPECT_EQ(link.calls, "show hub:3456;start hub:3456;");
}

TEST(ConnectionAttempt, EditingToALocalDeviceContinuesLocally) {
    RecordingConnection link;
    ConnectionAttempt attempt(link, kHub);
    attempt.Tick();
    // A non-remote target stops the running link and ends the attempt with Local rather than
    // Waiting.
    EXPECT_EQ(attempt.DeviceEdited({false, "", 0}), ConnectionOutcome::Local);
    EXPECT_EQ(link.calls, "show hub:3456;start hub:3456;stop;");
}

TEST(ConnectionAttempt, EditingToAnotherServerStartsTheCountAgain) {
    RecordingConnection link;
    ConnectionAttempt attempt(link, kHub);
    for (int tick = 0; tick < 20; ++tick) {
        attempt.Tick();
    }
    // The switch stops the old link, shows and starts the new one, and resets the tick count to 0,
    // so a full kConnectTicks ticks are needed again before giving up.
    EXPECT_EQ(attempt.DeviceEdited({true, "other", 4000}), ConnectionOutcome::Waiting);
    EXPECT_EQ(attempt.TickCount(), 0);
    for (int tick = 1; tick < kConnectTicks; ++tick) {
        ASSERT_EQ(attempt.Tick(), ConnectionOutcome::Waiting) << tick;
    }
    EXPECT_EQ(attempt.Tick(), ConnectionOutcome::GiveUp);
    EXPECT_EQ(link.calls, "show hub:3456;start hub:3456;stop;show other:4000;start other:4000;");
}

TEST(SendProgress, GaugeCountsTheFirstSendsAndClosesAtTheLast) {
    SendProgress progress;
    EXPECT_EQ(progress.CountSend(), 1);
    for (int send = 2; send < kInitialSends; ++send) {
        ASSERT_EQ(progress.CountSend(), send);
    }
    EXPECT_TRUE(progress.GaugeOpen());
    // Send number kInitialSends closes the gauge and returns -1; every later send also returns -1.
    EXPECT_EQ(progress.CountSend(), -1);
    EXPECT_FALSE(progress.GaugeOpen());
    EXPECT_EQ(progress.CountSend(), -1);
    // Sends keeps counting past the gauge: kInitialSends sends plus the one after it.
    EXPECT_EQ(progress.Sends(), kInitialSends + 1);
}

} // namespace
} // namespace k740
