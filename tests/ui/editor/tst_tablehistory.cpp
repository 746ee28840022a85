// Undo and redo of each kind of change of the table, none during an exchange, and the edits
// kept across a kill -9 of the program.
#include "Controls.h"
#include "FakeUi.h"
#include "LinkFakes.h"
#include "core/files/ConfigDocument.h"
#include "core/files/ConfigFormat.h"
#include "core/model/Defaults.h"
#include "link/keptedits/KeptEditsStore.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/FormConversion.h"
#include "ui/editor/ChannelCopyPaste.h"
#include "ui/editor/ChannelEditor.h"
#include "ui/editor/TableHistory.h"
#include "ui/files/ConfigFiles.h"
#include "ui/files/EditKeeper.h"
#include "ui/files/WindowDocument.h"
#include "ui/link/Form2.h"
#include "ui/model/ModelSelection.h"
#include "ui/shell/Form1.h"
#include "ui/shell/Main.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>
#include <QtTest>

#include <cstdio>
#include <functional>

namespace {

using Change = std::function<void(MainWindow&, FakeUi&)>;

// What the grid shows: every box's text, every check box's tick and state, the parities.
QStringList Shown(MainWindow& window) {
    ChannelGrid& grid = window->grid();
    grid.buildAdvancedPage();
    QStringList shown;
    std::vector<QWidget*> controls = grid.basicTabStops();
    const std::vector<QWidget*> advanced = grid.advancedTabStops();
    controls.insert(controls.end(), advanced.begin(), advanced.end());
    for (QWidget* control : controls) {
        if (auto* box = qobject_cast<QLineEdit*>(control)) {
            shown << box->text() + (box->isEnabled() ? "" : " (off)") +
                         (box->isReadOnly() ? " (locked)" : "");
        } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
            shown << QString::number(check->isChecked()) + QString::number(check->isEnabled());
        }
    }
    for (ClickableLabel* parity : grid.ParityLabel) {
        shown << parity->text();
    }
    return shown;
}

void Settle() {
    // Handling one event may post another, so a single pass could return before a chain of queued
    // work has finished.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

void Type(QLineEdit* box, const QString& text) {
    // Selecting everything makes the keys replace the old text instead of adding to it. The Tab
    // then moves focus away, which ends the edit as it would for a user.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
    Settle();
}

// The state to compare: the table as the grid shows it, its band and its port.
QString Line(const TableState& state) {
    // One text line covers the table, band and port together, so a single string comparison finds
    // a difference in any of them.
    return QString::fromStdString(qz4t::BuildConfigLine(state.table, state.band, state.port));
}

std::unique_ptr<FakePort> ModemPort(int band) {
    auto port = std::make_unique<FakePort>();
    // The third byte of a request is taken as a digit, so '3' asks ModemAnswer for 3. Requests
    // must therefore be at least three bytes long. The band is captured by value because the
    // lambda outlives this function.
    port->respond = [band](const QByteArray& request) {
        return ModemAnswer(band, request.at(2) - '0');
    };
    return port;
}

void ReadFromModem(MainWindow& window) {
    LinkEngine& engine = window.engine();
    QTest::mouseClick(ctl::ReadData(*window), Qt::LeftButton);
    QTRY_VERIFY(engine.Timer1()->isActive());
    for (int ticks = 0; ticks < 40 && !engine.idle(); ++ticks) {
        engine.tick();
    }
    QVERIFY(engine.idle());
    Settle();
}

} // namespace

class TableHistoryTest : public QObject {
    Q_OBJECT
    FakeUi ui_;
    MainWindow window_;
    // Holds the file saved by the label test and is deleted along with this object.
    QTemporaryDir dir_;

    TableHistory& history() { return window_.history(); }

private slots:
    void initTestCase() { ConfigureApplication(); }

