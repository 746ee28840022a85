// The grid under real key events: the checks when a box is left, the frequency boxes and
// the keyboard moves of the main window.

#include "Controls.h"
#include "EditorFixture.h"
#include "core/model/ChannelTable.h"
#include "core/model/Codes.h"
#include "ui/base/Announcer.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/FormConversion.h"
#include "ui/editor/FieldValidation.h"
#include "ui/editor/FrequencyBoxes.h"
#include "ui/editor/KeyNavigation.h"
#include "ui/editor/TableHistory.h"
#include "ui/model/ModelSelection.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QUndoStack>

namespace {
// The wordings are written out here instead of being taken from the code that shows them, so a
// changed message text fails the rows that expect it.
const QString kDteMsg = "Incorrect Parameter, allowed value: 1200,2400,4800,9600,19200,38400";
const QString kRadioMsg = "Incorrect Parameter, allowed value: 2400,3600,4800";
// The digit check comes before the check of the value: "96k" in BaudDte gets this text and not the
// list of allowed rates, which an emptied BaudDte does get.
const QString kOnlyNumbers = "Only numbers are allowed";
} // namespace

// One fixture serves all the slots. Qt Test calls init() and cleanup() around each test function
// and around each data row, so the editor is opened afresh for every row. Checks that compare
// f.ui.beeps with a fixed number rely on the count starting at zero after open().
class GridEditingTest : public QObject {
    Q_OBJECT

    EditorFixture f;

private slots:
    // A failed QVERIFY here marks the test as failed, and Qt Test does not run the test function
    // for that row, so the bodies below can count on an open editor.
    void init() { QVERIFY(f.open()); }
    void cleanup() { f.close(); }

    void leavingABox_data();
    void leavingABox();
    void aRefusedMessageShowsUntilAValueOfTheColumnPasses();
    void reservedSystemCodes_data();
    void reservedSystemCodes();
    void aReservedCodeKeptFromServiceModeGoesAtTheNextKeyRelease();
    void aBlankEmptiesTheBox_data();
    void aBlankEmptiesTheBox();
    void twoRefusedBoxesDoNotFightForTheFocus();
    void aMouseClickAwayFromARefusedBoxComesBack();
    void aBoxStillBeingEditedIsCheckedBeforeTheGridIsTaken();
    void everyChangeOfARowReachesTheTableAtOnce_data();
    void everyChangeOfARowReachesTheTableAtOnce();
    void aBoxRefusedWhileItsTabIsLeftShowsItsMessageOnTheTabShown_data();
    void aBoxRefusedWhileItsTabIsLeftShowsItsMessageOnTheTabShown();

    void leavingAFrequencyBox_data();
    void leavingAFrequencyBox();
    void anEmptiedFrequencyBoxIsNormalisedWhenLeftAgain();
    void stepping_data();
    void stepping();
    void lockedFrequenciesIgnoreSteppingAndTyping();

    void enterWalksTheTabOrder_data();
    void enterWalksTheTabOrder();
    void enterMovesOnWithAnotherWindowActive();
    void upAndDown_data();
    void upAndDown();
    void downFromARefusedSystemCodeStays();
    void leftAndRight();
    void keysOnControlsWithoutText_data();
    void keysOnControlsWithoutText();
    void upAndDownDoNothingOnTheLinkTestTab();
    void parityByKeyboard();
};

// ---- the numeric columns -------------------------------------------------------------

void GridEditingTest::leavingABox_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    // Service mode is part of the row because it moves the limit of SysCode: 64 is refused without
    // it and accepted with it.
    QTest::addColumn<bool>("service");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message"); // empty: accepted, the focus moves on

    // A baud rate has no nearest limit to fall back to, so a refused text gives way to a fixed
    // rate of its column: 9600 for BaudDte, 2400 for BaudRadio.
    QTest::newRow("BaudDte emptied") << "BaudDte"
                                     << "" << false << "9600" << kDteMsg;
    QTest::newRow("BaudRadio emptied") << "BaudRadio"
                                       << "" << false << "2400" << kRadioMsg;
    // The rate is accepted by its number and the text is left alone: "09600" passes as 9600 and
    // keeps its leading zero.
    QTest::newRow("BaudDte leading zero") << "BaudDte"
                                          << "09600" << false << "09600"
                                          << "";
    QTest::newRow("BaudDte 4800") << "BaudDte"
                                  << "4800" << false << "4800"
                                  << "";
    // A text with anything but digits is replaced as a whole. "1a" becomes "0", not "1", and the
    // minus sign of "-1" counts as a letter does.
    QTest::newRow("TimeDtx letter") << "TimeDtx"
                                    << "1a" << false << "0" << kOnlyNumbers;
    QTest::newRow("TimeDtx minus") << "TimeDtx"
                                   << "-1" << false << "0" << kOnlyNumbers;
    QTest::newRow("BaudDte letter") << "BaudDte"
                                    << "96k" << false << "9600" << kOnlyNumbers;
    QTest::newRow("BaudRadio letter") << "BaudRadio"
                                      << "x" << false << "2400" << kOnlyNumbers;
    QTest::newRow("ItsAdr letter") << "ItsAdr"
                                   << "a" << false << "1" << kOnlyNumbers;
    // A number above the limit becomes the limit itself, here 256 to 255, and the message names
    // that same limit.
    QTest::newRow("TimeDtx 256") << "TimeDtx"
                                 << "256" << false << "255"
                                 << "Maximum allowed value: 255";
    // The same entry is tried on both sides of service mode: the limit is 63 outside it and 255
    // inside it, where 256 is the first number refused.
    QTest::newRow("SysCode 64") << "SysCode"
                                << "64" << false << "63"
                                << "Maximum allowed value: 63";
    QTest::newRow("SysCode 64 service") << "SysCode"
                                        << "64" << true << "64"
                                        << "";
    QTest::newRow("SysCode 256 service") << "SysCode"
                                         << "256" << true << "255"
                                         << "Maximum allowed value: 255";
    // An emptied box is not an error in every column. SysCode turns into 0 and TarAdr into 1
    // without a message, while the two baud columns above refuse it.
    QTest::newRow("SysCode emptied") << "SysCode"
                                     << "" << false << "0"
                                     << "";
    // A number too low for the address is raised without a message and the focus moves on, so 0
    // becomes 1. DigAdr below differs: there 0 is a valid value and stays.
    QTest::newRow("ItsAdr 0") << "ItsAdr"
                              << "0" << false << "1"
                              << "";
    QTest::newRow("TarAdr emptied") << "TarAdr"
                                    << "" << false << "1"
                                    << "";
    QTest::newRow("DigAdr 0") << "DigAdr"
                              << "0" << false << "0"
                              << "";
    QTest::newRow("DigAdr 300") << "DigAdr"
                                << "300" << false << "255"
                                << "Maximum allowed value: 255";
    // The two similarly named columns have different limits. PwSavOff stops at 240, so 241 is put
    // back to 240, while PwSava takes 241 as it is.
    QTest::newRow("PwSavOff 241") << "PwSavOff"
                                  << "241" << false << "240"
                                  << "Maximum allowed value: 240";
    QTest::newRow("PwSava 241") << "PwSava"
                                << "241" << false << "241"
                                << "";
}

