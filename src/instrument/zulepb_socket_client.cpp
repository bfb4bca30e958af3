// Request/reply exchange with the virtual port service, in the wire form of zulepb_device.h.
#include "instrument/zulepb_socket_client.h"

#include "instrument/epp_backend.h"
#include "platform/runtime_dir.h"
#include "platform/socket_io.h"
#include "wire/little_endian.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace k740 {

namespace {

bool IsTimeout() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

} // namespace

ZulepbSocketClient::ZulepbSocketClient(std::string path, int timeout_ms)
    : path_(std::move(path)), timeout_ms_(timeout_ms) {}

ZulepbSocketClient::~ZulepbSocketClient() {
    Disconnect();
}

bool ZulepbSocketClient::Connect() {
    if (fd_ >= 0)
        return true;
    if (std::chrono::steady_clock::now() < retry_after_)
        return false;
    const std::string path = path_.empty() ? RuntimeDirectory() + "/" + kZulepbSocketName : path_;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    timeval timeout{};
    timeout.tv_sec = timeout_ms_ / 1000;
    timeout.tv_usec = (timeout_ms_ % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void ZulepbSocketClient::Disconnect() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

bool ZulepbSocketClient::IoControl(uint32_t code, const uint8_t* input, uint32_t input_length,
                                   uint8_t* output, uint32_t output_length, uint32_t* returned) {
    std::lock_guard guard(mutex_);
    if (input_length > kZulepbMaxInput || output_length > kZulepbMaxOutput)
        return false;
    if (!Connect())
        return false;
    timed_out_ = false;
    if (Transact(code, input, input_length, output, output_length, returned))
        return true;
    // A half-done exchange leaves the stream out of step: start afresh on the next request.
    Disconnect();
    if (timed_out_)
        retry_after_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms_);
    return false;
}

bool ZulepbSocketClient::Transact(uint32_t code, const uint8_t* input, uint32_t input_length,
                                  uint8_t* output, uint32_t output_length, uint32_t* returned) {
    // The FPGA request carries its configuration bytes in the output buffer, so all of it travels
    // as preset; other requests only preset a short header or default.
    const uint32_t preset_length =
        code == kRequestLoadFpga ? output_length : std::min(output_length, kZulepbPresetLength);
    request_.clear();
    AppendU32(request_, code);
    AppendU32(request_, input_length);
    AppendU32(request_, output_length);
    AppendU32(request_, preset_length);
    if (input_length > 0)
        request_.insert(request_.end(), input, input + input_length);
    if (preset_length > 0)
        request_.insert(request_.end(), output, output + preset_length);
    if (!SendAll(fd_, request_.data(), request_.size())) {
        timed_out_ = IsTimeout();
        return false;
    }
    uint8_t header[8];
    if (!ReceiveAll(fd_, header, sizeof header)) {
        timed_out_ = IsTimeout();
        return false;
    }
    const uint32_t ok = GetU32(header);
    const uint32_t length = GetU32(header + 4);
    if (length > output_length)
        return false;
    if (length > 0 && !ReceiveAll(fd_, output, length)) {
        timed_out_ = IsTimeout();
        return false;
    }
    if (returned)
        *returned = length;
    return ok == 1;
}

} // namespace k740
