// QtSerialPort on a real pseudo-terminal served by the modem simulator, and the table of
// failure numbers.

#include "WireText.h"

#include "link/port/PortMap.h"
#include "link/port/QtSerialPort.h"
#include "link/port/SerialErrors.h"
#include "sim/ModemSimulator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <set>

// Runs the serial port class against a simulated modem on a pseudo-terminal and checks the tables
// that turn Qt's errors into failure numbers. Before each test a fresh simulator is started and
// port number 1 is mapped to its device, so a test opens port 1, writes a request and collects the
// bytes that come back. Failures arrive as exceptions and are compared by number. The tests of
// settings and numbers need no device and call the functions directly. The metatype declarations
// let two enums serve as columns of test data.
Q_DECLARE_METATYPE(QSerialPort::SerialPortError)
Q_DECLARE_METATYPE(SerialPhase)

using namespace wiretext;

namespace {

// Reads until `count` bytes have come or the time is up.
QByteArray collect(SerialPort& port, int count, int timeoutMs = 5000) {
    // Stops at the deadline with whatever has come, so a missing answer shows as a failed
    // comparison instead of a hang. The result can be longer than count, because a read is added
    // whole. The short wait runs the event loop, which the port needs to receive anything.
    QByteArray got;
    QDeadlineTimer deadline(timeoutMs);
    while (got.size() < count && !deadline.hasExpired()) {
        got += port.readAll();
        if (got.size() < count) {
            QTest::qWait(2);
        }
    }
    return got;
}

// The number of the failure that `operation` throws; 0 when it throws none.
template <typename Operation> int failureOf(Operation operation) {
    // Catches only the port's own exception type; any other exception passes through and fails the
    // test. Since 0 stands for success, no real failure may use that number.
    try {
        operation();
    } catch (const SerialFailure& failure) {
        return failure.number();
    }
    return 0;
}

} // namespace

// The simulator is the only state the tests share, and it is replaced for each of them, so no
// fault, pacing or stored channel carries over.
class TestSerialPort : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readRequestGetsPacedAnswer();
    void writeFrameAcknowledgedAndStored();
    void openTwiceIsHarmless();
    void hangUpDuringExchange();
    void openFailures_data();
    void openFailures();
    void portHeldByAnotherProgramIsBusy();
    void closedPortFails();
    void floodIsBoundedAndNothingLost();

    void lineSettings_data();
    void lineSettings();
    void failureNumbers_data();
    void failureNumbers();
    void everyQtErrorAndConditionHasARow();
    void failureCarriesNumberAndDescription();

private:
    std::unique_ptr<ModemSimulator> sim_;
};

void TestSerialPort::initTestCase() {
    // A QSettings object made without arguments takes its place of storage from these two names,
    // so they are set once before any test runs.
    QCoreApplication::setOrganizationName(QStringLiteral("qz4t"));
    QCoreApplication::setApplicationName(QStringLiteral("qz4t"));
}

void TestSerialPort::init() {
    // The simulated modem is in band 3, which is why the expected answers below are built with 3.
    // The override comes last because the device path belongs to the started simulator. If the
    // start fails, Qt Test skips the test itself.
    sim_ = std::make_unique<ModemSimulator>(3);
    QVERIFY2(sim_->start(), qPrintable(sim_->errorString()));
    PortMap::setOverride(1, sim_->devicePath());
}

void TestSerialPort::cleanup() {
    // Overrides apply to the whole program, so they are removed here; otherwise a path set by one
    // test would still be in force for the next.
    sim_.reset();
    PortMap::clearOverrides();
}

