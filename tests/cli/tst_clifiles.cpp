// qz4t-cli's file commands, its usage errors and its refusals: exit codes, what goes to
// standard output and what to standard error.

#include "CliRun.h"

#include "core/files/ConfigDocument.h"
#include "link/history/HistoryStore.h"
#include "link/port/PortMap.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace qz4t;

namespace {

// A file that cannot be opened reads as empty. dashIsStandardInputOrOutput() relies on this: an
// empty `written` there stands for an out.json that was not made.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed QVERIFY returns from this helper only: the failure is recorded, but the calling
    // test goes on, so later checks may fail as a result.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A modem that holds a configuration; a write stores it.
class MemoryModem : public ModemSession {
public:
    // Refers to the test's own configuration instead of copying it, because the session belongs to
    // the command while the test looks at what a write left behind. The configuration must outlive
    // the session.
    explicit MemoryModem(Configuration& held) : held_(held) {}
    bool read(Configuration& config, std::string&) override {
        config = held_;
        return true;
    }
    bool write(const Configuration& config, std::string& message) override {
        held_ = config;
        // With --quiet neither this text nor any other may appear;
        // quietSaysNothingWhenAllWentWell() checks that.
        message = "All channels are successfully written";
        return true;
    }

private:
    Configuration& held_;
};

} // namespace

// Commands that need no real streams run in-process through RunCommand(), where a session factory
// stands in for the modem; a factory that sets a flag shows whether the link was opened at all.
// Tests about pipes, devices, standard input or the environment start the real program, so that a
// hang or a full output is met as a user would meet it.
class TestCliFiles : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each row of its data, so every
    // row starts with an empty folder. Replacing the pointer removes the folder of the row before.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    void conversionRoundTrips_data();
    void conversionRoundTrips();
    void defaultsAndShow();
    void refusedFileIsNamedFieldByField();
    void diffOfFiles();
    void usageErrors_data();
    void usageErrors();
    void mistypedWordsGetASuggestion_data();
    void mistypedWordsGetASuggestion();
    void quietSaysNothingWhenAllWentWell();
    void remoteAddressChecks_data();
    void remoteAddressChecks();
    void helpAndVersionOfTheProgram();
    void portsAsTheSelectorShowsThem();
    void hostileFilesAreRefused_data();
    void hostileFilesAreRefused();
    void dashIsStandardInputOrOutput_data();
    void dashIsStandardInputOrOutput();
    void plantedTraceLinkIsNotFollowed();
    void fullStandardOutputIsAFailure();

