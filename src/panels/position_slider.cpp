// The position control's value, mouse rules and key.
#include "panels/position_slider.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "settings/settings_keys.h"

namespace k740 {

namespace {
const IndexedSettingKey& PositionKey(PositionSlider::Kind kind) {
    return kind == PositionSlider::Kind::Fine ? key::VerticalPosition2 : key::VerticalPosition1;
}
} // namespace

PositionSlider::PositionSlider(VerticalOperations& ops, RollEvents* const& roll, int channel,
                               Kind kind, PositionSlider* partner)
    : ops_(ops), roll_(roll), channel_(channel), kind_(kind), partner_(partner) {
    // SetValue dereferences roll_, so the pointer it refers to must already point to a RollEvents
    // here; no repaint is made, since none is set yet.
    SetValue(127);
    LoadSettings();
}

PositionSlider::~PositionSlider() {
    SaveSettings();
}

void PositionSlider::SetValue(int v) {
    // Values outside 0..255 wrap when sent (300 sends 44), while value_ keeps 300.
    const auto byte = static_cast<std::uint8_t>(v);
    if (kind_ == Kind::Fine) {
        ops_.SetVert1(channel_, byte);
    } else {
        ops_.SetVert2(channel_, byte);
        if (partner_ != nullptr && autoFlag_) {
            partner_->SetValue(127);
        }
    }
    value_ = v;
    // The mark goes to both recordings whichever channel this control belongs to.
    for (int ch = 0; ch < 2; ++ch) {
        roll_->Append(ch, kRollMarkPosition, v);
    }
    if (repaint_) {
        repaint_();
    }
}

void PositionSlider::SetValueKeepingPartner(int v) {
    const bool flag = autoFlag_;
    autoFlag_ = false;
    SetValue(v);
    autoFlag_ = flag;
}

void PositionSlider::Press(int y) {
    dragging_ = true;
    // Example: value 127 puts the thumb at p = 39; y 20 gives 39 < 50 and steps up, y 60 gives 39
    // > 30 and steps down, y 40 does nothing.
    const int p = value_ * kHeight / 255;
    if (p < 70 - y && value_ < 255) {
        SetValue(value_ + 1);
    } else if (p > 90 - y && value_ > 0) {
        SetValue(value_ - 1);
    }
}

void PositionSlider::Move(int y, bool leftHeld) {
    if (!leftHeld) {
        dragging_ = false;
        return;
    }
    if (!dragging_) {
        return;
    }
    // The pointer may leave the slider while the button is held: the value stays in 0..255.
    const int w = std::clamp((kHeight - y) * 255 / kHeight, 0, 255);
    if (std::abs(value_ - w) < 80) {
        SetValue(w);
    }
}

void PositionSlider::LoadSettings() {
    SetValue(ReadSetting(PositionKey(kind_), channel_));
}

void PositionSlider::SaveSettings() {
    WriteSetting(PositionKey(kind_), channel_, value_);
}

} // namespace k740
