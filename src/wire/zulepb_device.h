// The parallel-port driver as the instrument layer sees it: device-control requests with an input
// block and an output buffer. The virtual port service implements it, in process or over a socket.
#pragma once
#include <cstdint>

namespace k740 {

class ZulepbDevice {
public:
    virtual ~ZulepbDevice() = default;
    // One device-control request. The output buffer is in/out: some requests read a preset or a
    // request header from its first bytes. Returns false when the request failed; *returned then
    // tells nothing.
    virtual bool IoControl(uint32_t code, const uint8_t* input, uint32_t input_length,
                           uint8_t* output, uint32_t output_length, uint32_t* returned) = 0;
    // A request with no output whose caller does not wait for its outcome (a register write). A
    // driver reached over a socket holds it back and sends it with the next request that is waited
    // for, or at Flush, always in the order the requests were made; its own outcome reaches no one.
    virtual void Post(uint32_t code, const uint8_t* input, uint32_t input_length) {
        uint32_t returned = 0;
        IoControl(code, input, input_length, nullptr, 0, &returned);
    }
    // Sends what Post held back and returns once the driver has carried all of it out. A caller
    // that hands the port to another program (the port lock) flushes first, so that its held-back
    // writes cannot land in the middle of the other program's transaction.
    virtual void Flush() {}
};

// Request codes. u32 operation, u32 register offset, u32 value: write the EPP address (offset 3)
// or data (offset 4) register; u32 operation, u32 offset: read one byte of the data register.
constexpr uint32_t kRequestPortIo = 0xA028E400;
constexpr uint32_t kPortOpWrite = 0x900;
constexpr uint32_t kPortOpRead = 0x800;
constexpr uint32_t kEppAddressRegister = 3;
constexpr uint32_t kEppDataRegister = 4;

constexpr uint32_t kRequestLoadFpga = 0x9C40E442;        // output buffer = configuration bytes
constexpr uint32_t kRequestScopeData = 0x9C40E446;       // output = 65536-byte transfer buffer
constexpr uint32_t kRequestPreTriggerData = 0x9C40E44A;  // output = 65536-byte transfer buffer
constexpr uint32_t kRequestRollData = 0x9C40E44E;        // output = 65536-byte transfer buffer
constexpr uint32_t kRequestPortMode = 0x9C40E452;        // input u32 mode
constexpr uint32_t kRequestPortOwner = 0x9C40E456;       // input u32 owner: 0 printer, 1 instrument
constexpr uint32_t kRequestCalibrationWord = 0x9C40E458; // input u32 index, output u16
constexpr uint32_t kRequestStartUp = 0x9C40E466;
constexpr uint32_t kRequestDriverVersion = 0x9C40E46A; // output 2 bytes: major, minor

// Wire form of one request on the virtual port service's Unix-domain socket, all fields
// little-endian:
//   request: u32 code, u32 input length, u32 output length, u32 preset length,
//            input bytes, preset bytes (the output bytes the request reads: the whole buffer
//            for kRequestLoadFpga, else the first min(output length, 8) bytes)
//   reply:   u32 ok (1 = done, 0 = failed), u32 returned length (<= output length),
//            returned bytes; a done request whose output is the whole transfer buffer
//            (kRequestScopeData, kRequestPreTriggerData, kRequestRollData) returns it in the
//            trimmed form of transfer_trim.h instead, with ok = 2 and the length field giving
//            that form's length
// A request the service cannot parse gets the reply ok = 0 with no bytes; the service goes on.
// A client may send several requests in one message without waiting in between: the service
// carries them out in order and answers each, in the same order, with its own reply.
constexpr uint32_t kZulepbMaxInput = 65536;
constexpr uint32_t kZulepbMaxOutput = 65536;
constexpr uint32_t kZulepbPresetLength = 8;
constexpr const char* kZulepbSocketName = "zulepb.sock"; // inside RuntimeDirectory()

} // namespace k740
