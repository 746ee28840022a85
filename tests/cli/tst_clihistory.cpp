// qz4t-cli history: the list newest first and its filters, the exports in every form, the
// usage errors; and the real program recording its reads and writes of a simulated modem
// (but not of its in-process simulator) into the history the window keeps too.

#include "CliRun.h"

#include "core/files/ConfigDocument.h"
#include "link/history/HistoryStore.h"
#include "sim/ModemSimulator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace qz4t;

namespace {

// Builds one history record for the tests. The target decides the route: above 0 the entry is
// remote through digipeater 7, while 0 makes it local, though system 5 stays set. Device numbers
// run one behind the port, so port 2 gives /dev/ttyUSB1. The system code goes into channel 0 so
// that configurations of different entries differ and an export of the wrong one fails. The comma
// in the message makes the CSV export prove its quoting.
HistoryEntry Entry(LinkTransfer::Direction direction, int port, int target, int sysCode) {
    HistoryEntry entry;
    entry.direction = direction;
    entry.message = QStringLiteral("done, well");
    entry.port = port;
    entry.device = QStringLiteral("/dev/ttyUSB%1").arg(port - 1);
    entry.remote = target > 0;
    entry.remoteSystem = 5;
    entry.digipeaters = target > 0 ? std::vector<int>{7} : std::vector<int>{};
    entry.remoteTarget = target;
    Configuration config = DefaultConfiguration(4);
    config.port = port;
    config.set(0, SysCodeField, static_cast<std::uint8_t>(sysCode));
    entry.setConfiguration(config);
    return entry;
}

// A file that cannot be opened reads as empty bytes, so a comparison with expected non-empty
// content fails instead of crashing.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The configuration of entry `id` as the store holds it.
Configuration Stored(qint64 id) {
    // A fresh store is loaded from disk on each call, so it sees what was appended through another
    // store object. A missing entry or an unreadable configuration comes back as a default
    // Configuration.
    HistoryStore store;
    store.reload();
    const auto entry = store.find(id);
    return entry ? entry->configuration().value_or(Configuration{}) : Configuration{};
}

// Runs the real program; its standard output.
QString RunProgram(const QStringList& arguments, int* code = nullptr) {
    QProcess process;
    process.start(QStringLiteral(QZ4T_CLI_PATH), arguments);
    // qWaitFor keeps this thread's events running while the program works; a blocking wait would
    // stall whatever in this process is served by the event loop. After 20 seconds the code
    // becomes -1, and the QProcess destructor kills a program that still runs.
    const bool ended =
        QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000);
    if (code) {
        *code = ended ? process.exitCode() : -1;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Qt Test calls init before each test function and each data row, so the history starts afresh,
// while dir_ lives as long as the object. Files written there stay for later tests, which is why
// the tests use different file names.
class TestCliHistory : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        // Removing the old file makes ids start at 1 again: 1 is a local read on port 1, 2 a
        // remote write on port 2 to target 20, 3 a local read on port 2. The expected ids in the
        // tests rest on this order. The result is ignored because there may be no file yet.
        QFile::remove(HistoryStore::defaultPath());
        HistoryStore store;
        QVERIFY(store.append(Entry(LinkTransfer::Direction::Read, 1, 0, 11)));
        QVERIFY(store.append(Entry(LinkTransfer::Direction::Write, 2, 20, 12)));
        QVERIFY(store.append(Entry(LinkTransfer::Direction::Read, 2, 0, 13)));
    }

