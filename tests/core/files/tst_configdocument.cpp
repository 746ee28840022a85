// A whole configuration in its JSON, CSV and ".rmn" forms: what each cell shows, the round
// trips that must keep every byte, and the documents that are refused with the field named.

#include "core/files/ConfigDocument.h"
#include "core/model/Bands.h"

#include <QtTest>

#include <random>
#include <string>

using namespace qz4t;

namespace {

// Every byte of every record drawn at random, also the ones no grid control shows.
Configuration RandomConfiguration(unsigned seed) {
    // The sequence of std::mt19937 is fixed by the standard, so a row such as "random bytes 17"
    // draws the same bytes on every run and a failure can be repeated.
    std::mt19937 random(seed);
    Configuration config;
    // The band stays within 1 to 8, since a document with another band is refused. The port runs
    // from 0 to 99, so ports of one and of two digits are both drawn.
    config.band = 1 + static_cast<int>(random() % 8);
    config.port = static_cast<int>(random() % 100);
    for (auto& record : config.records) {
        for (auto& byte : record) {
            byte = static_cast<std::uint8_t>(random() & 0xFF);
        }
    }
    return config;
}

// Only the first match is replaced, which in a written document usually means channel 1. Text
// without a match comes back unchanged, so a refusal test whose pattern no longer fits the
// writer's output fails by finding no problem.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The order of the problems is kept, so a comparison with an expected list checks their order and
// number as well as their wording.
QStringList Described(const std::vector<FieldProblem>& problems) {
    QStringList out;
    for (const auto& problem : problems) {
        out << QString::fromStdString(DescribeProblem(problem));
    }
    return out;
}

} // namespace

// The documents under test are made by ToRmn, ToJson and ToCsv and then edited as text. The search
// patterns therefore depend on the exact spacing, column order and default values of those
// writers.
class TestConfigDocument : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsEveryByte_data();
    void roundTripKeepsEveryByte();
    void cellsShowWhatTheGridShows_data();
    void cellsShowWhatTheGridShows();
    void handWrittenJsonIsCodedForItsBand();
    void csvSheetInAnyColumnOrder();
    void refusedDocuments_data();
    void refusedDocuments();
    void differencesNameChannelAndColumn();
};

void TestConfigDocument::roundTripKeepsEveryByte_data() {
    QTest::addColumn<QByteArray>("rmn");
    for (int band = 1; band <= 8; ++band) {
        QTest::addRow("defaults of band %d", band)
            << QByteArray::fromStdString(ToRmn(DefaultConfiguration(band)));
    }
    for (unsigned seed = 1; seed <= 40; ++seed) {
        QTest::addRow("random bytes %u", seed)
            << QByteArray::fromStdString(ToRmn(RandomConfiguration(seed)));
    }
    // A port of two digits is fixed here so that this case does not depend on what the seeds draw.
    Configuration port12 = DefaultConfiguration(5);
    port12.port = 12;
    QTest::newRow("port 12, 428 characters") << QByteArray::fromStdString(ToRmn(port12));
}

// The configuration goes from ".rmn" to JSON, to CSV and back to ".rmn", each step reading what
// the one before parsed. One comparison at the end thus covers all three forms: a byte lost
// anywhere changes the last text.
void TestConfigDocument::roundTripKeepsEveryByte() {
    QFETCH(QByteArray, rmn);
    const DocumentParse fromRmn = FromRmn(rmn.toStdString());
    QVERIFY(fromRmn.ok());
    const DocumentParse fromJson = FromJson(ToJson(fromRmn.config));
    // The message joins both ways a parse can fail: the problems tied to fields and the single
    // error text.
    QVERIFY2(fromJson.ok(), qPrintable(Described(fromJson.problems).join('\n') +
                                       QString::fromStdString(fromJson.error)));
    const DocumentParse fromCsv = FromCsv(ToCsv(fromJson.config));
    QVERIFY2(fromCsv.ok(), qPrintable(Described(fromCsv.problems).join('\n') +
                                      QString::fromStdString(fromCsv.error)));
    QCOMPARE(QByteArray::fromStdString(ToRmn(fromCsv.config)), rmn);
}

