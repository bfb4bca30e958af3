// Message boxes through QMessageBox.
#include "app/dialogs/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "platform/message_hook.h"

namespace k740 {

namespace {

// One switch for the whole program, set by SetMessagesToStandardError and read on every box.
bool toStandardError = false;

// Exclamation maps to Warning; Error and any unlisted value map to Critical.
QMessageBox::Icon IconOf(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Error:
    default:
        return QMessageBox::Critical;
    }
}

// Either one line on standard error prefixed "scope:", or a modal box with only OK over the active
// window, with no parent when no window is active.
void ShowBox(const std::string& caption, const std::string& text, QMessageBox::Icon icon) {
    if (toStandardError) {
        std::fprintf(stderr, "scope: %s: %s\n", caption.c_str(), text.c_str());
        return;
    }
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace

void SetMessagesToStandardError(bool on) {
    toStandardError = on;
}

void ShowStopMessage(const std::string& caption, const std::string& text) {
    ShowBox(caption, text, QMessageBox::Critical);
}

void InstallMessageBoxHook() {
    SetMessageHook([](const std::string& caption, const std::string& text, MessageIcon icon) {
        ShowBox(caption, text, IconOf(icon));
    });
}

void RemoveMessageBoxHook() {
    // An empty function clears the hook.
    SetMessageHook({});
}

} // namespace k740
