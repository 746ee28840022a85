// The window on a screen too small for it: 1920x1080 at a scale factor of 2, as a desktop at 2x
// gives it. The window fits the screen, shows its tabs in a scroll area, and every control of
// every tab can be scrolled into view, by the keyboard focus too; on a screen with room for it
// the window keeps its full size.

#include "Controls.h"
#include "FakeUi.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/ScreenFit.h"
#include "ui/base/StatusLine.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The part of `widget` that the scroll area's viewport shows, in viewport coordinates.
QRect ShownPart(const QScrollArea& area, const QWidget& widget) {
    const QRect place(widget.mapTo(area.viewport(), QPoint(0, 0)), widget.size());
    return place.intersected(area.viewport()->rect());
}

// The controls a user works, reads or clicks on the page shown.
QList<QWidget*> Controls(QWidget* page) {
    QList<QWidget*> controls;
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QPushButton*>(widget) ||
                             qobject_cast<QLineEdit*>(widget) || qobject_cast<QCheckBox*>(widget) ||
                             qobject_cast<QLabel*>(widget);
        if (control && widget->isVisibleTo(page) && !widget->size().isEmpty()) {
            controls << widget;
        }
    }
    return controls;
}

} // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT

private:
    FakeUi ui;
    MainWindow form;

    QScrollArea* area() const { return form->screenFit().scrollArea(); }

    // Every control of the tab shown is wholly in view once scrolled to (as much of it as the
    // viewport can hold, for one wider or higher than the viewport).
    void checkReachable(const char* tab) {
        QWidget* page = ctl::SSTab1(*form)->currentWidget();
        const QList<QWidget*> controls = Controls(page);
        QVERIFY2(controls.size() > 3, tab);
        for (QWidget* control : controls) {
            form->screenFit().bringIntoView(*control);
            QCoreApplication::processEvents();
            const QRect shown = ShownPart(*area(), *control);
            const QSize viewport = area()->viewport()->size();
            const QString what =
                QStringLiteral("%1: %2").arg(QLatin1String(tab), control->objectName());
            QVERIFY2(shown.width() == std::min(control->width(), viewport.width()),
                     qPrintable(what));
            QVERIFY2(shown.height() == std::min(control->height(), viewport.height()),
                     qPrintable(what));
        }
    }