// `field` is the index of a byte in the record: receive frequency from 2, transmit from 8, rates
// from 18, ticks from 20. Each row tells what the named column shows once the bytes are in place.
void TestConfigDocument::cellsShowWhatTheGridShows_data() {
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("field");
    QTest::addColumn<QByteArray>("bytes"); // written from `field` on
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");

    QTest::newRow("433.006.25 receive")
        << 3 << 2 << QByteArray::fromHex("201001 20E502") << "RxFreq"
        << "433.006.25";
    QTest::newRow("433.000.00 transmit")
        << 3 << 8 << QByteArray::fromHex("201001 401D40") << "TxFreq"
        << "433.000.00";
    // The next row reads the same six bytes in band 3. The text of a frequency depends on the band
    // of the configuration, not on the bytes alone.
    QTest::newRow("band 8 receive") << 8 << 2 << QByteArray::fromHex("209001 401802") << "RxFreq"
                                    << "169.406.25";
    // Out of band: shown as it is, not clamped, so that the checks can name it.
    QTest::newRow("band 8 bytes read in band 3")
        << 3 << 2 << QByteArray::fromHex("209001 401802") << "RxFreq"
        << "#209001401802";
    // Only the last byte differs from the first row, 03 instead of 02. No frequency on the raster
    // has these bytes, so the cell shows them as "#" and hex digits, from which they can be stored
    // again.
    QTest::newRow("half a raster step")
        << 3 << 2 << QByteArray::fromHex("201001 20E503") << "RxFreq"
        << "#20100120E503";
    // This byte holds two columns: the same 0x17 gives the rate here and the parity letter in the
    // next row.
    QTest::newRow("19200 even") << 3 << 18 << QByteArray::fromHex("17") << "BaudDte"
                                << "19200";
    QTest::newRow("parity E") << 3 << 18 << QByteArray::fromHex("17") << "ParityLabel"
                              << "E";
    QTest::newRow("baud code without text") << 3 << 18 << QByteArray::fromHex("33") << "BaudDte"
                                            << "#3";
    QTest::newRow("parity code without text")
        << 3 << 18 << QByteArray::fromHex("33") << "ParityLabel"
        << "#3";
    QTest::newRow("radio 7200") << 3 << 19 << QByteArray::fromHex("04") << "BaudRadio"
                                << "7200";
    QTest::newRow("radio code 0") << 3 << 19 << QByteArray::fromHex("00") << "BaudRadio"
                                  << "#0";
    // Two bytes, high one first: 0x14 * 256 + 0xFC = 5120 + 252 = 5372.
    QTest::newRow("power-save ticks") << 3 << 20 << QByteArray::fromHex("14FC") << "PwSavTicks"
                                      << "5372";
    // 0x41 has the AddFromDte bit 0x40 beside the Broad bit 0x01, and the cell answers for its own
    // bit only.
    QTest::newRow("AddFromDte bit") << 3 << 22 << QByteArray::fromHex("41") << "AddFromDte"
                                    << "1";
    // The options are still the defaults, without Ack, where the grid would show 0. A document
    // keeps the stored count, or the round trip would lose it.
    QTest::newRow("Repeat as the table holds it")
        << 3 << 24 << QByteArray::fromHex("05") << "Repeat"
        << "5";
    // The record stores the channel counted from 0, and the test writes to channel 2, so 02 is its
    // own number and shows as an empty cell. Any other number is shown, as in the next row.
    QTest::newRow("own channel number") << 3 << 1 << QByteArray::fromHex("02") << "ChannelNumber"
                                        << "";
    QTest::newRow("other channel number") << 3 << 1 << QByteArray::fromHex("05") << "ChannelNumber"
                                          << "5";
}

void TestConfigDocument::cellsShowWhatTheGridShows() {
    QFETCH(int, band);
    QFETCH(int, field);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, column);
    QFETCH(QString, text);

    Configuration config = DefaultConfiguration(band);
    for (int i = 0; i < bytes.size(); ++i) {
        // QByteArray holds plain char, which may be signed. The cast gives the byte value 0 to
        // 255, here and in the comparison below.
        config.set(2, field + i, static_cast<std::uint8_t>(bytes[i]));
    }
    const Column* found = FindColumn(column.toStdString());
    // An unknown name gives a null pointer. QVERIFY leaves the test at once, before the pointer is
    // used.
    QVERIFY(found);
    QCOMPARE(QString::fromStdString(CellText(config, 2, *found)), text);

    // And the cell stores the same bytes back (a nibble column its own nibble only).
    Configuration stored = DefaultConfiguration(band);
    // An empty result means that the text was stored. The target is a fresh default configuration,
    // so the bytes checked below can come only from the text and the defaults.
    QCOMPARE(StoreCell(stored, 2, *found, text.toStdString()), std::string());
    QCOMPARE(QString::fromStdString(CellText(stored, 2, *found)), text);
    const bool nibble = found->kind == ColumnKind::DteBaud || found->kind == ColumnKind::Parity;
    // A nibble column is left out because the other half of its byte still holds the default. The
    // option bit can be compared as a whole byte: the default already has Broad, 0x01, and storing
    // AddFromDte adds 0x40 to make 0x41.
    for (int i = 0; i < bytes.size() && !nibble; ++i) {
        QCOMPARE(stored.at(2, field + i), static_cast<std::uint8_t>(bytes[i]));
    }
}

