// Options > Measurements... (150) and File > Export waveform as CSV... (151).
#pragma once
#include "app/commands/command_targets.h"

namespace k740 {

class TMeasurementsWindow;

class MeasurementCommands {
public:
    MeasurementCommands(CommandFrame& frame, CommandClient& window);

    // The window once it has been opened, else nullptr.
    TMeasurementsWindow* Window() const { return measurements_; }

private:
    void OpenMeasurements();
    void ExportWaveformCsv();

    CommandFrame& frame_;
    CommandClient& window_;
    // Owned by the frame; kept (hidden) when closed so that a running log goes on.
    TMeasurementsWindow* measurements_ = nullptr;
};

} // namespace k740
