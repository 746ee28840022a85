// TableToForm and FormToTable over the records whose options interact, EncodePowerSave from
// the grid, and frequency normalisation of one box.

#include "FakeUi.h"
#include "core/model/ChannelTable.h"
#include "core/model/Codes.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/FormConversion.h"
#include "ui/base/StatusLine.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

using namespace qz4t;

// Drives the conversion in both directions through a real main window: a test sets bytes in the
// table and reads the grid, or sets texts in the grid and reads the table. TableToForm also writes
// to the table, which several tests depend on.
class FormConversionTest : public QObject {
    Q_OBJECT

private:
    FakeUi ui;
    MainWindow form;
    // These two helpers reach into the current window, so they and references taken from them are
    // valid only between init() and cleanup().
    ChannelGrid& grid() { return form->grid(); }
    ChannelTable& table() { return form.model().table; }

    // "ce": checked and enabled, "c-", "-e", "--".
    static QString flags(const CheckColumn& column, int c) {
        // One letter for checked and one for enabled, so a whole channel can be compared as a
        // single readable string.
        return QString(column[c]->isChecked() ? 'c' : '-') +
               QString(column[c]->isEnabled() ? 'e' : '-');
    }

private slots:
    void init() {
        // Clears what the fake recorded, because the beep test expects an exact count. The new
        // window brings back the default grid, on which the rows for unknown codes and the check
        // of neighbouring channels rely.
        ui.reset();
        form = CreateMainWindow(ui);
    }
    void cleanup() { form.reset(); }

    void optionRecordsShowTheirRules_data() {
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("repeat");
        // Broad Ack Echo Nak2Dte Add2Dte RxAddForTx, each "ce" (checked, enabled), "c-", "-e"
        // or "--"; then the Repeat box and what FormToTable stores back.
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<QString>("repeatText");
        QTest::addColumn<bool>("repeatEnabled");
        QTest::addColumn<int>("storedOptions");
        QTest::addColumn<int>("storedRepeat");
        // Broadcast shuts off the other five boxes, and without Ack the repeat count of 5 is shown
        // and stored as 0.
        QTest::newRow("broadcast only") << 0x01 << 5 << "ce -- -- -- -- --"
                                        << "0" << false << 0x01 << 0;
        QTest::newRow("ack, repeat 5") << 0x02 << 5 << "-- ce -- -e -e -e"
                                       << "5" << true << 0x02 << 5;
        // Broadcast and Ack exclude each other and Ack wins: 0x03 shows Broad unchecked and
        // disabled, and is stored back as 0x02 with the repeat count kept.
        QTest::newRow("broadcast and ack") << 0x03 << 5 << "-- ce -- -e -e -e"
                                           << "5" << true << 0x02 << 5;
        QTest::newRow("echo") << 0x04 << 7 << "-- -- ce -- -e -e"
                              << "0" << false << 0x04 << 0;
        // With no option set, Nak2Dte is the only one of the six that is disabled, as it becomes
        // available with Ack.
        QTest::newRow("none") << 0x00 << 7 << "-e -e -e -- -e -e"
                              << "0" << false << 0x00 << 0;
        // 0x8A is 0x80 for Cts485, 0x08 for Nak2Dte and 0x02 for Ack, and it survives the round
        // trip unchanged.
        QTest::newRow("ack, nak, flow control") << 0x8A << 3 << "-- ce -- ce -e -e"
                                                << "3" << true << 0x8A << 3;
    }

