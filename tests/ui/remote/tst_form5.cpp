// The remote address dialog, driven by real key and mouse events.

#include "FakeUi.h"

#include "core/remote/RemoteEntries.h"
#include "ui/base/StatusLine.h"
#include "ui/remote/Form5.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>

#include <memory>

using qz4t::RemoteState;

// Opens the dialog over a real main window, works it with synthetic keys and clicks, and checks
// its boxes, the shared RemoteState and the window's status line. A test first presets texts in
// the state, then calls open(), which builds the dialog that loads them; an accepted OK writes
// them back, a refusal or a cancel does not. The dialog is given references to the state and to
// the window's status line, so it has to go before the window. Focus moves are queued, which is
// why the helpers run the event loop between an action and its check.
class TestForm5 : public QObject {
    Q_OBJECT

    FakeUi ui_;
    MainWindow form_;
    RemoteState state_;
    // Members are destroyed in reverse order, so the dialog goes before the state and the window
    // even when cleanup has not run.
    std::unique_ptr<Form5> dialog_;

    StatusLine& status() { return form_->statusLine(); }

    // Replaces the dialog of an earlier call, so a Form5 reference or box pointer from that call
    // is dead afterwards. The state stays as it was, which lets a test check what the next showing
    // loads.
    Form5& open() {
        dialog_ = std::make_unique<Form5>(state_, status(), form_.get());
        dialog_->show();
        dialog_->activateWindow();
        // QVERIFY expands to a plain return, which would not compile in a function returning a
        // reference, hence the lambda. On failure the test is marked failed, but open() still goes
        // on and returns the dialog.
        [&] { QVERIFY(QTest::qWaitForWindowActive(dialog_.get())); }();
        return *dialog_;
    }
    // Lets the queued focus moves run.
    static void settle() {
        QCoreApplication::processEvents();
        // The second pass picks up what handlers of the first may have queued in turn.
        QCoreApplication::processEvents();
    }
    static void key(Qt::Key key) {
        // The key goes to whatever has the focus at this moment, so repeated calls follow the
        // focus from box to box.
        QTest::keyClick(QApplication::focusWidget(), key);
        settle();
    }
    static void type(QLineEdit* box, const QString& text) {
        // The focus move has to finish before selectAll, or a queued selection change could come
        // in between. Delete then clears the old text, and the new one arrives as one key event
        // per character. An empty text sends no further key and leaves the box empty.
        box->setFocus();
        settle();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    void fill(const QString& system, const QString& digi, const QString& target,
              const QString& pwSavOff) {
        // The boxes are typed in focus order, so the focus ends in R_PwSavOff whatever the texts
        // are.
        type(dialog_->R_System, system);
        type(dialog_->R_Digi, digi);
        type(dialog_->R_Target, target);
        type(dialog_->R_PwSavOff, pwSavOff);
    }
    void pressOk() {
        QTest::mouseClick(dialog_->RemoteOk, Qt::LeftButton);
        // A refused OK moves the focus through the queue, so the checks after it need the events
        // run.
        settle();
    }

private slots:
    void init() {
        form_ = CreateMainWindow(ui_);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // The test object outlives the single tests, so texts, attempt count and result of the one
        // before would otherwise carry over.
        state_ = RemoteState();
    }
    void cleanup() {
        // The dialog uses the status line of the window, so it is destroyed first.
        dialog_.reset();
        form_.reset();
    }

    void layoutAndLoad() {
        // Starts from the confirmed value, so that the kDialogOpen found below can only come from
        // opening the dialog.
        state_.RemoteDialogResult = RemoteState::kDialogConfirmed;
        state_.RemoteSystemText = "7";
        state_.RemoteDigiText = "5,17";
        state_.RemoteTargetText = "12";
        state_.RemotePwSavOffText = "0";
        Form5& d = open();
        QCOMPARE(d.windowTitle(), QStringLiteral("Remote radiomodem address"));
        QVERIFY(d.isModal());
        QCOMPARE(state_.RemoteDialogResult, RemoteState::kDialogOpen);
        QCOMPARE(d.R_System->text(), QStringLiteral("7"));
        QCOMPARE(d.R_Digi->text(), QStringLiteral("5,17"));
        QCOMPARE(d.R_Target->text(), QStringLiteral("12"));
        QCOMPARE(d.R_PwSavOff->text(), QStringLiteral("0"));
        const QString hint =
            QStringLiteral("Insert: System code, Digipeaters(if used) and Target address");
        QCOMPARE(status().Info1()->text(), hint);
        QCOMPARE(status().Info2()->text(), hint);
        QCOMPARE(d.R_System->maxLength(), 3);
        // Eight addresses of three digits and the seven commas between them make 8 * 3 + 7 = 31
        // characters.
        QCOMPARE(d.R_Digi->maxLength(), 31);
        QCOMPARE(d.R_Target->maxLength(), 3);
        QCOMPARE(d.R_PwSavOff->maxLength(), 3);
        // The mask drops the vertical alignment bits, which are not under test.
        QCOMPARE(d.R_Target->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        // Every control names itself to a screen reader.
        const QList<QPair<QWidget*, QString>> names{
            {d.R_System, "Remote System code"},
            {d.R_Digi, "Digipeaters address (8 max), separated by comma"},
            {d.R_Target, "Remote Target address"},
            {d.R_PwSavOff, "Remote PwSavOff"},
            {d.RemoteOk, "OK"},
            {d.RemoteCancel, "Cancel"}};
        for (const auto& [widget, name] : names) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(accessible);
            QCOMPARE(accessible->text(QAccessible::Name), name);
        }
        QCOMPARE(d.Label4->text(), QStringLiteral("separated by comma"));
        // Each label labels its box: none is read as a text of the dialog's own beside its
        // title (a screen reader speaks such labels when the dialog opens).
        for (QLabel* label : {d.Label1, d.Label2, d.Label3, d.Label4, d.Label5}) {
            QVERIFY2(label->buddy() != nullptr, qPrintable(label->objectName()));
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
            // The one relation is the one to the buddy; a label without it would count as a text
            // of its own.
            QCOMPARE(accessible->relations().size(), 1);
        }
        QCOMPARE(d.Label4->buddy(), d.R_Digi);
    }

    // Each row has one bad entry among valid ones, so the message and the cleared box can be
    // traced to it. 64 and 0 lie just outside their ranges, and an empty PwSavOff is refused
    // rather than read as 0.
    void okChecksInTheDialog_data() {
        QTest::addColumn<QStringList>("entries"); // system, digipeaters, target, PwSavOff
        // The box is given by name because no dialog exists yet when the rows are built.
        QTest::addColumn<QString>("refused");     // objectName of the cleared box
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("block");
        const QString range63 = "Incorrect parameter, allowed value: number from 0 to 63";
        const QString range255 = "Incorrect parameter, allowed value: number from 1 to 255";
        const QString range240 = "Incorrect parameter, allowed value: number from 0 to 240";
        QTest::newRow("system 64")
            << QStringList{"64", "", "2", "0"} << "R_System" << range63 << "";
        QTest::newRow("target 0") << QStringList{"1", "", "0", "0"} << "R_Target" << range255 << "";
        QTest::newRow("PwSavOff empty")
            << QStringList{"1", "", "2", ""} << "R_PwSavOff" << range240 << "";
        // 5 and 17 are accepted and encoded with three digits each before the empty address after
        // the last comma is refused, so the block already holds 005017 although the dialog stays
        // open.
        QTest::newRow("digipeaters ending in a comma")
            << QStringList{"1", "5,17,", "2", "0"} << "R_Digi" << range255 << "005017";
    }

    void okChecksInTheDialog() {
        QFETCH(QStringList, entries);
        QFETCH(QString, refused);
        QFETCH(QString, message);
        QFETCH(QString, block);
        // No row enters 3 as the system code, so finding it afterwards shows that the refused OK
        // did not overwrite it.
        state_.RemoteSystemText = "3";
        Form5& d = open();
        fill(entries[0], entries[1], entries[2], entries[3]);
        // The refused box has the focus before it is emptied (a screen reader that sees it
        // emptied first takes the focus in silently).
        bool focusedWhenEmptied = d.findChild<QLineEdit*>(refused)->text().isEmpty();
        // Connected after fill, so the typing does not count. The flag starts true when the
        // refused box is already empty, as in the PwSavOff row, because clearing an empty box
        // emits no textChanged; in the other rows a change signal has to set it.
        for (QLineEdit* each : d.findChildren<QLineEdit*>()) {
            connect(each, &QLineEdit::textChanged, this, [each, &focusedWhenEmptied] {
                focusedWhenEmptied = each->text().isEmpty() && each->hasFocus();
            });
        }
        pressOk();
        QVERIFY(focusedWhenEmptied);
        QVERIFY(d.isVisible());
        QCOMPARE(status().errMsg1(), message);
        auto* box = d.findChild<QLineEdit*>(refused);
        QCOMPARE(box->text(), QString());
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(state_.RemoteDialogResult, RemoteState::kDialogOpen);
        QCOMPARE(state_.RemoteSystemText, std::string("3")); // nothing stored
        QCOMPARE(QString::fromStdString(state_.DigiAddressBlock), block);
    }

    void okStoresTheTextsAndCancelKeepsThem() {
        // A count left from an earlier run, which the accepted OK has to bring back to 0.
        state_.RemoteAttempt = 4;
        open();
        fill("5", "5,17,200", "12", "0");
        pressOk();
        QVERIFY(!dialog_->isVisible());
        QCOMPARE(dialog_->result(), int(QDialog::Accepted));
        QCOMPARE(state_.RemoteDialogResult, RemoteState::kDialogConfirmed);
        QCOMPARE(state_.RemoteSystemText, std::string("5"));
        QCOMPARE(state_.RemoteDigiText, std::string("5,17,200"));
        QCOMPARE(state_.RemoteTargetText, std::string("12"));
        QCOMPARE(state_.RemotePwSavOffText, std::string("0"));
        // Each address is padded to three digits and the commas go: 5, 17 and 200 become 005, 017
        // and 200.
        QCOMPARE(state_.DigiAddressBlock, std::string("005017200"));
        QCOMPARE(state_.RemoteAttempt, 0);

        // Typed, then cancelled: the next showing has the texts of the last OK.
        open();
        // These entries are all within their ranges, so it is the cancel and not a check that
        // keeps them out of the state.
        fill("9", "", "99", "9");
        QTest::mouseClick(dialog_->RemoteCancel, Qt::LeftButton);
        // The OK before had left kDialogConfirmed; opening set it back, and Cancel does not raise
        // it again.
        QCOMPARE(state_.RemoteDialogResult, RemoteState::kDialogOpen);
        Form5& again = open();
        QCOMPARE(again.R_System->text(), QStringLiteral("5"));
        QCOMPARE(again.R_Digi->text(), QStringLiteral("5,17,200"));
        QCOMPARE(again.R_Target->text(), QStringLiteral("12"));
        // The close box leaves the result at 1 as well.
        again.close();
        QCOMPARE(state_.RemoteDialogResult, RemoteState::kDialogOpen);
        QCOMPARE(state_.RemoteTargetText, std::string("12"));
    }

    void enterWalksTheFocusAndIsNotTyped() {
        // PwSavOff is left empty on purpose: system and target pass the check, an empty digipeater
        // list is allowed, and the OK at the end is refused at the last box.
        state_.RemoteSystemText = "1";
        state_.RemoteTargetText = "2";
        Form5& d = open();
        d.R_System->setFocus();
        settle();
        // Four presses of Return lead from R_System through the other three boxes to the OK
        // button.
        const QList<QWidget*> order{d.R_Digi, d.R_Target, d.R_PwSavOff, d.RemoteOk};
        for (QWidget* next : order) {
            key(Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        QCOMPARE(d.R_System->text(), QStringLiteral("1"));
        QCOMPARE(d.R_Target->text(), QStringLiteral("2"));
        QVERIFY(d.isVisible()); // Enter reached no default button
        QCOMPARE(ui_.beeps, 0);
        // Enter on the focused OK presses it: the empty PwSavOff is refused.
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d.R_PwSavOff);
        QCOMPARE(status().errMsg1(),
                 QStringLiteral("Incorrect parameter, allowed value: number from 0 to 240"));
    }

    void focusSelectsTheShortBoxesOnly() {
        state_.RemoteSystemText = "12";
        state_.RemoteDigiText = "5,17";
        state_.RemoteTargetText = "200";
        Form5& d = open();
        d.R_System->setFocus();
        settle();
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), d.R_Digi);
        // QLineEdit selects its whole text when Tab brings the focus, so an unselected R_Digi
        // shows that this default does not hold for it.
        QVERIFY(!d.R_Digi->hasSelectedText());
        key(Qt::Key_Tab);
        QCOMPARE(d.R_Target->selectedText(), QStringLiteral("200"));
        // A click gives the focus too.
        QTest::mouseClick(d.R_System, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(QApplication::focusWidget(), d.R_System);
    }

    void arrowKeys() {
        state_.RemoteSystemText = "12";
        state_.RemoteDigiText = "5";
        state_.RemoteTargetText = "200";
        Form5& d = open();
        d.R_Target->setFocus();
        settle();
        // Taking the focus has selected the text, which is the starting point the next key needs.
        QCOMPARE(d.R_Target->selectedText(), QStringLiteral("200"));
        // Left with a selection: caret to 1, then the box moves it to 0; the focus stays.
        key(Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), d.R_Target);
        QCOMPARE(d.R_Target->cursorPosition(), 0);
        QVERIFY(!d.R_Target->hasSelectedText());
        // At 0: the focus goes back.
        key(Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), d.R_Digi);
        // Right and Down go on from the end of the text only.
        d.R_Digi->setCursorPosition(0);
        key(Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), d.R_Digi);
        // The text is one character long. Right at 0 just moves the caret to 1, and from there,
        // the end, Down passes the focus on.
        QCOMPARE(d.R_Digi->cursorPosition(), 1);
        key(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), d.R_Target);
        QCOMPARE(status().errMsg1(), QString());
        // On a button there is no text to act on.
        d.RemoteCancel->setFocus();
        settle();
        key(Qt::Key_Left);
        // The arrow key on a button ends in an error text on the status line, and the dialog stays
        // open.
        QCOMPARE(status().errMsg1(), QStringLiteral("Error Number  438"));
        QVERIFY(d.isVisible());
    }

    void mouseHints() {
        Form5& d = open();
        // The dialog itself comes last, with an empty hint: the labels still hold the PwSavOff
        // hint by then, so the emptiness is the result of this move.
        const QList<QPair<QWidget*, QString>> hints{
            {d.R_System, "Insert remote system code (0 to 63)"},
            {d.R_Digi, "Insert digipeater address ; leave blank if not used"},
            {d.R_Target, "Insert target address (1 to 255)"},
            {d.R_PwSavOff, "Insert remote PwSavOff value (0 to 240)"},
            {&d, ""}};
        for (const auto& [widget, hint] : hints) {
            QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), widget->mapToGlobal(QPointF(3, 3)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            // sendEvent delivers before it returns, so the labels can be read at once and the
            // event may live on the stack.
            QApplication::sendEvent(widget, &move);
            QCOMPARE(status().Info1()->text(), hint);
            QCOMPARE(status().Info2()->text(), hint);
        }
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included after
// it.
QTEST_MAIN(TestForm5)
#include "tst_form5.moc"
