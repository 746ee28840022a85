// The course of a remote read and write, call by call as the answer timer ticks: frames sent
// again after a refused or missing answer, the give-up after five frames, the endings.

#include "core/model/ChannelTable.h"
#include "core/model/Defaults.h"
#include "core/remote/RemoteProcedure.h"

#include <QtTest>

#include <string>

using namespace qz4t;
using Kind = RemoteStep::Kind;

namespace {

// The arguments follow the order of the frame header: system, digipeaters, target. RemoteAttempt
// keeps its initial value, from which the first step counts to 1.
RemoteState Confirmed(const char* system, const char* digi, const char* target,
                      const char* pwSavOff) {
    RemoteState state;
    state.RemoteDialogResult = RemoteState::kDialogConfirmed;
    state.RemoteSystemText = system;
    state.RemoteTargetText = target;
    state.RemotePwSavOffText = pwSavOff;
    state.DigiAddressBlock = digi;
    return state;
}

std::string ReadAnswer(int address, const ChannelTable& table, int band) {
    std::string answer(1, static_cast<char>(address));
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelBlock block = MakeChannelBlock(table, c, band);
        // The length is given because blocks may contain zero bytes.
        answer.append(reinterpret_cast<const char*>(block.data()), block.size());
    }
    return answer;
}

std::string Ack(int address, int band, const ChannelTable& table) {
    // The braces list the two characters of the string: the address, then the band in the high
    // nibble, so band 3 gives 0x30. The low nibble stays 0.
    std::string ack{static_cast<char>(address), static_cast<char>(band * 16)};
    for (int f = 2; f <= 6; ++f) {
        ack += static_cast<char>(table.at(0, f));
    }
    return ack;
}

ChannelTable Defaults(int band) {
    ChannelTable table;
    FillDefaults(table, band);
    return table;
}

} // namespace

class TestRemoteProcedure : public QObject {
    Q_OBJECT
private slots:
    // Each test keeps one RemoteState across its calls. A call hands over what has arrived since
    // the last frame, and an empty string means that nothing did.
    void silentTargetGivesUpAfterFiveFrames_data() {
        QTest::addColumn<bool>("write");
        QTest::newRow("read") << false;
        QTest::newRow("write") << true;
    }

    void silentTargetGivesUpAfterFiveFrames() {
        QFETCH(bool, write);
        RemoteState state = Confirmed("5", "", "12", "0");
        const ChannelTable table = Defaults(3);
        int prepared = 0;
        // Both directions run through one call on the same state, so the attempts add up. The last
        // argument of the write step is a callback, counted here to see when the table would be
        // refreshed.
        const auto call = [&] {
            return write ? RemoteWriteStep(state, "", table, 3, [&] { ++prepared; })
                         : RemoteReadStep(state, "");
        };
        for (int attempt = 1; attempt <= 5; ++attempt) {
            const RemoteStep step = call();
            QCOMPARE(step.kind, Kind::Send);
            QCOMPARE(step.attempt, attempt);
            QCOMPARE(state.RemoteAttempt, attempt);
            // Without digipeaters and with P 0 the wait is the bare base time of the operation.
            QCOMPARE(step.waitMs, write ? 3500 : 1500);
            // Three header bytes are followed by 8 * 28 = 224 bytes for a write, or by 56 for a
            // read.
            QCOMPARE(step.frame.size(), static_cast<std::size_t>(write ? 227 : 59));
            QCOMPARE(QString::fromStdString(step.message),
                     write ? QStringLiteral("Wait - Writing in progress")
                           : QStringLiteral("Wait - Reading in progress"));
            // The first call also gets an empty answer, but nothing had been sent before it, so it
            // is no refusal. From the second call on, the same empty string means silence.
            QCOMPARE(step.refused, attempt == 1 ? RemoteRefusal::None : RemoteRefusal::NoAnswer);
        }
        // The sixth call judges the silence after the fifth frame. It raises the counter to 6,
        // which is past the limit, and ends the procedure.
        const RemoteStep last = call();
        QCOMPARE(last.kind, Kind::NoAnswer);
        QVERIFY(last.finished());
        QCOMPARE(QString::fromStdString(last.message), QStringLiteral("No answer from MODEM unit"));
        QCOMPARE(state.RemoteAttempt, 6);
        // The table is refreshed from the grid at each of the six calls that build a frame.
        QCOMPARE(prepared, write ? 6 : 0);
    }

