// The help menu of the frame: contents (108, also F1 outside a menu), keyword search (127), using
// help (109), menu-help mode (F1 on a highlighted menu item), information (126), technical
// support (118), the web page (132) and the about box (110).
#pragma once
#include <QObject>

#include "app/commands/command_targets.h"

namespace k740 {

class HelpCommands : public QObject {
public:
    // Binds the commands and watches the frame's menus for F1.
    explicit HelpCommands(CommandFrame& frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void About();
    void TechnicalSupport();
    void Information();

    CommandFrame& frame_;
};

} // namespace k740
