#include "cli/CliFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace qz4t;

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

LoadedDocument LoadDocument(const QString& path, DocumentForm form) {
    LoadedDocument loaded;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.readable = false;
        loaded.parse.error = file.errorString().toStdString();
        return loaded;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        loaded.readable = false;
        loaded.parse.error = file.errorString().toStdString();
        return loaded;
    }
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    switch (form) {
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    const auto size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size || !file.commit()) {
        return file.errorString();
    }
    return {};
}
