// The link test wizard on the "Link Test" tab, tick by tick over a scripted link.

#include "Controls.h"
#include "FakeUi.h"
#include "LinkFakes.h"
#include "LinkTestControls.h"
#include "core/files/ConfigFormat.h"
#include "core/model/ChannelTable.h"
#include "link/linktest/LinkTestSession.h"
#include "link/port/SerialPort.h"
#include "ui/base/Announcer.h"
#include "ui/base/FormConversion.h"
#include "ui/base/StatusLine.h"
#include "ui/files/ConfigFiles.h"
#include "ui/linktest/LinkTestAttach.h"
#include "ui/linktest/LinkTestStrip.h"
#include "ui/linktest/LinkTestWizard.h"
#include "ui/model/ModelSelection.h"
#include "ui/shell/Form1.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>

using namespace qz4t;

namespace {

// The text ends in CR LF, so it counts 41 characters: 39 visible ones and two for the line end.
// The tests compare it with what BoxText returns and place it behind the address bytes of a frame,
// so a frame with two digipeaters and a target is 5 + 41 = 46 bytes long.
const QString kInitialText = QStringLiteral("This is the string which is transmitted\r\n");
// One message serves the target and the digipeaters alike. The refusal test gets it for an empty
// target, for 0, for 300 and for a letter.
const QString kRefused = QStringLiteral("Incorrect parameter, allowed value: number from 1 to 255");

// The link of Steps 1 and 3, scripted.
class FakeLink : public LinkTestLink {
public:
    // Set to false to play a link that is busy with something other than the test, while the
    // engine itself is idle.
    bool isIdle = true;
    int modemReads = 0;
    // The steps in the order they were asked for. The tests compare the whole list, so a write too
    // many shows as well as a missing one.
    QList<LinkTestStep> tableWrites;
    // When set, openPort() throws with this number. It stays set until the test clears it or
    // init() puts a fresh FakeLink in place.
    std::optional<int> failOpen;
    int sysCode = 1;
    int pwSavOff = 0;
    // Not owned. idle() dereferences it whenever isIdle is true, so it must be set before the
    // wizard asks for the link's state. init() replaces the whole FakeLink and thereby clears the
    // pointer, and sets it again once the engine exists.
    const LinkEngine* engine = nullptr;

    // Both halves are needed: the flag plays a busy link on request, and the engine's own state
    // makes a running test of Step 2 count as busy for Steps 1 and 3.
    bool idle() const override { return isIdle && engine->idle(); }
    // Counts the request and reads nothing. The test plays the end of the read itself, with
    // readCompleted() for success or with linkIdleAgain() alone for a failed read.
    void readModem() override { ++modemReads; }
    // Records the step and ends nothing. The test then calls configured() after Step 1 or
    // restored() after Step 3, or calls neither to play a write that failed.
    void writeTableToModem(LinkTestStep step) override { tableWrites.append(step); }
    int linkTestSysCode() const override { return sysCode; }
    int linkTestPwSavOff() const override { return pwSavOff; }
    // Failure is reported by exception, so a caller that goes on after this call has its port.
    // With failOpen empty the call does nothing.
    void openPort() override {
        if (failOpen) {
            throw SerialFailure(*failOpen, QStringLiteral("scripted"));
        }
    }
    int portNumber() const override { return 1; }
};

// The window with only what the wizard works with: the table, its conversion, the model menu
// and the files; the link is a fake.
class WizardWindow {
public:
    // Builds in the order of need: the model and the form first, then the conversion between them,
    // then the model selection, and last the files, which take references to the earlier ones. The
    // defaults are loaded at the end, when table, grid and band menu exist.
    void build(UiServices& ui) {
        model_ = std::make_unique<ModelState>();
        form_ = std::make_unique<Form1>();
        conversion_ =
            new FormConversion(*model_, form_->grid(), form_->statusLine(), ui, form_.get());
        const ChannelMenu menu = form_->channelMenu();
        // The callback reaches the conversion through this and reads the pointer when it is
        // called, so conversion_ must be set by then. The menu is captured by copy, because the
        // local variable ends with build().
        selection_ = new ModelSelection(
            ctl::bandselector(*form_), *model_, [this] { conversion_->LoadDefaults(); },
            [menu] { menu.disablePaste(); }, [] { return true; }, form_.get());
        files_ = new ConfigFiles(
            {*model_, *conversion_, *selection_, form_->statusLine(), ui, ctl::save(*form_), menu},
            *new DocumentName(form_.get()), form_.get());
        form_->modeActions().selectLocal();
        selection_->CheckBandMenu();
        conversion_->LoadDefaults();
    }
    // The form goes first: the conversion, the selection and the files were given references to
    // the model and are tied to the form, so the model must still be there while the form is torn
    // down.
    void reset() {
        form_.reset();
        model_.reset();
    }
    Form1* get() const { return form_.get(); }
    Form1* operator->() const { return form_.get(); }
    Form1& operator*() const { return *form_; }
    ModelState& model() const { return *model_; }
    FormConversion& conversion() const { return *conversion_; }
    ConfigFiles& configFiles() const { return *files_; }

private:
    // Declared before form_, so that without a call of reset() the destructor, which runs in
    // reverse order, still ends the form before the model.
    std::unique_ptr<ModelState> model_;
    std::unique_ptr<Form1> form_;
    // This pointer and the two after it are handed the form when they are made. This class does
    // not delete them, and they must not be used after reset(), which does not clear them.
    FormConversion* conversion_ = nullptr;
    ModelSelection* selection_ = nullptr;
    ConfigFiles* files_ = nullptr;
};

// Counts the paint events of a widget, and those before `ready` held.
class PaintWatch : public QObject {
public:
    // The filter sees the widget's events from here on, so the watch must be made before the
    // widget can first be drawn. Qt drops the filter by itself when the watch is destroyed.
    PaintWatch(QWidget* widget, std::function<bool()> ready) : ready_(std::move(ready)) {
        widget->installEventFilter(this);
    }
    int paints = 0;
    // Paints that came while ready() was still false. A zero here proves something only once
    // paints is above zero, as otherwise nothing was drawn at all.
    int early = 0;

protected:
    // Returns false so that the event goes on to the widget: the watch counts the paint but does
    // not swallow it.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            early += ready_() ? 0 : 1;
        }
        return false;
    }

private:
    std::function<bool()> ready_;
};

// What a page's controls look like: name, place, shown or not, enabled or not; in the order
// of the window's focus chain.
QStringList Looks(Form1& form) {
    QStringList looks;
    // The focus chain is a ring through the window's widgets, so the walk ends when it is back at
    // the form. Following it, rather than the list of children, makes a different tab order show
    // up as a difference between two windows.
    for (QWidget* w = form.nextInFocusChain(); w != &form; w = w->nextInFocusChain()) {
        // Keeps direct children of the three step pages. Inner parts, such as the viewport of a
        // text box, have another parent and are left out.
        const QWidget* page = w->parentWidget();
        if (page == ctl::LTStep1(form) || page == ctl::LTStep2(form) ||
            page == ctl::LTStep3(form)) {
            // The place is relative to the page, so two windows at different spots on the screen
            // still give equal lines.
            const QRect place = w->geometry();
            // Visible and hidden are two separate words on purpose. A control on a step that is
            // not in front prints neither: it is not visible, yet nobody has hidden it. One hidden
            // by the wizard itself prints hidden on whatever step is in front.
            looks << QStringLiteral("%1 %2,%3 %4x%5 %6%7%8")
                         .arg(w->objectName())
                         .arg(place.x())
                         .arg(place.y())
                         .arg(place.width())
                         .arg(place.height())
                         .arg(w->isVisible() ? "visible" : "")
                         .arg(w->isHidden() ? "hidden" : "")
                         .arg(w->isEnabled() ? "" : " disabled");
        }
    }
    return looks;
}

} // namespace

