// Port numbers and their devices (PortMap), and the serial trace.

#include "link/port/PortMap.h"
#include "link/port/SerialErrors.h"
#include "link/trace/SerialTrace.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sstream>

namespace {

// A port that answers from a script and fails on request.
class ScriptedPort : public SerialPort {
public:
    // Handed out whole by the next readAll() and then gone, so a second read without a refill
    // returns an empty array.
    QByteArray toRead;
    // One element per write() call, so a test can check the number of writes as well as their
    // bytes.
    QList<QByteArray> written;
    // Zero lets reads succeed. Any other value is thrown as the failure number by every readAll()
    // until it is set back.
    int failReadWith = 0;
    bool opened = false;
    int number = 1;

    void setPortNumber(int n) override { number = n; }
    int portNumber() const override { return number; }
    void setSettings(const QString&) override {}
    bool isOpen() const override { return opened; }
    void open() override { opened = true; }
    void close() override { opened = false; }
    QByteArray readAll() override {
        // Checked before toRead is touched, so scripted bytes survive a failed read.
        if (failReadWith != 0) {
            throw SerialFailure(failReadWith, QStringLiteral("Device input/output error"));
        }
        QByteArray bytes = toRead;
        toRead.clear();
        return bytes;
    }
    void write(const QByteArray& bytes) override { written.append(bytes); }
};

// A file that cannot be opened gives an empty text, so the caller's check of the content is what
// fails.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

// What the user's settings file holds under a key, read by a settings object of its own.
QString stored(const QString& key) {
    // The names must match those set in initTestCase(), or this would look in another settings
    // file.
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("qz4t"),
                             QStringLiteral("qz4t"));
    // The marker tells a key that was removed from one stored with an empty value.
    return settings.value(key, QStringLiteral("<absent>")).toString();
}

} // namespace

// Qt Test runs the private slots as tests, apart from initTestCase(), which runs once before them,
// cleanup(), which runs after each test and each data row, and defaults_data(), which supplies the
// rows of defaults().
class TestSerialSupport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void defaults_data();
    void defaults();
    void firstAdapterIsComOne();
    void settingsChangeTheDevice();
    void overrideIsForThisRunOnly();
    void detectedDeviceFoundThroughLinks();

    void traceRecordsEveryOperation();
    void traceToAStreamIsTheSameTrace();
    void longTransfersWrap();
    void traceKeepsTheNewestFiles();
    void traceFailureDoesNotDisturbTheExchange();
    void traceOfARunIsBoundedInSize();
    void defaultTraceFolderIsPerUserData();
};

void TestSerialSupport::initTestCase() {
    // Qt builds the per-user data folder from these names, so they must be set before a test asks
    // for a default location.
    QCoreApplication::setOrganizationName(QStringLiteral("qz4t"));
    QCoreApplication::setApplicationName(QStringLiteral("qz4t"));
}

// Runs even when a check has failed and left its test early, so a stored path or override cannot
// leak into the next test. Several tests count on default devices, such as COM 3 on /dev/ttyACM0.
void TestSerialSupport::cleanup() {
    PortMap::clearOverrides();
    for (int n = 1; n <= 16; ++n) {
        PortMap::resetDevicePath(n);
    }
}

void TestSerialSupport::defaults_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("path");
    // COM1 has no row because its default depends on the devices present; firstAdapterIsComOne()
    // covers it. From COM5 up the device number is the port number less 5, so COM16 gives ttyS11.
    QTest::newRow("COM2") << 2 << "/dev/ttyUSB1";
    QTest::newRow("COM3") << 3 << "/dev/ttyACM0";
    QTest::newRow("COM4") << 4 << "/dev/ttyACM1";
    QTest::newRow("COM5") << 5 << "/dev/ttyS0";
    QTest::newRow("COM16") << 16 << "/dev/ttyS11";
    // The numbers just outside 1 to 16, and a negative one, have no device and give an empty path.
    QTest::newRow("0") << 0 << "";
    QTest::newRow("17") << 17 << "";
    QTest::newRow("-1") << -1 << "";
}

