// What a channel's row shows of the table and what the table takes back from it, and the
// option rules between Broad, Ack and Echo, without any widget.

#include "core/model/Codes.h"
#include "core/model/PowerSave.h"
#include "core/model/RowConversion.h"

#include <QtTest>

#include <algorithm>

using namespace qz4t;

namespace {

// A channel's option boxes as plain state, with the steps of a rule carried out on them
// (without the nested rules a cleared box would run in the grid).
struct Options {
    // Both arrays are indexed by the numeric value of OptionBox and start all false, so a test
    // sets the state it needs before it applies steps.
    OptionTicks ticked{};
    OptionTicks enabled{};
    // The two repetition flags start as the opposite of what RepeatOff leaves, so a test can tell
    // whether that step was carried out.
    bool repeatEnabled = true;
    bool repeatZero = false;

    // Carries the steps out in list order, so a later step for the same box wins over an earlier
    // one. Enable gives back only the use of a box, not a tick that ClearAndDisable took away.
    void apply(const std::vector<ModeStep>& steps) {
        for (const ModeStep& step : steps) {
            const auto i = static_cast<std::size_t>(step.box);
            switch (step.action) {
            case ModeStep::ClearAndDisable:
                ticked[i] = false;
                enabled[i] = false;
                break;
            case ModeStep::Enable:
                enabled[i] = true;
                break;
            // The repetition steps act on the count and not on an option box, so step.box plays no
            // part here.
            case ModeStep::RepeatOff:
                repeatZero = true;
                repeatEnabled = false;
                break;
            // The count is unlocked but repeatZero stays as it is: once a RepeatOff has run, this
            // object keeps showing that the count was cleared.
            case ModeStep::RepeatOn:
                repeatEnabled = true;
                break;
            }
        }
    }
    bool on(OptionBox box) const { return ticked[static_cast<std::size_t>(box)]; }
    bool usable(OptionBox box) const { return enabled[static_cast<std::size_t>(box)]; }
};

} // namespace

// Two groups of tests share this class. The first four move values between a ChannelTable and a
// ChannelRow or a power save box; the last two run the mode rules on Options. Each slot builds its
// own table or state, so the slots can run in any order.
class TestRowConversion : public QObject {
    Q_OBJECT
private slots:
    void rowShowsTheTable() {
        ChannelTable table;
        // The field holds two codes: the low half byte is the rate and the high half byte the
        // parity. 0x16 is therefore rate code 6 with parity code 1, shown as "9600" and "E".
        table.set(2, DteFormat, 0x16);      // 9600, parity code 1
        table.set(2, BaudRadioField, 3);    // 4800
        table.set(2, ChannelOptions, 0x62); // Ack, RxAddForTx, AddFromDte
        table.set(2, SysCodeField, 63);
        table.set(2, ItsAdrField, 255);
        table.set(2, TimeDtxField, 7);
        table.set(2, RepeatField, 3);
        table.set(2, PwSavOffField, 12);
        const ChannelRow row = RowFromTable(table, 2);
        QCOMPARE(row.baudDte, std::optional<std::string>("9600"));
        QCOMPARE(row.parity, std::optional<std::string>("E"));
        QCOMPARE(row.baudRadio, std::optional<std::string>("4800"));
        QCOMPARE(row.sysCode, std::string("63"));
        QCOMPARE(row.itsAdr, std::string("255"));
        // TarAdr was not set above, so this also fixes that an untouched number shows as "0" and
        // not as an empty box.
        QCOMPARE(row.tarAdr, std::string("0"));
        QCOMPARE(row.timeDtx, std::string("7"));
        QCOMPARE(row.repeat, std::string("3"));
        QCOMPARE(row.pwSavOff, std::string("12"));
        // Entry i stands for bit i of the option byte: 0x62 is 64 + 32 + 2, which ticks entries 6,
        // 5 and 1.
        const OptionTicks expected{false, true, false, false, false, true, true, false};
        QVERIFY(row.options == expected);

        // Codes without a text leave the boxes as they are.
        table.set(2, DteFormat, 0x35);
        table.set(2, BaudRadioField, 9);
        const ChannelRow odd = RowFromTable(table, 2);
        // An empty optional is not the same as an empty text: it says there is nothing to show for
        // the code, here for both halves of 0x35 and for radio code 9.
        QVERIFY(!odd.baudDte && !odd.parity && !odd.baudRadio);
    }

