// The read-out panel's labels on the main template: each shows its control's text, and a
// channel's function name takes the channel's whole row while its other read-outs are hidden.
#pragma once
#include <QRect>
#include <array>

#include "display/readout.h"

class QLabel;
class QWidget;

namespace k740 {

class ReadoutLabels {
public:
    // The labels are the template items below form; a missing one is left out.
    explicit ReadoutLabels(QWidget* form);

    // The read-out model's listener.
    void Show(const ReadoutControl& control);

private:
    void FitRow(int channel);

    QWidget* form_;
    // The four labels of each channel row and their places on the template.
    std::array<std::array<QLabel*, 4>, 2> row_{};
    std::array<std::array<QRect, 4>, 2> place_{};
};

} // namespace k740
