// A modal dialog built from a template of the resource library: button 1 is OK, button 2 Cancel.
#pragma once
#include <QDialog>
#include <memory>

#include "app/resources.h"

namespace k740 {

// The dialog of template id with OK and Cancel wired, or nullptr without the template.
std::unique_ptr<QDialog> TemplateDialog(int id, QWidget* parent);

} // namespace k740
