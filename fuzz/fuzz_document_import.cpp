// The import of a configuration file as both programs do it: the bytes in a file, read through
// the file store (bounded, the ".rmn" form by its first field) and parsed in each form. Nothing
// crashes or grows without bound; a refusal has a message; an accepted document is a
// configuration that every form writes and reads back unchanged. File I/O: run it by time.

#include "FuzzCheck.h"
#include "core/files/ConfigDocument.h"
#include "link/files/FileStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace qz4t;

namespace {

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

void CheckParsed(const DocumentParse& parse) {
    if (!parse.ok()) {
        FUZZ_CHECK(!parse.error.empty() || !parse.problems.empty());
        return;
    }
    const Configuration& config = parse.config;
    FUZZ_CHECK(FromJson(ToJson(config)).config == config);
    FUZZ_CHECK(FromCsv(ToCsv(config)).config == config);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_document_import";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("import.csv"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const FileStore::Read whole = FileStore::readAll(path);
    FUZZ_CHECK(whole.ok() == (qint64(size) <= FileStore::kDocumentLongest));
    if (whole.ok()) {
        CheckParsed(FromCsv(View(whole.bytes)));
        CheckParsed(FromJson(View(whole.bytes)));
    }
    const FileStore::Read field = FileStore::readFirstField(path);
    FUZZ_CHECK(field.ok());
    if (!field.empty) {
        CheckParsed(FromRmn(View(field.bytes)));
    }
    return 0;
}