void TestSerialSupport::defaults() {
    QFETCH(int, number);
    QFETCH(QString, path);
    QCOMPARE(PortMap::defaultPath(number), path);
    // With neither an override nor a stored path, the device in use is the default.
    QCOMPARE(PortMap::devicePath(number), path);
}

void TestSerialSupport::firstAdapterIsComOne() {
    // The expected device is worked out from this machine's /dev: ttyACM0 is right only when it
    // exists and ttyUSB0 does not. With neither or both present, ttyUSB0 is expected.
    const bool usb = QFileInfo::exists(QStringLiteral("/dev/ttyUSB0"));
    const bool acm = QFileInfo::exists(QStringLiteral("/dev/ttyACM0"));
    QCOMPARE(PortMap::defaultPath(1),
             (!usb && acm) ? QStringLiteral("/dev/ttyACM0") : QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(PortMap::settingsKey(1), QStringLiteral("COM1"));
    QCOMPARE(PortMap::settingsKey(16), QStringLiteral("COM16"));
    QCOMPARE(PortMap::settingsKey(17), QString());
}

void TestSerialSupport::settingsChangeTheDevice() {
    // The blanks around the path are deliberate: they must be gone from the path in use and from
    // the stored value.
    PortMap::setDevicePath(5, QStringLiteral(" /dev/serial/by-id/usb-QZ4T-port0 "));
    QCOMPARE(PortMap::devicePath(5), QStringLiteral("/dev/serial/by-id/usb-QZ4T-port0"));
    QCOMPARE(PortMap::storedPath(5), QStringLiteral("/dev/serial/by-id/usb-QZ4T-port0"));
    QCOMPARE(stored(QStringLiteral("ports/COM5")),
             QStringLiteral("/dev/serial/by-id/usb-QZ4T-port0"));
    QCOMPARE(PortMap::devicePath(6), QStringLiteral("/dev/ttyS1")); // others unchanged
    PortMap::resetDevicePath(5);
    // A reset removes the key instead of storing an empty value, and the default applies again.
    QCOMPARE(stored(QStringLiteral("ports/COM5")), QStringLiteral("<absent>"));
    QCOMPARE(PortMap::devicePath(5), QStringLiteral("/dev/ttyS0"));
    PortMap::setDevicePath(17, QStringLiteral("/dev/ttyS9")); // no such number: ignored
    QCOMPARE(stored(QStringLiteral("ports/COM17")), QStringLiteral("<absent>"));
}

void TestSerialSupport::overrideIsForThisRunOnly() {
    // A stored path is set first to show that the override wins over it, leaves it untouched in
    // the settings, and gives way to it again once cleared.
    PortMap::setDevicePath(1, QStringLiteral("/dev/ttyUSB3"));
    PortMap::setOverride(1, QStringLiteral("/tmp/qz4t-modem"));
    QVERIFY(PortMap::hasOverride(1));
    QCOMPARE(PortMap::devicePath(1), QStringLiteral("/tmp/qz4t-modem"));
    QCOMPARE(stored(QStringLiteral("ports/COM1")), QStringLiteral("/dev/ttyUSB3"));
    PortMap::clearOverride(1);
    QVERIFY(!PortMap::hasOverride(1));
    QCOMPARE(PortMap::devicePath(1), QStringLiteral("/dev/ttyUSB3"));
    PortMap::setOverride(20, QStringLiteral("/tmp/x")); // no such number: ignored
    QVERIFY(!PortMap::hasOverride(20));
}

void TestSerialSupport::detectedDeviceFoundThroughLinks() {
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("ttyFAKE0"));
    const QString link = dir.filePath(QStringLiteral("usb-QZ4T-if00"));
    QFile file(device);
    // An ordinary file plays the device, so that the link has a real target to lead to.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QFile::link(device, link));
    const QList<SerialDeviceInfo> devices{
        {QStringLiteral("/dev/ttyS0"), QStringLiteral("ttyS0"), QString(), QString(), QString()},
        {device, QStringLiteral("ttyFAKE0"), QStringLiteral("USB serial"), QStringLiteral("Maker"),
         QStringLiteral("A1")}};
    // The link's own path is not in the list; it can match only by being followed to the device.
    const SerialDeviceInfo* found = PortMap::findDetected(devices, link);
    QVERIFY(found != nullptr);
    QCOMPARE(found->description, QStringLiteral("USB serial"));
    // Addresses are compared: the result points into the list passed in, so it must not be used
    // after that list is gone.
    QCOMPARE(PortMap::findDetected(devices, QStringLiteral("/dev/ttyS0")), &devices[0]);
    QCOMPARE(PortMap::findDetected(devices, QStringLiteral("/dev/ttyUSB9")), nullptr);
    QCOMPARE(PortMap::findDetected(devices, QString()), nullptr);
    PortMap::detectedDevices(); // whatever the machine has: must not fail
}

