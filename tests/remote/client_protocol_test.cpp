// Client protocol against scripted server bytes: frames sent, replies read, the Data exchange
// and its generation rules, chat, and hostile input.
#include "remote/client_protocol.h"

#include "remote/receive_queue.h"
#include "remote/transport.h"
#include "server_bytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>

namespace k740 {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

class ClientProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        TheReceiveQueue().Discard();
        SetFrameSender([this](const uint8_t* bytes, size_t count) {
            sendCalls.push_back(Bytes(bytes, bytes + count));
        });
        SetStreamBrokenHandler([this] { ++broken; });
        SetStatusRecordHandler([this](const auto&) { ++statusUpdates; });
        SetReceivedChatHandler([this](const std::string& text) { shownChat.push_back(text); });
        SetReplyTimeout(200ms);
        traceA.assign(kTraceUnpackLimit + 1, 0xEE);
        traceB.assign(kTraceUnpackLimit + 1, 0xEE);
        BindTraceBuffers(traceA.data(), traceB.data());
        // A fresh connection: nothing outstanding, and current data already reported.
        OnConnectionChange(true);
        RemoteClientState& s = RemoteState();
        s.DataCurrent = s.DataCurrentShown = true;
        s.PendingPollCode = kNoPendingPollCode;
    }

    void TearDown() override {
        SetFrameSender({});
        SetStreamBrokenHandler(LinkBreak);
        SetStatusRecordHandler({});
        SetReceivedChatHandler({});
        BindTraceBuffers(nullptr, nullptr);
        SetReplyTimeout(kDefaultReplyTimeout);
        TheReceiveQueue().Discard();
    }

    static void Serve(const Bytes& bytes) {
        for (size_t i = 0; i < bytes.size(); i += 512)
            TheReceiveQueue().Append(bytes.data() + i, std::min<size_t>(512, bytes.size() - i));
    }

    std::vector<Bytes> FramesWithOpcode(uint8_t op) const {
        std::vector<Bytes> found;
        for (const Bytes& call : sendCalls)
            if (!call.empty() && call[0] == op)
                found.push_back(call);
        return found;
    }

    static Bytes Samples(size_t count, uint8_t seed) {
        Bytes bytes(count);
        for (size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<uint8_t>(1 + (i * seed + i / 7) % 250);
        return bytes;
    }

    std::vector<Bytes> sendCalls;
    std::vector<std::string> shownChat;
    int broken = 0;
    int statusUpdates = 0;
    Bytes traceA, traceB;
    uint8_t out[3] = {};
};

// How a row's command goes out: a settings command, an operation of its own, or never (the
// error opcode and the printer commands are the server's or unused).
enum class Sender { Settings, Own, Never };

struct CommandRow {
    uint8_t op;
    const char* name;
    uint8_t requestFormat;
    uint8_t replyFormat;
    bool gen;               // the generation is stepped before sending
    bool clearsDataCurrent; // the data in hand becomes stale at once
    Sender sender;
};

