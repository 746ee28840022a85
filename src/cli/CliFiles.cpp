/*
 * Picks the form of a configuration document and moves it between bytes and Configuration. A form
 * comes from a name, from a file's extension or, on standard input alone, from the contents.
 * LoadDocument chooses the FileStore read, puts a failed read into the same result a parse error
 * uses, and otherwise hands the bytes to that form's parser. SaveText asks FileStore for a refusal
 * first and saves only when there is none.
 */
#include "cli/CliFiles.h"

#include "link/files/FileStore.h"

#include <QFileInfo>

#include <cstdio>

using namespace qz4t;

bool IsStandardStream(const QString& path) {
    return FileStore::isStandardStream(path);
}

std::optional<DocumentForm> FormOfName(const QString& name) {
    if (name == QLatin1String("rmn")) {
        return DocumentForm::Rmn;
    }
    if (name == QLatin1String("json")) {
        return DocumentForm::Json;
    }
    if (name == QLatin1String("csv")) {
        return DocumentForm::Csv;
    }
    if (name == QLatin1String("table")) {
        return DocumentForm::Table;
    }
    return std::nullopt;
}

// Just the last suffix counts: "a.json.CSV" gives Csv. FormOfName also knows "table", so a file
// ending in ".table" has to be turned back into nullopt here.
std::optional<DocumentForm> FormOfPath(const QString& path) {
    const auto form = FormOfName(QFileInfo(path).suffix().toLower());
    if (form == DocumentForm::Table) {
        return std::nullopt;
    }
    return form;
}

std::string RenderDocument(const Configuration& config, DocumentForm form) {
    switch (form) {
    case DocumentForm::Rmn:
        return ToRmn(config);
    case DocumentForm::Json:
        return ToJson(config);
    case DocumentForm::Csv:
        return ToCsv(config);
    case DocumentForm::Table:
        break;
    }
    return ToTableText(config);
}

namespace {

// Blank space in front is ignored. A JSON array is taken for CSV, since only "{" leads to JSON.
DocumentForm FormOfContents(const QByteArray& bytes) {
    const QByteArray text = bytes.trimmed();
    if (text.startsWith(QByteArray(kConfigMarker.data(), qsizetype(kConfigMarker.size())))) {
        return DocumentForm::Rmn;
    }
    return text.startsWith('{') ? DocumentForm::Json : DocumentForm::Csv;
}

} // namespace

LoadedDocument LoadDocument(const QString& path, std::optional<DocumentForm> form) {
    LoadedDocument loaded;
    FileStore::Read read;
    if (IsStandardStream(path)) {
        read = FileStore::readInput(path);
        // A form the caller gave wins over the contents. A file without a form is not looked into:
        // it goes to the CSV parser through value_or below.
        if (!form && read.ok()) {
            form = FormOfContents(read.bytes);
        }
    } else if (form == DocumentForm::Rmn) {
        // A ".rmn" file is read as the window reads it: its first field, never more.
        read = FileStore::readFirstField(path);
    } else {
        read = FileStore::readAll(path);
    }
    // Input of nothing but blanks counts as empty too. This must stand before the test of ok()
    // below, which carries the failure text into parse.error. An empty file is not caught here and
    // goes on to its parser.
    if (read.ok() && IsStandardStream(path) && read.bytes.trimmed().isEmpty()) {
        read.failure = QStringLiteral("the input is empty (nothing came on standard input)");
    }
    if (!read.ok()) {
        loaded.readable = false;
        loaded.named = read.notAFile;
        loaded.parse.error = read.failure.toStdString();
        return loaded;
    }
    // The view borrows the bytes of `read`, which therefore has to outlive the parsing below.
    const std::string_view text(read.bytes.constData(),
                                static_cast<std::size_t>(read.bytes.size()));
    switch (form.value_or(DocumentForm::Csv)) {
    case DocumentForm::Rmn:
        loaded.parse = FromRmn(text);
        break;
    case DocumentForm::Json:
        loaded.parse = FromJson(text);
        break;
    case DocumentForm::Csv:
    case DocumentForm::Table:
        loaded.parse = FromCsv(text);
        break;
    }
    return loaded;
}

QString SaveText(const QString& path, const std::string& text) {
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    // The refusal of what stands under the name names the file itself.
    const QString refusal = FileStore::notAFileReason(path);
    if (!refusal.isEmpty()) {
        return refusal;
    }
    const QString failure = FileStore::save(path, bytes);
    return failure.isEmpty() ? QString() : path + QStringLiteral(": ") + failure;
}
