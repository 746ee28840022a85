// Provisioning end to end against simulated modems in this process: a roster on one port and
// on three at once, each modem holding its unit's configuration byte for byte; a refused row
// that sends nothing; a modem that stores a changed byte; an interrupted run and its resume;
// the link test; the handover report; write --verify.

#include "CliRun.h"

#include "cli/CliSession.h"
#include "cli/ProvisionCommand.h"
#include "cli/ProvisionRun.h"
#include "core/files/ConfigDocument.h"
#include "core/files/CsvText.h"
#include "core/provision/AuditLog.h"
#include "core/provision/Roster.h"
#include "sim/ModemSimulator.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <map>
#include <set>

#include <sys/resource.h>

using namespace qz4t;

namespace {

// The order of the rows matters: the tests take `units[1]` as south and `units[2]` as east, and
// expect a single port to serve them in this order. Some cells are left empty on purpose, so the
// units do not all set the same fields.
const char* const kRoster = "Unit,ItsAdr,Channel2.TarAdr,SysCode\n"
                            "north,11,12,\n"
                            "south,12,,5\n"
                            "east,13,5,6\n";

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same to
// the caller.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns from this helper alone: a failed open is recorded as a failure, but the calling
// test goes on. An existing file is replaced, and the destructor of `file` flushes and closes it
// before the caller uses the path.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What a simulated modem held when the run let it go.
struct Held {
    // Band and table together are what `holds` compares; the port is not part of it.
    int band = 0;
    ChannelTable table;
    // A full write of one unit counts 8 frames in these tests; 0 shows that the modem was left as
    // it was.
    int writeFrames = 0;
};

// Every simulated modem of a run, unpaced (the line time is measured by the benchmark).
class Workshop {
public:
    // Hands the program two callbacks for its simulated modems: `attached` prepares and counts a
    // modem, `retired` saves its state. The hooks are shared by the whole process, so when a test
    // makes a second Workshop the later one gets the modems. Both callbacks hold `this`, so the
    // object must live as long as the hooks are set.
    explicit Workshop(std::function<void(int, int, ModemSimulator&)> attached = {}) {
        SimulatedModemHooks hooks;
        // `attached` is captured by value because the parameter is gone once the constructor
        // returns, while the hook runs later, during the run. The test's own callback comes last,
        // so it can change a modem that is already unpaced and counted.
        hooks.attached = [this, attached](int port, int index, ModemSimulator& modem) {
            modem.setPacing(false);
            ++attachedCount;
            if (attached) {
                attached(port, index, modem);
            }
        };
        hooks.retired = [this](int port, int index, const ModemSimulator& modem) {
            // The key is the port and the index of the modem on that port, which starts at 0 for
            // each port. The table is stored by value, so tests can look at it after the run has
            // ended.
            held[{port, index}] = {modem.band(), modem.channels(), modem.writeFrameCount()};
        };
        SetSimulatedModemHooks(hooks);
    }
    // Empty hooks replace the ones that point to this object; otherwise a later run would call
    // into a destroyed Workshop.
    ~Workshop() { SetSimulatedModemHooks({}); }

    // Whether the modem holds the configuration, byte for byte.
    bool holds(int port, int index, const Configuration& config) const {
        // A modem that was never retired has no entry and counts as not holding the configuration,
        // so a run that skipped a modem fails the check.
        const auto found = held.find({port, index});
        if (found == held.end()) {
            return false;
        }
        // The port is copied from the expected configuration because the table and band do not
        // carry one. The comparison then rests on band and records alone.
        const Configuration modem =
            ConfigurationFromTable(found->second.table, found->second.band, config.port);
        return modem.band == config.band && modem.records == config.records;
    }

    std::map<std::pair<int, int>, Held> held;
    int attachedCount = 0;
};

// A log with a single bad line gives no records at all. The tests compare the size first, and
// QCOMPARE leaves the test function on a mismatch, so the indexing after it never goes past the
// end.
std::vector<AuditRecord> LogOf(const QString& path) {
    const AuditLogParse parse = ParseAuditLog(ReadAll(path).toStdString());
    return parse.errors.empty() ? parse.records : std::vector<AuditRecord>{};
}

} // namespace

