// Qt side of the shell (offscreen): the resource library by id, and the display widget, whose
// watermarks are painted into the display's own picture and shown unchanged, and the instrument
// test's set-up reaching the time-base bar and the trigger panel's edits.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <csignal>
#include <filesystem>
#include <memory>
#include <vector>

#include "analysis/function_library.h"
#include "app/commands/device_commands.h"
#include "app/commands/help_commands.h"
#include "app/dialogs/protocol_printout.h"
#include "app/panel_views/display_view.h"
#include "app/panel_views/function_switches_view.h"
#include "app/panel_views/measuring_views.h"
#include "app/panel_views/time_trigger_panels.h"
#include "app/resources/resource_library.h"
#include "app/shell/main_frame_window.h"
#include "app/shell/main_window.h"
#include "app/shell/termination_signals.h"
#include "app/startup/shell_flags.h"
#include "app/widgets/tswitch.h"
#include "app/widgets/txedit.h"
#include "devices/instrument_test.h"
#include "files/data_directory.h"
#include "ids/bitmap_ids.h"
#include "ids/command_ids.h"
#include "ids/control_ids.h"
#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_operations.h"
#include "instrument/instrument_state.h"
#include "settings/colour_table.h"
#include "settings/settings_keys.h"
#include "support/fake_display_host.h"
#include "support/qt_test_environment.h"
#include "support/wait_until.h"
#include "texts/texts.h"

