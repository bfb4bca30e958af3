// A scope-like process for end-to-end tests: starts the instrument layer against the virtual port
// service, attaches one device and then either holds it or hammers it with settings.
//   instrument_client hold ADDRESS         attach, print the result, wait for stdin to close
//   instrument_client hammer ADDRESS N     attach, apply N rounds of settings, print the shadow
#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_operations.h"
#include "instrument/instrument_state.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void Hammer(int rounds) {
    using namespace k740;
    for (int i = 0; i < rounds; ++i) {
        SetRange(i % 2, i % 9);
        SetVert1(0, static_cast<uint8_t>(i * 7));
        SetVert2(1, static_cast<uint8_t>(i * 13));
        SetTrigger(i % 2, static_cast<uint8_t>(i * 3));
        SetDC(1, static_cast<uint8_t>(i & 1));
        SetTF(0, static_cast<uint8_t>((i >> 1) & 1));
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace k740;
    if (argc < 3)
        return 2;
    const std::string command = argv[1];
    const int address = std::atoi(argv[2]);
    InstrumentLayerLifetime layer;
    std::printf("init %d\n", InitHardware(address, 0));
    std::fflush(stdout);
    if (command == "hold") {
        char byte;
        while (read(0, &byte, 1) > 0) {
        }
    } else if (command == "hammer" && argc >= 4) {
        Hammer(std::atoi(argv[3]));
        std::printf("shadow");
        for (uint8_t value : InstrumentState.RegisterShadow)
            std::printf(" %d", value);
        std::printf("\n");
    } else {
        return 2;
    }
    std::fflush(stdout);
    return 0;
}
