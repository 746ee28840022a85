// The pure rules of the grid's numeric columns and of the frequency boxes.

#include "core/editor/FieldRules.h"
#include "core/editor/FrequencyEntry.h"

#include <QtTest>

using namespace qz4t;

namespace {
// Converts the rule functions' std::string results, since QCOMPARE and QTEST need both sides to
// have the same type.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
const QString kMax63 = "Maximum allowed value: 63";
const QString kMax255 = "Maximum allowed value: 255";
const QString kMax240 = "Maximum allowed value: 240";
const QString kDteMsg = "Incorrect Parameter, allowed value: 1200,2400,4800,9600,19200,38400";
const QString kRadioMsg = "Incorrect Parameter, allowed value: 2400,3600,4800";
// Expected for any character other than a digit, which includes a minus sign and a blank.
const QString kOnlyNumbers = "Only numbers are allowed";
} // namespace

class TestFieldRules : public QObject {
    Q_OBJECT
private slots:
    void validate_data();
    void validate();
    void emptyTextReplacement_data();
    void emptyTextReplacement();
    void reservedSysCode_data();
    void reservedSysCode();
    void blankRule();
    void rulesTable();
    void frequencySyntax_data();
    void frequencySyntax();
    void stepping_data();
    void stepping();
};

void TestFieldRules::validate_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("service");
    QTest::addColumn<bool>("accepted");
    // The text the check hands back: the input itself when accepted, the limit or a default when
    // the value is refused, and nothing when a character is no digit.
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("message");

    // An empty baud entry is refused and answered with the default rate, unlike the empty TimeDtx
    // below, which is accepted as it stands.
    QTest::newRow("BaudDte empty") << 6 << "" << false << false << "9600" << kDteMsg;
    QTest::newRow("BaudRadio empty") << 7 << "" << false << false << "2400" << kRadioMsg;
    QTest::newRow("BaudDte 9600") << 6 << "9600" << false << true << "9600"
                                  << "";
    QTest::newRow("BaudDte 38400") << 6 << "38400" << false << true << "38400"
                                   << "";
    // The rate is judged by its number, 9600, yet the text comes back with its zero.
    QTest::newRow("BaudDte leading zero") << 6 << "09600" << false << true << "09600"
                                          << "";
    QTest::newRow("BaudDte 9601") << 6 << "9601" << false << false << "9600" << kDteMsg;
    QTest::newRow("BaudRadio 3600") << 7 << "3600" << false << true << "3600"
                                    << "";
    // The replacement is the default and not the nearest rate: 4800 would be closer to 7200 than
    // 2400.
    QTest::newRow("BaudRadio 7200") << 7 << "7200" << false << false << "2400" << kRadioMsg;
    QTest::newRow("TimeDtx letter") << 5 << "1a" << false << false << "" << kOnlyNumbers;
    QTest::newRow("TimeDtx minus") << 5 << "-1" << false << false << "" << kOnlyNumbers;
    QTest::newRow("TimeDtx blank") << 5 << "1 2" << false << false << "" << kOnlyNumbers;
    // In UTF-8 this letter is two bytes above 127, which can be negative as char; the digit test
    // has to cope with them.
    QTest::newRow("TimeDtx non-ascii")
        << 5 << QString::fromUtf8("1\u00e9") << false << false << "" << kOnlyNumbers;
    // Digits are tested before the list of rates, so this gives the numbers message and an empty
    // text instead of 9600.
    QTest::newRow("BaudDte letter") << 6 << "96OO" << false << false << "" << kOnlyNumbers;
    QTest::newRow("TimeDtx 255") << 5 << "255" << false << true << "255"
                                 << "";
    QTest::newRow("TimeDtx 256") << 5 << "256" << false << false << "255" << kMax255;
    QTest::newRow("TimeDtx empty") << 5 << "" << false << true << ""
                                   << "";
    QTest::newRow("SysCode 63") << 1 << "63" << false << true << "63"
                                << "";
    QTest::newRow("SysCode 64") << 1 << "64" << false << false << "63" << kMax63;
    // Service mode raises the SysCode limit from 63 to 255, the largest value of one byte.
    QTest::newRow("SysCode 64 service") << 1 << "64" << true << true << "64"
                                        << "";
    QTest::newRow("SysCode 128 service") << 1 << "128" << true << true << "128"
                                         << "";
    QTest::newRow("SysCode 255 service") << 1 << "255" << true << true << "255"
                                         << "";
    QTest::newRow("SysCode 256 service") << 1 << "256" << true << false << "255" << kMax255;
    QTest::newRow("SysCode 999 service") << 1 << "999" << true << false << "255" << kMax255;
    QTest::newRow("SysCode 999") << 1 << "999" << false << false << "63" << kMax63;
    QTest::newRow("ItsAdr 256") << 8 << "256" << false << false << "255" << kMax255;
    // Zero passes this check for an address; it is ReplaceEmptyText that turns it into 1.
    QTest::newRow("TarAdr 0") << 9 << "0" << false << true << "0"
                              << "";
    QTest::newRow("DigAdr 300") << 10 << "300" << false << false << "255" << kMax255;
    QTest::newRow("Repeat 256") << 16 << "256" << false << false << "255" << kMax255;
    QTest::newRow("PwSavOff 240") << 17 << "240" << false << true << "240"
                                  << "";
    QTest::newRow("PwSavOff 241") << 17 << "241" << false << false << "240" << kMax240;
    // PwSava, column 18, goes up to 255; the limit of 240 is that of column 17, PwSavOff.
    QTest::newRow("PwSava 241") << 18 << "241" << false << true << "241"
                                << "";
    QTest::newRow("PwSava 256") << 18 << "256" << false << false << "255" << kMax255;
    // Guards against service mode lifting another column's limit along with that of SysCode.
    QTest::newRow("service mode leaves others") << 5 << "256" << true << false << "255" << kMax255;
}

