// Start-up order of the windows, the idle-time acquisition and the commands built so far.
#include "app/shell/oscilloscope_app.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <cstdio>
#include <functional>

#include "app/commands/device_commands.h"
#include "app/commands/file_commands.h"
#include "app/commands/help_commands.h"
#include "app/commands/measurement_commands.h"
#include "app/commands/viewer_commands.h"
#include "app/dialogs/calculator_window.h"
#include "app/dialogs/message_box.h"
#include "app/dialogs/settings_file_dialogs.h"
#include "app/dialogs/shp_dialog.h"
#include "app/panel_views/display_view.h"
#include "app/panel_views/file_roll_panels.h"
#include "app/resources/resource_library.h"
#include "app/shell/control_port_host.h"
#include "app/shell/main_frame_window.h"
#include "app/shell/main_window.h"
#include "app/shell/termination_signals.h"
#include "app/startup/hardware_report.h"
#include "app/startup/shell_flags.h"
#include "app/widgets/ttipix.h"
#include "ids/command_ids.h"
#include "ids/control_ids.h"
#include "instrument/instrument_operations.h"
#include "panels/roll_panel.h"
#include "remote/client_protocol.h"
#include "remote/receive_queue.h"
#include "remote/remote_client.h"
#include "settings/colour_table.h"
#include "settings/settings_keys.h"
#include "texts/texts.h"

namespace k740 {

namespace {
// Text ids of the splash and frame captions, looked up with CaptionById.
constexpr int kSplashCaption = 1054;
constexpr int kFrameCaption = 1000;

// Calls its action for every key, button and wheel event of the program: the user may have
// changed a setting.
class InputWatch : public QObject {
public:
    explicit InputWatch(std::function<void()> action) : action_(std::move(action)) {}
    // Installed on the application, the filter sees events for every object; mouse moves count as
    // well as keys, buttons and the wheel.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            action_();
            break;
        default:
            break;
        }
        // false lets each event go on to its object.
        return false;
    }

private:
    std::function<void()> action_;
};

// Hands the device registry the instrument layer's de-initialisation and port base setter; the
// base is narrowed to 16 bits.
InstrumentSelection SelectionOfInstrumentLayer() {
    InstrumentSelection s;
    s.DeInitHardware = [] { DeInitHardware(); };
    s.SetEPPBase = [](int base) { SetEPPBase(static_cast<uint16_t>(base)); };
    return s;
}
} // namespace

OscilloscopeApp::OscilloscopeApp(CompanionStatus companions, const ScopeOptions& options)
    : companions_(companions), options_(options), registry_(SelectionOfInstrumentLayer()),
      shp_([](int level) {
          // The dialog's level is turned into the instrument's argument before the sensitivity is
          // set.
          ShapePredictionSensitivity(ShapePrediction::InstrumentArgument(level));
      }) {}

OscilloscopeApp::~OscilloscopeApp() {
    // The chat handler captures this and reaches deviceCommands_, so it is removed before anything
    // it uses goes.
    SetReceivedChatHandler(nullptr);
    // The control port holds the frame and main window, so it goes before them.
    controlPort_.reset();
    // The frame destroys the main window, which writes the device registry back.
    frame_.reset();
    // The transport's threads end before the program does, connected or still trying.
    StopRemoteClient();
}

void OscilloscopeApp::ShowSplash() {
    splash_.reset(LoadTemplate(kTemplateSplash));
    if (!splash_) {
        return;
    }
    // A frameless splash of fixed size, centred on the primary screen's available area.
    splash_->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    splash_->setWindowTitle(CaptionById(kSplashCaption));
    splash_->setFixedSize(307, 242);
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    splash_->move(screen.center() - splash_->rect().center());
    splash_->show();
    // repaint and processEvents draw the splash now, before the start-up work below holds up the
    // event loop.
    splash_->repaint();
    QApplication::processEvents();
}

