/*
 * Reads and replaces configuration files whole, refusing names that are not regular files (and
 * links, when asked), and picks names for the files and folders the program keeps for itself.
 * Reads by name pass through openForReading, which settles the file's type before a byte is read;
 * failures come back as text. A save checks the name, leaves a note of target, time, process and
 * bytes in the data folder, has replaceWhole put the new file in place, then drops the note. A
 * note still found by the next save of the same target marks one that was cut short, whose
 * temporary files are then removed.
 */
#include "link/files/FileStore.h"

#include "core/files/ConfigFormat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <string_view>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The size limit in readAll is tested between chunks, so up to one chunk more than the limit can
// be in memory before a file is refused.
constexpr qint64 kReadChunk = 4096;
// How many fresh names ownFile and ownFolder try.
constexpr int kOwnNames = 20;

QString NotAFileMessage(const QString& name, const QString& kind) {
    return QLatin1Char('"') + QDir::toNativeSeparators(name) + QStringLiteral("\" is ") + kind +
           QStringLiteral(", not a configuration file");
}

QString LinkMessage(const QString& name) {
    return QLatin1Char('"') + QDir::toNativeSeparators(name) +
           QStringLiteral("\" is a link, not followed");
}

// The system's description of a failed write. Qt does not always keep it (a failed flush
// leaves "Unknown error"), so the error number of the failing call stands in.
QString DescribeWriteFailure(const QFileDevice& file, int writeErrno, int silentErrno = 0) {
    if (file.error() != QFileDevice::NoError &&
        file.errorString() != QLatin1String("Unknown error")) {
        return file.errorString();
    }
    // The number captured right after the write comes first, silentErrno only when that is 0.
    // Callers take an empty text for success, hence the fixed text when neither number is known.
    const int described = writeErrno != 0 ? writeErrno : silentErrno;
    return described != 0 ? qt_error_string(described) : QStringLiteral("Write error");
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

// lstat looks at the name itself, not at what it points to. A name that is missing or cannot be
// examined counts as no link, so callers still have to handle the failing open.
bool IsLink(const QString& name) {
    struct stat info {};
    return ::lstat(QFile::encodeName(name).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A regular file (or a folder) of this user that no other name shares, not a link.
bool IsOwn(const struct stat& info, bool folder) {
    if (info.st_uid != ::geteuid()) {
        return false;
    }
    // Writing to a file with a second hard link would change it under that other name too, hence
    // the count of 1. Folders are exempt, since their link count can exceed 1 without any second
    // name.
    return folder ? S_ISDIR(info.st_mode) : (S_ISREG(info.st_mode) && info.st_nlink == 1);
}
#else
bool IsLink(const QString& name) {
    return QFileInfo(name).isSymLink();
}
#endif

// "<base>-n.<ext>" for a file, "<path>-n" for a folder.
QString NumberedName(const QString& path, int n, bool folder) {
    // Only the last suffix stays behind the number: "a.tar.gz" with n = 2 gives "a.tar-2.gz". A
    // folder's name is kept whole, dots included, so "logs.d" gives "logs.d-2". The result stays
    // in the same parent folder.
    const QFileInfo info(path);
    const QString suffix = folder ? QString() : info.suffix();
    QString name = (folder || suffix.isEmpty() ? info.fileName() : info.completeBaseName()) +
                   QStringLiteral("-%1").arg(n);
    if (!suffix.isEmpty()) {
        name += QLatin1Char('.') + suffix;
    }
    return info.dir().filePath(name);
}

// Named by its last part, short enough for a status line.
QString Refusal(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (IsLink(path)) {
        return LinkMessage(name);
    }
    return QLatin1Char('"') + name + QStringLiteral("\" is not the program's own");
}

// Whether `name` may be taken as an own file (or folder); folders are made here.
bool TakeOwn(const QString& name, bool folder, bool& giveUp) {
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(name);
    struct stat info {};
    // Something already stands at the name. A link fails IsOwn in both cases, because lstat
    // reports the link's own type and not its target's.
    if (::lstat(native.constData(), &info) == 0) {
        return IsOwn(info, folder);
    }
    if (errno != ENOENT) {
        giveUp = true; // the same for every name in that folder
        return false;
    }
    // A free file name is accepted without making the file; creating it is left to the caller. A
    // folder, in contrast, exists when this function returns true.
    if (!folder) {
        return true;
    }
    QDir().mkpath(QFileInfo(name).absolutePath());
    // EEXIST is let through because another process may have made the folder since the lstat
    // above. The second lstat then decides whether what stands there is a folder of this user.
    if (::mkdir(native.constData(), 0777) != 0 && errno != EEXIST) {
        giveUp = true;
        return false;
    }
    return ::lstat(native.constData(), &info) == 0 && IsOwn(info, true);
#else
    const QFileInfo info(name);
    if (info.isSymLink()) {
        return false;
    }
    if (!info.exists()) {
        if (folder && !QDir().mkpath(name)) {
            giveUp = true;
            return false;
        }
        return true;
    }
    return folder ? info.isDir() : info.isFile();
#endif
}

// Tries the path itself, then "-2" up to "-20", and returns the first name TakeOwn accepts, or an
// empty string. The refusal describes the first name only and stays set when a later name is
// taken, so a caller can get both a name and a reason. When TakeOwn gives up on the first name,
// the refusal stays empty too.
QString Own(const QString& path, QString* refusal, bool folder) {
    if (refusal) {
        refusal->clear();
    }
    for (int n = 1; n <= kOwnNames; ++n) {
        const QString name = n == 1 ? path : NumberedName(path, n, folder);
        bool giveUp = false;
        if (TakeOwn(name, folder, giveUp)) {
            return name;
        }
        if (giveUp) {
            break; // nothing can be made there at all
        }
        if (n == 1 && refusal) {
            *refusal = Refusal(path);
        }
    }
    return QString();
}

} // namespace

// Returns an empty string when nothing speaks against the name. A name where nothing exists passes
// as well: save depends on that to create new files, and a read then fails at its open.
QString FileStore::notAFileReason(const QString& name, Links links) {
    // Such a name is a different file to anything that reads names line by line (a hand-over,
    // a log, a shell loop).
    if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) {
        QString shown = name;
        shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"))
            .replace(QLatin1Char('\r'), QStringLiteral("\\r"));
        return QLatin1Char('"') + QDir::toNativeSeparators(shown) +
               QStringLiteral("\" holds a line end in its name, not a configuration file");
    }
    if (links == Links::Refuse && IsLink(name)) {
        return LinkMessage(name);
    }
#ifdef Q_OS_UNIX
    struct stat info {};
    // stat follows links, so a link that was not refused above is judged by its target: one that
    // leads to a folder is reported as a folder.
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

#ifdef Q_OS_UNIX
bool FileStore::openForReading(const QString& name, QFile& file, QString& failure, bool& notAFile,
                               Links links) {
    // The type is looked at before the open (opening some devices has effects of its own) and
    // again on the open file; the open itself never waits (a named pipe would block it until a
    // writer comes).
    failure = notAFileReason(name, links);
    if (!failure.isEmpty()) {
        notAFile = true;
        return false;
    }
    const QByteArray native = QFile::encodeName(name);
    // O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
    // descriptor out of programs started later. O_NOFOLLOW makes the open fail with ELOOP if the
    // name has become a link since the check above; it covers the last part of the path only.
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (links == Links::Refuse) {
        flags |= O_NOFOLLOW;
    }
    const int fd = ::open(native.constData(), flags);
    if (fd < 0) {
        failure =
            links == Links::Refuse && errno == ELOOP ? LinkMessage(name) : qt_error_string(errno);
        notAFile = links == Links::Refuse && errno == ELOOP;
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        failure = NotAFileMessage(name, KindOf(info.st_mode));
        notAFile = true;
        ::close(fd);
        return false;
    }
    // Non-blocking mode was wanted for the open alone, so it is taken off before the descriptor is
    // handed to QFile.
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1) {
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    }
    // From a successful open on, QFile owns the descriptor and closes it. On failure it is still
    // owned here and has to be closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        failure = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}
#else
bool FileStore::openForReading(const QString& name, QFile& file, QString& failure, bool& notAFile,
                               Links links) {
    failure = notAFileReason(name, links);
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

// Reads only as far as the first field needs, so a long file is not loaded whole. A file of blanks
// sets `empty` and no failure; a read error returns the failure without the bytes gathered so far.
FileStore::Read FileStore::readFirstField(const QString& name, Links links) {
    Read read;
    QFile file;
    if (!openForReading(name, file, read.failure, read.notAFile, links)) {
        return read;
    }
    QByteArray head;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kReadChunk);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError) {
            read.failure = file.errorString();
            return read;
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
        // A field that touches the end of the bytes read may go on in the next chunk. With 4096
        // bytes read, a field ending at byte 4000 is complete, while one reaching byte 4096 needs
        // another read, unless it is already longer than kConfigLineLongest. Such a field is
        // returned at its excessive length.
        const bool ended = field.data() + field.size() < all.data() + all.size();
        if (ended || field.size() > qz4t::kConfigLineLongest) {
            break;
        }
    }
    const std::string_view all(head.constData(), static_cast<std::size_t>(head.size()));
    if (!qz4t::HasTextField(all)) {
        read.empty = true;
        return read;
    }
    const std::string_view field = qz4t::FirstTextField(all);
    // A copy is needed: the view points into `head`, which is gone when the function returns.
    read.bytes = QByteArray(field.data(), static_cast<qsizetype>(field.size()));
    return read;
}

FileStore::Read FileStore::readAll(const QString& name, qint64 limit, Links links) {
    QFile file;
    Read read;
    if (!openForReading(name, file, read.failure, read.notAFile, links)) {
        return read;
    }
    return readAll(file, limit);
}

FileStore::Read FileStore::readAll(QFileDevice& file, qint64 limit) {
    Read read;
    // The loop runs on at exactly `limit` bytes to learn whether more follows. With a limit of
    // 8192, a file of 8192 bytes gets a third, empty read and is accepted, while one of 8193 ends
    // the loop above the limit and is refused with its bytes dropped.
    while (read.bytes.size() <= limit) {
        const QByteArray chunk = file.read(kReadChunk);
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                read.failure = file.errorString();
                read.bytes.clear();
                return read;
            }
            break;
        }
        read.bytes += chunk;
    }
    if (read.bytes.size() > limit) {
        read.bytes.clear();
        read.failure =
            QStringLiteral("Larger than any configuration (more than %1 bytes)").arg(limit);
    }
    return read;
}