namespace k740 {
namespace {

const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new test::QtTestEnvironment());

// Each case names a template, the control ids that must be found inside it, and whether the loaded
// form must be a QDialog. The checks after the loop then pin the display's place in the main
// window and show that an id that is not a template yields nullptr.
TEST(Resources, TemplatesCarryTheirControlIds) {
    struct {
        int id;
        std::vector<int> controls;
        bool dialog;
    } cases[] = {
        {kTemplateMainWindow, {kControlDisplayPlace, kControlDeviceInUse}, false},
        {kTemplateExit, {kControlOk, kControlCancel}, true},
        {kTemplateCableCheck, {kControlOk}, true},
        {kTemplateSplash, {100, 101}, true}, // the picture and the text
    };
    // Each form is owned by a unique_ptr, so it is deleted at the end of its own iteration and no
    // form outlives its case.
    for (const auto& c : cases) {
        std::unique_ptr<QWidget> form(LoadTemplate(c.id));
        ASSERT_NE(form, nullptr) << c.id;
        // The cast succeeds only for dialog templates: the main window case expects false, and the
        // exit, cable check and splash cases expect true.
        EXPECT_EQ(qobject_cast<QDialog*>(form.get()) != nullptr, c.dialog) << c.id;
        // The font family is checked on the form itself, so every template listed must carry it,
        // dialogs and the main window alike.
        EXPECT_EQ(form->font().family(), "DejaVu Sans") << c.id;
        for (int control : c.controls) {
            EXPECT_NE(ControlById<QWidget>(form.get(), control), nullptr)
                << c.id << " control " << control;
        }
    }
    // A fresh copy of the main window is loaded because each case's form was already deleted
    // inside the loop.
    std::unique_ptr<QWidget> main(LoadTemplate(kTemplateMainWindow));
    const QWidget* strip = ControlById<QWidget>(main.get(), kControlDisplayPlace);
    // The place starts at 72,40 and is 500 by 256 pixels; the display tests below draw into a
    // picture of that region.
    EXPECT_EQ(strip->geometry(), QRect(72, 40, 500, 256)) << "the display's place";
    EXPECT_EQ(LoadTemplate(2999), nullptr);
}

// Every control of the main window that the program takes from the template is there with the
// class the program expects; the controls the program makes itself are not, so none is doubled.
TEST(Resources, MainTemplateHoldsEveryControlTheProgramNamesWithItsClass) {
    // The list pairs each id with the exact class name the template must report, so the program's
    // lookups by id and class find what they expect.
    std::unique_ptr<QWidget> main(LoadTemplate(kTemplateMainWindow));
    ASSERT_NE(main, nullptr);
    // A switch takes the place and caption of a push button and the button goes.
    const char* const kSwitch = "QPushButton";
    std::vector<std::pair<int, const char*>> expected = {
        {kControlDisplayPlace, "QFrame"},
        {kControlEtsLabel, "QLabel"},
        {kControlLineMode, kSwitch},
        {kControlConverterLimits, kSwitch},
        {kControlTimeBaseBar, "QScrollBar"},
        {kControlNormalTimeLabel, kSwitch},
        {kControlRollTimeLabel, kSwitch},
        {kControlSweepBar, "QScrollBar"},
        {kControlSweepStepMinus, kSwitch},
        {kControlSweepStepPlus, kSwitch},
        {kControlBSweep, kSwitch},
        {kControlFullMemory, kSwitch},
        {kControlMemoryLength, "QLineEdit"},
        {kControlStart, kSwitch},
        {kControlTriggerMode, kSwitch},
        {kControlLevelToMiddle, kSwitch},
        {kControlHtMode, kSwitch},
        {kControlHtLength, "QLineEdit"},
        {kControlHtLengthUp, kSwitch},
        {kControlHtLengthDown, kSwitch},
        {kControlFilter, kSwitch},
        {kControlFilterConstant, "QLineEdit"},
        {kControlFilterConstantUp, kSwitch},
        {kControlFilterConstantDown, kSwitch},
        {kControlFilterTimeUnit, "QComboBox"},
        {kControlCounter, kSwitch},
        {kControlCounterConstant, "QLineEdit"},
        {kControlCounterConstantUp, kSwitch},
        {kControlCounterConstantDown, kSwitch},
        {kControlTriggerLamp, kSwitch},
        {kControlStatusLamp, kSwitch},
        {kControlTimeLengthLabel, "QLabel"},
        {kControlTimeLength, "QLineEdit"},
        {kControlTimeLengthUp, kSwitch},
        {kControlTimeLengthDown, kSwitch},
        {kControlHold, kSwitch},
        {kControlBrowseSave, kSwitch},
        {kControlBrowseLoad, kSwitch},
        {kControlSaveName, "QLineEdit"},
        {kControlLoadName, "QLineEdit"},
        {kControlSaveNumber, "QLineEdit"},
        {kControlLoadNumber, "QLineEdit"},
        {kControlSaveNumberUp, kSwitch},
        {kControlSaveNumberDown, kSwitch},
        {kControlLoadNumberUp, kSwitch},
        {kControlLoadNumberDown, kSwitch},
        {kControlSave, kSwitch},
        {kControlLoad, kSwitch},
        {kControlAutoSave, "QCheckBox"},
        {kControlRollMode, kSwitch},
        {kControlRollSpeed, "QScrollBar"},
        {kControlRollRecord, "QCheckBox"},
        {kControlRollRecordName, "QLineEdit"},
        {kControlDeviceInUse, "QComboBox"},
        {kControlOtherDevices, "QComboBox"},
    };
    // The channel switches are listed in kControlChannel, so they are added in a loop rather than
    // written out.
    for (int id : kControlChannel) {
        expected.emplace_back(id, kSwitch);
    }
    for (int ch = 0; ch < 2; ++ch) {
        // The same nine switches exist once for each of the two channels, indexed 0 and 1.
        for (int id : {kControlProbeRatio[ch], kControlCoupling[ch], kControlAutoVertical[ch],
                       kControlRangeMinus[ch], kControlRangePlus[ch], kControlShielding[ch],
                       kControlGround[ch], kControlTriggerFilter[ch], kControlChannelColour[ch]}) {
            expected.emplace_back(id, kSwitch);
        }
        // Each channel has four text labels at consecutive ids; for example, a base id of b gives
        // b, b+1, b+2 and b+3.
        for (int item = 0; item < 4; ++item) {
            expected.emplace_back(kControlChannelTexts[ch] + item, "QLabel");
        }
    }
    for (int item = 0; item < 4; ++item) {
        expected.emplace_back(kControlTimeTexts + item, "QLabel");
    }
    // Slope, source and peak switches exist for each of three trigger sources, indexed 0 to 2.
    for (int source = 0; source < 3; ++source) {
        for (int id :
             {kControlFirstSlope[source], kControlFirstSource[source], kControlSecondSlope[source],
              kControlSecondSource[source], kControlPeak[source]}) {
            expected.emplace_back(id, kSwitch);
        }
    }
    for (const auto& [id, className] : expected) {
        const QWidget* control = ControlById<QWidget>(main.get(), id);
        ASSERT_NE(control, nullptr) << "control " << id;
        // className() reports the most derived class that declares its own meta-object, so a
        // control of a subclass that declares one would fail this exact comparison.
        EXPECT_STREQ(control->metaObject()->className(), className) << "control " << id;
    }

    // These controls are created by the program at run time. If the template held one of them too,
    // the lookup by id would find a second widget.
    std::vector<int> madeByTheProgram = {kControlDisplay,           kControlGrid,
                                         kControlHorizontalCursors, kControlLinkCursors,
                                         kControlReferenceCursor,   kControlVerticalCursors,
                                         kControlTrackCursors};
    for (int ch = 0; ch < 2; ++ch) {
        madeByTheProgram.push_back(kControlFinePosition[ch]);
        madeByTheProgram.push_back(kControlCoarseOffset[ch]);
    }
    // Each of these ids must be absent from the template, not merely of another class.
    for (int id : madeByTheProgram) {
        EXPECT_EQ(ControlById<QWidget>(main.get(), id), nullptr) << "control " << id;
    }
}

TEST(Resources, MainTemplateIsOneFrontPanelOfSeparateAreas) {
    std::unique_ptr<QWidget> main(LoadTemplate(kTemplateMainWindow));
    ASSERT_NE(main, nullptr);
    // The client area is 644 by 449; every area must fit inside it and touch no other area.
    const QRect client(0, 0, 644, 449);
    EXPECT_EQ(main->size(), client.size());
    const char* names[] = {"bezel",         "area_vertical", "area_channels",
                           "area_timebase", "area_trigger",  "area_functions",
                           "area_cursors",  "area_datafile", "area_roll"};
    std::vector<QRect> areas;
    for (const char* name : names) {
        const QWidget* area = main->findChild<QWidget*>(name);
        ASSERT_NE(area, nullptr) << name;
        // Each area must be a direct child of the window, so its geometry is in window coordinates
        // and can be compared with the client rectangle.
        EXPECT_EQ(area->parentWidget(), main.get()) << name;
        EXPECT_TRUE(client.contains(area->geometry())) << name;
        // Each new area is compared with every area already placed. Nine areas give 36 pairs, and
        // a failure names both areas.
        for (std::size_t i = 0; i < areas.size(); ++i) {
            EXPECT_FALSE(areas[i].intersects(area->geometry())) << name << " and " << names[i];
        }
        areas.push_back(area->geometry());
    }
    // The vertical panel's position sliders sit at fixed places of the window: its area holds
    // them, between the switches above and below.
    const QRect vertical = main->findChild<QWidget*>("area_vertical")->geometry();
    // This rectangle spans x 581 to 632 and y 140 to 219.
    EXPECT_TRUE(vertical.contains(QRect(581, 140, 52, 80)));
}

TEST(Resources, EverySwitchBitmapThePointerAndTheIconArePresent) {
    // Every id in the inclusive range kBitmapFirst to kBitmapLast must load.
    for (int id = kBitmapFirst; id <= kBitmapLast; ++id) {
        const QPixmap bitmap = BitmapById(id);
        ASSERT_FALSE(bitmap.isNull()) << id;
        // The help bubble ground is the one bitmap exempt from the 24 by 18 switch face size.
        if (id != kBitmapHelpBubbleGround) {
            EXPECT_EQ(bitmap.size(), QSize(24, 18)) << id;
        }
    }
    // Every face the program shows has something drawn on it; an on/off pair differs.
    const std::pair<int, int> faces[] = {
        {kBitmapHorizontalCursors, kBitmapVerticalCursors},
        {kBitmapAutoVerticalOn, kBitmapAutoVerticalOff},
        {kBitmapRisingSlope, kBitmapFallingSlope},
        {kBitmapAcCoupling, kBitmapDcCoupling},
        {kBitmapProbe1To1, kBitmapProbe1To10},
        {kBitmapProbe1To100, kBitmapProbe1To10},
        {kBitmapRangePlus, kBitmapRangeMinus},
        {kBitmapStartRunning, kBitmapStartStopped},
        {kBitmapShieldingOn, kBitmapShieldingOff},
        {kBitmapPeakMaximumOn, kBitmapPeakMaximumOff},
        {kBitmapPeakMeanOn, kBitmapPeakMeanOff},
        {kBitmapPeakMinimumOn, kBitmapPeakMinimumOff},
        {kBitmapUpArrow, kBitmapDownArrow},
        {kBitmapGroundOn, kBitmapGroundOff},
        {kBitmapGrid, kBitmapBrowse},
        {kBitmapLevelToMiddle, kBitmapHelpBubbleGround},
    };
    // A pixel counts as drawn when its alpha is above 128. A 24 by 18 face has 432 pixels, of
    // which more than 10 must be drawn.
    auto opaquePixels = [](int id) {
        const QImage face = BitmapById(id).toImage();
        int opaque = 0;
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x) {
                opaque += qAlpha(face.pixel(x, y)) > 128;
            }
        }
        return opaque;
    };
    for (const auto& [first, second] : faces) {
        EXPECT_GT(opaquePixels(first), 10) << first;
        EXPECT_GT(opaquePixels(second), 10) << second;
        // Comparing the converted images compares pixel data, so two faces drawn identically from
        // different ids would fail here.
        EXPECT_NE(BitmapById(first).toImage(), BitmapById(second).toImage())
            << first << " and " << second;
    }
    // The pointer id is not in the bitmap range, and BitmapById returns a null pixmap for it, as
    // it does for the first id past kBitmapLast.
    EXPECT_TRUE(BitmapById(kPointerDisplay).isNull()) << "a pointer, not a bitmap";
    EXPECT_TRUE(BitmapById(kBitmapLast + 1).isNull());
    EXPECT_FALSE(IconById(kIconFrame).isNull());
    // The display pointer is a bitmap cursor whose hot spot is at 16,16. Id 1 gives the arrow
    // shape, the fallback asserted here.
    const QCursor pointer = PointerById(kPointerDisplay);
    EXPECT_EQ(pointer.shape(), Qt::BitmapCursor);
    EXPECT_EQ(pointer.hotSpot(), QPoint(16, 16));
    EXPECT_EQ(PointerById(1).shape(), Qt::ArrowCursor);
}

