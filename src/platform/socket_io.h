// Whole-buffer transfers on sockets and files: sends, receives and writes that go on after
// partial transfers and interrupted calls.
#pragma once
#include <cstddef>

namespace k740 {

// False when the transfer stopped short: errno then holds the reason, or 0 when the peer closed.
bool SendAll(int fd, const void* data, size_t length);
bool ReceiveAll(int fd, void* data, size_t length);
// write() to a file until all is written; false with errno set (ENOSPC for a write of nothing).
bool WriteAll(int fd, const void* data, size_t length);

} // namespace k740
