// qz4t-startup-bench: where the utility's start-up goes, step by step, inside the program
// (the times to compare with a bare window are taken from outside, by X events:
// startup_benchmark.sh with qz4t-first-paint).
//
//   qz4t-startup-bench --app     starts as the utility starts (the fonts read on a thread of
//                                their own, the application's settings, the instance lock, the
//                                main window with every subsystem, its load sequence), shows
//                                the window and ends at once after its first paint
//
// It reports on its standard output the CLOCK_MONOTONIC time of its first paint and its
// resident and peak resident memory (/proc/self/status) then. Diagnostics on the standard
// error: STARTUP_BENCH_STEPS=1 the milliseconds of each step, STARTUP_BENCH_MAPS=1 the shared
// objects loaded by the first paint.

#include "ui/base/UiServices.h"
#include "ui/shell/FontPreload.h"
#include "ui/shell/Form1.h"
#include "ui/shell/Main.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SingleInstance.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// STARTUP_BENCH_STEPS=1: each step of a run and its milliseconds on the standard error.
long long gStepAt = 0;
void Step(const char* name) {
    const long long now = NowNs();
    if (gStepAt != 0 && std::getenv("STARTUP_BENCH_STEPS")) {
        std::fprintf(stderr, "%s %.1f ms\n", name, static_cast<double>(now - gStepAt) / 1e6);
    }
    gStepAt = now;
}

long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, length, key) == 0) {
            return std::strtol(line.c_str() + length, nullptr, 10);
        }
    }
    return -1;
}

// Reports once the window has been painted the first time (after the paint and its flush,
// which end the event being handled) and ends the process.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget& window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, [] {
                Step("from show() to the end of the first paint");
                const long long at = NowNs();
                std::printf("%lld %ld %ld\n", at, StatusKb("VmRSS:"), StatusKb("VmHWM:"));
                std::fflush(stdout);
                if (std::getenv("STARTUP_BENCH_MAPS")) {
                    // STARTUP_BENCH_MAPS=1: the shared objects loaded by then.
                    std::ifstream maps("/proc/self/maps");
                    std::string line;
                    while (std::getline(maps, line)) {
                        if (line.find(".so") != std::string::npos) {
                            std::fprintf(stderr, "%s\n", line.c_str());
                        }
                    }
                }
                _exit(0);
            });
        }
        return false;
    }

private:
    bool seen_ = false;
};

int RunApp(int argc, char* argv[]) {
    Step("");
    FontPreload fonts;
    QApplication app(argc, argv);
    Step("QApplication");
    const FontPreload::FontList fontList(fonts);
    ConfigureApplication();
    Step("ConfigureApplication");
    QtUiServices ui;
    LockFileInstance instance;
    if (instance.anotherInstanceRunning()) {
        std::fprintf(stderr, "another instance runs\n");
        return 1;
    }
    Step("instance lock");
    MainWindow form = CreateMainWindow(ui, MainWindowOptions{});
    Step("CreateMainWindow");
    FirstPaint paint(*form);
    form->show();
    Step("show()");
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && std::string(argv[1]) == "--app") {
        return RunApp(argc, argv);
    }
    std::fprintf(stderr, "usage: %s --app\n", argv[0]);
    return 2;
}
