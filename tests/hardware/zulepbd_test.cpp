// The real zulepbd process: serving several clients, surviving garbage, malformed headers and
// clients that vanish mid-request, --status and --daemon, and per-device options.
#include "port_requests.h"
#include "service_process.h"
#include "virtual-instrument/zulepb_requests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <sys/socket.h>

namespace k740 {
namespace {

using test::ServiceProcess;
using test::Words;

// Inspection of a device through a fresh connection: true when the service answers it.
bool Inspect(const std::string& path, uint32_t device, std::vector<uint8_t>* out = nullptr) {
    ServiceConnection c;
    std::vector<uint8_t> reply;
    bool ok = false;
    if (!c.Connect(path, 2000) ||
        !c.Request(kRequestInspect, Words({device}), kInspectionLength, &reply, &ok))
        return false;
    if (out)
        *out = reply;
    return ok;
}

TEST(Zulepbd, KeepsServingThroughGarbageAndVanishingClients) {
    ServiceProcess service({"--devices", "0,5"});
    ASSERT_TRUE(service.WaitListening());
    const std::string path = service.SocketPath();

    // An idle client must not hold up the others.
    ServiceConnection idle;
    ASSERT_TRUE(idle.Connect(path, 2000));

    // Random bytes.
    std::mt19937 random(5);
    for (int round = 0; round < 20; ++round) {
        ServiceConnection c;
        ASSERT_TRUE(c.Connect(path, 2000));
        std::vector<uint8_t> junk(1 + random() % 3000);
        for (uint8_t& b : junk)
            b = static_cast<uint8_t>(random());
        c.SendRaw(junk);
    }
    // A header the service cannot accept gets the error reply, then the connection is closed.
    {
        ServiceConnection c;
        ASSERT_TRUE(c.Connect(path, 2000));
        ASSERT_TRUE(c.SendRaw(Words({kRequestInspect, 0xFFFFFFFF, 40, 0})));
        std::vector<uint8_t> reply;
        ASSERT_TRUE(c.ReceiveRaw(8, &reply));
        EXPECT_EQ(reply, Words({0, 0}));
        EXPECT_FALSE(c.ReceiveRaw(1, &reply));
    }
    // A preset longer than the output is malformed too.
    {
        ServiceConnection c;
        ASSERT_TRUE(c.Connect(path, 2000));
        ASSERT_TRUE(c.SendRaw(Words({kRequestDriverVersion, 0, 2, 3})));
        std::vector<uint8_t> reply;
        ASSERT_TRUE(c.ReceiveRaw(8, &reply));
        EXPECT_EQ(reply, Words({0, 0}));
    }
    // An unknown request fails, and the same connection goes on serving.
    {
        ServiceConnection c;
        ASSERT_TRUE(c.Connect(path, 2000));
        std::vector<uint8_t> out;
        bool ok = true;
        ASSERT_TRUE(c.Request(0xDEADBEEF, {1, 2, 3}, 16, &out, &ok));
        EXPECT_FALSE(ok);
        EXPECT_TRUE(out.empty());
        ASSERT_TRUE(c.Request(kRequestDriverVersion, {}, 2, &out, &ok));
        EXPECT_TRUE(ok);
        EXPECT_EQ(out, (std::vector<uint8_t>{kDriverVersionMajor, kDriverVersionMinor}));
    }
    // Two requests in one write are answered in order.
    {
        ServiceConnection c;
        ASSERT_TRUE(c.Connect(path, 2000));
        auto both = Words({kRequestDriverVersion, 0, 2, 0});
        const auto inspect = Words({kRequestInspect, 4, kInspectionLength, 0, 5});
        both.insert(both.end(), inspect.begin(), inspect.end());
        ASSERT_TRUE(c.SendRaw(both));
        std::vector<uint8_t> reply;
        ASSERT_TRUE(c.ReceiveRaw(8 + 2, &reply));
        EXPECT_EQ(reply, (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0, kDriverVersionMajor,
                                               kDriverVersionMinor}));
        ASSERT_TRUE(c.ReceiveRaw(8 + kInspectionLength, &reply));
        EXPECT_EQ(reply[0], 1);
        EXPECT_EQ(reply[4], kInspectionLength);
    }
    // Clients that vanish half-way through a request, or before reading a large reply.
    for (int round = 0; round < 10; ++round) {
        ServiceConnection half;
        ASSERT_TRUE(half.Connect(path, 2000));
        auto request = Words({kRequestPortIo, 12, 0, 0, kPortOpWrite});
        half.SendRaw(request);
        ServiceConnection greedy;
        ASSERT_TRUE(greedy.Connect(path, 2000));
        greedy.SendRaw(Words({kRequestRollData, 0, 65536, 0}));
    }
    EXPECT_TRUE(service.Running());
    std::vector<uint8_t> snapshot;
    EXPECT_TRUE(Inspect(path, 5, &snapshot));
    EXPECT_EQ(snapshot.size(), kInspectionLength);
    EXPECT_TRUE(Inspect(path, 0));
    EXPECT_FALSE(Inspect(path, 3)) << "no instrument at 3";
    EXPECT_EQ(service.Stop(), 0);
}

// Writes from a client that closed its connection before the service read them (a program that
// gave up waiting, e.g. on a stalled service) are not carried out: by the time the service reads
// them the port lock may belong to another program. The same writes from a client that stays are.
TEST(Zulepbd, WritesOfAClientThatHasGoneAreNotCarriedOut) {
    ServiceProcess service({"--devices", "0"});
    ASSERT_TRUE(service.WaitListening());
    const std::string path = service.SocketPath();
    constexpr uint8_t kTriggerSlot = 4;
    auto writes =
        Words({kRequestPortIo, 12, 0, 0, kPortOpWrite, kEppAddressRegister, kTriggerSlot});
    const auto data = Words({kRequestPortIo, 12, 0, 0, kPortOpWrite, kEppDataRegister, 0x5A});
    writes.insert(writes.end(), data.begin(), data.end());
    auto triggerRegister = [&] {
        std::vector<uint8_t> snapshot;
        return Inspect(path, 0, &snapshot) ? snapshot[kTriggerSlot] : -1;
    };
    const int before = triggerRegister();
    ASSERT_NE(before, 0x5A);

    // The service is held still while the client sends and leaves.
    ASSERT_EQ(kill(service.Pid(), SIGSTOP), 0);
    {
        ServiceConnection gone;
        ASSERT_TRUE(gone.Connect(path, 2000));
        ASSERT_TRUE(gone.SendRaw(writes));
    }
    ASSERT_EQ(kill(service.Pid(), SIGCONT), 0);
    EXPECT_EQ(triggerRegister(), before);

    ServiceConnection stays;
    ASSERT_TRUE(stays.Connect(path, 2000));
    ASSERT_TRUE(stays.SendRaw(writes));
    std::vector<uint8_t> replies;
    ASSERT_TRUE(stays.ReceiveRaw(16, &replies));
    EXPECT_EQ(triggerRegister(), 0x5A);
    EXPECT_EQ(service.Stop(), 0);
}

TEST(Zulepbd, StatusListsTheInstrumentsOrFailsWithoutAService) {
    ServiceProcess service({"--devices", "2,7,15"});
    ASSERT_TRUE(service.WaitListening());
    std::vector<ServedDevice> devices;
    ASSERT_TRUE(QueryServedDevices(service.SocketPath(), &devices));
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].address, 2u);
    EXPECT_EQ(devices[1].address, 7u);
    EXPECT_EQ(devices[2].address, 15u);
    EXPECT_EQ(test::RunService(service.Runtime(), {"--status"}), 0);
    EXPECT_EQ(service.Stop(), 0);
    EXPECT_EQ(test::RunService(service.Runtime(), {"--status"}), 1);
    EXPECT_EQ(test::RunService(service.Runtime(), {"--devices", "16"}), 2);
}

