// Which back end the primitives talk to: the EPP back end over the service socket (default), over
// an attached in-process driver, or the USB library.
#include "instrument/port_backend.h"

#include "instrument/epp_backend.h"
#include "instrument/usb_backend.h"
#include "instrument/zulepb_socket_client.h"

#include <memory>

namespace k740 {

namespace {

EppBackend& SocketEpp() {
    static EppBackend backend(PortServiceClient());
    return backend;
}

std::unique_ptr<EppBackend>& AttachedEpp() {
    static std::unique_ptr<EppBackend> backend;
    return backend;
}

PortBackend* active_backend = nullptr;

} // namespace

ZulepbSocketClient& PortServiceClient() {
    static ZulepbSocketClient client;
    return client;
}

UsbBackend& UsbLibrary() {
    static UsbBackend usb;
    return usb;
}

PortBackend& ActiveBackend() {
    return active_backend ? *active_backend : SocketEpp();
}

void UseEppBackend() {
    active_backend = AttachedEpp() ? static_cast<PortBackend*>(AttachedEpp().get()) : &SocketEpp();
}

bool DriverAttached() {
    return AttachedEpp() != nullptr;
}

void UseUsbBackend() {
    active_backend = &UsbLibrary();
}

void AttachZulepbDevice(ZulepbDevice* device) {
    if (device)
        AttachedEpp() = std::make_unique<EppBackend>(*device);
    else
        AttachedEpp().reset();
    UseEppBackend();
}

} // namespace k740
