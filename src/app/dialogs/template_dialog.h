// The one way a dialog template becomes a modal dialog: button 1 is OK, button 2 Cancel. Every
// dialog of the program, from the resource library or from the function plug-in, is made here.
#pragma once
#include <QDialog>
#include <memory>

#include "app/resources/resource_library.h"

namespace k740 {

// The form as a fixed-size dialog over parent with OK and Cancel wired, or nullptr when the form
// is missing or not a dialog.
std::unique_ptr<QDialog> TemplateDialog(std::unique_ptr<QWidget> form, QWidget* parent);

// The dialog of resource template id, or nullptr without the template.
std::unique_ptr<QDialog> TemplateDialog(int id, QWidget* parent);

} // namespace k740
