// The pure channel model: table, checksum, bands, codes, frequency coding, power save,
// factory defaults and the two text conventions.

#include "core/model/Bands.h"
#include "core/model/ChannelTable.h"
#include "core/model/Codes.h"
#include "core/model/Defaults.h"
#include "core/model/FrequencyCoding.h"
#include "core/model/PowerSave.h"
#include "core/model/TextHelpers.h"

#include <QtTest>

#include <stdexcept>

using namespace qz4t;

// Lets the normalisation rows carry a Clamp value in a column. It must stand at global scope,
// hence the qualified name.
Q_DECLARE_METATYPE(qz4t::Clamp)

namespace {

using Bytes6 = std::array<std::uint8_t, 6>;

// Two upper-case digits per byte, joined by single blanks, so a failed comparison prints the bytes
// in the same form as the test rows.
QString Hex(const Bytes6& bytes) {
    QStringList parts;
    for (auto b : bytes) {
        parts << QString::asprintf("%02X", b);
    }
    return parts.join(' ');
}

// Reverses Hex(). The text must hold six pieces separated by single blanks, because the loop reads
// parts 0 to 5 without checking how many there are.
Bytes6 FromHex(const QString& text) {
    Bytes6 bytes{};
    const QStringList parts = text.split(' ');
    for (int i = 0; i < 6; ++i) {
        bytes[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(parts[i].toUInt(nullptr, 16));
    }
    return bytes;
}

// A view need not end in a zero byte, so its length is passed along. An empty view becomes an
// empty string, which the code table tests use to stand for "no text".
QString Text(std::string_view view) {
    return QString::fromLatin1(view.data(), int(view.size()));
}

} // namespace

// Each name_data() slot fills the rows for the slot called name(), which Qt Test then runs once
// per row. The tests share no members: each builds its own table, so they can run in any order. A
// failed comparison returns from the test function at once and leaves the later checks of that row
// undone.
class TestModel : public QObject {
    Q_OBJECT
private slots:
    void tableLayoutAndAccessor();
    void accessorRefusesBadIndices_data();
    void accessorRefusesBadIndices();
    void checksum_data();
    void checksum();
    void wireRecordCarriesBand();

    void bandTable();

    void numericValue_data();
    void numericValue();
    void numberToTextAndMid();

    void codeTables();

    void workedConversions_data();
    void workedConversions();
    void normalisation_data();
    void normalisation();
    void decoding_data();
    void decoding();
    void decodingRewritesConstantBytes();

    void powerSave_data();
    void powerSave();

    void defaults_data();
    void defaults();
};

// ---- Channel parameter table ---------------------------------------------------------

void TestModel::tableLayoutAndAccessor() {
    ChannelTable table;
    table.set(3, 5, 0x5A);
    table.set(7, 28, 0xFF);
    table.set(0, 1, 0x11);
    QCOMPARE(ChannelTable::position(3, 5), 3 + 8 * 4);
    QCOMPARE(table.raw()[35], std::uint8_t(0x5A));
    QCOMPARE(table.raw()[223], std::uint8_t(0xFF));
    QCOMPARE(table.raw()[0], std::uint8_t(0x11));
    QCOMPARE(table.at(3, 5), std::uint8_t(0x5A));
    // The mirrored indices must still read 0. This catches an accessor that swaps channel and
    // field, and shows that a new table starts zeroed.
    QCOMPARE(table.at(5, 3), std::uint8_t(0));
}

void TestModel::accessorRefusesBadIndices_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("field");
    QTest::newRow("channel -1") << -1 << 1;
    QTest::newRow("channel 8") << 8 << 1;
    QTest::newRow("field 0") << 0 << 0;
    QTest::newRow("field 29") << 7 << 29;
    QTest::newRow("both") << 9 << -3;
}

void TestModel::accessorRefusesBadIndices() {
    QFETCH(int, channel);
    QFETCH(int, field);
    ChannelTable table;
    // The copy proves that a refused write changes nothing: set() has to check both indices before
    // it touches a byte.
    const ChannelTable before = table;
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, table.at(channel, field));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, table.set(channel, field, 1));
    QVERIFY(table == before);
}

