// The main window's side of the trace display: the process-wide flags and panel positions the
// picture depends on, the function library, and where the display's events go.
#include "app/cycle/cycle_flags.h"
#include "app/panel_views/measuring_views.h"
#include "app/shell/main_window.h"
#include "app/startup/shell_flags.h"
#include "instrument/instrument_operations.h"
#include "texts/texts.h"

namespace k740 {

namespace {
constexpr int kCompensationTextId = 1040;
constexpr int kCentredCoarseOffset = 128;
} // namespace

// The library belongs to the measuring controls, made after the display: until then every
// function shows its input.
bool TMainWindow::ApplyFunction(int function, uint8_t* destination, const uint8_t* const* inputRows,
                                int channel, int parameter) const {
    return measuring_ && measuring_->Library().ApplyFunction(function, destination, inputRows,
                                                             channel, parameter);
}

bool TMainWindow::DemoMode() const {
    return k740::DemoMode;
}
bool TMainWindow::InternalMode() const {
    return k740::InternalMode;
}
bool TMainWindow::CompensationGeneratorOn() const {
    return k740::CompensationGeneratorOn;
}
std::string TMainWindow::CompensationText() const {
    return TextById(kCompensationTextId);
}
bool TMainWindow::HoldActive() const {
    return k740::HoldActive;
}
bool TMainWindow::RollModeActive() const {
    return k740::RollModeActive;
}
bool TMainWindow::AcquisitionRunning() const {
    return AcquisitionEnabled();
}
// Before the vertical panel exists the slider stands in the middle.
int TMainWindow::CoarseOffset(int channel) const {
    return vertical_ ? vertical_->Controls(channel).coarse->Value() : kCentredCoarseOffset;
}

void TMainWindow::SetTriggerLevel(int source, int level) {
    SetTrigger(source, static_cast<uint8_t>(level));
}
// The sweep panel writes the record length itself when it changes the zoom or scroll.
void TMainWindow::RecordLengthChanged(int) {}
void TMainWindow::RunAcquisitionStep() {
    AcquisitionStep();
}
void TMainWindow::StoreCursor(int slot, int value) {
    readout_.StoreCursor(slot, value);
}
// The voltmeter belongs to the measuring controls, made after the display.
void TMainWindow::VoltmeterReading(int channel, int high, int low, bool clipped) {
    if (measuring_) {
        measuring_->VoltmeterReading(channel, high, low, clipped);
    }
}

} // namespace k740
