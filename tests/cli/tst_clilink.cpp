// The real qz4t-cli program against the modem simulator over real pseudo-terminals: read in
// every form, write then diff against the modem, a refused file that leaves the modem
// untouched, and every fault of the simulator turned into exit code 4 with the window's
// message. The simulators run in this process; several programs run at once.

#include "cli/Cli.h"

#include "core/files/ConfigDocument.h"
#include "link/port/PortMap.h"
#include "sim/ModemSimulator.h"
#include "sim/RadioNetwork.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace qz4t;
using Fault = ModemSimulator::Fault;

namespace {

// Starts the built qz4t-cli against simulated modems and checks its exit code, its two output
// streams and the state the modem is left in. A test fills a Run with a modem, prepares that
// modem's channels or fault, then calls Launch; Finish waits for all started programs together,
// and only then are the results read. RunOne does the same for a single program. The order
// matters: a program may read as soon as it is launched, so the modem must be set up before. Tests
// with several runs give each its own modem, so that the programs can overlap.
constexpr int kRunTimeoutMs = 20000;

// One run of the program, with the simulated modem it talks to (if any).
struct Run {
    QString name;
    std::unique_ptr<ModemSimulator> modem;
    std::unique_ptr<QProcess> process;
    QString expected; // the message of a row of the fault table

    int code() const { return process->exitCode(); }
    // Reading takes the text out of the process, so a second call returns nothing new. Where the
    // text is needed in both a check and its failure message, keep it in a local variable first.
    // The same holds for err().
    QString out() const { return QString::fromUtf8(process->readAllStandardOutput()); }
    QString err() const { return QString::fromUtf8(process->readAllStandardError()); }
};

// Returns null when the simulator does not start. QVERIFY cannot be used in a function that
// returns a value, so each caller checks the pointer.
std::unique_ptr<ModemSimulator> StartModem(int band) {
    auto modem = std::make_unique<ModemSimulator>(band);
    if (!modem->start()) {
        return nullptr;
    }
    return modem;
}

// Only starts the program and returns at once. A Run without a modem keeps its arguments as they
// are, which the in-process simulator and the missing devices need; the arguments are taken by
// value because --device may be added to them.
void Launch(Run& run, QStringList arguments) {
    if (run.modem) {
        arguments << QStringLiteral("--device") << run.modem->devicePath();
    }
    run.process = std::make_unique<QProcess>();
    run.process->start(QStringLiteral(QZ4T_CLI_PATH), arguments);
}

// Waits for every program, the simulators answering meanwhile.
bool Finish(std::vector<Run>& runs) {
    // The time limit covers the whole set, not each program. qWaitFor handles events between its
    // checks, and that is what lets the simulators in this thread reply.
    return QTest::qWaitFor(
        [&] {
            for (const Run& run : runs) {
                if (run.process->state() != QProcess::NotRunning) {
                    return false;
                }
            }
            return true;
        },
        kRunTimeoutMs);
}

// Finish takes a vector, so the Run is moved into one and back out again; the caller's modem and
// process are the same objects afterwards. The result is false on a timeout and also when the
// program crashed, so an exit code is only compared after a normal end.
bool RunOne(Run& run, const QStringList& arguments) {
    Launch(run, arguments);
    std::vector<Run> one;
    one.push_back(std::move(run));
    const bool finished = Finish(one);
    run = std::move(one.front());
    return finished && run.process->exitStatus() == QProcess::NormalExit;
}

void WriteAll(const QString& path, const std::string& text) {
    // Opened without text mode, so the bytes reach the file unchanged. The file is closed on
    // return, before a program is started that reads it.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

} // namespace

class TestCliLink : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(dir_.isValid()); }
    void readInEveryForm();
    void inProcessSimulatorPrintsItsDefaults();
    void writeThenDiffAgainstTheModem();
    void refusedFileLeavesTheModemUntouched();
    void everyFaultIsALinkFailure();
    void missingDeviceIsALinkFailure();
    void remoteReadAndWrite();
    void linkTestAgainstTheDistantEchoingModem();
    void linkTestEndedByCtrlC();
    void remoteAnswersJudgedAsTheWindowJudgesThem();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

