// The fourteen trace functions of the function plug-in, bound by name once at start-up; a
// function whose export is missing stays unbound and its switch disabled.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "display/display_links.h"
#include "fnclib/k740fnc.h"

namespace k740 {

constexpr int kFunctionCount = K740FNC_SLOT_COUNT;
// Text, face and switch id of function n is kFunctionIdBase + n.
constexpr int kFunctionIdBase = 5900;
constexpr const char* kFunctionLibraryFile = "libk740fnc.so";

class FunctionLibrary final : public FunctionEngine {
public:
    // The address of an export by name, or nullptr.
    using Lookup = std::function<void*(const char* name)>;
    // Shows a stop message: caption, text.
    using StopMessage = std::function<void(const std::string&, const std::string&)>;

    // Binds function1..function14, reporting each missing one, then dlg1..dlg14 silently.
    // An empty lookup (no library) binds nothing and reports nothing.
    void Bind(const Lookup& lookup, const StopMessage& report);
    // The same over a library opened with dlopen; nullptr binds nothing.
    void BindLibrary(void* handle, const StopMessage& report);

    bool Bound(int n) const { return n >= 1 && n <= kFunctionCount && functions_[n] != nullptr; }
    // Computes function n of the four 500-sample rows A..D into destination; false when the
    // function is not bound.
    bool ApplyFunction(int n, uint8_t* destination, const uint8_t* const* rows, int channel,
                       int offset) const override;

private:
    std::array<k740fnc_function, kFunctionCount + 1> functions_{};
    // Looked up as the library expects, never called.
    std::array<void*, kFunctionCount + 1> dialogs_{};
};

} // namespace k740