    void optionRecordsShowTheirRules() {
        QFETCH(int, options);
        QFETCH(int, repeat);
        // A channel with a neighbour on either side, needed by the last two checks.
        const int c = 3;
        table().set(c, ChannelOptions, static_cast<std::uint8_t>(options));
        table().set(c, RepeatField, static_cast<std::uint8_t>(repeat));
        form.conversion().TableToForm();
        QFETCH(QString, boxes);
        const QStringList shown{flags(grid().Broad, c),   flags(grid().Ack, c),
                                flags(grid().Echo, c),    flags(grid().Nak2Dte, c),
                                flags(grid().Add2Dte, c), flags(grid().RxAddForTx, c)};
        QCOMPARE(shown.join(' '), boxes);
        QFETCH(QString, repeatText);
        QFETCH(bool, repeatEnabled);
        QCOMPARE(grid().Repeat[c]->text(), repeatText);
        QCOMPARE(grid().Repeat[c]->isEnabled(), repeatEnabled);
        // Cts485 is not among the six boxes of the row and follows bit 0x80 directly, whatever the
        // other options are.
        QCOMPARE(grid().Cts485[c]->isChecked(), (options & 0x80) != 0);

        // Nothing is edited in between, so any difference from the input bytes comes from the
        // rules that were applied when the record was shown.
        form.conversion().FormToTable();
        QFETCH(int, storedOptions);
        QFETCH(int, storedRepeat);
        QCOMPARE(int(table().at(c, ChannelOptions)), storedOptions);
        QCOMPARE(int(table().at(c, RepeatField)), storedRepeat);
        // Nothing of it reaches the neighbouring channels.
        QVERIFY(grid().Broad[c - 1]->isChecked());
        QVERIFY(grid().Broad[c + 1]->isChecked());
    }

    void addressFromDteFixesTheAddresses() {
        const int c = 6;
        // Assigning the whole byte clears the default Broad bit as well, so this option acts
        // alone. The three addresses are set to values that differ from the fixed ones, 40, 90 and
        // 7 against 1, 2 and 0, so a passing test shows they were really replaced.
        table().set(c, ChannelOptions, AddFromDteBit);
        table().set(c, SysCodeField, 40);
        table().set(c, TarAdrField, 90);
        table().set(c, DigAdrField, 7);
        form.conversion().TableToForm();
        QCOMPARE(grid().SysCode[c]->text(), QStringLiteral("1"));
        QCOMPARE(grid().TarAdr[c]->text(), QStringLiteral("2"));
        QCOMPARE(grid().DigAdr[c]->text(), QStringLiteral("0"));
        QVERIFY(!grid().SysCode[c]->isEnabled());
        QVERIFY(!grid().TarAdr[c]->isEnabled());
        QVERIFY(!grid().DigAdr[c]->isEnabled());
        QVERIFY(!grid().RxAddForTx[c]->isChecked());
        QVERIFY(!grid().RxAddForTx[c]->isEnabled());
        // The table holds what the grid shows, the fixed addresses too.
        QCOMPARE(int(table().at(c, SysCodeField)), 1);
        QCOMPARE(int(table().at(c, TarAdrField)), 2);
        QCOMPARE(int(table().at(c, DigAdrField)), 0);
    }

    void receivedAddressForTransmitFixesTargetAndDigipeater() {
        const int c = 1;
        table().set(c, ChannelOptions, RxAddForTxBit);
        table().set(c, SysCodeField, 40);
        table().set(c, TarAdrField, 90);
        form.conversion().TableToForm();
        // Unlike the address-from-DTE option, this one leaves the system code alone: 40 stays and
        // can be edited, while the target address 90 gives way to the fixed 2.
        QCOMPARE(grid().SysCode[c]->text(), QStringLiteral("40"));
        QVERIFY(grid().SysCode[c]->isEnabled());
        QCOMPARE(grid().TarAdr[c]->text(), QStringLiteral("2"));
        QVERIFY(!grid().TarAdr[c]->isEnabled());
        // The two address options lock each other out. The checked one stays enabled, so the user
        // can still take it back.
        QVERIFY(!grid().AddFromDte[c]->isEnabled());
        QVERIFY(grid().RxAddForTx[c]->isEnabled());
    }

