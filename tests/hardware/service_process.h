// A zulepbd process started for one test with its own runtime directory; every wait is bounded
// and the process is always stopped.
#pragma once
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "zulepbd/service_client.h"

#include <chrono>
#include <string>
#include <vector>

namespace k740::test {

inline std::vector<std::string> ServiceArguments(const std::vector<std::string>& args) {
    std::vector<std::string> argv{ZULEPBD_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// Runs zulepbd with the arguments and XDG_RUNTIME_DIR to its end; its exit status, or -1 when it
// did not end within the time.
inline int RunService(const std::string& runtime, const std::vector<std::string>& args,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    ChildProcess service(ServiceArguments(args), {.environment = {{"XDG_RUNTIME_DIR", runtime}}});
    return service.Wait(timeout).value_or(-1);
}

class ServiceProcess {
public:
    explicit ServiceProcess(const std::vector<std::string>& args = {})
        : process_(ServiceArguments(args),
                   {.environment = {{"XDG_RUNTIME_DIR", runtime_.Path()}}}) {}

    std::string SocketPath() const { return runtime_ / "k740/zulepb.sock"; }
    const std::string& Runtime() const { return runtime_.Path(); }

    // True once the socket accepts connections (bounded wait); false when the service ended.
    bool WaitListening() {
        bool listening = false;
        WaitUntil([&] {
            ServiceConnection probe;
            listening = probe.Connect(SocketPath(), 1000);
            return listening || !process_.Running();
        });
        return listening;
    }
    bool Running() { return process_.Running(); }
    pid_t Pid() const { return process_.Pid(); }
    // SIGTERM, then SIGKILL when it does not end within two seconds; returns the exit status.
    int Stop() { return process_.Stop().value_or(-1); }

private:
    TempDir runtime_{"zulepbd"};
    ChildProcess process_;
};

} // namespace k740::test