// The checksum is the band times 16 plus fields 1 to 26, stored as a high and a low byte. For 1048
// that is 0x0418, hence 0x04 and 0x18.
void TestModel::checksum_data() {
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("fill");   // value of fields 2..26 (sum taken below)
    QTest::addColumn<int>("field2"); // then field 2 is overwritten with this
    QTest::addColumn<int>("sum");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");

    // Fields 1..26 summing to 1000 in band 3: 48 + 1000.
    // Channel 1: field 1 = 1, fields 3..26 = 40 (960), field 2 = 39.
    QTest::newRow("1048") << 3 << 1 << 40 << 39 << 1048 << 0x04 << 0x18;
    // The largest possible sum: 8 x 16 = 128 for the band, 7 for the channel and 25 fields of 255
    // (6375) make 6510, which is 25 x 256 + 110. It needs two bytes.
    QTest::newRow("largest, 6510") << 8 << 7 << 0xFF << 0xFF << 6510 << 25 << 110;
    QTest::newRow("all zero, band 1") << 1 << 0 << 0 << 0 << 16 << 0 << 16;
}

void TestModel::checksum() {
    QFETCH(int, band);
    QFETCH(int, channel);
    QFETCH(int, fill);
    QFETCH(int, field2);
    QFETCH(int, sum);
    QFETCH(int, high);
    QFETCH(int, low);

    ChannelTable table;
    table.set(channel, ChannelNumber, static_cast<std::uint8_t>(channel));
    for (int f = 2; f <= kRecordFields; ++f) {
        table.set(channel, f, static_cast<std::uint8_t>(fill));
    }
    // Must come after the loop, which has just filled field 2 with the common value.
    table.set(channel, 2, static_cast<std::uint8_t>(field2));
    // Other channels and the old checksum bytes must not count.
    table.set((channel + 1) % 8, 14, 200);
    // These stale values must stay out of the sum. Otherwise storing the checksum would change the
    // next calculation, and a repeated StoreChecksum would give a different result.
    table.set(channel, ChecksumHigh, 77);
    table.set(channel, ChecksumLow, 88);

    QCOMPARE(ChannelChecksum(table, channel, band), sum);
    StoreChecksum(table, channel, band);
    QCOMPARE(int(table.at(channel, ChecksumHigh)), high);
    QCOMPARE(int(table.at(channel, ChecksumLow)), low);

    // The band sits in the high nibble of the first byte sent, where it adds band x 16. Adding up
    // the sent bytes therefore has to give the same sum as the table calculation.
    int wireSum = 0;
    for (auto b : WireRecord(table, channel, band)) {
        wireSum += b;
    }
    QCOMPARE(wireSum, sum);
}

// The band exists only in the record as sent: channel 2 in band 1 goes out as 0x12, while the
// table keeps the plain 2. The other 25 bytes are copied unchanged, with field f at index f - 1
// because fields count from 1.
void TestModel::wireRecordCarriesBand() {
    ChannelTable table;
    FillDefaults(table, 1);
    const auto record = WireRecord(table, 2, 1);
    QCOMPARE(record[0], std::uint8_t(0x12));
    QCOMPARE(table.at(2, ChannelNumber), std::uint8_t(2));
    for (int f = 2; f <= kRecordFields; ++f) {
        QCOMPARE(record[static_cast<std::size_t>(f - 1)], table.at(2, f));
    }
    QCOMPARE(WireRecord(table, 7, 8)[0], std::uint8_t(0x87));

    // A channel number above 15 (a file may hold one) keeps its low nibble only, and the
    // checksum is still the sum of the bytes as sent.
    table.set(3, ChannelNumber, 0x1B);
    // Band 2 gives 0x20 and the low nibble of 0x1B is 0x0B, together 0x2B. A checksum that counted
    // the whole 0x1B would come out 16 too high and no longer match the bytes sent.
    const auto spoilt = WireRecord(table, 3, 2);
    QCOMPARE(spoilt[0], std::uint8_t(0x2B));
    int wireSum = 0;
    for (auto b : spoilt) {
        wireSum += b;
    }
    QCOMPARE(ChannelChecksum(table, 3, 2), wireSum);
}

