// Measuring controls of the main window: the function host's needs met by the channel and line
// switches, the cursor switches, the FFT library and the voltmeter window.
#include "app/panel_views/measuring_views.h"

#include <QWidget>

#include "app/dialogs/message_box.h"
#include "app/dialogs/voltmeter_window.h"
#include "app/panel_views/cursor_switches_view.h"
#include "app/panel_views/function_switches_view.h"
#include "k740fft.h"
#include "settings/colour_table.h"

namespace k740 {

// Members are built in dependency order: the cursor switches before their view, which takes
// `*cursors_`, and the library is bound before the function switches, which receive `library_` and
// this object as their host.
MeasuringViews::MeasuringViews(QWidget* form, TDisplay& display, ReadoutModel& readout,
                               SettingsBroadcast& broadcast, void* plugin)
    : form_(form), display_(display), readout_(readout) {
    cursors_ = std::make_unique<CursorSwitches>(display, readout, broadcast);
    cursorView_ = std::make_unique<CursorSwitchesView>(
        form ? form->findChild<QWidget*>("area_cursors") : nullptr, *cursors_);
    // Functions the plugin lacks are reported through a stop message box carrying the library's
    // caption and text.
    library_.BindLibrary(plugin, [](const std::string& caption, const std::string& text) {
        ShowStopMessage(caption, text);
    });
    functions_ = std::make_unique<FunctionSwitches>(display, readout, *this, library_);
    // The function switch row exists only when the template has `area_functions`, so every later
    // use of `functionView_` checks it for null first.
    if (QWidget* area = form ? form->findChild<QWidget*>("area_functions") : nullptr) {
        functionView_ = std::make_unique<FunctionSwitchesView>(area, *functions_, plugin);
    }
}

MeasuringViews::~MeasuringViews() {
    // `voltmeter_` is a `QPointer`, so it is already null if the window was destroyed elsewhere.
    if (voltmeter_) {
        delete voltmeter_.data();
    }
    // The spectrum window must not outlive the application, however the program ends.
    StopFft();
}

// Readings for a channel other than the open voltmeter's are dropped. The high and low values go
// into cursor slots H1 and H2 before the channel's voltmeter text is built and shown.
void MeasuringViews::VoltmeterReading(int channel, int high, int low, bool clipped) {
    if (!voltmeter_ || voltmeter_->Channel() != channel) {
        return;
    }
    readout_.StoreCursor(kCursorH1, high);
    readout_.StoreCursor(kCursorH2, low);
    voltmeter_->SetVoltmeterText(readout_.VoltmeterText(channel), clipped);
}

// A set hook replaces the fallback entirely. Without one, the display shows the channel, and the
// read-out model hears only of channels 0 and 1.
void MeasuringViews::SwitchChannel(int channel, bool on) {
    if (hooks_.switchChannel) {
        hooks_.switchChannel(channel, on);
        return;
    }
    display_.ShowChannel(channel, on);
    if (channel < 2) {
        readout_.ShowChannel(channel, on);
    }
}

bool MeasuringViews::LineSwitchOn() const {
    return hooks_.lineSwitchOn ? hooks_.lineSwitchOn() : display_.LineMode();
}

void MeasuringViews::SetLineSwitch(bool on) {
    if (hooks_.setLineSwitch) {
        hooks_.setLineSwitch(on);
    } else {
        display_.SetLineMode(on);
    }
}

bool MeasuringViews::VerticalCursorSwitchOn() const {
    // Any non-zero cursor state counts as on, and setting it writes 1 or 0.
    return cursors_->CursorV().State() != 0;
}

void MeasuringViews::SetVerticalCursorSwitch(bool on) {
    cursors_->CursorV().SetState(on ? 1 : 0);
}

bool MeasuringViews::FunctionOn(int channel) const {
    return functions_->FunctionOn(channel);
}

void MeasuringViews::ReleaseChannel(int channel) {
    functions_->ReleaseChannel(channel);
    // After the release, the switch row is resynced when there is one.
    if (functionView_) {
        functionView_->Sync();
    }
}

void MeasuringViews::StartFft() {
    k740fft_init();
}

void MeasuringViews::StopFft() {
    k740fft_deinit();
}

void MeasuringViews::OpenVoltmeter(int channel) {
    // Only one voltmeter is open at a time: any earlier one is deleted first, without its closed
    // callback. The owner is the form's top-level window, or none without a form.
    CloseVoltmeter();
    QWidget* owner = form_ ? form_->window() : nullptr;
    voltmeter_ = new TVoltmeter(
        owner, channel,
        [channel] {
            // The trace colour is the table entry `TraceA` plus the channel, so channel 1 takes
            // the slot after `TraceA`. Only the low 24 bits are kept, so any top byte is ignored.
            return QColor::fromRgb(
                ColourTable()[Index(ColourSlot::TraceA) + static_cast<std::size_t>(channel)] &
                0xFFFFFF);
        },
        [this] {
            functions_->VoltmeterClosed();
            if (functionView_) {
                functionView_->Sync();
            }
            voltmeter_ = nullptr;
        });
    voltmeter_->show();
}

void MeasuringViews::CloseVoltmeter() {
    if (voltmeter_) {
        // The pointer is cleared before the delete, so code reached during the deletion finds no
        // voltmeter.
        TVoltmeter* window = voltmeter_;
        voltmeter_ = nullptr;
        // Deleted, not closed: the function is going anyway, nothing to tell the switches.
        delete window;
    }
}

} // namespace k740
