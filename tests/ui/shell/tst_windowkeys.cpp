// The window's keyboard shortcuts: Alt with the underlined letter presses Read, Write and Load
// Default of the tab shown, Ctrl+O and Ctrl+S open and save; the captions read and are named as
// before, and no two mnemonics of the menu bar and a tab share a letter.

#include "Controls.h"
#include "FakeUi.h"
#include "ui/base/ChannelGrid.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

namespace {

// The letter a caption underlines ('&' before it), upper case; a null QChar for none.
QChar Mnemonic(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (caption[i + 1] != QLatin1Char('&')) {
                return caption[i + 1].toUpper();
            }
            ++i;
        }
    }
    return {};
}

} // namespace

class WindowKeysTest : public QObject {
    Q_OBJECT

private:
    // The bare window: its buttons and actions are wired to nothing, so a press only counts.
    std::unique_ptr<Form1> form;

    void showActive() {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

private slots:
    void init() { form = std::make_unique<Form1>(); }
    void cleanup() { form.reset(); }

    void captionsKeepTheirTextsAndNames() {
        const QList<QPair<QPushButton*, QString>> buttons = {
            {ctl::ReadData(*form), "Read"},        {ctl::WriteData(*form), "Write"},
            {ctl::LoadDef(*form), "Load Default"}, {ctl::ReadData2(*form), "Read"},
            {ctl::WriteData2(*form), "Write"},     {ctl::LoadDef2(*form), "Load Default"}};
        for (const auto& [button, caption] : buttons) {
            QCOMPARE(QString(button->text()).remove(QLatin1Char('&')), caption);
            QCOMPARE(button->accessibleName(), caption);
        }
        QCOMPARE(ctl::ReadData(*form)->text(), QStringLiteral("&Read"));
        QCOMPARE(ctl::WriteData(*form)->text(), QStringLiteral("&Write"));
        QCOMPARE(ctl::LoadDef(*form)->text(), QStringLiteral("&Load Default"));
        QCOMPARE(ctl::Uscita(*form)->text(), QStringLiteral("Exit"));
        QCOMPARE(ctl::open(*form)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(ctl::save(*form)->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    }

    // The menu bar's letters and those of each tab's buttons are all different (in the
    // assembled window, with every menu it adds).
    void noTwoMnemonicsShareALetter() {
        FakeUi ui;
        MainWindow assembled = CreateMainWindow(ui);
        QStringList bar;
        for (const QAction* menu : assembled->menuBar()->actions()) {
            if (!menu->isSeparator()) {
                bar << menu->text();
            }
        }
        for (const Form1::Tab tab : {Form1::BasicTab, Form1::AdvancedTab}) {
            const TabButtons buttons = assembled->tabButtons(tab);
            QStringList captions = bar;
            for (const QPushButton* button :
                 {buttons.read, buttons.write, buttons.loadDefault, buttons.exit}) {
                captions << button->text();
            }
            QSet<QChar> letters;
            for (const QString& caption : captions) {
                const QChar letter = Mnemonic(caption);
                if (letter.isNull()) {
                    continue;
                }
                QVERIFY2(!letters.contains(letter), qPrintable(caption));
                // Alt+J belongs to the service mode.
                QVERIFY2(letter != QLatin1Char('J'), qPrintable(caption));
                letters.insert(letter);
            }
        }
    }

    // Alt+letter presses the button of the tab shown, never its twin on the hidden tab, also
    // while a grid box has the focus.
    void altLetterPressesTheButtonOfTheTabShown_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::newRow("Basic, Alt+R") << int(Form1::BasicTab) << int(Qt::Key_R) << "ReadData";
        QTest::newRow("Basic, Alt+W") << int(Form1::BasicTab) << int(Qt::Key_W) << "WriteData";
        QTest::newRow("Basic, Alt+L") << int(Form1::BasicTab) << int(Qt::Key_L) << "LoadDef";
        QTest::newRow("Advanced, Alt+R")
            << int(Form1::AdvancedTab) << int(Qt::Key_R) << "ReadData2";
        QTest::newRow("Advanced, Alt+W")
            << int(Form1::AdvancedTab) << int(Qt::Key_W) << "WriteData2";
        QTest::newRow("Advanced, Alt+L") << int(Form1::AdvancedTab) << int(Qt::Key_L) << "LoadDef2";
        QTest::newRow("Link Test, Alt+R") << int(Form1::LinkTestTab) << int(Qt::Key_R) << "";
    }
    void altLetterPressesTheButtonOfTheTabShown() {
        QFETCH(int, tab);
        QFETCH(int, key);
        QFETCH(QString, button);
        showActive();
        ctl::SSTab1(*form)->setCurrentIndex(tab);
        QList<QPushButton*> buttons;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const Form1::Tab t : {Form1::BasicTab, Form1::AdvancedTab}) {
            const TabButtons b = form->tabButtons(t);
            for (QPushButton* each : {b.read, b.write, b.loadDefault, b.exit}) {
                buttons << each;
                spies.push_back(std::make_unique<QSignalSpy>(each, &QPushButton::clicked));
            }
        }
        QWidget* focus = ctl::SSTab1(*form)->currentWidget()->findChild<QLineEdit*>();
        if (focus == nullptr) {
            focus = ctl::SSTab1(*form);
        }
        focus->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            const bool pressed = buttons[i]->objectName() == button;
            QTRY_COMPARE_WITH_TIMEOUT(spies[std::size_t(i)]->count(), pressed ? 1 : 0, 500);
        }
        if (auto* box = qobject_cast<QLineEdit*>(focus)) {
            QVERIFY(!box->text().contains(QChar(key).toLower()));
        }
    }

    void ctrlOAndCtrlSOpenAndSave() {
        showActive();
        QSignalSpy opened(ctl::open(*form), &QAction::triggered);
        QSignalSpy saved(ctl::save(*form), &QAction::triggered);
        QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(saved.count(), 0);
        QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saved.count(), 1);
        // Not while the action is disabled (a transfer in progress).
        ctl::save(*form)->setEnabled(false);
        QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saved.count(), 1);
    }

    // Ctrl+Tab and Ctrl+Shift+Tab go round the window's tabs, from a box of the grid too.
    void ctrlTabGoesRoundTheTabs() {
        showActive();
        form->grid().SysCode[0]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(ctl::SSTab1(*form)->currentIndex(), int(Form1::AdvancedTab));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(ctl::SSTab1(*form)->currentIndex(), int(Form1::BasicTab));
    }

    // Save As and Exit by the keys every desktop program gives them.
    void ctrlShiftSSavesAsAndCtrlQExits() {
        int exits = 0;
        form->setExitHandler([&exits] { ++exits; });
        showActive();
        QSignalSpy savedAs(ctl::saveas(*form), &QAction::triggered);
        QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(savedAs.count(), 1);
        QCOMPARE(exits, 0);
        QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(exits, 1);
    }
};

QTEST_MAIN(WindowKeysTest)
#include "tst_windowkeys.moc"
