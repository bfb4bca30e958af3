// The device menu commands (change, add, delete) over the registry: what they do to the device
// list, the drop-down list of devices and the connection to the instrument. The dialogs and the
// main window are reached through DeviceSetupHost, so the order of the steps is testable.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "devices/device_registry.h"

namespace k740 {

// What the device commands need from the windows around them.
class DeviceSetupHost {
public:
    virtual ~DeviceSetupHost() = default;
    // Runs the device dialog on the record; true when it was closed with OK.
    virtual bool EditDevice(TDevice& record) = 0;
    // Runs the delete dialog on the device names; the chosen index, or nothing on Cancel.
    virtual std::optional<int> ChooseDeviceToDelete(const std::vector<std::string>& names) = 0;
    // The acquisition-enabled flag; either change also sets the last status to 0.
    virtual void SetAcquisitionEnabled(bool enabled) = 0;
    // Connects to the device in use and reports the outcome as start-up does.
    virtual void ReportInitHardware(int deviceAddress) = 0;
    // Sends the panels' settings to the instrument again: a fresh connection leaves it at its
    // start ranges and time base, whatever the panels show.
    virtual void ResendSettings() = 0;
    // The function plug-in host re-reads what the new instrument offers.
    virtual void RefreshFunctions() = 0;
    virtual void RepaintDisplay() = 0;
    // Refills the list of devices in use (5120) and selects the given entry.
    virtual void ShowDeviceList(const std::vector<std::string>& names, int selected) = 0;
};

class DeviceSetup {
public:
    DeviceSetup(DeviceRegistry& registry, DeviceSetupHost& host)
        : registry_(registry), host_(host) {}

    // Edits the device in use. Quiet (from the connection dialog) leaves the instrument alone.
    void ChangeDevice(bool quiet);
    void AddDevice();
    void DeleteDevice();

private:
    DeviceRegistry& registry_;
    DeviceSetupHost& host_;
};

// The port bases of the base list of the device dialog, in item order.
inline constexpr int kEppBases[4] = {0x378, 0x278, 0x3BC, 0x2BC};
// The item of the base list for a stored port base (0 for an unknown base).
int EppBaseItem(int eppBase);
// The port base of an item; 0x378 when no item is selected.
int EppBaseOfItem(int item);

} // namespace k740
