// The parallel-port back end: every transfer is one request to the port driver (the virtual port
// service over its socket, or an in-process driver).
#pragma once
#include "instrument/port_backend.h"

namespace k740 {

// Driver request codes.
constexpr uint32_t kEppPortIo = 0xA028E400;
constexpr uint32_t kEppPortWrite = 0x900;
constexpr uint32_t kEppPortRead = 0x800;
constexpr uint32_t kEppAddressOffset = 3;
constexpr uint32_t kEppDataOffset = 4;
constexpr uint32_t kEppLoadFpga = 0x9C40E442;
constexpr uint32_t kEppRetrieveScopeData = 0x9C40E446;
constexpr uint32_t kEppRetrievePreTrigger = 0x9C40E44A;
constexpr uint32_t kEppRetrieveRoll = 0x9C40E44E;
constexpr uint32_t kEppSelectPortMode = 0x9C40E452;
constexpr uint32_t kEppPortOwner = 0x9C40E456;
constexpr uint32_t kEppReadCalibration = 0x9C40E458;
constexpr uint32_t kEppStartUp = 0x9C40E466;
constexpr uint32_t kEppDriverVersion = 0x9C40E46A;

class EppBackend : public PortBackend {
public:
    explicit EppBackend(ZulepbDevice& device) : device_(device) {}

    void WriteAddress(uint8_t address) override;
    void WriteData(uint8_t value) override;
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

    // The start-up call made once after the buffers are allocated.
    void StartUpCall();

private:
    void PortWrite(uint32_t offset, uint8_t value);

    ZulepbDevice& device_;
};

} // namespace k740
