// What the viewer's main form decides, without a toolkit: opening a recording with its retry
// and pending name, the automatic update and its texts, the cursor read-outs in the chosen
// units, the channel and display choices, and the text that "Copy" puts on the clipboard.
#pragma once
#include "viewer/roll_data_source.h"
#include "viewer/roll_screen.h"
#include "viewer/units.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace k740 {

enum class ChannelChoice { ChannelA, ChannelB, Both };

// The nine read-out labels: time (delta, V1, V2), channel A and channel B (delta, H1-H3, H2-H3).
struct ViewerReadouts {
    std::array<std::string, 3> time{"N/A", "N/A", "N/A"};
    std::array<std::array<std::string, 3>, 2> channel{
        {{"N/A", "N/A", "N/A"}, {"N/A", "N/A", "N/A"}}};

    bool operator==(const ViewerReadouts&) const = default;
};

// Round(progress / max x 100) when max >= progress, else 0.
int ProgressPercent(int64_t max, int64_t progress);

class ViewerForm {
public:
    static constexpr uint64_t kClipboardQuestionSamples = 2097152;
    static constexpr int64_t kUpdateOnRequestMs = 6000;

    using Clock = std::function<int64_t()>; // milliseconds
    using Text = std::function<void(const std::string&)>;
    using Wait = std::function<void(int ms)>;

    ViewerForm();

    // Injected by the window (and by tests, which run in virtual time).
    Clock Now;
    Wait Sleep;
    Text SetStatusText; // the status bar's first field
    Text SetUpdateText; // its third field, only written when it changes
    std::function<void(int percent)> SetProgress;
    // The timer's state changed: enabled, interval in ms.
    std::function<void(bool enabled, int intervalMs)> TimerChanged;
    std::function<void()> ReadoutsChanged;

    TRollDataSource& SourceA() { return a_; }
    TRollDataSource& SourceB() { return b_; }
    RollScreen& Screen() { return screen_; }
    UnitState& Units() { return units_; }

    // Opens name's recording (the extension replaced by .dta and .dtb). True when either
    // channel opened; otherwise the name is kept pending and the timer retries it.
    bool OpenRecordingNamed(const std::string& name);
    void UpdateNow();
    void TimerTick();

    void SetAutoupdate(bool on);
    bool Autoupdate() const { return autoupdate_; }
    bool TimerEnabled() const { return timerEnabled_; }
    int TimerInterval() const { return timerInterval_; }
    const std::string& PendingName() const { return pending_; }
    bool UpdateOnRequest() const { return updateOnRequest_; }
    bool UpdateNotNecessary() const { return updateNotNecessary_; }
    int64_t NextUpdate() const { return nextUpdate_; }
    std::string UpdateText() const;
    void RefreshUpdateText();

    void ChooseChannels(ChannelChoice choice);
    ChannelChoice Channels() const { return channels_; }
    void ChooseDisplayType(TDisplayType type);

    ViewerReadouts Readouts();

    // "Copy": whether the size question comes first, and the text itself.
    bool CopyNeedsQuestion() const;
    std::string CopyText();

    // The progress handler of both sources and the screen.
    void Progress(int64_t max, int64_t progress);

private:
    void Status(const std::string& text);

    TRollDataSource a_;
    TRollDataSource b_;
    RollScreen screen_;
    UnitState units_;
    bool autoupdate_ = true;
    bool timerEnabled_ = false;
    int timerInterval_ = 900;
    std::string pending_;
    int64_t nextUpdate_ = 0;
    int64_t lastGrowth_ = 0;
    bool updateOnRequest_ = false;
    bool updateNotNecessary_ = false;
    std::string updateText_;
    ChannelChoice channels_ = ChannelChoice::Both;
};

} // namespace k740
