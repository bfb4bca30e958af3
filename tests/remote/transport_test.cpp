// The transport against a plain loopback listener: connection reports, states, received bytes in
// the queue, sends and the send hook, and a server that is not there yet.
#include "remote/transport.h"

#include "remote/receive_queue.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace k740 {
namespace {

// A loopback listener on a given or free port.
struct Listener {
    // A wanted port of 0 makes the kernel choose a free port, and getsockname then reads back the
    // port actually bound. SO_REUSEADDR lets a second Listener bind a port that an earlier one has
    // just closed, which the late-server test depends on.
    explicit Listener(uint16_t wanted = 0) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(wanted);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd, 1);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Listener() { close(fd); }
    // Waits at most 5000 ms for a pending connection and returns -1 if none arrives, so a test can
    // assert on the result instead of blocking forever.
    int Accept() {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 5000) > 0 ? accept(fd, nullptr, nullptr) : -1;
    }
    int fd;
    uint16_t port;
};

// Collects the connection reports in arrival order under the mutex, because the transport calls it
// from its own thread. It is passed to LinkStart through std::ref, so the transport calls this
// object and does not get a copy of it.
struct Reports {
    void operator()(bool connected) {
        std::lock_guard<std::mutex> guard(mutex);
        events.push_back(connected);
    }
    size_t Count() {
        std::lock_guard<std::mutex> guard(mutex);
        return events.size();
    }
    std::mutex mutex;
    std::vector<bool> events;
};

class LinkTest : public ::testing::Test {
protected:
    // Clears bytes left over from an earlier test, so that QueueAvailable counts only what this
    // test sends.
    void SetUp() override { TheReceiveQueue().Discard(); }
    // Stopping the link and clearing the hook here also covers a test that ends early on a failed
    // assertion. The hook in the first test captures a local counter by reference, so it must not
    // outlive that test.
    void TearDown() override {
        LinkStop();
        LinkSetSendHook({});
        TheReceiveQueue().Discard();
    }
};

TEST_F(LinkTest, DottedLoopbackConnectsAndBytesFlowBothWays) {
    Listener server;
    Reports reports;
    ASSERT_EQ(LinkStart("127.0.0.1", server.port, std::ref(reports)), kLinkStarted);
    EXPECT_EQ(LinkHostName(), "127.0.0.1");
    int peer = server.Accept();
    ASSERT_GE(peer, 0);
    // The connection report arrives asynchronously after accept, so the test polls for it before
    // checking the first event and the state.
    ASSERT_TRUE(test::WaitUntil([&] { return reports.Count() == 1; }));
    EXPECT_EQ(reports.events[0], true);
    EXPECT_EQ(LinkState(), kLinkConnected);

    // The byte pattern is i*7 modulo 256, so byte 37 holds 259 - 256 = 3. Any bytes lost or
    // reordered in the queue change the comparison.
    std::vector<uint8_t> stream(5000);
    for (size_t i = 0; i < stream.size(); ++i)
        stream[i] = static_cast<uint8_t>(i * 7);
    send(peer, stream.data(), stream.size(), MSG_NOSIGNAL);
    std::vector<uint8_t> received(stream.size());
    ASSERT_TRUE(test::WaitUntil([&] { return QueueAvailable() >= stream.size(); }));
    // A read as large as the whole stream must return exactly the 5000 bytes that were sent.
    ASSERT_EQ(QueueRead(received.data(), received.size(), false), stream.size());
    EXPECT_EQ(received, stream);

    std::atomic<int> hookCalls{0};
    // The counter is atomic because the hook runs inside LinkSend, and each send must raise it by
    // exactly one.
    LinkSetSendHook([&] { ++hookCalls; });
    uint8_t frame[5] = {35, 0, 63, 0, 1};
    EXPECT_EQ(LinkSend(frame, sizeof frame), 0);
    EXPECT_EQ(hookCalls, 1);
    uint8_t echoed[5] = {};
    pollfd p{peer, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 5000), 0);
    // MSG_WAITALL gathers all five bytes even if they arrive in more than one segment.
    EXPECT_EQ(recv(peer, echoed, sizeof echoed, MSG_WAITALL), 5);
    EXPECT_EQ(std::vector<uint8_t>(echoed, echoed + 5), std::vector<uint8_t>(frame, frame + 5));

    // After a deliberate stop, LinkSend returns 1 instead of 0 and the hook still counts the call.
    // The report count stays at 1 because no false report is added.
    LinkStop();
    // A send without a connection fails, and the hook still runs.
    EXPECT_EQ(LinkSend(frame, sizeof frame), 1);
    EXPECT_EQ(hookCalls, 2);
    EXPECT_EQ(reports.Count(), 1u); // stopping is not a loss
    close(peer);
}

TEST_F(LinkTest, ServerThatComesLaterIsConnectedToAndLossesAreReportedOnce) {
    uint16_t port;
    {
        // The probe takes a free port and releases it when the block ends, so the first connection
        // attempts are refused.
        Listener probe; // find a free port, then leave it closed for a while
        port = probe.port;
    }
    Reports reports;
    ASSERT_EQ(LinkStart("127.0.0.1", port, std::ref(reports)), kLinkStarted);
    // Refused attempts set kLinkAttemptFailed but produce no report, so the count stays at 0 until
    // a real connection happens.
    ASSERT_TRUE(test::WaitUntil([] { return LinkState() == kLinkAttemptFailed; }));
    EXPECT_EQ(reports.Count(), 0u);

    // Rebinding the probed port relies on SO_REUSEADDR in the Listener constructor.
    Listener server(port);
    ASSERT_EQ(server.port, port);
    int peer = server.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return reports.Count() == 1; }));
    EXPECT_EQ(LinkState(), kLinkConnected);

    // The server closes the connection: one loss, then the next attempt succeeds.
    close(peer);
    // After the server closes, the transport reconnects by itself. The expected reports are
    // connect, loss, connect, which makes three in total.
    peer = server.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return reports.Count() == 3; }));
    EXPECT_EQ(reports.events, (std::vector<bool>{true, false, true}));
    // Receiving continues on the new connection.
    uint8_t byte = 0x5A;
    send(peer, &byte, 1, MSG_NOSIGNAL);
    // The queue was empty before, so exactly one byte shows that the new connection feeds the
    // queue.
    ASSERT_TRUE(test::WaitUntil([] { return QueueAvailable() == 1; }));
    LinkStop();
    close(peer);
}

TEST_F(LinkTest, BreakingTheLinkReconnects) {
    Listener server;
    Reports reports;
    ASSERT_EQ(LinkStart("127.0.0.1", server.port, std::ref(reports)), kLinkStarted);
    int first = server.Accept();
    ASSERT_TRUE(test::WaitUntil([&] { return reports.Count() == 1; }));
    // LinkBreak drops the connection from the client side while the listener stays open. The
    // result matches a server close: one loss report, then a reconnection.
    LinkBreak();
    int second = server.Accept();
    EXPECT_GE(second, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return reports.Count() == 3; }));
    EXPECT_EQ(reports.events, (std::vector<bool>{true, false, true}));
    LinkStop();
    // The first accepted socket is closed only here, so the loss was caused by LinkBreak and not
    // by the server.
    close(first);
    close(second);
}

} // namespace
} // namespace k740