TEST(DisplayView, WatermarksArePaintedIntoThePictureThatIsShown) {
    ColourValues colours = DefaultColours();
    test::FakeDisplayHost host;
    // The one fake host is passed for all three host references of the view; its demo flag decides
    // whether watermarks are drawn.
    TDisplayView view(nullptr, colours, host, host, host);
    host.demo = true;
    // Invalidate(true) asks for a full repaint; the grab that follows makes the widget paint, so
    // the picture is up to date when its pixels are read.
    view.Display().Invalidate(true);
    const QImage first = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The count reads the display's own picture, not the grabbed image. That shows the watermark
    // is in the picture itself, in a 40 by 15 block starting at the given corner.
    auto greyPixels = [&](int x0, int y0) {
        int n = 0;
        for (int y = y0; y < y0 + 15; ++y) {
            for (int x = x0; x < x0 + 40; ++x) {
                n += view.Display().Picture().PixelAt(x, y) == colours[Index(ColourSlot::Grid)];
            }
        }
        return n;
    };
    EXPECT_GT(greyPixels(0, 0), 10);
    // The second block covers x 457 to 496 and y 241 to 255, near the opposite corner of the 500
    // by 256 place.
    EXPECT_GT(greyPixels(457, 241), 10);

    // A second full repaint after the picture was shown must still reach the display's pixels.
    view.Display().Invalidate(true);
    // demo is cleared after the invalidate but before the grab. A count of zero afterwards shows
    // the repaint happens at the grab, with the flag as it then stands.
    host.demo = false;
    const QImage second = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(greyPixels(0, 0), 0);
    EXPECT_NE(first, second);
    // The QImage wraps the picture's buffer without copying it. This is valid only while the view
    // lives, which it does to the end of the test.
    const QImage picture(reinterpret_cast<const uchar*>(view.Display().Picture().Bits()),
                         Raster::kWidth, Raster::kHeight, QImage::Format_RGB32);
    EXPECT_EQ(second, picture) << "the widget shows exactly the display's picture";
}