private:
    QString path(const QString& name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestCliFiles::conversionRoundTrips_data() {
    QTest::addColumn<QStringList>("chain"); // extensions, from the .rmn file and back to .rmn
    QTest::newRow("rmn json csv rmn") << QStringList{"json", "csv"};
    QTest::newRow("rmn csv json rmn") << QStringList{"csv", "json"};
    QTest::newRow("rmn json rmn") << QStringList{"json"};
    // An empty chain leaves one conversion, .rmn to .rmn, which must give back the same bytes as
    // well.
    QTest::newRow("rmn rmn") << QStringList{};
}

void TestCliFiles::conversionRoundTrips() {
    QFETCH(QStringList, chain);
    // A configuration with bytes no grid control shows: stale power-save ticks, a Repeat
    // without Ack, a parity code without text, half a raster step and port 12.
    Configuration config = DefaultConfiguration(8);
    config.port = 12;
    // Channels are counted from 0 here: the four calls change channels 1 to 4, one field in each,
    // so a form that loses one of these values spoils the final comparison.
    config.set(0, 20, 3);
    config.set(1, 24, 200);
    config.set(2, 18, 0x56);
    config.set(3, 13, 0x03);
    const QByteArray original = QByteArray::fromStdString(ToRmn(config));
    WriteAll(path("start.rmn"), original);

    QString from = path("start.rmn");
    int step = 0;
    // The chain always ends in .rmn, because only files of the same form can be compared byte by
    // byte with the original.
    for (const QString& extension : chain + QStringList{"rmn"}) {
        // Each step gets a name of its own and reads the one before it: for json, csv the files
        // are step1.json, step2.csv and step3.rmn.
        const QString to = path(QStringLiteral("step%1.%2").arg(++step).arg(extension));
        const CliRun run = RunCommand({"convert", from, to});
        QVERIFY2(run.code == ExitSuccess, qPrintable(run.err));
        // When the result goes to a file, standard output stays empty.
        QCOMPARE(run.out, QString());
        from = to;
    }
    QCOMPARE(ReadAll(from), original);
}

void TestCliFiles::defaultsAndShow() {
    const CliRun csv = RunCommand({"defaults", "--band", "7", "--format", "csv"});
    QCOMPARE(csv.code, int(ExitSuccess));
    QCOMPARE(QString::fromStdString(ToCsv(DefaultConfiguration(7))), csv.out);

    // No --format is given: the extension of the output file names the form.
    const CliRun saved = RunCommand({"defaults", "--band", "2", "-o", path("band2.rmn")});
    QCOMPARE(saved.code, int(ExitSuccess));
    QCOMPARE(ReadAll(path("band2.rmn")), QByteArray::fromStdString(ToRmn(DefaultConfiguration(2))));

    const CliRun json = RunCommand({"show", path("band2.rmn"), "--format", "json"});
    QCOMPARE(json.code, int(ExitSuccess));
    QVERIFY(json.out.contains("\"band\": 2"));
    QVERIFY(json.out.contains("\"model\": \"VX42 - VM42  (410-430 MHz)\""));
    const CliRun table = RunCommand({"show", path("band2.rmn")});
    QCOMPARE(table.code, int(ExitSuccess));
    QVERIFY(table.out.startsWith("Band 2  VX42 - VM42  (410-430 MHz)  COM 1\n"));
    // Eight channels with two frequencies each show the band's default, which makes 16.
    QCOMPARE(table.out.count("410.000.00"), 16);
}

void TestCliFiles::refusedFileIsNamedFieldByField() {
    std::string json = ToJson(DefaultConfiguration(3));
    // find() meets the first channel and rfind() the last, so the errors lie in channels 1 and 8
    // and the check has to go on past the first one to name both. The numbers 12 and 22 are the
    // lengths of the texts replaced; they must change with those texts.
    json.replace(json.find("\"SysCode\": 1"), 12, "\"SysCode\": 99");
    json.replace(json.rfind("\"TxFreq\": \"430.000.00\""), 22, "\"TxFreq\": \"451.000.00\"");
    WriteAll(path("bad.json"), QByteArray::fromStdString(json));

    Configuration modem = DefaultConfiguration(3);
    // A copy from before the commands, to show at the end that the refused write changed nothing
    // in the modem.
    const Configuration before = modem;
    bool opened = false;
    const SessionFactory sessions = [&](const LinkTarget&, std::ostream&, std::string&) {
        opened = true;
        return std::make_unique<MemoryModem>(modem);
    };
    // The same file is refused with and without --dry-run, with the same messages: a dry run would
    // be of no use if it let through what a write refuses.
    for (const QStringList& words : {QStringList{"write", path("bad.json"), "--simulator"},
                                     QStringList{"write", path("bad.json"), "--dry-run"}}) {
        const CliRun run = RunCommand(words, sessions);
        QCOMPARE(run.code, int(ExitRefused));
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.contains("Channel 1, SysCode: Maximum allowed value: 63"),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains("Channel 8, TxFreq: Frequency above upper limit (451.000.00)"),
                 qPrintable(run.err));
    }
    // The file is checked before the link is opened, so a bad one never gets as far as a session.
    QVERIFY(!opened);
    QVERIFY(modem == before);

    // A file that cannot be read, a bad ".rmn" line, a band the utility does not know.
    WriteAll(path("bad.rmn"), "rMnFoRmAt31" + QByteArray(416, 'a') + "\r\n");
    // The data is all zeros here instead of letters, and the refusal has to name the band and not
    // the data.
    WriteAll(path("band9.rmn"), "rMnFoRmAt91" + QByteArray(416, '0') + "\r\n");
    const QList<QPair<QString, QString>> refusals{
        {path("missing.rmn"), "No such file"},
        {path("bad.rmn"), "Bad data file format"},
        {path("band9.rmn"), "Error: band is  9; not supported in this version"}};
    for (const auto& [file, message] : refusals) {
        const CliRun run = RunCommand({"show", file});
        QCOMPARE(run.code, int(ExitRefused));
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }
}

