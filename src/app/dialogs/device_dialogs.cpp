// The device dialog, its mode dialog and the delete dialog.
#include "app/dialogs/device_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <memory>

#include "app/dialogs/template_dialog.h"
#include "devices/device_setup.h"
#include "ids/control_ids.h"

namespace k740 {

namespace {
// The name, type and version are limited to 14 characters in the editors and cut to that length
// again when they are read back.
constexpr int kNameLength = 14;

// Item i is code i, for codes 0..7. A stored code outside that range selects nothing; for example,
// 9 gives index -1.
void FillCodes(QComboBox* list, int selected) {
    for (int code = 0; code < 8; ++code) {
        list->addItem(QString::number(code));
    }
    list->setCurrentIndex(selected >= 0 && selected < 8 ? selected : -1);
}

// The mode dialog edits the two fields the device dialog carries for it.
void RunModeDialog(QWidget* parent, TDevice& record) {
    // The record is changed only on OK. A missing template or control returns without touching it.
    std::unique_ptr<QDialog> dialog = TemplateDialog(kTemplateDeviceMode, parent);
    if (!dialog) {
        return;
    }
    auto* standard = ControlById<QRadioButton>(dialog.get(), kControlModeStandard);
    auto* extended = ControlById<QRadioButton>(dialog.get(), kControlModeExtended);
    auto* code = ControlById<QComboBox>(dialog.get(), kControlModeCode);
    if (standard == nullptr || extended == nullptr || code == nullptr) {
        return;
    }
    (record.SetMode == 0 ? standard : extended)->setChecked(true);
    FillCodes(code, record.SetCode);
    if (dialog->exec() == QDialog::Accepted) {
        // Standard is stored as mode 0 and extended as 1. The code is the list index itself.
        record.SetMode = standard->isChecked() ? 0 : 1;
        record.SetCode = code->currentIndex();
    }
}
} // namespace

// All edits go to the copy `edited`, including those made in the mode dialog. The copy reaches the
// record only after OK, so a cancel also drops a mode change.
bool RunDeviceDialog(QWidget* parent, TDevice& record) {
    std::unique_ptr<QDialog> dialog = TemplateDialog(kTemplateDevice, parent);
    if (!dialog) {
        return false;
    }
    QWidget* form = dialog.get();
    auto* name = ControlById<QLineEdit>(form, kControlDeviceName);
    auto* type = ControlById<QComboBox>(form, kControlDeviceType);
    auto* version = ControlById<QComboBox>(form, kControlDeviceVersion);
    auto* base = ControlById<QComboBox>(form, kControlDevicePortBase);
    auto* code = ControlById<QComboBox>(form, kControlDeviceCode);
    auto* server = ControlById<QLineEdit>(form, kControlDeviceServer);
    auto* port = ControlById<QLineEdit>(form, kControlDevicePort);
    auto* remote = ControlById<QCheckBox>(form, kControlDeviceRemote);
    auto* mode = ControlById<QPushButton>(form, kControlDeviceModeButton);
    // If any control is missing, the dialog returns false and the record is unchanged.
    if (!name || !type || !version || !base || !code || !server || !port || !remote || !mode) {
        return false;
    }
    TDevice edited = record;
    name->setMaxLength(kNameLength);
    name->setText(QString::fromStdString(edited.Name));
    // Type and version are editable lists offering one suggestion. The stored text is shown even
    // when it is not that suggestion.
    for (auto [list, item, text] : {std::tuple{type, "Oscilloscope", &edited.Type},
                                    std::tuple{version, "ZUL K740", &edited.Version}}) {
        list->setEditable(true);
        list->addItem(item);
        list->lineEdit()->setMaxLength(kNameLength);
        list->setEditText(QString::fromStdString(*text));
    }
    // The item index is what EppBaseItem and EppBaseOfItem translate to and from, so their mapping
    // depends on this order.
    for (const char* item : {"378H", "278H", "3BCH", "2BCH"}) {
        base->addItem(item);
    }
    base->setCurrentIndex(EppBaseItem(edited.EppBase));
    FillCodes(code, edited.Code);
    // The server may have up to 255 characters. The port may have five digits, and the validator
    // limits it to 0..65535.
    server->setMaxLength(255);
    server->setText(QString::fromStdString(edited.Server));
    port->setMaxLength(5);
    port->setValidator(new QIntValidator(0, 65535, port));
    port->setText(QString::number(edited.Port));
    // This writes the flag into the copy as well as enabling the fields. clicked fires only on
    // user clicks, so the call below sets up the initial state.
    auto showRemote = [&](bool on) {
        edited.Remote = on;
        server->setEnabled(on);
        port->setEnabled(on);
    };
    remote->setChecked(edited.Remote);
    showRemote(edited.Remote);
    QObject::connect(remote, &QCheckBox::clicked, form, showRemote);
    // The lambda captures by reference. That is valid because every click happens during exec in
    // this function.
    QObject::connect(mode, &QPushButton::clicked, form, [&] { RunModeDialog(form, edited); });
    if (dialog->exec() != QDialog::Accepted) {
        return false;
    }
    edited.Name = name->text().left(kNameLength).toStdString();
    edited.Type = type->currentText().left(kNameLength).toStdString();
    edited.Version = version->currentText().left(kNameLength).toStdString();
    edited.EppBase = EppBaseOfItem(base->currentIndex());
    // The list offers addresses 0..7 only: an address above them is kept unless one is chosen.
    const int item = code->currentIndex();
    // For example, a stored code 12 shows no item and stays 12. A stored -3 with no item chosen
    // becomes 0.
    edited.Code = item >= 0 ? item : std::max(edited.Code, 0);
    edited.Server = server->text().toStdString();
    // An empty field gives 0.
    edited.Port = port->text().toInt();
    record = edited;
    return true;
}

// The result is an index into `names`. It is nullopt on a missing template or list, on cancel, or
// when nothing is selected.
std::optional<int> RunDeleteDialog(QWidget* parent, const std::vector<std::string>& names) {
    std::unique_ptr<QDialog> dialog = TemplateDialog(kTemplateDeleteDevice, parent);
    auto* list = dialog ? ControlById<QComboBox>(dialog.get(), kControlDeleteDeviceList) : nullptr;
    if (list == nullptr) {
        return std::nullopt;
    }
    for (const std::string& name : names) {
        list->addItem(QString::fromStdString(name));
    }
    // An empty list has no selection, so OK still yields nullopt.
    list->setCurrentIndex(names.empty() ? -1 : 0);
    if (dialog->exec() != QDialog::Accepted || list->currentIndex() < 0) {
        return std::nullopt;
    }
    return list->currentIndex();
}

} // namespace k740
