// dlopen/dlsym of the USB driver library and the calls of its exports.
#include "instrument/usb_backend.h"

#include <dlfcn.h>
#include <unistd.h>

namespace k740 {

namespace {

template <typename Fn> void LookUp(void* handle, const char* name, Fn& entry) {
    // dlsym's null for a missing name is stored as is; each call below checks its entry for null.
    entry = reinterpret_cast<Fn>(dlsym(handle, name));
}

} // namespace

std::string ProgramDirectory() {
    char path[4096];
    // readlink writes no terminating zero, so only n bytes are used; failure or an empty result
    // gives an empty directory.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    std::string exe(path, static_cast<size_t>(n));
    // Everything up to and including the last slash is kept; a path without a slash gives npos + 1
    // = 0, an empty string.
    return exe.substr(0, exe.find_last_of('/') + 1);
}

UsbBackend::~UsbBackend() {
    Unload();
}

bool UsbBackend::Load() {
    const std::string dir = ProgramDirectory();
    // The bare name is tried when the program's directory is unknown or its copy fails, letting
    // dlopen search its default paths.
    if (!dir.empty() && LoadFrom(dir + kZulusbLibraryName))
        return true;
    return LoadFrom(kZulusbLibraryName);
}

bool UsbBackend::LoadFrom(const std::string& path) {
    // Unloading first closes any earlier handle, so a failed open leaves no handle and every entry
    // empty.
    Unload();
    // RTLD_NOW makes unresolved dependencies fail here rather than at a later call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        return false;
    LookUp(handle_, "USBInitDevice", functions_.InitDevice);
    LookUp(handle_, "USBWriteAddress", functions_.WriteAddress);
    LookUp(handle_, "USBWriteData", functions_.WriteData);
    LookUp(handle_, "USBReadData", functions_.ReadData);
    LookUp(handle_, "USBSetEPB", functions_.SetEpb);
    LookUp(handle_, "USBLoadFPGA", functions_.LoadFpga);
    LookUp(handle_, "USBReadFromEEPROM", functions_.ReadFromEeprom);
    LookUp(handle_, "USBRetrieveScopeData", functions_.RetrieveScopeData);
    LookUp(handle_, "USBRetrieveRollModeData", functions_.RetrieveRollModeData);
    LookUp(handle_, "USBRetrievePreTriggerData", functions_.RetrievePreTriggerData);
    LookUp(handle_, "GetDriverVersion", functions_.GetDriverVersion);
    LookUp(handle_, "USBFlushBuffer", functions_.FlushBuffer);
    LookUp(handle_, "USBWriteBuffer", functions_.WriteBuffer);
    LookUp(handle_, "SetDLLBehaviour", functions_.SetDllBehaviour);
    // True once the library opens, even if no export was found.
    return true;
}

void UsbBackend::Unload() {
    if (handle_)
        dlclose(handle_);
    handle_ = nullptr;
    // Clearing the entries keeps no pointer into the closed library.
    functions_ = UsbFunctions{};
}

bool UsbBackend::InitDevice() {
    return functions_.InitDevice && functions_.InitDevice() == 0;
}

void UsbBackend::WriteAddress(uint8_t address) {
    if (functions_.WriteAddress)
        functions_.WriteAddress(address);
}

void UsbBackend::WriteData(uint8_t value) {
    if (functions_.WriteData)
        functions_.WriteData(value);
}

uint8_t UsbBackend::ReadData() {
    return functions_.ReadData ? functions_.ReadData() : 0;
}

// The library is not told the mode: it has one way of driving its port.
void UsbBackend::SetPortMode(int) {
    if (functions_.SetEpb)
        functions_.SetEpb();
}

void UsbBackend::SetPortOwner(bool instrument) {
    // Only handing the port to the instrument calls SetEpb; taking it back does nothing.
    if (instrument && functions_.SetEpb)
        functions_.SetEpb();
}

void UsbBackend::LoadFpga(const uint8_t* bytes, uint32_t length) {
    if (functions_.LoadFpga)
        functions_.LoadFpga(bytes, length);
}

uint16_t UsbBackend::ReadEeprom(uint16_t index) {
    // The preset word comes back unchanged when the export is missing, or else whatever the export
    // leaves in it.
    uint16_t word = 0x15B3;
    if (functions_.ReadFromEeprom)
        functions_.ReadFromEeprom(index, &word);
    return word;
}

void UsbBackend::RetrieveScopeData(uint8_t* transfer) {
    if (functions_.RetrieveScopeData)
        functions_.RetrieveScopeData(transfer);
}

void UsbBackend::RetrievePreTriggerData(uint8_t* transfer) {
    if (functions_.RetrievePreTriggerData)
        functions_.RetrievePreTriggerData(transfer);
}

void UsbBackend::RetrieveRollModeData(uint8_t* transfer) {
    if (functions_.RetrieveRollModeData)
        functions_.RetrieveRollModeData(transfer);
}

bool UsbBackend::DriverVersion(uint8_t version[2]) {
    // False leaves version untouched.
    if (!functions_.GetDriverVersion)
        return false;
    functions_.GetDriverVersion(version);
    return true;
}

} // namespace k740
