// The link engine's local exchanges, driven tick by tick over a scripted port.

#include "LinkFakes.h"

#include "link/engine/LinkEngine.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace qz4t;

namespace {

// A link engine over a scripted port, with a fake host that records what the engine asks of the
// window. The port answers like a working modem unless a test replaces `respond`, and the ticks
// are called by hand, so that most tests need no waiting.
struct Rig {
    FakeHost host;
    // Not owned: the engine holds the port, so this pointer is good only as long as `link` lives.
    FakePort* port;
    std::unique_ptr<LinkEngine> link;
    int modemBand = 3;

    Rig() {
        // The raw pointer has to be taken before the move, which leaves `owned` empty.
        auto owned = std::make_unique<FakePort>();
        port = owned.get();
        link = std::make_unique<LinkEngine>(std::move(owned));
        host.attach(*link);
        // Captures the rig and reads modemBand at each frame, so a test may set another band after
        // construction. The rig must therefore stay where it was built.
        port->respond = [this](const QByteArray& frame) -> QByteArray {
            // A read request has four bytes, with the channel as a digit in the third: '5' there
            // asks for channel 5.
            if (frame.size() == 4 && frame[0] == '\x03') {
                return ModemAnswer(modemBand, frame[2] - '0');
            }
            if (frame.size() == 58) {
                // The acknowledgement is one byte with the band in the high half and 6 in the low
                // half: band 3 gives 3 * 16 + 6 = 0x36, band 7 gives 0x76.
                return QByteArray(1, static_cast<char>(modemBand * 16 + 6));
            }
            return {};
        };
        // Gives each row its own channel number, which the written frames carry: the frame of
        // channel 5 in band 3 begins with the digits 35.
        for (int c = 0; c < kChannelCount; ++c) {
            host.state.table.set(c, ChannelNumber, static_cast<std::uint8_t>(c));
        }
    }

    // Runs the ticks of the exchange until Timer1 is no longer armed.
    void runTicks(int limit = 20) {
        // Calls tick() directly instead of waiting for the timer. The limit stops an exchange that
        // keeps arming Timer1; the timer is then still active and the idle() check of the test
        // fails. During the settling pause Timer1 is not armed, so the loop does nothing.
        while (link->Timer1()->isActive() && limit-- > 0) {
            link->tick();
        }
    }

    // Asks for all signs of an ended exchange together: buttons back on, timer stopped, frames
    // hidden and no exchange in the engine. One left behind would leave the window half locked.
    bool idle() const {
        return host.buttonsEnabled && !link->Timer1()->isActive() && !host.framesShown &&
               link->idle();
    }

    void readCommand() { host.readCommand(*link); }
    void writeCommand() { host.writeCommand(*link); }
    void WriteTableToModem() { host.WriteTableToModem(*link); }
};

// Gives -1 for a frame that is not four bytes long, such as a write frame, so that it matches no
// channel from 0 to 7.
int Channel(const QByteArray& request) {
    return request.size() == 4 ? request[2] - '0' : -1;
}

} // namespace

