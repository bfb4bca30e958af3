// Records of a scripted instrument taken through the server's session and unpacked as the client
// unpacks them, compared sample by sample with the same records taken locally: roll steps whose
// length word counts more than one block, HT records, and the generation each record is echoed
// with.
#include "acquisition_test_fixture.h"
#include "instrument/instrument_operations.h"
#include "remote/trace_unpack.h"
#include "signalhub/hub_session.h"
#include "wire/command_table.h"
#include "wire/little_endian.h"

#include <algorithm>
#include <string>
#include <vector>

namespace k740::test {
namespace {

using Bytes = std::vector<uint8_t>;

// One roll step as the roll view takes it: the samples the length word counts from position 2.
struct RollRecord {
    Bytes a;
    Bytes b;
};

RollRecord RollSamples(const uint8_t* traceA, const uint8_t* traceB) {
    const uint16_t n = ReadTraceLengthWord(traceA);
    return {{traceA + 2, traceA + 2 + n}, {traceB + 2, traceB + 2 + n}};
}

// Position of the first sample that differs (or of the end of the shorter), -1 when equal.
long FirstDifference(const Bytes& x, const Bytes& y) {
    const auto [px, py] = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
    return px == x.end() && py == y.end() ? -1 : static_cast<long>(px - x.begin());
}

Bytes Pattern(size_t count, int seed) {
    Bytes v(count);
    for (size_t i = 0; i < count; ++i)
        v[i] = static_cast<uint8_t>(1 + (i * 7 + static_cast<size_t>(seed) * 31 + i / 97) % 254);
    return v;
}

class HubRecordsTest : public AcquisitionTest {
protected:
    void SetUp() override {
        AcquisitionTest::SetUp();
        InstrumentState.HardwareInitialised = true;
        // The client's buffers keep what the record before left: fill them with a mark that no
        // record holds.
        clientA.assign(kTraceUnpackLimit, 0xEE);
        clientB.assign(kTraceUnpackLimit, 0xEE);
    }

    // A fresh layer on the same scripted device, as after a restart.
    void Restart() {
        CloseAcquisitionLayer();
        FreshAcquisitionLayer();
        AttachZulepbDevice(&device);
        SetCentisecondSource([this] { return now; });
        InstrumentState.HardwareInitialised = true;
    }

    // Sends one Data request through the session. For a record the blocks are unpacked into the
    // client's buffers and true is returned with status 2.
    uint16_t RemoteStep(uint8_t poll, uint16_t lengthCode = 1, uint8_t sequence = 0) {
        uint8_t request[5] = {kOpData, sequence};
        PutU16(request + 2, lengthCode);
        request[4] = poll;
        Bytes reply;
        std::vector<std::string> chats;
        session.Receive(request, sizeof request, reply, chats);
        EXPECT_GE(reply.size(), 7u);
        if (reply.size() < 7)
            return 0;
        const uint16_t status = GetU16(reply.data() + 2);
        if (status != kDataReady)
            return status;
        EXPECT_GE(reply.size(), 7 + kDataBlockHeaderSize);
        const uint8_t* header = reply.data() + 7;
        echo = header[0];
        const uint32_t lengthA = GetU32(header + 2), lengthB = GetU32(header + 6);
        EXPECT_EQ(reply.size(), 7 + kDataBlockHeaderSize + lengthA + lengthB);
        const uint8_t* blocks = header + kDataBlockHeaderSize;
        UnpackBlock(blocks, lengthA, clientA.data(), kTraceUnpackLimit);
        UnpackBlock(blocks + lengthA, lengthB, clientB.data(), kTraceUnpackLimit);
        return status;
    }

    // A settings command with its generation byte, through the session.
    void Settings(Bytes frame) {
        Bytes reply;
        std::vector<std::string> chats;
        session.Receive(frame.data(), frame.size(), reply, chats);
    }

