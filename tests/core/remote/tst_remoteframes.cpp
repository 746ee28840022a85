// The remote frames: header, wake blocks, channel blocks, the judging of the read answer and of
// the write acknowledgement, the wait time and the remote texts.

#include "core/model/ChannelTable.h"
#include "core/model/Defaults.h"
#include "core/remote/RemoteFrames.h"

#include <QtTest>

#include <string>

using namespace qz4t;

namespace {

// The size is passed explicitly, so zero bytes inside a frame survive instead of ending the text.
QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

std::string Block(const ChannelBlock& block) {
    return std::string(reinterpret_cast<const char*>(block.data()), block.size());
}

// A table whose fields differ from channel to channel and from field to field.
ChannelTable Patterned() {
    ChannelTable table;
    // Field f of channel c holds (c * 31 + f * 7) & 0xFF, so channel 7, field 26 gives 217 + 182 =
    // 399, cut to 143. Field 1 stays the plain channel number.
    for (int c = 0; c < kChannelCount; ++c) {
        table.set(c, ChannelNumber, static_cast<std::uint8_t>(c));
        for (int f = 2; f <= kFieldCount; ++f) {
            table.set(c, f, static_cast<std::uint8_t>((c * 31 + f * 7) & 0xFF));
        }
    }
    return table;
}

// The read answer a distant modem at `address` of `band` gives for `table`.
std::string ReadAnswerFor(int address, const ChannelTable& table, int band) {
    // One address byte and eight blocks of 28 bytes make 225 bytes, the only length the judging
    // accepts.
    std::string answer(1, static_cast<char>(address));
    for (int c = 0; c < kChannelCount; ++c) {
        answer += Block(MakeChannelBlock(table, c, band));
    }
    return answer;
}

} // namespace

class TestRemoteFrames : public QObject {
    Q_OBJECT
private slots:
    // The expected header is 0x40 plus the system number, the count of address bytes that follow,
    // the digipeaters in order and the target last. Digipeaters are given as three-digit groups:
    // "005017" becomes 0x05 0x11, and with target 200 the count is 3.
    void headers_data() {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("digiBlock");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("S 5, T 12, no digipeater") << "5"
                                                  << ""
                                                  << "12" << QByteArray("\x45\x01\x0C");
        QTest::newRow("digipeaters 5 and 17, S 0, T 200")
            << "0"
            << "005017"
            << "200" << QByteArray("\x40\x03\x05\x11\xC8");
        QTest::newRow("S 63, eight digipeaters, T 255")
            << "63"
            << "001002003004005006007255"
            << "255" << QByteArray("\x7F\x09\x01\x02\x03\x04\x05\x06\x07\xFF\xFF");
    }

    void headers() {
        QFETCH(QString, system);
        QFETCH(QString, digiBlock);
        QFETCH(QString, target);
        QFETCH(QByteArray, header);
        const RemoteAddress address = AddressFromTexts(
            system.toStdString(), digiBlock.toStdString(), target.toStdString(), "0");
        QCOMPARE(Bytes(AddressHeader(address)), header);
        const std::string request = RemoteReadRequest(address);
        // Behind the header come two runs of 28 bytes, whatever the number of digipeaters.
        QCOMPARE(request.size(), static_cast<std::size_t>(header.size()) + 56);
        QCOMPARE(Bytes(request.substr(0, header.size())), header);
    }

    void readRequestBytes() {
        const RemoteAddress address = AddressFromTexts("5", "", "12", "0");
        std::string expected = "\x45\x01\x0C";
        for (int w = 0; w < 2; ++w) {
            // Each run ends with the sum of its 26 equal bytes, high byte first: 26 * 0x92 = 26 *
            // 146 = 3796 = 0x0ED4.
            expected += std::string(26, '\x92') + "\x0E\xD4";
        }
        QCOMPARE(Bytes(RemoteReadRequest(address)), Bytes(expected));
        QCOMPARE(RemoteReadRequest(address).size(), std::size_t{59});
    }

    void writeFrame() {
        ChannelTable table = Patterned();
        // Field 1 holding more than a channel number must not spill into the band nibble.
        table.set(3, ChannelNumber, 0x23);
        // The copy shows that building a frame leaves the table alone: the band and the masked
        // channel number go into the frame only.
        const ChannelTable before = table;
        const RemoteAddress address = AddressFromTexts("1", "005", "2", "0");
        const std::string frame = RemoteWriteFrame(address, table, 6);
        QCOMPARE(table, before);
        QCOMPARE(frame.size(), std::size_t{4 + 224});
        QCOMPARE(Bytes(frame.substr(0, 4)), QByteArray("\x41\x02\x05\x02"));
        for (int c = 0; c < kChannelCount; ++c) {
            const std::string block = frame.substr(4 + 28 * static_cast<std::size_t>(c), 28);
            // Counts from 1 so that the index equals the field number. The unsigned cast keeps
            // bytes above 0x7F from lowering the sum.
            const auto byte = [&block](int i) { return static_cast<std::uint8_t>(block[i - 1]); };
            // Band 6 fills the high nibble and the channel the low one. Channel 3 must give 0x63,
            // where adding the stored 0x23 unmasked would give 0x83.
            QCOMPARE(int(byte(1)), 0x60 + (c == 3 ? 3 : c));
            int sum = 0;
            for (int i = 1; i <= 26; ++i) {
                sum += byte(i);
                // Byte 1 is left out here because it mixes band and channel and so differs from
                // the stored field 1.
                if (i >= 2) {
                    QCOMPARE(byte(i), table.at(c, i));
                }
            }
            // The checksum covers bytes 1 to 26, band nibble included, high byte first. For
            // channel 0 that is 96 + 7 * (2 + ... + 26) = 96 + 2450 = 2546, stored as 9 and 242.
            QCOMPARE(byte(27) * 256 + byte(28), sum);
        }
    }