// Drives a real wizard, session and engine by hand, with the modem played by the test. For Steps 1
// and 3 the FakeLink records requests, and the test calls the wizard's hooks for their outcome.
// For Step 2 the FakePort takes the frames and hands back echoes. Two ticks must be told apart:
// wizard->tick() is that of the 100 ms timer after the save, session->tick() that of the running
// test. init() wires a fresh set for each test, and cleanup() must take it down with the form
// before the engine.
class LinkTestWizardTest : public QObject {
    Q_OBJECT

private:
    FakeUi ui;
    FakeLink link;
    WizardWindow form;
    ConfigFiles* files = nullptr;
    // Step 2's port: what the next read returns, what was written, failures on request.
    FakePort* port = nullptr;
    // The session and the wizard work on this engine and are tied to the form. Members end in
    // reverse order, which would take the engine before the form, so cleanup() resets the form
    // explicitly first.
    std::unique_ptr<LinkEngine> engine;
    LinkTestSession* session = nullptr;
    LinkTestWizard* wizard = nullptr;
    LinkTestControls controls;
    // The path where Step 1 keeps the modem's configuration. It is taken afresh in init(), and the
    // file is removed before and after each test, since its mere existence changes what the wizard
    // does.
    QString temp;

    // Looks the controls up once and keeps the pointers. As long as the pages are not built the
    // lookup finds nothing, LTSaveCfg stays null and the next call looks again, so a test may ask
    // before the pages exist and still gets the real controls later.
    const LinkTestControls& c() {
        if (controls.LTSaveCfg == nullptr) {
            controls = LinkTestControls(ctl::LTSSTab2(*form));
        }
        return controls;
    }
    // The next `op` of Step 2's port fails with `number`.
    void failNext(FakePort::Op op, int number) {
        // A failure is tied to the index of a call, counted from 0, so the number of calls made so
        // far is the index of the next one. After one opening, opens is 1 and the second opening
        // fails. Writes are counted by the frames recorded. Call this right before the step that
        // should fail, because a call of the same kind in between would take the failure.
        const int call = op == FakePort::Op::Open    ? port->opens
                         : op == FakePort::Op::Write ? int(port->written.size())
                                                     : port->reads;
        port->failure = FakePort::Failure{op, call, number};
    }

    QString errMsg() const { return form->statusLine().errMsg1(); }
    QString info3() const { return form->statusLine().Info3()->text(); }

    void showStep(int step) {
        // The outer tab must come first: entering "Link Test" brings "Step 1" forward, which would
        // undo a step chosen before it. Entering the tab also builds the pages, so the controls
        // from c() exist after this call.
        ctl::SSTab1(*form)->setCurrentIndex(Form1::LinkTestTab);
        ctl::LTSSTab2(*form)->setCurrentIndex(step);
    }

    // Step 2 with a target and the test started; the frame is the last one written.
    void start(const QString& target = QStringLiteral("12")) {
        // The target box does not exist before the tab has been shown, hence the step first and
        // the text second. A test that fills other boxes of Step 2 calls showStep(1) itself before
        // it calls start().
        showStep(1);
        c().LTTargetInput->setText(target);
        QTest::mouseClick(c().LTStartTest, Qt::LeftButton);
    }

    // The echo of the current frame arrives, then Timer3 ticks.
    void echoAndTick(const QByteArray& echo) {
        // The bytes must be there before the tick, because the tick first judges the frame under
        // way by what has arrived and then sends the next one. An empty echo plays a lost frame.
        port->arrive(echo);
        session->tick();
    }

