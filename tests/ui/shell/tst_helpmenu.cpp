// The About box, the user manual (F1 and "&Index   F1") and the web link behind the pictures.

#include "Controls.h"
#include "FakeUi.h"
#include "LinkFakes.h"
#include "Version.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/StatusLine.h"
#include "ui/base/UiServices.h"
#include "ui/shell/Form1.h"
#include "ui/shell/Form3.h"
#include "ui/shell/HelpMenu.h"
#include "ui/shell/Main.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The fake services record addresses and message boxes instead of showing them, so the tests read
// the outcome from `ui`. Each test gets a new main window, while the stored web address outlives
// it and has to be cleared in init().
class HelpMenuTest : public QObject {
    Q_OBJECT

private:
    FakeUi ui;
    MainWindow form;

    // Asked for anew on each call, because init() replaces the window and a kept reference would
    // point into the old one.
    HelpMenu& help() { return form.help(); }
    static void setAddress(const QString& address) {
        QSettings().setValue(QStringLiteral("web/address"), address);
    }
    // Holds the engine of the current window for as long as it exists. Declared after `form`, so
    // it is also destroyed before it.
    std::unique_ptr<EngineHold> hold;
    void setLinkBusy(bool busy) {
        // Released first, even when a new hold follows: make_unique would otherwise build the
        // second while the first still exists.
        hold.reset();
        if (busy) {
            hold = std::make_unique<EngineHold>(form.engine());
        }
    }

private slots:
    // Comes before any use of QSettings(), which finds its storage by the names set on the
    // application.
    void initTestCase() { ConfigureApplication(); }
    void init() {
        ui.reset();
        ui.openedUrls.clear();
        ui.browserWorks = true;
        // Drops the address an earlier test or row has stored, so that none begins with another's
        // setting.
        QSettings().remove(QStringLiteral("web"));
        form = CreateMainWindow(ui);
    }
    void cleanup() {
        // The hold was made from the window's engine, so it has to go before the window does.
        hold.reset();
        form.reset();
    }