    void codeTablesBothWays_data() {
        QTest::addColumn<int>("dteFormat");
        QTest::addColumn<int>("radio");
        QTest::addColumn<QString>("baudText");
        QTest::addColumn<QString>("parityText");
        QTest::addColumn<QString>("radioText");
        QTest::addColumn<int>("storedFormat");
        // The low digit of the format byte selects the baud rate and the high digit the parity:
        // 0x17 is 7 for 19200 and 1 for E, 0x26 is 6 for 9600 and 2 for O.
        QTest::newRow("19200 even, 4800") << 0x17 << 3 << "19200"
                                          << "E"
                                          << "4800" << 0x17;
        QTest::newRow("9600 odd, 7200") << 0x26 << 4 << "9600"
                                        << "O"
                                        << "7200" << 0x26;
        // Codes without text keep what the grid showed (the defaults: 9600, N, 3600).
        QTest::newRow("0x0B, radio 0") << 0x0B << 0 << "9600"
                                       << "N"
                                       << "3600" << 0x06;
        // Here neither digit has a text, so both defaults stay and again 0x06 is stored.
        QTest::newRow("0x33, radio 9") << 0x33 << 9 << "9600"
                                       << "N"
                                       << "3600" << 0x06;
    }

    void codeTablesBothWays() {
        QFETCH(int, dteFormat);
        QFETCH(int, radio);
        table().set(0, DteFormat, static_cast<std::uint8_t>(dteFormat));
        table().set(0, BaudRadioField, static_cast<std::uint8_t>(radio));
        form.conversion().TableToForm();
        QFETCH(QString, baudText);
        QFETCH(QString, parityText);
        QFETCH(QString, radioText);
        QCOMPARE(grid().BaudDte[0]->text(), baudText);
        QCOMPARE(grid().ParityLabel[0]->text(), parityText);
        QCOMPARE(grid().BaudRadio[0]->text(), radioText);
        form.conversion().FormToTable();
        QFETCH(int, storedFormat);
        QCOMPARE(int(table().at(0, DteFormat)), storedFormat);
    }

    void textsThatMatchNoCodeLeaveTheByte() {
        table().set(2, DteFormat, 0x14);
        table().set(2, BaudRadioField, 1);
        form.conversion().TableToForm();
        // The match is on the exact text and not on the number: a leading zero or a leading blank
        // is enough to miss. With both baud and parity unmatched the byte keeps 0x14, and the
        // radio code keeps 1.
        grid().BaudDte[2]->setText(QStringLiteral("09600"));
        grid().ParityLabel[2]->setText(QStringLiteral("X"));
        grid().BaudRadio[2]->setText(QStringLiteral(" 3600"));
        form.conversion().FormToTable();
        QCOMPARE(int(table().at(2, DteFormat)), 0x14);
        QCOMPARE(int(table().at(2, BaudRadioField)), 1);
    }

