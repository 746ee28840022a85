// The modem history: the entries the recorder makes of the engine's reads and writes (local
// over a scripted port, remote against the simulated radio network), the bound, and a store
// file that is damaged or replaced by a symbolic link.

#include "LinkFakes.h"

#include "link/engine/LinkEngine.h"
#include "link/history/HistoryRecorder.h"
#include "link/history/HistoryStore.h"
#include "link/port/PortMap.h"
#include "link/port/SystemSerialPort.h"
#include "link/remote/RemoteExchange.h"
#include "sim/ModemSimulator.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <memory>

#include <sys/resource.h>

using namespace qz4t;
using Direction = LinkTransfer::Direction;
using Outcome = LinkTransfer::Outcome;

// Runs reads and writes through a LinkEngine and checks which entries a HistoryRecorder leaves in
// a HistoryStore, then tests the store alone with made-up entries and raw file bytes. In the local
// tests a Rig joins the engine to a scripted port: a host command starts a transfer, ticks carry
// it to its end, and the recorder appends the entry. The remote test uses a simulator and the
// event loop instead. All tests share one history path, so init() must clear it each time. A
// second store on the same path is often opened to see what really reached the disk.
Q_DECLARE_METATYPE(LinkTransfer::Outcome)

namespace {

// Passed to the recorder in place of its default lookup, so port 3 is recorded as "/dev/fake3"
// whatever the machine's port settings are.
QString DeviceOf(int port) {
    return QStringLiteral("/dev/fake%1").arg(port);
}

// The engine over a scripted modem of band `modemBand`, recorded into a store in `dir`.
struct Rig {
    FakeHost host;
    // Owned by `link`; this plain pointer is kept so that tests can script the port, and is valid
    // only while the engine lives. It must stay declared ahead of `link`, whose initializer wraps
    // it.
    FakePort* port;
    std::unique_ptr<LinkEngine> link;
    HistoryStore store;
    // Declared after the engine and the store it refers to, so it is built last and destroyed
    // first.
    HistoryRecorder recorder;
    int modemBand = 3;

    explicit Rig(const QString& path)
        : port(new FakePort), link(std::make_unique<LinkEngine>(std::unique_ptr<FakePort>(port))),
          store(path), recorder(store, *link, DeviceOf) {
        host.attach(*link);
        port->opened = true;
        // Reads modemBand at each call, so a test may change the band after the Rig is built. A
        // four-byte frame starting with 0x03 asks for a channel, whose number is the digit in its
        // third byte: '2' gives channel 2.
        port->respond = [this](const QByteArray& frame) -> QByteArray {
            if (frame.size() == 4 && frame[0] == '\x03') {
                return ModemAnswer(modemBand, frame[2] - '0');
            }
            // The band goes in the upper four bits and 6 in the lower: band 3 answers 0x36, band 7
            // answers 0x76.
            return QByteArray(1, static_cast<char>(modemBand * 16 + 6));
        };
        for (int c = 0; c < kChannelCount; ++c) {
            host.state.table.set(c, ChannelNumber, static_cast<std::uint8_t>(c));
        }
        host.state.comPort = 3;
    }

    // Calls tick() directly, so no event loop or real waiting is involved. The limit of 20 ends
    // the loop if the timer stays active; callers check idle() to notice that.
    void runTicks() {
        for (int limit = 20; link->Timer1()->isActive() && limit > 0; --limit) {
            link->tick();
        }
    }

    QString tableRmn() const {
        std::string line = ToRmn(
            ConfigurationFromTable(host.state.table, host.state.currentBand, host.state.comPort));
        // Drops the two line-end characters, since an entry's rmn is kept without them.
        line.resize(line.size() - 2);
        return QString::fromStdString(line);
    }
};

// A band 3 write with sysCode as a marker in channel 0, by which a test can tell entries apart
// after a reload. Id and time are left unset; tests that bypass append() must fill them in
// themselves.
HistoryEntry Entry(int sysCode) {
    HistoryEntry entry;
    entry.direction = Direction::Write;
    entry.message = QStringLiteral("written");
    Configuration config = DefaultConfiguration(3);
    config.set(0, SysCodeField, static_cast<std::uint8_t>(sysCode));
    entry.setConfiguration(config);
    return entry;
}

// A file that can't be opened reads as empty, so a missing file and an empty one look the same to
// the caller.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole file. A failed QVERIFY returns only from this helper: the failure is
// recorded, but the calling test runs on.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path() const { return dir_.filePath(QStringLiteral("history.jsonl")); }

private slots:
    // Runs before each test and each data row. Failed removals are ignored, as the files are often
    // not there. Files under other names are not cleared here, so a test that makes them has to
    // mind the ones that follow.
    void init() {
        QVERIFY(dir_.isValid());
        QFile::remove(path());
        QFile::remove(path() + QStringLiteral(".damaged"));
        QFile::remove(path() + QStringLiteral(".lock"));
    }

