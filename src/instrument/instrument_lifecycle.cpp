// Start-up and shut-down order of the instrument layer: instance lock, port lock, back end,
// buffers, defaults; and back.
#include "instrument/instrument_lifecycle.h"

#include "instrument/epp_backend.h"
#include "instrument/instrument_state.h"
#include "instrument/port_backend.h"
#include "instrument/register_access.h"
#include "instrument/usb_backend.h"
#include "instrument/zulepb_socket_client.h"
#include "platform/message_hook.h"
#include "platform/named_lock.h"

#include <memory>
#include <string>

namespace k740 {

namespace {

std::unique_ptr<NamedLock> instance_mutex;

void TakeInstanceNumber() {
    InstanceNumber = 0;
    for (int n = 0; n <= 9; ++n) {
        auto lock = std::make_unique<NamedLock>("ZUL_SW_" + std::to_string(n));
        if (lock->TryLock()) {
            InstanceNumber = n;
            instance_mutex = std::move(lock);
            return;
        }
    }
}

// The USB library wins when it opens a device; otherwise the parallel port through the virtual
// port service, unless a test has attached its own driver.
void SelectBackend() {
    UsbBackend& usb = UsbLibrary();
    if (usb.Load() && usb.InitDevice()) {
        UseUsbBackend();
        return;
    }
    UseEppBackend();
    if (!DriverAttached() && !PortServiceClient().Connect()) {
        ShowMessage("Driver error !",
                    "Drivers libzulusb.so or zulepbd are not running ! Start the zulepbd port "
                    "service (or connect a USB instrument) and restart the program.",
                    MessageIcon::Exclamation);
    }
}

} // namespace

void InstrumentStartUp() {
    TakeInstanceNumber();
    OpenPortLock();
    SelectBackend();
    AllocateAcquisitionBuffers();
    SelectedAddress = 0xFF;
    if (auto* epp = dynamic_cast<EppBackend*>(&ActiveBackend()))
        epp->StartUpCall();
    ResetInstrumentState();
    ResetScopeStatus();
    DeviceList = {};
    DeviceNibble = 0;
    PortBase = 0x378;
    AutoTriggerTimeout = 0;
    ResetAcquisitionState();
}

void InstrumentShutDown() {
    {
        InstrumentLockGuard lock;
        if (!InstrumentState.Remote)
            WriteRegister(ControlReg, 0);
    }
    FreeAcquisitionBuffers();
    PortServiceClient().Disconnect();
    ReleaseDeviceClaim();
    ClosePortLock();
    if (instance_mutex)
        instance_mutex->Unlock();
    instance_mutex.reset();
}

} // namespace k740
