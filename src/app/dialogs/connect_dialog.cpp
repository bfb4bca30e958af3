// TConnect: one tick a second over the connection attempt; TInitConnect: the gauge over the first
// sends.
#include "app/dialogs/connect_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "app/dialogs/template_dialog.h"
#include "ids/control_ids.h"
#include "remote/remote_client.h"
#include "remote/transport.h"
#include "texts/texts.h"

namespace k740 {

namespace {
// The caption id shared by the connection dialog and the send gauge it opens.
constexpr int kConnectCaption = 1053;
// Each timeout calls Tick on the attempt once, so the attempt advances once a second.
constexpr int kTickMs = 1000;

// Adapts ConnectionHost to the free remote-client functions and to two labels of the dialog. It
// holds a reference to the dialog, so it must not outlive it; in RunConnectDialog it is declared
// after the dialog and so is destroyed first.
class TransportConnection : public ConnectionHost {
public:
    explicit TransportConnection(QDialog& dialog) : dialog_(dialog) {}
    void StartRemote(const std::string& host, std::uint16_t port) override {
        StartRemoteClient(host, port);
    }
    void StopRemote() override { StopRemoteClient(); }
    int LinkState() override { return k740::LinkState(); }
    void ShowTarget(const RemoteTarget& target) override {
        if (auto* server = ControlById<QLabel>(&dialog_, kControlConnectServer)) {
            // The server name is cut to 128 characters before it is shown.
            server->setText(QString::fromStdString(target.server).left(128));
        }
        if (auto* port = ControlById<QLabel>(&dialog_, kControlConnectPort)) {
            port->setText(QString::number(target.port));
        }
    }

private:
    QDialog& dialog_;
};

// TInitConnect: the gauge over the first sends, closed at the last of them.
void OpenSendProgress() {
    // The gauge has no parent window. It outlives this function and is closed from the send hook,
    // not from here.
    std::unique_ptr<QDialog> owned = TemplateDialog(kTemplateConnecting, nullptr);
    if (!owned) {
        return;
    }
    // Ownership passes to Qt: WA_DeleteOnClose below deletes the dialog when it closes. The
    // QPointer lets the hook see that it is gone.
    QPointer<QDialog> dialog = owned.release();
    dialog->setWindowTitle(CaptionById(kConnectCaption));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QRect client = dialog->rect();
    auto* gauge = new QProgressBar(dialog);
    gauge->setObjectName(QStringLiteral("id%1").arg(kControlConnectingProgress));
    // The bar sits 5 pixels in from each side and 25 above the bottom, and is 20 high; on a client
    // 200 wide it starts at x 5 and is 190 wide.
    gauge->setGeometry(client.left() + 5, client.bottom() - 25, client.width() - 10, 20);
    gauge->setRange(0, kInitialSends);
    gauge->setValue(0);
    gauge->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: #0000ff; }"));
    dialog->show();
    auto progress = std::make_shared<SendProgress>();
    // The hook runs on each send. The shared counter lives as long as the hook does. CountSend
    // runs before the null check, so the count keeps advancing even after the gauge was closed. A
    // negative count closes the gauge; otherwise the count is shown on the bar.
    LinkSetSendHook([progress, dialog] {
        const int value = progress->CountSend();
        if (dialog.isNull()) {
            return;
        }
        if (value < 0) {
            dialog->close();
        } else if (auto* bar =
                       ControlById<QProgressBar>(dialog.data(), kControlConnectingProgress)) {
            bar->setValue(value);
        }
    });
}
} // namespace

// The attempt, the connection, the timer and the flag are locals that the lambdas capture by
// reference. The lambdas run only inside exec, while all of these still exist.
bool RunConnectDialog(QWidget* parent, const ConnectContext& context) {
    std::unique_ptr<QDialog> dialog = TemplateDialog(kTemplateConnect, parent);
    if (!dialog) {
        return false;
    }
    dialog->setWindowTitle(CaptionById(kConnectCaption));
    TransportConnection connection(*dialog);
    ConnectionAttempt attempt(connection, context.target());
    QTimer timer;
    bool connected = false;
    // The timer is stopped first so that no further Tick runs once a result is fixed. The flag
    // carries the result past exec.
    auto finish = [&](bool goOn) {
        timer.stop();
        connected = goOn;
        dialog->done(goOn ? QDialog::Accepted : QDialog::Rejected);
    };
    QObject::connect(&timer, &QTimer::timeout, dialog.get(), [&] {
        switch (attempt.Tick()) {
        case ConnectionOutcome::Connected:
            // done only ends exec when control returns to the event loop, so the splash repaint
            // and the gauge are set up before the dialog actually closes.
            finish(true);
            context.repaintSplash();
            OpenSendProgress();
            return;
        case ConnectionOutcome::GiveUp:
            // The message box runs its own event loop; without this stop, ticks would go on behind
            // it.
            timer.stop();
            QMessageBox::critical(dialog.get(), "Error: Connect",
                                  "Unable connect with Remote Oscillsocope\n"
                                  "Network is unreachable or server is busy !");
            finish(false);
            return;
        // Any other outcome keeps waiting, and only the splash is redrawn.
        default:
            context.repaintSplash();
        }
    });
    if (auto* edit = ControlById<QPushButton>(dialog.get(), kControlConnectEdit)) {
        QObject::connect(edit, &QPushButton::clicked, dialog.get(), [&] {
            // The device dialog is modal, so the ticks pause while it runs.
            timer.stop();
            context.changeDevice();
            context.repaintSplash();
            // The attempt is judged again on the target as it reads after the edit. A device
            // turned local ends the dialog with true; any other result resumes the ticks.
            if (attempt.DeviceEdited(context.target()) == ConnectionOutcome::Local) {
                finish(true);
                return;
            }
            timer.start(kTickMs);
        });
    }
    timer.start(kTickMs);
    dialog->exec();
    // A cancel ends exec without finish, so the timer may still be active here. In that case the
    // result stays false.
    timer.stop();
    return connected;
}

} // namespace k740