// Runs `provision`, `report` and `write` in this process through RunCommand, then checks three
// things against each other: the exit code and printed text, the audit log read back from disk,
// and what each simulated modem held at the end. The test functions share one temporary folder
// with the template and roster that initTestCase writes, so it has to succeed before the others
// mean anything.
class TestCliProvision : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void threeUnitsOnOnePort();
    void sameRosterOnThreePortsAtOnce();
    void modemStillConnectedIsNotTakenTwice();
    void failureOnOnePortLeavesTheOthersGoing();
    void modemHoldingItsConfigurationIsNotWritten();
    void refusedRowSendsNothing();
    void verifyFailureNamesTheFieldAndIsLogged();
    void interruptedRunResumesAtTheRightUnit();
    void linkTestRecordsLossAndRoundTrip();
    void reportHasOneRowPerUnit();
    void portWithoutAModemHoldsNoUnit();
    void logThatCannotBeWrittenFailsTheRun();
    void plantedLinkAtTheDefaultLogIsNotFollowed();
    void reportCellsAreNoFormulas();
    // Qt Test does not run a slot ending in `_data` as a test; it calls it to fill the table of
    // rows for the slot of the same name without the ending.
    void usageErrors_data();
    void usageErrors();
    void writeVerify_data();
    void writeVerify();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Each test function has a log of its own.
    QString logPath() const {
        // The name comes from the running test function, so two runs inside one test share a log,
        // which is what the resume checks need, while another test starts with none. For example,
        // `threeUnitsOnOnePort` logs to `threeUnitsOnOnePort.jsonl`.
        return path(QString::fromLatin1(QTest::currentTestFunction()) + ".jsonl");
    }
    // The units as the roster plans them from the template.
    std::vector<UnitPlan> plannedUnits() const {
        // Plans from the same roster text and band 3 defaults that initTestCase writes to disk, so
        // the expected units and the command's input cannot drift apart. Units come back in roster
        // order.
        const RosterPlan plan = PlanRoster(DefaultConfiguration(3), ParseRoster(kRoster).roster);
        return plan.units;
    }
    CliRun provision(const QStringList& extra) {
        // The common arguments come first and `extra` is appended, so a test adds just its link
        // and output options.
        return RunCommand(QStringList{"provision", path("template.json"), "--roster",
                                      path("units.csv"), "--log", logPath()} +
                          extra);
    }

    // The folder and all that the tests wrote in it are removed when the test object is destroyed.
    QTemporaryDir dir_;
};

// Qt Test calls this once before the other slots. If a QVERIFY here fails, the remaining tests are
// not run.
void TestCliProvision::initTestCase() {
    QVERIFY(dir_.isValid());
    WriteAll(path("template.json"), QByteArray::fromStdString(ToJson(DefaultConfiguration(3))));
    WriteAll(path("units.csv"), kRoster);
}