// The whole command table, written out row by row, and what sending each command does to the
// generation and to DataCurrent.
TEST_F(ClientProtocol, EveryCommandFollowsItsRowOfTheTable) {
    using S = Sender;
    const CommandRow rows[] = {
        {0, "Net communication error", 0, 7, false, false, S::Never},
        {1, "Set110", 2, 7, true, true, S::Settings},
        {2, "SetShapePrediction", 1, 7, false, false, S::Settings},
        {3, "SetEPPBase", 3, 7, false, false, S::Settings},
        {4, "ShapePredictionSensitivity", 1, 7, false, false, S::Settings},
        {5, "SetHT", 1, 7, true, true, S::Settings},
        {6, "SetTriggerMode", 1, 7, true, true, S::Settings},
        {7, "StartManualTrigger", 0, 7, false, false, S::Settings},
        {8, "StartSingleTrigger", 0, 7, false, false, S::Settings},
        {9, "SetRollModeTimeLength", 3, 7, false, false, S::Settings},
        {10, "SetHTModeDataLength", 3, 7, true, true, S::Settings},
        {11, "CompensationGenerator", 1, 7, false, false, S::Settings},
        {12, "SetGround", 2, 7, true, true, S::Settings},
        {13, "AutoCenter", 0, 7, false, false, S::Settings},
        {14, "SetTF", 2, 7, true, true, S::Settings},
        {15, "DeInitHardware", 0, 7, false, false, S::Settings},
        {16, "SetTimeBase", 1, 7, true, true, S::Settings},
        {17, "SetVert1", 2, 7, true, true, S::Settings},
        {18, "SetVert2", 2, 7, true, true, S::Settings},
        {19, "SetTrigger", 2, 7, true, true, S::Settings},
        {20, "SetRange", 2, 7, true, false, S::Settings}, // confirmed by the next record
        {21, "SetDC", 2, 7, true, true, S::Settings},
        {22, "SetShielding", 2, 7, true, true, S::Settings},
        {23, "SetShieldingDepth", 1, 7, false, false, S::Settings},
        {24, "SetTriggerSource", 4, 7, true, true, S::Settings},
        {25, "SetTriggerLogic", 4, 7, true, true, S::Settings},
        {26, "SetExtendedTriggerMode", 2, 7, true, true, S::Settings},
        {27, "SetExtendedTriggerConstant", 5, 7, true, true, S::Settings},
        {28, "SetTimeTriggerConstant", 6, 7, true, true, S::Settings},
        {29, "SetPrinterBase", 1, 7, false, false, S::Never},
        {30, "ActivatePrinterPort", 1, 8, false, false, S::Never},
        {31, "IsScopeCommunicationOK", 0, 8, false, false, S::Never},
        {32, "RestoreCommunication", 0, 9, false, false, S::Never},
        {33, "GetAllDevices", 0, 10, false, false, S::Own},
        {34, "SetHardwareMode", 1, 9, false, false, S::Own},
        {35, "Data", 5, 11, false, false, S::Own},
        {36, "GetScopeStatus", 0, 7, false, false, S::Own},
        {37, "InitHardware", 2, 9, false, false, S::Own},
        {38, "ChatText", 3, 9, false, false, S::Own},
    };
    ASSERT_EQ(std::size(rows), kCommandCount);
    RemoteClientState& s = RemoteState();
    for (const CommandRow& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(CommandTable[row.op].name, std::string(row.name));
        EXPECT_EQ(CommandTable[row.op].requestFormat, row.requestFormat);
        EXPECT_EQ(CommandTable[row.op].replyFormat, row.replyFormat);
        EXPECT_EQ(CommandTable[row.op].stepsGeneration, row.gen);
        if (row.sender == S::Never)
            continue;
        sendCalls.clear();
        s.DataCurrent = s.DataCurrentShown = true;
        const uint8_t before = s.SettingsGeneration;
        Bytes payload(FormatLength[row.requestFormat]);
        std::iota(payload.begin(), payload.end(), uint8_t{1});
        std::array<uint16_t, 16> list{};
        switch (row.op) {
        case kOpGetAllDevices:
            Serve(test::ResultFrame(kOpGetAllDevices, 1000));
            Serve(Bytes(32, 0));
            RemoteGetAllDevices(list);
            break;
        case kOpSetHardwareMode:
            Serve(test::ResultFrame(kOpSetHardwareMode, 1000));
            RemoteSetHardwareMode(1);
            break;
        case kOpData:
            RemoteDataPoll(1, 0, out);
            break;
        case kOpGetScopeStatus:
            RemoteGetScopeStatus();
            break;
        case kOpInitHardware:
            Serve(test::ResultFrame(kOpInitHardware, 1000));
            RemoteInitHardware(0, 1);
            break;
        case kOpChatText:
            SendChatText("hi");
            break;
        default:
            SendSettingsCommand(row.op, payload.data(), payload.size());
            break;
        }
        const uint8_t expected = static_cast<uint8_t>(before + (row.gen ? 1 : 0));
        EXPECT_EQ(s.SettingsGeneration, expected);
        EXPECT_EQ(s.DataCurrent, !row.clearsDataCurrent);
        ASSERT_FALSE(sendCalls.empty());
        if (row.sender == S::Settings) {
            // One send of the opcode, the generation after the step and the payload.
            Bytes frame = {row.op, expected};
            frame.insert(frame.end(), payload.begin(), payload.end());
            EXPECT_EQ(sendCalls, std::vector<Bytes>{frame});
        } else {
            Bytes sent;
            for (const Bytes& call : sendCalls)
                sent.insert(sent.end(), call.begin(), call.end());
            ASSERT_GE(sent.size(), 2u);
            EXPECT_EQ(sent[0], row.op);
            EXPECT_EQ(sent[1], expected);
        }
    }
}

