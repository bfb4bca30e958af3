// The program as scope builds it, for the end-to-end test drivers: the instrument layer, the
// companion libraries, the application and its main window, torn down in scope's order.
#pragma once
#include <QApplication>
#include <QTimer>
#include <functional>

#include "app/shell/companion_libraries.h"
#include "app/shell/oscilloscope_app.h"
#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_operations.h"

namespace k740::test {

// Runs the program; `started` is called once its message loop runs and ends the loop with
// QApplication::exit(status). Returns that status, or 1 when the main window could not be made.
inline int RunWholeProgram(int& argc, char** argv,
                           const std::function<void(OscilloscopeApp&)>& started) {
    QApplication qt(argc, argv);
    int status = 1;
    {
        InstrumentLayerLifetime instrument;
        CompanionLibraries companions;
        {
            OscilloscopeApp app(companions.Status());
            if (app.InitMainWindow()) {
                QTimer::singleShot(0, [&] { started(app); });
                status = app.Run();
            }
        }
        DeInitHardware();
    }
    return status;
}

} // namespace k740::test
