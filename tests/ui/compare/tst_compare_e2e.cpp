// Compare, the modem history and the remote indicator of the main window, against the modem
// simulator over a real pseudo-terminal.

#include "Controls.h"
#include "FakeUi.h"

#include "core/compare/ConfigCompare.h"
#include "core/editor/ConfigChecks.h"
#include "core/files/ConfigDocument.h"
#include "core/model/ChannelTable.h"
#include "core/model/Codes.h"
#include "link/engine/LinkEngine.h"
#include "link/history/HistoryStore.h"
#include "link/port/PortMap.h"
#include "link/port/SerialPort.h"
#include "link/port/SystemSerialPort.h"
#include "sim/ModemSimulator.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/StatusLine.h"
#include "ui/base/Theme.h"
#include "ui/compare/GridCompare.h"
#include "ui/compare/GridMarks.h"
#include "ui/editor/TableHistory.h"
#include "ui/files/EditKeeper.h"
#include "ui/history/HistoryWindow.h"
#include "ui/model/ModelSelection.h"
#include "ui/remote/Form5.h"
#include "ui/remote/RemoteIndicator.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <memory>

using namespace qz4t;

namespace {

// Milliseconds an exchange may take before the test gives up. The wait ends as soon as the link is
// idle, so the full 15 seconds pass only when an exchange hangs.
constexpr int kTimeoutMs = 15000;

// Every text and tick of the grid, and the table's bytes: what a compare must leave alone.
struct Snapshot {
    // Filled column by column in the order of Columns(), then by channel. Two shots are compared
    // position by position, so both have to be taken by the same walk; a column with neither text
    // boxes nor ticks adds nothing.
    QStringList cells;
    ChannelTable table;
    int band = 0;

    // Reads the widgets and the model separately, without asking the compare code for either. The
    // advanced page is built before the walk, so a shot taken before a compare and one taken after
    // it cover the same columns.
    static Snapshot Of(MainWindow& window) {
        Snapshot shot;
        ChannelGrid& grid = window->grid();
        grid.buildAdvancedPage();
        for (const Column& column : Columns()) {
            const QString name = QString::fromLatin1(column.name);
            for (int c = 0; c < kGridChannels; ++c) {
                if (const TextColumn* boxes = grid.textColumn(name)) {
                    shot.cells << (*boxes)[c]->text();
                } else if (const CheckColumn* checks = grid.checkColumn(name)) {
                    // A tick is kept as "1" or "0", so it can share one list with the texts.
                    shot.cells << QString::number((*checks)[c]->isChecked());
                }
            }
        }
        // A copy, so the shot stays as it was while the window's table goes on changing.
        shot.table = window.model().table;
        shot.band = window.model().currentBand;
        return shot;
    }
    // The raw table bytes count as well as the texts, since the table can hold a value that no box
    // shows.
    bool operator==(const Snapshot& other) const {
        return cells == other.cells && table.raw() == other.table.raw() && band == other.band;
    }
};

} // namespace

// Each test gets a fresh simulator, window and data folder from init(), and cleanup() takes them
// down again. The tests start real exchanges through the window's buttons or its GridCompare, let
// the event loop run until the link is idle, then check the marks, messages, history and table.
// Only dialogs and message boxes are replaced, by ui_, whose answers are queued before the action
// that asks for them; the remote address dialog is the real one and is filled in by remotely().
class TestCompareEndToEnd : public QObject {
    Q_OBJECT

    FakeUi ui_;
    std::unique_ptr<QTemporaryDir> data_;
    std::unique_ptr<ModemSimulator> sim_;
    // Used in two ways: `.` reaches the parts around the window (engine, model, compare, history),
    // `->` the window widget itself.
    MainWindow form_;

    LinkEngine& engine() { return form_.engine(); }
    ChannelGrid& grid() { return form_->grid(); }
    GridCompare& compare() { return form_.compare(); }

