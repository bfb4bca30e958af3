// The three calls of the FFT library: nothing shown and 0 returned while it is off; the window
// with a spectrum while it is on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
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

TEST(K740Fft, RedrawReturnsZeroAndShowsNothingUnlessInitialised) {
    int argc = 1;
    char name[] = "k740fft_test";
    char* argv[] = {name};
    QApplication app(argc, argv);
    std::vector<uint8_t> a(32768, 128), b(32768, 128);
    const int32_t ranges[2] = {3, 3}, probes[2] = {0, 0};
    auto redraw = [&] {
        return k740fft_redraw(nullptr, 14, 20, 380, 1, 0, ranges, a.data(), b.data(), probes, 512);
    };
    EXPECT_EQ(redraw(), 0);
    EXPECT_EQ(SpectrumWindow(), nullptr);

    k740fft_init();
    QWidget* window = SpectrumWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    QApplication::processEvents(); // on the screen
    EXPECT_EQ(redraw(), 0);
    EXPECT_NE(redraw(), 0) << "busy until the spectrum has been painted";
    QApplication::processEvents();
    window->repaint();
    EXPECT_EQ(redraw(), 0);

    // Minimised, the window is not painted: it must not hold the records back.
    window->showMinimized();
    QApplication::processEvents();
    EXPECT_EQ(redraw(), 0);
    EXPECT_EQ(redraw(), 0) << "no paint to wait for while minimised";
    window->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(redraw(), 0);
    EXPECT_NE(redraw(), 0) << "shown again, it waits for its paint";

    k740fft_deinit();
    EXPECT_EQ(SpectrumWindow(), nullptr);
    EXPECT_EQ(redraw(), 0);
}

} // namespace
