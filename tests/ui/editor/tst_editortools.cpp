// Copy and paste of channels from the row labels, the help line under the mouse, and the
// service password dialog, under real mouse and key events.

#include "Controls.h"
#include "EditorFixture.h"
#include "LinkFakes.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/FormConversion.h"
#include "ui/editor/ChannelCopyPaste.h"
#include "ui/editor/FieldHelp.h"
#include "ui/editor/FieldValidation.h"
#include "ui/editor/Form4.h"
#include "ui/model/ModelSelection.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>

using namespace qz4t;

// Drives the real main window with synthetic mouse and key events and checks what reaches the
// grid, the channel table, the status lines and the service mode. Each case runs on its own
// window, opened by init() and dropped by cleanup(), with the one fixture f as shared state. A
// copy or paste goes from rightClick() or menuFromKeyboard() through the pop-up menu to choose(),
// and compareChannels() then judges the result. The password cases go from a focused box through
// openPasswordDialog() to finish(), which makes the main window active again for the keys that
// follow.
class EditorToolsTest : public QObject {
    Q_OBJECT

    EditorFixture f;

    // Right button pressed and released on a row label; the pop-up menu opens.
    void rightClick(ClickableLabel* label) {
        // The focused box is checked on the press, so the queue runs before the release; a focus
        // return queued by that check is then done when the menu opens.
        QTest::mousePress(label, Qt::RightButton);
        EditorFixture::settle();
        QTest::mouseRelease(label, Qt::RightButton);
        EditorFixture::settle();
    }
    // The Menu key (the key, then the context-menu request the desktop sends with it) or
    // Shift+F10 on the focused control.
    static void menuFromKeyboard(bool menuKey) {
        // Taken once, so that the key and the request after it go to the same control even if the
        // key moves the focus.
        QWidget* control = EditorFixture::focused();
        if (menuKey) {
            QTest::keyClick(control, Qt::Key_Menu);
            // QTest::keyClick sends key events only, so the request has to be built by hand.
            // sendEvent delivers it before returning and takes no ownership, which is why it can
            // live on the stack.
            QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                      control->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(control, &request);
        } else {
            // No context-menu request follows here: the menu has to open from the key events
            // alone.
            QTest::keyClick(control, Qt::Key_F10, Qt::ShiftModifier);
        }
        EditorFixture::settle();
    }
    // Runs a menu entry and tells whether the menu was open. The visibility is read before the
    // menu is hidden, and trigger() works without an open menu, so a caller that ignores the
    // result would miss a menu that did not appear. A disabled action does nothing when triggered.
    bool choose(QAction* action) {
        const bool shown = ctl::edit(*f.form)->isVisible();
        ctl::edit(*f.form)->hide();
        EditorFixture::settle();
        action->trigger();
        EditorFixture::settle();
        return shown;
    }
    // Channels count from 0 on both pages; LabelChan holds the row labels of the Basic page and
    // LabelChan2 those of the Advanced page.
    ClickableLabel* label(bool advanced, int channel) {
        return (advanced ? f.grid().LabelChan2
                         : f.grid().LabelChan)[static_cast<std::size_t>(channel)];
    }
    // Channel c given values that differ from the defaults in every column.
    void editChannel(int c) {
        ChannelGrid& g = f.grid();
        // Broad goes off before Ack goes on: with this pair of settings Ack and Repeat are usable,
        // so the repeat count set below belongs to a consistent channel.
        g.Broad[c]->setChecked(false);
        g.Ack[c]->setChecked(true);
        g.Cts485[c]->setChecked(true);
        g.Add2Dte[c]->setChecked(true);
        // The columns are held by address, so the loop writes into the grid's own boxes and not
        // into copies of the columns.
        const std::pair<const TextColumn*, const char*> texts[] = {
            {&g.SysCode, "12"},     {&g.RxFreq, "433.006.25"}, {&g.TxFreq, "434.012.50"},
            {&g.TimeDtx, "20"},     {&g.BaudDte, "19200"},     {&g.BaudRadio, "4800"},
            {&g.ItsAdr.all(), "7"}, {&g.TarAdr.all(), "8"},    {&g.DigAdr.all(), "9"},
            {&g.Repeat.all(), "3"}, {&g.PwSavOff.all(), "30"}, {&g.PwSava.all(), "4"}};
        // setText() raises no editingFinished, so the checks made on leaving a box do not run from
        // that signal; the values reach the table through FormToTable() below.
        for (const auto& [column, text] : texts) {
            (*column)[static_cast<std::size_t>(c)]->setText(QString::fromLatin1(text));
        }
        g.ParityLabel[c]->setText("O");
        // As leaving each box would: the frequencies and the parity go into the table too.
        f.form.conversion().FormToTable();
    }
    // Every parameter of channel `to` equals that of `from`, in the table and the grid.
    void compareChannels(int from, int to) {
        // A failed check in this helper records the failure and leaves the helper only; the
        // calling test function runs on.
        const ChannelTable& table = f.form.model().table;
        for (int field = RxCtl1; field <= PwSavaField; ++field) {
            QVERIFY2(table.at(to, field) == table.at(from, field),
                     qPrintable(QStringLiteral("field %1").arg(field)));
        }
        // The channel number is the one value that must not follow the source: after a paste from
        // 2 to 5 it has to read 5, not 2.
        QCOMPARE(int(table.at(to, ChannelNumber)), to);
        ChannelGrid& g = f.grid();
        // The grid is compared apart from the table, because a paste that changed the table
        // without redrawing the row would pass the loop above.
        for (const char* name : {"SysCode", "RxFreq", "TxFreq", "TimeDtx", "BaudDte", "BaudRadio",
                                 "ItsAdr", "TarAdr", "DigAdr", "Repeat", "PwSavOff", "PwSava"}) {
            QCOMPARE(f.box(name, to)->text(), f.box(name, from)->text());
        }
        for (const char* name :
             {"Broad", "Cts485", "Ack", "Nak2Dte", "Add2Dte", "RxAddForTx", "Echo", "AddFromDte"}) {
            const CheckColumn& column = *g.checkColumn(name);
            QCOMPARE(column[static_cast<std::size_t>(to)]->isChecked(),
                     column[static_cast<std::size_t>(from)]->isChecked());
        }
        QCOMPARE(g.ParityLabel[static_cast<std::size_t>(to)]->text(),
                 g.ParityLabel[static_cast<std::size_t>(from)]->text());
    }

