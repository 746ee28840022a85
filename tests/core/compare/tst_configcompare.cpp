// The differences of two configurations: the lines qz4t-cli diff prints and the grid cells a
// window marks, from the same comparison.

#include "core/compare/ConfigCompare.h"

#include <QtTest>

#include <string>

using namespace qz4t;

namespace {

// One change to the second configuration: a field of a channel (channel -1: the band when
// field is 0, the port when it is 1).
struct Change {
    int channel;
    int field;
    int value;
};

// Starts from the defaults of band 3, the same configuration linesAndCells uses as the first side,
// so the listed changes are the only differences. They apply in list order, and a later change to
// the same field wins.
Configuration Changed(const QList<Change>& changes) {
    Configuration config = DefaultConfiguration(3);
    for (const Change& change : changes) {
        if (change.channel >= 0) {
            config.set(change.channel, change.field, static_cast<std::uint8_t>(change.value));
        } else if (change.field == 0) {
            config.band = change.value;
        } else {
            config.port = change.value;
        }
    }
    return config;
}

// Joins the cells into one string such as 2:TimeDtx:10>20, so a single comparison covers their
// number, order and contents. Channels count from 0 here, while the printed lines count from 1.
QString CellsText(const Comparison& comparison) {
    QStringList cells;
    for (const CellDifference& cell : comparison.cells) {
        const std::string name = Columns().at(cell.columnIndex).name;
        // A cell carries its column both as an index and as a name. When the two disagree, the
        // message returned here replaces the whole list and fails the comparison in linesAndCells.
        if (name != cell.column) {
            return QStringLiteral("column index %1 for %2")
                .arg(cell.columnIndex)
                .arg(QString::fromStdString(cell.column));
        }
        cells << QStringLiteral("%1:%2%3:%4>%5")
                     .arg(cell.channel)
                     .arg(QString::fromStdString(cell.column), cell.inGrid ? "" : "(hidden)",
                          QString::fromStdString(cell.first), QString::fromStdString(cell.second));
    }
    return cells.join(QLatin1Char(' '));
}

} // namespace

// Must stand outside the unnamed namespace and before the addColumn call that needs this list type
// as a metatype.
Q_DECLARE_METATYPE(QList<Change>)

class TestConfigCompare : public QObject {
    Q_OBJECT
private slots:
    void linesAndCells_data();
    void linesAndCells();
    void bandIsNoCell();
    void sideTakenAsWritten();
};

void TestConfigCompare::linesAndCells_data() {
    QTest::addColumn<QList<Change>>("changes");
    QTest::addColumn<bool>("comparePort");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<int>("count");

    QTest::newRow("same") << QList<Change>{} << true << ""
                          << "" << 0;
    // The port gets a line but no cell, and the count of 1 covers TimeDtx alone.
    QTest::newRow("port compared") << QList<Change>{{-1, 1, 2}, {2, TimeDtxField, 20}} << true
                                   << "port\t1\t2\nChannel 3\tTimeDtx\t10\t20\n"
                                   << "2:TimeDtx:10>20" << 1;
    QTest::newRow("port not compared") << QList<Change>{{-1, 1, 2}} << false << ""
                                       << "" << 0;
    // Two columns of one byte: the option bits are cells of their own.
    QTest::newRow("option bits") << QList<Change>{{7, ChannelOptions, 0x03}} << false
                                 << "Channel 8\tAck\t0\t1\n"
                                 << "7:Ack:0>1" << 1;
    // Code 9 has no baud rate, so its number is shown after a #. The two hidden fields still give
    // lines and cells and bring the count to 3.
    QTest::newRow("code without text, fields without a box")
        << QList<Change>{{0, BaudRadioField, 9}, {1, PwSavTicksLow, 7}, {4, ChannelNumber, 6}}
        << false
        << "Channel 1\tBaudRadio\t3600\t#9\nChannel 2\tPwSavTicks\t0\t7\nChannel 5\t"
           "ChannelNumber\t4\t6\n"
        << "0:BaudRadio:3600>#9 1:PwSavTicks(hidden):0>7 4:ChannelNumber(hidden):4>6" << 3;
    // With the changed byte the record holds no frequency on the raster, so the text falls back to
    // # and hex digits. The frequency is still one cell.
    QTest::newRow("synthesizer bytes off the raster")
        << QList<Change>{{5, RxCountA, 0x01}} << false
        << "Channel 6\tRxFreq\t430.000.00\t#20100120E101\n"
        << "5:RxFreq:430.000.00>#20100120E101" << 1;
}

