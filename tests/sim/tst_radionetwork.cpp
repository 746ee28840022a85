// The simulated radio network behind the local modem, seen from the other end of the
// pseudo-terminal: who answers a remote frame, the read answer and the write acknowledgement
// byte for byte, the faults of a distant modem, the link-test echo, and the local modem's own
// frames beside them.

#include "sim/ModemFrames.h"
#include "sim/ModemSimulator.h"
#include "sim/RadioNetwork.h"

#include "core/model/ChannelTable.h"
#include "core/model/Defaults.h"
#include "core/remote/RemoteFrames.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using qz4tsim::DistantFault;
using qz4tsim::DistantModem;
using qz4tsim::DistantModemConfig;
using qz4tsim::EchoFault;

namespace {

// The PC's end of the line: a raw, non-blocking descriptor.
class Line {
public:
    // The simulator must have been started before a Line is built, because the path names the
    // device that start() creates.
    explicit Line(const QString& path) {
        // Without O_NONBLOCK the first read would stop the thread whose event loop also runs the
        // simulator, and no answer could come. O_NOCTTY keeps the pseudo-terminal from becoming
        // the test's controlling terminal.
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // Raw mode hands the bytes over untouched. In the usual terminal mode 0x03, which starts a
        // local frame, is the interrupt character, a carriage return becomes a newline, and input
        // is held back until a line ends.
        termios mode{};
        ::tcgetattr(fd_, &mode);
        ::cfmakeraw(&mode);
        ::tcsetattr(fd_, TCSANOW, &mode);
    }
    ~Line() { ::close(fd_); }
    // The frame goes out in a single write, and a partial write counts as a failure. QCOMPARE
    // leaves this helper only, so the calling test runs on, already marked as failed.
    void send(const QByteArray& bytes) {
        QCOMPARE(::write(fd_, bytes.constData(), static_cast<size_t>(bytes.size())),
                 static_cast<ssize_t>(bytes.size()));
    }
    // The length is passed on explicitly because remote frames are binary: a zero byte in the
    // channel data would otherwise end the frame early.
    void send(const std::string& bytes) {
        send(QByteArray(bytes.data(), static_cast<int>(bytes.size())));
    }
    // What comes until `count` bytes are in and nothing more follows within `settleMs` (so
    // that an answer one byte too long is seen whole), until a started answer has stopped
    // coming for `settleMs`, or until the time is up.
    QByteArray receive(int count, int timeoutMs = 3000, int settleMs = 60) {
        QByteArray got;
        QDeadlineTimer deadline(timeoutMs);
        QElapsedTimer sinceLast;
        sinceLast.start();
        // Until the first byte comes, nothing but the deadline ends the loop. A test that expects
        // silence therefore waits the whole timeout, which is why those tests pass a short one.
        while (!deadline.hasExpired()) {
            const int before = static_cast<int>(got.size());
            pull(got);
            if (got.size() != before) {
                sinceLast.restart();
            }
            // A complete answer needs settleMs of quiet, an incomplete one more than 100 ms as
            // well. With 224 of 225 bytes in, the loop ends a little over 100 ms after the last
            // byte instead of at the 3000 ms deadline. With settleMs 0 a complete answer returns
            // at once.
            if (!got.isEmpty() && (got.size() >= count || sinceLast.elapsed() > 100) &&
                sinceLast.elapsed() >= settleMs) {
                break;
            }
            // The wait runs the event loop, and with it the simulator that has to take in the
            // request and write the answer. A plain sleep would leave both undone.
            QTest::qWait(2);
        }
        return got;
    }

private:
    // Takes whatever is waiting at this moment. An empty line, an end of file and an error all
    // stop the loop alike, so a lost line shows up in receive() as a timeout.
    void pull(QByteArray& got) {
        char chunk[512];
        ssize_t n;
        while ((n = ::read(fd_, chunk, sizeof chunk)) > 0) {
            got.append(chunk, static_cast<int>(n));
        }
    }
    int fd_ = -1;
};

// The digipeaters are given in the order of the path; leaving them out addresses the target
// directly.
qz4t::RemoteAddress Address(int system, int target, std::vector<int> digipeaters = {}) {
    qz4t::RemoteAddress address;
    address.systemCode = system;
    address.target = target;
    address.digipeaters = std::move(digipeaters);
    return address;
}

// Zero bytes survive the conversion because the length is given, and the judges of the answers
// need the exact size.
std::string Text(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The short delay of 5 ms per hop keeps the tests quick. Other settings stay at their defaults, so
// a test that depends on a delay, fault or echo sets it on the returned config.
DistantModemConfig Modem(int address, int system, int band = 3) {
    DistantModemConfig config;
    config.address = address;
    config.systemCode = system;
    config.band = band;
    config.hopDelayMs = 5;
    return config;
}

// A table whose fields differ from channel to channel.
qz4t::ChannelTable Patterned() {
    // Field 1 must stay the channel number. The others follow c * 29 + f * 11 modulo 256: field 2
    // is 22 in channel 0 and 51 in channel 1. Within a channel these values are all different, and
    // a given field differs between channels, so data that lands one field or one channel off is
    // noticed.
    qz4t::ChannelTable table;
    for (int c = 0; c < qz4t::kChannelCount; ++c) {
        table.set(c, qz4t::ChannelNumber, static_cast<std::uint8_t>(c));
        for (int f = 2; f <= qz4t::kRecordFields; ++f) {
            table.set(c, f, static_cast<std::uint8_t>((c * 29 + f * 11) & 0xFF));
        }
    }
    return table;
}

} // namespace

// Tests that use the line build a fresh simulator, add distant modems, start it and then open a
// Line. The pointers from addDistantModem let them compare what went over the line with the
// modem's own counters and table. Where timing does not matter, the splitter, the DistantModem or
// the settings parser is called directly.
class TestRadioNetwork : public QObject {
    Q_OBJECT
private slots:
    // Bytes that look like the start of a header promising digipeaters must not swallow a
    // local request that follows them whole.
    void localRequestAfterABrokenHeader_data() {
        QTest::addColumn<QByteArray>("garbage");
        // 0x41 reads as the header byte of system code 1, and 0x09 promises nine addresses: eight
        // digipeaters and the target. Two follow here, and the four bytes of the request make six,
        // so a splitter that insisted on the full header would go on waiting with the request
        // inside it.
        QTest::newRow("header of eight digipeaters") << QByteArray::fromHex("4109860c");
        // fromHex skips the space, so the bytes are 03 01 41 09 86 0C: a local start byte that
        // leads nowhere, then the same unfinished header.
        QTest::newRow("after a broken local frame") << QByteArray::fromHex("0301410986 0c");
        QTest::newRow("system code only") << QByteArray::fromHex("7f");
    }
    // Feeds the splitter directly, so no quiet spell helps it to drop the garbage: the request has
    // to be recognised from the bytes alone.
    void localRequestAfterABrokenHeader() {
        QFETCH(QByteArray, garbage);
        qz4tsim::FrameSplitter splitter;
        splitter.feed(garbage);
        QVERIFY(!splitter.next().has_value());
        // The literal is split because a hexadecimal escape takes in every hex digit after it:
        // "\x0305" would be read as one escape, not as three characters.
        const QByteArray request("\x03"
                                 "05\r");
        splitter.feed(request);
        const std::optional<qz4tsim::IncomingFrame> frame = splitter.next();
        QVERIFY(frame.has_value());
        QCOMPARE(int(frame->kind), int(qz4tsim::FrameKind::LocalRead));
        // The frame must hold the request without the garbage in front of it, and the empty buffer
        // checked below shows that the garbage is gone too, not kept for the next frame.
        QCOMPARE(frame->bytes, request);
        QCOMPARE(frame->channel, 5);
        QVERIFY(!splitter.next().has_value());
        QCOMPARE(splitter.buffered(), 0);
    }

