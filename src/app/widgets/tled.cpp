// The lamp's colour codes and drawing.
#include "app/widgets/tled.h"

#include <QPainter>
#include <cmath>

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
    // The lamp fills its whole square, so the panel beneath need not be painted first: the lamp
    // changes with every acquisition step, and repainting the panel under it cost more than the
    // lamp.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TLed::ChangeColors(int code, int second) {
    if (code != colorCode_) {
        colorCode_ = code;
        frames_.Request();
    }
    if (second == 0) {
        secondColorCode_ = 0;
    } else if (second != secondColorCode_) {
        secondColorCode_ = second;
        frames_.Request();
    }
}

QPixmap TLed::DrawLamp() const {
    // As many pixels as the screen has under the lamp (rounded up, so that the lamp covers its
    // whole square at any scale), drawn in the widget's own units.
    const qreal ratio = devicePixelRatioF();
    QPixmap lamp(static_cast<int>(std::ceil(width() * ratio)),
                 static_cast<int>(std::ceil(height() * ratio)));
    lamp.setDevicePixelRatio(ratio);
    QPainter painter(&lamp);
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
    return lamp;
}

void TLed::paintEvent(QPaintEvent*) {
    frames_.Painted();
    // The two pictures drawn last are kept: a lamp that blinks between two states draws neither
    // again.
    auto fits = [this](const Picture& p) {
        return p.code == colorCode_ && p.second == secondColorCode_ && p.size == size() &&
               p.ratio == devicePixelRatioF();
    };
    int slot = fits(pictures_[0]) ? 0 : fits(pictures_[1]) ? 1 : -1;
    if (slot < 0) {
        slot = 1 - lastPicture_;
        pictures_[slot] = {DrawLamp(), colorCode_, secondColorCode_, size(), devicePixelRatioF()};
    }
    lastPicture_ = slot;
    QPainter(this).drawPixmap(0, 0, pictures_[slot].pixmap);
}

} // namespace k740
