// The kept edits: kept and loaded back with where they came from, the fields that differ from
// the start-up fill, removal, and files that are no kept state.

#include "link/keptedits/KeptEditsStore.h"

#include "core/model/ChannelTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace qz4t;
using State = KeptEditsStore::State;

// Lets State be stored in a QVariant, which the data rows of filesThatAreNoKeptState() need for
// their state column.
Q_DECLARE_METATYPE(KeptEditsStore::State)

class TestKeptEdits : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path() const { return dir_.filePath(QStringLiteral("kept-edits.json")); }

private slots:
    // Runs before each test function and each data row. dir_ lives as long as the test object, so
    // a file kept by one test would otherwise be found by the next. The result of the removal is
    // ignored because there may be nothing to remove.
    void init() {
        QVERIFY(dir_.isValid());
        QFile::remove(path());
    }

    void keptLoadedBackAndRemoved() {
        KeptEditsStore store(path());
        QCOMPARE(store.load().state, State::None);
        Configuration config = DefaultConfiguration(3);
        config.port = 12;
        config.set(1, SysCodeField, 9);
        config.set(6, ChannelOptions, 0x03);
        KeptEdits edits;
        edits.setConfiguration(config);
        edits.origin = KeptEdits::Origin::File;
        edits.source = QStringLiteral("/home/me/site.rmn");
        edits.sourceTime = QDateTime(QDate(2026, 12, 20), QTime(8, 0), Qt::UTC);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        QVERIFY(store.keep(edits));

        // A second store on the same path, so that what is compared was read from the file and not
        // remembered by the first store.
        const KeptEditsStore::Loaded loaded = KeptEditsStore(path()).load();
        QCOMPARE(loaded.state, State::Kept);
        QCOMPARE(loaded.edits.origin, KeptEdits::Origin::File);
        QCOMPARE(loaded.edits.source, edits.source);
        QCOMPARE(loaded.edits.sourceTime, edits.sourceTime);
        // The time of keeping is set by keep(), not by the caller. One millisecond of slack is
        // allowed against the clock read before the call.
        QVERIFY(loaded.edits.keptAt >= before.addMSecs(-1));
        QVERIFY(*loaded.edits.configuration() == config);
        QCOMPARE(loaded.edits.rmn.size(), 428);
        // The two table fields set above are what counts here; setting the port to 12 adds nothing
        // to the number.
        QCOMPARE(KeptEditsStore::differingFields(loaded.edits, DefaultConfiguration(3)), 2);
        QCOMPARE(KeptEditsStore::differingFields(loaded.edits, config), 0);

        edits.origin = KeptEdits::Origin::Modem;
        edits.source = QStringLiteral("COM 1 (/dev/ttyUSB0)");
        QVERIFY(store.keep(edits));
        QCOMPARE(store.load().edits.origin, KeptEdits::Origin::Modem);
        QVERIFY(store.remove());
        QCOMPARE(store.load().state, State::None);
        // Removing when nothing is kept counts as success.
        QVERIFY(store.remove());
    }

    void filesThatAreNoKeptState_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<State>("state");
        const QByteArray rmn = [] {
            KeptEdits edits;
            edits.setConfiguration(DefaultConfiguration(3));
            return edits.rmn.toLatin1();
        }();
        // The rmn text is pasted in unescaped, so this works only while it holds no character that
        // JSON would want escaped.
        const QByteArray whole = "{\"rmn\":\"" + rmn +
                                 "\",\"origin\":\"startup\",\"source\":\"\",\"keptAt\":"
                                 "\"2026-12-21T17:55:59.123Z\"}";
        QTest::newRow("whole") << whole << State::Kept;
        // The cut falls inside the rmn string, so this is not even complete JSON. The three rows
        // built with replace() below stay well-formed JSON and must be refused for what they say.
        QTest::newRow("cut short") << whole.left(200) << State::Damaged;
        QTest::newRow("empty") << QByteArray() << State::Damaged;
        QTest::newRow("bad line") << QByteArray(whole).replace("rMnFoRmAt3", "rMnFoRmAt9")
                                  << State::Damaged;
        QTest::newRow("unknown origin")
            << QByteArray(whole).replace("startup", "cloud") << State::Damaged;
        QTest::newRow("no time") << QByteArray(whole).replace("keptAt", "kept") << State::Damaged;
    }
    void filesThatAreNoKeptState() {
        QFETCH(QByteArray, contents);
        QFETCH(State, state);
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        const KeptEditsStore::Loaded loaded = KeptEditsStore(path()).load();
        QCOMPARE(loaded.state, state);
        // An error text comes with each refused row, and the good row leaves it empty.
        QCOMPARE(loaded.error.isEmpty(), state == State::Kept);
    }

    // A full disk (here: a file size limit) fails the keep, and what was kept stays whole; the
    // temporary files of replacements cut short go at the next start, other names stay.
    void fullDiskAndLeftovers() {
        KeptEditsStore store(path());
        KeptEdits edits;
        edits.setConfiguration(DefaultConfiguration(3));
        QVERIFY(store.keep(edits));
        QFile kept(path());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QByteArray before = kept.readAll();
        kept.close();
        // By default, writing past the size limit ends the process with this signal. Ignored, it
        // lets the write fail with an error that keep() can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        // Only the soft limit is lowered, so the process may raise it again afterwards. The rmn
        // text alone is longer than 100 bytes, so the new state cannot be written whole.
        small.rlim_cur = 100;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // Another start-up fill, so that a file replaced in spite of the limit would differ from
        // the bytes read before.
        edits.setConfiguration(DefaultConfiguration(5));
        // The result is held until the old limit is back: a failing QVERIFY returns at once and
        // would leave the limit on for the tests that follow.
        const bool keptAgain = store.keep(edits);
        ::setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(!keptAgain);
        QVERIFY(!store.lastError().isEmpty());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), before);
        kept.close();

        for (const char* name : {"kept-edits.json.AbCdEf", "kept-edits.json.qwerty",
                                 "kept-edits.json.ab12cd", "kept-edits.json.bak"}) {
            QFile file(dir_.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Only the names ending in six letters go, AbCdEf and qwerty. The digits in ab12cd and the
        // short ending bak keep the other two files.
        QCOMPARE(store.removeLeftovers(), 2);
        QVERIFY(QFile::exists(dir_.filePath(QStringLiteral("kept-edits.json.ab12cd"))));
        QVERIFY(QFile::exists(dir_.filePath(QStringLiteral("kept-edits.json.bak"))));
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("kept-edits.json.AbCdEf"))));
        QCOMPARE(store.load().state, State::Kept);
    }

    void plantedLinkAndFolderAreRefused() {
        const QString target = dir_.filePath(QStringLiteral("elsewhere"));
        QFile theirs(target);
        QVERIFY(theirs.open(QIODevice::WriteOnly));
        theirs.write("theirs");
        theirs.close();
        // The link stands where the kept file belongs. keep() must neither write through it nor
        // report success, and load() must not read through it.
        QVERIFY(QFile::link(target, path()));
        KeptEditsStore store(path());
        KeptEdits edits;
        edits.setConfiguration(DefaultConfiguration(3));
        QVERIFY(!store.keep(edits));
        QVERIFY(!store.lastError().isEmpty());
        QCOMPARE(store.load().state, State::Refused);
        QVERIFY(theirs.open(QIODevice::ReadOnly));
        QCOMPARE(theirs.readAll(), QByteArray("theirs"));
        // Takes away the link itself, not the file it points to, and so frees the path for the
        // folder below.
        QVERIFY(store.remove());
        QVERIFY(QFileInfo::exists(target));

        QVERIFY(QDir().mkpath(path()));
        QVERIFY(!store.keep(edits));
        QCOMPARE(store.load().state, State::Refused);
        // The folder has to go here, because the QFile::remove() in init() does not delete
        // folders.
        QVERIFY(QDir(path()).removeRecursively());
    }
};

QTEST_GUILESS_MAIN(TestKeptEdits)
#include "tst_keptedits.moc"
