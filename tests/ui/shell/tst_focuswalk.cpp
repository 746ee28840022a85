// The keyboard through every window: Tab reaches every control of each window and dialog of the
// utility, the focus ring surrounds each in turn, and the ring never becomes a child that a
// window's layout or splitter takes in.

#include "Controls.h"
#include "FakeUi.h"
#include "core/remote/RemoteEntries.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/FocusRing.h"
#include "ui/base/UiServices.h"
#include "ui/compare/GridCompare.h"
#include "ui/editor/Form4.h"
#include "ui/history/HistoryWindow.h"
#include "ui/link/Form2.h"
#include "ui/remote/Form5.h"
#include "ui/shell/Form1.h"
#include "ui/shell/Form3.h"
#include "ui/shell/MainWindow.h"
#include "ui/survey/SurveyDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <functional>

namespace {

using Opener = std::function<QWidget*(MainWindow&)>;

// The widgets of a window, the focus ring left out.
QSet<QWidget*> ChildrenOf(const QWidget* window) {
    QSet<QWidget*> children;
    // findChildren goes through the whole tree, so a widget nested at any depth is counted, not
    // just the direct children of the window.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // The ring may come into being between two calls. Leaving it out lets a set taken before
        // the walk be compared with one taken after it.
        if (qobject_cast<FocusRing*>(child) == nullptr) {
            children.insert(child);
        }
    }
    return children;
}

// Builds the text for failure messages: class name, object name, then the accessible name in
// quotes if there is one. A QLineEdit named SysCode without an accessible name gives "QLineEdit
// SysCode". Null is allowed, so the result of focusWidget() can be passed as it is.
QString Describe(const QWidget* widget) {
    if (widget == nullptr) {
        return QStringLiteral("nothing");
    }
    QString name = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                   widget->objectName();
    if (!widget->accessibleName().isEmpty()) {
        name += QStringLiteral(" '") + widget->accessibleName() + QLatin1Char('\'');
    }
    return name;
}

// Something a user works: it must be reachable by Tab.
bool IsControl(const QWidget* widget) {
    // Has to come before the list below: QHeaderView derives from QAbstractItemView and would
    // otherwise count as a control.
    if (qobject_cast<const QHeaderView*>(widget) != nullptr) {
        return false; // part of its view
    }
    // The casts accept derived classes too, so check boxes and push buttons both pass as
    // QAbstractButton. ParityLabel is picked by its object name instead. A control of some other
    // class is not demanded by the walk until it is added here.
    return qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
           qobject_cast<const QTabBar*>(widget) != nullptr ||
           widget->objectName() == QLatin1String("ParityLabel");
}

// The controls a user can see and use in `window` now.
QSet<QWidget*> ShownControls(const QWidget* window) {
    QSet<QWidget*> controls;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // isVisible() is false on a tab page that is not in front, so each page needs its own row.
        // The window() test drops controls of child dialogs, which findChildren also returns. A
        // widget with a focus proxy passes the focus on and so is not a stop itself. Before the
        // window is shown the set would be empty and prove nothing.
        if (IsControl(child) && child->isVisible() && child->isEnabled() &&
            child->window() == window && child->focusProxy() == nullptr) {
            controls.insert(child);
        }
    }
    return controls;
}

// Shows the window without exec(), so a dialog starts no modal loop that would block the test.
// Failure is reported by null because QVERIFY leaves its function without a value and cannot stand
// in one that returns a pointer.
QWidget* ShowActive(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) {
        return nullptr;
    }
    return window;
}

} // namespace

// QtTest calls init() and cleanup() around every test function and every data row, so each walk
// starts with a main window that no earlier row has touched.
class FocusWalkTest : public QObject {
    Q_OBJECT

private:
    // Declared before the window, which is created with it: members are destroyed in reverse
    // order, so the window goes first.
    FakeUi ui;
    MainWindow form;

