// The roster: its header and rows, the overrides of every channel and of one channel, and the
// refusals named by unit, channel and column.

#include "core/provision/Roster.h"

#include "core/editor/ConfigChecks.h"
#include "core/model/ChannelTable.h"

#include <QtTest>

using namespace qz4t;

// Reads roster texts, lays their cells over a template configuration and checks the resulting
// units or the messages. ParseRoster deals with the form of the text and gives a single error; its
// roster goes to PlanRoster only once the parse is ok. PlanRoster then gives a configuration for
// each unit and gathers the values it refuses as problems, which DescribeUnitProblem turns into
// text. Slots ending in _data supply the rows for the slot of the same name, which runs once for
// each row.
class TestRoster : public QObject {
    Q_OBJECT
private slots:
    void malformedRosters_data();
    void malformedRosters();
    void overridesEveryChannelOrOne();
    void channelColumnWinsInAnyOrder_data();
    void channelColumnWinsInAnyOrder();
    void refusalsNamedByUnitChannelAndColumn_data();
    void refusalsNamedByUnitChannelAndColumn();
};

// The complete message is given for each text, so the line number, the column name and the wording
// are all fixed.
void TestRoster::malformedRosters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // No text at all and a header without units are two different errors; the second is further
    // down.
    QTest::newRow("empty") << ""
                           << "the roster is empty: a header row, then one row per unit";
    QTest::newRow("no unit column") << "ItsAdr\n5\n"
                                    << "line 1: the first column is headed Unit";
    QTest::newRow("unknown column")
        << "Unit,Adress\na,5\n"
        << "line 1: column Adress: not a column of the configuration (SysCode, RxFreq, ItsAdr, "
           "TarAdr ...)";
    // The ticks are worked out from other fields, so a roster can't set them and the column is
    // refused like a misspelt one.
    QTest::newRow("ticks follow from the others")
        << "Unit,PwSavTicks\na,5\n"
        << "line 1: column PwSavTicks: not a column of the configuration (SysCode, RxFreq, "
           "ItsAdr, TarAdr ...)";
    // 9 and 0 are the first numbers outside the range on either side, as channels are numbered 1
    // to 8 in a roster.
    QTest::newRow("channel 9") << "Unit,Channel9.TarAdr\na,5\n"
                               << "line 1: column Channel9.TarAdr: a channel is named Channel1 .. "
                                  "Channel8";
    QTest::newRow("channel 0") << "Unit,Channel0.TarAdr\na,5\n"
                               << "line 1: column Channel0.TarAdr: a channel is named Channel1 .. "
                                  "Channel8";
    // Only the same heading twice is refused. A column for every channel beside one for a single
    // channel is allowed, and the latter wins.
    QTest::newRow("column twice") << "Unit,ItsAdr,ItsAdr\na,5,6\n"
                                  << "line 1: column ItsAdr given twice";
    // A short row is not filled up with empty cells, although an empty cell as such is allowed and
    // keeps the template's value.
    QTest::newRow("short row") << "Unit,ItsAdr,TarAdr\na,5\n"
                               << "line 2: 2 cells, the header has 3";
    QTest::newRow("unit twice") << "Unit,ItsAdr\na,5\nb,6\na,7\n"
                                << "line 4: unit a given twice";
    // A name made of a blank counts as no name, although the cell is not empty.
    QTest::newRow("unnamed unit") << "Unit,ItsAdr\n ,5\n"
                                  << "line 2: every unit needs a name (no control characters)";
    QTest::newRow("header only") << "Unit,ItsAdr\n"
                                 << "the roster names no unit";
    // The missing quote makes the rest of the text one field, and this error carries no line
    // number.
    QTest::newRow("open quote") << "Unit,ItsAdr\n\"a,5\n"
                                << "unterminated quoted field";

    QTest::newRow("a blank line before the repeated unit") << "Unit,ItsAdr\na,5\n\nb,6\na,7\n"
                                                           << "line 5: unit a given twice";
}