    // Shift+Alt+J on the focused control; the dialog it opened, if any.
    Form4* openPasswordDialog(Qt::KeyboardModifiers modifiers = Qt::ShiftModifier |
                                                                Qt::AltModifier) {
        // The key goes to the focused control, so a control of the main window must have the focus
        // before the call. The result is null when the combination opened nothing.
        EditorFixture::press(Qt::Key_J, modifiers);
        return f.editor->serviceMode().dialog();
    }
    // Types into the dialog and ends it with Enter or by closing it; the two differ in effect, see
    // passwordEntry_data(). The dialog must not be null. The main window has to be active again
    // afterwards, or the next focus change and key press would miss it.
    void finish(Form4* dialog, const QString& typed, bool withEnter) {
        QTest::keyClicks(dialog->Text1, typed);
        if (withEnter) {
            QTest::keyClick(dialog->Text1, Qt::Key_Return);
        } else {
            dialog->close();
        }
        EditorFixture::settle();
        QVERIFY(f.activate());
    }
    // Whether a system code of 64 passes the check.
    bool sysCode64Accepted() {
        // 64 is the first value above the ordinary maximum of 63. Tab leaves the box and so runs
        // its check: outside service mode the text is then no longer 64, in service mode it stays.
        // The call overwrites the system code of channel 6.
        QLineEdit* box = f.grid().SysCode[6];
        f.type(box, "64");
        EditorFixture::press(Qt::Key_Tab);
        return box->text() == QStringLiteral("64");
    }

private slots:
    // Qt Test calls init() and cleanup() around each data row as well, so no row sees the edits,
    // clipboard or service mode of the one before. Opening also puts the default password back,
    // which undoes what thePasswordIsKeptAsASaltedDigest() stores.
    void init() { QVERIFY(f.open()); }
    // Runs after a failed case too, when a menu or the password dialog may still be open; the
    // fixture closes an active modal window before it drops the main window.
    void cleanup() { f.close(); }