void TestCliFiles::diffOfFiles() {
    Configuration a = DefaultConfiguration(3);
    Configuration b = a;
    b.set(2, 23, 20); // TimeDtx of channel 3
    b.port = 2;
    WriteAll(path("a.rmn"), QByteArray::fromStdString(ToRmn(a)));
    // The second file is JSON on purpose: the comparison is by field, so the two forms must not
    // count as a difference.
    WriteAll(path("b.json"), QByteArray::fromStdString(ToJson(b)));

    const CliRun differ = RunCommand({"diff", path("a.rmn"), path("b.json")});
    QCOMPARE(differ.code, int(ExitDifferences));
    // Columns are separated by tabs. The port line has the two values after its name; a channel
    // line has the channel, the field, and then the value of the first and of the second file.
    QCOMPARE(differ.out, QString("port\t1\t2\nChannel 3\tTimeDtx\t10\t20\n"));
    const CliRun same = RunCommand({"diff", path("a.rmn"), path("a.rmn")});
    QCOMPARE(same.code, int(ExitSuccess));
    QCOMPARE(same.out, QString());

    // Against the modem a file stands for what write sends: its Repeat without Ack is 0.
    // Without a link option the port is the one the file names.
    Configuration modem = a;
    QList<int> ports;
    const SessionFactory sessions = [&](const LinkTarget& target, std::ostream&, std::string&) {
        // Notes the port each command asks for; -1 marks a link that is no serial port, here the
        // simulator.
        ports << (target.kind == LinkTarget::Kind::Port ? target.port : -1);
        return std::make_unique<MemoryModem>(modem);
    };
    QCOMPARE(RunCommand({"write", path("a.rmn"), "--simulator"}, sessions).code, int(ExitSuccess));
    // The write stored 0 for this field in the modem, whatever the file holds. The diff that
    // follows must still find no difference, which works only if it treats the file as write does.
    QCOMPARE(modem.at(0, 24), 0);
    const CliRun afterWrite = RunCommand({"diff", path("a.rmn"), "modem", "--simulator"}, sessions);
    QCOMPARE(afterWrite.code, int(ExitSuccess));
    QCOMPARE(afterWrite.out, QString());
    // The modem still holds the first file's values, so TimeDtx is 10 there against 20 in b.json.
    QCOMPARE(RunCommand({"diff", "modem", path("b.json")}, sessions).code, int(ExitDifferences));
    // From here on the modem holds b.json, so the comparisons with a.rmn's values have to stand
    // above this line.
    QCOMPARE(RunCommand({"write", path("b.json"), "--port", "7"}, sessions).code, int(ExitSuccess));
    QCOMPARE(RunCommand({"read"}, sessions).code, int(ExitSuccess));
    // In order: write and diff on the simulator give -1 twice; diff with b.json takes port 2 from
    // the file; --port 7 wins over that same file's port 2; read, with neither an option nor a
    // file, falls back to port 1.
    QCOMPARE(ports, (QList<int>{-1, -1, 2, 7, 1}));
}

void TestCliFiles::usageErrors_data() {
    QTest::addColumn<QStringList>("words");
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"erase"};
    QTest::newRow("unknown option") << QStringList{"read", "--baud", "9600"};
    QTest::newRow("option without value") << QStringList{"read", "-o"};
    QTest::newRow("option twice") << QStringList{"read", "--trace", "--trace"};
    QTest::newRow("two link options") << QStringList{"read", "--port", "2", "--simulator"};
    // One past the end: the ports go from 1 to 16, as portsAsTheSelectorShowsThem() counts them.
    QTest::newRow("port 17") << QStringList{"read", "--port", "17"};
    QTest::newRow("simulator band 9") << QStringList{"read", "--simulator=9"};
    // A fault is a property of the simulator, so without --simulator there is nothing it could
    // apply to.
    QTest::newRow("fault without simulator") << QStringList{"read", "--simulator-fault=silence"};
    QTest::newRow("unknown fault") << QStringList{"read", "--simulator", "--simulator-fault=fire"};
    QTest::newRow("unknown format") << QStringList{"read", "--format", "xml"};
    // "table" is a known form, but only show prints it; another command must not accept it just
    // because the word exists.
    QTest::newRow("table is for show")
        << QStringList{"defaults", "--band", "3", "--format", "table"};
    QTest::newRow("output without known extension")
        << QStringList{"defaults", "--band", "3", "-o", "x.txt"};
    QTest::newRow("defaults without band") << QStringList{"defaults"};
    QTest::newRow("defaults of band 9") << QStringList{"defaults", "--band", "9"};
    QTest::newRow("defaults of band x") << QStringList{"defaults", "--band", "x"};
    QTest::newRow("write without file") << QStringList{"write"};
    // No test file stands behind a.rmn: the words are judged before a file is opened, or the
    // answer would be ExitRefused, as for a missing file.
    QTest::newRow("convert to unknown extension") << QStringList{"convert", "a.rmn", "b.ini"};
    QTest::newRow("diff of the modem with itself") << QStringList{"diff", "modem", "modem"};
    QTest::newRow("remote without system") << QStringList{"read", "--remote", "2"};
    QTest::newRow("system without remote") << QStringList{"read", "--system", "1"};
    QTest::newRow("distant modem without simulator")
        << QStringList{"read", "--simulator-distant=address=4"};
    QTest::newRow("link-test without target") << QStringList{"link-test"};
    QTest::newRow("link-test to a remote modem") << QStringList{"link-test", "2", "--remote", "3"};
    QTest::newRow("distant modem without address")
        << QStringList{"read", "--simulator", "--simulator-distant=system=4"};
}

