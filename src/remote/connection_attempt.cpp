// The start-up connection attempt and the count of the first sends.
#include "remote/connection_attempt.h"

#include <utility>

namespace k740 {

ConnectionAttempt::ConnectionAttempt(ConnectionHost& host, RemoteTarget target)
    : host_(host), target_(std::move(target)) {
    host_.ShowTarget(target_);
}

ConnectionOutcome ConnectionAttempt::Tick() {
    // The first tick starts the link; later ticks only check it, so a link that comes up on that
    // same tick already reports Connected.
    if (++ticks_ == 1) {
        host_.StartRemote(target_.server, static_cast<std::uint16_t>(target_.port));
    }
    if (host_.LinkState() == 0) {
        return ConnectionOutcome::Connected;
    }
    return ticks_ >= kConnectTicks ? ConnectionOutcome::GiveUp : ConnectionOutcome::Waiting;
}

ConnectionOutcome ConnectionAttempt::DeviceEdited(RemoteTarget target) {
    // The link is stopped even when the device becomes local.
    host_.StopRemote();
    target_ = std::move(target);
    if (!target_.remote) {
        return ConnectionOutcome::Local;
    }
    // Zeroing makes the next Tick start the link again for the new target.
    ticks_ = 0;
    host_.ShowTarget(target_);
    return ConnectionOutcome::Waiting;
}

int SendProgress::CountSend() {
    ++sends_;
    // The 140th send returns -1, not 140.
    return GaugeOpen() ? sends_ : -1;
}

} // namespace k740
