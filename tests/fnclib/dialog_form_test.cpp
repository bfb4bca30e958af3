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

#include "ids/control_ids.h"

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
    // The main window's channel switch ids: the function switches find the buttons by them.
    auto radioButton = [&setTo](int id) {
        return setTo->findChild<QRadioButton*>(QString("id%1").arg(id));
    };
    for (int i = 0; i < 4; ++i) {
        auto* radio = radioButton(k740::kControlChannel[i]);
        ASSERT_NE(radio, nullptr) << i;
        EXPECT_EQ(radio->text(), channels[i]);
        EXPECT_FALSE(radio->isChecked());
    }
    // The four buttons form one group: choosing one clears the others.
    radioButton(k740::kControlChannel[1])->setChecked(true);
    radioButton(k740::kControlChannel[3])->setChecked(true);
    EXPECT_FALSE(radioButton(k740::kControlChannel[1])->isChecked());
    auto* ok = setTo->findChild<QPushButton*>(QString("id%1").arg(k740::kControlOk));
    auto* cancel = setTo->findChild<QPushButton*>(QString("id%1").arg(k740::kControlCancel));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(cancel->text(), "Cancel");

    auto preview = Load(K740FNC_FFT_PREVIEW_DIALOG);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), "FFT preview");
}

} // namespace
