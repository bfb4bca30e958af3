// The vertical position control beside the display: a 12 x 80 gauge with a track in the
// channel's colour and a thumb, drawing a PositionSlider and forwarding the mouse to it.
#pragma once
#include <QWidget>

#include "app/widgets/switch_colour.h"
#include "panels/position_slider.h"

namespace k740 {

class TSlider1 : public QWidget {
public:
    static constexpr int kWidth = 12;
    // Made at a fixed place of parent; fine positions have a thumb 2 pixels thick, coarse
    // offsets 4.
    TSlider1(QWidget* parent, int id, QPoint at, PositionSlider& model, SwitchColour colour);

    PositionSlider& Model() { return model_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PositionSlider& model_;
    SwitchColour colour_;
    int thickness_;
    QPoint lastMouse_;
};

} // namespace k740