void TestFieldRules::validate() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(bool, service);
    const FieldCheck check = ValidateField(text.toStdString(), field, service);
    QTEST(check.accepted, "accepted");
    QTEST(q(check.text), "newText");
    QTEST(q(check.message), "message");
}

void TestFieldRules::emptyTextReplacement_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("SysCode empty") << 1 << ""
                                   << "0";
    QTest::newRow("TimeDtx empty") << 5 << ""
                                   << "0";
    QTest::newRow("BaudDte empty") << 6 << ""
                                   << "9600";
    QTest::newRow("BaudRadio empty") << 7 << ""
                                     << "2400";
    QTest::newRow("ItsAdr empty") << 8 << ""
                                  << "1";
    // An address of 0 is treated like an empty one here, as own and target addresses start at 1.
    QTest::newRow("ItsAdr 0") << 8 << "0"
                              << "1";
    // The comparison is with the text 0, not the number, so 00 stays.
    QTest::newRow("ItsAdr 00 kept") << 8 << "00"
                                    << "00";
    QTest::newRow("TarAdr 0") << 9 << "0"
                              << "1";
    // Zero is a valid digipeater address and also the replacement for an empty one.
    QTest::newRow("DigAdr 0 kept") << 10 << "0"
                                   << "0";
    QTest::newRow("DigAdr empty") << 10 << ""
                                  << "0";
    QTest::newRow("Repeat empty") << 16 << ""
                                  << "0";
    QTest::newRow("PwSavOff empty") << 17 << ""
                                    << "0";
    QTest::newRow("PwSava empty") << 18 << ""
                                  << "0";
    QTest::newRow("value kept") << 18 << "12"
                                << "12";
}

void TestFieldRules::emptyTextReplacement() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QTEST(q(ReplaceEmptyText(text.toStdString(), field)), "expected");
}

void TestFieldRules::reservedSysCode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("service");
    QTest::addColumn<QString>("expected"); // "-" when the text stays
    // 127 and 131 border the reserved codes 128 to 130 and are left alone here, though
    // ValidateField refuses values above 63 outside service mode.
    QTest::newRow("127") << "127" << false << "-";
    QTest::newRow("128") << "128" << false << "63";
    QTest::newRow("129") << "129" << false << "63";
    QTest::newRow("130") << "130" << false << "63";
    QTest::newRow("131") << "131" << false << "-";
    // The first two digits of 128 are no reserved code, so an unfinished entry is not rewritten.
    QTest::newRow("12 (typing)") << "12" << false << "-";
    QTest::newRow("128 service") << "128" << true << "-";
    QTest::newRow("130 service") << "130" << true << "-";
}

void TestFieldRules::reservedSysCode() {
    QFETCH(QString, text);
    QFETCH(bool, service);
    QFETCH(QString, expected);
    const auto replaced = ReservedSysCodeReplacement(text.toStdString(), service);
    // The result is optional: without a replacement it must not be dereferenced, and a dash stands
    // for it.
    QCOMPARE(replaced ? q(*replaced) : QString("-"), expected);
}

void TestFieldRules::blankRule() {
    QVERIFY(ContainsBlank(" 12"));
    QVERIFY(ContainsBlank("1 2"));
    QVERIFY(ContainsBlank("12 "));
    QVERIFY(!ContainsBlank("12"));
    QVERIFY(!ContainsBlank(""));
}