// True while the process runs (a process that ended but was not yet reaped does not count).
bool Alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

TEST(Zulepbd, DaemonReturnsOnceTheSocketListensAndASecondServiceIsRefused) {
    const test::TempDir temp("zulepbd");
    const std::string& runtime = temp.Path();
    const std::string path = runtime + "/k740/zulepb.sock";
    ASSERT_EQ(test::RunService(runtime, {"--daemon", "--devices", "4"}), 0);
    ServiceConnection c;
    ASSERT_TRUE(c.Connect(path, 2000)) << "listening when --daemon returned";
    ucred peer{};
    socklen_t length = sizeof peer;
    ASSERT_EQ(getsockopt(c.Fd(), SOL_SOCKET, SO_PEERCRED, &peer, &length), 0);
    ASSERT_GT(peer.pid, 0);
    // Whatever happens below, the detached service is stopped.
    struct Stopper {
        pid_t pid;
        bool gone = false;
        ~Stopper() { Stop(); }
        void Stop() {
            if (gone)
                return;
            kill(pid, SIGTERM);
            gone = test::WaitUntil([this] { return !Alive(pid); }, std::chrono::seconds(2));
            if (!gone)
                kill(pid, SIGKILL);
        }
    } stopper{peer.pid};
    EXPECT_TRUE(Inspect(path, 4));
    EXPECT_EQ(test::RunService(runtime, {}), 1) << "a second service on the same socket";
    EXPECT_TRUE(Inspect(path, 4)) << "the first one still serves";
    stopper.Stop();
    EXPECT_TRUE(stopper.gone);
    EXPECT_FALSE(Inspect(path, 4)) << "stopped on SIGTERM";
}

TEST(Zulepbd, PerDeviceOptionsReachTheInstruments) {
    ServiceProcess service({"--devices", "0,1", "--identification", "1=0x31"});
    ASSERT_TRUE(service.WaitListening());
    ServiceConnection c;
    ASSERT_TRUE(c.Connect(service.SocketPath(), 2000));
    auto identification = [&](uint8_t device) {
        std::vector<uint8_t> out;
        bool ok = false;
        c.Request(kRequestPortIo,
                  Words({kPortOpWrite, kEppAddressRegister, static_cast<uint32_t>(device) << 4}), 0,
                  &out, &ok);
        c.Request(kRequestPortIo, Words({kPortOpWrite, kEppDataRegister, 0xF0}), 0, &out, &ok);
        c.Request(kRequestPortIo, Words({kPortOpRead, kEppDataRegister}), 1, &out, &ok);
        const int id = ok && out.size() == 1 ? out[0] : -1;
        c.Request(kRequestPortIo, Words({kPortOpWrite, kEppDataRegister, 0xF4}), 0, &out, &ok);
        return id;
    };
    EXPECT_EQ(identification(0), 0x20);
    EXPECT_EQ(identification(1), 0x31);
    EXPECT_EQ(identification(2), 0xFF) << "nobody at 2: the bus floats";
}

} // namespace
} // namespace k740