    // Qt Test pairs the functions by name: the one ending in _data fills the table, and the other
    // runs once for each row of it.
    void copyAndPasteAChannel_data();
    void copyAndPasteAChannel();
    void pasteToAllChannels();
    void pasteKeepsTheGridEditsOfOtherChannels();
    void rightClickChecksTheFocusedBoxFirst_data();
    void rightClickChecksTheFocusedBoxFirst();
    void aFrequencyClampedByTheCopyTakesTheFocus();
    void keyboardOpensTheMenuForTheFocusedRow_data();
    void keyboardOpensTheMenuForTheFocusedRow();

    void helpTexts_data();
    void helpTexts();
    void helpFollowsMouseAndFocus();

    void shiftAltJ_data();
    void shiftAltJ();
    void passwordEntry_data();
    void passwordEntry();
    void anEmptyEntryEndsServiceModeButKeepsTheUnlock();
    void loadDefaultLocksAgain();
    void thePasswordIsKeptAsASaltedDigest();
};

// ---- copy and paste ------------------------------------------------------------------

void EditorToolsTest::copyAndPasteAChannel_data() {
    QTest::addColumn<bool>("copyOnAdvanced");
    QTest::addColumn<bool>("pasteOnAdvanced");
    QTest::newRow("Basic to Basic") << false << false;
    QTest::newRow("Basic to Advanced") << false << true;
    QTest::newRow("Advanced to Basic") << true << false;
}

void EditorToolsTest::copyAndPasteAChannel() {
    QFETCH(bool, copyOnAdvanced);
    QFETCH(bool, pasteOnAdvanced);
    // Nothing has been copied in this new window yet, so both paste entries have to be disabled;
    // the copy below enables them.
    QVERIFY(!ctl::paste(*f.form)->isEnabled());
    QVERIFY(!ctl::paste_to_all(*f.form)->isEnabled());
    editChannel(2);
    // Tab 0 is the Basic page and tab 1 the Advanced page; the page of the label is brought to the
    // front before the click.
    ctl::SSTab1(*f.form)->setCurrentIndex(copyOnAdvanced ? 1 : 0);
    rightClick(label(copyOnAdvanced, 2));
    QCOMPARE(f.editor->copyPaste().MenuChannel(), 2);
    QVERIFY(choose(ctl::copy(*f.form)));
    // A copy by value, not a reference: the paste below changes the live table, and the comparison
    // at the end needs the state from before it. It is taken after the copy command because that
    // command first brings the grid into the table.
    const ChannelTable before = f.form.model().table; // the grid, taken by the copy
    QVERIFY(ctl::paste(*f.form)->isEnabled());
    QVERIFY(ctl::paste_to_all(*f.form)->isEnabled());
    // Fields count from 1 and the clipboard from 0, hence the minus one.
    QCOMPARE(int(f.editor->copyPaste().ChannelClipboard()[SysCodeField - 1]), 12);

    ctl::SSTab1(*f.form)->setCurrentIndex(pasteOnAdvanced ? 1 : 0);
    rightClick(label(pasteOnAdvanced, 5));
    QCOMPARE(f.editor->copyPaste().MenuChannel(), 5);
    QVERIFY(choose(ctl::paste(*f.form)));
    compareChannels(2, 5);
    // Fixed values as well: comparing the two channels alone would also succeed if both had fallen
    // back to the same defaults.
    QCOMPARE(f.grid().SysCode[5]->text(), QStringLiteral("12"));
    QCOMPARE(f.grid().RxFreq[5]->text(), QStringLiteral("433.006.25"));
    // The other channels are untouched.
    for (int c : {0, 1, 3, 4, 6, 7}) {
        // Channels 2 and 5 are left out of the list above as the source and the target.
        for (int field = 1; field <= PwSavaField; ++field) {
            QCOMPARE(f.form.model().table.at(c, field), before.at(c, field));
        }
    }
}

