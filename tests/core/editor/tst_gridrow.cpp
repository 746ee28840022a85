// What a row of the grid shows, filled from records whose options interact, changed by clicks
// whose rules nest, and the texts a fill keeps.

#include "core/editor/GridRow.h"
#include "core/model/Codes.h"
#include "core/model/Defaults.h"

#include <QtTest>

#include <string>

using namespace qz4t;

namespace {

// The position of a letter is the index of its box, which Options uses to read the row and
// BoxNamed to turn a letter back into an OptionBox. A box added or moved needs its letter at the
// same place, and no letter may occur twice, since BoxNamed takes the first match.
const char* const kBoxLetters = "baendrfc"; // Broad Ack Echo Nak2Dte Add2Dte RxAddForTx ...

// One letter a box: upper case ticked, lower case unticked, '.' unticked and disabled, '*'
// ticked and disabled.
std::string Options(const GridRow& row) {
    std::string letters;
    for (int b = 0; b < kOptionBoxes; ++b) {
        const auto at = static_cast<std::size_t>(b);
        const bool ticked = row.row.options[at];
        const bool enabled = row.optionEnabled[at];
        const char letter = kBoxLetters[b];
        // A disabled box loses its letter, so only its position tells which one it is. ".A.ndrfc"
        // reads: Broad disabled, Ack ticked, Echo disabled, the other five enabled and unticked.
        letters += enabled ? (ticked ? char(std::toupper(letter)) : letter) : (ticked ? '*' : '.');
    }
    return letters;
}

// "sys/tar/dig rRepeat", each followed by '~' when disabled.
std::string Addresses(const GridRow& row) {
    // The mark follows the text instead of replacing it, so a test sees both what a disabled field
    // shows and that it is disabled: "2~" is a 2 that cannot be edited.
    const auto text = [](const std::string& shown, bool enabled) {
        return shown + (enabled ? "" : "~");
    };
    return text(row.row.sysCode, row.sysCodeEnabled) + "/" +
           text(row.row.tarAdr, row.tarAdrEnabled) + "/" + text(row.row.digAdr, row.digAdrEnabled) +
           " r" + text(row.row.repeat, row.repeatEnabled);
}

OptionBox BoxNamed(char letter) {
    // The case of the letter does not matter. A letter outside kBoxLetters would give npos, which
    // names no box, so the click strings may use only those eight letters.
    return static_cast<OptionBox>(std::string(kBoxLetters).find(char(std::tolower(letter))));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. The two must be renamed together.
class GridRowTest : public QObject {
    Q_OBJECT

private slots:
    // Each row is an options byte and what the grid shows for it, over a record that holds Repeat
    // 5 and the addresses 4/5/6. Any other number in the expected text therefore comes from a rule
    // and not from the record.
    void fillShowsTheRules_data() {
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("shownOptions");
        QTest::addColumn<QString>("addresses");
        // The record holds Repeat 5, but without Ack the field shows 0 and is disabled.
        QTest::newRow("broadcast only") << 0x01 << "B.....fc"
                                        << "4/5/6 r0~";
        QTest::newRow("ack, repeat 5") << 0x02 << ".A.ndrfc"
                                       << "4/5/6 r5";
        // Ack is set after Broad, and its rule unticks Broad.
        QTest::newRow("broadcast and ack") << 0x03 << ".A.ndrfc"
                                           << "4/5/6 r5";
        QTest::newRow("echo") << 0x04 << "..E.drfc"
                              << "4/5/6 r0~";
        // With nothing ticked Nak2Dte is still disabled: it opens only with Ack.
        QTest::newRow("none") << 0x00 << "bae.drfc"
                              << "4/5/6 r0~";
        // All three addresses are replaced by 1/2/0 and locked, and RxAddForTx is disabled.
        QTest::newRow("address from the DTE") << 0x40 << "bae.d.Fc"
                                              << "1~/2~/0~ r0~";
        // Here the system code stays the channel's own and editable. Only the other two addresses
        // are fixed, at 2 and 0.
        QTest::newRow("received address") << 0x20 << "bae.dR.c"
                                          << "4/2~/0~ r0~";
    }
    void fillShowsTheRules() {
        QFETCH(int, options);
        ChannelTable table;
        FillDefaults(table, 3);
        table.set(1, ChannelOptions, static_cast<std::uint8_t>(options));
        table.set(1, RepeatField, 5);
        table.set(1, SysCodeField, 4);
        table.set(1, TarAdrField, 5);
        table.set(1, DigAdrField, 6);
        GridRow row;
        FillRow(row, RowContext{table, 1});
        QTEST(QString::fromStdString(Options(row)), "shownOptions");
        QTEST(QString::fromStdString(Addresses(row)), "addresses");
        // The same from any row shown before: the rules leave nothing of it behind.
        GridRow other;
        ChannelTable before = table;
        // 0x66 is Ack, Echo, RxAddForTx and AddFromDte together (0x02 + 0x04 + 0x20 + 0x40), so
        // the first fill runs many rules before the second fill has to undo their effects.
        before.set(1, ChannelOptions, 0x66);
        FillRow(other, RowContext{before, 1});
        FillRow(other, RowContext{table, 1});
        QCOMPARE(Options(other), Options(row));
        QCOMPARE(Addresses(other), Addresses(row));
    }

    // Clicks on channel 2 of the factory defaults, whose table holds the addresses 11/22/33.
    void clicksRunTheirRules_data() {
        QTest::addColumn<QString>("clicks"); // "+a-b": tick Ack, untick Broad
        QTest::addColumn<QString>("shownOptions");
        QTest::addColumn<QString>("addresses");
        QTest::newRow("factory default") << ""
                                         << "B.....fc"
                                         << "11/22/33 r0~";
        // Unticking Broad opens Ack, Echo, Add2Dte and RxAddForTx again, while Nak2Dte and Repeat
        // wait for Ack.
        QTest::newRow("untick Broad: Nak and Repeat stay off") << "-b"
                                                               << "bae.drfc"
                                                               << "11/22/33 r0~";
        // Ack opens Repeat but leaves it at 0, unlike a fill from a record with Ack, which shows
        // the stored count.
        QTest::newRow("tick Ack") << "-b+a"
                                  << ".A.ndrfc"
                                  << "11/22/33 r0";
        QTest::newRow("untick Ack") << "-b+a-a"
                                    << "bae.drfc"
                                    << "11/22/33 r0~";
        QTest::newRow("tick Echo") << "-b+e"
                                   << "..E.drfc"
                                   << "11/22/33 r0~";
        QTest::newRow("tick AddFromDte") << "-b+f"
                                         << "bae.d.Fc"
                                         << "1~/2~/0~ r0~";
        // The table took 1/2/0 with the tick: the row puts back the channel's own.
        QTest::newRow("untick AddFromDte: the channel's addresses") << "-b+f-f"
                                                                    << "bae.drfc"
                                                                    << "11/22/33 r0~";
        QTest::newRow("tick RxAddForTx") << "-b+r"
                                         << "bae.dR.c"
                                         << "11/2~/0~ r0~";
        // Clearing RxAddForTx runs its unticked rule first: the table's addresses come back.
        QTest::newRow("Broad over RxAddForTx") << "-b+r+b"
                                               << "B.....fc"
                                               << "11/22/33 r0~";
        // RxAddForTx has disabled the AddFromDte box by then, yet the call still ticks it and
        // unticks the other: SetOption applies the click whatever the enabled state.
        QTest::newRow("AddFromDte over RxAddForTx") << "-b+r+f"
                                                    << "bae.d.Fc"
                                                    << "1~/2~/0~ r0~";
        // These two boxes change their own letter and nothing else in the row.
        QTest::newRow("options without rules") << "-b+d+c"
                                               << "bae.DrfC"
                                               << "11/22/33 r0~";
    }
    void clicksRunTheirRules() {
        QFETCH(QString, clicks);
        ChannelTable table;
        FillDefaults(table, 3);
        GridRow row;
        FillRow(row, RowContext{table, 2});
        // The addresses go into the table and the row alike, so both agree before the first click.
        // They differ from the 1/2/0 of the rules, so a wrong restore is visible.
        table.set(2, SysCodeField, 11);
        table.set(2, TarAdrField, 22);
        table.set(2, DigAdrField, 33);
        row.row.sysCode = "11";
        row.row.tarAdr = "22";
        row.row.digAdr = "33";
        // A click is two characters, sign and letter. An empty string runs no click and checks the
        // filled row itself.
        for (int i = 0; i + 1 < clicks.size(); i += 2) {
            // The rule sees the table as the previous click left it, because this click is written
            // only afterwards. In "-b+f-f" the last click already finds 1/2/0 there.
            SetOption(row, BoxNamed(clicks[i + 1].toLatin1()), clicks[i] == QLatin1Char('+'),
                      RowContext{table, 2});
            RowToTable(table, 2, row.row); // the window's table takes each change at once
        }
        QTEST(QString::fromStdString(Options(row)), "shownOptions");
        QTEST(QString::fromStdString(Addresses(row)), "addresses");
    }

    void codesWithoutTextKeepWhatTheBoxShows() {
        ChannelTable table;
        FillDefaults(table, 3);
        table.set(0, DteFormat, 0x17);
        table.set(0, BaudRadioField, 2);
        GridRow row;
        // This first fill must come before the codes without text: it puts in the row the texts
        // that the second fill has to leave alone.
        FillRow(row, RowContext{table, 0});
        QCOMPARE(*row.row.baudDte, std::string("19200"));
        QCOMPARE(*row.row.parity, std::string("E"));
        QCOMPARE(*row.row.baudRadio, std::string("3600"));
        table.set(0, DteFormat, 0x3B); // no rate text, no parity letter
        table.set(0, BaudRadioField, 9);
        FillRow(row, RowContext{table, 0});
        QCOMPARE(*row.row.baudDte, std::string("19200"));
        QCOMPARE(*row.row.parity, std::string("E"));
        QCOMPARE(*row.row.baudRadio, std::string("3600"));
    }

    // From N the presses give E, O and N again, each returning true. A caption outside this cycle
    // returns false and is not touched.
    void parityCyclesAndOtherCaptionsStay() {
        GridRow row;
        row.row.parity = "N";
        std::string seen;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(PressParity(row));
            seen += *row.row.parity;
        }
        QCOMPARE(seen, std::string("EON"));
        row.row.parity = "X";
        QVERIFY(!PressParity(row));
        QCOMPARE(*row.row.parity, std::string("X"));
    }

    void reservedSystemCodesOutsideServiceMode() {
        ChannelTable table;
        FillDefaults(table, 3);
        table.set(4, SysCodeField, 129);
        GridRow row;
        FillRow(row, RowContext{table, 4});
        QCOMPARE(row.row.sysCode, std::string("63"));
        // The third member of the context turns service mode on; left out, it is off. That 129
        // appears now also shows that the first fill put 63 in the row only and left the table as
        // it was.
        FillRow(row, RowContext{table, 4, true});
        QCOMPARE(row.row.sysCode, std::string("129"));
    }
};

// No application object is created, which is enough for tests that work on plain values. The moc
// output is included below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(GridRowTest)
#include "tst_gridrow.moc"
