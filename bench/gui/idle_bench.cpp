// The main program's own CPU use and its records and repaints per second, with the real program
// objects and message loop (offscreen) and the virtual instrument served by zulepbd, at a few
// time bases. Each time base runs in a fresh child process, so each figure is one program's.
// Beside the program's own paced loop, each time base is also run with the steps driven by a
// zero-time timer (the loop that polls without ever resting, as the program once did), and the
// paced loop's records per second are printed as a ratio to that loop's.
// The machine's load average is printed with each line: on a shared machine the records per
// second at fast time bases depend on it. So are zulepbd's CPU use and the CPU time each record
// costs in the program and in zulepbd.
// Usage: idle_bench [SECONDS [SIGNALS_FILE]] (default 5 measured seconds after 2 seconds of
// settling). The signals file goes to zulepbd; by default channel A has a 100 kHz sine, so that
// a record never waits long for its trigger (with a 1 kHz sine fast time bases could not exceed
// 1000 records per second) and the rate is the one the program and the port allow.
// At the end the display path is run in process (an acquisition step that takes the record from
// memory, the drawing and the paint, as gui_bench times it) and the live rates at the fast time
// bases are printed as ratios to its rate.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/panel_views/display_view.h"
#include "app/resources/resource_library.h"
#include "app/shell/main_window.h"
#include "app/shell/oscilloscope_app.h"
#include "display_path.h"
#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_operations.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "texts/texts.h"

namespace k740 {
namespace {

constexpr int kSettleMs = 2000;

struct TimeBaseCase {
    int index;
    const char* name;
};
constexpr TimeBaseCase kCases[] = {
    {20, "10 ns/div"}, {14, "1 us/div"}, {5, "1 ms/div"}, {0, "50 ms/div"}};

// Counts the paint events of one widget.
class PaintCounter : public QObject {
public:
    long paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// CPU seconds another process has used (user and system time from /proc), 0 when unknown.
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command name, which ends with the last ')': state is field 3,
    // utime and stime are fields 14 and 15.
    const size_t end = line.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(end + 2));
    std::string field;
    double ticks = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n >= 14)
            ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

enum class Loop { Paced, Spinning };

constexpr const char* kDefaultSignals = "A sine frequency=100000 amplitude=1\n";

// Records per second of the display path in process, over `seconds`; written to `figureFile`.
int MeasureDisplayPath(const std::string& figureFile, int seconds, int argc, char** argv) {
    QApplication qt(argc, argv);
    bench::DisplayPath path(1, false, 0);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    long records = 0;
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
        path.Record();
        ++records;
    }
    const double rate =
        static_cast<double>(records) / std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("display path in process (zoom 1, one screen): %.0f records /s\n", rate);
    std::fflush(stdout);
    std::ofstream(figureFile) << rate;
    return 0;
}

