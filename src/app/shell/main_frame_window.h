// The top-level frame: menu with every command of the program, size limits, closing with
// confirmation, and the frame's position kept in the settings file.
#pragma once
#include <QMainWindow>
#include <functional>

#include "app/commands/command_targets.h"

namespace k740 {

class TMainWindow;

class TMainFrameWindow : public QMainWindow, public CommandFrame {
public:
    TMainFrameWindow(const QString& caption, TMainWindow* client);
    // Writes the colour table to the current settings file.
    ~TMainFrameWindow() override;

    TMainWindow* Client() const { return client_; }
    QMainWindow& Window() override { return *this; }
    // The menu command with this id; nullptr for an unknown id.
    QAction* Command(int id) const override;
    // Binds a command to its action and enables it. Commands without a handler stay disabled.
    void SetCommandHandler(int id, std::function<void()> handler) override;

    // Places the frame where the settings file says, within the size limits.
    void RestorePosition();
    // Closes as a confirmed close does, without asking (the program is told to end).
    void CloseWithoutQuestion();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenu();
    bool ConfirmClose();

    TMainWindow* client_;
    bool askBeforeClose_ = true;
};

} // namespace k740
