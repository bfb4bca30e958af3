// The program as scope builds it, for the end-to-end test drivers: the instrument layer, the
// companion libraries, the application and its main window, torn down in scope's order.
#pragma once
#include <QApplication>
#include <QTimer>
#include <functional>
#include <poll.h>
#include <unistd.h>

#include "app/shell/companion_libraries.h"
#include "app/shell/oscilloscope_app.h"
#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_operations.h"

namespace k740::test {

// Whether the test that started this program closed its standard input (its signal to end).
inline bool StandardInputClosed() {
    pollfd in{0, POLLIN, 0};
    char byte;
    return poll(&in, 1, 0) > 0 && read(0, &byte, 1) <= 0;
}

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
