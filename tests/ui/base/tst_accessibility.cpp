// What a screen reader finds in every window: a name for every control, the values that
// labels show, the progress of an exchange.

#include "Controls.h"
#include "FakeUi.h"
#include "core/remote/RemoteEntries.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/StatusLine.h"
#include "ui/editor/Form4.h"
#include "ui/link/Form2.h"
#include "ui/remote/Form5.h"
#include "ui/shell/Form1.h"
#include "ui/shell/Form3.h"
#include "ui/shell/MainWindow.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QFrame>
#include <QMenu>
#include <QSet>
#include <QtTest>

#include <functional>

namespace {

// Roles a user meets as a control or a piece of information; containers, panes and the
// like are only walked through.
bool isControl(QAccessible::Role role) {
    // A role missing from this list falls to the default and is skipped by the name check, though
    // its children are still visited. A window that brings in a new kind of control may need its
    // role added here.
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::StaticText:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::ProgressBar:
    case QAccessible::PageTab:
    case QAccessible::PageTabList:
    case QAccessible::MenuItem:
    case QAccessible::PopupMenu:
    case QAccessible::Graphic:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ButtonMenu:
    case QAccessible::Dialog:
    case QAccessible::Window:
        return true;
    default:
        return false;
    }
}

// Identifies a node in the failure message. Nodes need not be backed by a QObject, so the class
// then reads "-" and the name stays empty; the role is printed in hexadecimal, a push button as
// 0x2b.
QString describe(QAccessibleInterface* node) {
    const QObject* object = node->object();
    return QStringLiteral("%1 '%2' (role 0x%3)")
        .arg(object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("-"),
             object ? object->objectName() : QString())
        .arg(int(node->role()), 0, 16);
}

// Every node below `root` that is a control and has no name to speak.
void collectNameless(QAccessibleInterface* node, QSet<QAccessibleInterface*>& seen,
                     QStringList& nameless, int& controls) {
    // Stops at null children and at nodes already visited. The set is shared between the roots, so
    // a menu reached both through the menu bar and as a root of its own is counted and reported
    // once.
    if (node == nullptr || seen.contains(node)) {
        return;
    }
    seen.insert(node);
    if (isControl(node->role())) {
        ++controls;
        // A name made only of blanks counts as missing, since nothing would be spoken.
        if (node->text(QAccessible::Name).trimmed().isEmpty()) {
            nameless << describe(node);
        }
    }
    for (int i = 0; i < node->childCount(); ++i) {
        collectNameless(node->child(i), seen, nameless, controls);
    }
}

// Qt keeps the interface and frees it along with the object, so callers must not delete it. The
// result can be null, which the tree walks tolerate but the tests that read it directly do not.
QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private:
    // Declared before the form so that it is destroyed after it.
    FakeUi ui;
    MainWindow form;