    // Two modems share address 2 and differ in system code and band, so the band in an answer
    // tells which of them sent it.
    void onlyTheAddressedModemAnswers() {
        ModemSimulator sim(3);
        sim.setPacing(false);
        DistantModem* two = sim.addDistantModem(Modem(2, 1, 5));
        DistantModem* other = sim.addDistantModem(Modem(2, 4, 6));
        QVERIFY(two && other);
        QVERIFY(sim.start());
        Line line(sim.devicePath());

        line.send(qz4t::RemoteReadRequest(Address(1, 2, {5, 17})));
        // 225 bytes are the modem's address and eight channel blocks of 28 bytes. Unlike local
        // answers they are raw bytes, not hexadecimal text.
        const QByteArray answer = line.receive(225);
        QByteArray expected(1, '\x02');
        for (int c = 0; c < qz4t::kChannelCount; ++c) {
            expected += qz4tsim::ChannelBlockBytes(two->channels(), 5, c);
        }
        QCOMPARE(answer, expected);
        const qz4t::RemoteReadAnswer judged = qz4t::JudgeRemoteReadAnswer(Text(answer), 2);
        QVERIFY(judged.bandSupported());
        QCOMPARE(judged.band, 5);
        // Its defaults carry its own system code and address.
        QCOMPARE(int(two->channels().at(0, qz4t::SysCodeField)), 1);
        QCOMPARE(int(two->channels().at(7, qz4t::ItsAdrField)), 2);
        QCOMPARE(two->lastPath(), (std::vector<int>{5, 17}));
        QCOMPARE(two->readRequests(), 1);
        // A frame for another system code must not even be counted by this modem, though the
        // address is the same.
        QCOMPARE(other->framesReceived(), 0);

        // The other system code at the same address; then addresses nobody holds.
        line.send(qz4t::RemoteReadRequest(Address(4, 2)));
        QCOMPARE(qz4t::JudgeRemoteReadAnswer(Text(line.receive(225)), 2).band, 6);
        line.send(qz4t::RemoteReadRequest(Address(1, 3)));
        // System code 0 is tried as well, to show that it does not work as a wildcard for address
        // 2. This request follows the one before without a pause, so the splitter also has to
        // separate the two.
        line.send(qz4t::RemoteReadRequest(Address(0, 2)));
        QCOMPARE(line.receive(1, 300), QByteArray());
        // The network counts the frames it saw, answered or not: one for each of the two modems
        // and two that nobody took.
        QCOMPARE(sim.remoteFrameCount(), 4);
        QCOMPARE(two->framesReceived(), 1);
        // The local modem still answers its own requests.
        line.send(QByteArray("\x03"
                             "00\r"));
        QCOMPARE(line.receive(58).size(), 58);
        // Remote read requests do not enter this counter: four went over the line, yet it stands
        // at 1 for the single local request.
        QCOMPARE(sim.readRequestCount(), 1);
    }

