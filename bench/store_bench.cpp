// The cost of one modem-history append against the number of entries the history holds: the
// store is filled to N entries, then K entries are appended and each append timed (the lock,
// the ends of the file read, one line written and flushed to the disk). Prints one line per N:
// "N <median ms> <max ms> <file bytes>".
//
//   qz4t-store-bench FOLDER [APPENDS]

#include "core/model/Defaults.h"
#include "link/history/HistoryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

HistoryEntry Entry(int n) {
    HistoryEntry entry;
    entry.direction = LinkTransfer::Direction::Write;
    entry.message = QStringLiteral("All channels are successfully written");
    entry.device = QStringLiteral("/dev/ttyUSB0");
    qz4t::Configuration config = qz4t::DefaultConfiguration(3);
    config.set(0, qz4t::SysCodeField, static_cast<std::uint8_t>(n % 64));
    entry.setConfiguration(config);
    return entry;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qz4t-store-bench FOLDER [APPENDS]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int appends = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    for (const int held : {0, 1000}) {
        const QString path = QDir(folder).filePath(QStringLiteral("history-%1.jsonl").arg(held));
        QFile::remove(path);
        {
            // Filled as a history of `held` entries stands in the file.
            QByteArray lines;
            for (int i = 1; i <= held; ++i) {
                HistoryEntry entry = Entry(i);
                entry.id = i;
                entry.time = QDateTime::currentDateTimeUtc();
                lines += HistoryStore::toJsonLine(entry) + '\n';
            }
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(lines) != lines.size()) {
                return 1;
            }
        }
        std::vector<double> ms;
        HistoryStore store(path);
        for (int i = 0; i < appends; ++i) {
            QElapsedTimer clock;
            clock.start();
            if (!store.append(Entry(i))) {
                std::fprintf(stderr, "append failed: %s\n", qPrintable(store.lastError()));
                return 1;
            }
            ms.push_back(clock.nsecsElapsed() / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%d %.3f %.3f %lld\n", held, ms[ms.size() / 2], ms.back(),
                    static_cast<long long>(QFileInfo(path).size()));
    }
    return 0;
}
