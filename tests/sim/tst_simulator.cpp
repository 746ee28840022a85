// The modem simulator seen from the other end of its pseudo-terminal, through a plain file
// descriptor: answers, acknowledgements, faults, robustness of its frame parsing, pacing.

#include "WireText.h"

#include "sim/ModemSimulator.h"

#include "core/files/ConfigFormat.h"
#include "core/model/ChannelTable.h"
#include "core/model/Defaults.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using Fault = ModemSimulator::Fault;
using namespace wiretext;
// Lets the enumeration serve as a column type in addColumn and QFETCH. The macro has to stand
// outside every namespace.
Q_DECLARE_METATYPE(ModemSimulator::Fault)

namespace {

// Holds 25 values, with field f at index f - 2. Field 2 is 2 * 37 + 10 = 84, and field 8 wraps
// round from 306 to 50. No two are equal, so swapped or shifted fields are noticed.
QList<int> sampleFields() {
    QList<int> fields;
    for (int f = 2; f <= 26; ++f) {
        fields.append((f * 37 + 0x0A) & 0xFF);
    }
    return fields;
}

// The far end of the line: a raw, non-blocking descriptor on the pseudo-terminal.
class Line {
public:
    // A failed open leaves the descriptor negative, which isOpen() reports. The simulator has to
    // be running by then, because the device exists from start() on.
    explicit Line(const QString& path) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ >= 0) {
            // Keeps the terminal layer from changing the traffic: 0x03 at the start of a frame
            // would otherwise act as the interrupt character, and the closing carriage return
            // would arrive as a newline.
            termios mode{};
            ::tcgetattr(fd_, &mode);
            ::cfmakeraw(&mode);
            ::tcsetattr(fd_, TCSANOW, &mode);
        }
    }
    ~Line() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool isOpen() const { return fd_ >= 0; }
    // Writes everything, waiting (with the event loop running) while the line is full.
    void send(const QByteArray& bytes) {
        int sent = 0;
        QDeadlineTimer deadline(5000);
        // A full line takes part of the data or refuses it for now. The loop then goes on from the
        // first unsent byte, and the wait gives the simulator time to empty the line. The floods
        // of 3000 bytes below may need this.
        while (sent < bytes.size() && !deadline.hasExpired()) {
            const ssize_t n =
                ::write(fd_, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent));
            if (n > 0) {
                sent += static_cast<int>(n);
            } else {
                QTest::qWait(2);
            }
        }
        // Reports a line that stayed full for five seconds. It leaves this helper, not the test
        // that called it.
        QCOMPARE(sent, static_cast<int>(bytes.size()));
    }
    // Reads (letting the event loop, and so the simulator, run) until `count` bytes have come,
    // the line has ended, or the time is up.
    QByteArray receive(int count, int timeoutMs = 5000) {
        // Returns as soon as the count is reached, so surplus bytes show up if they are already
        // waiting, as pull() takes everything there is. Those that come later need a second call,
        // which is why several tests end with a short receive(1, ...) that must stay empty.
        QByteArray got;
        QDeadlineTimer deadline(timeoutMs);
        while (got.size() < count && !deadline.hasExpired() && !ended_) {
            pull(got);
            // Tested again after the pull, so that a finished answer is not held up by one more
            // wait.
            if (got.size() < count && !ended_) {
                QTest::qWait(2);
            }
        }
        return got;
    }
    bool ended() const { return ended_; }

private:
    void pull(QByteArray& got) {
        char chunk[512];
        for (;;) {
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n > 0) {
                got.append(chunk, static_cast<int>(n));
                continue;
            }
            // End of file is looked at first, since errno has a meaning only after a negative
            // result. EAGAIN says that nothing is there yet and EINTR that a signal came between;
            // both leave the line open for the next round. Other errors mean that the far end is
            // gone.
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                ended_ = true; // hung up
            }
            return;
        }
    }
    int fd_ = -1;
    // Once set it stays set, and receive() then returns at once without reading.
    bool ended_ = false;
};

} // namespace