void OscilloscopeApp::ReportMissingLibraries() {
    const std::pair<bool, const char*> libraries[] = {
        {companions_.texts, "libk740txt.so"},
        {companions_.resources, "libk740res.so"},
        {companions_.functions, "libk740fnc.so"},
    };
    // One stop message per companion library that did not load; start-up goes on.
    for (const auto& [loaded, name] : libraries) {
        if (!loaded) {
            ShowStopMessage("Error !", std::string("Unable to open file ") + name + " !");
        }
    }
}

bool OscilloscopeApp::InitMainWindow() {
    QApplication::setStyle("Fusion");
    ShowSplash();
    // The main window is made before the frame, since the device commands need it together with
    // the registry.
    mainWindow_ = new TMainWindow(registry_);
    deviceCommands_ = std::make_unique<DeviceCommands>(registry_, *mainWindow_);
    // The registry is read before the connection step, which may edit it.
    registry_.ReadRegistry();
    // No connection ends start-up with false.
    if (!ConnectRemoteDevice(registry_, *deviceCommands_, splash_.get())) {
        return false;
    }
    ReportMissingLibraries();
    // The colour table is filled before CreateChildren hands it to the display.
    ReadColours(ColourTable());
    QueueInit();
    // The registry in memory already holds what the connection dialog's device edit changed:
    // reading the file again would throw the edit away.
    registry_.SelectDevice(registry_.DeviceInUse());
    ReportInitHardware(registry_.DeviceAddress(), 0, &InitHardware, &ShowStopMessage, DemoMode);

    // The frame takes the main window as its client before the window's children are built.
    frame_ = std::make_unique<TMainFrameWindow>(CaptionById(kFrameCaption), mainWindow_);
    mainWindow_->CreateChildren(ColourTable(), companions_.functionLibrary);
    // Stored settings are applied once the panels exist, and the shape prediction level after
    // them.
    mainWindow_->ApplyStoredSettings();
    shp_.LoadShpLevel(ReadSetting(key::Shp));
    // Commands are bound before acquisition starts; BindCommands needs the file roll panels and
    // help bubble that CreateChildren made.
    BindCommands();
    mainWindow_->SetAcquisitionEnabled(true);

    frame_->RestorePosition();
    frame_->show();
    // SetUp runs after the frame is shown; the splash is dropped whatever its result.
    const bool ok = mainWindow_->SetUp();
    splash_.reset();
    return ok;
}

