// Sockets of the control port, all on the UI thread.
#include "app/control_port/control_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

namespace k740 {

namespace {

// At most this much of a client's input is taken in one pass of the event loop, so a client that
// floods the port cannot starve the acquisition or the other clients.
constexpr qint64 kReadPerPass = 64 * 1024;
// A client that does not read its replies: while this much waits to be sent its input rests.
constexpr qint64 kMostUnsent = 4 * 1024 * 1024;

// Runs the TCP control port. It listens on one IPv4 address, admits only peers the allow list
// accepts, and gives each client a ControlSession that parses its input and builds replies. Input
// goes from readyRead through Read into the session in chunks of at most 64 KiB, and replies are
// written and flushed after each step. A session can wait: ResumeWaiting wakes the waiting
// sessions when a record arrives or when the single deadline timer fires, and ArmDeadline sets
// that timer to the earliest deadline of any session. Clients are added in Accept and removed only
// through Drop.
std::string Peer(const QTcpSocket* socket) {
    return socket->peerAddress().toString().toStdString() + ":" +
           std::to_string(socket->peerPort());
}

} // namespace

ControlServer::ControlServer(const CommandTable& table, Log log)
    : table_(table), log_(std::move(log)) {
    deadline_.setSingleShot(true);
    // One timer serves all sessions; ArmDeadline restarts it for the earliest deadline.
    connect(&deadline_, &QTimer::timeout, this, [this] { ResumeWaiting(); });
}

ControlServer::~ControlServer() {
    Stop();
}

bool ControlServer::Start(const std::string& address, uint16_t port, const PeerAllowList& allow) {
    // A restart first drops every client and closes the previous listener.
    Stop();
    allow_ = allow;
    server_ = new QTcpServer(this);
    QHostAddress host;
    // setAddress fails on an unparsable string. IPv6 addresses are refused because the allow list
    // is checked against 32-bit IPv4 values in Accept.
    if (!host.setAddress(QString::fromStdString(address)) ||
        host.protocol() != QAbstractSocket::IPv4Protocol || !server_->listen(host, port)) {
        log_("control port: cannot listen on " + address + ":" + std::to_string(port) + ": " +
             server_->errorString().toStdString());
        // Deleted at once, so Listening and Port report that nothing is listening.
        delete server_;
        server_ = nullptr;
        return false;
    }
    connect(server_, &QTcpServer::newConnection, this, [this] { Accept(); });
    const std::string warning = OpenListenerWarning("scope", address, allow_);
    if (!warning.empty())
        log_(warning);
    // Port() is logged rather than the requested port, so with port 0 the log shows the port the
    // system picked.
    log_("control port: listening on " + address + ":" + std::to_string(Port()));
    return true;
}

void ControlServer::Stop() {
    // Drop erases the entry, so the loop ends when the list is empty; a null reason logs nothing.
    while (!clients_.empty())
        Drop(clients_.back().socket, nullptr);
    if (server_ != nullptr) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
}

bool ControlServer::Listening() const {
    return server_ != nullptr && server_->isListening();
}

uint16_t ControlServer::Port() const {
    return server_ != nullptr ? server_->serverPort() : 0;
}

void ControlServer::Accept() {
    // One signal can stand for several connections, so every pending one is taken.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        const QHostAddress peer = socket->peerAddress();
        bool ok = false;
        const quint32 v4 = peer.toIPv4Address(&ok);
        // ok is false for a peer with no IPv4 form, and such a peer is refused like one outside
        // the list.
        if (!ok || !allow_.Allows(v4)) {
            log_("control port: refused client from " + peer.toString().toStdString() +
                 " (not in --allow)");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Small replies are sent without waiting to be combined with later ones.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        clients_.push_back({socket, std::make_unique<ControlSession>(table_), false});
        log_("control port: client connected from " + Peer(socket));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            // Input that rested behind unsent replies is taken up again.
            if (Client* client = Find(socket); client != nullptr &&
                                               socket->bytesToWrite() < kMostUnsent &&
                                               socket->bytesAvailable() > 0)
                Read(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Drop(socket, "left"); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
            // An error that leaves the socket connected keeps the client. When both disconnected
            // and an error arrive, the second Drop finds no client and does nothing.
            if (Find(socket) != nullptr && socket->state() != QAbstractSocket::ConnectedState)
                Drop(socket, "lost");
        });
    }
}