// ---- Bands -----------------------------------------------------------------------------

void TestModel::bandTable() {
    // An unknown code gives a null pointer, so callers must test the result before using it.
    // IsSupportedBand() has to agree at both edges, 0 and 9.
    QVERIFY(FindBand(0) == nullptr);
    QVERIFY(FindBand(9) == nullptr);
    QVERIFY(!IsSupportedBand(0) && !IsSupportedBand(9) && IsSupportedBand(1) && IsSupportedBand(8));
    for (int code = 1; code <= 8; ++code) {
        // Guards against entries in the wrong place: the band found for a code must carry that
        // same code.
        QCOMPARE(FindBand(code)->code, code);
    }
    const BandInfo& b8 = *FindBand(8);
    // The permitted range is much wider than the 169.4-169.475 MHz in the caption, so the caption
    // cannot serve as the limit.
    QCOMPARE(b8.lowerKhz, 140000);
    QCOMPARE(b8.upperKhz, 176000);
    QCOMPARE(b8.prescaler, 64);
    QCOMPARE(b8.controlByte, std::uint8_t(0x90));
    QCOMPARE(QString(b8.caption), QString("VX18 - VM18  (169.4-169.475 MHz)"));
    // Bands 3 and 7 share their limits and differ elsewhere, for example in their default
    // frequencies, so a band cannot be told from its range alone.
    QCOMPARE(FindBand(7)->lowerKhz, FindBand(3)->lowerKhz);
    QCOMPARE(FindBand(7)->upperKhz, FindBand(3)->upperKhz);
    QVERIFY(!FindBand(5)->shownAtStart && !FindBand(6)->shownAtStart);
    QCOMPARE(FindBand(5)->lowerKhz, 470000);
    QCOMPARE(FindBand(6)->upperKhz, 510000);
    QCOMPARE(QString(FindBand(3)->menuItem), QString("banda_tre"));
    // The menu does not follow the codes: band 8 comes first and band 7 directly after band 3. A
    // menu position must be translated through this array before it is used as a band code.
    QCOMPARE(BandMenuOrder(), (std::array<int, 8>{8, 1, 2, 3, 7, 4, 5, 6}));
}

// ---- Text helpers ----------------------------------------------------------------------

void TestModel::numericValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("plain") << "240" << 240.0;
    QTest::newRow("leading blanks") << "   12" << 12.0;
    QTest::newRow("blanks inside") << "1 2 3" << 123.0;
    QTest::newRow("stops at a letter") << "12abc" << 12.0;
    QTest::newRow("leading zero") << "007" << 7.0;
    QTest::newRow("negative") << "-3" << -3.0;
    QTest::newRow("sign and blank") << "- 5" << -5.0;
    QTest::newRow("decimals") << "4.5" << 4.5;
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    QTest::newRow("point first") << ".25" << 0.25;
    QTest::newRow("frequency piece") << "006" << 6.0;
    // The point is the only decimal sign, so "1,5" reads as 1 whatever the regional settings are.
    QTest::newRow("comma stops") << "1,5" << 1.0;
}

void TestModel::numericValue() {
    QFETCH(QString, text);
    QFETCH(double, value);
    // The view below points into this byte array, so the array needs a name that keeps it alive
    // through the call.
    const QByteArray latin = text.toLatin1();
    QCOMPARE(NumericValue(std::string_view(latin.constData(), latin.size())), value);
}

