// Voltmeter window: its size and title from the template, the read-out painted black with a
// 40-pixel font, and the close that tells the function host.
#include "app/dialogs/voltmeter_window.h"

#include <QCloseEvent>
#include <QPainter>
#include <memory>

#include "app/resources/resource_library.h"
#include "ids/control_ids.h"

namespace k740 {

namespace {
// The read-out is placed at this fixed size from the dialog's top-left corner. It is larger than
// the dialog, so the dialog's own size decides how much shows.
constexpr QSize kLcdSize(1024, 768);
constexpr int kFontHeight = 40;
constexpr QPoint kTextOrigin(10, 10);
} // namespace

TLCD::TLCD(QWidget* parent, const VoltmeterReadout& readout, std::function<QColor()> colour)
    : QWidget(parent), readout_(readout), channelColour_(std::move(colour)) {
    setObjectName(QStringLiteral("id%1").arg(kControlVoltmeterReadOut));
    setGeometry(QRect(QPoint(0, 0), kLcdSize));
    // Qt need not clear the background, because paintEvent fills every pixel black first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TLCD::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // Without a colour callback, the channel colour is white.
    const QColor channel = channelColour_ ? channelColour_() : QColor(Qt::white);
    // The alpha byte is masked off before TextColour chooses the pen; for example, 0xFF00FF00
    // becomes 0x00FF00.
    p.setPen(QColor::fromRgb(readout_.TextColour(channel.rgb() & 0xFFFFFF)));
    QFont font = p.font();
    font.setPixelSize(kFontHeight);
    font.setWeight(QFont::Normal);
    p.setFont(font);
    // Text starts 10 px in from the top-left. The box extends past the widget, so long text is
    // clipped at the widget's right and bottom edges.
    p.drawText(QRect(kTextOrigin, size()), Qt::AlignLeft | Qt::AlignTop,
               QString::fromStdString(readout_.Text()));
}

TVoltmeter::TVoltmeter(QWidget* owner, int channel, std::function<QColor()> channelColour,
                       std::function<void()> closed)
    : QDialog(owner), readout_(channel), closed_(std::move(closed)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // This fallback size stays when the template is missing; a loaded template supplies both size
    // and title.
    resize(300, 70);
    // The form is loaded only for its size and title, and is deleted when the constructor ends.
    std::unique_ptr<QWidget> form(LoadTemplate(kTemplateVoltmeter));
    if (form) {
        resize(form->size());
        setWindowTitle(form->windowTitle());
    }
    // The read-out is a child of the dialog and is deleted with it. It keeps a reference to
    // readout_, a member that lives exactly as long as the dialog.
    lcd_ = new TLCD(this, readout_, std::move(channelColour));
}

void TVoltmeter::SetVoltmeterText(const std::string& text, bool clipped) {
    if (readout_.SetVoltmeterText(text, clipped)) {
        lcd_->update();
    }
}

void TVoltmeter::closeEvent(QCloseEvent* event) {
    if (closed_) {
        // The owner is told first, and the parent is then repainted at once, before the base class
        // handles the close and WA_DeleteOnClose deletes the window.
        closed_();
    }
    if (parentWidget() != nullptr) {
        parentWidget()->repaint();
    }
    QDialog::closeEvent(event);
}

void TVoltmeter::moveEvent(QMoveEvent* event) {
    // Moves and resizes both schedule a repaint of the read-out.
    lcd_->update();
    QDialog::moveEvent(event);
}

void TVoltmeter::resizeEvent(QResizeEvent* event) {
    lcd_->update();
    QDialog::resizeEvent(event);
}

} // namespace k740