FileStore::Read FileStore::readInput(const QString& name, qint64 limit, Links links) {
    if (!isStandardStream(name)) {
        return readAll(name, limit, links);
    }
    // Neither `links` nor the regular-file test applies to standard input, so a pipe is accepted
    // here. The size limit still holds.
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        Read read;
        read.failure = in.errorString();
        return read;
    }
    return readAll(in, limit);
}

QString FileStore::replaceWhole(const QString& name, const QByteArray& bytes, int silentErrno) {
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    // Cleared so that an older error is not blamed for this write, and copied straight afterwards,
    // before other calls can change it.
    errno = 0;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    const int writeErrno = errno;
    if (!written) {
        const QString failure = DescribeWriteFailure(file, writeErrno, silentErrno);
        // Discards the temporary file, so the old file stays as it was.
        file.cancelWriting();
        return failure;
    }
    if (!file.commit()) {
        return file.errorString().isEmpty() ? QStringLiteral("Write error") : file.errorString();
    }
    return QString();
}

QString FileStore::save(const QString& name, const QByteArray& bytes, Links links) {
    // A save would put a file in place of a pipe or a device (also at the end of a link).
    QString failure = notAFileReason(name, links);
    if (!failure.isEmpty()) {
        return failure;
    }
    // The note holds the absolute path, so a later save started from another working folder still
    // recognises the same target.
    const QString target = QFileInfo(name).absoluteFilePath();
    // Has to come before the first byte is written: if the program dies during replaceWhole, the
    // note is what tells the next save about the leftovers. It also returns the earlier note,
    // which it overwrites.
    const std::optional<SaveNote::Begun> interrupted = SaveNote::begin(target, bytes);
    // Drops the note on each way out of the function, after a failed write as well as after the
    // clean-up below.
    struct EndNote {
        ~EndNote() { SaveNote::end(); }
    } endNote;
    // Written beside the old file and put in its place only when complete. Every step is
    // checked here: a commit after a failed flush would still put a short file in place of
    // the old one.
    failure = replaceWhole(name, bytes, 0);
    if (!failure.isEmpty()) {
        return failure;
    }
    if (interrupted) {
        SaveNote::removeLeftovers(*interrupted);
    }
    return QString();
}