    void init() {
        // A new fake drops dialog answers and recorded boxes left over from the previous test.
        ui_ = FakeUi();
        MainWindowOptions options;
        // The port answers for band 4, so a Read works without hardware.
        options.makeSerialPort = [] { return ModemPort(4); };
        window_ = CreateMainWindow(ui_, options);
        window_->show();
        // A closed pop-up menu may leave the window system's focus on its own window.
        window_->windowHandle()->requestActivate();
        // The tests send keys and shortcuts, which depend on focus, so nothing starts until this
        // window really has it.
        QTRY_COMPARE(QGuiApplication::focusWindow(), window_->windowHandle());
        Settle();
    }
    void cleanup() { window_.reset(); }

    void undoAndRedoEachKindOfChange_data() {
        QTest::addColumn<Change>("prepare");
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("name");
        const Change nothing = [](MainWindow&, FakeUi&) {};
        const Change copyEditedChannel1 = [](MainWindow& w, FakeUi&) {
            Type(w->grid().SysCode[0], QStringLiteral("99"));
            w.editor().copyPaste().Copy();
        };
        QTest::newRow("box edit") << nothing << Change([](MainWindow& w, FakeUi&) {
            Type(w->grid().SysCode[2], QStringLiteral("77"));
        }) << "Edit System Code, channel 3";
        QTest::newRow("check box") << nothing << Change([](MainWindow& w, FakeUi&) {
            QTest::mouseClick(w->grid().Cts485[1], Qt::LeftButton);
        }) << "Tick Flow Control, channel 2";
        QTest::newRow("check box with its rules") << nothing << Change([](MainWindow& w, FakeUi&) {
            QTest::mouseClick(w->grid().Broad[4], Qt::LeftButton);
        }) << "Untick Broad., channel 5";
        QTest::newRow("Paste") << copyEditedChannel1 << Change([](MainWindow& w, FakeUi&) {
            emit w->grid().LabelChan[5]->released(Qt::RightButton, QPoint(1, 1));
            QTRY_VERIFY(ctl::edit(*w)->isVisible());
            // Down to "Paste" and Enter, as from the keyboard.
            QTest::keyClick(ctl::edit(*w), Qt::Key_Down);
            QTest::keyClick(ctl::edit(*w), Qt::Key_Down);
            QCOMPARE(ctl::edit(*w)->activeAction(), ctl::paste(*w));
            QTest::keyClick(ctl::edit(*w), Qt::Key_Return);
            QTRY_VERIFY(!ctl::edit(*w)->isVisible());
            Settle();
        }) << "Paste";
        QTest::newRow("Paste to all channels")
            << copyEditedChannel1
            << Change([](MainWindow& w, FakeUi&) { ctl::paste_to_all(*w)->trigger(); })
            << "Paste to all channels";
        QTest::newRow("Load Default") << Change([](MainWindow& w, FakeUi&) {
            Type(w->grid().TimeDtx[3], QStringLiteral("12"));
        }) << Change([](MainWindow& w, FakeUi&) {
            QTest::mouseClick(ctl::LoadDef(*w), Qt::LeftButton);
        }) << "Load Default";
        QTest::newRow("model pick") << nothing << Change([](MainWindow& w, FakeUi&) {
            w.modelSelection().entry(1)->trigger();
        }) << "Model VX41 - VM41  (390-410 MHz)";
        QTest::newRow("Read") << nothing << Change([](MainWindow& w, FakeUi&) { ReadFromModem(w); })
                              << "Read from COM 1";
        QTest::newRow("Open") << nothing << Change([](MainWindow& w, FakeUi& ui) {
            const QString path = QDir::temp().filePath(QStringLiteral("site-a.rmn"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            qz4t::ChannelTable table;
            qz4t::FillDefaults(table, 2);
            table.set(3, qz4t::SysCodeField, 42);
            file.write(QByteArray::fromStdString(qz4t::BuildConfigLine(table, 2, 1)) + "\r\n");
            file.close();
            ui.openAnswers.enqueue(path);
            ctl::open(*w)->trigger();
            Settle();
            QFile::remove(path);
        }) << "Open site-a.rmn";
        QTest::newRow("history entry") << nothing << Change([](MainWindow& w, FakeUi&) {
            QVERIFY(w.applyConfiguration(qz4t::DefaultConfiguration(6)));
        }) << "Load from history";
    }
    void undoAndRedoEachKindOfChange() {
        QFETCH(Change, prepare);
        QFETCH(Change, change);
        QFETCH(QString, name);
        prepare(window_, ui_);
        const int steps = history().stack().count();
        const QString before = Line(history().current());
        const QStringList shownBefore = Shown(window_);
        const int bandBefore = window_.model().currentBand;
        ctl::paste(*window_)->setEnabled(true);

        change(window_, ui_);
        QCOMPARE(history().stack().count(), steps + 1);
        // Every replacement of the whole configuration keeps the paste rule: a copied channel
        // of another band is not to be pasted.
        QCOMPARE(ctl::paste(*window_)->isEnabled(), window_.model().currentBand == bandBefore);
        QCOMPARE(history().stack().undoText(), name);
        QCOMPARE(history().undoAction()->text(), QStringLiteral("&Undo ") + name);
        const QString after = Line(history().current());
        const QStringList shownAfter = Shown(window_);
        QVERIFY(after != before);

        // A closed pop-up menu may leave the window system's focus on its own window.
        window_->windowHandle()->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window_->windowHandle());
        window_->setFocus(); // the keys reach the window as a user's would
        QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier);
        Settle();
        QCOMPARE(Line(history().current()), before);
        QCOMPARE(Shown(window_), shownBefore);
        QCOMPARE(window_.model().currentBand, bandBefore);
        QVERIFY(window_.modelSelection().entry(bandBefore)->isChecked());
        // The table itself, not only the grid, holds the state again.
        window_.conversion().FormToTable();
        QCOMPARE(QString::fromStdString(qz4t::BuildConfigLine(
                     window_.model().table, window_.model().currentBand, window_.model().comPort)),
                 before);
        QCOMPARE(Line(history().current()), before);

        QTest::keyClick(window_.get(), Qt::Key_Y, Qt::ControlModifier);
        Settle();
        QCOMPARE(Line(history().current()), after);
        QCOMPARE(Shown(window_), shownAfter);
        QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Line(history().current()), after); // nothing more to redo
        QCOMPARE(history().stack().count(), steps + 1);
    }

    // Ctrl+Z in a box being typed in commits the edit and undoes it as a step.
    void undoKeyInTheBoxBeingEdited() {
        QLineEdit* box = window_->grid().ItsAdr[6];
        ctl::SSTab1(*window_)->setCurrentIndex(Form1::AdvancedTab);
        const QString shown = box->text();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("21"));
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        Settle();
        QCOMPARE(box->text(), shown);
        QCOMPARE(history().stack().count(), 1);
        QCOMPARE(history().stack().index(), 0);
        QCOMPARE(history().redoAction()->text(), QStringLiteral("&Redo Edit Its Addr, channel 7"));
    }

    // A box still being typed in that a command takes in while another program's window is
    // active: its edit is a step of its own, named for that box.
    void editTakenInWhileAnotherWindowIsActiveIsNamedForItsBox() {
        QLineEdit* box = window_->grid().TimeDtx[0];
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("41"));
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!box->hasFocus());
        window_.conversion().FormToTable();
        QCOMPARE(history().stack().undoText(), QStringLiteral("Edit Time DTX, channel 1"));
        QCOMPARE(int(window_.model().table.at(0, qz4t::TimeDtxField)), 41);
    }

    void nothingIsUndoneDuringAnExchange() {
        // An edit comes first so that there is something to undo. With an empty history the
        // disabled action would prove nothing about the exchange.
        Type(window_->grid().SysCode[0], QStringLiteral("55"));
        const QString edited = Line(history().current());
        EngineHold hold(window_.engine());
        QVERIFY(hold.held());
        QVERIFY(!history().undoAction()->isEnabled());
        // Called directly as well as through the shortcut, because a disabled action blocks only
        // the shortcut. undo() itself has to refuse.
        history().undo();
        QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier);
        Settle();
        QCOMPARE(Line(history().current()), edited);
        hold.release();
        Settle();
        QVERIFY(history().undoAction()->isEnabled());
        // The refused attempts must not have used up the step: once the hold is released, the same
        // edit can still be undone.
        history().undo();
        QVERIFY(Line(history().current()) != edited);
    }

    // The name of the file and its modified mark, for the eye and for a screen reader.
    void fileNameAndModifiedMark() {
        auto* label = Control<QLabel>(window_.get(), QStringLiteral("documentState"));
        QVERIFY(label);
        QCOMPARE(window_->windowTitle(), QStringLiteral("QZ4T Configuration Utility"));
        QCOMPARE(label->text(), QStringLiteral("Untitled"));
        Type(window_->grid().SysCode[1], QStringLiteral("8"));
        QCOMPARE(label->text(), QStringLiteral("Untitled *"));
        QCOMPARE(label->accessibleName(), QStringLiteral("Configuration file: Untitled, modified"));
        const QString path = dir_.filePath(QStringLiteral("site-b.rmn"));
        ui_.saveAnswers.enqueue(path);
        ctl::saveas(*window_)->trigger();
        Settle();
        QCOMPARE(label->text(), QStringLiteral("site-b.rmn"));
        QCOMPARE(label->accessibleName(), QStringLiteral("Configuration file: site-b.rmn"));
        history().undo(); // back to what is not in the file
        QCOMPARE(label->text(), QStringLiteral("site-b.rmn *"));
        history().redo();
        QCOMPARE(label->text(), QStringLiteral("site-b.rmn"));
        // A complete read makes the table the modem's: nothing unsaved.
        Type(window_->grid().SysCode[1], QStringLiteral("9"));
        ReadFromModem(window_);
        QCOMPARE(label->text(), QStringLiteral("site-b.rmn"));
        QVERIFY(!window_.keeper().modified());
        // A complete write of the grid does the same; a refused one leaves the mark.
        Type(window_->grid().SysCode[1], QStringLiteral("10"));
        LinkTransfer write;
        write.direction = LinkTransfer::Direction::Write;
        write.configuration = EditKeeper::ConfigurationOf(history().current());
        write.outcome = LinkTransfer::Outcome::Refused;
        emit window_.engine().transferEnded(write);
        QCOMPARE(label->text(), QStringLiteral("site-b.rmn *"));
        write.outcome = LinkTransfer::Outcome::Complete;
        emit window_.engine().transferEnded(write);
        QCOMPARE(label->text(), QStringLiteral("site-b.rmn"));
        QCOMPARE(history().stack().undoText(), QStringLiteral("Edit System Code, channel 2"));
    }

    // The document tells each change field by field: an edit its one field, a read every
    // field the modem holds otherwise, an undo the same fields back.
    void documentTellsWhatChanged() {
        WindowDocument& document = window_.document();
        QSignalSpy fields(&document, &WindowDocument::fieldChanged);
        QSignalSpy whole(&document, &WindowDocument::changed);
        Type(window_->grid().TimeDtx[2], QStringLiteral("44"));
        QCOMPARE(whole.count(), 1);
        QCOMPARE(fields.count(), 1);
        QCOMPARE(fields.at(0), (QVariantList{2, int(qz4t::TimeDtxField)}));
        QCOMPARE(document.sent().at(2, qz4t::TimeDtxField), 44);
        history().undo();
        QCOMPARE(fields.count(), 2);
        QCOMPARE(fields.at(1), (QVariantList{2, int(qz4t::TimeDtxField)}));
        fields.clear();
        ReadFromModem(window_);
        QVERIFY(fields.contains(QVariantList{3, int(qz4t::SysCodeField)})); // 44 from the modem
        QVERIFY(!fields.contains(QVariantList{3, int(qz4t::ChannelNumber)}));
        // The edit in progress is committed before a snapshot is taken.
        QLineEdit* box = window_->grid().SysCode[4];
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("33"));
        QCOMPARE(document.snapshot().table.at(4, qz4t::SysCodeField), 33);
        QCOMPARE(history().stack().undoText(), QStringLiteral("Edit System Code, channel 5"));
    }

    // An undo draws again the rows it changes, and only them (a frequency shown in a form of
    // its own stays as it is elsewhere); another band draws all.
    void undoRedrawsWhatChanged() {
        ChannelGrid& grid = window_->grid();
        Type(grid.TimeDtx[2], QStringLiteral("44"));
        grid.RxFreq[5]->setText(QStringLiteral("430.000.0"));
        const int steps = history().stack().count();
        history().undo();
        QCOMPARE(history().stack().count(), steps);
        QCOMPARE(grid.TimeDtx[2]->text(), QStringLiteral("10"));
        QCOMPARE(grid.RxFreq[5]->text(), QStringLiteral("430.000.0"));
        window_.modelSelection().entry(7)->trigger();
        history().undo(); // back to band 3: every row
        QCOMPARE(grid.RxFreq[5]->text(), QStringLiteral("430.000.00"));
    }

    // The file opened is part of what an undo takes back: a Save afterwards never writes the
    // configuration from before the Open into the file opened.
    void undoOfAnOpenTakesTheFileNameBack() {
        auto* label = Control<QLabel>(window_.get(), QStringLiteral("documentState"));
        Type(window_->grid().SysCode[1], QStringLiteral("8"));
        const QString path = dir_.filePath(QStringLiteral("site-b.rmn"));
        const QByteArray siteB =
            QByteArray::fromStdString(qz4t::ToRmn(qz4t::DefaultConfiguration(5)));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(siteB);
        file.close();
        ui_.openAnswers.enqueue(path);
        ctl::open(*window_)->trigger();
        Settle();
        QCOMPARE(window_.model().currentBand, 5);
        QCOMPARE(label->text(), QStringLiteral("site-b.rmn"));

        QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window_.model().currentBand, 3);
        QCOMPARE(label->text(), QStringLiteral("Untitled *"));
        QVERIFY(!ctl::save(*window_)->isEnabled());
        QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), siteB);
        file.close();

        QTest::keyClick(window_.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(window_.model().currentBand, 5);
        QCOMPARE(label->text(), QStringLiteral("site-b.rmn"));
        QVERIFY(ctl::save(*window_)->isEnabled());
    }

    // Only a complete read replaces the configuration: one refused half-way or one whose port
    // cannot be opened changes nothing, adds no step and leaves no mark. The port chosen is a
    // step of its own.
    void failedReadLeavesTheDocumentAlone() {
        window_.reset();
        FakePort* port = nullptr;
        MainWindowOptions options;
        options.makeSerialPort = [&port] {
            auto made = std::make_unique<FakePort>();
            made->respond = [](const QByteArray& request) {
                const int channel = request.at(2) - '0';
                return channel < 3 ? ModemAnswer(4, channel) : QByteArray("\x02garbage\r");
            };
            port = made.get();
            return made;
        };
        window_ = CreateMainWindow(ui_, options);
        window_->show();
        auto* label = Control<QLabel>(window_.get(), QStringLiteral("documentState"));
        QTimer::singleShot(0, this, [] {
            if (auto* dialog = qobject_cast<Form2*>(QApplication::activeModalWidget())) {
                dialog->List1->setCurrentItem(dialog->List1->topLevelItem(1));
                dialog->SelComOk->click();
            }
        });
        ctl::configport(*window_)->trigger();
        QCOMPARE(window_.model().comPort, 2);
        QCOMPARE(history().stack().undoText(), QStringLiteral("Serial port COM 2"));
        const int steps = history().stack().count();
        const QString shown = label->text();
        const qz4t::ChannelTable table = window_.model().table;

        ReadFromModem(window_); // refused at channel 3
        QVERIFY(window_.model().table == table);
        QCOMPARE(window_.model().currentBand, 3);
        port->failure = FakePort::Failure{FakePort::Op::Open, port->opens, 8002};
        port->opened = false;
        QTest::mouseClick(ctl::ReadData(*window_), Qt::LeftButton);
        QTRY_VERIFY(window_.engine().idle());
        Settle();
        QVERIFY(window_.model().table == table);
        QCOMPARE(history().stack().count(), steps);
        QCOMPARE(label->text(), shown);
    }

    // A file handed over by a second start while an exchange runs waits for its end.
    void fileHandedOverDuringAnExchangeOpensAfterIt() {
        const QString path = dir_.filePath(QStringLiteral("handed.rmn"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(qz4t::ToRmn(qz4t::DefaultConfiguration(5))));
        file.close();
        LinkEngine& engine = window_.engine();
        QTest::mouseClick(ctl::ReadData(*window_), Qt::LeftButton);
        QTRY_VERIFY(engine.Timer1()->isActive());
        window_.openHandedOver(path);
        Settle();
        QCOMPARE(window_.configFiles().CurrentFileName(), QString());
        for (int ticks = 0; ticks < 40 && !engine.idle(); ++ticks) {
            engine.tick();
        }
        QVERIFY(engine.idle());
        QCOMPARE(window_.model().currentBand, 4); // the modem's, read completely
        QTRY_COMPARE(window_.configFiles().CurrentFileName(), path);
        QCOMPARE(window_.model().currentBand, 5);
    }

    // Edits brought back at start are not replaced by a file given at start (a double-click
    // in a file manager): the file is named as not opened. Discarded edits let it open.
    void keptEditsWinOverAFileGivenAtStart() {
        const QString kept = dir_.filePath(QStringLiteral("kept-edits.json"));
        const QString other = dir_.filePath(QStringLiteral("other.rmn"));
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(qz4t::ToRmn(qz4t::DefaultConfiguration(5))));
        file.close();
        for (const bool restore : {true, false}) {
            window_.reset();
            {
                FakeUi ui;
                MainWindowOptions options;
                options.keptEditsPath = kept;
                MainWindow killed = CreateMainWindow(ui, options);
                killed->show();
                killed->windowHandle()->requestActivate();
                QTRY_COMPARE(QGuiApplication::focusWindow(), killed->windowHandle());
                Type(killed->grid().SysCode[2], QStringLiteral("12"));
                QVERIFY(QFile::exists(kept));
            } // gone as after a kill: the kept copy stays
            FakeUi ui;
            ui.answers.enqueue(restore ? UiServices::Answer::Yes : UiServices::Answer::No);
            MainWindowOptions options;
            options.keptEditsPath = kept;
            MainWindow window = CreateMainWindow(ui, options);
            window.startUp(other);
            QCOMPARE(ui.boxes.size(), restore ? 2 : 1);
            if (restore) {
                QCOMPARE(ui.boxes.at(1).title, QStringLiteral("File not opened"));
                QVERIFY(ui.boxes.at(1).text.contains(QStringLiteral("other.rmn")));
                QCOMPARE(window->grid().SysCode[2]->text(), QStringLiteral("12"));
                QCOMPARE(window.model().currentBand, 3);
                QVERIFY(window.keeper().modified());
                QVERIFY(QFile::exists(kept));
            } else {
                QCOMPARE(window.model().currentBand, 5);
                QVERIFY(!QFile::exists(kept));
            }
        }
    }

    // Start, edit, kill -9, start again, accept: the same table. Declining removes the copy.
    void keptEditsSurviveAKill() {
        const QString kept = KeptEditsStore::defaultPath();
        QFile::remove(kept);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QZ4T_KEPT_EDITS_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QString line;
        for (int i = 0; i < 100 && line.isEmpty(); ++i) {
            child.waitForReadyRead(100);
            if (child.canReadLine()) {
                line = QString::fromLatin1(child.readLine()).trimmed();
            }
        }
        QVERIFY2(line.startsWith(QStringLiteral("rMn")), qPrintable(line));
        // The edits are kept at most once a second while the user types: a second on, both are.
        QTest::qWait(EditKeeper::kKeepEveryMs + 300);
        child.kill(); // SIGKILL: nothing of the program runs after this
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFile::exists(kept));

        for (const bool accept : {true, false}) {
            window_.reset();
            FakeUi ui;
            ui.answers.enqueue(accept ? UiServices::Answer::Yes : UiServices::Answer::No);
            MainWindowOptions options;
            options.keptEditsPath = kept;
            MainWindow window = CreateMainWindow(ui, options);
            const QString fill = Line(window.history().current());
            QCOMPARE(window.offerKeptEdits(), accept);
            QCOMPARE(ui.boxes.size(), 1);
            QCOMPARE(ui.boxes.at(0).buttons, UiServices::Buttons::RestoreDiscard);
            QVERIFY(ui.boxes.at(0).text.contains(QStringLiteral("2 field(s) differ")));
            QVERIFY(ui.boxes.at(0).text.contains(QStringLiteral("factory defaults")));
            if (accept) {
                QCOMPARE(Line(window.history().current()), line);
                QCOMPARE(window->grid().SysCode[2]->text(), QStringLiteral("77"));
                QVERIFY(window->grid().Cts485[1]->isChecked());
                QVERIFY(window.keeper().modified());
                QVERIFY(QFile::exists(kept)); // still unsaved
                window.history().undo();      // one step back to the start-up fill
                QCOMPARE(Line(window.history().current()), fill);
                window.history().redo();
                QCOMPARE(Line(window.history().current()), line);
            } else {
                QCOMPARE(Line(window.history().current()), fill);
                QVERIFY(!QFile::exists(kept));
            }
        }
        // Once declined, the next start offers nothing.
        FakeUi ui;
        MainWindowOptions options;
        options.keptEditsPath = kept;
        MainWindow window = CreateMainWindow(ui, options);
        QVERIFY(!window.offerKeptEdits());
        QVERIFY(ui.boxes.isEmpty());
    }
};