    // The first trigger must return at once without a box. The second blocks until the box closes,
    // so a timer queued beforehand runs inside the modal loop, reads the box and accepts it.
    void aboutIsRefusedDuringAnExchangeAndShowsTheProgram() {
        setLinkBusy(true);
        ctl::about(*form)->trigger(); // would block in its modal loop if it opened
        QVERIFY(form->findChild<Form3*>() == nullptr);

        setLinkBusy(false);
        // Filled by the timer and checked after the box has closed: a QVERIFY inside the lambda
        // would leave just the lambda, with the box still open.
        QString title;
        QStringList lines;
        bool modal = false;
        bool fixed = false;
        QPoint centreOffset;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<Form3*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                // Without the box the values stay at their defaults, and the comparison of the
                // title fails.
                return;
            }
            title = box->windowTitle();
            modal = box->isModal();
            fixed = box->minimumSize() == box->maximumSize();
            for (QLabel* line :
                 {box->ProgramName, box->VersionLabel, box->QtVersionLabel, box->LicenceLabel}) {
                lines << line->text();
            }
            // The distance checked later is |dx| + |dy|: an offset of (3, -4) gives 7 and passes,
            // (5, 4) gives 9 and fails.
            centreOffset = box->frameGeometry().center() - box->screen()->geometry().center();
            // Ends the modal loop and lets trigger() return, so everything must have been read
            // from the box by now.
            box->accept();
        });
        ctl::about(*form)->trigger();
        QCOMPARE(title, QStringLiteral("About"));
        QVERIFY(modal);
        QVERIFY(fixed);
        QCOMPARE(lines, (QStringList{QStringLiteral("QZ4T Configuration Utility"),
                                     QStringLiteral("Version %1").arg(qz4t::kVersion),
                                     QStringLiteral("Qt %1").arg(qVersion()),
                                     QStringLiteral("Licence: MIT")}));
        // Centred up to the window frame, which the platform adds once the box is shown.
        QVERIFY2(centreOffset.manhattanLength() <= 8,
                 qPrintable(QString::number(centreOffset.manhattanLength())));
    }

    // The menu entry makes the first recorded address and F1 the second. The key is sent to a text
    // field, where it could also be taken as input, so the text is compared as well.
    void f1AndTheMenuEntryOpenTheSameManual() {
        const QString page = help().manualStartPage();
        QVERIFY(page.endsWith(QStringLiteral("/index.html")));
        ctl::italiano(*form)->trigger();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QLineEdit* box = form->findChild<QLineEdit*>(QStringLiteral("SysCode"));
        box->setFocus();
        const QString before = box->text();
        QTest::keyClick(box, Qt::Key_F1);
        QCOMPARE(ui.openedUrls.size(), 2);
        QCOMPARE(ui.openedUrls[0], QUrl::fromLocalFile(page));
        QCOMPARE(ui.openedUrls[1], ui.openedUrls[0]);
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(box->text(), before); // F1 typed nothing
    }

    // Goes through three failures in turn: no manual in the folders, a browser that does not
    // start, and one that fails after seeming to start. Boxes are not cleared in between, so the
    // expected count grows from 1 to 3.
    void missingManualOrBrowserGivesAClearMessage() {
        QTemporaryDir empty;
        // With an empty folder as the one place to look, no start page can be found; the message
        // must name that folder.
        help().setManualFolders({empty.path()});
        ctl::italiano(*form)->trigger();
        QVERIFY(ui.openedUrls.isEmpty());
        QCOMPARE(ui.boxes.size(), 1);
        QVERIFY(ui.boxes[0].text.contains(QStringLiteral("manual is not installed")));
        QVERIFY(ui.boxes[0].text.contains(empty.path()));

        // The usual folders are put back so that the page is found again and the browser is what
        // fails next.
        help().setManualFolders(HelpMenu::defaultManualFolders());
        ui.browserWorks = false;
        ctl::italiano(*form)->trigger();
        QCOMPARE(ui.boxes.size(), 2);
        QVERIFY(ui.boxes[1].text.contains(QStringLiteral("No web browser could be started")));
        QVERIFY(ui.boxes[1].text.contains(help().manualStartPage()));

        // The opener started, then found no browser for the page: said as clearly, once.
        ui.browserWorks = true;
        ctl::italiano(*form)->trigger();
        // Still 2: at this point the start counts as a success, and nothing may be said yet.
        QCOMPARE(ui.boxes.size(), 2);
        QVERIFY(ui.lateFailure);
        // Plays the late failure by calling what the fake kept from the opening; the message must
        // then equal the one for an immediate failure.
        ui.lateFailure();
        QCOMPARE(ui.boxes.size(), 3);
        QCOMPARE(ui.boxes[2].text, ui.boxes[1].text);
        QCOMPARE(ui.boxes[2].title, QStringLiteral("Help"));
    }

    // The real opener: a program that exits with a failure is reported, one that succeeds not.
    void theDesktopsOpenerIsWatched() {
        QTemporaryDir bin;
        const auto opener = [&bin](int code) {
            QFile script(bin.filePath(QStringLiteral("xdg-open")));
            QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
            script.write(QStringLiteral("#!/bin/sh\nexit %1\n").arg(code).toLatin1());
            // Closed before it is run: Linux refuses to execute a file that is still open for
            // writing.
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
        };
        const QByteArray path = qgetenv("PATH");
        // The folder goes in front of the old PATH, so this xdg-open is found before one installed
        // on the system.
        qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
        QtUiServices real;
        for (const int code : {3, 0}) {
            opener(code);
            bool failed = false;
            // True for both exit codes, as it tells that the opener was started; its failure comes
            // later through the callback.
            QVERIFY(real.openUrlReporting(QUrl(QStringLiteral("file:///nowhere/index.html")),
                                          [&failed] { failed = true; }));
            if (code != 0) {
                QTRY_VERIFY(failed);
            } else {
                // That nothing happens cannot be waited for, so a fixed time is given, in which
                // events run and a wrong report could still arrive.
                QTest::qWait(300);
                QVERIFY(!failed);
            }
        }
        qputenv("PATH", path);
    }

    void webLinkOpensOnlyAPlainWebAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("not set") << QString() << false;
        QTest::newRow("http") << "http://www.example.com" << true;
        QTest::newRow("https with a path") << "https://example.com/qz4t/index.html?x=1" << true;
        QTest::newRow("scheme in capitals") << "HTTPS://example.com/" << true;
        QTest::newRow("ftp") << "ftp://example.com/" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // An address without a scheme is refused, not completed with http.
        QTest::newRow("no scheme") << "www.example.com" << false;
        QTest::newRow("a program") << "explorer.exe" << false;
        QTest::newRow("no host") << "http://" << false;
        QTest::newRow("blank inside") << "http://example.com/a b" << false;
        QTest::newRow("leading blank") << " http://example.com" << false;
        QTest::newRow("newline") << "http://example.com\nrm" << false;
        // No shell is involved: what a well-formed address may hold is taken as it is.
        QTest::newRow("ampersand and semicolon in the query")
            << "https://example.com/find?a=1&b=2;c=3" << true;
        QTest::newRow("semicolon in the path") << "http://example.com/a;v=1" << true;
        QTest::newRow("dollar and parentheses") << "http://example.com/$(id)" << true;
        QTest::newRow("pipe in the host") << "http://example.com|sh" << false;
        QTest::newRow("backquote") << "http://example.com/`id`" << false;
        QTest::newRow("quote") << "http://example.com/\"" << false;
    }
    void webLinkOpensOnlyAPlainWebAddress() {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        // Stored after init() has made the window, so the click must use the setting as it is
        // then, not as it was at creation.
        setAddress(address);
        for (ClickableLabel* image : {ctl::Image1(*form), ctl::Image2(*form), ctl::Image3(*form)}) {
            QTest::mouseClick(image, Qt::LeftButton);
        }
        // Each of the three pictures opens the address once, hence 3; a refused address opens
        // nothing and, as checked below, shows no box.
        QCOMPARE(ui.openedUrls.size(), opened ? 3 : 0);
        if (opened) {
            QCOMPARE(ui.openedUrls[0].toString().toLower(), address.toLower());
        }
        QVERIFY(ui.boxes.isEmpty());
    }

    void webLinkWaitsForTheLinkAndIgnoresABrokenBrowser() {
        setAddress(QStringLiteral("https://example.com"));
        setLinkBusy(true);
        QTest::mouseClick(ctl::Image2(*form), Qt::LeftButton);
        QVERIFY(ui.openedUrls.isEmpty());
        setLinkBusy(false);
        ui.browserWorks = false;
        QTest::mouseClick(ctl::Image2(*form), Qt::LeftButton);
        // One, not two: the click made while the link was busy is dropped, not kept for later. The
        // fake records the attempt even though the browser fails.
        QCOMPARE(ui.openedUrls.size(), 1);
        // Unlike the manual, a picture's link fails silently, with neither a box nor a text on the
        // error line.
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(form->statusLine().errMsg1(), QString());
    }

    void picturesShowTheAddressAsToolTextAndOnTheHelpLine() {
        // The tags in the address show whether it is displayed as text or taken as markup.
        const QString address = QStringLiteral("https://example.com/<b>x</b>");
        setAddress(address);
        const std::pair<ClickableLabel*, QLabel*> pairs[] = {
            {ctl::Image1(*form), form->statusLine().Info1()},
            {ctl::Image2(*form), form->statusLine().Info2()},
            {ctl::Image3(*form), form->statusLine().Info3()}};
        for (const auto& [image, info] : pairs) {
            // Cleared for each picture, so the text found afterwards comes from this move.
            form->statusLine().clearInfo();
            QTest::mouseMove(image);
            QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), image->mapToGlobal(QPointF(5, 5)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            // Delivered directly and handled before the call returns, so the line can be read at
            // once, wherever the real pointer is.
            QApplication::sendEvent(image, &move);
            QCOMPARE(info->text(), address);
            QCOMPARE(info->textFormat(), Qt::PlainText);
            // Tool tips can be rich text, so "<b>" must be in there as "&lt;b&gt;" to appear as
            // typed.
            QVERIFY(image->toolTip().contains(address.toHtmlEscaped()));
        }
    }
};

QTEST_MAIN(HelpMenuTest)
#include "tst_helpmenu.moc"