void TestConfigDocument::handWrittenJsonIsCodedForItsBand() {
    // PwSavTicks left out: computed as the window's Write computes it.
    std::string json = ToJson(DefaultConfiguration(7));
    // Each pass removes the next remaining entry, so eight passes clear all eight channels.
    for (int i = 0; i < 8; ++i) {
        json = Replaced(json, ", \"PwSavTicks\": 0", "");
    }
    // This and the next two edits reach only the first match. Channel 2 keeps PwSavOff 0 and
    // serves as the counterexample at the end.
    json = Replaced(json, "\"PwSavOff\": 0", "\"PwSavOff\": 10");
    json = Replaced(json, "\"BaudRadio\": \"3600\"", "\"BaudRadio\": \"2400\"");
    json = Replaced(json, "436.006.25", "433.006.25");
    const DocumentParse parsed = FromJson(json);
    QVERIFY2(parsed.ok(), qPrintable(Described(parsed.problems).join('\n')));
    QCOMPARE(parsed.config.band, 7);
    // 433.006.25 receive in band 7: 20 10 01 20 E5 02; ticks of 100 ms at 2400 baud: 246.
    QCOMPARE(parsed.config.at(0, 5), 0x20);
    QCOMPARE(parsed.config.at(0, 6), 0xE5);
    QCOMPARE(parsed.config.at(0, 7), 0x02);
    // The ticks are stored high byte first, and 246 fits in the low byte.
    QCOMPARE(parsed.config.at(0, 20), 0);
    QCOMPARE(parsed.config.at(0, 21), 246);
    // With PwSavOff 0 the computed ticks are 0 too.
    QCOMPARE(parsed.config.at(1, 21), 0);
}

void TestConfigDocument::csvSheetInAnyColumnOrder() {
    // Columns swapped, CRLF line ends, quoted cells and a blank last line, as sheets save them.
    const std::string csv = ToCsv(DefaultConfiguration(3));
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < csv.size()) {
        // The split relies on ToCsv ending its last line with a line feed like the others.
        const auto end = csv.find('\n', from);
        lines.push_back(csv.substr(from, end - from));
        from = end + 1;
    }
    std::string sheet;
    for (const auto& line : lines) {
        const auto firstComma = line.find(',');
        // The first column moves to the end in the header and in the rows alike, so the header
        // still names each cell rightly. Cutting at the first comma works because the band, which
        // comes first, contains none.
        std::string swapped = line.substr(firstComma + 1) + "," + line.substr(0, firstComma);
        // Two neighbouring cells of a row gain quotes and must read the same as bare ones. The
        // header has no such pair and passes unchanged.
        sheet += Replaced(swapped, "10,9600", "\"10\",\"9600\"") + "\r\n";
    }
    sheet += "\r\n";
    const DocumentParse parsed = FromCsv(sheet);
    QVERIFY2(parsed.ok(), qPrintable(Described(parsed.problems).join('\n') +
                                     QString::fromStdString(parsed.error)));
    QVERIFY(parsed.config == DefaultConfiguration(3));
}