void TestModel::numberToTextAndMid() {
    // A number that is not negative gets a blank where the minus sign would stand. That explains
    // the two blanks in the error text below: one from the message, one from the number.
    QCOMPARE(NumberToText(57), std::string(" 57"));
    QCOMPARE(NumberToText(0), std::string(" 0"));
    QCOMPARE(NumberToText(-3), std::string("-3"));
    QCOMPARE("Error: band is " + NumberToText(9), std::string("Error: band is  9"));

    // Positions count from 1. A piece that runs past the end is cut short, and a start of 0 or
    // past the end gives an empty view instead of an exception. Position 9 of "433.006.2" is the
    // lone "2" of the hundredths.
    QCOMPARE(Mid("433.006.25", 1, 3), std::string_view("433"));
    QCOMPARE(Mid("433.006.2", 9, 2), std::string_view("2"));
    QCOMPARE(Mid("4", 5, 3), std::string_view());
    QCOMPARE(Mid("abc", 0, 2), std::string_view());

    QCOMPARE(HexByte(0x0A), std::string("0A"));
    QCOMPARE(HexByte(0xFF), std::string("FF"));
    QCOMPARE(UpperHexDigitValue('F'), 15);
    QCOMPARE(UpperHexDigitValue('9'), 9);
    // Only upper-case digits count. Since 0 is a valid digit value, -1 marks a refusal.
    QCOMPARE(UpperHexDigitValue('f'), -1);
    QCOMPARE(UpperHexDigitValue('G'), -1);
}

// ---- Code tables -------------------------------------------------------------------------

void TestModel::codeTables() {
    const QStringList dte{"", "1200", "2400", "", "4800", "", "9600", "19200", "38400"};
    // Sixteen codes, because the speed takes only the low nibble of its field. Codes 3 and 5 have
    // no speed although higher codes do, so a code must not be treated as valid just because it is
    // below the highest. Each text found must also lead back to its own code.
    for (int code = 0; code < 16; ++code) {
        const auto text = DteBaudText(code);
        const QString expected = code < dte.size() ? dte[code] : QString();
        QCOMPARE(text ? Text(*text) : QString(), expected);
        if (text) {
            QCOMPARE(DteBaudCode(*text), std::optional<int>(code));
        }
    }
    // Speeds are matched as exact text, not as numbers, so a leading zero or blank is refused.
    QCOMPARE(DteBaudCode("09600"), std::optional<int>());
    QCOMPARE(DteBaudCode(" 9600"), std::optional<int>());

    // Field 18 = 0x26: "9600" with "O"; 0x33: neither; 0x17: "19200" with "E".
    QCOMPARE(Text(*DteBaudText(0x26 & 0x0F)), QString("9600"));
    QCOMPARE(Text(*ParityText(0x26 >> 4)), QString("O"));
    QVERIFY(!DteBaudText(0x33 & 0x0F) && !ParityText(0x33 >> 4));
    QCOMPARE(Text(*DteBaudText(0x17 & 0x0F)), QString("19200"));
    QCOMPARE(Text(*ParityText(0x17 >> 4)), QString("E"));
    // "N" has the code 0, so callers must test whether the optional holds a value, not whether the
    // code is nonzero.
    QCOMPARE(ParityCode("N"), std::optional<int>(0));
    QCOMPARE(ParityCode("n"), std::optional<int>());
    // The order is a ring, N to E to O and back to N; any other text has no successor.
    QCOMPARE(Text(*NextParity("N")), QString("E"));
    QCOMPARE(Text(*NextParity("E")), QString("O"));
    QCOMPARE(Text(*NextParity("O")), QString("N"));
    QVERIFY(!NextParity("X"));

    const QStringList radio{"", "2400", "3600", "4800", "7200"};
    // The radio speed uses its whole byte, so all 256 values are tried; only 1 to 4 have a text.
    for (int code = 0; code < 256; ++code) {
        const auto text = RadioBaudText(code);
        QCOMPARE(text ? Text(*text) : QString(), code < radio.size() ? radio[code] : QString());
    }
    QCOMPARE(RadioBaudCode("7200"), std::optional<int>(4));
    QCOMPARE(RadioBaudCode("1200"), std::optional<int>());

    // The eight option flags together fill the byte. If two single-bit flags shared a position,
    // one bit would be missing and the result would not be 0xFF.
    QCOMPARE(int(BroadBit | AckBit | EchoBit | Nak2DteBit | Add2DteBit | RxAddForTxBit |
                 AddFromDteBit | Cts485Bit),
             0xFF);
    QCOMPARE(int(Cts485Bit), 0x80);
    QCOMPARE(int(AddFromDteBit), 0x40);
}

