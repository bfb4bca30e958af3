// zulepbd: the virtual port service. Serves one virtual parallel port with virtual instruments
// to every program instance on the machine; see --help.
#include "platform/runtime_dir.h"
#include "virtual-instrument/virtual_port.h"
#include "zulepbd/port_service.h"
#include "zulepbd/service_client.h"
#include "zulepbd/service_options.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_stop{false};

void RequestStop(int) {
    g_stop = true;
}

// Detaches from the terminal: the caller continues in a new session while the original process
// waits until ReportReady says whether the socket listens, and exits with that result. Returns
// the descriptor to report on.
int Detach() {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid > 0) {
        close(ready[1]);
        char listening = 0;
        const bool told = read(ready[0], &listening, 1) == 1;
        _exit(told && listening == 1 ? 0 : 1);
    }
    close(ready[0]);
    setsid();
    return ready[1];
}

void ReportReady(int fd, bool listening) {
    const char byte = listening ? 1 : 0;
    if (write(fd, &byte, 1) != 1)
        std::perror("zulepbd");
    close(fd);
    if (!listening)
        return;
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        close(null);
    }
}

int PrintStatus(const std::string& path) {
    std::vector<k740::ServedDevice> devices;
    if (!k740::QueryServedDevices(path, &devices)) {
        std::printf("no virtual port service answers on %s\n", path.c_str());
        return 1;
    }
    std::printf("virtual port service on %s: %zu instrument(s)\n", path.c_str(), devices.size());
    for (const auto& d : devices) {
        if (d.fpga_mode < 0)
            std::printf("  device %u: FPGA not configured", d.address);
        else
            std::printf("  device %u: FPGA configured for hardware mode %d", d.address,
                        d.fpga_mode);
        std::printf(", %u protocol errors, %u records read\n",
                    static_cast<unsigned>(d.protocol_errors),
                    static_cast<unsigned>(d.records_read));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace k740;
    ServiceOptions options;
    std::string error;
    if (!ParseServiceOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
        std::fprintf(stderr, "zulepbd: %s (try --help)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(ServiceHelpText(), stdout);
        return 0;
    }
    const std::string path = RuntimeDirectory() + "/" + kZulepbSocketName;
    if (options.status)
        return PrintStatus(path);

    SignalsFile signals;
    if (!options.signals_path.empty() && !LoadSignalsFile(options.signals_path, &signals, &error)) {
        std::fprintf(stderr, "zulepbd: %s: %s\n", options.signals_path.c_str(), error.c_str());
        return 2;
    }
    VirtualPort port(SteadyNanoClock());
    for (const auto& [address, instrument] : ServedInstruments(options, signals))
        port.AddInstrument(address, instrument);

    // A detached service listens in the detached process, so that the socket's peer is the
    // process that serves it.
    const int ready = options.daemon ? Detach() : -1;
    if (options.daemon && ready < 0) {
        std::fprintf(stderr, "zulepbd: cannot detach\n");
        return 1;
    }
    PortService service(port, path);
    const bool listening = service.Listen(&error);
    if (!listening)
        std::fprintf(stderr, "zulepbd: %s\n", error.c_str());
    if (options.daemon)
        ReportReady(ready, listening);
    if (!listening)
        return 1;
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);
    if (!options.daemon) {
        std::printf("zulepbd: serving %zu instrument(s) on %s\n", options.devices.size(),
                    path.c_str());
        std::fflush(stdout);
    }
    service.Run(g_stop);
    return 0;
}
