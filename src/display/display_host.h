// What the trace display asks of the program around it: repaints, the watermark font, the
// function library, the trigger level, and the flags of the main window and the panels.
#pragma once
#include <cstdint>
#include <string>

#include "display/raster.h"

namespace k740 {

class DisplayHost {
public:
    virtual ~DisplayHost() = default;

    // The display's picture changed or a paint is pending: show it at the next chance.
    virtual void RequestRepaint() {}
    // Draws a watermark with the default font, its top-left corner at (x, y), without a
    // background. Without a font nothing is drawn.
    virtual void DrawText(Raster&, int /*x*/, int /*y*/, const std::string& /*text*/, Rgb) {}

    // Computes trace `channel` with function `function` of the function library from the four
    // input rows; false when the library cannot, and the input row is shown unchanged.
    virtual bool ApplyFunction(int /*function*/, uint8_t* /*destination*/,
                               const uint8_t* const* /*inputRows*/, int /*channel*/,
                               int /*parameter*/) {
        return false;
    }

    virtual bool DemoMode() const { return false; }
    virtual bool InternalMode() const { return false; }
    virtual bool CompensationGeneratorOn() const { return false; }
    virtual std::string CompensationText() const { return {}; }
    virtual bool HoldActive() const { return false; }
    virtual bool RollModeActive() const { return false; }
    // The main window runs the acquisition (its acquisition-enabled flag).
    virtual bool AcquisitionRunning() const { return false; }
    // Position of the coarse-offset slider of channel A or B.
    virtual int CoarseOffset(int /*channel*/) const { return 128; }

    virtual void SetTriggerLevel(int /*source*/, int /*level*/) {}
    // Record length in samples for the time base panel's text.
    virtual void RecordLengthChanged(int /*samples*/) {}
    virtual void RunAcquisitionStep() {}
    // A cursor position for the read-out panel, slot 0..4 = H1, H2, V1, V2, Ref: H1, H2 and
    // Ref as their level 255 - y, V1 and V2 as their column.
    virtual void StoreCursor(int /*slot*/, int /*value*/) {}
    // The automatic horizontal placement put H1 and H2 on the extremes of `channel`, at levels
    // `high` and `low`; `clipped` when the trace touched the converter limits. The voltmeter
    // read-out, while it exists, shows the new difference at once.
    virtual void VoltmeterReading(int /*channel*/, int /*high*/, int /*low*/, bool /*clipped*/) {}
};

} // namespace k740