    // A value that can't be taken must leave its own field as it was without holding up the
    // others. The two halves of field 18 are judged separately as well. Each expected number is
    // chosen so that a taken value can be told from one left alone.
    void tableTakesTheRow_data() {
        QTest::addColumn<QString>("sysCode");
        QTest::addColumn<QString>("baudDte");
        QTest::addColumn<QString>("parity");
        QTest::addColumn<bool>("ack");
        QTest::addColumn<int>("field14");
        QTest::addColumn<int>("field18");
        QTest::addColumn<int>("field24"); // the repetition count
        // The table starts with 0x24 in field 18 (4800, parity O), 9 in 14 and 5 in 24.
        QTest::newRow("all good") << "12"
                                  << "19200"
                                  << "N" << true << 12 << 0x07 << 4;
        // The blanks are dropped, also the one between the digits, which gives 12.6, and that is
        // rounded to 13.
        QTest::newRow("blanks and a fraction") << " 1 2.6"
                                               << "9600"
                                               << "E" << true << 13 << 0x16 << 4;
        // 256 cut to a byte would be 0, so the expected 9 shows that the old value was kept. The
        // rate and parity of the same row still go in: 1200 is code 1 and O is code 2, together
        // 0x21.
        QTest::newRow("out of range is left out") << "256"
                                                  << "1200"
                                                  << "O" << true << 9 << 0x21 << 4;
        // -1 cut to a byte would be 255; the old 9 has to stay. Parity N is code 0, so 4800
        // without parity is 0x04.
        QTest::newRow("negative is left out") << "-1"
                                              << "4800"
                                              << "N" << true << 9 << 0x04 << 4;
        // A system code of 0 is a real value and replaces the 9, unlike the refused texts above.
        // Neither 9601 nor X has a code, so both halves of 0x24 stay.
        QTest::newRow("no rate, no parity") << "0"
                                            << "9601"
                                            << "X" << true << 0 << 0x24 << 4;
        // The row still asks for 4 repetitions, but without the Ack tick the count is written as 0
        // instead of 4 or the old 5.
        QTest::newRow("without Ack no repetitions") << "3"
                                                    << "4800"
                                                    << "O" << false << 3 << 0x24 << 0;
    }

    void tableTakesTheRow() {
        QFETCH(QString, sysCode);
        QFETCH(QString, baudDte);
        QFETCH(QString, parity);
        QFETCH(bool, ack);
        QFETCH(int, field14);
        QFETCH(int, field18);
        QFETCH(int, field24);
        ChannelTable table;
        table.set(4, SysCodeField, 9);
        table.set(4, DteFormat, 0x24);
        table.set(4, RepeatField, 5);
        // The row starts from the table's own values, so the boxes not edited below carry back
        // what was read. The comparison of the remaining fields at the end depends on this.
        ChannelRow row = RowFromTable(table, 4);
        row.sysCode = sysCode.toStdString();
        row.baudDte = baudDte.toStdString();
        row.parity = parity.toStdString();
        // The table holds 5, so the result tells the cases apart: 4 was taken from the row, 5 was
        // left alone, 0 was cleared for want of Ack.
        row.repeat = "4";
        row.options[static_cast<std::size_t>(OptionBox::Ack)] = ack;
        row.options[static_cast<std::size_t>(OptionBox::Cts485)] = true;
        // The copy has to be made before RowToTable changes the table, as it is the reference for
        // the fields that must not move.
        const ChannelTable before = table;
        RowToTable(table, 4, row);
        QCOMPARE(int(table.at(4, SysCodeField)), field14);
        QCOMPARE(int(table.at(4, DteFormat)), field18);
        QCOMPARE(int(table.at(4, RepeatField)), field24);
        // The option byte follows from the ticks of the row. Cts485 is ticked in every case, so
        // its bit has to be there with and without Ack.
        QCOMPARE(int(table.at(4, ChannelOptions)), (ack ? AckBit : 0) | Cts485Bit);
        // Only channel 4's fields move, and never the frequencies.
        for (int c = 0; c < kChannelCount; ++c) {
            // Channels count from 0 but fields from 1, so the last field is kFieldCount itself.
            for (int f = 1; f <= kFieldCount; ++f) {
                const bool rowField = c == 4 && (f == SysCodeField || f == DteFormat ||
                                                 f == RepeatField || f == ChannelOptions);
                if (!rowField) {
                    QCOMPARE(table.at(c, f), before.at(c, f));
                }
            }
        }
    }

    // Fills every channel with different values, passes each one through a row into a copy and
    // expects the same table. This is what lets a row be written back without an edit and leave no
    // trace.
    void aRowReadBackChangesNothing() {
        ChannelTable table;
        for (int c = 0; c < kChannelCount; ++c) {
            for (int f = SysCodeField; f <= PwSavaField; ++f) {
                // The sum runs past 255 for the later channels and is cut to a byte, which still
                // spreads differing values over the fields.
                table.set(c, f, static_cast<std::uint8_t>(c * 31 + f * 7));
            }
            // Rate code 6 with the parity codes 0, 1 and 2 in turn gives 0x06, 0x16 and 0x26,
            // which all have a text to pass through the row.
            table.set(c, DteFormat, static_cast<std::uint8_t>(0x10 * (c % 3) + 6));
            table.set(c, BaudRadioField, static_cast<std::uint8_t>(1 + c % 4));
            // Ack has to be set in every channel: without it RowToTable writes the repetition
            // count as 0 and the copy would differ. The channel number fills the upper bits, so
            // channel 5 gets 0x52.
            table.set(c, ChannelOptions, static_cast<std::uint8_t>(AckBit | (c << 4)));
        }
        ChannelTable copy = table;
        for (int c = 0; c < kChannelCount; ++c) {
            RowToTable(copy, c, RowFromTable(table, c));
        }
        QVERIFY(copy == table);
    }