// The helpers of wiretext build the requests and the expected answers, and the tests compare whole
// byte strings with them. Simulators are made anew in the tests, so counters, faults and stored
// channels do not carry over from one to the next.
class TestSimulator : public QObject {
    Q_OBJECT

private slots:
    void readAnswersEveryChannelOfTheBand_data();
    void readAnswersEveryChannelOfTheBand();
    void faults_data();
    void faults();
    void faultAtAnotherChannelLeavesTheExchangeAlone();
    void hangUp_data();
    void hangUp();
    void writeFrameStoredByteExact();
    void storeChangedByteAcknowledgesButStoresAnotherAddress();
    void badWriteFrames_data();
    void badWriteFrames();
    void garbageAndBrokenFramesAreSkipped();
    void pacedLikeA9600BaudLine();
    void writeFrameTakesItsLineTimeToArrive();
    void symbolicLink();
    void loadConfigFile();
    void faultNamesRoundTrip();
};

void TestSimulator::readAnswersEveryChannelOfTheBand_data() {
    QTest::addColumn<int>("band");
    for (int band : {1, 3, 7, 8}) {
        QTest::addRow("band %d", band) << band;
    }
}

// Reads the eight channels in turn over one open line. Answers left over from one exchange would
// spoil the comparison of the next.
void TestSimulator::readAnswersEveryChannelOfTheBand() {
    QFETCH(int, band);
    ModemSimulator sim(band);
    sim.setPacing(false);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    Line line(sim.devicePath());
    QVERIFY(line.isOpen());
    for (int channel = 0; channel < 8; ++channel) {
        line.send(readRequest(channel));
        QCOMPARE(line.receive(58), expectedAnswer(band, channel));
    }
    QCOMPARE(sim.readRequestCount(), 8);
}

void TestSimulator::faults_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("write");
    QTest::addColumn<QByteArray>("expected"); // what the faulty exchange puts on the line
    QTest::addColumn<bool>("late");           // arrives after the next exchange's answer

    qz4t::ChannelTable table;
    qz4t::FillDefaults(table, 3);
    // In 0x32 the high nibble is band 3 and the low nibble channel 2; the last argument chooses
    // the record that supplies the fields. The rows below change one of the two at a time.
    const QByteArray normal = answerText(answerBytes(table, 0x32, 2));
    QList<int> badSum = answerBytes(table, 0x32, 2);
    // Index 27 is the last of the 28 bytes. Flipping a bit there spoils the checksum and leaves
    // the channel data as it was.
    badSum[27] ^= 0x01;

    QTest::newRow("none") << Fault::None << false << normal << false;
    QTest::newRow("silence") << Fault::Silence << false << QByteArray() << false;
    // 57 characters lack the closing carriage return, while the 59 of the next row have one too
    // many.
    QTest::newRow("57 characters") << Fault::Answer57Chars << false << normal.left(57) << false;
    QTest::newRow("59 characters") << Fault::Answer59Chars << false << normal + "\r" << false;
    QTest::newRow("lower-case hex")
        << Fault::LowerCaseHex << false << "\x03" + normal.mid(1, 56).toLower() + "\r" << false;
    QTest::newRow("bad checksum") << Fault::BadChecksum << false << answerText(badSum) << false;
    // The first byte claims channel 3 although the fields are those of channel 2, so the answer is
    // well formed and wrong in its channel number alone.
    QTest::newRow("wrong channel")
        << Fault::WrongChannel << false << answerText(answerBytes(table, 0x33, 2)) << false;
    QTest::newRow("band 0") << Fault::Band0 << false << answerText(answerBytes(table, 0x02, 2))
                            << false;
    QTest::newRow("band 9") << Fault::Band9 << false << answerText(answerBytes(table, 0x92, 2))
                            << false;
    QTest::newRow("late answer") << Fault::LateAnswer << false << normal << true;

    // An acknowledgement is one byte: the band in the high nibble and 6 in the low one, so band 3
    // gives 0x36 and band 7 gives 0x76.
    QTest::newRow("write: none") << Fault::None << true << QByteArray("\x36") << false;
    QTest::newRow("write: silence") << Fault::Silence << true << QByteArray() << false;
    QTest::newRow("write: ack low nibble 5")
        << Fault::AckLowNibbleNot6 << true << QByteArray("\x35") << false;
    QTest::newRow("write: two-character ack")
        << Fault::TwoCharAck << true << QByteArray("\x36\x0D") << false;
    QTest::newRow("write: ack of band 7")
        << Fault::AckOtherBand << true << QByteArray("\x76") << false;
    QTest::newRow("write: band 9") << Fault::Band9 << true << QByteArray("\x96") << false;
    QTest::newRow("write: band 0") << Fault::Band0 << true << QByteArray("\x06", 1) << false;
    QTest::newRow("write: late") << Fault::LateAnswer << true << QByteArray("\x36") << true;
    // Faults of the read answer leave acknowledgements alone, and the other way round.
    QTest::newRow("write: 57 characters")
        << Fault::Answer57Chars << true << QByteArray("\x36") << false;
    QTest::newRow("read: ack of band 7") << Fault::AckOtherBand << false << normal << false;
}