// An accepted text leaves no error message, so a malformed roster that gets through fails this
// comparison as well.
void TestRoster::malformedRosters() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    QCOMPARE(QString::fromStdString(ParseRoster(text.toStdString()).error), error);
}

void TestRoster::overridesEveryChannelOrOne() {
    // One text tries several things at once: a byte order mark before the header, blanks around a
    // heading, CRLF line ends, a blank line between the units, and a quoted name with a comma in
    // it.
    const RosterParse parse = ParseRoster("\xEF\xBB\xBFUnit, ItsAdr ,Channel3.TarAdr,SysCode\r\n"
                                          "north,11,12,\r\n\r\n\"south, pump\",12,,7\r\n");
    QVERIFY2(parse.ok(), parse.error.c_str());
    QCOMPARE(parse.roster.units.size(), std::size_t(2));
    QCOMPARE(parse.roster.units[1].name, std::string("south, pump"));
    // The template is kept as a separate object, because the loop below compares the untouched
    // fields of both units with it.
    const Configuration base = DefaultConfiguration(3);
    const RosterPlan plan = PlanRoster(base, parse.roster);
    QVERIFY(plan.problems.empty());
    QCOMPARE(plan.units.size(), std::size_t(2));
    const Configuration& north = plan.units[0].config;
    const Configuration& south = plan.units[1].config;
    for (int c = 0; c < kChannelCount; ++c) {
        QCOMPARE(int(north.at(c, ItsAdrField)), 11);
        QCOMPARE(int(south.at(c, ItsAdrField)), 12);
        // Channel3 in the heading is index 2 here. North has 12 in that column, so this one
        // channel differs and the other seven keep the template's target address.
        QCOMPARE(int(north.at(c, TarAdrField)), c == 2 ? 12 : int(base.at(c, TarAdrField)));
        QCOMPARE(int(south.at(c, TarAdrField)), int(base.at(c, TarAdrField)));
        // An empty cell keeps the template's value.
        QCOMPARE(int(north.at(c, SysCodeField)), int(base.at(c, SysCodeField)));
        // The unmarked column reaches every channel, so the 7 of south has to be found in each of
        // them.
        QCOMPARE(int(south.at(c, SysCodeField)), 7);
    }
    // What the write sends, not the table as it stands.
    Configuration expected = base;
    // Repeats by hand what the row of south asks for. Its TarAdr cell is empty, so the own address
    // and the system code are the only fields set.
    for (int c = 0; c < kChannelCount; ++c) {
        expected.set(c, ItsAdrField, 12);
        expected.set(c, SysCodeField, 7);
    }
    // The plan already holds the form that is written, so the expected configuration has to go
    // through WriteForm before the records can be equal.
    QVERIFY(south.records == WriteForm(expected).records);
}

// A channel's own column wins over the column of every channel, in either order; the first
// column is headed Unit in any letter case.
void TestRoster::channelColumnWinsInAnyOrder_data() {
    QTest::addColumn<QString>("roster");
    // The same two values stand in both orders. If the columns were simply applied from left to
    // right, the second row would leave 9 in Channel 1 instead of 7.
    QTest::newRow("every channel first") << "Unit,TarAdr,Channel1.TarAdr\nu1,9,7\n";
    QTest::newRow("one channel first") << "Unit,Channel1.TarAdr,TarAdr\nu1,7,9\n";
    QTest::newRow("unit") << "unit,Channel1.TarAdr,TarAdr\nu1,7,9\n";
    QTest::newRow("UNIT") << "UNIT,TarAdr,Channel1.TarAdr\nu1,9,7\n";
}