    void checksumOfLargestBlock() {
        ChannelTable table;
        for (int f = 2; f <= kRecordFields; ++f) {
            table.set(0, f, 0xFF);
        }
        table.set(0, ChannelNumber, 0x0F);
        // Band 15 with channel number 15 makes byte 1 0xFF as well, so all 26 summed bytes are at
        // their maximum. The sum 6630 is stored as 25 and 230, which shows that two bytes hold the
        // largest possible checksum.
        const ChannelBlock block = MakeChannelBlock(table, 0, 15);
        QCOMPARE(block[26] * 256 + block[27], 26 * 255);
        QVERIFY(BlockChecksumMatches(block));
    }

    void waitTime_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("digipeaters");
        QTest::addColumn<int>("pwSavOff");
        QTest::addColumn<int>("ms");
        // The operation travels as int, so the enum needs no Qt metatype declaration.
        const int read = static_cast<int>(RemoteOperation::Read);
        const int write = static_cast<int>(RemoteOperation::Write);
        // With d digipeaters the rows agree with 1500 * (d + 1) ms, plus 2000 for a write and,
        // when P is above 0, (d + 2) * (200 + 10 * P). The write over two digipeaters with P 50
        // gives 4500 + 2000 + 4 * 700 = 9300. With P 0 the last term drops out entirely, including
        // its 200.
        QTest::newRow("read, direct, P 0") << read << 0 << 0 << 1500;
        QTest::newRow("write, direct, P 0") << write << 0 << 0 << 3500;
        QTest::newRow("read, direct, P 1") << read << 0 << 1 << 1500 + 2 * 210;
        QTest::newRow("write, two digipeaters, P 50") << write << 2 << 50 << 9300;
        QTest::newRow("read, eight digipeaters, P 240") << read << 8 << 240 << 39500;
        QTest::newRow("write, eight digipeaters, P 240") << write << 8 << 240 << 41500;
    }

    void waitTime() {
        QFETCH(int, operation);
        QFETCH(int, digipeaters);
        QFETCH(int, pwSavOff);
        QFETCH(int, ms);
        QCOMPARE(RemoteWaitMs(static_cast<RemoteOperation>(operation), digipeaters, pwSavOff), ms);
        QVERIFY(ms <= kRemoteLongestWaitMs);
    }

    void judgeReadAnswer_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("badBlock");
        const ChannelTable table = Patterned();
        const std::string good = ReadAnswerFor(12, table, 5);
        // A badBlock of -1 stands for no block at fault, since 0 is a valid block index.
        const auto row = [](const char* name, const std::string& answer, RemoteRefusal refusal,
                            int band = 0, int badBlock = -1) {
            QTest::newRow(name) << Bytes(answer) << static_cast<int>(refusal) << band << badBlock;
        };
        row("band 5 from 12", good, RemoteRefusal::None, 5);
        row("nothing", "", RemoteRefusal::NoAnswer);
        row("224 bytes", good.substr(0, 224), RemoteRefusal::Length);
        row("226 bytes", good + '\x0D', RemoteRefusal::Length);
        row("from 13", ReadAnswerFor(13, table, 5), RemoteRefusal::Address);
        std::string badSum = good;
        // Offset 1 skips the address byte, so the index is 224, the last byte of the answer and
        // the low checksum byte of block 7. Flipping one bit is sure to change it.
        badSum[1 + 7 * 28 + 27] = static_cast<char>(badSum[1 + 7 * 28 + 27] ^ 0x01);
        row("bad checksum in block 7", badSum, RemoteRefusal::Checksum, 0, 7);
        // The sum is compared with bytes 27 and 28 whatever they hold; a byte changed in the
        // middle of a block is found as well.
        std::string changed = good;
        // Index 67 is byte 11 of block 2, so the recomputed sum is no longer the one the block
        // carries.
        changed[1 + 2 * 28 + 10] = static_cast<char>(changed[1 + 2 * 28 + 10] + 1);
        row("changed byte in block 2", changed, RemoteRefusal::Checksum, 0, 2);
        // Band 9 passes the judging; the caller reports it without trying again.
        row("band 9", ReadAnswerFor(12, table, 9), RemoteRefusal::None, 9);
        // Band 0 is accepted as an answer too, but judgeReadAnswer() expects bandSupported() to be
        // false for it.
        row("band 0", ReadAnswerFor(12, table, 0), RemoteRefusal::None, 0);
    }

    void judgeReadAnswer() {
        QFETCH(QByteArray, answer);
        QFETCH(int, refusal);
        QFETCH(int, band);
        QFETCH(int, badBlock);
        // The view takes its length from the array, because an answer may hold zero bytes: in the
        // band 0 row the first block starts with one.
        const RemoteReadAnswer judged = JudgeRemoteReadAnswer(
            std::string_view(answer.constData(), static_cast<std::size_t>(answer.size())), 12);
        QCOMPARE(static_cast<int>(judged.refusal), refusal);
        // The length is reported for refused answers as well.
        QCOMPARE(judged.length, static_cast<std::size_t>(answer.size()));
        QCOMPARE(judged.badBlock, badBlock);
        // The band has a meaning only in an accepted answer, so the band column of the refused
        // rows is not compared.
        if (judged.accepted()) {
            QCOMPARE(judged.band, band);
            QCOMPARE(judged.bandSupported(), band >= 1 && band <= 8);
        }
    }

    void storeReadAnswer() {
        ChannelTable source = Patterned();
        const std::string answer = ReadAnswerFor(7, source, 4);
        ChannelTable table;
        FillDefaults(table, 3);
        // These two marks must outlive the storing, which takes over fields 1 to 26 but not the
        // received checksums.
        table.set(5, ChecksumHigh, 0xAA);
        table.set(5, ChecksumLow, 0xBB);
        const RemoteReadAnswer judged = JudgeRemoteReadAnswer(answer, 7);
        QVERIFY(judged.bandSupported());
        StoreRemoteReadAnswer(table, judged);
        for (int c = 0; c < kChannelCount; ++c) {
            // Byte 1 of channel 2 arrives as 0x42; the band nibble must be stripped before it is
            // stored, leaving 2.
            QCOMPARE(int(table.at(c, ChannelNumber)), c); // the channel number only
            for (int f = 2; f <= kRecordFields; ++f) {
                QCOMPARE(table.at(c, f), source.at(c, f));
            }
        }
        QCOMPARE(int(table.at(5, ChecksumHigh)), 0xAA);
        QCOMPARE(int(table.at(5, ChecksumLow)), 0xBB);
    }

    void judgeWriteAck_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<int>("band");
        const ChannelTable table = Patterned();
        std::string good(1, '\x02');
        // An acknowledgement has 7 bytes: the address, the band in the high nibble, then fields 2
        // to 6 of channel 0, here 14, 21, 28, 35 and 42.
        good += static_cast<char>(0x30);
        for (int f = 2; f <= 6; ++f) {
            good += static_cast<char>(table.at(0, f));
        }
        const auto row = [](const char* name, const std::string& answer, RemoteRefusal refusal,
                            int band = 0) {
            QTest::newRow(name) << Bytes(answer) << static_cast<int>(refusal) << band;
        };
        row("band 3 from 2", good, RemoteRefusal::None, 3);
        std::string otherBand = good;
        otherBand[1] = static_cast<char>(0x70);
        // The judging is not told which band was written, so another band is accepted and
        // reported. Comparing the two is left to the caller.
        row("band 7 from 2", otherBand, RemoteRefusal::None, 7);
        row("nothing", "", RemoteRefusal::NoAnswer);
        row("6 bytes", good.substr(0, 6), RemoteRefusal::Length);
        // Appending a char adds a real eighth byte even when it is zero; a string literal would
        // add nothing.
        row("8 bytes", good + '\x00', RemoteRefusal::Length);
        std::string from3 = good;
        from3[0] = '\x03';
        row("from 3", from3, RemoteRefusal::Address);
        for (int i = 2; i < 7; ++i) {
            std::string differs = good;
            differs[static_cast<std::size_t>(i)] = static_cast<char>(differs[i] ^ 0x40);
            // The text behind qPrintable lives until the end of this statement, which is long
            // enough because newRow copies the name. Positions are shown counted from 1.
            row(qPrintable(QStringLiteral("byte %1 differs").arg(i + 1)), differs,
                RemoteRefusal::DiffersFromTable);
        }
    }

    void judgeWriteAck() {
        QFETCH(QByteArray, answer);
        QFETCH(int, refusal);
        QFETCH(int, band);
        const RemoteWriteAck ack = JudgeRemoteWriteAck(
            std::string_view(answer.constData(), static_cast<std::size_t>(answer.size())), 2,
            Patterned());
        QCOMPARE(static_cast<int>(ack.refusal), refusal);
        if (ack.accepted()) {
            QCOMPARE(ack.band, band);
        }
    }

    void texts() {
        QCOMPARE(QString::fromStdString(RemoteBandMessage(9)),
                 QStringLiteral("Error: band is  9; not supported in this version"));
        QCOMPARE(QString::fromStdString(RemotePortFailureMessage(57)),
                 QStringLiteral("Error code: 57"));
        QCOMPARE(QString::fromStdString(RemotePortFailureMessage(8002)),
                 QStringLiteral("Error code: 8002"));
    }
};

// A core application is enough, as the tests touch no window system. The moc file must be included
// below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestRemoteFrames)
#include "tst_remoteframes.moc"
