// The modem history's store (`HistoryStore`) on a file of any contents: it is read without a
// crash (a damaged line is skipped), an entry appended to it reads back with the next id and
// its own configuration, and the entries never pass the limit. File I/O: run it by time.

#include "FuzzCheck.h"
#include "core/model/Defaults.h"
#include "link/history/HistoryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace qz4t;

namespace {

QString Folder() {
    static QTemporaryDir dir;
    return dir.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_history_store";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const QString path = QDir(Folder()).filePath(QStringLiteral("history.jsonl"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    constexpr int kLimit = 5;
    HistoryStore store(path, kLimit);
    FUZZ_CHECK(store.reload());
    FUZZ_CHECK(int(store.entries().size()) <= kLimit);
    for (const HistoryEntry& entry : store.entries()) {
        FUZZ_CHECK(entry.id >= 1);
        FUZZ_CHECK(HistoryStore::fromJsonLine(HistoryStore::toJsonLine(entry)).has_value());
    }
    qint64 newest = 0;
    for (const HistoryEntry& entry : store.entries()) {
        newest = std::max(newest, entry.id);
    }
    HistoryEntry entry;
    entry.message = QStringLiteral("fuzz");
    entry.setConfiguration(DefaultConfiguration(5));
    FUZZ_CHECK(store.append(entry));
    HistoryStore again(path, kLimit);
    FUZZ_CHECK(again.reload());
    FUZZ_CHECK(!again.entries().empty());
    FUZZ_CHECK(int(again.entries().size()) <= kLimit);
    const HistoryEntry& added = again.entries().back();
    FUZZ_CHECK(added.id > newest);
    FUZZ_CHECK(added.message == QStringLiteral("fuzz"));
    FUZZ_CHECK(added.configuration() && *added.configuration() == DefaultConfiguration(5));
    QFile::remove(path + QStringLiteral(".damaged"));
    return 0;
}