    // The power save time is stored as a tick count over two byte fields. The count depends on the
    // radio rate, so the rate is set before the call and the same code 2 goes to PowerSaveTicks.
    void powerSaveFromTheBox() {
        ChannelTable table;
        table.set(1, BaudRadioField, 2);
        EncodePowerSave(table, 1, " 30");
        const int ticks = PowerSaveTicks(2, 30);
        // A count above 255 needs the high byte too. With a smaller one the high byte would be 0
        // and the next comparison would say little about the split.
        QVERIFY(ticks > 255);
        QCOMPARE(table.at(1, PwSavTicksHigh) * 256 + table.at(1, PwSavTicksLow), ticks);
        // An empty box must clear both bytes; the count from the call above is still in the table,
        // so a call that did nothing would fail here.
        EncodePowerSave(table, 1, "");
        QCOMPARE(int(table.at(1, PwSavTicksHigh)), 0);
        QCOMPARE(int(table.at(1, PwSavTicksLow)), 0);
    }

    // Whatever Broad, Ack and Echo show, ApplyModeRules leaves at most one of them ticked,
    // the ticked one usable, NAK to DTE usable only with Ack, and the repetition count only
    // with Ack (otherwise 0 and disabled).
    void modeRulesLeaveOneModeTicked() {
        // The three low bits of mask are the ticks of Broad, Ack and Echo, so 0 to 7 covers every
        // combination, also those the rules don't allow to stand.
        for (int mask = 0; mask < 8; ++mask) {
            Options options;
            options.ticked[0] = mask & 1;
            options.ticked[1] = mask & 2;
            options.ticked[2] = mask & 4;
            options.ticked[3] = true; // NAK to DTE
            // Every box starts usable, so a box found locked afterwards was locked by a step of
            // the rules.
            options.enabled.fill(true);
            options.apply(ModeRulesFor(options.ticked));
            const int modes = options.on(OptionBox::Broad) + options.on(OptionBox::Ack) +
                              options.on(OptionBox::Echo);
            // The mask is given as the failure message because the loop would otherwise not say
            // which combination failed.
            QVERIFY2(modes <= 1, qPrintable(QString::number(mask)));
            // Read after the rules, not from the mask: with mask 6 both Ack and Echo were ticked,
            // Echo wins, and the checks below must then expect the state without Ack.
            const bool ack = options.on(OptionBox::Ack);
            for (OptionBox box : {OptionBox::Broad, OptionBox::Ack, OptionBox::Echo}) {
                if (options.on(box)) {
                    QVERIFY(options.usable(box));
                }
            }
            QCOMPARE(options.usable(OptionBox::Nak2Dte), ack);
            QCOMPARE(options.repeatEnabled, ack);
            // Options has no step that resets repeatZero, so where Ack stays ticked the list may
            // not contain a RepeatOff at all, not even one followed by RepeatOn.
            QCOMPARE(options.repeatZero, !ack);
            // The precedence is Broad, then Echo, then Ack.
            if (mask & 1) {
                QVERIFY(options.on(OptionBox::Broad));
                // Broad locks this box too, although it is not one of the three modes.
                QVERIFY(!options.usable(OptionBox::Add2Dte));
            } else if (mask & 4) {
                QVERIFY(options.on(OptionBox::Echo));
            }
        }
    }

    // Ticking one of the three clears and locks the other two; unticking it frees them.
    void aModeExcludesTheOthers() {
        const OptionBox modes[] = {OptionBox::Broad, OptionBox::Ack, OptionBox::Echo};
        for (OptionBox mode : modes) {
            Options options;
            options.enabled.fill(true);
            // Starting with everything ticked makes the clearing visible; from an empty state the
            // check of the other two would pass without any step.
            options.ticked.fill(true);
            options.apply(ModeRule(mode, true));
            for (OptionBox other : modes) {
                if (other != mode) {
                    QVERIFY(!options.on(other) && !options.usable(other));
                }
            }
            // Runs on the state the first rule left, with the other two locked, so it is the steps
            // of this call that have to free them.
            options.apply(ModeRule(mode, false));
            for (OptionBox other : modes) {
                // The loop includes the mode itself: its own rule must not lock it, or the user
                // could not tick it again.
                QVERIFY(options.usable(other));
            }
        }
        // A box outside the three modes has no steps, so ticking it changes no other box through
        // this rule.
        QVERIFY(ModeRule(OptionBox::Cts485, true).empty());
    }
};

// Runs the slots with a core application and no GUI. The moc file is included below because the
// Q_OBJECT class stands in a source file and not in a header.
QTEST_GUILESS_MAIN(TestRowConversion)
#include "tst_rowconversion.moc"
