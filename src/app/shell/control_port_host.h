// The control port of scope: the command table over the main window's panel models, the server,
// and Options > Remote control... It plays the window's part of the commands (records, the time
// bar, roll mode, pictures, the starting set-up).
#pragma once
#include <memory>
#include <string>

#include "app/control_port/control_server.h"
#include "app/startup/command_line.h"
#include "control/scope_commands.h"

namespace k740 {

class TMainFrameWindow;
class TMainWindow;

class ControlPortHost final : private ScopeWindow {
public:
    // log: where the port reports (standard error).
    ControlPortHost(TMainFrameWindow& frame, TMainWindow& window, const ScopeOptions& options,
                    ControlServer::Log log);
    ~ControlPortHost() override;

    // Serves on the port of the command line, else on the one SCOPE.INI keeps (0: off).
    void Start();
    // After an acquisition step that brought something.
    void RecordArrived() { server_.RecordArrived(); }
    // Options > Remote control...: the port is kept in SCOPE.INI and served at once.
    void RunDialog();
    uint16_t Port() const { return server_.Port(); }

private:
    InstrumentIdentity Identity() const override;
    uint64_t RecordsTaken() const override;
    RecordView Record(int channel) const override;
    double ZeroLevel(int channel) const override;
    void MoveTimeBar(int position) override;
    bool RollModeActive() const override;
    void SetRollMode(bool on) override;
    std::string SaveImage(const std::string& path) override;
    void Reset() override;
    void ShowPanels() override;

    void Serve(int port);

    TMainFrameWindow& frame_;
    TMainWindow& window_;
    ScopeOptions options_;
    ControlServer::Log log_;
    std::unique_ptr<ScopeModels> models_;
    CommandTable table_;
    ControlServer server_;
};

} // namespace k740
