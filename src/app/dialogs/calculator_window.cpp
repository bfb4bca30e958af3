// Calculator window: button commands, keyboard accelerators that show their button pressed, the
// dark blue face with the yellow read-out, and the window kept on top when moved.
#include "app/dialogs/calculator_window.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include "app/resources/resource_library.h"
#include "ids/control_ids.h"

namespace k740 {

namespace {
// How long a key typed on the keyboard keeps its button drawn pressed.
constexpr int kPressedMs = 60;

// The command id of a key: its character code; Enter is "=".
int KeyCode(const QKeyEvent& event) {
    // Keys with no printable character map to calculator commands; Escape and Delete both clear.
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return '=';
    case Qt::Key_Backspace:
        return Calculator::kBackspace;
    case Qt::Key_Escape:
    case Qt::Key_Delete:
        return 'C';
    default:
        break;
    }
    const QString text = event.text();
    // A single ASCII character is upper-cased, so 'c' gives 'C' (67); anything else yields 0,
    // which eventFilter passes on unhandled.
    return text.size() == 1 && text[0].unicode() < 128 ? text[0].toUpper().unicode() : 0;
}
} // namespace

QWidget* TCalc::Open() {
    QWidget* form = LoadTemplate(kTemplateCalculator, nullptr);
    if (form == nullptr) {
        return nullptr;
    }
    // The TCalc is a child of the form, so it is deleted together with the form when the window
    // closes.
    new TCalc(form);
    form->show();
    return form;
}

TCalc::TCalc(QWidget* form) : QObject(form), form_(form) {
    form_->setAttribute(Qt::WA_DeleteOnClose);
    form_->setStyleSheet(QStringLiteral("QWidget#id%1 { background: rgb(0, 0, 127); }"
                                        "QLabel { color: rgb(255, 255, 0); background: black; }")
                             .arg(kTemplateCalculator));
    for (QAbstractButton* button : form_->findChildren<QAbstractButton*>()) {
        bool ok = false;
        // Button names are "id" followed by the key code, so "id43" gives '+'; a button whose name
        // does not parse stays unconnected.
        const int key = button->objectName().mid(2).toInt(&ok);
        if (ok) {
            connect(button, &QAbstractButton::clicked, this, [this, key] { Key(key); });
        }
    }
    form_->installEventFilter(this);
    // Key 0 fills the read-out before any key is pressed.
    Key(0);
}

void TCalc::Key(int key) {
    calculator_.CalcKey(key);
    if (auto* readOut = ControlById<QLabel>(form_, kControlCalculatorReadOut)) {
        readOut->setText(ReadOut());
    }
}

QString TCalc::ReadOut() const {
    return QString::fromStdString(calculator_.ReadOut());
}

void TCalc::ShowPressed(int key) {
    // Key codes double as control ids, so only keys with a button are shown pressed; the key
    // itself is handled either way.
    if (auto* button = ControlById<QAbstractButton>(form_, key)) {
        button->setDown(true);
        // The button is the timer's context, so the release is dropped if the button is destroyed
        // first.
        QTimer::singleShot(kPressedMs, button, [button] { button->setDown(false); });
    }
}

bool TCalc::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_) {
        if (event->type() == QEvent::KeyPress) {
            const int key = KeyCode(*static_cast<QKeyEvent*>(event));
            if (key != 0) {
                ShowPressed(key);
                Key(key);
                // Handled keys are consumed, so the form's own key handling never sees them.
                return true;
            }
        } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            // Raising on every move or resize keeps the window above its sibling windows.
            form_->raise();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace k740