void TestCliFiles::usageErrors() {
    QFETCH(QStringList, words);
    bool opened = false;
    // The factory should not be reached. It notes the call and returns no session, so a command
    // that gets this far fails the check on `opened` below.
    const CliRun run = RunCommand(words, [&](const LinkTarget&, std::ostream&, std::string&) {
        opened = true;
        return std::unique_ptr<ModemSession>();
    });
    QCOMPARE(run.code, int(ExitUsage));
    QCOMPARE(run.out, QString());
    QVERIFY(!run.err.isEmpty());
    QVERIFY(!opened);
}

void TestCliFiles::mistypedWordsGetASuggestion_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("message"); // the first line on standard error
    const QString unknown = QStringLiteral("qz4t-cli: unknown command ");
    QTest::newRow("swapped letters") << QStringList{"raed"} << unknown + "raed, did you mean read?";
    QTest::newRow("one letter wrong")
        << QStringList{"wrate", "a.rmn"} << unknown + "wrate, did you mean write?";
    QTest::newRow("letter case") << QStringList{"Diff"} << unknown + "Diff, did you mean diff?";
    QTest::newRow("the beginning of one")
        << QStringList{"conv", "a.rmn", "b.csv"} << unknown + "conv, did you mean convert?";
    QTest::newRow("one letter short")
        << QStringList{"port"} << unknown + "port, did you mean ports?";
    // A word too far from every command gets the plain message, with no guess added.
    QTest::newRow("nothing near") << QStringList{"erase"} << unknown + "erase";
    QTest::newRow("too short to tell") << QStringList{"x"} << unknown + "x";
    QTest::newRow("an option") << QStringList{"read", "--fromat", "csv"}
                               << "qz4t-cli: read: unknown option --fromat, did you mean --format?";
    // The message repeats the word as typed, value included, while the suggestion names the option
    // alone.
    QTest::newRow("an option with its value")
        << QStringList{"read", "--simulater=7"}
        << "qz4t-cli: read: unknown option --simulater=7, did you mean --simulator?";
    QTest::newRow("an option of the program")
        << QStringList{"--versoin"}
        << "qz4t-cli: unknown option --versoin, did you mean --version?";
    // --dry-run belongs to write. Spelled correctly but given to show, it is unknown there, and no
    // suggestion may point to another command's option.
    QTest::newRow("an option of another command")
        << QStringList{"show", "a.rmn", "--dry-run"} << "qz4t-cli: show: unknown option --dry-run";
}

void TestCliFiles::mistypedWordsGetASuggestion() {
    QFETCH(QStringList, words);
    QFETCH(QString, message);
    const CliRun run = RunCommand(words);
    QCOMPARE(run.code, int(ExitUsage));
    // The whole first line is compared, so the rows without a suggestion also prove that none is
    // made.
    QCOMPARE(run.err.section('\n', 0, 0), message);
    QVERIFY(run.err.section('\n', 1, 1).startsWith("Try 'qz4t-cli "));
    QCOMPARE(run.out, QString());
}

void TestCliFiles::quietSaysNothingWhenAllWentWell() {
    WriteAll(path("a.rmn"), QByteArray::fromStdString(ToRmn(DefaultConfiguration(3))));
    // The modem starts in band 5 and the file holds band 3, so the band tells afterwards whether
    // the silent writes took place.
    Configuration modem = DefaultConfiguration(5);
    const SessionFactory sessions = [&](const LinkTarget&, std::ostream&, std::string&) {
        return std::make_unique<MemoryModem>(modem);
    };
    // Before the command or among its options: no message, the exit code tells.
    for (const QStringList& words : {QStringList{"--quiet", "write", path("a.rmn"), "--simulator"},
                                     QStringList{"write", path("a.rmn"), "-q", "--simulator"},
                                     QStringList{"write", path("a.rmn"), "--dry-run", "--quiet"}}) {
        const CliRun run = RunCommand(words, sessions);
        QCOMPARE(run.code, int(ExitSuccess));
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, QString());
    }
    // Silence alone could also mean that nothing was done; the changed band shows that the write
    // happened.
    QCOMPARE(modem.band, 3);
    // The counterpart without --quiet: the same dry run does print, so the empty outputs above are
    // the work of the option.
    QVERIFY(!RunCommand({"write", path("a.rmn"), "--dry-run"}).out.isEmpty());
    // Results and failures are still printed.
    const CliRun read = RunCommand({"-q", "read", "--format", "csv"}, sessions);
    QCOMPARE(read.code, int(ExitSuccess));
    QVERIFY(read.out.startsWith("band,model,port"));
    // A refusal is reported even with --quiet; the message starts with the program and the file.
    const CliRun refused = RunCommand({"show", path("none.rmn"), "--quiet"});
    QCOMPARE(refused.code, int(ExitRefused));
    QVERIFY(refused.err.startsWith("qz4t-cli: " + path("none.rmn")));
}

