// The ".rmn" line: writing it, reading its first text field and checking it.

#include "core/files/ConfigFormat.h"
#include "core/model/Defaults.h"

#include <QtTest>

#include <cstdio>
#include <string>

using namespace qz4t;

// Lets the enum travel through addColumn and QFETCH. The macro has to stand outside any namespace,
// hence the qualified name.
Q_DECLARE_METATYPE(qz4t::ConfigError)

namespace {

// A table whose bytes differ from channel to channel and field to field, with values below
// 0x10 and above 0x9F among them, and checksum fields that must not reach the file.
ChannelTable PatternTable(int seed) {
    ChannelTable table;
    for (int c = 0; c < kChannelCount; ++c) {
        // Runs to kFieldCount and not to kRecordFields, which is what fills the checksum fields.
        // Neighbouring fields differ by 11 and neighbouring channels by 37, modulo 256, so a
        // swapped or shifted field changes the line. With seed 22, channel 0 and field 1 give 22 +
        // 11 = 33, or 0x21.
        for (int f = 1; f <= kFieldCount; ++f) {
            table.set(c, f, static_cast<std::uint8_t>((seed + 37 * c + 11 * f) & 0xFF));
        }
    }
    return table;
}

// The line as the format describes it, written out independently of the code under test.
std::string HandBuiltLine(const ChannelTable& table, int band, int port) {
    std::string line = "rMnFoRmAt";
    char buffer[8];
    // No separator and no padding: band 3 with port 7 gives "37", band 1 with port 12 gives "112".
    std::snprintf(buffer, sizeof buffer, "%d%d", band, port);
    line += buffer;
    // The counts 8 and 26 are written out instead of using the model's constants, so a changed
    // constant shows up as a differing line.
    for (int c = 0; c < 8; ++c) {
        for (int f = 1; f <= 26; ++f) {
            std::snprintf(buffer, sizeof buffer, "%02X", table.at(c, f));
            line += buffer;
        }
    }
    return line;
}

ChannelTable Defaults(int band) {
    ChannelTable table;
    FillDefaults(table, band);
    return table;
}

// A good line for the table of bad lines to start from: band 3, port 1; its last data byte
// is 0xAB so that a lower-case letter can be put in.
std::string GoodLine() {
    ChannelTable table = Defaults(3);
    table.set(7, PwSavaField, 0xAB);
    return BuildConfigLine(table, 3, 1);
}

// Positions count from 1: 10 is the band, 11 the first port digit, and 12 either the second port
// digit or the first data digit. The position has to lie within the line, and the length never
// changes.
std::string WithCharAt(std::string line, std::size_t position1, char ch) {
    line.replace(position1 - 1, 1, 1, ch);
    return line;
}

} // namespace

class TestConfigFormat : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void defaultsOfBand3AreWrittenAsDocumented();
    void badLines_data();
    void badLines();
    void fieldOfContents_data();
    void fieldOfContents();
    void applyKeepsChecksums();
};

// The length depends on the port's digits alone: 9 + 1 + 1 + 416 = 427, or 428 from port 10 on.
void TestConfigFormat::roundTrip_data() {
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("useDefaults");
    QTest::addColumn<int>("length");

    QTest::newRow("port 7, band 3") << 3 << 7 << false << 427;
    QTest::newRow("port 12, band 1") << 1 << 12 << false << 428;
    QTest::newRow("port 16, band 8 defaults") << 8 << 16 << true << 428;
    QTest::newRow("port 1, band 8 defaults") << 8 << 1 << true << 427;
    QTest::newRow("port 9, band 6") << 6 << 9 << false << 427;
}

void TestConfigFormat::roundTrip() {
    QFETCH(int, band);
    QFETCH(int, port);
    QFETCH(bool, useDefaults);
    QFETCH(int, length);

    // Each pattern row gets its own seed, for instance 3 * 5 + 7 = 22 for the first, so the tables
    // differ.
    const ChannelTable table = useDefaults ? Defaults(band) : PatternTable(band * 5 + port);
    const std::string line = BuildConfigLine(table, band, port);
    // The writer is checked against the hand-built line first. Only then does the parser read that
    // line, so a mistake shared by writer and parser cannot cancel out.
    QCOMPARE(line, HandBuiltLine(table, band, port));
    QCOMPARE(static_cast<int>(line.size()), length);

    const ParsedConfig parsed = ParseConfigLine(line);
    QCOMPARE(parsed.error, ConfigError::None);
    QCOMPARE(parsed.band, band);
    QCOMPARE(parsed.port, port);
    for (int c = 0; c < kChannelCount; ++c) {
        for (int f = 1; f <= kRecordFields; ++f) {
            // Fields count from 1 in the table and from 0 in a parsed record.
            QCOMPARE(parsed.records[c][f - 1], table.at(c, f));
        }
    }

    ChannelTable loaded;
    ApplyRecords(loaded, parsed.records);
    // The loaded table never received the checksum fields, and the line must come out the same
    // without them.
    QCOMPARE(BuildConfigLine(loaded, parsed.band, parsed.port), line);
}