    void numbersOfTheGridGoToTheirFields() {
        grid().SysCode[5]->setText(QStringLiteral("63"));
        grid().ItsAdr[5]->setText(QStringLiteral("200"));
        grid().TimeDtx[5]->setText(QStringLiteral("255"));
        grid().PwSavOff[5]->setText(QStringLiteral("240"));
        grid().PwSava[5]->setText(QStringLiteral("17"));
        grid().RxFreq[5]->setText(QStringLiteral("433.006.25"));
        // Deliberately off the raster: FormToTable first moves it to 433.012.50, writes that back
        // into the box, and encodes the corrected value.
        grid().TxFreq[5]->setText(QStringLiteral("433.012.34"));
        form.conversion().FormToTable();
        QCOMPARE(int(table().at(5, SysCodeField)), 63);
        QCOMPARE(int(table().at(5, ItsAdrField)), 200);
        QCOMPARE(int(table().at(5, TimeDtxField)), 255);
        QCOMPARE(int(table().at(5, PwSavOffField)), 240);
        QCOMPARE(int(table().at(5, PwSavaField)), 17);
        QCOMPARE(grid().TxFreq[5]->text(), QStringLiteral("433.012.50"));
        // Six consecutive fields per frequency, starting at RxCtl1 and TxCtl1. The first three
        // bytes are the same for both, so the two frequencies are told apart by the last three.
        const std::array<int, 6> rx{0x20, 0x10, 0x01, 0x20, 0xE5, 0x02};
        const std::array<int, 6> tx{0x20, 0x10, 0x01, 0x40, 0x1D, 0x44};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(int(table().at(5, RxCtl1 + i)), rx[static_cast<std::size_t>(i)]);
            QCOMPARE(int(table().at(5, TxCtl1 + i)), tx[static_cast<std::size_t>(i)]);
        }
    }

    void aValueTheByteCannotHoldIsNotStored() {
        table().set(0, SysCodeField, 9);
        // 300 is above 255, the most a byte holds. Cutting it down would store 44 (300 - 256), so
        // the field must keep its earlier 9.
        grid().SysCode[0]->setText(QStringLiteral("300"));
        form.conversion().FormToTable();
        QCOMPARE(int(table().at(0, SysCodeField)), 9);
    }

    void powerSaveFromTheGrid_data() {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("pwSavOff");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        // The tick count is split as high * 256 + low: 246 in this row, 1 * 256 + 64 = 320 in the
        // next, and 20 * 256 + 252 = 5372 for "4800, 240". It depends on the radio speed as well
        // as on the setting, and is not proportional to the setting: 10 at 4800 gives 428.
        QTest::newRow("2400, 10") << "2400"
                                  << "10" << 0 << 246;
        QTest::newRow("3600, 10") << "3600"
                                  << "10" << 1 << 64;
        QTest::newRow("4800, 10") << "4800"
                                  << "10" << 1 << 172;
        QTest::newRow("4800, 240") << "4800"
                                   << "240" << 20 << 252;
        QTest::newRow("any, 0") << "3600"
                                << "0" << 0 << 0;
    }

    void powerSaveFromTheGrid() {
        QFETCH(QString, radio);
        QFETCH(QString, pwSavOff);
        // What the boxes show is in the table as soon as it is set.
        grid().BaudRadio[4]->setText(radio);
        grid().PwSavOff[4]->setText(pwSavOff);
        // Called on its own, without FormToTable before it, because the boxes have already put
        // their values into the table.
        form.conversion().EncodePowerSave();
        QFETCH(int, high);
        QFETCH(int, low);
        QCOMPARE(int(table().at(4, PwSavTicksHigh)), high);
        QCOMPARE(int(table().at(4, PwSavTicksLow)), low);
    }

    void outOfBandIsClampedWithMessageBeepAndFocus_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        // An incomplete entry is still taken as a frequency. It falls below the band, so the box
        // gets the lower limit instead of being emptied.
        QTest::newRow("single digit") << "4"
                                      << "430.000.00"
                                      << "Frequency below lower limit";
        QTest::newRow("above") << "451.000.00"
                               << "450.000.00"
                               << "Frequency above upper limit";
        // Inside the band the value is only moved to the raster, 433.003.13 to 433.006.25, without
        // message or beep.
        QTest::newRow("in band") << "433.003.13"
                                 << "433.006.25"
                                 << "";
    }

    void outOfBandIsClampedWithMessageBeepAndFocus() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        // Keyboard focus is reported only for an active window, so the form has to be shown and
        // activated before the box can receive it.
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        // An old message is planted first, so the in-band row, which expects an empty text, proves
        // that a good value clears it.
        form->statusLine().setErrMsg1(QStringLiteral("earlier"));
        grid().RxFreq[2]->setText(text);
        form.conversion().NormalizeRxFrequency(2);
        QCOMPARE(grid().RxFreq[2]->text(), shown);
        QCOMPARE(form->statusLine().errMsg1(), message);
        QCOMPARE(ui.beeps, message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            // Focus may arrive only once events have been processed, so this check is retried
            // rather than made once. The in-band row makes no claim about focus.
            QTRY_COMPARE(QApplication::focusWidget(), grid().RxFreq[2]);
        }
    }

    void decodingRewritesTheConstantBytes() {
        // One bit away from the constant 0x10, which is also the second byte of both frequencies
        // in the grid test above. Showing the record is enough to restore it, so a byte changed
        // this way does not outlast TableToForm.
        table().set(0, RxCtl2, 0x11);
        form.conversion().TableToForm();
        QCOMPARE(int(table().at(0, RxCtl2)), 0x10);
    }
};

QTEST_MAIN(FormConversionTest)
#include "tst_formconversion.moc"