void TestCliLink::readInEveryForm() {
    std::vector<Run> runs(3);
    for (Run& run : runs) {
        run.modem = StartModem(4);
        QVERIFY(run.modem);
        // Index 6 is channel 7. The value differs from the defaults, so a document made up from
        // defaults instead of read from the modem would fail.
        run.modem->channels().set(6, SysCodeField, 42);
    }
    Launch(runs[0], {"read"});
    Launch(runs[1], {"read", "--format", "csv"});
    Launch(runs[2], {"read", "-o", path("read.rmn")});
    QVERIFY(Finish(runs));
    for (const Run& run : runs) {
        QCOMPARE(run.code(), 0);
    }
    Configuration expected = DefaultConfiguration(4);
    expected.set(6, SysCodeField, 42);
    const DocumentParse json = FromJson(runs[0].out().toStdString());
    QVERIFY(json.ok());
    // Only the records and the band are compared, as these are what the modem supplies.
    QVERIFY(json.config.records == expected.records);
    QCOMPARE(json.config.band, 4);
    const DocumentParse csv = FromCsv(runs[1].out().toStdString());
    QVERIFY(csv.ok());
    QVERIFY(csv.config.records == expected.records);
    QFile rmn(path("read.rmn"));
    QVERIFY(rmn.open(QIODevice::ReadOnly));
    // With -o the document goes to the file and standard output must stay empty.
    QCOMPARE(runs[2].out(), QString());
    QVERIFY(FromRmn(rmn.readAll().toStdString()).config.records == expected.records);
}

void TestCliLink::inProcessSimulatorPrintsItsDefaults() {
    Run run;
    // The 7 picks the band of the program's own simulator. This Run has no modem, so no --device
    // is added.
    QVERIFY(RunOne(run, {"read", "--simulator=7", "--format", "csv"}));
    QCOMPARE(run.code(), 0);
    QCOMPARE(run.out(), QString::fromStdString(ToCsv(DefaultConfiguration(7))));
}

// The same modem is handed on through three programs by moving its pointer from Run to Run, so
// each finds what the one before left: first the write, then a diff that must find nothing, then a
// diff after one field was changed.
void TestCliLink::writeThenDiffAgainstTheModem() {
    Configuration config = DefaultConfiguration(3);
    for (int c = 0; c < kChannelCount; ++c) {
        // Every channel gets its own value, 10 to 17, so channels written in the wrong order would
        // show up in the diff.
        config.set(c, SysCodeField, static_cast<std::uint8_t>(10 + c));
        config.set(c, PwSavOffField, 10); // ticks to compute: 320 at 3600 baud
    }
    config.set(2, ChannelOptions, 0x8A); // Ack, Nak2Dte, Cts485
    config.set(2, RepeatField, 3);
    WriteAll(path("site.json"), ToJson(config));

    Run write;
    write.modem = StartModem(3);
    QVERIFY(write.modem);
    QVERIFY(RunOne(write, {"write", path("site.json")}));
    QVERIFY2(write.code() == 0, qPrintable(write.err()));
    QCOMPARE(write.out(), QStringLiteral("All channels are successfully written\n"));
    // One frame for each of the eight channels, with no repeats.
    QCOMPARE(write.modem->writeFrameCount(), 8);
    // The 320 ticks are 1 x 256 + 64, so the low byte is 64. The test sets only the time, so the
    // program must have computed the ticks before it wrote.
    QCOMPARE(int(write.modem->channels().at(0, PwSavTicksLow)), 64);
    QCOMPARE(int(write.modem->channels().at(0, RepeatField)), 0);
    // The repeat of 3 was set on index 2 alone; it must arrive there and not on the first channel.
    QCOMPARE(int(write.modem->channels().at(2, RepeatField)), 3);

    Run diff;
    diff.modem = std::move(write.modem);
    QVERIFY(RunOne(diff, {"diff", path("site.json"), "modem"}));
    QVERIFY2(diff.code() == 0, qPrintable(diff.out() + diff.err()));
    QCOMPARE(diff.out(), QString());

    // Changed behind the program's back, directly in the modem's table; index 4 is reported as
    // channel 5.
    diff.modem->channels().set(4, TimeDtxField, 99);
    Run differ;
    differ.modem = std::move(diff.modem);
    // The modem is named first this time, so its 99 stands in the left column and the file's 10 in
    // the right one. Exit code 1 means that differences were found.
    QVERIFY(RunOne(differ, {"diff", "modem", path("site.json")}));
    QCOMPARE(differ.code(), 1);
    QCOMPARE(differ.out(), QStringLiteral("Channel 5\tTimeDtx\t99\t10\n"));
}