// The faulty exchange at channel 2 is followed by a read of channel 3, which is answered
// normally: its answer shows that the faulty one has ended (or, for a late answer, not yet).
void TestSimulator::faults() {
    QFETCH(Fault, fault);
    QFETCH(bool, write);
    QFETCH(QByteArray, expected);
    QFETCH(bool, late);

    ModemSimulator sim(3);
    // 300 ms are long enough for the paced answer to channel 3 to go out first. With a shorter
    // delay the order that the late rows expect would no longer hold.
    sim.setLateDelay(300);
    QVERIFY(sim.start());
    // Limited to channel 2, since the probe of channel 3 must be answered properly.
    sim.setFault(fault, 2);
    Line line(sim.devicePath());

    QElapsedTimer clock;
    clock.start();
    line.send(write ? writeFrame(3, 2, sampleFields()) : readRequest(2));
    // Sent without waiting, so the simulator has both frames before it and must answer them in
    // order, apart from a late answer.
    line.send(readRequest(3));
    const QByteArray probe = expectedAnswer(3, 3);
    const QByteArray all = late ? probe + expected : expected + probe;
    QCOMPARE(line.receive(all.size()), all);
    if (late) {
        // Somewhat less than the 300 ms set above, to leave room for the difference between the
        // two clocks.
        QVERIFY(clock.elapsed() >= 250); // past the utility's answer windows
    }
    QCOMPARE(line.receive(1, 150), QByteArray()); // nothing more follows
}

void TestSimulator::faultAtAnotherChannelLeavesTheExchangeAlone() {
    ModemSimulator sim(3);
    sim.setPacing(false);
    QVERIFY(sim.start());
    // With a channel given, the fault applies to that channel; the call without one further down
    // makes it apply to channel 4 as well.
    sim.setFault(Fault::Silence, 5);
    Line line(sim.devicePath());
    line.send(readRequest(4));
    QCOMPARE(line.receive(58), expectedAnswer(3, 4));
    line.send(writeFrame(3, 4, sampleFields()));
    QCOMPARE(line.receive(1), QByteArray("\x36"));
    sim.setFault(Fault::Silence); // now everywhere
    line.send(readRequest(4));
    QCOMPARE(line.receive(1, 200), QByteArray());
}

void TestSimulator::hangUp_data() {
    QTest::addColumn<bool>("write");
    QTest::addColumn<int>("received");
    // Half of the 58 characters. For a write the hang-up comes before the acknowledgement, so
    // nothing arrives.
    QTest::newRow("read: half the answer") << false << 29;
    QTest::newRow("write: no acknowledgement") << true << 0;
}

void TestSimulator::hangUp() {
    QFETCH(bool, write);
    QFETCH(int, received);
    ModemSimulator sim(3);
    QVERIFY(sim.start());
    QSignalSpy hungUp(&sim, &ModemSimulator::hungUp);
    sim.setFault(Fault::HangUp);
    Line line(sim.devicePath());
    // A copy, so that a change to the simulator's table would show in the comparison at the end.
    const qz4t::ChannelTable before = sim.channels();
    line.send(write ? writeFrame(3, 1, sampleFields()) : readRequest(1));
    // Asks for more than can come, so the call ends through the hang-up and not through the count.
    // The check of ended() rules out a plain timeout.
    const QByteArray got = line.receive(100);
    QVERIFY(line.ended());
    QCOMPARE(got, expectedAnswer(3, 1).left(received));
    QCOMPARE(hungUp.count(), 1);
    QVERIFY(!sim.isRunning());
    QVERIFY(sim.channels() == before); // a frame cut off by the hang-up is not stored
}

