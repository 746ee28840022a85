/*
 * Clears away what an interrupted QSettings write can leave beside the settings file. write()
 * releases a stale lock before it changes a value; removeLeftovers() does the same and then goes
 * through the settings file's folder for temporary files. A file there goes only when it passes
 * each check in turn: name, type, age, on Unix also owner and link count, and last its contents.
 * The class keeps no state of its own.
 */
#include "link/files/SettingsFiles.h"

#include "link/files/FileStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 kLeftoverAgeMs = 60 * 1000;
constexpr qint64 kSettingsLongest = 1 << 20;

qint64 AgeMs(const QFileInfo& info) {
    return info.lastModified().msecsTo(QDateTime::currentDateTime());
}

// Both cases are required so that plain words stay: "qRsTuV" passes, while "backup" has no
// capital. The length is tested last, which also turns away an empty text.
bool SixLettersOfBothCases(const QString& text) {
    bool upper = false;
    bool lower = false;
    for (const QChar ch : text) {
        const bool isUpper = ch >= QLatin1Char('A') && ch <= QLatin1Char('Z');
        const bool isLower = ch >= QLatin1Char('a') && ch <= QLatin1Char('z');
        if (!isUpper && !isLower) {
            return false;
        }
        upper = upper || isUpper;
        lower = lower || isLower;
    }
    return text.size() == 6 && upper && lower;
}

// Blank lines are skipped, so an empty file passes too.
bool ReadsAsSettings(const QByteArray& bytes) {
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty()) {
            continue;
        }
        const bool group = line.startsWith('[') && line.endsWith(']');
        if (!group && !line.contains('=')) {
            return false;
        }
    }
    return true;
}

} // namespace

QString SettingsFiles::settingsFile() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("qz4t"),
                     QStringLiteral("qz4t"))
        .fileName();
}

bool SettingsFiles::releaseStaleLock(const QString& settingsFile) {
    return FileLock::releaseStale(settingsFile + QStringLiteral(".lock"));
}

void SettingsFiles::write(const QString& key, const QVariant& value) {
    QSettings settings;
    // setValue and remove change only memory; the file is locked when QSettings flushes, at the
    // latest as `settings` is destroyed, so the release comes in time.
    releaseStaleLock(settings.fileName());
    if (value.isValid()) {
        settings.setValue(key, value);
    } else {
        settings.remove(key);
    }
}

int SettingsFiles::removeLeftovers(const QString& settingsFile) {
    int removed = releaseStaleLock(settingsFile) ? 1 : 0;
    const QFileInfo settings(settingsFile);
    const QDir dir = settings.absoluteDir();
    const QString prefix = settings.fileName() + QLatin1Char('.');
    // Matched here rather than by a name filter, which would compile a regular expression
    // (and load its engine) at every start.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || !SixLettersOfBothCases(name.mid(prefix.size()))) {
            continue;
        }
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        // A time stamp in the future gives a negative age, which keeps the file as well.
        if (info.isSymLink() || !info.isFile() || AgeMs(info) < kLeftoverAgeMs) {
            continue;
        }
#ifdef Q_OS_UNIX
        // lstat describes the entry itself, not a link's target; a link count above one means that
        // the same file has another name.
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0 ||
            status.st_uid != ::geteuid() || status.st_nlink != 1) {
            continue;
        }
#endif
        const FileStore::Read read =
            FileStore::readAll(path, kSettingsLongest, FileStore::Links::Refuse);
        if (read.ok() && ReadsAsSettings(read.bytes) && QFile::remove(path)) {
            ++removed;
        }
    }
    return removed;
}
