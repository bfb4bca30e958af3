// Data fed by a port driver that answers every register read and bulk transfer with fuzzer bytes:
// whatever the instrument sends (status and phase values, roll sample counts, overrun flags,
// sample values) and whatever settings and cycle states the caller passes, Data stays inside its
// buffers and returns one of its statuses.
#include "instrument/acquisition_buffers.h"
#include "instrument/data.h"
#include "instrument/epp_backend.h"
#include "instrument/instrument_operations.h"
#include "instrument/instrument_state.h"
#include "instrument/port_backend.h"
#include "instrument/register_access.h"
#include "platform/clock.h"
#include "wire/zulepb_device.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stands in for the port device. It answers every request from the fuzzer input, which is consumed
// left to right through one cursor, so the same input always gives the same replies.
class FuzzDevice : public k740::ZulepbDevice {
public:
    // This must run at the start of every fuzz run. g_device is global and would otherwise keep
    // the cursor and pointer of the previous input.
    void Reset(const uint8_t* data, size_t size) {
        data_ = data;
        size_ = size;
        pos_ = 0;
    }
    // Once the input is used up, every read returns 0. Requests still succeed, and the device then
    // looks as if it sends zero bytes.
    uint8_t Next() { return pos_ < size_ ? data_[pos_++] : 0; }
    bool Exhausted() const { return pos_ >= size_; }

    // Port I/O gets one byte, and the three bulk requests get a whole transfer buffer. Any other
    // code gets no bytes but still reports success.
    bool IoControl(uint32_t code, const uint8_t*, uint32_t, uint8_t* output, uint32_t output_length,
                   uint32_t* returned) override {
        *returned = 0;
        if (code == k740::kRequestPortIo) {
            // With an output length of zero, *returned stays 0.
            if (output_length >= 1) {
                output[0] = Next();
                *returned = 1;
            }
            return true;
        }
        // Bulk data is sent only when the caller's buffer holds a full transfer. A smaller buffer
        // gets no bytes.
        if ((code == k740::kRequestScopeData || code == k740::kRequestPreTriggerData ||
             code == k740::kRequestRollData) &&
            output_length >= k740::kTransferBufferSize) {
            // A short pattern repeated over the whole buffer, then the header bytes a roll
            // block carries.
            uint8_t pattern[16];
            // Sixteen input bytes fill the whole transfer. Byte i of the output is pattern[i %
            // 16], so a large buffer costs only a little input.
            for (uint8_t& b : pattern) {
                b = Next();
            }
            for (size_t i = 0; i < k740::kTransferBufferSize; ++i) {
                output[i] = pattern[i % sizeof pattern];
            }
            if (code == k740::kRequestRollData) {
                output[0] = Next();
                output[1] = Next();
                // The mask limits this byte to 0 or 1, whatever the input holds.
                output[k740::kTransferChannelB] = Next() & 1;
            }
            *returned = k740::kTransferBufferSize;
        }
        return true;
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
};

// This is attached once in StartOnce. Later runs reuse it after Reset.
FuzzDevice g_device;
// Each reading of the centisecond source adds 3 to this value, starting from 1000.
uint32_t g_now = 1000;

// Process-wide setup that runs on the first fuzz run only. Later runs reuse the port lock, the
// buffers, the attached device and the clock it installs.
void StartOnce() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    // The process id in the directory name keeps fuzzing processes that run in parallel apart.
    const std::string dir = "/tmp/k740-acq-fuzz-" + std::to_string(getpid());
    ::mkdir(dir.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    k740::OpenPortLock();
    k740::AllocateAcquisitionBuffers();
    k740::AttachZulepbDevice(&g_device);
    // Every reading moves time on, so waits and time-outs end.
    k740::SetCentisecondSource([] { return g_now += 3; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartOnce();
    // Shorter inputs are skipped. The setup below alone reads eight bytes.
    if (size < 12) {
        return 0;
    }
    g_device.Reset(data, size);
    // Instrument, status and acquisition state are reset on every run, so nothing carries over
    // from the previous input.
    k740::ResetInstrumentState();
    k740::ResetScopeStatus();
    k740::ResetAcquisitionState();
    k740::InstrumentStateRecord& s = k740::InstrumentState;

    // The modulo keeps each setting in range: hardware mode 0..2, time base 0..21 and trigger mode
    // 0..4.
    s.HardwareMode = g_device.Next() % 3;
    k740::SetTimeBase(g_device.Next() % 22);
    k740::SetTriggerMode(g_device.Next() % 5);
    // Bit 0 turns on shielding for A, bit 1 shielding for B, bit 2 grounds A and bit 3 turns on
    // shape prediction. The upper four bits are not used.
    const uint8_t flags = g_device.Next();
    k740::SetShielding(0, flags & 1);
    k740::SetShielding(1, flags & 2);
    k740::SetGround(0, flags & 4);
    k740::SetShapePrediction(flags & 8);
    k740::SetShieldingDepth(g_device.Next());
    s.EtsWindowLow = g_device.Next();
    s.EtsWindowHigh = g_device.Next();
    k740::SetRollModeTimeLength(g_device.Next());

    k740::DataOutputs out;
    uint16_t status = 0;
    // At most 64 calls to Data are made per input. The loop stops earlier once the input is used
    // up.
    for (int call = 0; call < 64 && !g_device.Exhausted(); ++call) {
        const uint8_t action = g_device.Next();
        // The top three bits choose an action: 0 starts a single trigger and 1 a manual trigger.
        // Value 2 auto-centres only when the low five bits are zero, that is for byte 0x40. Values
        // 3..7 do nothing.
        switch (action >> 5) {
        case 0:
            k740::StartSingleTrigger();
            break;
        case 1:
            k740::StartManualTrigger();
            break;
        case 2:
            if ((action & 0x1F) == 0) {
                k740::AutoCenter();
            }
            break;
        default:
            break;
        }
        // With bit 4 set, the next byte is the length code. Otherwise the length code is 63.
        const uint16_t length_code = (action & 0x10) ? g_device.Next() : 63;
        // With bit 3 set, the cycle state is random in 0..5. Otherwise the previous status is fed
        // back as the cycle, as a caller would chain calls. The first call gets 0.
        const uint8_t cycle = (action & 0x08) ? g_device.Next() % 6 : static_cast<uint8_t>(status);
        status = k740::Data(length_code, cycle, out);
        // Any status outside 1..5 aborts, so the fuzzer records the input as a crash.
        if (status < 1 || status > 5) {
            std::abort();
        }
        // The interleave factor that Data reports must match EtsFactor in the instrument state.
        if (out.InterleaveFactor != s.EtsFactor) {
            std::abort();
        }
    }
    return 0;
}