void TestCliFiles::remoteAddressChecks_data() {
    QTest::addColumn<QStringList>("address");
    QTest::addColumn<QString>("refusal"); // empty: accepted, with this digipeater block
    QTest::addColumn<QString>("block");
    const QString system = "Incorrect parameter, allowed value: number from 0 to 63";
    const QString address = "Incorrect parameter, allowed value: number from 1 to 255";
    const QString pwSavOff = "Incorrect parameter, allowed value: number from 0 to 240";
    // The upper limits of both numbers are still accepted; 64 for the system is refused further
    // down.
    QTest::newRow("system 63, target 255")
        << QStringList{"--remote", "255", "--system", "63"} << QString() << QString();
    // Each address is padded to three digits and the results are joined without a separator: 5, 17
    // and 200 become 005, 017 and 200, so 005017200. System 0 is the lower limit and is accepted.
    QTest::newRow("digipeaters 5, 17, 200")
        << QStringList{"--remote", "2", "--system", "0", "--digi", "5,17,200"} << QString()
        << "005017200";
    QTest::newRow("system 64") << QStringList{"--remote", "2", "--system", "64"}
                               << "--system 64: " + system << QString();
    QTest::newRow("target 0") << QStringList{"--remote", "0", "--system", "1"}
                              << "--remote 0: " + address << QString();
    QTest::newRow("PwSavOff 241") << QStringList{"--remote", "2",          "--system",
                                                 "1",        "--pwsavoff", "241"}
                                  << "--pwsavoff 241: " + pwSavOff << QString();
    // An option given with an empty value is refused, although leaving it out is fine, as the
    // first row shows. The message then has nothing between the option's name and the colon.
    QTest::newRow("empty PwSavOff") << QStringList{"--remote", "2", "--system", "1", "--pwsavoff="}
                                    << "--pwsavoff : " + pwSavOff << QString();
    // The comma announces a second address, and the empty text after it is no number from 1 to
    // 255.
    QTest::newRow("trailing comma") << QStringList{"--remote", "2", "--system", "1", "--digi", "5,"}
                                    << "--digi 5,: " + address << QString();
    // Each of the nine addresses is valid by itself; it is their count, one above the eight
    // allowed, that is refused, with the same message.
    QTest::newRow("nine digipeaters")
        << QStringList{"--remote", "2", "--system", "1", "--digi", "1,2,3,4,5,6,7,8,9"}
        << "--digi 1,2,3,4,5,6,7,8,9: " + address << QString();
}

void TestCliFiles::remoteAddressChecks() {
    QFETCH(QStringList, address);
    QFETCH(QString, refusal);
    QFETCH(QString, block);
    // Stays empty unless the factory is called, so it shows both the target given to the session
    // and whether a session was asked for at all.
    std::optional<LinkTarget> given;
    Configuration modem = DefaultConfiguration(3);
    const CliRun run = RunCommand(QStringList{"read", "--simulator"} + address,
                                  [&](const LinkTarget& target, std::ostream&, std::string&) {
                                      given = target;
                                      return std::make_unique<MemoryModem>(modem);
                                  });
    if (refusal.isEmpty()) {
        QCOMPARE(run.code, int(ExitSuccess));
        QVERIFY(given && given->remote);
        QCOMPARE(QString::fromStdString(given->digiBlock), block);
    } else {
        // The words are well formed and only a value is out of range, which counts as refused;
        // --port 17, in contrast, is a usage error.
        QCOMPARE(run.code, int(ExitRefused));
        QCOMPARE(run.err, "qz4t-cli: " + refusal + "\n");
        QVERIFY(!given);
    }
}

void TestCliFiles::helpAndVersionOfTheProgram() {
    // The real program: its version is the project's, help goes to standard output.
    QProcess program;
    program.start(QStringLiteral(QZ4T_CLI_PATH), {"--version"});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 0);
    // QZ4T_VERSION is a string literal that the compiler joins to its neighbours, so the test
    // follows the project's version without being edited.
    QCOMPARE(program.readAllStandardOutput(), QByteArray("qz4t-cli " QZ4T_VERSION "\n"));

    for (const char* command : {"read", "write", "diff", "show", "convert", "defaults", "ports"}) {
        // --help wins over missing arguments: write without a file, or defaults without --band, is
        // a usage error on its own but a success here.
        const CliRun run = RunCommand({command, "--help"});
        QCOMPARE(run.code, int(ExitSuccess));
        QVERIFY(run.out.startsWith(QStringLiteral("Usage: qz4t-cli %1").arg(command)));
    }
    const CliRun help = RunCommand({"--help"});
    QCOMPARE(help.code, int(ExitSuccess));
    QVERIFY(help.out.contains("Exit codes: 0 success"));
}

