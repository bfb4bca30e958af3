// The frame's menu table, size limits and close confirmation.
#include "app/shell/main_frame_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <memory>

#include "app/dialogs/template_dialog.h"
#include "app/resources/resource_library.h"
#include "app/shell/main_window.h"
#include "ids/bitmap_ids.h"
#include "ids/command_ids.h"
#include "ids/control_ids.h"
#include "k740fft.h"
#include "settings/colour_table.h"
#include "settings/settings_keys.h"

namespace k740 {

namespace {

constexpr int kMaxFrameWidth = 644; // 652 with the frame's borders
// The menu bar's height is added to this client height to give the frame's maximum height.
constexpr int kClientHeight = 449;

// One menu entry: id 0 with null text makes a separator. Any other id names its action "id<id>",
// so Command can find it.
struct MenuItem {
    int id; // 0 = separator
    const char* text;
    // In the table only Help bubbles and Compensation generator set this flag.
    bool checkable = false;
};

struct MenuGroup {
    const char* title;
    std::vector<MenuItem> items;
};

const std::vector<MenuGroup>& MenuTable() {
    // A function-local static, built on the first call and only read afterwards.
    static const std::vector<MenuGroup> table = {
        {"&File",
         {{kCommandLoadDefaultSettings, "&Load default settings"},
          {kCommandLoadSettingsFromFile, "Load settings &from file..."},
          {kCommandSaveSettingsToFile, "&Save settings to file..."},
          {0, nullptr},
          {kCommandPrintProtocol, "&Print protocol"},
          {kCommandPrintPreview, "Print pre&view"},
          {kCommandPrintSetUp, "Print set&up..."},
          {0, nullptr},
          {kCommandCopyTraceValues, "&Copy trace values"},
          {kCommandSaveDisplayBitmap, "Save display as &bitmap..."},
          {kCommandSaveDisplayBitmapWhite, "Save display as bitmap (&framed)..."},
          {kCommandExportWaveformCsv, "&Export waveform as CSV..."},
          {0, nullptr},
          {kCommandOpenRollDataFile, "&Open roll-mode data file..."},
          {kCommandOpenCurrentRecording, "Open current &recording"},
          {0, nullptr},
          {kCommandExit, "E&xit"}}},
        {"&Device",
         {{kCommandChangeDevice, "&Change device..."},
          {kCommandAddDevice, "&Add device..."},
          {kCommandDeleteDevice, "&Delete device..."},
          {0, nullptr},
          {kCommandDetectDevices, "D&etect devices..."},
          {kCommandTestInstrument, "&Test instrument..."},
          {kCommandShielding, "&Shielding..."}}},
        {"&Options",
         {{kCommandColours, "&Colours..."},
          {kCommandHelpBubbles, "&Help bubbles", true},
          {kCommandCompensationGenerator, "Compensation &generator", true},
          {kCommandShapePrediction, "Shape &prediction..."},
          {kCommandRemoteControl, "&Remote control..."},
          {0, nullptr},
          {kCommandMeasurements, "&Measurements..."},
          {kCommandCalculator, "C&alculator"},
          {kCommandChat, "C&hat"}}},
        {"&Help",
         {{kCommandHelpContents, "&Contents"},
          {kCommandHelpKeywordSearch, "&Search..."},
          {kCommandHelpOnUsingHelp, "&Using help"},
          {0, nullptr},
          {kCommandInformation, "&Information"},
          {kCommandTechnicalSupport, "&Technical support"},
          {kCommandWebPage, "&Web page"},
          {0, nullptr},
          {kCommandAbout, "&About..."}}},
    };
    return table;
}

} // namespace

// BuildMenu runs before the size limit is worked out, so the menu bar's size hint already counts
// its menus.
TMainFrameWindow::TMainFrameWindow(const QString& caption, TMainWindow* client) : client_(client) {
    setWindowTitle(caption);
    setWindowIcon(IconById(kIconFrame));
    BuildMenu();
    setCentralWidget(client);
    // The client keeps its fixed size: the frame can grow no further than the client and menu.
    const int menuHeight = menuBar()->sizeHint().height();
    // With a 22-pixel menu bar the limit is 644 by 471.
    setMaximumSize(kMaxFrameWidth, menuHeight + kClientHeight);
}

TMainFrameWindow::~TMainFrameWindow() {
    // The colours are written when the frame is destroyed, however the close was reached.
    WriteColours(ColourTable());
}

void TMainFrameWindow::BuildMenu() {
    for (const MenuGroup& group : MenuTable()) {
        QMenu* menu = menuBar()->addMenu(group.title);
        for (const MenuItem& item : group.items) {
            if (item.id == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(item.text);
            action->setObjectName(QStringLiteral("id%1").arg(item.id));
            action->setCheckable(item.checkable);
            // SetCommandHandler is the only place in this class that enables an action.
            action->setEnabled(false);
        }
    }
}

QAction* TMainFrameWindow::Command(int id) const {
    // Separators get no object name, so id 0 finds no action.
    return menuBar()->findChild<QAction*>(QStringLiteral("id%1").arg(id));
}

void TMainFrameWindow::SetCommandHandler(int id, std::function<void()> handler) {
    QAction* action = Command(id);
    // An id with no action in the menu is ignored without notice.
    if (action == nullptr) {
        return;
    }
    // The connection ends with the frame, since the frame is its context. Calling this twice for
    // one id connects both handlers, and each trigger runs both.
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    action->setEnabled(true);
}

void TMainFrameWindow::RestorePosition() {
    const WindowRect r = ReadWindow();
    move(r.left, r.top);
    // Size comes from the stored corners, capped by the maximum size. Stored corners 0,0,700,500
    // with a 22-pixel menu bar give 644 by 471.
    resize(std::min(r.right - r.left, maximumWidth()), std::min(r.bottom - r.top, maximumHeight()));
}

bool TMainFrameWindow::ConfirmClose() {
    // When the resource library supplies the exit template, that dialog asks the question, and
    // Accepted counts as yes.
    if (std::unique_ptr<QDialog> dialog = TemplateDialog(kTemplateExit, this)) {
        return dialog->exec() == QDialog::Accepted;
    }
    // Without the resource library the question is still asked, so the program can be left.
    return QMessageBox::question(this, windowTitle(), "End the program?",
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void TMainFrameWindow::CloseWithoutQuestion() {
    // Clearing the flag makes closeEvent skip the question; nothing in this class sets it back.
    askBeforeClose_ = false;
    close();
}

void TMainFrameWindow::closeEvent(QCloseEvent* event) {
    // A declined question ignores the event, so the window stays open and nothing is written or
    // released.
    if (askBeforeClose_ && !ConfirmClose()) {
        event->ignore();
        return;
    }
    const QRect frame = frameGeometry();
    // The frame is stored as corners, right being left plus width and bottom being top plus
    // height; RestorePosition turns them back into a size.
    WriteWindow(frame.left(), frame.top(), frame.left() + frame.width(),
                frame.top() + frame.height());
    // This runs only on a close that goes ahead, after the frame's place is written.
    k740fft_deinit();
    event->accept();
    // The program ends with its main window, whatever windows of their own (chat, instrument
    // test, connection progress) are still open.
    QCoreApplication::exit(0);
}

} // namespace k740
