// What the acquisition step reaches besides the display, one small interface per role: where
// records come from, the FFT library, and the panels, remote notices and roll chart it drives.
#pragma once
#include <cstdint>

namespace k740 {

// Where records come from.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // One Data call of the instrument layer: the status it returns.
    virtual uint16_t Data(uint16_t lengthCode, uint8_t cycleState) = 0;
};

// The FFT library's picture of the last record.
class FftLibrary {
public:
    virtual ~FftLibrary() = default;
    // Nonzero while the library is still busy with the record: it is asked again.
    virtual int Redraw(uint8_t* const* sampleCopy, int timeBase, int v1, int v2, int zoom,
                       int scrollOffset, const int32_t* ranges, const uint8_t* traceA,
                       const uint8_t* traceB, const int32_t* probes, int recordLength) = 0;
};

// The trigger panel's lamps, mode switch and start button.
class TriggerPanelControls {
public:
    virtual ~TriggerPanelControls() = default;
    virtual void SetStatusLed(int state) = 0;
    virtual void ResetSecondLed() = 0;
    // Position of the trigger mode switch: 1 = normal, 3 = manual.
    virtual int TriggerMode() const = 0;
    virtual int StartButtonState() const = 0;
    virtual void SetStartButtonState(int state) = 0;
};

// The setup panel's automatic check box and its action for new records.
class SetupPanelControls {
public:
    virtual ~SetupPanelControls() = default;
    virtual bool AutoSetupOn() const = 0;
    virtual void RunSetupAction() = 0;
};

// The vertical panel: the ranges automatic centring ended with, the probe ratios.
class VerticalPanelControls {
public:
    virtual ~VerticalPanelControls() = default;
    virtual void AutoCentreDone(int rangeA, int rangeB) = 0;
    // 0 = 1:1, 1 = 1:10, 2 = 1:100.
    virtual int ProbeIndex(int channel) const = 0;
};

// What the remote server reports through Data.
class RemoteNotices {
public:
    virtual ~RemoteNotices() = default;
    // A chat text was received.
    virtual void ShowChatText() = 0;
    // Remote settings pending (true) or confirmed (false).
    virtual void SetBusyPointer(bool busy) = 0;
};

// Roll mode's chart and recording.
class RollSink {
public:
    virtual ~RollSink() = default;
    // A roll block of the last Data call; lost when Data discarded it (an overrun).
    virtual void RollAppend(const uint8_t* a, const uint8_t* b, int count, bool lost) = 0;
    // A pass that brought no roll block.
    virtual void RollIdle() = 0;
};

// Each role, filled by whichever object plays it.
struct CycleLinks {
    RecordSource& records;
    FftLibrary& fft;
    TriggerPanelControls& trigger;
    SetupPanelControls& setup;
    VerticalPanelControls& vertical;
    RemoteNotices& remote;
    RollSink& roll;
};

} // namespace k740
