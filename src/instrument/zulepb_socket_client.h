// The port driver as reached over the virtual port service's Unix-domain socket. Connects on first
// use and again after any failure; every wait is bounded, so a vanished service makes requests
// fail (reads yield 0) instead of hanging.
#pragma once
#include "instrument/zulepb_device.h"

#include <mutex>
#include <string>
#include <vector>

namespace k740 {

class ZulepbSocketClient : public ZulepbDevice {
public:
    // An empty path means RuntimeDirectory()/zulepb.sock, looked up at each connection.
    explicit ZulepbSocketClient(std::string path = {}, int timeout_ms = 2000);
    ~ZulepbSocketClient() override;

    bool IoControl(uint32_t code, const uint8_t* input, uint32_t input_length, uint8_t* output,
                   uint32_t output_length, uint32_t* returned) override;

    // Tries to connect now; true when the service answers.
    bool Connect();
    void Disconnect();

private:
    bool Transact(uint32_t code, const uint8_t* input, uint32_t input_length, uint8_t* output,
                  uint32_t output_length, uint32_t* returned);

    std::string path_;
    int timeout_ms_;
    int fd_ = -1;
    std::mutex mutex_;
    std::vector<uint8_t> request_;
};

} // namespace k740