void TestConfigFormat::defaultsOfBand3AreWrittenAsDocumented() {
    // Channel 0 of band 3's defaults: 430 MHz on both sides, then the default record.
    const std::string line = BuildConfigLine(Defaults(3), 3, 1);
    const std::string channel0 = "00"
                                 "201001"
                                 "20E140"
                                 "201001"
                                 "401980"
                                 "01010200"
                                 "0602"
                                 "0000"
                                 "010A050000";
    QCOMPARE(line.substr(0, 11), std::string("rMnFoRmAt31"));
    // 26 bytes make 52 characters for a channel, so channel c begins at 11 + 52 * c after the
    // marker, band and one-digit port. Each record opens with its channel number, 00 to 07.
    QCOMPARE(line.substr(11, 52), channel0);
    QCOMPARE(line.substr(11 + 52, 2), std::string("01"));
    QCOMPARE(line.substr(11 + 7 * 52, 2), std::string("07"));
}

void TestConfigFormat::badLines_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<ConfigError>("error");
    QTest::addColumn<int>("band");

    const std::string good = GoodLine();
    // Guards the positions used below: if the good line changed shape, the edits would hit other
    // characters than the row names say. A failure leaves the function before any row is added.
    QVERIFY(good.size() == 427 && good.substr(425) == "AB");
    const std::string good12 = BuildConfigLine(Defaults(3), 3, 12);
    auto bytes = [](const std::string& s) { return QByteArray(s.data(), int(s.size())); };

    QTest::newRow("426 characters") << bytes(good.substr(0, 426)) << ConfigError::Format << 0;
    // The line with a two-digit port is already the longest form, so one more digit is too many.
    QTest::newRow("429 characters") << bytes(good12 + "0") << ConfigError::Format << 0;
    QTest::newRow("lower-case hex")
        << bytes(WithCharAt(good, 427, 'b')) << ConfigError::Format << 0;
    QTest::newRow("lower-case hex, high digit")
        << bytes(WithCharAt(good, 426, 'a')) << ConfigError::Format << 0;
    QTest::newRow("not a hex digit")
        << bytes(WithCharAt(good, 200, 'G')) << ConfigError::Format << 0;
    // At 427 characters the port has one digit, so position 12 is already data and a blank there
    // is refused. In a line of 428 the same position is a port digit, which is treated more
    // kindly.
    QTest::newRow("blank among the digits")
        << bytes(WithCharAt(good, 12, ' ')) << ConfigError::Format << 0;
    QTest::newRow("marker in capitals")
        << bytes("RMNFORMAT" + good.substr(9)) << ConfigError::Format << 0;
    QTest::newRow("marker in lower case")
        << bytes("rmnformat" + good.substr(9)) << ConfigError::Format << 0;
    QTest::newRow("band 0") << bytes(WithCharAt(good, 10, '0')) << ConfigError::Band << 0;
    QTest::newRow("band 9") << bytes(WithCharAt(good, 10, '9')) << ConfigError::Band << 9;
    // The band is read as a decimal digit: C counts as 0 and not as 12.
    QTest::newRow("band a letter") << bytes(WithCharAt(good, 10, 'C')) << ConfigError::Band << 0;
    // With both faults present the band is the one reported, so it is judged before the data
    // digits.
    QTest::newRow("band 9 before bad digits")
        << bytes(WithCharAt(WithCharAt(good, 10, '9'), 427, 'b')) << ConfigError::Band << 9;
    // The comma ends the first text field, leaving 99 characters, which is the wrong length.
    QTest::newRow("comma inside") << bytes(WithCharAt(good, 100, ',')) << ConfigError::Format << 0;
    QTest::newRow("empty") << QByteArray() << ConfigError::Format << 0;
    // The first field is the empty text before the line end. The reader does not go on to the next
    // line.
    QTest::newRow("blank line before the line") << bytes("\r\n" + good) << ConfigError::Format << 0;
}