    // The main window on `tab` (and, on "Link Test", on the step `step`).
    static Opener MainTab(int tab, int step = 0) {
        // Captured by value, because the lambda runs in the test function, long after MainTab()
        // has returned.
        return [tab, step](MainWindow& w) -> QWidget* {
            ctl::SSTab1(*w)->setCurrentIndex(tab);
            ctl::LTSSTab2(*w)->setCurrentIndex(step);
            return w.get();
        };
    }

private slots:
    void initTestCase() { FocusRing::install(); }
    void init() {
        form = CreateMainWindow(ui);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() { form.reset(); }

    // Tools > History... by keyboard alone, then Tab through the History window: the ring
    // used to become a pane of the window's splitter, and the program died in the third Tab.
    void historyByKeyboardKeepsRunning() {
        // Key presses below go to QApplication::focusWidget(), which is null while no window of
        // the program is active.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
        auto* tools = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Alt+T could have opened some other popup; the object name proves that it is the Tools
        // menu before Return is sent to it.
        QCOMPARE(tools->objectName(), QStringLiteral("tools"));
        // Return takes the entry that is highlighted when the menu opens by keyboard, so this step
        // depends on History... being that entry.
        QTest::keyClick(tools, Qt::Key_Return);
        HistoryWindow* history = &form.historyWindow();
        QTRY_VERIFY(history->isActiveWindow());
        auto* splitter = history->findChild<QSplitter*>();
        QVERIFY(splitter != nullptr);
        // Counted before the first Tab. A QSplitter takes a widget that becomes its child as a new
        // pane, so a ring parented to it would raise this number.
        const int panes = splitter->count();
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Tried repeatedly, with events processed in between, so the ring need not be there at
            // the moment the key press returns.
            QTRY_VERIFY(FocusRing::current() != nullptr);
            QCOMPARE(FocusRing::current()->target(), QApplication::focusWidget());
        }
        QCOMPARE(splitter->count(), panes);
        QCOMPARE(FocusRing::current()->parentWidget(), history);
        QVERIFY(history->isVisible());
    }

    // One row per window or dialog, and per page of the main window: a new dialog is one more
    // row. Each opener returns the window to walk, made as the program makes it.
    void tabReachesEveryControl_data() {
        // The rows hold functions, not windows: QtTest builds the table before init() runs for a
        // row, when that row's main window does not exist yet.
        QTest::addColumn<Opener>("open");
        QTest::newRow("Basic") << MainTab(Form1::BasicTab);
        QTest::newRow("Advanced") << MainTab(Form1::AdvancedTab);
        // One row for each step, since the controls of the steps not in front are invisible and
        // would be left out of the expected set.
        QTest::newRow("Link Test, Step 1") << MainTab(Form1::LinkTestTab, 0);
        QTest::newRow("Link Test, Step 2") << MainTab(Form1::LinkTestTab, 1);
        QTest::newRow("Link Test, Step 3") << MainTab(Form1::LinkTestTab, 2);
        QTest::newRow("port selector")
            << Opener([](MainWindow& w) -> QWidget* { return new Form2(1, w.get()); });
        QTest::newRow("remote address") << Opener([](MainWindow& w) -> QWidget* {
            // Static, so the state is still there when the opener has returned and the dialog is
            // being walked.
            static qz4t::RemoteState state;
            return new Form5(state, w->statusLine(), w.get());
        });
        QTest::newRow("password") << Opener(
            [](MainWindow& w) -> QWidget* { return new Form4(w.get()); });
        QTest::newRow("About") << Opener(
            [](MainWindow& w) -> QWidget* { return new Form3(w.get()); });
        QTest::newRow("History") << Opener(
            [](MainWindow& w) -> QWidget* { return &w.historyWindow(); });
        QTest::newRow("Differences") << Opener([](MainWindow& w) -> QWidget* {
            w.compare().showDifferences();
            // Looked up by object name after the call above has made it. If nothing of that name
            // exists, the null is caught by the test's first check.
            return w->findChild<QWidget*>(QStringLiteral("CompareDifferences"));
        });
        QTest::newRow("Find Modems")
            << Opener([](MainWindow& w) -> QWidget* { return &w.survey(); });
        QTest::newRow("Print") << Opener([](MainWindow& w) -> QWidget* {
            // QPrintDialog keeps the pointer to its printer, so the printer must outlive the
            // opener.
            static QPrinter printer;
            return new QPrintDialog(&printer, w.get());
        });
        QTest::newRow("kept edits") << Opener([](MainWindow& w) -> QWidget* {
            return CreateMessageBox(w.get(), QStringLiteral("Unsaved edits of an earlier run"),
                                    QStringLiteral("Unsaved edits"), UiServices::Icon::Information,
                                    UiServices::Buttons::RestoreDiscard, UiServices::Answer::Yes);
        });
        QTest::newRow("Open") << Opener([](MainWindow& w) -> QWidget* {
            return CreateFileDialog(w.get(), QFileDialog::AcceptOpen, QStringLiteral("*.rmn"));
        });
        QTest::newRow("Save As") << Opener([](MainWindow& w) -> QWidget* {
            return CreateFileDialog(w.get(), QFileDialog::AcceptSave, QStringLiteral("*.rmn"));
        });
    }
    void tabReachesEveryControl() {
        QFETCH(Opener, open);
        QWidget* window = open(form);
        QVERIFY(window != nullptr);
        QVERIFY(ShowActive(window) != nullptr);
        // The focus can arrive after the activation; the walk needs a starting point inside this
        // window.
        QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                    QApplication::focusWidget()->window() == window);
        // Taken once the window is up, so children that a widget creates while being shown do not
        // count as gained.
        const QSet<QWidget*> before = ChildrenOf(window);
        const QSet<QWidget*> controls = ShownControls(window);

