// The client against a real signalhub process on loopback: settings, status replies, records,
// the generation rules, chat both ways, and reconnection after the server goes away.
#include "hub_process.h"

#include "instrument/data.h"
#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_operations.h"
#include "instrument/instrument_state.h"
#include "platform/message_hook.h"
#include "remote/client_protocol.h"
#include "remote/receive_queue.h"
#include "remote/remote_client.h"
#include "remote/transport.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <zlib.h>

namespace k740 {
namespace {

using namespace std::chrono_literals;

class SignalhubEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        runtime = std::make_unique<test::TempDir>("hub-runtime");
        home = std::make_unique<test::TempDir>("hub-home");
        setenv("XDG_RUNTIME_DIR", runtime->Path().c_str(), 1);
        setenv("K740_HOME", home->Path().c_str(), 1);
        trail = *home / "records.txt";
        SetMessageHook([](const std::string&, const std::string&, MessageIcon) {});
        InstrumentStartUp();
        hub = new test::HubProcess(0, {"--record-trail", trail});
        ASSERT_NE(hub->Port(), 0);
        SetReplyTimeout(3000ms);
        ASSERT_EQ(StartRemoteClient("127.0.0.1", hub->Port()), kLinkStarted);
        ASSERT_TRUE(test::WaitUntil([] { return RemoteState().ServerConnected.load(); }));
        ASSERT_EQ(InitHardware(0, 1), kResultOk);
    }

    static void TearDownTestSuite() {
        StopRemoteClient();
        delete hub;
        hub = nullptr;
        InstrumentShutDown();
        SetReplyTimeout(kDefaultReplyTimeout);
        home.reset();
        runtime.reset();
    }

    // Polls Data as the acquisition cycle does until a status in wanted comes; every status seen
    // is kept. Returns the last one.
    static uint16_t PollUntil(std::initializer_list<uint16_t> wanted, std::vector<uint16_t>* seen,
                              uint16_t lengthCode = 63) {
        uint16_t status = 0;
        for (int i = 0; i < 2000; ++i) {
            DataOutputs out;
            status = Data(lengthCode, static_cast<uint8_t>(status), out);
            if (seen)
                seen->push_back(status);
            if (std::find(wanted.begin(), wanted.end(), status) != wanted.end())
                return status;
            std::this_thread::sleep_for(1ms);
        }
        return status;
    }

    // Ends any exchange in flight and lets the client report its data state.
    static void Settle() {
        PollUntil({kDataReady}, nullptr);
        DataOutputs out;
        Data(63, kDataReady, out);
    }

    static std::vector<std::string> LastTrailLine() {
        std::ifstream file(trail);
        std::string line, last;
        while (std::getline(file, line))
            last = line;
        std::istringstream fields(last);
        std::vector<std::string> words;
        for (std::string w; fields >> w;)
            words.push_back(w);
        return words;
    }

    static inline test::HubProcess* hub = nullptr;
    static inline std::string trail;
    static inline std::unique_ptr<test::TempDir> runtime, home;
};

TEST_F(SignalhubEndToEnd, SettingsChangeTheServersStatusAndSetRangeBringsItBack) {
    Settle();
    SetTimeBase(9);
    SetVert1(0, 0x40);
    SetVert2(1, 0x71);
    SetTrigger(1, 0x20);
    SetTriggerSource(1, 0, 1);
    SetTriggerLogic(0, 0, 1);
    // Forget the local copy: only the server's reply can bring these values back.
    ResetScopeStatus();
    SetRange(1, 4);
    EXPECT_EQ(ScopeStatus.TimeBase, 9);
    EXPECT_EQ(ScopeStatus.FinePosition[0], 0x40);
    EXPECT_EQ(ScopeStatus.CoarseOffset[1], 0x71);
    EXPECT_EQ(ScopeStatus.TriggerLevel[1], 0x20);
    EXPECT_EQ(ScopeStatus.TriggerSource[1], 1);
    EXPECT_EQ(ScopeStatus.TriggerSlope[0], 1);
    EXPECT_EQ(ScopeStatus.Range[1], 4);
}

