// The virtual port service's own inspection request and driver version; the driver request codes
// are in instrument/zulepb_device.h.
#pragma once
#include "wire/zulepb_device.h"

#include <cstdint>

namespace k740 {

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
//   40..43 u32 normal and HT records read with the bulk requests
// Fails when no instrument answers at that address.
constexpr uint32_t kRequestInspect = 0x9C40E4F0;
constexpr uint32_t kInspectionLength = 44;

constexpr uint8_t kDriverVersionMajor = 2;
constexpr uint8_t kDriverVersionMinor = 5;

} // namespace k740
