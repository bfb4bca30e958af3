// The virtual port service for the programs an end-to-end test starts: the test's directory as
// their runtime and settings directory, the offscreen platform, and zulepbd serving an
// instrument at address 0 with the given signals.
#pragma once
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/wait_until.h"

namespace k740::test {

// The running service, or nullptr when it did not come up within ten seconds.
inline std::unique_ptr<ChildProcess> StartPortService(const std::string& dir,
                                                      const std::string& signals) {
    using namespace std::chrono_literals;
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("K740_HOME", dir.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::ofstream(dir + "/signals") << signals;
    auto service = std::make_unique<ChildProcess>(std::vector<std::string>{
        BinDirectory() + "zulepbd", "--devices", "0", "--signals", dir + "/signals"});
    if (!service->Started() ||
        !WaitUntil([&] { return std::filesystem::exists(dir + "/k740/zulepb.sock"); }, 10s)) {
        return nullptr;
    }
    std::this_thread::sleep_for(100ms);
    return service;
}

} // namespace k740::test