void GridEditingTest::leavingABox() {
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(bool, service);
    QFETCH(QString, result);
    QFETCH(QString, message);
    // An empty entry leaves service mode off. The mode is set before anything is typed, because
    // the rules for SysCode act while the box is edited as well as when it is left.
    f.editor->serviceMode().takeEntry(service ? QStringLiteral("731kzt") : QString());
    QLineEdit* box = f.box(column, 3);
    f.type(box, typed);
    // The next stop is worked out from the box before Tab is pressed, since the focus afterwards
    // is the very thing being checked.
    QWidget* next = EditorFixture::nextStop(box);
    const int beepsBefore = f.ui.beeps;
    EditorFixture::press(Qt::Key_Tab);

    QCOMPARE(box->text(), result);
    // Some accepted rows still change the text, as ItsAdr 0 to 1 does, so a message, a beep and
    // the returned focus are tied to refusal and not to a corrected text.
    if (message.isEmpty()) {
        QCOMPARE(EditorFixture::focused(), next);
        QCOMPARE(f.ui.beeps, beepsBefore);
    } else {
        QCOMPARE(EditorFixture::focused(), box);
        QCOMPARE(f.ui.beeps, beepsBefore + 1);
        QCOMPARE(f.messageOf(box), message);
        QVERIFY(box->hasSelectedText()); // typing replaces the put-back value
    }
}

// Each column has one message slot, shared by its eight boxes. The refusal in row 1 fills it, and
// a passing value in any box of the column empties it, which is followed here from row 1 to row 5.
void GridEditingTest::aRefusedMessageShowsUntilAValueOfTheColumnPasses() {
    QLineEdit* first = f.box("PwSavOff", 1);
    f.type(first, "250");
    EditorFixture::press(Qt::Key_Tab);
    QCOMPARE(EditorFixture::focused(), first);
    // The message is held in two places, the column's slot and the status line of the tab, and
    // CurrentField() names the slot that was filled. All three have to agree after a refusal.
    QCOMPARE(f.editor->validation().FieldMessage(17), QStringLiteral("Maximum allowed value: 240"));
    QCOMPARE(f.status().errMsg2(), QStringLiteral("Maximum allowed value: 240"));
    QCOMPARE(f.editor->validation().CurrentField(), 17);

    // Leaving the box with its replacement passes and empties the column's slot: the next
    // box of the column shows no message.
    f.status().setErrMsg2(QString());
    // The status line was cleared by hand just before, so a text on it now could only have come
    // from entering this box with the old message still in the slot. The beep count stays at 1
    // because the put-back 240 passes when the first box is left.
    f.enter(f.box("PwSavOff", 5));
    QCOMPARE(f.editor->validation().FieldMessage(17), QString());
    QCOMPARE(f.status().errMsg2(), QString());
    QCOMPARE(f.ui.beeps, 1);
}

void GridEditingTest::reservedSystemCodes_data() {
    QTest::addColumn<bool>("typed"); // typed into the box, or filled in from the table
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("service");
    QTest::addColumn<QString>("shown");
    // Each of the three reserved codes is tried in four ways, typed or filled in from the table,
    // with and without service mode. Only the mode decides: outside it the code turns into 63,
    // inside it the code stays.
    for (int value : {128, 129, 130}) {
        const QString v = QString::number(value);
        QTest::addRow("typed %d", value) << true << value << false << "63";
        QTest::addRow("from the table %d", value) << false << value << false << "63";
        QTest::addRow("typed in service mode %d", value) << true << value << true << v;
        QTest::addRow("table in service mode %d", value) << false << value << true << v;
    }
    // 131 is above the limit of 63 too, but only 128 to 130 are replaced while typing. The limit
    // is applied when the box is left, which this test does not do.
    QTest::newRow("typed 131 (left as typed)") << true << 131 << false << "131";
    // Filling the grid does not apply the limit of 63 either, so a stored 127 is shown unchanged.
    // Only the reserved codes are replaced on this path.
    QTest::newRow("table 127") << false << 127 << false << "127";
}

