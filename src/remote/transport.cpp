// The transport's threads and socket: connect and reconnect, receive into the queue, send.
#include "remote/transport.h"

#include "remote/receive_queue.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace k740 {

namespace {

// LinkStart clips the host text to this many characters before resolving it.
constexpr size_t kHostTextMax = 255;
// Kept below the queue's 512-byte block, the most one Append accepts, so every recv result fits a
// single Append.
constexpr size_t kReceiveBufferSize = 256;
// Attempts follow one another after a short pause, so that a server that is down does not keep a
// core busy; the connection dialog gives up after its own time limit.
constexpr auto kRetryPause = std::chrono::milliseconds(100);
// A pending connect is polled in 100 ms steps for at most 5000 ms, that is 50 polls. The stop flag
// is tested between polls, so LinkStop waits about 100 ms at most for a pending attempt.
constexpr int kConnectPollMs = 100;
constexpr int kConnectAttemptMs = 5000;
// Set as SO_SNDTIMEO. A send that stays blocked this long fails, and LinkSend then returns 1.
constexpr int kSendTimeoutSeconds = 5;

// State shared by the connector thread, the receiver thread and callers. mutex guards the socket
// and the hook. wakeMutex and wake carry the connecting and stopping changes. running and the
// thread handles are used only by LinkStart and LinkStop.
struct Link {
    std::mutex mutex; // guards socket and sendHook
    int socket = -1;
    std::function<void()> sendHook;

    std::string host;
    uint16_t port = 0;
    sockaddr_in server{};
    ConnectionCallback callback;
    std::atomic<int> state{kLinkStarting};
    // True from LinkStart until the connector's loop returns. The receiver waits for it to clear
    // before its first recv.
    std::atomic<bool> connecting{false};
    std::atomic<bool> stopping{false};
    bool running = false;
    std::thread connector;
    std::thread receiver;

    std::mutex wakeMutex;
    std::condition_variable wake; // connector finished, or stop requested
};

Link& TheLink() {
    static Link link;
    return link;
}

// Runs the callback on the connector or receiver thread that noticed the change.
void Report(bool connected) {
    Link& link = TheLink();
    if (link.callback)
        link.callback(connected);
}

// Any poll event, including an error or hang-up, counts as ready. The caller therefore checks
// SO_ERROR. An EINTR also uses up a 100 ms step.
bool WaitWritable(int fd) {
    Link& link = TheLink();
    for (int waited = 0; waited < kConnectAttemptMs; waited += kConnectPollMs) {
        if (link.stopping)
            return false;
        pollfd p{fd, POLLOUT, 0};
        int r = poll(&p, 1, kConnectPollMs);
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
    }
    return false;
}

// One attempt on the given fresh socket; the socket stays blocking afterwards.
bool AttemptConnect(int fd) {
    Link& link = TheLink();
    int flags = fcntl(fd, F_GETFL, 0);
    // Non-blocking mode lets the attempt be bounded and stopped. The original flags are restored
    // below so that recv and send block.
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int r = connect(fd, reinterpret_cast<const sockaddr*>(&link.server), sizeof link.server);
    if (r != 0) {
        if (errno != EINPROGRESS || !WaitWritable(fd))
            return false;
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return false;
    }
    fcntl(fd, F_SETFL, flags);
    int one = 1;
    // Disables Nagle's algorithm so short command messages leave at once.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval timeout{kSendTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return true;
}

// Waits 100 ms, or less when stopping turns true. LinkStop sets stopping under wakeMutex, so this
// wait cannot miss that wake-up.
void PauseBeforeRetry() {
    Link& link = TheLink();
    std::unique_lock<std::mutex> guard(link.wakeMutex);
    link.wake.wait_for(guard, kRetryPause, [&] { return link.stopping.load(); });
}

// Attempts until one succeeds or the link is stopped; the first attempt may use a socket
// created by the caller. Returns whether a connection is up.
bool ConnectLoop(int firstSocket) {
    // The first attempt uses the socket LinkStart created; later attempts create their own. If
    // socket() fails, fd stays negative and the loop pauses and retries.
    Link& link = TheLink();
    int fd = firstSocket;
    while (!link.stopping) {
        if (fd < 0)
            fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && AttemptConnect(fd)) {
            int old;
            {
                // The new socket is swapped in under the mutex. The replaced one is closed outside
                // the lock so LinkSend is not held up.
                std::lock_guard<std::mutex> guard(link.mutex);
                old = link.socket;
                link.socket = fd;
            }
            if (old >= 0)
                close(old);
            link.state = kLinkConnected;
            Report(true);
            return true;
        }
        if (fd >= 0)
            close(fd);
        fd = -1;
        link.state = kLinkAttemptFailed;
        PauseBeforeRetry();
    }
    if (fd >= 0)
        close(fd);
    return false;
}

// Makes only the first connection. Later reconnections run on the receiver thread. connecting is
// cleared under wakeMutex before the notify, so the receiver's predicate wait cannot miss it.
void ConnectorMain(int firstSocket) {
    Link& link = TheLink();
    ConnectLoop(firstSocket);
    {
        std::lock_guard<std::mutex> guard(link.wakeMutex);
        link.connecting = false;
    }
    link.wake.notify_all();
}

