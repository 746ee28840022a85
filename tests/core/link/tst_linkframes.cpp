// The frames of the local link and the texts of its failures.

#include "core/link/LinkFrames.h"
#include "core/model/ChannelTable.h"
#include "core/model/TextHelpers.h"

#include <QtTest>

#include <string>

using namespace qz4t;

namespace {

// A well-formed 58-character answer for B1 and fields 2..26 all `fill`.
std::string Answer(int b1, int fill = 0, char lead = 'X', char trail = '\r') {
    // The checksum is the plain sum of B1 and the 25 field bytes, sent high byte first. For B1
    // 0x87 and fill 0xFF it is 135 + 25 * 255 = 6510 = 0x196E, so the digits are "196E". The
    // characters are lead, 2 for B1, 50 for the fields, 4 for the checksum and trail, 58 in all.
    int sum = b1;
    std::string hex = HexByte(static_cast<unsigned>(b1));
    for (int f = 2; f <= kRecordFields; ++f) {
        hex += HexByte(static_cast<unsigned>(fill));
        sum += fill;
    }
    hex += HexByte(static_cast<unsigned>(sum / 256));
    hex += HexByte(static_cast<unsigned>(sum % 256));
    return std::string(1, lead) + hex + std::string(1, trail);
}

// The size is passed along, so a NUL in the middle or at the end of a frame is kept. Text below
// does the same on the way back.
QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

std::string Text(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

class TestLinkFrames : public QObject {
    Q_OBJECT
private slots:
    void readRequest() {
        for (int c = 0; c < kChannelCount; ++c) {
            // Listed as single characters because a hex escape in a string literal takes in the
            // hex digits that follow it, so "\x030" would not be the byte 3 and a '0'.
            const std::string expected{'\x03', '0', static_cast<char>('0' + c), '\x0D'};
            QCOMPARE(Bytes(ReadRequest(c)), Bytes(expected));
        }
    }

    // The rows fix the order in which an answer is judged: length, hex digits, checksum, channel,
    // band. Where an answer has two faults, the one tested first must be reported, so changing the
    // order changes what the user reads.
    void judgeReadAnswer_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("message");

        // The failure goes into the table as an int, which spares registering the enum as a
        // metatype. The test casts its result in the same way.
        const auto row = [](const char* name, const std::string& answer, int requested,
                            LinkFailure failure, int band, const QString& message) {
            QTest::newRow(name) << Bytes(answer) << requested << static_cast<int>(failure) << band
                                << message;
        };
        row("band 3 channel 0", Answer(0x30, 7), 0, LinkFailure::None, 3, "");
        // B1 holds the band in the high nibble and the channel in the low one, so 0x31 is band 3,
        // channel 1.
        row("band 3 channel 1 (field 1 without band)", Answer(0x31), 1, LinkFailure::None, 3, "");
        row("band 8 channel 7, bytes FF", Answer(0x87, 0xFF), 7, LinkFailure::None, 8, "");
        // The first and last characters may be anything, here 0xFF and NUL, but they still count
        // towards the 58.
        row("lead and trail not examined", Answer(0x12, 1, '\xFF', '\0'), 2, LinkFailure::None, 1,
            "");
        row("nothing", "", 0, LinkFailure::NoAnswer, 0, "No answer from MODEM unit");
        // The message is compared to the letter, with its spelling and its double blanks.
        row("57 characters", Answer(0x30).substr(0, 57), 0, LinkFailure::Length, 0,
            "String lenght error: bytes are  57 , expected 58 Bytes");
        row("59 characters", Answer(0x30) + "\r", 0, LinkFailure::Length, 0,
            "String lenght error: bytes are  59 , expected 58 Bytes");
        row("one character", "\x06", 0, LinkFailure::Length, 0,
            "String lenght error: bytes are  1 , expected 58 Bytes");
        row("4000 characters", std::string(4000, 'A'), 0, LinkFailure::Length, 0,
            "String lenght error: bytes are  4000 , expected 58 Bytes");

        std::string lower = Answer(0x30, 0xAB);
        for (char& ch : lower) {
            // tolower is defined only for values of unsigned char and EOF, hence the cast before
            // the call.
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        // The lead was lowered along with the rest. It is put back so that the hex digits are the
        // only difference from a good answer.
        lower.front() = 'X';
        row("lower-case hex", lower, 0, LinkFailure::NotHex, 0, "String error: character not HEX");
        std::string lastDigit = Answer(0x30);
        // Index 56 is position 57, the last checksum digit. The trail follows at index 57 and is
        // not examined.
        lastDigit[56] = 'G';
        row("bad digit at position 57", lastDigit, 0, LinkFailure::NotHex, 0,
            "String error: character not HEX");
        std::string highByte = Answer(0x30);
        // Where char is signed this value is negative, and it still has to be judged as not hex.
        highByte[10] = '\x80';
        row("byte above 127", highByte, 0, LinkFailure::NotHex, 0,
            "String error: character not HEX");
        // Not-hex wins over a wrong checksum: the digits are checked first.
        std::string notHexAndSum = Answer(0x30);
        notHexAndSum[2] = 'z';
        notHexAndSum[55] = '9';
        row("not hex before checksum", notHexAndSum, 0, LinkFailure::NotHex, 0,
            "String error: character not HEX");

        std::string badSum = Answer(0x30, 1);
        // The digit is chosen so that it is sure to change. Here the sum is 0x30 + 25 = 0x49, so
        // the final 9 becomes 0.
        badSum[56] = badSum[56] == '0' ? '1' : '0';
        row("checksum low byte off", badSum, 0, LinkFailure::Checksum, 0,
            "Checksum Error: not programmed radiomodem");
        std::string highSum = Answer(0x30);
        // Indexes 53 and 54 are the high byte of the checksum and 55 and 56 the low byte. The true
        // sum is 0x0030, and the frame now claims 0x4130.
        highSum[53] = '4';
        highSum[54] = '1';
        row("checksum high byte above 40", highSum, 0, LinkFailure::Checksum, 0,
            "Checksum Error: not programmed radiomodem");
        // The checksum is tested before the channel number.
        std::string sumAndChannel = Answer(0x31);
        // The sum 0x31 now reads 0x30, and channel 1 answers a request for channel 0, so both
        // tests would fail.
        sumAndChannel[56] = '0';
        row("checksum before channel", sumAndChannel, 0, LinkFailure::Checksum, 0,
            "Checksum Error: not programmed radiomodem");

        // The band is filled in even though the channel is wrong, and the test compares it.
        row("channel 2 for 1", Answer(0x32), 1, LinkFailure::ChannelMismatch, 3,
            "Ch. number not matching with current");
        // The whole low nibble is compared. With only three bits, 8 would pass for 0.
        row("channel 8 for 0", Answer(0x38), 0, LinkFailure::ChannelMismatch, 3,
            "Ch. number not matching with current");
        // The channel is tested before the band.
        row("channel before band", Answer(0x91), 0, LinkFailure::ChannelMismatch, 9,
            "Ch. number not matching with current");
        // The checksum and channel are right in this row and the next two, so the band alone is
        // refused. Bands 1 to 8 are supported.
        row("band 0", Answer(0x00), 0, LinkFailure::UnsupportedBand, 0,
            "Error: band is  0; not supported in this version");
        row("band 9", Answer(0x94), 4, LinkFailure::UnsupportedBand, 9,
            "Error: band is  9; not supported in this version");
        row("band 15", Answer(0xF7), 7, LinkFailure::UnsupportedBand, 15,
            "Error: band is  15; not supported in this version");
    }

    void judgeReadAnswer() {
        QFETCH(QByteArray, answer);
        QFETCH(int, requested);
        QFETCH(int, failure);
        QFETCH(int, band);
        QFETCH(QString, message);

        const ReadAnswer judged = JudgeReadAnswer(Text(answer), requested);
        QCOMPARE(static_cast<int>(judged.failure), failure);
        // The length is that of the answer as received, whatever the verdict.
        QCOMPARE(judged.length, static_cast<std::size_t>(answer.size()));
        // The band is compared only for verdicts reached after B1 was read. In the other rows its
        // 0 is a filler.
        if (judged.failure == LinkFailure::None || judged.failure == LinkFailure::ChannelMismatch ||
            judged.failure == LinkFailure::UnsupportedBand) {
            QCOMPARE(judged.band, band);
        }
        QCOMPARE(QString::fromStdString(FailureMessage(judged)), message);
    }

    void storeReadAnswer() {
        ChannelTable table;
        table.set(1, ChecksumHigh, 0x11);
        table.set(1, ChecksumLow, 0x22);
        // 0x71 is band 7, channel 1. The frame's own checksum is 0x71 + 25 * 0x5A = 2363 = 0x093B,
        // which differs from the 0x11 and 0x22 set above, so storing it by mistake would show.
        const ReadAnswer judged = JudgeReadAnswer(Answer(0x71, 0x5A), 1);
        QCOMPARE(judged.failure, LinkFailure::None);
        StoreReadAnswer(table, 1, judged);
        // Field 1 keeps the channel without the band nibble, 1 and not 0x71.
        QCOMPARE(int(table.at(1, ChannelNumber)), 1);
        for (int f = 2; f <= kRecordFields; ++f) {
            QCOMPARE(int(table.at(1, f)), 0x5A);
        }
        QCOMPARE(int(table.at(1, ChecksumHigh)), 0x11);
        QCOMPARE(int(table.at(1, ChecksumLow)), 0x22);
        // Channel 0 was never written and must still hold the zeros of a new table.
        for (int f = 1; f <= kFieldCount; ++f) {
            QCOMPARE(int(table.at(0, f)), 0);
        }
    }

    void writeFrameChannel5Band3() {
        ChannelTable table;
        table.set(5, ChannelNumber, 5);
        const std::string frame = WriteFrame(table, 5, 3);
        // The control byte is a string of its own so that its hex escape does not take in the "35"
        // after it. That pair is band 3 and channel 5, and with all other fields 0 it is also the
        // whole sum, 0x0035.
        const std::string expected =
            std::string("\x03") + "35" + std::string(50, '0') + "0035" + "\x0D";
        QCOMPARE(frame.size(), kWriteFrameLength);
        QCOMPARE(Bytes(frame), Bytes(expected));
        // WriteFrame writes to the table as well: the checksum it sends is left in the two
        // checksum fields.
        QCOMPARE(int(table.at(5, ChecksumHigh)), 0);
        QCOMPARE(int(table.at(5, ChecksumLow)), 0x35);

        // Field 1 above 15 (from a file): the band nibble stays 3 and the frame still judges.
        table.set(5, ChannelNumber, 0x25);
        // Only the low nibble of field 1 goes into B1. Adding all of 0x25 to 0x30 would give 0x55
        // and turn band 3 into band 5. The checksum covers the B1 that is sent and not the stored
        // 0x25.
        const std::string spoilt = WriteFrame(table, 5, 3);
        QCOMPARE(spoilt.substr(1, 2), std::string("35"));
        QCOMPARE(spoilt.substr(53, 4), std::string("0035"));
        QCOMPARE(JudgeReadAnswer(spoilt, 5).failure, LinkFailure::None);
    }

    void writeFrameFieldsInOrder() {
        ChannelTable table;
        table.set(2, ChannelNumber, 2);
        for (int f = 2; f <= kRecordFields; ++f) {
            // The factor 9 keeps the largest value, 26 * 9 = 234, within a byte and gives each
            // field its own value. Field 2 gets 0x0A to test the leading zero.
            table.set(2, f, static_cast<std::uint8_t>(f == 2 ? 0x0A : f * 9));
        }
        const std::string frame = WriteFrame(table, 2, 8);
        QCOMPARE(frame.size(), kWriteFrameLength);
        QCOMPARE(frame.substr(1, 2), std::string("82"));
        QCOMPARE(frame.substr(3, 2), std::string("0A")); // never "A" alone
        int sum = 0x82 + 0x0A;
        for (int f = 3; f <= kRecordFields; ++f) {
            // Field f starts at index 2 * f - 1, after the control byte and two digits for each
            // earlier field: field 3 at 5, field 26 at 51.
            QCOMPARE(frame.substr(static_cast<std::size_t>(2 * f - 1), 2),
                     HexByte(static_cast<unsigned>(f * 9)));
            sum += f * 9;
        }
        // The sum is 0x82 + 0x0A + 9 * 348 = 3272 = 0x0CC8, so both checksum bytes are in use,
        // unlike in the test above.
        QCOMPARE(frame.substr(53, 4), HexByte(static_cast<unsigned>(sum / 256)) +
                                          HexByte(static_cast<unsigned>(sum % 256)));
        QCOMPARE(int(table.at(2, ChecksumHigh)) * 256 + int(table.at(2, ChecksumLow)), sum);
        // The frame is the layout of a read answer: it judges as one.
        const ReadAnswer judged = JudgeReadAnswer(frame, 2);
        QCOMPARE(judged.failure, LinkFailure::None);
        QCOMPARE(judged.band, 8);
    }

    // A good acknowledgement is one byte with the band in the high nibble and 6 in the low one, so
    // 0x36 is band 3. The low nibble is judged before the band: 0x05 and 0xFA also carry
    // unsupported bands but are reported as not acknowledged.
    void judgeWriteAck_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("message");

        QTest::newRow("0x36") << QByteArray("\x36") << int(LinkFailure::None) << 3 << "";
        QTest::newRow("0x76") << QByteArray("\x76") << int(LinkFailure::None) << 7 << "";
        QTest::newRow("0x86") << QByteArray("\x86") << int(LinkFailure::None) << 8 << "";
        QTest::newRow("nothing") << QByteArray() << int(LinkFailure::NoAnswer) << 0
                                 << "No answer from MODEM unit";
        QTest::newRow("0x35") << QByteArray("\x35") << int(LinkFailure::NotAck) << 3
                              << "Answer: 35 Expected 6 (ACK)";
        QTest::newRow("0x05 without leading zero")
            << QByteArray("\x05") << int(LinkFailure::NotAck) << 0 << "Answer: 5 Expected 6 (ACK)";
        // Built from a count and a character, because a QByteArray made from the literal "\0"
        // would be empty and test the missing answer instead.
        QTest::newRow("NUL") << QByteArray(1, '\0') << int(LinkFailure::NotAck) << 0
                             << "Answer: 0 Expected 6 (ACK)";
        QTest::newRow("0xFA") << QByteArray("\xFA") << int(LinkFailure::NotAck) << 15
                              << "Answer: FA Expected 6 (ACK)";
        // The length has to be exactly one. The message still shows the first character, so here
        // it names a code that would have been good alone.
        QTest::newRow("two characters, first 0x36")
            << QByteArray("\x36\x36") << int(LinkFailure::NotAck) << 3
            << "Answer: 36 Expected 6 (ACK)";
        // The 58 in this message is not the length of the answer. It is the hex code of its lead
        // 'X', 0x58, whose high nibble also gives the band 5.
        QTest::newRow("a read answer instead of an ack")
            << Bytes(Answer(0x30)) << int(LinkFailure::NotAck) << 5
            << "Answer: 58 Expected 6 (ACK)";
        QTest::newRow("band 0") << QByteArray("\x06") << int(LinkFailure::UnsupportedBand) << 0
                                << "Error: band is  0; not supported in this version";
        QTest::newRow("band 9") << QByteArray("\x96") << int(LinkFailure::UnsupportedBand) << 9
                                << "Error: band is  9; not supported in this version";
        QTest::newRow("band 15") << QByteArray("\xF6") << int(LinkFailure::UnsupportedBand) << 15
                                 << "Error: band is  15; not supported in this version";
    }

    void judgeWriteAck() {
        QFETCH(QByteArray, answer);
        QFETCH(int, failure);
        QFETCH(int, band);
        QFETCH(QString, message);
        const WriteAck ack = JudgeWriteAck(Text(answer));
        QCOMPARE(static_cast<int>(ack.failure), failure);
        // Without an answer there is no byte to take a band from, so none is compared.
        if (!answer.isEmpty()) {
            QCOMPARE(ack.band, band);
        }
        QCOMPARE(QString::fromStdString(FailureMessage(ack)), message);
    }

    // The same error number gets a different text depending on the step that failed, and even the
    // blanks after "code:" differ, so the texts cannot be merged into one table by number.
    void portFailureMessage_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        const auto row = [](const char* name, LinkStep step, int number, const char* message) {
            QTest::newRow(name) << static_cast<int>(step) << number << QString(message);
        };
        // Reading and writing a channel share their texts, so each number is tested for both
        // steps.
        const LinkStep commands[] = {LinkStep::ReadCommand, LinkStep::WriteCommand};
        for (const LinkStep step : commands) {
            const bool read = step == LinkStep::ReadCommand;
            // One blank after the colon for 57, two for the numbers without a text of their own.
            row(read ? "read 57" : "write 57", step, 57, "I/O Error, code: 57");
            row(read ? "read 68" : "write 68", step, 68, "Run-time error, code:  68");
            row(read ? "read 8002" : "write 8002", step, 8002,
                "Device unavailable, change serial port");
            row(read ? "read 8005" : "write 8005", step, 8005, "Run-time error, code:  8005");
        }
        // The same number as in the command rows, but here with two blanks.
        row("table 57", LinkStep::WriteTableToModem, 57, "I/O Error, code:  57");
        row("table 68", LinkStep::WriteTableToModem, 68, "Run-time error, code:  68");
        row("table 8002", LinkStep::WriteTableToModem, 8002,
            "Device unavailable, change serial port");
        row("table 51", LinkStep::WriteTableToModem, 51, "Run-time error, code:  51");
        row("timer 57", LinkStep::AnswerTimer, 57, "I/O Error, code: 57");
        // In the timer step 68 is the number that means an unavailable device and 8002 falls to
        // the general text, the reverse of the command steps.
        row("timer 68", LinkStep::AnswerTimer, 68, "Device unavailable, change serial port");
        row("timer 8002", LinkStep::AnswerTimer, 8002, "Run-time error, code:  8002");
        row("timer 8015", LinkStep::AnswerTimer, 8015, "Run-time error, code:  8015");
        // In the two steps that go on to the next channel, neither 57 nor 8002 or 68 has a text of
        // its own. Reading puts one blank before the number, writing two.
        row("next read 57", LinkStep::ReadNextChannel, 57, "Error code: 57");
        row("next read 8002", LinkStep::ReadNextChannel, 8002, "Error code: 8002");
        row("next write 57", LinkStep::WriteNextChannel, 57, "Error code:  57");
        row("next write 68", LinkStep::WriteNextChannel, 68, "Error code:  68");
    }

    void portFailureMessage() {
        QFETCH(int, step);
        QFETCH(int, number);
        QFETCH(QString, message);
        // The step comes back from the int stored in the row, which is valid because the rows are
        // filled from LinkStep values only.
        QCOMPARE(QString::fromStdString(PortFailureMessage(static_cast<LinkStep>(step), number)),
                 message);
    }
};

QTEST_APPLESS_MAIN(TestLinkFrames)
#include "tst_linkframes.moc"
