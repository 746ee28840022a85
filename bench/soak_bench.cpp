// qz4t-soak-bench: the application's main window doing many local Read + Write cycles against a
// modem on a serial device (the simulator in another process, run by soak_benchmark.sh).
// Prints, every few cycles, the process's resident memory, threads and open file descriptors,
// and at the end the number of cycles that failed.

#include "BenchWindow.h"
#include "link/port/PortMap.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// The second field of statm is the resident size in pages. With 4096-byte pages, 7000 pages give
// 7000 x 4 = 28000 KiB. A result of -1 means the file could not be read or had no such field.
long RssKb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Skips the eight characters of the label, and trimmed() drops the tab after it before the number
// is converted. Gives -1 when the file cannot be opened or has no such line.
int Threads() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:")) {
            return line.mid(8).trimmed().toInt();
        }
    }
    return -1;
}

int OpenFds() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd"))
                                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                                .size());
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("qz4t"));
    QApplication::setApplicationName(QStringLiteral("qz4t-soak-bench"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption deviceOption(QStringLiteral("device"),
                                          QStringLiteral("Serial device of the modem."),
                                          QStringLiteral("path"));
    const QCommandLineOption cyclesOption(QStringLiteral("cycles"),
                                          QStringLiteral("Read + Write cycles (default 1000)."),
                                          QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption everyOption(QStringLiteral("every"),
                                         QStringLiteral("Cycles between samples (default 50)."),
                                         QStringLiteral("n"), QStringLiteral("50"));
    // For a quicker look at memory over many cycles: every answer window scaled (with an
    // unpaced modem); not the real timing.
    const QCommandLineOption scaleOption(QStringLiteral("timer-scale"),
                                         QStringLiteral("Answer windows scaled (default 1)."),
                                         QStringLiteral("factor"), QStringLiteral("1"));
    parser.addOptions({deviceOption, cyclesOption, everyOption, scaleOption});
    parser.process(app);
    if (!parser.isSet(deviceOption)) {
        std::fprintf(stderr, "qz4t-soak-bench: --device is required\n");
        return 2;
    }
    const int cycles = std::max(1, parser.value(cyclesOption).toInt());
    // Text that is no number, zero and negative values all become 1, which also keeps the
    // remainder by this value in the cycle loop from dividing by zero.
    const int every = std::max(1, parser.value(everyOption).toInt());
    PortMap::setOverride(1, parser.value(deviceOption));

    SilentUi ui;
    MainWindow form = CreateMainWindow(ui);
    form->show();
    // Refers to the window and its link engine, so it must be destroyed before the window; the
    // order of declaration sees to that.
    WindowExchanges exchanges(form);
    const double scale = parser.value(scaleOption).toDouble();
    if (scale > 0 && scale != 1) {
        exchanges.engine().setTimerScale(scale);
    }

    // One exchange; false when it did not end idle with its success message.
    const auto exchange = [&](QPushButton* button, const QString& success) {
        // Failed means the link is idle again with some other message, so the caller can count it
        // and go on with the next exchange. Stuck leaves the switch and ends the program instead
        // of returning.
        switch (exchanges.run(button, success)) {
        case WindowExchanges::Outcome::Succeeded:
            return true;
        case WindowExchanges::Outcome::Failed:
            std::fprintf(stderr, "qz4t-soak-bench: exchange failed: %s\n",
                         qPrintable(exchanges.message()));
            return false;
        case WindowExchanges::Outcome::Stuck:
            break;
        }
        // A stuck exchange would fail every later cycle; nothing more to learn.
        std::fprintf(stderr, "qz4t-soak-bench: the link did not come back idle\n");
        std::exit(1);
    };

    QElapsedTimer clock;
    clock.start();
    int failed = 0;
    std::printf("| cycles | minutes | RSS KiB | threads | open fds | failed cycles |\n");
    std::printf("|---|---|---|---|---|---|\n");
    // Reads the clock and the failure count by reference, so each row shows their values at the
    // moment of the call.
    const auto sample = [&](int done) {
        std::printf("| %d | %.1f | %ld | %d | %d | %d |\n", done,
                    static_cast<double>(clock.elapsed()) / 60000.0, RssKb(), Threads(), OpenFds(),
                    failed);
        // Output to a pipe or a file is buffered in blocks; without the flush, rows of a long run
        // would show up late and be lost if the process were killed.
        std::fflush(stdout);
    };
    // The row for zero cycles is taken before any exchange, as the baseline for the later rows.
    sample(0);
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        // The write runs even when the read failed, because both results are stored before they
        // are tested. A cycle in which both fail therefore counts once, and the failure count
        // cannot exceed the number of cycles.
        const bool read = exchange(form->tabButtons(BasicTab).read,
                                   QStringLiteral("All Channels are succesfully read"));
        const bool written = exchange(form->tabButtons(BasicTab).write,
                                      QStringLiteral("All channels are successfully written"));
        if (!read || !written) {
            ++failed;
        }
        // The last cycle gets a row even off the interval: 120 cycles with a row every 50 give
        // rows at 0, 50, 100 and 120. When the last cycle is also a multiple, it still gets one
        // row.
        if (cycle % every == 0 || cycle == cycles) {
            sample(cycle);
        }
    }
    std::printf("\n%d cycles, %d failed, %.1f minutes\n", cycles, failed,
                static_cast<double>(clock.elapsed()) / 60000.0);
    // One failed cycle is enough for exit code 1, so a calling script can judge the run without
    // reading the table.
    return failed == 0 ? 0 : 1;
}