QString FileStore::ownFile(const QString& path, QString* refusal) {
    return Own(path, refusal, false);
}

QString FileStore::ownFolder(const QString& path, QString* refusal) {
    return Own(path, refusal, true);
}

QString FileStore::dataFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty()) {
        folder = QDir::home().filePath(QStringLiteral(".local/share/qz4t/qz4t"));
    }
    // The folder is returned even if it could not be made; the failure then shows when something
    // in it is opened.
    QDir().mkpath(folder);
    return folder;
}

// ---- The save note ----------------------------------------------------------------------

namespace {

// Keys of the note, shared by ReadNote and SaveNote::begin. After a renaming, a note left by an
// earlier run no longer parses and counts as none.
const QString kTargetKey = QStringLiteral("target");
const QString kSinceKey = QStringLiteral("since");
const QString kPidKey = QStringLiteral("pid");
const QString kBytesKey = QStringLiteral("bytes");

bool ProcessRunning(qint64 pid) {
#ifdef Q_OS_UNIX
    // Signal 0 delivers nothing and only tests whether the process exists; EPERM means it does,
    // under another user. The test for pid > 0 matters because kill takes 0 and negative numbers
    // for process groups.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
#else
    Q_UNUSED(pid);
    return false;
#endif
}

std::optional<SaveNote::Begun> ReadNote(const QString& path) {
    // The note carries the document in Base64, which turns 3 bytes into 4, plus the other fields;
    // four times the longest document leaves room for that.
    const FileStore::Read read =
        FileStore::readAll(path, 4 * FileStore::kDocumentLongest, FileStore::Links::Refuse);
    if (!read.ok() || !read.bytes.endsWith('\n')) {
        return std::nullopt; // none, or torn by a cut-short write of the note itself
    }
    const QJsonDocument document = QJsonDocument::fromJson(read.bytes);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject note = document.object();
    SaveNote::Begun begun;
    begun.target = note.value(kTargetKey).toString();
    begun.sinceMs = note.value(kSinceKey).toInteger(-1);
    begun.pid = note.value(kPidKey).toInteger(-1);
    const auto bytes = QByteArray::fromBase64Encoding(note.value(kBytesKey).toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    // A missing or mistyped number arrives here as -1 and a missing target as an empty string.
    // Empty `bytes` are valid, since an empty file can be saved too.
    if (begun.target.isEmpty() || begun.sinceMs < 0 || begun.pid < 0 || !bytes) {
        return std::nullopt;
    }
    begun.bytes = *bytes;
    return begun;
}

// Written in place (a torn note is no note); never through a link.
void WriteNote(const QString& path, const QByteArray& text) {
#ifdef Q_OS_UNIX
    // O_NONBLOCK keeps a named pipe without a reader from blocking the open. Mode 0600 applies
    // when the note is created and keeps the configuration inside it from other users. A failure
    // is not reported: the save goes on without a note.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        qint64 done = 0;
        // write may take only part of the text, so it is repeated from where it stopped. After an
        // error the text lacks its final line end, by which ReadNote knows a torn note.
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.constData() + done, std::size_t(text.size() - done));
            if (n <= 0) {
                break;
            }
            done += n;
        }
    }
    ::close(fd);