// Two settings changes between polls, across the generation wrap from 255 to 0.
TEST_F(ClientProtocol, GenerationRulesAcrossTheWrap) {
    RemoteClientState& s = RemoteState();
    s.SettingsGeneration = 254;
    s.DataCurrent = s.DataCurrentShown = true;
    uint8_t level = 0x90;
    uint8_t index = 7;
    SendSettingsCommand(kOpSetTimeBase, &index, 1); // 255
    SendSettingsCommand(kOpSetTrigger, &level, 1);  // wraps to 0
    EXPECT_EQ(s.SettingsGeneration, 0);

    EXPECT_EQ(RemoteDataPoll(63, 0, out), kDataSettingsPending);
    sendCalls.clear();
    // The next poll sends the request with the poll code held over from the reporting poll.
    Bytes plainA = Samples(2048, 3), plainB = Samples(2048, 5);
    Serve(test::DataFrame(2, {7, 8, 1}, 255, test::Packed(plainA), test::Packed(plainB)));
    EXPECT_EQ(RemoteDataPoll(63, 4, out), kDataRecordComplete);
    ASSERT_EQ(FramesWithOpcode(kOpData).size(), 1u);
    EXPECT_EQ(FramesWithOpcode(kOpData)[0], (Bytes{kOpData, 0, 63, 0, 0}));
    EXPECT_FALSE(s.DataCurrent); // acquired at 255, before the wrap: stale
    EXPECT_TRUE(std::equal(plainA.begin(), plainA.end(), traceA.begin()));

    // No second "pending" report for the same state.
    Serve(test::DataFrame(2, {9, 9, 1}, 0, test::Packed(plainB), test::Packed(plainA)));
    EXPECT_EQ(RemoteDataPoll(63, 2, out), kDataRecordComplete);
    EXPECT_TRUE(s.DataCurrent);
    EXPECT_EQ((Bytes{out[0], out[1], out[2]}), (Bytes{7, 8, 1})); // descriptor of the last reply
    EXPECT_TRUE(std::equal(plainB.begin(), plainB.end(), traceA.begin()));
    EXPECT_EQ(RemoteDataPoll(63, 2, out), kDataSettingsConfirmed);
}

TEST_F(ClientProtocol, SetRangeLeavesDataCurrentUntilTheNextRecord) {
    RemoteClientState& s = RemoteState();
    s.DataCurrent = s.DataCurrentShown = true;
    Bytes record(kStatusRecordSize, 0x11);
    Serve(test::StatusFrame(kOpSetRange, record));
    uint8_t payload[2] = {0, 5};
    EXPECT_TRUE(SendSettingsCommandAwaitStatus(kOpSetRange, payload, 2));
    EXPECT_TRUE(s.DataCurrent);
    EXPECT_EQ(Bytes(s.StatusRecord.begin(), s.StatusRecord.end()), record);

    Serve(test::DataFrame(2, {0, 0, 1}, static_cast<uint8_t>(s.SettingsGeneration - 1),
                          test::Packed(Samples(512, 1)), test::Packed(Samples(512, 2))));
    EXPECT_EQ(RemoteDataPoll(1, 0, out), kDataRecordComplete);
    EXPECT_FALSE(s.DataCurrent);
    EXPECT_EQ(RemoteDataPoll(1, 2, out), kDataSettingsPending);
}