void TestCliLink::refusedFileLeavesTheModemUntouched() {
    Configuration config = DefaultConfiguration(3);
    // Two channels are wrong on purpose, to show that the program names both and does not stop at
    // the first.
    config.set(0, SysCodeField, 99);
    // 455 MHz transmit: 455000 / 6.25 = 72800 = 128 x 568 + 96.
    config.set(3, TxCountBHigh, 64);
    config.set(3, TxCountBLow, 56);
    config.set(3, TxCountA, 192);
    WriteAll(path("bad.rmn"), ToRmn(config));

    Run run;
    run.modem = StartModem(3);
    QVERIFY(run.modem);
    // A copy taken before the run, to compare the whole table with afterwards.
    const ChannelTable before = run.modem->channels();
    QVERIFY(RunOne(run, {"write", path("bad.rmn")}));
    QCOMPARE(run.code(), 3);
    const QString err = run.err();
    QVERIFY2(err.contains("Channel 1, SysCode: Maximum allowed value: 63"), qPrintable(err));
    QVERIFY2(err.contains("Channel 4, TxFreq: Frequency above upper limit (455.000.00)"),
             qPrintable(err));
    // Not even a read request may go out: the file is checked before the program talks to the
    // modem at all.
    QCOMPARE(run.modem->readRequestCount(), 0);
    QCOMPARE(run.modem->writeFrameCount(), 0);
    QVERIFY(run.modem->channels() == before);
}

void TestCliLink::everyFaultIsALinkFailure() {
    const QString noAnswer = QStringLiteral("No answer from MODEM unit");
    struct Row {
        Fault fault;
        const char* command;
        QString message;
    };
    // The messages are compared exactly, so their spelling and double spaces are part of what is
    // expected. Silence, LateAnswer and HangUp stand here twice because reading and writing must
    // report them alike.
    const std::vector<Row> rows{
        {Fault::Silence, "read", noAnswer},
        {Fault::Silence, "write", noAnswer},
        {Fault::Answer57Chars, "read", "String lenght error: bytes are  57 , expected 58 Bytes"},
        {Fault::Answer59Chars, "read", "String lenght error: bytes are  59 , expected 58 Bytes"},
        {Fault::LowerCaseHex, "read", "String error: character not HEX"},
        {Fault::BadChecksum, "read", "Checksum Error: not programmed radiomodem"},
        {Fault::WrongChannel, "read", "Ch. number not matching with current"},
        {Fault::Band0, "read", "Error: band is  0; not supported in this version"},
        {Fault::Band9, "write", "Error: band is  9; not supported in this version"},
        {Fault::AckLowNibbleNot6, "write", "Answer: 35 Expected 6 (ACK)"},
        {Fault::TwoCharAck, "write", "Answer: 36 Expected 6 (ACK)"},
        {Fault::AckOtherBand, "write",
         "Bands do not match, please reinsert values and press WRITE again"},
        {Fault::LateAnswer, "read", noAnswer},
        {Fault::LateAnswer, "write", noAnswer},
        {Fault::HangUp, "read", "Device unavailable, change serial port"},
        {Fault::HangUp, "write", "Device unavailable, change serial port"},
    };
    // All writes share this file. Its band is the modem's own, 3, so a write fails through the
    // fault of its row and not through a real band mismatch.
    WriteAll(path("defaults.rmn"), ToRmn(DefaultConfiguration(3)));
    // All sixteen programs run side by side. The rows that wait for an answer that never comes in
    // time then overlap instead of adding up.
    std::vector<Run> runs(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Run& run = runs[i];
        run.name = ModemSimulator::faultName(rows[i].fault) + " on " + rows[i].command;
        run.expected = rows[i].message;
        run.modem = StartModem(3);
        QVERIFY(run.modem);
        run.modem->setFault(rows[i].fault, 5);
        // Unpaced: a fault's extra character arrives with the answer, whatever the load of
        // the machine (the quiet time after a paced answer is tested tick by tick).
        run.modem->setPacing(false);
        // The command is a plain character pointer; it is turned into a string because comparing
        // pointers would compare addresses, not text.
        Launch(run, QString::fromLatin1(rows[i].command) == QLatin1String("read")
                        ? QStringList{"read"}
                        : QStringList{"write", path("defaults.rmn")});
    }
    QVERIFY(Finish(runs));
    for (Run& run : runs) {
        const QString err = run.err();
        QVERIFY2(run.code() == 4, qPrintable(run.name + ": exit " + QString::number(run.code())));
        // The whole error text must match, so a second message or a missing line end fails too.
        QVERIFY2(err == QStringLiteral("qz4t-cli: ") + run.expected + "\n",
                 qPrintable(run.name + ": " + err));
        QCOMPARE(run.out(), QString());
    }
}

