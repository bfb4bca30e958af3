// The vertical panel's widgets on the main template: the switches take the template's items by
// id, the four position controls sit at their fixed places beside the display.
#pragma once
#include <QWidget>

#include "panels/vertical_panel.h"

namespace k740 {

// Makes every widget of the panel as a child of form (they are destroyed with it).
void CreateVerticalPanelView(QWidget* form, VerticalPanel& panel);

} // namespace k740
