#pragma once
// The one place where the program reads and replaces files, for the window and qz4t-cli alike.
//
// Reading: only a regular file is read. Anything else under the name (a folder, a named pipe,
// a device, a socket, also behind a link) is refused before it is opened, the open never waits,
// and a read is bounded in length, so that neither a pipe nor a link to /dev/zero nor a huge
// file can hold up or exhaust the program.
//
// Saving: the new contents are written beside the old file and put in its place only once they
// are complete, so a failed or cut-short save leaves the previous file whole; a name held by
// anything but a regular file is refused and never replaced. A save cut short (the process
// killed) can leave its temporary file beside the target; the next save of the same target
// removes it, and only what is surely such a leftover (see SaveNote).
//
// The program's own files in its data folder (the link test's kept configuration, the trace
// folder, the save note) are never reached through a link: ownFile and ownFolder give a fresh
// name of the program's own instead.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFile;
class QFileDevice;

class FileStore {
public:
    // Whether a link under the name is followed (a user's own file may be reached through a
    // link of the user's) or refused (the program's own files).
    enum class Links { Follow, Refuse };

    // A configuration in any of its forms (".rmn", JSON, CSV) takes a few kilobytes at most.
    static constexpr qint64 kDocumentLongest = qint64(1) << 20;

    struct Read {
        QByteArray bytes;
        QString failure;       // empty when read
        bool notAFile = false; // the failure is the refusal of what stands under the name
        bool empty = false;    // readFirstField: the file holds no field at all
        bool missing = false;  // nothing stands under the name (the failure says so too)
        bool cut = false;      // readOwnTail: the file holds more before what was read
        bool ok() const { return failure.isEmpty(); }
    };

    // The name that stands for standard input where a file is read and for standard output
    // where one is written.
    static bool isStandardStream(const QString& name) { return name == QLatin1String("-"); }

    // The name as the system takes it (for a socket's address, say).
    static QByteArray nativeName(const QString& name);

    // The refusal of what stands under `name` when it is not a regular file ("\"name\" is a
    // named pipe, not a configuration file"); with Links::Refuse a link is refused as well.
    // Empty for a regular file and for a name with nothing behind it.
    static QString notAFileReason(const QString& name, Links links = Links::Follow);

    // Opens `name` for reading, refusing anything but a regular file before it is opened and
    // again on the open file (the name may have been replaced meanwhile), without waiting.
    static bool openForReading(const QString& name, QFile& file, QString& failure, bool& notAFile,
                               Links links = Links::Follow);

    // What the reader of one text field takes from the file: leading blanks skipped, then up to
    // the first CR, LF or comma. Reading stops as soon as the field is complete or is too long
    // for any good configuration line, so a large file is never read whole.
    static Read readFirstField(const QString& name, Links links = Links::Follow);

    // The whole contents, refused when longer than `limit` bytes (never more is read).
    static Read readAll(const QString& name, qint64 limit = kDocumentLongest,
                        Links links = Links::Follow);
    static Read readAll(QFileDevice& file, qint64 limit = kDocumentLongest);

    // readAll, with "-" for standard input (bounded alike).
    static Read readInput(const QString& name, qint64 limit = kDocumentLongest,
                          Links links = Links::Follow);

    // Reads the file ("-": standard input) line by line, each line (without its line end)
    // handed to `take` with its number from 1; `take` returns false to stop. A line longer
    // than `lineLongest` is refused (a file that is no log, or a link to /dev/zero, never
    // fills the memory). Returns the failure, empty when every line was read; `read`, when
    // given, tells whether the failure is a refusal of what stands under the name.
    using LineTaker = std::function<bool(const QByteArray& line, qint64 number)>;
    static QString readLines(const QString& name, qint64 lineLongest, const LineTaker& take,
                             Links links = Links::Follow, Read* read = nullptr);

    // Replaces the file's contents with `bytes` as told above. Empty on success, else the
    // system's description of the failure (or the refusal of what stands under the name).
    static QString save(const QString& name, const QByteArray& bytes, Links links = Links::Follow);

    // `path` itself when nothing stands there or a regular file of this user that no other
    // name shares; otherwise the first of "<base>-2.<ext>", "<base>-3.<ext>", ... that is.
    // `refusal` (when given) is set to why `path` itself was not taken, empty when it was
    // ("\"LTtemp.rmn\" is a link, not followed", the file named by its last part).
    // Empty when no name is free.
    static QString ownFile(const QString& path, QString* refusal = nullptr);
    // The same for a folder, which is made when it is not there: `path` itself when it is a
    // real folder of this user (not a link), else "<path>-2", "<path>-3", ...
    static QString ownFolder(const QString& path, QString* refusal = nullptr);