// The program killed by the test above: the window with its kept edits, two edits made as a
// user makes them, then the table's line on stdout, and it waits to be killed.
int RunKeptEditsChild(int argc, char** argv) {
    QApplication app(argc, argv);
    ConfigureApplication();
    FakeUi ui;
    MainWindowOptions options;
    options.keptEditsPath = KeptEditsStore::defaultPath();
    MainWindow window = CreateMainWindow(ui, options);
    window->show();
    // A zero timer runs the edits once the event loop has started. Capturing the window by
    // reference works because it lives until exec() returns.
    QTimer::singleShot(0, window.get(), [&window] {
        window->activateWindow();
        Type(window->grid().SysCode[2], QStringLiteral("77"));
        QTest::mouseClick(window->grid().Cts485[1], Qt::LeftButton);
        // The field being typed when the program dies is the one thing lost.
        window->grid().SysCode[3]->setFocus();
        QTest::keyClicks(window->grid().SysCode[3], QStringLiteral("5"));
        // Prints the recorded state, because the parent compares this line with the restored
        // table, which lacks the unfinished "5".
        std::printf("%s\n", Line(window.history().recorded()).toLatin1().constData());
        // Output to a pipe is buffered. Without the flush the parent would wait for a line that
        // the kill then destroys.
        std::fflush(stdout);
    });
    return QApplication::exec();
}

int main(int argc, char** argv) {
    // Tested before anything else, because a child that went on to run the tests would start a
    // child of its own. This branch is also why the file has its own main() instead of QTEST_MAIN.
    if (qEnvironmentVariableIsSet("QZ4T_KEPT_EDITS_CHILD")) {
        return RunKeptEditsChild(argc, argv);
    }
    QApplication app(argc, argv);
    TableHistoryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tablehistory.moc"
