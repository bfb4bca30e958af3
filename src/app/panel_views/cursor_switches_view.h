// The six cursor, mode and grid switches in the main window's cursor area.
#pragma once
#include <QPointer>
#include <vector>

#include "panels/cursor_switches.h"

class QWidget;

namespace k740 {

class TSwitch;

class CursorSwitchesView {
public:
    CursorSwitchesView(QWidget* area, CursorSwitches& model);
    // The switches go before their models.
    ~CursorSwitchesView();
    TSwitch* Switch(int id) const;

private:
    QWidget* area_;
    std::vector<QPointer<TSwitch>> switches_;
};

} // namespace k740
