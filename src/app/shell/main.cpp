// Program entry of scope: the instrument layer first, then the companion libraries by file name,
// the one option, and the application; in reverse order at the end. A new user's first start
// writes the starting set-up.
#include <QApplication>
#include <cstdio>

#include "app/dialogs/message_box.h"
#include "app/shell/companion_libraries.h"
#include "app/shell/oscilloscope_app.h"
#include "app/startup/shell_flags.h"
#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_operations.h"
#include "settings/starting_setup.h"

int main(int argc, char** argv) {
    using namespace k740;
    // Judged on the arguments as given, before Qt takes its own options out.
    const bool internal = IsInternalModeOption(argc, argv);
    QApplication qt(argc, argv);
    InstallMessageBoxHook();
    WriteStartingSetupIfNew();
    int status = 0;
    {
        InstrumentLayerLifetime instrument;

        CompanionLibraries companions;

        if (internal) {
            InternalMode = true;
            std::fputc(7, stdout);
            std::fflush(stdout);
        }

        {
            OscilloscopeApp app(companions.Status());
            status = app.InitMainWindow() ? app.Run() : 1;
        }

        DeInitHardware();
    }
    RemoveMessageBoxHook();
    return status;
}
