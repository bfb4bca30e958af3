// signalhub: the remote server. Serves one client at a time over TCP, executes its requests on
// this machine's instrument layer, and carries a console chat with the client's operator.
#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_operations.h"
#include "instrument/instrument_state.h"
#include "platform/message_hook.h"
#include "platform/peer_allow_list.h"
#include "platform/socket_io.h"
#include "signalhub/hub_session.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace k740;

constexpr uint16_t kDefaultPort = 3456;
constexpr const char* kDefaultAddress = "127.0.0.1";
// Because poll returns at least every 200 ms, Run's loop checks stopRequested again soon after a
// signal even when no descriptor becomes ready.
constexpr int kPollMs = 200;
// Set on each accepted client. A send that cannot progress for five seconds returns an error
// instead of blocking, and the client is then dropped.
constexpr int kSendTimeoutSeconds = 5;

// Written only by RequestStop and read by Run's loop. A handler may safely write to a volatile
// sig_atomic_t.
volatile std::sig_atomic_t stopRequested = 0;

// Handles SIGTERM and SIGINT. It only raises the flag, so Run finishes its current step and then
// closes the listener and the client in order.
void RequestStop(int) {
    stopRequested = 1;
}

const char* kHelp =
    "Usage: signalhub [--listen ADDR] [--allow ADDR[/BITS]]... [--port N] [--virtual]\n"
    "                 [--record-trail FILE]\n"
    "\n"
    "Remote server for the oscilloscope program: serves one client at a time over TCP and\n"
    "executes its commands on this machine's instrument layer. A new client is accepted when\n"
    "the previous one has left.\n"
    "\n"
    "  --listen ADDR        IPv4 address to listen on (default 127.0.0.1, this machine only;\n"
    "                       give an outside address or 0.0.0.0 to serve a network)\n"
    "  --allow ADDR[/BITS]  let in only clients of this network (repeatable; 127.0.0.1 is\n"
    "                       always let in); others are logged and closed at once. Without it\n"
    "                       anyone who reaches the address may connect\n"
    "  --port N             TCP port (default 3456; 0 picks a free port)\n"
    "  --virtual            use the instrument found through the virtual port service instead\n"
    "                       of simulated traces (falls back to simulation when none answers)\n"
    "  --record-trail FILE  append one line per record sent: length, CRC-32 of A and B,\n"
    "                       echoed generation\n"
    "  --help               show this text\n"
    "\n"
    "The first line on standard output is \"listening on ADDR:PORT\". Every line typed on\n"
    "standard input is sent to the client as chat text; chat text from the client is printed\n"
    "on standard output, one line per message. Diagnostics go to standard error.\n";

// The defaults match the help text: loopback on port 3456, simulated traces, no trail and an empty
// allow list.
struct Options {
    std::string address = kDefaultAddress;
    long port = kDefaultPort;
    bool virtualInstrument = false;
    std::string trail;
    PeerAllowList allow;
};

// Returns false for an unknown argument, for a value option given last, for a bad port and for a
// bad --allow network, and main then exits with status 2. --help prints and exits at once with
// status 0. A repeated --listen, --port or --record-trail replaces the earlier value, while
// --allow adds to the list.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Without this check an option given as the last argument would read argv[argc]. It falls
        // to the final else and fails instead.
        bool hasValue = i + 1 < argc;
        if (arg == "--help") {
            std::fputs(kHelp, stdout);
            std::exit(0);
        } else if (arg == "--listen" && hasValue) {
            options.address = argv[++i];
        } else if (arg == "--port" && hasValue) {
            char* end = nullptr;
            options.port = std::strtol(argv[++i], &end, 10);
            // The whole text must be a decimal number in 0..65535. For example, "80x" leaves end
            // at 'x' and is refused, and an overflowing number comes back as LONG_MAX and fails
            // the range test.
            if (*end != 0 || options.port < 0 || options.port > 65535)
                return false;
        } else if (arg == "--allow" && hasValue) {
            if (!options.allow.Add(argv[++i])) {
                std::fprintf(stderr, "signalhub: not an address or network: %s\n", argv[i]);
                return false;
            }
        } else if (arg == "--virtual") {
            options.virtualInstrument = true;
        } else if (arg == "--record-trail" && hasValue) {
            options.trail = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

// Returns the listening descriptor, or -1 after printing why. boundPort gets the port actually
// bound, which differs from options.port only when 0 asked the kernel to choose.
int Listen(const Options& options, uint16_t& boundPort) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(options.port));
    // inet_pton accepts only a dotted IPv4 address, so a host name such as "localhost" is refused
    // before any socket exists.
    if (inet_pton(AF_INET, options.address.c_str(), &address.sin_addr) != 1) {
        std::fprintf(stderr, "signalhub: not an IPv4 address: %s\n", options.address.c_str());
        return -1;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    // SO_REUSEADDR lets a restarted server bind the port again while connections of the previous
    // run are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 1) != 0) {
        std::fprintf(stderr, "signalhub: cannot listen on %s:%ld: %s\n", options.address.c_str(),
                     options.port, std::strerror(errno));
        if (fd >= 0)
            close(fd);
        return -1;
    }
    socklen_t length = sizeof address;
    // Reads back the chosen port, so that --port 0 prints the real number in the "listening on"
    // line.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    boundPort = ntohs(address.sin_port);
    return fd;
}