void EditorToolsTest::pasteToAllChannels() {
    editChannel(0);
    rightClick(label(false, 0));
    QVERIFY(choose(ctl::copy(*f.form)));
    // The row clicked for this command does not limit it: the menu is opened on channel 4, yet
    // channels 1 to 7 are all expected to equal channel 0.
    rightClick(label(true, 4));
    QVERIFY(choose(ctl::paste_to_all(*f.form)));
    for (int c = 1; c < kChannelCount; ++c) {
        compareChannels(0, c);
    }
}

void EditorToolsTest::pasteKeepsTheGridEditsOfOtherChannels() {
    editChannel(2);
    rightClick(label(false, 2));
    QVERIFY(choose(ctl::copy(*f.form)));
    // Edited after the copy, on a channel the paste does not touch.
    f.type(f.grid().TimeDtx[0], "77");
    EditorFixture::press(Qt::Key_Tab);
    rightClick(label(false, 5));
    QVERIFY(choose(ctl::paste(*f.form)));
    QCOMPARE(f.grid().TimeDtx[0]->text(), QStringLiteral("77"));
    QCOMPARE(int(f.form.model().table.at(0, TimeDtxField)), 77);
    compareChannels(2, 5);
}

void EditorToolsTest::rightClickChecksTheFocusedBoxFirst_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");
    // Three outcomes of the check: 99 is too high and becomes the maximum 63, a frequency of 4 is
    // too low and becomes the lower limit 430.000.00, and 4x is no number and leaves the box
    // empty.
    QTest::newRow("system code") << "SysCode"
                                 << "99"
                                 << "63"
                                 << "Maximum allowed value: 63";
    QTest::newRow("frequency below") << "RxFreq"
                                     << "4"
                                     << "430.000.00"
                                     << "Frequency below lower limit";
    QTest::newRow("frequency syntax") << "TxFreq"
                                      << "4x"
                                      << ""
                                      << "Frequency input error";
}

void EditorToolsTest::rightClickChecksTheFocusedBoxFirst() {
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(QString, message);
    QLineEdit* box = f.box(column, 2);
    f.type(box, typed);
    // Only the press is sent before the checks, which shows that the box is corrected before the
    // release.
    QTest::mousePress(label(false, 2), Qt::RightButton);
    EditorFixture::settle();
    QCOMPARE(box->text(), result);
    QCOMPARE(f.status().errMsg1(), message);
    // The fixture resets the fake user interface on opening, so this counts the beeps of this
    // case: one error, one beep, although the focus leaves the box and comes back.
    QCOMPARE(f.ui.beeps, 1);
    QCOMPARE(EditorFixture::focused(), box);
    // The whole corrected text is selected, so that typing replaces it. In the syntax row both
    // sides are empty.
    QCOMPARE(box->selectedText(), box->text());
    QTest::mouseRelease(label(false, 2), Qt::RightButton);
    EditorFixture::settle();
    QVERIFY(choose(ctl::copy(*f.form)));
    // The copy must take the corrected value: the clipboard holds 63, not the typed 99.
    if (column == "SysCode") {
        QCOMPARE(int(f.editor->copyPaste().ChannelClipboard()[SysCodeField - 1]), 63);
    }
}

void EditorToolsTest::keyboardOpensTheMenuForTheFocusedRow_data() {
    QTest::addColumn<bool>("menuKey");
    QTest::newRow("Menu key") << true;
    QTest::newRow("Shift+F10") << false;
}

void EditorToolsTest::keyboardOpensTheMenuForTheFocusedRow() {
    QFETCH(bool, menuKey);
    editChannel(2);
    // As with the right button, the focused box is checked before the menu opens.
    QLineEdit* box = f.grid().SysCode[2];
    // Replaces the 12 set by editChannel(), so the 63 found later can only come from the check of
    // this entry.
    f.type(box, "99");
    menuFromKeyboard(menuKey);
    QCOMPARE(box->text(), QStringLiteral("63"));
    QCOMPARE(f.status().errMsg1(), QStringLiteral("Maximum allowed value: 63"));
    QCOMPARE(f.editor->copyPaste().MenuChannel(), 2);
    QVERIFY(choose(ctl::copy(*f.form)));
    QCOMPARE(int(f.editor->copyPaste().ChannelClipboard()[SysCodeField - 1]), 63);

    // A box on the other tab: the menu is the channel's, not the box's own edit menu.
    f.enter(f.grid().PwSava[5]);
    QCOMPARE(EditorFixture::focused(), f.grid().PwSava[5]);
    menuFromKeyboard(menuKey);
    QCOMPARE(f.editor->copyPaste().MenuChannel(), 5);
    // Pastes the channel copied on the Basic page through a menu opened on the Advanced page; the
    // clipboard holds the whole channel, so the system code 63 arrives with it.
    QVERIFY(choose(ctl::paste(*f.form)));
    compareChannels(2, 5);
    QCOMPARE(f.grid().SysCode[5]->text(), QStringLiteral("63"));
}