    // Waits by running the event loop, which the exchange needs to make progress. False means the
    // time ran out. It is true at once if no exchange was started, so a caller must first know
    // that one was.
    bool idleAgain() {
        return QTest::qWaitFor([this] { return form_.linkIdle(); }, kTimeoutMs);
    }
    // The button has to be disabled as soon as click() returns, which shows that the exchange
    // really began. Without that check a click that did nothing would pass, the link being idle
    // already.
    bool press(QPushButton* button) {
        button->click();
        return !button->isEnabled() && idleAgain();
    }
    // Answers the address dialog that `action` opens, then waits for the exchange's end.
    bool remotely(const std::function<void()>& action, const char* system, const char* target) {
        // The timer is set before the action because the dialog is modal: `action()` does not
        // return until it closes, so only a callback run by the dialog's own event loop can fill
        // it in.
        bool shown = false;
        QTimer::singleShot(0, this, [&] {
            if (auto* dialog = qobject_cast<Form5*>(QApplication::activeModalWidget())) {
                shown = true;
                dialog->R_System->setText(QString::fromLatin1(system));
                // Left empty, the exchange goes straight to the target, and the indicator's text
                // has no "via" part.
                dialog->R_Digi->setText(QString());
                dialog->R_Target->setText(QString::fromLatin1(target));
                dialog->R_PwSavOff->setText(QStringLiteral("0"));
                dialog->RemoteOk->click();
            }
        });
        action();
        // If the dialog never appeared this is false without waiting, so an action that skipped
        // the address question fails the test.
        return shown && idleAgain();
    }
    // The name a screen reader would be given, which need not be the text on the widget.
    static QString spoken(QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    }
    // The same path init() gives the window for its kept edits, so a test can look for the file
    // itself. Usable only between init() and cleanup(), while data_ exists.
    QString keptPath() const { return data_->filePath(QStringLiteral("kept-edits.json")); }
    // Types `text` into `box` and leaves it, as the user does.
    static void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        // With everything selected the keys replace the old text instead of adding to it: 44 typed
        // over 10 gives 44.
        box->selectAll();
        QTest::keyClicks(box, text);
        // Tab moves the focus on, which finishes the edit; setText() alone would not do that.
        QTest::keyClick(box, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    QString documentLabel() {
        return Control<QLabel>(form_.get(), QStringLiteral("documentState"))->accessibleName();
    }
    QAction* toolsEntry(const char* name) {
        return Control<QAction>(form_->menuBar(), QString::fromLatin1(name));
    }

private slots:
    // Runs before every test function and again before each data row, so no row sees the edits,
    // history or modem contents of another.
    void init() {
        // Each run keeps its history apart.
        data_ = std::make_unique<QTemporaryDir>();
        // Set before the window is created, because the history's place is derived from it; the
        // last check of init() makes sure that it was taken up and that no test writes to the
        // user's own history.
        qputenv("XDG_DATA_HOME", data_->path().toLocal8Bit());
        sim_ = std::make_unique<ModemSimulator>(3);
        sim_->setPacing(false);
        QVERIFY(sim_->start());
        // The modem holds what the window's Write sends of the start-up fill (no repetitions
        // without Ack).
        for (int c = 0; c < kChannelCount; ++c) {
            sim_->channels().set(c, RepeatField, 0);
        }
        // Port 1 now leads to the simulator's pseudo-terminal, which has to be started first to
        // have a device path. History entries of these exchanges therefore carry port 1.
        PortMap::setOverride(1, sim_->devicePath());
        // ui_ outlives the single test. Answers left in its queues or boxes recorded earlier would
        // upset tests that count boxes or compare the whole list of titles.
        ui_.reset();
        MainWindowOptions options;
        // The real serial port code is used, so the bytes do pass through the pseudo-terminal.
        options.makeSerialPort = [] { return MakeSystemSerialPort(); };
        options.keptEditsPath = keptPath();
        form_ = CreateMainWindow(ui_, options);
        QVERIFY(form_.modemHistory().path().startsWith(data_->path()));
    }
    // The window goes first, while the simulator it talks to and the folder it writes to still
    // exist. The port override is not part of any object here and has to be cleared by hand.
    void cleanup() {
        form_.reset();
        sim_.reset();
        PortMap::clearOverrides();
        data_.reset();
    }

    void gridIsReadAsItShows() {
        const Configuration table = ConfigurationFromTable(
            form_.model().table, form_.model().currentBand, form_.model().comPort);
        // WriteForm() is applied to the table's side because the grid is read as a Write would
        // send it, which can differ from the bytes in the table.
        QCOMPARE(compare().gridConfiguration(), WriteForm(table));
        grid().TimeDtx[3]->setText(QStringLiteral("77"));
        // Inverted rather than set, so the field changes whatever the defaults are; the check
        // below works out the expected value in the same way.
        grid().Echo[6]->setChecked(!grid().Echo[6]->isChecked());
        const Configuration shown = compare().gridConfiguration();
        QCOMPARE(CellText(shown, 3, *FindColumn("TimeDtx")), std::string("77"));
        QCOMPARE(CellText(shown, 6, *FindColumn("Echo")),
                 CellText(table, 6, *FindColumn("Echo")) == "1" ? std::string("0")
                                                                : std::string("1"));
        // Echo's rule has unticked Broad: three fields as a Write would send them.
        QCOMPARE(DifferingFieldCount(shown, WriteForm(table)), std::size_t(3));
        // The table holds what the grid shows.
        QCOMPARE(WriteForm(ConfigurationFromTable(form_.model().table, 3, 1)), shown);
    }

    // The modem is read into a table of its own: exactly the differing cells are marked, the
    // grid and the table stay as they were, and the list has the lines of qz4t-cli diff.
    void modemCompareMarksExactlyTheDifferences() {
        // Differences are made on both sides, two in the modem and one in the grid. Indexes count
        // from 0 and the list from 1, so index 2 shows up as "Channel 3".
        sim_->channels().set(2, SysCodeField, 20);
        sim_->channels().set(5, TimeDtxField, 3);
        grid().ItsAdr[0]->setText(QStringLiteral("77")); // typed, not yet in the table
        const Snapshot before = Snapshot::Of(form_);
        // The grid's side of the expected lines is taken from the boxes and the modem's side from
        // the simulator, so the test does not depend on the default values.
        const QString sysCode = grid().SysCode[2]->text();
        const QString timeDtx = grid().TimeDtx[5]->text();
        const QString itsAdr = QString::number(sim_->channels().at(0, ItsAdrField));

        QVERIFY(compare().compareWithModem());
        // compareWithModem() only starts the read; the marks come when the exchange ends, which is
        // why the flag is checked before and after the wait.
        QVERIFY(compare().readingModem());
        QVERIFY(idleAgain());
        QVERIFY(!compare().readingModem());

        QVERIFY(Snapshot::Of(form_) == before);
        GridMarks& marks = compare().marks();
        // A count of 3 together with the three cells below leaves no room for a stray mark.
        QCOMPARE(marks.count(), 3);
        QVERIFY(marks.isMarked(grid().SysCode[2]));
        QVERIFY(marks.isMarked(grid().TimeDtx[5]));
        QVERIFY(marks.isMarked(grid().ItsAdr[0]));
        // Only the start is compared, as the box's own help may follow the difference.
        QVERIFY(grid().SysCode[2]->accessibleDescription().startsWith(
            QStringLiteral("differs: modem has 20")));
        // Each line is channel, column, grid value and modem value, separated by tabs. The lines
        // run by channel, not in the order in which the differences were made.
        QCOMPARE(compare().differenceLines(),
                 QStringLiteral("Channel 1\tIts Addr\t77\t") + itsAdr + "\n" +
                     QStringLiteral("Channel 3\tSystem Code\t") + sysCode + "\t20\n" +
                     QStringLiteral("Channel 6\tTime DTX\t") + timeDtx + "\t3\n");
        QCOMPARE(compare().differencesView()->toPlainText(),
                 QStringLiteral("Channel\tColumn\tGrid\tModem\n") + compare().differenceLines());
        QCOMPARE(form_->statusLine().errMsg1(),
                 QStringLiteral("Compared with modem: 3 fields differ"));
        QCOMPARE(StatusLine::KindOf(form_->statusLine().errMsg1()),
                 StatusLine::MessageKind::Success);
        // The read is in the history as any read is.
        QCOMPARE(form_.modemHistory().entries().size(), std::size_t(1));

        // The next edit clears the marks, and the boxes' own descriptions are back.
        const QString help = grid().TimeDtx[0]->accessibleDescription();
        // The box edited here is not a marked one: a single edit anywhere drops all the marks, not
        // just its own.
        grid().TimeDtx[1]->setText(QStringLiteral("12"));
        QVERIFY(marks.empty());
        QVERIFY(!grid().SysCode[2]->accessibleDescription().startsWith(QStringLiteral("differs")));
        QCOMPARE(grid().TimeDtx[0]->accessibleDescription(), help);
    }

    // The modem read for a compare is no read into the window: the edits stay unsaved, kept
    // on disk, and no step of the undo history is added.
    void modemCompareLeavesTheDocumentAlone() {
        // Shown, because type() relies on the focus moving from box to box.
        form_->show();
        type(grid().TimeDtx[2], QStringLiteral("44"));
        type(grid().SysCode[5], QStringLiteral("9"));
        QVERIFY(form_.keeper().modified());
        QVERIFY(QFile::exists(keptPath()));
        // Taken after both edits, so any step the compare added would change the count.
        const int steps = form_.history().stack().count();
        QVERIFY(compare().compareWithModem());
        QVERIFY(idleAgain());
        QCOMPARE(compare().marks().count(), 2);
        QVERIFY(form_.keeper().modified());
        QVERIFY(QFile::exists(keptPath()));
        QVERIFY(documentLabel().endsWith(QStringLiteral(", modified")));
        QCOMPARE(form_.history().stack().count(), steps);
    }

    // What the window has just written is what the modem holds: no difference, whatever the
    // table keeps behind boxes a rule disables (Repeat 5 of the defaults under Broad).
    void compareAfterAWriteFindsNothing_data() {
        QTest::addColumn<QString>("before");
        QTest::newRow("start") << "start";
        QTest::newRow("Load Default") << "Load Default";
        QTest::newRow("model pick") << "model pick";
    }
    void compareAfterAWriteFindsNothing() {
        QFETCH(QString, before);
        if (before == QLatin1String("Load Default")) {
            ctl::LoadDef(*form_)->click();
        } else if (before == QLatin1String("model pick")) {
            // Away to 7 and back to 3, the band the window starts with, so the table is refilled
            // twice and still suits the modem.
            form_.modelSelection().entry(7)->trigger();
            form_.modelSelection().entry(3)->trigger();
        }
        // The defaults' 5 behind the disabled box is not what the grid shows, nor the table.
        QCOMPARE(form_.model().table.at(0, RepeatField), 0);
        // init() left 0 in these fields, which would match the grid even if nothing were written.
        // With 5 in every channel, the compare can only come out the same if the Write replaced
        // them.
        for (int c = 0; c < kChannelCount; ++c) {
            sim_->channels().set(c, RepeatField, 5);
        }
        QVERIFY(press(ctl::WriteData(*form_)));
        QVERIFY(compare().compareWithModem());
        QVERIFY(idleAgain());
        QCOMPARE(compare().differenceLines(), QString());
        QVERIFY(compare().marks().empty());
        QCOMPARE(form_->statusLine().errMsg1(), QStringLiteral("Compared with modem: the same"));
    }

    // The edit in progress is committed first, checked as leaving its box checks it, and is
    // its own step of the undo history.
    void compareTakesTheEditInProgress_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("taken");
        QTest::newRow("in range") << "41"
                                  << "41";
        // 300 is over the limit of the box and becomes 255, so the compare has to work with 255
        // and not with what was typed.
        QTest::newRow("refused") << "300"
                                 << "255";
    }
    void compareTakesTheEditInProgress() {
        QFETCH(QString, typed);
        QFETCH(QString, taken);
        form_->show();
        form_->activateWindow();
        QLineEdit* box = grid().TimeDtx[1];
        box->setFocus();
        // A window becomes active some time after it is asked to, so the focus is waited for
        // before any key is sent.
        QTRY_VERIFY(box->hasFocus());
        box->selectAll();
        // No Tab follows: the edit is still open when the compare starts, which is the case under
        // test.
        QTest::keyClicks(box, typed);
        QVERIFY(compare().compareWithModem());
        QVERIFY(idleAgain());
        QCOMPARE(box->text(), taken);
        // The 10 is what the modem holds for this channel from the start-up fill.
        QCOMPARE(compare().differenceLines(),
                 QStringLiteral("Channel 2\tTime DTX\t") + taken + QStringLiteral("\t10\n"));
        QVERIFY(compare().marks().isMarked(box));
        QCOMPARE(form_.history().stack().undoText(), QStringLiteral("Edit Time DTX, channel 2"));
    }