    // The per-user data folder of the program (made when missing).
    static QString dataFolder();
    // A file of that name in the data folder.
    static QString dataPath(const QString& name);

    // ---- The program's own files (history, kept edits, audit log, traces) ----

    // Why nothing may be read or written at `path` for the program itself: a symbolic link
    // ("... is a symbolic link; it is left alone") or another kind of file stands there.
    // Empty when nothing stands there or a regular file.
    static QString ownRefusal(const QString& path);
    // The whole of an own file, at most `limit` bytes, never through a link; `missing` set
    // when there is none (that is no failure).
    static Read readOwn(const QString& path, qint64 limit);
    // The last `bytes` bytes of an own file (all of it when shorter).
    static Read readOwnTail(const QString& path, qint64 bytes);
    // Replaces an own file atomically (its folder made when missing), never through a link,
    // every step checked (a failed flush is a failure, not a short file put in place).
    static QString saveOwn(const QString& path, const QByteArray& bytes);
    // Adds `bytes` at the end with one write (O_APPEND), then flushes it to the disk; every
    // step checked, so a full disk is a failure. With Links::Refuse a link is not followed.
    // A file that does not end in a line end (cut short) gets one first, so that a line
    // appended is never glued to a torn one.
    static QString append(const QString& path, const QByteArray& bytes,
                          Links links = Links::Follow);
    // Removes the file (a link of that name itself, never its target). True when nothing
    // stands there afterwards.
    static bool remove(const QString& path);
    // Removes what a cut-short atomic replacement of `path` left beside it: "<name>.XXXXXX"
    // (six letters), regular files of this user not shared with another name, not changed in
    // the last `minimumAgeMs`. Returns how many went.
    static int removeTemporaries(const QString& path, qint64 minimumAgeMs);

private:
    // Puts `bytes` in place of the file `name` atomically: written beside it, then committed
    // only once every step (the write and the flush) succeeded, so that a failure never puts a
    // short file in place. Empty on success, else the system's description; `silentErrno` is
    // the error described when a write fails and neither Qt nor the system says why (0:
    // "Write error").
    static QString replaceWhole(const QString& name, const QByteArray& bytes, int silentErrno);
};

// The one lock policy for files that several programs change (the history): a lock file
// beside the file. A lock left by a process that no longer runs, or an empty one (its maker
// was killed before it wrote its number), is released at once; a lock held by a running
// process is waited on for at most `waitMs` (a fraction of a second on the window's thread).
class FileLock {
public:
    static constexpr int kWindowWaitMs = 250;

    // The lock of `path` is "<path><suffix>" (".lock": beside the file; empty: `path` is
    // the lock file itself).
    explicit FileLock(const QString& path, const QString& suffix = QStringLiteral(".lock"));
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False with error() when the lock could not be taken within `waitMs`.
    bool lock(int waitMs = kWindowWaitMs);
    void unlock();
    bool isLocked() const;
    // The last lock() failed because a running process holds the lock.
    bool heldByAnother() const { return heldByAnother_; }
    QString error() const { return error_; }

    // Removes a lock file that no running process holds (empty, unreadable, or naming a
    // process of this machine that has ended). True when one was removed.
    static bool releaseStale(const QString& lockPath);

private:
    QString lockPath_;
    std::unique_ptr<class QLockFile> lock_;
    QString error_;
    bool heldByAnother_ = false;
};

// A file written piece by piece (a serial trace): made new, each piece written and flushed.
class FileWriter {
public:
    FileWriter();
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Makes the file, which must not exist yet. False when it cannot be made.
    bool createNew(const QString& path);
    // False when the piece could not be written whole (the file is closed then).
    bool write(const QByteArray& bytes);
    void close();
    bool isOpen() const;
    QString fileName() const;

private:
    std::unique_ptr<QFile> file_;
};

// The note of a save under way, in a small file of its own in the data folder ("saving.json"):
// the target, when the save began, the process and the bytes it writes. A save notes itself
// when it begins and takes the note away when it has ended. A note still there at the next save
// of the same target, from a process that is no longer running, tells of a save that was cut
// short; only then are files beside the target removed, and only those that everything says
// are its leftovers: the temporary file's name (the target's, a dot and six letters), a regular
// file of this user changed since that save began, and contents that are the beginning of what
// that save was writing. The note never touches the settings, so a save never waits on their
// lock.
class SaveNote {
public:
    struct Begun {
        QString target;
        qint64 sinceMs = 0;
        qint64 pid = 0;
        QByteArray bytes;
    };

    // The note of an earlier save of `target` that was cut short, if any; then notes this one.
    static std::optional<Begun> begin(const QString& target, const QByteArray& bytes);
    static void end();
    // Removes the leftovers of the save `interrupted` describes.
    static void removeLeftovers(const Begun& interrupted);

    static QString notePath();
};
