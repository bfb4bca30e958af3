// The template dialogs (offscreen): what each control sets, driven as a user would through the
// modal dialog, the chat window's lines and colours, and the names the settings file dialogs give.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/dialogs/chat_window.h"
#include "app/dialogs/colour_dialog.h"
#include "app/dialogs/device_dialogs.h"
#include "app/dialogs/settings_file_dialogs.h"
#include "app/dialogs/tool_dialogs.h"
#include "app/resources/resource_library.h"
#include "ids/control_ids.h"
#include "support/qt_test_environment.h"
#include "support/temp_dir.h"
#include "texts/texts.h"

namespace k740 {
namespace {

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(
    new test::QtTestEnvironment(test::QtTestEnvironment::Libraries::ResourcesAndTexts));

// Runs the user's actions on the modal dialog once it is up.
void WhenModal(std::function<void(QWidget*)> actions) {
    QTimer::singleShot(0, [actions] {
        QWidget* dialog = QApplication::activeModalWidget();
        // A failed ASSERT here returns only from this lambda, not from the test, so the actions
        // are skipped and the test goes on.
        ASSERT_NE(dialog, nullptr);
        actions(dialog);
    });
}

// Finds the push button with this template id and clicks it, which emits clicked as a user's click
// would; the message names the id when no push button has it.
void Click(QWidget* dialog, int id) {
    auto* button = ControlById<QPushButton>(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Every control the program names in a dialog template is there with the class it is used as;
// those the program makes itself are not, so none is doubled.
TEST(DialogTemplates, EachHoldsTheControlsTheProgramNamesWithTheirClasses) {
    // The class name is compared as an exact string with the widget's meta-object name, so a
    // subclass of the expected class fails the check.
    struct Control {
        int id;
        const char* className;
    };
    const Control ok{kControlOk, "QPushButton"};
    const Control cancel{kControlCancel, "QPushButton"};
    // The colour template holds Defaults, OK and Cancel, plus two controls for each colour button
    // entry: the button itself and the frame that shows its colour.
    std::vector<Control> colours = {{kControlColoursDefaults, "QPushButton"}, ok, cancel};
    for (const ColourButton& entry : kColourButtons) {
        colours.push_back({entry.button, "QPushButton"});
        colours.push_back({entry.swatch, "QFrame"});
    }
    std::vector<Control> print = {{kControlPrintVertical, "QCheckBox"},
                                  {kControlPrintHorizontal, "QCheckBox"},
                                  {kControlPrintReference, "QCheckBox"},
                                  {kControlPrintGrid, "QCheckBox"},
                                  {kControlPrintBlack, "QRadioButton"},
                                  {kControlPrintColour, "QRadioButton"},
                                  {kControlPrintPreview, "QPushButton"},
                                  ok,
                                  cancel};
    // Each of the four channels adds a trace box and a loaded-trace box, at consecutive ids from
    // their first id.
    for (int channel = 0; channel < 4; ++channel) {
        print.push_back({kControlPrintFirstTrace + channel, "QCheckBox"});
        print.push_back({kControlPrintFirstLoadedTrace + channel, "QCheckBox"});
    }
    // Each case gives a template, the controls it must hold with their classes, and the ids the
    // program creates at run time, which must be absent from the template. An empty control list,
    // as for Wait, checks only that the template loads as a dialog.
    const struct {
        int id;
        std::vector<Control> controls;
        std::vector<int> madeByTheProgram;
    } cases[] = {
        {kTemplateColours, colours, {}},
        {kTemplateAbout, {{kControlAboutDriverLine, "QLabel"}, ok}, {}},
        {kTemplateDevice,
         {{kControlDeviceName, "QLineEdit"},
          {kControlDeviceType, "QComboBox"},
          {kControlDeviceVersion, "QComboBox"},
          {kControlDevicePortBase, "QComboBox"},
          {kControlDeviceCode, "QComboBox"},
          {kControlDeviceModeButton, "QPushButton"},
          {kControlDeviceServer, "QLineEdit"},
          {kControlDevicePort, "QLineEdit"},
          {kControlDeviceRemote, "QCheckBox"},
          ok,
          cancel},
         {}},
        {kTemplateTechnicalSupport,
         {{kControlSupportMail, "QPushButton"}, {kControlSupportWebPage, "QPushButton"}, ok},
         {}},
        {kTemplateExit, {ok, cancel}, {}},
        {kTemplateShielding, {{kControlShieldingDepth, "QComboBox"}, ok, cancel}, {}},
        {kTemplateDetection,
         {{kControlDetectionList, "QListWidget"},
          {kControlDetectionFirstPortMode, "QCheckBox"},
          {kControlDetectionSecondPortMode, "QCheckBox"},
          ok},
         {}},
        {kTemplateDeviceMode,
         {{kControlModeStandard, "QRadioButton"},
          {kControlModeExtended, "QRadioButton"},
          {kControlModeCode, "QComboBox"},
          ok,
          cancel},
         {}},
        {kTemplateDeleteDevice, {{kControlDeleteDeviceList, "QComboBox"}, ok, cancel}, {}},
        {kTemplateInstrumentTest,
         {{kControlTestInstructions, "QPlainTextEdit"}, {kControlTestApply, "QPushButton"}},
         {}},
        {kTemplateWait, {}, {}},
        {kTemplatePrintProtocol, print, {}},
        {kTemplateInformation, {ok}, {}},
        {kTemplateCableCheck, {ok}, {}},
        {kTemplateCalculator, {{kControlCalculatorReadOut, "QLabel"}}, {}},
        {kTemplateShapePrediction,
         {{kControlShapePredictionLevel, "QComboBox"},
          {kControlShapePredictionMiddle, "QPushButton"},
          ok,
          cancel},
         {}},
        {kTemplateChat,
         {{kControlChatLine, "QLineEdit"}, {kControlChatSend, "QPushButton"}},
         {kControlChatHistory}},
        {kTemplateConnect,
         {{kControlConnectServer, "QLabel"},
          {kControlConnectPort, "QLabel"},
          {kControlConnectEdit, "QPushButton"},
          cancel},
         {}},
        {kTemplateConnecting, {}, {kControlConnectingProgress}},
        {kTemplateVoltmeter, {}, {kControlVoltmeterReadOut}},
    };
    for (const auto& c : cases) {
        // The unique_ptr destroys each form before the next template loads. A null form also fails
        // the cast check, since qobject_cast of null gives null.
        std::unique_ptr<QWidget> form(LoadTemplate(c.id));
        ASSERT_NE(qobject_cast<QDialog*>(form.get()), nullptr) << "template " << c.id;
        for (const Control& control : c.controls) {
            const QWidget* item = ControlById<QWidget>(form.get(), control.id);
            ASSERT_NE(item, nullptr) << "template " << c.id << " control " << control.id;
            EXPECT_STREQ(item->metaObject()->className(), control.className)
                << "template " << c.id << " control " << control.id;
        }
        // A null result shows the template leaves this id out, so the widget the program makes is
        // the only one carrying it.
        for (int id : c.madeByTheProgram) {
            EXPECT_EQ(ControlById<QWidget>(form.get(), id), nullptr)
                << "template " << c.id << " control " << id;
        }
    }
}

// The device starts as Bench at port base 0x378 with code 2, so each field the dialog writes back
// can be told apart from its starting value.
TEST(DeviceDialog, OkTakesTheFieldsAndCancelNothing) {
    TDevice device;
    device.Name = "Bench";
    device.EppBase = 0x378;
    device.Code = 2;
    WhenModal([](QWidget* dialog) {
        // Per the expectations below, port base item 3 gives 0x2BC and code item 5 gives code 5.
        ControlById<QComboBox>(dialog, kControlDevicePortBase)->setCurrentIndex(3);
        ControlById<QComboBox>(dialog, kControlDeviceCode)->setCurrentIndex(5);
        auto* remote = ControlById<QCheckBox>(dialog, kControlDeviceRemote);
        // The server field is disabled until Remote is checked, so the click must come before its
        // text is set.
        EXPECT_FALSE(ControlById<QLineEdit>(dialog, kControlDeviceServer)->isEnabled());
        remote->click();
        EXPECT_TRUE(ControlById<QLineEdit>(dialog, kControlDeviceServer)->isEnabled());
        ControlById<QLineEdit>(dialog, kControlDeviceServer)->setText("hub.example");
        ControlById<QLineEdit>(dialog, kControlDevicePort)->setText("4000");
        // The name is 27 characters, but only the first 14 are kept: "A name longer " with its
        // trailing space.
        ControlById<QLineEdit>(dialog, kControlDeviceName)->setText("A name longer than fourteen");
        Click(dialog, kControlOk);
    });
    // On OK, RunDeviceDialog returns true and writes the dialog's fields back into device.
    ASSERT_TRUE(RunDeviceDialog(nullptr, device));
    EXPECT_EQ(device.EppBase, 0x2BC);
    EXPECT_EQ(device.Code, 5);
    EXPECT_TRUE(device.Remote);
    EXPECT_EQ(device.Server, "hub.example");
    EXPECT_EQ(device.Port, 4000);
    EXPECT_EQ(device.Name, "A name longer ");

    // A copy of the OK'd state shows that Cancel returns false and leaves the port base and Remote
    // as they were, even though both were changed in the dialog.
    const TDevice before = device;
    WhenModal([](QWidget* dialog) {
        ControlById<QComboBox>(dialog, kControlDevicePortBase)->setCurrentIndex(0);
        ControlById<QCheckBox>(dialog, kControlDeviceRemote)->click();
        Click(dialog, kControlCancel);
    });
    EXPECT_FALSE(RunDeviceDialog(nullptr, device));
    EXPECT_EQ(device.EppBase, before.EppBase);
    EXPECT_EQ(device.Remote, before.Remote);
}

// The address list offers 0..7: a stored address it has no item for stays on OK, unless an item
// is chosen; a new device (no address yet) without a choice gets 0.
TEST(DeviceDialog, AnAddressTheListDoesNotOfferIsKept) {
    // Traced: stored 12 with nothing chosen stays 12, although the list offers only 0..7; stored
    // 12 with item 3 chosen becomes 3; stored -1 (a new device) with nothing chosen becomes 0.
    const struct {
        int stored;
        int chosen; // -1: nothing chosen
        int code;
    } cases[] = {{12, -1, 12}, {8, -1, 8}, {15, -1, 15}, {12, 3, 3}, {5, -1, 5}, {-1, -1, 0}};
    for (const auto& c : cases) {
        TDevice device;
        device.Code = c.stored;
        // c is captured by reference. The lambda runs inside RunDeviceDialog in this same
        // iteration, while c is still in scope.
        WhenModal([&c](QWidget* dialog) {
            if (c.chosen >= 0) {
                ControlById<QComboBox>(dialog, kControlDeviceCode)->setCurrentIndex(c.chosen);
            }
            Click(dialog, kControlOk);
        });
        ASSERT_TRUE(RunDeviceDialog(nullptr, device)) << c.stored;
        EXPECT_EQ(device.Code, c.code) << c.stored << " chosen " << c.chosen;
    }
}

// Given depth 1, the list opens on item 1. Choosing the item labelled 64 makes the dialog return
// 5, and Cancel returns -1.
TEST(ToolDialogs, ShieldingItemIsTheDepthAndDeleteGivesTheIndex) {
    WhenModal([](QWidget* dialog) {
        auto* list = ControlById<QComboBox>(dialog, kControlShieldingDepth);
        EXPECT_EQ(list->currentIndex(), 1);
        list->setCurrentIndex(list->findText("64"));
        Click(dialog, kControlOk);
    });
    EXPECT_EQ(RunShieldDialog(nullptr, 1), 5);
    WhenModal([](QWidget* dialog) { Click(dialog, kControlCancel); });
    EXPECT_EQ(RunShieldDialog(nullptr, 1), -1);

    WhenModal([](QWidget* dialog) {
        ControlById<QComboBox>(dialog, kControlDeleteDeviceList)->setCurrentIndex(2);
        Click(dialog, kControlOk);
    });
    // The delete dialog returns the position of the chosen name in the list it was given: 2 for
    // "c".
    EXPECT_EQ(RunDeleteDialog(nullptr, {"a", "b", "c"}), std::optional<int>(2));
}

// The colour dialog's button that sets the given table entry first.
int ColourButtonOf(ColourSlot slot) {
    // Returns the first button whose entries start with this slot, or 0 when none does; Click then
    // fails on id 0.
    for (const ColourButton& entry : kColourButtons) {
        if (entry.entries[0] == slot) {
            return entry.button;
        }
    }
    return 0;
}

// The third argument stands in for the colour picker and always answers (10, 20, 30). Both button
// clicks land in the table even though the dialog ends with Cancel. The CursorH1 button also sets
// CursorV1, but not the second cursor pair.
TEST(ColourDialog, CursorButtonSetsBothCursorsOfItsPairAndCancelKeepsChanges) {
    ColourValues table = DefaultColours();
    const ColourValues before = table;
    WhenModal([](QWidget* dialog) {
        Click(dialog, ColourButtonOf(ColourSlot::CursorH1));
        Click(dialog, ColourButtonOf(ColourSlot::Grid));
        Click(dialog, kControlCancel);
    });
    RunColourDialog(nullptr, table, [](const QColor&, QWidget*) { return QColor(10, 20, 30); });
    // MakeRgb packs the components into the table's 32-bit value, so they compare with the table
    // entries directly.
    const std::uint32_t chosen = MakeRgb(10, 20, 30);
    EXPECT_EQ(table[Index(ColourSlot::CursorH1)], chosen);
    EXPECT_EQ(table[Index(ColourSlot::CursorV1)], chosen);
    EXPECT_EQ(table[Index(ColourSlot::Grid)], chosen);
    EXPECT_EQ(table[Index(ColourSlot::CursorH2)], before[Index(ColourSlot::CursorH2)]);
    EXPECT_EQ(table[Index(ColourSlot::CursorV2)], before[Index(ColourSlot::CursorV2)]);

    // This picker returns whatever colour it is given, so only Defaults changes the table, and OK
    // keeps the result.
    WhenModal([](QWidget* dialog) {
        Click(dialog, kControlColoursDefaults);
        Click(dialog, kControlOk);
    });
    RunColourDialog(nullptr, table, [](const QColor& initial, QWidget*) { return initial; });
    EXPECT_EQ(table, DefaultColours());
}

// A chat peer that records the lines it sends.
struct RecordingPeer {
    // Peer() reads connected on every call, so a test can switch it after opening a chat.
    bool connected = true;
    std::vector<std::string> sent;
    // The lambdas capture this, so the RecordingPeer must outlive any chat window using the peer.
    // The third one supplies the name "hub" that appears in the window title.
    ChatPeer Peer() {
        return {[this] { return connected; }, [this](const std::string& t) { sent.push_back(t); },
                [] { return std::string("hub"); }};
    }
};

// Each line of the history is one text block; the colour is taken from the first fragment of block
// number line.
QColor LineColour(QTextEdit* history, int line) {
    QTextBlock block = history->document()->findBlockByNumber(line);
    return block.begin().fragment().charFormat().foreground().color();
}

TEST(Chat, ArrivingTextOpensAWindowAndOwnLinesAreGrey) {
    RecordingPeer peer;
    // Chat tests expect no chat window at the start, so each one closes its window before it ends.
    ASSERT_EQ(CurrentChat(), nullptr);
    ShowReceivedChat(peer.Peer(), "hello from the server");
    TChat* chat = CurrentChat();
    ASSERT_NE(chat, nullptr);
    // The title is text 1056 followed by the peer's name.
    EXPECT_EQ(chat->windowTitle(), QString::fromUtf8(CaptionById(1056)) + "hub");
    // Chat controls are found by their object name, "id" followed by the control id.
    auto* edit = chat->findChild<QLineEdit*>(QStringLiteral("id%1").arg(kControlChatLine));
    edit->setText("hello back");
    // Return in the line sends it: the peer records the text, the line is cleared, and the history
    // shows received lines in black and the user's own lines in grey 128.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(peer.sent, std::vector<std::string>{"hello back"});
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(chat->History()->toPlainText(), "hello from the server\nhello back\n");
    EXPECT_EQ(LineColour(chat->History(), 0), QColor(0, 0, 0));
    EXPECT_EQ(LineColour(chat->History(), 1), QColor(128, 128, 128));

    chat->close();
    // CurrentChat is null only once events have been processed after the close, and the next
    // arriving text opens a fresh window holding only that text.
    QApplication::processEvents();
    EXPECT_EQ(CurrentChat(), nullptr);
    ShowReceivedChat(peer.Peer(), "again");
    ASSERT_NE(CurrentChat(), nullptr);
    EXPECT_EQ(CurrentChat()->History()->toPlainText(), "again\n");
    CurrentChat()->close();
}

// Closed as the window manager closes it (a close event), the window goes, and the next line
// that arrives opens one new window that holds just that line.
TEST(Chat, AWindowClosedByTheWindowManagerGoesAndTheNextLineOpensOneWindow) {
    RecordingPeer peer;
    ShowReceivedChat(peer.Peer(), "first");
    // A QPointer turns null when its object is destroyed. Sending the pending DeferredDelete
    // events runs any deleteLater, so the destruction can be seen here.
    QPointer<TChat> first = CurrentChat();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->close()) << "the close is not refused";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(first, nullptr) << "the closed window is gone";
    ShowReceivedChat(peer.Peer(), "second");
    int shown = 0;
    // Counts visible top-level chat windows; after the second line exactly one must exist.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        shown += dynamic_cast<TChat*>(window) != nullptr && window->isVisible() ? 1 : 0;
    }
    EXPECT_EQ(shown, 1);
    ASSERT_NE(CurrentChat(), nullptr);
    EXPECT_EQ(CurrentChat()->History()->toPlainText(), "second\n");
    CurrentChat()->close();
}

// Esc in the send line does nothing: the line and the send button stay and still send.
TEST(Chat, EscapeLeavesTheWindowUsable) {
    RecordingPeer peer;
    TChat* chat = OpenChat(peer.Peer());
    auto* edit = chat->findChild<QLineEdit*>(QStringLiteral("id%1").arg(kControlChatLine));
    auto* send = chat->findChild<QPushButton*>(QStringLiteral("id%1").arg(kControlChatSend));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(send, nullptr);
    edit->setFocus();
    // Escape is sent both to the line and to the window itself; afterwards the window and its
    // controls must still be visible, and a mouse click on Send must still send.
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(chat, Qt::Key_Escape);
    EXPECT_TRUE(chat->isVisible());
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(send->isVisible());
    edit->setText("still here");
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_EQ(peer.sent, std::vector<std::string>{"still here"});
    chat->close();
}

TEST(Chat, ALineTypedWithoutServerIsKeptAndTheUserTold) {
    RecordingPeer peer;
    // With no server, SendTyped sends nothing and keeps the typed text, and the history gets text
    // 1057 as its only line.
    peer.connected = false;
    TChat* chat = OpenChat(peer.Peer());
    auto* edit = chat->findChild<QLineEdit*>(QStringLiteral("id%1").arg(kControlChatLine));
    edit->setText("anyone?");
    chat->SendTyped();
    EXPECT_TRUE(peer.sent.empty());
    EXPECT_EQ(edit->text(), "anyone?");
    EXPECT_EQ(chat->History()->toPlainText(), QString::fromUtf8(TextById(1057)) + "\n");
    chat->close();
}

// A one-line text of a dialog (a label without word wrap) fits its label in the dialog's font.
TEST(DialogTemplates, OneLineTextsFitTheirLabels) {
    // The calculator, chat and voltmeter templates are not in this list.
    for (int id : {kTemplateColours, kTemplateAbout, kTemplateDevice, kTemplateTechnicalSupport,
                   kTemplateExit, kTemplateShielding, kTemplateDetection, kTemplateDeviceMode,
                   kTemplateDeleteDevice, kTemplateInstrumentTest, kTemplateWait,
                   kTemplatePrintProtocol, kTemplateInformation, kTemplateCableCheck,
                   kTemplateShapePrediction, kTemplateConnect, kTemplateConnecting}) {
        std::unique_ptr<QWidget> dialog(LoadTemplate(id));
        ASSERT_NE(dialog, nullptr) << id;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            // Word-wrapped, empty and rich-text labels are skipped, since the advance of their raw
            // text is not the width they need.
            if (label->wordWrap() || label->text().isEmpty() ||
                label->textFormat() == Qt::RichText) {
                continue;
            }
            // Margin and frame count on both sides. Example: an advance of 100, a margin of 2 and
            // a frame of 1 need 106, which must not exceed the label's width.
            const int needed = label->fontMetrics().horizontalAdvance(label->text()) +
                               2 * (label->margin() + label->frameWidth());
            EXPECT_LE(needed, label->width())
                << "template " << id << ": " << label->text().toStdString();
        }
    }
}

TEST(SettingsFileDialogs, ANameWithoutSuffixIsSavedAsIniAndCancelGivesNothing) {
    test::TempDir dir("settings-dialogs");
    const std::pair<const char*, const char*> cases[] = {
        {"mysetup", "mysetup.ini"}, {"bench.ini", "bench.ini"}, {"lab.cfg", "lab.cfg"}};
    for (const auto& [typed, saved] : cases) {
        // typed is copied by an init-capture; before C++20, structured binding names cannot be
        // captured directly.
        WhenModal([&dir, typed = typed](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(files, nullptr);
            // Selecting the path and accepting acts as if the user typed the name. A name with no
            // suffix gets .ini, and a name that already has a suffix, even .cfg, is kept as typed.
            files->selectFile(QString::fromStdString(dir / typed));
            static_cast<QDialog*>(files)->accept();
        });
        EXPECT_EQ(ChooseSettingsFileToSave(nullptr).toStdString(), dir / saved) << typed;
    }
    // Reject makes the chooser return an empty string.
    WhenModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    EXPECT_TRUE(ChooseSettingsFileToSave(nullptr).isEmpty());
}

} // namespace
} // namespace k740