TEST_F(ClientProtocol, BlocksArrivingOverSeveralPollsSendNoSecondRequest) {
    Bytes plainA = Samples(32256, 13), plainB = Samples(32256, 17);
    Bytes all = test::DataFrame(2, {1, 2, 1}, RemoteState().SettingsGeneration,
                                test::Packed(plainA), test::Packed(plainB));
    size_t cut1 = 30, cut2 = all.size() / 2;
    Serve(Bytes(all.begin(), all.begin() + cut1));
    EXPECT_EQ(RemoteDataPoll(63, 0, out), 1);
    Serve(Bytes(all.begin() + cut1, all.begin() + cut2));
    EXPECT_EQ(RemoteDataPoll(63, 1, out), 1);
    EXPECT_EQ(RemoteDataPoll(63, 1, out), 1);
    Serve(Bytes(all.begin() + cut2, all.end()));
    EXPECT_EQ(RemoteDataPoll(63, 1, out), kDataRecordComplete);
    EXPECT_EQ(FramesWithOpcode(kOpData).size(), 1u);
    EXPECT_TRUE(std::equal(plainA.begin(), plainA.end(), traceA.begin()));
    EXPECT_TRUE(std::equal(plainB.begin(), plainB.end(), traceB.begin()));
    EXPECT_EQ(TheReceiveQueue().Available(), 0u);
    // The exchange is over: the next poll opens a new request.
    RemoteDataPoll(63, 2, out);
    EXPECT_EQ(FramesWithOpcode(kOpData).size(), 2u);
}

TEST_F(ClientProtocol, OtherDataStatusesPassThroughAndCloseTheRequest) {
    for (const uint16_t status : std::initializer_list<uint16_t>{0, 1, 3, 5, 6, 7}) {
        SCOPED_TRACE(status);
        sendCalls.clear();
        Serve(test::DataFrame(status, {4, 5, 6}));
        EXPECT_EQ(RemoteDataPoll(10, 0, out), status);
        EXPECT_FALSE(RemoteState().DataRequestOpen);
        EXPECT_EQ(FramesWithOpcode(kOpData).size(), 1u);
        EXPECT_EQ(FramesWithOpcode(kOpData)[0][2], 10);
    }
}

// A new connection owes nothing the old one was asked for: requests are sent afresh.
TEST_F(ClientProtocol, ReconnectionForgetsRequestsTheOldConnectionOwed) {
    RemoteDataPoll(63, 0, out);
    RemoteDataPoll(63, 1, out);
    RemoteGetScopeStatus();
    RemoteGetScopeStatus();
    EXPECT_EQ(FramesWithOpcode(kOpData).size(), 1u);
    EXPECT_EQ(FramesWithOpcode(kOpGetScopeStatus).size(), 1u);
    OnConnectionChange(false);
    OnConnectionChange(true);
    EXPECT_EQ(RemoteDataPoll(63, 1, out), 1);
    RemoteGetScopeStatus();
    EXPECT_EQ(FramesWithOpcode(kOpData).size(), 2u);
    EXPECT_EQ(FramesWithOpcode(kOpGetScopeStatus).size(), 2u);
}