// The unfinished edit stands in row 4 while row 1 is copied: the copy takes the whole grid, so a
// value outside the copied channel is brought into range too, and the focus goes to the box that
// was changed.
void EditorToolsTest::aFrequencyClampedByTheCopyTakesTheFocus() {
    QLineEdit* rx = f.grid().RxFreq[4];
    f.enter(rx);
    rx->setText("4"); // typed, not yet left
    rightClick(label(false, 1));
    QVERIFY(choose(ctl::copy(*f.form))); // commits the edit in progress first
    QCOMPARE(rx->text(), QStringLiteral("430.000.00"));
    QCOMPARE(EditorFixture::focused(), rx);
    // Later channels in band empty the message line; the box shows its message on entry.
    QCOMPARE(f.status().errMsg1(), QStringLiteral("Frequency below lower limit"));
    QCOMPARE(f.ui.beeps, 1);
}

// ---- help texts --------------------------------------------------------------------------

void EditorToolsTest::helpTexts_data() {
    // The control column is an object name, and tab selects the page and with it the help line
    // that is read. The texts are compared character for character, including double spaces and
    // letter case: Uscita and Uscita2 differ only in the P of program.
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("text");
    const QString rowLabel = "For copy and paste function press right mouse button";
    QTest::newRow("LabelChan") << "LabelChan" << 0 << rowLabel;
    QTest::newRow("SysCode") << "SysCode" << 0 << "Set System Code";
    QTest::newRow("RxFreq") << "RxFreq" << 0
                            << "Set receive frequency   (F5 to decrement  F6 to increment)";
    QTest::newRow("TxFreq") << "TxFreq" << 0
                            << "Set transmit frequency   (F5 to decrement  F6 to increment)";
    QTest::newRow("Broad") << "Broad" << 0
                           << "Enable broadcasting mode: data to all radiomodems with same System "
                              "Code";
    QTest::newRow("Cts485") << "Cts485" << 0 << "Enabled hardware handshake (CTS)";
    QTest::newRow("TimeDtx") << "TimeDtx" << 0 << "Set DTE data time out";
    QTest::newRow("BaudDte") << "BaudDte" << 0 << "Set serial port baud rate";
    QTest::newRow("ParityLabel") << "ParityLabel" << 0
                                 << "Set Parity bit: N= None ; E= Even ; O= Odd";
    QTest::newRow("BaudRadio") << "BaudRadio" << 0 << "Set data radio Baud Rate";
    QTest::newRow("ReadData") << "ReadData" << 0 << "Read all channels";
    QTest::newRow("WriteData") << "WriteData" << 0 << "Write all channels";
    QTest::newRow("LoadDef") << "LoadDef" << 0 << "Load default values in all channels";
    QTest::newRow("Uscita") << "Uscita" << 0 << "Exit from Program";
    QTest::newRow("LabelChan2") << "LabelChan2" << 1 << rowLabel;
    QTest::newRow("ItsAdr") << "ItsAdr" << 1 << "Set the address of this radio modem";
    QTest::newRow("TarAdr") << "TarAdr" << 1 << "Set target Address";
    QTest::newRow("DigAdr") << "DigAdr" << 1 << "Set digipeater Address";
    QTest::newRow("Ack") << "Ack" << 1 << "Enable Packet Acknowledge";
    QTest::newRow("Nak2Dte") << "Nak2Dte" << 1 << "Send NAK to DTE when no ack received";
    QTest::newRow("Add2Dte") << "Add2Dte" << 1 << "Send the sender address to DTE";
    QTest::newRow("RxAddForTx") << "RxAddForTx" << 1
                                << "Use last received address for data trasmitting";
    QTest::newRow("Echo") << "Echo" << 1
                          << "The receiver repeats the same packet to sender (link test)";
    QTest::newRow("AddFromDte") << "AddFromDte" << 1
                                << "Dte must send Address before data (in each frame)";
    QTest::newRow("Repeat") << "Repeat" << 1 << "Packet repetition number";
    QTest::newRow("PwSavOff") << "PwSavOff" << 1 << "Power Save duty cycle OFF time (Step 10 mS)";
    QTest::newRow("PwSava") << "PwSava" << 1 << "Power Save reactivation time (Step 100 mS)";
    QTest::newRow("ReadData2") << "ReadData2" << 1 << "Read all channels";
    QTest::newRow("WriteData2") << "WriteData2" << 1 << "Write all channels";
    QTest::newRow("LoadDef2") << "LoadDef2" << 1 << "Load default values in all channels";
    QTest::newRow("Uscita2") << "Uscita2" << 1 << "Exit from program";
}

