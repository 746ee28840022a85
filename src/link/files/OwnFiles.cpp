// The file store's part for the program's own files: reading and replacing them whole, never
// through a link; appends; the lock policy; the leftovers of cut-short replacements; files
// written piece by piece; reading line by line.

#include "link/files/FileStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Looks at what stands under a name before acting on it, then looks again at the point of use,
// since another program may change the name in between. An own file goes through ownRefusal and is
// then opened with links refused, or handed to replaceWhole. Failures travel as text, an empty
// text meaning success. FileLock keeps a QLockFile only while the lock is held, and clears a dead
// process's lock file before trying for its own. FileWriter needs a successful createNew before
// its pieces can be written.
constexpr qint64 kChunk = 64 * 1024;
// A process fills its lock file within microseconds of making it: one still empty after this
// long is stale.
constexpr qint64 kUnfilledLockMs = 100;

bool ProcessRunning(qint64 pid) {
#ifdef Q_OS_UNIX
    // Signal 0 is never delivered; it only asks whether the process could be signalled. EPERM
    // means that it exists but belongs to another user. Zero and negative numbers are kept out
    // because kill takes them for groups of processes.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
#else
    Q_UNUSED(pid);
    // With no test here every process counts as running, so releaseStale leaves a lock file that
    // names one.
    return true;
#endif
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

bool SixLetters(const QString& text) {
    if (text.size() != 6) {
        return false;
    }
    for (const QChar ch : text) {
        // Only plain ASCII letters pass: "aBcDeF" does, "aBc1eF" does not.
        if (!((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ||
              (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')))) {
            return false;
        }
    }
    return true;
}

} // namespace

QByteArray FileStore::nativeName(const QString& name) {
    return QFile::encodeName(name);
}

QString FileStore::dataPath(const QString& name) {
    return QDir(dataFolder()).filePath(name);
}

QString FileStore::ownRefusal(const QString& path) {
    const QFileInfo info(path);
    // The link is tested first because exists() and isFile() look through it: a link to a regular
    // file would pass as that file, and a broken link as nothing at all.
    if (info.isSymLink()) {
        return QStringLiteral("%1 is a symbolic link; it is left alone").arg(Native(path));
    }
    if (info.exists() && !info.isFile()) {
        return QStringLiteral("%1 is not a regular file").arg(Native(path));
    }
    return {};
}

FileStore::Read FileStore::readOwn(const QString& path, qint64 limit) {
    Read read;
    const QString refusal = ownRefusal(path);
    if (!refusal.isEmpty()) {
        read.failure = refusal;
        read.notAFile = true;
        return read;
    }
    if (!QFileInfo(path).exists()) {
        // The failure stays empty, so ok() is true with no bytes; a caller that must tell a
        // missing file from an empty one has to look at `missing`.
        read.missing = true;
        return read;
    }
    // Links are refused once more at the open, as one may have been put there since ownRefusal
    // looked.
    read = readAll(path, limit, Links::Refuse);
    if (!read.ok() && read.notAFile) {
        // The refusal is put in ownRefusal's words when it still finds something; if the name has
        // changed back meanwhile, readAll's own text is kept.
        read.failure = ownRefusal(path).isEmpty() ? read.failure : ownRefusal(path);
    } else if (!read.ok() && read.failure.startsWith(QLatin1String("Larger than"))) {
        // This case is known only by the first words of the failure, so a change to that wording
        // must be made in the test as well.
        read.failure = QStringLiteral("%1 is larger than %2 bytes").arg(Native(path)).arg(limit);
    }
    return read;
}

FileStore::Read FileStore::readOwnTail(const QString& path, qint64 bytes) {
    Read read;
    QFile file;
    if (!openForReading(path, file, read.failure, read.notAFile, Links::Refuse)) {
        read.missing = !read.notAFile && !QFileInfo(path).exists();
        if (read.missing) {
            // A missing file is no failure here, as in readOwn; readLines, by contrast, keeps the
            // failure text beside `missing`.
            read.failure.clear();
        } else if (read.notAFile) {
            read.failure = ownRefusal(path).isEmpty() ? read.failure : ownRefusal(path);
        }
        return read;
    }
    const qint64 size = file.size();
    // For a file of 10000 bytes and a tail of 4096, `cut` is set and reading starts at 5904, which
    // may be the middle of a line. A file of 300 bytes is read from its start.
    read.cut = size > bytes;
    if (read.cut && !file.seek(size - bytes)) {
        read.failure = file.errorString();
        return read;
    }
    read.bytes = file.read(std::min(size, bytes));
    if (file.error() != QFileDevice::NoError) {
        read.failure = file.errorString();
        // A part read before the error is dropped, so a failure never comes with half a tail.
        read.bytes.clear();
    }
    return read;
}

QString FileStore::saveOwn(const QString& path, const QByteArray& bytes) {
    QString failure = ownRefusal(path);
    if (!failure.isEmpty()) {
        return failure;
    }
    // The folder is made only after the refusal test, so a refused path leaves no new folder
    // behind.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("%1 cannot be created").arg(Native(folder));
    }
    // A full disk that Qt does not name is said as one.
    return replaceWhole(path, bytes, ENOSPC);
}

#ifdef Q_OS_UNIX
QString FileStore::append(const QString& path, const QByteArray& bytes, Links links) {
    const QString refusal =
        links == Links::Refuse ? ownRefusal(path) : notAFileReason(path, Links::Follow);
    if (!refusal.isEmpty()) {
        return refusal;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("%1 cannot be created").arg(Native(folder));
    }
    // Reading is asked for as well because the last byte is looked at below. O_NONBLOCK and
    // O_NOCTTY matter when a pipe or a terminal has taken the name since the test above: the open
    // does not wait, and the terminal does not become the program's own.
    int flags = O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (links == Links::Refuse) {
        flags |= O_NOFOLLOW;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0644);
    if (fd < 0) {
        return errno == ELOOP ? ownRefusal(path) : qt_error_string(errno);
    }
    struct Closer {
        int fd;
        // Closes the file on each return below. The error text is built before this runs, so
        // close() cannot change the errno it describes.
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Asks the open file rather than the name, so the answer holds for what is really written to.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return QStringLiteral("%1 is not a regular file").arg(Native(path));
    }
    QByteArray text = bytes;
    // An empty file has no last byte to look at. With "abc" in the file and "def\n" to add, the
    // byte at offset 2 is 'c', so "\ndef\n" is written and "def" gets a line of its own.
    if (info.st_size > 0) {
        char last = '\n';
        if (::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') {
            text.prepend('\n'); // the line before was cut short
        }
    }
    // One write: a line appended by another program never lands inside this one.
    const ssize_t written = ::write(fd, text.constData(), static_cast<std::size_t>(text.size()));
    if (written != static_cast<ssize_t>(text.size())) {
        // A short write sets no errno, so it is described as a full disk.
        const int failure = written < 0 ? errno : ENOSPC;
        if (written > 0) {
            // Take back the part written, so that no torn line stays behind.
            if (::ftruncate(fd, info.st_size) != 0) {
                // the next append starts on a line of its own all the same
            }
        }
        return qt_error_string(failure);
    }
    // The text is already in the file by now and is not taken back; a failure here means that it
    // may not have reached the disk.
    if (::fsync(fd) != 0) {
        return qt_error_string(errno);
    }
    return {};
}
#else
QString FileStore::append(const QString& path, const QByteArray& bytes, Links links) {
    const QString refusal =
        links == Links::Refuse ? ownRefusal(path) : notAFileReason(path, Links::Follow);
    if (!refusal.isEmpty()) {
        return refusal;
    }
    QFile file(path);
    // Unbuffered hands the bytes to the system within write(), so a failure shows in the count it
    // returns.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return file.errorString();
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        return file.errorString();
    }
    return {};
}
#endif

bool FileStore::remove(const QString& path) {
    const QFileInfo info(path);
    // exists() is false for a broken link, which still occupies the name, so the link is asked
    // about separately.
    if (!info.exists() && !info.isSymLink()) {
        return true;
    }
    return QFile::remove(path);
}

int FileStore::removeTemporaries(const QString& path, qint64 minimumAgeMs) {
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    // The dot belongs to the prefix: for "history.json", "history.json2.aBcDeF" does not match,
    // and "history.json.lock" falls out for having four letters after the dot.
    const QString prefix = target.fileName() + QLatin1Char('.');
    // Matched here rather than by a name filter, which would compile a regular expression
    // (and load its engine) at every start.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    const QDateTime now = QDateTime::currentDateTime();
    int removed = 0;
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || !SixLetters(name.mid(prefix.size()))) {
            continue;
        }
        const QString leftover = dir.filePath(name);
        const QFileInfo info(leftover);
        // With a minimum of 60000, a file changed ten seconds ago gives 10000 and stays, as a save
        // may still be writing it. A time in the future gives a negative age and stays too, for a
        // minimum of 0 or more.
        if (info.isSymLink() || !info.isFile() || info.lastModified().msecsTo(now) < minimumAgeMs) {
            continue;
        }
#ifdef Q_OS_UNIX
        struct stat status {};
        // lstat looks at the name itself, not through a link. A file of another user, or one with
        // a second name, is not taken for a leftover.
        if (::lstat(QFile::encodeName(leftover).constData(), &status) != 0 ||
            status.st_uid != ::geteuid() || status.st_nlink != 1) {
            continue;
        }
#endif
        if (QFile::remove(leftover)) {
            ++removed;
        }
    }
    return removed;
}