// The rest of a reply the old connection was sending stays in the queue when the connection
// breaks: it is dropped when the new connection starts, and the new connection's bytes are read
// as they came.
TEST_F(ClientProtocol, ReconnectionDropsWhatTheOldConnectionLeftInTheQueue) {
    const Bytes old =
        test::DataFrame(2, {1, 2, 1}, RemoteState().SettingsGeneration,
                        test::Packed(Samples(32256, 13)), test::Packed(Samples(32256, 17)));
    RemoteDataPoll(63, 0, out);
    // The reply's header and the start of block A (a zlib stream: 0x78, no opcode) arrive.
    Serve(Bytes(old.begin(), old.begin() + 7 + kDataBlockHeaderSize + 100));
    EXPECT_EQ(RemoteDataPoll(63, 1, out), 1);
    ASSERT_TRUE(RemoteState().BlocksPending);
    OnConnectionChange(false);
    OnConnectionChange(true);
    const Bytes record(kStatusRecordSize, 0x42);
    Serve(test::StatusFrame(kOpGetScopeStatus, record));
    Serve(test::DataFrame(3, {4, 5, 6}));
    EXPECT_EQ(RemoteDataPoll(63, 0, out), 1);
    EXPECT_EQ(RemoteState().StatusRecord[22], 0x42);
    EXPECT_EQ(RemoteDataPoll(63, 1, out), 3);
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(TheReceiveQueue().Available(), 0u);
}

// A centring shows as running in the client's status from the moment it is sent until a status
// the server sent after it reports the end: neither the reply to a request that was open before
// it nor a reply reporting it running ends it.
TEST_F(ClientProtocol, CentringRunsInTheStatusUntilTheServerReportsItsEnd) {
    constexpr size_t kCentringByte = 14; // automatic centring in progress
    Bytes idle(kStatusRecordSize, 0), running(kStatusRecordSize, 0);
    idle[5] = 3;
    running[kCentringByte] = 1;
    Serve(test::StatusFrame(kOpGetScopeStatus, idle));
    RemoteGetScopeStatus();
    RemoteDataPoll(1, 0, out);
    ASSERT_EQ(RemoteGetScopeStatus()[kCentringByte], 0); // this call leaves a request open
    SendSettingsCommand(kOpAutoCenter, nullptr, 0);
    EXPECT_EQ(FramesWithOpcode(kOpAutoCenter).size(), 1u);
    EXPECT_EQ(RemoteGetScopeStatus()[kCentringByte], 1);

    struct Step {
        const char* reply;
        const Bytes* record;
        uint8_t centring; // byte 14 of the client's copy afterwards
    };
    const Step steps[] = {
        {"status requested before the centring", &idle, 1},
        {"the server reports it running", &running, 1},
        {"the server reports its end", &idle, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.reply);
        Serve(test::StatusFrame(kOpGetScopeStatus, *step.record));
        EXPECT_EQ(ReadFrame(false), kOpGetScopeStatus);
        EXPECT_EQ(RemoteGetScopeStatus()[kCentringByte], step.centring);
        EXPECT_EQ(RemoteGetScopeStatus()[5], step.record->at(5));
    }
}

TEST_F(ClientProtocol, SplitReplyIsLeftWholeUntilComplete) {
    Bytes frame = test::StatusFrame(kOpGetScopeStatus, Bytes(kStatusRecordSize, 0x42));
    Serve(Bytes(frame.begin(), frame.begin() + 10));
    EXPECT_EQ(ReadFrame(false), 0);
    EXPECT_EQ(TheReceiveQueue().Available(), 10u);
    Serve(Bytes(frame.begin() + 10, frame.end()));
    EXPECT_EQ(ReadFrame(false), kOpGetScopeStatus);
    EXPECT_EQ(RemoteState().StatusRecord[22], 0x42);
    EXPECT_EQ(TheReceiveQueue().Available(), 0u);
}

TEST_F(ClientProtocol, RepeatedStatusRequestsSendOneFrameUntilAnswered) {
    RemoteGetScopeStatus();
    RemoteGetScopeStatus();
    RemoteGetScopeStatus();
    EXPECT_EQ(FramesWithOpcode(kOpGetScopeStatus).size(), 1u);
    Bytes record(kStatusRecordSize);
    std::iota(record.begin(), record.end(), 1);
    Serve(test::StatusFrame(kOpGetScopeStatus, record));
    // Whichever reader meets the reply takes it: here the Data poll.
    RemoteDataPoll(1, 0, out);
    EXPECT_EQ(Bytes(RemoteGetScopeStatus().begin(), RemoteGetScopeStatus().end()), record);
    EXPECT_EQ(statusUpdates, 1);
    EXPECT_EQ(FramesWithOpcode(kOpGetScopeStatus).size(), 2u);
}