void GridEditingTest::reservedSystemCodes() {
    QFETCH(bool, typed);
    QFETCH(int, value);
    QFETCH(bool, service);
    QFETCH(QString, shown);
    f.editor->serviceMode().takeEntry(service ? QStringLiteral("731kzt") : QString());
    QLineEdit* box = f.grid().SysCode[2];
    if (typed) {
        f.type(box, QString::number(value));
    } else {
        // The code is written straight into the table and then brought to the grid, which goes
        // past the key handling. A replacement seen here therefore comes from the filling of the
        // box and not from a key release.
        f.form.model().table.set(2, qz4t::SysCodeField, static_cast<std::uint8_t>(value));
        f.form.conversion().TableToForm();
    }
    // At once, before the box is left, without message or beep.
    QCOMPARE(box->text(), shown);
    // Swapping a reserved code is silent, unlike the refusal of a number above the limit, which
    // beeps and shows a message.
    QCOMPARE(f.ui.beeps, 0);
    QCOMPARE(f.status().errMsg1(), QString());
}

void GridEditingTest::aReservedCodeKeptFromServiceModeGoesAtTheNextKeyRelease() {
    QLineEdit* box = f.grid().SysCode[3];
    f.editor->serviceMode().takeEntry(QStringLiteral("731kzt"));
    f.type(box, QStringLiteral("129"));
    f.editor->serviceMode().takeEntry(QString()); // service mode ends; the text stays
    QCOMPARE(box->text(), QStringLiteral("129"));
    // Press and release are sent apart to show which of them runs the rule. End changes no text
    // itself, so the step from 129 to 63 can only come from the release.
    QTest::keyPress(box, Qt::Key_End);
    QCOMPARE(box->text(), QStringLiteral("129"));
    QTest::keyRelease(box, Qt::Key_End);
    QCOMPARE(box->text(), QStringLiteral("63"));
    QCOMPARE(f.ui.beeps, 0);
    QCOMPARE(f.status().errMsg1(), QString());
}

void GridEditingTest::aBlankEmptiesTheBox_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::newRow("TimeDtx") << "TimeDtx"
                             << "12";
    QTest::newRow("PwSava") << "PwSava"
                            << "1";
    QTest::newRow("RxFreq") << "RxFreq"
                            << "433";
}

// The same rule has to hold for number boxes and frequency boxes, so the rows cover both kinds. A
// blank discards the whole text and not just itself: "12" followed by a blank leaves an empty box,
// not "12".
void GridEditingTest::aBlankEmptiesTheBox() {
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QLineEdit* box = f.box(column, 0);
    f.type(box, typed);
    QTest::keyPress(box, Qt::Key_Space);
    QCOMPARE(box->text(), typed + ' '); // typed; the rule waits for the key release
    QTest::keyRelease(box, Qt::Key_Space);
    QCOMPARE(box->text(), QString());
    // The box stays usable after it was emptied: the next digit starts a new text, with nothing
    // left over from the old one.
    QTest::keyClicks(box, "7");
    QCOMPARE(box->text(), QStringLiteral("7"));
    // A blank anywhere in the text, put there without typing, goes at the next key release.
    box->setText(QStringLiteral("4 3"));
    QTest::keyPress(box, Qt::Key_End);
    QCOMPARE(box->text(), QStringLiteral("4 3"));
    QTest::keyRelease(box, Qt::Key_End);
    QCOMPARE(box->text(), QString());
    QCOMPARE(f.ui.beeps, 0);
}

void GridEditingTest::twoRefusedBoxesDoNotFightForTheFocus() {
    // The next box holds a bad text too (set by code, never checked).
    QLineEdit* sysCode = f.grid().SysCode[0];
    QLineEdit* rxFreq = f.grid().RxFreq[0];
    // setText() does not run the check for leaving a box, so the bad text can wait in the next box
    // until the focus passes over it.
    rxFreq->setText("4x3");
    f.type(sysCode, "99");
    // Tab moves the focus to RxFreq, and the refusal brings it back to SysCode. If passing through
    // RxFreq ran its check as well, each box would claim the focus, "4x3" would be emptied and a
    // second beep would sound.
    EditorFixture::press(Qt::Key_Tab);
    QCOMPARE(EditorFixture::focused(), sysCode);
    QCOMPARE(sysCode->text(), QStringLiteral("63"));
    QCOMPARE(f.status().errMsg1(), QStringLiteral("Maximum allowed value: 63"));
    QCOMPARE(f.ui.beeps, 1);
    QCOMPARE(rxFreq->text(), QStringLiteral("4x3")); // only passed through

    // SysCode now holds the put-back 63, which passes, so the focus can move on. RxFreq is checked
    // only by the Tab after that, when it is left in earnest, and this gives the second beep.
    EditorFixture::press(Qt::Key_Tab);
    QCOMPARE(EditorFixture::focused(), rxFreq);
    EditorFixture::press(Qt::Key_Tab);
    QCOMPARE(EditorFixture::focused(), rxFreq);
    QCOMPARE(rxFreq->text(), QString());
    QCOMPARE(f.status().errMsg1(), QStringLiteral("Frequency input error"));
    QCOMPARE(f.ui.beeps, 2);
    QCOMPARE(sysCode->text(), QStringLiteral("63"));
}

// A menu command (File > Save, say) takes the grid into the table while a box still has the
// focus: the box's check runs first, so no unchecked value reaches the table.
void GridEditingTest::aBoxStillBeingEditedIsCheckedBeforeTheGridIsTaken() {
    // The number is typed and the box is not left, so its check has not run. The next line makes
    // sure the focus is still inside it.
    f.type(f.grid().TimeDtx[2], QStringLiteral("999"));
    QCOMPARE(f.focused(), f.grid().TimeDtx[2]);
    f.form.conversion().FormToTable();
    f.settle();
    QCOMPARE(f.grid().TimeDtx[2]->text(), QStringLiteral("255"));
    // The table gets the corrected 255 and not the typed 999. As 999 does not fit into one byte,
    // storing it unchecked would leave an unrelated number in the channel.
    QCOMPARE(int(f.form.model().table.at(2, qz4t::TimeDtxField)), 255);
    QCOMPARE(f.ui.beeps, 1);
    QCOMPARE(f.focused(), f.grid().TimeDtx[2]);
}