void TestConfigFormat::badLines() {
    QFETCH(QByteArray, contents);
    QFETCH(ConfigError, error);
    QFETCH(int, band);

    const ParsedConfig parsed =
        ParseConfigLine(FirstTextField(std::string_view(contents.constData(), contents.size())));
    QCOMPARE(parsed.error, error);
    // The band column means something only for a band error. In the other rows its 0 is a filler.
    if (error == ConfigError::Band) {
        QCOMPARE(parsed.band, band);
    }
}

void TestConfigFormat::fieldOfContents_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("lastByte");

    const std::string good = GoodLine();
    const std::string good12 = BuildConfigLine(Defaults(3), 3, 12);
    auto bytes = [](const std::string& s) { return QByteArray(s.data(), int(s.size())); };

    QTest::newRow("CR LF") << bytes(good + "\r\n") << 1 << 0xAB;
    QTest::newRow("no line end") << bytes(good) << 1 << 0xAB;
    QTest::newRow("second line ignored") << bytes(good + "\r\nrubbish, and more\r\n") << 1 << 0xAB;
    QTest::newRow("LF only, second line ignored") << bytes(good12 + "\nxyz") << 12 << 0;
    QTest::newRow("comma after the line") << bytes(good + ",tail") << 1 << 0xAB;
    QTest::newRow("leading blanks skipped") << bytes("  \t" + good + "\r\n") << 1 << 0xAB;
    QTest::newRow("port not a digit counts 0") << bytes(WithCharAt(good, 11, 'x')) << 0 << 0xAB;
    // The bad digit counts 0 but keeps its place: 1 * 10 + 0 = 10.
    QTest::newRow("second port digit not a digit") << bytes(WithCharAt(good12, 12, '-')) << 10 << 0;
    QTest::newRow("port 0 taken") << bytes(WithCharAt(good, 11, '0')) << 0 << 0xAB;
    // Any two digits pass, so the parser sets no upper limit on the port. A caller that needs one
    // has to check it.
    QTest::newRow("port 99 taken")
        << bytes(WithCharAt(WithCharAt(good12, 11, '9'), 12, '9')) << 99 << 0;
}

void TestConfigFormat::fieldOfContents() {
    QFETCH(QByteArray, contents);
    QFETCH(int, port);
    QFETCH(int, lastByte);

    // The view does not own its bytes, so contents has to stay alive and unchanged while it is in
    // use.
    const std::string_view all(contents.constData(), contents.size());
    QVERIFY(HasTextField(all));
    const ParsedConfig parsed = ParseConfigLine(FirstTextField(all));
    QCOMPARE(parsed.error, ConfigError::None);
    QCOMPARE(parsed.band, 3);
    QCOMPARE(parsed.port, port);
    // The last byte of the last channel is right only if the data began at the right place after
    // one or two port digits.
    QCOMPARE(int(parsed.records[7][PwSavaField - 1]), lastByte);
}

void TestConfigFormat::applyKeepsChecksums() {
    // Nothing, or only blanks, is no field, whereas a bare line end counts as an empty one.
    QVERIFY(!HasTextField(""));
    QVERIFY(!HasTextField("   \t"));
    QVERIFY(HasTextField("\r\n"));

    ChannelTable table = PatternTable(1);
    // The seeds differ by 98, so every byte of the two tables differs. A record byte not copied,
    // or a checksum byte copied by mistake, is sure to show.
    const ChannelTable source = PatternTable(99);
    const ParsedConfig parsed = ParseConfigLine(BuildConfigLine(source, 2, 3));
    QCOMPARE(parsed.error, ConfigError::None);
    ApplyRecords(table, parsed.records);
    for (int c = 0; c < kChannelCount; ++c) {
        for (int f = 1; f <= kRecordFields; ++f) {
            QCOMPARE(table.at(c, f), source.at(c, f));
        }
        // The pattern is built afresh for the comparison because ApplyRecords has changed the
        // table.
        QCOMPARE(table.at(c, ChecksumHigh), PatternTable(1).at(c, ChecksumHigh));
        QCOMPARE(table.at(c, ChecksumLow), PatternTable(1).at(c, ChecksumLow));
    }
}

QTEST_APPLESS_MAIN(TestConfigFormat)
#include "tst_configformat.moc"
