// Tools > Find Modems... and File > Export PDF... of the main window against the simulated
// radio network, driven as a user drives them: the survey's boxes and their refusals, the list
// filling as modems answer, a row read into the grid as one undo step, the CSV export, and the
// sheet of what the grid shows, read back from the PDF with pdftotext.

#include "Controls.h"
#include "FakeUi.h"

#include "core/files/ConfigSheet.h"
#include "core/model/ChannelTable.h"
#include "link/engine/LinkEngine.h"
#include "link/history/HistoryStore.h"
#include "link/port/PortMap.h"
#include "link/port/SerialPort.h"
#include "link/port/SystemSerialPort.h"
#include "link/simulator/SimulatorMode.h"
#include "sim/ModemSimulator.h"
#include "ui/base/Announcer.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/StatusLine.h"
#include "ui/editor/TableHistory.h"
#include "ui/remote/RemoteController.h"
#include "ui/sheet/SheetCommands.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"
#include "ui/survey/SurveyDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

using namespace qz4t;

// Runs the main window over a simulated modem network reached through a mapped COM 1, and drives
// it with real key and mouse events. Before each test a new simulator, the port mapping and a new
// window are set up in that order, and afterwards they are taken down starting with the window. A
// test adds distant modems, works the survey or sheet commands, waits for the link engine to go
// idle, then compares the widgets, the simulator's counters and the written files. Two tests
// replace the prepared window with one built from other options.
class TestSurveyEndToEnd : public QObject {
    Q_OBJECT

    static constexpr double kTimerScale = 0.1;
    // An upper bound in real milliseconds, not scaled by kTimerScale. The waits return as soon as
    // their condition holds, so only a failing test takes this long.
    static constexpr int kTimeoutMs = 15000;

    // Kept for the whole run: init does not renew it, so boxes and queued answers left by one test
    // are still there in the next.
    FakeUi ui_;
    QTemporaryDir dir_;
    std::unique_ptr<ModemSimulator> sim_;
    // Empty until init fills it. The arrow reaches the Form1 inside, the dot the parts around it
    // such as engine, model and history. Declared last, it is destroyed first, before the
    // simulator, folder and FakeUi it works with.
    MainWindow form_;

    LinkEngine& engine() { return form_.engine(); }

    // Needs the simulator that init makes. The system code is fixed at 1, so a test must enter
    // system 1 to reach these modems; only address and band differ. The short hop delay keeps a
    // survey quick. Use the returned pointer only while sim_ lives.
    qz4tsim::DistantModem* addModem(int address, int band) {
        qz4tsim::DistantModemConfig config;
        config.address = address;
        config.systemCode = 1;
        config.band = band;
        config.hopDelayMs = 5;
        return sim_->addDistantModem(config);
    }

    // Tools > Find Modems..., as the menu opens it.
    SurveyDialog* openSurvey() {
        // Menu and action are looked up by object name, so a changed caption does not matter. If
        // either is absent the result is null, which the callers check before they use the dialog.
        QMenu* tools = form_->menuBar()->findChild<QMenu*>(QStringLiteral("tools"));
        QAction* find = tools ? tools->findChild<QAction*>(QStringLiteral("findModems")) : nullptr;
        if (!find) {
            return nullptr;
        }
        find->trigger();
        // Looked up straight after the trigger, so the action has to create the dialog before it
        // returns and must not block in a modal loop.
        return form_->findChild<SurveyDialog*>(QStringLiteral("SurveyDialog"));
    }

    // Clears first, as a box may open with a value in it, then sends key events so that the box
    // handles the text as typed input. An empty text just leaves the box empty.
    static void type(QLineEdit* box, const QString& text) {
        box->clear();
        QTest::keyClicks(box, text);
    }

