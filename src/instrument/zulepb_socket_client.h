// The port driver as reached over the virtual port service's Unix-domain socket. Connects on first
// use and again after any failure; every wait is bounded, so a vanished service makes requests
// fail (reads yield 0) instead of hanging. After a time-out (a service that stalls) requests fail
// at once for the length of one more time-out before the next connection attempt, so a transaction
// of many requests cannot stall the program for many time-outs in a row.
#pragma once
#include "wire/zulepb_device.h"

#include <chrono>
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
    std::chrono::steady_clock::time_point retry_after_{};
    bool timed_out_ = false;
    int fd_ = -1;
    std::mutex mutex_;
    std::vector<uint8_t> request_;
};

} // namespace k740