// The table is what the grid shows after each change, with no command run: what is typed
// counts once its box is left; a tick counts with what its rules did to the row.
void GridEditingTest::everyChangeOfARowReachesTheTableAtOnce_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("stored");
    QTest::newRow("typed and left") << "type" << int(qz4t::TimeDtxField) << 41;
    // The whole options field is compared with the Ack bit alone, so any other bit still set in it
    // fails the row.
    QTest::newRow("Ack ticked by Space: Broad unticked by its rule")
        << "ack" << int(qz4t::ChannelOptions) << int(qz4t::AckBit);
    QTest::newRow("parity pressed") << "parity" << int(qz4t::DteFormat) << 0x16;
    // The stored value expected here belongs to an address and not to the tick: the row shows that
    // fields changed by a rule are written in the same step as the change that set it off.
    QTest::newRow("AddFromDte ticked: the addresses it fixes")
        << "addFromDte" << int(qz4t::TarAdrField) << 2;
}

void GridEditingTest::everyChangeOfARowReachesTheTableAtOnce() {
    QFETCH(QString, change);
    QFETCH(int, field);
    QFETCH(int, stored);
    const int c = 3;
    qz4t::ChannelTable& table = f.form.model().table;
    ChannelGrid& grid = f.grid();
    // The target address starts at 9 so that the AddFromDte row proves something: the 2 it expects
    // can then only have been written by the tick.
    table.set(c, qz4t::TarAdrField, 9);
    // The table was changed directly, so the row has to be brought to the grid before any edit.
    // Otherwise the grid would still show the earlier address, and storing the row could write
    // that one back.
    f.form.conversion().TableToForm({c});
    if (change == QLatin1String("type")) {
        f.type(grid.TimeDtx[c], QStringLiteral("41"));
        QCOMPARE(int(table.at(c, field)), 10); // typing alone is no change yet
        f.press(Qt::Key_Tab);
    } else if (change == QLatin1String("ack")) {
        // Broadcast disables the options it excludes, and a disabled box takes neither focus nor
        // keys. Broad is therefore unticked before Space is sent to the other box.
        grid.Broad[c]->setChecked(false);
        f.enter(grid.Ack[c]);
        f.press(Qt::Key_Space);
    } else if (change == QLatin1String("parity")) {
        f.enter(grid.ParityLabel[c]);
        f.press(Qt::Key_Space);
    } else {
        grid.Broad[c]->setChecked(false);
        f.enter(grid.AddFromDte[c]);
        f.press(Qt::Key_Space);
    }
    QCOMPARE(int(table.at(c, field)), stored);
    // The undo history holds the same: the step just recorded is the table's state.
    QCOMPARE(f.form.history().recorded().table.at(c, field), table.at(c, field));
}

void GridEditingTest::aMouseClickAwayFromARefusedBoxComesBack() {
    QLineEdit* timeDtx = f.grid().TimeDtx[4];
    QLineEdit* other = f.grid().BaudDte[6];
    // Nothing checks this text when it is set by code. It is there to show that a box the focus
    // merely touches is left alone, even when its text would be refused.
    other->setText("5"); // bad as well
    f.type(timeDtx, "999");
    // The click gives the focus to the other box at once. The refusal then has to bring it back,
    // so the pending events are handled by settle() before the focus is looked at.
    QTest::mouseClick(other, Qt::LeftButton);
    EditorFixture::settle();
    QCOMPARE(EditorFixture::focused(), timeDtx);
    QCOMPARE(timeDtx->text(), QStringLiteral("255"));
    QCOMPARE(f.status().errMsg1(), QStringLiteral("Maximum allowed value: 255"));
    QCOMPARE(other->text(), QStringLiteral("5"));
    QCOMPARE(f.ui.beeps, 1);
}

void GridEditingTest::aBoxRefusedWhileItsTabIsLeftShowsItsMessageOnTheTabShown_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    // The tabs count from 0: Basic, Advanced, Link Test. The row "Advanced to Basic" thus switches
    // to 0 and expects the message for ItsAdr on the status line of Basic, not on that of the tab
    // it was typed on.
    QTest::addColumn<int>("tab"); // the tab switched to
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("Advanced to Basic") << "ItsAdr"
                                       << "999" << 0 << "255"
                                       << "Maximum allowed value: 255";
    QTest::newRow("Advanced to Link Test") << "PwSavOff"
                                           << "241" << 2 << "240"
                                           << "Maximum allowed value: 240";
    QTest::newRow("Basic to Advanced") << "SysCode"
                                       << "99" << 1 << "63"
                                       << "Maximum allowed value: 63";
    // The third character is the letter O and not a zero, so the text is refused as no frequency
    // and the box is emptied.
    QTest::newRow("frequency, Basic to Advanced") << "RxFreq"
                                                  << "43O" << 1 << ""
                                                  << "Frequency input error";
}

void GridEditingTest::aBoxRefusedWhileItsTabIsLeftShowsItsMessageOnTheTabShown() {
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(int, tab);
    QFETCH(QString, result);
    QFETCH(QString, message);
    QLineEdit* box = f.box(column, 2);
    f.type(box, typed);
    // A click on another tab: the box is hidden and cannot take the focus back.
    ctl::SSTab1(*f.form)->setCurrentIndex(tab);
    EditorFixture::settle();
    // The text is put right and the beep sounds although the box is hidden. Only the return of the
    // focus is left out.
    QCOMPARE(box->text(), result);
    QCOMPARE(f.ui.beeps, 1);
    // Each tab has a status line of its own. The one that belongs to the tab now shown is read,
    // since a message on the hidden tab would not be seen.
    const QString shown = tab == 0   ? f.status().errMsg1()
                          : tab == 1 ? f.status().errMsg2()
                                     : f.status().errMsg3();
    QCOMPARE(shown, message);
    // The box the focus went to instead was entered like any other.
    if (auto* reached = qobject_cast<QLineEdit*>(EditorFixture::focused())) {
        QCOMPARE(reached->selectedText(), reached->text());
    }
}