#else
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(text);
    }
#endif
}

} // namespace

QString SaveNote::notePath() {
    return QDir(FileStore::dataFolder()).filePath(QStringLiteral("saving.json"));
}

std::optional<SaveNote::Begun> SaveNote::begin(const QString& target, const QByteArray& bytes) {
    const QString path = notePath();
    std::optional<Begun> interrupted = ReadNote(path);
    const qint64 self = QCoreApplication::applicationPid();
    // A note with this process's own pid still counts as interrupted, although that process is
    // plainly running: the system can give the pid of a dead process to a new one.
    if (interrupted && (interrupted->target != target ||
                        (interrupted->pid != self && ProcessRunning(interrupted->pid)))) {
        interrupted.reset(); // another target, or a save of another program still under way
    }
    QJsonObject note;
    note.insert(kTargetKey, target);
    note.insert(kSinceKey, QDateTime::currentMSecsSinceEpoch());
    note.insert(kPidKey, self);
    note.insert(kBytesKey, QString::fromLatin1(bytes.toBase64()));
    WriteNote(path, QJsonDocument(note).toJson(QJsonDocument::Compact) + '\n');
    return interrupted;
}

void SaveNote::end() {
    const QString path = notePath();
    const std::optional<Begun> note = ReadNote(path);
    // An unreadable note is removed as well. One that another process has written meanwhile is
    // left for that process to end.
    if (!note || note->pid == QCoreApplication::applicationPid()) {
        QFile::remove(path);
    }
}