ControlServer::Client* ControlServer::Find(QTcpSocket* socket) {
    const auto it = std::find_if(clients_.begin(), clients_.end(),
                                 [socket](const Client& c) { return c.socket == socket; });
    return it == clients_.end() ? nullptr : &*it;
}

void ControlServer::Read(QTcpSocket* socket) {
    Client* client = Find(socket);
    if (client == nullptr)
        return;
    // Cleared on entry: this call is either the queued one or a newer call that makes it unneeded.
    client->readPending = false;
    if (socket->bytesToWrite() >= kMostUnsent || client->session->Waiting())
        return; // taken up again when the replies have gone or the wait has ended
    // For example, 200 KiB of waiting input is taken as 64, 64, 64 and 8 KiB, each chunk in its
    // own pass through the queued call below.
    const QByteArray bytes = socket->read(kReadPerPass);
    client->session->Receive(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                             ControlSession::Clock::now());
    // Replies produced by this chunk are sent before any more input is taken.
    Flush(*client);
    if (client->session->Closed()) {
        log_("control port: " + Peer(socket) + " sent a line over 64 KiB; closed");
        Drop(socket, nullptr);
        return;
    }
    // Recomputed because the session may have started or finished a wait.
    ArmDeadline();
    if (socket->bytesAvailable() > 0 && !client->readPending) {
        client->readPending = true;
        // A zero-delay single shot runs on the next loop pass, so other sockets and the
        // acquisition get a turn between chunks. readPending keeps at most one such call queued
        // per client.
        QTimer::singleShot(0, this, [this, socket] { Read(socket); });
    }
}

void ControlServer::Flush(Client& client) {
    const std::string out = client.session->TakeOutput();
    if (!out.empty()) {
        client.socket->write(out.data(), static_cast<qint64>(out.size()));
        // Sent now rather than at the event loop's next pass, which may come after a whole
        // acquisition step.
        client.socket->flush();
    }
}

void ControlServer::Drop(QTcpSocket* socket, const char* why) {
    const auto it = std::find_if(clients_.begin(), clients_.end(),
                                 [socket](const Client& c) { return c.socket == socket; });
    if (it == clients_.end())
        return;
    if (why != nullptr)
        log_("control port: client " + Peer(socket) + " " + why);
    // Removes every connection from the socket to this server, so no later signal comes back for a
    // client that is gone.
    socket->disconnect(this);
    socket->abort();
    // deleteLater rather than delete, because Drop can run inside one of the socket's own signals.
    socket->deleteLater();
    // Erasing the entry destroys the client's session with its unique_ptr.
    clients_.erase(it);
}

void ControlServer::RecordArrived() {
    ResumeWaiting();
}

void ControlServer::ResumeWaiting() {
    // One timestamp is used for every resume in this pass.
    const auto now = ControlSession::Clock::now();
    // Collected first: a resumed session may drop its client.
    std::vector<QTcpSocket*> waiting;
    for (const Client& c : clients_) {
        if (c.session->Waiting())
            waiting.push_back(c.socket);
    }
    for (QTcpSocket* socket : waiting) {
        Client* client = Find(socket);
        if (client == nullptr)
            continue;
        client->session->Resume(now);
        Flush(*client);
        // Input that rested while the session waited is taken up now.
        if (!client->session->Waiting() && socket->bytesAvailable() > 0)
            Read(socket);
    }
    ArmDeadline();
}

void ControlServer::ArmDeadline() {
    std::optional<ControlSession::Clock::time_point> first;
    for (const Client& c : clients_) {
        // Sessions without a deadline are skipped; the earliest of the rest is kept.
        if (const auto d = c.session->Deadline(); d && (!first || *d < *first))
            first = d;
    }
    if (!first) {
        deadline_.stop();
        return;
    }
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(*first - ControlSession::Clock::now());
    // ceil keeps the timer from firing early: 0.3 ms becomes 1 ms. The clamp fires past deadlines
    // at once and caps the wait at 1000 ms, so a deadline 2.4 s away is reached through rearming
    // by ResumeWaiting.
    deadline_.start(static_cast<int>(std::clamp<long long>(wait.count(), 0, 1000)));
}

} // namespace k740
