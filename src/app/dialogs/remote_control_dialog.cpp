// The remote control dialog: a switch, a port number and the port's present state.
#include "app/dialogs/remote_control_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QSpinBox>
#include <memory>

#include "app/dialogs/template_dialog.h"
#include "app/resources/resource_library.h"
#include "ids/control_ids.h"

namespace k740 {

// Port 0 means off. The box is ticked, and the spin box loaded, only for a non-zero port. An off
// port therefore leaves the template's own number in the box for when the operator ticks it.
std::optional<int> RunRemoteControlDialog(QWidget* parent, int port, const std::string& state) {
    std::unique_ptr<QDialog> dialog = TemplateDialog(kTemplateRemoteControl, parent);
    auto* on = ControlById<QCheckBox>(dialog.get(), kControlRemoteControlOn);
    auto* number = ControlById<QSpinBox>(dialog.get(), kControlRemoteControlPort);
    if (dialog == nullptr || on == nullptr || number == nullptr) {
        return std::nullopt;
    }
    on->setChecked(port != 0);
    if (port != 0) {
        number->setValue(port);
    }
    number->setEnabled(port != 0);
    // Ticking or clearing the box enables or disables the number while the dialog runs, following
    // the same rule as the opening state.
    QObject::connect(on, &QCheckBox::toggled, number, &QSpinBox::setEnabled);
    if (auto* label = ControlById<QLabel>(dialog.get(), kControlRemoteControlState)) {
        label->setText(QString::fromStdString(state));
    }
    if (dialog->exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // On OK a cleared box gives 0 whatever number is shown. For example, a ticked box with 1234
    // returns 1234, and the same box cleared returns 0.
    return on->isChecked() ? number->value() : 0;
}

} // namespace k740
