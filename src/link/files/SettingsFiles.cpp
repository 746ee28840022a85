/*
 * Clears away what an interrupted write of the settings leaves on disk. removeLeftovers has
 * releaseStaleLock judge the lock file first, then sifts the files beside the settings by name,
 * kind, age, owner and contents, and deletes one only when it passes each test. No state is kept
 * between calls, and a temporary file in doubt stays where it is.
 */
#include "link/files/SettingsFiles.h"

#include "link/files/FileStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSysInfo>
#include <QThread>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A process fills its lock file within microseconds of making it: one still empty after this
// long is stale.
constexpr qint64 kUnfilledLockMs = 250;
constexpr qint64 kLeftoverAgeMs = 60 * 1000;
constexpr qint64 kSettingsLongest = 1 << 20;

qint64 AgeMs(const QFileInfo& info) {
    return info.lastModified().msecsTo(QDateTime::currentDateTime());
}

bool ProcessRunning(qint64 pid) {
#ifdef Q_OS_UNIX
    // Signal 0 is not delivered, it only asks whether the process exists; EPERM means that it does
    // but may not be signalled by this user.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
#else
    Q_UNUSED(pid);
    // With no answer to be had here, the process counts as running, so a lock that names one is
    // kept.
    return true;
#endif
}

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
    // "AbCdEf" passes; "backup" (no capital) and "abc123" (digits) do not, so a copy kept as
    // qz4t.conf.backup stays.
    return text.size() == 6 && upper && lower;
}

// An empty file passes too, as it has no line that could fail.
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
    const QString lock = settingsFile + QStringLiteral(".lock");
    const QFileInfo info(lock);
    // exists() follows a link and is false for a dangling one, hence the second test.
    if (!info.exists() && !info.isSymLink()) {
        return false;
    }
    if (info.isSymLink()) {
        return QFile::remove(lock); // no lock of Qt's
    }
    if (!info.isFile()) {
        return false; // a folder or a device is left alone
    }
    for (int look = 0; look < 2; ++look) {
        const FileStore::Read read = FileStore::readAll(lock, 4096, FileStore::Links::Refuse);
        const QList<QByteArray> lines = read.bytes.split('\n');
        bool numbered = false;
        const qint64 pid = lines.value(0).toLongLong(&numbered);
        if (read.ok() && numbered && pid > 0 && lines.size() >= 3) {
            // A process number means something only on its own machine, so a lock from another
            // host stays.
            const QString host = QString::fromUtf8(lines.value(2));
            return host == QSysInfo::machineHostName() && !ProcessRunning(pid) &&
                   QFile::remove(lock);
        }
        const qint64 age = AgeMs(QFileInfo(lock));
        if (age > kUnfilledLockMs) {
            return QFile::remove(lock);
        }
        // Just made: its process may still be about to fill it.
        QThread::msleep(static_cast<unsigned long>(kUnfilledLockMs - std::max<qint64>(age, 0)) +
                        10);
    }
    return QFile::remove(lock);
}

int SettingsFiles::removeLeftovers(const QString& settingsFile) {
    int removed = releaseStaleLock(settingsFile) ? 1 : 0;
    const QFileInfo settings(settingsFile);
    const QDir dir = settings.absoluteDir();
    const QString prefix = settings.fileName() + QLatin1Char('.');
    const QStringList names =
        dir.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (!SixLettersOfBothCases(name.mid(prefix.size()))) {
            continue;
        }
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        // QDir::Files lists links to files as well, so links are sorted out here.
        if (info.isSymLink() || !info.isFile() || AgeMs(info) < kLeftoverAgeMs) {
            continue;
        }
#ifdef Q_OS_UNIX
        struct stat status {};
        // lstat looks at the name itself, not through a link; a link count above 1 means that
        // another name shares the file.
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
