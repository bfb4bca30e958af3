// The template dialogs (offscreen): what each control sets, driven as a user would through the
// modal dialog, and the chat window's lines and colours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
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
#include "app/dialogs/tool_dialogs.h"
#include "app/resources/resource_library.h"
#include "support/qt_test_environment.h"
#include "texts/texts.h"

namespace k740 {
namespace {

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(
    new test::QtTestEnvironment(test::QtTestEnvironment::Libraries::ResourcesAndTexts));

// Runs the user's actions on the modal dialog once it is up.
void WhenModal(std::function<void(QWidget*)> actions) {
    QTimer::singleShot(0, [actions] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        actions(dialog);
    });
}

void Click(QWidget* dialog, int id) {
    auto* button = ControlById<QPushButton>(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

TEST(DeviceDialog, OkTakesTheFieldsAndCancelNothing) {
    TDevice device;
    device.Name = "Bench";
    device.EppBase = 0x378;
    device.Code = 2;
    WhenModal([](QWidget* dialog) {
        ControlById<QComboBox>(dialog, 104)->setCurrentIndex(3);
        ControlById<QComboBox>(dialog, 105)->setCurrentIndex(5);
        auto* remote = ControlById<QCheckBox>(dialog, 111);
        EXPECT_FALSE(ControlById<QLineEdit>(dialog, 109)->isEnabled());
        remote->click();
        EXPECT_TRUE(ControlById<QLineEdit>(dialog, 109)->isEnabled());
        ControlById<QLineEdit>(dialog, 109)->setText("hub.example");
        ControlById<QLineEdit>(dialog, 110)->setText("4000");
        ControlById<QLineEdit>(dialog, 101)->setText("A name longer than fourteen");
        Click(dialog, 1);
    });
    ASSERT_TRUE(RunDeviceDialog(nullptr, device));
    EXPECT_EQ(device.EppBase, 0x2BC);
    EXPECT_EQ(device.Code, 5);
    EXPECT_TRUE(device.Remote);
    EXPECT_EQ(device.Server, "hub.example");
    EXPECT_EQ(device.Port, 4000);
    EXPECT_EQ(device.Name, "A name longer ");

    const TDevice before = device;
    WhenModal([](QWidget* dialog) {
        ControlById<QComboBox>(dialog, 104)->setCurrentIndex(0);
        ControlById<QCheckBox>(dialog, 111)->click();
        Click(dialog, 2);
    });
    EXPECT_FALSE(RunDeviceDialog(nullptr, device));
    EXPECT_EQ(device.EppBase, before.EppBase);
    EXPECT_EQ(device.Remote, before.Remote);
}

TEST(ToolDialogs, ShieldingItemIsTheDepthAndDeleteGivesTheIndex) {
    WhenModal([](QWidget* dialog) {
        auto* list = ControlById<QComboBox>(dialog, 101);
        EXPECT_EQ(list->currentIndex(), 1);
        list->setCurrentIndex(list->findText("64"));
        Click(dialog, 1);
    });
    EXPECT_EQ(RunShieldDialog(nullptr, 1), 5);
    WhenModal([](QWidget* dialog) { Click(dialog, 2); });
    EXPECT_EQ(RunShieldDialog(nullptr, 1), -1);

    WhenModal([](QWidget* dialog) {
        ControlById<QComboBox>(dialog, 101)->setCurrentIndex(2);
        Click(dialog, 1);
    });
    EXPECT_EQ(RunDeleteDialog(nullptr, {"a", "b", "c"}), std::optional<int>(2));
}

TEST(ColourDialog, CursorButtonSetsBothCursorsOfItsPairAndCancelKeepsChanges) {
    ColourValues table = DefaultColours();
    const ColourValues before = table;
    WhenModal([](QWidget* dialog) {
        Click(dialog, 105);
        Click(dialog, 108);
        Click(dialog, 2);
    });
    RunColourDialog(nullptr, table, [](const QColor&, QWidget*) { return QColor(10, 20, 30); });
    const std::uint32_t chosen = MakeRgb(10, 20, 30);
    EXPECT_EQ(table[Index(ColourSlot::CursorH1)], chosen);
    EXPECT_EQ(table[Index(ColourSlot::CursorV1)], chosen);
    EXPECT_EQ(table[Index(ColourSlot::Grid)], chosen);
    EXPECT_EQ(table[Index(ColourSlot::CursorH2)], before[Index(ColourSlot::CursorH2)]);
    EXPECT_EQ(table[Index(ColourSlot::CursorV2)], before[Index(ColourSlot::CursorV2)]);

    WhenModal([](QWidget* dialog) {
        Click(dialog, 120);
        Click(dialog, 1);
    });
    RunColourDialog(nullptr, table, [](const QColor& initial, QWidget*) { return initial; });
    EXPECT_EQ(table, DefaultColours());
}

// A chat peer that records the lines it sends.
struct RecordingPeer {
    bool connected = true;
    std::vector<std::string> sent;
    ChatPeer Peer() {
        return {[this] { return connected; }, [this](const std::string& t) { sent.push_back(t); },
                [] { return std::string("hub"); }};
    }
};

QColor LineColour(QTextEdit* history, int line) {
    QTextBlock block = history->document()->findBlockByNumber(line);
    return block.begin().fragment().charFormat().foreground().color();
}

TEST(Chat, ArrivingTextOpensAWindowAndOwnLinesAreGrey) {
    RecordingPeer peer;
    ASSERT_EQ(CurrentChat(), nullptr);
    ShowReceivedChat(peer.Peer(), "hello from the server");
    TChat* chat = CurrentChat();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->windowTitle(), QString::fromUtf8(CaptionById(1056)) + "hub");
    auto* edit = chat->findChild<QLineEdit*>("id102");
    edit->setText("hello back");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(peer.sent, std::vector<std::string>{"hello back"});
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(chat->History()->toPlainText(), "hello from the server\nhello back\n");
    EXPECT_EQ(LineColour(chat->History(), 0), QColor(0, 0, 0));
    EXPECT_EQ(LineColour(chat->History(), 1), QColor(128, 128, 128));

    chat->close();
    QApplication::processEvents();
    EXPECT_EQ(CurrentChat(), nullptr);
    ShowReceivedChat(peer.Peer(), "again");
    ASSERT_NE(CurrentChat(), nullptr);
    EXPECT_EQ(CurrentChat()->History()->toPlainText(), "again\n");
    CurrentChat()->close();
}

TEST(Chat, ALineTypedWithoutServerIsKeptAndTheUserTold) {
    RecordingPeer peer;
    peer.connected = false;
    TChat* chat = OpenChat(peer.Peer());
    auto* edit = chat->findChild<QLineEdit*>("id102");
    edit->setText("anyone?");
    chat->SendTyped();
    EXPECT_TRUE(peer.sent.empty());
    EXPECT_EQ(edit->text(), "anyone?");
    EXPECT_EQ(chat->History()->toPlainText(), QString::fromUtf8(TextById(1057)) + "\n");
    chat->close();
}

} // namespace
} // namespace k740