    void listNewestFirstAndFiltered_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("all") << QStringList{} << QStringList{"3", "2", "1"};
        QTest::newRow("port") << QStringList{"--port", "2"} << QStringList{"3", "2"};
        QTest::newRow("target") << QStringList{"--target=20"} << QStringList{"2"};
        // Port 9 is a valid port without entries, so the command succeeds with an empty list. This
        // row also names the list action, which the other rows leave out.
        QTest::newRow("none") << QStringList{"list", "--port", "9"} << QStringList{};
    }
    void listNewestFirstAndFiltered() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, ids);
        const CliRun run = RunCommand(QStringList{"history"} + options);
        QCOMPARE(run.code, int(ExitSuccess));
        QStringList listed;
        // Skipping empty parts drops the piece after the last newline and turns empty output into
        // an empty list, as the "none" row expects.
        for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split('\t');
            QCOMPARE(fields.size(), 8);
            listed << fields[0];
        }
        QCOMPARE(listed, ids);
        if (ids.contains("2")) {
            // The listed ids were just found equal to the expected ones, so an id's position in
            // ids is also its line number in the output.
            const QString line = run.out.split('\n').at(ids.indexOf("2"));
            QVERIFY2(line.contains("\twrite\tcomplete\tCOM 2, system 5, digipeaters 7, target "
                                   "20\t/dev/ttyUSB1\tband 4\tdone, well"),
                     qPrintable(line));
        }
    }

    void exportOne() {
        const Configuration second = Stored(2);
        // No form is named here: the .rmn file is expected in RMN, while the same export to
        // standard output below is expected in JSON.
        QVERIFY(RunCommand({"history", "export", "2", "-o", path("two.rmn")}).code == 0);
        QCOMPARE(ReadAll(path("two.rmn")), QByteArray::fromStdString(ToRmn(second)));
        const CliRun json = RunCommand({"history", "export", "2"});
        QCOMPARE(json.out, QString::fromStdString(ToJson(second)));
        const CliRun csv = RunCommand({"history", "export", "1", "--format", "csv"});
        QCOMPARE(csv.out, QString::fromStdString(ToCsv(Stored(1))));
        // "-" is standard output, in JSON as read -o - writes it or in the form named; no file
        // called "-" is made.
        QCOMPARE(RunCommand({"history", "export", "2", "-o", "-"}).out,
                 QString::fromStdString(ToJson(second)));
        QCOMPARE(RunCommand({"history", "export", "2", "-o", "-", "--format", "rmn"}).out,
                 QString::fromStdString(ToRmn(second)));
        QVERIFY(!QFileInfo::exists(QStringLiteral("-")));
        // A filter that leaves the entry out: as if it were not there.
        QCOMPARE(RunCommand({"history", "export", "2", "--port", "1"}).code, int(ExitRefused));
        QCOMPARE(RunCommand({"history", "export", "7"}).err,
                 QStringLiteral("qz4t-cli: the history has no entry 7\n"));
    }

    void exportAll() {
        const CliRun json = RunCommand({"history", "export", "all", "--port", "2"});
        QCOMPARE(json.code, int(ExitSuccess));
        const QJsonArray entries =
            QJsonDocument::fromJson(json.out.toUtf8()).object().value("entries").toArray();
        // Port 2 leaves out entry 1, so entries[0] is the local read 3 and entries[1] the remote
        // write 2 with target 20.
        QCOMPARE(entries.size(), 2);
        const QJsonObject newest = entries[0].toObject();
        QCOMPARE(newest.value("id").toInt(), 3);
        QCOMPARE(newest.value("direction").toString(), QStringLiteral("read"));
        QCOMPARE(newest.value("configuration").toObject().value("band").toInt(), 4);
        QCOMPARE(entries[1].toObject().value("remote").toObject().value("target").toInt(), 20);

        const CliRun csv = RunCommand({"history", "export", "all", "--format=csv"});
        const QStringList rows = csv.out.split('\n', Qt::SkipEmptyParts);
        // CSV has one header row and then one row per channel of each of the three entries.
        QCOMPARE(rows.size(), 1 + 3 * kChannelCount);
        QVERIFY(rows[0].startsWith("id,time,direction,outcome,device,system,digipeaters,target,"
                                   "message,band,model,port,Channel,SysCode,"));
        QVERIFY2(rows[1].startsWith("3,"), qPrintable(rows[1]));
        // Entry 3 fills rows 1 to kChannelCount and entry 2 follows. Index 9 falls within entry 2
        // only while kChannelCount is from 5 to 8; another channel count needs another index here.
        QVERIFY2(rows[9].contains(",write,complete,/dev/ttyUSB1,5,7,20,\"done, well\",4,"),
                 qPrintable(rows[9]));

        // Text cells that a spreadsheet would run are written behind a quote mark.
        HistoryStore store;
        // Appended after the row counts above were checked, because it becomes entry 4 and the
        // newest, directly below the header. Being local, it leaves the system, digipeaters and
        // target cells empty, hence the four commas between device and message.
        HistoryEntry formula = Entry(LinkTransfer::Direction::Read, 3, 0, 14);
        formula.device = QStringLiteral("=cmd|' /C calc'!A0");
        formula.message = QStringLiteral("@SUM(A1)");
        QVERIFY(store.append(formula));
        const QString withFormula = RunCommand({"history", "export", "all", "--format=csv"}).out;
        QVERIFY2(withFormula.contains(",\"'=cmd|' /C calc'!A0\",,,,\"'@SUM(A1)\","),
                 qPrintable(withFormula.section('\n', 1, 1)));

        QVERIFY(RunCommand({"history", "export", "all", "-o", path("all.rmn")}).code == 0);
        const QList<QByteArray> lines = ReadAll(path("all.rmn")).split('\n');
        // Each of the four entries takes one line and the final newline leaves an empty fifth
        // piece. Newest first, index 3 is entry 1; split removed its newline, so it is put back
        // for the comparison.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[3] + '\n', QByteArray::fromStdString(ToRmn(Stored(1))));
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("words");
        QTest::newRow("unknown action") << QStringList{"history", "show"};
        QTest::newRow("export without entry") << QStringList{"history", "export"};
        QTest::newRow("export of a word") << QStringList{"history", "export", "newest"};
        QTest::newRow("list with -o") << QStringList{"history", "-o", "x.rmn"};
        QTest::newRow("port out of range") << QStringList{"history", "--port", "17"};
        QTest::newRow("target not a number") << QStringList{"history", "--target", "x"};
        QTest::newRow("table form") << QStringList{"history", "export", "1", "--format", "table"};
        // The read command accepts --simulator, but history talks to no modem and must refuse it.
        QTest::newRow("link option") << QStringList{"history", "--simulator"};
    }
    void usageErrors() {
        QFETCH(QStringList, words);
        const CliRun run = RunCommand(words);
        QCOMPARE(run.code, int(ExitUsage));
        // A usage error leaves standard output empty, so a script that pipes it never takes the
        // message for data.
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains("Try 'qz4t-cli history --help'."), qPrintable(run.err));
    }

    // The real program keeps what it reads from and writes to a modem, the in-process
    // simulator apart, where the window keeps its history.
    void programRecordsItsReadsAndWrites() {
        // The path is built from XDG_DATA_HOME, which must be set for this test; an empty value
        // would make it relative to the working directory.
        const QString history =
            QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("qz4t/qz4t/history.jsonl");
        // The program's history has to start empty, so that the read below becomes entry 1 and the
        // write entry 2.
        QFile::remove(history);
        ModemSimulator modem(3);
        QVERIFY(modem.start());
        const QStringList device{"--device", modem.devicePath()};
        int code = -1;
        RunProgram(QStringList{"read", "-o", path("read.rmn")} + device, &code);
        QCOMPARE(code, 0);
        RunProgram(QStringList{"write", path("read.rmn")} + device, &code);
        QCOMPARE(code, 0);
        // This read succeeds but must leave no record, so the list below still has two lines.
        RunProgram({"read", "--simulator"}, &code);
        QCOMPARE(code, 0);
        const QStringList lines = RunProgram({"history"}, &code).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(code, 0);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("2\t") &&
                     lines[0].contains("\twrite\tcomplete\tCOM 1\t" + modem.devicePath() +
                                       "\tband 3\tAll channels are successfully written"),
                 qPrintable(lines[0]));
        QVERIFY2(lines[1].contains("\tread\tcomplete\tCOM 1\t"), qPrintable(lines[1]));
        RunProgram({"history", "export", "1", "-o", path("again.rmn")}, &code);
        // The recorded configuration, exported again, must match byte for byte the file the read
        // itself wrote.
        QCOMPARE(ReadAll(path("again.rmn")), ReadAll(path("read.rmn")));
    }

    // A read that cannot be recorded (a folder in place of the history) is told on standard
    // error and in the exit code; the configuration is still delivered.
    void historyNotWrittenIsAFailure() {
        const QString history =
            QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("qz4t/qz4t/history.jsonl");
        QFile::remove(history);
        // The file has to be gone first, since mkpath cannot make a folder where a file of that
        // name exists.
        QVERIFY(QDir().mkpath(history));
        ModemSimulator modem(3);
        QVERIFY(modem.start());
        QProcess process;
        process.start(QStringLiteral(QZ4T_CLI_PATH),
                      {"read", "-o", path("kept.rmn"), "--device", modem.devicePath()});
        QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000));
        // The folder goes before the checks, because a failing check returns at once and would
        // leave it behind, where QFile::remove in a later run could not delete it.
        QDir(history).removeRecursively();
        QCOMPARE(process.exitCode(), int(ExitRefused));
        QVERIFY(process.readAllStandardError().contains("the modem history was not written"));
        QVERIFY(QFileInfo::exists(path("kept.rmn")));
    }
};

// The guiless main provides the QCoreApplication event loop that QProcess and qWaitFor need,
// without requiring a display.
QTEST_GUILESS_MAIN(TestCliHistory)
#include "tst_clihistory.moc"