void EditorToolsTest::helpTexts() {
    QFETCH(QString, control);
    QFETCH(int, tab);
    QFETCH(QString, text);
    ctl::SSTab1(*f.form)->setCurrentIndex(tab);
    EditorFixture::settle();
    // Every element of an array explains itself alike; single controls once.
    QList<QWidget*> widgets;
    // The elements of a control array share one object name, so a single row of the table covers
    // the whole column.
    for (QWidget* w : f.form->findChildren<QWidget*>(control)) {
        widgets << w;
    }
    // With an empty list the loop below would check nothing and the row would pass.
    QVERIFY(!widgets.isEmpty());
    for (QWidget* widget : widgets) {
        // Emptied before each widget: neighbours in an array have the same text, and one left over
        // from the last widget would hide that this one sets nothing.
        f.status().setInfo(tab, QString());
        QTest::mouseMove(widget);
        // A second position one pixel from the centre, so that the pointer really moves inside the
        // widget even if it already stood at the centre.
        QTest::mouseMove(widget, widget->rect().center() + QPoint(1, 1));
        QLabel* info = tab == 0 ? f.status().Info1() : f.status().Info2();
        // Retried while events are processed, because the help line may follow the mouse only
        // after the event loop has run.
        QTRY_COMPARE(info->text(), text);
        QCOMPARE(widget->accessibleDescription(), text);
    }
}

void EditorToolsTest::helpFollowsMouseAndFocus() {
    ctl::SSTab1(*f.form)->setCurrentIndex(1);
    f.grid().Broad[0]->setChecked(false);
    f.grid().Ack[0]->setChecked(true); // Ack and Repeat usable
    QTest::mouseMove(f.grid().Ack[0]);
    QTRY_COMPARE(f.status().Info2()->text(), QStringLiteral("Enable Packet Acknowledge"));
    QTest::mouseMove(f.grid().Repeat[0]);
    QTRY_COMPARE(f.status().Info2()->text(), QStringLiteral("Packet repetition number"));
    // The keyboard focus moves the help line as well: by the arrow keys and by Tab.
    f.enter(f.grid().Repeat[0]);
    QCOMPARE(f.status().Info2()->text(), QStringLiteral("Packet repetition number"));
    // Tab goes along the row, from Repeat[0] to PwSavOff[0]; the Down key below goes along the
    // column, from row 0 to row 1.
    EditorFixture::press(Qt::Key_Tab);
    QCOMPARE(EditorFixture::focused(), f.grid().PwSavOff[0]);
    QCOMPARE(f.status().Info2()->text(),
             QStringLiteral("Power Save duty cycle OFF time (Step 10 mS)"));
    EditorFixture::press(Qt::Key_Down);
    QCOMPARE(EditorFixture::focused(), f.grid().PwSavOff[1]);
    QCOMPARE(f.status().Info2()->text(),
             QStringLiteral("Power Save duty cycle OFF time (Step 10 mS)"));
    // The tab headers with the focus are the bare tab control: the help lines empty.
    ctl::SSTab1(*f.form)->tabBar()->setFocus();
    QCOMPARE(f.status().Info2()->text(), QString());
}