// A cursor dragged with the mouse follows the pointer to where it is let go, however fast the
// moves come: each move is drawn before the next is taken, even while the screen's frames are
// spaced for fast records.
TEST(DisplayView, ADraggedCursorEndsWhereThePointerIsLetGo) {
    ColourValues colours = DefaultColours();
    test::FakeDisplayHost host;
    TDisplayView view(nullptr, colours, host, host, host);
    // The view is shown and events are processed so that its first paint is done before the
    // horizontal cursors are enabled and the drag starts.
    view.show();
    view.Display().EnableHorizontalCursors(true);
    QApplication::processEvents();
    // The cursor's position is used as the pointer's y in widget coordinates, so the press lands
    // on the cursor.
    const int start = view.Display().CursorPos(CursorH1);
    // Each event goes to the view at x 100, and pending events are processed after it. The buttons
    // argument is the state after the event, which is why the release passes NoButton.
    auto send = [&](QEvent::Type type, int y, Qt::MouseButtons buttons) {
        const QPointF at(100, y);
        QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
        QApplication::processEvents();
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Six moves of 10 pixels each take the pointer from start+10 to start+60.
    for (int y = start + 10; y <= start + 60; y += 10) {
        send(QEvent::MouseMove, y, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, start + 60, Qt::NoButton);
    EXPECT_EQ(view.Display().CursorPos(CursorH1), start + 60);
}

TEST(DisplayView, PositionsComeFromAndGoToTheSettingsFile) {
    // The settings are written before the view exists, so the constructor's reading of them is
    // what is checked: cursor 0 at 40, cursor 3 at 300, and level mark 1 at 90.
    WriteSetting(key::CursorPosition[0], 40);
    WriteSetting(key::CursorPosition[3], 300);
    WriteSetting(key::TriggerLevel, 1, 90);
    ColourValues colours = DefaultColours();
    test::FakeDisplayHost host;
    {
        TDisplayView view(nullptr, colours, host, host, host);
        EXPECT_EQ(view.Display().CursorPos(CursorH1), 40);
        EXPECT_EQ(view.Display().CursorPos(CursorV2), 300);
        EXPECT_EQ(view.Display().LevelMark(1), 90);

        // Changing the file and calling LoadSettings shows a live view rereads it: the level mark
        // goes from 90 to 100.
        WriteSetting(key::TriggerLevel, 1, 100);
        view.LoadSettings();
        EXPECT_EQ(view.Display().LevelMark(1), 100);
        view.Display().MoveLevelMark(1, 60);
        view.SaveSettings();
        EXPECT_EQ(ReadSetting(key::TriggerLevel, 1), 60);
        // This move is never saved explicitly; the value 70 can only reach the file through the
        // view's destruction at the closing brace.
        view.Display().MoveLevelMark(1, 70);
    }
    EXPECT_EQ(ReadSetting(key::TriggerLevel, 1), 70) << "written when the display goes";
}

TEST(MainFrame, EveryCommandIsPresentAndOnlyBoundOnesAreEnabled) {
    DeviceRegistry registry;
    TMainFrameWindow frame("caption", new TMainWindow(registry));
    // There are 34 commands. Every one must exist and start disabled, since no handler is set yet.
    const int ids[] = {kCommandLoadDefaultSettings,
                       kCommandLoadSettingsFromFile,
                       kCommandSaveSettingsToFile,
                       kCommandPrintProtocol,
                       kCommandPrintPreview,
                       kCommandPrintSetUp,
                       kCommandCopyTraceValues,
                       kCommandSaveDisplayBitmap,
                       kCommandSaveDisplayBitmapWhite,
                       kCommandExportWaveformCsv,
                       kCommandOpenRollDataFile,
                       kCommandOpenCurrentRecording,
                       kCommandExit,
                       kCommandChangeDevice,
                       kCommandAddDevice,
                       kCommandDeleteDevice,
                       kCommandDetectDevices,
                       kCommandTestInstrument,
                       kCommandShielding,
                       kCommandColours,
                       kCommandHelpBubbles,
                       kCommandCompensationGenerator,
                       kCommandShapePrediction,
                       kCommandCalculator,
                       kCommandChat,
                       kCommandMeasurements,
                       kCommandRemoteControl,
                       kCommandHelpContents,
                       kCommandHelpKeywordSearch,
                       kCommandHelpOnUsingHelp,
                       kCommandInformation,
                       kCommandTechnicalSupport,
                       kCommandWebPage,
                       kCommandAbout};
    for (int id : ids) {
        QAction* action = frame.Command(id);
        ASSERT_NE(action, nullptr) << id;
        EXPECT_FALSE(action->isEnabled()) << id << " has no handler yet";
    }
    // Actions named "id" followed by digits are counted, so no command action exists beyond the 34
    // listed.
    EXPECT_EQ(frame.findChildren<QAction*>(QRegularExpression("^id\\d+$")).size(), std::size(ids));
    int calls = 0;
    // Setting a handler is what enables a command, and triggering it calls the handler once.
    frame.SetCommandHandler(kCommandCompensationGenerator, [&] { ++calls; });
    ASSERT_TRUE(frame.Command(kCommandCompensationGenerator)->isEnabled());
    frame.Command(kCommandCompensationGenerator)->trigger();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(frame.Command(kCommandCompensationGenerator)->isCheckable());
    EXPECT_TRUE(frame.Command(kCommandHelpBubbles)->isCheckable());
    EXPECT_FALSE(frame.Command(kCommandExit)->isCheckable());
    // An id that is not a command yields nullptr.
    EXPECT_EQ(frame.Command(999), nullptr);

    // The frame grows no larger than the client below its menu.
    EXPECT_EQ(frame.maximumWidth(), 644);
    // The height allows the menu bar's preferred height plus the 449 pixels of the main template's
    // client area; the width matches its 644.
    EXPECT_EQ(frame.maximumHeight(), frame.menuBar()->sizeHint().height() + 449);
}

// F1 in the main window outside a menu opens the help contents.
TEST(MainFrame, F1OutsideAMenuOpensTheHelpContents) {
    DeviceRegistry registry;
    TMainFrameWindow frame("caption", new TMainWindow(registry));
    new HelpCommands(frame);
    frame.show();
    frame.activateWindow();
    // The key must go to the active window, so the test waits for activation before clicking.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // A help window is recognised by a visible top-level widget whose title starts with "scope
    // Help".
    const auto helpShown = [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowTitle().startsWith("scope Help")) {
                return true;
            }
        }
        return false;
    };
    ASSERT_FALSE(helpShown());
    QTest::keyClick(&frame, Qt::Key_F1);
    EXPECT_TRUE(helpShown());
    // Every help window is closed, visible or not, so none is left over for the tests that follow.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowTitle().startsWith("scope Help")) {
            window->close();
        }
    }
}