    // The answer comes after the delay of its path (measured from below only) ...
    void answerWaitsForItsPath() {
        ModemSimulator sim(3); // paced like a 9600-baud line
        DistantModemConfig config = Modem(2, 1);
        // Two digipeaters make three hops, so the answer may start after 300 ms at the earliest.
        // Naming the same digipeater twice still counts as two.
        config.hopDelayMs = 100;
        sim.addDistantModem(config);
        QVERIFY(sim.start());
        Line line(sim.devicePath());
        QElapsedTimer clock;
        clock.start();
        line.send(qz4t::RemoteReadRequest(Address(1, 2, {9, 9})));
        // No settle time here, as it would be added to the measured span and could hide an answer
        // that came too early.
        QCOMPARE(line.receive(225, 20000, 0).size(), 225);
        // 225 bytes at about 1.04 ms each take some 234 ms, and 200 is asked for as a margin.
        // There is no upper limit, because a busy machine may be late without the simulator being
        // wrong.
        QVERIFY2(clock.elapsed() >= 3 * 100 + 200, qPrintable(QString::number(clock.elapsed())));
    }

    // ... and, with the default delay, always inside the utility's wait: the path's delay and
    // the answer's time on a 9600-baud line against the shortest wait (PwSavOff 0).
    void defaultDelayFitsEveryWait() {
        // The times are added up rather than measured: the modem is called directly and reports
        // its delay, so a slow machine cannot make this test fail.
        for (int digipeaters = 0; digipeaters <= qz4t::kMaxDigipeaters; ++digipeaters) {
            DistantModem modem(Modem(2, 1));
            // Modem() sets the 5 ms of the other tests. The default has to be put back, or the
            // test would prove nothing about it.
            modem.config().hopDelayMs = DistantModemConfig::kDefaultHopDelayMs;
            qz4tsim::RemoteFrame frame;
            frame.systemCode = 1;
            frame.target = 2;
            frame.digipeaters.assign(static_cast<std::size_t>(digipeaters), 5);
            for (const auto operation :
                 {qz4t::RemoteOperation::Read, qz4t::RemoteOperation::Write}) {
                const bool read = operation == qz4t::RemoteOperation::Read;
                frame.kind = read ? qz4tsim::RemoteFrame::Read : qz4tsim::RemoteFrame::Write;
                // Integer division drops the fraction, so one is added to round up: 225 bytes give
                // 234 + 1 = 235 ms, and the 7 bytes of an acknowledgement 7 + 1 = 8 ms.
                const int lineMs = ((read ? 225 : 7) * ModemSimulator::kNsPerByte) / 1000000 + 1;
                const int due = modem.receive(frame).delayMs + lineMs;
                QVERIFY2(
                    due < qz4t::RemoteWaitMs(operation, digipeaters, 0),
                    qPrintable(QStringLiteral("%1 digipeaters: %2 ms").arg(digipeaters).arg(due)));
            }
        }
    }