    void readAndWriteEachLeaveOneEntry() {
        Rig rig(path());
        rig.modemBand = 7;
        const QDateTime before = QDateTime::currentDateTimeUtc();
        rig.host.readCommand(*rig.link);
        rig.runTicks();
        QVERIFY(rig.link->idle());
        QCOMPARE(int(rig.store.entries().size()), 1);
        // Taken before the table is changed below, so the later comparison shows that the entry
        // kept the configuration as it was read.
        const QString readRmn = rig.tableRmn();

        // Makes the written configuration differ from the one just read, so the two entries can't
        // be confused.
        rig.host.state.table.set(2, RepeatField, 3);
        rig.host.writeCommand(*rig.link);
        rig.runTicks();
        QCOMPARE(rig.host.lastMessage(), QStringLiteral("All channels are successfully written"));

        // A fresh store has only the file to go by, so the checks below cover what was saved and
        // not what the first store holds in memory.
        HistoryStore reread(path());
        QVERIFY(reread.reload());
        const auto entries = reread.newestFirst();
        QCOMPARE(int(entries.size()), 2);
        const HistoryEntry& write = entries[0];
        const HistoryEntry& read = entries[1];
        QCOMPARE(read.id, 1);
        QCOMPARE(read.direction, Direction::Read);
        QCOMPARE(read.outcome, Outcome::Complete);
        QCOMPARE(read.message, QStringLiteral("All Channels are succesfully read"));
        QCOMPARE(read.port, 3);
        QCOMPARE(read.device, QStringLiteral("/dev/fake3"));
        QCOMPARE(read.band, 7);
        QCOMPARE(read.modemBand, 7);
        QVERIFY(!read.remote);
        QCOMPARE(read.rmn, readRmn);
        // Allows a millisecond at the lower end; a read and a write with the same time also pass.
        QVERIFY(read.time >= before.addMSecs(-1) && read.time <= write.time);
        QCOMPARE(write.id, 2);
        QCOMPARE(write.direction, Direction::Write);
        QCOMPARE(write.outcome, Outcome::Complete);
        QCOMPARE(write.message, QStringLiteral("All channels are successfully written"));
        QCOMPARE(write.rmn, rig.tableRmn());
        QCOMPARE(int(write.configuration()->at(2, RepeatField)), 3);
    }