// The window's message (the remote read's own for a remote one), then the device that is
// missing: the one given, or the one the port number opens (a setting here, so that no real
// /dev/ttyS4 can be in the way).
void TestCliLink::missingDeviceIsALinkFailure() {
    // Set before the programs start, since they look up port 9 for themselves; the expected "COM 9
    // is" lines show that the setting reached them.
    PortMap::setDevicePath(9, path("gone-tty"));
    const QString unavailable = QStringLiteral("Device unavailable, change serial port");
    struct Row {
        QStringList arguments;
        QString message;
        QString device;
    };
    const std::vector<Row> rows{
        {{"read", "--device", path("no-such-tty")}, unavailable, path("no-such-tty")},
        {{"read", "--port", "9"}, unavailable, "COM 9 is " + path("gone-tty")},
        {{"read", "--port", "9", "--remote", "2", "--system", "1"},
         "Error code: 8002",
         "COM 9 is " + path("gone-tty")},
    };
    for (const Row& row : rows) {
        Run run;
        QVERIFY(RunOne(run, row.arguments));
        QCOMPARE(run.code(), 4);
        QCOMPARE(run.err(),
                 "qz4t-cli: " + row.message + "\nqz4t-cli: " + row.device + ": no such device\n");
    }
    PortMap::resetDevicePath(9);
}

void TestCliLink::remoteReadAndWrite() {
    // Through the local modem over the simulated radio, to the modem at address 9, system 4,
    // band 7, behind one digipeater; a read and a write at the same time, each its own network.
    qz4tsim::DistantModemConfig distant;
    distant.address = 9;
    distant.systemCode = 4;
    distant.band = 7;
    distant.hopDelayMs = 50;
    // The band has to be the distant modem's 7, not the local modem's 3.
    Configuration config = DefaultConfiguration(7);
    config.set(3, TimeDtxField, 77);
    WriteAll(path("remote.json"), ToJson(config));

    std::vector<Run> runs(2);
    for (Run& run : runs) {
        run.modem = StartModem(3);
        QVERIFY(run.modem);
        QVERIFY(run.modem->addDistantModem(distant));
    }
    // The mark goes into the distant modem's table, and its band differs from the local one.
    // Together they prove that the document came over the radio and not from the modem on the
    // line.
    runs[0].modem->distantModems().front()->channels().set(5, TarAdrField, 33);
    const QStringList address{"--remote", "9", "--system", "4", "--digi", "12"};
    Launch(runs[0], QStringList{"read", "--format", "csv"} + address);
    Launch(runs[1], QStringList{"write", path("remote.json")} + address);
    QVERIFY(Finish(runs));

    QVERIFY2(runs[0].code() == 0, qPrintable(runs[0].err()));
    const DocumentParse read = FromCsv(runs[0].out().toStdString());
    QVERIFY(read.ok());
    QCOMPARE(read.config.band, 7);
    QCOMPARE(int(read.config.at(5, TarAdrField)), 33);

    QVERIFY2(runs[1].code() == 0, qPrintable(runs[1].err()));
    // A remote write has its own success message, worded differently from the local one.
    QCOMPARE(runs[1].out(), QStringLiteral("All Channels are succesfully Write\n"));
    QCOMPARE(int(runs[1].modem->distantModems().front()->channels().at(3, TimeDtxField)), 77);
}