void TestCliFiles::portsAsTheSelectorShowsThem() {
    PortMap::setOverride(3, path("modem-tty"));
    const CliRun run = RunCommand({"ports"});
    // Cleared before the first check: overrides belong to the whole process, and a failed check
    // leaves the test at once, which would pass the override on to the tests after it.
    PortMap::clearOverrides();
    QCOMPARE(run.code, int(ExitSuccess));
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 16);
    // Only the first two columns are compared, as the third may differ from one machine to the
    // next.
    QCOMPARE(lines[0].section('\t', 0, 1), QStringLiteral("COM 1\t") + PortMap::devicePath(1));
    // Index 2 is COM 3, the overridden port. No file is made under that name, and the line ends
    // with an empty third column.
    QCOMPARE(lines[2], QStringLiteral("COM 3\t") + path("modem-tty") + "\t");
    QCOMPARE(lines[15].section('\t', 0, 1), QStringLiteral("COM 16\t/dev/ttyS11"));
}

// Files that are not configurations, to read or to write: the real program refuses each with
// exit code 3, without waiting on a pipe or reading a device, and replaces nothing.
void TestCliFiles::hostileFilesAreRefused_data() {
    QTest::addColumn<QString>("kind");      // what stands under the name F
    QTest::addColumn<QString>("name");      // F
    QTest::addColumn<QStringList>("words"); // "F" stands for the file
    QTest::addColumn<QString>("message");
    const QStringList show{"show", "F"};
    QTest::newRow("show a named pipe") << "fifo"
                                       << "pipe.rmn" << show << "is a named pipe";
    QTest::newRow("show a link to /dev/zero") << "zero"
                                              << "zero.rmn" << show << "is a device";
    QTest::newRow("write a JSON link to /dev/zero")
        << "zero"
        << "zero.json" << QStringList{"write", "F", "--dry-run"} << "is a device";
    QTest::newRow("show a folder") << "dir"
                                   << "folder.csv" << show << "is a folder";
    // The same 4 GB file is made for both forms, but the refusals differ: JSON is refused for its
    // size, while .rmn gets the usual message for bad data.
    QTest::newRow("show a 4 GB JSON file") << "sparse"
                                           << "huge.json" << show << "Larger than any";
    QTest::newRow("show a 4 GB .rmn file") << "sparse"
                                           << "huge.rmn" << show << "Bad data file format";
    QTest::newRow("defaults into a named pipe")
        << "fifo"
        << "pipe.rmn" << QStringList{"defaults", "--band", "3", "-o", "F"} << "is a named pipe";
    // good.rmn is a relative name, which works because the program runs in the test's folder. The
    // output is a link, so the refusal has to look at what the link leads to.
    QTest::newRow("convert into a link to a named pipe")
        << "fifolink"
        << "pipe.json" << QStringList{"convert", "good.rmn", "F"} << "is a named pipe";
    // Writing to /dev/null would succeed and lose the configuration without a word, so a device is
    // refused as an output too.
    QTest::newRow("read into a link to /dev/null")
        << "null"
        << "null.csv" << QStringList{"read", "--simulator", "-o", "F"} << "is a device";
}

void TestCliFiles::hostileFilesAreRefused() {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QStringList, words);
    QFETCH(QString, message);
    WriteAll(path("good.rmn"), QByteArray::fromStdString(ToRmn(DefaultConfiguration(3))));
    const QString file = path(name);
    const QByteArray native = QFile::encodeName(file);
    if (kind == "fifo") {
        // Nobody holds the other end of the pipe, so a program that simply opened it would wait.
        // RunProgram() kills it after 10 s, and the exit code -1 then fails the test.
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else if (kind == "fifolink") {
        QVERIFY(QDir(dir_->path()).mkdir("pipes"));
        QCOMPARE(::mkfifo(QFile::encodeName(path("pipes/pipe")).constData(), 0600), 0);
        QVERIFY(QFile::link(path("pipes/pipe"), file));
    } else if (kind == "zero" || kind == "null") {
        QVERIFY(QFile::link(kind == "zero" ? "/dev/zero" : "/dev/null", file));
    } else if (kind == "dir") {
        QVERIFY(QDir(dir_->path()).mkdir(name));
    } else if (kind == "sparse") {
        QFile sparse(file);
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        // 4 * 2^30 bytes, computed in 64 bits because the result does not fit an int. Only the
        // length is set; on a file system with sparse files the data takes no room.
        QVERIFY(sparse.resize(qint64(4) << 30));
    }
    // QDir::System is needed for pipes and devices to be listed; without it the comparison below
    // would overlook them.
    const QStringList before = QDir(dir_->path()).entryList(QDir::AllEntries | QDir::System);
    // The pattern is tied to both ends, so only a word that is exactly F becomes the path.
    words.replaceInStrings(QRegularExpression("^F$"), file);

    const CliRun run = RunProgram(words, dir_->path());
    QCOMPARE(run.code, int(ExitRefused));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    // The same names as before: no temporary file was left beside the target, and nothing was
    // removed.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::System), before);
    struct stat info {};
    // stat() follows links, so for the link to a pipe it describes the pipe. Had the output
    // replaced either, a plain file would stand here.
    QCOMPARE(::stat(native.constData(), &info), 0);
    if (kind.startsWith("fifo")) {
        QVERIFY(S_ISFIFO(info.st_mode));
    }
}