    // Address 200 does not fit in a signed char, so a sign mistake on the way would show. System
    // code 0 and a digipeater exercise the header at the same time.
    void writeFrameLandsByteForByte() {
        ModemSimulator sim(3);
        sim.setPacing(false);
        DistantModem* modem = sim.addDistantModem(Modem(200, 0, 4));
        QVERIFY(sim.start());
        Line line(sim.devicePath());
        const qz4t::ChannelTable table = Patterned();
        line.send(qz4t::RemoteWriteFrame(Address(0, 200, {3}), table, 4));
        const QByteArray ack = line.receive(7);
        for (int c = 0; c < qz4t::kChannelCount; ++c) {
            for (int f = 1; f <= qz4t::kRecordFields; ++f) {
                QCOMPARE(modem->channels().at(c, f), table.at(c, f));
            }
        }
        // 0xC8 is address 200. 0x40 carries band 4 in the high nibble and channel 0 in the low
        // one. Fields 2 to 6 of channel 0 follow, here 22, 33, 44, 55 and 66, which makes seven
        // bytes.
        QByteArray expected("\xC8\x40");
        for (int f = 2; f <= 6; ++f) {
            expected += static_cast<char>(table.at(0, f));
        }
        QCOMPARE(ack, expected);
        QVERIFY(qz4t::JudgeRemoteWriteAck(Text(ack), 200, table).accepted());
        QCOMPARE(modem->writeFrames(), 1);
        // 224 is eight blocks of 28 bytes, so the modem keeps the channel data without the address
        // header.
        QCOMPARE(modem->lastWriteFrame().size(), 224);
    }

    void writeOfAnotherBandIsNotStored() {
        ModemSimulator sim(3);
        sim.setPacing(false);
        DistantModem* modem = sim.addDistantModem(Modem(2, 1, 4));
        QVERIFY(sim.start());
        Line line(sim.devicePath());
        // This has to be a copy: it is compared with the modem's table after the frames have been
        // handled.
        const qz4t::ChannelTable before = modem->channels();
        const qz4t::ChannelTable table = Patterned();
        line.send(qz4t::RemoteWriteFrame(Address(1, 2), table, 3));
        const qz4t::RemoteWriteAck ack = qz4t::JudgeRemoteWriteAck(Text(line.receive(7)), 2, table);
        // Acceptance alone does not mean that the data was stored. The acknowledgement repeats the
        // fields that were sent but names the modem's own band, 4 instead of the 3 of the frame,
        // and that is the sender's one hint.
        QVERIFY(ack.accepted());
        QCOMPARE(ack.band, 4);
        QCOMPARE(modem->channels(), before);

        // A block garbled on the way: ignored.
        std::string garbled = qz4t::RemoteWriteFrame(Address(1, 2), table, 4);
        // Without digipeaters the header takes three bytes, so index 3 + 5 * 28 + 4 = 147 is byte
        // 4 of the block for channel 5. One flipped bit there makes that block's checksum wrong,
        // and the whole frame has to be dropped.
        garbled[3 + 5 * 28 + 4] ^= 0x10;
        line.send(garbled);
        QCOMPARE(line.receive(1, 300), QByteArray());
        QCOMPARE(modem->channels(), before);
        // The counter includes frames that were not stored: the one for band 3 and the garbled
        // one.
        QCOMPARE(modem->writeFrames(), 2);
    }

