// TRollScreen: the viewer's chart widget. It shows the picture and labels the roll screen core
// computed and forwards sizes, mouse and popup requests to it.
#pragma once
#include "viewer/roll_screen.h"

#include <QWidget>

class QMenu;

namespace k740 {

class TRollScreen : public QWidget {
public:
    TRollScreen(RollScreen& core, QWidget* parent = nullptr);

    RollScreen& Core() { return core_; }
    // The chart's popup menu, opened by the right button.
    void SetPopUp(QMenu* menu) { popUp_ = menu; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    RollScreen& core_;
    QMenu* popUp_ = nullptr;
};

} // namespace k740