    HubSession session{HubInstrument::Hardware};
    Bytes clientA, clientB;
    uint8_t echo = 0;
};

// The roll step hands over what the blocks held; a step whose length word counts more than 510
// samples must reach the client whole, not completed from an older block.
TEST_F(HubRecordsTest, RollStepsThroughTheServerEqualLocalOnes) {
    struct Case {
        const char* name;
        int timeBase; // -1: the reset time base
        std::vector<size_t> blockSizes;
    };
    const Case cases[] = {
        {"every sample kept", -1, {1000, 40, 2600, 511, 9000}},
        {"one sample in five kept", 8, {4000, 6000, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&](auto step, const uint8_t* traceA, const uint8_t* traceB) {
            InstrumentState.HardwareMode = 2;
            if (c.timeBase >= 0)
                SetTimeBase(c.timeBase);
            SetTriggerMode(0); // auto: the recording starts at once
            EXPECT_EQ(step(0), kDataNoData) << "the mode change costs one step";
            int seed = 0;
            for (size_t n : c.blockSizes) {
                device.roll_blocks.push_back({Pattern(n, seed), Pattern(n, seed + 1)});
                seed += 2;
            }
            std::vector<RollRecord> records;
            uint16_t status = 0;
            for (int i = 0; i < 20 && !device.roll_blocks.empty(); ++i) {
                status = step(status == kDataReady ? 0 : static_cast<uint8_t>(status));
                if (status == kDataReady)
                    records.push_back(RollSamples(traceA, traceB));
            }
            return records;
        };
        const std::vector<RollRecord> local =
            run([this](uint8_t cycle) { return Step(cycle); }, TraceBufferA, TraceBufferB);
        ASSERT_EQ(local.size(), c.blockSizes.size());
        EXPECT_GT(local.front().a.size(), 510u);
        Restart();
        const std::vector<RollRecord> remote = run(
            [this](uint8_t cycle) { return RemoteStep(cycle); }, clientA.data(), clientB.data());
        ASSERT_EQ(remote.size(), local.size());
        for (size_t i = 0; i < local.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i));
            EXPECT_EQ(FirstDifference(remote[i].a, local[i].a), -1);
            EXPECT_EQ(FirstDifference(remote[i].b, local[i].b), -1);
        }
        Restart();
    }
}

// An HT record fills the whole trace buffers whatever the length code of the request.
TEST_F(HubRecordsTest, HtRecordThroughTheServerEqualsTheLocalOne) {
    device.sample = [](int channel, int position) {
        return static_cast<uint8_t>(1 + (position * (channel ? 3 : 5) + position / 251) % 254);
    };
    InstrumentState.HardwareMode = 1;
    Complete();
    ASSERT_EQ(Step(0, 4), kDataReady);
    const Bytes localA(TraceBufferA, TraceBufferA + kTraceUnpackLimit);
    const Bytes localB(TraceBufferB, TraceBufferB + kTraceUnpackLimit);
    Restart();
    InstrumentState.HardwareMode = 1;
    ASSERT_EQ(RemoteStep(0, 4), kDataReady);
    EXPECT_EQ(FirstDifference(clientA, localA), -1);
    EXPECT_EQ(FirstDifference(clientB, localB), -1);
}

// The echo is the generation in force when the record was started: settings that arrive while a
// record is in progress make it stale, settings that came before it do not.
TEST_F(HubRecordsTest, RecordIsEchoedWithTheGenerationOfItsStart) {
    Settings({kOpSetDC, 14, 0, 1});
    Running(false);
    ASSERT_EQ(RemoteStep(0, 1, 14), kDataWaiting);
    Settings({kOpSetDC, 15, 1, 1}); // changes nothing the record in progress depends on
    Complete();
    ASSERT_EQ(RemoteStep(kDataWaiting, 1, 15), kDataReady);
    EXPECT_EQ(echo, 14);
    ASSERT_EQ(RemoteStep(0, 1, 15), kDataReady);
    EXPECT_EQ(echo, 15);
}

} // namespace
} // namespace k740::test