    void faults_data() {
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<int>("band"); // of an accepted answer
        using R = qz4t::RemoteRefusal;
        // The enumerations travel as int, which spares declaring them as meta types. The default
        // band 3 is the one that Modem() gives, and it is looked at when the answer is accepted.
        const auto row = [](const char* name, bool write, DistantFault fault, int length, R refusal,
                            int band = 3) {
            QTest::newRow(name) << write << static_cast<int>(fault) << length
                                << static_cast<int>(refusal) << band;
        };
        row("read: silence", false, DistantFault::Silence, 0, R::NoAnswer);
        row("read: short", false, DistantFault::ShortAnswer, 224, R::Length);
        row("read: long", false, DistantFault::LongAnswer, 226, R::Length);
        row("read: wrong address", false, DistantFault::WrongAddress, 225, R::Address);
        row("read: bad checksum", false, DistantFault::BadChecksum, 225, R::Checksum);
        // The judge does not refuse a band outside the usual ones. It accepts the answer and
        // reports band 9, so its caller has to look at the band separately.
        row("read: band 9", false, DistantFault::Band9, 225, R::None, 9);
        row("write: short", true, DistantFault::ShortAnswer, 6, R::Length);
        row("write: long", true, DistantFault::LongAnswer, 8, R::Length);
        row("write: wrong address", true, DistantFault::WrongAddress, 7, R::Address);
        row("write: other band", true, DistantFault::AckOtherBand, 7, R::None, 7);
        row("write: differs", true, DistantFault::AckDiffers, 7, R::DiffersFromTable);
    }

    // Each fault spoils the first answer only (fault-count 1); the frame sent again is
    // answered properly.
    void faults() {
        QFETCH(bool, write);
        QFETCH(int, fault);
        QFETCH(int, length);
        QFETCH(int, refusal);
        QFETCH(int, band);
        ModemSimulator sim(3);
        sim.setPacing(false);
        DistantModemConfig config = Modem(2, 1);
        config.fault = static_cast<DistantFault>(fault);
        config.faultCount = 1;
        DistantModem* modem = sim.addDistantModem(config);
        QVERIFY(sim.start());
        Line line(sim.devicePath());
        qz4t::ChannelTable table;
        // The table is built for band 3, the modem's own, so that a write without a fault is a
        // regular one and the fault is the sole reason for a refusal.
        qz4t::FillDefaults(table, 3);
        const std::string frame = write ? qz4t::RemoteWriteFrame(Address(1, 2), table, 3)
                                        : qz4t::RemoteReadRequest(Address(1, 2));
        // Reduces the two kinds of answer to one number. An acknowledgement is judged against the
        // table that was sent, since it repeats some of its fields.
        const auto judge = [&](const QByteArray& answer) {
            return write
                       ? static_cast<int>(qz4t::JudgeRemoteWriteAck(Text(answer), 2, table).refusal)
                       : static_cast<int>(qz4t::JudgeRemoteReadAnswer(Text(answer), 2).refusal);
        };
        const int full = write ? 7 : 225;
        line.send(frame);
        // A silent modem uses up the whole timeout, so that case gets 300 ms. The other rows end
        // by themselves once the line falls quiet.
        const QByteArray first = line.receive(full, length == 0 ? 300 : 3000);
        QCOMPARE(first.size(), length);
        QCOMPARE(judge(first), refusal);
        if (!write && refusal == static_cast<int>(qz4t::RemoteRefusal::None)) {
            QCOMPARE(qz4t::JudgeRemoteReadAnswer(Text(first), 2).band, band);
        }
        // The config leaves the bad block at its default, and the judge must name that one, block
        // 7, not just report some checksum error.
        if (!write && fault == static_cast<int>(DistantFault::BadChecksum)) {
            QCOMPARE(qz4t::JudgeRemoteReadAnswer(Text(first), 2).badBlock, 7);
        }
        if (write && refusal == static_cast<int>(qz4t::RemoteRefusal::None)) {
            QCOMPARE(qz4t::JudgeRemoteWriteAck(Text(first), 2, table).band, band);
        }
        line.send(frame);
        const QByteArray second = line.receive(full);
        QCOMPARE(judge(second), static_cast<int>(qz4t::RemoteRefusal::None));
        // A frame whose answer was spoiled or withheld still counts as received, so both sendings
        // show here.
        QCOMPARE(modem->framesReceived(), 2);
    }

