// The main window on a screen of any device pixel ratio (run at QT_SCALE_FACTOR 1 and 2): the
// window keeps its logical layout and scales as one, and the display's raster is shown with every
// pixel as a sharp block of the ratio's size, its content unchanged.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/panel_views/display_view.h"
#include "app/resources/resource_library.h"
#include "app/shell/main_window.h"
#include "devices/device_registry.h"
#include "ids/control_ids.h"
#include "instrument/instrument_state.h"
#include "settings/colour_table.h"
#include "support/qt_test_environment.h"

namespace k740 {
namespace {

const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new test::QtTestEnvironment());

TEST(HighDpi, WindowScalesAsOneAndTheDisplayStaysSharp) {
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    const double ratio = std::atof(factor ? factor : "1");
    ColourValues colours = DefaultColours();
    DeviceRegistry registry;
    TMainWindow window(registry);
    window.CreateChildren(colours);
    window.show();
    QApplication::processEvents();
    ASSERT_DOUBLE_EQ(window.devicePixelRatioF(), ratio);

    // The layout is in logical pixels: the same at every ratio as the template draws it.
    std::unique_ptr<QWidget> form(LoadTemplate(kTemplateMainWindow));
    ASSERT_NE(form, nullptr);
    TDisplayView& view = *window.DisplayView();
    EXPECT_EQ(view.size(), QSize(500, 256));
    EXPECT_EQ(
        view.mapTo(&window, QPoint(0, 0)),
        ControlById<QWidget>(form.get(), kControlDisplayPlace)->mapTo(form.get(), QPoint(0, 0)));
    for (int id : {kControlChannelTexts[0], kControlChannelTexts[0] + kDifference,
                   kControlTimeTexts, kControlChannelColour[1], kControlDeviceInUse}) {
        const QWidget* live = ControlById<QWidget>(&window, id);
        const QWidget* drawn = ControlById<QWidget>(form.get(), id);
        ASSERT_NE(live, nullptr) << id;
        ASSERT_NE(drawn, nullptr) << id;
        EXPECT_EQ(live->mapTo(&window, QPoint(0, 0)), drawn->mapTo(form.get(), QPoint(0, 0)))
            << "control " << id;
    }

    // A picture with a trace, grid and both watermarks: every picture pixel becomes a
    // ratio x ratio block of its own colour.
    std::vector<uint8_t> a(kTraceCapacity), b(kTraceCapacity);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<uint8_t>(128 + 90 * std::sin(static_cast<double>(i) * 0.07));
        b[i] = static_cast<uint8_t>(i * 3);
    }
    TDisplay& display = view.Display();
    display.SetGrid(true);
    display.SetLineMode(true);
    display.ShowChannel(0, true);
    display.ShowChannel(1, true);
    display.SetData(a.data(), b.data(), 0, 0, 0, false);
    display.Invalidate(true);
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture(reinterpret_cast<const uchar*>(view.Display().Picture().Bits()),
                         Raster::kWidth, Raster::kHeight, QImage::Format_RGB32);
    const int scale = static_cast<int>(ratio);
    ASSERT_EQ(shown.size(), picture.size() * scale);
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            differing += shown.pixel(x, y) != picture.pixel(x / scale, y / scale);
        }
    }
    EXPECT_EQ(differing, 0) << "the raster is shown scaled without smoothing";
    std::set<QRgb> seen;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            seen.insert(picture.pixel(x, y));
        }
    }
    EXPECT_GE(seen.size(), 3u) << "background, grid and traces are all in the picture";
}

} // namespace
} // namespace k740