void TestSerialPort::readRequestGetsPacedAnswer() {
    QtSerialPort port;
    port.setPortNumber(1);
    port.setSettings(QStringLiteral("9600,n,8,1"));
    QVERIFY(!port.isOpen());
    port.open();
    QVERIFY(port.isOpen());
    QCOMPARE(port.devicePath(), sim_->devicePath());
    // Nothing has been asked yet, so an open port has nothing to deliver, and reading it returns
    // empty instead of failing.
    QCOMPARE(port.readAll(), QByteArray());

    QElapsedTimer clock;
    clock.start();
    port.write(readRequest(2));
    QCOMPARE(collect(port, 58), expectedAnswer(3, 2));
    // At 9600 baud a character takes ten bits with start and stop bit, so 58 characters need 58 *
    // 10 / 9600 s, about 60 ms. The limit of 55 leaves a little room and still catches an answer
    // delivered all at once.
    QVERIFY2(clock.elapsed() >= 55, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(sim_->readRequestCount(), 1);
    port.close();
    QVERIFY(!port.isOpen());
}

void TestSerialPort::writeFrameAcknowledgedAndStored() {
    QtSerialPort port;
    port.setPortNumber(1);
    port.open();
    // The first byte is band 3 and channel 5. Fields 3 to 26 get f * 29 cut to one byte, for
    // example 87 for field 3 and 261 - 256 = 5 for field 9. These all differ, so two of them
    // stored in exchanged places would be noticed.
    QList<int> bytes{0x35};
    for (int f = 2; f <= 26; ++f) {
        bytes.append(f == 2 ? 0x0A : (f * 29) & 0xFF);
    }
    const QByteArray frame = "\x03" + hexText(withChecksum(bytes)) + "\r";
    port.write(frame);
    QCOMPARE(collect(port, 1), QByteArray("\x36"));
    QCOMPARE(sim_->lastFrame(5), frame);
    for (int f = 2; f <= 26; ++f) {
        // Fields count from 1 and the list from 0, so field f sits at f - 1. The first byte is
        // left out of the comparison.
        QCOMPARE(int(sim_->channels().at(5, f)), bytes[f - 1]);
    }
}

void TestSerialPort::openTwiceIsHarmless() {
    QtSerialPort port;
    port.setPortNumber(1);
    port.open();
    // The second call must neither fail nor disturb the line, which the full answer below
    // confirms.
    port.open();
    QVERIFY(port.isOpen());
    port.write(readRequest(0));
    QCOMPARE(collect(port, 58), expectedAnswer(3, 0));
}

void TestSerialPort::hangUpDuringExchange() {
    // Through a link of this test's own: once the modem has gone, its pseudo-terminal's number
    // may be taken at once by a simulator of another test running beside this one.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("modem"));
    QVERIFY2(sim_->start(link), qPrintable(sim_->errorString()));
    // Replaces the override made in init(), because the simulator has been started again under a
    // fixed path. The same path serves for the modem that comes back later.
    PortMap::setOverride(1, link);
    QtSerialPort port;
    port.setPortNumber(1);
    port.open();
    sim_->setFault(ModemSimulator::Fault::HangUp);
    port.write(readRequest(4));
    int number = 0;
    QDeadlineTimer deadline(5000);
    // The loss of the line shows up in a read at some later moment, so reading is repeated until
    // one throws. If none does within five seconds, number stays 0 and the comparison fails.
    while (number == 0 && !deadline.hasExpired()) {
        number = failureOf([&] { port.readAll(); });
        QTest::qWait(2);
    }
    QCOMPARE(number, qz4t::kDeviceUnavailable);
    // The port closes itself on this failure. A write then reports a port that is not open and
    // does not repeat the lost device.
    QVERIFY(!port.isOpen());
    QCOMPARE(failureOf([&] { port.write(readRequest(0)); }), kFailureNotOpen);
    // The device has gone: opening again finds nothing.
    QCOMPARE(failureOf([&] { port.open(); }), qz4t::kInvalidPortNumber);
    // A modem on the line again: the same port number works.
    sim_->setFault(ModemSimulator::Fault::None);
    QVERIFY(sim_->start(link));
    // The same object is opened again without setting its number or line settings a second time.
    port.open();
    port.write(readRequest(1));
    QCOMPARE(collect(port, 58), expectedAnswer(3, 1));
}

// Rows marked "-" keep the mapping from init(). The two rows with bad settings use port 1, where
// the simulator is running, so nothing but the settings can make them fail. An empty path stands
// for a number with no device, and /dev/null for a device that exists but is no serial line.
void TestSerialPort::openFailures_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("path"); // override of that number; "-" for none
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("failure");
    const QString line = QStringLiteral("9600,n,8,1");
    QTest::newRow("port 0") << 0 << "-" << line << qz4t::kInvalidPortNumber;
    QTest::newRow("port 17") << 17 << "-" << line << qz4t::kInvalidPortNumber;
    QTest::newRow("missing device")
        << 2 << "/nonexistent/ttyQZ4T" << line << qz4t::kInvalidPortNumber;
    QTest::newRow("no device assigned") << 2 << "" << line << qz4t::kInvalidPortNumber;
    QTest::newRow("not a serial device") << 2 << "/dev/null" << line << qz4t::kInvalidPortNumber;
    QTest::newRow("unknown parity") << 1 << "-"
                                    << "9600,x,8,1" << kFailureBadSettings;
    QTest::newRow("three parts") << 1 << "-"
                                 << "9600,n,8" << kFailureBadSettings;
}

void TestSerialPort::openFailures() {
    QFETCH(int, number);
    QFETCH(QString, path);
    QFETCH(QString, settings);
    QFETCH(int, failure);
    if (path != QLatin1String("-")) {
        PortMap::setOverride(number, path);
    }
    QtSerialPort port;
    port.setPortNumber(number);
    port.setSettings(settings);
    QCOMPARE(failureOf([&] { port.open(); }), failure);
    // A failed open must not leave the port half open, whatever stage it failed at.
    QVERIFY(!port.isOpen());
}

