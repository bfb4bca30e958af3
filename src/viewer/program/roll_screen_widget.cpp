// The chart widget: blits the core's picture, writes the axis labels, forwards the mouse.
#include "viewer/program/roll_screen_widget.h"

#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace k740 {

// Mouse tracking lets moves with no button held reach the core. Opaque painting fits paintEvent,
// which first draws the core's picture from the origin.
TRollScreen::TRollScreen(RollScreen& core, QWidget* parent) : QWidget(parent), core_(core) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    resize(500, 250);
    // The core measures label text with this widget's font, the same metrics paintEvent uses to
    // centre the labels, so its layout matches what is drawn.
    core_.TextWidthOf = [this](const std::string& text) {
        return QFontMetrics(font()).horizontalAdvance(QString::fromStdString(text));
    };
}

void TRollScreen::paintEvent(QPaintEvent*) {
    // The core is resized before Paint, so the picture matches the current widget size even if no
    // resize event has reached the core yet.
    core_.Resize(width(), height());
    const RollPicture& picture = core_.Paint();
    // The image wraps the picture's pixels without copying them, at 4 bytes per pixel with rows
    // Width() * 4 bytes apart, so the picture must stay unchanged until drawImage returns.
    const QImage image(reinterpret_cast<const uchar*>(picture.Bits()), picture.Width(),
                       picture.Height(), picture.Width() * 4, QImage::Format_RGB32);
    QPainter painter(this);
    painter.drawImage(0, 0, image);
    // With no recording attached, only the picture is shown and there are no axis labels.
    if (!core_.Attached()) {
        return;
    }
    const RollLayout& layout = core_.Layout();
    const QFontMetrics metrics(font());
    const auto labels = [&](const std::vector<RollLabel>& list, int top) {
        for (const RollLabel& label : list) {
            const QString text = QString::fromStdString(label.text);
            const int w = metrics.horizontalAdvance(text);
            painter.setPen(label.red ? QColor(255, 0, 0) : QColor(255, 255, 255));
            // Each label is centred on label.x inside the axis band, inset 3 pixels top and
            // bottom. For example, a 40-pixel text at x = 100 gets a 41-pixel rectangle from 80 to
            // 121.
            painter.drawText(QRect(label.x - w / 2, top + 3, w + 1, layout.axisHeight - 6),
                             Qt::AlignCenter, text);
        }
    };
    labels(core_.DetailLabels(), layout.DetailAxisTop());
    labels(core_.OverviewLabels(), layout.OverviewAxisTop());
}

void TRollScreen::resizeEvent(QResizeEvent*) {
    core_.Resize(width(), height());
}

void TRollScreen::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        if (popUp_ != nullptr) {
            // The click point is stored before the menu opens, so the popup commands know where on
            // the chart it was.
            core_.SetPopupPoint(p.x(), p.y());
            popUp_->popup(event->globalPosition().toPoint());
        }
        return;
    }
    if (event->button() == Qt::LeftButton) {
        core_.MousePress(p.x(), p.y());
        update();
    }
}

void TRollScreen::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // This runs for every move, with or without a button held, and repaints each time.
    core_.MouseMove(p.x(), p.y());
    update();
}

void TRollScreen::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        core_.MouseRelease();
    }
}

} // namespace k740
