// The whole program as scope builds it, logging measurements for end-to-end tests. On the virtual
// port service it opens Options > Measurements... from the menu and starts the log into the given
// file, then prints "logging PATH", and about five times a second "cells" with the texts of the
// first column and "records N" (records taken since the log started). After the given seconds (0:
// until killed or until its standard input closes) it presses "Stop log", prints "records N"
// (records taken while the log ran) and ends.
//   scope_measurement_logger LOG_PATH SECONDS
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/dialogs/measurements_window.h"
#include "app/shell/main_frame_window.h"
#include "app/shell/main_window.h"
#include "ids/command_ids.h"
#include "whole_program.h"

using namespace k740;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s LOG_PATH SECONDS\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const int seconds = std::atoi(argv[2]);
    return test::RunWholeProgram(argc, argv, [&](OscilloscopeApp& app) {
        TMainWindow& window = *app.MainWindow();
        QAction* open = app.Frame()->Command(kCommandMeasurements);
        if (open == nullptr || !open->isEnabled()) {
            std::printf("no Measurements command\n");
            QApplication::exit(1);
            return;
        }
        open->trigger();
        auto* measurements = app.Frame()->findChild<TMeasurementsWindow*>();
        if (measurements == nullptr || !measurements->isVisible()) {
            std::printf("no measurements window\n");
            QApplication::exit(1);
            return;
        }
        const std::string error = measurements->StartLog(path);
        if (!error.empty()) {
            std::printf("log not started: %s\n", error.c_str());
            QApplication::exit(1);
            return;
        }
        const uint64_t recordsBefore = window.RecordsTaken();
        std::printf("logging %s\n", path.c_str());
        std::fflush(stdout);
        auto* elapsed = new QElapsedTimer;
        elapsed->start();
        auto* report = new QTimer(&window);
        QObject::connect(report, &QTimer::timeout, [=, &window] {
            std::string cells;
            for (int row = 0; row < measurements->RowCount(); ++row) {
                cells += " | " + measurements->CellText(row, 0).toStdString();
            }
            std::printf("cells%s\nrecords %llu\n", cells.c_str(),
                        static_cast<unsigned long long>(window.RecordsTaken() - recordsBefore));
            std::fflush(stdout);
            const bool done =
                seconds > 0 ? elapsed->elapsed() >= seconds * 1000 : test::StandardInputClosed();
            if (!done) {
                return;
            }
            report->stop();
            for (QPushButton* button : measurements->findChildren<QPushButton*>()) {
                if (button->text() == "Stop log") {
                    button->click();
                }
            }
            std::printf("records %llu\nlog %s\n",
                        static_cast<unsigned long long>(window.RecordsTaken() - recordsBefore),
                        measurements->Logging() ? "still open" : "closed");
            std::fflush(stdout);
            delete elapsed;
            QApplication::exit(0);
        });
        report->start(200);
    });
}
