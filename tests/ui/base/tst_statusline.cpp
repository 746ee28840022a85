// The status line: mirroring to the tab in view, the 15-tick life of a message, restarts,
// the three click behaviours. Timer2 is driven tick by tick.

#include "Controls.h"
#include "FakeUi.h"
#include "ui/base/Announcer.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/StatusLine.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

// Builds a real main window over a fake UI for each test and checks its status line through what a
// user would see or hear: label texts, visibility, the countdown and the announcer's signals. A
// test places a message, moves the countdown on by calling the tick itself, and compares the three
// labels with what is expected. The countdown, the timer and the current tab belong to the window,
// so a new window per test keeps one test's message out of the next. Mouse tests send events to
// the shown widgets, which is why the window must be on screen first.
class StatusLineTest : public QObject {
    Q_OBJECT

private:
    // Declared before the window built on it: members are destroyed in reverse order, so the fake
    // outlives the window.
    FakeUi ui;
    MainWindow form;
    StatusLine& status() { return form->statusLine(); }

    // Calls the status line's tick directly, so a test of fifteen ticks need not wait 15 x 300 ms
    // = 4.5 s.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            status().tick();
        }
    }
    // What each of the three message labels shows ("" when hidden).
    QStringList shown() {
        // Asks isHidden() rather than isVisible(): a label on a tab that is not in view is not
        // visible, yet still counts here unless it was itself hidden. The list order is ErrMsg1,
        // ErrMsg2, ErrMsg3, and the tests index into it.
        QStringList out;
        for (ClickableLabel* label : {status().ErrMsg1(), status().ErrMsg2(), status().ErrMsg3()}) {
            out << (label->isHidden() ? QString() : label->text());
        }
        return out;
    }