// ---- the frequency boxes ---------------------------------------------------------------

void GridEditingTest::leavingAFrequencyBox_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message"); // empty: the focus moves on
    // Frequencies lie on a raster of 6.25 kHz and a text is moved to the nearest step: 12.34 is
    // closer to 12.50 than to 6.25, so 433.012.34 becomes 433.012.50 without a message.
    QTest::newRow("snapped") << "RxFreq"
                             << "433.012.34"
                             << "433.012.50"
                             << "";
    // Commas are read as points and come back as points, so either way of writing a frequency is
    // accepted.
    QTest::newRow("commas") << "TxFreq"
                            << "430,000,00"
                            << "430.000.00"
                            << "";
    QTest::newRow("short text") << "RxFreq"
                                << "433.006.2"
                                << "433.006.25"
                                << "";
    // A text that is no number is emptied, as there is no frequency near it. A readable number
    // outside the band is replaced by the limit it passed, as the rows "below" and "above" show.
    QTest::newRow("letter O") << "RxFreq"
                              << "43O.000.00"
                              << ""
                              << "Frequency input error";
    QTest::newRow("letter in Tx") << "TxFreq"
                                  << "433.0x"
                                  << ""
                                  << "Frequency input error";
    // A short text is read as a number from the left: "4" counts as a frequency far under the band
    // and becomes the lower limit, 430.000.00.
    QTest::newRow("below") << "RxFreq"
                           << "4"
                           << "430.000.00"
                           << "Frequency below lower limit";
    QTest::newRow("above") << "TxFreq"
                           << "451.000.00"
                           << "450.000.00"
                           << "Frequency above upper limit";
}

void GridEditingTest::leavingAFrequencyBox() {
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(QString, message);
    QLineEdit* box = f.box(column, 5);
    f.type(box, typed);
    QWidget* next = EditorFixture::nextStop(box);
    EditorFixture::press(Qt::Key_Tab);
    QCOMPARE(box->text(), result);
    QCOMPARE(f.status().errMsg1(), message);
    // RxFreq and TxFreq each keep a message of their own besides the status line. An accepted text
    // has to leave both the kept message and the line empty.
    const QString kept = column == "RxFreq" ? f.editor->frequency().RxFreqMessage()
                                            : f.editor->frequency().TxFreqMessage();
    QCOMPARE(kept, message);
    QCOMPARE(EditorFixture::focused(), message.isEmpty() ? next : box);
    QCOMPARE(f.ui.beeps, message.isEmpty() ? 0 : 1);
    if (message.isEmpty()) {
        // The table has the frequency as soon as the box is left.
        const auto side = column == "RxFreq" ? qz4t::Side::Rx : qz4t::Side::Tx;
        // The table holds the frequency as bytes, not as text. It is read back in kHz and
        // formatted in the same way as the box, so the two are compared as text and not as
        // floating-point numbers.
        const double khz = qz4t::LoadFrequency(f.form.model().table, 5, side, 3);
        QCOMPARE(QString::fromStdString(qz4t::NormalizeFrequency(khz, 3).text), result);
    }
}

// A refused text leaves the box empty, and empty is itself no valid frequency. Three Tabs in a row
// therefore lead from "43O" to empty, then to the lower limit, and only the third one moves on.
void GridEditingTest::anEmptiedFrequencyBoxIsNormalisedWhenLeftAgain() {
    QLineEdit* box = f.grid().TxFreq[2];
    f.type(box, "43O");
    EditorFixture::press(Qt::Key_Tab);
    QCOMPARE(EditorFixture::focused(), box);
    QCOMPARE(box->text(), QString());
    QCOMPARE(f.status().errMsg1(), QStringLiteral("Frequency input error"));
    // Left again, empty: the lower band limit, with its message and the focus back again.
    EditorFixture::press(Qt::Key_Tab);
    QCOMPARE(EditorFixture::focused(), box);
    QCOMPARE(box->text(), QStringLiteral("430.000.00"));
    QCOMPARE(f.editor->frequency().TxFreqMessage(), QStringLiteral("Frequency below lower limit"));
    QCOMPARE(f.ui.beeps, 2);
    // Left with a text in the band: the column's message is emptied.
    EditorFixture::press(Qt::Key_Tab);
    QCOMPARE(EditorFixture::focused(), f.grid().Broad[2]);
    QCOMPARE(f.editor->frequency().TxFreqMessage(), QString());
    // Another box of the same column is entered to show that the emptied message is not brought up
    // again. Entering it also selects its whole text.
    f.enter(f.grid().TxFreq[6]);
    QCOMPARE(f.grid().TxFreq[6]->selectedText(), f.grid().TxFreq[6]->text());
    QCOMPARE(f.status().errMsg1(), QString());
}

