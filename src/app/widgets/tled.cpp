// The lamp's colour codes and drawing.
#include "app/widgets/tled.h"

#include <QPainter>

namespace k740 {

QColor LedColour(int code) {
    static const QColor colours[] = {
        QColor(0, 0, 0),       QColor(128, 128, 128), QColor(0, 0, 255),   QColor(0, 255, 255),
        QColor(192, 192, 192), QColor(0, 255, 0),     QColor(255, 0, 255), QColor(255, 0, 0),
        QColor(255, 255, 0),   QColor(255, 255, 255),
    };
    if (code < 1 || code > 10) {
        return QColor(255, 0, 0);
    }
    return colours[code - 1];
}

TLed::TLed(QWidget* form, int id, SwitchModel* model) : TSwitch(form, id, model) {
    setFocusPolicy(Qt::NoFocus);
}

void TLed::ChangeColors(int code, int second) {
    if (code != colorCode_) {
        colorCode_ = code;
        repaint();
    }
    if (second == 0) {
        secondColorCode_ = 0;
    } else if (second != secondColorCode_) {
        secondColorCode_ = second;
        repaint();
    }
}

void TLed::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kLightGrey);
    painter.setPen(Qt::NoPen);
    painter.setBrush(LedColour(colorCode_));
    for (int inset : {2, 3, 4}) {
        painter.drawEllipse(rect().adjusted(inset, inset, -inset, -inset));
    }
    if (secondColorCode_ != 0) {
        // The right half, from the bottom centre round to the top centre.
        painter.setBrush(LedColour(secondColorCode_));
        painter.drawPie(rect().adjusted(2, 2, -2, -2), -90 * 16, 180 * 16);
    }
}

} // namespace k740
