// Blocking request/reply exchange with the virtual port service.
#include "zulepbd/service_client.h"

#include "platform/socket_io.h"
#include "virtual-instrument/zulepb_requests.h"
#include "wire/little_endian.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace k740 {

// Closes only a socket that Connect opened successfully; a failed connect already closed it and
// set fd_ back to -1.
ServiceConnection::~ServiceConnection() {
    if (fd_ >= 0)
        close(fd_);
}

bool ServiceConnection::Connect(const std::string& path, int timeout_ms) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, so a path as long as the array is refused; the
    // memcpy copies that NUL too.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    // The time-out is split into seconds and microseconds: 2500 ms gives {2, 500000}. Receives and
    // sends both get the same bound.
    timeval timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

bool ServiceConnection::SendRaw(const std::vector<uint8_t>& bytes) {
    return SendAll(fd_, bytes.data(), bytes.size());
}

bool ServiceConnection::ReceiveRaw(size_t length, std::vector<uint8_t>* bytes) {
    bytes->resize(length);
    return ReceiveAll(fd_, bytes->data(), length);
}

bool ServiceConnection::Request(uint32_t code, const std::vector<uint8_t>& input,
                                uint32_t output_length, std::vector<uint8_t>* output, bool* ok,
                                uint32_t preset_length) {
    // The preset bytes come from the front of *output, so it must already hold at least
    // preset_length bytes; otherwise nothing is sent.
    if (fd_ < 0 || preset_length > output->size())
        return false;
    std::vector<uint8_t> request;
    // Request form: four little-endian u32 words (code, input length, output length, preset
    // length), then the input bytes, then the preset bytes.
    AppendU32(request, code);
    AppendU32(request, static_cast<uint32_t>(input.size()));
    AppendU32(request, output_length);
    AppendU32(request, preset_length);
    request.insert(request.end(), input.begin(), input.end());
    request.insert(request.end(), output->begin(), output->begin() + preset_length);
    std::vector<uint8_t> header;
    // The reply starts with 8 bytes: a u32 verdict, where only 1 means success, and a u32 count of
    // the output bytes that follow.
    if (!SendRaw(request) || !ReceiveRaw(8, &header))
        return false;
    *ok = GetU32(header.data()) == 1;
    const uint32_t length = GetU32(header.data() + 4);
    // A reply longer than the caller allowed counts as a broken exchange, and its output bytes are
    // left unread.
    if (length > output_length)
        return false;
    // ReceiveRaw resizes *output to the reply's length, so a shorter reply shrinks it.
    return ReceiveRaw(length, output);
}

bool QueryServedDevices(const std::string& path, std::vector<ServedDevice>* devices) {
    ServiceConnection connection;
    if (!connection.Connect(path, 2000))
        return false;
    devices->clear();
    // All 16 addresses are inspected in turn over one connection. An address with a false verdict
    // or a short reply is skipped, but any broken exchange fails the whole query.
    for (uint32_t a = 0; a < 16; ++a) {
        std::vector<uint8_t> in, out;
        AppendU32(in, a);
        bool ok = false;
        if (!connection.Request(kRequestInspect, in, kInspectionLength, &out, &ok))
            return false;
        // Byte 26 is the hardware mode, with 0xFF turned into -1; the counters are the u32 words
        // at offsets 28 and 40.
        if (ok && out.size() == kInspectionLength)
            devices->push_back(
                {a, out[26] == 0xFF ? -1 : out[26], GetU32(&out[28]), GetU32(&out[40])});
    }
    return true;
}

} // namespace k740
