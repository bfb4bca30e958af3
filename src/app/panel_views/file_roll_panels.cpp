// The roll controls and the data file panel wired to the time-base bar, the trigger, sweep,
// vertical and channel panels, the instrument and the process-wide roll flag.
#include "app/panel_views/file_roll_panels.h"

#include "app/cycle/cycle_flags.h"
#include "app/panel_views/data_file_panel_view.h"
#include "app/panel_views/roll_panel_view.h"
#include "app/panel_views/time_trigger_panels.h"
#include "display/readout.h"
#include "files/data_directory.h"
#include "instrument/instrument_operations.h"
#include "panels/channel_switches.h"
#include "panels/data_file_links.h"
#include "panels/data_file_panel.h"
#include "panels/roll_panel.h"
#include "panels/vertical_panel.h"

namespace k740 {

FileRollPanels::FileRollPanels(TDisplay& display, ReadoutModel& readout)
    : display_(display), readout_(readout) {
    RollPanelLinks links;
    // These links read timeTrigger_, vertical_ and channels_, which only Attach sets, so the roll
    // panel must not call them before Attach.
    links.timeBase = [this] { return timeTrigger_->Bar().Position(); };
    links.moveTimeBase = [this](int position) { timeTrigger_->Bar().MoveTo(position); };
    links.setTimeBaseRollRange = [this](bool roll) { timeTrigger_->Bar().SetRangeForMode(roll); };
    links.reapplyTimeBase = [this] { timeTrigger_->Bar().Change(); };
    links.range = [this](int channel) { return vertical_->Range(channel); };
    // A channel counts as on when its switch state is nonzero.
    links.channelOn = [this](int channel) { return channels_->Channel(channel).State() != 0; };
    links.htOn = [this] { return timeTrigger_->Trigger().Ht().State() != 0; };
    links.switchHtOff = [this] { timeTrigger_->Trigger().Ht().SetState(0); };
    // A hold that is already off is left alone, so SetState is not called on it again.
    links.switchHoldOff = [this] {
        if (timeTrigger_->Trigger().Hold().State() != 0) {
            timeTrigger_->Trigger().Hold().SetState(0);
        }
    };
    links.setHardwareMode = [](int mode) { SetHardwareMode(mode); };
    links.showRollRate = [this](int samplesPerPixel) {
        readout_.SetRollSamplesPerPixel(samplesPerPixel);
    };
    // The panels read the flag while they show their roll or normal controls.
    links.showRollControls = [this](bool roll) {
        // The flag is set before Show runs, so the time and trigger panels see the new mode.
        k740::RollModeActive = roll;
        timeTrigger_->Show();
    };
    // Unlike showRollControls, this link only sets the flag and makes no panel show again.
    links.setRollModeActive = [](bool active) { k740::RollModeActive = active; };
    links.enableViewRecording = [this](bool enable) {
        // The callback arrives later through SetViewRecordingSwitch; until then, requests are
        // dropped.
        if (enableViewRecording_) {
            enableViewRecording_(enable);
        }
    };
    // The roll panel exists from construction, so Events works before Attach.
    roll_ = std::make_unique<RollPanel>(display_, std::move(links), DataDirectory());
}

FileRollPanels::~FileRollPanels() = default;

RollEvents& FileRollPanels::Events() {
    return roll_->Events();
}

void FileRollPanels::Attach(QWidget* form, TimeTriggerPanels& timeTrigger, VerticalPanel& vertical,
                            ChannelSwitches& channels) {
    timeTrigger_ = &timeTrigger;
    vertical_ = &vertical;
    channels_ = &channels;
    // The host reads roll mode through the global flag each time it asks, not from a copy taken
    // here.
    dataFileHost_ = std::make_unique<PanelsDataFileHost>(
        DataFilePanels{channels, vertical, timeTrigger.Bar(), timeTrigger.Sweep(),
                       timeTrigger.Trigger(), display_, [] { return k740::RollModeActive; }});
    dataFile_ = std::make_unique<DataFilePanel>(*dataFileHost_);
    // This runs before the view is made, so the view's first Show displays the numbers it set.
    dataFile_->ContinueAfterSavedFiles();
    rollView_ = std::make_unique<RollPanelView>(form, *roll_);
    dataFileView_ = std::make_unique<DataFilePanelView>(form, *dataFile_);
}

bool FileRollPanels::SavesEachRecord() const {
    // Returns false before Attach, while no data file model exists.
    return dataFile_ && dataFile_->SavesEachRecord();
}

void FileRollPanels::SaveRecord() {
    if (dataFileView_) {
        dataFileView_->SaveRecord();
    }
}

void FileRollPanels::FollowTimeBase() {
    roll_->FollowTimeBase();
    if (rollView_) {
        // The view exists only after Attach; before that, only the roll model follows the time
        // base.
        rollView_->Show();
    }
}

void FileRollPanels::EndRollMode() {
    roll_->ModeSwitch().SetState(0);
}

void FileRollPanels::Sink(const uint8_t* a, const uint8_t* b, int n, bool lost) {
    roll_->Sink(a, b, n, lost);
}

} // namespace k740