void TestSerialSupport::traceRecordsEveryOperation() {
    QTemporaryDir dir;
    auto scripted = std::make_unique<ScriptedPort>();
    // Taken before the move, because the tracing port then owns the scripted one. The pointer
    // stays valid as long as port lives.
    ScriptedPort* inner = scripted.get();
    TracingSerialPort port(std::move(scripted), std::make_unique<SerialTrace>(dir.path()));
    QVERIFY(port.trace().filePath().isEmpty()); // no file before the first entry

    // Setting the number and the settings makes no entry of its own; both show up in the entry for
    // open(). The six entries expected below are the open, the write, three reads and the close.
    port.setPortNumber(3);
    port.setSettings(QStringLiteral("9600,n,8,1"));
    port.open();
    // The literal is split because a hex escape takes in every hex digit that follows, so the
    // digits 02 would become part of it. The bytes are 03 30 32 0D.
    port.write(QByteArray("\x03"
                          "02\r"));
    inner->toRead = QByteArray("\x36");
    QCOMPARE(port.readAll(), QByteArray("\x36"));
    QCOMPARE(port.readAll(), QByteArray());
    inner->failReadWith = 57;
    bool failed = false;
    try {
        port.readAll();
    } catch (const SerialFailure& failure) {
        // The tracer must record the failure and still pass it on with its number. The flag stays
        // false if nothing is thrown or the number differs.
        failed = failure.number() == 57;
    }
    QVERIFY(failed);
    port.close();
    QCOMPARE(inner->written.size(), 1);

    const QStringList files = SerialTrace::traceFiles(dir.path());
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.first(), port.trace().filePath());
    const QStringList lines = readText(files.first()).split(QLatin1Char('\n'));
    QStringList entries;
    for (const QString& line : lines) {
        // Header lines start with # and are dropped. Simplifying the rest collapses the column
        // padding, so the checks do not depend on widths.
        if (!line.startsWith(QLatin1Char('#')) && !line.isEmpty()) {
            entries.append(line.simplified());
        }
    }
    QCOMPARE(entries.size(), 6);
    QVERIFY2(entries[0].contains(QStringLiteral("-- open COM 3 (/dev/ttyACM0) 9600,n,8,1")),
             qPrintable(entries[0]));
    // Bytes without a printable character appear as dots in the text column: 03 and 0D do, while
    // 30 32 reads as 02.
    QVERIFY2(entries[1].endsWith(QStringLiteral("OUT 4 03 30 32 0D |.02.|")),
             qPrintable(entries[1]));
    QVERIFY2(entries[2].endsWith(QStringLiteral("IN 1 36 |6|")), qPrintable(entries[2]));
    QVERIFY2(entries[3].endsWith(QStringLiteral("IN 0 (nothing)")), qPrintable(entries[3]));
    QVERIFY2(entries[4].contains(QStringLiteral("read failed, error 57")), qPrintable(entries[4]));
    QVERIFY2(entries[5].contains(QStringLiteral("close COM 3")), qPrintable(entries[5]));
    // Times since the start grow, times since the previous entry are shown signed.
    const double first = entries[1].section(QLatin1Char(' '), 0, 0).toDouble();
    const double second = entries[2].section(QLatin1Char(' '), 0, 0).toDouble();
    // Equal times are allowed, since two entries can fall within the same displayed instant.
    QVERIFY(second >= first);
    QVERIFY(entries[2].section(QLatin1Char(' '), 1, 1).startsWith(QLatin1Char('+')));
}

