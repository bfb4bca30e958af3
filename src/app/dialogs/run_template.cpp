// Template dialogs with their OK and Cancel buttons wired.
#include "app/dialogs/run_template.h"

#include <QPushButton>

namespace k740 {

std::unique_ptr<QDialog> TemplateDialog(int id, QWidget* parent) {
    // The loaded form is held by a unique_ptr, so a form that is not a QDialog is deleted on the
    // early return.
    std::unique_ptr<QWidget> form(LoadTemplate(id));
    auto* dialog = qobject_cast<QDialog*>(form.get());
    if (dialog == nullptr) {
        return nullptr;
    }
    // Ownership passes to the returned pointer only after the cast succeeds.
    form.release();
    dialog->setParent(parent, dialog->windowFlags() | Qt::Dialog);
    // The dialog is fixed at the template's own size.
    dialog->setFixedSize(dialog->size());
    // A template lacking button 1 or 2 simply leaves that button unwired.
    if (auto* ok = ControlById<QPushButton>(dialog, 1)) {
        QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    }
    if (auto* cancel = ControlById<QPushButton>(dialog, 2)) {
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    }
    return std::unique_ptr<QDialog>(dialog);
}

} // namespace k740
