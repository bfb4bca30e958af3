// The signal handler writes to a pipe (a self-pipe); a socket notifier on its other end runs the
// close on the event loop, where it may do anything the Exit command does.
#include "app/shell/termination_signals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace k740 {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

int wakeRead = -1;
int wakeWrite = -1;
struct sigaction previous[std::size(kSignals)];

void SetAction(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) {
        sigaction(signal, &action, nullptr);
    }
}

// Only async-signal-safe calls: the byte wakes the event loop, and the default action comes back
// for the next signal.
void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(wakeWrite, &byte, 1);
    SetAction(SIG_DFL);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> close) : close_(std::move(close)) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    wakeRead = ends[0];
    wakeWrite = ends[1];
    notifier_ = new QSocketNotifier(wakeRead, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (read(wakeRead, bytes, sizeof bytes) > 0) {
        }
        // One close, however many signals came before the loop got here.
        notifier_->setEnabled(false);
        close_();
    });
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(kSignals[i], &action, &previous[i]);
    }
}

TerminationSignals::~TerminationSignals() {
    if (notifier_ == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], &previous[i], nullptr);
    }
    delete notifier_;
    ::close(wakeRead);
    ::close(wakeWrite);
    wakeRead = wakeWrite = -1;
}

} // namespace k740
