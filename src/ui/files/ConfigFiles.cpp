#include "ui/files/ConfigFiles.h"

#include "core/files/ConfigDocument.h"
#include "core/files/ConfigFormat.h"
#include "core/model/TextHelpers.h"
#include "link/files/FileStore.h"
#include "ui/base/FormConversion.h"
#include "ui/base/StatusLine.h"
#include "ui/base/UiServices.h"
#include "ui/editor/WholeConfiguration.h"
#include "ui/model/ModelSelection.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

#include <exception>
#include <string_view>

namespace {

constexpr int kSaveAttempts = 3;

// A refused document's box names at most this many fields.
constexpr int kProblemsShown = 8;

QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The lines of qz4t-cli for a refused document: "<file>: Channel 1, RxFreq: ...".
QString DescribeRefusal(const QString& name, const qz4t::DocumentParse& parse) {
    const QString file = QFileInfo(name).fileName();
    // An error of the document as a whole takes precedence over the list of fields and yields a
    // single line.
    if (!parse.error.empty()) {
        return file + QStringLiteral(": ") + QString::fromStdString(parse.error);
    }
    QStringList lines;
    const int count = static_cast<int>(parse.problems.size());
    for (int i = 0; i < count && i < kProblemsShown; ++i) {
        lines << file + QStringLiteral(": ") +
                     QString::fromStdString(qz4t::DescribeProblem(parse.problems[std::size_t(i)]));
    }
    // With 10 problems the loop lists the first 8 and this line reads "... and 2 more"; with
    // exactly 8 it is left out.
    if (count > kProblemsShown) {
        lines << QStringLiteral("... and %1 more").arg(count - kProblemsShown);
    }
    lines << QStringLiteral("%1 refused, %2 %3 named above")
                 .arg(file)
                 .arg(count)
                 .arg(count == 1 ? QStringLiteral("field") : QStringLiteral("fields"));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString ConfigFiles::NotAFileReason(const QString& name) {
    return FileStore::notAFileReason(name);
}

void ConfigFiles::reportNotAFile(const QString& reason) {
    parts_.ui.messageBox(reason, QStringLiteral("Data File Error"));
}

// Only the part after the last dot counts, in any letter case: "a.JSON" is Json, while
// "a.json.rmn" and a name without a dot are Rmn. There is no failure result, so a caller that
// wants to refuse unknown extensions must test for them itself.
ConfigFiles::Form ConfigFiles::FormOf(const QString& name) {
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("json")) {
        return Form::Json;
    }
    if (suffix == QLatin1String("csv")) {
        return Form::Csv;
    }
    return Form::Rmn;
}

ConfigFiles::ConfigFiles(const Parts& parts, DocumentName& name, QObject* parent)
    : QObject(parent), parts_(parts), name_(name) {
    setObjectName(QStringLiteral("configFiles"));
}

bool ConfigFiles::attemptSave(QString& failure) {
    try {
        // The link test keeps the table exactly as it was read from the modem (its read
        // leaves the bytes the grid cannot show in the table): its copy is what Step 3
        // writes back.
        if (!name_.lent()) {
            parts_.conversion.takeEditInProgress();
        }
        const qz4t::ModelState& model = parts_.model;
        QByteArray bytes;
        const Form form = name_.lent() ? Form::Rmn : FormOf(name_.currentFileName());
        if (form == Form::Rmn) {
            bytes = Bytes(qz4t::BuildConfigLine(model.table, model.currentBand, model.comPort)) +
                    "\r\n";
        } else {
            const qz4t::Configuration config =
                qz4t::ConfigurationFromTable(model.table, model.currentBand, model.comPort);
            bytes = Bytes(form == Form::Json ? qz4t::ToJson(config) : qz4t::ToCsv(config));
        }

        // The link test's own file is never written through a link.
        failure = FileStore::save(name_.currentFileName(), bytes, linkTestLinks());
        return failure.isEmpty();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
        return false;
    }
}

FileStore::Links ConfigFiles::linkTestLinks() const {
    return name_.lent() ? FileStore::Links::Refuse : FileStore::Links::Follow;
}

bool ConfigFiles::SaveConfigFile() {
    for (int attempt = 1; attempt <= kSaveAttempts; ++attempt) {
        QString failure;
        if (attemptSave(failure)) {
            if (!name_.lent()) {
                emit saved(name_.currentFileName());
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

// The system's description is the title; the text names the file too ("No such file or
// directory" alone does not say which).
void ConfigFiles::reportLoadFailure(const QString& description) {
    parts_.ui.messageBox(QLatin1Char('"') + QDir::toNativeSeparators(name_.currentFileName()) +
                             QStringLiteral("\": ") + description,
                         description);
}

bool ConfigFiles::LoadConfigFile() {
    const Form form = name_.lent() ? Form::Rmn : FormOf(name_.currentFileName());
    if (form != Form::Rmn) {
        return loadDocument(form);
    }
    const FileStore::Read read =
        FileStore::readFirstField(name_.currentFileName(), linkTestLinks());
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

    return take(parsed.band, parsed.port, parsed.records);
}

bool ConfigFiles::loadDocument(Form form) {
    const FileStore::Read read =
        FileStore::readAll(name_.currentFileName(), FileStore::kDocumentLongest, linkTestLinks());
    if (!read.ok()) {
        if (read.notAFile) {
            reportNotAFile(read.failure);
        } else {
            reportLoadFailure(read.failure);
        }
        return false;
    }
    const std::string_view text(read.bytes.constData(),
                                static_cast<std::size_t>(read.bytes.size()));
    const qz4t::DocumentParse parse =
        form == Form::Json ? qz4t::FromJson(text) : qz4t::FromCsv(text);
    if (!parse.ok()) {
        // As a ".rmn" line of a bad format: nothing is taken and Save is disabled.
        parts_.save->setEnabled(false);
        parts_.ui.messageBox(DescribeRefusal(name_.currentFileName(), parse),
                             QStringLiteral("Data File Error"));
        return false;
    }
    return take(parse.config.band, parse.config.port, parse.config.records);
}

void ConfigFiles::applyConfiguration(int band, int port, const qz4t::ChannelRecords& records) {
    qz4t::ModelState& model = parts_.model;
    if (band != model.currentBand) {
        parts_.channelMenu.disablePaste();
    }
    model.currentBand = band;
    model.comPort = port;
    qz4t::ApplyRecords(model.table, records);
    parts_.modelSelection.CheckBandMenu();
    parts_.conversion.TableToForm(AllChannels(), name_.lent());
}

bool ConfigFiles::take(int band, int port, const qz4t::ChannelRecords& records) {
    try {
        if (whole_ != nullptr) {
            whole_->replaceWith(band, port, records,
                                name_.lent() ? QStringLiteral("Link Test")
                                             : QStringLiteral("Open ") +
                                                   QFileInfo(name_.currentFileName()).fileName(),
                                name_.lent());
        } else {
            applyConfiguration(band, port, records);
        }
    } catch (const std::exception& e) {
        reportLoadFailure(QString::fromLocal8Bit(e.what()));
        return false;
    }
    emit loaded(name_.currentFileName(), name_.lent());
    return true;
}

bool ConfigFiles::withLinkTestFile(const QString& path, bool (ConfigFiles::*step)()) {
    name_.lendTo(path);
    const bool done = (this->*step)();
    name_.putBack();
    return done;
}

bool ConfigFiles::SaveForLinkTest(const QString& path) {
    return withLinkTestFile(path, &ConfigFiles::SaveConfigFile);
}

bool ConfigFiles::LoadForLinkTest(const QString& path) {
    return withLinkTestFile(path, &ConfigFiles::LoadConfigFile);
}