// With no `--port` the run uses COM 1 and takes the units one after another, a new simulated modem
// for each. Record, unit and modem therefore share the index `i`.
void TestCliProvision::threeUnitsOnOnePort() {
    Workshop workshop;
    const CliRun run = provision({"--simulator"});
    QCOMPARE(run.code, 0);
    // After a unit that has a successor the operator is asked for the next modem; the last unit,
    // east, ends with a plain "done".
    QVERIFY2(run.out.contains("COM 1: unit north done; connect the next modem\n"),
             qPrintable(run.out));
    QVERIFY(run.out.contains("COM 1: unit east done\n"));
    QVERIFY(run.out.contains("3 units: 3 verified, 0 already held, 0 failed, 0 not done"));
    const std::vector<UnitPlan> units = plannedUnits();
    const std::vector<AuditRecord> log = LogOf(logPath());
    QCOMPARE(log.size(), std::size_t(3));
    for (std::size_t i = 0; i < units.size(); ++i) {
        QCOMPARE(log[i].unit, units[i].name);
        QCOMPARE(log[i].status, std::string("verified"));
        QCOMPARE(log[i].verify, std::string("passed"));
        QCOMPARE(log[i].port, 1);
        QCOMPARE(log[i].band, 3);
        // What the modem held before: the factory defaults of a fresh modem.
        QVERIFY(FromRmn(log[i].before).config.records == DefaultConfiguration(3).records);
        QVERIFY(FromRmn(log[i].written).config.records == units[i].config.records);
        // The log alone could claim success, so the modem's own memory is compared with the plan
        // as well.
        QVERIFY2(workshop.holds(1, static_cast<int>(i), units[i].config), units[i].name.c_str());
    }
    QCOMPARE(workshop.attachedCount, 3);
    // Run again: the log shows every unit done, nothing is sent.
    Workshop again;
    // Same log path as the first run, so the command finds three finished units in it.
    const CliRun second = provision({"--simulator"});
    QCOMPARE(second.code, 0);
    QVERIFY(second.out.contains("resuming: 3 of 3 units done already"));
    // A modem is still attached in this second run, and `at` would throw if none had been retired.
    // The proof that nothing was written is its count of 0 write frames.
    QCOMPARE(again.held.at({1, 0}).writeFrames, 0);
    // Still three records: a run with nothing left to do appends none.
    QCOMPARE(LogOf(logPath()).size(), std::size_t(3));
}

// Which port gets which unit is not fixed when three work at once, so nothing here relies on the
// order of the log. Each record is matched to its plan by unit name and to its modem by port.
void TestCliProvision::sameRosterOnThreePortsAtOnce() {
    Workshop workshop;
    const CliRun run = provision({"--simulator", "--port", "1,2,3", "--quiet"});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QString());
    const std::vector<UnitPlan> units = plannedUnits();
    const std::vector<AuditRecord> log = LogOf(logPath());
    QCOMPARE(log.size(), std::size_t(3));
    // A set, because the order in which ports finish may differ from run to run; equality with {1,
    // 2, 3} shows that no port stayed idle and none did two units.
    std::set<int> ports;
    for (const AuditRecord& record : log) {
        QCOMPARE(record.status, std::string("verified"));
        ports.insert(record.port);
        const auto unit = std::find_if(units.begin(), units.end(),
                                       [&](const UnitPlan& u) { return u.name == record.unit; });
        // Checked before `unit` is dereferenced below: a name in the log that is not in the roster
        // must fail the test, not read past the end.
        QVERIFY(unit != units.end());
        // One modem per port, holding the unit that port took.
        QVERIFY2(workshop.holds(record.port, 0, unit->config), record.unit.c_str());
    }
    QVERIFY(ports == (std::set<int>{1, 2, 3}));
    QCOMPARE(workshop.attachedCount, 3);
}

