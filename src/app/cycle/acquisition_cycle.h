// One acquisition step per idle pass: a short Data call, the status shown on the trigger panel's
// LED, a new record handed to the display, and the FFT library asked to redraw.
#pragma once
#include <cstdint>

#include "display/tdisplay.h"

namespace k740 {

// The controls of the panels the step drives; a missing panel keeps the defaults.
class CyclePanels {
public:
    virtual ~CyclePanels() = default;
    virtual void SetStatusLed(int /*state*/) {}
    virtual void ResetSecondLed() {}
    // Position of the trigger mode switch: 1 = normal, 3 = manual.
    virtual int TriggerMode() const { return 0; }
    virtual int StartButtonState() const { return 1; }
    virtual void SetStartButtonState(int /*state*/) {}
    // The automatic check box of the setup panel, and its action for new records.
    virtual bool AutoSetupOn() const { return false; }
    virtual void RunSetupAction() {}
    virtual void ShowChatText() {}
    // Remote settings pending (true) or confirmed (false).
    virtual void SetBusyPointer(bool /*busy*/) {}
    // Automatic centring finished with these ranges.
    virtual void AutoCentreDone(int /*rangeA*/, int /*rangeB*/) {}
    virtual int ProbeIndex(int /*channel*/) const { return 0; }
    // A roll block of the last Data call; lost when Data discarded it (an overrun).
    virtual void RollAppend(const uint8_t* /*a*/, const uint8_t* /*b*/, int /*count*/,
                            bool /*lost*/) {}
    virtual void RollIdle() {}
};

using DataFunction = uint16_t (*)(uint16_t lengthCode, uint8_t cycleState);
using FftRedrawFunction = int (*)(uint8_t* const* sampleCopy, int timeBase, int v1, int v2,
                                  int zoom, int scrollOffset, const int32_t* ranges,
                                  const uint8_t* traceA, const uint8_t* traceB,
                                  const int32_t* probes, int recordLength);

// Data of the instrument layer with its outputs dropped.
uint16_t InstrumentData(uint16_t lengthCode, uint8_t cycleState);

class AcquisitionCycle {
public:
    AcquisitionCycle(TDisplay& display, CyclePanels& panels, DataFunction data,
                     FftRedrawFunction fftRedraw);

    // displayChanged: the display asked for a repaint since the last step (a setting, a cursor),
    // so the last record is handed to it again. True when Data brought something to act on (a
    // record, a status change); false when it found nothing new (status 1 or 3), had nothing to
    // do (6, 7) or did not run. A step that brought nothing redraws nothing.
    bool Step(bool displayChanged = false);

    // Every change of the enabled flag starts the next record afresh.
    void SetAcquisitionEnabled(bool on);
    bool AcquisitionEnabled() const { return enabled_; }
    int LastStatus() const { return lastStatus_; }
    void ResetLastStatus() { lastStatus_ = 0; }
    void RequestAutoCentreCompletion() { autoCentrePending_ = true; }
    bool AutoCentrePending() const { return autoCentrePending_; }
    // Records delivered by Data (status 2) since the cycle was made.
    uint64_t RecordsTaken() const { return recordsTaken_; }

private:
    void ActOnStatus(bool& discard);

    TDisplay& display_;
    CyclePanels& panels_;
    DataFunction data_;
    FftRedrawFunction fftRedraw_;
    int lastStatus_ = 0;
    bool enabled_ = false;
    bool autoCentrePending_ = false;
    uint64_t recordsTaken_ = 0;
};

} // namespace k740