void TestFieldRules::rulesTable() {
    // Every column has one rule, found by number and by name, with its box limit.
    const QList<QPair<QString, int>> expected{
        {"SysCode", 1}, {"TimeDtx", 5}, {"BaudDte", 6}, {"BaudRadio", 7}, {"ItsAdr", 8},
        {"TarAdr", 9},  {"DigAdr", 10}, {"Repeat", 16}, {"PwSavOff", 17}, {"PwSava", 18}};
    for (const auto& [name, number] : expected) {
        const FieldRule* byName = FindFieldRule(name.toStdString());
        QVERIFY2(byName != nullptr, qPrintable(name));
        // Compares pointers: both lookups must return the same table entry, not two equal ones.
        QCOMPARE(byName, FindFieldRule(number));
        // Room for the longest value: 38400 takes five characters, 4800 four and 255 three. The
        // null check must stay ahead of this access.
        QCOMPARE(byName->maxLength, name == "BaudDte" ? 5 : name == "BaudRadio" ? 4 : 3);
    }
    // A number without a rule gives a null pointer, which a caller has to test before use.
    for (int unused : {2, 3, 4, 11, 12, 13, 14, 15}) {
        QVERIFY(FindFieldRule(unused) == nullptr);
    }
}

void TestFieldRules::frequencySyntax_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("canonical") << "433.006.25" << true;
    QTest::newRow("commas") << "430,000,00" << true;
    QTest::newRow("mixed") << "430,000.00" << true;
    // Only the characters present are judged, each by its position, so an empty or partial entry
    // passes.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("short") << "43" << true;
    QTest::newRow("short with separator") << "433." << true;
    QTest::newRow("letter O") << "43O.000.00" << false;
    // Separators belong at the fourth and eighth character; here the fourth is a digit.
    QTest::newRow("separator misplaced") << "4330.00.00" << false;
    QTest::newRow("digit at 4") << "4330" << false;
    QTest::newRow("blank") << "433 000.00" << false;
    QTest::newRow("minus") << "-33.000.00" << false;
}

void TestFieldRules::frequencySyntax() {
    QFETCH(QString, text);
    QTEST(FrequencySyntaxOk(text.toStdString()), "ok");
}

void TestFieldRules::stepping_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::addColumn<QString>("expected");
    // Limits are in kHz, while the text puts a separator after the MHz and the kHz digits:
    // 430.006.25 is 430006.25 kHz.
    const int lo = 430000;
    const int hi = 450000;
    QTest::newRow("F6 bottom") << "430.000.00" << true << lo << hi << "430.006.25";
    QTest::newRow("F6 again") << "430.006.25" << true << lo << hi << "430.012.50";
    QTest::newRow("F6 to 75") << "430.012.50" << true << lo << hi << "430.018.75";
    QTest::newRow("F5 bottom wraps to top") << "430.000.00" << false << lo << hi << "450.000.00";
    // 449.993.75 plus one step of 6.25 kHz lands exactly on the upper limit, which still belongs
    // to the band; the wrap comes one step later.
    QTest::newRow("F6 reaches top") << "449.993.75" << true << lo << hi << "450.000.00";
    QTest::newRow("F6 top wraps to bottom") << "450.000.00" << true << lo << hi << "430.000.00";
    QTest::newRow("F5 top") << "450.000.00" << false << lo << hi << "449.993.75";
    // Rounds to the nearest raster point before stepping: 1 kHz / 6.25 = 0.16 gives point 0, and
    // one step up is 6.25.
    QTest::newRow("F6 off raster snaps down") << "430.001.00" << true << lo << hi << "430.006.25";
    QTest::newRow("F5 off raster wraps") << "430.001.00" << false << lo << hi << "450.000.00";
    // An empty text has no place to step from, so up enters at the bottom and down at the top.
    QTest::newRow("F6 empty") << "" << true << lo << hi << "430.000.00";
    QTest::newRow("F5 empty") << "" << false << lo << hi << "450.000.00";
    QTest::newRow("F6 commas rewritten") << "430,000,00" << true << lo << hi << "430.006.25";
    QTest::newRow("F6 leading blanks") << "  430.000.00" << true << lo << hi << "430.006.25";
    QTest::newRow("F6 above band wraps") << "460.000.00" << true << lo << hi << "430.000.00";
    // Stepping down tests the lower limit alone, so a frequency above the band moves one step and
    // stays outside.
    QTest::newRow("F5 above band no test") << "460.000.00" << false << lo << hi << "459.993.75";
    // 4 / 6.25 = 0.64 rounds to point 1 at 6.25, and the step leads to 12.50.
    QTest::newRow("F6 snaps up") << "430.004.00" << true << lo << hi << "430.012.50";
    // Missing digits count as zeros: 433 is read as 433.000.00, and the result has the full form.
    QTest::newRow("F6 short text") << "433" << true << lo << hi << "433.006.25";
    QTest::newRow("band 8 F5 bottom") << "140.000.00" << false << 140000 << 176000 << "176.000.00";
}

void TestFieldRules::stepping() {
    QFETCH(QString, text);
    QFETCH(bool, up);
    QFETCH(int, lower);
    QFETCH(int, upper);
    const auto step = up ? FrequencyStep::Up : FrequencyStep::Down;
    QTEST(q(StepFrequencyText(text.toStdString(), step, lower, upper)), "expected");
}

QTEST_GUILESS_MAIN(TestFieldRules)
#include "tst_fieldrules.moc"