void TestCliProvision::modemStillConnectedIsNotTakenTwice() {
    // One modem of the test's own on a device: after north it stays on the line, answering
    // with north's configuration, until the test puts "another" modem there (the factory
    // defaults), between two polls.
    ModemSimulator modem(3);
    // This modem is reached through `--device`, not through the hooks of a Workshop, so the test
    // turns pacing off itself.
    modem.setPacing(false);
    // The modem has to be started before its device path is passed to the command.
    QVERIFY(modem.start());
    WriteAll(path("two.csv"), "Unit,ItsAdr\nnorth,11\nsouth,12\n");
    // -1 means the swap has not been arranged yet. The read count can stay at 32 over several
    // received frames, so without this mark the timer could be started more than once.
    int writesBeforeSwap = -1;
    QObject::connect(&modem, &ModemSimulator::frameReceived, &modem, [&] {
        // The first poll, the write, the verify, then one poll that finds north's modem.
        if (modem.readRequestCount() == 32 && writesBeforeSwap < 0) {
            writesBeforeSwap = modem.writeFrameCount();
            // The 300 ms delay lets the poll under way finish with north's values; swapping at
            // once could mix north's records with the defaults in one reading. `modem` is the
            // timer's context, so the call is dropped if the modem is gone.
            QTimer::singleShot(300, &modem, [&modem] { modem.loadDefaults(); });
        }
    });
    const CliRun run = RunCommand({"provision", path("template.json"), "--roster", path("two.csv"),
                                   "--log", logPath(), "--device", modem.devicePath()});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains("the modem of the unit before is still connected; connect the "
                              "modem for unit south"),
             qPrintable(run.out));
    // North took 8 write frames before the swap and the total is 16 at the end, so south took the
    // other 8 and nothing was written to north's modem while it was still connected.
    QCOMPARE(writesBeforeSwap, 8);
    QCOMPARE(modem.writeFrameCount(), 16);
    const std::vector<AuditRecord> log = LogOf(logPath());
    QCOMPARE(log.size(), std::size_t(2));
    QCOMPARE(log[1].unit, std::string("south"));
    // The state logged before south's write is the factory defaults, not north's configuration,
    // which shows that the run waited for the swapped modem.
    QVERIFY(FromRmn(log[1].before).config.records == DefaultConfiguration(3).records);
    // Channels count from 0 here, so this is the field that messages call Channel 1, ItsAdr.
    QCOMPARE(int(modem.channels().at(0, ItsAdrField)), 12);
}

void TestCliProvision::failureOnOnePortLeavesTheOthersGoing() {
    // COM 2's first modem stores a changed byte; COM 1 and the next modem on COM 2 are sound.
    Workshop workshop([](int port, int index, ModemSimulator& modem) {
        // Only the first modem on COM 2 has the fault, so the test also covers a port that goes on
        // after a failure.
        if (port == 2 && index == 0) {
            modem.setFault(ModemSimulator::Fault::StoreChangedByte);
        }
    });
    const CliRun run = provision({"--simulator", "--port", "1,2"});
    QCOMPARE(run.code, 5);
    QVERIFY(run.out.contains("COM 2: unit south failed: verify failed: Channel 1, ItsAdr"));
    // The failed unit is counted as not done too, so the figures add up to 4 for 3 units: north
    // and east verified, south both failed and not done.
    QVERIFY(run.out.contains("3 units: 2 verified, 0 already held, 1 failed, 1 not done"));
    const std::vector<AuditRecord> log = LogOf(logPath());
    QCOMPARE(log.size(), std::size_t(3));
    // Keyed by unit, because the order of records from two ports is not fixed.
    std::map<std::string, std::string> status;
    for (const AuditRecord& record : log) {
        status[record.unit] = record.status;
    }
    QCOMPARE(status["north"], std::string("verified"));
    QCOMPARE(status["south"], std::string("failed"));
    QCOMPARE(status["east"], std::string("verified"));
}

void TestCliProvision::modemHoldingItsConfigurationIsNotWritten() {
    // Declared before the Workshop because the callback refers to it by reference during the run.
    const std::vector<UnitPlan> units = plannedUnits();
    Workshop workshop([&](int, int index, ModemSimulator& modem) {
        if (index == 1) { // the second modem holds south's configuration already
            const ChannelTable table = TableOf(units[1].config);
            // Channels are counted from 0 and record fields from 1, hence the two different loop
            // bounds. Copying all fields matters: one that differed would make the run write the
            // unit.
            for (int c = 0; c < kChannelCount; ++c) {
                for (int f = 1; f <= kRecordFields; ++f) {
                    modem.channels().set(c, f, table.at(c, f));
                }
            }
        }
    });
    const CliRun run = provision({"--simulator", "--json"});
    QCOMPARE(run.code, 0);
    QVERIFY(run.out.contains("\"event\": \"summary\", \"verified\": 2, \"alreadyHeld\": 1"));
    const std::vector<AuditRecord> log = LogOf(logPath());
    QCOMPARE(log.size(), std::size_t(3));
    QCOMPARE(log[1].status, std::string("already-held"));
    QCOMPARE(log[1].verify, std::string("held"));
    // The modem of index 1 is south's. It was read and recognised, but got no write frame.
    QCOMPARE(workshop.held.at({1, 1}).writeFrames, 0);
    // The modem after the skipped one gets east, so an already held unit does not shift the units
    // that follow.
    QVERIFY(workshop.holds(1, 2, units[2].config));
}

