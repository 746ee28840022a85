// The main window as the user first sees it: layout, menus, start-up fill, model selection,
// mode switching, tabs, exit and focus redirection.

#include "Controls.h"
#include "FakeUi.h"
#include "core/model/ChannelTable.h"
#include "core/model/Codes.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/FormConversion.h"
#include "ui/base/StatusLine.h"
#include "ui/compare/GridCompare.h"
#include "ui/compare/GridMarks.h"
#include "ui/linktest/LinkTestWizard.h"
#include "ui/model/ModelSelection.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QtTest>

// Puts one whole main window, built on a FakeUi, through what a user does at start-up and after,
// and compares the widgets with the texts, states and table values expected. init() builds a new
// window before each test function and each data row, and cleanup() destroys it, so no test sees
// the edits of another. The tests find menus and buttons through the ctl functions and the channel
// boxes through form->grid(), act on them by click, trigger or setText, then read the result back
// from the widgets, from form.model() or from the counters in ui. Tests that depend on exposure,
// focus or painting show the window first; the others work on a window that was never shown.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Declared before form, and so destroyed after it: the window is created on this object and
    // must not outlive it.
    FakeUi ui;
    MainWindow form;

    // Turns a menu into a list that one comparison can check for texts, order and separators
    // together. Hidden entries are listed too, since actions() does not leave them out, and a
    // submenu stands under its own title.
    static QStringList captions(const QMenu* menu) {
        QStringList list;
        for (const QAction* action : menu->actions()) {
            list << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return list;
    }

    // The next widget in the focus chain that the Tab key can reach.
    static QWidget* nextStop(QWidget* widget) {
        // The focus chain is a ring, so the walk ends at the widget it began with when nothing
        // else takes Tab. The policy is tested as a bit: ClickFocus (2) lacks the TabFocus bit (1)
        // and is passed over, StrongFocus (11) has it. Whether a widget is visible or enabled is
        // not asked, so disabled boxes and pages behind another tab count as stops.
        QWidget* next = widget->nextInFocusChain();
        while (next != widget && !(next->focusPolicy() & Qt::TabFocus)) {
            next = next->nextInFocusChain();
        }
        return next;
    }

    // Counts the paint events of one widget.
    class PaintCounter : public QObject {
    public:
        // The filter needs no removal: Qt drops it when the counter is destroyed at the end of the
        // test, before cleanup() destroys the watched widget.
        explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
        int count = 0;

    protected:
        // Returning false lets the event go on to the widget. With true the widget would never
        // paint, and the count would describe a window that behaves differently.
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    };

private slots:
    // Qt Test calls this before every test function and every data row. The reset comes before the
    // window is made, so beeps and boxes recorded while it is being built are still there for
    // startStateOfTheShell() to find.
    void init() {
        ui.reset();
        form = CreateMainWindow(ui);
    }
    // Runs after a failed test as well, so the old window is gone before the next init() resets
    // ui.
    void cleanup() { form.reset(); }

    // The "Advanced" page is made when its tab is first shown, and shows the table then as
    // it would have from the start; the window keeps its size. Until then nothing of the
    // window's work (the start-up fill, an edit on "Basic", a Load Default) makes it.
    void advancedPageIsMadeWhenFirstShown() {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QSize size = form->size();
        ChannelGrid& g = form->grid();
        // Index 2 is the row named "Channel 3". Broad starts ticked, so this click unticks it.
        g.Broad[2]->click(); // its rule changes options of "Advanced"
        ctl::LoadDef(*form)->click();
        // Load Default has ticked Broad again, so this click unticks it a second time. The page
        // made later must show this last state, with the options of channel 3 enabled and those of
        // the other channels not.
        g.Broad[2]->click();
        // The value goes into the table directly and TableToForm carries over this one channel
        // while its box is not made yet. The 77 must still be there when the page appears.
        form.model().table.set(2, qz4t::ItsAdrField, 77);
        form.conversion().TableToForm({2});
        QVERIFY(!g.advancedPageBuilt());
        QVERIFY(g.advancedTabStops().empty());

        ctl::SSTab1(*form)->setCurrentIndex(1);
        QVERIFY(g.advancedPageBuilt());
        QCOMPARE(g.ItsAdr.built()[2]->text(), QStringLiteral("77"));
        QVERIFY(g.ItsAdr.built()[2]->isVisible());
        QVERIFY(g.Ack.built()[2]->isEnabled()); // Broad unticked by the click
        QVERIFY(!g.Ack.built()[3]->isEnabled());
        // 96 stops, twelve in each of the eight rows. Rows whose options are disabled count in
        // full, as only channel 3 has Broad unticked here.
        QCOMPARE(g.advancedTabStops().size(), std::size_t(8 * 12));
        QCOMPARE(form->size(), size);
        // A tick on the page made late runs its rules and reaches the table as any other.
        g.Ack.built()[2]->click();
        // The mask leaves just the Ack bit of the options word, so the other options of the
        // channel cannot affect the result. The cast gives both sides of QCOMPARE the same type.
        QCOMPARE(form.model().table.at(2, qz4t::ChannelOptions) & qz4t::AckBit, int(qz4t::AckBit));
        // The second link of the rule chain: Broad unticked enables Ack, and Ack ticked enables
        // Repeat.
        QVERIFY(g.Repeat.built()[2]->isEnabled());
    }

    // A difference on the "Advanced" page is marked there though the page was never shown.
    void aDifferenceIsMarkedOnAPageNotShownYet() {
        // Starting from the grid's own configuration and changing a single field (1 at start-up,
        // 99 here) leaves exactly one difference, which is why the mark count below must be 1.
        qz4t::Configuration other = form.compare().gridConfiguration();
        other.set(2, qz4t::ItsAdrField, 99);
        // Guards the point of the test: were the page already made here, the rest would pass
        // without showing anything about a late page.
        QVERIFY(!form->grid().advancedPageBuilt());
        form.compare().compareWith(other, QStringLiteral("other.json"), qz4t::Taken::AsGiven);
        QCOMPARE(form.compare().marks().count(), 1);
        QVERIFY(form.compare().marks().isMarked(form->grid().ItsAdr.built()[2]));
    }

    // The progress frames and the message label appear and go without moving anything else or
    // repainting the grid.
    void progressAndMessageLeaveTheGridAlone() {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Lets the first layout and paint finish before positions are taken and the counter is
        // attached. A paint left over from the show would otherwise be counted as a repaint.
        QCoreApplication::processEvents();
        QWidget* grid = form->grid().basicPage();
        const QRect gridPlace = grid->geometry();
        const QRect readPlace = ctl::ReadData(*form)->geometry();
        // One box of the "Basic" page stands for the grid.
        PaintCounter paints(form->grid().SysCode[0]);
        form->progress().setShown(true);
        // Layout requests and paints wait in the event queue, so each step is followed by a run of
        // the queue. Without it the count would stay 0 whatever the frames did.
        QCoreApplication::processEvents();
        form->statusLine().setErrMsg1(QStringLiteral("Reading in progress"));
        QCoreApplication::processEvents();
        form->progress().setShown(false);
        form->statusLine().setErrMsg1(QString());
        QCoreApplication::processEvents();
        QCOMPARE(paints.count, 0);
        QCOMPARE(grid->geometry(), gridPlace);
        QCOMPARE(ctl::ReadData(*form)->geometry(), readPlace);

        // A window made larger still lays its pages out anew.
        const QSize page = ctl::SSTab1(*form)->currentWidget()->size();
        // The window's minimum and maximum sizes are equal, so a plain resize() would be held to
        // the old size; setFixedSize moves both limits. The page must take up the whole growth, 40
        // wide and 30 high.
        form->setFixedSize(form->size() + QSize(40, 30));
        QCoreApplication::processEvents();
        QCOMPARE(ctl::SSTab1(*form)->currentWidget()->size(), page + QSize(40, 30));
    }

    void startsWithItsCaptionMenusAndTabs() {
        QCOMPARE(form->windowTitle(), QStringLiteral("QZ4T Configuration Utility"));
        // Equal limits are how a Qt window of fixed size shows itself.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        // The recent files' submenu stands after Save As, the sheet's entries after it; the
        // other entries keep their order and letters, an entry that opens a dialog ends in
        // "...".
        QCOMPARE(captions(form->menuBar()->actions().at(0)->menu()),
                 (QStringList{"&Open...", "&Save", "Save &As...", "&Recent files", "&Print...",
                              "Export P&DF...", "-", "&Exit"}));
        QCOMPARE(captions(ctl::options(*form)),
                 (QStringList{"&Local", "&Remote", "&Serial port selector...", "&Model selector"}));
        QCOMPARE(captions(ctl::help(*form)), (QStringList{"&Index   F1", "&About..."}));
        // The channel menu's own entries, then Undo and Redo.
        QCOMPARE(captions(ctl::edit(*form)),
                 (QStringList{"Copy", "Paste", "Paste to all channels", "-", "&Undo", "&Redo"}));
        // File, Edit, Options, Tools, Help, as on every desktop: Help last. "edit", the channel
        // menu, stays out of the menu bar.
        const QList<QAction*> bar = form->menuBar()->actions();
        QCOMPARE(bar.size(), 5);
        QCOMPARE(bar.at(0)->menu(), ctl::file(*form));
        QCOMPARE(bar.at(1)->text(), QStringLiteral("&Edit"));
        QVERIFY(bar.at(1)->menu() != ctl::edit(*form));
        QCOMPARE(bar.at(2)->menu(), ctl::options(*form));
        QCOMPARE(bar.at(3)->text(), QStringLiteral("&Tools"));
        QCOMPARE(bar.at(4)->menu(), ctl::help(*form));
        // Save As and Exit have the desktop's keys; the mode and the model are radio items.
        QCOMPARE(ctl::saveas(*form)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
        QCOMPARE(ctl::exit(*form)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        // An exclusive group keeps one entry marked: triggering another moves the mark, and
        // triggering the marked one leaves it. Entry 3 stands for the model entries.
        for (QAction* radio :
             {ctl::locale(*form), ctl::remoto(*form), form.modelSelection().entry(3)}) {
            QVERIFY(radio->actionGroup() != nullptr && radio->actionGroup()->isExclusive());
        }
        // All eight captions are listed, though two of the entries are hidden. The order is that
        // of the menu, not of the band numbers: the 169 MHz caption stands first, yet 169 MHz
        // frequencies are what entry(8) loads.
        QCOMPARE(captions(ctl::bandselector(*form)),
                 (QStringList{"VX18 - VM18  (169.4-169.475 MHz)", "VX41 - VM41  (390-410 MHz)",
                              "VX42 - VM42  (410-430 MHz)", "VX44 - VM44  (430-450 MHz)",
                              "VX43 - VM43  (436 MHz)", "VX46 - VM46  (450-470 MHz)",
                              "5    (470-490 MHz)", "6    (490-510 MHz)"}));
        for (int band = 1; band <= 8; ++band) {
            QAction* entry = form.modelSelection().entry(band);
            // Bands 5 and 6 must be both hidden and disabled, and band 3 is the only one ticked at
            // start-up.
            const bool shown = band != 5 && band != 6;
            QCOMPARE(entry->isVisible(), shown);
            QCOMPARE(entry->isEnabled(), shown);
            QCOMPARE(entry->isChecked(), band == 3);
        }
        QCOMPARE(ctl::SSTab1(*form)->count(), 3);
        QCOMPARE(ctl::SSTab1(*form)->tabText(0), QStringLiteral("Basic"));
        QCOMPARE(ctl::SSTab1(*form)->tabText(1), QStringLiteral("Advanced"));
        QCOMPARE(ctl::SSTab1(*form)->tabText(2), QStringLiteral("Link Test"));
        QCOMPARE(ctl::LTSSTab2(*form)->tabText(0), QStringLiteral("Step 1"));
        QCOMPARE(ctl::LTSSTab2(*form)->tabText(2), QStringLiteral("Step 3"));
        QCOMPARE(ctl::SSTab1(*form)->currentIndex(), 0);
    }

    void firstShownCentredOnTheScreen() {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The available geometry leaves out the space taken by desktop panels, so this centre can
        // differ from that of the whole screen.
        const QPoint centre = form->screen()->availableGeometry().center();
        const QPoint shown = form->frameGeometry().center();
        // Within the window frame, which is not known before the window is first shown.
        QVERIFY2((shown - centre).manhattanLength() <= 8,
                 qPrintable(QStringLiteral("centre %1,%2 shown %3,%4")
                                .arg(centre.x())
                                .arg(centre.y())
                                .arg(shown.x())
                                .arg(shown.y())));
        // Shown again later, it stays where the user put it.
        form->hide();
        form->move(form->pos() + QPoint(30, 20));
        // Read back after the move instead of computed, so that the comparison uses the position
        // the window accepted and only the second show can change it. pos() and move() both
        // include the window frame.
        const QPoint moved = form->pos();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->pos(), moved);
    }

    // The link test's pages are made when their tab is first shown, not at start-up. The
    // window's fixed size stays, and is the one it has with the pages made before its show.
    void linkTestPagesWaitForTheirTab() {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCoreApplication::processEvents();
        LinkTestWizard& wizard = form.linkTest();
        QVERIFY(!wizard.pagesBuilt());
        for (QWidget* page : {ctl::LTStep1(*form), ctl::LTStep2(*form), ctl::LTStep3(*form)}) {
            // The search goes through all levels, so an empty result means the step holds no
            // widget at all, not even an empty container.
            QVERIFY(page->findChildren<QWidget*>().isEmpty());
        }
        const QSize first = form->size();
        ctl::SSTab1(*form)->setCurrentIndex(Form1::LinkTestTab);
        QCoreApplication::processEvents();
        QVERIFY(wizard.pagesBuilt());
        QCOMPARE(form->size(), first);
        QCOMPARE(form->minimumSize(), first);
        QCOMPARE(form->maximumSize(), first);

        // A second window whose pages exist before its first show. Its size must equal that of the
        // window whose pages came late, so the fixed size cannot depend on when they are made.
        const MainWindow eager = CreateMainWindow(ui);
        eager.linkTest().buildPages();
        eager->show();
        QVERIFY(QTest::qWaitForWindowExposed(eager.get()));
        QCOMPARE(eager->size(), first);
    }

    void startStateOfTheShell() {
        QVERIFY(ctl::locale(*form)->isChecked());
        QVERIFY(!ctl::remoto(*form)->isChecked());
        QVERIFY(!ctl::save(*form)->isEnabled());
        QVERIFY(!ctl::paste(*form)->isEnabled());
        QVERIFY(!ctl::paste_to_all(*form)->isEnabled());
        QVERIFY(ctl::copy(*form)->isEnabled());
        // isHidden() asks whether the widget itself was hidden. isVisible() would be no use here:
        // the window is never shown in this test, so it is false for every widget.
        QVERIFY(ctl::Frame1(*form)->isHidden());
        QVERIFY(ctl::Frame2(*form)->isHidden());
        QVERIFY(form->statusLine().ErrMsg1()->isHidden());
        QVERIFY(form->statusLine().errMsg1().isEmpty());
        QCOMPARE(form.model().currentBand, 3);
        QCOMPARE(form.model().modemBand, 3);
        // Building and filling the window must neither beep nor open a box; ui was reset just
        // before the window was made.
        QCOMPARE(ui.beeps, 0);
        QVERIFY(ui.boxes.isEmpty());
    }

    void startUpFillShowsBand3Defaults() {
        ChannelGrid& g = form->grid();
        // Start-up gives all eight channels the same values.
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(g.RxFreq[c]->text(), QStringLiteral("430.000.00"));
            QCOMPARE(g.TxFreq[c]->text(), QStringLiteral("430.000.00"));
            QVERIFY(!g.RxFreq[c]->isReadOnly());
            QCOMPARE(g.BaudDte[c]->text(), QStringLiteral("9600"));
            QCOMPARE(g.ParityLabel[c]->text(), QStringLiteral("N"));
            QCOMPARE(g.BaudRadio[c]->text(), QStringLiteral("3600"));
            QVERIFY(g.Broad[c]->isChecked());
            QCOMPARE(g.SysCode[c]->text(), QStringLiteral("1"));
            QCOMPARE(g.ItsAdr[c]->text(), QStringLiteral("1"));
            QCOMPARE(g.TarAdr[c]->text(), QStringLiteral("2"));
            QCOMPARE(g.DigAdr[c]->text(), QStringLiteral("0"));
            QCOMPARE(g.TimeDtx[c]->text(), QStringLiteral("10"));
            QCOMPARE(g.Repeat[c]->text(), QStringLiteral("0"));
            QVERIFY(!g.Repeat[c]->isEnabled());
            QCOMPARE(g.PwSavOff[c]->text(), QStringLiteral("0"));
            QCOMPARE(g.PwSava[c]->text(), QStringLiteral("0"));
            // These options are disabled because Broad is ticked;
            // advancedPageIsMadeWhenFirstShown() sees Ack enabled once it is not.
            for (QCheckBox* box :
                 {g.Ack[c], g.Echo[c], g.Nak2Dte[c], g.Add2Dte[c], g.RxAddForTx[c]}) {
                QVERIFY(!box->isChecked());
                QVERIFY(!box->isEnabled());
            }
            // The table holds what the grid shows: no repetitions without Ack (the defaults'
            // 5 behind the disabled box is not kept).
            QCOMPARE(form.model().table.at(c, qz4t::RepeatField), 0);
            QCOMPARE(form.model().table.at(c, qz4t::ChecksumHigh), 0);
            QCOMPARE(form.model().table.at(c, qz4t::ChecksumLow), 0);
        }
    }

    void gridControlsCarryTheirNames() {
        ChannelGrid& g = form->grid();
        // The object name is the same down a whole column, while the accessible name adds the
        // channel. Indexes count from 0 and the spoken channels from 1, so PwSava[7] is "Channel
        // 8".
        QCOMPARE(g.SysCode[0]->objectName(), QStringLiteral("SysCode"));
        QCOMPARE(g.SysCode[0]->accessibleName(), QStringLiteral("System Code, Channel 1"));
        QCOMPARE(g.PwSava[7]->accessibleName(), QStringLiteral("PwSava, Channel 8"));
        QCOMPARE(g.Cts485[2]->accessibleName(), QStringLiteral("Flow Control, Channel 3"));
        QCOMPARE(g.BaudRadio[1]->accessibleName(), QStringLiteral("Baud Rate Radio, Channel 2"));
        QCOMPARE(g.RxAddForTx[4]->accessibleName(), QStringLiteral("Rx Addr for Tx, Channel 5"));
        QCOMPARE(g.ParityLabel[0]->accessibleName(), QStringLiteral("Parity, Channel 1"));
        QCOMPARE(g.LabelChan2[7]->text(), QStringLiteral("Channel 8"));
        QCOMPARE(ctl::ReadData(*form)->accessibleName(), QStringLiteral("Read"));
        // cellOf goes the other way, from a widget to its column and zero-based channel. The
        // result is empty for a widget outside the grid, as the Read button shows further down.
        const auto cell = g.cellOf(g.TarAdr[3]);
        QVERIFY(cell);
        QCOMPARE(cell->column, QStringLiteral("TarAdr"));
        QCOMPARE(cell->channel, 3);
        QCOMPARE(g.SysCode[0]->maxLength(), 3);
        // Ten characters are just enough for a frequency as the grid writes it, such as
        // "430.000.00".
        QCOMPARE(g.RxFreq[0]->maxLength(), 10);
        QCOMPARE(g.BaudDte[0]->maxLength(), 5);
        QCOMPARE(g.BaudRadio[0]->maxLength(), 4);
        QVERIFY(!g.cellOf(ctl::ReadData(*form)));

        // Every element of every column: its array's name, its own channel, its row label.
        const QStringList texts{"SysCode", "RxFreq", "TxFreq", "TimeDtx", "BaudDte",  "BaudRadio",
                                "ItsAdr",  "TarAdr", "DigAdr", "Repeat",  "PwSavOff", "PwSava"};
        const QStringList checks{"Broad",   "Cts485",     "Ack",  "Nak2Dte",
                                 "Add2Dte", "RxAddForTx", "Echo", "AddFromDte"};
        struct Named {
            QString array;
            int channel;
            QWidget* control;
        };
        // Twelve text boxes, eight check boxes and the parity label make 21 controls for each
        // channel, 168 in all.
        QList<Named> named;
        for (int c = 0; c < 8; ++c) {
            for (const QString& name : texts) {
                named.append({name, c, (*g.textColumn(name))[c]});
            }
            for (const QString& name : checks) {
                named.append({name, c, (*g.checkColumn(name))[c]});
            }
            named.append({QStringLiteral("ParityLabel"), c, g.ParityLabel[c]});
        }
        // A set drops repeated names, so its size falls below that of the list as soon as two
        // controls share one.
        QSet<QString> accessibleNames;
        for (const Named& n : named) {
            QCOMPARE(n.control->objectName(), n.array);
            const auto where = g.cellOf(n.control);
            QVERIFY(where);
            QCOMPARE(where->channel, n.channel);
            const QString name = n.control->accessibleName();
            const QString row = QStringLiteral(", Channel %1").arg(n.channel + 1);
            // The second condition refuses a name that is nothing but ", Channel 3", that is, one
            // whose column has no label.
            QVERIFY2(name.endsWith(row) && name.size() > row.size(), qPrintable(name));
            accessibleNames << name;
        }
        QCOMPARE(accessibleNames.size(), named.size()); // no two controls share a name
    }

    // The ten numeric columns on the inactive-border colour; the frequencies on the plain one.
    void numericColumnsHaveTheirBackground() {
        ChannelGrid& g = form->grid();
        // Some of the numeric columns belong to the "Advanced" page, whose boxes must exist before
        // their palettes can be read.
        g.buildAdvancedPage();
        const QColor numeric = ChannelGrid::NumericBackground(form->palette());
        // If both colours were equal, the comparisons below could not tell a numeric column from a
        // frequency column.
        QVERIFY(numeric != form->palette().color(QPalette::Base));
        // The twelve text columns without RxFreq and TxFreq.
        QCOMPARE(g.numericColumns().size(), std::size_t(10));
        for (const TextColumn* column : g.numericColumns()) {
            for (QLineEdit* box : *column) {
                // Both colour groups are checked, because a colour set for the active one alone
                // would change as soon as the window lost the focus.
                QCOMPARE(box->palette().color(QPalette::Active, QPalette::Base), numeric);
                QCOMPARE(box->palette().color(QPalette::Inactive, QPalette::Base), numeric);
            }
        }
        for (const TextColumn* column : {&g.RxFreq, &g.TxFreq}) {
            QCOMPARE((*column)[0]->palette().color(QPalette::Base),
                     form->palette().color(QPalette::Base));
        }
    }

    void localAndRemoteKeepExactlyOneMark() {
        ctl::remoto(*form)->trigger();
        QVERIFY(ctl::remoto(*form)->isChecked());
        QVERIFY(!ctl::locale(*form)->isChecked());
        ctl::remoto(*form)->trigger(); // the marked entry again changes nothing
        QVERIFY(ctl::remoto(*form)->isChecked());
        QVERIFY(!ctl::locale(*form)->isChecked());
        ctl::locale(*form)->trigger();
        QVERIFY(ctl::locale(*form)->isChecked());
        QVERIFY(!ctl::remoto(*form)->isChecked());
        // The mode the window acts on must follow the marks in the menu.
        QVERIFY(!form->modeActions().isRemote());
    }

    void linkTestTabAlwaysStartsAtStep1() {
        ctl::SSTab1(*form)->setCurrentIndex(Form1::LinkTestTab);
        // Leaves the wizard at Step 3, so that coming back to the tab has something to reset.
        ctl::LTSSTab2(*form)->setCurrentIndex(2);
        ctl::SSTab1(*form)->setCurrentIndex(Form1::BasicTab);
        ctl::SSTab1(*form)->setCurrentIndex(Form1::LinkTestTab);
        QCOMPARE(ctl::LTSSTab2(*form)->currentIndex(), 0);
        // The step the window reports is checked as well as the tab index, since the two must
        // agree.
        QCOMPARE(form->linkTestStep(), LinkTestStep::Step1);
    }

    void exitFromMenuAndBothButtons() {
        int exits = 0;
        // The handler only counts, so the three ways out can be tried one after another on the
        // same window.
        form->setExitHandler([&exits] { ++exits; });
        ctl::exit(*form)->trigger();
        ctl::Uscita(*form)->click();
        ctl::Uscita2(*form)->click();
        QCOMPARE(exits, 3);
    }

    void modelSelectorLoadsDefaultsOfAnotherBand_data() {
        QTest::addColumn<int>("band");
        QTest::addColumn<QStringList>("rx");
        QTest::addColumn<bool>("locked");
        // Each frequency lies 12.5 kHz above the one before: 436.006.25 and 436.018.75 stand for
        // 436.00625 and 436.01875 MHz. Seven steps from the first give 436.093.75 for the last
        // channel.
        QTest::newRow("band 7") << 7 << QStringList{"436.006.25", "436.018.75", "436.031.25",
                                                    "436.043.75", "436.056.25", "436.068.75",
                                                    "436.081.25", "436.093.75"}
                                << true;
        // Only six frequencies differ here. After 169.468.75 the next step would be 169.481.25,
        // above the 169.475 MHz at which the menu caption ends, and the last two channels repeat
        // the sixth.
        QTest::newRow("band 8") << 8 << QStringList{"169.406.25", "169.418.75", "169.431.25",
                                                    "169.443.75", "169.456.25", "169.468.75",
                                                    "169.468.75", "169.468.75"}
                                << true;
        // Eight equal entries, one for each channel, and the boxes stay open for editing.
        QTest::newRow("band 1") << 1 << QStringList(8, "390.000.00") << false;
    }

    void modelSelectorLoadsDefaultsOfAnotherBand() {
        QFETCH(int, band);
        QFETCH(QStringList, rx);
        QFETCH(bool, locked);
        // Both entries are disabled in a new window. Enabling them by hand makes the check at the
        // end show that the change of model disables them.
        ctl::paste(*form)->setEnabled(true);
        ctl::paste_to_all(*form)->setEnabled(true);
        // An edit that the new band's defaults must overwrite; the box is expected back at "10".
        form->grid().TimeDtx[2]->setText(QStringLiteral("77"));
        form.modelSelection().entry(band)->trigger();
        QCOMPARE(form.model().currentBand, band);
        for (int b = 1; b <= 8; ++b) {
            QCOMPARE(form.modelSelection().entry(b)->isChecked(), b == band);
        }
        for (int c = 0; c < 8; ++c) {
            // Receive and transmit get the same default frequency. A fixed band makes the boxes
            // read-only, which is not the same as disabled.
            QCOMPARE(form->grid().RxFreq[c]->text(), rx[c]);
            QCOMPARE(form->grid().TxFreq[c]->text(), rx[c]);
            QCOMPARE(form->grid().RxFreq[c]->isReadOnly(), locked);
            QCOMPARE(form->grid().TxFreq[c]->isReadOnly(), locked);
        }
        QCOMPARE(form->grid().TimeDtx[2]->text(), QStringLiteral("10"));
        QVERIFY(!ctl::paste(*form)->isEnabled());
        QVERIFY(!ctl::paste_to_all(*form)->isEnabled());
        QVERIFY(form->statusLine().errMsg1().isEmpty());
        QCOMPARE(ui.beeps, 0);
    }

    void choosingTheTickedModelKeepsEdits() {
        // The same preparation as in the test above with the opposite outcome: entry 3 is ticked
        // from the start, so triggering it must neither load defaults nor touch Paste.
        ctl::paste(*form)->setEnabled(true);
        form->grid().TimeDtx[2]->setText(QStringLiteral("77"));
        form.modelSelection().entry(3)->trigger();
        QVERIFY(form.modelSelection().entry(3)->isChecked());
        QCOMPARE(form->grid().TimeDtx[2]->text(), QStringLiteral("77"));
        QVERIFY(ctl::paste(*form)->isEnabled());
    }

    void switchingBandsLocksAndUnlocks() {
        // Goes from a fixed band to an open one and on to another fixed one, so the lock is seen
        // to be set, released and set again.
        form.modelSelection().entry(8)->trigger();
        QVERIFY(form.conversion().frequencyLocked());
        form.modelSelection().entry(3)->trigger();
        QVERIFY(!form.conversion().frequencyLocked());
        QCOMPARE(form->grid().RxFreq[5]->text(), QStringLiteral("430.000.00"));
        form.modelSelection().entry(7)->trigger();
        QVERIFY(form.conversion().frequencyLocked());
        // Load Default of a fixed band relocks boxes that were unlocked meanwhile.
        form.conversion().setFrequencyLocked(false);
        // The band is still 7, so the lock has to come from loading the defaults and not from a
        // change of model.
        ctl::LoadDef2(*form)->click();
        QVERIFY(form.conversion().frequencyLocked());
    }

    void loadDefaultRestoresTheRecord() {
        form->grid().SysCode[4]->setText(QStringLiteral("9"));
        // Broad goes first, because Ack is available only while Broad is unticked. Load Default
        // then has to undo both, together with the text edit.
        form->grid().Broad[4]->setChecked(false);
        form->grid().Ack[4]->setChecked(true);
        ctl::LoadDef(*form)->click();
        QCOMPARE(form->grid().SysCode[4]->text(), QStringLiteral("1"));
        QVERIFY(form->grid().Broad[4]->isChecked());
        QVERIFY(!form->grid().Ack[4]->isChecked());
        QCOMPARE(form->grid().Repeat[4]->text(), QStringLiteral("0"));
    }

    void readAndWritePassFocusToTheVisibleTab() {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Focus can rest only on a widget of the active window, and activation arrives with later
        // events. That is why the checks below use QTRY_COMPARE, which keeps running the event
        // loop until the focus is there or the time is up.
        form->activateWindow();
        ctl::SSTab1(*form)->setCurrentIndex(Form1::AdvancedTab);
        // The same call reaches a different button depending on the tab in front: ReadData2 on
        // "Advanced", ReadData on "Basic".
        form->linkButtons().focusRead();
        QTRY_COMPARE(QApplication::focusWidget(), ctl::ReadData2(*form));
        form->linkButtons().focusWrite();
        QTRY_COMPARE(QApplication::focusWidget(), ctl::WriteData2(*form));
        ctl::SSTab1(*form)->setCurrentIndex(Form1::BasicTab);
        form->linkButtons().focusRead();
        QTRY_COMPARE(QApplication::focusWidget(), ctl::ReadData(*form));
    }

    // With QZ4T_SCREENSHOT_DIR set, leaves a picture of each tab there for a reviewer.
    void screenshotsOnRequest() {
        const QString folder = qEnvironmentVariable("QZ4T_SCREENSHOT_DIR");
        if (folder.isEmpty()) {
            // QSKIP leaves the function, so a normal run reports this test as skipped and writes
            // nothing.
            QSKIP("QZ4T_SCREENSHOT_DIR not set");
        }
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        for (int tab = 0; tab < 3; ++tab) {
            ctl::SSTab1(*form)->setCurrentIndex(tab);
            // The files are named tab0.png to tab2.png. The folder must exist already: save() does
            // not create it, and its false result fails the test.
            QVERIFY(form->grab().save(QStringLiteral("%1/tab%2.png").arg(folder).arg(tab)));
        }
    }

    void tabOrderRunsAlongTheRows() {
        ChannelGrid& g = form->grid();
        g.buildAdvancedPage(); // its rows join the chain when they are made
        // The last stop of a row leads to the first box of the next, and the last row leads to the
        // buttons below the grid.
        QCOMPARE(nextStop(g.BaudRadio[0]), g.SysCode[1]);
        QCOMPARE(nextStop(g.BaudRadio[7]), ctl::ReadData(*form));
        // The chain runs on from the last button of "Basic" to the first box of "Advanced". The
        // page in front makes no difference to nextStop().
        QCOMPARE(nextStop(ctl::Uscita(*form)), g.ItsAdr[0]);
        QCOMPARE(nextStop(g.PwSava[0]), g.ItsAdr[1]);
        QCOMPARE(nextStop(g.PwSava[7]), ctl::ReadData2(*form));
        QCOMPARE(nextStop(ctl::LoadDef2(*form)), ctl::Uscita2(*form));
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
