// Binding the plug-in's exports by name and calling them with the display's rows.
#include "analysis/function_library.h"

#include <dlfcn.h>

namespace k740 {

namespace {
// The host passes these two reserved arguments; no function reads them.
constexpr int32_t kReserved1 = 2;
constexpr int32_t kReserved2 = 3;
} // namespace

// Both tables are emptied first, so a rebind leaves no stale pointer. Index 0 stays unused because
// the exports are numbered from 1. Each missing function is reported on its own, so a library
// lacking all of them shows fourteen messages.
void FunctionLibrary::Bind(const Lookup& lookup, const StopMessage& report) {
    functions_.fill(nullptr);
    dialogs_.fill(nullptr);
    if (!lookup) {
        return;
    }
    for (int n = 1; n <= kFunctionCount; ++n) {
        const std::string name = "function" + std::to_string(n);
        functions_[n] = reinterpret_cast<k740fnc_function>(lookup(name.c_str()));
        if (functions_[n] == nullptr && report) {
            report("Error", std::string("Library ") + kFunctionLibraryFile + " locked !");
        }
    }
    for (int n = 1; n <= kFunctionCount; ++n) {
        dialogs_[n] = lookup(("dlg" + std::to_string(n)).c_str());
    }
}

void FunctionLibrary::BindLibrary(void* handle, const StopMessage& report) {
    if (handle == nullptr) {
        Bind({}, report);
        return;
    }
    // The handle is captured by value, and each name is resolved with dlsym.
    Bind([handle](const char* name) { return dlsym(handle, name); }, report);
}

bool FunctionLibrary::ApplyFunction(int n, uint8_t* destination, const uint8_t* const* rows,
                                    int channel, int offset) const {
    if (!Bound(n)) {
        return false;
    }
    // rows must hold four row pointers, passed in order A to D, followed by the two reserved
    // constants.
    functions_[n](destination, rows[0], rows[1], rows[2], rows[3], kReserved1, kReserved2, channel,
                  offset);
    return true;
}

} // namespace k740