    void silentForTheFirstFrames() {
        ModemSimulator sim(3);
        sim.setPacing(false);
        DistantModemConfig config = Modem(2, 1);
        config.silentFrames = 2;
        sim.addDistantModem(config);
        QVERIFY(sim.start());
        Line line(sim.devicePath());
        for (int frame = 1; frame <= 2; ++frame) {
            line.send(qz4t::RemoteReadRequest(Address(1, 2)));
            // Besides checking the silence, the 200 ms keep the requests apart, as a real sender's
            // repeats would be.
            QCOMPARE(line.receive(1, 200), QByteArray());
        }
        line.send(qz4t::RemoteReadRequest(Address(1, 2)));
        QCOMPARE(line.receive(225).size(), 225);
    }

    // The text column is what must come back, not necessarily what is sent, and firstByte is the
    // address in front of it. A wrong address is one higher, 13 for modem 12, and a wrong text
    // turns ZEF330 into ZEF331.
    void echo_data() {
        QTest::addColumn<int>("lossEvery");
        QTest::addColumn<int>("echoFault");
        QTest::addColumn<QString>("echoed"); // per frame: '+' echoed right, '-' nothing
        QTest::addColumn<int>("firstByte");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("every echo") << 0 << int(EchoFault::None) << "++++" << 12
                                    << QByteArray("This is the string which is transmitted\r\n");
        QTest::newRow("every third lost")
            << 3 << int(EchoFault::None) << "++-++-" << 12 << QByteArray("ZEF330");
        QTest::newRow("wrong text")
            << 0 << int(EchoFault::WrongText) << "++" << 12 << QByteArray("ZEF331");
        QTest::newRow("other address")
            << 0 << int(EchoFault::OtherAddress) << "++" << 13 << QByteArray("ZEF330");
    }

    void echo() {
        QFETCH(int, lossEvery);
        QFETCH(int, echoFault);
        QFETCH(QString, echoed);
        QFETCH(int, firstByte);
        QFETCH(QByteArray, text);
        ModemSimulator sim(3);
        sim.setPacing(false);
        DistantModemConfig config = Modem(12, 1);
        config.echo = true;
        config.echoLossEvery = lossEvery;
        config.echoFault = static_cast<EchoFault>(echoFault);
        DistantModem* modem = sim.addDistantModem(config);
        QVERIFY(sim.start());
        Line line(sim.devicePath());
        // In the wrong-text case the column holds the spoiled echo, so the text to send has to be
        // given here.
        const QByteArray sent = echoFault == int(EchoFault::WrongText) ? "ZEF330" : text;
        for (const QChar expected : echoed) {
            // Going through c_str() stops at a zero byte. The header used here, 41 01 0C, has
            // none; a header with a zero in it would need the length passed along.
            line.send(QByteArray(qz4t::AddressHeader(Address(1, 12)).c_str()) + sent);
            // A link-test text carries neither a length nor an end mark; a quiet line ends it.
            // Waiting for the echo, or 400 ms for a lost one, therefore also keeps the next frame
            // from running into this one.
            const QByteArray echo = line.receive(1 + sent.size(), 400);
            if (expected == QLatin1Char('-')) {
                QCOMPARE(echo, QByteArray());
            } else {
                QCOMPARE(echo, QByteArray(1, static_cast<char>(firstByte)) + text);
            }
        }
        // Lost echoes are part of the total: "++-++-" gives six link-test frames, two of them
        // lost.
        QCOMPARE(modem->linkTestFrames(), echoed.size());
        QCOMPARE(modem->echoesLost(), echoed.count(QLatin1Char('-')));
    }