// "-": standard output where a file is written, standard input where one is read, with
// --format naming the form (or, read, the contents telling it). No file named "-" is made.
void TestCliFiles::dashIsStandardInputOrOutput_data() {
    // Port 11 and TimeDtx 77 differ from the defaults, so a command that printed defaults instead
    // of its input would fail. The test function builds the same configuration again for in.rmn;
    // the two must be changed together.
    Configuration config = DefaultConfiguration(6);
    config.port = 11;
    config.set(4, 23, 77); // TimeDtx of channel 5
    const QByteArray rmn = QByteArray::fromStdString(ToRmn(config));
    const QByteArray json = QByteArray::fromStdString(ToJson(config));
    const QByteArray csv = QByteArray::fromStdString(ToCsv(config));
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("written"); // the contents of out.json afterwards

    const QByteArray none;
    auto toStdout = [](const std::string& text) { return QByteArray::fromStdString(text); };
    // With neither an extension nor --format to go by, defaults prints JSON to standard output.
    QTest::newRow("defaults -o -") << QStringList{"defaults", "--band", "5", "-o", "-"} << none << 0
                                   << toStdout(ToJson(DefaultConfiguration(5))) << none;
    QTest::newRow("defaults -o - --format rmn")
        << QStringList{"defaults", "--band", "5", "-o", "-", "--format", "rmn"} << none << 0
        << toStdout(ToRmn(DefaultConfiguration(5))) << none;
    QTest::newRow("read -o -") << QStringList{"read", "--simulator=7", "-o", "-"} << none << 0
                               << toStdout(ToJson(DefaultConfiguration(7))) << none;
    QTest::newRow("convert X - --format csv")
        << QStringList{"convert", "in.rmn", "-", "--format", "csv"} << none << 0 << csv << none;
    // Unlike defaults and read, convert does not fall back to JSON: without a form named for "-"
    // it is a usage error.
    QTest::newRow("convert X - without --format")
        << QStringList{"convert", "in.rmn", "-"} << none << 2 << none << none;
    QTest::newRow("show - of a .rmn line")
        << QStringList{"show", "-"} << rmn << 0 << toStdout(ToTableText(config)) << none;
    QTest::newRow("show - of CSV as JSON")
        << QStringList{"show", "-", "--format", "json"} << csv << 0 << json << none;
    // Here --format describes the input. The form of the output still comes from its extension, so
    // the .rmn line arrives as JSON.
    QTest::newRow("convert - Y --format rmn")
        << QStringList{"convert", "-", "out.json", "--format", "rmn"} << rmn << 0 << none << json;
    QTest::newRow("convert - Y, the form told by the contents")
        << QStringList{"convert", "-", "out.json"} << csv << 0 << none << json;
    // A form that is named is believed and not corrected from the contents: the .rmn line fails as
    // JSON, and no out.json is made.
    QTest::newRow("convert - Y, --format not what it is")
        << QStringList{"convert", "-", "out.json", "--format", "json"} << rmn << 3 << none << none;
    QTest::newRow("write - --dry-run")
        << QStringList{"write", "-", "--dry-run", "--format", "json"} << json << 0
        << QByteArray("-: every field passes the checks; nothing written\n") << none;
    QTest::newRow("diff - A, the same")
        << QStringList{"diff", "-", "in.rmn"} << json << 0 << none << none;
    // The input is the untouched default of band 6, with port 1 and TimeDtx 10, against 11 and 77
    // in in.rmn. The file was named first, so its values come first.
    QTest::newRow("diff A -, another band")
        << QStringList{"diff", "in.rmn", "-"}
        << QByteArray::fromStdString(ToRmn(DefaultConfiguration(6))) << 1
        << QByteArray("port\t11\t1\nChannel 5\tTimeDtx\t77\t10\n") << none;
    // Standard input can be read only once, so it cannot be both sides of a comparison.
    QTest::newRow("diff - -") << QStringList{"diff", "-", "-"} << json << 2 << none << none;
    QTest::newRow("show - of nothing") << QStringList{"show", "-"} << none << 3 << none << none;
    // 3 * 2^20 spaces, far more than a configuration needs: refused without any output.
    QTest::newRow("show - of a huge input")
        << QStringList{"show", "-"} << QByteArray(3 << 20, ' ') << 3 << none << none;
}