// qz4t-cli --trace: the trace of the files, header and entries, on a stream; bounded by the
// same limit, after which it says it ends.
void TestSerialSupport::traceToAStreamIsTheSameTrace() {
    QTemporaryDir dir;
    std::ostringstream stream;
    const auto exercise = [](SerialTrace& trace) {
        trace.note(QStringLiteral("open COM 3"));
        trace.record(SerialTrace::Direction::Out, QByteArray("\x03"
                                                             "02\r"));
        // Forty bytes exceed the 32 that fit on a line, so the comparison covers a wrapped entry
        // too.
        trace.record(SerialTrace::Direction::In, QByteArray(40, 'x'));
    };
    // Every line without its times (the first two columns).
    const auto withoutTimes = [](const QString& text) {
        QStringList lines;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            // Header lines are cut at the first comma, which drops the start time. A continuation
            // line has no times and loses its first two bytes instead, but equally on both sides.
            lines << (line.startsWith(QLatin1Char('#')) ? line.section(QLatin1Char(','), 0, 0)
                                                        : line.simplified().section(' ', 2));
        }
        return lines;
    };
    {
        SerialTrace files(dir.path());
        SerialTrace streamed(stream);
        exercise(files);
        exercise(streamed);
        QVERIFY(streamed.filePath().isEmpty());
        QVERIFY(SerialTrace::traceFiles(dir.path()).size() == 1);
        // Both traces are still alive here, so entries must reach the file and the stream as they
        // are made, not on destruction.
        QCOMPARE(withoutTimes(QString::fromStdString(stream.str())),
                 withoutTimes(readText(files.filePath())));
    }
    QVERIFY(stream.str().rfind("# qz4t serial trace, started ", 0) == 0);

    std::ostringstream bounded;
    SerialTrace trace(bounded, 4096);
    // The count only keeps a trace that never stops from looping forever. A hundred records of 64
    // bytes, at two hex digits a byte, make at least 12800 characters, well past the limit.
    for (int i = 0; i < 100 && !trace.stopped(); ++i) {
        trace.record(SerialTrace::Direction::In, QByteArray(64, 'y'));
    }
    QVERIFY(trace.stopped());
    const std::string text = bounded.str();
    // The closing line comes on top of the limit; at 60 characters it fits in the 80 allowed.
    QVERIFY(text.size() <= 4096 + 80);
    QVERIFY2(QString::fromStdString(text).endsWith(
                 "# the trace ends here: it has taken its limit of 4096 bytes\n"),
             text.substr(text.size() - 100).c_str());
}

void TestSerialSupport::longTransfersWrap() {
    QTemporaryDir dir;
    SerialTrace trace(dir.path());
    QByteArray bytes;
    for (int i = 0; i < 70; ++i) {
        // Each byte equals its own offset, so a line's first value shows where it starts: 20 hex
        // is 32 and 40 hex is 64.
        bytes.append(static_cast<char>(i));
    }
    trace.record(SerialTrace::Direction::In, bytes);
    const QStringList lines =
        readText(trace.filePath()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2 + 3); // header, then 32 + 32 + 6 bytes
    QVERIFY(lines[2].contains(QStringLiteral(" 70  00 01 02")));
    // Only the first line carries the times and the byte count; the following ones start with the
    // bytes.
    QVERIFY(lines[3].trimmed().startsWith(QStringLiteral("20 21 22")));
    QCOMPARE(lines[4].simplified(), QStringLiteral("40 41 42 43 44 45 |@ABCDE|"));
}