void TestSimulator::writeFrameStoredByteExact() {
    ModemSimulator sim(3);
    sim.setPacing(false);
    QVERIFY(sim.start());
    QSignalSpy frames(&sim, &ModemSimulator::frameReceived);
    Line line(sim.devicePath());
    const QList<int> fields = sampleFields();
    const QByteArray frame = writeFrame(3, 5, fields);
    line.send(frame);
    QCOMPARE(line.receive(1), QByteArray("\x36"));
    QCOMPARE(sim.writeFrameCount(), 1);
    // The frame is kept as it came over the line, with its start and end characters.
    QCOMPARE(sim.lastFrame(5), frame);
    QCOMPARE(frames.count(), 1);
    QCOMPARE(frames.at(0).at(0).toByteArray(), frame);
    QCOMPARE(int(sim.channels().at(5, qz4t::ChannelNumber)), 5);
    for (int f = 2; f <= 26; ++f) {
        QCOMPARE(int(sim.channels().at(5, f)), fields[f - 2]);
    }
    // The stored channel is what the modem answers from now on.
    line.send(readRequest(5));
    const QByteArray answer = line.receive(58);
    QCOMPARE(answer.size(), 58);
    // The 56 hexadecimal digits of answer and write frame agree when band, channel, fields and
    // checksum do. The characters around them are left out of the comparison.
    QCOMPARE(answer.mid(1, 56), frame.mid(1, 56));
    QVERIFY(sim.lastFrame(4).isEmpty());
    // Channels run from 0 to 7. Asking for 8 has to give an empty frame, not an access beyond the
    // end.
    QVERIFY(sim.lastFrame(8).isEmpty());
}

// The acknowledgement looks normal, so a sender finds this fault only by reading the channel back.
void TestSimulator::storeChangedByteAcknowledgesButStoresAnotherAddress() {
    ModemSimulator sim(3);
    sim.setPacing(false);
    sim.setFault(Fault::StoreChangedByte, 2);
    QVERIFY(sim.start());
    Line line(sim.devicePath());
    const QList<int> fields = sampleFields();
    line.send(writeFrame(3, 2, fields));
    QCOMPARE(line.receive(1), QByteArray("\x36"));
    // The stored address is one higher than the one sent, wrapping from 255 to 0. The list starts
    // at field 2, hence the index minus 2.
    QCOMPARE(int(sim.channels().at(2, qz4t::ItsAdrField)),
             (fields[qz4t::ItsAdrField - 2] + 1) & 0xFF);
    QCOMPARE(int(sim.channels().at(2, qz4t::TarAdrField)), fields[qz4t::TarAdrField - 2]);
    // Another channel is stored as sent.
    line.send(writeFrame(3, 3, fields));
    QCOMPARE(line.receive(1), QByteArray("\x36"));
    QCOMPARE(int(sim.channels().at(3, qz4t::ItsAdrField)), fields[qz4t::ItsAdrField - 2]);
}

void TestSimulator::badWriteFrames_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("ack");
    QByteArray badSum = writeFrame(3, 6, sampleFields());
    // Index 56 is the last hexadecimal digit, since the start character takes index 0. The
    // replacement is sure to differ: a '0' becomes '1' and anything else becomes '0'.
    badSum[56] = badSum[56] == '0' ? '1' : '0';
    QByteArray lower = writeFrame(3, 6, sampleFields());
    // The 56 digits alone are lowered. The start character and the carriage return stay, so the
    // frame is still found and is refused for its letters.
    const QByteArray lowerBody = lower.mid(1, 56).toLower();
    lower.replace(1, 56, lowerBody);
    QTest::newRow("bad checksum: ignored") << badSum << QByteArray();
    QTest::newRow("lower-case hex: ignored") << lower << QByteArray();
    QTest::newRow("band 5 frame: band 3 acknowledged, not stored")
        << writeFrame(5, 6, sampleFields()) << QByteArray("\x36");
}