    void echoFrameInPiecesAndEchoOff() {
        ModemSimulator sim(3);
        sim.setPacing(false);
        DistantModemConfig config = Modem(3, 1);
        config.echo = true;
        sim.addDistantModem(config);
        sim.addDistantModem(Modem(4, 1)); // echo off
        QVERIFY(sim.start());
        Line line(sim.devicePath());
        // Target 3 looks like the start of a local frame; a text arriving in two pieces
        // within the quiet time is one frame.
        line.send(QByteArray("\x41\x01\x03") + "Hello ");
        // The pause must stay shorter than the quiet time that ends a frame. Otherwise the second
        // piece would arrive as a frame of its own.
        QTest::qWait(5);
        line.send(QByteArray("world"));
        // Twelve bytes: the address 3 and the eleven characters of both pieces. An echo split in
        // two would carry the address twice.
        QCOMPARE(line.receive(12), QByteArray("\x03Hello world"));
        line.send(QByteArray("\x41\x01\x04") + "Hello");
        QCOMPARE(line.receive(1, 300), QByteArray());
    }

    // Calls the modem directly, so 200 frames need no waiting, and the pattern depends on nothing
    // but the seed.
    void randomLossFollowsTheSeed() {
        const auto pattern = [](unsigned seed) {
            DistantModemConfig config = Modem(2, 1);
            config.echo = true;
            config.echoLossShare = 0.3;
            config.echoSeed = seed;
            DistantModem modem(config);
            qz4tsim::RemoteFrame frame;
            frame.kind = qz4tsim::RemoteFrame::LinkTest;
            frame.systemCode = 1;
            frame.target = 2;
            frame.payload = "x";
            QString echoes;
            for (int i = 0; i < 200; ++i) {
                // An empty answer stands for a lost echo.
                echoes += modem.receive(frame).bytes.isEmpty() ? '-' : '+';
            }
            return echoes;
        };
        const QString a = pattern(7);
        QCOMPARE(pattern(7), a);
        QVERIFY(pattern(8) != a);
        const int lost = static_cast<int>(a.count(QLatin1Char('-')));
        // A share of 0.3 makes 60 losses out of 200 likely, with a standard deviation of about
        // 6.5, so the limits lie more than four deviations away. As the seed is fixed, the result
        // does not change from run to run.
        QVERIFY2(lost > 30 && lost < 90, qPrintable(QString::number(lost)));
    }

    void parseSpec_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("ok");
        QTest::newRow("address only") << "address=2" << true;
        QTest::newRow("everything")
            << "address=2,system=1,band=5,delay=10,silent=2,fault=short,fault-count=1,"
               "bad-block=3,echo,loss-every=3,loss-share=0.25,seed=9,echo-fault=wrong-text"
            << true;
        QTest::newRow("no address") << "system=1" << false;
        QTest::newRow("address 0") << "address=0" << false;
        // System code 1 goes out as header byte 0x41 and 63 as 0x7F, which leaves no room for 64.
        QTest::newRow("system 64") << "address=2,system=64" << false;
        QTest::newRow("band 9") << "address=2,band=9" << false;
        QTest::newRow("unknown fault") << "address=2,fault=nonsense" << false;
        QTest::newRow("unknown setting") << "address=2,colour=red" << false;
        QTest::newRow("share above 1") << "address=2,loss-share=1.5" << false;
    }