void TestCliProvision::refusedRowSendsNothing() {
    WriteAll(path("bad.csv"), "Unit,ItsAdr,Channel2.SysCode\nnorth,11,12\nsouth,12,64\n");
    Workshop workshop;
    const CliRun run = RunCommand({"provision", path("template.json"), "--roster", path("bad.csv"),
                                   "--log", path("bad.jsonl"), "--simulator"});
    QCOMPARE(run.code, 3);
    QVERIFY2(run.err.contains("bad.csv: unit south (line 3), Channel 2, SysCode: Maximum allowed "
                              "value: 63\n"),
             qPrintable(run.err));
    QVERIFY(run.err.contains("refused, 1 field named above; nothing was sent"));
    QCOMPARE(workshop.attachedCount, 0); // no port was even opened
    // A refused roster leaves no log behind, so a later run has nothing to resume from.
    QVERIFY(!QFile::exists(path("bad.jsonl")));
}

void TestCliProvision::verifyFailureNamesTheFieldAndIsLogged() {
    // The fault is chosen on the command line here, not through a hook, so the option itself is
    // tested too.
    WriteAll(path("one.csv"), "Unit,ItsAdr\nwest,21\n");
    Workshop workshop;
    const CliRun run =
        RunCommand({"provision", path("template.json"), "--roster", path("one.csv"), "--log",
                    path("verify.jsonl"), "--simulator", "--simulator-fault=store-changed-byte"});
    QCOMPARE(run.code, 5);
    QVERIFY2(run.out.contains("unit west failed: verify failed: Channel 1, ItsAdr written 21, "
                              "read 22;"),
             qPrintable(run.out));
    const std::vector<AuditRecord> log = LogOf(path("verify.jsonl"));
    QCOMPARE(log.size(), std::size_t(1));
    QCOMPARE(log[0].status, std::string("failed"));
    QCOMPARE(log[0].verify, std::string("failed"));
    // The record repeats the exit code of the run, so the log agrees with what the caller of the
    // program saw.
    QCOMPARE(log[0].exit, 5);
    // The fault shows in 8 fields, and all are listed, not just the one in the message. The first
    // is Channel 1, ItsAdr: 21 written, 22 read.
    QCOMPARE(log[0].differences.size(), std::size_t(8));
    QCOMPARE(log[0].differences[0].channel, 1);
    QCOMPARE(log[0].differences[0].column, std::string("ItsAdr"));
    QCOMPARE(log[0].differences[0].written, std::string("21"));
    QCOMPARE(log[0].differences[0].read, std::string("22"));
}

void TestCliProvision::interruptedRunResumesAtTheRightUnit() {
    // Ctrl+C while south's frames go out: the write ends whole, is verified and recorded,
    // and east is not started.
    Workshop workshop([](int, int index, ModemSimulator& modem) {
        // Index 1 is the second modem, the one that gets south.
        if (index == 1) {
            QObject::connect(&modem, &ModemSimulator::frameReceived, &modem, [&modem] {
                if (modem.writeFrameCount() == 1) {
                    // The run is in this process, so the signal reaches its own handler. It is
                    // raised during the run because with the default action SIGINT would end the
                    // whole test program.
                    std::raise(SIGINT);
                }
            });
        }
    });
    const CliRun run = provision({"--simulator"});
    // 130 is the usual exit code for an interrupt: 128 plus 2, the number of SIGINT.
    QCOMPARE(run.code, 130);
    QVERIFY(run.err.contains("interrupted"));
    const std::vector<UnitPlan> units = plannedUnits();
    std::vector<AuditRecord> log = LogOf(logPath());
    QCOMPARE(log.size(), std::size_t(2));
    QCOMPARE(log[1].unit, std::string("south"));
    QCOMPARE(log[1].status, std::string("verified"));
    // All 8 frames went out although the signal came at the first, so the modem is not left with
    // half a configuration.
    QCOMPARE(workshop.held.at({1, 1}).writeFrames, 8);
    QVERIFY(workshop.holds(1, 1, units[1].config));
    // The third modem was never attached, so east was not touched.
    QCOMPARE(workshop.attachedCount, 2);

    // A new Workshop counts from nothing, so east's modem is index 0 in it, not 2.
    Workshop resumed;
    const CliRun second = provision({"--simulator"});
    QCOMPARE(second.code, 0);
    QVERIFY(second.out.contains("resuming: 2 of 3 units done already"));
    QVERIFY(second.out.contains("COM 1: waiting for the modem of unit east\n"));
    log = LogOf(logPath());
    QCOMPARE(log.size(), std::size_t(3));
    QCOMPARE(log[2].unit, std::string("east"));
    // The interrupted run did not count as an attempt at east.
    QCOMPARE(log[2].attempt, 1);
    QVERIFY(resumed.holds(1, 0, units[2].config));
    QCOMPARE(resumed.attachedCount, 1);
}