    // A cell without an item becomes an empty string, so the list has one entry per column and an
    // index such as [3] keeps its meaning in a half-filled row.
    static QStringList row(const QTableWidget* table, int r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c) {
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
        }
        return cells;
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        sim_ = std::make_unique<ModemSimulator>(3);
        sim_->setPacing(false);
        QVERIFY(sim_->start());
        // The device path comes from the running simulator, so start has to come before this. From
        // here COM 1 means that device, and the window made below finds it there.
        PortMap::setOverride(1, sim_->devicePath());
        MainWindowOptions options;
        // The window gets the system's own serial port code, so the bytes really pass through the
        // simulator's device.
        options.makeSerialPort = [] { return MakeSystemSerialPort(); };
        options.printModule = QStringLiteral(QZ4T_PRINT_MODULE);
        form_ = CreateMainWindow(ui_, options);
        // Cuts the engine's waits to a tenth: one of 1000 ms lasts 100 ms. The modems added by
        // addModem answer well inside that, with 5 ms per hop.
        engine().setTimerScale(kTimerScale);
        form_->show();
    }
    // The window goes before the simulator so that its engine does not lose the far end of an open
    // port. May be called twice in a row, as the run.sh test does by calling it before Qt Test
    // does.
    void cleanup() {
        form_.reset();
        sim_.reset();
        PortMap::clearOverride(1);
    }

    void findsTheModemsAndReadsOneIntoTheGrid() {
        qz4tsim::DistantModem* two = addModem(2, 3);
        qz4tsim::DistantModem* five = addModem(5, 7);
        addModem(9, 1);
        SurveyDialog* dialog = openSurvey();
        QVERIFY(dialog && dialog->isVisible());
        type(dialog->R_System, QStringLiteral("1"));
        type(dialog->R_Digi, QStringLiteral("5,17"));
        // Expands to the four targets 2, 4, 5 and 9. No modem has address 4, so the survey sends
        // four frames but lists three rows.
        type(dialog->R_Targets, QStringLiteral("2,4-5,9"));
        type(dialog->R_PwSavOff, QStringLiteral("0"));
        QStringList heard;
        connect(&dialog->announcer(), &Announcer::announced, this,
                [&heard](const QString& text) { heard << text; });
        form_.modemHistory().reload();
        // The history may already hold entries from earlier runs, so the test counts from here:
        // the three reads land at recorded, recorded + 1 and recorded + 2, and the middle one is
        // target 5.
        const std::size_t recorded = form_.modemHistory().entries().size();
        QTest::mouseClick(dialog->SurveyStart, Qt::LeftButton);

        // The list fills while the survey runs; the rest of the window waits for the link.
        QVERIFY(
            QTest::qWaitFor([&] { return dialog->SurveyResults->rowCount() == 1; }, kTimeoutMs));
        // One row means target 2 has answered and others are still to come. Until the survey ends
        // it holds the link, so neither a read nor a second survey may be started.
        QVERIFY(dialog->running());
        QVERIFY(!ctl::ReadData(*form_)->isEnabled());
        QVERIFY(!dialog->SurveyStart->isEnabled());
        QVERIFY2(dialog->SurveyProgress->format().contains(QStringLiteral("s left")),
                 qPrintable(dialog->SurveyProgress->format()));
        // Waits for both: the dialog must have finished its list and the engine must have let go
        // of the link before the Read button can be expected back.
        QVERIFY(QTest::qWaitFor([&] { return !dialog->running() && engine().idle(); }, kTimeoutMs));
        QVERIFY(ctl::ReadData(*form_)->isEnabled());

        QCOMPARE(dialog->SurveyResults->rowCount(), 3);
        QCOMPARE(row(dialog->SurveyResults, 0).mid(0, 3),
                 (QStringList{"2", "3", "VX44 - VM44  (430-450 MHz)"}));
        QCOMPARE(row(dialog->SurveyResults, 1).mid(0, 3),
                 (QStringList{"5", "7", "VX43 - VM43  (436 MHz)"}));
        QCOMPARE(row(dialog->SurveyResults, 2).mid(0, 2), (QStringList{"9", "1"}));
        QVERIFY(row(dialog->SurveyResults, 1)[3].toInt() >= 0);
        QVERIFY(
            dialog->SurveyFound->text().startsWith(QStringLiteral("Modem at target 9: band 1")));
        // A screen reader heard each modem as it was found.
        QCOMPARE(heard.size(), 3);
        QVERIFY(heard[0].startsWith(QStringLiteral("Modem at target 2: band 3, VX44 - VM44")));
        QVERIFY(heard[1].startsWith(QStringLiteral("Modem at target 5: band 7")));
        // One frame per target, through the digipeaters.
        QCOMPARE(sim_->remoteFrameCount(), 4);
        QCOMPARE(two->readRequests(), 1);
        QCOMPARE(five->lastPath(), (std::vector<int>{5, 17}));
        // Each configuration read is a remote read of the modem history.
        QCOMPARE(form_.modemHistory().entries().size(), recorded + 3);
        QCOMPARE(form_.modemHistory().entries()[recorded + 1].remoteTarget, 5);
        // The grid is untouched so far.
        QCOMPARE(form_.model().currentBand, 3);
        // Taken before the row is read, so that the later count shows exactly one added step.
        const int steps = form_.history().stack().count();

        // The CSV of the list.
        const QString csv = dir_.filePath(QStringLiteral("found.csv"));
        // The answer must be queued before the click, because the export asks for its file name
        // while the click is being handled.
        ui_.saveAnswers.enqueue(csv);
        QTest::mouseClick(dialog->SurveyExport, Qt::LeftButton);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        // Five pieces: the heading, one line each for targets 2, 5 and 9, and the empty piece
        // after the last line break. The silent target 4 has no line.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("Target,Answered,Band,Model,ReplyMs"));
        QVERIFY(lines[2].startsWith(QStringLiteral("5,yes,7,VX43 - VM43  (436 MHz),")));

        // Enter on the row of target 5 reads it into the grid, one step of the undo history.
        dialog->SurveyResults->setFocus();
        dialog->SurveyResults->setCurrentCell(1, 0);
        QTest::keyClick(dialog->SurveyResults, Qt::Key_Return);
        // An idle link alone does not show that the new table has reached the model, so the band
        // is awaited too. It changes from 3 to 7, the band of the modem at target 5.
        QVERIFY(QTest::qWaitFor([&] { return engine().idle() && form_.model().currentBand == 7; },
                                kTimeoutMs));
        QCOMPARE(five->readRequests(), 2);
        QCOMPARE(form_->grid().ItsAdr[0]->text(), QStringLiteral("5"));
        // The read leaves the survey's entries in the remote state, with the single target 5 in
        // place of the list, so the state names the modem whose table is shown.
        const RemoteState& remote = form_.remote().state();
        QCOMPARE(remote.RemoteSystemText, std::string("1"));
        QCOMPARE(remote.RemoteDigiText, std::string("5,17"));
        QCOMPARE(remote.RemoteTargetText, std::string("5"));
        QCOMPARE(remote.RemotePwSavOffText, std::string("0"));
        // The read replaces a whole table, yet adds one step. A single undo therefore brings back
        // both band 3 and the former address 1.
        QCOMPARE(form_.history().stack().count(), steps + 1);
        form_.history().stack().undo();
        QCOMPARE(form_.model().currentBand, 3);
        QCOMPARE(form_->grid().ItsAdr[0]->text(), QStringLiteral("1"));

        // A double-click on the row of target 9 does the same.
        const QRect cell = dialog->SurveyResults->visualItemRect(dialog->SurveyResults->item(2, 0));
        // visualItemRect gives viewport coordinates, so the mouse events go to the viewport and
        // not to the table itself.
        QTest::mouseClick(dialog->SurveyResults->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(dialog->SurveyResults->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(QTest::qWaitFor([&] { return engine().idle() && form_.model().currentBand == 1; },
                                kTimeoutMs));
        QCOMPARE(form_->grid().ItsAdr[0]->text(), QStringLiteral("9"));
    }

    // The network ./scripts/run.sh starts (and the README shows): a survey finds its three
    // modems. Their delays are the simulator's own (up to 400 ms per hop), so the answer
    // waits are kept at half their length.
    void theNetworkOfRunShFindsThreeModems() {
        // Takes down what init prepared, so that SimulatorMode can bring its own simulator,
        // started from the script's options.
        cleanup();
        QFile script(QStringLiteral(QZ4T_SOURCE_DIR "/scripts/run.sh"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        QStringList arguments{"qz4t"};
        // The value runs up to the next space or line end. Only the distant-modem options are
        // collected; with the program name at index 0 the list has 1 + 3 = 4 entries.
        const QRegularExpression option(QStringLiteral("--simulator-distant=[^ \\\n]+"));
        for (auto m = option.globalMatch(QString::fromUtf8(script.readAll())); m.hasNext();) {
            arguments << m.next().captured(0);
        }
        QCOMPARE(arguments.size(), 4);
        SimulatorMode mode;
        QVERIFY(mode.start(arguments));
        mode.simulator()->setPacing(false);
        form_ = CreateMainWindow(ui_);
        // At a tenth, the engine would give up before a modem with 400 ms per hop could answer.
        engine().setTimerScale(0.5);
        form_->show();
        SurveyDialog* dialog = openSurvey();
        QVERIFY(dialog);
        type(dialog->R_System, QStringLiteral("1"));
        type(dialog->R_Targets, QStringLiteral("2,5,9"));
        QTest::mouseClick(dialog->SurveyStart, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !dialog->running() && engine().idle(); }, kTimeoutMs));
        QCOMPARE(dialog->SurveyResults->rowCount(), 3);
        QCOMPARE(row(dialog->SurveyResults, 0).mid(0, 2), (QStringList{"2", "3"}));
        QCOMPARE(row(dialog->SurveyResults, 1).mid(0, 2), (QStringList{"5", "7"}));
        QCOMPARE(row(dialog->SurveyResults, 2).mid(0, 2), (QStringList{"9", "1"}));
        // The hop delays are not scaled with the engine's timers, so the reply time of target 9
        // still shows them in full.
        QVERIFY(row(dialog->SurveyResults, 2)[3].toInt() >= 400);
        // The window is a member but mode is local, so the window has to go here, before mode and
        // its simulator end with the function.
        form_.reset();
    }

    // The address dialog's checks and messages, the target list in the target's place; the
    // refused box is cleared and has the focus, and nothing is sent.
    void refusedEntriesSendNothing_data() {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("digi");
        QTest::addColumn<QString>("targets");
        QTest::addColumn<QString>("pwSavOff");
        // The object name of the box to be refused, used to find it in the dialog. The message
        // column needs to hold just a part of the text shown.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("message");
        const QString address =
            QStringLiteral("Incorrect parameter, allowed value: number from 1 to 255");
        QTest::newRow("system 64") << "64"
                                   << ""
                                   << "1-3"
                                   << "0"
                                   << "R_System"
                                   << "Incorrect parameter, allowed value: number from 0 to 63";
        QTest::newRow("target 0") << "1"
                                  << ""
                                  << "0"
                                  << "0"
                                  << "R_Targets" << address;
        QTest::newRow("target 256") << "1"
                                    << ""
                                    << "256"
                                    << "0"
                                    << "R_Targets" << address;
        QTest::newRow("5-3") << "1"
                             << ""
                             << "5-3"
                             << "0"
                             << "R_Targets"
                             << "Incorrect target list, a range runs from the lower address to "
                                "the higher";
        QTest::newRow("x") << "1"
                           << ""
                           << "x"
                           << "0"
                           << "R_Targets"
                           << "Incorrect target list";
        QTest::newRow("pwsavoff") << "1"
                                  << ""
                                  << "1"
                                  << "241"
                                  << "R_PwSavOff"
                                  << "Incorrect parameter, allowed value: number from 0 to 240";
        // An empty box is refused like a number out of range; it does not stand for 0.
        QTest::newRow("pwsavoff empty") << "1"
                                        << ""
                                        << "1"
                                        << ""
                                        << "R_PwSavOff"
                                        << "number from 0 to 240";
        QTest::newRow("digi") << "1"
                              << "5,,7"
                              << "1"
                              << "0"
                              << "R_Digi" << address;
        // Each of the nine addresses lies within 1 to 255, so it is their number that is refused,
        // with the same message as a bad address.
        QTest::newRow("nine digipeaters") << "1"
                                          << "1,2,3,4,5,6,7,8,9"
                                          << "1"
                                          << "0"
                                          << "R_Digi" << address;
    }
    void refusedEntriesSendNothing() {
        QFETCH(QString, system);
        QFETCH(QString, digi);
        QFETCH(QString, targets);
        QFETCH(QString, pwSavOff);
        QFETCH(QString, box);
        QFETCH(QString, message);
        // A modem that could answer on system 1, so the silence checked below comes from the
        // refusal and not from an empty network.
        addModem(1, 3);
        SurveyDialog* dialog = openSurvey();
        QVERIFY(dialog);
        type(dialog->R_System, system);
        type(dialog->R_Digi, digi);
        type(dialog->R_Targets, targets);
        type(dialog->R_PwSavOff, pwSavOff);
        QTest::mouseClick(dialog->SurveyStart, Qt::LeftButton);
        QVERIFY(engine().idle());
        QVERIFY2(dialog->SurveyMessage->text().contains(message),
                 qPrintable(dialog->SurveyMessage->text()));
        QCOMPARE(form_->statusLine().errMsg1(), dialog->SurveyMessage->text());
        auto* refused = dialog->findChild<QLineEdit*>(box);
        QVERIFY(refused->text().isEmpty());
        // Asks the dialog for its own focus box, which does not depend on the dialog being the
        // active window.
        QCOMPARE(dialog->focusWidget(), refused);
        // Gives a frame sent by mistake time to reach the simulator before it is counted. The
        // count starts at zero, as the simulator is new for each test.
        QTest::qWait(50);
        QCOMPARE(sim_->remoteFrameCount(), 0);
    }

    void stopEndsTheSurvey() {
        SurveyDialog* dialog = openSurvey();
        QVERIFY(dialog);
        type(dialog->R_System, QStringLiteral("1"));
        // 31 addresses without a modem, so the survey is sure to be still running when Stop is
        // clicked.
        type(dialog->R_Targets, QStringLiteral("10-40"));
        QTest::mouseClick(dialog->SurveyStart, Qt::LeftButton);
        QVERIFY(dialog->running());
        QTest::mouseClick(dialog->SurveyStop, Qt::LeftButton);
        QVERIFY(!dialog->running());
        QVERIFY(engine().idle());
        QVERIFY(ctl::ReadData(*form_)->isEnabled());
        // The first target's frame may or may not have arrived before the stop; none of the other
        // 30 may follow.
        QCOMPARE(sim_->remoteFrameCount() <= 1, true);
    }

    // File > Print...: the notes, then the printer dialog (here printing to a PDF file).
    void printGoesThroughThePrintDialog() {
        const QString pdf = dir_.filePath(QStringLiteral("printed.pdf"));
        bool printDialogShown = false;
        // Queued before the trigger, which does not return while its dialogs are open. The timer
        // fires inside the notes dialog's event loop.
        QTimer::singleShot(0, this, [&] {
            if (auto* notes = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                notes->setTextValue(QStringLiteral("Printed notes"));
                // Queued before the notes are accepted, so it fires in the loop of the next
                // dialog, the printer's.
                QTimer::singleShot(0, this, [&] {
                    if (auto* dialog =
                            qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                        printDialogShown = true;
                        for (auto* box : dialog->findChildren<QLineEdit*>()) {
                            if (box->objectName() == QLatin1String("filename")) {
                                box->setText(pdf);
                            }
                        }
                        // Set on the printer as well as in the box, so that both name the same
                        // file when the dialog is accepted.
                        dialog->printer()->setOutputFileName(pdf);
                        dialog->accept();
                    }
                });
                notes->accept();
            }
        });
        form_.sheet().printAction()->trigger();
        QVERIFY(printDialogShown);
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
        QVERIFY(pdftotext.waitForFinished(10000) && pdftotext.exitCode() == 0);
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("Printed notes")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Band 3: VX44 - VM44")));
    }

    // Without its module (a broken installation) File > Print... says why, and asks nothing.
    void printWithoutItsModuleSaysWhy() {
        MainWindowOptions options;
        options.printModule = dir_.filePath(QStringLiteral("libqz4t-print.so"));
        // Replaces the window from init. The path lies in the test's empty folder, so there is no
        // module to load.
        form_ = CreateMainWindow(ui_, options);
        bool asked = false;
        // If a dialog did open, the trigger below would block; this closes it and records that it
        // was there.
        QTimer::singleShot(0, this, [&asked] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                asked = true;
                dialog->close();
            }
        });
        // FakeUi is shared by the tests, so older boxes must go before the count of one means
        // anything.
        ui_.boxes.clear();
        form_.sheet().printAction()->trigger();
        QVERIFY(!asked);
        QCOMPARE(ui_.boxes.size(), 1);
        QCOMPARE(ui_.boxes.front().title, QStringLiteral("Print"));
        QVERIFY2(ui_.boxes.front().text.startsWith(QStringLiteral("Printing is not available: ")),
                 qPrintable(ui_.boxes.front().text));
        QVERIFY(ui_.boxes.front().text.contains(options.printModule));
    }

    // File > Export PDF...: the sheet of the configuration as the grid shows it (an edit not
    // yet committed included), every value in its table and row, and the notes asked for.
    void exportPdfHoldsWhatTheGridShows() {
        qz4tsim::DistantModem* modem = addModem(6, 4);
        // Row 2 is Channel 3 on the sheet, where the last check of this test looks for the 42.
        modem->channels().set(2, TimeDtxField, 42);
        // Options the grid's rules act on: Ack with its repetitions, Echo, Ack beside Broad.
        modem->channels().set(1, ChannelOptions, 0x02);
        modem->channels().set(5, ChannelOptions, 0x04);
        modem->channels().set(6, ChannelOptions, 0x03);
        modem->channels().set(6, RepeatField, 4);
        form_->modeActions().selectRemote();
        // Fills in what a confirmed remote dialog would leave behind, so the read can start
        // without opening it. All of it must be set before readConfirmed.
        form_.remote().state().RemoteSystemText = "1";
        form_.remote().state().RemoteTargetText = "6";
        form_.remote().state().RemotePwSavOffText = "0";
        form_.remote().state().RemoteDialogResult = RemoteState::kDialogConfirmed;
        form_.remote().readConfirmed();
        QVERIFY(QTest::qWaitFor([&] { return engine().idle(); }, kTimeoutMs));
        QCOMPARE(form_.model().currentBand, 4);
        // Sets the text without leaving the box, so the edit is not committed. Index 3 is Channel
        // 4, whose line on the sheet must hold 77 to match the grid below.
        form_->grid().TarAdr[3]->setText(QStringLiteral("77"));

        const QString pdf = dir_.filePath(QStringLiteral("sheet.pdf"));
        ui_.saveAnswers.enqueue(pdf);
        QTimer::singleShot(0, this, [] {
            if (auto* notes = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                notes->setTextValue(QStringLiteral("Mast B, roof"));
                notes->accept();
            }
        });
        form_.sheet().exportPdfAction()->trigger();
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
        QVERIFY2(pdftotext.waitForFinished(10000) && pdftotext.exitCode() == 0,
                 "pdftotext (poppler-utils) is needed");
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY(text.contains(QStringLiteral("Band 4: VX46 - VM46")));
        // Where the configuration came from: the remote read just made (the modem history's).
        QVERIFY2(text.contains(QStringLiteral("Read from COM 1 (remote system 1, target 6)")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Mast B, roof")));
        QVERIFY(text.contains(QStringLiteral("Untitled")));

        // The Advanced boxes must exist before they are read for the comparison. They are asked
        // for only after the export, which has to manage by itself.
        form_->grid().buildAdvancedPage();
        const ChannelGrid& grid = form_->grid();
        for (const auto& [table, columns] :
             {std::pair{QStringLiteral("Basic"), &SheetBasicColumns()},
              std::pair{QStringLiteral("Advanced"), &SheetAdvancedColumns()}}) {
            // Matches the heading standing alone on its line. Both tables have a line for each
            // channel, so the search for one starts at its own heading; otherwise Advanced would
            // find the lines of Basic.
            const int start = text.indexOf(QRegularExpression(QStringLiteral("^%1$").arg(table),
                                                              QRegularExpression::MultilineOption));
            QVERIFY(start >= 0);
            for (int c = 0; c < kChannelCount; ++c) {
                QStringList shown;
                for (const SheetColumn& column : *columns) {
                    const QString name = QLatin1String(column.column);
                    if (const TextColumn* boxes = grid.textColumn(name)) {
                        shown << (*boxes)[c]->text();
                        // The heading is the grid's own name for the column.
                        QVERIFY((*boxes)[c]->accessibleName().startsWith(
                            QLatin1String(column.heading)));
                    } else if (const CheckColumn* ticks = grid.checkColumn(name)) {
                        shown << ((*ticks)[c]->isChecked() ? QStringLiteral("Yes")
                                                           : QStringLiteral("No"));
                        QVERIFY((*ticks)[c]->accessibleName().startsWith(
                            QLatin1String(column.heading)));
                    } else {
                        // A column that is neither a text box nor a tick box is the parity, which
                        // the grid shows in a label.
                        shown << grid.ParityLabel[c]->text();
                    }
                }
                const QRegularExpression line(QStringLiteral("^\\s*Channel %1\\s+(.*)$").arg(c + 1),
                                              QRegularExpression::MultilineOption);
                const QRegularExpressionMatch match = line.match(text, start);
                QVERIFY(match.hasMatch());
                // The line is split at spaces, so this holds as long as each value is one word and
                // none is empty. The order of the columns is compared too.
                QCOMPARE(match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts), shown);
            }
        }
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Channel 3 .* 42 "))));
    }
};

QTEST_MAIN(TestSurveyEndToEnd)
#include "tst_survey_e2e.moc"