    // Any change of the configuration clears the marks, a parity's too.
    void parityChangeClearsTheMarks() {
        // Parity has no text box; its difference is marked on the label that is clicked to change
        // it.
        sim_->channels().set(0, DteFormat, 0x16); // 9600, even
        QVERIFY(compare().compareWithModem());
        QVERIFY(idleAgain());
        QVERIFY(compare().marks().isMarked(grid().ParityLabel[0]));
        // The click brings the label to E, the parity the modem already has. The marks go because
        // the configuration changed, without a second compare.
        QTest::mouseClick(grid().ParityLabel[0], Qt::LeftButton);
        QCOMPARE(grid().ParityLabel[0]->text(), QStringLiteral("E"));
        QVERIFY(compare().marks().empty());
    }

    void fileAndHistoryCompare_data() {
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("file") << true;
        QTest::newRow("history entry") << false;
    }
    void fileAndHistoryCompare() {
        QFETCH(bool, fromFile);
        // Starts from what the grid shows, so the two changes below are the only differences,
        // whichever way the configuration comes in.
        Configuration other = compare().gridConfiguration();
        other.set(4, TimeDtxField, 99);
        // The exclusive or flips one bit and leaves the byte's other options alone, so only the
        // Cts485 tick may be marked.
        other.set(1, ChannelOptions, other.at(1, ChannelOptions) ^ Cts485Bit);
        if (fromFile) {
            const QString path = data_->filePath(QStringLiteral("other.rmn"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(ToRmn(other)));
            file.close();
            // Queued before the menu entry is triggered, because the fake dialog answers from this
            // queue while the command runs.
            ui_.openAnswers.enqueue(path);
            toolsEntry("compareFile")->trigger();
            QCOMPARE(ui_.openPatterns.last(), QStringLiteral("*.rmn"));
            QCOMPARE(ui_.openTitles, QList<QString>{QStringLiteral("Compare with File")});
        } else {
            HistoryEntry entry;
            entry.setConfiguration(other);
            QVERIFY(form_.modemHistory().append(entry));
            HistoryWindow& window = form_.historyWindow();
            // The list is read again after the append. The history starts empty in each run, so
            // the first id listed is this entry.
            window.refresh();
            QVERIFY(window.selectEntry(window.listedIds().front()));
            window.findChild<QPushButton*>(QStringLiteral("markInGrid"))->click();
        }
        // How the other side is named, both on the message line and in the description of a marked
        // box.
        const QString other1 =
            fromFile ? QStringLiteral("file other.rmn") : QStringLiteral("the history entry");
        QCOMPARE(compare().marks().count(), 2);
        QCOMPARE(form_->statusLine().errMsg1(),
                 QStringLiteral("Compared with ") + other1 + QStringLiteral(": 2 fields differ"));
        QVERIFY(compare().marks().isMarked(grid().TimeDtx[4]));
        QVERIFY(compare().marks().isMarked(grid().Cts485[1]));
        QVERIFY(grid().TimeDtx[4]->accessibleDescription().startsWith(
            QStringLiteral("differs: ") + other1 + QStringLiteral(" has 99")));
        toolsEntry("clearMarks")->trigger();
        QVERIFY(compare().marks().empty());
    }

    // A file that cannot be read as a configuration gives one message box titled Compare, a false
    // result and no marks.
    void badFileIsRefused() {
        const QString path = data_->filePath(QStringLiteral("bad.rmn"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a configuration\r\n");
        file.close();
        ui_.openAnswers.enqueue(path);
        QVERIFY(!compare().compareWithFile());
        QCOMPARE(ui_.boxes.size(), 1);
        QCOMPARE(ui_.boxes[0].title, QStringLiteral("Compare"));
        QVERIFY(compare().marks().empty());
    }

    // A read and a write of the window each leave an entry; loading the read fills the grid.
    void historyOfTheWindowAndLoadingAnEntry() {
        // Each channel gets a value of its own, 30, 31 and so on, so channels that were mixed up
        // on the way would show.
        for (int c = 0; c < kChannelCount; ++c) {
            sim_->channels().set(c, TimeDtxField, static_cast<std::uint8_t>(30 + c));
        }
        QVERIFY(press(ctl::ReadData(*form_)));
        QVERIFY(press(ctl::WriteData(*form_)));
        const std::vector<HistoryEntry> entries = form_.modemHistory().newestFirst();
        // Newest first, so the write made last is entry 0 and the read is entry 1.
        QCOMPARE(entries.size(), std::size_t(2));
        QCOMPARE(entries[0].direction, LinkTransfer::Direction::Write);
        QCOMPARE(entries[1].direction, LinkTransfer::Direction::Read);
        QCOMPARE(entries[1].outcome, LinkTransfer::Outcome::Complete);
        QCOMPARE(entries[1].port, 1);

        for (int c = 0; c < kChannelCount; ++c) {
            // Overwrites the values just read, so that they can only come back from the history
            // entry.
            grid().TimeDtx[c]->setText(QStringLiteral("5"));
        }
        // Enabled by hand, as nothing was copied here. It has to stay enabled after a load of the
        // same band; loadOfAnotherBandAdoptsIt() checks the opposite case.
        ctl::paste(*form_)->setEnabled(true);
        HistoryWindow& window = form_.historyWindow();
        QVERIFY(window.selectEntry(entries[1].id));
        auto* load = window.findChild<QPushButton*>(QStringLiteral("loadIntoGrid"));
        QVERIFY(load->isEnabled());
        load->click();
        for (int c = 0; c < kChannelCount; ++c) {
            QCOMPARE(grid().TimeDtx[c]->text(), QString::number(30 + c));
            // Fields are numbered from 1, channels from 0.
            for (int f = 1; f <= kRecordFields; ++f) {
                QCOMPARE(form_.model().table.at(c, f), entries[1].configuration()->at(c, f));
            }
        }
        QVERIFY(ctl::paste(*form_)->isEnabled()); // the same band

        // Nothing is loaded while an exchange runs.
        ctl::ReadData(*form_)->click();
        QVERIFY(!form_.linkIdle());
        QVERIFY(!load->isEnabled());
        // The refusal is in applyConfiguration() itself, not only in the disabled button.
        QVERIFY(!form_.applyConfiguration(DefaultConfiguration(7)));
        QVERIFY(idleAgain());
        QVERIFY(load->isEnabled());
    }

    // A read that cannot be recorded (a folder in place of the history): the result stays on
    // the message line, and the help line says the history was not written.
    void historyNotWrittenIsToldOnTheStatusLine() {
        // A folder at the history's own path makes writing the file there fail, while the serial
        // exchange is not affected.
        QVERIFY(QDir().mkpath(form_.modemHistory().path()));
        QVERIFY(press(ctl::ReadData(*form_)));
        QCOMPARE(form_->statusLine().errMsg1(),
                 QStringLiteral("All Channels are succesfully read"));
        QVERIFY2(form_->statusLine().Info1()->text().startsWith(
                     QStringLiteral("The modem history was not written: ")),
                 qPrintable(form_->statusLine().Info1()->text()));
    }

    void loadOfAnotherBandAdoptsIt() {
        // Enabled first, so that the check below shows the load disabling it when the band
        // changes.
        ctl::paste(*form_)->setEnabled(true);
        QVERIFY(form_.applyConfiguration(DefaultConfiguration(7)));
        QCOMPARE(form_.model().currentBand, 7);
        QVERIFY(form_.modelSelection().entry(7)->isChecked());
        QVERIFY(!ctl::paste(*form_)->isEnabled());
        QCOMPARE(compare().gridConfiguration(), WriteForm(DefaultConfiguration(7)));
    }

    // The indicator shows only in remote mode, and after a remote exchange tells where it
    // reached; a remote compare leaves the grid alone.
    void remoteIndicatorFollowsTheMode() {
        // Runs the engine's timers at a fifth of their length, which keeps the exchange that gets
        // no answer short.
        engine().setTimerScale(0.2);
        RemoteIndicator& indicator = form_.remoteIndicator();
        auto* basic = form_->findChild<QLabel*>(QStringLiteral("RemoteIndicator1"));
        auto* advanced = form_->findChild<QLabel*>(QStringLiteral("RemoteIndicator2"));
        QVERIFY(basic && advanced);
        QCOMPARE(basic->parentWidget(), ctl::ReadData(*form_)->parentWidget());
        QCOMPARE(advanced->parentWidget(), ctl::ReadData2(*form_)->parentWidget());
        // isHidden() tells whether the label itself was hidden, even while the window is not on
        // screen. This test never shows the window, so isVisible() would be false in both modes.
        QVERIFY(basic->isHidden() && advanced->isHidden());
        // Kept to check that the mode is put in front of the button's own help and that the help
        // comes back unchanged in local mode.
        const QString writeHelp = ctl::WriteData2(*form_)->accessibleDescription();
        QVERIFY(!writeHelp.isEmpty());
        ctl::remoto(*form_)->trigger();
        QVERIFY(!basic->isHidden() && !advanced->isHidden());
        QCOMPARE(basic->text(), QStringLiteral("REMOTE MODE"));
        QVERIFY(spoken(basic).contains(QStringLiteral("REMOTE MODE")));
        QCOMPARE(ctl::WriteData2(*form_)->accessibleDescription(),
                 QStringLiteral("REMOTE MODE; ") + writeHelp);

        qz4tsim::DistantModemConfig config;
        // Address 20 and system code 5 are what the first exchange asks for. The second asks for
        // target 9, where no modem was added, and so ends with no answer.
        config.address = 20;
        config.systemCode = 5;
        config.band = 3;
        config.hopDelayMs = 5;
        qz4tsim::DistantModem* modem = sim_->addDistantModem(config);
        // The change is made in the distant modem, not in the one on the cable, so the mark on
        // channel index 3 shows which of them was read.
        modem->channels().set(3, TimeDtxField, 4);
        const Snapshot before = Snapshot::Of(form_);
        QVERIFY(remotely([this] { compare().compareWithModem(); }, "5", "20"));
        QVERIFY(Snapshot::Of(form_) == before);
        QVERIFY(compare().marks().isMarked(grid().TimeDtx[3]));
        const QString reached = QStringLiteral("REMOTE MODE\nRead from system 5, target 20");
        QCOMPARE(indicator.text(), reached);
        QCOMPARE(advanced->text(), reached);
        QVERIFY2(spoken(basic).contains(QStringLiteral("Read from system 5, target 20")),
                 qPrintable(spoken(basic)));

        QVERIFY(remotely([this] { ctl::WriteData(*form_)->click(); }, "5", "9"));
        QCOMPARE(basic->text(),
                 QStringLiteral("REMOTE MODE\nWritten to system 5, target 9: no answer"));

        // The label's line break becomes a full stop and a space in the description, and the
        // button's own help follows the semicolon.
        QVERIFY(ctl::ReadData(*form_)->accessibleDescription().startsWith(
            QStringLiteral("REMOTE MODE. Written to system 5, target 9: no answer; ")));
        ctl::locale(*form_)->trigger();
        QVERIFY(basic->isHidden() && advanced->isHidden());
        QCOMPARE(ctl::WriteData2(*form_)->accessibleDescription(), writeHelp);
    }

    void marksReadOnLightAndDarkBoxes() {
        // Light, dark and strongly coloured backgrounds: the mark's colour is worked out from the
        // palette's base, so a single fixed colour would not have to pass for all four.
        for (const QColor& base : {QColor(Qt::white), QColor(0x2a, 0x2a, 0x2a), QColor(Qt::black),
                                   QColor(0xe0, 0x60, 0x00)}) {
            QPalette palette;
            palette.setColor(QPalette::Base, base);
            QVERIFY(Theme::ContrastRatio(GridMarks::MarkColour(palette), base) >=
                    Theme::kGraphicContrast);
        }
    }

    // The labels fit beside the buttons of the window, whose size is fixed.
    void indicatorFitsTheWindow() {
        // The label heights mean something only once the window is on screen and laid out.
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        form_->modeActions().selectRemote();
        // The progress display is shown too, so the labels are measured with the least room left
        // to them.
        form_->progress().setShown(true);
        // Every part the text can have at once: a two-digit system, two stations on the way, a
        // three-digit target and the missing answer. It is set directly on the label, with no
        // exchange.
        const QString longest =
            QStringLiteral("REMOTE MODE\nWritten to system 63, via 255,17, target 255: no answer");
        for (const WindowTab tab : {BasicTab, AdvancedTab}) {
            ctl::SSTab1(*form_)->setCurrentIndex(tab);
            QLabel* label = form_.remoteIndicator().labels()[tab == BasicTab ? 0 : 1];
            label->setText(longest);
            // Lets the change of tab and text reach the layout before anything is measured.
            QApplication::processEvents();
            QVERIFY(label->isVisible());
            // heightForWidth() is the height the wrapped text needs at the label's present width;
            // a label lower than that would cut off its last line.
            QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                     qPrintable(QString::number(label->height())));
        }
    }

    // The Differences window is a dialog to a screen reader, its lines under a header row (the
    // band's under "Column"), and Escape closes it.
    void differencesWindowIsADialogWithAHeaderRow() {
        Configuration other = compare().gridConfiguration();
        // Always a band other than the grid's: 3 becomes 4, anything else becomes 3.
        other.band = other.band == 3 ? 4 : 3;
        other.set(2, TimeDtxField, 99);
        compare().compareWith(other, QStringLiteral("file x.rmn"));
        QPlainTextEdit* view = compare().differencesView();
        QWidget* window = view->window();
        QVERIFY(window->isVisible());
        QCOMPARE(QAccessible::queryAccessibleInterface(window)->role(), QAccessible::Dialog);
        const QStringList lines = view->toPlainText().split(QLatin1Char('\n'));
        // The header starts the source's name with a capital: "file x.rmn" heads its column as
        // "File x.rmn".
        QCOMPARE(lines.value(0), QStringLiteral("Channel\tColumn\tGrid\tFile x.rmn"));
        // The band belongs to no channel, so its line begins with an empty first cell and comes
        // before the channels' lines.
        QVERIFY2(lines.value(1).startsWith(QStringLiteral("\tModel (band)\t")),
                 qPrintable(lines.value(1)));
        QVERIFY2(lines.value(2).startsWith(QStringLiteral("Channel 3\t")),
                 qPrintable(lines.value(2)));
        // Sent to the text view and not to the window, as the view must not keep the key to
        // itself.
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    }
};

// Creates the application object and runs the private slots in the order they are declared. The
// .moc file is included below because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_MAIN(TestCompareEndToEnd)
#include "tst_compare_e2e.moc"
