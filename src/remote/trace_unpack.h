// Unpacking of one zlib stream of a remote Data reply into a trace buffer, with a hard output
// limit.
#pragma once
#include <cstddef>
#include <cstdint>

namespace k740 {

// Inflates the zlib stream (RFC 1950) into out, never writing more than limit bytes. Returns the
// number of bytes written; a truncated, corrupt or too long stream leaves what was unpacked
// before the fault.
size_t UnpackBlock(const uint8_t* packed, size_t packedLength, uint8_t* out, size_t limit);

} // namespace k740