        QSet<QWidget*> reached;
        QWidget* first = nullptr;
        // The bound ends a walk that never comes back to its start, such as A, B, C, B, C; the
        // comparison after the loop then fails.
        for (int presses = 0; presses < 400; ++presses) {
            QWidget* now = QApplication::focusWidget();
            QVERIFY2(now != nullptr && now->window() == window,
                     qPrintable(QStringLiteral("the focus left the window for ") + Describe(now)));
            // On the first pass `first` is still null and `now` is not, so this cannot end the
            // walk before it starts.
            if (now == first) {
                break;
            }
            if (first == nullptr) {
                first = now;
            }
            // ShownControls() leaves out widgets that have a proxy, so the proxy is what must be
            // recorded for the two sets to match.
            reached.insert(now->focusProxy() ? now->focusProxy() : now);
            QTRY_VERIFY(FocusRing::current() != nullptr);
            FocusRing* ring = FocusRing::current();
            QCOMPARE(ring->target(), now);
            QCOMPARE(ring->parentWidget(), window);
            // The ring may be larger than the place worked out for the widget, but it must enclose
            // all of it.
            QVERIFY2(ring->geometry().contains(FocusRing::placeAround(now)),
                     qPrintable(Describe(now)));
            QTest::keyClick(now, Qt::Key_Tab);
            // A window with one control keeps the focus on it.
            const bool alone = now == first && reached.size() == 1 && controls.size() == 1;
            // Here Tab rightly changes nothing, and the check below would fail. With two controls
            // in the window `alone` is false, so a Tab that sticks on the first is still reported.
            if (alone && QApplication::focusWidget() == now) {
                break;
            }
            QVERIFY2(QApplication::focusWidget() != now,
                     qPrintable(QStringLiteral("Tab does not leave ") + Describe(now)));
        }
        QCOMPARE(QApplication::focusWidget(), first);
        QStringList missed;
        // Checked in one direction: a stop that IsControl() does not know is no failure, a control
        // without a stop is.
        for (QWidget* control : controls) {
            if (!reached.contains(control)) {
                missed << Describe(control);
            }
        }
        // The order in which a QSet is traversed is not fixed; sorting keeps the message the same
        // from run to run.
        missed.sort();
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("not reached by Tab: ") +
                                              missed.join(QStringLiteral("; "))));
        const QSet<QWidget*> after = ChildrenOf(window);
        QStringList gained;
        // The difference holds what was added during the walk; a child that went away is not
        // reported.
        for (QWidget* child : after - before) {
            gained << Describe(child);
        }
        QVERIFY2(gained.isEmpty(),
                 qPrintable(QStringLiteral("new children: ") + gained.join(QStringLiteral("; "))));
        // The ring is the window's own overlay: in no layout, in no splitter.
        FocusRing* ring = FocusRing::current();
        QVERIFY(ring != nullptr);
        // indexOf() gives -1 for a widget the layout does not hold. A window without a layout
        // passes, as there is nothing to take the ring in.
        QVERIFY(window->layout() == nullptr || window->layout()->indexOf(ring) < 0);
        for (const QSplitter* splitter : window->findChildren<QSplitter*>()) {
            QCOMPARE(splitter->indexOf(ring), -1);
        }
        // Hidden, not deleted: the opener may have returned the main window itself, which belongs
        // to `form`.
        window->hide();
    }

    // A screen reader finds no trace of the ring in the window.
    void theRingHasNoAccessiblePresence() {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->grid().SysCode[0]->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(FocusRing::current() != nullptr);
        // Qt owns the interface and keeps it in its cache, so it is not deleted here.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
        for (int i = 0; i < window->childCount(); ++i) {
            // The ring is a direct child of its window, so looking through the window's own
            // accessible children is enough.
            QVERIFY(window->child(i)->object() != FocusRing::current());
        }
        QVERIFY(FocusRing::current()->accessibleName().isEmpty());
    }
};

QTEST_MAIN(FocusWalkTest)
#include "tst_focuswalk.moc"
