// TCP client transport to the remote server: a connector and a receiver thread, reconnection
// after a loss, sends on the calling thread. Received bytes go to the receive queue.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace k740 {

using ConnectionCallback = std::function<void(bool connected)>;

enum LinkStartResult : int {
    kLinkStarted = 0,
    kLinkNoSocketLibrary = 1,
    kLinkNoSocket = 2,
    kLinkHostUnknown = 7,
};

enum LinkConnectionState : int {
    kLinkConnected = 0,
    kLinkStarting = 1,
    kLinkAttemptFailed = 2,
};

int LinkStart(const std::string& host, uint16_t port, ConnectionCallback onConnectionChange);
void LinkStop();
int LinkSend(const uint8_t* bytes, size_t count);
int LinkState();
void LinkSetSendHook(std::function<void()> hook);
std::string LinkHostName();

// Drops the current connection as if the server had closed it: the receiver reports the loss and
// reconnects. Used when the byte stream can no longer be followed. Does nothing when no
// connection is up.
void LinkBreak();

} // namespace k740