// The server's instrument, like a local one, is usable from start-up on; after a DeInitHardware
// it refuses records and settings until InitHardware really brings it back.
TEST_F(SignalhubEndToEnd, InitHardwareBringsTheServersInstrumentBackAfterDeInitHardware) {
    Settle();
    DeInitHardware();
    // A record requested before the DeInitHardware may still come first.
    ASSERT_EQ(PollUntil({kDataNotInitialised}, nullptr), kDataNotInitialised);

    ASSERT_EQ(InitHardware(0, 1), kResultOk);
    SetVert1(0, 0x33);
    ResetScopeStatus();
    SetRange(0, 3);
    EXPECT_EQ(ScopeStatus.FinePosition[0], 0x33);
    EXPECT_EQ(ScopeStatus.Range[0], 3);
    // Until the reply to the next request comes, the poll repeats the last status it had.
    EXPECT_EQ(PollUntil({kDataReady}, nullptr), kDataReady);
}

TEST_F(SignalhubEndToEnd, TimeTriggerConstantReplyRefreshesTheStatus) {
    Settle();
    SetTimeBase(8);
    ResetScopeStatus();
    SetTimeTriggerConstant(1000);
    // 1000 at time-base 8 is 5 samples of period 200.
    EXPECT_EQ(ScopeStatus.TimeBase, 8);
    EXPECT_EQ(ScopeStatus.ExtendedConstant, 5);
    EXPECT_EQ(ScopeStatus.ExtendedTime, 1000u);
}

TEST_F(SignalhubEndToEnd, StatusRequestIsAnsweredThroughTheDataPoll) {
    Settle();
    SetVert1(1, 0x55);
    ResetScopeStatus();
    GetScopeStatus();
    ASSERT_TRUE(test::WaitUntil([] {
        DataOutputs out;
        Data(63, 1, out);
        return !RemoteState().StatusRequestOpen;
    }));
    EXPECT_EQ(ScopeStatus.FinePosition[1], 0x55);
}

TEST_F(SignalhubEndToEnd, RecordsArriveEqualToWhatTheServerSent) {
    for (const uint16_t lengthCode : std::initializer_list<uint16_t>{1, 17, 63}) {
        SCOPED_TRACE(lengthCode);
        Settle();
        // The request in flight still carries the previous length: take two records.
        ASSERT_EQ(PollUntil({kDataReady}, nullptr, lengthCode), kDataReady);
        DataOutputs out;
        Data(lengthCode, kDataReady, out);
        ASSERT_EQ(PollUntil({kDataReady}, nullptr, lengthCode), kDataReady);
        std::vector<std::string> record = LastTrailLine();
        ASSERT_EQ(record.size(), 4u);
        const size_t length = std::stoul(record[0]);
        ASSERT_EQ(length, lengthCode * 512u);
        // At most 63 blocks of 512 bytes, as checked: well within zlib's length type.
        const auto bytes = static_cast<uInt>(length);
        EXPECT_EQ(std::to_string(crc32(0, TraceBufferA, bytes)), record[1]);
        EXPECT_EQ(std::to_string(crc32(0, TraceBufferB, bytes)), record[2]);
    }
}