void TestConfigCompare::linesAndCells() {
    QFETCH(QList<Change>, changes);
    QFETCH(bool, comparePort);
    QFETCH(QString, lines);
    QFETCH(QString, cells);
    QFETCH(int, count);
    const Configuration a = DefaultConfiguration(3);
    const Configuration b = Changed(changes);
    QCOMPARE(QString::fromStdString(DifferenceLines(a, b, comparePort)), lines);
    const Comparison comparison = CompareConfigurations(a, b, comparePort);
    QCOMPARE(CellsText(comparison), cells);
    QCOMPARE(comparison.same(), lines.isEmpty());
    // DifferingFieldCount takes no port flag: a changed port adds nothing in either port row.
    QCOMPARE(int(DifferingFieldCount(a, b)), count);
}

// The band leads the lines and is told apart from the cells; the cells it changes follow.
void TestConfigCompare::bandIsNoCell() {
    const Configuration a = DefaultConfiguration(3);
    // Only the band number changes and the channel bytes stay equal, so a differing cell can only
    // come from the same bytes being read in another band.
    Configuration b = a;
    b.band = 4;
    const QString lines = QString::fromStdString(DifferenceLines(a, b, false));
    QVERIFY2(lines.startsWith(QStringLiteral("band\t3\t4\n")), qPrintable(lines));
    const Comparison comparison = CompareConfigurations(a, b, false);
    QVERIFY(comparison.bandDiffers && !comparison.portDiffers);
    // Unlike the port, the band counts as a differing field, hence the cells plus one.
    QCOMPARE(int(DifferingFieldCount(a, b)), int(comparison.cells.size()) + 1);
    QCOMPARE(lines.count(QLatin1Char('\n')), int(comparison.cells.size()) + 1);
}

// A side taken as a Write sends it has no repetitions without Ack and its power-save ticks
// worked out: the factory defaults (Repeat 5 under Broad) then match what a modem holds after
// a write of them, and a real difference still shows.
void TestConfigCompare::sideTakenAsWritten() {
    const Configuration defaults = DefaultConfiguration(3);
    Configuration modem = defaults;
    for (int c = 0; c < kChannelCount; ++c) {
        modem.set(c, RepeatField, 0);
    }
    modem.set(2, PwSavOffField, 10);
    QCOMPARE(CompareConfigurations(defaults, modem, false).cells.size(), std::size_t(9));
    CompareOptions options;
    options.first = Taken::AsWritten;
    Configuration written = defaults;
    written.set(2, PwSavOffField, 10);
    QVERIFY(CompareConfigurations(written, modem, options).cells.size() == 1); // the ticks
    modem.set(2, PwSavTicksHigh, 1); // 3600 baud, 100 ms: 320 ticks
    modem.set(2, PwSavTicksLow, 64);
    QVERIFY(CompareConfigurations(written, modem, options).same());
    modem.set(5, TimeDtxField, 20);
    const Comparison comparison = CompareConfigurations(written, modem, options);
    QCOMPARE(QString::fromStdString(DifferenceLines(comparison)),
             QStringLiteral("Channel 6\tTimeDtx\t10\t20\n"));
    options.second = Taken::AsWritten; // the same on both sides
    QCOMPARE(CompareConfigurations(modem, written, options).count(), std::size_t(1));
}

QTEST_APPLESS_MAIN(TestConfigCompare)
#include "tst_configcompare.moc"
