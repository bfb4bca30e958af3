// The plug-in's dialog forms load with the Qt form loader and carry the controls by id.
#include "fnclib/k740fnc.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QUiLoader>
#include <memory>

namespace {

std::unique_ptr<QWidget> Load(unsigned int id) {
    QByteArray form(k740fnc_dialog(id));
    QBuffer buffer(&form);
    buffer.open(QIODevice::ReadOnly);
    QUiLoader loader;
    return std::unique_ptr<QWidget>(loader.load(&buffer));
}

TEST(DialogForms, SetToOffersTheFourChannelsAndTheTwoButtons) {
    int argc = 1;
    char name[] = "dialog_form_test";
    char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    auto setTo = Load(K740FNC_SET_TO_DIALOG);
    ASSERT_NE(setTo, nullptr);
    EXPECT_NE(qobject_cast<QDialog*>(setTo.get()), nullptr);
    EXPECT_EQ(setTo->windowTitle(), "Set to");
    const char* channels[] = {"Channel A", "Channel B", "Channel C", "Channel D"};
    for (int i = 0; i < 4; ++i) {
        auto* radio = setTo->findChild<QRadioButton*>(QString("id%1").arg(5005 + i));
        ASSERT_NE(radio, nullptr) << i;
        EXPECT_EQ(radio->text(), channels[i]);
        EXPECT_FALSE(radio->isChecked());
    }
    // The four buttons form one group: choosing one clears the others.
    setTo->findChild<QRadioButton*>("id5006")->setChecked(true);
    setTo->findChild<QRadioButton*>("id5008")->setChecked(true);
    EXPECT_FALSE(setTo->findChild<QRadioButton*>("id5006")->isChecked());
    auto* ok = setTo->findChild<QPushButton*>("id1");
    auto* cancel = setTo->findChild<QPushButton*>("id2");
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(cancel->text(), "Cancel");

    auto preview = Load(K740FNC_FFT_PREVIEW_DIALOG);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), "FFT preview");
}

} // namespace
