// The list of persistent controls that the settings messages reach.
#include "panels/settings_broadcast.h"

#include <algorithm>

namespace k740 {

SettingsReceiver::~SettingsReceiver() {
    if (broadcast_ != nullptr) {
        broadcast_->Remove(*this);
    }
}

SettingsBroadcast::~SettingsBroadcast() {
    for (SettingsReceiver* r : receivers_) {
        r->broadcast_ = nullptr;
    }
}

void SettingsBroadcast::Add(SettingsReceiver& receiver) {
    if (receiver.broadcast_ != nullptr) {
        receiver.broadcast_->Remove(receiver);
    }
    receivers_.push_back(&receiver);
    receiver.broadcast_ = this;
}

void SettingsBroadcast::Remove(SettingsReceiver& receiver) {
    std::erase(receivers_, &receiver);
    receiver.broadcast_ = nullptr;
}

void SettingsBroadcast::Load() const {
    // By index: a receiver's load may remove receivers (a function switch closing its window).
    for (std::size_t i = 0; i < receivers_.size(); ++i) {
        receivers_[i]->LoadSettings();
    }
}

void SettingsBroadcast::Save() const {
    for (SettingsReceiver* r : receivers_) {
        r->SaveSettings();
    }
}

} // namespace k740