// ---- Frequency coding ------------------------------------------------------------------

void TestModel::workedConversions_data() {
    QTest::addColumn<QString>("input"); // text, or empty when khz is given
    QTest::addColumn<double>("khz");
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rx");
    QTest::addColumn<QString>("tx");

    // Tracing the receive side: 433000 - 45000 = 388000 kHz, divided by 3.125 is 124160, or
    // 0x1E500. The low 16 bits are the last two bytes, E5 00, and the 1 above them appears as
    // 0x20, shifted up by five bits. The transmit side has no offset: 433000 / 3.125 = 138560, or
    // 0x21D40, giving 40 1D 40.
    QTest::newRow("433.000.00") << "433.000.00" << 0.0 << 3 << "433.000.00"
                                << "20 10 01 20 E5 00"
                                << "20 10 01 40 1D 40";
    QTest::newRow("433.006.25") << "433.006.25" << 0.0 << 3 << "433.006.25"
                                << "20 10 01 20 E5 02"
                                << "20 10 01 40 1D 42";
    // The last digits are not kept: 12.34 kHz is nearest to two steps of 6.25, so the text becomes
    // 12.50. Each step adds 2 to the last byte, hence 04.
    QTest::newRow("433.012.34") << "433.012.34" << 0.0 << 3 << "433.012.50"
                                << "20 10 01 20 E5 04"
                                << "20 10 01 40 1D 44";
    QTest::newRow("436006.25 band 7") << "" << 436006.25 << 7 << "436.006.25"
                                      << "20 10 01 20 E8 C2"
                                      << "20 10 01 40 21 02";
    // Here the second byte is 0x90 instead of 0x10, and the receive offset is added, not
    // subtracted: 169406.25 + 45000 = 214406.25 kHz is 68610 units of 3.125. With the prescaler of
    // 64 that is 1072 x 64 + 2, and 1072 shifted up by seven bits plus 2 is 0x21802, sent as 40 18
    // 02.
    QTest::newRow("169406.25 band 8") << "" << 169406.25 << 8 << "169.406.25"
                                      << "20 90 01 40 18 02"
                                      << "20 90 01 20 A7 42";
    QTest::newRow("390000 band 1") << "" << 390000.0 << 1 << "390.000.00"
                                   << "20 10 01 20 AF 40"
                                   << "20 10 01 20 E7 80";
}

void TestModel::workedConversions() {
    QFETCH(QString, input);
    QFETCH(double, khz);
    QFETCH(int, band);
    QFETCH(QString, text);
    QFETCH(QString, rx);
    QFETCH(QString, tx);

    if (!input.isEmpty()) {
        khz = ParseFrequencyText(input.toStdString());
    }
    // Normalising comes before encoding, because the bytes must be built from the value on the
    // 6.25 kHz grid, not from the typed one. Decoding further down then returns exactly n.khz.
    const NormalizedFrequency n = NormalizeFrequency(khz, band);
    QCOMPARE(QString::fromStdString(n.text), text);
    QCOMPARE(n.clamp, Clamp::None);
    QCOMPARE(Hex(EncodeFrequency(n.khz, band, Side::Rx)), rx);
    QCOMPARE(Hex(EncodeFrequency(n.khz, band, Side::Tx)), tx);

    // And back: the bytes decode to the normalised value.
    QCOMPARE(DecodeFrequency(FromHex(rx), band, Side::Rx), n.khz);
    QCOMPARE(DecodeFrequency(FromHex(tx), band, Side::Tx), n.khz);

    ChannelTable table;
    StoreFrequency(table, 5, Side::Tx, n.khz, band);
    // The transmit side occupies fields 8 to 13 and the receive side 2 to 7, in the same byte
    // order.
    QCOMPARE(Hex({table.at(5, 8), table.at(5, 9), table.at(5, 10), table.at(5, 11), table.at(5, 12),
                  table.at(5, 13)}),
             tx);
    QCOMPARE(table.at(5, 2), std::uint8_t(0)); // the receive side is untouched
    QCOMPARE(LoadFrequency(table, 5, Side::Tx, band), n.khz);
}

