// qz4t-link-bench: the application's main window doing full local Reads and Writes against a
// modem on a serial device (the simulator in another process, run by link_benchmark.sh).
// Prints, per exchange kind, the wall time against the answer timer's schedule and against the
// time the bytes take on a 9600-baud line, the application's CPU time, and the peak RSS.

#include "BenchWindow.h"
#include "core/link/LinkFrames.h"
#include "link/port/PortMap.h"
#include "ui/history/HistoryWindow.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QMenuBar>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

// The clock counts the CPU time of all threads of this process, so the modem simulator, a process
// of its own, stays out of it. Only the difference of two calls is used.
double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// On Linux ru_maxrss is in KiB. It is a high-water mark that never falls, so a reading shows the
// largest size so far and not the present one.
long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Sample {
    double wallMs;
    double cpuMs;
};

// The buttons belong to the main window, which has to outlive these rows.
struct Kind {
    const char* name;
    QPushButton* button;
    QString success;
    double scheduleMs; // 8 answer-timer intervals
    double lineMs;     // the bytes of both directions at 9600 baud, 10 bits each
};

// A 9600-baud line carries 9.6 bits per millisecond, and a byte takes 10 of them with its start
// and stop bits.
constexpr double kByteMs = 10.0 / 9.6; // 1.0417 ms

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the mean of the
// middle two: 1, 2, 3, 10 gives 2.5. The list must not be empty, or the index runs out of range.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("qz4t"));
    QApplication::setApplicationName(QStringLiteral("qz4t-link-bench"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption deviceOption(QStringLiteral("device"),
                                          QStringLiteral("Serial device of the modem."),
                                          QStringLiteral("path"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                          QStringLiteral("Reads and writes each (default 10)."),
                                          QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption historyOption(
        QStringLiteral("history-window"),
        QStringLiteral("Open the History window once (Tools > History), then hide it."));
    parser.addOptions({deviceOption, roundsOption, historyOption});
    // Ends the program by itself on --help or an unknown option, so the code below sees only
    // options that parsed.
    parser.process(app);
    if (!parser.isSet(deviceOption)) {
        std::fprintf(stderr, "qz4t-link-bench: --device is required\n");
        return 2;
    }
    // toInt() gives 0 for text that is no number, which becomes 1 here. With one round at least,
    // Median and max_element below never get an empty list.
    const int rounds = std::max(1, parser.value(roundsOption).toInt());
    PortMap::setOverride(1, parser.value(deviceOption));

    SilentUi ui;
    // Has to be read before CreateMainWindow: the peak cannot fall again, so a later reading would
    // already include the window.
    const long rssBeforeWindow = PeakRssKb();
    MainWindow form = CreateMainWindow(ui);
    form->show();
    // Keeps references to the window and its link engine, so it is declared after the window and
    // destroyed before it.
    WindowExchanges exchanges(form);
    if (parser.isSet(historyOption)) {
        for (QAction* action : form->menuBar()->findChildren<QAction*>()) {
            if (action->objectName() == QLatin1String("history")) {
                action->trigger();
            }
        }
        // Handles the events the trigger left in the queue, so that work on the History window is
        // done before it is hidden and before any exchange is timed.
        QCoreApplication::processEvents();
        form.historyWindow().hide();
    }

    // Times one exchange from the click until run() returns. Any outcome but Succeeded ends the
    // program, so a sample never stands for a broken exchange. The CPU clock is read just before
    // the wall clock starts and just after it is read, so its span encloses the wall span.
    const auto exchange = [&](QPushButton* button, const QString& success) -> Sample {
        const double cpu = CpuMs();
        QElapsedTimer clock;
        clock.start();
        if (exchanges.run(button, success) != WindowExchanges::Outcome::Succeeded) {
            std::fprintf(stderr, "qz4t-link-bench: exchange failed: %s\n",
                         qPrintable(exchanges.message()));
            std::exit(1);
        }
        return {static_cast<double>(clock.nsecsElapsed()) / 1e6, CpuMs() - cpu};
    };

    // The first Read opens the port (and makes the settling pause); it is reported apart.
    const Sample first = exchange(form->tabButtons(BasicTab).read,
                                  QStringLiteral("All Channels are succesfully read"));

    // Both kinds move eight blocks: a read 8 x 62 = 496 bytes, about 516.7 ms on the line, a write
    // 8 x 59 = 472 bytes, about 491.7 ms. The success texts are compared for equality with the
    // status line, so their spelling must match what the window shows, "succesfully" included.
    const Kind kinds[] = {
        {"read", form->tabButtons(BasicTab).read,
         QStringLiteral("All Channels are succesfully read"), 8.0 * LinkEngine::kReadAnswerMs,
         8.0 * (4 + 58) * kByteMs},
        {"write", form->tabButtons(BasicTab).write,
         QStringLiteral("All channels are successfully written"), 8.0 * LinkEngine::kWriteAckMs,
         8.0 * (58 + 1) * kByteMs},
    };
    std::printf("| exchange | rounds | wall ms (median) | wall ms (max) | schedule ms | wall / "
                "schedule | line ms | wall / line | CPU ms (median) | CPU / wall |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    // The first exchange was a read, so it is set against the read's figures in kinds[0]. With one
    // sample, the median and the maximum are the same number.
    std::printf("| first read (opens port) | 1 | %.1f | %.1f | %.0f | %.3f | %.1f | %.2f | %.1f | "
                "%.1f %% |\n",
                first.wallMs, first.wallMs, kinds[0].scheduleMs, first.wallMs / kinds[0].scheduleMs,
                kinds[0].lineMs, first.wallMs / kinds[0].lineMs, first.cpuMs,
                100.0 * first.cpuMs / first.wallMs);
    for (const Kind& kind : kinds) {
        std::vector<double> walls;
        std::vector<double> cpus;
        for (int i = 0; i < rounds; ++i) {
            const Sample sample = exchange(kind.button, kind.success);
            walls.push_back(sample.wallMs);
            cpus.push_back(sample.cpuMs);
        }
        // The two medians are taken apart and may come from different rounds, so the last column
        // is a ratio of medians, not the median of each round's ratio.
        const double wall = Median(walls);
        const double cpu = Median(cpus);
        std::printf("| %s | %d | %.1f | %.1f | %.0f | %.3f | %.1f | %.2f | %.1f | %.1f %% |\n",
                    kind.name, rounds, wall, *std::max_element(walls.begin(), walls.end()),
                    kind.scheduleMs, wall / kind.scheduleMs, kind.lineMs, wall / kind.lineMs, cpu,
                    100.0 * cpu / wall);
    }
    std::printf("\npeak RSS: %ld KiB (%ld KiB before the main window was built)\n", PeakRssKb(),
                rssBeforeWindow);
    return 0;
}
