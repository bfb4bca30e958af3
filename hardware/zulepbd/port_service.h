// The virtual port service's socket side: accepts any number of clients on a Unix-domain socket
// and executes their driver requests one at a time on one virtual port. A client that sends a
// header it cannot accept gets the error reply and is disconnected (its stream cannot be followed
// any further); a client that vanishes, even mid-request, is dropped, and what it sent but the
// service had not read yet is not carried out. Nothing a client sends stops the service.
#pragma once
#include "wire/zulepb_device.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace k740 {

class PortService {
public:
    PortService(ZulepbDevice& port, std::string socket_path);
    ~PortService();

    // Binds and listens; refuses when a service already answers on the path (a stale socket file
    // is replaced). False with a message on failure.
    bool Listen(std::string* error);
    // Serves until stop becomes true (checked at least every 200 ms).
    void Run(const std::atomic<bool>& stop);

private:
    struct Client {
        int fd;
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
        size_t out_sent = 0;
        bool close_after_reply = false;
    };

    void Accept();
    // False when the client is to be dropped. `peerClosed`: the poll saw the client shut its end.
    bool ReadFrom(Client& client, bool peerClosed);
    // Sends what is pending; false when the client is gone.
    bool Flush(Client& client);
    // Executes buffered requests and sends their replies together, while the replies do not
    // pile up unsent; false when the client is to be dropped.
    bool Pump(Client& client);
    // Executes the whole requests buffered by the client, in order, gathering their replies.
    void Execute(Client& client);

    ZulepbDevice& port_;
    std::string path_;
    int listen_fd_ = -1;
    std::vector<Client> clients_;
    std::vector<uint8_t> output_;
};

} // namespace k740
