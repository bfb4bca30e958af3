// The help menu's dialogs and the help window calls; which page each command opens is decided in
// help_menu.
#include "app/commands/help_commands.h"

#include <QMainWindow>

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <memory>

#include "app/dialogs/template_dialog.h"
#include "app/menu/help_menu.h"
#include "app/resources/resource_library.h"
#include "help/help_window.h"
#include "ids/command_ids.h"
#include "ids/control_ids.h"

namespace k740 {

namespace {

// Binds the help menu. Every menu-bar action whose id has a help topic opens that topic, and
// about, support, information and the web page get their own handlers. An action's command id is
// read from its object name, and the menu bar is scanned only once, in the constructor. An event
// filter on each menu turns F1 on a highlighted item into that item's help or an Enter press, and
// a window-wide shortcut makes F1 elsewhere trigger the contents command. About and support fall
// back to message boxes when their template dialog is not available.
void OpenWebPage() {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(Support().webPage)));
}

// The command id of a menu item (object name "id<number>"), 0 for none.
int CommandOf(const QAction* action) {
    // mid(2) drops the two-letter prefix, and toInt gives 0 when the rest is not a number: "id108"
    // gives 108, "actionFoo" gives 0.
    return action ? action->objectName().mid(2).toInt() : 0;
}

} // namespace

HelpCommands::HelpCommands(CommandFrame& frame) : QObject(&frame.Window()), frame_(frame) {
    for (QAction* action : frame.Window().menuBar()->findChildren<QAction*>()) {
        if (const std::optional<HelpTarget> target = HelpForCommand(CommandOf(action))) {
            // The target is copied into the lambda, so it outlives the optional of this loop pass.
            frame.SetCommandHandler(CommandOf(action), [this, target = *target] {
                ShowHelp(&frame_.Window(), HelpBook::Scope, target.request,
                         QString::fromStdString(target.topic));
            });
        }
    }
    frame.SetCommandHandler(kCommandAbout, [this] { About(); });
    frame.SetCommandHandler(kCommandTechnicalSupport, [this] { TechnicalSupport(); });
    frame.SetCommandHandler(kCommandInformation, [this] { Information(); });
    frame.SetCommandHandler(kCommandWebPage, [] { OpenWebPage(); });
    for (QMenu* menu : frame.Window().menuBar()->findChildren<QMenu*>()) {
        // Every menu below the menu bar, submenus included, is filtered by this object.
        menu->installEventFilter(this);
    }
    // F1 outside a menu (where it gives the highlighted item's help) opens the help contents.
    if (QAction* contents = frame.Command(kCommandHelpContents)) {
        // Created only when the contents command exists. Being parented to the window, it lasts as
        // long as the window does.
        auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), &frame.Window());
        connect(f1, &QShortcut::activated, contents, &QAction::trigger);
    }
}

// F1 on a highlighted item: a command with a help topic shows it instead of acting; any other
// item is chosen as if Enter had been pressed.
bool HelpCommands::eventFilter(QObject* watched, QEvent* event) {
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu == nullptr || event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 || menu->activeAction() == nullptr) {
        // Returning false leaves other events and keys to the menu as usual.
        return false;
    }
    if (const std::optional<HelpTarget> topic = MenuHelpFor(CommandOf(menu->activeAction()))) {
        menu->close();
        ShowHelp(&frame_.Window(), HelpBook::Scope, topic->request,
                 QString::fromStdString(topic->topic));
        // Returning true keeps the F1 from reaching the menu.
        return true;
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Sent synchronously, so the menu acts on its highlighted item before the filter returns.
    QCoreApplication::sendEvent(menu, &enter);
    return true;
}

void HelpCommands::About() {
    const QString driver = QString::fromStdString(DriverLine(DriverVersion()));
    if (std::unique_ptr<QDialog> dialog = TemplateDialog(kTemplateAbout, &frame_.Window())) {
        if (QLabel* line = ControlById<QLabel>(dialog.get(), kControlAboutDriverLine)) {
            // The driver line goes into the template's label only when that label exists;
            // otherwise the template is shown unchanged.
            line->setText(driver);
        }
        dialog->exec();
        return;
    }
    QMessageBox::about(&frame_.Window(), "About scope",
                       "scope, the PC software of the two-channel oscilloscope.\n\n" + driver);
}

void HelpCommands::TechnicalSupport() {
    const SupportContacts& contacts = Support();
    std::unique_ptr<QDialog> dialog = TemplateDialog(kTemplateTechnicalSupport, &frame_.Window());
    if (dialog == nullptr) {
        QMessageBox::information(&frame_.Window(), "Technical support",
                                 QString("Write to %1\nor visit %2")
                                     .arg(QString::fromStdString(contacts.address),
                                          QString::fromStdString(contacts.webPage)));
        return;
    }
    if (QPushButton* mail = ControlById<QPushButton>(dialog.get(), kControlSupportMail)) {
        mail->setText(QString::fromStdString(contacts.address));
        // The button is destroyed with the dialog at the end of this call, which ends the
        // connection. The reference captured is to the object Support() returned.
        connect(mail, &QPushButton::clicked, this, [&contacts] {
            QDesktopServices::openUrl(QUrl(QString::fromStdString(contacts.MailUrl())));
        });
    }
    if (QPushButton* web = ControlById<QPushButton>(dialog.get(), kControlSupportWebPage)) {
        web->setText(QString::fromStdString(contacts.webPage));
        connect(web, &QPushButton::clicked, this, [] { OpenWebPage(); });
    }
    dialog->exec();
}

void HelpCommands::Information() {
    if (std::unique_ptr<QDialog> dialog = TemplateDialog(kTemplateInformation, &frame_.Window())) {
        // Without the template nothing is shown.
        dialog->exec();
    }
}

} // namespace k740