void TestSerialSupport::traceKeepsTheNewestFiles() {
    QTemporaryDir dir;
    QFile stranger(dir.filePath(QStringLiteral("notes.txt"))); // not a trace: left alone
    QVERIFY(stranger.open(QIODevice::WriteOnly));
    stranger.close();
    QStringList made;
    for (int i = 0; i < 5; ++i) {
        SerialTrace trace(dir.path(), 3);
        trace.note(QStringLiteral("run %1").arg(i));
        // Read after the note, because a trace has no file before its first entry.
        made.append(trace.filePath());
    }
    const QStringList kept = SerialTrace::traceFiles(dir.path());
    // Five runs with three files kept leave runs 2, 3 and 4. The comparison also requires the list
    // to run from oldest to newest.
    QCOMPARE(kept, made.mid(2));
    QVERIFY(readText(kept.last()).contains(QStringLiteral("run 4")));
    QVERIFY(QFileInfo::exists(stranger.fileName()));
}

void TestSerialSupport::traceOfARunIsBoundedInSize() {
    QTemporaryDir dir;
    constexpr qint64 limit = 8192;
    {
        SerialTrace earlier(dir.path(), 5, limit); // another run: not the size limit's business
        earlier.note(QStringLiteral("earlier run"));
    }
    SerialTrace trace(dir.path(), 5, limit);
    for (int i = 0; i < 1000; ++i) {
        // A thousand entries of at least 10 characters exceed 8192 bytes, so the run must move on
        // to new files. Zero padding gives each number the same width, so the search for 0999 is
        // exact.
        trace.note(QStringLiteral("entry %1").arg(i, 4, 10, QLatin1Char('0')));
    }
    // Unlike a trace on a stream, one in a folder goes on at its limit by giving up its oldest
    // part.
    QVERIFY(!trace.stopped());
    const QStringList files = SerialTrace::traceFiles(dir.path());
    QCOMPARE(files.size(), 3); // the earlier run and this run's last two files
    QVERIFY(readText(files[0]).contains(QStringLiteral("earlier run")));
    QCOMPARE(files[2], trace.filePath());
    QVERIFY(QFileInfo(files[1]).size() + QFileInfo(files[2]).size() <= limit);
    const QString last = readText(files[2]);
    QVERIFY(last.contains(QStringLiteral("continued from ") + QFileInfo(files[1]).fileName()));
    QVERIFY(last.contains(QStringLiteral("entry 0999")));
    // The older of the two is itself a continuation, so this run's first file has been removed.
    QVERIFY(readText(files[1]).contains(QStringLiteral("continued from ")));
}

void TestSerialSupport::traceFailureDoesNotDisturbTheExchange() {
    auto scripted = std::make_unique<ScriptedPort>();
    ScriptedPort* inner = scripted.get();
    TracingSerialPort port(std::move(scripted),
                           std::make_unique<SerialTrace>(QStringLiteral("/dev/null/traces")));
    port.open();
    port.write("abc");
    inner->toRead = "def";
    QCOMPARE(port.readAll(), QByteArray("def"));
    QCOMPARE(inner->written, QList<QByteArray>{"abc"});
    // The trace gives up for good, while the write and the read above went through unchanged.
    QVERIFY(port.trace().stopped());
    QVERIFY(port.trace().filePath().isEmpty());
}

void TestSerialSupport::defaultTraceFolderIsPerUserData() {
    const QString folder = SerialTrace::defaultDirectory();
    QVERIFY(folder.endsWith(QStringLiteral("/traces")));
    QVERIFY(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!data.isEmpty()) {
        QVERIFY(folder.startsWith(data));
    }
    SerialTrace trace;
    // The first entry creates the file, so the path can be checked only after it.
    trace.note(QStringLiteral("hello"));
    QVERIFY(trace.filePath().startsWith(folder));
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSerialSupport)
#include "tst_serialsupport.moc"