// ---- Reading line by line ------------------------------------------------------------------

QString FileStore::readLines(const QString& name, qint64 lineLongest, const LineTaker& take,
                             Links links, Read* status) {
    Read local;
    Read& read = status ? *status : local;
    // Clears what an earlier call may have left in the caller's Read.
    read = Read();
    QFile file;
    if (isStandardStream(name)) {
        if (!file.open(stdin, QIODevice::ReadOnly)) {
            read.failure = file.errorString();
            return read.failure;
        }
    } else if (!openForReading(name, file, read.failure, read.notAFile, links)) {
        // A broken link is not reported as missing, since something does stand under the name.
        read.missing = !read.notAFile && !QFileInfo(name).exists() && !QFileInfo(name).isSymLink();
        return read.failure;
    }
    // Holds a line that runs over the end of a chunk: "abc\ndef" hands over "abc" and keeps "def",
    // and a next chunk "gh\n" completes "defgh".
    QByteArray pending;
    qint64 number = 0;
    auto hand = [&](QByteArray line) {
        // The line is a copy, so chopping the CR of a CR LF end leaves `pending` as it is. The CR
        // still counts towards `lineLongest`.
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        return take(line, ++number);
    };
    for (;;) {
        const QByteArray chunk = file.read(kChunk);
        // An empty chunk means either the end or an error; only error() tells them apart.
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                read.failure = file.errorString();
                return read.failure;
            }
            break;
        }
        qsizetype from = 0;
        for (;;) {
            const qsizetype end = chunk.indexOf('\n', from);
            if (end < 0) {
                break;
            }
            pending.append(chunk.constData() + from, end - from);
            if (pending.size() > lineLongest) {
                break;
            }
            if (!hand(pending)) {
                // A stop asked for by `take` is not a failure.
                return {};
            }
            pending.clear();
            from = end + 1;
        }
        // A line found too long above gets nothing more added. `pending` therefore never grows
        // past `lineLongest` by more than one chunk.
        if (pending.size() <= lineLongest) {
            pending.append(chunk.constData() + from, chunk.size() - from);
        }
        if (pending.size() > lineLongest) {
            // The refused line was never handed over, so `number` still counts the one before it.
            read.failure = QStringLiteral("line %1 is longer than %2 bytes: not a file of lines")
                               .arg(number + 1)
                               .arg(lineLongest);
            return read.failure;
        }
    }
    // A last line without a line end is handed over too; "a\nb" and "a\nb\n" both give two lines.
    if (!pending.isEmpty()) {
        hand(pending);
    }
    return {};
}

