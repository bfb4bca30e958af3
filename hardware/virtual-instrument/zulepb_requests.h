// Request codes of the parallel-port driver as the virtual port serves them, and the service's own
// inspection request.
#pragma once
#include <cstdint>

namespace k740 {

// u32 operation, u32 register offset, u32 value: write the EPP address (offset 3) or data
// (offset 4) register; u32 operation, u32 offset: read one byte from the data register.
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

// Inspection (private to the virtual port): input u32 device address; output
// kInspectionLength bytes, little-endian:
//   0..15  last value written to each FPGA register
//   16, 17 latched relay words A, B
//   18..25 DAC channels 0..7 (gain, coarse offset, fine position, trigger level of A, then of B)
//   26     configured hardware mode, 0xFF when the FPGA is not configured
//   27     reserved, 0
//   28..31 u32 protocol errors (malformed relay and DAC sequences)
//   32..35 u32 relay words latched
//   36..39 u32 DAC words loaded
// Fails when no instrument answers at that address.
constexpr uint32_t kRequestInspect = 0x9C40E4F0;
constexpr uint32_t kInspectionLength = 40;

constexpr uint8_t kDriverVersionMajor = 2;
constexpr uint8_t kDriverVersionMinor = 5;

} // namespace k740
