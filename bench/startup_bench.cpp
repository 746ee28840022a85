// qz4t-startup-bench: the time from starting the process to the first drawn main window, and
// the resident memory then, against a bare Qt window with one label built by the same program.
//
//   qz4t-startup-bench --app     starts as the utility starts (the start-up of main(): the
//                                fonts read on a thread of their own, the application's
//                                settings, the instance lock, the main window
//                                with every subsystem, its load sequence), shows the window and
//                                ends at once after its first paint
//   qz4t-startup-bench --bare    the same with a bare window holding one label
//   qz4t-startup-bench --compare RUNS [--warmup N]
//                                runs the two in turn (app, bare, app, bare ...) RUNS times
//                                each and prints a Markdown table: the median time to the first
//                                paint of each, the median of the pairwise ratios, and the
//                                resident memory at the first paint
//
// A run reports on its standard output the CLOCK_MONOTONIC time of its first paint and its
// resident and peak resident memory (/proc/self/status) then, and ends with _exit so that
// tearing the window down is not in the figures; --compare takes its own clock before fork().
// Diagnostics on the standard error: STARTUP_BENCH_STEPS=1 the milliseconds of each step of a
// run, STARTUP_BENCH_MAPS=1 the shared objects loaded by the first paint.

#include "ui/app/FontPreload.h"
#include "ui/app/Form1.h"
#include "ui/app/Main.h"
#include "ui/app/MainWindow.h"
#include "ui/app/SingleInstance.h"
#include "ui/app/UiServices.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

int RunBare(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A bare Qt window"), &window));
    FirstPaint paint(window);
    Step("");
    window.show();
    Step("show()");
    return QApplication::exec();
}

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
    MainWindow form = CreateMainWindow(ui, MainWindowOptions{});
    Step("instance lock and CreateMainWindow");
    FirstPaint paint(*form);
    form->show();
    Step("show()");
    return QApplication::exec();
}

struct Run {
    double paintMs = 0;
    long rssKb = 0;
    long peakKb = 0;
};

// Starts this program with `mode` and reads its report.
bool RunOnce(const char* self, const char* mode, Run& run) {
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    const long long start = NowNs();
    const pid_t pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(self, self, mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long at = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lld %ld %ld", &at, &run.rssKb, &run.peakKb) != 3) {
        std::fprintf(stderr, "%s: no report (status %d)\n", mode, status);
        return false;
    }
    run.paintMs = static_cast<double>(at - start) / 1e6;
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Compare(const char* self, int runs, int warmup) {
    std::vector<double> app;
    std::vector<double> bare;
    std::vector<double> ratio;
    std::vector<double> appRss;
    std::vector<double> bareRss;
    std::vector<double> appPeak;
    std::vector<double> barePeak;
    for (int i = -warmup; i < runs; ++i) {
        Run a;
        Run b;
        if (!RunOnce(self, "--app", a) || !RunOnce(self, "--bare", b)) {
            return 1;
        }
        if (i < 0) {
            continue;
        }
        app.push_back(a.paintMs);
        bare.push_back(b.paintMs);
        ratio.push_back(a.paintMs / b.paintMs);
        appRss.push_back(static_cast<double>(a.rssKb));
        bareRss.push_back(static_cast<double>(b.rssKb));
        appPeak.push_back(static_cast<double>(a.peakKb));
        barePeak.push_back(static_cast<double>(b.peakKb));
    }
    const double rssA = Median(appRss) / 1024;
    const double rssB = Median(bareRss) / 1024;
    std::printf("| window | runs | to first paint ms (median) | min | max | ratio to bare "
                "(median of pairs) | RSS MiB at first paint (median) | peak RSS MiB |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    std::printf("| bare Qt window, one label | %d | %.1f | %.1f | %.1f | 1 | %.1f | %.1f |\n", runs,
                Median(bare), *std::min_element(bare.begin(), bare.end()),
                *std::max_element(bare.begin(), bare.end()), rssB, Median(barePeak) / 1024);
    std::printf("| qz4t main window | %d | %.1f | %.1f | %.1f | %.3f | %.1f (bare %+.1f) | "
                "%.1f |\n",
                runs, Median(app), *std::min_element(app.begin(), app.end()),
                *std::max_element(app.begin(), app.end()), Median(ratio), rssA, rssA - rssB,
                Median(appPeak) / 1024);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string mode = argc > 1 ? argv[1] : "--compare";
    if (mode == "--bare") {
        return RunBare(argc, argv);
    }
    if (mode == "--app") {
        return RunApp(argc, argv);
    }
    if (mode == "--compare") {
        const int runs = argc > 2 ? std::atoi(argv[2]) : 21;
        int warmup = 2;
        if (argc > 4 && std::string(argv[3]) == "--warmup") {
            warmup = std::atoi(argv[4]);
        }
        return Compare("/proc/self/exe", std::max(1, runs), std::max(0, warmup));
    }
    std::fprintf(stderr, "usage: %s --app | --bare | --compare [RUNS [--warmup N]]\n", argv[0]);
    return 2;
}