void TestCliFiles::dashIsStandardInputOrOutput() {
    QFETCH(QStringList, words);
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, written);
    Configuration config = DefaultConfiguration(6);
    config.port = 11;
    config.set(4, 23, 77);
    WriteAll(path("in.rmn"), QByteArray::fromStdString(ToRmn(config)));

    const CliRun run = RunProgram(words, dir_->path(), input);
    QVERIFY2(run.code == code, qPrintable(run.err));
    QCOMPARE(run.out.toUtf8(), output);
    QCOMPARE(ReadAll(path("out.json")), written);
    QVERIFY(!QFileInfo::exists(path("-")));
    // Among the rows this holds only for "show - of nothing". value(1) gives an empty text when
    // there is no second word, where an index would go out of range.
    if (input.isEmpty() && words.value(1) == "-") {
        QVERIFY2(run.err.contains("the input is empty"), qPrintable(run.err));
    }
}

// What cannot be written to standard output (a full disk) is a failure of every command that
// prints its result there, not a silent success.
void TestCliFiles::fullStandardOutputIsAFailure() {
    WriteAll(path("a.rmn"), QByteArray::fromStdString(ToRmn(DefaultConfiguration(3))));
    HistoryEntry entry;
    entry.id = 1;
    entry.time = QDateTime::currentDateTimeUtc();
    entry.setConfiguration(DefaultConfiguration(3));
    QVERIFY(QDir().mkpath(path("data/qz4t/qz4t")));
    // The history command needs an entry to print: with no output there would be no failed write
    // to report. The store keeps one entry per line, hence the line end.
    WriteAll(path("data/qz4t/qz4t/history.jsonl"), HistoryStore::toJsonLine(entry) + '\n');
    for (const QStringList& words : {QStringList{"show", "a.rmn"}, QStringList{"history"},
                                     QStringList{"defaults", "--band", "3", "-o", "-"},
                                     QStringList{"convert", "a.rmn", "-", "--format", "csv"}}) {
        // Started by hand and not through RunProgram(), because standard output must lead to a
        // device and not to the test.
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Points the program at the history made above and away from that of the user running the
        // tests.
        environment.insert("XDG_DATA_HOME", path("data"));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(dir_->path());
        // Linux lets /dev/full be opened as usual but fails every write to it as a full disk
        // would.
        program.setStandardOutputFile(QStringLiteral("/dev/full"));
        program.start(QStringLiteral(QZ4T_CLI_PATH), words);
        QVERIFY(program.waitForFinished(10000));
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(program.exitCode() == ExitRefused, qPrintable(words.join(' ') + ": " + err));
        QVERIFY2(err.contains("standard output could not be written"), qPrintable(err));
    }
}

// A link in place of the trace folder is not followed: the trace goes to a fresh folder of its
// own, and its header says so.
void TestCliFiles::plantedTraceLinkIsNotFollowed() {
    const QString folder = path("data/qz4t/qz4t");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(path("elsewhere")));
    // The link takes the very name the program would use for its traces, and leads to a folder
    // where nothing may appear.
    QVERIFY(QFile::link(path("elsewhere"), folder + "/traces"));

    const CliRun run = RunProgram({"read", "--simulator"}, dir_->path(), QByteArray(),
                                  {"XDG_DATA_HOME=" + path("data")});
    QVERIFY2(run.code == ExitSuccess, qPrintable(run.err));
    // "." and ".." have to be left out explicitly when a filter is given, or no folder would count
    // as empty.
    QVERIFY(
        QDir(path("elsewhere")).isEmpty(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot));
    // The link itself stays as it was: it is neither removed nor replaced by a folder.
    QVERIFY(QFileInfo(folder + "/traces").isSymLink());
    const QStringList traces = QDir(folder + "/traces-2").entryList({"serial-*.log"}, QDir::Files);
    QCOMPARE(traces.size(), 1);
    const QByteArray trace = ReadAll(folder + "/traces-2/" + traces[0]);
    // The text searched for begins and ends with a line end, so the note must be a whole line of
    // its own with the full path of the new folder.
    QVERIFY2(trace.contains("\n# \"traces\" is a link, not followed: the trace is written to " +
                            QFile::encodeName(folder) + "/traces-2\n"),
             trace.left(400).constData());
    QVERIFY(trace.contains("OUT"));
}

// The tests need an application object but no windows, so they also run where there is no display.
// The .moc file is included below because the class with Q_OBJECT stands in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestCliFiles)
#include "tst_clifiles.moc"
