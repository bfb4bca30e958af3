// A switch of a panel whose click action is a member of the panel: the panel keeps the switches
// and reads and writes their keys in its own order, so the switch has no keys of its own.
#pragma once
#include <functional>

#include "panels/switch_model.h"

namespace k740 {

class PanelSwitch final : public SwitchModel {
public:
    // Without an action a click only flips the state.
    void SetAction(std::function<void()> action) { action_ = std::move(action); }
    void Toggle() override {
        if (action_) {
            action_();
        } else {
            Flip();
        }
    }
    void LoadState() override {}

    using SwitchModel::Flip;
    // Changes the state without the action (a switch forced to a state before its flip).
    void SetRaw(int state) { SetStateValue(state); }

private:
    std::function<void()> action_;
};

} // namespace k740
