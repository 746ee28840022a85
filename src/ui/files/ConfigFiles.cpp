#include "ui/files/ConfigFiles.h"

#include "core/files/ConfigFormat.h"
#include "core/model/TextHelpers.h"
#include "ui/app/FormConversion.h"
#include "ui/app/StatusLine.h"
#include "ui/app/UiServices.h"
#include "ui/model/ModelSelection.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#include <cerrno>
#include <exception>
#include <optional>
#include <string_view>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr int kSaveAttempts = 3;
constexpr qint64 kReadChunk = 4096;

QString NotAFileMessage(const QString& name, const QString& kind) {
    return QLatin1Char('"') + QDir::toNativeSeparators(name) + QStringLiteral("\" is ") + kind +
           QStringLiteral(", not a configuration file");
}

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

#ifdef Q_OS_UNIX
// What a file of a type other than a regular file is, in the words of the refusal.
QString KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return QStringLiteral("a folder");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("a named pipe");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("a device");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("a socket");
    }
    return QStringLiteral("a special file");
}

// Opens a configuration file for reading. Only a regular file is opened: the type is looked
// at before the open (opening some devices has effects of its own) and again on the open file
// (the name may have been replaced meanwhile); the open itself never waits (a named pipe
// would block it until a writer comes). Sets `failure` when the file cannot be read.
bool OpenForReading(const QString& name, QFile& file, QString& failure, bool& notAFile) {
    failure = ConfigFiles::NotAFileReason(name);
    if (!failure.isEmpty()) {
        notAFile = true;
        return false;
    }
    const QByteArray native = QFile::encodeName(name);
    struct stat info {};
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        failure = qt_error_string(errno);
        return false;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        failure = NotAFileMessage(name, KindOf(info.st_mode));
        notAFile = true;
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        failure = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}
#else
bool OpenForReading(const QString& name, QFile& file, QString& failure, bool& notAFile) {
    failure = ConfigFiles::NotAFileReason(name);
    if (!failure.isEmpty()) {
        notAFile = true;
        return false;
    }
    file.setFileName(name);
    if (!file.open(QIODevice::ReadOnly)) {
        failure = file.errorString();
        return false;
    }
    return true;
}
#endif

// A save cut short (the process killed) can leave its temporary file beside the target:
// QSaveFile names it after the target, a dot and six letters. Before each save the target and
// the time are noted in the settings, and the note is taken away when the save has ended; a
// note still there at the next save of the same target tells of a save that was cut short.
// Only then, and only files that everything says are its leftovers, are removed: the name, a
// regular file of this user changed since that save began, and contents that are the
// beginning of a configuration line. Anything else is left alone.
QSettings Settings() {
    return QSettings(QStringLiteral("qz4t"), QStringLiteral("qz4t"));
}

const QString kSavingTarget = QStringLiteral("files/savingTarget");
const QString kSavingSince = QStringLiteral("files/savingSince");

// The start of an earlier save of `target` that did not end (ms since the epoch), if any;
// then notes this save.
std::optional<qint64> NoteSaveStart(const QString& target) {
    QSettings settings = Settings();
    std::optional<qint64> interrupted;
    if (settings.value(kSavingTarget).toString() == target) {
        interrupted = settings.value(kSavingSince).toLongLong();
    }
    settings.setValue(kSavingTarget, target);
    settings.setValue(kSavingSince, QDateTime::currentMSecsSinceEpoch());
    settings.sync();
    return interrupted;
}

void NoteSaveEnd() {
    QSettings settings = Settings();
    settings.remove(kSavingTarget);
    settings.remove(kSavingSince);
}

void RemoveStaleSaveFiles(const QString& target, qint64 sinceMs) {
    const QFileInfo targetInfo(target);
    const QString prefix = targetInfo.fileName() + QLatin1Char('.');
    const QDir dir = targetInfo.absoluteDir();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    // File times may be coarser than the clock.
    const QDateTime since = QDateTime::fromMSecsSinceEpoch(sinceMs - 2000);
    for (const QString& name : names) {
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix)) {
            continue;
        }
        bool letters = true;
        for (const QChar ch : name.mid(prefix.size())) {
            letters = letters && ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ||
                                  (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')));
        }
        const QFileInfo info(dir.filePath(name));
        if (!letters || info.isSymLink() || !info.isFile() || info.lastModified() < since ||
            info.size() > static_cast<qint64>(qz4t::kConfigLineLongest + 2)) {
            continue;
        }
#ifdef Q_OS_UNIX
        if (info.ownerId() != ::geteuid()) {
            continue;
        }
#endif
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray contents = file.read(qz4t::kConfigLineLongest + 3);
        file.close();
        if (qz4t::IsConfigLinePrefix(std::string_view(contents.constData(),
                                                      static_cast<std::size_t>(contents.size())))) {
            QFile::remove(info.filePath());
        }
    }
}

QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString ConfigFiles::NotAFileReason(const QString& name) {
#ifdef Q_OS_UNIX
    struct stat info {};
    if (::stat(QFile::encodeName(name).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return NotAFileMessage(name, KindOf(info.st_mode));
    }
#else
    const QFileInfo info(name);
    if (info.exists() && !info.isFile()) {
        return NotAFileMessage(name, info.isDir() ? QStringLiteral("a folder")
                                                  : QStringLiteral("a special file"));
    }
#endif
    return QString();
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

        // Written beside the old file and put in its place only when complete. Every step
        // is checked here: a commit after a failed flush would still put a short file in
        // place of the old one.
        // A save would put a file in place of a pipe or a device (also at the end of a link).
        failure = NotAFileReason(currentFileName_);
        if (!failure.isEmpty()) {
            return false;
        }
        const QString target = QFileInfo(currentFileName_).absoluteFilePath();
        const std::optional<qint64> interrupted = NoteSaveStart(target);
        struct EndNote {
            ~EndNote() { NoteSaveEnd(); }
        } endNote;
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
        if (interrupted) {
            RemoveStaleSaveFiles(target, *interrupted);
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
    QByteArray line;
    {
        QFile file;
        QString failure;
        bool notAFile = false;
        if (!OpenForReading(currentFileName_, file, failure, notAFile)) {
            if (notAFile) {
                reportNotAFile(failure);
            } else {
                reportLoadFailure(failure);
            }
            return false;
        }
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