void SaveNote::removeLeftovers(const Begun& interrupted) {
    const QFileInfo targetInfo(interrupted.target);
    const QString prefix = targetInfo.fileName() + QLatin1Char('.');
    const QDir dir = targetInfo.absoluteDir();
    // Hidden files are listed because the leftovers of a target whose name starts with a dot are
    // hidden themselves.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    // File times may be coarser than the clock.
    const QDateTime since = QDateTime::fromMSecsSinceEpoch(interrupted.sinceMs - 2000);
    for (const QString& name : names) {
        // QSaveFile names its temporary file after the target, with a dot and six letters added:
        // "a.txt" gives names like "a.txt.QwErTy". A user's own "a.txt.backup" fits that pattern
        // too, so the name alone never decides; time, size, owner and contents are tested below.
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix)) {
            continue;
        }
        bool letters = true;
        for (const QChar ch : name.mid(prefix.size())) {
            letters = letters && ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ||
                                  (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')));
        }
        const QFileInfo info(dir.filePath(name));
        // A leftover cannot be older than its save, nor longer than the bytes that save was
        // writing.
        if (!letters || info.isSymLink() || !info.isFile() || info.lastModified() < since ||
            info.size() > interrupted.bytes.size()) {
            continue;
        }
#ifdef Q_OS_UNIX
        if (info.ownerId() != ::geteuid()) {
            continue;
        }
#endif
        const FileStore::Read contents =
            FileStore::readAll(info.filePath(), interrupted.bytes.size(), FileStore::Links::Refuse);
        // A cut-short write leaves the beginning of the intended bytes, so only a file that
        // matches them from its first byte is removed. An empty file matches as well: that save
        // stopped before any byte reached it.
        if (contents.ok() && interrupted.bytes.startsWith(contents.bytes)) {
            QFile::remove(info.filePath());
        }
    }
}
