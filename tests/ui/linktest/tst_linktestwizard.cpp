// The link test wizard on the "Link Test" tab, tick by tick over a scripted link.

#include "FakeUi.h"
#include "core/files/ConfigFormat.h"
#include "core/model/ChannelTable.h"
#include "link/port/SerialPort.h"
#include "ui/app/Form1.h"
#include "ui/app/FormConversion.h"
#include "ui/app/StatusLine.h"
#include "ui/files/ConfigFiles.h"
#include "ui/linktest/LinkTestAttach.h"
#include "ui/linktest/LinkTestStrip.h"
#include "ui/linktest/LinkTestWizard.h"
#include "ui/model/ModelSelection.h"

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

const QString kInitialText = QStringLiteral("This is the string which is transmitted\r\n");
const QString kRefused = QStringLiteral("Incorrect parameter, allowed value: number from 1 to 255");

// A link whose port is scripted: what readAll() returns next, and failures on request.
class FakeLink : public LinkTestLink {
public:
    bool isIdle = true;
    int reads = 0;
    int modemReads = 0;
    QList<LinkTestStep> tableWrites;
    QList<QByteArray> written;
    QByteArray incoming;
    std::optional<int> failOpen, failRead, failWrite;
    bool running = false;
    int sysCode = 1;
    int pwSavOff = 0;

    bool idle() const override { return isIdle && !running; }
    void readModem() override { ++modemReads; }
    void writeTableToModem(LinkTestStep step) override { tableWrites.append(step); }
    int linkTestSysCode() const override { return sysCode; }
    int linkTestPwSavOff() const override { return pwSavOff; }
    void openPort() override { fail(failOpen); }
    QByteArray readAll() override {
        ++reads;
        fail(failRead);
        return std::exchange(incoming, QByteArray());
    }
    void write(const QByteArray& bytes) override {
        fail(failWrite);
        written.append(bytes);
    }
    void setTestRunning(bool on) override { running = on; }

private:
    static void fail(const std::optional<int>& number) {
        if (number) {
            throw SerialFailure(*number, QStringLiteral("scripted"));
        }
    }
};

// The window with only what the wizard works with: the table, its conversion, the model menu
// and the files; the link is a fake.
class WizardWindow {
public:
    void build(UiServices& ui) {
        model_ = std::make_unique<ModelState>();
        form_ = std::make_unique<Form1>();
        conversion_ =
            new FormConversion(*model_, form_->grid(), form_->statusLine(), ui, form_.get());
        const ChannelMenu menu = form_->channelMenu();
        selection_ = new ModelSelection(
            form_->bandselector, *model_, [this] { conversion_->LoadDefaults(); },
            [menu] { menu.disablePaste(); }, [] { return true; }, form_.get());
        files_ = new ConfigFiles(
            {*model_, *conversion_, *selection_, form_->statusLine(), ui, form_->save, menu},
            form_.get());
        form_->modeActions().selectLocal();
        selection_->CheckBandMenu();
        conversion_->LoadDefaults();
    }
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
    std::unique_ptr<ModelState> model_;
    std::unique_ptr<Form1> form_;
    FormConversion* conversion_ = nullptr;
    ModelSelection* selection_ = nullptr;
    ConfigFiles* files_ = nullptr;
};

// Counts the paint events of a widget, and those before `ready` held.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, std::function<bool()> ready) : ready_(std::move(ready)) {
        widget->installEventFilter(this);
    }
    int paints = 0;
    int early = 0;