// The command judges a remote answer as soon as it has come in whole (and the line has stayed
// quiet), but by the window's rules: a long answer, one from another address or with a bad
// sum is no answer and the frame goes out again, five times at most; the band rules hold.
void TestCliLink::remoteAnswersJudgedAsTheWindowJudgesThem() {
    using qz4tsim::DistantFault;
    const QString noAnswer = QStringLiteral("No answer from MODEM unit");
    struct Row {
        DistantFault fault;
        // With 1 only the first answer is spoiled and the repeated frame gets a good one, so the
        // command must still succeed.
        int faultCount; // -1: every answer
        const char* command;
        int code;
        // Left empty for the read that succeeds: its output is a document, which is parsed instead
        // of compared.
        QString message; // on stderr (a failure) or stdout (a write)
    };
    const std::vector<Row> rows{
        {DistantFault::LongAnswer, -1, "read", 4, noAnswer},
        {DistantFault::WrongAddress, -1, "read", 4, noAnswer},
        {DistantFault::BadChecksum, 1, "read", 0, ""},
        {DistantFault::Band9, -1, "read", 4, "Error: band is  9; not supported in this version"},
        {DistantFault::LongAnswer, 1, "write", 0, "All Channels are succesfully Write"},
        {DistantFault::AckDiffers, -1, "write", 4, noAnswer},
        {DistantFault::AckOtherBand, -1, "write", 4,
         "Write error: band do not match. Please read data before write"},
    };
    WriteAll(path("remote-defaults.json"), ToJson(DefaultConfiguration(3)));
    std::vector<Run> runs(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Run& run = runs[i];
        run.name = qz4tsim::DistantFaultName(rows[i].fault) + " on " + rows[i].command;
        run.modem = StartModem(3);
        QVERIFY(run.modem);
        // Unpaced: a long answer's extra bytes arrive with it, whatever the load.
        run.modem->setPacing(false);
        qz4tsim::DistantModemConfig distant;
        distant.address = 2;
        distant.systemCode = 1;
        distant.hopDelayMs = 20;
        distant.fault = rows[i].fault;
        distant.faultCount = rows[i].faultCount;
        QVERIFY(run.modem->addDistantModem(distant));
        const QStringList address{"--remote", "2", "--system", "1"};
        // Launched together like the fault runs above; each local modem carries its own distant
        // modem, so no run hears another's frames.
        Launch(run, QString::fromLatin1(rows[i].command) == QLatin1String("read")
                        ? QStringList{"read"} + address
                        : QStringList{"write", path("remote-defaults.json")} + address);
    }
    QVERIFY(Finish(runs));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Run& run = runs[i];
        const Row& row = rows[i];
        const QString out = run.out();
        const QString err = run.err();
        QVERIFY2(run.code() == row.code,
                 qPrintable(run.name + ": exit " + QString::number(run.code()) + ", " + err));
        // A failure must print exactly its message on the error stream; a write that succeeds
        // prints its message on standard output; a read that succeeds must print valid JSON.
        if (row.code != 0) {
            QVERIFY2(err == QStringLiteral("qz4t-cli: ") + row.message + "\n",
                     qPrintable(run.name + ": " + err));
        } else if (!row.message.isEmpty()) {
            QCOMPARE(out, row.message + "\n");
        } else {
            QVERIFY2(FromJson(out.toStdString()).ok(), qPrintable(run.name));
        }
        const int frames = run.modem->distantModems().front()->framesReceived();
        // One spoiled answer costs one repeat, so two frames. When every answer is spoiled, all
        // five tries are used up. A wrong band is a readable answer that ends the command at once,
        // so one frame: Band9 on a read has faultCount -1 and another message than noAnswer, and
        // falls through to 1.
        const int expectedFrames = row.faultCount == 1                        ? 2
                                   : row.code == 4 && row.message == noAnswer ? 5
                                                                              : 1;
        QVERIFY2(frames == expectedFrames,
                 qPrintable(run.name + ": " + QString::number(frames) + " frames"));
    }
}