    void parseSpec() {
        QFETCH(QString, settings);
        QFETCH(bool, ok);
        QString error;
        const auto config = qz4tsim::ParseDistantModem(settings, &error);
        QCOMPARE(config.has_value(), ok);
        // The error text must be empty exactly when a config is returned, so a caller may test
        // either.
        QCOMPARE(error.isEmpty(), ok);
        // Picks out the row with the full list of settings. The config may be used without a
        // further check, because the comparison above has already ended the test if it is missing.
        if (settings.startsWith(QLatin1String("address=2,system=1,band=5"))) {
            QCOMPARE(config->band, 5);
            QCOMPARE(config->hopDelayMs, 10);
            QCOMPARE(config->silentFrames, 2);
            QCOMPARE(config->fault, DistantFault::ShortAnswer);
            QCOMPARE(config->faultCount, 1);
            QCOMPARE(config->badBlock, 3);
            QVERIFY(config->echo);
            QCOMPARE(config->echoLossEvery, 3);
            QCOMPARE(config->echoLossShare, 0.25);
            QCOMPARE(config->echoSeed, 9u);
            QCOMPARE(config->echoFault, EchoFault::WrongText);
        }
    }

    // Remote frames the splitter once lost, through the simulator's own line: a write frame
    // whose channel data holds a read request, taken in at the line's pace (a byte at a time);
    // a local frame begun and left before a quiet spell, with a header-like byte and a count
    // behind it, then a remote read request.
    void remoteFramesThroughTheLine_data() {
        QTest::addColumn<bool>("write");
        QTest::newRow("write holding a request, paced") << true;
        QTest::newRow("read after a stale local frame") << false;
    }
    void remoteFramesThroughTheLine() {
        QFETCH(bool, write);
        ModemSimulator sim(3);
        // Pacing is on for the write case alone, so that the splitter sees the frame grow and
        // meets the request inside it before the rest has come.
        sim.setPacing(write);
        DistantModem* modem = sim.addDistantModem(Modem(5, 1));
        QVERIFY(modem);
        QVERIFY(sim.start());
        Line line(sim.devicePath());
        qz4t::ChannelTable table = Patterned();
        const QByteArray request("\x03"
                                 "01\r");
        // Fields 2 to 5 of channel 0 become 03 30 31 0D, a complete local read request for channel
        // 1 in the middle of the write frame.
        for (int f = 2; f <= 5; ++f) {
            table.set(0, f, static_cast<std::uint8_t>(request[f - 2]));
        }
        if (write) {
            line.send(qz4t::RemoteWriteFrame(Address(1, 5), table, 3));
            QVERIFY(qz4t::JudgeRemoteWriteAck(Text(line.receive(7)), 5, table).accepted());
            QCOMPARE(modem->writeFrames(), 1);
        } else {
            // 0x03 opens a local frame, 0x45 looks like the header byte of system code 5, and 0x09
            // like a count of nine addresses. The quiet spell checked next has to clear them, or
            // the remote request would be taken for those addresses.
            line.send(QByteArray("\x03\x45\x09"));
            QCOMPARE(line.receive(1, 100), QByteArray());
            line.send(qz4t::RemoteReadRequest(Address(1, 5)));
            QCOMPARE(line.receive(225).size(), 225);
            QCOMPARE(modem->readRequests(), 1);
        }
        // Holds for both cases: neither the planted bytes nor the stale start byte may be taken
        // for a local request.
        QCOMPARE(sim.readRequestCount(), 0);
    }

    // A hexadecimal letter (a possible header byte) before a local read request, as the end
    // of a broken write frame leaves it: the request is still answered at once.
    void localRequestAfterAHeaderLikeByte() {
        ModemSimulator sim(3);
        sim.setPacing(false);
        QVERIFY(sim.start());
        Line line(sim.devicePath());
        // Read as a remote header, 43 03 30 31 0D would even be complete: system code 3 and three
        // addresses. The splitter must prefer the local request, and without a settle time the
        // read below returns as soon as its answer is in.
        line.send(QByteArray("C\x03"
                             "01\r"));
        QCOMPARE(line.receive(58, 3000, 0).size(), 58);
        QCOMPARE(sim.readRequestCount(), 1);
    }
};

QTEST_MAIN(TestRadioNetwork)
#include "tst_radionetwork.moc"