void TestModel::normalisation_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("band");
    QTest::addColumn<double>("khz");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Clamp>("clamp");

    // A single digit is read as the MHz part, so "4" means 4000 kHz, far below band 3. The result
    // is moved to the limit and the clamp says which way it was out of range.
    QTest::newRow("single digit") << "4" << 3 << 430000.0 << "430.000.00" << Clamp::BelowLower;
    QTest::newRow("initial text 0") << "0" << 3 << 430000.0 << "430.000.00" << Clamp::BelowLower;
    QTest::newRow("above band 3") << "451.000.00" << 3 << 450000.0 << "450.000.00"
                                  << Clamp::AboveUpper;
    // The limits themselves belong to the band: only a value beyond one sets the clamp.
    QTest::newRow("upper limit itself")
        << "450.000.00" << 3 << 450000.0 << "450.000.00" << Clamp::None;
    QTest::newRow("band 8 low end") << "140.000.00" << 8 << 140000.0 << "140.000.00" << Clamp::None;
    QTest::newRow("band 8 high end")
        << "176.000.00" << 8 << 176000.0 << "176.000.00" << Clamp::None;
    QTest::newRow("below band 8") << "139.993.75" << 8 << 140000.0 << "140.000.00"
                                  << Clamp::BelowLower;
    QTest::newRow("band 5 limits")
        << "469.000.00" << 5 << 470000.0 << "470.000.00" << Clamp::BelowLower;
    // The halfway point between two steps is 3.125 kHz, so 3.12 falls to 0 and 3.13 rises to 6.25.
    QTest::newRow("snaps down, 3120 Hz")
        << "433.003.12" << 3 << 433000.0 << "433.000.00" << Clamp::None;
    QTest::newRow("snaps up, 3130 Hz")
        << "433.003.13" << 3 << 433006.25 << "433.006.25" << Clamp::None;
    QTest::newRow("short hundredths")
        << "433.006.2" << 3 << 433006.25 << "433.006.25" << Clamp::None;
    QTest::newRow("ending 50") << "433.037.50" << 3 << 433037.5 << "433.037.50" << Clamp::None;
    QTest::newRow("ending 75") << "433.018.80" << 3 << 433018.75 << "433.018.75" << Clamp::None;
    // Digits after the first point are whole kHz, not a decimal fraction: "435.5" is 435005 kHz,
    // not 435500, and its nearest step is 435006.25.
    QTest::newRow("kHz padded") << "435.5" << 3 << 435006.25 << "435.006.25" << Clamp::None;
}

void TestModel::normalisation() {
    QFETCH(QString, input);
    QFETCH(int, band);
    QFETCH(double, khz);
    QFETCH(QString, text);
    QFETCH(Clamp, clamp);

    const NormalizedFrequency n = NormalizeFrequency(ParseFrequencyText(input.toStdString()), band);
    QCOMPARE(n.khz, khz);
    QCOMPARE(QString::fromStdString(n.text), text);
    QCOMPARE(n.clamp, clamp);
    QCOMPARE(Text(ClampMessage(n.clamp)), clamp == Clamp::BelowLower ? "Frequency below lower limit"
                                          : clamp == Clamp::AboveUpper
                                              ? "Frequency above upper limit"
                                              : "");
}