void GridEditingTest::stepping_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("result");
    const int f5 = Qt::Key_F5;
    const int f6 = Qt::Key_F6;
    QTest::newRow("F6") << "430.000.00" << QList<int>{f6} << "430.006.25";
    QTest::newRow("F6 twice") << "430.000.00" << QList<int>{f6, f6} << "430.012.50";
    // The band is a ring for stepping: one step below 430.000.00 is 450.000.00, and one step above
    // 450.000.00 is 430.000.00. Both limits are stops themselves, as the next two rows show.
    QTest::newRow("F5 wraps to the top") << "430.000.00" << QList<int>{f5} << "450.000.00";
    QTest::newRow("F6 to the top") << "449.993.75" << QList<int>{f6} << "450.000.00";
    QTest::newRow("F6 wraps to the bottom") << "449.993.75" << QList<int>{f6, f6} << "430.000.00";
    QTest::newRow("F6 off the raster") << "430.001.00" << QList<int>{f6} << "430.006.25";
    // Together with the row before, this shows that the text is snapped first and stepped
    // afterwards. 430.001.00 snaps to 430.000.00, then F5 goes below the band and wraps to
    // 450.000.00. A plain move to the next raster point down would give 430.000.00.
    QTest::newRow("F5 off the raster") << "430.001.00" << QList<int>{f5} << "450.000.00";
    // An empty box has no place to step from, so the direction picks the end of the band: F6
    // starts at the bottom, F5 at the top.
    QTest::newRow("F6 on empty") << "" << QList<int>{f6} << "430.000.00";
    QTest::newRow("F5 on empty") << "" << QList<int>{f5} << "450.000.00";
    QTest::newRow("commas") << "430,000,00" << QList<int>{f6} << "430.006.25";
    QTest::newRow("F6 then F5") << "433.000.00" << QList<int>{f6, f5} << "433.000.00";
}

void GridEditingTest::stepping() {
    QFETCH(QString, text);
    QFETCH(QList<int>, keys);
    const struct {
        QLineEdit* box;
        int channel;
        qz4t::Side side;
    } boxes[] = {{f.grid().RxFreq[1], 1, qz4t::Side::Rx}, {f.grid().TxFreq[7], 7, qz4t::Side::Tx}};
    for (const auto& [box, channel, side] : boxes) {
        f.enter(box);
        box->setText(text);
        const int first = qz4t::FirstFrequencyField(side);
        // The channel is captured with an initialiser because it comes from a structured binding,
        // which a lambda cannot capture by name alone before C++20. The lambda collects the six
        // table bytes of one side, so two calls can be compared as a whole.
        const auto bytes = [this, channel = channel, first] {
            QByteArray out;
            for (int field = first; field < first + 6; ++field) {
                out += static_cast<char>(f.form.model().table.at(channel, field));
            }
            return out;
        };
        const QByteArray before = bytes();
        // The spy is created after the box was entered and is new for each box, so it counts the
        // announcements of the steps alone.
        QSignalSpy spoken(&f.status().announcer(), &Announcer::announced);
        for (int key : keys) {
            EditorFixture::press(static_cast<Qt::Key>(key));
        }
        QTEST(box->text(), "result");
        // Each step is announced, the last one with the text the box shows.
        QCOMPARE(spoken.count(), keys.size());
        QCOMPARE(spoken.last().at(0).toString(), box->text());
        // Stepping changes the text only; the table follows when the box is left.
        QCOMPARE(bytes(), before);
    }
}

void GridEditingTest::lockedFrequenciesIgnoreSteppingAndTyping() {
    // The choice of model makes the frequency boxes read-only. They can still take the focus, so
    // F5, F6 and typed digits do reach them and have to be ignored there.
    f.form.modelSelection().chooseModel(7); // fixed frequencies
    EditorFixture::settle();
    QLineEdit* box = f.grid().RxFreq[0];
    QVERIFY(box->isReadOnly());
    const QString fixed = box->text();
    f.enter(box);
    EditorFixture::press(Qt::Key_F6);
    EditorFixture::press(Qt::Key_F5);
    QTest::keyClicks(box, "123");
    QCOMPARE(box->text(), fixed);
    // Leaving runs the frequency check on a read-only box too. The fixed text has to pass it
    // unchanged, without a beep.
    EditorFixture::press(Qt::Key_Tab); // still normalised when left
    QCOMPARE(box->text(), fixed);
    QCOMPARE(f.ui.beeps, 0);
}

// ---- keyboard moves --------------------------------------------------------------------

void GridEditingTest::enterWalksTheTabOrder_data() {
    QTest::addColumn<int>("tab");
    QTest::newRow("Basic") << 0;
    QTest::newRow("Advanced") << 1;
}

void GridEditingTest::enterWalksTheTabOrder() {
    QFETCH(int, tab);
    ChannelGrid& grid = f.grid();
    std::vector<QWidget*> stops = tab == 0 ? grid.basicTabStops() : grid.advancedTabStops();
    // Disabled boxes (options excluded by broadcast, for example) are no stops.
    stops.erase(
        std::remove_if(stops.begin(), stops.end(), [](QWidget* w) { return !w->isEnabled(); }),
        stops.end());
    // Each tab has its own read button, and it is the stop after the last grid box. Adding it to
    // the list checks that Enter leads out of the grid as well.
    QPushButton* read = tab == 0 ? ctl::ReadData(*f.form) : ctl::ReadData2(*f.form);
    stops.push_back(read);
    f.enter(stops.front());
    for (std::size_t i = 1; i < stops.size(); ++i) {
        // The name is taken before the key is pressed, so a failure reports the box that Enter
        // started from and not the one it wrongly reached.
        const QString from = EditorFixture::focused()->objectName();
        EditorFixture::press(Qt::Key_Return);
        QVERIFY2(EditorFixture::focused() == stops[i],
                 qPrintable(QStringLiteral("Enter from %1 (stop %2)").arg(from).arg(i)));
    }
    QCOMPARE(f.ui.beeps, 0);
    // Enter never typed anything into the boxes it passed.
    QCOMPARE(grid.SysCode[0]->text(), QStringLiteral("1"));
    // The Qt tab order agrees with the grid's order, row by row.
    const std::vector<QWidget*> all = tab == 0 ? grid.basicTabStops() : grid.advancedTabStops();
    for (std::size_t i = 1; i < all.size(); ++i) {
        QWidget* next = all[i - 1]->nextInFocusChain();
        // The chain also runs through widgets that Tab does not stop at, such as containers. They
        // are stepped over until the next one that accepts Tab focus.
        while (!(next->focusPolicy() & Qt::TabFocus)) {
            next = next->nextInFocusChain();
        }
        QCOMPARE(next, all[i]);
    }
}