// A function switch that is off opens its "Set to" dialog on a key that types or confirms, with
// the four channel buttons shown whole; the Alt of Alt+F (the File menu), F1 (help) and other
// combinations are left to the window.
TEST(FunctionSwitchKeys, OnlyTypingKeysOpenTheSetToDialogAndItsButtonsShowWhole) {
    // RTLD_NOW resolves all of the library's symbols at load, so a missing one fails here.
    // RTLD_LOCAL keeps its symbols out of the global namespace.
    void* functions = dlopen(K740FNC_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(functions, nullptr) << dlerror();
    BindFunctionLibrary(functions);
    {
        DeviceRegistry registry;
        TMainWindow window(registry);
        window.CreateChildren(DefaultColours(), functions);
        ASSERT_NE(window.Measuring()->FunctionView(), nullptr);
        QWidget* inverse = window.Measuring()->FunctionView()->Switch(1);
        ASSERT_NE(inverse, nullptr);
        // Alt+F, F1, Ctrl+S and a bare Alt must open nothing. Space, Return and a plain letter
        // must each open one dialog.
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            bool opens;
        } cases[] = {
            {Qt::Key_F, Qt::AltModifier, false},     {Qt::Key_F1, Qt::NoModifier, false},
            {Qt::Key_S, Qt::ControlModifier, false}, {Qt::Key_Alt, Qt::NoModifier, false},
            {Qt::Key_Space, Qt::NoModifier, true},   {Qt::Key_Return, Qt::NoModifier, true},
            {Qt::Key_A, Qt::NoModifier, true}};
        for (const auto& c : cases) {
            // Every dialog that comes up is noted and closed, however many a key opens.
            QStringList opened;
            QTimer closer;
            // A QTimer with interval 0 fires whenever the event loop is idle, including the nested
            // loop a modal dialog's exec runs. That is how a dialog opened by the key is reached
            // and rejected from inside.
            QObject::connect(&closer, &QTimer::timeout, [&opened] {
                if (QWidget* dialog = QApplication::activeModalWidget()) {
                    opened << dialog->windowTitle();
                    for (const QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
                        // A radio button narrower than its size hint has its text clipped, which
                        // the test reports as cut.
                        EXPECT_GE(button->width(), button->sizeHint().width())
                            << button->text().toStdString() << " is cut";
                    }
                    // Rejecting ends the dialog's exec, which lets keyClick return.
                    static_cast<QDialog*>(dialog)->reject();
                }
            });
            closer.start(0);
            QTest::keyClick(inverse, c.key, c.modifiers);
            QApplication::processEvents();
            // The timer is stopped before the next case, so it cannot take a dialog from another
            // key.
            closer.stop();
            // The list must be exactly one "Set to" or empty. A key that opened two dialogs would
            // fail even when one was expected.
            EXPECT_EQ(opened, c.opens ? QStringList{"Set to"} : QStringList{})
                << c.key << " opened " << opened.join(", ").toStdString();
        }
    }
    BindFunctionLibrary(nullptr);
    dlclose(functions);
}

// The print preview opened from the protocol dialog takes the input (it is modal over the still
// open dialog), comes 350 pixels wide and shows its Print button there.
TEST(PrintPreview, FromTheProtocolDialogItTakesInputAndShowsPrintAt350Pixels) {
    ColourValues colours = DefaultColours();
    test::FakeDisplayHost host;
    TDisplayView view(nullptr, colours, host, host, host);
    ReadoutModel readout;
    QWidget main;
    // The parent window is 644 by 470 and shown, so the printout's dialogs have a visible owner.
    main.resize(644, 470);
    main.show();
    TWindowPrintout printout(&main);
    QWidget* protocolDialog = nullptr;
    QPointer<QPrintPreviewDialog> preview;
    // The single shot fires inside the protocol dialog's modal loop that RunDialog starts below,
    // so everything here runs while that dialog is open.
    QTimer::singleShot(0, [&] {
        protocolDialog = QApplication::activeModalWidget();
        ASSERT_NE(protocolDialog, nullptr);
        auto* button = ControlById<QPushButton>(protocolDialog, kControlPrintPreview);
        ASSERT_NE(button, nullptr);
        button->click();
        QApplication::processEvents();
        // The preview is found among the visible top-level widgets. The QPointer becomes null if
        // the preview is deleted.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QPrintPreviewDialog*>(window);
                found && found->isVisible()) {
                preview = found;
            }
        }
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), preview.data())
            << "the protocol dialog would block the preview";
        EXPECT_EQ(preview->width(), 350);
        auto* bar = preview->findChild<QToolBar*>();
        ASSERT_NE(bar, nullptr);
        QWidget* print = nullptr;
        for (QAction* action : bar->actions()) {
            // The Print action is found by its translated text, so the lookup matches the text the
            // dialog itself uses.
            if (action->text() == QPrintPreviewDialog::tr("Print")) {
                print = bar->widgetForAction(action);
            }
        }
        ASSERT_NE(print, nullptr);
        EXPECT_TRUE(print->isVisible()) << "Print is behind the overflow arrow";
        // The button's right edge must lie within the toolbar, so it is not clipped at 350 pixels.
        EXPECT_LE(print->geometry().right(), bar->width());
        preview->close();
        QApplication::processEvents();
        // Once the preview is closed, the protocol dialog must be the modal widget again;
        // rejecting it then lets RunDialog return.
        EXPECT_EQ(QApplication::activeModalWidget(), protocolDialog);
        static_cast<QDialog*>(protocolDialog)->reject();
    });
    // The callback builds the sources from the view's display, the readout model and default
    // display colours; the cursor switch states are all default.
    printout.RunDialog(
        [&] {
            return ProtocolSources{&view.Display(), &readout, DisplayColours{}};
        },
        CursorSwitchStates{});
    // A non-null dialog shows the single shot ran, and so its checks were reached.
    EXPECT_NE(protocolDialog, nullptr);
}

