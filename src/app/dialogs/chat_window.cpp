// The chat window over its template.
#include "app/dialogs/chat_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "app/resources/resource_library.h"
#include "ids/control_ids.h"
#include "texts/texts.h"

namespace k740 {

namespace {
constexpr int kLocalCaption = 1055;
constexpr int kServerCaption = 1056;
constexpr int kNoServerText = 1057;
constexpr int kLineLimit = 255;
const QColor kOwnColour(128, 128, 128);
const QColor kReceivedColour(0, 0, 0);

QPointer<TChat> current;

// The send edit sends on the release of Enter, as the window's own OK does nothing.
class SendOnEnter : public QObject {
public:
    explicit SendOnEnter(TChat* chat) : QObject(chat), chat_(chat) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                chat_->SendTyped();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TChat* chat_;
};
} // namespace

TChat::TChat(QWidget* form, ChatPeer peer) : peer_(std::move(peer)) {
    setAttribute(Qt::WA_DeleteOnClose);
    if (form != nullptr) {
        // The template's controls become this window's own: left inside the template's dialog,
        // that dialog would take Esc and hide itself with the send line and button.
        resize(form->size());
        setFont(form->font());
        for (QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            control->setParent(this);
        }
        delete form;
        edit_ = ControlById<QLineEdit>(this, kControlChatLine);
        if (auto* send = ControlById<QPushButton>(this, kControlChatSend)) {
            // Enter sends on its release through the edit; it must not also press the button.
            send->setAutoDefault(false);
            send->setDefault(false);
            connect(send, &QPushButton::clicked, this, &TChat::SendTyped);
        }
    }
    if (edit_ != nullptr) {
        edit_->setMaxLength(kLineLimit + 1);
        edit_->installEventFilter(new SendOnEnter(this));
    }
    const QRect client = rect();
    history_ = new QTextEdit(this);
    history_->setObjectName(QStringLiteral("id%1").arg(kControlChatHistory));
    history_->setGeometry(client.left() + 8, client.top() + 8, client.width() - 16,
                          client.height() - 45);
    history_->setReadOnly(true);
    history_->setFocusPolicy(Qt::NoFocus);
    const std::string server = peer_.server();
    setWindowTitle(server.empty() ? QString::fromUtf8(CaptionById(kLocalCaption))
                                  : QString::fromUtf8(CaptionById(kServerCaption)) +
                                        QString::fromStdString(server));
}

TChat::~TChat() {
    if (current == this) {
        current = nullptr;
    }
}

// A dialog's close rejects it, and this window's reject does nothing (Esc must not close it):
// the close itself is accepted, so the window goes (and is deleted) however it is closed.
void TChat::closeEvent(QCloseEvent* event) {
    if (current == this) {
        current = nullptr;
    }
    event->accept();
}

void TChat::Append(const QString& text, const QColor& colour) {
    QTextCursor cursor = history_->textCursor();
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(colour);
    cursor.insertText(text + "\n", format);
    history_->setTextCursor(cursor);
}

void TChat::AppendReceived(const QString& text) {
    showNormal();
    Append(text, kReceivedColour);
    showNormal();
}

void TChat::SendTyped() {
    const QString text = edit_ ? edit_->text().left(kLineLimit) : QString();
    if (!peer_.connected()) {
        // A line typed without a server would be lost: say so instead of showing it as sent.
        Append(QString::fromUtf8(TextById(kNoServerText)), kReceivedColour);
        return;
    }
    Append(text, kOwnColour);
    peer_.send(text.toStdString());
    if (edit_ != nullptr) {
        edit_->clear();
    }
}

TChat* OpenChat(const ChatPeer& peer) {
    auto* chat = new TChat(LoadTemplate(kTemplateChat), peer);
    current = chat;
    chat->show();
    return chat;
}

void ShowReceivedChat(const ChatPeer& peer, const std::string& text) {
    TChat* chat = current ? current.data() : OpenChat(peer);
    chat->AppendReceived(QString::fromStdString(text));
}

TChat* CurrentChat() {
    return current.data();
}

} // namespace k740
