// The server's request handling in process, on the simulated instrument: framing across reads,
// replies by the command table, Data replies that unpack, and bytes that are not requests.
#include "signalhub/hub_session.h"
#include "signalhub/trace_pack.h"

#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_state.h"
#include "platform/message_hook.h"
#include "support/temp_dir.h"
#include "wire/command_table.h"
#include "wire/little_endian.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace k740 {
namespace {

using Bytes = std::vector<uint8_t>;

class HubSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        runtime = std::make_unique<test::TempDir>("session-runtime");
        home = std::make_unique<test::TempDir>("session-home");
        setenv("XDG_RUNTIME_DIR", runtime->Path().c_str(), 1);
        setenv("K740_HOME", home->Path().c_str(), 1);
        SetMessageHook([](const std::string&, const std::string&, MessageIcon) {});
        InstrumentStartUp();
        InstrumentState.NoHardware = true;
    }
    static void TearDownTestSuite() {
        InstrumentShutDown();
        home.reset();
        runtime.reset();
    }
    static inline std::unique_ptr<test::TempDir> runtime, home;

    Bytes Feed(const Bytes& bytes) {
        Bytes replies;
        session.Receive(bytes.data(), bytes.size(), replies, chats);
        return replies;
    }

    HubSession session{HubInstrument::Simulation};
    std::vector<std::string> chats;
};

TEST_F(HubSessionTest, RepliesFollowTheCommandTable) {
    struct Case {
        Bytes request;
        size_t replyLength; // after the two header bytes
    };
    const Case cases[] = {
        {{kOpSetTimeBase, 3, 9}, 0},
        {{kOpSetRange, 4, 0, 5}, kStatusRecordSize},
        {{kOpSetTimeTriggerConstant, 5, 0xE8, 3, 0, 0}, kStatusRecordSize},
        {{kOpGetScopeStatus, 5}, kStatusRecordSize},
        {{kOpGetAllDevices, 5}, 34},
        {{kOpSetHardwareMode, 5, 0}, 2},
        {{kOpInitHardware, 5, 0, 1}, 2},
        {{kOpIsScopeCommunicationOK, 5}, 1},
        {{kOpSetPrinterBase, 5, 1}, 0},
        {{kOpNetCommunicationError, 5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CommandTable[c.request[0]].name);
        Bytes reply = Feed(c.request);
        if (c.replyLength == 0) {
            EXPECT_TRUE(reply.empty());
            continue;
        }
        ASSERT_EQ(reply.size(), 2 + c.replyLength);
        EXPECT_EQ(reply[0], c.request[0]);
        EXPECT_EQ(reply[1], c.request[1]);
    }
    Bytes status = Feed({kOpSetRange, 6, 1, 7});
    EXPECT_EQ(status[2 + 13], 9); // time base from the first request
    EXPECT_EQ(status[2 + 6], 7);  // range B
    Bytes devices = Feed({kOpGetAllDevices, 6});
    EXPECT_EQ(GetU16(devices.data() + 2), 1000);
    EXPECT_EQ(GetU16(devices.data() + 4), 0x20);
}

TEST_F(HubSessionTest, RequestsSplitAcrossReadsAndGarbageBetweenThem) {
    Bytes chat = {kOpChatText, 0, 6, 0, 'h', 'e', 'l', 'l', 'o', 0};
    Bytes stream = {0xFF, 200, 39};
    stream.insert(stream.end(), chat.begin(), chat.end());
    stream.insert(stream.end(), {kOpGetScopeStatus, 1});
    Bytes replies;
    for (uint8_t b : stream) {
        Bytes one = Feed({b});
        replies.insert(replies.end(), one.begin(), one.end());
    }
    EXPECT_EQ(chats, std::vector<std::string>{"hello"});
    ASSERT_EQ(replies.size(), 2 + kStatusRecordSize);
    EXPECT_EQ(replies[0], kOpGetScopeStatus);
}

TEST_F(HubSessionTest, ChatControlCharactersDoNotReachTheConsole) {
    Feed({kOpChatText, 0, 5, 0, 'a', 0x1B, '[', '\n', 0});
    EXPECT_EQ(chats, std::vector<std::string>{"a?[?"});
}

// One session packs record after record with the same stream: each reply stands on its own,
// whatever the length of the one before.
TEST_F(HubSessionTest, DataRepliesCarryBlocksThatUnpackToTheTraces) {
    Feed({kOpSetTimeBase, 1, 10});
    for (const uint8_t lengthCode : std::initializer_list<uint8_t>{8, 63, 1, 63}) {
        SCOPED_TRACE(int(lengthCode));
        Bytes reply = Feed({kOpData, 1, lengthCode, 0, 0});
        ASSERT_GE(reply.size(), 7u + kDataBlockHeaderSize);
        ASSERT_EQ(GetU16(reply.data() + 2), 2);
        const uint8_t* header = reply.data() + 7;
        uint32_t lengthA = GetU32(header + 2), lengthB = GetU32(header + 6);
        ASSERT_EQ(reply.size(), 7 + kDataBlockHeaderSize + lengthA + lengthB);
        const size_t length = lengthCode * 512u;
        Bytes plain(length + 1);
        uLongf size = plain.size();
        ASSERT_EQ(uncompress(plain.data(), &size, header + 10, lengthA), Z_OK);
        EXPECT_EQ(size, length);
        EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + length, TraceBufferA));
        size = plain.size();
        ASSERT_EQ(uncompress(plain.data(), &size, header + 10 + lengthA, lengthB), Z_OK);
        EXPECT_EQ(size, length);
        EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + length, TraceBufferB));
    }
}

