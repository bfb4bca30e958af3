// A signalhub process fed bytes no client should send: it survives and serves the next client.
#include "hub_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace k740 {
namespace {

using Bytes = std::vector<uint8_t>;

int ConnectLoopback(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads exactly count bytes or gives up after five seconds.
Bytes ReadReply(int fd, size_t count) {
    Bytes bytes;
    while (bytes.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0)
            break;
        uint8_t chunk[256];
        ssize_t n = recv(fd, chunk, std::min(sizeof chunk, count - bytes.size()), 0);
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

class HostileClient : public test::HubTest {};

TEST_F(HostileClient, ServerSurvivesAndServesTheNextClient) {
    test::HubProcess hub(0);
    ASSERT_NE(hub.Port(), 0);
    std::mt19937 random(3);
    Bytes garbage(20000);
    for (uint8_t& b : garbage)
        b = static_cast<uint8_t>(random());
    const Bytes sessions[] = {
        garbage,
        {39, 40, 0xFF, 0xFE},                         // no such opcodes
        {38, 0, 0xFF, 0xFF, 'a', 'b'},                // chat announcing 65535 bytes, then gone
        {35, 0, 63},                                  // a Data request cut short
        {20, 0, 9, 200, 24, 0, 7, 9, 99, 16, 0, 250}, // arguments out of every range
    };
    for (const Bytes& bytes : sessions) {
        int fd = ConnectLoopback(hub.Port());
        ASSERT_GE(fd, 0);
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        close(fd);
    }
    ASSERT_TRUE(hub.Running());

    int fd = ConnectLoopback(hub.Port());
    ASSERT_GE(fd, 0);
    uint8_t request[2] = {36, 0};
    send(fd, request, sizeof request, MSG_NOSIGNAL);
    Bytes reply = ReadReply(fd, 25);
    close(fd);
    ASSERT_EQ(reply.size(), 25u);
    EXPECT_EQ(reply[0], 36);
    EXPECT_TRUE(hub.Running());
}

} // namespace
} // namespace k740
