// End to end: the instrument layer in this process and in scope-like helper processes, all on one
// zulepbd port service started from the build's bin/ in a private runtime directory.
#include "instrument_fixture.h"
#include "support/child_process.h"
#include "support/wait_until.h"

#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_operations.h"
#include "instrument/port_backend.h"
#include "instrument/register_access.h"
#include "instrument/zulepb_socket_client.h"
#include "platform/message_hook.h"
#include "platform/runtime_dir.h"
#include "virtual-instrument/zulepb_requests.h"
#include "zulepbd/service_client.h"

#include <sstream>

namespace k740::test {
namespace {

using namespace std::chrono_literals;

// These are the fields decoded from the service's inspect reply; fpga_mode is -1 when the reply
// byte is 0xFF.
struct Inspection {
    uint8_t relay[2];
    uint8_t dac[8];
    int fpga_mode;
    uint32_t protocol_errors;
    uint32_t relay_latches;
};

class PortServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        UsePrivateRuntimeDirectory();
        // Removing the variable here means neither this process nor the children it starts see it.
        unsetenv("K740_VIRTUAL_USB");
        StartService();
    }
    void TearDown() override {
        if (layer_started_)
            InstrumentShutDown();
        service_.reset();
    }

    std::string SocketPath() const { return RuntimeDirectory() + "/zulepb.sock"; }

    void StartService() {
        service_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{BinDirectory() + "zulepbd", "--devices", "0,5"});
        ASSERT_TRUE(service_->Started());
        // WaitUntil repeats the connect until the socket accepts, so tests do not race the
        // service's start-up.
        ASSERT_TRUE(WaitUntil([&] { return ZulepbSocketClient(SocketPath(), 500).Connect(); }))
            << "zulepbd did not start listening";
    }

    void StartLayer() {
        InstrumentStartUp();
        layer_started_ = true;
    }

    std::unique_ptr<ChildProcess> Client(const std::vector<std::string>& args) {
        std::vector<std::string> argv{BinDirectory() + "instrument_client"};
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<ChildProcess>(argv);
    }

    Inspection Inspect(unsigned address) {
        ServiceConnection connection;
        EXPECT_TRUE(connection.Connect(SocketPath(), 2000));
        std::vector<uint8_t> input(4, 0), output;
        // The request is four bytes with the address first. The fields are read at fixed offsets,
        // and multi-byte counts are assembled low byte first. A short reply leaves everything
        // zero.
        input[0] = static_cast<uint8_t>(address);
        bool ok = false;
        EXPECT_TRUE(connection.Request(kRequestInspect, input, kInspectionLength, &output, &ok));
        EXPECT_TRUE(ok);
        Inspection in{};
        if (output.size() < kInspectionLength)
            return in;
        in.relay[0] = output[16];
        in.relay[1] = output[17];
        std::copy_n(output.begin() + 18, 8, in.dac);
        in.fpga_mode = output[26] == 0xFF ? -1 : output[26];
        in.protocol_errors =
            output[28] | (output[29] << 8) | (output[30] << 16) | (output[31] << 24);
        in.relay_latches = output[32] | (output[33] << 8) | (output[34] << 16) | (output[35] << 24);
        return in;
    }

    std::unique_ptr<ChildProcess> service_;
    bool layer_started_ = false;
};

TEST_F(PortServiceTest, DeviceHeldByAnotherProcessIsMarkedAndRefusedEvenWithForce) {
    auto holder = Client({"hold", "5"});
    // Waiting for the holder's init line makes sure device 5 is already taken before this process
    // starts.
    ASSERT_EQ(holder->ReadLine(20s), "init 1000");
    StartLayer();
    DeviceWords list{};
    ASSERT_EQ(GetAllDevices(list), kResultOk);
    DeviceWords expected{};
    // The held device 5 reports 0x1020, which is 0x1000 more than the free device 0's 0x0020.
    expected[0] = 0x0020;
    expected[5] = 0x1020;
    EXPECT_EQ(list, expected);
    EXPECT_EQ(InitHardware(5, 0), kResultDeviceInUse);
    EXPECT_EQ(InitHardware(0, 0), kResultOk);
    EXPECT_EQ(InitHardware(5, 1), kResultDeviceInUse)
        << "force takes no instrument a running program has";
    // Closing the holder's stdin ends its read loop, so it exits, and device 5 becomes free again.
    holder->CloseInput();
    EXPECT_EQ(holder->Wait(20s), 0);
    EXPECT_EQ(InitHardware(5, 0), kResultOk) << "the holder's end gave the instrument back";
    EXPECT_EQ(Inspect(5).fpga_mode, 0);
}

