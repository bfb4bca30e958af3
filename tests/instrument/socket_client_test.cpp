// The socket client of the port service against a scripted server: the wire form, and what a
// service that misbehaves or vanishes mid-exchange does to requests.
#include "instrument_fixture.h"

#include "instrument/epp_backend.h"
#include "instrument/zulepb_socket_client.h"
#include "wire/little_endian.h"
#include "wire/transfer_trim.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace k740::test {
namespace {

struct Request {
    uint32_t code, input_length, output_length, preset_length;
    std::vector<uint8_t> input, preset;
    int following_bytes = 0; // bytes already sent behind this request when it was read
};

// What the scripted service does with one request: send these bytes, then go on or hang up.
struct Answer {
    std::vector<uint8_t> bytes;
    bool hang_up = false;
};

// Serves one connection at a time, answering each request as the script says.
class ScriptedServer {
public:
    using Script = std::function<Answer(const Request&)>;

    explicit ScriptedServer(Script script) : script_(std::move(script)) {
        UsePrivateRuntimeDirectory();
        path_ = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/scripted-" +
                std::to_string(getpid()) + "-" + std::to_string(counter_++) + ".sock";
        listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        unlink(path_.c_str());
        EXPECT_EQ(bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listen_fd_, 4), 0);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedServer() {
        stopping_ = true;
        shutdown(listen_fd_, SHUT_RDWR);
        close(listen_fd_);
        thread_.join();
        unlink(path_.c_str());
    }
    const std::string& Path() const { return path_; }
    int Connections() const { return connections_; }
    std::vector<Request> requests;

private:
    static bool ReadAll(int fd, uint8_t* data, size_t n) {
        while (n > 0) {
            const ssize_t r = read(fd, data, n);
            if (r <= 0)
                return false;
            data += r;
            n -= static_cast<size_t>(r);
        }
        return true;
    }
    void Serve() {
        while (!stopping_) {
            const int fd = accept(listen_fd_, nullptr, nullptr);
            if (fd < 0)
                return;
            ++connections_;
            while (true) {
                uint8_t header[16];
                if (!ReadAll(fd, header, 16))
                    break;
                Request r{GetU32(header),
                          GetU32(header + 4),
                          GetU32(header + 8),
                          GetU32(header + 12),
                          {},
                          {}};
                r.input.resize(r.input_length);
                r.preset.resize(r.preset_length);
                if (!ReadAll(fd, r.input.data(), r.input.size()) ||
                    !ReadAll(fd, r.preset.data(), r.preset.size()))
                    break;
                ioctl(fd, FIONREAD, &r.following_bytes);
                requests.push_back(r);
                const Answer answer = script_(r);
                if (!answer.bytes.empty() &&
                    write(fd, answer.bytes.data(), answer.bytes.size()) < 0)
                    break;
                if (answer.hang_up)
                    break;
            }
            close(fd);
        }
    }

    Script script_;
    std::string path_;
    int listen_fd_ = -1;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    static inline int counter_ = 0;
};

Answer Reply(bool ok, std::vector<uint8_t> bytes) {
    Answer answer;
    AppendU32(answer.bytes, ok ? 1 : 0);
    AppendU32(answer.bytes, static_cast<uint32_t>(bytes.size()));
    answer.bytes.insert(answer.bytes.end(), bytes.begin(), bytes.end());
    return answer;
}

TEST(SocketClient, RequestsTravelInTheWireForm) {
    ScriptedServer server([](const Request& r) {
        if (r.code == kRequestPortIo && r.output_length == 1)
            return Reply(true, {0x5A});
        if (r.code == kRequestCalibrationWord)
            return Reply(true, {0x34, 0x12});
        return Reply(true, {});
    });
    ZulepbSocketClient client(server.Path());
    EppBackend epp(client);
    epp.WriteAddress(0x51);
    EXPECT_EQ(epp.ReadData(), 0x5A);
    EXPECT_EQ(epp.ReadEeprom(9), 0x1234);
    std::vector<uint8_t> configuration(6089, 0xC3);
    epp.LoadFpga(configuration.data(), static_cast<uint32_t>(configuration.size()));

    ASSERT_EQ(server.requests.size(), 4u);
    const Request& write = server.requests[0];
    EXPECT_EQ(write.code, kRequestPortIo);
    EXPECT_EQ(write.input_length, 12u);
    EXPECT_EQ(GetU32(write.input.data()), kPortOpWrite);
    EXPECT_EQ(GetU32(write.input.data() + 4), 3u);
    EXPECT_EQ(GetU32(write.input.data() + 8), 0x51u);
    EXPECT_EQ(write.output_length, 0u);
    const Request& read = server.requests[1];
    EXPECT_EQ(GetU32(read.input.data()), kPortOpRead);
    EXPECT_EQ(GetU32(read.input.data() + 4), 4u);
    EXPECT_EQ(read.output_length, 1u);
    const Request& eeprom = server.requests[2];
    EXPECT_EQ(GetU32(eeprom.input.data()), 9u);
    // The preset of 0x15B3 travels, so a failing service leaves it in place.
    EXPECT_EQ(eeprom.preset, (std::vector<uint8_t>{0xB3, 0x15}));
    const Request& fpga = server.requests[3];
    EXPECT_EQ(fpga.code, kRequestLoadFpga);
    EXPECT_EQ(fpga.input_length, 0u);
    EXPECT_EQ(fpga.preset, configuration);
    EXPECT_EQ(server.Connections(), 1);
}

// Register writes are posted: they go out in one message with the next read, in order, and their
// replies are taken before the read's, so a failed write fails nothing else; Flush sends what is
// held and returns once the service has answered it.
TEST(SocketClient, PostedWritesTravelWithTheNextReadInOneMessage) {
    ScriptedServer server([](const Request& r) {
        if (r.output_length == 1)
            return Reply(true, {0x5A});
        return Reply(GetU32(r.input.data() + 8) != 0x66, {});
    });
    ZulepbSocketClient client(server.Path());
    EppBackend epp(client);
    epp.WriteAddress(0x51);
    epp.WriteData(0x66);
    epp.WriteData(0x67);
    EXPECT_EQ(epp.ReadData(), 0x5A);
    EXPECT_EQ(epp.ReadData(), 0x5A) << "the stream stays in step";
    ASSERT_EQ(server.requests.size(), 5u);
    const uint32_t values[] = {0x51, 0x66, 0x67};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetU32(server.requests[i].input.data() + 8), values[i]);
    // Two more writes of 28 bytes and the read of 25 had been sent with the first write.
    EXPECT_EQ(server.requests[0].following_bytes, 28 + 28 + 25);
    EXPECT_EQ(server.requests[4].following_bytes, 0);

