/*
 * Reads, replaces and removes whole files, turning away links and anything that is not a regular
 * file. refusal() supplies the reason for such a path, and both read variants and write() use it.
 * Failures come back as a result and an error text.
 */
#include "link/datafolder/DataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace DataFile {

QString folder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString path(const QString& name) {
    return QDir(folder()).filePath(name);
}

QString refusal(const QString& path) {
    const QFileInfo info(path);
    // Links are tested first because isFile() follows them: a link to a regular file would pass
    // the second test.
    if (info.isSymLink()) {
        return QStringLiteral("%1 is a symbolic link; it is left alone")
            .arg(QDir::toNativeSeparators(path));
    }
    if (info.exists() && !info.isFile()) {
        return QStringLiteral("%1 is not a regular file").arg(QDir::toNativeSeparators(path));
    }
    return {};
}

#ifdef Q_OS_UNIX
ReadResult read(const QString& path, qint64 maxBytes, QByteArray& contents, QString& error) {
    contents.clear();
    // Never follows a link and never waits on a named pipe.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, since later calls may change errno.
        const int failure = errno;
        if (failure == ENOENT) {
            return ReadResult::Missing;
        }
        // ELOOP is what O_NOFOLLOW gives for a link at the path. If refusal() finds none there,
        // the system's own text is used instead.
        error = failure == ELOOP ? refusal(path) : QString();
        if (error.isEmpty()) {
            error = qt_error_string(failure);
        }
        return ReadResult::Refused;
    }
    // The checks look at the open descriptor, not the path, so they hold for the very file that is
    // read even if the name is replaced meanwhile.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = QStringLiteral("%1 is not a regular file").arg(QDir::toNativeSeparators(path));
        return ReadResult::Refused;
    }
    if (info.st_size > maxBytes) {
        ::close(fd);
        error = QStringLiteral("%1 is larger than %2 bytes")
                    .arg(QDir::toNativeSeparators(path))
                    .arg(maxBytes);
        return ReadResult::Refused;
    }
    QFile file;
    // From here the QFile closes the descriptor; only a failed open leaves that to this function.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = file.errorString();
        return ReadResult::Refused;
    }
    // One byte more than allowed is requested, to notice a file that grew after the size check:
    // with a limit of 100, getting 101 bytes means refusal.
    contents = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError || contents.size() > maxBytes) {
        error = file.error() != QFileDevice::NoError ? file.errorString()
                                                     : QStringLiteral("%1 is larger than %2 bytes")
                                                           .arg(QDir::toNativeSeparators(path))
                                                           .arg(maxBytes);
        contents.clear();
        return ReadResult::Refused;
    }
    return ReadResult::Read;
}
#else
ReadResult read(const QString& path, qint64 maxBytes, QByteArray& contents, QString& error) {
    contents.clear();
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone, so isSymLink() keeps such
    // a link from passing as a missing file.
    if (!info.exists() && !info.isSymLink()) {
        return ReadResult::Missing;
    }
    error = refusal(path);
    if (!error.isEmpty()) {
        return ReadResult::Refused;
    }
    if (info.size() > maxBytes) {
        error = QStringLiteral("%1 is larger than %2 bytes")
                    .arg(QDir::toNativeSeparators(path))
                    .arg(maxBytes);
        return ReadResult::Refused;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return ReadResult::Refused;
    }
    contents = file.read(maxBytes);
    return ReadResult::Read;
}
#endif

bool write(const QString& path, const QByteArray& contents, QString& error) {
    error = refusal(path);
    if (!error.isEmpty()) {
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("%1 cannot be created").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(). A return before that,
    // or a short write, leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    if (file.write(contents) != contents.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool remove(const QString& path) {
    const QFileInfo info(path);
    // A link with no target still counts as present and is removed.
    if (!info.exists() && !info.isSymLink()) {
        return true;
    }
    return QFile::remove(path);
}

} // namespace DataFile
