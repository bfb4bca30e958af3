// Narrow links from the panels of this window to controls that other panels own. Each is filled
// by the panel that owns the other side; until that panel exists the window passes the "none"
// form, which does nothing.
#pragma once

namespace k740 {

// The roll-mode recordings of channels A (0) and B (1).
class RollEvents {
public:
    virtual ~RollEvents() = default;
    // Appends an event record (kind, value) to the channel's recording when it is open.
    virtual void Append(int channel, int kind, int value) = 0;
};

// The three trigger source switches of the first trigger condition.
class TriggerSources {
public:
    virtual ~TriggerSources() = default;
    // Brings each switch again to its own state, so its source and level are sent again.
    virtual void Reapply() = 0;
};

// The function switches, seen from a display channel.
class ChannelFunctions {
public:
    virtual ~ChannelFunctions() = default;
    // True while a function switch sends its result to the channel (0..3).
    virtual bool FunctionOn(int channel) const = 0;
    // Turns every function switch whose output is the channel off without running its action,
    // forgets its output channel and closes a window it keeps open for it.
    virtual void ReleaseChannel(int channel) = 0;
};

// Event record kinds the vertical panel appends.
inline constexpr int kRollMarkNone = 0;
inline constexpr int kRollMarkPosition = 3;
inline constexpr int kRollMarkRange = 4;

class NoRollEvents final : public RollEvents {
public:
    void Append(int, int, int) override {}
};

class NoTriggerSources final : public TriggerSources {
public:
    void Reapply() override {}
};

class NoChannelFunctions final : public ChannelFunctions {
public:
    bool FunctionOn(int) const override { return false; }
    void ReleaseChannel(int) override {}
};

} // namespace k740
