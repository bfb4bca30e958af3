// What the trace display asks of the program around it, one small interface per role: the
// surface it is shown on, the function engine, the state of the main window and its panels it
// reads, and the events it raises for the panels.
#pragma once
#include <cstdint>
#include <string>

#include "display/raster.h"

namespace k740 {

// Where the picture is shown.
class DisplaySurface {
public:
    virtual ~DisplaySurface() = default;
    // The display's picture changed or a paint is pending: show it at the next chance.
    virtual void RequestRepaint() = 0;
    // Draws a watermark with the default font, its top-left corner at (x, y), without a
    // background. Without a font nothing is drawn.
    virtual void DrawText(Raster& raster, int x, int y, const std::string& text, Rgb colour) = 0;
};

// The function library that computes traces C and D.
class FunctionEngine {
public:
    virtual ~FunctionEngine() = default;
    // Computes trace `channel` with function `function` from the four input rows; false when
    // the library cannot, and the input row is shown unchanged.
    virtual bool ApplyFunction(int function, uint8_t* destination, const uint8_t* const* inputRows,
                               int channel, int parameter) const = 0;
};

// The state of the main window and its panels that the picture depends on.
class WindowState {
public:
    virtual ~WindowState() = default;
    virtual bool DemoMode() const = 0;
    virtual bool InternalMode() const = 0;
    virtual bool CompensationGeneratorOn() const = 0;
    virtual std::string CompensationText() const = 0;
    virtual bool HoldActive() const = 0;
    virtual bool RollModeActive() const = 0;
    // The main window runs the acquisition (its acquisition-enabled flag).
    virtual bool AcquisitionRunning() const = 0;
    // Position of the coarse-offset slider of channel A or B.
    virtual int CoarseOffset(int channel) const = 0;
};

// What the display tells the panels and the acquisition.
class DisplayEvents {
public:
    virtual ~DisplayEvents() = default;
    // A trigger-level marker was moved while the acquisition runs.
    virtual void SetTriggerLevel(int source, int level) = 0;
    // Record length in samples, after a zoom or scroll change.
    virtual void RecordLengthChanged(int samples) = 0;
    // The scroll offset changed: read the new window at once.
    virtual void RunAcquisitionStep() = 0;
    // A cursor position for the read-out panel, slot 0..4 = H1, H2, V1, V2, Ref: H1, H2 and
    // Ref as their level 255 - y, V1 and V2 as their column.
    virtual void StoreCursor(int slot, int value) = 0;
    // The automatic horizontal placement put H1 and H2 on the extremes of `channel`, at levels
    // `high` and `low`; `clipped` when the trace touched the converter limits. The voltmeter
    // read-out, while it exists, shows the new difference at once.
    virtual void VoltmeterReading(int channel, int high, int low, bool clipped) = 0;
};

// The four roles, each filled by whichever object plays it.
struct DisplayLinks {
    DisplaySurface& surface;
    const FunctionEngine& functions;
    const WindowState& window;
    DisplayEvents& events;
};

} // namespace k740
