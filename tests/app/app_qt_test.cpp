// Qt side of the shell (offscreen): the resource library by id, and the display widget, whose
// watermarks are painted into the display's own picture and shown unchanged.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <memory>

#include "app/resources/resource_library.h"
#include "app/shell/display_view.h"
#include "app/shell/main_frame_window.h"
#include "app/shell/main_window.h"
#include "app/startup/shell_flags.h"
#include "ids/command_ids.h"
#include "settings/colour_table.h"
#include "settings/settings_keys.h"
#include "support/qt_test_environment.h"

namespace k740 {
namespace {

const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new test::QtTestEnvironment());

TEST(Resources, TemplatesCarryTheirControlIds) {
    struct {
        int id;
        std::vector<int> controls;
        bool dialog;
    } cases[] = {
        {3000, {6001, 5069, 5072, 5073, 5076, 5085, 5088, 5109, 5110, 5120, 5121}, false},
        {3005, {1, 2}, true},
        {3020, {1}, true},
        {3030, {100, 101}, true},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QWidget> form(LoadTemplate(c.id));
        ASSERT_NE(form, nullptr) << c.id;
        EXPECT_EQ(qobject_cast<QDialog*>(form.get()) != nullptr, c.dialog) << c.id;
        EXPECT_EQ(form->font().family(), "DejaVu Sans") << c.id;
        for (int control : c.controls) {
            EXPECT_NE(ControlById<QWidget>(form.get(), control), nullptr)
                << c.id << " control " << control;
        }
    }
    std::unique_ptr<QWidget> main(LoadTemplate(3000));
    const QWidget* strip = ControlById<QWidget>(main.get(), 6001);
    EXPECT_EQ(strip->geometry(), QRect(72, 40, 500, 256)) << "the display's place";
    EXPECT_NE(ControlById<QComboBox>(main.get(), 5120), nullptr);
    EXPECT_EQ(LoadTemplate(2999), nullptr);
}

TEST(Resources, MainTemplateIsOneFrontPanelOfSeparateAreas) {
    std::unique_ptr<QWidget> main(LoadTemplate(3000));
    ASSERT_NE(main, nullptr);
    const QRect client(0, 0, 644, 449);
    EXPECT_EQ(main->size(), client.size());
    const char* names[] = {"bezel",         "area_vertical", "area_channels",
                           "area_timebase", "area_trigger",  "area_functions",
                           "area_cursors",  "area_datafile", "area_roll"};
    std::vector<QRect> areas;
    for (const char* name : names) {
        const QWidget* area = main->findChild<QWidget*>(name);
        ASSERT_NE(area, nullptr) << name;
        EXPECT_EQ(area->parentWidget(), main.get()) << name;
        EXPECT_TRUE(client.contains(area->geometry())) << name;
        for (std::size_t i = 0; i < areas.size(); ++i) {
            EXPECT_FALSE(areas[i].intersects(area->geometry())) << name << " and " << names[i];
        }
        areas.push_back(area->geometry());
    }
    // The vertical panel's position sliders sit at fixed places of the window: its area holds
    // them, between the switches above and below.
    const QRect vertical = main->findChild<QWidget*>("area_vertical")->geometry();
    EXPECT_TRUE(vertical.contains(QRect(581, 140, 52, 80)));
}

TEST(Resources, EverySwitchBitmapThePointerAndTheIconArePresent) {
    for (int id = 30001; id <= 30056; ++id) {
        const QPixmap bitmap = BitmapById(id);
        ASSERT_FALSE(bitmap.isNull()) << id;
        if (id != 30017) {
            EXPECT_EQ(bitmap.size(), QSize(24, 18)) << id;
        }
    }
    // Faces in use have something drawn on them; an on/off pair differs.
    for (int id : {30001, 30005, 30018, 30030, 30048, 30056}) {
        const QImage face = BitmapById(id).toImage();
        int opaque = 0;
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x) {
                opaque += qAlpha(face.pixel(x, y)) > 128;
            }
        }
        EXPECT_GT(opaque, 10) << id;
    }
    EXPECT_NE(BitmapById(30031).toImage(), BitmapById(30032).toImage());
    EXPECT_TRUE(BitmapById(30000).isNull()) << "30000 is a pointer, not a bitmap";
    EXPECT_TRUE(BitmapById(30057).isNull());
    EXPECT_FALSE(IconById(3000).isNull());
    const QCursor pointer = PointerById(30000);
    EXPECT_EQ(pointer.shape(), Qt::BitmapCursor);
    EXPECT_EQ(pointer.hotSpot(), QPoint(16, 16));
    EXPECT_EQ(PointerById(1).shape(), Qt::ArrowCursor);
}

