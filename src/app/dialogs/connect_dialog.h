// The connection dialog of start-up for a remote device in use, and the progress dialog that
// counts the first sends of the stored settings.
#pragma once
#include <functional>

#include "remote/connection_attempt.h"

class QWidget;

namespace k740 {

// What the connection dialog needs from start-up.
struct ConnectContext {
    // The device in use as the connection sees it; read again after every edit.
    std::function<RemoteTarget()> target;
    // The device dialog in quiet mode (the instrument is not reported).
    std::function<void()> changeDevice;
    // Keeps the splash drawn behind the modal dialog.
    std::function<void()> repaintSplash;
};

// Runs its template modally until the connection stands (then opens the progress dialog) or the
// device was edited into a local one: true. False when the user cancelled or the server did not
// answer within thirty seconds (after the message): the program ends with status 1.
bool RunConnectDialog(QWidget* parent, const ConnectContext& context);

} // namespace k740
