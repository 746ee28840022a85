// The file store of both front ends: what is refused before it is opened or replaced, bounded
// reads, the leftovers of a cut-short save, the program's own files and folders, and the
// settings' stale locks and temporary files.

#include "link/files/FileStore.h"
#include "link/files/SettingsFiles.h"
#include "link/port/PortMap.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(FileStore::Links)

namespace {

const QByteArray kLine = "rMnFoRmAt31" + QByteArray(416, '0') + "\r\n";

bool Plant(const QString& path, const QByteArray& contents, int ageSeconds = 0) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(contents) != contents.size() || !file.flush()) {
        return false;
    }
    return ageSeconds == 0 || file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                               QFileDevice::FileModificationTime);
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

mode_t TypeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

} // namespace

class TestFileStore : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString path(const QString& name) const { return dir_->filePath(name); }

    // What `kind` names, made at `name`: "fifo", "dir", "zero" (a link to /dev/zero),
    // "fifolink", "filelink" (a link to a regular file), "dangling", "file", "none".
    void make(const QString& kind, const QString& name) {
        const QByteArray native = QFile::encodeName(name);
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == "dir") {
            QVERIFY(QDir().mkpath(name));
        } else if (kind == "zero") {
            QVERIFY(QFile::link("/dev/zero", name));
        } else if (kind == "fifolink") {
            QCOMPARE(::mkfifo(QFile::encodeName(path("a-pipe")).constData(), 0600), 0);
            QVERIFY(QFile::link(path("a-pipe"), name));
        } else if (kind == "filelink") {
            QVERIFY(Plant(path("behind.rmn"), kLine));
            QVERIFY(QFile::link(path("behind.rmn"), name));
        } else if (kind == "dangling") {
            QVERIFY(QFile::link(path("nowhere.rmn"), name));
        } else if (kind == "file") {
            QVERIFY(Plant(name, kLine));
        }
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    // Refused before anything is opened or replaced: a pipe never blocks, a device is never
    // read, and the refused name is left exactly as it was.
    void whatIsNotAFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<FileStore::Links>("links");
        QTest::addColumn<QString>("refusal"); // empty: read and saved
        const auto follow = FileStore::Links::Follow;
        const auto refuse = FileStore::Links::Refuse;
        QTest::newRow("named pipe") << "fifo" << follow << "is a named pipe";
        QTest::newRow("folder") << "dir" << follow << "is a folder";
        QTest::newRow("link to /dev/zero") << "zero" << follow << "is a device";
        QTest::newRow("link to a named pipe") << "fifolink" << follow << "is a named pipe";
        QTest::newRow("link to a file, followed") << "filelink" << follow << "";
        QTest::newRow("link to a file, refused") << "filelink" << refuse << "is a link";
        QTest::newRow("dangling link, refused") << "dangling" << refuse << "is a link";
        QTest::newRow("regular file") << "file" << refuse << "";
    }
    void whatIsNotAFile() {
        QFETCH(QString, kind);
        QFETCH(FileStore::Links, links);
        QFETCH(QString, refusal);
        const QString name = path("conf.rmn");
        make(kind, name);
        const mode_t type = TypeOf(name);

        ::alarm(20); // a blocked open ends the test instead of hanging it
        const FileStore::Read read = FileStore::readFirstField(name, links);
        const FileStore::Read all = FileStore::readAll(name, FileStore::kDocumentLongest, links);
        ::alarm(0);
        const QByteArray written = "rMnFoRmAt82" + QByteArray(416, 'F') + "\r\n";
        const QString saved = FileStore::save(name, written, links);

        QCOMPARE(FileStore::notAFileReason(name, links).contains(refusal), true);
        if (refusal.isEmpty()) {
            QVERIFY2(read.ok() && all.ok(), qPrintable(read.failure));
            QCOMPARE(read.bytes, kLine.left(427));
            QCOMPARE(all.bytes, kLine);
            QCOMPARE(saved, QString());
            QCOMPARE(Contents(name), written);
        } else {
            for (const FileStore::Read& r : {read, all}) {
                QVERIFY(r.notAFile);
                QVERIFY2(r.failure.startsWith('"' + name + "\" " + refusal), qPrintable(r.failure));
            }
            QVERIFY2(saved.contains(refusal), qPrintable(saved));
        }
        QCOMPARE(TypeOf(name), type); // a link stays a link, a pipe a pipe
        if (kind == "filelink" && links == FileStore::Links::Refuse) {
            QCOMPARE(Contents(path("behind.rmn")), kLine);
        }
        QCOMPARE(QDir(dir_->path()).entryList({"conf.rmn.*"}, QDir::AllEntries | QDir::System),
                 QStringList());
    }

    // No read takes more than a little past its bound, however large the file.
    void readsAreBounded() {
        const QString huge = path("huge.json");
        {
            QFile file(huge);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(qint64(4) << 30));
        }
        const FileStore::Read all = FileStore::readAll(huge);
        QVERIFY(all.failure.startsWith("Larger than any configuration"));
        QVERIFY(all.bytes.isEmpty());
        const FileStore::Read field = FileStore::readFirstField(huge); // NUL bytes, no line end
        QVERIFY(field.ok());
        QVERIFY(field.bytes.size() < 16 * 1024);

        QVERIFY(Plant(path("exact"), QByteArray(1000, 'x')));
        QVERIFY(FileStore::readAll(path("exact"), 1000).ok());
        QVERIFY(!FileStore::readAll(path("exact"), 999).ok());

        QVERIFY(Plant(path("blanks"), QByteArray(100, ' ')));
        QVERIFY(FileStore::readFirstField(path("blanks")).empty);
    }

    // A save cut short leaves its temporary file; the next save of the same target removes
    // it, unless the note is of a process that still runs (its save may be under way).
    void leftoversOfACutShortSave_data() {
        QTest::addColumn<bool>("noterRuns");
        QTest::newRow("the saving process is gone") << false;
        QTest::newRow("the saving process still runs") << true;
    }
    void leftoversOfACutShortSave() {
        QFETCH(bool, noterRuns);
        const QString target = QFileInfo(path("conf.rmn")).absoluteFilePath();
        if (noterRuns) {
            QJsonObject note{{"target", target},
                             {"since", QDateTime::currentMSecsSinceEpoch()},
                             {"pid", qint64(::getppid())},
                             {"bytes", QString::fromLatin1(kLine.toBase64())}};
            QVERIFY(Plant(SaveNote::notePath(), QJsonDocument(note).toJson() + '\n'));
        } else {
            // This process stands in for the one cut short: its note was never taken away.
            SaveNote::begin(target, kLine);
        }
        QVERIFY(Plant(target + ".XyZabc", kLine.left(200)));
        QVERIFY(Plant(target + ".QwErTy", "a user's notes"));
        QVERIFY(Plant(target + ".AbCdEf", kLine.left(10), 3600)); // older than the save
        QCOMPARE(FileStore::save(target, kLine), QString());
        QCOMPARE(QFileInfo::exists(target + ".XyZabc"), noterRuns);
        QVERIFY(QFileInfo::exists(target + ".QwErTy"));
        QVERIFY(QFileInfo::exists(target + ".AbCdEf"));
        QVERIFY(!QFileInfo::exists(SaveNote::notePath())); // this save's own, taken away
    }

    // The program's own files and folders: the name itself unless a link or anything else
    // not its own stands there, then the first free numbered name.
    void ownFilesAndFolders_data() {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QStringList>("kinds"); // at the name, at -2, ...
        QTest::addColumn<int>("taken");         // 1: the name itself, 2: "-2", ...
        QTest::newRow("file: nothing there") << false << QStringList{"none"} << 1;
        QTest::newRow("file: a file of its own") << false << QStringList{"file"} << 1;
        QTest::newRow("file: a link") << false << QStringList{"filelink"} << 2;
        QTest::newRow("file: a dangling link") << false << QStringList{"dangling"} << 2;
        QTest::newRow("file: a folder") << false << QStringList{"dir"} << 2;
        QTest::newRow("file: links at both") << false << QStringList{"dangling", "zero"} << 3;
        QTest::newRow("folder: nothing there") << true << QStringList{"none"} << 1;
        QTest::newRow("folder: a folder of its own") << true << QStringList{"dir"} << 1;
        QTest::newRow("folder: a link to a folder") << true << QStringList{"dirlink"} << 2;
        QTest::newRow("folder: a file") << true << QStringList{"file"} << 2;
    }
    void ownFilesAndFolders() {
        QFETCH(bool, folder);
        QFETCH(QStringList, kinds);
        QFETCH(int, taken);
        const QString base = folder ? path("traces") : path("LTtemp.rmn");
        auto numbered = [&](int n) {
            if (n == 1) {
                return base;
            }
            return folder ? base + QStringLiteral("-%1").arg(n)
                          : path(QStringLiteral("LTtemp-%1.rmn").arg(n));
        };
        for (int i = 0; i < kinds.size(); ++i) {
            if (kinds[i] == "dirlink") {
                QVERIFY(QDir().mkpath(path("elsewhere")));
                QVERIFY(QFile::link(path("elsewhere"), numbered(i + 1)));
            } else {
                make(kinds[i], numbered(i + 1));
            }
        }
        QString refusal;
        const QString own =
            folder ? FileStore::ownFolder(base, &refusal) : FileStore::ownFile(base, &refusal);
        QCOMPARE(own, numbered(taken));
        QCOMPARE(refusal.isEmpty(), taken == 1);
        if (kinds[0].contains("link") || kinds[0] == "dangling") {
            QCOMPARE(refusal, '"' + QFileInfo(base).fileName() + "\" is a link, not followed");
        }
        if (folder) {
            QCOMPARE(TypeOf(own), mode_t(S_IFDIR));
            QVERIFY(QDir(path("elsewhere")).isEmpty() || !QFileInfo::exists(path("elsewhere")));
        }
    }

    // A lock on the settings is taken away only when no running process holds it.
    void staleSettingsLocks_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("removed");
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        QTest::newRow("empty") << QByteArray() << 60 << true;
        QTest::newRow("empty, made just now") << QByteArray() << 0 << true;
        QTest::newRow("garbage") << QByteArray("\x01\x02") << 60 << true;
        QTest::newRow("of a process gone") << "999999999\nqz4t\n" + host + "\n" << 0 << true;
        QTest::newRow("of this process")
            << QByteArray::number(::getpid()) + "\ntst_filestore\n" + host + "\n"
            << 60 << false;
        QTest::newRow("of another machine")
            << QByteArray("999999999\nqz4t\nelsewhere\n") << 60 << false;
    }
    void staleSettingsLocks() {
        QFETCH(QByteArray, contents);
        QFETCH(int, ageSeconds);
        QFETCH(bool, removed);
        const QString settings = path("qz4t.conf");
        QVERIFY(Plant(settings + ".lock", contents, ageSeconds));
        QCOMPARE(SettingsFiles::releaseStaleLock(settings), removed);
        QCOMPARE(QFileInfo::exists(settings + ".lock"), !removed);
    }

    // A write of the settings does not wait some 30 s on an empty lock just left behind.
    void portMapWriteDoesNotWaitOnAStaleLock() {
        const QString settings = SettingsFiles::settingsFile();
        QVERIFY(QDir().mkpath(QFileInfo(settings).absolutePath()));
        QVERIFY(Plant(settings + ".lock", QByteArray()));
        QElapsedTimer clock;
        clock.start();
        PortMap::setDevicePath(7, "/dev/ttyUSB7");
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(PortMap::storedPath(7), QStringLiteral("/dev/ttyUSB7"));
        PortMap::setDevicePath(7, QString());
    }
};

QTEST_GUILESS_MAIN(TestFileStore)
#include "tst_filestore.moc"