// One program run at one time base: prints its line, writes the records per second to
// `figureFile` and returns the exit status.
int MeasureOne(const TimeBaseCase& tb, Loop loop, const std::string& home,
               const std::string& figureFile, int seconds, pid_t service, int argc, char** argv) {
    // One screen per record (B sweep at step 1). On a first start the whole memory is shown, so
    // each record would be 64 screens long and take 64 times as long to acquire.
    std::ofstream(home + "/SCOPE.INI")
        << "[Vertical]\nRange_A=6\nRange_B=5\n[TimeBase]\nTimeBase=" << tb.index
        << "\n[Sweep]\nB_Sweep=On\nSweep_Step=1\n";
    QApplication qt(argc, argv);
    InstrumentLayerLifetime instrument;
    CompanionStatus companions;
    companions.texts = LoadTextLibrary();
    companions.resources = LoadResourceLibrary();
    int status = 1;
    // A message box would wait for an answer nobody gives: name it and close it.
    QTimer answerBoxes;
    QObject::connect(&answerBoxes, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            std::fprintf(stderr, "message box closed: %s\n", qPrintable(box->windowTitle()));
            box->close();
        }
    });
    answerBoxes.start(100);
    {
        OscilloscopeApp app(companions);
        if (app.InitMainWindow()) {
            TMainWindow* window = app.MainWindow();
            // A fresh profile starts with every trigger source off, so records would come only
            // when the auto trigger gives up waiting (0.64 s at 1 ms/div). Trigger on channel A
            // at mid scale, as a user would set it, so that the records follow the signal.
            SetTriggerSource(0, 0, 1);
            SetTrigger(0, 128);
            PaintCounter counter;
            window->DisplayView()->installEventFilter(&counter);
            using Clock = std::chrono::steady_clock;
            Clock::time_point start;
            double cpuStart = 0;
            double serviceStart = 0;
            uint64_t recordsStart = 0;
            long paintsStart = 0;
            QTimer::singleShot(kSettleMs, [&] {
                start = Clock::now();
                cpuStart = CpuSeconds();
                serviceStart = ProcessCpuSeconds(service);
                recordsStart = window->RecordsTaken();
                paintsStart = counter.paints;
            });
            QTimer::singleShot(kSettleMs + seconds * 1000, [&] {
                const double wall = std::chrono::duration<double>(Clock::now() - start).count();
                const double cpu = CpuSeconds() - cpuStart;
                const double serviceCpu = ProcessCpuSeconds(service) - serviceStart;
                double load[3] = {0, 0, 0};
                getloadavg(load, 3);
                const double records =
                    static_cast<double>(window->RecordsTaken() - recordsStart) / wall;
                // CPU per record, of both processes, depends less on what else the machine
                // runs than records per second do.
                std::printf("%-10s %-8s  cpu %5.1f %% of a core  zulepbd %5.1f %%  records %7.1f "
                            "/s  cpu per record %6.3f ms + %6.3f ms  repaints %7.1f /s  load "
                            "average %.2f %.2f %.2f\n",
                            tb.name, loop == Loop::Paced ? "paced" : "spinning", 100 * cpu / wall,
                            100 * serviceCpu / wall, records,
                            records > 0 ? 1000 * cpu / wall / records : 0.0,
                            records > 0 ? 1000 * serviceCpu / wall / records : 0.0,
                            static_cast<double>(counter.paints - paintsStart) / wall, load[0],
                            load[1], load[2]);
                std::fflush(stdout);
                std::ofstream(figureFile) << records;
                // Ends the loop without closing the windows (which asks first).
                QApplication::exit(0);
            });
            if (loop == Loop::Paced) {
                status = app.Run();
            } else {
                QTimer spin;
                QObject::connect(&spin, &QTimer::timeout, [window] { window->AcquisitionStep(); });
                spin.start(0);
                status = QApplication::exec();
            }
        }
    }
    UnloadResourceLibrary();
    UnloadTextLibrary();
    DeInitHardware();
    return status;
}

} // namespace
} // namespace k740

int main(int argc, char** argv) {
    using namespace k740;
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    const test::TempDir dir("k740-idle-bench");
    if (dir.Path().empty()) {
        return 1;
    }
    const std::string home = dir / "home";
    mkdir(home.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    setenv("K740_HOME", home.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string signalsFile = argc > 2 ? argv[2] : "";
    if (signalsFile.empty()) {
        signalsFile = dir / "signals.txt";
        std::ofstream(signalsFile) << kDefaultSignals;
        std::printf("signals: %s", kDefaultSignals);
    }
    std::vector<std::string> serviceArgs{test::BinDirectory() + "zulepbd", "--signals",
                                         signalsFile};
    test::ChildProcess service(serviceArgs);
    const std::string socket = dir / "k740/zulepb.sock";
    test::WaitUntil([&] { return std::filesystem::exists(socket); });
    int failures = 0;
    const std::string figureFile = dir / "figure";
    // Runs one measurement in a child process and returns the figure it wrote.
    auto inChild = [&](const char* name, auto measure) {
        // The child would print the parent's unwritten lines a second time.
        std::fflush(stdout);
        std::ofstream(figureFile) << 0;
        const pid_t child = fork();
        if (child == 0) {
            _exit(measure());
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("%-10s  failed\n", name);
            ++failures;
        }
        double figure = 0;
        std::ifstream(figureFile) >> figure;
        return figure;
    };
    double paced[std::size(kCases)] = {};
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const TimeBaseCase& tb = kCases[i];
        double records[2] = {0, 0};
        for (const Loop loop : {Loop::Paced, Loop::Spinning}) {
            records[static_cast<int>(loop)] = inChild(tb.name, [&] {
                return MeasureOne(tb, loop, home, figureFile, seconds, service.Pid(), argc, argv);
            });
        }
        paced[i] = records[0];
        std::printf("%-10s records per second, paced / spinning: %.2f\n", tb.name,
                    records[1] > 0 ? records[0] / records[1] : 0.0);
    }
    service.Stop();
    const double inProcess = inChild(
        "display path", [&] { return MeasureDisplayPath(figureFile, seconds, argc, argv); });
    // The two fast time bases, where records come as fast as the program takes them.
    for (size_t i = 0; i < 2; ++i) {
        std::printf("%-10s paced records per second / display path in process: %.2f\n",
                    kCases[i].name, inProcess > 0 ? paced[i] / inProcess : 0.0);
    }
    return failures == 0 ? 0 : 1;
}
