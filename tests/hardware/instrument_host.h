// One virtual instrument at device 0 of a virtual port on a virtual clock, driven through the
// registers the way the instrument layer drives it: configuration, relays, DACs, arming, status
// and the bulk reads.
#pragma once
#include "port_requests.h"
#include "virtual-instrument/fpga_stream.h"

#include <cmath>
#include <vector>

namespace k740::test {

constexpr uint8_t kRangeCodes[9] = {0x03, 0x01, 0x00, 0x53, 0x51, 0x50, 0x57, 0x55, 0x54};

inline int64_t Nanoseconds(double seconds) {
    return static_cast<int64_t>(std::llround(seconds * 1e9));
}

class InstrumentHost {
public:
    explicit InstrumentHost(const InstrumentOptions& options = {}) {
        port.AddInstrument(0, options);
    }

    bool Configure(int mode) {
        host.Write(0, 0, 0x64);
        host.Write(0, 0, 0xE4);
        auto stream = MakeFpgaStream(mode, 64);
        host.WriteAddress(0);
        host.Request(kRequestLoadFpga, {}, stream.data(), static_cast<uint32_t>(stream.size()));
        return (host.Read(0, 0) & 0x40) != 0;
    }
    // Relay word of a channel: range, DC coupling, filter, ground as the host builds it.
    void SetRelay(int channel, int range, bool dc = true, bool filter = false,
                  bool ground = false) {
        uint8_t word = kRangeCodes[range] | (dc ? 0x80 : 0) | (filter ? 0x20 : 0);
        if (ground)
            word = (word & 0xA3) | 0x18;
        host.FlushRelay(0, channel, word);
    }
    void SetDac(int channel, int which, uint8_t value) {
        host.FlushDac(0, 4 * channel + which, value);
    }
    // Trigger DAC value for a screen level, as the calibrated host computes it.
    static uint8_t TriggerDac(int level) { return static_cast<uint8_t>(240 * level / 255 + 8); }
    void Write(int slot, uint8_t value) { host.Write(0, slot, value); }
    uint8_t Read(int slot) { return host.Read(0, slot); }

    // The re-arm sequence: stop, clock code, arm with the length, force off, start.
    void Arm(int length_code, int clock_code) {
        Write(13, static_cast<uint8_t>(length_code & 0x3F));
        Write(12, 0x20);
        Write(3, static_cast<uint8_t>(clock_code));
        length_register_ = static_cast<uint8_t>(0x40 | (length_code & 0x3F));
        Write(13, length_register_);
        Write(12, 0xA0);
    }
    void Force() { Write(13, length_register_ | 0x80); }
    uint8_t Status() { return Read(10); }
    // Advances the clock in steps until the record is complete; false if it never completes.
    bool WaitComplete(double step_seconds, int max_steps = 1000) {
        for (int i = 0; i < max_steps; ++i) {
            if (!(Status() & 0x80))
                return true;
            clock.Advance(Nanoseconds(step_seconds));
        }
        return false;
    }
    std::vector<uint8_t> Retrieve(uint16_t length, uint16_t first = 0, uint16_t step = 1,
                                  uint32_t code = kRequestScopeData) {
        std::vector<uint8_t> transfer(65536);
        transfer[0] = static_cast<uint8_t>(length);
        transfer[1] = static_cast<uint8_t>(length >> 8);
        transfer[2] = static_cast<uint8_t>(first);
        transfer[3] = static_cast<uint8_t>(first >> 8);
        transfer[4] = static_cast<uint8_t>(step);
        transfer[5] = static_cast<uint8_t>(step >> 8);
        host.WriteAddress(13);
        if (!host.Request(code, {}, transfer.data(), 65536))
            transfer.clear();
        return transfer;
    }

    VirtualClock clock;
    VirtualPort port{clock.Source()};
    PortHost host{port};

private:
    uint8_t length_register_ = 0;
};

} // namespace k740::test
