// The connection to the remote server at start-up, one tick a second: the first tick starts the
// link, a tick that sees the link up closes the dialog, the thirtieth gives up. Editing the
// device stops the link and either continues locally or starts the count again for the new
// server. After the connection stands, the first sends of the stored settings are counted for a
// progress gauge.
#pragma once
#include <cstdint>
#include <string>

namespace k740 {

// The device in use as far as connecting is concerned.
struct RemoteTarget {
    bool remote = false;
    std::string server;
    int port = 0;
};

// What the attempt needs from the transport and from the windows.
class ConnectionHost {
public:
    virtual ~ConnectionHost() = default;
    virtual void StartRemote(const std::string& host, std::uint16_t port) = 0;
    virtual void StopRemote() = 0;
    // 0 while the connection stands.
    virtual int LinkState() = 0;
    // Shows server and port in the dialog.
    virtual void ShowTarget(const RemoteTarget& target) = 0;
};

enum class ConnectionOutcome {
    Waiting,   // keep ticking
    Connected, // close the dialog and count the first sends
    Local,     // the device was edited into a local one: start-up goes on locally
    GiveUp,    // tell the user and end the program
};

inline constexpr int kConnectTicks = 30;

class ConnectionAttempt {
public:
    ConnectionAttempt(ConnectionHost& host, RemoteTarget target);

    // One second passed.
    ConnectionOutcome Tick();
    // The device dialog was closed (OK or not) and this is the device in use now.
    ConnectionOutcome DeviceEdited(RemoteTarget target);

    int TickCount() const { return ticks_; }

private:
    ConnectionHost& host_;
    RemoteTarget target_;
    int ticks_ = 0;
};

// Counts the sends after the connection was made; the gauge shows the count until the first
// kInitialSends sends are done and then closes.
inline constexpr int kInitialSends = 140;

class SendProgress {
public:
    // The gauge value after this send, or -1 once the gauge is closed.
    int CountSend();
    bool GaugeOpen() const { return sends_ < kInitialSends; }
    int Sends() const { return sends_; }

private:
    int sends_ = 0;
};

} // namespace k740