    void refusedReadAnswersAreSentAgain_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("refusal");
        const std::string good = ReadAnswer(12, Defaults(5), 5);
        std::string badSum = good;
        // The last byte is the low checksum byte of block 7; length, address and the other blocks
        // stay right, so only the checksum can be the reason.
        badSum.back() = static_cast<char>(badSum.back() ^ 0x01);
        const auto bytes = [](const std::string& s) {
            return QByteArray(s.data(), static_cast<int>(s.size()));
        };
        QTest::newRow("224 bytes") << bytes(good.substr(0, 224)) << int(RemoteRefusal::Length);
        QTest::newRow("226 bytes") << bytes(good + "x") << int(RemoteRefusal::Length);
        QTest::newRow("from 13") << bytes(ReadAnswer(13, Defaults(5), 5))
                                 << int(RemoteRefusal::Address);
        QTest::newRow("bad checksum in block 7") << bytes(badSum) << int(RemoteRefusal::Checksum);
    }

    void refusedReadAnswersAreSentAgain() {
        QFETCH(QByteArray, answer);
        QFETCH(int, refusal);
        RemoteState state = Confirmed("5", "", "12", "0");
        const RemoteStep first = RemoteReadStep(state, "");
        const RemoteStep again =
            RemoteReadStep(state, std::string(answer.constData(), answer.size()));
        QCOMPARE(again.kind, Kind::Send);
        // A refusal must repeat the identical frame; only the attempt number moves on.
        QCOMPARE(again.frame, first.frame);
        QCOMPARE(again.attempt, 2);
        QCOMPARE(int(again.refused), refusal);
        // The right answer to the second frame ends the read.
        const RemoteStep done = RemoteReadStep(state, ReadAnswer(12, Defaults(5), 5));
        QCOMPARE(done.kind, Kind::Read);
        QCOMPARE(done.band, 5);
        // An accepted answer does not count as a further attempt: two frames were sent, so the
        // number stays 2.
        QCOMPARE(done.attempt, 2);
    }

    void readEndings() {
        RemoteState state = Confirmed("0", "005017", "200", "50");
        const RemoteStep first = RemoteReadStep(state, "");
        QCOMPARE(QByteArray::fromStdString(first.frame.substr(0, 5)),
                 QByteArray("\x40\x03\x05\x11\xC8"));
        // Two digipeaters make three times the base time, and P 50 adds four times 200 + 10 * 50 =
        // 700 ms: 4500 + 2800 = 7300.
        QCOMPARE(first.waitMs, 1500 * 3 + 4 * 700);
        const RemoteStep read = RemoteReadStep(state, ReadAnswer(200, Defaults(7), 7));
        QCOMPARE(read.kind, Kind::Read);
        QCOMPARE(QString::fromStdString(read.message),
                 QStringLiteral("All Channels are succesfully read"));
        QCOMPARE(read.answer.band, 7);

        RemoteState nine = Confirmed("0", "", "200", "0");
        // This call sends the first frame, so that the next one can bring the answer to it.
        RemoteReadStep(nine, "");
        const RemoteStep band9 = RemoteReadStep(nine, ReadAnswer(200, Defaults(3), 9));
        // The answer itself is well formed, so asking again would not help: an unsupported band
        // ends the read at the first answer.
        QCOMPARE(band9.kind, Kind::UnsupportedBand);
        QCOMPARE(band9.band, 9);
        QCOMPARE(QString::fromStdString(band9.message),
                 QStringLiteral("Error: band is  9; not supported in this version"));
    }

    void writeEndings() {
        const ChannelTable table = Defaults(3);
        RemoteState state = Confirmed("1", "", "2", "0");
        // The refresh callback is optional and left out here.
        const RemoteStep first = RemoteWriteStep(state, "", table, 3);
        QCOMPARE(first.frame, RemoteWriteFrame(AddressOf(state), table, 3));

        // Bytes that differ from the table: sent again.
        ChannelTable other = table;
        // The changed field has to be one of fields 2 to 6 of channel 0, the only ones an
        // acknowledgement repeats; a change elsewhere would go unnoticed. The cast lets 255 wrap
        // to 0, which still differs.
        other.set(0, RxCountBLow, static_cast<std::uint8_t>(table.at(0, RxCountBLow) + 1));
        QCOMPARE(RemoteWriteStep(state, Ack(2, 3, other), table, 3).kind, Kind::Send);
        const RemoteStep written = RemoteWriteStep(state, Ack(2, 3, table), table, 3);
        QCOMPARE(written.kind, Kind::Written);
        QCOMPARE(QString::fromStdString(written.message),
                 QStringLiteral("All Channels are succesfully Write"));
        QCOMPARE(written.attempt, 2);

        // Another band: not sent again.
        RemoteState mismatch = Confirmed("1", "", "2", "0");
        RemoteWriteStep(mismatch, "", table, 3);
        // Address and field bytes match the table, which leaves the band, 5 instead of 3, as the
        // only difference.
        const RemoteStep band = RemoteWriteStep(mismatch, Ack(2, 5, table), table, 3);
        QCOMPARE(band.kind, Kind::BandMismatch);
        QCOMPARE(band.band, 5);
        QCOMPARE(QString::fromStdString(band.message),
                 QStringLiteral("Write error: band do not match. Please read data before write"));
        // The counter stays at 1: the mismatch ended the write without another frame.
        QCOMPARE(mismatch.RemoteAttempt, 1);
    }
};

QTEST_GUILESS_MAIN(TestRemoteProcedure)
#include "tst_remoteprocedure.moc"
