// The measurements window (offscreen): a column per shown channel and a row per chosen
// measurement in the read-outs' units, clipped values marked, the choice kept in the settings
// file, and the log of every record.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <numbers>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "app/dialogs/measurements_window.h"
#include "settings/pfile.h"
#include "settings/settings_location.h"
#include "support/qt_test_environment.h"
#include "support/temp_dir.h"

namespace k740 {
namespace {

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(
    new test::QtTestEnvironment(test::QtTestEnvironment::Libraries::ResourcesAndTexts));

// A: a sine of 200 levels peak to peak with a period of 200 samples at 100 mV/div and 10 us/div
// (625 mV, 25 kHz); B: flat.
struct Records {
    std::vector<uint8_t> a = std::vector<uint8_t>(32000);
    std::vector<uint8_t> b = std::vector<uint8_t>(32000, 140);
    bool showB = true;
    int amplitude = 100;
    Records() { SetAmplitude(100); }
    void SetAmplitude(int levels) {
        for (size_t i = 0; i < a.size(); ++i) {
            const double v = 128 + levels * std::sin(2 * std::numbers::pi * double(i) / 200);
            a[i] = static_cast<uint8_t>(std::clamp(std::lround(v), 1L, 255L));
        }
    }
    RecordSnapshot Snapshot() const {
        RecordSnapshot r;
        r.timeBase = 11;
        r.channels[0] = {true, a.data(), a.size(), 3, 0, true, ScaleOf(3, 0, 11)};
        r.channels[1] = {showB, b.data(), b.size(), 3, 0, true, ScaleOf(3, 0, 11)};
        return r;
    }
};

void SetStoredChoice(const std::string& text) {
    TPFile(kMeasurementsSection, ProfileFileName()).WriteString(kMeasurementsChoiceKey, text);
}

TEST(MeasurementsWindow, ColumnsPerShownChannelRowsPerChoice) {
    SetStoredChoice("Vpp,Freq,Rise");
    Records records;
    TMeasurementsWindow window(nullptr, [&records] { return records.Snapshot(); });
    ASSERT_EQ(window.RowCount(), 3);
    ASSERT_EQ(window.ColumnCount(), 2);
    EXPECT_EQ(window.CellText(0, 0), "625 mV");
    EXPECT_EQ(window.CellText(1, 0), "25.00 kHz");
    // 10 to 90 % of a sine is 0.2952 of its period of 40 us, to within half a sample.
    const QString rise = window.CellText(2, 0);
    EXPECT_TRUE(rise.endsWith(" us")) << rise.toStdString();
    EXPECT_NEAR(rise.split(' ')[0].toDouble(), 11.807, 0.1) << rise.toStdString();
    EXPECT_EQ(window.CellText(0, 1), "0.0 mV");
    EXPECT_EQ(window.CellText(1, 1), "---");
    EXPECT_EQ(window.CellText(2, 1), "---");

    records.showB = false;
    records.SetAmplitude(200);
    QTest::qWait(110); // the table changes at most every 100 ms
    window.RecordArrived();
    ASSERT_EQ(window.ColumnCount(), 1);
    EXPECT_EQ(window.CellText(0, 0), "793 mV clipped");
    EXPECT_EQ(window.CellText(1, 0), "25.00 kHz");
    const auto* table = window.findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->item(0, 0)->foreground().color(), QColor(255, 0, 0));
    EXPECT_NE(table->item(1, 0)->foreground().color(), QColor(255, 0, 0));
}

TEST(MeasurementsWindow, ChoiceFromTheMenuIsKeptInTheSettings) {
    SetStoredChoice("Vpp");
    Records records;
    {
        TMeasurementsWindow window(nullptr, [&records] { return records.Snapshot(); });
        auto* choose = window.findChild<QToolButton*>();
        ASSERT_NE(choose, nullptr);
        ASSERT_NE(choose->menu(), nullptr);
        for (QAction* action : choose->menu()->actions()) {
            if (action->text() == "Duty cycle") {
                action->trigger();
            }
        }
        QApplication::processEvents();
        EXPECT_EQ(window.RowCount(), 2);
        EXPECT_EQ(window.CellText(1, 0), "50.0 %");
    }
    EXPECT_EQ(
        TPFile(kMeasurementsSection, ProfileFileName()).ReadString(kMeasurementsChoiceKey, 256, ""),
        "Vpp,Duty");
    TMeasurementsWindow again(nullptr, [&records] { return records.Snapshot(); });
    EXPECT_EQ(again.RowCount(), 2);
}

TEST(MeasurementsWindow, LogHasALinePerRecord) {
    SetStoredChoice("Vpp,Freq");
    Records records;
    test::TempDir dir;
    const std::string path = dir / "log.csv";
    {
        TMeasurementsWindow window(nullptr, [&records] { return records.Snapshot(); });
        ASSERT_EQ(window.StartLog(path), "");
        for (int i = 0; i < 25; ++i) {
            window.RecordArrived();
        }
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines[0], "time,A Peak-to-peak (V),A Frequency (Hz),B Peak-to-peak (V),"
                        "B Frequency (Hz)");
    EXPECT_EQ(lines[25].substr(lines[25].find(',')), ",0.625,25000,0,");
}

// A log write that fails (here: beyond the first kilobyte of a file, as on a full disk) is told
// once, and only after the record's acquisition step is over: a box opened inside the step would
// hold the acquisition until it is closed.
TEST(MeasurementsWindow, AFailedLogWriteIsToldOnceAfterTheStep) {
    SetStoredChoice("Vpp,Freq");
    Records records;
    test::TempDir dir;
    bool inStep = false;
    std::vector<bool> boxes; // for each box shown: whether it came during a step
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            boxes.push_back(inStep);
            box->close();
        }
    });
    closer.start(5);
    {
        TMeasurementsWindow window(nullptr, [&records] { return records.Snapshot(); });
        ASSERT_EQ(window.StartLog(dir / "log.csv"), "");
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        // Long enough for the lines that wait in memory to be written.
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(3 * MeasurementLog::kFlushAfterMs);
        while (std::chrono::steady_clock::now() < end) {
            inStep = true;
            window.RecordArrived();
            inStep = false;
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    ASSERT_EQ(boxes.size(), 1u) << "told once";
    EXPECT_FALSE(boxes[0]) << "told after the step, not inside it";
}

} // namespace
} // namespace k740
