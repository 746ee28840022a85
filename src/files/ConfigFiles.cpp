#include "files/ConfigFiles.h"

#include "app/Form1.h"
#include "app/StatusLine.h"
#include "app/UiServices.h"
#include "files/ConfigFormat.h"
#include "model/FormConversion.h"
#include "model/ModelSelection.h"
#include "model/TextHelpers.h"

#include <QAction>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <exception>
#include <optional>
#include <string_view>

namespace {

constexpr int kSaveAttempts = 3;
constexpr qint64 kReadChunk = 4096;

// What the reader of one text field takes from the file: leading blanks skipped, then up to
// the first CR, LF or comma. Reading stops as soon as the field is complete or is too long
// for any good line, so a large file is never read whole. Nothing when the file holds no
// field at all (empty, or blanks only); `failure` is set when reading failed.
std::optional<QByteArray> ReadFirstField(QFile& file, QString& failure) {
    QByteArray head;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kReadChunk);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError) {
            failure = file.errorString();
            return std::nullopt;
        }
        if (chunk.isEmpty()) {
            break;
        }
        head += chunk;
        const std::string_view all(head.constData(), static_cast<std::size_t>(head.size()));
        if (!qz4t::HasTextField(all)) {
            head.clear(); // blanks only so far
            continue;
        }
        const std::string_view field = qz4t::FirstTextField(all);
        const bool ended = field.data() + field.size() < all.data() + all.size();
        if (ended || field.size() > qz4t::kConfigLineLongest) {
            break;
        }
    }
    const std::string_view all(head.constData(), static_cast<std::size_t>(head.size()));
    if (!qz4t::HasTextField(all)) {
        return std::nullopt;
    }
    const std::string_view field = qz4t::FirstTextField(all);
    return QByteArray(field.data(), static_cast<qsizetype>(field.size()));
}

// The system's description of a failed write. Qt does not always keep it (a failed flush
// leaves "Unknown error"), so the error number of the failing call stands in.
QString DescribeWriteFailure(const QFileDevice& file, int writeErrno) {
    if (file.error() != QFileDevice::NoError &&
        file.errorString() != QLatin1String("Unknown error")) {
        return file.errorString();
    }
    return writeErrno != 0 ? qt_error_string(writeErrno) : QStringLiteral("Write error");
}

QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

ConfigFiles::ConfigFiles(Form1& form, QObject* parent) : QObject(parent), form_(form) {
    setObjectName(QStringLiteral("configFiles"));
}

bool ConfigFiles::attemptSave(QString& failure) {
    try {
        form_.conversion().FormToTable();
        const qz4t::ModelState& model = form_.model();
        const std::string line =
            qz4t::BuildConfigLine(model.table, model.currentBand, model.comPort);
        const QByteArray bytes =
            QByteArray(line.data(), static_cast<qsizetype>(line.size())) + "\r\n";

        // Written beside the old file and put in its place only when complete. Every step
        // is checked here: a commit after a failed flush would still put a short file in
        // place of the old one.
        QSaveFile file(currentFileName_);
        if (!file.open(QIODevice::WriteOnly)) {
            failure = file.errorString();
            return false;
        }
        errno = 0;
        const bool written = file.write(bytes) == bytes.size() && file.flush();
        const int writeErrno = errno;
        if (!written) {
            failure = DescribeWriteFailure(file, writeErrno);
            file.cancelWriting();
            return false;
        }
        if (!file.commit()) {
            failure = file.errorString();
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
        return false;
    }
}

bool ConfigFiles::SaveConfigFile() {
    for (int attempt = 1; attempt <= kSaveAttempts; ++attempt) {
        QString failure;
        if (attemptSave(failure)) {
            if (form_.linkTestStep() == LinkTestStep::Step1) {
                currentFileName_ = savedFileName_;
                emit savedForLinkTest();
            }
            return true;
        }
        if (failure.isEmpty()) {
            failure = QStringLiteral("Unknown error");
        }
        form_.ui().messageBox(failure + QStringLiteral(".  Protected disk ?"), failure);
    }
    return false;
}

void ConfigFiles::reportLoadFailure(const QString& description) {
    form_.ui().messageBox(description, description);
}

bool ConfigFiles::LoadConfigFile() {
    QByteArray line;
    {
        QFile file(currentFileName_);
        if (!file.open(QIODevice::ReadOnly)) {
            reportLoadFailure(file.errorString());
            return false;
        }
        QString failure;
        const std::optional<QByteArray> field = ReadFirstField(file, failure);
        if (!failure.isEmpty()) {
            reportLoadFailure(failure);
            return false;
        }
        if (!field) {
            reportLoadFailure(QStringLiteral("Input past end of file"));
            return false;
        }
        line = *field;
    }

    const qz4t::ParsedConfig parsed = qz4t::ParseConfigLine(
        std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
    UiServices& ui = form_.ui();
    switch (parsed.error) {
    case qz4t::ConfigError::Format:
        form_.save->setEnabled(false);
        ui.messageBox(QStringLiteral("Bad data file format"), QStringLiteral("Data File Error"));
        return false;
    case qz4t::ConfigError::Band:
        form_.statusLine().setErrMsg1(QStringLiteral("Error: band is ") +
                                      Latin1(qz4t::NumberToText(parsed.band)) +
                                      QStringLiteral("; not supported in this version"));
        form_.save->setEnabled(false);
        ui.messageBox(QStringLiteral("Band not supported"), QStringLiteral("Band not supported"));
        return false;
    case qz4t::ConfigError::None:
        break;
    }

    try {
        qz4t::ModelState& model = form_.model();
        if (parsed.band != model.currentBand) {
            form_.disablePaste();
        }
        model.currentBand = parsed.band;
        model.comPort = parsed.port;
        qz4t::ApplyRecords(model.table, parsed.records);
        form_.modelSelection().CheckBandMenu();
        form_.conversion().TableToForm();
    } catch (const std::exception& e) {
        reportLoadFailure(QString::fromLocal8Bit(e.what()));
        return false;
    }

    if (form_.linkTestStep() == LinkTestStep::Step3) {
        currentFileName_ = savedFileName_;
        emit loadedForLinkTest();
    }
    return true;
}