void TestCliProvision::linkTestRecordsLossAndRoundTrip() {
    WriteAll(path("one.csv"), "Unit,ItsAdr\nwest,21\n");
    Workshop workshop;
    // The distant modem has address 2, the target of the link test, and drops every second frame.
    // Of 2 frames sent 1 comes back, which gives the 50.0 percent below. The delay of 20 gives the
    // round trip something to measure.
    const CliRun run =
        RunCommand({"provision", path("template.json"), "--roster", path("one.csv"), "--log",
                    path("test.jsonl"), "--simulator", "--link-test", "2", "--frames", "2",
                    "--simulator-distant=address=2,system=1,echo,loss-every=2,delay=20"});
    QCOMPARE(run.code, 0);
    const std::vector<AuditRecord> log = LogOf(path("test.jsonl"));
    QCOMPARE(log.size(), std::size_t(1));
    // Present only if the test was recorded, so it is checked before it is dereferenced.
    QVERIFY(log[0].linkTest);
    QCOMPARE(log[0].linkTest->target, 2);
    QCOMPARE(log[0].linkTest->sent, 2LL);
    QCOMPARE(log[0].linkTest->echoed, 1LL);
    QCOMPARE(PercentNumber(log[0].linkTest->lostPercent), std::string("50.0"));
    // A round trip that was not recorded counts as 0 and fails here.
    QVERIFY(log[0].linkTest->roundTripMs.value_or(0) > 0);
}

void TestCliProvision::reportHasOneRowPerUnit() {
    AuditRecord record;
    record.unit = "north";
    record.status = "failed";
    std::string text = AuditLine(record) + "\n";
    record.status = "verified";
    text += AuditLine(record) + "\nnot json\n";
    record.unit = "south";
    text += AuditLine(record) + "\n";
    WriteAll(path("handover.jsonl"), QByteArray::fromStdString(text));
    // No `--format` is given: this output, named .csv, comes out as CSV, while the call further
    // down without `-o` prints HTML.
    const CliRun csv = RunCommand({"report", path("handover.jsonl"), "-o", path("handover.csv")});
    QCOMPARE(csv.code, 0);
    QVERIFY(csv.err.contains("line 3: "));
    const QList<QByteArray> rows = ReadAll(path("handover.csv")).split('\n');
    QCOMPARE(rows.size(), 4); // header, north, south, the empty rest
    QVERIFY(rows[1].startsWith("north,verified,"));
    const CliRun html = RunCommand({"report", path("handover.jsonl")});
    QCOMPARE(html.code, 0);
    QVERIFY(html.out.startsWith("<!DOCTYPE html>"));
    QVERIFY(html.out.contains("<h1>Provisioning report: handover.jsonl</h1>"));
    QCOMPARE(RunCommand({"report", path("missing.jsonl")}).code, 3);
}