// Enter moves on in a step of its own; another program's window taking the focus before that
// step leaves the window's own focus where Enter sends it, the next box.
void GridEditingTest::enterMovesOnWithAnotherWindowActive() {
    ChannelGrid& grid = f.grid();
    f.enter(grid.SysCode[0]);
    // The key is sent through QTest directly, and settle() follows only once the other window is
    // active. The move to the next box is thus still pending while the window loses its
    // activation.
    QTest::keyClick(grid.SysCode[0], Qt::Key_Return);
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    EditorFixture::settle();
    // The window is asked for its own focus widget, because the application's focus now belongs to
    // the other window. A window remembers its focus widget while it is inactive.
    QCOMPARE(f.form->focusWidget(), grid.RxFreq[0]);
    QCOMPARE(grid.SysCode[0]->text(), QStringLiteral("1"));
}

void GridEditingTest::upAndDown_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QList<int>>("disabled");
    QTest::addColumn<int>("to"); // -1: all others disabled, Tab to the next stop
    QTest::newRow("Down") << "TimeDtx" << 2 << true << QList<int>{} << 3;
    QTest::newRow("Up") << "BaudDte" << 2 << false << QList<int>{} << 1;
    // The eight channels form a ring for Up and Down: from the last, index 7, Down goes to 0, and
    // from 0 Up goes to 7.
    QTest::newRow("Down wraps") << "RxFreq" << 7 << true << QList<int>{} << 0;
    QTest::newRow("Up wraps") << "RxFreq" << 0 << false << QList<int>{} << 7;
    QTest::newRow("Down skips") << "TarAdr" << 1 << true << QList<int>{2, 3} << 4;
    QTest::newRow("Up skips and wraps") << "SysCode" << 1 << false << QList<int>{0, 7} << 6;
    // Skipping carries on across the wrap: from 6 the search passes 7, 0 and 1, which are
    // disabled, and stops at 2.
    QTest::newRow("Down skips and wraps") << "DigAdr" << 6 << true << QList<int>{7, 0, 1} << 2;
    QTest::newRow("all others disabled")
        << "TarAdr" << 3 << true << QList<int>{0, 1, 2, 4, 5, 6, 7} << -1;
}

void GridEditingTest::upAndDown() {
    QFETCH(QString, column);
    QFETCH(int, from);
    QFETCH(bool, down);
    QFETCH(QList<int>, disabled);
    QFETCH(int, to);
    for (int c : disabled) {
        f.box(column, c)->setEnabled(false);
    }
    QLineEdit* start = f.box(column, from);
    f.enter(start);
    // When no other box of the column can take the focus, Up and Down act as Tab does. That stop
    // is looked up after the boxes were disabled, so that they are not counted as stops.
    QWidget* expected = to < 0 ? EditorFixture::nextStop(start) : f.box(column, to);
    EditorFixture::press(down ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(EditorFixture::focused(), expected);
    QCOMPARE(f.status().errMsg1(), QString());
    if (to >= 0) {
        QCOMPARE(f.box(column, to)->selectedText(), f.box(column, to)->text());
    }
}

// Down leaves the box just as Tab does, so the same check runs. The focus ends on the box of
// channel index 4 again and not on index 5 below it.
void GridEditingTest::downFromARefusedSystemCodeStays() {
    QLineEdit* box = f.grid().SysCode[4];
    f.type(box, "99");
    EditorFixture::press(Qt::Key_Down);
    QCOMPARE(EditorFixture::focused(), box);
    QCOMPARE(box->text(), QStringLiteral("63"));
    QCOMPARE(f.status().errMsg1(), QStringLiteral("Maximum allowed value: 63"));
    QCOMPARE(f.ui.beeps, 1);
}

void GridEditingTest::leftAndRight() {
    QLineEdit* box = f.grid().TimeDtx[3];
    f.enter(box);
    QCOMPARE(box->selectedText(), QStringLiteral("10"));
    // Left: the first press puts the caret at the start, the second goes back.
    EditorFixture::press(Qt::Key_Left);
    QCOMPARE(EditorFixture::focused(), box);
    QCOMPARE(box->cursorPosition(), 0);
    QVERIFY(!box->hasSelectedText());
    // The caret stands at the start with nothing selected, which is the condition for leaving to
    // the left. The stop before TimeDtx in the row is Cts485.
    EditorFixture::press(Qt::Key_Left);
    QCOMPARE(EditorFixture::focused(), f.grid().Cts485[3]);

    // Right: the caret goes to the end of the selection first, then on to the next box.
    f.enter(box);
    EditorFixture::press(Qt::Key_Right);
    QCOMPARE(EditorFixture::focused(), box);
    QCOMPARE(box->cursorPosition(), 2);
    EditorFixture::press(Qt::Key_Right);
    QCOMPARE(EditorFixture::focused(), f.grid().BaudDte[3]);

    // A caret inside the text moves inside it.
    f.enter(box);
    // Setting the caret also drops the selection made on entering. In "10" it goes from 1 to 2
    // with Right, then back to 1 and 0 with the two Lefts, so it reaches both ends without leaving
    // the box.
    box->setCursorPosition(1);
    EditorFixture::press(Qt::Key_Right);
    QCOMPARE(EditorFixture::focused(), box);
    EditorFixture::press(Qt::Key_Left);
    EditorFixture::press(Qt::Key_Left);
    QCOMPARE(EditorFixture::focused(), box);
    QCOMPARE(f.status().errMsg1(), QString());
}

void GridEditingTest::keysOnControlsWithoutText_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("message");
    // The expected text is built from the constants of KeyNavigation, so the numbers are not
    // repeated here. The two blanks before the number belong to the message.
    const auto error = [](int n) { return QStringLiteral("Error Number  %1").arg(n); };
    QTest::newRow("Up on a check box")
        << "Broad" << int(Qt::Key_Up) << error(KeyNavigation::kNotAColumn);
    QTest::newRow("Down on a check box")
        << "AddFromDte" << int(Qt::Key_Down) << error(KeyNavigation::kNotAColumn);
    // Up and Down fail in two ways: a check box is one of a row of boxes but in no column they can
    // move in, while a button is not part of any such array. Left and Right need a text selection,
    // which neither kind has.
    QTest::newRow("Up on a button")
        << "ReadData" << int(Qt::Key_Up) << error(KeyNavigation::kNotAnArrayElement);
    QTest::newRow("Left on a check box")
        << "Cts485" << int(Qt::Key_Left) << error(KeyNavigation::kNoTextSelection);
    QTest::newRow("Right on a button")
        << "WriteData2" << int(Qt::Key_Right) << error(KeyNavigation::kNoTextSelection);
}