// Two settings changes between polls across the generation wrap: one "pending" report, a stale
// record, a current record, one "confirmed" report.
TEST_F(SignalhubEndToEnd, GenerationRulesHoldAgainstTheServer) {
    // Bring the server's records to a generation far from 0 first, so that no old echo can
    // equal the generation after the wrap by coincidence.
    RemoteState().SettingsGeneration = 200;
    SetVert1(0, 0x60);
    Settle();
    Settle();
    Settle();
    ASSERT_EQ(RemoteState().EchoedGeneration, 201);
    RemoteState().SettingsGeneration = 254;
    SetTimeBase(7);      // 255
    SetTrigger(0, 0x70); // wraps to 0
    ASSERT_EQ(RemoteState().SettingsGeneration, 0);

    // Only a record requested before the changes (when one is still in flight) was started
    // before them and arrives marked stale; the first record requested after them is current.
    std::vector<uint16_t> seen;
    int staleRecords = 0;
    for (int record = 0; record < 5; ++record) {
        ASSERT_EQ(PollUntil({kDataReady}, &seen), kDataReady);
        if (RemoteState().DataCurrent)
            break;
        EXPECT_NE(RemoteState().EchoedGeneration, 0);
        ++staleRecords;
    }
    EXPECT_LE(staleRecords, 1);
    EXPECT_TRUE(RemoteState().DataCurrent);
    EXPECT_EQ(RemoteState().EchoedGeneration, 0);
    ASSERT_EQ(PollUntil({kDataSettingsConfirmed, kDataReady}, &seen), kDataSettingsConfirmed);
    EXPECT_EQ(seen.front(), kDataSettingsPending);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), kDataSettingsPending), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), kDataSettingsConfirmed), 1);
}

TEST_F(SignalhubEndToEnd, ChatCrossesBothWays) {
    Settle();
    hub->Type("hello client");
    ASSERT_EQ(PollUntil({kDataChatArrived}, nullptr), kDataChatArrived);
    EXPECT_EQ(ReceivedChatText(), "hello client");

    SendChatText("hi server");
    EXPECT_EQ(hub->NextLine(), "hi server");
}

TEST_F(SignalhubEndToEnd, ChatArrivingWhileSetRangeWaitsIsTakenWhole) {
    Settle();
    std::vector<std::string> shown;
    SetReceivedChatHandler([&](const std::string& text) { shown.push_back(text); });
    std::string text(3000, 'x');
    hub->Type(text);
    ASSERT_TRUE(test::WaitUntil([&] { return QueueAvailable() >= 4 + text.size() + 1; }));
    ResetScopeStatus();
    SetRange(0, 2);
    SetReceivedChatHandler({});
    EXPECT_EQ(shown, std::vector<std::string>{text});
    EXPECT_EQ(ScopeStatus.Range[0], 2);
    EXPECT_EQ(QueueAvailable(), 0u);
}

// Runs last: the server goes away and a new one comes up on the same port.
TEST_F(SignalhubEndToEnd, ZzServerLossIsReportedOnceAndReconnectionFollows) {
    std::mutex mutex;
    std::vector<bool> events;
    uint16_t port = hub->Port();
    LinkStop();
    ASSERT_EQ(LinkStart("127.0.0.1", port,
                        [&](bool connected) {
                            std::lock_guard<std::mutex> guard(mutex);
                            events.push_back(connected);
                            OnConnectionChange(connected);
                        }),
              kLinkStarted);
    auto count = [&] {
        std::lock_guard<std::mutex> guard(mutex);
        return events.size();
    };
    ASSERT_TRUE(test::WaitUntil([&] { return count() == 1; }));

    delete hub;
    hub = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] { return count() == 2; }));
    EXPECT_FALSE(RemoteState().ServerConnected);
    std::this_thread::sleep_for(300ms); // attempts fail meanwhile, unreported
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(LinkState(), kLinkAttemptFailed);

    hub = new test::HubProcess(port, {"--record-trail", trail});
    ASSERT_EQ(hub->Port(), port);
    ASSERT_TRUE(test::WaitUntil([&] { return count() == 3; }));
    {
        std::lock_guard<std::mutex> guard(mutex);
        EXPECT_EQ(events, (std::vector<bool>{true, false, true}));
    }
    EXPECT_EQ(LinkState(), kLinkConnected);
    // Receiving goes on: a record comes through the new connection.
    EXPECT_EQ(PollUntil({kDataReady}, nullptr), kDataReady);
    LinkStop();
}

} // namespace
} // namespace k740