void TestModel::decoding_data() {
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<int>("band");
    QTest::addColumn<double>("decoded");
    QTest::addColumn<QString>("text");

    QTest::newRow("band 3") << "20 10 01 20 E5 00" << 3 << 433000.0 << "433.000.00";
    // The same bytes mean another frequency in another band: with prescaler 64, 970 x 64 units of
    // 3.125 make 194000 kHz, and taking off 45000 leaves 149000. The band must therefore be known
    // before a table can be read.
    QTest::newRow("same bytes, band 8") << "20 10 01 20 E5 00" << 8 << 149000.0 << "149.000.00";
    // The odd unit in the last byte lies exactly between two steps. Decoding keeps it, and
    // normalising settles the tie downwards.
    QTest::newRow("half step rounds down")
        << "20 10 01 20 E5 01" << 3 << 433003.125 << "433.000.00";
    // Decoding does not check the band: zero bytes leave just the 45000 kHz offset. Only
    // normalising afterwards brings the value to the lower limit.
    QTest::newRow("all zero, clamped") << "00 00 00 00 00 00" << 3 << 45000.0 << "430.000.00";
}

void TestModel::decoding() {
    QFETCH(QString, bytes);
    QFETCH(int, band);
    QFETCH(double, decoded);
    QFETCH(QString, text);
    const double khz = DecodeFrequency(FromHex(bytes), band, Side::Rx);
    QCOMPARE(khz, decoded);
    QCOMPARE(QString::fromStdString(NormalizeFrequency(khz, band).text), text);
}

void TestModel::decodingRewritesConstantBytes() {
    // Decoding ends in normalisation and encoding: a record with field 3 = 0x11 (and other
    // odd constant bytes) comes out canonical.
    ChannelTable table;
    const Bytes6 odd = FromHex("21 11 00 20 E5 00");
    for (int i = 0; i < 6; ++i) {
        // Index 0 to 5 maps to fields 2 to 7, the receive side. The odd values stand in the first
        // three bytes, which do not affect the decoded frequency.
        table.set(4, 2 + i, odd[static_cast<std::size_t>(i)]);
    }
    const auto n = NormalizeFrequency(LoadFrequency(table, 4, Side::Rx, 3), 3);
    StoreFrequency(table, 4, Side::Rx, n.khz, 3);
    QCOMPARE(Hex({table.at(4, 2), table.at(4, 3), table.at(4, 4), table.at(4, 5), table.at(4, 6),
                  table.at(4, 7)}),
             QString("20 10 01 20 E5 00"));
}

// ---- Power save ------------------------------------------------------------------------

void TestModel::powerSave_data() {
    QTest::addColumn<int>("radioCode");
    QTest::addColumn<double>("off");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");

    // The ticks are split into a high and a low byte; at 4800 and 240 that is 5372 = 20 x 256 +
    // 252.
    QTest::newRow("2400, 10") << 1 << 10.0 << 246 << 0 << 246;
    QTest::newRow("3600, 10") << 2 << 10.0 << 320 << 1 << 64;
    QTest::newRow("4800, 10") << 3 << 10.0 << 428 << 1 << 172;
    QTest::newRow("4800, 240") << 3 << 240.0 << 5372 << 20 << 252;
    // Zero is a case of its own, not the end of the scale. A straight line through the two 4800
    // rows, 428 at 10 and 5372 at 240, would still give about 213 ticks at 0.
    QTest::newRow("2400, 0") << 1 << 0.0 << 0 << 0 << 0;
    QTest::newRow("3600, 0") << 2 << 0.0 << 0 << 0 << 0;
    QTest::newRow("4800, 0") << 3 << 0.0 << 0 << 0 << 0;
    QTest::newRow("7200 uses the 4800 tick") << 4 << 10.0 << 428 << 1 << 172;
    QTest::newRow("no code, 0") << 0 << 0.0 << 0 << 0 << 0;
}

void TestModel::powerSave() {
    QFETCH(int, radioCode);
    QFETCH(double, off);
    QFETCH(int, ticks);
    QFETCH(int, high);
    QFETCH(int, low);
    QCOMPARE(PowerSaveTicks(radioCode, off), ticks);
    const auto bytes = PowerSaveBytes(ticks);
    QCOMPARE(int(bytes.first), high);
    QCOMPARE(int(bytes.second), low);
    // Code 4 borrows the 4800 tick, so it yields ticks and yet reports none of its own. A nonzero
    // result does not show that a speed has its own tick.
    QCOMPARE(HasOwnPwSavTick(radioCode), radioCode >= 1 && radioCode <= 3);
}