TEST_F(ClientProtocol, ChatFrameWhileSetRangeWaitsIsTakenWhole) {
    Bytes record(kStatusRecordSize, 0x33);
    Serve(test::Concat(
        {test::ChatFrame("hello from the bench"), test::StatusFrame(kOpSetRange, record)}));
    uint8_t payload[2] = {1, 2};
    EXPECT_TRUE(SendSettingsCommandAwaitStatus(kOpSetRange, payload, 2));
    EXPECT_EQ(ReceivedChatText(), "hello from the bench");
    EXPECT_EQ(shownChat, std::vector<std::string>{"hello from the bench"});
    EXPECT_EQ(RemoteState().StatusRecord[0], 0x33);
    EXPECT_EQ(TheReceiveQueue().Available(), 0u);
}

TEST_F(ClientProtocol, DataOperationReportsChatAsNine) {
    Serve(test::ChatFrame("ping"));
    EXPECT_EQ(RemoteData(5, 0, out), kDataChatArrived);
    EXPECT_EQ(ReceivedChatText(), "ping");
    EXPECT_TRUE(shownChat.empty()); // the acquisition cycle shows it on status 9
    EXPECT_TRUE(FramesWithOpcode(kOpData).empty());
}

// A chat frame that comes while a poll waits for the Data reply is not taken by the poll: the
// next Data call reports it as 9, and the reply behind it is then read as usual.
TEST_F(ClientProtocol, ChatArrivingDuringAPollIsLeftForTheNextDataCall) {
    EXPECT_EQ(RemoteData(5, 0, out), 1); // sends the request; nothing has come
    Serve(test::Concat({test::ChatFrame("while you wait"), test::DataFrame(3, {7, 8, 9})}));
    EXPECT_EQ(RemoteDataPoll(5, 1, out), 1);
    EXPECT_TRUE(shownChat.empty());
    EXPECT_EQ(RemoteData(5, 1, out), kDataChatArrived);
    EXPECT_EQ(ReceivedChatText(), "while you wait");
    EXPECT_EQ(RemoteData(5, 1, out), 3);
    EXPECT_TRUE(shownChat.empty());
    EXPECT_EQ(FramesWithOpcode(kOpData).size(), 1u);
}

TEST_F(ClientProtocol, UnaskedAndErrorFramesAreDroppedOnTheWayToTheReply) {
    // ActivatePrinterPort's reply carries one byte.
    Serve(test::Concat({Bytes{kOpNetCommunicationError, 0}, Bytes{kOpSetHT, 0},
                        Bytes{kOpActivatePrinterPort, 0, 1},
                        test::ResultFrame(kOpSetHardwareMode, 1007)}));
    EXPECT_EQ(RemoteSetHardwareMode(1), 1007);
    EXPECT_EQ(FramesWithOpcode(kOpSetHardwareMode),
              (std::vector<Bytes>{{kOpSetHardwareMode, RemoteState().SettingsGeneration, 1}}));
    EXPECT_EQ(TheReceiveQueue().Available(), 0u);
    EXPECT_EQ(broken, 0);
}

TEST_F(ClientProtocol, RequestsWithoutAReplyReturnTheLastKeptResult) {
    Serve(test::ResultFrame(kOpInitHardware, 1002));
    EXPECT_EQ(RemoteInitHardware(0, 1), 1002);
    // The server stays silent: the wait ends after the time limit.
    EXPECT_EQ(RemoteInitHardware(0, 1), 1002);
    // With the connection gone the wait ends at once, even with half a reply queued.
    OnConnectionChange(false);
    Serve(Bytes{kOpInitHardware, 0, 0xE8});
    EXPECT_EQ(RemoteInitHardware(0, 1), 1002);
    std::array<uint16_t, 16> list{};
    size_t before = sendCalls.size();
    EXPECT_EQ(RemoteGetAllDevices(list), 0);
    EXPECT_EQ(sendCalls.size(), before);
}

