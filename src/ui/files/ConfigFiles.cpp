#include "ui/files/ConfigFiles.h"

#include "core/files/ConfigFormat.h"
#include "core/model/TextHelpers.h"
#include "link/files/FileStore.h"
#include "ui/app/FormConversion.h"
#include "ui/app/StatusLine.h"
#include "ui/app/UiServices.h"
#include "ui/model/ModelSelection.h"

#include <QAction>

#include <exception>
#include <string_view>

namespace {

constexpr int kSaveAttempts = 3;

QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString ConfigFiles::NotAFileReason(const QString& name) {
    return FileStore::notAFileReason(name);
}

void ConfigFiles::reportNotAFile(const QString& reason) {
    parts_.ui.messageBox(reason, QStringLiteral("Data File Error"));
}

ConfigFiles::ConfigFiles(const Parts& parts, QObject* parent) : QObject(parent), parts_(parts) {
    setObjectName(QStringLiteral("configFiles"));
}

bool ConfigFiles::attemptSave(QString& failure) {
    try {
        // The link test keeps the table exactly as it was read from the modem: the grid,
        // just filled from it, cannot hold every combination a modem may store (a repeat
        // count without Ack), and its copy is what Step 3 writes back.
        if (!linkTestFile_) {
            parts_.conversion.FormToTable();
        }
        const qz4t::ModelState& model = parts_.model;
        const std::string line =
            qz4t::BuildConfigLine(model.table, model.currentBand, model.comPort);
        const QByteArray bytes =
            QByteArray(line.data(), static_cast<qsizetype>(line.size())) + "\r\n";

        // The link test's own file is never written through a link.
        failure = FileStore::save(currentFileName_, bytes, linkTestLinks());
        return failure.isEmpty();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
        return false;
    }
}

FileStore::Links ConfigFiles::linkTestLinks() const {
    return linkTestFile_ ? FileStore::Links::Refuse : FileStore::Links::Follow;
}

bool ConfigFiles::SaveConfigFile() {
    for (int attempt = 1; attempt <= kSaveAttempts; ++attempt) {
        QString failure;
        if (attemptSave(failure)) {
            if (!linkTestFile_) {
                emit saved(currentFileName_);
            }
            return true;
        }
        if (failure.isEmpty()) {
            failure = QStringLiteral("Unknown error");
        }
        parts_.ui.messageBox(failure + QStringLiteral(".  Protected disk ?"), failure);
    }
    return false;
}

void ConfigFiles::reportLoadFailure(const QString& description) {
    parts_.ui.messageBox(description, description);
}

bool ConfigFiles::LoadConfigFile() {
    const FileStore::Read read = FileStore::readFirstField(currentFileName_, linkTestLinks());
    if (!read.ok()) {
        if (read.notAFile) {
            reportNotAFile(read.failure);
        } else {
            reportLoadFailure(read.failure);
        }
        return false;
    }
    if (read.empty) {
        reportLoadFailure(QStringLiteral("Input past end of file"));
        return false;
    }
    const QByteArray& line = read.bytes;

    const qz4t::ParsedConfig parsed = qz4t::ParseConfigLine(
        std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
    UiServices& ui = parts_.ui;
    switch (parsed.error) {
    case qz4t::ConfigError::Format:
        parts_.save->setEnabled(false);
        ui.messageBox(QStringLiteral("Bad data file format"), QStringLiteral("Data File Error"));
        return false;
    case qz4t::ConfigError::Band:
        parts_.status.setErrMsg1(QStringLiteral("Error: band is ") +
                                 Latin1(qz4t::NumberToText(parsed.band)) +
                                 QStringLiteral("; not supported in this version"));
        parts_.save->setEnabled(false);
        ui.messageBox(QStringLiteral("Band not supported"), QStringLiteral("Band not supported"));
        return false;
    case qz4t::ConfigError::None:
        break;
    }

    try {
        qz4t::ModelState& model = parts_.model;
        if (parsed.band != model.currentBand) {
            parts_.channelMenu.disablePaste();
        }
        model.currentBand = parsed.band;
        model.comPort = parsed.port;
        qz4t::ApplyRecords(model.table, parsed.records);
        parts_.modelSelection.CheckBandMenu();
        parts_.conversion.TableToForm();
    } catch (const std::exception& e) {
        reportLoadFailure(QString::fromLocal8Bit(e.what()));
        return false;
    }
    emit loaded(currentFileName_, linkTestFile_);
    return true;
}

bool ConfigFiles::SaveForLinkTest(const QString& path) {
    savedFileName_ = currentFileName_;
    currentFileName_ = path;
    linkTestFile_ = true;
    const bool saved = SaveConfigFile();
    linkTestFile_ = false;
    currentFileName_ = savedFileName_;
    return saved;
}

bool ConfigFiles::LoadForLinkTest(const QString& path) {
    savedFileName_ = currentFileName_;
    currentFileName_ = path;
    linkTestFile_ = true;
    const bool loaded = LoadConfigFile();
    linkTestFile_ = false;
    currentFileName_ = savedFileName_;
    return loaded;
}