class TestLocalLink : public QObject {
    Q_OBJECT
private slots:
    void fullReadAdoptsTheModemsBand() {
        Rig rig;
        // With the port already open, the command neither opens it nor pauses, and the first
        // request goes out before readCommand() returns.
        rig.port->opened = true;
        rig.modemBand = 7;
        rig.readCommand();
        QVERIFY(!rig.host.buttonsEnabled);
        QVERIFY(rig.host.framesShown);
        QCOMPARE(rig.link->Timer1()->interval(), LinkEngine::kReadAnswerMs);
        QCOMPARE(rig.link->LinkOperation(), 1);
        rig.runTicks();

        QCOMPARE(rig.port->written.size(), 8);
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(rig.port->written[c], QByteArray::fromStdString(ReadRequest(c)));
            QCOMPARE(int(rig.host.state.table.at(c, ChannelNumber)), c);
            // The scripted answer gives field f of channel c the value c * 10 + f, so field 4 of
            // channel 3 must read 34. A value stored in the wrong row or column shows up at once.
            for (int f = 2; f <= kRecordFields; ++f) {
                QCOMPARE(int(rig.host.state.table.at(c, f)), c * 10 + f);
            }
        }
        QCOMPARE(rig.host.state.currentBand, 7);
        QCOMPARE(rig.host.state.modemBand, 7);
        // The band went from 3 to 7, which turns paste off; readOfTheSameBandKeepsPaste() holds
        // the other case.
        QVERIFY(!rig.host.pasteEnabled);
        QCOMPARE(rig.host.checkBandMenu, 1);
        QCOMPARE(rig.host.disableModelMenu, 1);
        QCOMPARE(rig.host.tableToForm, 1);
        QCOMPARE(rig.host.lastMessage(), QStringLiteral("All Channels are succesfully read"));
        QCOMPARE(rig.host.beeps, 0);
        QCOMPARE(rig.host.lastProgress, 7);
        QCOMPARE(rig.host.progressResets, 1);
        QCOMPARE(rig.host.focus, QStringList{QStringLiteral("ReadData")});
        // The channel counter ends one past the last channel, while the last progress shown is 7.
        QCOMPARE(rig.link->LinkChannel(), 8);
        QVERIFY(rig.idle());
        QCOMPARE(rig.port->opens, 0);
    }

    void readOfTheSameBandKeepsPaste() {
        Rig rig;
        rig.port->opened = true;
        rig.readCommand();
        rig.runTicks();
        QCOMPARE(rig.host.state.currentBand, 3);
        QVERIFY(rig.host.pasteEnabled);
    }

    void readRefusesAnAnswer_data() {
        QTest::addColumn<int>("atChannel");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QByteArray lower = ModemAnswer(3, 5).toLower();
        QByteArray badSum = ModemAnswer(3, 5);
        // Changes the last digit before the closing carriage return into another valid digit.
        // Length and characters stay right, so only the checksum can be the reason for the
        // refusal.
        badSum[56] = badSum[56] == '0' ? '1' : '0';
        QTest::newRow("silence at 0") << 0 << QByteArray() << "No answer from MODEM unit";
        QTest::newRow("silence at 5") << 5 << QByteArray() << "No answer from MODEM unit";
        QTest::newRow("57 characters") << 5 << ModemAnswer(3, 5).left(57)
                                       << "String lenght error: bytes are  57 , expected 58 Bytes";
        QTest::newRow("59 characters") << 5 << ModemAnswer(3, 5) + "\r"
                                       << "String lenght error: bytes are  59 , expected 58 Bytes";
        QTest::newRow("lower-case") << 5 << lower << "String error: character not HEX";
        QTest::newRow("checksum") << 5 << badSum << "Checksum Error: not programmed radiomodem";
        // A whole and correct answer, but for channel 6 when channel 5 was asked.
        QTest::newRow("wrong channel")
            << 5 << ModemAnswer(3, 6) << "Ch. number not matching with current";
        QTest::newRow("band 0") << 5 << ModemAnswer(0, 5)
                                << "Error: band is  0; not supported in this version";
        QTest::newRow("band 9 at 7")
            << 7 << ModemAnswer(9, 7) << "Error: band is  9; not supported in this version";
    }

    void readRefusesAnAnswer() {
        QFETCH(int, atChannel);
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        Rig rig;
        rig.port->opened = true;
        rig.modemBand = 7;
        const ChannelTable before = rig.host.state.table;
        // A copy of the rig's own responder, taken before it is replaced. The new one hands every
        // other channel on to it; calling rig.port->respond there would call itself without end.
        auto modem = rig.port->respond;
        rig.port->respond = [&](const QByteArray& frame) {
            return Channel(frame) == atChannel ? answer : modem(frame);
        };
        rig.readCommand();
        rig.runTicks();

        QCOMPARE(rig.host.lastMessage(), message);
        QCOMPARE(rig.host.beeps, 1);
        QVERIFY(rig.idle());
        // Channels 0 to atChannel were asked and nothing after the refusal: a refusal at channel 5
        // leaves six requests.
        QCOMPARE(rig.port->written.size(), atChannel + 1);
        // The table, the grid and the band stay as they were; only a complete read changes
        // them (the channels accepted before the refusal are not taken either).
        QVERIFY(rig.host.state.table == before);
        QCOMPARE(rig.host.tableToForm, 0);
        QCOMPARE(rig.host.state.currentBand, 3);
        QCOMPARE(rig.host.disableModelMenu, 0);
        QCOMPARE(rig.host.focus, QStringList{QStringLiteral("ReadData")});
        QCOMPARE(rig.host.progressResets, 0); // the bars keep their width
    }

    void theLastAcceptedBandWins() {
        Rig rig;
        rig.port->opened = true;
        rig.port->respond = [](const QByteArray& frame) {
            const int c = Channel(frame);
            // Channels 0 to 6 report band 2 and channel 7 reports band 8. Differing bands within
            // one read are no error.
            return ModemAnswer(c == 7 ? 8 : 2, c);
        };
        rig.readCommand();
        rig.runTicks();
        QCOMPARE(rig.host.state.currentBand, 8);
    }

    void portFailures_data() {
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<int>("op");
        // Counts the calls of the chosen operation from 0, so write call 3 is the fourth frame.
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("sent");
        // The write's own finish disables the model menu, also when sending a frame fails;
        // a failure before the first frame or at an acknowledgement leaves the menu alone.
        QTest::addColumn<bool>("modelMenuOff");
        // The columns hold plain int, so the operations are cast here and cast back in
        // portFailures().
        const int open = int(FakePort::Op::Open);
        const int write = int(FakePort::Op::Write);
        const int read = int(FakePort::Op::Read);
        // Read: opening, the first request, the tick's read, a later request.
        QTest::newRow("read: open 8002") << false << false << open << 0 << 8002
                                         << "Device unavailable, change serial port" << 0 << false;
        QTest::newRow("read: open 8005")
            << false << false << open << 0 << 8005 << "Run-time error, code:  8005" << 0 << false;
        QTest::newRow("read: first request 57")
            << false << true << write << 0 << 57 << "I/O Error, code: 57" << 0 << false;
        // The same number is worded by the place where it occurs. 68 is a plain run-time error
        // while old input is discarded or the port is opened, but "Device unavailable" at a tick;
        // for 8002 it is the other way round between opening and tick.
        QTest::newRow("read: discarding 68")
            << false << true << read << 0 << 68 << "Run-time error, code:  68" << 0 << false;
        QTest::newRow("read: tick 68") << false << true << read << 1 << 68
                                       << "Device unavailable, change serial port" << 1 << false;
        // Read call 0 discards old input before the first request and call 1 belongs to the first
        // tick. Call 3 is reached with two requests sent, so it falls in the second tick.
        QTest::newRow("read: tick 57")
            << false << true << read << 3 << 57 << "I/O Error, code: 57" << 2 << false;
        QTest::newRow("read: tick 8002")
            << false << true << read << 1 << 8002 << "Run-time error, code:  8002" << 1 << false;
        // The frame whose sending fails is not counted as written: calls 0 to 2 went out, call 3
        // failed, so three are expected.
        QTest::newRow("read: request 3, 57")
            << false << true << write << 3 << 57 << "Error code: 57" << 3 << false;
        QTest::newRow("read: request 3, 68")
            << false << true << write << 3 << 68 << "Error code: 68" << 3 << false;
        // Write: the same places.
        QTest::newRow("write: open 8002") << true << false << open << 0 << 8002
                                          << "Device unavailable, change serial port" << 0 << false;
        QTest::newRow("write: open 68")
            << true << false << open << 0 << 68 << "Run-time error, code:  68" << 0 << false;
        QTest::newRow("write: first frame 57")
            << true << true << write << 0 << 57 << "I/O Error, code: 57" << 0 << false;
        QTest::newRow("write: tick 68") << true << true << read << 1 << 68
                                        << "Device unavailable, change serial port" << 1 << false;
        // Two spaces before the number, where the read's message for a later request has one. The
        // texts are compared character by character, so the difference has to stay.
        QTest::newRow("write: frame 5, 57")
            << true << true << write << 5 << 57 << "Error code:  57" << 5 << true;
    }

    void portFailures() {
        QFETCH(bool, write);
        QFETCH(bool, portOpen);
        QFETCH(int, op);
        QFETCH(int, call);
        QFETCH(int, number);
        QFETCH(QString, message);
        QFETCH(int, sent);
        QFETCH(bool, modelMenuOff);
        Rig rig;
        rig.port->opened = portOpen;
        // Set before the command, because opening and the first frame can fail inside the command
        // itself, before the first tick.
        rig.port->failure = FakePort::Failure{FakePort::Op(op), call, number};
        if (write) {
            rig.writeCommand();
        } else {
            rig.readCommand();
        }
        rig.runTicks();
        QCOMPARE(rig.host.lastMessage(), message);
        // A failing port gives a message without a beep; the beep belongs to answers that were
        // refused.
        QCOMPARE(rig.host.beeps, 0);
        QVERIFY(rig.idle());
        QCOMPARE(rig.port->written.size(), sent);
        QCOMPARE(rig.host.state.comPort, 1);
        QCOMPARE(rig.host.disableModelMenu, modelMenuOff ? 1 : 0);
    }

    void settlingPauseOnlyWhenOpening() {
        Rig rig;
        rig.host.state.comPort = 5;
        // The port is closed here, so the command opens it, with the host's port number, and
        // starts the settling pause instead of sending.
        rig.readCommand();
        QCOMPARE(rig.port->opens, 1);
        QCOMPARE(rig.port->number, 5);
        QCOMPARE(rig.port->settings, QStringLiteral("9600,n,8,1"));
        // The window keeps running: nothing is sent before the pause has passed.
        QVERIFY(rig.link->settleTimer()->isActive());
        QVERIFY(rig.port->written.isEmpty());
        QVERIFY(!rig.host.buttonsEnabled);
        // Runs the event loop until the settling timer has fired and the first request is out.
        QTRY_COMPARE_WITH_TIMEOUT(rig.port->written.size(), 1, 2000);
        QVERIFY(rig.link->Timer1()->isActive());
        // Timer1 was started by the event loop and is stopped to keep the rest under the test's
        // control. The runTicks() after it finds no armed timer and does nothing; the single
        // tick() judges the first answer and arms the timer again, and the last runTicks()
        // finishes the read.
        rig.link->Timer1()->stop();
        rig.runTicks();
        rig.link->tick();
        rig.runTicks();
        QVERIFY(rig.idle());

        const int before = static_cast<int>(rig.port->written.size());
        // The port stayed open after the first read, so this one opens nothing, skips the pause
        // and sends its first request within the call.
        rig.readCommand();
        QCOMPARE(rig.port->opens, 1);
        QVERIFY(!rig.link->settleTimer()->isActive());
        QCOMPARE(rig.port->written.size(), before + 1);
        rig.runTicks();
        QCOMPARE(rig.host.lastMessage(), QStringLiteral("All Channels are succesfully read"));
    }

    void closingDuringThePauseSendsNothing() {
        Rig rig;
        rig.writeCommand();
        QVERIFY(rig.link->settleTimer()->isActive());
        rig.link->shutdown();
        // Twice the pause, so that a settling timer still running after shutdown() would have
        // fired and sent a frame.
        QTest::qWait(2 * LinkEngine::kSettleMs);
        QVERIFY(rig.port->written.isEmpty());
        QVERIFY(!rig.port->opened);
    }

    void fullWrite() {
        Rig rig;
        rig.port->opened = true;
        rig.writeCommand();
        // The command takes the form into the table before it sends; WriteTableToModem() skips
        // this step.
        QCOMPARE(rig.host.formToTable, 1);
        QCOMPARE(rig.host.encodePowerSave, 1);
        QVERIFY(!rig.host.buttonsEnabled);
        QCOMPARE(rig.link->Timer1()->interval(), LinkEngine::kWriteAckMs);
        QCOMPARE(rig.link->LinkOperation(), 0);
        rig.runTicks();
        QCOMPARE(rig.port->written.size(), 8);
        // One lead byte, band 3 and channel 5 as digits, fifty zeros, the checksum and a carriage
        // return make 58 bytes. With 0x35 as the only value that is not zero, the checksum is
        // 0035.
        const std::string channel5 =
            std::string("\x03") + "35" + std::string(50, '0') + "0035" + "\x0D";
        QCOMPARE(rig.port->written[5], QByteArray::fromStdString(channel5));
        // The checksum is also stored in the table, not only put into the frame.
        QCOMPARE(int(rig.host.state.table.at(5, ChecksumLow)), 0x35);
        QCOMPARE(rig.host.lastMessage(), QStringLiteral("All channels are successfully written"));
        QCOMPARE(rig.host.disableModelMenu, 1);
        QCOMPARE(rig.host.beeps, 0);
        QCOMPARE(rig.host.focus, QStringList{QStringLiteral("WriteData")});
        QVERIFY(rig.idle());
    }

    void writeRefusesAnAcknowledgement_data() {
        QTest::addColumn<QByteArray>("ack");
        QTest::addColumn<QString>("message");
        QTest::newRow("silence") << QByteArray() << "No answer from MODEM unit";
        // The high half is band 3, which would be right, but the low half is 5 where 6 is
        // expected.
        QTest::newRow("0x35") << QByteArray("\x35") << "Answer: 35 Expected 6 (ACK)";
        // Each byte alone would be a good acknowledgement. Two of them are refused because exactly
        // one is expected, and the message shows the first.
        QTest::newRow("two characters") << QByteArray("\x36\x36") << "Answer: 36 Expected 6 (ACK)";
        QTest::newRow("band 0") << QByteArray("\x06")
                                << "Error: band is  0; not supported in this version";
        QTest::newRow("band 9") << QByteArray("\x96")
                                << "Error: band is  9; not supported in this version";
    }

    void writeRefusesAnAcknowledgement() {
        QFETCH(QByteArray, ack);
        QFETCH(QString, message);
        Rig rig;
        rig.port->opened = true;
        int frames = 0;
        auto modem = rig.port->respond;
        rig.port->respond = [&](const QByteArray& frame) {
            // The count rises after the comparison, so frames 0 to 4 are acknowledged by the rig's
            // modem and the sixth, channel 5, gets the row's answer. That is why six frames are
            // expected below.
            return frames++ == 5 ? ack : modem(frame);
        };
        rig.writeCommand();
        rig.runTicks();
        QCOMPARE(rig.host.lastMessage(), message);
        QCOMPARE(rig.host.beeps, 1);
        QCOMPARE(rig.port->written.size(), 6);
        // A refused acknowledgement changes nothing in the window, even when it names another
        // band. Bands 0 and 9 are refused as unsupported and do not take the path of
        // bandMismatch().
        QCOMPARE(rig.host.state.currentBand, 3);
        QCOMPARE(rig.host.loadDefaults, 0);
        QCOMPARE(rig.host.disableModelMenu, 0);
        QVERIFY(rig.host.boxes.isEmpty());
        QCOMPARE(rig.host.focus, QStringList{QStringLiteral("WriteData")});
        QCOMPARE(rig.host.progressResets, 0);
        QVERIFY(rig.idle());
    }

    void bandMismatch() {
        Rig rig;
        rig.port->opened = true;
        int frames = 0;
        rig.port->respond = [&](const QByteArray&) {
            // The third acknowledgement names band 7, the others band 3, the band of the table.
            // The write stops there with three frames sent.
            return QByteArray(1, frames++ == 2 ? '\x76' : '\x36');
        };
        rig.writeCommand();
        rig.runTicks();
        const QString text =
            QStringLiteral("Bands do not match, please reinsert values and press WRITE again");
        QCOMPARE(rig.port->written.size(), 3);
        QCOMPARE(rig.host.state.currentBand, 7);
        QCOMPARE(rig.host.state.modemBand, 7);
        QCOMPARE(rig.host.checkBandMenu, 1);
        QCOMPARE(rig.host.disableModelMenu, 1);
        // The engine adopts the modem's band and has the defaults loaded for it, so the user has
        // to enter the values again, as the message says.
        QCOMPARE(rig.host.loadDefaults, 1);
        QVERIFY(!rig.host.pasteEnabled);
        QCOMPARE(rig.host.beeps, 1);
        QCOMPARE(rig.host.lastMessage(), text);
        QCOMPARE(rig.host.boxes, QStringList{QStringLiteral("Band mismatch|") + text});
        QCOMPARE(rig.host.focus, QStringList{QStringLiteral("WriteData")});
        QCOMPARE(rig.host.progressResets, 0);
        QVERIFY(rig.idle());
    }

    void writeTableToModem_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("Step 1") << 0;
        QTest::newRow("Step 2") << 1;
        QTest::newRow("Step 3") << 2;
        // Any page that is none of the three steps; the table is then written unchanged, as on
        // Step 2.
        QTest::newRow("another tab") << -1;
    }

    void writeTableToModem() {
        QFETCH(int, page);
        Rig rig;
        rig.port->opened = true;
        rig.host.linkTestPage = page;
        ChannelTable& table = rig.host.state.table;
        // Only the low half of this value reaches the link test: 0xC5 gives system code 5 on Step
        // 1.
        table.set(0, SysCodeField, 0xC5);
        table.set(0, PwSavOffField, 30);
        for (int c = 0; c < 8; ++c) {
            table.set(c, DteFormat, 0x17);
            table.set(c, ChannelOptions, 0x02);
            table.set(c, TimeDtxField, 10);
            table.set(c, RepeatField, 5);
        }
        int configured = 0;
        int restored = 0;
        // Counts the signals, since they must come once at most and only on their own page:
        // configured on Step 1, restored on Step 3.
        connect(rig.link.get(), &LinkEngine::linkTestConfigured, [&] { ++configured; });
        connect(rig.link.get(), &LinkEngine::linkTestRestored, [&] { ++restored; });

        rig.WriteTableToModem();
        // The table is sent as it stands, without taking the form first, so that the form cannot
        // overwrite it.
        QCOMPARE(rig.host.formToTable, 0);
        QCOMPARE(rig.host.encodePowerSave, 1);
        QVERIFY(!rig.host.framesShown);
        QCOMPARE(rig.port->opens, 0);
        rig.runTicks();
        QCOMPARE(rig.port->written.size(), 8);
        const bool step1 = page == 0;
        // On the other pages the link test's values are 1 and 0, whatever channel 0 holds.
        QCOMPARE(rig.link->LinkTestSysCode(), step1 ? 5 : 1);
        QCOMPARE(rig.link->LinkTestPwSavOff(), step1 ? 30 : 0);
        for (int c = 0; c < 8; ++c) {
            // On Step 1 these four fields are replaced in all eight channels of the host's own
            // table, not just in the frames sent. On the other pages they keep what was set above.
            QCOMPARE(int(table.at(c, DteFormat)), step1 ? 6 : 0x17);
            QCOMPARE(int(table.at(c, ChannelOptions)), step1 ? 0x50 : 0x02);
            QCOMPARE(int(table.at(c, TimeDtxField)), step1 ? 255 : 10);
            QCOMPARE(int(table.at(c, RepeatField)), step1 ? 0 : 5);
            const QByteArray frame = rig.port->written[c];
            // Position 35 lies behind the lead byte and seventeen pairs of digits, where the frame
            // carries DteFormat. It shows that the replaced values were already in the table when
            // the frames were built.
            QCOMPARE(frame.mid(35, 2), QByteArray(step1 ? "06" : "17"));
        }
        QCOMPARE(configured, step1 ? 1 : 0);
        QCOMPARE(restored, page == 2 ? 1 : 0);
        QCOMPARE(rig.host.lastMessage(), QStringLiteral("All channels are successfully written"));
        QVERIFY(rig.idle());
    }

    void writeTableToModemOnAClosedPort() {
        Rig rig;
        // Unlike the read and write commands, this one does not open a closed port but reports the
        // error and ends.
        rig.WriteTableToModem();
        QCOMPARE(rig.host.lastMessage(), QStringLiteral("Run-time error, code:  8012"));
        QCOMPARE(rig.port->opens, 0);
        QVERIFY(rig.idle());
        rig.port->opened = true;
        rig.port->failure = FakePort::Failure{FakePort::Op::Write, 0, 57};
        rig.WriteTableToModem();
        QCOMPARE(rig.host.lastMessage(), QStringLiteral("I/O Error, code:  57"));
        QVERIFY(rig.idle());
    }

    void readOnLinkTestStep1SavesBeforeTheFinish() {
        Rig rig;
        rig.port->opened = true;
        rig.host.linkTestPage = 0;
        // Starts as true, so the check below fails both when the signal is missing and when it
        // comes after the buttons were turned on again.
        bool buttonsAtSave = true;
        int saves = 0;
        connect(rig.link.get(), &LinkEngine::readCompletedOnLinkTestStep1, [&] {
            ++saves;
            buttonsAtSave = rig.host.buttonsEnabled;
        });
        rig.readCommand();
        rig.runTicks();
        QCOMPARE(saves, 1);
        QVERIFY(!buttonsAtSave);
        // On Step 1 the focus is left alone, while an ordinary read moves it to ReadData.
        QVERIFY(rig.host.focus.isEmpty());
        QVERIFY(rig.idle());
    }

    // Judged early, an answer goes to the same checks as soon as it is whole, and the next
    // request goes out at once; a partial answer waits for the rest or for the window's end.
    void earlyCompletion_data() {
        QTest::addColumn<bool>("write");
        QTest::addColumn<QList<QByteArray>>("pieces"); // what arrives for channel 2
        QTest::addColumn<bool>("atOnce");              // judged without waiting for the tick
        QTest::addColumn<QString>("message");          // empty: the exchange goes on
        const QByteArray answer = ModemAnswer(3, 2);
        QTest::newRow("read, whole") << false << QList<QByteArray>{answer} << true << QString();
        QTest::newRow("read, in two pieces")
            << false << QList<QByteArray>{answer.left(30), answer.mid(30)} << true << QString();
        // 56 characters and a carriage return make 57. The carriage return ends the answer, so it
        // is judged at once although it is too short.
        QTest::newRow("read, short but ended")
            << false << QList<QByteArray>{answer.left(56) + "\r"} << true
            << "String lenght error: bytes are  57 , expected 58 Bytes";
        QTest::newRow("read, lower case") << false << QList<QByteArray>{answer.toLower()} << true
                                          << "String error: character not HEX";
        // Twenty characters without a carriage return could still be continued, so only the end of
        // the window decides.
        QTest::newRow("read, a part, then the window ends")
            << false << QList<QByteArray>{answer.left(20)} << false
            << "String lenght error: bytes are  20 , expected 58 Bytes";
        QTest::newRow("read, nothing")
            << false << QList<QByteArray>{} << false << "No answer from MODEM unit";
        QTest::newRow("write, acknowledged")
            << true << QList<QByteArray>{"\x36"} << true << QString();
        // Both bytes come in one arrival, so they are judged together.
        QTest::newRow("write, two at once")
            << true << QList<QByteArray>{"\x36\x36"} << true << "Answer: 36 Expected 6 (ACK)";
        QTest::newRow("write, 0x35")
            << true << QList<QByteArray>{"\x35"} << true << "Answer: 35 Expected 6 (ACK)";
    }

    void earlyCompletion() {
        QFETCH(bool, write);
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(bool, atOnce);
        QFETCH(QString, message);
        Rig rig;
        rig.port->opened = true;
        rig.link->setEarlyCompletion(true);
        const auto modem = rig.port->respond;
        rig.port->respond = {}; // everything arrives through arrive()
        // Lets the rig's modem answer the frame sent last. With early completion this alone brings
        // out the next frame, without a tick.
        const auto answerLast = [&] { rig.port->arrive(modem(rig.port->written.last())); };
        if (write) {
            rig.writeCommand();
        } else {
            rig.readCommand();
        }
        answerLast();
        answerLast();
        // Channels 0 and 1 are answered, so the third frame, for channel 2, is waiting for the
        // row's pieces.
        QCOMPARE(rig.port->written.size(), 3);
        for (const QByteArray& piece : pieces) {
            rig.port->arrive(piece);
        }
        // An answer judged early shows in one of two ways: refused, the engine is idle; accepted,
        // the fourth frame is out. If neither holds, the engine is still waiting.
        QCOMPARE(rig.link->idle() || rig.port->written.size() == 4, atOnce);
        if (!atOnce) {
            rig.link->tick(); // the window has ended
        }
        if (message.isEmpty()) {
            while (!rig.link->idle()) {
                answerLast();
            }
            QCOMPARE(rig.port->written.size(), 8);
            QCOMPARE(rig.host.beeps, 0);
            QVERIFY(rig.host.lastMessage().startsWith(QStringLiteral("All ")));
        } else {
            QCOMPARE(rig.host.lastMessage(), message);
            QCOMPARE(rig.host.beeps, 1);
            QCOMPARE(rig.port->written.size(), 3);
        }
        QVERIFY(rig.idle());
    }

    // A kind of exchange defined outside the engine: started with run(), driven by Timer1
    // and the port's arrivals, ended by itself or by cancel().
    void anotherKindOfExchange() {
        // Writes each call of the engine into a log, so that the test can compare the calls and
        // their order. The log is the test's own list and must outlive the probe.
        struct Probe : LinkExchange {
            QStringList& log;
            bool* destroyed = nullptr;
            explicit Probe(QStringList& l, bool* d = nullptr) : log(l), destroyed(d) {}
            ~Probe() override {
                if (destroyed != nullptr) {
                    *destroyed = true;
                }
            }
            void begin(LinkEngine&) override { log << "begin"; }
            void start(LinkEngine& engine) override {
                log << "start";
                engine.sendFrame("probe", 1000);
            }
            void timerTick(LinkEngine& engine) override {
                log << "tick:" + engine.port().readAll();
                // Arming the timer again keeps the exchange alive after a tick, so that it can be
                // ended by cancel() below.
                engine.armTimer1(500);
            }
            void bytesArrived(LinkEngine&) override { log << "arrived"; }
            void cancelled(LinkEngine&) override { log << "cancelled"; }
            // Chooses whose wording is used when the start fails; here that of the read command.
            LinkStep startFailureStep() const override { return LinkStep::ReadCommand; }
        };
        Rig rig;
        rig.port->respond = [](const QByteArray&) { return QByteArray("echo"); };
        QStringList log;
        LinkEngine::PortUse use;
        // Without the pause, start() is called inside run() even though the port has just been
        // opened.
        use.settle = false;
        use.portNumber = 4;
        QVERIFY(rig.link->run(std::make_unique<Probe>(log), use));
        QCOMPARE(rig.port->number, 4);
        QVERIFY(!rig.link->idle());
        QVERIFY(!rig.host.buttonsEnabled);
        QCOMPARE(rig.link->Timer1()->interval(), 1000);
        // One exchange at a time.
        QVERIFY(!rig.link->run(std::make_unique<Probe>(log), use));
        // Refused as well while the probe runs: the list of frames written still holds the probe's
        // only.
        rig.readCommand();
        QCOMPARE(rig.port->written, QList<QByteArray>{"probe"});
        rig.port->arrive("x");
        rig.link->tick();
        QCOMPARE(rig.link->Timer1()->interval(), 500);
        rig.link->cancel();
        QVERIFY(rig.idle());
        rig.link->tick(); // no exchange: nothing happens
        // The scripted "echo" and the "x" arriving later wait in the port until the tick reads
        // both, hence "echox". The second probe has left no trace, so a refused exchange is not
        // even begun.
        QCOMPARE(log, QStringList({"begin", "start", "arrived", "tick:echox", "cancelled"}));
        // The port's failure while starting is reported in the exchange's wording.
        rig.port->opened = false;
        // Opening call 0 was the first run's, so call 1 is the one that has to fail now.
        rig.port->failure = FakePort::Failure{FakePort::Op::Open, 1, 8002};
        // run() returns true although the port cannot be opened: the exchange was accepted, and
        // the failure is reported by message.
        QVERIFY(rig.link->run(std::make_unique<Probe>(log), use));
        QCOMPARE(rig.host.lastMessage(), QStringLiteral("Device unavailable, change serial port"));
        QVERIFY(rig.idle());

        // Ended from outside the engine (the exchange's own timer): it is destroyed only
        // once the function that ended it has returned.
        rig.port->opened = true;
        bool destroyed = false;
        QVERIFY(rig.link->run(std::make_unique<Probe>(log, &destroyed), use));
        rig.link->finish();
        QVERIFY(rig.idle());
        // Destroying the exchange inside finish() would pull the object away from under its own
        // function when that function made the call. The deletion waits for the event loop, which
        // QTRY_VERIFY runs.
        QVERIFY(!destroyed);
        QTRY_VERIFY(destroyed);
    }

    // Whatever the line delivers, every exchange ends with the link idle.
    void anyBytesEndTheExchange() {
        // A fixed seed gives the same bytes in each run, so a round that fails can be repeated.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 400; ++round) {
            Rig rig;
            rig.port->opened = true;
            rig.port->respond = [&](const QByteArray& frame) {
                // Kind 0 answers correctly, kinds 1 and 2 send up to 69 random bytes and kind 3 up
                // to 4999. The length may also be 0, which is silence.
                const int kind = random.bounded(4);
                if (kind == 0) {
                    const int c = Channel(frame);
                    return frame.size() == 4 ? ModemAnswer(3, c < 0 ? 0 : c) : QByteArray("\x36");
                }
                QByteArray noise(random.bounded(kind == 3 ? 5000 : 70), '\0');
                for (char& ch : noise) {
                    ch = static_cast<char>(random.bounded(256));
                }
                return noise;
            };
            // Even rounds read and odd rounds write, 200 of each.
            if (round % 2 == 0) {
                rig.readCommand();
            } else {
                rig.writeCommand();
            }
            // Twice the usual limit and well above the eight ticks of a complete exchange; one
            // still running after that fails the idle() check.
            rig.runTicks(40);
            QVERIFY(rig.idle());
            QVERIFY(!rig.host.lastMessage().isEmpty());
        }
    }
};

QTEST_MAIN(TestLocalLink)
#include "tst_locallink.moc"
