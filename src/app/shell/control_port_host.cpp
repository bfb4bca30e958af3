// The window's part of the control port's commands, and its start from the command line or
// SCOPE.INI.
#include "app/shell/control_port_host.h"

#include <QMessageBox>
#include <cstdio>

#include "app/cycle/cycle_flags.h"
#include "app/dialogs/remote_control_dialog.h"
#include "app/panel_views/display_view.h"
#include "app/panel_views/file_roll_panels.h"
#include "app/panel_views/time_trigger_panels.h"
#include "app/shell/main_frame_window.h"
#include "app/shell/main_window.h"
#include "app/startup/shell_flags.h"
#include "display/format.h"
#include "display/sample_scale.h"
#include "display/tdisplay.h"
#include "files/picture_export.h"
#include "instrument/instrument_state.h"
#include "panels/roll_panel.h"
#include "settings/settings_keys.h"
#include "settings/settings_location.h"
#include "settings/starting_setup.h"
#include "texts/texts.h"

namespace k740 {

namespace {

// Text id of the model name, looked up in the text library for Identity.
constexpr int kModelTextId = 1000;
// Upper limit in bytes of one channel's record view; 32768 is 64 blocks of 512.
constexpr int kRecordCapacity = 32768;
// A temporary file name used only inside Reset, and removed before and after.
constexpr const char* kResetFile = "scope-reset.ini";

} // namespace

// log_ is filled from the moved log before server_ takes it, and table_ is declared before
// server_. Both therefore exist when the server is built, and the commands are added to the table
// afterwards.
ControlPortHost::ControlPortHost(TMainFrameWindow& frame, TMainWindow& window,
                                 const ScopeOptions& options, ControlServer::Log log)
    : frame_(frame), window_(window), options_(options), log_(std::move(log)),
      server_(table_, log_) {
    TimeTriggerPanels& timeTrigger = *window_.TimeTrigger();
    // The models hold references into the window's panels, so the window must outlive this host.
    // The data file is null when the window has no file/roll panels.
    models_ = std::make_unique<ScopeModels>(
        ScopeModels{*window_.Vertical(), *window_.Channels(), timeTrigger.Bar(),
                    timeTrigger.Sweep(), timeTrigger.Trigger(), window_.DisplayView()->Display(),
                    window_.FileRoll() != nullptr ? window_.FileRoll()->DataFile() : nullptr,
                    window_.Settings()});
    AddScopeCommands(table_, *models_, *this);
}

ControlPortHost::~ControlPortHost() = default;

void ControlPortHost::Start() {
    // A port on the command line wins; 0 there falls back to the stored setting, and 0 from both
    // leaves the port off.
    Serve(options_.controlPort != 0 ? options_.controlPort : ReadSetting(key::ControlPort));
}

void ControlPortHost::Serve(int port) {
    // Stopping first means a change of port never leaves the old one listening, and port 0 only
    // stops.
    server_.Stop();
    if (port != 0) {
        server_.Start(options_.controlListen, static_cast<uint16_t>(port), options_.allow);
    }
}

void ControlPortHost::RunDialog() {
    const std::string state = server_.Listening() ? "Serving on " + options_.controlListen + ":" +
                                                        std::to_string(server_.Port()) + "."
                                                  : "The control port is off.";
    const std::optional<int> port =
        RunRemoteControlDialog(&frame_, server_.Listening() ? server_.Port() : 0, state);
    // When the dialog gives no port, neither the setting nor the server changes.
    if (!port) {
        return;
    }
    // The port is stored before serving is tried, so a port that fails to open is still kept for
    // the next start.
    WriteSetting(key::ControlPort, *port);
    Serve(*port);
    if (*port != 0 && !server_.Listening()) {
        QMessageBox::warning(&frame_, QStringLiteral("Remote control"),
                             QStringLiteral("The control port %1 could not be opened (is it in "
                                            "use?).")
                                 .arg(*port));
    }
}

InstrumentIdentity ControlPortHost::Identity() const {
    const std::string serial =
        DemoMode ? "simulation" : "address " + std::to_string(InstrumentState.DeviceAddress);
    return {"k740", TextById(kModelTextId), serial, K740_VERSION};
}

uint64_t ControlPortHost::RecordsTaken() const {
    return window_.RecordsTaken();
}

RecordView ControlPortHost::Record(int channel) const {
    // Channel 0 reads trace A; any other channel number reads trace B.
    const uint8_t* buffer = channel == 0 ? TraceBufferA : TraceBufferB;
    // Before the first record, or without a buffer, the view is empty.
    if (buffer == nullptr || window_.RecordsTaken() == 0) {
        return {};
    }
    // The length is blocks times 512, capped at kRecordCapacity: 10 blocks give 5120 bytes, and 80
    // blocks give 40960, capped to 32768.
    return {buffer, std::min(CurrentBlocksToRead() * 512, kRecordCapacity)};
}

// The centre line, as the read-out and the measurements take it.
double ControlPortHost::ZeroLevel(int) const {
    // Both channels share the centre line, so the channel argument is not used.
    return kCentreLevel;
}

void ControlPortHost::MoveTimeBar(int position) {
    window_.MoveTimeBar(position);
}

bool ControlPortHost::RollModeActive() const {
    // The k740:: qualifier reaches the namespace flag, which this member function's own name would
    // otherwise hide.
    return k740::RollModeActive;
}

void ControlPortHost::SetRollMode(bool on) {
    FileRollPanels* fileRoll = window_.FileRoll();
    // The switch is set only when it differs from the request, so asking for the current mode does
    // nothing. Without file/roll panels the request is ignored.
    if (fileRoll != nullptr && fileRoll->Roll().ModeSwitch().State() != (on ? 1 : 0)) {
        fileRoll->Roll().ModeSwitch().SetState(on ? 1 : 0);
    }
}

std::string ControlPortHost::SaveImage(const std::string& path) {
    TDisplay& display = window_.DisplayView()->Display();
    // The display is refreshed before capture so the saved picture shows the current state.
    display.Refresh();
    return SavePicture(path, CapturePicture(display.Picture(), false));
}

void ControlPortHost::Reset() {
    // The starting set-up is written into a file of its own, which is then loaded as File > Load
    // settings from file loads one: every key it leaves out takes its default.
    const std::string path = ResolveSettingsPath(kResetFile);
    // A leftover file is removed first so the loaded file holds only what WriteStartingSetup
    // writes.
    std::remove(path.c_str());
    // WriteStartingSetup writes to the current profile file, so that name is switched to the reset
    // file and switched back straight after.
    const std::string previous = SwapProfileFileName(kResetFile);
    WriteStartingSetup();
    SwapProfileFileName(previous);
    window_.Settings().Load(kResetFile);
    // The file is deleted once loaded; it exists only for this reset.
    std::remove(path.c_str());
    ShowPanels();
}

void ControlPortHost::ShowPanels() {
    // The time/trigger panels are shown again and the window is repainted so the loaded set-up
    // appears.
    window_.TimeTrigger()->Show();
    window_.update();
}

} // namespace k740
