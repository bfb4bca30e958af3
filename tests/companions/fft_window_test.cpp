// The spectrum window drawn offscreen: its amplitude scale holds the traces of the largest range.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cmath>
#include <numbers>
#include <vector>

#include "k740fft.h"

namespace {

QWidget* SpectrumWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowTitle().contains("Spectrum")) {
            return w;
        }
    }
    return nullptr;
}

// First and last row of the plot: those of its solid left edge, the grey column drawn over the
// most rows.
std::pair<int, int> PlotRows(const QImage& image) {
    int edge = 0;
    int most = 0;
    for (int x = 0; x < image.width(); ++x) {
        int grey = 0;
        for (int y = 0; y < image.height(); ++y) {
            grey += image.pixelColor(x, y) == QColor(90, 90, 90) ? 1 : 0;
        }
        if (grey > most) {
            most = grey;
            edge = x;
        }
    }
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(edge, y) == QColor(90, 90, 90)) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    return {top, bottom};
}

TEST(SpectrumWindow, AFullScaleSineAtTheLargestRangeStaysBelowTheTop) {
    int argc = 1;
    char name[] = "fft_window_test";
    char* argv[] = {name};
    QApplication app(argc, argv);
    constexpr int kLength = 4096;
    std::vector<uint8_t> a(32768, 128);
    for (int i = 0; i < kLength; ++i) {
        a[i] = static_cast<uint8_t>(
            std::lround(128 + 127 * std::sin(2 * std::numbers::pi * 40 * i / kLength)));
    }
    const int32_t ranges[2] = {8, 8}, probes[2] = {2, 2}; // 500 V/div
    k740fft_init();
    QWidget* window = SpectrumWindow();
    ASSERT_NE(window, nullptr);
    QApplication::processEvents(); // on the screen
    ASSERT_EQ(k740fft_redraw(nullptr, 14, 0, 500, 8, 0, ranges, a.data(), nullptr, probes, kLength),
              0);
    const QImage image = window->grab().toImage();
    const auto [top, bottom] = PlotRows(image);
    ASSERT_GT(top, 0);
    ASSERT_GT(bottom, top + 50);
    // The highest point of the green trace of A.
    int highest = bottom;
    for (int y = top; y <= bottom && highest == bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() > 100 && c.red() < 60 && c.blue() < 60) {
                highest = y;
                break;
            }
        }
    }
    EXPECT_GT(highest, top + 2) << "the peak is cut off at the top of the scale";
    EXPECT_LT(highest, top + (bottom - top) / 10) << "the peak lies in the top division";
    k740fft_deinit();
}

} // namespace
