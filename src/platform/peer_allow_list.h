// Who may connect to a listening port: IPv4 networks given as ADDR or ADDR/BITS, and the loopback
// address 127.0.0.1, which is always let in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace k740 {

class PeerAllowList {
public:
    // Adds "ADDR" (one address) or "ADDR/BITS" (BITS 0..32, the bits of ADDR that must match);
    // false, adding nothing, for any other text.
    bool Add(const std::string& network);
    bool Empty() const { return networks_.empty(); }
    // address in host byte order. An empty list lets everyone in.
    bool Allows(uint32_t address) const;

private:
    struct Network {
        uint32_t address;
        uint32_t mask;
    };
    std::vector<Network> networks_;
};

// The warning a server prints at start when it listens on an address other machines reach
// (anything outside 127.0.0.0/8) without an allow list; "" when there is nothing to warn about.
std::string OpenListenerWarning(const std::string& program, const std::string& listenAddress,
                                const PeerAllowList& allow);

// "a.b.c.d" of an address in host byte order.
std::string DottedAddress(uint32_t address);

} // namespace k740
