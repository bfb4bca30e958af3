// Parsing of allowed networks and the check of a peer against them.
#include "platform/peer_allow_list.h"

#include <arpa/inet.h>

namespace k740 {

namespace {

constexpr uint32_t kLoopbackAddress = 0x7F000001; // 127.0.0.1
// OpenListenerWarning uses this network and its mask to decide whether a listen address is
// reachable only from this machine.
constexpr uint32_t kLoopbackNetwork = 0x7F000000; // 127.0.0.0/8
constexpr uint32_t kLoopbackMask = 0xFF000000;

// inet_pton with AF_INET accepts only the dotted four-part form. address is left untouched when
// parsing fails.
bool ParseAddress(const std::string& text, uint32_t& address) {
    in_addr parsed{};
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1)
        return false;
    address = ntohl(parsed.s_addr);
    return true;
}

// Zero bits is handled apart because shifting a 32-bit value by 32 is undefined. For example, 24
// bits gives 0xFFFFFF00.
uint32_t MaskOfBits(int bits) {
    return bits == 0 ? 0 : ~uint32_t{0} << (32 - bits);
}

} // namespace

bool PeerAllowList::Add(const std::string& network) {
    const size_t slash = network.find('/');
    int bits = 32;
    if (slash != std::string::npos) {
        const std::string digits = network.substr(slash + 1);
        // One or two decimal digits only, so std::stoi can neither throw nor overflow.
        if (digits.empty() || digits.size() > 2 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        bits = std::stoi(digits);
        if (bits > 32)
            return false;
    }
    uint32_t address = 0;
    // Without a slash, substr(0, npos) is the whole text.
    if (!ParseAddress(network.substr(0, slash), address))
        return false;
    const uint32_t mask = MaskOfBits(bits);
    networks_.push_back({address & mask, mask});
    return true;
}

bool PeerAllowList::Allows(uint32_t address) const {
    if (networks_.empty() || address == kLoopbackAddress)
        return true;
    for (const Network& n : networks_) {
        if ((address & n.mask) == n.address)
            return true;
    }
    return false;
}

std::string OpenListenerWarning(const std::string& program, const std::string& listenAddress,
                                const PeerAllowList& allow) {
    uint32_t address = 0;
    // A listen address that does not parse counts as not loopback, so it draws the warning.
    const bool loopback =
        ParseAddress(listenAddress, address) && (address & kLoopbackMask) == kLoopbackNetwork;
    if (loopback || !allow.Empty())
        return "";
    return program + ": warning: listening on " + listenAddress +
           " without --allow: any machine that reaches this address can connect and drive the "
           "instrument; give --allow ADDR[/BITS] to name who may";
}

std::string DottedAddress(uint32_t address) {
    in_addr a{};
    a.s_addr = htonl(address);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

} // namespace k740