TEST_F(ClientProtocol, DeviceListReplyFillsTheCallersList) {
    Bytes frame = test::ResultFrame(kOpGetAllDevices, 1000);
    for (uint16_t i = 0; i < 16; ++i) {
        uint8_t word[2];
        PutU16(word, static_cast<uint16_t>(i == 0 ? 0x1020 : i));
        frame.insert(frame.end(), word, word + 2);
    }
    Serve(frame);
    std::array<uint16_t, 16> list{};
    EXPECT_EQ(RemoteGetAllDevices(list), 1000);
    EXPECT_EQ(list[0], 0x1020);
    EXPECT_EQ(list[15], 15);
}

TEST_F(ClientProtocol, ChatTextGoesOutInFourSends) {
    SendChatText("abc");
    ASSERT_EQ(sendCalls.size(), 4u);
    EXPECT_EQ(sendCalls[0], Bytes{kOpChatText});
    EXPECT_EQ(sendCalls[1], Bytes{RemoteState().SettingsGeneration});
    EXPECT_EQ(sendCalls[2], (Bytes{4, 0}));
    EXPECT_EQ(sendCalls[3], (Bytes{'a', 'b', 'c', 0}));
}

// Streams a correct server never sends: each breaks the connection and leaves nothing queued.
TEST_F(ClientProtocol, StreamsThatCannotBeRightBreakTheConnection) {
    // Data replies with status 2 whose block header announces blocks no server can send.
    Bytes tooLongA = {kOpData, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutU32(tooLongA.data() + 9, kMaxCompressedBlock + 1);
    Bytes hugeB = tooLongA;
    PutU32(hugeB.data() + 9, 10);
    PutU32(hugeB.data() + 13, 0xFFFFFFFFu);
    const Bytes cases[] = {{39, 0, 1, 2, 3}, {0xFF}, tooLongA, hugeB};
    for (const Bytes& stream : cases) {
        broken = 0;
        TheReceiveQueue().Discard();
        Serve(stream);
        RemoteDataPoll(1, 0, out);
        RemoteDataPoll(1, 0, out);
        EXPECT_EQ(broken, 1);
        EXPECT_EQ(TheReceiveQueue().Available(), 0u);
        EXPECT_FALSE(RemoteState().BlocksPending);
    }
    // The protocol goes on with the next good reply.
    Serve(test::ResultFrame(kOpSetHardwareMode, 1000));
    EXPECT_EQ(RemoteSetHardwareMode(0), 1000);
}

TEST_F(ClientProtocol, BadBlocksNeverWritePastTheTraceBuffer) {
    Bytes oversized = Samples(40000, 3);
    Bytes packedB = test::Packed(Samples(20000, 9));
    Bytes truncatedB(packedB.begin(), packedB.begin() + packedB.size() / 2);
    Bytes garbage(300, 0x5A);
    Serve(test::DataFrame(2, {0, 0, 1}, RemoteState().SettingsGeneration, test::Packed(oversized),
                          truncatedB));
    EXPECT_EQ(RemoteDataPoll(63, 0, out), kDataRecordComplete);
    EXPECT_TRUE(
        std::equal(oversized.begin(), oversized.begin() + kTraceUnpackLimit, traceA.begin()));
    EXPECT_EQ(traceA[kTraceUnpackLimit], 0xEE);
    EXPECT_EQ(traceB[kTraceUnpackLimit], 0xEE);
    Bytes plainB = Samples(20000, 9);
    EXPECT_EQ(traceB[0], plainB[0]); // the part before the cut was unpacked

    Serve(test::DataFrame(2, {0, 0, 1}, 0, garbage, Bytes{}));
    EXPECT_EQ(RemoteDataPoll(63, 2, out), kDataRecordComplete);
    EXPECT_EQ(TheReceiveQueue().Available(), 0u);
}

} // namespace
} // namespace k740