std::vector<int> ParseShadow(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    std::vector<int> values;
    int v;
    while (in >> v)
        values.push_back(v);
    // Anything but a line starting with shadow gives an empty list, so a missing or garbled line
    // fails the size checks.
    return word == "shadow" ? values : std::vector<int>{};
}

TEST_F(PortServiceTest, TwoProcessesHammeringOnePortNeverInterleave) {
    auto a = Client({"hammer", "0", "400"});
    auto b = Client({"hammer", "5", "400"});
    ASSERT_EQ(a->ReadLine(30s), "init 1000");
    ASSERT_EQ(b->ReadLine(30s), "init 1000");
    const auto shadow_a = ParseShadow(a->ReadLine(120s).value_or(""));
    const auto shadow_b = ParseShadow(b->ReadLine(120s).value_or(""));
    // The shadow has 26 slots: 16 to 23 are compared with the eight DACs and 24 and 25 with the
    // two relays.
    ASSERT_EQ(shadow_a.size(), 26u);
    ASSERT_EQ(shadow_b.size(), 26u);
    EXPECT_EQ(a->Wait(20s), 0);
    EXPECT_EQ(b->Wait(20s), 0);
    const std::pair<unsigned, const std::vector<int>*> devices[] = {{0, &shadow_a}, {5, &shadow_b}};
    for (const auto& [address, shadow] : devices) {
        SCOPED_TRACE(address);
        const Inspection in = Inspect(address);
        EXPECT_EQ(in.protocol_errors, 0u);
        EXPECT_EQ(in.relay[0], (*shadow)[24]);
        EXPECT_EQ(in.relay[1], (*shadow)[25]);
        for (int ch = 0; ch < 8; ++ch)
            EXPECT_EQ(in.dac[ch], (*shadow)[16 + ch]) << "DAC " << ch;
        // Start settings, two relays per round and the ground/coupling/filter changes all
        // latched: every word got through whole.
        EXPECT_GE(in.relay_latches, 800u);
    }
}

TEST_F(PortServiceTest, VanishedServiceMakesReadsFailUntilItIsBack) {
    StartLayer();
    ASSERT_EQ(InitHardware(0, 0), kResultOk);
    service_->Kill();
    // Once the service is killed the check reports 2. The settings calls that follow must not hang
    // or crash, and a register read gives 0.
    EXPECT_EQ(IsScopeCommunicationOK(), 2);
    SetRange(0, 3);
    SetTimeBase(12);
    {
        InstrumentLockGuard lock;
        EXPECT_EQ(ReadRegister(ControlReg), 0);
    }
    StartService();
    // After the service restarts, communication must be restored and report 0 on two checks in a
    // row, so the recovery holds beyond one call.
    EXPECT_EQ(RestoreCommunication(), kResultOk);
    EXPECT_EQ(Inspect(0).fpga_mode, 0);
    EXPECT_EQ(IsScopeCommunicationOK(), 0);
    EXPECT_EQ(IsScopeCommunicationOK(), 0);
}

TEST_F(PortServiceTest, StartUpWithoutServiceWarnsAndInitHardwareFindsNothing) {
    service_->Stop();
    std::vector<std::string> captions;
    // The hook collects the caption of each message raised during start-up and is removed before
    // the checks run.
    SetMessageHook([&](const std::string& caption, const std::string&, MessageIcon) {
        captions.push_back(caption);
    });
    StartLayer();
    SetMessageHook({});
    EXPECT_EQ(captions, std::vector<std::string>{"Driver error !"});
    EXPECT_EQ(InitHardware(0, 0), kResultNoInstrument);
    EXPECT_TRUE(InstrumentState.NoHardware);
}

} // namespace
} // namespace k740::test
