// Drawing and mouse of the vertical position control.
#include "app/widgets/tslider1.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "app/widgets/help_bubble_hook.h"

namespace k740 {

TSlider1::TSlider1(QWidget* parent, int id, QPoint at, PositionSlider& model, SwitchColour colour)
    : QWidget(parent), model_(model), colour_(colour),
      thickness_(model.Type() == PositionSlider::Kind::Fine ? 2 : 4) {
    setObjectName(QStringLiteral("id%1").arg(id));
    setGeometry(at.x(), at.y(), kWidth, PositionSlider::kHeight);
    setMouseTracking(true);
    // The model may outlive the widget, and the widget the model (the main window's models go
    // before its child widgets): the repaint checks that the widget is still there.
    model_.SetRepaint([widget = QPointer<TSlider1>(this)] {
        if (widget) {
            widget->update();
        }
    });
}

void TSlider1::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kLightGrey);
    const QColor channel = colour_.Value();
    p.fillRect(QRect(5, 2, 2, 76), channel);
    const int y0 = model_.ThumbY();
    const int t = thickness_;
    auto band = [&](int y, const QColor& c, int x0, int x1) {
        p.fillRect(QRect(x0, y - t / 2, x1 - x0, t), c);
    };
    band(y0 - 2, kGrey, 0, 12);
    band(y0 + 2, kGrey, 0, 12);
    band(y0, channel, 0, 12);
    p.fillRect(QRect(0, y0 - t, 1, 2 * t), kGrey);
    p.fillRect(QRect(11, y0 - t, 1, 2 * t), kGrey);
    p.fillRect(QRect(1, y0 - 2, 10, 1), Qt::white);
    p.fillRect(QRect(1, y0 + 2, 10, 1), Qt::black);
}

void TSlider1::mousePressEvent(QMouseEvent* event) {
    HideHelpBubble();
    if (event->button() == Qt::LeftButton) {
        model_.Press(event->position().toPoint().y());
    }
}

void TSlider1::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    model_.Move(at.y(), (event->buttons() & Qt::LeftButton) != 0);
    HideHelpBubbleOnMove(lastMouse_.rx(), lastMouse_.ry(), at.x(), at.y());
}

void TSlider1::mouseReleaseEvent(QMouseEvent* event) {
    HideHelpBubble();
    if (event->button() == Qt::LeftButton) {
        model_.Release();
    }
}

} // namespace k740
