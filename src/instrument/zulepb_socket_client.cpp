// Request/reply exchange with the virtual port service, in the wire form of zulepb_device.h.
#include "instrument/zulepb_socket_client.h"

#include "instrument/epp_backend.h"
#include "platform/runtime_dir.h"
#include "platform/socket_io.h"
#include "wire/little_endian.h"
#include "wire/transfer_trim.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace k740 {

namespace {

// A posted request asks for no output: its reply is the bare header, u32 ok and u32 length 0.
constexpr size_t kPostedReplyLength = 8;
// Held-back requests go out once they fill this many bytes, even with nothing to wait for.
constexpr size_t kMostHeld = 65536;
// Replies are gathered from the socket this many bytes at a time at most: the replies of a step's
// writes, its read and a trimmed record usually arrive in one receive.
constexpr size_t kReceiveChunk = 65536;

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
    // What the old connection left unread means nothing to the next one.
    received_at_ = received_end_ = 0;
}

void ZulepbSocketClient::Append(uint32_t code, const uint8_t* input, uint32_t input_length,
                                const uint8_t* preset, uint32_t preset_length,
                                uint32_t output_length) {
    AppendU32(held_, code);
    AppendU32(held_, input_length);
    AppendU32(held_, output_length);
    AppendU32(held_, preset_length);
    if (input_length > 0)
        held_.insert(held_.end(), input, input + input_length);
    if (preset_length > 0)
        held_.insert(held_.end(), preset, preset + preset_length);
}

void ZulepbSocketClient::Post(uint32_t code, const uint8_t* input, uint32_t input_length) {
    std::lock_guard guard(mutex_);
    if (input_length > kZulepbMaxInput)
        return;
    Append(code, input, input_length, nullptr, 0, 0);
    ++posted_unanswered_;
    if (held_.size() >= kMostHeld)
        SendHeld();
}

void ZulepbSocketClient::Flush() {
    std::lock_guard guard(mutex_);
    if (!held_.empty())
        SendHeld();
}

bool ZulepbSocketClient::IoControl(uint32_t code, const uint8_t* input, uint32_t input_length,
                                   uint8_t* output, uint32_t output_length, uint32_t* returned) {
    std::lock_guard guard(mutex_);
    if (input_length > kZulepbMaxInput || output_length > kZulepbMaxOutput)
        return false;
    // The FPGA request carries its configuration bytes in the output buffer, so all of it travels
    // as preset; other requests only preset a short header or default.
    const uint32_t preset_length =
        code == kRequestLoadFpga ? output_length : std::min(output_length, kZulepbPresetLength);
    Append(code, input, input_length, output, preset_length, output_length);
    if (!SendHeld())
        return false;
    bool done = false;
    if (!Transact(output, output_length, TravelsTrimmed(code, output_length), returned, &done)) {
        Drop();
        return false;
    }
    return done;
}

bool ZulepbSocketClient::SendHeld() {
    timed_out_ = false;
    const size_t posted = posted_unanswered_;
    const bool sent = Connect() && SendAll(fd_, held_.data(), held_.size());
    held_.clear();
    posted_unanswered_ = 0;
    if (!sent) {
        timed_out_ = IsTimeout();
        Drop();
        return false;
    }
    // A posted request asks for no output, so each reply is the bare header with length 0.
    posted_replies_.resize(posted * kPostedReplyLength);
    if (!Receive(posted_replies_.data(), posted_replies_.size())) {
        Drop();
        return false;
    }
    for (size_t at = 0; at < posted_replies_.size(); at += kPostedReplyLength) {
        if (GetU32(posted_replies_.data() + at + 4) != 0) {
            Drop(); // out of step: the stream cannot be followed
            return false;
        }
    }
    return true;
}

bool ZulepbSocketClient::Transact(uint8_t* output, uint32_t output_length, bool trimmed,
                                  uint32_t* returned, bool* done) {
    uint8_t header[8];
    if (!Receive(header, sizeof header))
        return false;
    const uint32_t verdict = GetU32(header);
    const uint32_t length = GetU32(header + 4);
    *done = verdict == 1 || verdict == kReplyDoneTrimmed;
    if (verdict == kReplyDoneTrimmed) {
        // Only a whole transfer buffer comes trimmed; a service that still sends it whole
        // answers with 1 and is read as any other reply.
        if (!trimmed || length > kMostTrimmedTransfer)
            return false;
        trimmed_.resize(length);
        if (!Receive(trimmed_.data(), length) ||
            !RestoreTrimmedTransfer(trimmed_.data(), length, output))
            return false;
        if (returned)
            *returned = kTransferLength;
        return true;
    }
    if (length > output_length)
        return false;
    if (length > 0 && !Receive(output, length))
        return false;
    if (returned)
        *returned = length;
    return true;
}

bool ZulepbSocketClient::Receive(uint8_t* data, size_t length) {
    while (length > 0) {
        if (received_at_ == received_end_) {
            received_at_ = received_end_ = 0;
            // A long part goes straight where it belongs.
            if (length >= kReceiveChunk) {
                if (ReceiveAll(fd_, data, length))
                    return true;
                timed_out_ = IsTimeout();
                return false;
            }
            received_.resize(kReceiveChunk);
            const ssize_t n = recv(fd_, received_.data(), received_.size(), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                timed_out_ = n < 0 && IsTimeout();
                return false;
            }
            received_end_ = static_cast<size_t>(n);
        }
        const size_t take = std::min(length, received_end_ - received_at_);
        std::memcpy(data, received_.data() + received_at_, take);
        received_at_ += take;
        data += take;
        length -= take;
    }
    return true;
}

void ZulepbSocketClient::Drop() {
    Disconnect();
    held_.clear();
    posted_unanswered_ = 0;
    if (timed_out_)
        retry_after_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms_);
}

} // namespace k740
