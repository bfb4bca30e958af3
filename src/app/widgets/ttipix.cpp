// The help bubble's window: its text by control id, its place and its painting.
#include "app/widgets/ttipix.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>

#include "app/resources/resource_library.h"
#include "app/widgets/help_bubble_hook.h"
#include "ids/bitmap_ids.h"
#include "settings/settings_keys.h"
#include "texts/texts.h"

namespace k740 {

int ControlIdAt(const QWidget* widget, const QWidget* stop) {
    for (; widget != nullptr && widget != stop; widget = widget->parentWidget()) {
        const QString name = widget->objectName();
        bool ok = false;
        const int id = name.startsWith(QLatin1String("id")) ? name.mid(2).toInt(&ok) : 0;
        if (ok) {
            return id;
        }
    }
    return -1;
}

TTipix::TTipix(QWidget* client)
    : QWidget(client), enabled_(ReadSetting(key::TipixHelp) != 0),
      background_(BitmapById(kBitmapHelpBubbleGround)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    clock_.start();
    SetHelpBubbleHider([this] { HideBubble(); });
}

TTipix::~TTipix() {
    SetHelpBubbleHider({});
    WriteSetting(key::TipixHelp, enabled_ ? 1 : 0);
}

void TTipix::HideBubble() {
    // Shown means not hidden: the client need not be on the screen yet.
    if (!isHidden()) {
        hide();
        idle_.Forget();
    }
}

void TTipix::ShowIfIdle() {
    const QPoint pointer = QCursor::pos();
    const QWidget* under = QApplication::widgetAt(pointer);
    ShowIfIdle(clock_.elapsed(), pointer, under ? ControlIdAt(under, parentWidget()) : -1);
}

void TTipix::ShowIfIdle(std::int64_t now, QPoint pointer, int controlId) {
    if (!enabled_) {
        return;
    }
    // A modal dialog or an open menu takes the input: a bubble of the panel would only cover it.
    if (QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr) {
        HideBubble();
        return;
    }
    // The pointer went straight on to another control: the bubble no longer belongs to it.
    if (!isHidden() && controlId != shownId_) {
        HideBubble();
    }
    if (const int id = idle_.Check(now, {pointer.x(), pointer.y()}, !isHidden(), controlId)) {
        Show(id, pointer);
    }
}

void TTipix::Show(int controlId, QPoint pointer) {
    text_ = QString::fromUtf8(FunctionHelpText(controlId) ? FunctionTextById(controlId)
                                                          : TextById(controlId));
    if (text_.isEmpty()) {
        text_ = QString::fromUtf8(TextById(kNoHelpTextId));
    }
    if (const std::string& note = HelpBubbleNote(controlId); !note.empty()) {
        text_ += QStringLiteral(": ") + QString::fromStdString(note);
    }
    shownId_ = controlId;
    const QPoint origin(std::max(0, pointer.x() - 10), std::max(0, pointer.y() - 20));
    const QPoint inClient = parentWidget()->mapFromGlobal(origin);
    const int width = fontMetrics().horizontalAdvance(text_) + 6;
    const BubblePoint at = PlaceBubble({inClient.x(), inClient.y()}, width);
    setGeometry(at.x, at.y, width, kBubbleHeight);
    raise();
    show();
}

void TTipix::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (background_.isNull()) {
        p.fillRect(rect(), QColor(255, 255, 225));
    } else {
        p.drawPixmap(rect(), background_);
    }
    p.setPen(Qt::black);
    p.drawText(QRect(3, 2, width() - 3, kBubbleHeight - 2), Qt::AlignLeft | Qt::TextSingleLine,
               text_);
}

} // namespace k740