// COM 2 has no modem that answers: it takes no unit, and the run ends once COM 1 has done all.
void TestCliProvision::portWithoutAModemHoldsNoUnit() {
    // The silent port comes first in `--port 2,1`. If a unit were reserved before a modem answers,
    // COM 2 would keep one and the run could not finish all three.
    Workshop workshop([](int port, int, ModemSimulator& modem) {
        if (port == 2) {
            modem.setFault(ModemSimulator::Fault::Silence);
        }
    });
    const CliRun run = provision({"--simulator", "--port", "2,1"});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains("3 units: 3 verified, 0 already held, 0 failed, 0 not done"),
             qPrintable(run.out));
    QCOMPARE(LogOf(logPath()).size(), std::size_t(3));
}

// A full disk (here: a file size limit) under the audit log: the units are done, but the run
// says the log was not written and ends with exit code 3, not "verified" and 0.
void TestCliProvision::logThatCannotBeWrittenFailsTheRun() {
    Workshop workshop;
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Once it is ignored
    // the write fails with an error instead, and the run can report it.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // without special rights.
    rlimit small = old;
    small.rlim_cur = 200; // room for the serial port's lock file, not for a line of the log
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const CliRun run = provision({"--simulator"});
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The old limit is back before the first check, because a failing check leaves the function
    // and would keep the 200 byte limit for the tests that follow.
    QVERIFY2(run.code == 3, qPrintable(run.out + run.err));
    QVERIFY2(run.err.contains("the audit log cannot be written"), qPrintable(run.err));
    // No part of a line may stay in the file either.
    QCOMPARE(ReadAll(logPath()), QByteArray());
}

// A link planted at the default audit log in the data folder is not followed: nothing is
// appended to its target and nothing is sent.
void TestCliProvision::plantedLinkAtTheDefaultLogIsNotFollowed() {
    Workshop workshop;
    const QString target = path("theirs.txt");
    WriteAll(target, "theirs\n");
    const QString log = DefaultAuditLogPath();
    // QFile::link does not replace an existing file, so the path has to be free first.
    QFile::remove(log);
    QVERIFY(QFile::link(target, log));
    const CliRun run = RunCommand(QStringList{"provision", path("template.json"), "--roster",
                                              path("units.csv"), "--simulator"});
    // Removes the link itself, not its target, and does so before the checks so that a failing one
    // does not leave it there for later tests.
    QFile::remove(log);
    QCOMPARE(run.code, 3);
    QVERIFY2(run.err.contains("symbolic link"), qPrintable(run.err));
    QCOMPARE(workshop.attachedCount, 0);
    QCOMPARE(ReadAll(target), QByteArray("theirs\n"));
}

// Unit names and messages that a spreadsheet would run: each CSV cell begins with a quote
// mark; the HTML page and standard output ("-o -") show them as they are.
void TestCliProvision::reportCellsAreNoFormulas() {
    std::string text;
    // One name for each leading character the checks below look for: equals, plus, at, minus, tab
    // and carriage return.
    const QStringList names{"=cmd|' /C calc'!A0", "+SUM(1+1)", "@SUM(A1)", "-2+3", "\tx", "\rx"};
    for (const QString& name : names) {
        AuditRecord record;
        record.unit = name.toStdString();
        record.status = "verified";
        record.message = "=1+1";
        text += AuditLine(record) + "\n";
    }
    WriteAll(path("formulas.jsonl"), QByteArray::fromStdString(text));
    const CliRun run = RunCommand({"report", path("formulas.jsonl"), "-o", "-", "--format", "csv"});
    QCOMPARE(run.code, 0);
    // "-" has to mean standard output, not a file of that name in the working directory.
    QVERIFY(!QFileInfo::exists("-"));
    std::vector<std::vector<std::string>> rows;
    std::string error;
    // One name contains a carriage return, so the output is parsed as CSV; splitting it into lines
    // could cut that cell in two.
    QVERIFY(SplitCsv(run.out.toStdString(), rows, error));
    QCOMPARE(int(rows.size()), names.size() + 1);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // Row 0 is the header, so row `r` belongs to `names[r - 1]`: row 2 must begin with
        // `'+SUM(1+1)`.
        QCOMPARE(QString::fromStdString(rows[r][0]), "'" + names[int(r) - 1]);
        // All cells of the row are checked, not just the name, since the message "=1+1" is as
        // risky.
        for (const std::string& cell : rows[r]) {
            QVERIFY2(cell.empty() || std::string("=+-@\t\r").find(cell[0]) == std::string::npos,
                     cell.c_str());
        }
    }
    const CliRun html = RunCommand({"report", path("formulas.jsonl"), "-o", "-"});
    QVERIFY(html.out.contains("<td>+SUM(1+1)</td>"));
}

