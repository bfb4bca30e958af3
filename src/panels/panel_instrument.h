// The instrument operations the time-base bar and the time base, sweep and trigger panels call,
// as one seam: the program passes the instrument layer, tests pass a recorder.
#pragma once
#include <cstdint>

#include "instrument/instrument_state.h"

namespace k740 {

// Every operation is pure virtual, so an implementation, such as a test recorder, must override
// all sixteen; the virtual destructor lets it be destroyed through a PanelInstrument pointer.
class PanelInstrument {
public:
    virtual ~PanelInstrument() = default;
    virtual void SetTimeBase(int index) = 0;
    // No member of the interface checks a channel, level, selector or mode; values reach the
    // implementation exactly as the panel passes them.
    virtual void SetTrigger(int channel, uint8_t level) = 0;
    virtual void SetTriggerSource(uint8_t source, uint8_t selector, uint8_t on) = 0;
    virtual void SetTriggerLogic(uint8_t source, uint8_t selector, uint8_t value) = 0;
    virtual void SetTF(int channel, uint8_t on) = 0;
    virtual void SetTriggerMode(uint8_t mode) = 0;
    virtual void StartManualTrigger() = 0;
    virtual void StartSingleTrigger() = 0;
    virtual void AutoCenter() = 0;
    virtual void SetHT(uint8_t on) = 0;
    // The 16-bit and 32-bit parameters below are as wide as the values go; a caller holding an int
    // must fit it into that width first.
    virtual void SetHTModeDataLength(uint16_t samples) = 0;
    virtual void SetExtendedTriggerMode(uint8_t selector, uint8_t on) = 0;
    virtual void SetExtendedTriggerConstant(uint8_t selector, uint16_t value) = 0;
    virtual void SetTimeTriggerConstant(uint32_t value) = 0;
    virtual void SetRollModeTimeLength(uint16_t length) = 0;
    // The single query: the block is returned by value, so a caller keeps its own copy.
    virtual ScopeStatusBlock GetScopeStatus() = 0;
};

// The instrument layer's operations of the same names.
class InstrumentLayerOperations final : public PanelInstrument {
public:
    void SetTimeBase(int index) override;
    void SetTrigger(int channel, uint8_t level) override;
    void SetTriggerSource(uint8_t source, uint8_t selector, uint8_t on) override;
    void SetTriggerLogic(uint8_t source, uint8_t selector, uint8_t value) override;
    void SetTF(int channel, uint8_t on) override;
    void SetTriggerMode(uint8_t mode) override;
    void StartManualTrigger() override;
    void StartSingleTrigger() override;
    void AutoCenter() override;
    void SetHT(uint8_t on) override;
    void SetHTModeDataLength(uint16_t samples) override;
    void SetExtendedTriggerMode(uint8_t selector, uint8_t on) override;
    void SetExtendedTriggerConstant(uint8_t selector, uint16_t value) override;
    void SetTimeTriggerConstant(uint32_t value) override;
    void SetRollModeTimeLength(uint16_t length) override;
    ScopeStatusBlock GetScopeStatus() override;
};

} // namespace k740