// Each row makes one edit, `from` to `to`, in a document of the band 3 defaults, and lists the
// whole set of problems expected. The messages count channels from 1.
void TestConfigDocument::refusedDocuments_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("problems");

    // The text has the right form, but 1.00 kHz is no multiple of 6.25 kHz; the next step above
    // 430.000.00 is 430.006.25.
    QTest::newRow("off the raster") << "json"
                                    << "\"RxFreq\": \"430.000.00\""
                                    << "\"RxFreq\": \"430.001.00\""
                                    << QStringList{"Channel 1, RxFreq: Frequency not on the 6.25 "
                                                   "kHz raster"};
    QTest::newRow("not a frequency")
        << "json"
        << "\"TxFreq\": \"430.000.00\""
        << "\"TxFreq\": \"430.0\"" << QStringList{"Channel 1, TxFreq: Not a frequency MMM.kkk.hh"};
    // 256 is the first value that does not fit in a byte. It must be refused, not cut down to 0.
    QTest::newRow("byte above 255") << "json"
                                    << "\"SysCode\": 1"
                                    << "\"SysCode\": 256"
                                    << QStringList{"Channel 1, SysCode: Not a whole number from 0 "
                                                   "to 255"};
    // JSON wants a real boolean, although the same cell is written as 0 or 1 in the text form.
    QTest::newRow("wrong type") << "json"
                                << "\"Ack\": false"
                                << "\"Ack\": 0"
                                << QStringList{"Channel 1, Ack: Expected true or false"};
    // Column names are matched with their case. The correct PwSava stays in place, so nothing is
    // reported as missing.
    QTest::newRow("unknown column")
        << "json"
        << "\"PwSava\": 0"
        << "\"PwSava\": 0, \"Pwsava\": 1" << QStringList{"Channel 1, Pwsava: Unknown column"};
    // TimeDtx is required, unlike PwSavTicks, which is computed when it is left out.
    QTest::newRow("missing column") << "json"
                                    << "\"TimeDtx\": 10, "
                                    << "" << QStringList{"Channel 1, TimeDtx: Missing"};
    // Only the band is reported: the model and the frequencies, which depend on it, add no
    // problems of their own.
    QTest::newRow("band 9") << "json"
                            << "\"band\": 3"
                            << "\"band\": 9" << QStringList{"band: Not a band from 1 to 8"};
    QTest::newRow("model of another band") << "json"
                                           << "VX44 - VM44"
                                           << "VX43 - VM43"
                                           << QStringList{"model: Not the model of band 3 (\"VX44 "
                                                          "- VM44  (430-450 MHz)\")"};
    // Relabelling channel 2 as 1 has two effects, and both are named: one channel is there twice
    // and the other is absent.
    QTest::newRow("channel twice")
        << "json"
        << "{\"Channel\": 2,"
        << "{\"Channel\": 1,"
        << QStringList{"Channel 1, Channel: Given twice", "Channel 2, Channel: Missing"};
    QTest::newRow("csv channel twice")
        << "csv"
        << "(430-450 MHz),1,2,"
        << "(430-450 MHz),1,1,"
        << QStringList{"Channel 1, Channel: Given twice", "Channel 2, Channel: Missing"};
    QTest::newRow("unknown parity") << "csv"
                                    << ",N,"
                                    << ",X,"
                                    << QStringList{"Channel 1, ParityLabel: Not one of N, E, O (or "
                                                   "\"#\" and a code 0..15)"};
    // The cells after the model are port and channel, so this edit gives channel 2 another port.
    // Rows are counted with the header as row 1, which makes channel 2 row 3.
    QTest::newRow("csv port differs") << "csv"
                                      << "(430-450 MHz),1,2,"
                                      << "(430-450 MHz),2,2,"
                                      << QStringList{"row 3: Band and port differ from the first "
                                                     "row"};
    // One name repeated in the header is named once (every pair of them was named before, and
    // a header of ten thousand took gigabytes).
    QTest::newRow("csv column repeated 300 times")
        << "csv"
        << "ChannelNumber\n"
        << QStringLiteral(",ChannelNumber").repeated(301).mid(1) + QStringLiteral("\n")
        << QStringList{"ChannelNumber: Column given twice"};
    // A row that ends before its "Channel" cell (it was read past the end of the row).
    QTest::newRow("csv row ends before Channel")
        << "csv"
        << "\n3,VX44 - VM44  (430-450 MHz),1,1,"
        << "\n3,VX44 - VM44  (430-450 MHz),1\n3,VX44 - VM44  (430-450 MHz),1,1,"
        << QStringList{"row 2: \"Channel\" is not a number from 1 to 8"};
}

void TestConfigDocument::refusedDocuments() {
    QFETCH(QString, form);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, problems);

    const Configuration config = DefaultConfiguration(3);
    const bool json = form == QLatin1String("json");
    const std::string text =
        Replaced(json ? ToJson(config) : ToCsv(config), from.toStdString(), to.toStdString());
    const DocumentParse parsed = json ? FromJson(text) : FromCsv(text);
    // The whole list is compared, so a follow-on problem that nobody expected fails the test as
    // well.
    QCOMPARE(Described(parsed.problems), problems);
}

void TestConfigDocument::differencesNameChannelAndColumn() {
    const Configuration a = DefaultConfiguration(3);
    Configuration b = a;
    b.port = 4;
    b.set(5, 14, 9);    // SysCode of channel 6
    // The default byte is 0x01, so 0x03 changes the Ack bit alone and gives one difference,
    // although both options share the byte.
    b.set(7, 22, 0x03); // Ack beside Broad, channel 8
    const auto differences = Differences(a, b, true);
    QStringList lines;
    for (const auto& d : differences) {
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(d.channel)
                     .arg(QString::fromStdString(d.column), QString::fromStdString(d.first),
                          QString::fromStdString(d.second));
    }
    // The port comes first, with channel -1 because it belongs to no channel. Channels count from
    // 0 here, unlike in the problem messages.
    QCOMPARE(lines, (QStringList{"-1 port 1 4", "5 SysCode 1 9", "7 Ack 0 1"}));
    QVERIFY(Differences(a, b, false).size() == 2);
    QVERIFY(Differences(a, a, true).empty());
}

QTEST_APPLESS_MAIN(TestConfigDocument)
#include "tst_configdocument.moc"
