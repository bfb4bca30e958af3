// The read-out labels and the row a function name may take.
#include "app/panel_views/readout_labels.h"

#include <QLabel>

#include "app/resources/resource_library.h"
#include "ids/control_ids.h"

namespace k740 {

ReadoutLabels::ReadoutLabels(QWidget* form) : form_(form) {
    for (int channel = 0; channel < 2; ++channel) {
        for (int item = 0; item < 4; ++item) {
            QLabel* label = ControlById<QLabel>(form_, kControlChannelTexts[channel] + item);
            row_[channel][item] = label;
            if (label != nullptr) {
                place_[channel][item] = label->geometry();
            }
        }
    }
}

void ReadoutLabels::Show(const ReadoutControl& control) {
    QLabel* label = ControlById<QLabel>(form_, control.id);
    if (label == nullptr) {
        return;
    }
    label->setText(QString::fromStdString(control.text));
    label->setVisible(control.visible);
    for (int channel = 0; channel < 2; ++channel) {
        if (control.id >= kControlChannelTexts[channel] &&
            control.id < kControlChannelTexts[channel] + 4) {
            FitRow(channel);
        }
    }
}

// A function name ("F(x) = Voltmeter") is longer than one read-out; it sits in the first label,
// which spreads over the row's hidden labels and shrinks back when they show again.
void ReadoutLabels::FitRow(int channel) {
    const auto& labels = row_[channel];
    if (labels[0] == nullptr) {
        return;
    }
    bool shownAlone = !labels[0]->isHidden();
    QRect row = place_[channel][0];
    for (int item = 1; item < 4; ++item) {
        if (labels[item] != nullptr) {
            shownAlone = shownAlone && labels[item]->isHidden();
            row |= place_[channel][item];
        }
    }
    labels[0]->setGeometry(shownAlone ? row : place_[channel][0]);
}

} // namespace k740
