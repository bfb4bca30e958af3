// A blocking client of the virtual port service, for `zulepbd --status` and tests: one request
// at a time in the socket's wire form, every wait bounded by a time-out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace k740 {

class ServiceConnection {
public:
    ServiceConnection() = default;
    ServiceConnection(const ServiceConnection&) = delete;
    ServiceConnection& operator=(const ServiceConnection&) = delete;
    ~ServiceConnection();

    bool Connect(const std::string& path, int timeout_ms);
    // Sends one request (the first preset_length bytes of *output travel as preset) and reads the
    // reply into *output, resized to the returned length. False when the exchange broke down;
    // *ok is the service's verdict.
    bool Request(uint32_t code, const std::vector<uint8_t>& input, uint32_t output_length,
                 std::vector<uint8_t>* output, bool* ok, uint32_t preset_length = 0);
    // Raw bytes, for tests that send what no client would.
    bool SendRaw(const std::vector<uint8_t>& bytes);
    bool ReceiveRaw(size_t length, std::vector<uint8_t>* bytes);
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Device addresses 0..15 answering the service's inspection request, with their configured
// hardware mode (-1 none). False when no service answers on the path.
struct ServedDevice {
    unsigned address;
    int fpga_mode;
    uint32_t protocol_errors; // malformed relay and DAC sequences seen
    uint32_t records_read;    // normal and HT records fetched
};
bool QueryServedDevices(const std::string& path, std::vector<ServedDevice>* devices);

} // namespace k740