void TestSimulator::badWriteFrames() {
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, ack);
    ModemSimulator sim(3);
    sim.setPacing(false);
    QVERIFY(sim.start());
    const qz4t::ChannelTable before = sim.channels();
    Line line(sim.devicePath());
    line.send(frame);
    line.send(readRequest(0)); // answered once the frame has been judged
    // The read answer follows the acknowledgement, if there is one. An ignored frame must
    // therefore leave exactly the 58 characters of channel 0 on the line.
    QCOMPARE(line.receive(ack.size() + 58), ack + expectedAnswer(3, 0));
    QVERIFY(sim.channels() == before);
    // Refused frames are counted and kept as well, so a test can look at what was sent even when
    // nothing was stored.
    QCOMPARE(sim.writeFrameCount(), 1);
    QCOMPARE(sim.lastFrame(6), frame);
}

void TestSimulator::garbageAndBrokenFramesAreSkipped() {
    ModemSimulator sim(3);
    sim.setPacing(false);
    QVERIFY(sim.start());
    Line line(sim.devicePath());
    // Garbage, a request cut short by a new one, a request in two pieces.
    line.send(QByteArray("\xFF\x00zz\r\r", 6) + "\x03"
                                                "0");
    line.send("\x03"
              "0");
    // A short pause must not break up the request: its start and "3\r" still make one request for
    // channel 3, whereas the 100 ms further down do end it.
    QTest::qWait(5);
    line.send("3\r");
    QCOMPARE(line.receive(58), expectedAnswer(3, 3));
    // A request whose end comes only after a quiet spell: the spell ends it, the rest is
    // garbage.
    line.send("\x03"
              "0");
    QCOMPARE(line.receive(1, 100), QByteArray());
    line.send("4\r");
    QCOMPARE(line.receive(1, 100), QByteArray());
    // One request in total: the one cut short and the one torn apart by the quiet spell do not
    // count.
    QCOMPARE(sim.readRequestCount(), 1);
    // A write frame cut off after 30 characters, then a read request.
    line.send(writeFrame(3, 1, sampleFields()).left(30));
    // The start character of the new request ends the unfinished write frame, without any pause
    // between the two.
    line.send(readRequest(1));
    QCOMPARE(line.receive(58), expectedAnswer(3, 1));
    // A request for a channel the modem does not have, and an over-long frame.
    line.send("\x03"
              "08\r");
    line.send("\x03" + QByteArray(70, '1') + "\r");
    line.send(readRequest(7));
    QCOMPARE(line.receive(58), expectedAnswer(3, 7));
    // Neither the request for channel 8 nor the frame of 70 digits gets an answer, not even a
    // delayed one.
    QCOMPARE(line.receive(1, 100), QByteArray());
    // A flood of bytes does not pile up in the simulator.
    line.send(QByteArray(3000, 'A'));
    // Each of these bytes starts a frame anew, and the request behind them must still be
    // recognised.
    line.send(QByteArray(3000, '\x03'));
    line.send(readRequest(2));
    QCOMPARE(line.receive(58), expectedAnswer(3, 2));
    // Neither the write frame cut off at 30 characters nor the over-long one may count as a write
    // frame.
    QCOMPARE(sim.writeFrameCount(), 0);
}

void TestSimulator::pacedLikeA9600BaudLine() {
    ModemSimulator sim(3);
    // Pacing is on unless a test switches it off; the tests above that call setPacing(false) do so
    // to save time.
    QVERIFY(sim.pacing());
    QVERIFY(sim.start());
    Line line(sim.devicePath());
    QElapsedTimer clock;
    clock.start();
    line.send(readRequest(0));
    QCOMPARE(line.receive(58), expectedAnswer(3, 0));
    // 57 byte times after the first byte, whatever the machine's speed.
    QVERIFY2(clock.elapsed() >= 55, qPrintable(QString::number(clock.elapsed())));
}