// ---- service mode ------------------------------------------------------------------------

void EditorToolsTest::shiftAltJ_data() {
    // The modifiers travel as a plain int and are turned back into Qt::KeyboardModifiers by the
    // test.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("idle");
    QTest::addColumn<bool>("opens");
    const int shiftAlt = Qt::ShiftModifier | Qt::AltModifier;
    QTest::newRow("Shift+Alt+J") << shiftAlt << true << true;
    QTest::newRow("during an exchange") << shiftAlt << false << false;
    QTest::newRow("Alt+J") << int(Qt::AltModifier) << true << false;
    // The modifiers must match exactly: an additional Ctrl keeps the dialog closed just as a
    // missing Shift or Alt does.
    QTest::newRow("Ctrl+Shift+Alt+J") << int(shiftAlt | Qt::ControlModifier) << true << false;
    QTest::newRow("Shift+J") << int(Qt::ShiftModifier) << true << false;
}

void EditorToolsTest::shiftAltJ() {
    QFETCH(int, modifiers);
    QFETCH(bool, idle);
    QFETCH(bool, opens);
    // Filled only in the row for a running exchange. The hold lasts to the end of the function,
    // past the key press, and is gone before cleanup() drops the window whose engine it was given.
    std::optional<EngineHold> busy;
    if (!idle) {
        busy.emplace(f.form.engine());
    }
    // A text box gets the focus on purpose: a J that slipped through as typing would show in its
    // text.
    f.enter(f.grid().TimeDtx[1]);
    const QString before = f.grid().TimeDtx[1]->text();
    Form4* dialog = openPasswordDialog(Qt::KeyboardModifiers(modifiers));
    QCOMPARE(dialog != nullptr, opens);
    if (dialog != nullptr) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Password"));
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->Text1->text(), QString());
        QCOMPARE(dialog->Text1->echoMode(), QLineEdit::Password);
        QCOMPARE(f.grid().TimeDtx[1]->text(), before); // the J typed nothing
        // Closed with nothing typed, so the row leaves no modal window behind.
        finish(dialog, QString(), false);
    } else if (modifiers & Qt::AltModifier) {
        // No combination with Alt types its letter, also where the desktop hands it one.
        QCOMPARE(f.grid().TimeDtx[1]->text(), before);
    }
}

void EditorToolsTest::passwordEntry_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("withEnter");
    QTest::addColumn<bool>("serviceMode");
    QTest::addColumn<bool>("unlocked");
    // Two results are told apart. The right password starts service mode however the dialog ends,
    // but the frequencies are unlocked only when it ends with Enter. Letter case counts, and a
    // password one character short is refused.
    QTest::newRow("Enter") << "731kzt" << true << true << true;
    QTest::newRow("closed without Enter") << "731kzt" << false << true << false;
    QTest::newRow("upper case") << "731KZT" << true << false << false;
    QTest::newRow("wrong") << "731kz" << true << false << false;
    QTest::newRow("empty") << "" << true << false << false;
}

void EditorToolsTest::passwordEntry() {
    QFETCH(QString, typed);
    QFETCH(bool, withEnter);
    QFETCH(bool, serviceMode);
    QFETCH(bool, unlocked);
    f.form.modelSelection().chooseModel(7); // fixed frequencies: locked
    QVERIFY(f.form.conversion().frequencyLocked());
    f.enter(f.grid().SysCode[0]);
    Form4* dialog = openPasswordDialog();
    QVERIFY(dialog != nullptr);
    finish(dialog, typed, withEnter);
    // The editor must forget the dialog once it is closed, since a null result here is how the
    // tests see that none is open.
    QVERIFY(f.editor->serviceMode().dialog() == nullptr);

    QCOMPARE(f.editor->serviceMode().IsServiceMode(), serviceMode);
    for (int c = 0; c < kChannelCount; ++c) {
        // Locked means read-only: both frequency boxes of all channels follow the lock together.
        QCOMPARE(!f.grid().RxFreq[c]->isReadOnly(), unlocked);
        QCOMPARE(!f.grid().TxFreq[c]->isReadOnly(), unlocked);
    }
    QLineEdit* rx = f.grid().RxFreq[3];
    const QString fixed = rx->text();
    f.enter(rx);
    // F6 steps a frequency up, so the text changes only when the box is unlocked; this checks the
    // key apart from the read-only flag.
    EditorFixture::press(Qt::Key_F6);
    QCOMPARE(rx->text() != fixed, unlocked);
    // Puts the first frequency back before the next call moves the focus, so that leaving this box
    // has no changed value to check.
    rx->setText(fixed);
    QCOMPARE(sysCode64Accepted(), serviceMode);
}

