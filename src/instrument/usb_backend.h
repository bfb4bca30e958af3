// The USB back end: libzulusb.so loaded at run time, its exports looked up by name. A missing
// export leaves its entry empty and the call that needs it does nothing.
#pragma once
#include "instrument/port_backend.h"
#include "instrument/zulusb_exports.h"

#include <string>

namespace k740 {

struct UsbFunctions {
    UsbInitDeviceFn InitDevice = nullptr;
    UsbWriteAddressFn WriteAddress = nullptr;
    UsbWriteDataFn WriteData = nullptr;
    UsbReadDataFn ReadData = nullptr;
    UsbSetEpbFn SetEpb = nullptr;
    UsbLoadFpgaFn LoadFpga = nullptr;
    UsbReadFromEepromFn ReadFromEeprom = nullptr;
    UsbRetrieveFn RetrieveScopeData = nullptr;
    UsbRetrieveFn RetrieveRollModeData = nullptr;
    UsbRetrieveFn RetrievePreTriggerData = nullptr;
    UsbGetDriverVersionFn GetDriverVersion = nullptr;
    UsbUnusedFn FlushBuffer = nullptr;
    UsbUnusedFn WriteBuffer = nullptr;
    UsbUnusedFn SetDllBehaviour = nullptr;
};

class UsbBackend : public PortBackend {
public:
    ~UsbBackend() override;

    // Loads the library from the program's directory, else from the default search path, and
    // looks up every export. False when the library does not load.
    bool Load();
    // Loads from exactly this file (tests).
    bool LoadFrom(const std::string& path);
    void Unload();
    bool Loaded() const { return handle_ != nullptr; }
    // USBInitDevice; true when it returned 0.
    bool InitDevice();
    const UsbFunctions& Functions() const { return functions_; }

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
    bool IsUsb() const override { return true; }
    // The USB library is loaded by name and may drive a real instrument.
    bool NeedsBusSettling() const override { return true; }

private:
    void* handle_ = nullptr;
    UsbFunctions functions_;
};

// The directory of the running program, with a trailing slash; empty when unknown.
std::string ProgramDirectory();

} // namespace k740
