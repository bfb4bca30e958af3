// signalhub listening on every address with an allow list: a peer outside it is logged with its
// address and closed at once, a listed one is served, and an open listener warns at start.
#include "hub_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace k740 {
namespace {

// Connects from the loopback address `from` to 127.0.0.1:port; -1 when that fails.
int ConnectFrom(const char* from, uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// What the server does with a connection that sends a status request: the reply's length, or
// 0 when it closed the connection without one.
size_t StatusReplyLength(int fd) {
    const uint8_t request[2] = {36, 0};
    send(fd, request, sizeof request, MSG_NOSIGNAL);
    size_t got = 0;
    uint8_t chunk[64];
    pollfd p{fd, POLLIN, 0};
    while (got < 25 && poll(&p, 1, 5000) > 0) {
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    return got;
}

class HubAllowList : public test::HubTest {};

TEST_F(HubAllowList, RefusedPeerIsClosedAndLoggedWhileAListedOneIsServed) {
    test::HubProcess hub(0, {"--listen", "0.0.0.0", "--allow", "127.0.0.1/32"}, true);
    ASSERT_NE(hub.Port(), 0);

    const int refused = ConnectFrom("127.0.0.2", hub.Port());
    ASSERT_GE(refused, 0);
    EXPECT_EQ(StatusReplyLength(refused), 0u);
    close(refused);

    const int listed = ConnectFrom("127.0.0.1", hub.Port());
    ASSERT_GE(listed, 0);
    EXPECT_EQ(StatusReplyLength(listed), 25u);
    close(listed);

    const std::string errors = hub.Finish().errors;
    EXPECT_NE(errors.find("refused client from 127.0.0.2"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("warning"), std::string::npos) << errors;
}

TEST_F(HubAllowList, OpenListenerWarnsAndLoopbackDoesNot) {
    struct Case {
        std::vector<std::string> arguments;
        bool warns;
    };
    const Case cases[] = {
        {{"--listen", "0.0.0.0"}, true},
        {{}, false},
        {{"--listen", "0.0.0.0", "--allow", "192.0.2.0/24"}, false},
    };
    for (const Case& c : cases) {
        test::HubProcess hub(0, c.arguments, true);
        ASSERT_NE(hub.Port(), 0);
        const std::string errors = hub.Finish().errors;
        EXPECT_EQ(errors.find("warning: listening on 0.0.0.0 without --allow") != std::string::npos,
                  c.warns)
            << errors;
    }
}

TEST_F(HubAllowList, ANetworkThatIsNoneStopsTheStart) {
    test::ChildProcess hub({SIGNALHUB_PATH, "--port", "0", "--allow", "10.0.0.0/40"},
                           test::ChildOptions{{}, true});
    const test::ChildResult result = hub.Finish(std::chrono::seconds(5));
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.errors.find("not an address or network: 10.0.0.0/40"), std::string::npos)
        << result.errors;
}

} // namespace
} // namespace k740
