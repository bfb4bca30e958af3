// The roll controls in area_roll of the main template: the display-mode switch, the roll speed
// bar, the recording box and the recording name, drawn over the roll panel's model.
#pragma once
#include <QObject>

class QCheckBox;
class QLineEdit;
class QScrollBar;
class QWidget;

namespace k740 {

class RollPanel;
class TSwitch;

class RollPanelView final : public QObject {
public:
    RollPanelView(QWidget* form, RollPanel& panel);

    // The speed bar and the switch's caption as the model now stands.
    void Show();

private:
    RollPanel& panel_;
    TSwitch* mode_ = nullptr;
    QScrollBar* speed_ = nullptr;
    QCheckBox* record_ = nullptr;
    QLineEdit* name_ = nullptr;
};

} // namespace k740
