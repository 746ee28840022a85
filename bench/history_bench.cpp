// qz4t-history-bench: the modem history at its full size.
//
//   qz4t-history-bench --fill N PATH     writes a history of N entries to PATH (reads and writes
//                                        of two ports and a distant modem, each with its
//                                        configuration, as the window records them)
//   qz4t-history-bench --open ROUNDS N   times Tools > History, from the click to the end of the
//                                        History window's first paint, ROUNDS times, each with a
//                                        fresh main window over a history of N entries; prints
//                                        the median, the least and the most, in milliseconds

#include "BenchWindow.h"
#include "core/model/Defaults.h"
#include "link/history/HistoryStore.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool Fill(int count, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray all;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
    for (int i = 1; i <= count; ++i) {
        HistoryEntry entry;
        entry.id = i;
        entry.time = start.addSecs(i * 60);
        entry.direction = i % 2 ? LinkTransfer::Direction::Read : LinkTransfer::Direction::Write;
        entry.message = i % 2 ? QStringLiteral("All Channels are succesfully read")
                              : QStringLiteral("All channels are successfully written");
        entry.port = 1 + i % 2;
        entry.device = QStringLiteral("/dev/ttyUSB%1").arg(i % 2);
        entry.band = 3;
        entry.modemBand = 3;
        if (i % 5 == 0) {
            entry.remote = true;
            entry.remoteSystem = 1;
            entry.remoteTarget = 2 + i % 7;
            entry.digipeaters = {7};
        }
        qz4t::Configuration config = qz4t::DefaultConfiguration(3);
        config.set(0, qz4t::SysCodeField, static_cast<std::uint8_t>(i % 64));
        entry.setConfiguration(config);
        all += HistoryStore::toJsonLine(entry) + '\n';
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(all) == all.size();
}

// Ends the event loop once the History window has been painted the first time.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget != nullptr &&
            widget->window()->objectName() == QLatin1String("HistoryWindow") && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        }
        return false;
    }
    bool seen_ = false;
};

double OpenOnce(int entries) {
    if (!Fill(entries, HistoryStore::defaultPath())) {
        std::fprintf(stderr, "qz4t-history-bench: cannot write %s\n",
                     qPrintable(HistoryStore::defaultPath()));
        std::exit(1);
    }
    SilentUi ui;
    MainWindow window = CreateMainWindow(ui);
    window->show();
    QAction* history = nullptr;
    for (QAction* action : window->menuBar()->findChildren<QAction*>()) {
        if (action->objectName() == QLatin1String("history")) {
            history = action;
        }
    }
    if (history == nullptr) {
        std::fprintf(stderr, "qz4t-history-bench: no Tools > History\n");
        std::exit(1);
    }
    // The main window's own first paints are over before the clock starts.
    QTimer::singleShot(200, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    FirstPaint paint;
    qApp->installEventFilter(&paint);
    QElapsedTimer clock;
    clock.start();
    history->trigger();
    QApplication::exec();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&paint);
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("qz4t"));
    QApplication::setApplicationName(QStringLiteral("qz4t-history-bench"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--fill")) {
        return Fill(args[2].toInt(), args[3]) ? 0 : 1;
    }
    if (args.size() == 4 && args[1] == QLatin1String("--open")) {
        std::vector<double> times;
        for (int i = 0; i < std::max(1, args[2].toInt()); ++i) {
            times.push_back(OpenOnce(args[3].toInt()));
        }
        std::sort(times.begin(), times.end());
        std::printf("%.1f %.1f %.1f\n", times[times.size() / 2], times.front(), times.back());
        return 0;
    }
    std::fprintf(stderr, "usage: qz4t-history-bench --fill N PATH | --open ROUNDS N\n");
    return 2;
}
