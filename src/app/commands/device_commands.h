// The device menu of the frame (change, add, delete, detect, test, shielding), the colour and
// chat commands, and the connection dialog of start-up: the Qt dialogs bound to the device
// commands and to the main window's controls.
#pragma once
#include "app/commands/command_targets.h"
#include "app/dialogs/chat_window.h"
#include "devices/device_setup.h"
#include "devices/instrument_test.h"

namespace k740 {

class DeviceCommands : public DeviceSetupHost, public TestSetUpPanel {
public:
    DeviceCommands(DeviceRegistry& registry, CommandClient& mainWindow);
    // Writes the shielding depth back to the settings file.
    ~DeviceCommands() override;

    // Binds the commands to the frame's menu and applies the stored shielding depth.
    void Bind(CommandFrame& frame);
    DeviceSetup& Setup() { return setup_; }
    // The chat's peer: the remote server of the device in use.
    ChatPeer Peer() const;

    // DeviceSetupHost
    bool EditDevice(TDevice& record) override;
    std::optional<int> ChooseDeviceToDelete(const std::vector<std::string>& names) override;
    void SetAcquisitionEnabled(bool enabled) override;
    void ReportInitHardware(int deviceAddress) override;
    void ResendSettings() override;
    void RefreshFunctions() override;
    void RepaintDisplay() override;
    void ShowDeviceList(const std::vector<std::string>& names, int selected) override;

    // TestSetUpPanel: the main window's controls by id; a missing control is skipped.
    void MoveTimeBar(int position) override;
    void SetSweepStep(int step) override;
    void SetRangeIndex(int channel, int range) override;
    void SetNextTriggerMode(int mode) override;
    void SetState(int id, int state) override;
    void Toggle(int id) override;
    void SetPosition(int id, int position) override;
    void ApplyEdit(int id, double value) override;
    void SelectItem(int id, int item) override;
    bool CompensationGeneratorOn() override;
    void Command(int id) override;
    void RepaintFrame() override;

private:
    QWidget* DialogParent() const;

    DeviceRegistry& registry_;
    CommandClient& mainWindow_;
    CommandFrame* frame_ = nullptr;
    DeviceSetup setup_;
};

// Runs the connection dialog when the device in use is remote; false when the program must end.
bool ConnectRemoteDevice(DeviceRegistry& registry, DeviceCommands& commands, QWidget* splash);

} // namespace k740
