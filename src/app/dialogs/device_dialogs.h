// The dialogs of the device commands: the device dialog with its mode dialog, and the delete
// dialog. Each edits what it is given and returns whether it was closed with OK.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "devices/device_registry.h"

class QWidget;

namespace k740 {

// Template 3003 on the record; the record changes only on OK.
bool RunDeviceDialog(QWidget* parent, TDevice& record);
// Template 3010; the index of the chosen device on OK.
std::optional<int> RunDeleteDialog(QWidget* parent, const std::vector<std::string>& names);

} // namespace k740