QTEST_GUILESS_MAIN(TestCliLink)
#include "tst_clilink.moc"

// `link-test` on the simulated modem and the echoing distant one behind it, every third echo
// lost: the figures the window's Step 2 shows for the same frames (the wizard's end-to-end
// test: 9 frames, 6 echoes, 33.3 %), the loss limit as the exit code, the channel a period is
// taken from, and the refusals.
void TestCliLink::linkTestAgainstTheDistantEchoingModem() {
    const QString lossy = QStringLiteral("--simulator-distant=address=12,system=1,echo,delay=10,"
                                         "loss-every=3");
    std::vector<Run> runs(5);
    Launch(runs[0], {"link-test", "12", "--simulator", lossy, "--frames", "9", "--max-loss", "40"});
    Launch(runs[1], {"link-test", "12", "--simulator", lossy, "--frames", "3", "--max-loss", "20",
                     "--json"});
    Launch(runs[2], {"link-test", "2", "--simulator", "--frames", "1", "--interval-from-channel",
                     "8", "--json"});
    Launch(runs[3], {"link-test", "0", "--simulator"});
    Launch(runs[4], {"link-test", "2", "--device", path("nothing-here"), "--frames", "1"});
    QVERIFY(Finish(runs));
    QVERIFY2(runs[0].code() == 0, qPrintable(runs[0].err()));
    const QString figures = runs[0].out();
    QVERIFY2(figures.startsWith("Sent frame\t9\nReceived frame\t6\nLost, whole test\t33.3 %\n"
                                "Lost, last 20\t33.3 %\nRound trip\t"),
             qPrintable(figures));
    QVERIFY(figures.endsWith(" ms\n"));
    QCOMPARE(runs[1].code(), int(ExitLinkTestLoss));
    QVERIFY(runs[1].out().startsWith(
        R"({"target": 12, "sent": 3, "received": 2, "lostPercent": 33.3, "recentLostPercent": 33.3, "roundTripMs": )"));
    QCOMPARE(runs[1].err(),
             QStringLiteral("qz4t-cli: 33.3 % of the frames lost, more than 20 %\n"));
    QVERIFY2(runs[2].code() == 0, qPrintable(runs[2].err()));
    QVERIFY(runs[2].out().contains(R"("sent": 1, "received": 1, "lostPercent": 0.0)"));
    QCOMPARE(runs[3].code(), int(ExitRefused));
    QCOMPARE(
        runs[3].err(),
        QStringLiteral("qz4t-cli: 0: Incorrect parameter, allowed value: number from 1 to 255\n"));
    QCOMPARE(runs[4].code(), int(ExitLinkFailure));
    QVERIFY(runs[4].err().startsWith("qz4t-cli: Device unavailable, change serial port\n"));
}

// Ctrl+C (here SIGTERM, handled alike) ends the test at its next tick: the figures so far are
// printed, the exit code is 130.
void TestCliLink::linkTestEndedByCtrlC() {
    Run run;
    Launch(run, {"link-test", "2", "--simulator", "--frames", "1000"});
    QVERIFY(run.process->waitForStarted());
    QTest::qWait(1500);
    run.process->terminate();
    std::vector<Run> runs;
    runs.push_back(std::move(run));
    QVERIFY(Finish(runs));
    QCOMPARE(runs[0].code(), int(ExitInterrupted));
    const QString figures = runs[0].out();
    QVERIFY2(figures.startsWith("Sent frame\t"), qPrintable(figures));
    const int sent = figures.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\t'), 1).toInt();
    QVERIFY2(sent >= 1 && sent <= 3, qPrintable(figures));
}
