// Opening and releasing the companion libraries.
#include "app/shell/companion_libraries.h"

#include <dlfcn.h>

#include "app/resources/resource_library.h"
#include "texts/texts.h"

namespace k740 {

CompanionLibraries::CompanionLibraries() {
    status_.texts = LoadTextLibrary("libk740txt.so");
    status_.resources = LoadResourceLibrary("libk740res.so");
    // The plug-in's handle is kept in status_ so the destructor can close it, and functions is
    // true only when it opened.
    status_.functionLibrary = OpenCompanionLibrary("libk740fnc.so");
    status_.functions = status_.functionLibrary != nullptr;
    BindFunctionLibrary(status_.functionLibrary);
}

CompanionLibraries::~CompanionLibraries() {
    // The binding is dropped before dlclose so nothing is left pointing into the closed library.
    // The other two libraries are then unloaded in reverse order of loading.
    BindFunctionLibrary(nullptr);
    if (status_.functionLibrary != nullptr) {
        dlclose(status_.functionLibrary);
    }
    UnloadResourceLibrary();
    UnloadTextLibrary();
}

} // namespace k740