// ---- The lock ------------------------------------------------------------------------------

FileLock::FileLock(const QString& path, const QString& suffix) : lockPath_(path + suffix) {}

// Defined here, where QLockFile is a complete type, as the header only declares it. Destroying a
// held QLockFile releases the lock.
FileLock::~FileLock() = default;

namespace {

// What tells one lock file from another made later under the same name.
struct LockIdentity {
    // Stays -1 when nothing stands under the name, which releaseStale reads as released.
    qint64 inode = -1;
    qint64 changedNs = -1;
    bool operator==(const LockIdentity& o) const {
        // The inode alone is not enough, since the system may give a freed number to the next
        // file.
        return inode == o.inode && changedNs == o.changedNs;
    }
};

LockIdentity IdentityOf(const QString& path) {
    LockIdentity identity;
#ifdef Q_OS_UNIX
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
        identity.inode = static_cast<qint64>(info.st_ino);
        identity.changedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
#else
    const QFileInfo info(path);
    if (info.exists()) {
        identity.inode = 0;
        // Milliseconds are brought to nanoseconds, the unit releaseStale works out the age in.
        identity.changedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    }
#endif
    return identity;
}

// Removes the lock file only when it is still the one looked at: a lock released meanwhile and
// made again by a running process stays.
bool RemoveIfStill(const QString& lockPath, const LockIdentity& looked) {
    return IdentityOf(lockPath) == looked && QFile::remove(lockPath);
}

} // namespace