// A second port object plays the other program. The refusal must leave the first user's line
// working, and closing the first must release the device for the second.
void TestSerialPort::portHeldByAnotherProgramIsBusy() {
    QtSerialPort first;
    first.setPortNumber(1);
    first.open();
    QtSerialPort second;
    second.setPortNumber(1);
    QCOMPARE(failureOf([&] { second.open(); }), kFailurePortBusy);
    QVERIFY(!second.isOpen());
    first.write(readRequest(7));
    QCOMPARE(collect(first, 58), expectedAnswer(3, 7));
    first.close();
    second.open(); // free again
    QVERIFY(second.isOpen());
}

void TestSerialPort::closedPortFails() {
    QtSerialPort port;
    QCOMPARE(failureOf([&] { port.readAll(); }), kFailureNotOpen);
    QCOMPARE(failureOf([&] { port.write("x"); }), kFailureNotOpen);
    port.close(); // closing a closed port is harmless
}

void TestSerialPort::floodIsBoundedAndNothingLost() {
    // With pacing on, 20000 characters at 9600 baud would take about 21 seconds, longer than the
    // deadline of 10.
    sim_->setPacing(false);
    QtSerialPort port;
    port.setPortNumber(1);
    port.open();
    QByteArray flood;
    for (int i = 0; i < 20000; ++i) {
        // The pattern repeats every 251 bytes, which does not divide the usual block sizes: a lost
        // block of 256 bytes would shift the rest by 5 and be noticed.
        flood.append(static_cast<char>(i % 251));
    }
    sim_->injectOutput(flood);
    QByteArray got;
    QDeadlineTimer deadline(10000);
    while (got.size() < flood.size() && !deadline.hasExpired()) {
        const QByteArray chunk = port.readAll();
        // A single read is limited to the size of the buffer, so the flood has to come out in
        // several pieces, in order and complete.
        QVERIFY(chunk.size() <= QtSerialPort::kReadBufferSize);
        got += chunk;
        QTest::qWait(1);
    }
    // Sizes are compared first because that prints two numbers; the content is then checked
    // without printing 20000 bytes.
    QCOMPARE(got.size(), flood.size());
    QVERIFY(got == flood);
}

// Valid rows show that blanks around the parts and capital letters are accepted. Each invalid row
// breaks one rule, such as a baud rate of 0, nine data bits or a fifth part. The zeros in these
// rows are only fillers, since the test does not compare them.
void TestSerialPort::lineSettings_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");
    QTest::newRow("9600,n,8,1") << "9600,n,8,1" << true << 9600 << int(QSerialPort::NoParity) << 8
                                << int(QSerialPort::OneStop);
    QTest::newRow("blanks and capitals")
        << " 19200 , E , 7 , 2 " << true << 19200 << int(QSerialPort::EvenParity) << 7
        << int(QSerialPort::TwoStop);
    QTest::newRow("odd, 1.5 stop") << "1200,o,5,1.5" << true << 1200 << int(QSerialPort::OddParity)
                                   << 5 << int(QSerialPort::OneAndHalfStop);
    QTest::newRow("empty") << "" << false << 0 << 0 << 0 << 0;
    QTest::newRow("baud 0") << "0,n,8,1" << false << 0 << 0 << 0 << 0;
    QTest::newRow("data bits 9") << "9600,n,9,1" << false << 0 << 0 << 0 << 0;
    QTest::newRow("stop bits 3") << "9600,n,8,3" << false << 0 << 0 << 0 << 0;
    QTest::newRow("five parts") << "9600,n,8,1,x" << false << 0 << 0 << 0 << 0;
}

void TestSerialPort::lineSettings() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<LineSettings> line = ParseLineSettings(text);
    QCOMPARE(line.has_value(), valid);
    // The parsed values may be looked at only when there is a result; reading an empty optional is
    // undefined.
    if (valid) {
        QFETCH(int, baud);
        QFETCH(int, parity);
        QFETCH(int, dataBits);
        QFETCH(int, stopBits);
        QCOMPARE(line->baudRate, baud);
        QCOMPARE(int(line->parity), parity);
        QCOMPARE(int(line->dataBits), dataBits);
        QCOMPARE(int(line->stopBits), stopBits);
    }
}