TEST(MainWindowColours, ChannelColourBarsTakeAChangedTraceColour) {
    DeviceRegistry registry;
    TMainWindow window(registry);
    window.CreateChildren(DefaultColours());
    QPushButton* bar = ControlById<QPushButton>(&window, kControlChannelColour[0]);
    ASSERT_NE(bar, nullptr);
    // The bar's colour is read from the centre pixel of a fresh grab, so each call shows the bar
    // as it is painted now.
    const auto barColour = [bar] {
        const QImage image = bar->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    EXPECT_EQ(barColour(), QColor(0x00, 0xFF, 0x00));
    // The colour table is global, so it is saved here and restored at the end. Later tests then
    // see the defaults.
    const ColourValues saved = ColourTable();
    // A trace colour is packed as 0xRRGGBB: 0xFFA500 is red 0xFF, green 0xA5 and blue 0x00, which
    // is the colour expected after ShowColours.
    ColourTable()[Index(ColourSlot::TraceA)] = 0xFFA500;
    window.ShowColours();
    EXPECT_EQ(barColour(), QColor(0xFF, 0xA5, 0x00));
    ColourTable() = saved;
}

// The help bubble is the one help the panel's controls show: none carries a tool tip of its own,
// also after the sweep bar told the samples in view.
TEST(MainWindowHelp, NoControlShowsAToolTipBesideTheHelpBubble) {
    DeviceRegistry registry;
    TMainWindow window(registry);
    window.CreateChildren(DefaultColours());
    auto* sweep = ControlById<QScrollBar>(&window, kControlSweepBar);
    ASSERT_NE(sweep, nullptr);
    sweep->setValue(sweep->value() + sweep->pageStep());
    // Every descendant widget is checked, including controls the program makes at run time, not
    // only those from the template.
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        EXPECT_TRUE(control->toolTip().isEmpty())
            << control->objectName().toStdString() << ": " << control->toolTip().toStdString();
    }
}

// The main window over the simulated instrument, which the instrument layer runs when no
// instrument is attached.
struct SimulatedInstrument {
    // The flags are set after start-up, so the instrument layer treats the hardware as initialised
    // and absent, and runs its simulation.
    SimulatedInstrument() {
        InstrumentStartUp();
        InstrumentState.HardwareInitialised = true;
        InstrumentState.NoHardware = true;
    }
    ~SimulatedInstrument() { InstrumentShutDown(); }
};
struct SimulatedMainWindow {
    // Members are built in declaration order before this body runs: the instrument first, then the
    // registry, then the window. They are destroyed in reverse, so the window goes before the
    // instrument shuts down.
    SimulatedMainWindow() { window.CreateChildren(DefaultColours()); }
    SimulatedInstrument instrument;
    DeviceRegistry registry;
    TMainWindow window{registry};
};

// The data file panel's automatic box saves each new record in single and manual trigger mode
// (the timer saves in auto mode, nothing does in normal mode): the acquisition step runs the
// panel's save, under the name typed into the fields.
TEST(MainWindowAutoSave, EachNewRecordIsSavedInSingleAndManualTriggerMode) {
    SimulatedMainWindow simulated;
    TMainWindow& window = simulated.window;
    window.SetAcquisitionEnabled(true);
    // A simulated sine in the middle of the screen that crosses the trigger level of A.
    for (int ch = 0; ch < 2; ++ch) {
        SetVert2(ch, 127);
        SetVert1(ch, 127);
    }
    SetTriggerSource(0, 0, 1);
    SetTriggerLogic(0, 0, 1);
    SetTrigger(0, 128);
    // A shown channel to save.
    if (window.Channels()->Channel(0).State() == 0) {
        window.Channels()->Channel(0).Toggle();
    }
    auto* autoSave = ControlById<QCheckBox>(&window, kControlAutoSave);
    auto* name = ControlById<QLineEdit>(&window, kControlSaveName);
    auto* number = ControlById<QLineEdit>(&window, kControlSaveNumber);
    ASSERT_NE(autoSave, nullptr);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(number, nullptr);
    autoSave->setChecked(true);
    const struct {
        int mode;
        const char* name;
        bool saved;
    } cases[] = {{2, "single", true}, {3, "manual", true}, {1, "normal", false}};
    for (const auto& c : cases) {
        TriggerPanel& trigger = window.TimeTrigger()->Trigger();
        // SetNextMode chooses the mode and ToggleMode applies it. The assertion then confirms the
        // window reports that mode before any record is taken.
        trigger.SetNextMode(c.mode);
        trigger.ToggleMode();
        ASSERT_EQ(window.TimeTrigger()->TriggerMode(), c.mode) << c.name;
        name->setText(c.name);
        // With the number at 007, the first record saved is name.007 and the second name.008; for
        // example, single.007 and single.008.
        number->setText("007");
        const uint64_t before = window.RecordsTaken();
        // At most 200 steps are run, stopping once two records beyond the count before this case
        // are taken. Records from the previous case do not count.
        for (int i = 0; i < 200 && window.RecordsTaken() < before + 2; ++i) {
            window.AcquisitionStep();
        }
        ASSERT_GE(window.RecordsTaken(), before + 2) << c.name;
        const std::filesystem::path first = DataDirectory() + c.name + ".007";
        const std::filesystem::path second = DataDirectory() + c.name + ".008";

        // In normal mode both files must be missing, although the same two records were taken.
        EXPECT_EQ(std::filesystem::exists(first), c.saved) << first;
        EXPECT_EQ(std::filesystem::exists(second), c.saved) << second;
    }
}