private slots:
    // Runs before each test function and again for each data row. Waiting for exposure matters
    // because the isVisible() checks hold only in a window that is shown.
    void init() {
        form = CreateMainWindow(ui);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() { form.reset(); }

    // Every message is announced once as it is placed, on any tab, through an object whose
    // role is fixed (a screen reader ignores a label that turns into an alert); a failure is
    // called an error. A wait placed again for the next channel is not news; a failure is.
    void everyMessageIsAnnouncedOnce() {
        // The spy must be attached before the first message, as it records only signals emitted
        // after that.
        QSignalSpy log(&status().announcer(), &Announcer::announced);
        QAccessibleInterface* announcer =
            QAccessible::queryAccessibleInterface(status().announcer().object());
        QCOMPARE(announcer->role(), QAccessible::Notification);
        status().setErrMsg1(QStringLiteral("Wait - Reading in progress"));
        status().setErrMsg1(QStringLiteral("Wait - Reading in progress"));
        status().setErrMsg1(QStringLiteral("All Channels are succesfully read"));
        ctl::SSTab1(*form)->setCurrentIndex(1);
        status().setErrMsg1(QStringLiteral("Device unavailable, change serial port"));
        status().setErrMsg1(QStringLiteral("Device unavailable, change serial port"));
        ctl::SSTab1(*form)->setCurrentIndex(2);
        status().setErrMsg1(QStringLiteral("Error Number  438"));
        status().setErrMsg2(QStringLiteral("Maximum allowed value: 255"));
        // An empty text is not announced: of the eight calls six are spoken, the repeated wait and
        // this one being left out. The last failure therefore remains the announcer's name below.
        status().setErrMsg1(QString());
        QStringList spoken;
        for (const QList<QVariant>& call : log) {
            spoken << call.at(0).toString();
        }
        QCOMPARE(spoken,
                 (QStringList{"Wait - Reading in progress", "All Channels are succesfully read",
                              "Error, Device unavailable, change serial port",
                              "Error, Device unavailable, change serial port",
                              "Error, Error Number  438", "Error, Maximum allowed value: 255"}));
        // Shown with the last one once the window is quiet, role unchanged: what a screen
        // reader reads.
        QCOMPARE(announcer->role(), QAccessible::Notification);
        // The object is shown some time after the message, so the check keeps the event loop
        // running until it appears.
        QTRY_VERIFY(status().announcer().object()->isVisible());
        QCOMPARE(announcer->text(QAccessible::Name),
                 QStringLiteral("Error, Maximum allowed value: 255"));
        // It takes no room and no focus.
        QVERIFY(status().announcer().object()->focusPolicy() == Qt::NoFocus);
        QVERIFY(status().announcer().object()->width() <= 1);
    }

    // ErrMsg1 carries the message on every tab; ErrMsg2 or ErrMsg3 gets a copy only if its own tab
    // is in view as the message is set.
    void messageMirrorsToTheTabInView_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Basic") << 0 << QStringList{"Hello", "", ""};
        QTest::newRow("Advanced") << 1 << QStringList{"Hello", "Hello", ""};
        QTest::newRow("Link Test") << 2 << QStringList{"Hello", "", "Hello"};
    }

    void messageMirrorsToTheTabInView() {
        QFETCH(int, tab);
        QFETCH(QStringList, expected);
        ctl::SSTab1(*form)->setCurrentIndex(tab);
        status().setErrMsg1(QStringLiteral("Hello"));
        QCOMPARE(shown(), expected);
        QVERIFY(status().Timer2()->isActive());
        QCOMPARE(status().Timer2()->interval(), 300);
        // Switching tabs later does not carry the message over.
        ctl::SSTab1(*form)->setCurrentIndex((tab + 1) % 3);
        QCOMPARE(shown(), expected);
    }

    void messageLastsFifteenTicks() {
        status().setErrMsg1(QStringLiteral("Saved"));
        // The countdown starts at 14 and the tick that finds it at 0 clears the message: after 14
        // ticks the text still stands, and the 15th removes it and stops the timer.
        QCOMPARE(status().StatusCountdown(), 14);
        ticks(14);
        QCOMPARE(shown().at(0), QStringLiteral("Saved"));
        QVERIFY(status().Timer2()->isActive());
        ticks(1);
        QCOMPARE(shown(), (QStringList{"", "", ""}));
        QVERIFY(status().errMsg1().isEmpty());
        QVERIFY(!status().Timer2()->isActive());
    }

    void aNewMessageRestartsTheCountdown() {
        status().setErrMsg1(QStringLiteral("first"));
        ticks(7); // about 2 s later
        status().setErrMsg1(QStringLiteral("second"));
        // Had the count not restarted, only 15 - 7 = 8 ticks would be left and the text would be
        // gone before these 14 are over.
        ticks(14);
        QCOMPARE(shown().at(0), QStringLiteral("second"));
        ticks(1);
        QCOMPARE(shown().at(0), QString());
    }

    void anEmptyCaptionShowsNothingAndLeavesTheTimer() {
        status().setErrMsg1(QString());
        QVERIFY(status().ErrMsg1()->isHidden());
        QVERIFY(!status().Timer2()->isActive());
        status().setErrMsg1(QStringLiteral("up"));
        ticks(3);
        status().setErrMsg1(QString());
        // Three ticks from 14 give 11; a restart by the empty text would show 14 here.
        QCOMPARE(status().StatusCountdown(), 11);
        QVERIFY(status().Timer2()->isActive());
    }

    // A message emptied by its caller (a frequency back in band, a field without a pending
    // message) leaves no empty box over the help line.
    void anEmptiedMessageUncoversTheHelpLine_data() {
        QTest::addColumn<int>("tab");
        QTest::newRow("ErrMsg1 on Basic") << 0;
        QTest::newRow("ErrMsg2 on Advanced") << 1;
    }

    void anEmptiedMessageUncoversTheHelpLine() {
        QFETCH(int, tab);
        ctl::SSTab1(*form)->setCurrentIndex(tab);
        status().setInfo(tab, QStringLiteral("help"));
        status().setErrMsg1(QStringLiteral("Frequency below lower limit"));
        ticks(2);
        // On Advanced the message set through ErrMsg1 also stands in ErrMsg2, and it is that copy
        // which is emptied and must uncover the help line of its tab.
        if (tab == 0) {
            status().setErrMsg1(QString());
        } else {
            status().setErrMsg2(QString());
        }
        ClickableLabel* label = tab == 0 ? status().ErrMsg1() : status().ErrMsg2();
        QVERIFY(label->text().isEmpty());
        QVERIFY(label->isHidden());
        QVERIFY((tab == 0 ? status().Info1() : status().Info2())->isVisible());
        // 14 less the two ticks: emptying a label does not touch the count.
        QCOMPARE(status().StatusCountdown(), 12);
    }

    void clickOnBasicOrAdvancedRemovesTheMessage_data() {
        QTest::addColumn<int>("tab");
        QTest::newRow("Basic") << 0;
        QTest::newRow("Advanced") << 1;
    }

    void clickOnBasicOrAdvancedRemovesTheMessage() {
        QFETCH(int, tab);
        ctl::SSTab1(*form)->setCurrentIndex(tab);
        status().setErrMsg1(QStringLiteral("Gone"));
        ClickableLabel* label = tab == 0 ? status().ErrMsg1() : status().ErrMsg2();
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(label->isHidden());
        QVERIFY(label->text().isEmpty());
        QVERIFY(status().Timer2()->isActive()); // the timer still runs out
        // The click leaves the count at its start, so the full 15 ticks are needed before all
        // three labels are known to be clear.
        ticks(15);
        QCOMPARE(shown(), (QStringList{"", "", ""}));
    }

    void clickOnLinkTestKeepsTheMessageAnotherPeriod() {
        ctl::SSTab1(*form)->setCurrentIndex(Form1::LinkTestTab);
        status().setErrMsg1(QStringLiteral("Kept"));
        ticks(10);
        QTest::mouseClick(status().ErrMsg3(), Qt::LeftButton);
        // Ten ticks had brought the count down to 4; the click sets it back to 14, so the message
        // outlives the five ticks it had left.
        QCOMPARE(status().StatusCountdown(), 14);
        ticks(14);
        QCOMPARE(shown().at(2), QStringLiteral("Kept"));
        ticks(1);
        QCOMPARE(shown().at(2), QString());
    }

    void messageCoversTheHelpLineUntilCleared() {
        status().setInfo(0, QStringLiteral("Set System Code"));
        status().setErrMsg1(QStringLiteral("Message"));
        // The message lies exactly over the help line, whose text stays as it was and can be read
        // again once the message goes.
        QCOMPARE(status().ErrMsg1()->geometry(), status().Info1()->geometry());
        QVERIFY(status().ErrMsg1()->isVisible());
        ticks(15);
        QVERIFY(!status().ErrMsg1()->isVisible());
        QCOMPARE(status().Info1()->text(), QStringLiteral("Set System Code"));
    }

    void longerTickForRemoteWaits() {
        status().setErrMsg1(QStringLiteral("Wait"));
        // The longer interval holds for the current message only, since placing a message sets 300
        // ms again. A caller must therefore set it after the message, not before.
        status().setTickInterval(2000);
        QCOMPARE(status().Timer2()->interval(), 2000);
        status().setErrMsg1(QStringLiteral("Next"));
        QCOMPARE(status().Timer2()->interval(), 300);
    }

    void mouseOverTheBareTabClearsTheHelpLines() {
        for (int tab = 0; tab < 3; ++tab) {
            status().setInfo(tab, QStringLiteral("help"));
        }
        QWidget* page = ctl::SSTab1(*form)->widget(0);
        // A point of the page that no child control covers.
        QPoint bare;
        // Scans the page in steps of 2 pixels and stops at the first uncovered point. QPoint(0, 0)
        // counts as null, so a hit in that corner does not end the scan, which goes on with the
        // next row.
        for (int y = 0; y < page->height() && bare.isNull(); y += 2) {
            for (int x = 0; x < page->width(); x += 2) {
                if (!page->childAt(x, y)) {
                    bare = QPoint(x, y);
                    break;
                }
            }
        }
        QVERIFY(!bare.isNull());
        QTest::mouseMove(page, bare);
        QTRY_VERIFY(status().Info1()->text().isEmpty());
        // Info3 sits on a tab out of view, so this shows that the help lines of other tabs are
        // cleared too.
        QVERIFY(status().Info3()->text().isEmpty());

        // The tab headers belong to the bare tab control as well.
        for (int tab = 0; tab < 3; ++tab) {
            // The texts are filled in again; otherwise the checks below would pass on what the
            // first half had cleared.
            status().setInfo(tab, QStringLiteral("help"));
        }
        QTabBar* headers = ctl::SSTab1(*form)->tabBar();
        // Points at the header of the second tab while the first is current: hovering is enough,
        // without a click.
        QTest::mouseMove(headers, headers->tabRect(1).center());
        QTRY_VERIFY(status().Info1()->text().isEmpty());
        QVERIFY(status().Info2()->text().isEmpty());
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots as
// tests.
QTEST_MAIN(StatusLineTest)
#include "tst_statusline.moc"
