// The application object: builds the windows in their start-up order and runs the message loop
// with the acquisition step in its idle time.
#pragma once
#include <QTimer>
#include <memory>

#include "analysis/shape_prediction.h"
#include "app/cycle/step_pacing.h"
#include "app/startup/command_line.h"
#include "devices/device_registry.h"

class QWidget;

namespace k740 {

class ControlPortHost;
class DeviceCommands;
class FileCommands;
class MeasurementCommands;
class TMainFrameWindow;
class TMainWindow;
class TerminationSignals;

// Which companion libraries did not load at program entry; reported once the splash is up.
struct CompanionStatus {
    bool texts = true;
    bool resources = true;
    bool functions = true;
    // The opened function plug-in, nullptr when it did not load.
    void* functionLibrary = nullptr;
};

class OscilloscopeApp {
public:
    // options: the command line's (the control port; none by default).
    explicit OscilloscopeApp(CompanionStatus companions, const ScopeOptions& options = {});
    ~OscilloscopeApp();

    // Builds everything; false when the program cannot go on.
    bool InitMainWindow();
    // The message loop; its status is the program's exit status.
    int Run();

    TMainFrameWindow* Frame() const { return frame_.get(); }
    TMainWindow* MainWindow() const { return mainWindow_; }
    ControlPortHost* ControlPort() const { return controlPort_.get(); }

private:
    void IdleAction();
    // A setting may have changed: the next acquisition step runs at once.
    void WakeIdleAction();
    void ShowSplash();
    void ReportMissingLibraries();
    void BindCommands();

    CompanionStatus companions_;
    ScopeOptions options_;
    DeviceRegistry registry_;
    ShapePrediction shp_;
    std::unique_ptr<QWidget> splash_;
    TMainWindow* mainWindow_ = nullptr;
    std::unique_ptr<DeviceCommands> deviceCommands_;
    std::unique_ptr<TMainFrameWindow> frame_;
    std::unique_ptr<FileCommands> fileCommands_;               // bound to the frame: goes before it
    std::unique_ptr<MeasurementCommands> measurementCommands_; // likewise
    std::unique_ptr<ControlPortHost> controlPort_; // reaches the panels: goes before the frame
    QTimer idle_;
    StepPacing pacing_;
    // SIGTERM and SIGHUP close the frame as File > Exit does, without the question.
    std::unique_ptr<TerminationSignals> terminationSignals_;
};

} // namespace k740