void GridEditingTest::keysOnControlsWithoutText() {
    QFETCH(QString, control);
    QFETCH(int, key);
    QWidget* widget = nullptr;
    // The name is looked up among the check box columns first, and a null result means that it
    // names a button. The buttons are found by their object names.
    if (const CheckColumn* column = f.grid().checkColumn(control)) {
        widget = (*column)[2];
    } else {
        widget = f.form->findChild<QPushButton*>(control);
    }
    QVERIFY(widget != nullptr);
    f.enter(widget);
    EditorFixture::press(static_cast<Qt::Key>(key));
    QTEST(f.status().errMsg1(), "message");
    QCOMPARE(EditorFixture::focused(), widget); // nothing else changes
}

void GridEditingTest::upAndDownDoNothingOnTheLinkTestTab() {
    ctl::SSTab1(*f.form)->setCurrentIndex(Form1::LinkTestTab);
    QTabBar* steps = ctl::LTSSTab2(*f.form)->tabBar();
    f.enter(steps);
    // The focus is checked before the keys are sent, because the empty status line at the end
    // would prove nothing if Up and Down had gone to some other widget.
    QCOMPARE(EditorFixture::focused(), steps);
    EditorFixture::press(Qt::Key_Up);
    EditorFixture::press(Qt::Key_Down);
    QCOMPARE(f.status().errMsg1(), QString()); // elsewhere: "Error Number  343"
}

// The macro supplies main(), which creates the application object and runs the private slots of
// the class. The .moc file is included at the end because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_MAIN(GridEditingTest)

// Parity by keyboard alone: Tab and the arrows reach it, Space changes it as a click does (the
// same cycle, one undo step each, the change announced), Enter moves on without changing it.
void GridEditingTest::parityByKeyboard() {
    ChannelGrid& grid = f.grid();
    ClickableLabel* parity = grid.ParityLabel[2];
    f.enter(grid.BaudDte[2]);
    EditorFixture::press(Qt::Key_Tab);
    QCOMPARE(EditorFixture::focused(), parity);
    EditorFixture::press(Qt::Key_Tab);
    QCOMPARE(EditorFixture::focused(), grid.BaudRadio[2]);
    // Entering BaudRadio selects its text, and the first Left would then only move the caret. With
    // the caret already at the start, a single Left goes back to the parity label.
    grid.BaudRadio[2]->setCursorPosition(0);
    EditorFixture::press(Qt::Key_Left);
    QCOMPARE(EditorFixture::focused(), parity);
    EditorFixture::press(Qt::Key_Down);
    QCOMPARE(EditorFixture::focused(), grid.ParityLabel[3]);
    // The first Up returns from channel index 3 to 2, the second goes on to 1. Right then leaves
    // the label at the first press, as it has no caret to move.
    EditorFixture::press(Qt::Key_Up);
    EditorFixture::press(Qt::Key_Up);
    QCOMPARE(EditorFixture::focused(), grid.ParityLabel[1]);
    EditorFixture::press(Qt::Key_Right);
    QCOMPARE(EditorFixture::focused(), grid.BaudRadio[1]);
    QCOMPARE(f.status().errMsg1(), QString());

    QSignalSpy spoken(&f.status().announcer(), &Announcer::announced);
    f.enter(parity);
    // The undo steps are counted from here on, so whatever the stack already holds does not
    // matter.
    const int steps = f.form.history().stack().count();
    // The label starts at "N", so three presses run through the whole cycle and end where they
    // began. The click below then gives "E" again.
    for (const char* letter : {"E", "O", "N"}) {
        EditorFixture::press(Qt::Key_Space);
        QCOMPARE(parity->text(), QString::fromLatin1(letter));
        // takeLast() removes the announcement that was just read, so each pass looks at the one
        // its own key press caused. The spoken channel counts from 1: index 2 is announced as
        // Channel 3.
        QCOMPARE(spoken.takeLast().at(0).toString(),
                 QStringLiteral("Parity, Channel 3, ") + QLatin1String(letter));
    }
    // Each press leaves an undo step of its own. If steps on the same label were merged, the count
    // would grow by less than three.
    QCOMPARE(f.form.history().stack().count(), steps + 3);
    // A click does the very same.
    QTest::mouseClick(parity, Qt::LeftButton);
    QCOMPARE(parity->text(), QStringLiteral("E"));
    QCOMPARE(f.form.history().stack().count(), steps + 4);
    // The step made by the click carries the name the history gives to edits of this label, so the
    // undo command names the parity and its channel's control rather than a general edit.
    QCOMPARE(f.form.history().stack().undoText(), f.form.history().editName(parity));
    // Enter is a move and not a change: the parity stays at "E" and the focus goes to the next
    // stop, BaudRadio.
    EditorFixture::press(Qt::Key_Return);
    QCOMPARE(parity->text(), QStringLiteral("E"));
    QCOMPARE(EditorFixture::focused(), grid.BaudRadio[2]);
}
#include "tst_gridediting.moc"
