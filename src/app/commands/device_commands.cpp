// The device, colour and chat commands of the frame and the start-up connection.
#include "app/commands/device_commands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMainWindow>

#include "app/dialogs/colour_dialog.h"
#include "app/dialogs/connect_dialog.h"
#include "app/dialogs/device_dialogs.h"
#include "app/dialogs/message_box.h"
#include "app/dialogs/tool_dialogs.h"
#include "app/panel_views/display_view.h"
#include "app/resources/resource_library.h"
#include "app/startup/hardware_report.h"
#include "app/startup/shell_flags.h"
#include "app/widgets/tswitch.h"
#include "app/widgets/txedit.h"
#include "ids/command_ids.h"
#include "ids/control_ids.h"
#include "instrument/instrument_operations.h"
#include "remote/client_protocol.h"
#include "settings/colour_table.h"
#include "settings/settings_keys.h"

namespace k740 {

// Connects the frame's device, shielding, colour and chat commands to their dialogs. It also acts
// as host for the device setup and the instrument test, passing their calls on to the main window
// or to its controls found by id. frame_ stays null until Bind runs, and DialogParent, Command and
// RepaintFrame all check it. The shielding depth is read from the settings in Bind and written
// back in the destructor, both through the shared InstrumentState. ConnectRemoteDevice runs at
// start-up, before any frame exists, and gives the connection dialog callbacks that read the
// registry each time they are called.
DeviceCommands::DeviceCommands(DeviceRegistry& registry, CommandClient& mainWindow)
    : registry_(registry), mainWindow_(mainWindow), setup_(registry, *this) {}

DeviceCommands::~DeviceCommands() {
    // The value comes from the shared InstrumentState, so a depth chosen with the shielding
    // command after Bind is the one that is stored.
    WriteSetting(key::Shielding, InstrumentState.ShieldingDepth);
}

void DeviceCommands::Bind(CommandFrame& frame) {
    frame_ = &frame;
    // Applied before any handler is set, so the shielding dialog opens on the stored depth.
    SetShieldingDepth(static_cast<uint8_t>(ReadSetting(key::Shielding)));
    // The menu passes false to ChangeDevice, while the start-up connection dialog passes true.
    frame.SetCommandHandler(kCommandChangeDevice, [this] { setup_.ChangeDevice(false); });
    frame.SetCommandHandler(kCommandAddDevice, [this] { setup_.AddDevice(); });
    frame.SetCommandHandler(kCommandDeleteDevice, [this] { setup_.DeleteDevice(); });
    frame.SetCommandHandler(kCommandDetectDevices, [this] { RunDetectDialog(&frame_->Window()); });
    frame.SetCommandHandler(kCommandTestInstrument, [this] { OpenTestDialog(*this); });
    frame.SetCommandHandler(kCommandShielding, [this] {
        const int depth = RunShieldDialog(&frame_->Window(), InstrumentState.ShieldingDepth);
        // A negative result is not applied, so the current depth stays.
        if (depth >= 0) {
            SetShieldingDepth(static_cast<uint8_t>(depth));
        }
    });
    frame.SetCommandHandler(kCommandColours, [this] {
        // The main window's colours and the display are redrawn after the dialog whatever it
        // returned.
        RunColourDialog(&frame_->Window(), ColourTable());
        mainWindow_.ShowColours();
        RepaintDisplay();
    });
    frame.SetCommandHandler(kCommandChat, [this] { OpenChat(Peer()); });
}

ChatPeer DeviceCommands::Peer() const {
    // The three callbacks are evaluated on each use, so the chat always sees the current
    // connection and device. The server name is empty when no device is in use or the device is
    // local.
    return {[] { return InstrumentState.Remote && RemoteState().ServerConnected.load(); },
            [](const std::string& text) { SendChatText(text); },
            [this] {
                const TDevice* device = registry_.DeviceInUse();
                return device != nullptr && device->Remote ? device->Server : std::string();
            }};
}

QWidget* DeviceCommands::DialogParent() const {
    // Before the frame exists (the connection dialog of start-up) the open modal dialog is.
    return frame_ != nullptr ? &frame_->Window() : QApplication::activeModalWidget();
}

bool DeviceCommands::EditDevice(TDevice& record) {
    return RunDeviceDialog(DialogParent(), record);
}

std::optional<int> DeviceCommands::ChooseDeviceToDelete(const std::vector<std::string>& names) {
    return RunDeleteDialog(DialogParent(), names);
}

void DeviceCommands::SetAcquisitionEnabled(bool enabled) {
    mainWindow_.SetAcquisitionEnabled(enabled);
}

void DeviceCommands::ReportInitHardware(int deviceAddress) {
    // The k740:: qualifier calls the namespace function of the same name rather than this member,
    // passing on the instrument's init and stop-message functions and the demo flag.
    k740::ReportInitHardware(deviceAddress, 0, &InitHardware, &ShowStopMessage, DemoMode);
}

void DeviceCommands::ResendSettings() {
    mainWindow_.ResendSettings();
}

void DeviceCommands::RefreshFunctions() {
    mainWindow_.RefreshFunctions();
}

void DeviceCommands::RepaintDisplay() {
    if (TDisplayView* view = mainWindow_.DisplayView()) {
        // Nothing happens while the main window has no display view.
        view->Display().Invalidate(true);
    }
}

void DeviceCommands::ShowDeviceList(const std::vector<std::string>& names, int selected) {
    mainWindow_.ShowDeviceList(names, selected);
}

void DeviceCommands::MoveTimeBar(int position) {
    mainWindow_.MoveTimeBar(position);
}

void DeviceCommands::SetSweepStep(int step) {
    mainWindow_.SetSweepStep(step);
}

void DeviceCommands::SetRangeIndex(int channel, int range) {
    mainWindow_.SetRangeIndex(channel, range);
}

void DeviceCommands::SetNextTriggerMode(int mode) {
    mainWindow_.SetNextTriggerMode(mode);
}

void DeviceCommands::SetState(int id, int state) {
    // ControlById gives null for an unknown id or for a control of another type, and the call is
    // then skipped; the same holds for the lookups below.
    if (auto* control = ControlById<TSwitch>(&mainWindow_.Window(), id)) {
        control->SetState(state);
    }
}

void DeviceCommands::Toggle(int id) {
    if (auto* control = ControlById<TSwitch>(&mainWindow_.Window(), id)) {
        control->Toggle();
    }
}

void DeviceCommands::SetPosition(int id, int position) {
    if (auto* control = ControlById<TSwitch>(&mainWindow_.Window(), id)) {
        control->SetPosition(position);
    }
}

void DeviceCommands::ApplyEdit(int id, double value) {
    if (auto* edit = ControlById<TXEdit>(&mainWindow_.Window(), id)) {
        // The value is truncated toward zero: 2.7 becomes 2 and -2.7 becomes -2.
        edit->SetValue(static_cast<int>(value));
    }
}

void DeviceCommands::SelectItem(int id, int item) {
    if (auto* list = ControlById<QComboBox>(&mainWindow_.Window(), id)) {
        list->setCurrentIndex(item);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so it
        // is emitted here so the combo's handlers run as if the item had been picked.
        emit list->activated(item);
    }
}

bool DeviceCommands::CompensationGeneratorOn() {
    // The qualified name reads the namespace-level flag, not this method.
    return k740::CompensationGeneratorOn;
}

void DeviceCommands::Command(int id) {
    if (frame_ != nullptr) {
        if (QAction* action = frame_->Command(id)) {
            // An id with no action in the frame does nothing.
            action->trigger();
        }
    }
}

void DeviceCommands::RepaintFrame() {
    if (frame_ != nullptr) {
        // update only schedules the window's repaint; the display is invalidated in either case,
        // even before a frame is bound.
        frame_->Window().update();
    }
    RepaintDisplay();
}

bool ConnectRemoteDevice(DeviceRegistry& registry, DeviceCommands& commands, QWidget* splash) {
    const TDevice* device = registry.DeviceInUse();
    // With no device, or a local one, there is nothing to connect and start-up goes on.
    if (device == nullptr || !device->Remote) {
        return true;
    }
    ConnectContext context;
    // The registry is read on each call, so after a device change from the dialog the new device
    // is the target. An empty RemoteTarget is returned when no device is in use.
    context.target = [&registry] {
        const TDevice* inUse = registry.DeviceInUse();
        return inUse ? RemoteTarget{inUse->Remote, inUse->Server, inUse->Port} : RemoteTarget{};
    };
    context.changeDevice = [&commands] { commands.Setup().ChangeDevice(true); };
    context.repaintSplash = [splash] {
        if (splash != nullptr) {
            splash->repaint();
        }
    };
    // splash may be null; the repaint callback checks for that. The dialog's result is returned
    // unchanged.
    return RunConnectDialog(splash, context);
}

} // namespace k740