void TestSimulator::writeFrameTakesItsLineTimeToArrive() {
    ModemSimulator sim(3);
    QVERIFY(sim.receivePacing());
    QVERIFY(sim.start());
    Line line(sim.devicePath());
    const QByteArray frame = writeFrame(3, 4, sampleFields());
    QElapsedTimer clock;
    clock.start();
    line.send(frame); // the whole frame reaches the pseudo-terminal at once
    QCOMPARE(line.receive(1), QByteArray("\x36"));
    // 58 byte times (60.4 ms) before the frame is complete at the modem.
    const qint64 lineMs = frame.size() * ModemSimulator::kNsPerByte / 1000000;
    // The division cuts 60.4 ms down to 60. An acknowledgement before that would mean that the
    // frame was judged before its last byte could have arrived on a real line.
    QVERIFY2(clock.elapsed() >= lineMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(sim.lastFrame(4), frame);
}

void TestSimulator::symbolicLink() {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("modem"));
    {
        ModemSimulator sim(3);
        QVERIFY2(sim.start(link), qPrintable(sim.errorString()));
        // Clients are given the link, while slavePath() keeps the name of the device behind it.
        QCOMPARE(sim.devicePath(), link);
        QCOMPARE(QFileInfo(link).symLinkTarget(), sim.slavePath());
        Line line(link);
        line.send(readRequest(6));
        QCOMPARE(line.receive(58), expectedAnswer(3, 6));
        QVERIFY2(sim.start(link), "a link of its own is replaced");
        sim.stop();
        // Stopping removes the link, and the name is free again for the plain file made below.
        QVERIFY(!QFileInfo(link).isSymLink());
    }
    QFile plain(link);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    ModemSimulator sim(3);
    // Something that is not a link must survive: start() has to fail with a message and leave the
    // file where it is.
    QVERIFY(!sim.start(link));
    QVERIFY(!sim.errorString().isEmpty());
    QVERIFY(QFileInfo(link).isFile());
}

void TestSimulator::loadConfigFile() {
    QTemporaryDir dir;
    qz4t::ChannelTable table;
    qz4t::FillDefaults(table, 5);
    // A value set by hand shows that the channels come from the file and are not simply the
    // defaults for band 5.
    table.set(3, qz4t::SysCodeField, 42);
    const QString path = dir.filePath(QStringLiteral("five.rmn"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(qz4t::BuildConfigLine(table, 5, 12)) + "\r\n");
    file.close();

    ModemSimulator sim(3);
    sim.setPacing(false);
    QVERIFY2(sim.loadConfigFile(path), qPrintable(sim.errorString()));
    // The simulator was built for band 3, so the 5 can come from nowhere but the file.
    QCOMPARE(sim.band(), 5);
    for (int c = 0; c < 8; ++c) {
        for (int f = 1; f <= 26; ++f) {
            QCOMPARE(sim.channels().at(c, f), table.at(c, f));
        }
    }
    QVERIFY(sim.start());
    Line line(sim.devicePath());
    line.send(readRequest(3));
    QCOMPARE(line.receive(58), answerText(answerBytes(table, 0x53, 3)));

    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("rMnFoRmAt31 too short\r\n");
    file.close();
    QVERIFY(!sim.loadConfigFile(path));
    QVERIFY(!sim.errorString().isEmpty());
    // A load that fails must leave the state of the last good one in place, so the band is still
    // 5.
    QCOMPARE(sim.band(), 5);
    QVERIFY(!sim.loadConfigFile(dir.filePath(QStringLiteral("missing.rmn"))));
}

void TestSimulator::faultNamesRoundTrip() {
    const QStringList names = ModemSimulator::faultNames();
    // A new fault needs its name in the list and this number raised. The loop then checks that the
    // name leads to a fault and back to the same name.
    QCOMPARE(names.size(), 15);
    for (const QString& name : names) {
        const auto fault = ModemSimulator::faultFromName(name);
        QVERIFY(fault.has_value());
        QCOMPARE(ModemSimulator::faultName(*fault), name);
    }
    QVERIFY(!ModemSimulator::faultFromName(QStringLiteral("thunderstorm")).has_value());
}

// The tests need an event loop for the simulator and for the waits, but no windows, so they also
// run on a machine without a display.
QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