// Nothing when another program is using the instrument: the server then does not start.
std::optional<HubInstrument> ChooseInstrument(bool virtualInstrument) {
    if (virtualInstrument) {
        int result = InitHardware(0, 1);
        // A failed calibration still counts as a usable instrument.
        if (result == kResultOk || result == kResultCalibrationFailed)
            return HubInstrument::Hardware;
        // main then closes the listener and exits with status 1.
        if (result == kResultDeviceInUse) {
            std::fprintf(stderr, "signalhub: another program is using the instrument\n");
            return std::nullopt;
        }
        // Every other result falls through to simulation.
        std::fprintf(stderr, "signalhub: no instrument answered (%d); serving simulated traces\n",
                     result);
    }
    InstrumentState.NoHardware = true;
    return HubInstrument::Simulation;
}

// A single-threaded loop polls one socket together with standard input. The socket is the listener
// while no client is connected and the client afterwards, so exactly one client is served at a
// time.
class Server {
public:
    Server(int listener, HubSession& session, const PeerAllowList& allow)
        : listener_(listener), session_(session), allow_(allow) {}

    void Run() {
        std::string typed;
        bool stdinOpen = true;
        while (!stopRequested) {
            pollfd fds[3];
            int count = 0;
            // While a client is connected the listener is left unpolled, and new connections queue
            // until this client leaves.
            const int polled = client_ >= 0 ? client_ : listener_;
            fds[count++] = {polled, POLLIN, 0};
            if (stdinOpen)
                fds[count++] = {STDIN_FILENO, POLLIN, 0};
            // A timeout, or an interruption by a signal, just loops back to check stopRequested.
            if (poll(fds, count, kPollMs) <= 0)
                continue;
            // The operator's lines go out before the replies to requests that came meanwhile,
            // as they would had the server not been busy.
            if (stdinOpen && count > 1 && fds[1].revents)
                stdinOpen = ReadOperatorInput(typed);
            // A failed send of a chat line may have dropped the client polled for.
            if (fds[0].revents) {
                // The test compares against the current listener_ and client_. If
                // ReadOperatorInput has dropped the client, client_ is -1 and its stale revents
                // are ignored.
                if (polled == listener_)
                    Accept();
                else if (polled == client_)
                    ServeClient();
            }
        }
        // No new connection may slip in while the client is being let go.
        close(listener_);
        DropClient();
    }

private:
    // Peers are tested against the allow list in host byte order. A refused peer is closed at
    // once, and client_ is back at -1 so the listener is polled again.
    void Accept() {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        client_ = accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        // A failed accept leaves client_ at -1, and the listener keeps being polled.
        if (client_ < 0)
            return;
        const std::string from = DottedAddress(ntohl(peer.sin_addr.s_addr));
        if (!allow_.Allows(ntohl(peer.sin_addr.s_addr))) {
            close(client_);
            client_ = -1;
            std::fprintf(stderr, "signalhub: refused client from %s (not in --allow)\n",
                         from.c_str());
            return;
        }
        int one = 1;
        // TCP_NODELAY sends small replies and chat frames without Nagle's delay.
        setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        timeval timeout{kSendTimeoutSeconds, 0};
        setsockopt(client_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        // Each new client starts with a reset session, so nothing from the previous client carries
        // over.
        session_.Reset();
        std::fprintf(stderr, "signalhub: client connected from %s\n", from.c_str());
    }

    // Returns early when no client is connected, so it can be called from ServeClient, from
    // ReadOperatorInput and at the end of Run without checking first.
    void DropClient() {
        if (client_ < 0)
            return;
        close(client_);
        client_ = -1;
        std::fprintf(stderr, "signalhub: client left\n");
    }

    // Each readiness triggers one recv of up to 64 KiB. Receive turns those bytes into replies_
    // and chat texts. The chats are printed, the replies go out in one SendAll, and
    // PrepareNextRecord runs only after a successful send.
    void ServeClient() {
        uint8_t buffer[65536];
        ssize_t n = recv(client_, buffer, sizeof buffer, 0);
        // A recv interrupted by a signal counts as no data, not as a disconnect.
        if (n < 0 && errno == EINTR)
            return;
        // 0 means the peer closed the connection in order; any other error drops the client as
        // well.
        if (n <= 0) {
            DropClient();
            return;
        }
        // Cleared for each batch so that nothing from an earlier batch can be printed or sent
        // again.
        replies_.clear();
        chats_.clear();
        session_.Receive(buffer, static_cast<size_t>(n), replies_, chats_);
        for (const std::string& text : chats_)
            std::printf("%s\n", text.c_str());
        // Flushed so that a program reading standard output through a pipe sees each chat line
        // immediately.
        std::fflush(stdout);
        if (!replies_.empty() && !SendAll(client_, replies_.data(), replies_.size())) {
            DropClient();
            return;
        }
        session_.PrepareNextRecord();
    }

    // Returns false on end of file or a read error, after which Run stops polling standard input
    // but keeps serving. Bytes collect in typed across calls, and only complete lines are sent.
    // For example, "hi\r\nyo" sends "hi" and keeps "yo" until its newline arrives.
    bool ReadOperatorInput(std::string& typed) {
        char buffer[4096];
        ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            return true;
        if (n <= 0)
            return false;
        typed.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = typed.find('\n')) != std::string::npos) {
            std::string line = typed.substr(0, end);
            typed.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // A line typed while no client is connected is discarded with a note on standard
            // error.
            if (client_ < 0)
                std::fprintf(stderr, "signalhub: no client connected; not sent\n");
            else if (const auto frame = HubSession::ChatFrame(line);
                     !SendAll(client_, frame.data(), frame.size()))
                DropClient();
        }
        return true;
    }

    int listener_;
    // -1 while no client is connected.
    int client_ = -1;
    HubSession& session_;
    const PeerAllowList& allow_;
    // Kept as members so their capacity is reused from one batch to the next.
    std::vector<uint8_t> replies_;
    std::vector<std::string> chats_;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    // With SIGPIPE ignored, sending to a client that has gone away fails with an error instead of
    // ending the process, and the client is dropped.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);

    uint16_t port = 0;
    int listener = Listen(options, port);
    if (listener < 0)
        return 1;
    const std::string warning = OpenListenerWarning("signalhub", options.address, options.allow);
    if (!warning.empty())
        std::fprintf(stderr, "%s\n", warning.c_str());

    // Without --virtual no driver is wanted: the instrument layer's complaint about a missing
    // one is not news.
    if (!options.virtualInstrument)
        SetMessageHook([](const std::string&, const std::string&, MessageIcon) {});
    // From here on, each exit path calls InstrumentShutDown.
    InstrumentStartUp();
    const std::optional<HubInstrument> instrument = ChooseInstrument(options.virtualInstrument);
    if (!instrument) {
        close(listener);
        InstrumentShutDown();
        return 1;
    }
    HubSession session(*instrument);
    std::ofstream trail;
    if (!options.trail.empty()) {
        trail.open(options.trail, std::ios::app);
        // The lambda captures trail by reference. The stream is opened in append mode, so each run
        // adds to the file instead of replacing it.
        session.SetRecordObserver([&trail](const HubRecordInfo& record) {
            // The generation is cast to int so that a character-sized value prints as a number.
            // std::endl flushes each line, so every record sent so far is on disk if the process
            // is killed.
            trail << record.length << ' ' << record.crcA << ' ' << record.crcB << ' '
                  << int(record.generation) << std::endl;
        });
    }

    // Printed only once both the listener and the instrument are ready. The port shown is the
    // bound one.
    std::printf("listening on %s:%u\n", options.address.c_str(), port);
    std::fflush(stdout);
    // Returns after a stop signal has ended the loop.
    Server(listener, session, options.allow).Run();
    InstrumentShutDown();
    return 0;
}