TEST(InstrumentTestSetUp, ReachesTheTimeBaseBarAndTheTriggerPanelsConstants) {
    // The simulated instrument keeps the filter time the panel reads back.
    SimulatedMainWindow simulated;
    TMainWindow& window = simulated.window;
    DeviceRegistry& registry = simulated.registry;
    DeviceCommands commands(registry, window);
    TimeBaseBar& bar = window.TimeTrigger()->Bar();
    // Starting at the range maximum makes the set-up's move to 8 a real change of the bar.
    bar.MoveTo(bar.RangeMaximum()); // an equivalent-time base, where the filter does not apply
    ApplyTestSetUp(commands);
    // The time-base bar stands at position 8, shown and sent to the instrument.
    EXPECT_EQ(bar.Position(), 8);
    // The instrument's time base runs opposite to the bar's position. For example, a range maximum
    // of 20 at position 8 sends 12.
    EXPECT_EQ(InstrumentState.TimeBase, bar.RangeMaximum() - 8);
    const auto* scrollBar = ControlById<QScrollBar>(&window, kControlTimeBaseBar);
    ASSERT_NE(scrollBar, nullptr);
    EXPECT_EQ(scrollBar->value(), 8);
    const TriggerPanel& trigger = window.TimeTrigger()->Trigger();
    // The set-up leaves filter and counter in state 1, the filter constant at 8.0 in unit 1, and
    // the counter constant at 100.
    EXPECT_EQ(trigger.FilterState(), 1);
    EXPECT_DOUBLE_EQ(trigger.FilterConstant().value, 8.0);
    EXPECT_EQ(trigger.FilterUnit(), 1);
    EXPECT_EQ(trigger.CounterState(), 1);
    EXPECT_EQ(trigger.CounterConstant(), 100);
    // The edits show what the panel now holds.
    const auto* filter = ControlById<TXEdit>(&window, kControlFilterConstant);
    const auto* counter = ControlById<TXEdit>(&window, kControlCounterConstant);
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(counter, nullptr);
    // The filter edit must show exactly the text the panel keeps for its constant, not a number of
    // its own formatting.
    EXPECT_EQ(filter->text().toStdString(), trigger.FilterConstant().text);
    EXPECT_EQ(counter->text().toStdString(), "100");
    // The probes stand at 1:10, also after a second run.
    for (int run = 1; run <= 2; ++run) {
        for (int channel = 0; channel < 2; ++channel) {
            EXPECT_EQ(window.Vertical()->Probe(channel), 1) << "run " << run << ", " << channel;
        }
        ApplyTestSetUp(commands);
    }
}

TEST(MainWindowPointer, TheBusyPointerShowsOverTheSwitchesToo) {
    DeviceRegistry registry;
    TMainWindow window(registry);
    window.CreateChildren(DefaultColours());
    std::vector<const TSwitch*> switches;
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        // The switches are found by type among all descendants. More than 40 must exist, so the
        // check covers the panel and not a few stray controls.
        if (const auto* control = dynamic_cast<const TSwitch*>(child)) {
            switches.push_back(control);
        }
    }
    ASSERT_GT(switches.size(), 40u);
    window.SetBusyPointer(true);
    for (const TSwitch* control : switches) {
        EXPECT_EQ(control->cursor().shape(), Qt::WaitCursor) << control->Id();
    }
    EXPECT_EQ(window.DisplayView()->cursor().shape(), Qt::WaitCursor);
    window.SetBusyPointer(false);
    for (const TSwitch* control : switches) {
        EXPECT_EQ(control->cursor().shape(), Qt::ArrowCursor) << control->Id();
    }
    // Clearing the busy pointer gives the switches the arrow again, but gives the display its
    // bitmap pointer, not the arrow.
    EXPECT_EQ(window.DisplayView()->cursor().shape(), PointerById(kPointerDisplay).shape())
        << "the display has its own pointer back";
}