void OscilloscopeApp::BindCommands() {
    deviceCommands_->Bind(*frame_);
    // One chat handler serves both the main window and the remote client.
    auto showChat = [this](const std::string& text) {
        ShowReceivedChat(deviceCommands_->Peer(), text);
    };
    mainWindow_->SetChatHandler(showChat);
    SetReceivedChatHandler(showChat);
    fileCommands_ = std::make_unique<FileCommands>(*frame_, *mainWindow_);
    measurementCommands_ = std::make_unique<MeasurementCommands>(*frame_, *mainWindow_);
    frame_->SetCommandHandler(kCommandExit, [this] { frame_->close(); });
    // Not kept here: the frame owns it.
    new HelpCommands(*frame_); // owned by the frame
    BindViewerCommands(*frame_);
    // The current recording command is bound only when the file roll panels exist.
    if (FileRollPanels* fileRoll = mainWindow_->FileRoll()) {
        BindCurrentRecordingCommand(
            *frame_, [fileRoll] { return fileRoll->Roll().Name(); },
            [fileRoll](std::function<void(bool)> enable) {
                fileRoll->SetViewRecordingSwitch(std::move(enable));
            });
    }
    if (TTipix* tipix = mainWindow_->Tipix()) {
        frame_->Command(kCommandHelpBubbles)->setChecked(tipix->HelpEnabled());
        // Toggles the bubbles and sets the check mark from the new state, so the two stay in step.
        frame_->SetCommandHandler(kCommandHelpBubbles, [this, tipix] {
            tipix->SetHelpEnabled(!tipix->HelpEnabled());
            frame_->Command(kCommandHelpBubbles)->setChecked(tipix->HelpEnabled());
        });
    }
    frame_->SetCommandHandler(kCommandLoadDefaultSettings,
                              [this] { mainWindow_->Settings().LoadDefault(); });
    frame_->SetCommandHandler(kCommandLoadSettingsFromFile, [this] {
        const QString name = ChooseSettingsFileToLoad(frame_.get());
        if (!name.isEmpty()) {
            mainWindow_->Settings().Load(name.toStdString());
        }
    });
    frame_->SetCommandHandler(kCommandSaveSettingsToFile, [this] {
        const QString name = ChooseSettingsFileToSave(frame_.get());
        if (name.isEmpty()) {
            return;
        }
        const std::string failure = mainWindow_->Settings().Save(name.toStdString());
        // An empty failure text means the file was saved.
        if (!failure.empty()) {
            ShowStopMessage("Settings not saved", failure);
        }
    });
    // The control port logs each line to standard error with a "scope: " prefix and is started at
    // once.
    controlPort_ = std::make_unique<ControlPortHost>(
        *frame_, *mainWindow_, options_,
        [](const std::string& line) { std::fprintf(stderr, "scope: %s\n", line.c_str()); });
    controlPort_->Start();
    frame_->SetCommandHandler(kCommandRemoteControl, [this] { controlPort_->RunDialog(); });
    frame_->SetCommandHandler(kCommandCalculator, [] { TCalc::Open(); });
    frame_->SetCommandHandler(kCommandShapePrediction,
                              [this] { RunShpDialog(frame_.get(), shp_); });
    frame_->SetCommandHandler(kCommandCompensationGenerator, [this] {
        // Toggles the flag, sends 1 or 0 to the instrument, mirrors it in the check mark and
        // redraws the display in full, since the display reads the flag through the window.
        CompensationGeneratorOn = !CompensationGeneratorOn;
        CompensationGenerator(CompensationGeneratorOn ? 1 : 0);
        frame_->Command(kCommandCompensationGenerator)->setChecked(CompensationGeneratorOn);
        mainWindow_->DisplayView()->Display().Invalidate(true);
    });
}

void OscilloscopeApp::IdleAction() {
    if (mainWindow_ != nullptr) {
        const bool fresh = mainWindow_->AcquisitionStep();
        // A fresh record is reported to the control port when one exists.
        if (fresh && controlPort_) {
            controlPort_->RecordArrived();
        }
        // The single-shot timer is started again with the pacing's rest for this step.
        idle_.start(pacing_.RestAfter(fresh, StepPacing::Clock::now()));
        mainWindow_->ShowBubbleIfIdle();
    }
}

void OscilloscopeApp::WakeIdleAction() {
    pacing_.Wake();
    // A timer still waiting is restarted at zero so input brings the next step forward; while a
    // step runs the timer is inactive and IdleAction restarts it.
    if (idle_.isActive() && idle_.remainingTime() > 0) {
        idle_.start(0);
    }
}

int OscilloscopeApp::Run() {
    // The idle pass: a single-shot timer started again after every step, at once (zero time: when
    // the event loop has nothing else to do) or after the pacing's rest.
    idle_.setSingleShot(true);
    // A precise timer keeps the pacing's rests close to their length.
    idle_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&idle_, &QTimer::timeout, [this] { IdleAction(); });
    // The filter lives on the stack and is removed right after exec, before it goes out of scope.
    InputWatch input([this] { WakeIdleAction(); });
    qApp->installEventFilter(&input);
    idle_.start(0);
    QApplication::setQuitOnLastWindowClosed(true);
    // Kept until the windows are gone: a signal while they write their settings waits for them.
    terminationSignals_ =
        std::make_unique<TerminationSignals>([this] { frame_->CloseWithoutQuestion(); });
    // exec returns the status given to QApplication::exit, 1 after a lost server connection.
    const int status = QApplication::exec();
    qApp->removeEventFilter(&input);
    // Once the loop ends the idle timer stops and the shape prediction level is stored.
    idle_.stop();
    WriteSetting(key::Shp, shp_.ShpLevel());
    return status;
}

} // namespace k740
