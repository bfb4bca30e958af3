// The viewer's status bar.
#include "viewer/program/status_progress_bar.h"

#include <QPainter>
#include <QStyleOptionFrame>
#include <algorithm>

namespace k740 {

namespace {
// Pixels between adjacent fields.
constexpr int kGap = 3;
}

TStatusProgressBar::TStatusProgressBar(QWidget* parent) : QWidget(parent) {
    resize(300, 20);
}

// The field's x is the sum of the earlier widths and gaps. With the default widths, field 2 starts
// at 150 + 3 + 200 + 3 = 356 and is 202 wide, at the bar's full height.
QRect TStatusProgressBar::Field(int i) const {
    const int widths[3] = {TextRectWidth, ProgressRectWidth, Text2RectWidth};
    int x = 0;
    for (int k = 0; k < i; ++k) {
        x += widths[k] + kGap;
    }
    return QRect(x, 0, widths[i], height());
}

// Repaints only the text field, and only when the text changes.
void TStatusProgressBar::SetText(const QString& text) {
    if (text != text_) {
        text_ = text;
        update(Field(0));
    }
}

void TStatusProgressBar::SetText2(const QString& text) {
    if (text != text2_) {
        text2_ = text;
        update(Field(2));
    }
}

void TStatusProgressBar::SetProgress(int percent) {
    // Out-of-range values are held to 0..100, so 150 shows a full bar and -5 an empty one.
    percent = std::clamp(percent, 0, 100);
    if (percent != progress_) {
        progress_ = percent;
        update(Field(1));
    }
}

void TStatusProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    for (int i = 0; i < 3; ++i) {
        const QRect r = Field(i);
        // A sunken frame: dark upper left, light lower right.
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        const QRect inside = r.adjusted(1, 1, -1, -1);
        if (i == 1) {
            // The fill width is rounded down. A 200-pixel field has 198 pixels inside, so 50%
            // fills 99 of them.
            p.fillRect(QRect(inside.left(), inside.top(), inside.width() * progress_ / 100,
                             inside.height()),
                       ProgressColor);
        } else {
            p.setPen(palette().color(QPalette::ButtonText));
            // The text is inset 3 pixels on the left and 2 on the right inside the frame.
            p.drawText(inside.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       i == 0 ? text_ : text2_);
        }
    }
}

} // namespace k740