TEST(DisplayView, WatermarksArePaintedIntoThePictureThatIsShown) {
    ColourValues colours = DefaultColours();
    TDisplayView view(nullptr, colours);
    // The demo flag is the program's own: put back as it was, however the test ends.
    struct RestoreDemoMode {
        bool previous = DemoMode;
        ~RestoreDemoMode() { DemoMode = previous; }
    } restore;
    DemoMode = true;
    view.Display().Invalidate(true);
    const QImage first = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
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
    EXPECT_GT(greyPixels(457, 241), 10);

    // A second full repaint after the picture was shown must still reach the display's pixels.
    view.Display().Invalidate(true);
    DemoMode = false;
    const QImage second = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(greyPixels(0, 0), 0);
    EXPECT_NE(first, second);
    const QImage picture(reinterpret_cast<const uchar*>(view.Display().Picture().Bits()),
                         Raster::kWidth, Raster::kHeight, QImage::Format_RGB32);
    EXPECT_EQ(second, picture) << "the widget shows exactly the display's picture";
}

TEST(DisplayView, PositionsComeFromAndGoToTheSettingsFile) {
    WriteSetting(key::CursorPosition[0], 40);
    WriteSetting(key::CursorPosition[3], 300);
    WriteSetting(key::TriggerLevel, 1, 90);
    ColourValues colours = DefaultColours();
    {
        TDisplayView view(nullptr, colours);
        EXPECT_EQ(view.Display().CursorPos(CursorH1), 40);
        EXPECT_EQ(view.Display().CursorPos(CursorV2), 300);
        EXPECT_EQ(view.Display().LevelMark(1), 90);

        WriteSetting(key::TriggerLevel, 1, 100);
        view.LoadSettings();
        EXPECT_EQ(view.Display().LevelMark(1), 100);
        view.Display().MoveLevelMark(1, 60);
        view.SaveSettings();
        EXPECT_EQ(ReadSetting(key::TriggerLevel, 1), 60);
        view.Display().MoveLevelMark(1, 70);
    }
    EXPECT_EQ(ReadSetting(key::TriggerLevel, 1), 70) << "written when the display goes";
}

TEST(MainFrame, EveryCommandIsPresentAndOnlyBoundOnesAreEnabled) {
    DeviceRegistry registry;
    TMainFrameWindow frame("caption", new TMainWindow(registry));
    const int ids[] = {kCommandLoadDefaultSettings,
                       kCommandLoadSettingsFromFile,
                       kCommandSaveSettingsToFile,
                       kCommandPrintProtocol,
                       kCommandPrintPreview,
                       kCommandPrintSetUp,
                       kCommandCopyTraceValues,
                       kCommandSaveDisplayBitmap,
                       kCommandSaveDisplayBitmapWhite,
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
    EXPECT_EQ(frame.findChildren<QAction*>(QRegularExpression("^id\\d+$")).size(), std::size(ids));
    int calls = 0;
    frame.SetCommandHandler(kCommandCompensationGenerator, [&] { ++calls; });
    ASSERT_TRUE(frame.Command(kCommandCompensationGenerator)->isEnabled());
    frame.Command(kCommandCompensationGenerator)->trigger();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(frame.Command(kCommandCompensationGenerator)->isCheckable());
    EXPECT_TRUE(frame.Command(kCommandHelpBubbles)->isCheckable());
    EXPECT_FALSE(frame.Command(kCommandExit)->isCheckable());
    EXPECT_EQ(frame.Command(999), nullptr);

    // The frame grows no larger than the client below its menu.
    EXPECT_EQ(frame.maximumWidth(), 644);
    EXPECT_EQ(frame.maximumHeight(), frame.menuBar()->sizeHint().height() + 449);
}

} // namespace
} // namespace k740
