// The panels' world in a test: a recorder of instrument calls and of what the panels ask of the
// windows around them, a real trace display and read-out, and a private settings file.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../settings/settings_fixture.h"
#include "display/readout.h"
#include "display/tdisplay.h"
#include "panels/sweep_panel.h"
#include "panels/time_base_bar.h"
#include "panels/trigger_panel.h"
#include "support/fake_display_host.h"

namespace k740 {

// Every call lands in one log, in order, as "Name(arg,arg)".
class CallLog {
public:
    void Add(const std::string& call) { calls_.push_back(call); }
    void Clear() { calls_.clear(); }
    const std::vector<std::string>& Calls() const { return calls_; }
    // The calls whose text starts with `prefix`.
    std::vector<std::string> Only(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& call : calls_) {
            if (call.rfind(prefix, 0) == 0) {
                found.push_back(call);
            }
        }
        return found;
    }

private:
    std::vector<std::string> calls_;
};

inline std::string Call(const std::string& name, std::initializer_list<long long> args) {
    std::string text = name;
    text += '(';
    bool first = true;
    for (long long arg : args) {
        if (!first) {
            text += ',';
        }
        text += std::to_string(arg);
        first = false;
    }
    text += ')';
    return text;
}

// The instrument operations, recorded; the time-trigger constant is kept as the instrument keeps
// it: whole sample periods of `samplePeriod` nanoseconds.
class RecordingInstrument final : public PanelInstrument {
public:
    explicit RecordingInstrument(CallLog& log) : log_(log) {}
    ScopeStatusBlock status{};
    uint32_t samplePeriod = 10;

    void SetTimeBase(int index) override { log_.Add(Call("SetTimeBase", {index})); }
    void SetTrigger(int channel, uint8_t level) override {
        log_.Add(Call("SetTrigger", {channel, level}));
    }
    void SetTriggerSource(uint8_t source, uint8_t selector, uint8_t on) override {
        log_.Add(Call("SetTriggerSource", {source, selector, on}));
    }
    void SetTriggerLogic(uint8_t source, uint8_t selector, uint8_t value) override {
        log_.Add(Call("SetTriggerLogic", {source, selector, value}));
    }
    void SetTF(int channel, uint8_t on) override { log_.Add(Call("SetTF", {channel, on})); }
    void SetTriggerMode(uint8_t mode) override { log_.Add(Call("SetTriggerMode", {mode})); }
    void StartManualTrigger() override { log_.Add("StartManualTrigger()"); }
    void StartSingleTrigger() override { log_.Add("StartSingleTrigger()"); }
    void AutoCenter() override { log_.Add("AutoCenter()"); }
    void SetHT(uint8_t on) override { log_.Add(Call("SetHT", {on})); }
    void SetHTModeDataLength(uint16_t samples) override {
        log_.Add(Call("SetHTModeDataLength", {samples}));
    }
    void SetExtendedTriggerMode(uint8_t selector, uint8_t on) override {
        log_.Add(Call("SetExtendedTriggerMode", {selector, on}));
    }
    void SetExtendedTriggerConstant(uint8_t selector, uint16_t value) override {
        log_.Add(Call("SetExtendedTriggerConstant", {selector, value}));
        if (selector == 0) {
            status.ExtendedConstant = value;
            status.ExtendedTime = value * samplePeriod;
        }
    }
    void SetTimeTriggerConstant(uint32_t value) override {
        log_.Add(Call("SetTimeTriggerConstant", {value}));
        status.ExtendedConstant = static_cast<uint16_t>(value / samplePeriod);
        status.ExtendedTime = value / samplePeriod * samplePeriod;
    }
    void SetRollModeTimeLength(uint16_t length) override {
        log_.Add(Call("SetRollModeTimeLength", {length}));
    }
    ScopeStatusBlock GetScopeStatus() override { return status; }

private:
    CallLog& log_;
};

// The windows around the panels: flags they read, and what they are asked to do, recorded.
class RecordingHooks final : public TimeBaseHooks, public SweepHooks, public TriggerHooks {
public:
    explicit RecordingHooks(CallLog& log) : log_(log) {}
    bool roll = false;
    int timeBaseIndex = -1;
    bool etsItemsShown = false;
    bool acquisitionEnabled = false;
    bool holdActive = false;
    int viewLength = 0;

    bool RollModeActive() const override { return roll; }
    void TimeBaseIndexSet(int position) override { timeBaseIndex = position; }
    void CloseHelpBubble() override {}
    void FollowRollSpeed(int position) override { log_.Add(Call("FollowRollSpeed", {position})); }
    void ShowViewLength(int samples) override { viewLength = samples; }
    void HideHelpBubble() override {}
    void EndRollMode() override {
        roll = false;
        log_.Add("EndRollMode()");
    }
    void ShowEquivalentTimeItems(bool on) override { etsItemsShown = on; }
    void SetAcquisitionEnabled(bool on) override { acquisitionEnabled = on; }
    void SetHoldActive(bool on) override { holdActive = on; }
    void SetAutoCenterPending() override { log_.Add("SetAutoCenterPending()"); }

private:
    CallLog& log_;
};

// The recordings' event records, in the same log.
class RecordingRollEvents final : public RollEvents {
public:
    explicit RecordingRollEvents(CallLog& log) : log_(log) {}
    void Append(int channel, int kind, int value) override {
        log_.Add(Call("Append", {channel, kind, value}));
    }

private:
    CallLog& log_;
};

// Time-base bar, sweep and trigger panels wired as the main window wires them.
class TimeTriggerTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        colours_.fill(0x808080);
    }
    // Builds the panels from the settings file as it is now; `setUp` runs their set-up.
    void Build(bool setUp = true) {
        trigger_.reset();
        sweep_.reset();
        bar_.reset();
        display_ = std::make_unique<TDisplay>(displayHost_.Links(), colours_, DisplayPositions{});
        bar_ = std::make_unique<TimeBaseBar>(instrument_, hooks_, roll_, &readout_, display_.get());
        sweep_ = std::make_unique<SweepPanel>(*display_, *bar_, hooks_, &readout_);
        trigger_ =
            std::make_unique<TriggerPanel>(instrument_, hooks_, *display_, *bar_, sweep_->Scroll());
        if (setUp) {
            bar_->SetRangeForMode(false);
            bar_->Load();
            sweep_->SetUp();
            trigger_->SetUp();
            bar_->SetReactions(trigger_.get());
        }
        log_.Clear();
    }

    CallLog log_;
    RecordingInstrument instrument_{log_};
    RecordingHooks hooks_{log_};
    RecordingRollEvents roll_{log_};
    test::FakeDisplayHost displayHost_;
    DisplayColours colours_{};
    ReadoutModel readout_;
    std::unique_ptr<TDisplay> display_;
    std::unique_ptr<TimeBaseBar> bar_;
    std::unique_ptr<SweepPanel> sweep_;
    std::unique_ptr<TriggerPanel> trigger_;
};

} // namespace k740