// The packer's worst and best cases: bytes that do not compress still fit the block room the
// protocol allows (zlib's bound of the longest trace) and both unpack with zlib, the client's
// library, to what was packed.
TEST(TracePacker, IncompressibleAndFlatTracesFitTheRoomAndUnpackWithZlib) {
    Bytes noise(kTraceUnpackLimit);
    uint32_t state = 12345;
    for (uint8_t& b : noise) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 24);
    }
    Bytes flat(kTraceUnpackLimit, 0x80);
    RecordPacker packer;
    Bytes outA(kMaxCompressedBlock), outB(kMaxCompressedBlock);
    RecordPacker::Block a{noise.data(), outA.data(), outA.size()};
    RecordPacker::Block b{flat.data(), outB.data(), outB.size()};
    packer.Pack(a, b, kTraceUnpackLimit);
    ASSERT_GT(a.packed, 0u);
    ASSERT_GT(b.packed, 0u);
    EXPECT_LT(b.packed, 200u);
    for (const auto& [block, plain] : {std::pair{&a, &noise}, std::pair{&b, &flat}}) {
        Bytes back(kTraceUnpackLimit + 1);
        uLongf size = back.size();
        ASSERT_EQ(uncompress(back.data(), &size, block->out, block->packed), Z_OK);
        back.resize(size);
        EXPECT_EQ(back, *plain);
    }
}

// Channel A of a Data reply with a record, unpacked.
Bytes UnpackedA(const Bytes& reply) {
    if (reply.size() < 7 + kDataBlockHeaderSize || GetU16(reply.data() + 2) != 2)
        return {};
    Bytes plain(kTraceUnpackLimit);
    uLongf size = plain.size();
    const uint8_t* header = reply.data() + 7;
    if (uncompress(plain.data(), &size, header + 10, GetU32(header + 2)) != Z_OK)
        return {};
    plain.resize(size);
    return plain;
}

// The record acquired ahead answers the next Data request only when nothing came between and
// the length is the same; otherwise the request gets a record acquired after what came between.
TEST_F(HubSessionTest, RecordAcquiredAheadServesOnlyAnUninterruptedRequest) {
    Feed({kOpSetTriggerMode, 1, 0}); // auto: every request delivers a record
    const uint8_t coarse = Feed({kOpGetScopeStatus, 1})[2 + 3];
    struct Case {
        const char* name;
        Bytes between; // requests between the acquisition ahead and the next Data request
        uint8_t lengthCode;
        bool aheadServes;
    };
    const Case cases[] = {
        {"nothing", {}, 4, true},
        {"offset far above the screen", {kOpSetVert2, 2, 0, 255}, 4, false},
        {"status request", {kOpGetScopeStatus, 2}, 4, false},
        {"other length", {}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(UnpackedA(Feed({kOpData, 2, 4, 0, 0})).empty());
        session.PrepareNextRecord();
        const Bytes ahead(TraceBufferA, TraceBufferA + 4 * 512);
        Feed(c.between);
        const Bytes delivered = UnpackedA(Feed({kOpData, 2, c.lengthCode, 0, 0}));
        ASSERT_EQ(delivered.size(), c.lengthCode * 512u);
        EXPECT_TRUE(std::equal(delivered.begin(), delivered.end(), TraceBufferA));
        // Noise makes two acquisitions differ.
        EXPECT_EQ(delivered == ahead, c.aheadServes);
        if (c.between.size() == 4 && c.between[0] == kOpSetVert2) {
            EXPECT_EQ(std::count(delivered.begin() + 2, delivered.end(), 255),
                      static_cast<std::ptrdiff_t>(delivered.size() - 2));
            Feed({kOpSetVert2, 3, 0, coarse});
        }
    }
}

// The simulated instrument takes a whole record in each Data call: the record that follows a
// settings command is echoed with that command's generation, also when a record had been
// acquired ahead.
TEST_F(HubSessionTest, RecordAfterASettingsCommandIsEchoedWithItsGeneration) {
    Feed({kOpSetTriggerMode, 0, 0}); // auto: every request delivers a record
    Feed({kOpData, 0, 1, 0, 0});
    Feed({kOpSetTrigger, 15, 0, 0x60});
    Bytes first = Feed({kOpData, 15, 1, 0, 0});
    ASSERT_GT(first.size(), 7u);
    EXPECT_EQ(first[7], 15);
    session.PrepareNextRecord();
    Feed({kOpSetTrigger, 16, 0, 0x61});
    Bytes second = Feed({kOpData, 16, 1, 0, 0});
    ASSERT_GT(second.size(), 7u);
    EXPECT_EQ(second[7], 16);
}

} // namespace
} // namespace k740
