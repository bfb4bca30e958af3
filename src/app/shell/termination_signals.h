// SIGTERM and SIGHUP (a log-out, `kill`, a service manager) as an orderly close on the event
// loop: the program ends as it does from its own Exit command, with its settings written.
#pragma once
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace k740 {

// While an object of this class lives, the first SIGTERM or SIGHUP runs `close` once on the event
// loop of the thread that made it. From that signal on both signals have their default action
// again, so a second one during the close ends the process at once. The handler itself only
// writes one byte to a pipe. One object at a time; destroying it restores the previous handlers.
class TerminationSignals : public QObject {
public:
    explicit TerminationSignals(std::function<void()> close);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    std::function<void()> close_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace k740