// ---- Factory defaults ------------------------------------------------------------------

void TestModel::defaults_data() {
    QTest::addColumn<int>("band");
    QTest::addColumn<QStringList>("texts"); // per channel
    QTest::addColumn<bool>("locked");

    QTest::newRow("band 3") << 3 << QStringList(8, "430.000.00") << false;
    QTest::newRow("band 1") << 1 << QStringList(8, "390.000.00") << false;
    QTest::newRow("band 6") << 6 << QStringList(8, "490.000.00") << false;
    // In band 7 each channel lies 12.5 kHz above the one before it, and the frequencies are
    // locked.
    QTest::newRow("band 7") << 7
                            << QStringList{"436.006.25", "436.018.75", "436.031.25", "436.043.75",
                                           "436.056.25", "436.068.75", "436.081.25", "436.093.75"}
                            << true;
    // Band 8 climbs in the same 12.5 kHz steps but stops at channel 5; channels 6 and 7 repeat its
    // frequency. Another step would reach 169.481.25, above the 169.475 MHz named in the band's
    // caption.
    QTest::newRow("band 8") << 8
                            << QStringList{"169.406.25", "169.418.75", "169.431.25", "169.443.75",
                                           "169.456.25", "169.468.75", "169.468.75", "169.468.75"}
                            << true;
}

void TestModel::defaults() {
    QFETCH(int, band);
    QFETCH(QStringList, texts);
    QFETCH(bool, locked);

    QCOMPARE(DefaultFrequenciesLocked(band), locked);

    ChannelTable table;
    for (int c = 0; c < kChannelCount; ++c) {
        for (int f = 1; f <= kFieldCount; ++f) {
            // Filling the table with a value that is no default makes a field that FillDefaults()
            // skips show up as 0xEE, where a zeroed table would hide the omission in fields
            // expected to be 0.
            table.set(c, f, 0xEE);
        }
    }
    FillDefaults(table, band);
    for (int c = 0; c < kChannelCount; ++c) {
        const auto n = NormalizeFrequency(DefaultFrequencyKhz(band, c), band);
        // A default must lie inside its own band, since otherwise normalising would move it
        // without the text comparison showing why.
        QCOMPARE(n.clamp, Clamp::None);
        QCOMPARE(QString::fromStdString(n.text), texts[c]);
        for (Side side : {Side::Rx, Side::Tx}) {
            QCOMPARE(QString::fromStdString(
                         NormalizeFrequency(LoadFrequency(table, c, side, band), band).text),
                     texts[c]);
        }
        QCOMPARE(int(table.at(c, RxCtl2)), band == 8 ? 0x90 : 0x10);
        QCOMPARE(int(table.at(c, TxCtl2)), band == 8 ? 0x90 : 0x10);

        // Every field but the channel number has the same default in all channels. A DteFormat of
        // 6 means "9600" with parity "N", by the nibble split tested above. The checksum bytes are
        // expected to be 0, so filling the defaults does not calculate them; StoreChecksum() has
        // to be called separately.
        const std::array<std::pair<int, int>, 16> record{{{ChannelNumber, c},
                                                          {SysCodeField, 1},
                                                          {ItsAdrField, 1},
                                                          {TarAdrField, 2},
                                                          {DigAdrField, 0},
                                                          {DteFormat, 6},
                                                          {BaudRadioField, 2},
                                                          {PwSavTicksHigh, 0},
                                                          {PwSavTicksLow, 0},
                                                          {ChannelOptions, 0x01},
                                                          {TimeDtxField, 10},
                                                          {RepeatField, 5},
                                                          {PwSavOffField, 0},
                                                          {PwSavaField, 0},
                                                          {ChecksumHigh, 0},
                                                          {ChecksumLow, 0}}};
        for (const auto& [field, value] : record) {
            QCOMPARE(int(table.at(c, field)), value);
        }
    }
}

// No application object is created, so code under test here must not depend on an event loop.
QTEST_APPLESS_MAIN(TestModel)
#include "tst_model.moc"