void EditorToolsTest::anEmptyEntryEndsServiceModeButKeepsTheUnlock() {
    f.form.modelSelection().chooseModel(8);
    f.enter(f.grid().SysCode[0]);
    // Enter is needed here: closing the dialog instead would start service mode without the unlock
    // that this case follows.
    finish(openPasswordDialog(), "731kzt", true);
    QVERIFY(f.editor->serviceMode().IsServiceMode());
    QVERIFY(!f.form.conversion().frequencyLocked());
    f.enter(f.grid().SysCode[0]);
    Form4* again = openPasswordDialog();
    QCOMPARE(again->Text1->text(), QString()); // each opening starts empty
    // The empty entry replaces the earlier password as the one judged, which ends service mode;
    // the unlock is a state of its own and stays.
    finish(again, QString(), false);
    QVERIFY(!f.editor->serviceMode().IsServiceMode());
    QVERIFY(!f.form.conversion().frequencyLocked());
    // The effect on the grid follows the mode: a system code of 64 is refused again.
    QVERIFY(!sysCode64Accepted());
}

void EditorToolsTest::loadDefaultLocksAgain() {
    f.form.modelSelection().chooseModel(7);
    f.enter(f.grid().SysCode[0]);
    finish(openPasswordDialog(), "731kzt", true);
    QVERIFY(!f.form.conversion().frequencyLocked());
    // Loading the defaults touches just one of the two states: the frequencies are locked again,
    // while service mode goes on.
    QTest::mouseClick(ctl::LoadDef(*f.form), Qt::LeftButton);
    EditorFixture::settle();
    QVERIFY(f.form.conversion().frequencyLocked());
    QVERIFY(f.editor->serviceMode().IsServiceMode());
}

void EditorToolsTest::thePasswordIsKeptAsASaltedDigest() {
    ServicePassword::store("s3cret");
    // The organisation and application names have to be those under which the password is stored,
    // or the file read below would be another one.
    QSettings settings(QStringLiteral("qz4t"), QStringLiteral("qz4t"));
    // Writes pending changes to disk first; the file is then read as raw bytes, past QSettings and
    // its cache.
    settings.sync();
    QFile file(settings.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    // The names of the two entries show that this is the right file, which gives the missing clear
    // text below its meaning.
    QVERIFY(stored.contains("passwordHash"));
    QVERIFY(stored.contains("salt"));
    QVERIFY(!stored.contains("s3cret"));

    f.enter(f.grid().SysCode[0]);
    finish(openPasswordDialog(), "731kzt", true);
    QVERIFY(!f.editor->serviceMode().IsServiceMode()); // the default no longer opens it
    f.enter(f.grid().SysCode[0]);
    finish(openPasswordDialog(), "s3cret", true);
    QVERIFY(f.editor->serviceMode().IsServiceMode());
    // Evaluated afresh: a new password setting ends service mode at once.
    ServicePassword::store("other");
    // No dialog and no event lies between the store and this check, so the mode cannot be a flag
    // set once at entry; the last entry is judged against the password now in force.
    QVERIFY(!f.editor->serviceMode().IsServiceMode());
    ServicePassword::store(QString());
    // The default is in force again, but the last entry was the other password, so service mode
    // stays off.
    QVERIFY(!f.editor->serviceMode().IsServiceMode());
}

// Creates the application object before the test object, which the window and focus functions
// need. The class is declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(EditorToolsTest)
#include "tst_editortools.moc"
