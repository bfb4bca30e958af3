// Loops around send(), recv() and write() until the whole buffer has crossed; SIGPIPE is never
// raised by a send.
#include "platform/socket_io.h"

#include <cerrno>
#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

namespace k740 {

namespace {

// `ended` is the errno of a transfer of nothing: 0 for a peer that closed, ENOSPC for a file.
template <typename Transfer> bool TransferAll(Transfer transfer, size_t length, int ended = 0) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n = transfer(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ended;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool SendAll(int fd, const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    return TransferAll(
        [&](size_t done) { return send(fd, bytes + done, length - done, MSG_NOSIGNAL); }, length);
}

bool ReceiveAll(int fd, void* data, size_t length) {
    auto* bytes = static_cast<uint8_t*>(data);
    return TransferAll([&](size_t done) { return recv(fd, bytes + done, length - done, 0); },
                       length);
}

bool WriteAll(int fd, const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    return TransferAll([&](size_t done) { return write(fd, bytes + done, length - done); }, length,
                       ENOSPC);
}

} // namespace k740
