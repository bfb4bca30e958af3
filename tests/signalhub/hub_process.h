// A signalhub process for end-to-end tests: started on a loopback port with pipes on its standard
// input and output, read with bounded waits, always stopped.
#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace k740::test {

class HubProcess {
public:
    // Starts the server with --port port (0 = a free port) plus extra arguments and waits for its
    // "listening on" line. Port() is 0 when that line did not come.
    HubProcess(uint16_t port, std::vector<std::string> extra = {});
    ~HubProcess();
    HubProcess(const HubProcess&) = delete;
    HubProcess& operator=(const HubProcess&) = delete;

    uint16_t Port() const { return port_; }
    bool Running();
    // Types a line on the server's console.
    void Type(const std::string& line);
    // The next line the server prints, or "" when none comes within the time.
    std::string NextLine(std::chrono::milliseconds within = std::chrono::seconds(5));
    void Stop();

private:
    int pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    uint16_t port_ = 0;
    std::string buffered_;
};

// A private directory for the runtime and settings directories of this test process.
std::string PrivateDirectory(const std::string& name);

} // namespace k740::test
