// The port driver as reached over the virtual port service's Unix-domain socket. Connects on first
// use and again after any failure; every wait is bounded, so a vanished service makes requests
// fail (reads yield 0) instead of hanging. After a time-out (a service that stalls) requests fail
// at once for the length of one more time-out before the next connection attempt, so a transaction
// of many requests cannot stall the program for many time-outs in a row.
// Posted requests (register writes) are held back and go out in one message with the next request
// that is waited for, or at Flush; their replies are taken in order before that request's own, so
// a transaction of many writes and one read costs one round trip instead of one per write.
// Replies are taken from the socket in as few receives as they arrive in.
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
    void Post(uint32_t code, const uint8_t* input, uint32_t input_length) override;
    void Flush() override;

    // Tries to connect now; true when the service answers.
    bool Connect();
    void Disconnect();

private:
    // Appends one request in the wire form to what is to be sent.
    void Append(uint32_t code, const uint8_t* input, uint32_t input_length, const uint8_t* preset,
                uint32_t preset_length, uint32_t output_length);
    // Sends what is held and takes the replies of the posted requests among it. False when the
    // exchange broke down; the connection is then closed and the held requests are dropped.
    bool SendHeld();
    // Takes the reply of the request sent last; *done is the service's verdict. A trimmed reply
    // is restored into output; it is accepted only where one may come (`trimmed`: a whole
    // transfer buffer). False when the exchange broke down.
    bool Transact(uint8_t* output, uint32_t output_length, bool trimmed, uint32_t* returned,
                  bool* done);
    // Takes the next length bytes of the replies. False when the socket failed or closed.
    bool Receive(uint8_t* data, size_t length);
    // After a broken exchange: start afresh on the next request.
    void Drop();

    std::string path_;
    int timeout_ms_;
    std::chrono::steady_clock::time_point retry_after_{};
    bool timed_out_ = false;
    int fd_ = -1;
    std::mutex mutex_;
    std::vector<uint8_t> held_;    // requests not yet sent, in the wire form
    size_t posted_unanswered_ = 0; // posted requests in held_ whose replies are still to come
    std::vector<uint8_t> posted_replies_;
    std::vector<uint8_t> trimmed_; // a trimmed transfer buffer as it arrived
    std::vector<uint8_t>
        received_; // bytes received and not yet taken: [received_at_, received_end_)
    size_t received_at_ = 0;
    size_t received_end_ = 0;
};

} // namespace k740
