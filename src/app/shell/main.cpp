// Program entry of scope: the instrument layer first, then the companion libraries by file name,
// the options, and the application; in reverse order at the end. A new user's first start
// writes the starting set-up. --headless runs on Qt's offscreen platform with its messages on
// standard error.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/dialogs/message_box.h"
#include "app/shell/companion_libraries.h"
#include "app/shell/oscilloscope_app.h"
#include "app/startup/command_line.h"
#include "app/startup/shell_flags.h"
#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_operations.h"
#include "settings/starting_setup.h"

int main(int argc, char** argv) {
    using namespace k740;
    // Judged on the arguments as given, before Qt takes its own options out.
    const bool internal = IsInternalModeOption(argc, argv);
    ScopeOptions options;
    std::string error;
    if (!ParseScopeOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "scope: %s\n%s", error.c_str(), kScopeUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kScopeUsage, stdout);
        return 0;
    }
    if (options.headless) {
        // Whatever the environment names: no display is needed or used.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication qt(argc, argv);
    SetMessagesToStandardError(options.headless);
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
            OscilloscopeApp app(companions.Status(), options);
            status = app.InitMainWindow() ? app.Run() : 1;
        }

        DeInitHardware();
    }
    RemoveMessageBoxHook();
    return status;
}