protected:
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
    for (QWidget* w = form.nextInFocusChain(); w != &form; w = w->nextInFocusChain()) {
        const QWidget* page = w->parentWidget();
        if (page == form.LTStep1 || page == form.LTStep2 || page == form.LTStep3) {
            const QRect place = w->geometry();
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

class LinkTestWizardTest : public QObject {
    Q_OBJECT

private:
    FakeUi ui;
    FakeLink link;
    WizardWindow form;
    ConfigFiles* files = nullptr;
    LinkTestWizard* wizard = nullptr;
    QString temp;

    QString errMsg() const { return form->statusLine().errMsg1(); }
    QString info3() const { return form->statusLine().Info3()->text(); }

    void showStep(int step) {
        form->SSTab1->setCurrentIndex(Form1::LinkTestTab);
        form->LTSSTab2->setCurrentIndex(step);
    }

    // Step 2 with a target and the test started; the frame is the last one written.
    void start(const QString& target = QStringLiteral("12")) {
        showStep(1);
        wizard->LTTargetInput->setText(target);
        QTest::mouseClick(wizard->LTStartTest, Qt::LeftButton);
    }

    // The echo of the current frame arrives, then Timer3 ticks.
    void echoAndTick(const QByteArray& echo) {
        link.incoming = echo;
        wizard->tick();
    }

    QByteArray goodEcho() const {
        return QByteArray(1, char(wizard->LTTargetInput->text().toInt())) +
               LinkTestWizard::BoxText(wizard->LTTextInput).toLatin1();
    }

private slots:
    void init() {
        ui.reset();
        link = FakeLink();
        temp = LinkTestTempFile();
        QDir().mkpath(QFileInfo(temp).absolutePath());
        QFile::remove(temp);
        form.build(ui);
        files = &form.configFiles();
        wizard = new LinkTestWizard({form->linkTestTabs(), form->statusLine(), ui,
                                     form->modeActions(), form.model(), form.get()},
                                    *files, link, temp, form.get());
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() {
        form.reset();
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
            QWidget* control = form->LTSSTab2->findChild<QWidget*>(name);
            QVERIFY2(control, qPrintable(name));
            const QString text = qobject_cast<QLabel*>(control)
                                     ? qobject_cast<QLabel*>(control)->text()
                                     : qobject_cast<QPushButton*>(control)->text();
            QCOMPARE(text, caption);
        }
        QCOMPARE(form->LTSSTab2->findChildren<QLineEdit*>("LTDigiInput").size(), 8);
        for (QLineEdit* box : wizard->LTDigiInput) {
            QCOMPARE(box->maxLength(), 3);
            QCOMPARE(box->alignment(), Qt::AlignCenter);
        }
        QCOMPARE(wizard->LTTargetInput->maxLength(), 3);
        QCOMPARE(wizard->LTTargetInput->palette().color(QPalette::Base), QColor(255, 198, 198));
        QCOMPARE(LinkTestWizard::BoxText(wizard->LTTextInput), kInitialText);
        QVERIFY(wizard->LTTextOutput->isReadOnly());

        // The mask covers the second instruction; Restore waits for the test.
        QVERIFY(!wizard->LTFrameMask->isHidden());
        QVERIFY(wizard->LTGoToPg2->isHidden() && wizard->Label22->isHidden());
        QVERIFY(!wizard->LTRestoreCfg->isEnabled());
        QVERIFY(wizard->LTSaveCfg->isEnabled());

        // Entering the tab always shows "Step 1".
        showStep(2);
        form->SSTab1->setCurrentIndex(Form1::BasicTab);
        form->SSTab1->setCurrentIndex(Form1::LinkTestTab);
        QCOMPARE(form->LTSSTab2->currentIndex(), 0);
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
        QCoreApplication::processEvents();
        QVERIFY(!wizard->pagesBuilt());
        QVERIFY(wizard->LTSaveCfg == nullptr && wizard->LTProgress3 == nullptr);
        for (QWidget* page : {form->LTStep1, form->LTStep2, form->LTStep3}) {
            QVERIFY(page->findChildren<QWidget*>().isEmpty());
        }
        const PaintWatch paints(form->LTStep1, [this] { return wizard->pagesBuilt(); });
        QTabBar* bar = form->SSTab1->tabBar();
        form->SSTab1->setCurrentIndex(Form1::AdvancedTab);
        if (how == "setCurrentIndex") {
            form->SSTab1->setCurrentIndex(Form1::LinkTestTab);
        } else if (how == "mouse") {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Form1::LinkTestTab).center());
        } else if (how == "arrow") {
            bar->setFocus();
            QTRY_VERIFY(bar->hasFocus());
            QTest::keyClick(bar, Qt::Key_Right);
        } else {
            form->ReadData2->setFocus();
            QTRY_VERIFY(form->ReadData2->hasFocus());
            QTest::keyClick(form->ReadData2, Qt::Key_Tab, Qt::ControlModifier);
        }
        QCOMPARE(form->SSTab1->currentIndex(), int(Form1::LinkTestTab));
        QVERIFY(wizard->pagesBuilt());
        QVERIFY(wizard->LTSaveCfg->isVisible());
        QVERIFY(!wizard->LTFrameMask->isHidden());
        QVERIFY(wizard->LTProgress1->isHidden() && wizard->LTProgress3->isHidden());
        QVERIFY(wizard->LTRestoredNote->isHidden());
        QTRY_VERIFY(paints.paints > 0);
        QCOMPARE(paints.early, 0);

        // The same window with the pages built before it was shown.
        FakeLink twinLink;
        WizardWindow twin;
        twin.build(ui);
        auto* eager = new LinkTestWizard({twin->linkTestTabs(), twin->statusLine(), ui,
                                          twin->modeActions(), twin.model(), twin.get()},
                                         twin.configFiles(), twinLink, temp, twin.get());
        eager->buildPages();
        twin->show();
        QVERIFY(QTest::qWaitForWindowExposed(twin.get()));
        twin->SSTab1->setCurrentIndex(Form1::LinkTestTab);
        QCOMPARE(twin->size(), form->size());
        for (int step = 0; step < form->LTSSTab2->count(); ++step) {
            form->LTSSTab2->setCurrentIndex(step);
            twin->LTSSTab2->setCurrentIndex(step);
            QCOMPARE(Looks(*form), Looks(*twin));
        }
        qsizetype controls = 0;
        for (QWidget* page : {form->LTStep1, form->LTStep2, form->LTStep3}) {
            controls += page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size();
        }
        QCOMPARE(Looks(*form).size(), controls);
    }

    // A read or write under way before the tab is first shown has its progress on "Step 1"
    // and "Step 3" at once.
    void progressOfAnExchangeBeforeThePagesAreBuilt() {
        wizard->showProgress(2);
        wizard->showProgress(5);
        QVERIFY(!wizard->pagesBuilt());
        showStep(0);
        QVERIFY(wizard->LTProgress1->isVisible());
        QCOMPARE(wizard->LTProgress1->value(), 5);
        showStep(2);
        QVERIFY(wizard->LTProgress3->isVisible());
        QCOMPARE(wizard->LTProgress3->value(), 5);
        wizard->linkIdleAgain();
        QVERIFY(wizard->LTProgress1->isHidden() && wizard->LTProgress3->isHidden());
    }

    // The link's hooks with the pages never built: the user's complete write of the kept
    // configuration still removes the file, the rest waits for the pages or has nothing to do.
    void hooksWithThePagesNeverBuilt() {
        form.model().table.set(0, SysCodeField, 0x15);
        QVERIFY(files->SaveForLinkTest(temp));
        wizard->writeFinished(false);
        QVERIFY(QFileInfo::exists(temp));
        wizard->writeFinished(true);
        QVERIFY(!QFileInfo::exists(temp));

        wizard->readCompleted();
        wizard->bytesArrived();
        wizard->testCancelled();
        wizard->tick();
        wizard->showProgress(4);
        wizard->linkIdleAgain();
        wizard->configured();
        QVERIFY(files->SaveForLinkTest(temp));
        wizard->restored();
        QVERIFY(!QFileInfo::exists(temp));
        QVERIFY(!wizard->pagesBuilt());
        QVERIFY(!wizard->Timer3()->isActive());
        QVERIFY(link.tableWrites.isEmpty() && link.written.isEmpty() && link.reads == 0);

        // Built later, the pages show what the hooks said: the wizard back at its start, the
        // restore's note shown, no progress.
        showStep(0);
        QVERIFY(!wizard->LTFrameMask->isHidden() && wizard->LTGoToPg2->isHidden());
        QVERIFY(wizard->LTSaveCfg->isEnabled() && !wizard->LTRestoreCfg->isEnabled());
        QVERIFY(wizard->LTProgress1->isHidden());
        showStep(2);
        QVERIFY(wizard->LTRestoredNote->isVisible());
    }

    void step1SavesAndWritesTheTestConfiguration() {
        files->setCurrentFileName(QStringLiteral("/somewhere/user.rmn"));
        form->modeActions().selectRemote();
        showStep(0);
        QTest::mouseClick(wizard->LTSaveCfg, Qt::LeftButton);
        QVERIFY(!form->modeActions().isRemote());
        QCOMPARE(link.modemReads, 1);
        QVERIFY(!wizard->Timer3()->isActive());

        // The read has stored the channels: the configuration goes to the temporary file.
        form.model().table.set(0, SysCodeField, 0x2A);
        form.conversion().TableToForm();
        wizard->readCompleted();
        QFile saved(temp);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const ParsedConfig parsed = ParseConfigLine(saved.readAll().trimmed().toStdString());
        QCOMPARE(int(parsed.error), int(ConfigError::None));
        QCOMPARE(int(parsed.records[0][SysCodeField - 1]), 0x2A);
        QCOMPARE(files->CurrentFileName(), QStringLiteral("/somewhere/user.rmn"));
        QVERIFY(wizard->Timer3()->isActive());
        QCOMPARE(wizard->Timer3()->interval(), 100);

        // The 100 ms tick with the focus still on OK writes the test configuration.
        QVERIFY(wizard->LTSaveCfg->hasFocus());
        wizard->tick();
        QVERIFY(!wizard->Timer3()->isActive());
        QVERIFY(!wizard->LTSaveCfg->isEnabled());
        QCOMPARE(link.tableWrites, QList<LinkTestStep>{LinkTestStep::Step1});
        QVERIFY(link.written.isEmpty());

        wizard->configured();
        QVERIFY(wizard->LTFrameMask->isHidden());
        QVERIFY(!wizard->LTGoToPg2->isHidden() && !wizard->Label29->isHidden());
        QTest::mouseClick(wizard->LTGoToPg2, Qt::LeftButton);
        QCOMPARE(form->LTSSTab2->currentIndex(), 1);
        QVERIFY(wizard->LTRestoreCfg->isEnabled());
        QVERIFY(!wizard->LTGoToPg2->isEnabled());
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
        if (how == "accessible") {
            form->SSTab1->tabBar()->setFocus();
            QTRY_VERIFY(form->SSTab1->tabBar()->hasFocus());
            QAccessibleInterface* ok = QAccessible::queryAccessibleInterface(wizard->LTSaveCfg);
            QVERIFY(ok && ok->actionInterface());
            ok->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QTRY_COMPARE(link.modemReads, 1);
            QVERIFY(form->SSTab1->tabBar()->hasFocus());
        } else {
            QTest::mouseClick(wizard->LTSaveCfg, Qt::LeftButton);
            QCOMPARE(link.modemReads, 1);
        }
        wizard->readCompleted();
        if (how == "focus") {
            wizard->LTSaveCfg->nextInFocusChain()->setFocus();
        } else if (how == "page") {
            showStep(1);
        }
        wizard->tick();
        QCOMPARE(link.tableWrites.size(), writes ? 1 : 0);
        QCOMPARE(wizard->LTSaveCfg->isEnabled(), !writes);
        QCOMPARE(link.reads, writes ? 0 : 1); // the test branch took what had arrived
        QVERIFY(!link.running);
        QVERIFY(!wizard->Timer3()->isActive());
    }

    void step1FailedWriteLeavesTheRestore() {
        showStep(0);
        QTest::mouseClick(wizard->LTSaveCfg, Qt::LeftButton);
        wizard->readCompleted();
        wizard->linkIdleAgain(); // the read's end
        QVERIFY(!wizard->LTRestoreCfg->isEnabled());
        wizard->tick();
        wizard->linkIdleAgain(); // the write ended without its eighth acknowledgement
        QVERIFY(!wizard->LTSaveCfg->isEnabled());
        QVERIFY(!wizard->LTFrameMask->isHidden());
        QVERIFY(wizard->LTRestoreCfg->isEnabled());
        QVERIFY(QFileInfo::exists(temp));
    }

    void step1FailedReadSavesNothingLater() {
        showStep(0);
        QTest::mouseClick(wizard->LTSaveCfg, Qt::LeftButton);
        wizard->linkIdleAgain(); // the read failed
        QVERIFY(wizard->LTSaveCfg->isEnabled());
        // A later read of the user's on the same page is no link-test save.
        wizard->readCompleted();
        QVERIFY(!QFileInfo::exists(temp));
        QVERIFY(!wizard->Timer3()->isActive());

        // Busy link: OK does nothing.
        link.isIdle = false;
        QTest::mouseClick(wizard->LTSaveCfg, Qt::LeftButton);
        QCOMPARE(link.modemReads, 1);
    }

    void startTestRefusesBadAddresses_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("digis");
        QTest::addColumn<QString>("cleared"); // objectName and index of the refused box

        QTest::newRow("target empty") << "" << QStringList{} << "target";
        QTest::newRow("target 0") << "0" << QStringList{} << "target";
        QTest::newRow("target 300") << "300" << QStringList{} << "target";
        QTest::newRow("digipeater letter") << "12" << QStringList{"5", "", "a"} << "2";
        QTest::newRow("digipeater 0") << "12" << QStringList{"0"} << "0";
    }

    void startTestRefusesBadAddresses() {
        QFETCH(QString, target);
        QFETCH(QStringList, digis);
        QFETCH(QString, cleared);
        showStep(1);
        for (int i = 0; i < digis.size(); ++i) {
            wizard->LTDigiInput[std::size_t(i)]->setText(digis[i]);
        }
        start(target);
        QLineEdit* box = cleared == "target" ? wizard->LTTargetInput
                                             : wizard->LTDigiInput[std::size_t(cleared.toInt())];
        QCOMPARE(box->text(), QString());
        QTRY_VERIFY(box->hasFocus());
        QCOMPARE(errMsg(), kRefused);
        QVERIFY(link.written.isEmpty());
        QCOMPARE(wizard->LTStartTest->text(), QStringLiteral("Start Test"));
        QCOMPARE(wizard->LTTXCounter->text(), QStringLiteral(" 0"));
        QVERIFY(!link.running);
    }

    void testRunsCountsAndStops() {
        form.model().table.set(0, BaudRadioField, 2);
        showStep(1);
        wizard->LTDigiInput[0]->setText("5");
        wizard->LTDigiInput[2]->setText("17");
        start();
        const QByteArray frame = QByteArray("\x41\x03\x05\x11\x0C") + kInitialText.toLatin1();
        QCOMPARE(link.written, QList<QByteArray>{frame});
        QCOMPARE(wizard->LinkTestFrame(), frame);
        // L = 46: v = 48, a = 15 + floor(56 x 2.78) = 170, r = 340, three hops.
        QCOMPARE(wizard->LinkTestInterval(), 80LL + 96 + 255 + 3 * 340 + 200);
        QCOMPARE(wizard->Timer3()->interval(), int(wizard->LinkTestInterval()));
        QVERIFY(wizard->Timer3()->isActive());
        QCOMPARE(wizard->LTTXCounter->text(), QStringLiteral(" 1"));
        QCOMPARE(wizard->LTStartTest->text(), QStringLiteral("Stop Test"));
        QVERIFY(wizard->LTTextInput->isReadOnly());
        QVERIFY(!wizard->LTCounterReset->isEnabled());
        QVERIFY(!wizard->LTExitRestore->isEnabled());
        QVERIFY(link.running);

        // Each tick judges the frame before it and sends the next one. The round trip is that
        // of the last correct echo, from its frame to its last bytes.
        QCOMPARE(wizard->LTRoundTrip->text(), QStringLiteral("-"));
        QTest::qWait(20);
        wizard->bytesArrived();
        echoAndTick(goodEcho());
        QVERIFY2(wizard->LTRoundTrip->text().endsWith(" ms"),
                 qPrintable(wizard->LTRoundTrip->text()));
        QVERIFY(wizard->statistics().lastRoundTripMs().value_or(0) >= 20);
        QCOMPARE(wizard->LTRXCounter->text(), QStringLiteral(" 1"));
        QCOMPARE(LinkTestWizard::BoxText(wizard->LTTextOutput), kInitialText);
        QCOMPARE(wizard->LTTXCounter->text(), QStringLiteral(" 2"));
        QCOMPARE(link.written.size(), 2);
        QVERIFY(wizard->Timer3()->isActive());
        echoAndTick(QByteArray("\x0D") + kInitialText.toLatin1()); // another address
        echoAndTick(goodEcho().chopped(1));                        // one character short
        echoAndTick(QByteArray());                                 // lost
        QCOMPARE(wizard->LTRXCounter->text(), QStringLiteral(" 1"));
        QCOMPARE(wizard->LTTXCounter->text(), QStringLiteral(" 5"));
        QCOMPARE(wizard->LTLostTotal->text(), QStringLiteral("75.0 %"));
        QCOMPARE(wizard->LTFrameStrip->summary(),
                 QStringLiteral("1 of the last 4 frames echoed, 3 lost"));

        // Stop: caption and pink at once, everything else at the next tick.
        QTest::mouseClick(wizard->LTStartTest, Qt::LeftButton);
        QCOMPARE(wizard->LTStartTest->text(), QStringLiteral("Start Test"));
        QCOMPARE(wizard->LTStartTest->palette().color(QPalette::Button), QColor(255, 192, 192));
        QVERIFY(wizard->LTTextInput->isReadOnly());
        QVERIFY(link.running);
        echoAndTick(goodEcho()); // the last frame is judged by the tick that ends the test
        QCOMPARE(wizard->LTRXCounter->text(), QStringLiteral(" 2"));
        QCOMPARE(link.written.size(), 5);
        QVERIFY(!wizard->Timer3()->isActive());
        QVERIFY(!wizard->LTTextInput->isReadOnly());
        QVERIFY(wizard->LTCounterReset->isEnabled());
        QVERIFY(wizard->LTExitRestore->isEnabled());
        QVERIFY(!link.running);
        QCOMPARE(wizard->LTStartTest->palette().color(QPalette::Button),
                 QApplication::palette().color(QPalette::Button));
        QCOMPARE(wizard->LTLostTotal->text(), QStringLiteral("60.0 %"));

        // Counters Reset: both counters, the figures and the received text.
        QTest::mouseClick(wizard->LTCounterReset, Qt::LeftButton);
        QCOMPARE(wizard->LTTXCounter->text(), QStringLiteral(" 0"));
        QCOMPARE(wizard->LTRXCounter->text(), QStringLiteral(" 0"));
        QCOMPARE(wizard->LTLostTotal->text(), QStringLiteral("-"));
        QCOMPARE(wizard->LTTextOutput->toPlainText(), QString());
        QCOMPARE(wizard->LinkTestTxCount(), 0LL);
    }

    void startWhileStoppingGoesOn() {
        start();
        QTest::mouseClick(wizard->LTStartTest, Qt::LeftButton); // Stop Test
        QTest::mouseClick(wizard->LTStartTest, Qt::LeftButton); // Start Test again
        QCOMPARE(wizard->LTStartTest->text(), QStringLiteral("Stop Test"));
        QCOMPARE(wizard->LTStartTest->palette().color(QPalette::Button),
                 QApplication::palette().color(QPalette::Button));
        QCOMPARE(link.written.size(), 2);
        echoAndTick(goodEcho());
        QVERIFY(wizard->testRunning() && link.running);
        QCOMPARE(link.written.size(), 3);
        QCOMPARE(wizard->LTRXCounter->text(), QStringLiteral(" 1"));
    }

    // A running test keeps its ticks even with "Step 1" shown and the focus on its OK.
    void testTicksOnStep1() {
        start();
        showStep(0);
        wizard->LTSaveCfg->setFocus();
        QTRY_VERIFY(wizard->LTSaveCfg->hasFocus());
        echoAndTick(goodEcho());
        QVERIFY(link.tableWrites.isEmpty());
        QVERIFY(wizard->LTSaveCfg->isEnabled());
        QCOMPARE(link.written.size(), 2);
        QVERIFY(wizard->Timer3()->isActive());
    }

    void emptyTextSendsZef330() {
        showStep(1);
        wizard->LTTextInput->clear();
        start(QStringLiteral("200"));
        QCOMPARE(wizard->LTTextInput->toPlainText(), QStringLiteral("ZEF330"));
        QCOMPARE(link.written.value(0), QByteArray("\x41\x01\xC8ZEF330"));
        echoAndTick(QByteArray("\xC8ZEF330"));
        QCOMPARE(wizard->LTRXCounter->text(), QStringLiteral(" 1"));
    }

    void countersPassTheSixteenBitRange() {
        wizard->setTestPeriodOverride(1);
        start();
        for (int i = 0; i < 32768; ++i) {
            echoAndTick(goodEcho());
        }
        QCOMPARE(wizard->LTTXCounter->text(), QStringLiteral(" 32769"));
        QCOMPARE(wizard->LTRXCounter->text(), QStringLiteral(" 32768"));
    }

    void portFailureEndsTheTest() {
        link.failOpen = 8002;
        start();
        QCOMPARE(errMsg(), QStringLiteral("Device unavailable, change serial port"));
        QCOMPARE(wizard->LTStartTest->text(), QStringLiteral("Start Test"));
        QVERIFY(!wizard->LTTextInput->isReadOnly());
        QVERIFY(!link.running);
        QCOMPARE(wizard->LTTXCounter->text(), QStringLiteral(" 0"));

        link.failOpen.reset();
        QTest::mouseClick(wizard->LTStartTest, Qt::LeftButton);
        QVERIFY(link.running);
        link.failRead = 68; // the line hung up
        wizard->tick();
        QCOMPARE(errMsg(), QStringLiteral("Device unavailable, change serial port"));
        QCOMPARE(wizard->LTStartTest->text(), QStringLiteral("Start Test"));
        QVERIFY(!wizard->Timer3()->isActive());
        QVERIFY(!wizard->LTTextInput->isReadOnly());
        QVERIFY(wizard->LTCounterReset->isEnabled() && wizard->LTExitRestore->isEnabled());
        QVERIFY(!link.running);

        link.failRead.reset();
        link.failWrite = 57;
        QTest::mouseClick(wizard->LTStartTest, Qt::LeftButton);
        QCOMPARE(errMsg(), QStringLiteral("I/O Error, code: 57"));
        QVERIFY(!link.running && !wizard->Timer3()->isActive());
    }

    void startTestWaitsForAnIdleLink() {
        link.isIdle = false;
        start();
        QVERIFY(link.written.isEmpty());
        QCOMPARE(wizard->LTStartTest->text(), QStringLiteral("Start Test"));
    }

    void boxesOfStep2() {
        showStep(1);
        // The target's back colour follows its text.
        wizard->LTTargetInput->setText("7");
        QCOMPARE(wizard->LTTargetInput->palette().color(QPalette::Base),
                 QApplication::palette().color(QPalette::Base));
        wizard->LTTargetInput->clear();
        QCOMPARE(wizard->LTTargetInput->palette().color(QPalette::Base), QColor(255, 198, 198));

        // Enter is swallowed; the focus selects the whole text.
        wizard->LTTargetInput->setText("12");
        wizard->LTTargetInput->setFocus();
        QTRY_COMPARE(wizard->LTTargetInput->selectedText(), QStringLiteral("12"));
        QTest::keyClick(wizard->LTTargetInput, Qt::Key_End);
        QTest::keyClick(wizard->LTTargetInput, Qt::Key_Return);
        QCOMPARE(wizard->LTTargetInput->text(), QStringLiteral("12"));
        wizard->LTTextInput->setFocus();
        QTRY_VERIFY(wizard->LTTextInput->textCursor().hasSelection());
        wizard->LTTextInput->moveCursor(QTextCursor::End);
        QTest::keyClick(wizard->LTTextInput, Qt::Key_Return);
        QCOMPARE(LinkTestWizard::BoxText(wizard->LTTextInput), kInitialText);
        // Tab moves on, and Shift+Tab back; neither types a tab character.
        QTest::keyClick(wizard->LTTextInput, Qt::Key_Tab);
        QTRY_VERIFY(!wizard->LTTextInput->hasFocus());
        QCOMPARE(LinkTestWizard::BoxText(wizard->LTTextInput), kInitialText);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTRY_VERIFY(wizard->LTTextInput->hasFocus());
        QCOMPARE(LinkTestWizard::BoxText(wizard->LTTextInput), kInitialText);

        // At most 256 characters, a line end counting two.
        wizard->LTTextInput->setPlainText(QString(300, 'x'));
        QVERIFY(LinkTestWizard::BoxText(wizard->LTTextInput).size() <= 256);

        // A click clears the received text.
        wizard->LTTextOutput->setPlainText("old echo");
        QTest::mouseClick(wizard->LTTextOutput->viewport(), Qt::LeftButton);
        QCOMPARE(wizard->LTTextOutput->toPlainText(), QString());

        // The hints on Info3.
        const QList<QPair<QWidget*, QString>> hints = {
            {wizard->LTDigiInput[3],
             "Insert the digipeaters addresses in the exact order. Leave blank if not used"},
            {wizard->LTTargetInput, "Insert the target address"},
            {wizard->LTTextInput->viewport(), "Insert here the text which will be sent"},
            {wizard->LTTextOutput->viewport(), "The received text is shown here"},
        };
        for (const auto& [control, hint] : hints) {
            QTest::mouseMove(control);
            QTRY_COMPARE(info3(), hint);
            QTest::mouseMove(form->LTStep2, QPoint(2, form->LTStep2->height() - 2));
            QTRY_COMPARE(info3(), QString());
        }
        // The keyboard focus brings the same hints.
        for (const auto& [control, hint] : hints) {
            QWidget* box = control->parentWidget() == wizard->LTTextInput ||
                                   control->parentWidget() == wizard->LTTextOutput
                               ? control->parentWidget()
                               : control;
            form->statusLine().setInfo(Form1::LinkTestTab, QString());
            box->setFocus(Qt::TabFocusReason);
            QCOMPARE(info3(), hint);
        }
        // The one-line text boxes have no room for scroll arrows.
        for (QPlainTextEdit* box : {wizard->LTTextInput, wizard->LTTextOutput}) {
            QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
    }

    void figuresReadByAScreenReader() {
        start();
        echoAndTick(goodEcho());
        echoAndTick(QByteArray());
        QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(wizard->LTFrameStrip);
        QVERIFY(strip);
        // The value is in the name too: the desktop's bus carries the name, not Qt's Value text.
        QCOMPARE(strip->text(QAccessible::Name),
                 QStringLiteral("Recent frames, 1 of the last 2 frames echoed, 1 lost"));
        QCOMPARE(strip->text(QAccessible::Value),
                 QStringLiteral("1 of the last 2 frames echoed, 1 lost"));
        const QList<QPair<QLabel*, QString>> figures = {
            {wizard->LTTXCounter, "Sent frame"},
            {wizard->LTRXCounter, "Received frame"},
            {wizard->LTLostTotal, "Frames lost, whole test"},
            {wizard->LTLostRecent, "Frames lost, last 20 frames"},
            {wizard->LTRoundTrip, "Round trip of the last correct echo"},
        };
        for (const auto& [figure, name] : figures) {
            QAccessibleInterface* label = QAccessible::queryAccessibleInterface(figure);
            QCOMPARE(label->text(QAccessible::Name), name + ", " + figure->text().trimmed());
            QCOMPARE(label->text(QAccessible::Value), figure->text().trimmed());
        }
        QCOMPARE(wizard->LTTXCounter->text(), QStringLiteral(" 3"));
        QCOMPARE(wizard->LTLostRecent->text(), QStringLiteral("50.0 %"));
    }

    void step3RestoresAndResets() {
        // The kept configuration: band 3 with a recognisable system code in channel 0.
        showStep(0);
        form.model().table.set(0, SysCodeField, 0x15);
        form.conversion().TableToForm();
        QTest::mouseClick(wizard->LTSaveCfg, Qt::LeftButton);
        wizard->readCompleted();
        wizard->tick();
        wizard->configured();
        QTest::mouseClick(wizard->LTGoToPg2, Qt::LeftButton);
        form.model().table.set(0, SysCodeField, 0x01);
        form.conversion().TableToForm();

        QTest::mouseClick(wizard->LTExitRestore, Qt::LeftButton);
        QCOMPARE(form->LTSSTab2->currentIndex(), 2);
        files->setCurrentFileName(QStringLiteral("user.rmn"));
        form->modeActions().selectRemote();
        QTest::mouseClick(wizard->LTRestoreCfg, Qt::LeftButton);
        QVERIFY(!form->modeActions().isRemote());
        QCOMPARE(int(form.model().table.at(0, SysCodeField)), 0x15);
        QCOMPARE(link.tableWrites, (QList<LinkTestStep>{LinkTestStep::Step1, LinkTestStep::Step3}));
        QCOMPARE(files->CurrentFileName(), QStringLiteral("user.rmn"));
        QVERIFY(QFileInfo::exists(temp));

        QVERIFY(wizard->LTRestoredNote->isHidden());
        wizard->restored();
        QVERIFY(wizard->LTSaveCfg->isEnabled() && wizard->LTGoToPg2->isEnabled());
        QVERIFY(!wizard->LTFrameMask->isHidden());
        QVERIFY(!wizard->LTRestoreCfg->isEnabled());
        QVERIFY(!QFileInfo::exists(temp));
        // The page then tells the user to take the modem out of its configuration state, until
        // the wizard starts again.
        QVERIFY(wizard->LTRestoredNote->isVisible());
        QCOMPARE(wizard->LTRestoredNote->text(), wizard->Label22->text());
        showStep(0);
        QTest::mouseClick(wizard->LTSaveCfg, Qt::LeftButton);
        QVERIFY(wizard->LTRestoredNote->isHidden());
    }

    // A read or write of "Step 1" or "Step 3" shows how far it has come; the test's frames do
    // not.
    void stepsShowTheProgressOfTheirExchanges() {
        showStep(0);
        QVERIFY(wizard->LTProgress1->isHidden());
        wizard->showProgress(0);
        QVERIFY(wizard->LTProgress1->isVisible());
        wizard->showProgress(5);
        QCOMPARE(wizard->LTProgress1->value(), 5);
        QCOMPARE(wizard->LTProgress1->maximum(), kChannelCount);
        QCOMPARE(wizard->LTProgress3->value(), 5);
        wizard->linkIdleAgain();
        QVERIFY(wizard->LTProgress1->isHidden() && wizard->LTProgress3->isHidden());
        start();
        wizard->showProgress(0);
        showStep(0);
        QVERIFY(wizard->LTProgress1->isHidden());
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
        form.model().currentBand = 4;
        form.model().table.set(0, SysCodeField, 0x15);
        wizard->writeFinished(true); // another band
        QVERIFY(QFileInfo::exists(temp));
        form.model().currentBand = 3;

        // The test configuration written by "Step 1" may equal the kept one: it stays.
        showStep(0);
        ui.answers.enqueue(UiServices::Answer::Yes);
        QTest::mouseClick(wizard->LTSaveCfg, Qt::LeftButton);
        wizard->readCompleted();
        wizard->tick();
        QCOMPARE(link.tableWrites, QList<LinkTestStep>{LinkTestStep::Step1});
        wizard->configured();
        wizard->writeFinished(true);
        QVERIFY(QFileInfo::exists(temp));
        wizard->linkIdleAgain();

        wizard->writeFinished(true); // the user's Write of the same table
        QVERIFY(!QFileInfo::exists(temp));
    }

    void step3WithoutItsFileWritesNothing() {
        showStep(2);
        wizard->LTRestoreCfg->setEnabled(true);
        QTest::mouseClick(wizard->LTRestoreCfg, Qt::LeftButton);
        QCOMPARE(ui.boxes.size(), 1); // the load's own failure box
        QVERIFY(link.tableWrites.isEmpty());
        QVERIFY(wizard->LTRestoreCfg->isEnabled());

        // A port that cannot be opened again: its message, nothing loaded.
        QFile file(temp);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        link.failOpen = 8002;
        ui.reset();
        QTest::mouseClick(wizard->LTRestoreCfg, Qt::LeftButton);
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
        QTest::mouseClick(wizard->LTSaveCfg, Qt::LeftButton); // No (the default)
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes[0].buttons, UiServices::Buttons::YesNo);
        QCOMPARE(ui.boxes[0].defaultAnswer, UiServices::Answer::No);
        QVERIFY(ui.boxes[0].text.contains(QDir::toNativeSeparators(temp)));
        QCOMPARE(link.modemReads, 0);

        ui.answers.enqueue(UiServices::Answer::Yes);
        QTest::mouseClick(wizard->LTSaveCfg, Qt::LeftButton);
        QCOMPARE(link.modemReads, 1);
        wizard->readCompleted();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("rMnFoRmAt"));
    }

    void startUpNoticeOfAnUnrestoredTest() {
        QVERIFY(!NoticeUnrestoredLinkTest(ui, form->statusLine()));
        QVERIFY(ui.boxes.isEmpty());
        QFile file(temp);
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
