// The allow list of a listening server: which network texts it takes, which peers it lets in,
// and when a server must warn that it is open to other machines.
#include "platform/peer_allow_list.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace k740 {
namespace {

uint32_t Address(const char* dotted) {
    in_addr a{};
    EXPECT_EQ(inet_pton(AF_INET, dotted, &a), 1) << dotted;
    return ntohl(a.s_addr);
}

// Each text gets a fresh list, so a refused Add must also leave it empty. The cases cover a
// missing address, a bad or padded prefix length, short or out-of-range octets, a host name, an
// IPv6 address and a doubled prefix.
TEST(PeerAllowList, RefusesTextsThatAreNoNetwork) {
    for (const char* text : {"", "/8", "10.0.0.1/", "10.0.0.1/33", "10.0.0.1/-1", "10.0.0.1/8x",
                             "10.0.0.1/ 8", "10.0.0", "10.0.0.256", "host.example", "::1",
                             "10.0.0.1/008", "10.0.0.1/8/8"}) {
        PeerAllowList allow;
        EXPECT_FALSE(allow.Add(text)) << text;
        EXPECT_TRUE(allow.Empty()) << text;
    }
}

TEST(PeerAllowList, LetsInTheListedNetworksAndTheLoopbackAddress) {
    struct Case {
        std::vector<const char*> networks;
        const char* peer;
        bool allowed;
    };
    const Case cases[] = {
        {{}, "192.0.2.7", true}, // no list: everyone
        {{"127.0.0.1/32"}, "127.0.0.1", true},
        {{"127.0.0.1/32"}, "127.0.0.2", false},
        {{"192.0.2.0/24"}, "127.0.0.1", true}, // loopback address is always allowed
        {{"192.0.2.0/24"}, "192.0.2.255", true},
        {{"192.0.2.0/24"}, "192.0.3.0", false},
        {{"192.0.2.77/24"}, "192.0.2.1", true}, // host bits of the network are ignored
        {{"10.1.2.3"}, "10.1.2.3", true},       // no bits: one address
        {{"10.1.2.3"}, "10.1.2.4", false},
        {{"0.0.0.0/0"}, "203.0.113.9", true},
        {{"10.0.0.0/8", "192.0.2.9"}, "192.0.2.9", true},
        {{"10.0.0.0/8", "192.0.2.9"}, "11.0.0.1", false},
        {{"128.0.0.0/1"}, "127.255.255.255", false},
        {{"128.0.0.0/1"}, "128.0.0.0", true},
    };
    for (const Case& c : cases) {
        PeerAllowList allow;
        for (const char* n : c.networks)
            ASSERT_TRUE(allow.Add(n)) << n;
        // The failure message names only the first network of the case.
        EXPECT_EQ(allow.Allows(Address(c.peer)), c.allowed)
            << c.peer << " against " << (c.networks.empty() ? "nothing" : c.networks[0]);
    }
}

TEST(PeerAllowList, WarnsOnlyForAnOpenListenerWithoutAList) {
    PeerAllowList none;
    PeerAllowList some;
    ASSERT_TRUE(some.Add("192.0.2.0/24"));
    EXPECT_EQ(OpenListenerWarning("hub", "127.0.0.1", none), "");
    EXPECT_EQ(OpenListenerWarning("hub", "127.3.4.5", none), "");
    EXPECT_EQ(OpenListenerWarning("hub", "0.0.0.0", some), "");
    const std::string open = OpenListenerWarning("hub", "0.0.0.0", none);
    EXPECT_NE(open.find("hub: warning: listening on 0.0.0.0"), std::string::npos) << open;
    EXPECT_NE(open.find("--allow"), std::string::npos) << open;
    EXPECT_NE(OpenListenerWarning("hub", "192.0.2.1", none), "");
}

TEST(PeerAllowList, WritesAddressesDotted) {
    EXPECT_EQ(DottedAddress(Address("127.0.0.2")), "127.0.0.2");
    // 0xC0000201 splits into the bytes C0, 00, 02 and 01, which are 192, 0, 2 and 1.
    EXPECT_EQ(DottedAddress(0xC0000201), "192.0.2.1");
}

} // namespace
} // namespace k740
