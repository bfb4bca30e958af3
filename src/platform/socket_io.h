// Whole-buffer socket transfers: sends and receives that go on after partial transfers and
// interrupted calls.
#pragma once
#include <cstddef>

namespace k740 {

// False when the transfer stopped short: errno then holds the reason, or 0 when the peer closed.
bool SendAll(int fd, const void* data, size_t length);
bool ReceiveAll(int fd, void* data, size_t length);

} // namespace k740