bool FileLock::releaseStale(const QString& lockPath) {
    const QFileInfo info(lockPath);
    if (!info.exists() && !info.isSymLink()) {
        return false;
    }
    if (info.isSymLink()) {
        return QFile::remove(lockPath); // no lock of Qt's
    }
    if (!info.isFile()) {
        return false; // a folder or a device is left alone
    }
    // The first look may find a lock file just made and wait for it to be filled; the second then
    // judges it afresh, with a new identity.
    for (int look = 0; look < 2; ++look) {
        const LockIdentity identity = IdentityOf(lockPath);
        if (identity.inode < 0) {
            return false; // released meanwhile
        }
        const FileStore::Read read = FileStore::readAll(lockPath, 4096, FileStore::Links::Refuse);
        const QList<QByteArray> lines = read.bytes.split('\n');
        bool numbered = false;
        const qint64 pid = lines.value(0).toLongLong(&numbered);
        // QLockFile writes the process number on the first line and the machine's name on the
        // third. A file without these is judged by its age instead.
        if (read.ok() && numbered && pid > 0 && lines.size() >= 3) {
            const QString host = QString::fromUtf8(lines.value(2));
            // A process number means something only on its own machine, so another machine's lock
            // stays. A complete lock is settled here, however old it is.
            return host == QSysInfo::machineHostName() && !ProcessRunning(pid) &&
                   RemoveIfStill(lockPath, identity);
        }
        // A file made 30 ms ago gives 30, so the wait below is 100 - 30 + 5 = 75 ms. A time in the
        // future counts as 0 for the wait, giving 105 ms.
        const qint64 ageMs =
            (QDateTime::currentMSecsSinceEpoch() * 1000000 - identity.changedNs) / 1000000;
        if (ageMs > kUnfilledLockMs) {
            return RemoveIfStill(lockPath, identity); // empty or unreadable, and not just made
        }
        // Just made: its process may still be about to fill it.
        QThread::msleep(static_cast<unsigned long>(kUnfilledLockMs - std::max<qint64>(ageMs, 0)) +
                        5);
    }
    return false;
}

bool FileLock::isLocked() const {
    return lock_ && lock_->isLocked();
}

bool FileLock::lock(int waitMs) {
    error_.clear();
    heldByAnother_ = false;
    // QLockFile makes no folders. If this fails, tryLock fails below and reports it.
    QDir().mkpath(QFileInfo(lockPath_).absolutePath());
    releaseStale(lockPath_);
    // A lock this object still holds is released here, as the old QLockFile is destroyed, and then
    // tried for anew.
    lock_ = std::make_unique<QLockFile>(lockPath_);
    // Qt's own test for a stale lock waits for an empty one to grow old; ours released it.
    lock_->setStaleLockTime(0);
    // A negative wait would make tryLock wait without end, so it is raised to 0: one try.
    if (lock_->tryLock(std::max(waitMs, 0))) {
        return true;
    }
    // LockFailedError means that another holder has the lock; other errors mean that the lock file
    // could not be made. It must be read before lock_ is reset.
    heldByAnother_ = lock_->error() == QLockFile::LockFailedError;
    error_ = heldByAnother_ ? QStringLiteral("%1 is held by another program").arg(Native(lockPath_))
                            : QStringLiteral("%1 cannot be written").arg(Native(lockPath_));
    lock_.reset();
    return false;
}

void FileLock::unlock() {
    // Destroying the QLockFile releases the lock; with none held this does nothing.
    lock_.reset();
}

// ---- Files written piece by piece ------------------------------------------------------------

FileWriter::FileWriter() : file_(std::make_unique<QFile>()) {}

FileWriter::~FileWriter() = default;

bool FileWriter::createNew(const QString& path) {
    // The name of an open QFile must not be changed, so an earlier file is closed first.
    file_->close();
    file_->setFileName(path);
    // NewOnly makes the open fail when the name is taken, so an existing file is never
    // overwritten.
    return file_->open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

bool FileWriter::write(const QByteArray& bytes) {
    // The flush passes QFile's buffer to the system, so the piece outlives a crash of the program;
    // it does not force it to the disk.
    if (file_->write(bytes) != bytes.size() || !file_->flush()) {
        // Once closed, later calls fail as well, so nothing is written after a gap.
        file_->close();
        return false;
    }
    return true;
}

void FileWriter::close() {
    file_->close();
}

bool FileWriter::isOpen() const {
    return file_->isOpen();
}

QString FileWriter::fileName() const {
    // The name is kept after close(), so it can still be asked for then.
    return file_->fileName();
}
