// A vertical position control of channel A or B (the gauge 0..255 beside the display): what a
// new value sends, how a click and a drag move it, and its key.
#pragma once
#include <functional>

#include "panels/panel_links.h"
#include "panels/settings_broadcast.h"
#include "panels/vertical_operations.h"

namespace k740 {

class PositionSlider : public SettingsReceiver {
public:
    // Fine positions drive SetVert1 and are stored under Vertical_X_2, coarse offsets drive
    // SetVert2 and are stored under Vertical_X_1.
    enum class Kind { Fine, Coarse };
    static constexpr int kHeight = 80;

    // Sends 127, then the stored position. A coarse offset has the fine position of its channel
    // as partner, recentred whenever the offset moves while AutoFlag is set.
    PositionSlider(VerticalOperations& ops, RollEvents* const& roll, int channel, Kind kind,
                   PositionSlider* partner);
    // Writes the key.
    ~PositionSlider() override;

    int Value() const { return value_; }
    int Channel() const { return channel_; }
    Kind Type() const { return kind_; }
    bool AutoFlag() const { return autoFlag_; }
    void SetAutoFlag(bool on) { autoFlag_ = on; }

    // Sends the value, recentres the partner when asked to, notes the value in the open roll
    // recordings and repaints.
    void SetValue(int v);
    // The value without recentring the partner (the resynchronisation after a range step).
    void SetValueKeepingPartner(int v);

    // Mouse, y in the slider's coordinates (0 at the top, 80 at the bottom). A click more than
    // 10 pixels above or below the thumb moves it one step; a drag follows the pointer as long
    // as each jump stays below 80 steps.
    void Press(int y);
    void Move(int y, bool leftHeld);
    void Release() { dragging_ = false; }
    bool Dragging() const { return dragging_; }
    // The thumb's centre line.
    int ThumbY() const { return kHeight - value_ * kHeight / 255; }

    void LoadSettings() override;
    void SaveSettings() override;
    void SetRepaint(std::function<void()> repaint) { repaint_ = std::move(repaint); }

private:
    VerticalOperations& ops_;
    RollEvents* const& roll_;
    int channel_;
    Kind kind_;
    PositionSlider* partner_;
    int value_ = 0;
    bool autoFlag_ = false;
    bool dragging_ = false;
    std::function<void()> repaint_;
};

} // namespace k740
