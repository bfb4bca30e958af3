// Socket loop of the virtual port service.
#include "zulepbd/port_service.h"

#include "zulepbd/request_framing.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace k740 {

namespace {

constexpr size_t kReadChunk = 65536;
// Replies gathered for one client before they are sent: several requests that arrived together
// are answered in one message, and a client that never reads holds at most this much.
constexpr size_t kReplyBacklog = 4 * 65536;

bool FillAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool SomeoneListens(const sockaddr_un& address) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answered =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answered;
}

} // namespace

PortService::PortService(ZulepbDevice& port, std::string socket_path)
    : port_(port), path_(std::move(socket_path)) {}

PortService::~PortService() {
    for (Client& c : clients_)
        close(c.fd);
    if (listen_fd_ >= 0) {
        close(listen_fd_);
        unlink(path_.c_str());
    }
}

bool PortService::Listen(std::string* error) {
    sockaddr_un address;
    if (!FillAddress(path_, &address)) {
        *error = "socket path too long: " + path_;
        return false;
    }
    if (SomeoneListens(address)) {
        *error = "a virtual port service already answers on " + path_;
        return false;
    }
    unlink(path_.c_str());
    listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listen_fd_ < 0 ||
        bind(listen_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listen_fd_, 64) != 0) {
        *error = "cannot listen on " + path_ + ": " + std::strerror(errno);
        if (listen_fd_ >= 0)
            close(listen_fd_);
        listen_fd_ = -1;
        return false;
    }
    return true;
}

void PortService::Run(const std::atomic<bool>& stop) {
    std::vector<pollfd> fds;
    while (!stop) {
        fds.clear();
        fds.push_back({listen_fd_, POLLIN, 0});
        for (const Client& c : clients_)
            fds.push_back(
                {c.fd, static_cast<short>(c.out.empty() ? POLLIN | POLLRDHUP : POLLOUT), 0});
        if (poll(fds.data(), fds.size(), 200) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Clients first (their indexes match fds), then new connections.
        std::vector<bool> keep(clients_.size(), true);
        for (size_t i = 0; i < clients_.size(); ++i) {
            const short events = fds[i + 1].revents;
            if (events == 0)
                continue;
            Client& c = clients_[i];
            if (!c.out.empty())
                keep[i] = Flush(c) && Pump(c);
            else if (events & (POLLIN | POLLRDHUP | POLLHUP | POLLERR))
                keep[i] = ReadFrom(c, (events & (POLLRDHUP | POLLHUP)) != 0);
        }
        for (size_t i = clients_.size(); i-- > 0;) {
            if (!keep[i]) {
                close(clients_[i].fd);
                clients_.erase(clients_.begin() + static_cast<long>(i));
            }
        }
        if (fds[0].revents & POLLIN)
            Accept();
    }
}

void PortService::Accept() {
    for (;;) {
        const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        clients_.push_back(Client{fd, {}, {}});
    }
}

bool PortService::ReadFrom(Client& client, bool peerClosed) {
    uint8_t chunk[kReadChunk];
    const ssize_t n = recv(client.fd, chunk, sizeof chunk, 0);
    if (n < 0)
        return errno == EAGAIN || errno == EINTR;
    if (n == 0)
        return false; // gone, possibly in the middle of a request
    // A client that closed its end gave up on what it sent (a client that waits for no reply
    // closes only after a failure or a time-out): carrying its writes out now could put them in
    // the middle of the next program's transaction, once the port lock has passed on.
    if (peerClosed)
        return false;
    client.in.insert(client.in.end(), chunk, chunk + n);
    return Pump(client);
}

bool PortService::Flush(Client& client) {
    while (client.out_sent < client.out.size()) {
        const ssize_t n = send(client.fd, client.out.data() + client.out_sent,
                               client.out.size() - client.out_sent, MSG_NOSIGNAL);
        if (n < 0)
            return errno == EAGAIN || errno == EINTR;
        client.out_sent += static_cast<size_t>(n);
    }
    client.out.clear();
    client.out_sent = 0;
    return true;
}

bool PortService::Pump(Client& client) {
    for (;;) {
        if (client.out.empty()) {
            if (client.close_after_reply)
                return false;
            Execute(client);
            if (client.out.empty())
                return true; // waiting for the rest of a request
        }
        if (!Flush(client))
            return false;
        if (!client.out.empty())
            return true; // the socket is full: continue when it drains
    }
}

void PortService::Execute(Client& client) {
    if (ServeRequests(port_, client.in, client.out, output_, kReplyBacklog).malformed)
        client.close_after_reply = true;
}

} // namespace k740
