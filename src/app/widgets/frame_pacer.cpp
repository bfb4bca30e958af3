// Repaints at most one frame apart.
#include "app/widgets/frame_pacer.h"

namespace k740 {

FramePacer::FramePacer(QWidget* widget, void (QWidget::*paint)()) : widget_(widget), paint_(paint) {
    nextFrame_.setSingleShot(true);
    QObject::connect(&nextFrame_, &QTimer::timeout, widget, [this] { (widget_->*paint_)(); });
}

void FramePacer::Request() {
    // A frame already scheduled absorbs every later request until it fires.
    if (nextFrame_.isActive()) {
        return;
    }
    // A widget never painted counts as painted a frame ago, so the first request paints at once;
    // if the widget was painted 4 ms ago, the timer waits the remaining 6 ms.
    const qint64 since = sincePaint_.isValid() ? sincePaint_.elapsed() : kFrameMs;
    if (since >= kFrameMs) {
        (widget_->*paint_)();
    } else {
        nextFrame_.start(static_cast<int>(kFrameMs - since));
    }
}

} // namespace k740
