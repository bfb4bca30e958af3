// The whole program as scope builds it, recording in roll mode for end-to-end tests. On the
// virtual port service it types the recording name into its field, ticks the recording box,
// switches to roll mode with the display-mode switch and moves the time-base bar to the fastest
// roll rate, as a user does. Then it prints "recording BASE" (the files' path without extension)
// and "recorded N" (samples written to each file) about ten times a second until it is killed or
// its standard input closes.
//   scope_roll_recorder NAME
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "app/panel_views/file_roll_panels.h"
#include "app/resources/resource_library.h"
#include "app/shell/main_window.h"
#include "ids/control_ids.h"
#include "panels/roll_panel.h"
#include "whole_program.h"

namespace {

using namespace k740;

// Starts the recording through the controls; false (with the reason printed) when one is missing.
bool StartRecording(QWidget& form, const QString& name) {
    auto* field = ControlById<QLineEdit>(&form, kControlRollRecordName);
    auto* box = ControlById<QCheckBox>(&form, kControlRollRecord);
    QWidget* modeSwitch = ControlById<QWidget>(&form, kControlRollMode);
    if (field == nullptr || box == nullptr || modeSwitch == nullptr) {
        std::printf("a roll control is missing\n");
        return false;
    }
    field->setText(name);
    box->setChecked(true);
    QTest::mouseClick(modeSwitch, Qt::LeftButton);
    auto* bar = ControlById<QScrollBar>(&form, kControlTimeBaseBar);
    if (bar == nullptr) {
        std::printf("the time-base bar is missing\n");
        return false;
    }
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s NAME\n", argv[0]);
        return 2;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    return test::RunWholeProgram(argc, argv, [&name](OscilloscopeApp& app) {
        TMainWindow& window = *app.MainWindow();
        QWidget* form = window.findChild<QWidget*>(QStringLiteral("id%1").arg(kTemplateMainWindow));
        const RollMode& roll = window.FileRoll()->Roll().Mode();
        if (!StartRecording(form != nullptr ? *form : window, name) ||
            roll.RecordingBase().empty()) {
            std::printf("no recording\n");
            QApplication::exit(1);
            return;
        }
        std::printf("recording %s\n", roll.RecordingBase().c_str());
        std::fflush(stdout);
        auto* report = new QTimer(&window);
        QObject::connect(report, &QTimer::timeout, [&roll] {
            if (test::StandardInputClosed()) {
                QApplication::exit(0);
            }
            const uint64_t written =
                std::min(roll.Recorder().SamplesWritten(0), roll.Recorder().SamplesWritten(1));
            std::printf("recorded %llu\n", static_cast<unsigned long long>(written));
            std::fflush(stdout);
        });
        report->start(100);
    });
}
