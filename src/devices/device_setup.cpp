// The device menu commands: change, add and delete a device of the registry.
#include "devices/device_setup.h"

namespace k740 {

void DeviceSetup::ChangeDevice(bool quiet) {
    TDevice* inUse = registry_.DeviceInUse();
    if (inUse == nullptr) {
        return;
    }
    TDevice scratch = *inUse;
    if (!host_.EditDevice(scratch)) {
        return;
    }
    *inUse = scratch;
    host_.SetAcquisitionEnabled(false);
    registry_.SelectDevice(inUse);
    host_.ShowDeviceList(registry_.DeviceNames(), registry_.IndexInUse());
    if (quiet) {
        return;
    }
    host_.ReportInitHardware(registry_.DeviceAddress());
    host_.ResendSettings();
    host_.RefreshFunctions();
    host_.RepaintDisplay();
    host_.SetAcquisitionEnabled(true);
}

void DeviceSetup::AddDevice() {
    TDevice scratch;
    scratch.Code = -1;
    scratch.SetCode = -1;
    scratch.Port = kDefaultServerPort;
    if (!host_.EditDevice(scratch)) {
        return;
    }
    // The new device is selected for the port but not connected: the index in use stays until
    // the user picks a device in the list.
    registry_.SelectDevice(registry_.AppendDevice(scratch));
    host_.ShowDeviceList(registry_.DeviceNames(), registry_.IndexInUse());
}

void DeviceSetup::DeleteDevice() {
    const std::optional<int> chosen = host_.ChooseDeviceToDelete(registry_.DeviceNames());
    if (!chosen) {
        return;
    }
    const bool inUseRemoved = *chosen == registry_.IndexInUse();
    if (!registry_.RemoveDevice(*chosen)) {
        return;
    }
    // The list shows the device in use, which after removing the one in use is the first.
    host_.ShowDeviceList(registry_.DeviceNames(), registry_.IndexInUse());
    if (inUseRemoved) {
        registry_.SelectDevice(registry_.Head());
        host_.ReportInitHardware(registry_.DeviceAddress());
        host_.ResendSettings();
        host_.RefreshFunctions();
    }
}

int EppBaseItem(int eppBase) {
    for (int item = 1; item < 4; ++item) {
        if (kEppBases[item] == eppBase) {
            return item;
        }
    }
    return 0;
}

int EppBaseOfItem(int item) {
    return item >= 0 && item < 4 ? kEppBases[item] : kEppBases[0];
}

} // namespace k740
