// The shared behaviour of the switch family: state setting through the click action.
#include "panels/switch_model.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace k740 {

void SwitchModel::SetState(int x) {
    // State is primed to the opposite of x so that Toggle's flip lands on x and the class's action
    // runs: x = 1 primes 0, and the flip gives 1.
    state_ = x == 0 ? 1 : 0;
    Toggle();
    Repaint();
}

void SwitchModel::Repaint() const {
    if (repaint_) {
        repaint_();
    }
}

void ThreePositionSwitch::Toggle() {
    SetPositionValue(Position() >= 2 ? 0 : Position() + 1);
    Flip();
}

void ThreePositionSwitch::SetPosition(int p) {
    // Primed one before p, the click advances to p: p = 2 sets 1, then Toggle gives 2 and flips
    // State.
    SetPositionValue(p - 1);
    Toggle();
    Repaint();
}

ActionSwitch::ActionSwitch(std::function<void(int)> action, Keys keys)
    : action_(std::move(action)), keys_(std::move(keys)) {}

ActionSwitch::~ActionSwitch() {
    SaveState();
}

void ActionSwitch::Toggle() {
    Flip();
    if (action_) {
        action_(State());
    }
}

void ActionSwitch::LoadState() {
    // Without a read function the switch loads as off.
    SetState(keys_.read ? keys_.read() : 0);
}

void ActionSwitch::SaveState() {
    if (keys_.write) {
        keys_.write(State());
    }
}

int UpDownStep(const char* text, int step, int min, int max) {
    // At most 5 characters reach strtol: "123456" reads as 12345.
    const std::string first(text, std::min<std::size_t>(std::char_traits<char>::length(text), 5));
    const long value = std::strtol(first.c_str(), nullptr, 10) + step;
    return static_cast<int>(std::clamp<long>(value, min, max));
}

} // namespace k740
