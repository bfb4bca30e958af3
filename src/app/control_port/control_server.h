// The control port's listener: accepts clients allowed by the allow list, feeds each one's bytes
// to its session on the UI thread, writes the replies back, and wakes commands that wait for a
// record.
#pragma once
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/command_table.h"
#include "control/control_session.h"
#include "platform/peer_allow_list.h"

class QTcpServer;
class QTcpSocket;

namespace k740 {

class ControlServer final : public QObject {
public:
    using Log = std::function<void(const std::string&)>;
    ControlServer(const CommandTable& table, Log log);
    ~ControlServer() override;

    // Listens on address:port (port 0 picks a free one); false, logged, when it cannot.
    bool Start(const std::string& address, uint16_t port, const PeerAllowList& allow);
    // Closes the listener and every client.
    void Stop();
    bool Listening() const;
    uint16_t Port() const;
    size_t Clients() const { return clients_.size(); }

    // A record arrived: commands waiting for one look again.
    void RecordArrived();

private:
    struct Client {
        QTcpSocket* socket = nullptr;
        std::unique_ptr<ControlSession> session;
        bool readPending = false;
    };

    void Accept();
    void Read(QTcpSocket* socket);
    void Flush(Client& client);
    void Drop(QTcpSocket* socket, const char* why);
    void ResumeWaiting();
    void ArmDeadline();
    Client* Find(QTcpSocket* socket);

    const CommandTable& table_;
    Log log_;
    PeerAllowList allow_;
    QTcpServer* server_ = nullptr;
    std::vector<Client> clients_;
    QTimer deadline_;
};

} // namespace k740