TEST(ReadoutLabels, AFunctionNameTakesTheRowWhileTheReadoutsAreHidden) {
    void* functions = dlopen(K740FNC_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(functions, nullptr) << dlerror();
    BindFunctionLibrary(functions);
    DeviceRegistry registry;
    TMainWindow window(registry);
    window.CreateChildren(DefaultColours());
    ReadoutModel& readout = window.Readout();
    for (int channel = 0; channel < 2; ++channel) {
        const int first = kControlChannelTexts[channel];
        // The function name takes the first of the channel's four labels. The row's right end is
        // taken from the fourth label, three ids further on.
        auto* name = ControlById<QLabel>(&window, first);
        auto* last = ControlById<QLabel>(&window, first + 3);
        ASSERT_NE(name, nullptr);
        ASSERT_NE(last, nullptr);
        const QRect place = name->geometry();
        const int rowEnd = last->geometry().right();
        // Ten function ids, kFunctionIdBase+1 to kFunctionIdBase+10, are shown in turn. Each name
        // must fit its label and stay within the row.
        for (int n = 1; n <= 10; ++n) {
            readout.ShowFunctionName(channel, kFunctionIdBase + n);
            const QString text = name->text();
            EXPECT_EQ(text, QString::fromUtf8(FunctionTextById(kFunctionIdBase + n)));
            EXPECT_GE(name->contentsRect().width(), name->fontMetrics().horizontalAdvance(text))
                << text.toStdString();
            EXPECT_LE(name->geometry().right(), rowEnd) << "the name stays in its own row";
            // ShowChannel puts the labels back, so every name starts from the same place.
            readout.ShowChannel(channel, true);
            EXPECT_EQ(name->geometry(), place) << "the read-outs back in their places";
        }
    }
    BindFunctionLibrary(nullptr);
    dlclose(functions);
}

// A number typed into the counter or filter constant without Enter is where their step buttons
// start; an HT length typed as letters shows the 0 it applies.
TEST(TriggerEdits, StepButtonsStartFromTheNumberTypedAndLettersShowZero) {
    SimulatedMainWindow simulated;
    TMainWindow& window = simulated.window;
    const TriggerPanel& trigger = window.TimeTrigger()->Trigger();
    auto* counter = ControlById<TXEdit>(&window, kControlCounterConstant);
    auto* counterUp = ControlById<QWidget>(&window, kControlCounterConstantUp);
    auto* filter = ControlById<TXEdit>(&window, kControlFilterConstant);
    auto* filterUp = ControlById<QWidget>(&window, kControlFilterConstantUp);
    auto* ht = ControlById<TXEdit>(&window, kControlHtLength);
    ASSERT_TRUE(counter && counterUp && filter && filterUp && ht);
    window.TimeTrigger()->Bar().MoveTo(10);

    // The applied value must differ from 77, or the check that typing alone applies nothing would
    // prove nothing.
    const int applied = trigger.CounterConstant();
    ASSERT_NE(applied, 77);
    // Selecting all first makes the typed text replace what the edit showed.
    counter->selectAll();
    QTest::keyClicks(counter, "77");
    ASSERT_EQ(trigger.CounterConstant(), applied) << "typing alone applies nothing";
    // The click first takes the typed 77 and then steps it by one, so the constant becomes 78 and
    // the edit shows it.
    QTest::mouseClick(counterUp, Qt::LeftButton);
    QCoreApplication::processEvents(); // the edits show their models after each click
    EXPECT_EQ(trigger.CounterConstant(), 78);
    EXPECT_EQ(counter->text(), "78");

    filter->selectAll();
    QTest::keyClicks(filter, "77");
    QTest::mouseClick(filterUp, Qt::LeftButton);
    QCoreApplication::processEvents();
    // 77 entered in the unit shown, then one step of the instrument up.
    EXPECT_GT(trigger.FilterSetting(), 77000.0);
    EXPECT_EQ(filter->text().toStdString(), trigger.FilterConstant().text);

    ht->selectAll();
    // Letters are not a number, so the HT length becomes 0 and the edit is rewritten to show that
    // 0.
    QTest::keyClicks(ht, "abc");
    QCoreApplication::processEvents();
    EXPECT_EQ(ht->text(), "0");
    EXPECT_EQ(trigger.HtLength(), 0);
}

// What SIGTERM or SIGHUP does to a signal's action: the handler in force.
void (*Handler(int signal))(int) {
    // Passing nullptr as the new action only reads the current one. sa_handler then holds SIG_IGN
    // or SIG_DFL when those were set with std::signal.
    struct sigaction action = {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

// The first SIGTERM or SIGHUP runs the close on the event loop, not inside the handler, and gives
// both signals their default action back, so that a second one ends the program at once; the
// object's end restores the handlers that were there before.
TEST(TerminationSignals, FirstSignalClosesOnTheLoopAndASecondEndsAtOnce) {
    // Each signal is tested in turn. Both are set to ignore first, so that what the object
    // restores can be compared with a known earlier handler.
    for (int signal : {SIGTERM, SIGHUP}) {
        std::signal(SIGTERM, SIG_IGN);
        std::signal(SIGHUP, SIG_IGN);
        int closes = 0;
        {
            TerminationSignals bridge([&closes] { ++closes; });
            EXPECT_NE(Handler(signal), SIG_IGN);
            // raise runs the handler before it returns. closes still at 0 shows the close was
            // deferred to the event loop rather than run inside the handler.
            std::raise(signal);
            EXPECT_EQ(closes, 0) << signal;
            EXPECT_EQ(Handler(SIGTERM), SIG_DFL) << signal;
            EXPECT_EQ(Handler(SIGHUP), SIG_DFL) << signal;
            // Events are processed until the close runs. One more round then shows it runs once
            // only.
            EXPECT_TRUE(test::WaitUntil([&] {
                QCoreApplication::processEvents();
                return closes > 0;
            }));
            QCoreApplication::processEvents();
            EXPECT_EQ(closes, 1) << signal;
        }
        // Leaving the block destroys the object, which puts back the ignore handlers set at the
        // top of the loop.
        EXPECT_EQ(Handler(SIGTERM), SIG_IGN) << signal;
        EXPECT_EQ(Handler(SIGHUP), SIG_IGN) << signal;
    }
    // Both signals get their default action back, so later tests do not inherit the ignore set
    // here.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

} // namespace
} // namespace k740
