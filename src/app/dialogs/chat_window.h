// TChat: the conversation with the person at the remote server. Own lines grey, received lines
// black; Enter or the send button sends the typed line as one chat frame.
#pragma once
#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>

class QLineEdit;
class QTextEdit;

namespace k740 {

// Who the chat talks to and how a line leaves.
struct ChatPeer {
    // True while a server is connected; without one a typed line cannot be delivered.
    std::function<bool()> connected;
    std::function<void(const std::string&)> send;
    // The caption's server, empty for a local device.
    std::function<std::string()> server;
};

class TChat : public QDialog {
public:
    TChat(QWidget* form, ChatPeer peer);
    ~TChat() override;

    void AppendReceived(const QString& text);
    void SendTyped();
    QTextEdit* History() const { return history_; }

private:
    void Append(const QString& text, const QColor& colour);
    void reject() override {}
    void accept() override {}
    void closeEvent(QCloseEvent* event) override;

    ChatPeer peer_;
    QLineEdit* edit_ = nullptr;
    QTextEdit* history_ = nullptr;
};

// Opens a new chat window (even when one is open) and makes it the one received texts go to.
TChat* OpenChat(const ChatPeer& peer);
// Appends a received text to the chat window last opened, opening one when there is none.
void ShowReceivedChat(const ChatPeer& peer, const std::string& text);
// The chat window last opened, or nullptr.
TChat* CurrentChat();

} // namespace k740
