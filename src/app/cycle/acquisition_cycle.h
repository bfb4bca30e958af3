// One acquisition step per idle pass: a short Data call, the status shown on the trigger panel's
// LED, a new record handed to the display, and the FFT library asked to redraw.
#pragma once
#include <cstdint>

#include "app/cycle/cycle_links.h"
#include "display/tdisplay.h"

namespace k740 {

// The instrument layer's Data with its outputs dropped.
class InstrumentRecords final : public RecordSource {
public:
    uint16_t Data(uint16_t lengthCode, uint8_t cycleState) override;
};

class AcquisitionCycle {
public:
    AcquisitionCycle(TDisplay& display, const CycleLinks& links);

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
    CycleLinks links_;
    int lastStatus_ = 0;
    bool enabled_ = false;
    bool autoCentrePending_ = false;
    uint64_t recordsTaken_ = 0;
};

} // namespace k740