void TestRoster::channelColumnWinsInAnyOrder() {
    QFETCH(QString, roster);
    const RosterParse parse = ParseRoster(roster.toStdString());
    QVERIFY2(parse.ok(), parse.error.c_str());
    const RosterPlan plan = PlanRoster(DefaultConfiguration(3), parse.roster);
    QVERIFY(plan.problems.empty());
    // Index 0 is Channel1, which takes the 7 from its own column, while the loop expects the 9 of
    // the common column everywhere else.
    QCOMPARE(int(plan.units.at(0).config.at(0, TarAdrField)), 7);
    for (int c = 1; c < kChannelCount; ++c) {
        QCOMPARE(int(plan.units.at(0).config.at(c, TarAdrField)), 9);
    }
}

// These rosters are well formed; it is the values that are refused. The whole list is compared, so
// a unit without fault, such as ok or b, must add no line to it.
void TestRoster::refusalsNamedByUnitChannelAndColumn_data() {
    QTest::addColumn<QString>("roster");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("limit in one channel")
        << "Unit,Channel2.SysCode\nok,5\nbad,64\n"
        << QStringList{"unit bad (line 3), Channel 2, SysCode: Maximum allowed value: 63"};
    // A column for every channel gives one problem that says so, not eight problems with the same
    // text.
    QTest::newRow("not a number in every channel")
        << "Unit,TarAdr\nbad,x\n"
        << QStringList{"unit bad (line 2), every channel, TarAdr: Only numbers are allowed"};
    // The field's own rule (1..255) and message, as the grid and write give them.
    QTest::newRow("own address 300")
        << "Unit,ItsAdr\nbad,300\n"
        << QStringList{"unit bad (line 2), every channel, ItsAdr: Maximum allowed value: 255"};
    // 0 is below the range and gets the message with both limits, while 300 above it gets the one
    // with the maximum.
    QTest::newRow("own address 0")
        << "Unit,Channel4.ItsAdr\nbad,0\n"
        << QStringList{"unit bad (line 2), Channel 4, ItsAdr: Allowed value: number from 1 to 255"};
    // Each row named by the line of the file it stands on, blank lines counted.
    QTest::newRow("after a blank line")
        << "Unit,SysCode\r\nok,5\r\n\r\nbad,64\r\n"
        << QStringList{"unit bad (line 4), every channel, SysCode: Maximum allowed value: 63"};
    QTest::newRow("frequency outside the band")
        << "Unit,Channel8.TxFreq\nbad,451.000.00\n"
        << QStringList{"unit bad (line 2), Channel 8, TxFreq: Frequency above upper limit "
                       "(451.000.00)"};
    // The row ticks Ack and says nothing about Broad, which comes from the template. The option
    // rules are therefore checked on the merged channel and not on the cells alone.
    QTest::newRow("option rule against the template")
        << "Unit,Channel1.Ack\nbad,1\n"
        << QStringList{"unit bad (line 2), Channel 1, Ack: Not allowed together with Broad"};
    // The later unit is reported and refers back to the first one with the same configuration; b
    // differs in its own address and is left out.
    QTest::newRow("two units alike")
        << "Unit,ItsAdr\na,5\nb,6\nc,5\n"
        << QStringList{"unit c (line 4): the same configuration as unit a"};
}

void TestRoster::refusalsNamedByUnitChannelAndColumn() {
    QFETCH(QString, roster);
    QFETCH(QStringList, problems);
    const RosterParse parse = ParseRoster(roster.toStdString());
    // Parsing has to succeed first: a bad value is a matter for the plan, and a roster with a
    // parse error would test something else.
    QVERIFY2(parse.ok(), parse.error.c_str());
    const RosterPlan plan = PlanRoster(DefaultConfiguration(3), parse.roster);
    QStringList described;
    // The problems are turned into text in the order of the plan, so their order counts in the
    // comparison too.
    for (const UnitProblem& problem : plan.problems) {
        described << QString::fromStdString(DescribeUnitProblem(problem));
    }
    QCOMPARE(described, problems);
}

QTEST_APPLESS_MAIN(TestRoster)
#include "tst_roster.moc"