    // A write is kept however it ended once a frame has gone out; a read only when whole.
    void outcomesOfWrites_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("entries");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("acknowledgement refused") << "silent-write" << 1 << Outcome::Refused;
        QTest::newRow("band mismatch") << "mismatch" << 1 << Outcome::BandMismatch;
        QTest::newRow("second frame fails") << "fail-second" << 1 << Outcome::Failed;
        QTest::newRow("cancelled") << "cancel" << 1 << Outcome::Cancelled;
        QTest::newRow("nothing sent") << "fail-first" << 0 << Outcome::Failed;
        QTest::newRow("read refused") << "silent-read" << 0 << Outcome::Refused;
    }
    // Each script disturbs the exchange at one point: the port's answer, the port's write, or a
    // cancel after the first tick. The signals are logged in order, so the test checks both the
    // entry and the sequence that leads to it.
    void outcomesOfWrites() {
        QFETCH(QString, script);
        QFETCH(int, entries);
        QFETCH(Outcome, outcome);
        Rig rig(path());
        QList<LinkTransfer> transfers;
        QStringList order; // the transfer comes after every other signal, then the link is idle
        connect(rig.link.get(), &LinkEngine::transferEnded, this,
                [&](const LinkTransfer& transfer) {
                    transfers << transfer;
                    order << QStringLiteral("transfer");
                });
        connect(rig.link.get(), &LinkEngine::message, this,
                [&](const QString&) { order << QStringLiteral("message"); });
        connect(rig.link.get(), &LinkEngine::focusWanted, this,
                [&](LinkFocus) { order << QStringLiteral("focus"); });
        connect(rig.link.get(), &LinkEngine::idleChanged, this, [&](bool idle) {
            order << (idle ? QStringLiteral("idle") : QStringLiteral("busy"));
        });
        int frames = 0;
        // Keeps the Rig's own answer function, because the wrapper below replaces it and falls
        // back on it for undisturbed frames.
        const auto respond = rig.port->respond;
        rig.port->respond = [&](const QByteArray& frame) {
            ++frames;
            if ((script == "silent-write" && frames == 2) || script == "silent-read") {
                return QByteArray();
            }
            // 0x76 is what a band 7 modem answers (7 * 16 + 6), while the Rig's modem is band 3
            // and would send 0x36.
            return script == "mismatch" && frames == 2 ? QByteArray("\x76") : respond(frame);
        };
        if (script == "fail-second" || script == "fail-first") {
            // The number counts the writes let through first: 0 fails the first frame, so nothing
            // went out and no entry is kept; 1 fails the second, so the write is kept.
            rig.port->failure =
                FakePort::Failure{FakePort::Op::Write, script == "fail-first" ? 0 : 1, 8002};
        }
        if (script == "silent-read") {
            rig.host.readCommand(*rig.link);
        } else {
            rig.host.writeCommand(*rig.link);
        }
        if (script == "cancel") {
            // One tick before the cancel, so that the write is already under way and has to leave
            // an entry.
            rig.link->tick();
            rig.link->cancel();
        }
        rig.runTicks();
        QVERIFY(rig.link->idle());
        QCOMPARE(transfers.size(), 1);
        QCOMPARE(transfers[0].outcome, outcome);
        const auto at = order.indexOf(QStringLiteral("transfer"));
        QCOMPARE(order.value(at + 1), QStringLiteral("idle"));
        QVERIFY(order.lastIndexOf(QStringLiteral("message")) < at);
        // The focus request comes after the link is idle again; a cancelled transfer is exempt
        // from this check.
        QVERIFY(order.lastIndexOf(QStringLiteral("focus")) > at + 1 || script == "cancel");
        QCOMPARE(int(rig.store.entries().size()), entries);
        if (entries == 1) {
            const HistoryEntry& entry = rig.store.entries().front();
            QCOMPARE(entry.outcome, outcome);
            QCOMPARE(entry.message, rig.host.lastMessage());
            QCOMPARE(entry.band, 3); // the band the frames carried
        }
    }

    // The read and the write go by radio to a distant modem of band 6 behind a local one of band
    // 3, so a recorded band of 6 shows that the entry describes the distant modem.
    void remoteReadAndWrite() {
        ModemSimulator sim(3);
        sim.setPacing(false);
        qz4tsim::DistantModemConfig config;
        config.address = 20;
        config.systemCode = 5;
        config.band = 6;
        config.hopDelayMs = 5;
        sim.addDistantModem(config);
        QVERIFY(sim.start());
        // Points COM 1 at the simulator before the engine opens it. The recorder below gets no
        // lookup of its own, and still records this path as the device. The override is kept in
        // PortMap and not in the engine, so it is cleared at the end.
        PortMap::setOverride(1, sim.devicePath());
        LinkEngine engine(MakeSystemSerialPort());
        engine.setTimerScale(0.2);
        HistoryStore store(path());
        HistoryRecorder recorder(store, engine);
        ModelState model;
        RemoteState state;
        state.RemoteSystemText = "5";
        state.RemoteTargetText = "20";
        state.RemotePwSavOffText = "0";
        for (const auto operation :
             {RemoteExchange::Operation::Read, RemoteExchange::Operation::Write}) {
            // Both exchanges share one state, so the attempt count is set back before each.
            state.RemoteAttempt = 0;
            QVERIFY(engine.run(std::make_unique<RemoteExchange>(operation, model, state),
                               RemoteExchange::portUse(model)));
            // Unlike Rig::runTicks(), this lets the event loop run, so the engine's own timers
            // drive the exchange, with at most 10 s for each operation.
            QVERIFY(QTest::qWaitFor([&] { return engine.idle(); }, 10000));
        }
        engine.shutdown();
        PortMap::clearOverride(1);
        const auto entries = store.newestFirst();
        QCOMPARE(int(entries.size()), 2);
        for (const HistoryEntry& entry : entries) {
            QVERIFY(entry.remote);
            QCOMPARE(entry.remoteSystem, 5);
            QCOMPARE(entry.remoteTarget, 20);
            QVERIFY(entry.digipeaters.empty());
            QCOMPARE(entry.outcome, Outcome::Complete);
            QCOMPARE(entry.band, 6);
            QCOMPARE(entry.device, sim.devicePath());
            QCOMPARE(PlaceText(entry), QStringLiteral("COM 1, system 5, target 20"));
        }
        QCOMPARE(entries[1].direction, Direction::Read);
        QCOMPARE(entries[0].direction, Direction::Write);
        // The write sends back what the read brought into the model, so both entries hold the same
        // configuration.
        QCOMPARE(entries[0].rmn, entries[1].rmn);
        // An unset port or target in the filter matches any value; one that is set must be equal.
        const auto matches = [&](std::optional<int> port, std::optional<int> target) {
            return HistoryFilter{port, target}.matches(entries[0]);
        };
        QVERIFY(matches(1, 20) && matches(std::nullopt, 20) && matches(1, std::nullopt));
        QVERIFY(!matches(std::nullopt, 21) && !matches(2, std::nullopt));
    }

    // Every field of an entry goes through its line in the file and back.
    void entryOfATransferRoundTrips() {
        LinkTransfer transfer;
        transfer.direction = Direction::Write;
        transfer.outcome = Outcome::NoAnswer;
        transfer.portNumber = 2;
        transfer.remote = true;
        transfer.remoteSystem = 5;
        transfer.digipeaters = {7, 9};
        transfer.remoteTarget = 20;
        // Without a configuration there is nothing to keep, so no entry is made.
        QVERIFY(!HistoryRecorder::entryOf(transfer, "m", "d"));
        transfer.configuration = DefaultConfiguration(8);
        HistoryEntry entry = *HistoryRecorder::entryOf(transfer, "No answer", "/dev/ttyS1");
        entry.id = 12;
        entry.time = QDateTime(QDate(2026, 12, 21), QTime(17, 55, 59, 123), Qt::UTC);
        QCOMPARE(PlaceText(entry), QStringLiteral("COM 2, system 5, digipeaters 7,9, target 20"));
        const QByteArray line = HistoryStore::toJsonLine(entry);
        // The file holds one entry to a line, so a line break inside an entry would split it in
        // two.
        QVERIFY(!line.contains('\n'));
        const auto back = HistoryStore::fromJsonLine(line);
        QVERIFY(back);
        // Comparing the two lines covers the fields that are written. One dropped in both
        // directions would go unnoticed, so several are also checked by value below. The band 8
        // was set by no line here: it comes from the configuration.
        QCOMPARE(HistoryStore::toJsonLine(*back), line);
        QCOMPARE(back->time, entry.time);
        QCOMPARE(back->band, 8);
        QCOMPARE(back->digipeaters, (std::vector<int>{7, 9}));
        QCOMPARE(OutcomeName(back->outcome), QStringLiteral("no answer"));
        QVERIFY(*back->configuration() == DefaultConfiguration(8));
    }

    // With a limit of 5 the margin is 1, so up to 6 lines may stand. The seventh append trims the
    // file to ids 3 to 7 and the eighth makes 6 lines again, of which a reload shows the newest
    // five, 8 to 4.
    void boundKeepsTheNewest() {
        HistoryStore store(path(), 5);
        QSignalSpy changed(&store, &HistoryStore::changed);
        for (int i = 1; i <= 8; ++i) {
            QVERIFY(store.append(Entry(i)));
        }
        QCOMPARE(changed.count(), 8);
        HistoryStore reread(path(), 5);
        QVERIFY(reread.reload());
        QList<qint64> ids;
        for (const HistoryEntry& entry : reread.newestFirst()) {
            ids << entry.id;
            // Entry(i) was the i-th append and ids start at 1, so marker and id must agree; a
            // mismatch would mean a configuration had moved to another entry.
            QCOMPARE(int(entry.configuration()->at(0, SysCodeField)), int(entry.id));
        }
        QCOMPARE(ids, (QList<qint64>{8, 7, 6, 5, 4}));
        // Trimmed only once past the limit by its margin (a tenth, at least one entry).
        QCOMPARE(ReadAll(path()).count('\n'), 6);
        // The seventh line in the file, so it is trimmed to ids 5 to 9. The new id follows the
        // highest in the file, although another store wrote that one.
        QVERIFY(reread.append(Entry(9)));
        QCOMPARE(reread.entries().front().id, 5);
        QCOMPARE(reread.entries().back().id, 9);
        QVERIFY(store.reload());
        QCOMPARE(int(store.entries().size()), 5);
    }

    // Numbers beyond the range of any integer are refused before they are converted (the
    // sanitizer build stops at a conversion that overflows).
    void numbersOutOfRangeAreDamaged_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("id 1e300") << QByteArray("\"id\":7") << QByteArray("\"id\":1e300");
        QTest::newRow("id -1e300") << QByteArray("\"id\":7") << QByteArray("\"id\":-1e300");
        // One more than the largest signed 64-bit integer. That largest value rounds up to 2^63 as
        // a double, so a check of "not greater than the maximum" made in doubles would let this
        // number through.
        QTest::newRow("id 2^63") << QByteArray("\"id\":7")
                                 << QByteArray("\"id\":9223372036854775808");
        QTest::newRow("id 7.5") << QByteArray("\"id\":7") << QByteArray("\"id\":7.5");
        QTest::newRow("port 1e19") << QByteArray("\"port\":1") << QByteArray("\"port\":1e19");
        QTest::newRow("digipeater 1e300")
            << QByteArray("\"digipeaters\":[7]") << QByteArray("\"digipeaters\":[1e300]");
    }

    void numbersOutOfRangeAreDamaged() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        // The values set here must match the `from` texts of the rows: id 7, port 1 and digipeater
        // 7.
        HistoryEntry entry = Entry(1);
        entry.id = 7;
        entry.time = QDateTime::currentDateTimeUtc();
        entry.port = 1;
        entry.remote = true;
        entry.remoteSystem = 1;
        entry.remoteTarget = 2;
        entry.digipeaters = {7};
        QByteArray line = HistoryStore::toJsonLine(entry);
        // The untouched line must be accepted and must contain the text to replace. Otherwise the
        // refusal at the end could have another cause, or the replacement would change nothing.
        QVERIFY(HistoryStore::fromJsonLine(line));
        QVERIFY(line.contains(from));
        line.replace(from, to);
        QVERIFY(!HistoryStore::fromJsonLine(line));
    }

    // A file damaged at its start is trimmed all the same once past its limit and margin.
    void damagedStartIsTrimmed() {
        // Twenty unreadable lines and six entries stand ahead of the append. The seventh entry
        // passes the 6 allowed (limit 5, margin 1), so the file is cut to ids 3 to 7 and the
        // garbage goes with the older entries.
        QByteArray lines = QByteArray("garbage\n").repeated(20);
        for (int id = 1; id <= 6; ++id) {
            HistoryEntry entry = Entry(id);
            entry.id = id;
            entry.time = QDateTime::currentDateTimeUtc();
            lines += HistoryStore::toJsonLine(entry) + '\n';
        }
        WriteAll(path(), lines);
        HistoryStore store(path(), 5);
        QVERIFY(store.append(Entry(7)));
        QCOMPARE(ReadAll(path()).count('\n'), 5);
        QVERIFY(store.reload());
        QCOMPARE(store.entries().front().id, 3);
        QCOMPARE(store.entries().back().id, 7);
    }

    void damagedFileIsSurvived() {
        const QByteArray good = HistoryStore::toJsonLine([] {
            HistoryEntry entry = Entry(1);
            entry.id = 4;
            entry.time = QDateTime::currentDateTimeUtc();
            return entry;
        }());
        // Still valid JSON, but the configuration text inside no longer starts as it should, so
        // the line counts as damaged.
        QByteArray badRmn = good;
        badRmn.replace("rMnFoRmAt", "RMNFORMAT");
        // One good entry with id 4, then four damaged lines: a time that is no time, plain
        // garbage, the bad configuration, and half an entry without a line end.
        const QByteArray damaged = good + "\n{\"id\":5,\"time\":\"yesterday\"}\n\x01\x02garbage\n" +
                                   badRmn + "\n" + good.left(good.size() / 2);
        WriteAll(path(), damaged);
        HistoryStore store(path(), 1);
        QVERIFY(store.reload());
        QCOMPARE(int(store.entries().size()), 1);
        QCOMPARE(store.damagedLines(), 4);
        // Appended on a line of its own, not glued to the torn line at the end.
        QVERIFY(store.append(Entry(2)));
        // One more than the good entry's 4; the id 5 in the damaged line is not counted.
        QCOMPARE(store.entries().back().id, 5);
        QVERIFY(ReadAll(path()).startsWith(damaged + '\n'));
        // A limit of 2 lets both readable entries be seen; the first store, with its limit of 1,
        // would show only the newest.
        HistoryStore reread(path(), 2);
        QVERIFY(reread.reload());
        QCOMPARE(int(reread.entries().size()), 2);
        QCOMPARE(reread.damagedLines(), 4);
        // Past the limit and its margin: trimmed, the damaged file kept beside it first.
        QVERIFY(store.append(Entry(3)));
        // Only the beginning is compared, because the copy also holds what was appended after the
        // damage.
        QCOMPARE(ReadAll(path() + QStringLiteral(".damaged")).left(damaged.size()), damaged);
        QVERIFY(reread.reload());
        QCOMPARE(reread.damagedLines(), 0);
        QCOMPARE(int(reread.entries().size()), 1);
        QCOMPARE(reread.entries().back().id, 6);
    }

    // A lock that no running program holds is released at once: an append neither waits on it
    // nor loses its entry.
    void staleLocksAreReleased_data() {
        QTest::addColumn<QByteArray>("lock");
        QTest::newRow("empty, left by a kill") << QByteArray();
        // A lock holds the process id, the program and the machine, a line each. The id is above
        // any that Linux gives out, and the machine is this one, so the holder can be looked up
        // and found gone.
        QTest::newRow("of a process gone")
            << "999999999\nqz4t-cli\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    }
    void staleLocksAreReleased() {
        QFETCH(QByteArray, lock);
        WriteAll(path() + QStringLiteral(".lock"), lock);
        QFile file(path() + QStringLiteral(".lock"));
        // setFileTime() needs an open file, and ReadWrite opens it without emptying it. The lock
        // is made one second old.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-1),
                                 QFileDevice::FileModificationTime));
        file.close();
        HistoryStore store(path());
        QVERIFY2(store.append(Entry(1)), qPrintable(store.lastError()));
        QVERIFY(store.reload());
        QCOMPARE(int(store.entries().size()), 1);
    }

    // A full disk (here: a file size limit) is a failure, and the file stays as it was, no
    // torn line added.
    void fullDiskIsAFailure() {
        HistoryStore store(path());
        QVERIFY(store.append(Entry(1)));
        const QByteArray before = ReadAll(path());
        // By default this signal ends the process when a write passes the size limit. Ignored, it
        // lets the write fail with an error that the store can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        // Leaves room for 100 bytes, far less than an entry's line, so the append would stop in
        // the middle of it. Only the soft limit is lowered, which the process may raise again
        // afterwards.
        small.rlim_cur = static_cast<rlim_t>(before.size() + 100);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is kept and checked only after the old limit is back, since a failed check
        // leaves the function at once and would pass the small limit on to later tests.
        const bool appended = store.append(Entry(2));
        ::setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(!appended);
        QVERIFY(!store.lastError().isEmpty());
        QCOMPARE(ReadAll(path()), before);
    }

    // What a trim killed halfway left beside the file goes at the next start; other names stay.
    void leftoversOfATrimGo() {
        // The first two names end in six letters, as a trim's temporary files do, one for the
        // history and one for its damaged copy. The third has digits in its ending and is left
        // alone.
        WriteAll(path() + QStringLiteral(".AbCdEf"), "{\"id\":1}\n");
        WriteAll(path() + QStringLiteral(".damaged.xYzWvU"), "x\n");
        WriteAll(path() + QStringLiteral(".abc123"), "theirs\n");
        HistoryStore store(path());
        QCOMPARE(store.removeLeftovers(), 2);
        QVERIFY(!QFileInfo::exists(path() + QStringLiteral(".AbCdEf")));
        QVERIFY(QFileInfo::exists(path() + QStringLiteral(".abc123")));
        QFile::remove(path() + QStringLiteral(".abc123"));
    }

    // With a link at the history's path, reading and appending are both refused. The file behind
    // it must keep its contents, and the link must still be a link, not replaced by a new file.
    void plantedLinkIsRefused() {
        const QString target = dir_.filePath(QStringLiteral("elsewhere"));
        WriteAll(target, "theirs\n");
        QVERIFY(QFile::link(target, path()));
        HistoryStore store(path());
        QVERIFY(!store.reload());
        QVERIFY(!store.append(Entry(1)));
        QVERIFY2(store.lastError().contains(QStringLiteral("symbolic link")),
                 qPrintable(store.lastError()));
        QCOMPARE(ReadAll(target), QByteArray("theirs\n"));
        QVERIFY(QFileInfo(path()).isSymLink());
        // Removes the link itself, not the file it points to.
        QFile::remove(path());
    }
};

// Supplies a QCoreApplication without a display; the remote test needs its event loop for timers
// and port traffic.
QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
