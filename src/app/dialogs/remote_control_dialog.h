// Options > Remote control...: whether the control port serves SCPI commands, and on which port.
#pragma once
#include <optional>
#include <string>

class QWidget;

namespace k740 {

// port: the port in force (0 = off); state: one line on what the port does now. The chosen
// port (0 = off) on OK, nothing on Cancel.
std::optional<int> RunRemoteControlDialog(QWidget* parent, int port, const std::string& state);

} // namespace k740