private slots:
    // A fresh main window for every test and data row, so texts and progress set by one cannot
    // show up in the next.
    void init() { form = CreateMainWindow(ui); }
    void cleanup() { form.reset(); }

    // One row per window; a new dialog is one more row.
    void everyControlHasAName_data() {
        // Each row carries a function rather than a widget because the data function runs before
        // the row's main window exists. QFETCH must name exactly this std::function type.
        QTest::addColumn<std::function<QWidget*(Form1&)>>("open");
        QTest::newRow("Form1") << std::function<QWidget*(Form1&)>([](Form1& f) { return &f; });
        QTest::newRow("Form2") << std::function<QWidget*(Form1&)>(
            [](Form1& f) { return new Form2(1, &f); });
        QTest::newRow("Form3") << std::function<QWidget*(Form1&)>(
            [](Form1& f) { return new Form3(&f); });
        QTest::newRow("Form4") << std::function<QWidget*(Form1&)>(
            [](Form1& f) { return new Form4(&f); });
        QTest::newRow("Form5") << std::function<QWidget*(Form1&)>([](Form1& f) {
            // Static so that the state is still there after the lambda has returned the dialog.
            static qz4t::RemoteState state;
            return new Form5(state, f.statusLine(), &f);
        });
    }
    void everyControlHasAName() {
        QFETCH(std::function<QWidget*(Form1&)>, open);
        QWidget* window = open(*form);
        // The window, all tabs included whether shown or not, with the menus of its menu bar,
        // and the pop-up menus of its own (the channel menu).
        QList<QWidget*> roots{window};
        // Only menus whose direct parent is the window are added as roots; deeper ones have to be
        // reached through the accessible tree.
        for (QMenu* menu : window->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
            roots << menu;
        }
        QSet<QAccessibleInterface*> seen;
        QStringList nameless;
        int controls = 0;
        for (QWidget* root : roots) {
            collectNameless(accessible(root), seen, nameless, controls);
        }
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral("\n"))));
        // Guards against an empty pass: a tree that exposes nothing, or just the window itself,
        // would have no nameless controls either.
        QVERIFY(controls > 1);
        // The Form1 row returns the main window itself, which form owns and cleanup() releases;
        // deleting it here would destroy it twice.
        if (window != form.get()) {
            delete window;
        }
    }

    void theGridIsWalkedOnBothTabs() {
        // Every grid control is reached through the window's accessible tree, the "Advanced"
        // page's once it is made (as showing its tab does).
        form->grid().buildAdvancedPage();
        // Collects the QObjects behind the nodes rather than the interfaces, so the grid's widgets
        // can be looked up directly.
        QSet<QObject*> reached;
        // A std::function captured by reference, because the lambda has to call itself.
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            if (node == nullptr || reached.contains(node->object())) {
                return;
            }
            reached.insert(node->object());
            for (int i = 0; i < node->childCount(); ++i) {
                walk(node->child(i));
            }
        };
        walk(accessible(form.get()));
        ChannelGrid& g = form->grid();
        for (QWidget* control : g.basicTabStops()) {
            QVERIFY(reached.contains(control));
        }
        for (QWidget* control : g.advancedTabStops()) {
            QVERIFY(reached.contains(control));
        }
        // The parity labels are clickable labels, so the one at index 7 is looked up by itself,
        // apart from the tab stop lists.
        QVERIFY(reached.contains(g.ParityLabel[7]));
    }

    void labelsSpeakTheirValues() {
        ChannelGrid& g = form->grid();
        QAccessibleInterface* parity = accessible(g.ParityLabel[0]);
        // A button to a screen reader, pressed by its action as by a click.
        QCOMPARE(parity->role(), QAccessible::PushButton);
        QCOMPARE(parity->text(QAccessible::Value), QStringLiteral("N"));
        // Names count channels from 1 while the arrays count from 0, and the current value closes
        // the name, so index 0 showing N is spoken as "Parity, Channel 1, N".
        QCOMPARE(parity->text(QAccessible::Name), QStringLiteral("Parity, Channel 1, N"));
        // One press moves the parity from N to E. The interface obtained before the press must
        // then report the new value, so it has to read the label live and not keep a copy.
        parity->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(g.ParityLabel[0]->text(), QStringLiteral("E"));
        QCOMPARE(parity->text(QAccessible::Value), QStringLiteral("E"));
        QCOMPARE(parity->text(QAccessible::Description),
                 QStringLiteral("Set Parity bit: N= None ; E= Even ; O= Odd"));

        form->statusLine().setErrMsg1(QStringLiteral("No answer from MODEM unit"));
        QCOMPARE(accessible(form->statusLine().ErrMsg1())->text(QAccessible::Value),
                 QStringLiteral("No answer from MODEM unit"));
        // Index 1 lands in Info2. With a text the name is "Help line" plus that text; Info3, which
        // was given none, keeps the bare name without a trailing comma.
        form->statusLine().setInfo(1, QStringLiteral("Set target Address"));
        QCOMPARE(accessible(form->statusLine().Info2())->text(QAccessible::Name),
                 QStringLiteral("Help line, Set target Address"));
        QCOMPARE(accessible(form->statusLine().Info3())->text(QAccessible::Name),
                 QStringLiteral("Help line"));
    }

    void progressIsReadable() {
        // Both frames follow the same progress object, so the reset at the end of the body also
        // gives the second frame a clean start.
        for (QFrame* frame : {ctl::Frame1(*form), ctl::Frame2(*form)}) {
            QAccessibleInterface* bar = accessible(frame);
            QCOMPARE(bar->role(), QAccessible::ProgressBar);
            QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Progress"));
            QAccessibleValueInterface* value = bar->valueInterface();
            QVERIFY(value != nullptr);
            QCOMPARE(value->maximumValue().toInt(), 8);
            form->progress().setProgress(3);
            QCOMPARE(value->currentValue().toInt(), 3);
            QCOMPARE(bar->text(QAccessible::Value), QStringLiteral("3 of 8"));
            form->progress().reset();
            QCOMPARE(value->currentValue().toInt(), 0);
        }
    }
};

// Supplies main() with a QApplication. The moc include below is needed because the Q_OBJECT class
// is declared in a .cpp file; without it the test would not link.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