    epp.WriteData(0x68);
    epp.Flush();
    ASSERT_EQ(server.requests.size(), 6u);
    EXPECT_EQ(GetU32(server.requests[5].input.data() + 8), 0x68u);
    EXPECT_EQ(server.Connections(), 1);
}

TEST(SocketClient, BrokenExchangesFailAndTheNextRequestReconnects) {
    struct Case {
        const char* name;
        Answer broken;
    };
    const Case cases[] = {
        {"closed before replying", {{}, true}},
        {"half a header", {{1, 0, 0}, true}},
        {"longer than the output", Reply(true, {1, 2})},
        {"refused", Reply(false, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        ScriptedServer server(
            [&](const Request&) { return calls++ == 0 ? c.broken : Reply(true, {0x77}); });
        ZulepbSocketClient client(server.Path(), 2000);
        EppBackend epp(client);
        EXPECT_EQ(epp.ReadData(), 0);
        EXPECT_EQ(epp.ReadData(), 0x77);
        EXPECT_EQ(calls, 2);
    }
}

// A whole transfer buffer arrives trimmed and is restored into the caller's buffer, the zeros
// inside and after each channel's samples included; a service that still sends the whole buffer
// is understood too; a trimmed form that cannot be one fails the request, and the next request
// reconnects.
TEST(SocketClient, TransferBuffersArriveTrimmedAndAreRestoredWhole) {
    std::vector<uint8_t> record(kTransferLength, 0);
    for (size_t i = 1; i < 512; ++i) {
        record[i] = static_cast<uint8_t>(i);
        record[kTransferHalf + i] = 0x80;
    }
    int transfers = 0;
    ScriptedServer server([&](const Request& r) {
        if (r.code != kRequestScopeData)
            return Reply(true, {0x77});
        std::vector<uint8_t> form;
        switch (transfers++) {
        case 0:
            AppendTrimmedTransfer(record.data(), form);
            break;
        case 1: // a service that still sends the whole buffer
            return Reply(true, record);
        default:
            AppendU32(form, kTransferHalf + 1);
            break;
        }
        Answer answer;
        AppendU32(answer.bytes, kReplyDoneTrimmed);
        AppendU32(answer.bytes, static_cast<uint32_t>(form.size()));
        answer.bytes.insert(answer.bytes.end(), form.begin(), form.end());
        return answer;
    });
    ZulepbSocketClient client(server.Path());
    for (const char* form : {"trimmed", "whole"}) {
        std::vector<uint8_t> transfer(kTransferLength, 0xEE);
        uint32_t returned = 0;
        ASSERT_TRUE(client.IoControl(kRequestScopeData, nullptr, 0, transfer.data(),
                                     kTransferLength, &returned))
            << form;
        EXPECT_EQ(returned, kTransferLength) << form;
        EXPECT_EQ(transfer, record) << form;
    }
    std::vector<uint8_t> transfer(kTransferLength, 0xEE);
    uint32_t returned = 0;
    EXPECT_FALSE(client.IoControl(kRequestScopeData, nullptr, 0, transfer.data(), kTransferLength,
                                  &returned));
    EppBackend epp(client);
    EXPECT_EQ(epp.ReadData(), 0x77);
    EXPECT_EQ(server.Connections(), 2);
}

TEST(SocketClient, StalledServiceCostsOneTimeOutThenFailsFast) {
    ScriptedServer server([](const Request&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return Answer{{}, true};
    });
    ZulepbSocketClient client(server.Path(), 100);
    EppBackend epp(client);
    EXPECT_EQ(epp.ReadData(), 0);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(epp.ReadData(), 0);
    // The fifty requests in the hold-off made no new connection.
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(server.requests.size(), 1u);
}

TEST(SocketClient, MissingServiceFailsWithoutWaiting) {
    UsePrivateRuntimeDirectory();
    ZulepbSocketClient client(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/nobody.sock");
    EppBackend epp(client);
    EXPECT_FALSE(client.Connect());
    EXPECT_EQ(epp.ReadData(), 0);
    EXPECT_EQ(epp.ReadEeprom(1), 0x15B3);
    uint8_t version[2] = {1, 0};
    EXPECT_FALSE(epp.DriverVersion(version));
}

} // namespace
} // namespace k740::test
