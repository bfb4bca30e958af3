// Template dialogs with their OK and Cancel buttons wired.
#include "app/dialogs/template_dialog.h"

#include <QPushButton>

#include "ids/control_ids.h"

namespace k740 {

std::unique_ptr<QDialog> TemplateDialog(std::unique_ptr<QWidget> form, QWidget* parent) {
    auto* dialog = qobject_cast<QDialog*>(form.get());
    if (dialog == nullptr) {
        return nullptr;
    }
    form.release();
    dialog->setParent(parent, dialog->windowFlags() | Qt::Dialog);
    // A template laid out by a layout is at least as large as its controls need in the font in
    // use; one placed by coordinates keeps its size.
    dialog->setFixedSize(dialog->size().expandedTo(dialog->minimumSizeHint()));
    if (auto* ok = ControlById<QPushButton>(dialog, kControlOk)) {
        QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    }
    if (auto* cancel = ControlById<QPushButton>(dialog, kControlCancel)) {
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    }
    return std::unique_ptr<QDialog>(dialog);
}

std::unique_ptr<QDialog> TemplateDialog(int id, QWidget* parent) {
    return TemplateDialog(std::unique_ptr<QWidget>(LoadTemplate(id)), parent);
}

} // namespace k740