void ReceiverMain() {
    Link& link = TheLink();
    {
        // Nothing can be received before the connector's first connection; waiting here
        // replaces the transport's silent retries while connecting.
        std::unique_lock<std::mutex> guard(link.wakeMutex);
        link.wake.wait(guard, [&] { return !link.connecting || link.stopping; });
    }
    uint8_t buffer[kReceiveBufferSize];
    while (!link.stopping) {
        int fd;
        {
            std::lock_guard<std::mutex> guard(link.mutex);
            fd = link.socket;
        }
        // With no socket, n is 0 and is treated like an orderly close. recv also returns 0 after
        // LinkBreak or LinkStop shuts the socket down.
        ssize_t n = fd >= 0 ? recv(fd, buffer, sizeof buffer, 0) : 0;
        if (n > 0) {
            // Append can block while the queue's pool is full. Passing stopping, together with
            // LinkStop's Interrupt, lets it give up, and the thread then ends.
            if (!TheReceiveQueue().Append(buffer, static_cast<size_t>(n), &link.stopping))
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A shutdown made by LinkStop is not reported as a connection loss.
        if (link.stopping)
            break;
        Report(false);
        // Reconnects on this thread. ConnectLoop closes the dead socket when it installs the new
        // one.
        if (!ConnectLoop(-1))
            break;
    }
}

// A dotted IPv4 literal is taken directly. Otherwise getaddrinfo is limited to IPv4, and only its
// first result is used.
bool ResolveHost(const std::string& host, in_addr* address) {
    if (inet_pton(AF_INET, host.c_str(), address) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

} // namespace

int LinkStart(const std::string& host, uint16_t port, ConnectionCallback onConnectionChange) {
    // Stopping first means a restart joins any earlier threads before the shared fields change.
    // The error returns below start no thread.
    LinkStop();
    Link& link = TheLink();
    link.callback = std::move(onConnectionChange);
    link.port = port;
    link.host = host.substr(0, kHostTextMax);
    link.state = kLinkStarting;

    in_addr address{};
    if (!ResolveHost(link.host, &address))
        return kLinkHostUnknown;
    link.server = sockaddr_in{};
    link.server.sin_family = AF_INET;
    link.server.sin_port = htons(port);
    link.server.sin_addr = address;

    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kLinkNoSocket;

    // Both flags are set before the threads exist, so the receiver immediately waits for the first
    // connection.
    link.stopping = false;
    link.connecting = true;
    link.running = true;
    link.connector = std::thread(ConnectorMain, fd);
    link.receiver = std::thread(ReceiverMain);
    return kLinkStarted;
}

void LinkStop() {
    Link& link = TheLink();
    if (!link.running)
        return;
    {
        std::lock_guard<std::mutex> guard(link.wakeMutex);
        // Set under wakeMutex so the waits in PauseBeforeRetry and ReceiverMain see it.
        link.stopping = true;
    }
    link.wake.notify_all();
    {
        std::lock_guard<std::mutex> guard(link.mutex);
        if (link.socket >= 0)
            shutdown(link.socket, SHUT_RDWR);
    }
    TheReceiveQueue().Interrupt();
    link.connector.join();
    link.receiver.join();
    {
        // The socket is closed only after both joins, so no thread still uses the descriptor.
        std::lock_guard<std::mutex> guard(link.mutex);
        if (link.socket >= 0)
            close(link.socket);
        link.socket = -1;
    }
    link.running = false;
}

// Returns 0 when every byte was sent, and 1 when there is no socket or the send failed or timed
// out. Holding mutex during the send keeps concurrent messages from interleaving and the socket
// from being replaced mid-send.
int LinkSend(const uint8_t* bytes, size_t count) {
    Link& link = TheLink();
    int result = 1;
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> guard(link.mutex);
        if (link.socket >= 0) {
            // A blocking stream socket sends everything unless it fails or times out; finishing
            // a partial send keeps the peer's framing intact.
            size_t sent = 0;
            while (sent < count) {
                ssize_t n = send(link.socket, bytes + sent, count - sent, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            result = sent == count ? 0 : 1;
        }
        hook = link.sendHook;
    }
    // The hook runs after the lock is released, so it may call LinkSend or LinkSetSendHook without
    // deadlocking on the non-recursive mutex.
    if (hook)
        hook();
    return result;
}

int LinkState() {
    return TheLink().state;
}

void LinkSetSendHook(std::function<void()> hook) {
    Link& link = TheLink();
    std::lock_guard<std::mutex> guard(link.mutex);
    link.sendHook = std::move(hook);
}

std::string LinkHostName() {
    return TheLink().host;
}

// The receiver's recv then returns 0, so it reports the loss and reconnects through ConnectLoop.
void LinkBreak() {
    Link& link = TheLink();
    std::lock_guard<std::mutex> guard(link.mutex);
    if (link.socket >= 0)
        shutdown(link.socket, SHUT_RDWR);
}

} // namespace k740
