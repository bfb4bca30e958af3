// Paces the repaints of a widget that changes faster than a screen shows: a change is painted at
// once when the widget was last painted a frame ago or more, else with the next frame.
#pragma once
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace k740 {

class FramePacer {
public:
    // The shortest time between two frames (a hundred a second, faster than screens show them).
    static constexpr int kFrameMs = 10;

    // `paint` makes the widget paint: at once (repaint) or at the next pass of the event loop
    // (update).
    FramePacer(QWidget* widget, void (QWidget::*paint)());

    // The widget changed: paint it now, or with the next frame when one was painted just now.
    void Request();
    // Call from the widget's paint event.
    void Painted() { sincePaint_.start(); }

private:
    QWidget* widget_;
    void (QWidget::*paint_)();
    QElapsedTimer sincePaint_;
    QTimer nextFrame_;
};

} // namespace k740
