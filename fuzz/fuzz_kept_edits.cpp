// The kept edits' store (`KeptEditsStore`) on a file of any contents: it loads as kept, damaged
// or nothing without a crash; a kept state holds a configuration; and a state kept over it
// loads back as kept. File I/O: run it by time.

#include "FuzzCheck.h"
#include "core/model/Defaults.h"
#include "link/keptedits/KeptEditsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace qz4t;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_kept_edits";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("kept-edits.json"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    KeptEditsStore store(path);
    const KeptEditsStore::Loaded loaded = store.load();
    FUZZ_CHECK(loaded.state != KeptEditsStore::State::Refused ||
               qint64(size) > KeptEditsStore::kMaxFileBytes);
    if (loaded.state == KeptEditsStore::State::Kept) {
        FUZZ_CHECK(loaded.edits.configuration().has_value());
        FUZZ_CHECK(loaded.edits.keptAt.isValid());
        FUZZ_CHECK(KeptEditsStore::differingFields(loaded.edits, DefaultConfiguration(3)) >= 0);
    } else if (loaded.state == KeptEditsStore::State::Damaged) {
        FUZZ_CHECK(!loaded.error.isEmpty());
    }
    KeptEdits edits;
    edits.setConfiguration(DefaultConfiguration(6));
    edits.origin = KeptEdits::Origin::File;
    edits.source = QString::fromUtf8(reinterpret_cast<const char*>(data),
                                     static_cast<qsizetype>(std::min<std::size_t>(size, 64)));
    FUZZ_CHECK(store.keep(edits));
    const KeptEditsStore::Loaded back = store.load();
    FUZZ_CHECK(back.state == KeptEditsStore::State::Kept);
    FUZZ_CHECK(*back.edits.configuration() == DefaultConfiguration(6));
    FUZZ_CHECK(back.edits.source == edits.source);
    return 0;
}
