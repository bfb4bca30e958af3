// Program entry of scope: the instrument layer first, then the companion libraries by file name,
// the one option, and the application; in reverse order at the end.
#include <QApplication>
#include <cstdio>
#include <dlfcn.h>

#include "app/resources/resource_library.h"
#include "app/shell/message_box.h"
#include "app/shell/oscilloscope_app.h"
#include "app/startup/shell_flags.h"
#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_operations.h"
#include "texts/texts.h"

int main(int argc, char** argv) {
    using namespace k740;
    // Judged on the arguments as given, before Qt takes its own options out.
    const bool internal = IsInternalModeOption(argc, argv);
    QApplication qt(argc, argv);
    InstallMessageBoxHook();
    int status = 0;
    {
        InstrumentLayerLifetime instrument;

        CompanionStatus companions;
        companions.texts = LoadTextLibrary("libk740txt.so");
        companions.resources = LoadResourceLibrary("libk740res.so");
        void* functions = OpenCompanionLibrary("libk740fnc.so");
        companions.functions = functions != nullptr;
        companions.functionLibrary = functions;
        BindFunctionLibrary(functions);

        if (internal) {
            InternalMode = true;
            std::fputc(7, stdout);
            std::fflush(stdout);
        }

        {
            OscilloscopeApp app(companions);
            status = app.InitMainWindow() ? app.Run() : 1;
        }

        BindFunctionLibrary(nullptr);
        if (functions != nullptr) {
            dlclose(functions);
        }
        UnloadResourceLibrary();
        UnloadTextLibrary();
        DeInitHardware();
    }
    RemoveMessageBoxHook();
    return status;
}
