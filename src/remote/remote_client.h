// Connects the instrument operations to a remote server: installs the protocol as the
// instrument layer's remote link and Data step, and starts or stops the client connection.
#pragma once
#include <cstdint>
#include <string>

namespace k740 {

// Installs the remote link and Data step, starts the transport to host:port and sets Remote.
// Returns the transport's start result (0 = started; the connection itself comes later and is
// reported through ServerConnected).
int StartRemoteClient(const std::string& host, uint16_t port);
// Stops the transport and clears Remote; the protocol state is kept.
void StopRemoteClient();

} // namespace k740
