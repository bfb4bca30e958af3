// The parallel-port back end: every transfer is one request to the port driver (the virtual port
// service over its socket, or an in-process driver); register writes are posted, so that the
// driver may send them together with the next request that is waited for.
#pragma once
#include "instrument/port_backend.h"

namespace k740 {

class EppBackend : public PortBackend {
public:
    explicit EppBackend(ZulepbDevice& device) : device_(device) {}

    void WriteAddress(uint8_t address) override;
    void WriteData(uint8_t value) override;
    void Flush() override;
    uint8_t ReadData() override;
    void SetPortMode(int mode) override;
    void SetPortOwner(bool instrument) override;
    void LoadFpga(const uint8_t* bytes, uint32_t length) override;
    uint16_t ReadEeprom(uint16_t index) override;
    void RetrieveScopeData(uint8_t* transfer) override;
    void RetrievePreTriggerData(uint8_t* transfer) override;
    void RetrieveRollModeData(uint8_t* transfer) override;
    bool DriverVersion(uint8_t version[2]) override;
    bool IsUsb() const override { return false; }
    // The port driver here is the virtual port, in process or behind the port service.
    bool NeedsBusSettling() const override { return false; }

    // The start-up call made once after the buffers are allocated.
    void StartUpCall();

private:
    void PortWrite(uint32_t offset, uint8_t value);

    ZulepbDevice& device_;
};

} // namespace k740