private slots:
    void init() {
        ui.reset();
        form = CreateMainWindow(ui);
    }
    void cleanup() { form.reset(); }

    void opensFittedToItsScreen() {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QSize full = form->screenFit().fullSize();
        const QRect screen = form->screen()->availableGeometry();
        QCOMPARE(screen.size(), QSize(960, 540));
        QVERIFY(full.height() > screen.height()); // the window's full size does not fit
        QVERIFY(screen.contains(form->frameGeometry()));
        QVERIFY(area() != nullptr);
        QCOMPARE(form->centralWidget(), area());
        QCOMPARE(area()->widget(), ctl::SSTab1(*form));
        // The tabs keep the size the full window gives them.
        QCOMPARE(ctl::SSTab1(*form)->size(), full - QSize(0, form->menuBar()->height()));
        // Only the height is short: the vertical scroll bar's width is added, none across.
        QCOMPARE(form->width(), full.width() + area()->verticalScrollBar()->width());
        QCOMPARE(area()->horizontalScrollBar()->maximum(), 0);
        QVERIFY(area()->verticalScrollBar()->maximum() > 0);
        // The scroll area takes no place in the tab order.
        QCOMPARE(area()->focusPolicy(), Qt::NoFocus);
    }

    void everyControlCanBeScrolledTo() {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Smaller still, so that both ways scroll.
        form->screenFit().fitInto(QSize(420, 260));
        QCoreApplication::processEvents();
        QVERIFY(form->width() <= 420 && form->height() <= 260);
        QVERIFY(area()->horizontalScrollBar()->maximum() > 0);
        ctl::SSTab1(*form)->setCurrentIndex(Form1::BasicTab);
        checkReachable("Basic");
        ctl::SSTab1(*form)->setCurrentIndex(Form1::AdvancedTab);
        checkReachable("Advanced");
        ctl::SSTab1(*form)->setCurrentIndex(Form1::LinkTestTab);
        for (int step = 0; step < ctl::LTSSTab2(*form)->count(); ++step) {
            ctl::LTSSTab2(*form)->setCurrentIndex(step);
            checkReachable("Link Test");
        }
    }

    // A control that takes the focus, by Tab or directly, is scrolled into view.
    void theFocusIsKeptInView() {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->screenFit().fitInto(QSize(420, 260));
        QCoreApplication::processEvents();
        QWidget* exitButton = ctl::Uscita(*form);
        QVERIFY(ShownPart(*area(), *exitButton).isEmpty());
        exitButton->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(ShownPart(*area(), *exitButton).size(), exitButton->size());

        QLineEdit* first = form->grid().SysCode[0];
        first->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QVERIFY(ShownPart(*area(), *exitButton).isEmpty());
        // Tab from the last box of channel 8 reaches "Read" at the bottom.
        form->grid().BaudRadio[7]->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), ctl::ReadData(*form));
        QCOMPARE(ShownPart(*area(), *ctl::ReadData(*form)).size(), ctl::ReadData(*form)->size());
        // The status line below the buttons comes into view with them.
        QLabel* helpLine = form->statusLine().Info1();
        QCOMPARE(ShownPart(*area(), *helpLine).height(), helpLine->height());
        // Channel 1 and the status line do not fit the view together: channel 1 wins.
        first->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(ShownPart(*area(), *first).size(), first->size());
        // A new message on the status line is brought into view.
        QVERIFY(ShownPart(*area(), *helpLine).isEmpty());
        form->statusLine().setErrMsg1(QStringLiteral("Wait - Reading in progress"));
        QCoreApplication::processEvents();
        QLabel* message = form->statusLine().ErrMsg1();
        QCOMPARE(ShownPart(*area(), *message).height(), message->height());
    }

    // With room enough again the window is whole once more, at its full size.
    void roomEnoughGivesTheFullWindowBack() {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QSize full = form->screenFit().fullSize();
        const QRect readPlace = ctl::ReadData(*form)->geometry();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->grid().RxFreq[2]->setFocus(Qt::OtherFocusReason);
        form->screenFit().fitInto(full);
        QCoreApplication::processEvents();
        QVERIFY(area() == nullptr);
        QCOMPARE(form->centralWidget(), ctl::SSTab1(*form));
        QCOMPARE(form->size(), full);
        // Short of room by less than the pages' empty margin, it keeps its full size too.
        form->screenFit().fitInto(full - QSize(3, 3));
        QVERIFY(area() == nullptr);
        QCOMPARE(form->size(), full);
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QCOMPARE(ctl::ReadData(*form)->geometry(), readPlace);
        // The box that had the focus has it still.
        QCOMPARE(QApplication::focusWidget(), form->grid().RxFreq[2]);
        QCOMPARE(ctl::SSTab1(*form)->size(), full - QSize(0, form->menuBar()->height()));
        // The status line still works on its page.
        form->statusLine().setErrMsg1(QStringLiteral("Reading in progress"));
        QCOMPARE(form->statusLine().ErrMsg1()->text(), QStringLiteral("Reading in progress"));
    }

    // The room a screen leaves: its available area less the frame (none offscreen).
    void roomOfAScreen() {
        QCOMPARE(ScreenFit::RoomOn(*QGuiApplication::primaryScreen(), *form), QSize(960, 540));
    }
};

int main(int argc, char* argv[]) {
    // A 1920x1080 screen at a scale factor of 2 (960x540 for the window).
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "large", "x": 0, "y": 0, "width": 1920,
                       "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0) {
        return 2;
    }
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ScreenFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenfit.moc"