// `t.json`, `u.csv` and `log.jsonl` are not made by these tests. The expected messages are about
// the options, so they have to come before any complaint about those files.
void TestCliProvision::usageErrors_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("no roster") << QStringList{"provision", "t.json"} << 2
                               << "provision needs --roster UNITS.csv";
    QTest::newRow("device and port") << QStringList{"provision", "t.json", "--roster", "u.csv",
                                                    "--device",  "/dev/a", "--port",   "2"}
                                     << 2 << "give --device, or --port (and --simulator)";
    QTest::newRow("port 17") << QStringList{"provision", "t.json", "--roster",
                                            "u.csv",     "--port", "1,17"}
                             << 2 << "--port 1,17: each port is a number from 1 to 16";
    QTest::newRow("frames alone") << QStringList{"provision", "t.json",   "--roster",
                                                 "u.csv",     "--frames", "3"}
                                  << 2 << "--frames belongs to --link-test";
    // The one row with exit code 3: the option is used correctly but its value is out of range.
    // The others end with 2.
    QTest::newRow("link-test 0") << QStringList{"provision", "t.json",      "--roster",
                                                "u.csv",     "--link-test", "0"}
                                 << 3
                                 << "--link-test 0: Incorrect parameter, allowed value: number "
                                    "from 1 to 255";
    QTest::newRow("report form") << QStringList{"report", "log.jsonl", "--format", "pdf"} << 2
                                 << "the report is html or csv, not pdf";
}

void TestCliProvision::usageErrors() {
    QFETCH(QStringList, words);
    QFETCH(int, code);
    QFETCH(QString, message);
    const CliRun run = RunCommand(words);
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

// `link` holds the options that choose the modem. In the row with the fault, the expected line
// gives channel, column, value written and value read, separated by tabs: ItsAdr went out as 1 and
// came back as 2.
void TestCliProvision::writeVerify_data() {
    QTest::addColumn<QStringList>("link");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::newRow("local") << QStringList{"--simulator"} << 0
                           << "Verified: the modem holds what was written\n";
    QTest::newRow("a changed byte")
        << QStringList{"--simulator", "--simulator-fault=store-changed-byte"} << 5
        << "Channel 1\tItsAdr\t1\t2\n";
    QTest::newRow("remote") << QStringList{"--simulator", "--remote", "2", "--system", "1"} << 0
                            << "Verified: the modem holds what was written\n";
}

void TestCliProvision::writeVerify() {
    QFETCH(QStringList, link);
    QFETCH(int, code);
    QFETCH(QString, out);
    // OpenModemSession is passed in as the session factory, so `write` gets a working link to the
    // simulated modem.
    const CliRun run = RunCommand(QStringList{"write", path("template.json"), "--verify"} + link,
                                  OpenModemSession);
    QCOMPARE(run.code, code);
    QVERIFY2(run.out.contains(out), qPrintable(run.out + run.err));
    // Only the row with the fault ends with 5; there the count of differing fields must also
    // appear on standard error.
    if (code == 5) {
        QVERIFY(run.err.contains("verify failed: the modem holds 8 fields other than written"));
    }
}

// A core application without a GUI is enough, so the tests need no display but still have an event
// loop for timers and signals.
QTEST_GUILESS_MAIN(TestCliProvision)
#include "tst_cliprovision.moc"