    QByteArray goodEcho() {
        // An echo is the target address as one byte, then the text, without the digipeaters or the
        // first bytes of the frame sent. For target 12 and the initial text that is 0x0C and 41
        // characters. It is made from the boxes, so it follows whatever the test has typed.
        return QByteArray(1, char(c().LTTargetInput->text().toInt())) +
               LinkTestWizard::BoxText(c().LTTextInput).toLatin1();
    }

private slots:
    // The order matters: the old file goes before the wizard is made, the engine exists before the
    // link, the session and the wizard get it, and the window is shown last, with the wizard
    // already attached to its tabs.
    void init() {
        ui.reset();
        link = FakeLink();
        temp = LinkTestTempFile();
        QDir().mkpath(QFileInfo(temp).absolutePath());
        // A file left here would make Step 1 ask whether to replace it, and the tests that count
        // reads would stop at that question.
        QFile::remove(temp);
        form.build(ui);
        files = &form.configFiles();
        auto fake = std::make_unique<FakePort>();
        // The engine takes the port over in the next step, so the plain pointer for the test must
        // be taken before the move. It is good for as long as the engine lives.
        port = fake.get();
        engine = std::make_unique<LinkEngine>(std::move(fake));
        link.engine = engine.get();
        // The link's messages reach the status line, as the window's glue passes them on.
        connect(engine.get(), &LinkEngine::message, form.get(),
                [this](const QString& text) { form->statusLine().setErrMsg1(text); });
        session = new LinkTestSession(*engine, form.get());
        // Drops the pointers into the previous test's form, which is gone. Without this c() would
        // find LTSaveCfg set and hand out dead controls.
        controls = LinkTestControls();
        wizard = new LinkTestWizard({form->linkTestTabs(), form->statusLine(), ui,
                                     form->modeActions(), form.model(), form.get()},
                                    *files, link, *session, temp, form.get());
        form->show();
        form->activateWindow();
        // Several tests ask for the keyboard focus, which Qt gives to a widget only in an active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    // Ends the form while the engine its session uses is still there, and only then the engine,
    // which takes the fake port with it.
    void cleanup() {
        form.reset();
        engine.reset();
        QFile::remove(temp);
    }

    void pagesAsTheyStart() {
        showStep(0);
        const QList<QPair<QString, QString>> captions = {
            {"Label5", "To check-up the radio link use the following instructions"},
            {"Label4", "Switch off the power supply of the radio modem, connect pin 1 of power "
                       "supply connector to pin 2 (+12V) and switch on the power supply"},
            {"Label6", "Press \"OK\" button when done"},
            {"LTSaveCfg", "OK"},
            {"Label22", "Switch off the power supply, disconnect pin 1 from pin 2 of power supply "
                        "connector and switch on the power supply"},
            {"Label29", "Press \"OK\" button when done"},
            {"LTGoToPg2", "OK"},
            {"Label9", "Insert the Digipeaters address (if present) and the Target address"},
            {"Label7", "Digipeaters Address"},
            {"Label8", "Target Address"},
            {"Label10", "Text to transmit"},
            {"Label11", "Received text"},
            {"LTStartTest", "Start Test"},
            {"LTCounterReset", "Counters Reset"},
            {"LTExitRestore", "Exit / Restore"},
            {"Label12", "Sent frame"},
            {"Label13", "Received frame"},
            {"LTTXCounter", " 0"},
            {"LTRXCounter", " 0"},
            {"Label14", "In this page the data of the radiomodem are restored to the origin value"},
            {"Label15", "Switch off the power supply of the radio modem, connect pin 1 of power "
                        "supply connector to pin 2 (+12V) and switch on the power supply"},
            {"Label16", "Press \"OK\" button when done"},
            {"LTRestoreCfg", "OK"},
        };
        for (const auto& [name, caption] : captions) {
            // The lookup starts at the inner tabs, so a label of the same name on another tab of
            // the window cannot be taken by mistake.
            QWidget* control = ctl::LTSSTab2(*form)->findChild<QWidget*>(name);
            QVERIFY2(control, qPrintable(name));
            // The table may hold names of labels and push buttons only: whatever is not a label is
            // taken for a button.
            const QString text = qobject_cast<QLabel*>(control)
                                     ? qobject_cast<QLabel*>(control)->text()
                                     : qobject_cast<QPushButton*>(control)->text();
            QCOMPARE(text, caption);
        }
        // The eight digipeater boxes share one object name, so they are found as a group and told
        // apart by their index.
        QCOMPARE(ctl::LTSSTab2(*form)->findChildren<QLineEdit*>("LTDigiInput").size(), 8);
        for (QLineEdit* box : c().LTDigiInput) {
            QCOMPARE(box->maxLength(), 3);
            QCOMPARE(box->alignment(), Qt::AlignCenter);
        }
        QCOMPARE(c().LTTargetInput->maxLength(), 3);
        QCOMPARE(c().LTTargetInput->palette().color(QPalette::Base), QColor(255, 198, 198));
        QCOMPARE(LinkTestWizard::BoxText(c().LTTextInput), kInitialText);
        QVERIFY(c().LTTextOutput->isReadOnly());

        // The mask covers the second instruction; Restore waits for the test.
        QVERIFY(!c().LTFrameMask->isHidden());
        // Asks for isHidden() rather than for not visible: a control on a step that is not in
        // front is not visible either, and the check would then prove nothing.
        QVERIFY(c().LTGoToPg2->isHidden() && c().Label22->isHidden());
        QVERIFY(!c().LTRestoreCfg->isEnabled());
        QVERIFY(c().LTSaveCfg->isEnabled());

        // Entering the tab always shows "Step 1".
        showStep(2);
        ctl::SSTab1(*form)->setCurrentIndex(Form1::BasicTab);
        ctl::SSTab1(*form)->setCurrentIndex(Form1::LinkTestTab);
        QCOMPARE(ctl::LTSSTab2(*form)->currentIndex(), 0);
    }

    // Nothing of the pages is made before "Link Test" is first brought forward, whichever way;
    // then they are as they would have been if built with the window, before they are drawn.
    void pagesBuiltWhenTheirTabIsFirstShown_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("setCurrentIndex") << "setCurrentIndex";
        QTest::newRow("mouse on the tab") << "mouse";
        QTest::newRow("arrow key on the tab bar") << "arrow";
        QTest::newRow("Ctrl+Tab") << "ctrl+tab";
    }
    void pagesBuiltWhenTheirTabIsFirstShown() {
        QFETCH(QString, how);
        // Lets anything queued by the construction run first, so that the pages are shown to be
        // unbuilt even after the event loop has had its turn.
        QCoreApplication::processEvents();
        QVERIFY(!wizard->pagesBuilt());
        QVERIFY(c().LTSaveCfg == nullptr && c().LTProgress3 == nullptr);
        for (QWidget* page : {ctl::LTStep1(*form), ctl::LTStep2(*form), ctl::LTStep3(*form)}) {
            QVERIFY(page->findChildren<QWidget*>().isEmpty());
        }
        // Watches the page before any of the four ways opens it, and counts a paint as early if
        // the pages were not built at that moment.
        const PaintWatch paints(ctl::LTStep1(*form), [this] { return wizard->pagesBuilt(); });
        QTabBar* bar = ctl::SSTab1(*form)->tabBar();
        // Starts from the neighbouring tab: the arrow key and Ctrl+Tab move on by one tab, so from
        // here both must land on "Link Test".
        ctl::SSTab1(*form)->setCurrentIndex(Form1::AdvancedTab);
        if (how == "setCurrentIndex") {
            ctl::SSTab1(*form)->setCurrentIndex(Form1::LinkTestTab);
        } else if (how == "mouse") {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Form1::LinkTestTab).center());
        } else if (how == "arrow") {
            bar->setFocus();
            QTRY_VERIFY(bar->hasFocus());
            QTest::keyClick(bar, Qt::Key_Right);
        } else {
            ctl::ReadData2(*form)->setFocus();
            QTRY_VERIFY(ctl::ReadData2(*form)->hasFocus());
            QTest::keyClick(ctl::ReadData2(*form), Qt::Key_Tab, Qt::ControlModifier);
        }
        QCOMPARE(ctl::SSTab1(*form)->currentIndex(), int(Form1::LinkTestTab));
        QVERIFY(wizard->pagesBuilt());
        QVERIFY(c().LTSaveCfg->isVisible());
        QVERIFY(!c().LTFrameMask->isHidden());
        QVERIFY(c().LTProgress1->isHidden() && c().LTProgress3->isHidden());
        QVERIFY(c().LTRestoredNote->isHidden());
        // The paint comes through the event loop, so it is waited for. Without at least one paint
        // the check for early ones would hold for an empty reason.
        QTRY_VERIFY(paints.paints > 0);
        QCOMPARE(paints.early, 0);

        // The same window with the pages built before it was shown.
        FakeLink twinLink;
        twinLink.engine = engine.get();
        WizardWindow twin;
        // The twin has its own model, form, files, link and session, and shares the engine, the
        // user interface fake and the path of the kept file. It is only looked at, so no exchange
        // is started on it.
        twin.build(ui);
        LinkTestSession twinSession(*engine);
        auto* eager =
            new LinkTestWizard({twin->linkTestTabs(), twin->statusLine(), ui, twin->modeActions(),
                                twin.model(), twin.get()},
                               twin.configFiles(), twinLink, twinSession, temp, twin.get());
        // Builds the pages before the window is shown, the very opposite order of the window under
        // test; the comparison below then shows that late building leaves no trace.
        eager->buildPages();
        twin->show();
        QVERIFY(QTest::qWaitForWindowExposed(twin.get()));
        ctl::SSTab1(*twin)->setCurrentIndex(Form1::LinkTestTab);
        // The places of the controls can be compared only if both windows have the same size.
        QCOMPARE(twin->size(), form->size());
        // Each step is brought forward in both windows before it is compared, so that its layout
        // and its visible flags are those of a shown page.
        for (int step = 0; step < ctl::LTSSTab2(*form)->count(); ++step) {
            ctl::LTSSTab2(*form)->setCurrentIndex(step);
            ctl::LTSSTab2(*twin)->setCurrentIndex(step);
            QCOMPARE(Looks(*form), Looks(*twin));
        }
        qsizetype controls = 0;
        for (QWidget* page : {ctl::LTStep1(*form), ctl::LTStep2(*form), ctl::LTStep3(*form)}) {
            controls += page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size();
        }
        // Guards the comparison itself: if controls were missing from the focus chain, both lists
        // could be equal and still incomplete. The number of lines must be that of the direct
        // children of the three pages.
        QCOMPARE(Looks(*form).size(), controls);
    }

    // A read or write under way before the tab is first shown has its progress on "Step 1"
    // and "Step 3" at once.
    void progressOfAnExchangeBeforeThePagesAreBuilt() {
        // Two values are given so that the later one must win: the bars made afterwards stand at
        // 5, not at 2.
        wizard->showProgress(2);
        wizard->showProgress(5);
        QVERIFY(!wizard->pagesBuilt());
        showStep(0);
        QVERIFY(c().LTProgress1->isVisible());
        QCOMPARE(c().LTProgress1->value(), 5);
        showStep(2);
        QVERIFY(c().LTProgress3->isVisible());
        QCOMPARE(c().LTProgress3->value(), 5);
        wizard->linkIdleAgain();
        QVERIFY(c().LTProgress1->isHidden() && c().LTProgress3->isHidden());
    }

    // The link's hooks with the pages never built: the user's complete write of the kept
    // configuration still removes the file, the rest waits for the pages or has nothing to do.
    void hooksWithThePagesNeverBuilt() {
        // A recognisable value in the table, saved to the kept file at once, so that table and
        // file agree when writeFinished() compares them.
        form.model().table.set(0, SysCodeField, 0x15);
        QVERIFY(files->SaveForLinkTest(temp));
        // A write that stopped short leaves the file even though the table equals it, because the
        // modem may hold half of the channels. The complete write after it removes the file.
        wizard->writeFinished(false);
        QVERIFY(QFileInfo::exists(temp));
        wizard->writeFinished(true);
        QVERIFY(!QFileInfo::exists(temp));

        wizard->readCompleted();
        wizard->tick();
        wizard->showProgress(4);
        wizard->linkIdleAgain();
        wizard->configured();
        // The file was removed above, so it is saved again to show that restored() removes it too
        // without the pages.
        QVERIFY(files->SaveForLinkTest(temp));
        wizard->restored();
        QVERIFY(!QFileInfo::exists(temp));
        QVERIFY(!wizard->pagesBuilt());
        QVERIFY(!wizard->afterSaveTimer()->isActive());
        QVERIFY(link.tableWrites.isEmpty() && port->written.isEmpty() && port->reads == 0);

        // Built later, the pages show what the hooks said: the wizard back at its start, the
        // restore's note shown, no progress.
        showStep(0);
        QVERIFY(!c().LTFrameMask->isHidden() && c().LTGoToPg2->isHidden());
        QVERIFY(c().LTSaveCfg->isEnabled() && !c().LTRestoreCfg->isEnabled());
        QVERIFY(c().LTProgress1->isHidden());
        showStep(2);
        QVERIFY(c().LTRestoredNote->isVisible());
    }

    void step1SavesAndWritesTheTestConfiguration() {
        // The user's own file name is set beforehand to show that saving to the temporary file
        // does not take its place as the current file.
        files->setCurrentFileName(QStringLiteral("/somewhere/user.rmn"));
        form->modeActions().selectRemote();
        showStep(0);
        QTest::mouseClick(c().LTSaveCfg, Qt::LeftButton);
        QVERIFY(!form->modeActions().isRemote());
        QCOMPARE(link.modemReads, 1);
        QVERIFY(!wizard->afterSaveTimer()->isActive());

        // The read has stored the channels: the configuration goes to the temporary file.
        form.model().table.set(0, SysCodeField, 0x2A);
        form.conversion().TableToForm();
        wizard->readCompleted();
        QFile saved(temp);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The line end is cut off before parsing. In the parsed records the fields count from 0,
        // in the table from 1, hence the - 1 in the index below.
        const ParsedConfig parsed = ParseConfigLine(saved.readAll().trimmed().toStdString());
        QCOMPARE(int(parsed.error), int(ConfigError::None));
        QCOMPARE(int(parsed.records[0][SysCodeField - 1]), 0x2A);
        QCOMPARE(files->CurrentFileName(), QStringLiteral("/somewhere/user.rmn"));
        QVERIFY(wizard->afterSaveTimer()->isActive());
        QCOMPARE(wizard->afterSaveTimer()->interval(), 100);

        // The 100 ms tick with the focus still on OK writes the test configuration.
        QVERIFY(c().LTSaveCfg->hasFocus());
        // Called directly instead of waiting for the timer. It must stop the timer as well, or the
        // test configuration would be written again at the next interval.
        wizard->tick();
        QVERIFY(!wizard->afterSaveTimer()->isActive());
        QVERIFY(!c().LTSaveCfg->isEnabled());
        QCOMPARE(link.tableWrites, QList<LinkTestStep>{LinkTestStep::Step1});
        // The test configuration goes through the link, so Step 2's port has seen nothing yet.
        QVERIFY(port->written.isEmpty());

        wizard->configured();
        QVERIFY(c().LTFrameMask->isHidden());
        QVERIFY(!c().LTGoToPg2->isHidden() && !c().Label29->isHidden());
        QTest::mouseClick(c().LTGoToPg2, Qt::LeftButton);
        QCOMPARE(ctl::LTSSTab2(*form)->currentIndex(), 1);
        QVERIFY(c().LTRestoreCfg->isEnabled());
        QVERIFY(!c().LTGoToPg2->isEnabled());
        QVERIFY(QFileInfo::exists(temp)); // kept until Step 3 has restored it
    }

    // The step follows the wizard's own state, not the focus: OK pressed through its
    // accessibility action (a screen reader's "press") with the focus on the tab bar, or the
    // focus moved on meanwhile, still writes the test configuration; another page shown at the
    // tick writes nothing and takes the test branch.
    void step1FollowsTheWizardsState_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("writes");
        QTest::newRow("pressed by a screen reader") << "accessible" << true;
        QTest::newRow("focus moved on") << "focus" << true;
        QTest::newRow("Step 2 shown at the tick") << "page" << false;
    }
    void step1FollowsTheWizardsState() {
        QFETCH(QString, how);
        QFETCH(bool, writes);
        showStep(0);
        // The three ways differ in when they act: the screen reader's press replaces the mouse
        // click, while the moved focus and the other page come between the end of the read and the
        // tick.
        if (how == "accessible") {
            ctl::SSTab1(*form)->tabBar()->setFocus();
            QTRY_VERIFY(ctl::SSTab1(*form)->tabBar()->hasFocus());
            QAccessibleInterface* ok = QAccessible::queryAccessibleInterface(c().LTSaveCfg);
            QVERIFY(ok && ok->actionInterface());
            ok->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            // The press may take effect only once the event loop runs, so its result is waited
            // for; the mouse click in the other branch acts at once.
            QTRY_COMPARE(link.modemReads, 1);
            QVERIFY(ctl::SSTab1(*form)->tabBar()->hasFocus());
        } else {
            QTest::mouseClick(c().LTSaveCfg, Qt::LeftButton);
            QCOMPARE(link.modemReads, 1);
        }
        wizard->readCompleted();
        if (how == "focus") {
            c().LTSaveCfg->nextInFocusChain()->setFocus();
        } else if (how == "page") {
            showStep(1);
        }
        wizard->tick();
        // A write and a disabled OK go together. With "Step 2" in front at the tick nothing is
        // written and OK stays enabled, so the user can start the step again.
        QCOMPARE(link.tableWrites.size(), writes ? 1 : 0);
        QCOMPARE(c().LTSaveCfg->isEnabled(), !writes);
        QVERIFY(!wizard->testRunning() && engine->idle());
        QVERIFY(!wizard->afterSaveTimer()->isActive());
    }

    void step1FailedWriteLeavesTheRestore() {
        showStep(0);
        QTest::mouseClick(c().LTSaveCfg, Qt::LeftButton);
        wizard->readCompleted();
        wizard->linkIdleAgain(); // the read's end
        // linkIdleAgain() is called twice in this test and means different things: after the read
        // nothing has been written and there is nothing to restore, whereas after the tick the
        // modem may already hold part of the test configuration, so Restore must be open.
        QVERIFY(!c().LTRestoreCfg->isEnabled());
        wizard->tick();
        wizard->linkIdleAgain(); // the write ended without its eighth acknowledgement
        QVERIFY(!c().LTSaveCfg->isEnabled());
        QVERIFY(!c().LTFrameMask->isHidden());
        QVERIFY(c().LTRestoreCfg->isEnabled());
        QVERIFY(QFileInfo::exists(temp));
    }

    void step1FailedReadSavesNothingLater() {
        showStep(0);
        QTest::mouseClick(c().LTSaveCfg, Qt::LeftButton);
        wizard->linkIdleAgain(); // the read failed
        QVERIFY(c().LTSaveCfg->isEnabled());
        // A later read of the user's on the same page is no link-test save.
        wizard->readCompleted();
        QVERIFY(!QFileInfo::exists(temp));
        QVERIFY(!wizard->afterSaveTimer()->isActive());

        // Busy link: OK does nothing.
        link.isIdle = false;
        QTest::mouseClick(c().LTSaveCfg, Qt::LeftButton);
        // Still 1, from the click at the top: the busy link refused the second one.
        QCOMPARE(link.modemReads, 1);
    }

    void startTestRefusesBadAddresses_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("digis");
        QTest::addColumn<QString>("cleared"); // objectName and index of the refused box

        QTest::newRow("target empty") << "" << QStringList{} << "target";
        QTest::newRow("target 0") << "0" << QStringList{} << "target";
        QTest::newRow("target 300") << "300" << QStringList{} << "target";
        // The first box is good, the blank one is passed over, and the letter at index 2 is
        // refused, so the box to be cleared is the third and not the first after the gap.
        QTest::newRow("digipeater letter") << "12" << QStringList{"5", "", "a"} << "2";
        QTest::newRow("digipeater 0") << "12" << QStringList{"0"} << "0";
    }

    void startTestRefusesBadAddresses() {
        QFETCH(QString, target);
        QFETCH(QStringList, digis);
        QFETCH(QString, cleared);
        showStep(1);
        // The digipeaters are filled before start(), which fills the target and presses the
        // button.
        for (int i = 0; i < digis.size(); ++i) {
            c().LTDigiInput[std::size_t(i)]->setText(digis[i]);
        }
        start(target);
        QLineEdit* box =
            cleared == "target" ? c().LTTargetInput : c().LTDigiInput[std::size_t(cleared.toInt())];
        QCOMPARE(box->text(), QString());
        // The refused box is emptied and gets the focus, so the user can type the right address at
        // once. The focus may arrive later, hence the wait.
        QTRY_VERIFY(box->hasFocus());
        QCOMPARE(errMsg(), kRefused);
        QVERIFY(port->written.isEmpty());
        QCOMPARE(c().LTStartTest->text(), QStringLiteral("Start Test"));
        QCOMPARE(c().LTTXCounter->text(), QStringLiteral(" 0"));
        QVERIFY(!wizard->testRunning() && engine->idle());
    }

    void testRunsCountsAndStops() {
        form.model().table.set(0, BaudRadioField, 2);
        showStep(1);
        c().LTDigiInput[0]->setText("5");
        c().LTDigiInput[2]->setText("17");
        start();
        // The second byte counts the addresses that follow: two digipeaters and the target make 3.
        // Then come 5, 17 as 0x11 and 12 as 0x0C. The blank box between the two digipeaters leaves
        // no gap in the frame.
        const QByteArray frame = QByteArray("\x41\x03\x05\x11\x0C") + kInitialText.toLatin1();
        QCOMPARE(port->written, QList<QByteArray>{frame});
        QCOMPARE(wizard->session().LinkTestFrame(), frame);
        // L = 46: v = 48, a = 15 + floor(56 x 2.78) = 170, r = 340, three hops.
        QCOMPARE(wizard->session().LinkTestInterval(), 80LL + 96 + 255 + 3 * 340 + 200);
        QCOMPARE(wizard->session().Timer3()->interval(), int(wizard->session().LinkTestInterval()));
        QVERIFY(wizard->session().Timer3()->isActive());
        QCOMPARE(c().LTTXCounter->text(), QStringLiteral(" 1"));
        QCOMPARE(c().LTStartTest->text(), QStringLiteral("Stop Test"));
        QVERIFY(c().LTTextInput->isReadOnly());
        QVERIFY(!c().LTCounterReset->isEnabled());
        QVERIFY(!c().LTExitRestore->isEnabled());
        QVERIFY(wizard->testRunning() && !engine->idle());

        // Each tick judges the frame before it and sends the next one. The round trip is that
        // of the last correct echo, from its frame to its last bytes.
        QCOMPARE(c().LTRoundTrip->text(), QStringLiteral("-"));
        // Puts a known delay between the frame and its echo, so that the measured round trip has a
        // lower limit to be checked against.
        QTest::qWait(20);
        echoAndTick(goodEcho());
        QVERIFY2(c().LTRoundTrip->text().endsWith(" ms"), qPrintable(c().LTRoundTrip->text()));
        QVERIFY(wizard->session().statistics().lastRoundTripMs().value_or(0) >= 20);
        QCOMPARE(c().LTRXCounter->text(), QStringLiteral(" 1"));
        QCOMPARE(LinkTestWizard::BoxText(c().LTTextOutput), kInitialText);
        QCOMPARE(c().LTTXCounter->text(), QStringLiteral(" 2"));
        QCOMPARE(port->written.size(), 2);
        QVERIFY(wizard->session().Timer3()->isActive());
        // Three ways to fail in a row: a wrong address, a text cut short, and nothing at all. None
        // of them may raise the received counter, and each tick still sends a frame.
        echoAndTick(QByteArray("\x0D") + kInitialText.toLatin1()); // another address
        echoAndTick(goodEcho().chopped(1));                        // one character short
        echoAndTick(QByteArray());                                 // lost
        QCOMPARE(c().LTRXCounter->text(), QStringLiteral(" 1"));
        QCOMPARE(c().LTTXCounter->text(), QStringLiteral(" 5"));
        // Five frames are sent but only four are judged, as the fifth is still under way: 3 of 4
        // lost gives 75.0 %, not 4 of 5.
        QCOMPARE(c().LTLostTotal->text(), QStringLiteral("75.0 %"));
        QCOMPARE(c().LTFrameStrip->summary(),
                 QStringLiteral("1 of the last 4 frames echoed, 3 lost"));

        // Stop: caption and pink at once, everything else at the next tick.
        QTest::mouseClick(c().LTStartTest, Qt::LeftButton);
        QCOMPARE(c().LTStartTest->text(), QStringLiteral("Start Test"));
        QCOMPARE(c().LTStartTest->palette().color(QPalette::Button), QColor(255, 192, 192));
        QVERIFY(c().LTTextInput->isReadOnly());
        QVERIFY(wizard->testRunning() && !engine->idle());
        echoAndTick(goodEcho()); // the last frame is judged by the tick that ends the test
        QCOMPARE(c().LTRXCounter->text(), QStringLiteral(" 2"));
        // The tick after Stop judges the fifth frame but sends none, so the count stays at 5. With
        // two good echoes among five judged frames the loss is 3 of 5, which is the 60.0 % checked
        // below.
        QCOMPARE(port->written.size(), 5);
        QVERIFY(!wizard->session().Timer3()->isActive());
        QVERIFY(!c().LTTextInput->isReadOnly());
        QVERIFY(c().LTCounterReset->isEnabled());
        QVERIFY(c().LTExitRestore->isEnabled());
        QVERIFY(!wizard->testRunning() && engine->idle());
        QCOMPARE(c().LTStartTest->palette().color(QPalette::Button),
                 QApplication::palette().color(QPalette::Button));
        QCOMPARE(c().LTLostTotal->text(), QStringLiteral("60.0 %"));

        // Counters Reset: both counters, the figures and the received text.
        QTest::mouseClick(c().LTCounterReset, Qt::LeftButton);
        QCOMPARE(c().LTTXCounter->text(), QStringLiteral(" 0"));
        QCOMPARE(c().LTRXCounter->text(), QStringLiteral(" 0"));
        QCOMPARE(c().LTLostTotal->text(), QStringLiteral("-"));
        QCOMPARE(c().LTTextOutput->toPlainText(), QString());
        QCOMPARE(wizard->session().LinkTestTxCount(), 0LL);
    }

    // Start pressed before the stopping tick has come takes the stop back: a frame goes out at
    // once, the pink is gone, and the next tick goes on with the test instead of ending it.
    void startWhileStoppingGoesOn() {
        start();
        QTest::mouseClick(c().LTStartTest, Qt::LeftButton); // Stop Test
        QTest::mouseClick(c().LTStartTest, Qt::LeftButton); // Start Test again
        QCOMPARE(c().LTStartTest->text(), QStringLiteral("Stop Test"));
        QCOMPARE(c().LTStartTest->palette().color(QPalette::Button),
                 QApplication::palette().color(QPalette::Button));
        QCOMPARE(port->written.size(), 2);
        echoAndTick(goodEcho());
        QVERIFY(wizard->testRunning() && !engine->idle());
        QCOMPARE(port->written.size(), 3);
        QCOMPARE(c().LTRXCounter->text(), QStringLiteral(" 1"));
    }

    // A running test keeps its ticks even with "Step 1" shown and the focus on its OK.
    void testTicksOnStep1() {
        // start() shows "Step 2" itself, so "Step 1" has to be brought forward after it.
        start();
        showStep(0);
        c().LTSaveCfg->setFocus();
        QTRY_VERIFY(c().LTSaveCfg->hasFocus());
        echoAndTick(goodEcho());
        QVERIFY(link.tableWrites.isEmpty());
        QVERIFY(c().LTSaveCfg->isEnabled());
        QCOMPARE(port->written.size(), 2);
        QVERIFY(wizard->session().Timer3()->isActive());
    }

    void emptyTextSendsZef330() {
        showStep(1);
        c().LTTextInput->clear();
        // Target 200 is the byte 0xC8, above 127, so this also shows that an address is compared
        // correctly where a plain char may be negative.
        start(QStringLiteral("200"));
        // The replacement text is put into the box too, so the user sees what is really sent, and
        // the echo is judged against it.
        QCOMPARE(c().LTTextInput->toPlainText(), QStringLiteral("ZEF330"));
        QCOMPARE(port->written.value(0), QByteArray("\x41\x01\xC8ZEF330"));
        echoAndTick(QByteArray("\xC8ZEF330"));
        QCOMPARE(c().LTRXCounter->text(), QStringLiteral(" 1"));
    }

    void countersPassTheSixteenBitRange() {
        wizard->session().setPeriodOverride(1);
        start();
        // 32768 is one more than a signed 16-bit number can hold. Each turn brings one good echo,
        // so the received counter ends there, and the sent counter is one ahead because start()
        // has sent a frame before the loop.
        for (int i = 0; i < 32768; ++i) {
            echoAndTick(goodEcho());
        }
        QCOMPARE(c().LTTXCounter->text(), QStringLiteral(" 32769"));
        QCOMPARE(c().LTRXCounter->text(), QStringLiteral(" 32768"));
    }

    // Takes the three places where the port can fail, in turn: the opening and the write within
    // Start Test, and the read within a tick. After each one the test must be over and the button
    // must say "Start Test", so that the next part can press it again.
    void portFailureEndsTheTest() {
        failNext(FakePort::Op::Open, 8002);
        start();
        QCOMPARE(errMsg(), QStringLiteral("Device unavailable, change serial port"));
        QCOMPARE(c().LTStartTest->text(), QStringLiteral("Start Test"));
        QVERIFY(!c().LTTextInput->isReadOnly());
        QVERIFY(!wizard->testRunning() && engine->idle());
        // The opening failed before a frame went out, so nothing is counted as sent.
        QCOMPARE(c().LTTXCounter->text(), QStringLiteral(" 0"));

        QTest::mouseClick(c().LTStartTest, Qt::LeftButton);
        QVERIFY(wizard->testRunning() && !engine->idle());
        // Set after the test has started, so it hits the read of the next tick. The number differs
        // from that of the failed opening, but the message is the same.
        failNext(FakePort::Op::Read, 68); // the line hung up
        session->tick();
        QCOMPARE(errMsg(), QStringLiteral("Device unavailable, change serial port"));
        QCOMPARE(c().LTStartTest->text(), QStringLiteral("Start Test"));
        QVERIFY(!wizard->session().Timer3()->isActive());
        QVERIFY(!c().LTTextInput->isReadOnly());
        QVERIFY(c().LTCounterReset->isEnabled() && c().LTExitRestore->isEnabled());
        QVERIFY(!wizard->testRunning() && engine->idle());

        // This number has no text of its own, so the message shows the code itself.
        failNext(FakePort::Op::Write, 57);
        QTest::mouseClick(c().LTStartTest, Qt::LeftButton);
        QCOMPARE(errMsg(), QStringLiteral("I/O Error, code: 57"));
        QCOMPARE(c().LTStartTest->text(), QStringLiteral("Start Test"));
        QVERIFY(!wizard->testRunning() && !wizard->session().Timer3()->isActive());
        QVERIFY(engine->idle());
    }

    void startTestWaitsForAnIdleLink() {
        link.isIdle = false;
        start();
        QVERIFY(port->written.isEmpty());
        QCOMPARE(c().LTStartTest->text(), QStringLiteral("Start Test"));
    }

    void boxesOfStep2() {
        showStep(1);
        // The target's back colour follows its text.
        c().LTTargetInput->setText("7");
        QCOMPARE(c().LTTargetInput->palette().color(QPalette::Base),
                 QApplication::palette().color(QPalette::Base));
        c().LTTargetInput->clear();
        QCOMPARE(c().LTTargetInput->palette().color(QPalette::Base), QColor(255, 198, 198));

        // Enter is swallowed; the focus selects the whole text.
        c().LTTargetInput->setText("12");
        c().LTTargetInput->setFocus();
        QTRY_COMPARE(c().LTTargetInput->selectedText(), QStringLiteral("12"));
        // End drops the selection made by the focus. Otherwise a Return that got through would
        // replace the text, and a Return that was swallowed would be harder to tell from it. The
        // text box below gets the same treatment with moveCursor().
        QTest::keyClick(c().LTTargetInput, Qt::Key_End);
        QTest::keyClick(c().LTTargetInput, Qt::Key_Return);
        QCOMPARE(c().LTTargetInput->text(), QStringLiteral("12"));
        c().LTTextInput->setFocus();
        QTRY_VERIFY(c().LTTextInput->textCursor().hasSelection());
        c().LTTextInput->moveCursor(QTextCursor::End);
        QTest::keyClick(c().LTTextInput, Qt::Key_Return);
        QCOMPARE(LinkTestWizard::BoxText(c().LTTextInput), kInitialText);
        // Tab moves on, and Shift+Tab back; neither types a tab character.
        QTest::keyClick(c().LTTextInput, Qt::Key_Tab);
        QTRY_VERIFY(!c().LTTextInput->hasFocus());
        QCOMPARE(LinkTestWizard::BoxText(c().LTTextInput), kInitialText);
        // The key goes to whatever Tab has reached, so the check does not depend on which control
        // comes next.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTRY_VERIFY(c().LTTextInput->hasFocus());
        QCOMPARE(LinkTestWizard::BoxText(c().LTTextInput), kInitialText);

        // At most 256 characters, a line end counting two.
        c().LTTextInput->setPlainText(QString(300, 'x'));
        QVERIFY(LinkTestWizard::BoxText(c().LTTextInput).size() <= 256);

        // A click clears the received text.
        c().LTTextOutput->setPlainText("old echo");
        // The text boxes receive their mouse events at the viewport, so the click, and the mouse
        // moves below, must aim there.
        QTest::mouseClick(c().LTTextOutput->viewport(), Qt::LeftButton);
        QCOMPARE(c().LTTextOutput->toPlainText(), QString());

        // The hints on Info3.
        const QList<QPair<QWidget*, QString>> hints = {
            {c().LTDigiInput[3],
             "Insert the digipeaters addresses in the exact order. Leave blank if not used"},
            {c().LTTargetInput, "Insert the target address"},
            {c().LTTextInput->viewport(), "Insert here the text which will be sent"},
            {c().LTTextOutput->viewport(), "The received text is shown here"},
        };
        for (const auto& [control, hint] : hints) {
            QTest::mouseMove(control);
            QTRY_COMPARE(info3(), hint);
            // Moves to an empty spot near the lower left corner of the page, so that the hint has
            // to vanish before the next control is tried.
            QTest::mouseMove(ctl::LTStep2(*form), QPoint(2, ctl::LTStep2(*form)->height() - 2));
            QTRY_COMPARE(info3(), QString());
        }
        // The keyboard focus brings the same hints.
        for (const auto& [control, hint] : hints) {
            // The list names the viewports for the mouse, but the keyboard focus belongs to the
            // box around them, so a viewport is replaced by its parent.
            QWidget* box = control->parentWidget() == c().LTTextInput ||
                                   control->parentWidget() == c().LTTextOutput
                               ? control->parentWidget()
                               : control;
            // Clears the hint first, so that the text found after the focus change was surely
            // brought by it.
            form->statusLine().setInfo(Form1::LinkTestTab, QString());
            box->setFocus(Qt::TabFocusReason);
            QCOMPARE(info3(), hint);
        }
        // The one-line text boxes have no room for scroll arrows.
        for (QPlainTextEdit* box : {c().LTTextInput, c().LTTextOutput}) {
            QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
    }

    // Tab walks every control of "Step 2" and comes round again: no box keeps the keyboard.
    void tabReachesEveryControlOfStep2() {
        showStep(1);
        QWidget* first = c().LTDigiInput[0];
        first->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(first->hasFocus());
        QList<QWidget*> reached;
        // The limit ends the walk if a box keeps the keyboard. Thirteen other controls have to be
        // reached, so 40 leaves room; when the walk has not come round by then, the check after
        // the loop fails.
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            if (focus == first) {
                break;
            }
            reached << focus;
        }
        QCOMPARE(QApplication::focusWidget(), first);
        QList<QWidget*> wanted{c().LTTargetInput, c().LTTextInput,    c().LTTextOutput,
                               c().LTStartTest,   c().LTCounterReset, c().LTExitRestore};
        for (std::size_t i = 1; i < c().LTDigiInput.size(); ++i) {
            // Box 0 is left out because the walk starts there and ends on coming back to it, so it
            // does not appear in the list.
            wanted << c().LTDigiInput[i];
        }
        for (QWidget* control : wanted) {
            QVERIFY2(reached.contains(control), qPrintable(control->objectName()));
        }
        QCOMPARE(LinkTestWizard::BoxText(c().LTTextInput), kInitialText);
    }

    void figuresReadByAScreenReader() {
        start();
        echoAndTick(goodEcho());
        echoAndTick(QByteArray());
        QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(c().LTFrameStrip);
        QVERIFY(strip);
        // The value is in the name too: the desktop's bus carries the name, not Qt's Value text.
        QCOMPARE(strip->text(QAccessible::Name),
                 QStringLiteral("Recent frames, 1 of the last 2 frames echoed, 1 lost"));
        QCOMPARE(strip->text(QAccessible::Value),
                 QStringLiteral("1 of the last 2 frames echoed, 1 lost"));
        const QList<QPair<QLabel*, QString>> figures = {
            {c().LTTXCounter, "Sent frame"},
            {c().LTRXCounter, "Received frame"},
            {c().LTLostTotal, "Frames lost, whole test"},
            {c().LTLostRecent, "Frames lost, last 20 frames"},
            {c().LTRoundTrip, "Round trip of the last correct echo"},
        };
        for (const auto& [figure, name] : figures) {
            QAccessibleInterface* label = QAccessible::queryAccessibleInterface(figure);
            // The counters carry a leading blank in their text, which the spoken name and value
            // must not have.
            QCOMPARE(label->text(QAccessible::Name), name + ", " + figure->text().trimmed());
            QCOMPARE(label->text(QAccessible::Value), figure->text().trimmed());
        }
        // Two frames are judged and a third is on its way, so the counter says 3 while the figures
        // speak of 2: one of the two was lost, 50.0 %.
        QCOMPARE(c().LTTXCounter->text(), QStringLiteral(" 3"));
        QCOMPARE(c().LTLostRecent->text(), QStringLiteral("50.0 %"));
    }

    // A screen reader speaks no label's new name: the figures are announced every few
    // seconds while the test runs (every 5 frames of 957 ms) and once at its end, and so is
    // the change of Start Test's caption.
    void figuresAndCaptionAnnounced() {
        QStringList said;
        connect(&form->statusLine().announcer(), &Announcer::announced, this,
                [&said](const QString& text) { said << text; });
        start();
        QCOMPARE(said, QStringList{"Stop Test"});
        for (int i = 0; i < 4; ++i) {
            echoAndTick(goodEcho());
        }
        // Four ticks have judged four frames, and only the caption of the start has been spoken so
        // far.
        QCOMPARE(said.size(), 1);
        echoAndTick(goodEcho());
        QCOMPARE(said.size(), 2);
        // The fifth tick speaks after judging frame 5 and before frame 6 is counted, hence 5 sent
        // and 5 received. The round trip is measured, so the text is compared only up to that
        // figure and then at its end.
        const QString figures = "Sent frame 5, Received frame 5, Frames lost, whole test 0.0 %, "
                                "Frames lost, last 20 frames 0.0 %, Round trip of the last "
                                "correct echo ";
        QVERIFY2(said[1].startsWith(figures) && said[1].endsWith(" ms"), qPrintable(said[1]));
        QTest::mouseClick(c().LTStartTest, Qt::LeftButton); // Stop Test
        QCOMPARE(said.value(2), QStringLiteral("Start Test"));
        echoAndTick(QByteArray()); // the last frame lost; the test ends
        QCOMPARE(said.size(), 4);
        // The end repeats the caption: the announcer speaks only the newest of the two.
        QVERIFY2(said[3].startsWith("Start Test, Sent frame 6, Received frame 5, Frames lost, "
                                    "whole test 16.7 %, Frames lost, last 20 frames 16.7 %"),
                 qPrintable(said[3]));
    }

    void step3RestoresAndResets() {
        // The kept configuration: band 3 with a recognisable system code in channel 0.
        showStep(0);
        form.model().table.set(0, SysCodeField, 0x15);
        form.conversion().TableToForm();
        QTest::mouseClick(c().LTSaveCfg, Qt::LeftButton);
        wizard->readCompleted();
        wizard->tick();
        wizard->configured();
        QTest::mouseClick(c().LTGoToPg2, Qt::LeftButton);
        // Overwrites the value in the table after the save, so that 0x15 found there later can
        // have come only from the kept file.
        form.model().table.set(0, SysCodeField, 0x01);
        form.conversion().TableToForm();

        QTest::mouseClick(c().LTExitRestore, Qt::LeftButton);
        QCOMPARE(ctl::LTSSTab2(*form)->currentIndex(), 2);
        files->setCurrentFileName(QStringLiteral("user.rmn"));
        form->modeActions().selectRemote();
        QTest::mouseClick(c().LTRestoreCfg, Qt::LeftButton);
        QVERIFY(!form->modeActions().isRemote());
        QCOMPARE(int(form.model().table.at(0, SysCodeField)), 0x15);
        QCOMPARE(link.tableWrites, (QList<LinkTestStep>{LinkTestStep::Step1, LinkTestStep::Step3}));
        QCOMPARE(files->CurrentFileName(), QStringLiteral("user.rmn"));
        // The write has only been asked for. The file must outlast it, as a failed write would
        // otherwise leave nothing to restore from; restored() is what removes it.
        QVERIFY(QFileInfo::exists(temp));

        QVERIFY(c().LTRestoredNote->isHidden());
        wizard->restored();
        QVERIFY(c().LTSaveCfg->isEnabled() && c().LTGoToPg2->isEnabled());
        QVERIFY(!c().LTFrameMask->isHidden());
        QVERIFY(!c().LTRestoreCfg->isEnabled());
        QVERIFY(!QFileInfo::exists(temp));
        // The page then tells the user to take the modem out of its configuration state, until
        // the wizard starts again.
        QVERIFY(c().LTRestoredNote->isVisible());
        QCOMPARE(c().LTRestoredNote->text(), c().Label22->text());
        showStep(0);
        // The file was removed by the restore, so this OK starts anew without asking whether to
        // replace it.
        QTest::mouseClick(c().LTSaveCfg, Qt::LeftButton);
        QVERIFY(c().LTRestoredNote->isHidden());
    }

    // A read or write of "Step 1" or "Step 3" shows how far it has come; the test's frames do
    // not.
    void stepsShowTheProgressOfTheirExchanges() {
        showStep(0);
        QVERIFY(c().LTProgress1->isHidden());
        // Channel 0 already brings the bar up, so a slow first answer does not look like a page at
        // rest.
        wizard->showProgress(0);
        QVERIFY(c().LTProgress1->isVisible());
        wizard->showProgress(5);
        QCOMPARE(c().LTProgress1->value(), 5);
        QCOMPARE(c().LTProgress1->maximum(), kChannelCount);
        QCOMPARE(c().LTProgress3->value(), 5);
        wizard->linkIdleAgain();
        QVERIFY(c().LTProgress1->isHidden() && c().LTProgress3->isHidden());
        start();
        // The same call as above, now with a test running. The bar on "Step 1" must stay hidden
        // even once that page is in front.
        wizard->showProgress(0);
        showStep(0);
        QVERIFY(c().LTProgress1->isHidden());
    }

    // The kept configuration put back by the user's own Write (as the start-up notice tells)
    // ends the notice; a write of anything else, or the wizard's own writes, do not.
    void aWriteOfTheKeptConfigurationForgetsIt() {
        form.model().table.set(0, SysCodeField, 0x15);
        QVERIFY(files->SaveForLinkTest(temp));
        QVERIFY(LinkTestWizard::HoldsKeptConfiguration(form.model(), temp));
        wizard->writeFinished(false); // stopped short
        QVERIFY(QFileInfo::exists(temp));
        form.model().table.set(0, SysCodeField, 0x16);
        wizard->writeFinished(true);
        QVERIFY(QFileInfo::exists(temp));
        // Table and file agree again, but the band does not. The kept configuration belongs to its
        // band, so this write must not count as putting it back.
        form.model().currentBand = 4;
        form.model().table.set(0, SysCodeField, 0x15);
        wizard->writeFinished(true); // another band
        QVERIFY(QFileInfo::exists(temp));
        form.model().currentBand = 3;

        // The test configuration written by "Step 1" may equal the kept one: it stays.
        showStep(0);
        // The kept file still exists, so OK will ask before replacing it; the answer must be
        // queued before the click.
        ui.answers.enqueue(UiServices::Answer::Yes);
        QTest::mouseClick(c().LTSaveCfg, Qt::LeftButton);
        wizard->readCompleted();
        wizard->tick();
        QCOMPARE(link.tableWrites, QList<LinkTestStep>{LinkTestStep::Step1});
        wizard->configured();
        // Comes before linkIdleAgain(), while the write still belongs to "Step 1". The fake link
        // leaves the table unchanged, so it equals the kept file, and what holds the file is whose
        // write it is, not a difference in content.
        wizard->writeFinished(true);
        QVERIFY(QFileInfo::exists(temp));
        wizard->linkIdleAgain();

        wizard->writeFinished(true); // the user's Write of the same table
        QVERIFY(!QFileInfo::exists(temp));
    }

    void step3WithoutItsFileWritesNothing() {
        showStep(2);
        // Restore is disabled until a test configuration has been written, so it is enabled by
        // hand to reach the case of no kept file.
        c().LTRestoreCfg->setEnabled(true);
        QTest::mouseClick(c().LTRestoreCfg, Qt::LeftButton);
        QCOMPARE(ui.boxes.size(), 1); // the load's own failure box
        QVERIFY(link.tableWrites.isEmpty());
        QVERIFY(c().LTRestoreCfg->isEnabled());

        // A port that cannot be opened again: its message, nothing loaded.
        QFile file(temp);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // An empty file is enough here, since the port is opened before anything is loaded. The
        // empty list of boxes below shows that the load was not reached.
        link.failOpen = 8002;
        ui.reset();
        QTest::mouseClick(c().LTRestoreCfg, Qt::LeftButton);
        QCOMPARE(errMsg(), QStringLiteral("Device unavailable, change serial port"));
        QVERIFY(ui.boxes.isEmpty());
        QVERIFY(link.tableWrites.isEmpty());
        QVERIFY(QFileInfo::exists(temp));
    }

    void step1AsksBeforeReplacingAnUnrestoredFile() {
        QFile file(temp);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
        file.close();
        showStep(0);
        QTest::mouseClick(c().LTSaveCfg, Qt::LeftButton); // No (the default)
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes[0].buttons, UiServices::Buttons::YesNo);
        QCOMPARE(ui.boxes[0].defaultAnswer, UiServices::Answer::No);
        QVERIFY(ui.boxes[0].text.contains(QDir::toNativeSeparators(temp)));
        QCOMPARE(link.modemReads, 0);

        ui.answers.enqueue(UiServices::Answer::Yes);
        // The same click as before with Yes queued. The first one took the default, No, and left
        // both the modem and the file alone.
        QTest::mouseClick(c().LTSaveCfg, Qt::LeftButton);
        QCOMPARE(link.modemReads, 1);
        wizard->readCompleted();
        // Opens the same path again to show that the new configuration has replaced the old
        // content.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("rMnFoRmAt"));
    }

    void startUpNoticeOfAnUnrestoredTest() {
        // Without a kept file the notice returns false and shows no box, so a normal start is not
        // interrupted.
        QVERIFY(!NoticeUnrestoredLinkTest(ui, form->statusLine()));
        QVERIFY(ui.boxes.isEmpty());
        QFile file(temp);
        // The file stays empty: its existence alone brings the notice, whatever it holds.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(NoticeUnrestoredLinkTest(ui, form->statusLine()));
        QCOMPARE(ui.boxes.size(), 1);
        QVERIFY(ui.boxes[0].text.contains(QDir::toNativeSeparators(temp)));
        QCOMPARE(ui.boxes[0].title, QStringLiteral("Link Test"));
    }
};

QTEST_MAIN(LinkTestWizardTest)
#include "tst_linktestwizard.moc"
