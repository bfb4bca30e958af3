// A signalhub process for end-to-end tests: started on a loopback port with pipes on its standard
// input and output, read with bounded waits, always stopped.
#pragma once
#include "support/child_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace k740::test {

// Tests that start servers: a private runtime and settings directory for the whole suite.
class HubTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        runtime = std::make_unique<TempDir>("hub-runtime");
        home = std::make_unique<TempDir>("hub-home");
        setenv("XDG_RUNTIME_DIR", runtime->Path().c_str(), 1);
        setenv("K740_HOME", home->Path().c_str(), 1);
    }
    static void TearDownTestSuite() {
        home.reset();
        runtime.reset();
    }
    static inline std::unique_ptr<TempDir> runtime, home;
};

class HubProcess {
public:
    // Starts the server with --port port (0 = a free port) plus extra arguments and waits for its
    // "listening on" line. Port() is 0 when that line did not come.
    // captureErrors keeps its standard error for Finish.
    explicit HubProcess(uint16_t port, const std::vector<std::string>& extra = {},
                        bool captureErrors = false);

    uint16_t Port() const { return port_; }
    bool Running() { return process_.Running(); }
    // Types a line on the server's console.
    void Type(const std::string& line) { process_.Write(line + "\n"); }
    // The next line the server prints, or "" when none comes within the time.
    std::string NextLine(std::chrono::milliseconds within = std::chrono::seconds(5)) {
        return process_.ReadLine(within).value_or("");
    }
    void Stop() { process_.Stop(); }
    // Stops the server and gives what it wrote.
    ChildResult Finish() {
        process_.Stop();
        return process_.Finish(std::chrono::seconds(5));
    }

private:
    ChildProcess process_;
    uint16_t port_ = 0;
};

} // namespace k740::test
