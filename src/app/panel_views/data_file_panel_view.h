// The data file panel in area_datafile of the main template: save and load switches, name and
// number fields with their up/down buttons, the browse buttons and the auto-save box, over the
// panel's model; its one-second timer drives the automatic save.
#pragma once
#include <QObject>
#include <QTimer>
#include <array>
#include <functional>

#include "panels/panel_switch.h"

class QCheckBox;
class QLineEdit;
class QWidget;

namespace k740 {

class DataFilePanel;

class DataFilePanelView final : public QObject {
public:
    DataFilePanelView(QWidget* form, DataFilePanel& panel);

    // The fields as the model now holds them.
    void Show();
    // Saves the new record of the acquisition cycle under the fields as they are typed.
    void SaveRecord();

private:
    // The fields' texts into the model, as they are read when a button acts.
    void Take();
    void Browse(bool save);
    // The next switch model, acting on the fields and showing them again.
    PanelSwitch& Action(std::function<void()> action);

    QWidget* form_;
    DataFilePanel& panel_;
    QLineEdit* saveName_ = nullptr;
    QLineEdit* loadName_ = nullptr;
    QLineEdit* saveNumber_ = nullptr;
    QLineEdit* loadNumber_ = nullptr;
    QCheckBox* autoSave_ = nullptr;
    std::array<PanelSwitch, 8> switches_;
    std::size_t switchesUsed_ = 0;
    QTimer timer_;
};

} // namespace k740