// One Qt error can give several numbers. A resource error is 8002 while opening and 68 during an
// exchange. A permission error is 8005 when the port is busy and 8006 when access is denied. A
// hang-up turns a read error from 57 into 68, but only during an exchange.
void TestSerialPort::failureNumbers_data() {
    QTest::addColumn<QSerialPort::SerialPortError>("error");
    QTest::addColumn<SerialPhase>("phase");
    QTest::addColumn<bool>("hungUp");
    QTest::addColumn<bool>("accessDenied");
    QTest::addColumn<int>("number");
    const auto open = SerialPhase::Opening;
    const auto exchange = SerialPhase::Exchange;
    QTest::newRow("no such device")
        << QSerialPort::DeviceNotFoundError << open << false << false << 8002;
    QTest::newRow("device gone at open")
        << QSerialPort::ResourceError << open << false << false << 8002;
    QTest::newRow("not a serial port")
        << QSerialPort::UnsupportedOperationError << open << false << false << 8002;
    QTest::newRow("busy") << QSerialPort::PermissionError << open << false << false << 8005;
    QTest::newRow("no permission") << QSerialPort::PermissionError << open << false << true << 8006;
    QTest::newRow("already open") << QSerialPort::OpenError << open << false << false << 8005;
    QTest::newRow("unplugged") << QSerialPort::ResourceError << exchange << false << false << 68;
    QTest::newRow("device node gone")
        << QSerialPort::DeviceNotFoundError << exchange << false << false << 68;
    QTest::newRow("read error") << QSerialPort::ReadError << exchange << false << false << 57;
    QTest::newRow("write error") << QSerialPort::WriteError << exchange << false << false << 57;
    QTest::newRow("read error, hung up")
        << QSerialPort::ReadError << exchange << true << false << 68;
    QTest::newRow("write error, hung up")
        << QSerialPort::WriteError << exchange << true << false << 68;
    QTest::newRow("hung-up flag ignored while opening")
        << QSerialPort::ReadError << open << true << false << 57;
    QTest::newRow("unknown") << QSerialPort::UnknownError << exchange << false << false << 8020;
    QTest::newRow("not open") << QSerialPort::NotOpenError << exchange << false << false << 8012;
}

void TestSerialPort::failureNumbers() {
    QFETCH(QSerialPort::SerialPortError, error);
    QFETCH(SerialPhase, phase);
    QFETCH(bool, hungUp);
    QFETCH(bool, accessDenied);
    QFETCH(int, number);
    SerialErrorContext context;
    context.hungUp = hungUp;
    context.accessDenied = accessDenied;
    QCOMPARE(FailureNumber(ClassifySerialError(error, phase, context)), number);
}

void TestSerialPort::everyQtErrorAndConditionHasARow() {
    std::set<int> errors;
    for (const QtSerialErrorMapping& row : kQtSerialErrors) {
        // insert() reports false for a value already in the set, so a second row for the same
        // error fails here.
        QVERIFY2(errors.insert(int(row.error)).second, "one row per error");
    }
    // Walks through the enum by number, so an error without a row is found and its number printed.
    // NoError lies before the start and needs no row.
    for (int e = QSerialPort::DeviceNotFoundError; e <= QSerialPort::NotOpenError; ++e) {
        QVERIFY2(errors.count(e) == 1, qPrintable(QString::number(e)));
    }
    std::set<int> conditions;
    for (const SerialConditionInfo& row : kSerialConditions) {
        QVERIFY(conditions.insert(int(row.condition)).second);
        QVERIFY(QByteArray(row.description).size() > 5);
        // The numbers the messages tell apart, or one of the utility's own.
        QVERIFY(row.number == 57 || row.number == 68 || row.number >= 8000);
    }
    // Works because the conditions count from 0 and Unknown is the last: with no duplicates, the
    // right count means that none is missing. A new condition therefore has to go before Unknown.
    QCOMPARE(int(conditions.size()), int(SerialCondition::Unknown) + 1);
    // A port in use and a port without permission need different remedies, so their numbers must
    // not be the same.
    QVERIFY(FailureNumber(SerialCondition::PortBusy) !=
            FailureNumber(SerialCondition::PermissionDenied));
}

void TestSerialPort::failureCarriesNumberAndDescription() {
    const SerialFailure failure =
        MakeSerialFailure(SerialCondition::PortBusy, QStringLiteral("COM 3 (/dev/ttyS0)"));
    QCOMPARE(failure.number(), 8005);
    QCOMPARE(failure.description(),
             QStringLiteral("The port is in use by another program: COM 3 (/dev/ttyS0)"));
    // Without a detail the description ends after the general text, with no colon left hanging.
    QCOMPARE(MakeSerialFailure(SerialCondition::IoFailure).description(),
             QStringLiteral("Device input/output error"));
}

// Uses an application object without a window system, so the tests run without a display. The
// object is still needed, since port and waits depend on its event loop.
QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
