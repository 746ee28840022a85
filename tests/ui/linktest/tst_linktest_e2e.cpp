// The whole link test wizard against the modem simulator over a real pseudo-terminal: Step 1
// leaves the test configuration in the modem, Step 2 counts the echoes of a distant modem,
// Step 3 puts the original channels back.

#include "Controls.h"
#include "EventWait.h"
#include "FakeUi.h"
#include "LinkTestControls.h"

#include "core/model/ChannelTable.h"
#include "link/linktest/LinkTestSession.h"
#include "link/port/PortMap.h"
#include "link/port/SerialPort.h"
#include "link/port/SystemSerialPort.h"
#include "sim/ModemSimulator.h"
#include "ui/base/StatusLine.h"
#include "ui/link/LinkController.h"
#include "ui/linktest/LinkTestAttach.h"
#include "ui/linktest/LinkTestStrip.h"
#include "ui/linktest/LinkTestWizard.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace qz4t;

namespace {

constexpr int kStepTimeoutMs = 10000;
constexpr int kTarget = 12;
// A short test period keeps the run fast; the distant modem echoes well inside it (its hop
// delay and the 30 ms it waits for the line to go quiet), with room for a stalled test process.
constexpr int kTestPeriodMs = 400;
constexpr int kHopDelayMs = 10;
// The reads and writes of Steps 1 and 3 are not what these tests time: their answer windows are
// a quarter of the window's own, which the unpaced modem, answering at once, still fits with room
// for a stalled test process.
constexpr double kTimerScale = 0.25;

} // namespace

class TestLinkTestEndToEnd : public QObject {
    Q_OBJECT

    FakeUi ui_;
    std::unique_ptr<ModemSimulator> sim_;
    MainWindow form_;
    LinkTestWizard* wizard_ = nullptr;
    LinkTestControls controls_;
    const LinkTestControls& c() {
        if (controls_.LTSaveCfg == nullptr) {
            controls_ = LinkTestControls(ctl::LTSSTab2(*form_));
        }
        return controls_;
    }

    // A band-3 modem as COM 1 with a distant modem at address 12 in echo mode behind it,
    // losing every `lossEvery`-th frame, and a fresh main window.
    bool setUp(int lossEvery = 0) {
        form_.reset();
        QFile::remove(LinkTestTempFile());
        sim_ = std::make_unique<ModemSimulator>(3);
        sim_->setPacing(false);
        for (int c = 0; c < kChannelCount; ++c) {
            sim_->channels().set(c, SysCodeField, std::uint8_t(5));
            sim_->channels().set(c, TimeDtxField, std::uint8_t(20 + c));
        }
        qz4tsim::DistantModemConfig distant;
        distant.address = kTarget;
        distant.systemCode = 5;
        distant.hopDelayMs = kHopDelayMs;
        distant.echo = true;
        distant.echoLossEvery = lossEvery;
        sim_->addDistantModem(distant);
        if (!sim_->start()) {
            qWarning() << sim_->errorString();
            return false;
        }
        PortMap::setOverride(1, sim_->devicePath());
        ui_.reset();
        MainWindowOptions options;
        options.makeSerialPort = [] { return MakeSystemSerialPort(); };
        form_ = CreateMainWindow(ui_, options);
        controls_ = LinkTestControls();
        wizard_ = &form_.linkTest();
        if (wizard_ == nullptr) {
            return false;
        }
        wizard_->session().setPeriodOverride(kTestPeriodMs);
        form_.link().engine().setTimerScale(kTimerScale);
        form_->show();
        form_->activateWindow();
        return QTest::qWaitForWindowActive(form_.get());
    }

    bool waitFor(const std::function<bool()>& done) { return RunUntil(done, kStepTimeoutMs); }

    QString message() { return form_->statusLine().errMsg1(); }

    void showStep(int step) {
        ctl::SSTab1(*form_)->setCurrentIndex(Form1::LinkTestTab);
        ctl::LTSSTab2(*form_)->setCurrentIndex(step);
    }

    // Every control of Step 2 is the user's again and the link is idle.
    void verifyControlsBack() {
        QCOMPARE(c().LTStartTest->text(), QStringLiteral("Start Test"));
        QVERIFY(!c().LTTextInput->isReadOnly());
        QVERIFY(c().LTCounterReset->isEnabled());
        QVERIFY(c().LTExitRestore->isEnabled());
        QVERIFY(!wizard_->session().Timer3()->isActive());
        QVERIFY(form_.linkIdle());
        QVERIFY(ctl::ReadData2(*form_)->isEnabled() && ctl::WriteData2(*form_)->isEnabled());
    }

    // The modem holds fields 1..26 of every channel as in `original`.
    void verifySameChannels(const ChannelTable& original) {
        for (int c = 0; c < kChannelCount; ++c) {
            for (int f = 1; f <= kRecordFields; ++f) {
                QVERIFY2(sim_->channels().at(c, f) == original.at(c, f),
                         qPrintable(QStringLiteral("channel %1 field %2").arg(c).arg(f)));
            }
        }
    }

private slots:
    void cleanup() {
        form_.reset();
        sim_.reset();
        PortMap::clearOverrides();
        QFile::remove(LinkTestTempFile());
    }

    void wholeWizard() {
        QVERIFY(setUp(3));
        const ChannelTable original = sim_->channels();

        // Step 1: read, keep, write the test configuration.
        showStep(0);
        QTest::mouseClick(c().LTSaveCfg, Qt::LeftButton);
        // The read shows its progress on the page.
        QVERIFY(waitFor([this] { return c().LTProgress1->isVisible(); }));
        QVERIFY(waitFor([this] { return c().LTFrameMask->isHidden() && form_.linkIdle(); }));
        QVERIFY(c().LTProgress1->isHidden());
        QCOMPARE(message(), QStringLiteral("All channels are successfully written"));
        QVERIFY(QFile::exists(LinkTestTempFile()));
        QVERIFY(!c().LTSaveCfg->isEnabled());
        // The keyboard goes on to the OK now shown, not to a button of another tab.
        QCOMPARE(form_->focusWidget(), c().LTGoToPg2);
        for (int c = 0; c < kChannelCount; ++c) {
            QCOMPARE(int(sim_->channels().at(c, DteFormat)), 6);
            QCOMPARE(int(sim_->channels().at(c, ChannelOptions)), 0x50);
            QCOMPARE(int(sim_->channels().at(c, TimeDtxField)), 255);
            QCOMPARE(int(sim_->channels().at(c, RepeatField)), 0);
            QCOMPARE(sim_->channels().at(c, SysCodeField), original.at(c, SysCodeField));
        }

        // Step 2: nine frames, every third one lost by the distant modem.
        QTest::mouseClick(c().LTGoToPg2, Qt::LeftButton);
        QCOMPARE(ctl::LTSSTab2(*form_)->currentIndex(), 1);
        c().LTTargetInput->setText(QString::number(kTarget));
        QTest::mouseClick(c().LTStartTest, Qt::LeftButton);
        QCOMPARE(wizard_->session().LinkTestFrame().left(3), QByteArray("\x45\x01\x0C"));
        QCOMPARE(wizard_->session().LinkTestInterval(), 957LL); // 44 characters at BaudRadio code 2
        QVERIFY(!form_.linkIdle());
        QVERIFY(waitFor([this] { return wizard_->session().LinkTestTxCount() == 9; }));
        QTest::mouseClick(c().LTStartTest, Qt::LeftButton); // Stop Test
        QVERIFY(waitFor([this] { return !wizard_->testRunning(); }));
        verifyControlsBack();
        QCOMPARE(c().LTTXCounter->text(), QStringLiteral(" 9"));
        QCOMPARE(c().LTRXCounter->text(), QStringLiteral(" 6"));
        QCOMPARE(c().LTLostTotal->text(), QStringLiteral("33.3 %"));
        QCOMPARE(c().LTLostRecent->text(), QStringLiteral("33.3 %"));
        QCOMPARE(LinkTestWizard::BoxText(c().LTTextOutput),
                 QStringLiteral("This is the string which is transmitted\r\n"));
        QCOMPARE(sim_->distantModem(kTarget, 5)->linkTestFrames(), 9);
        // The round trip: the echo's path delay at least, inside the test period.
        const long long roundTrip = wizard_->session().statistics().lastRoundTripMs().value_or(-1);
        QVERIFY2(roundTrip >= kHopDelayMs && roundTrip < kTestPeriodMs,
                 qPrintable(QString::number(roundTrip)));
        QCOMPARE(c().LTRoundTrip->text(), QStringLiteral("%1 ms").arg(roundTrip));

        // Step 3: the original channels back, byte for byte, and the wizard ready again.
        QTest::mouseClick(c().LTExitRestore, Qt::LeftButton);
        QTest::mouseClick(c().LTRestoreCfg, Qt::LeftButton);
        QVERIFY(waitFor([this] { return !c().LTRestoreCfg->isEnabled() && form_.linkIdle(); }));
        QCOMPARE(message(), QStringLiteral("All channels are successfully written"));
        verifySameChannels(original);
        // The focus left the OK now off for a control shown on "Link Test".
        QWidget* focus = form_->focusWidget();
        QVERIFY(focus != nullptr && focus->isVisible() && focus->isEnabled());
        QVERIFY(ctl::SSTab1(*form_)->isAncestorOf(focus));
        QVERIFY(!c().LTFrameMask->isHidden());
        QVERIFY(c().LTSaveCfg->isEnabled() && c().LTGoToPg2->isEnabled());
        QVERIFY(!QFile::exists(LinkTestTempFile()));
        QVERIFY(c().LTRestoredNote->isVisible());
    }

    // Another program's window becomes active while Step 1 reads the modem: the step goes on
    // by the wizard's own state and writes the test configuration.
    void step1WithAnotherWindowActive() {
        QVERIFY(setUp(3));
        showStep(0);
        QTest::mouseClick(c().LTSaveCfg, Qt::LeftButton);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(waitFor([this] { return c().LTFrameMask->isHidden() && form_.linkIdle(); }));
        QCOMPARE(message(), QStringLiteral("All channels are successfully written"));
        QVERIFY(QFile::exists(LinkTestTempFile()));
        for (int c = 0; c < kChannelCount; ++c) {
            QCOMPARE(int(sim_->channels().at(c, TimeDtxField)), 255);
        }
    }

    void failedReadLeavesOkEnabled() {
        QVERIFY(setUp());
        sim_->setFault(ModemSimulator::Fault::Silence);
        showStep(0);
        QTest::mouseClick(c().LTSaveCfg, Qt::LeftButton);
        QVERIFY(waitFor([this] { return form_.linkIdle(); }));
        QCOMPARE(message(), QStringLiteral("No answer from MODEM unit"));
        QVERIFY(c().LTSaveCfg->isEnabled());
        QVERIFY(!c().LTFrameMask->isHidden());
        QVERIFY(!QFile::exists(LinkTestTempFile()));
        QTest::qWait(200);
        QCOMPARE(sim_->writeFrameCount(), 0);
    }

    // The modem refuses the test configuration: "Step 3" can still put the kept one back.
    void refusedTestConfigurationCanBeRestored() {
        QVERIFY(setUp());
        const ChannelTable original = sim_->channels();
        sim_->setFault(ModemSimulator::Fault::AckLowNibbleNot6, 0);
        showStep(0);
        QTest::mouseClick(c().LTSaveCfg, Qt::LeftButton);
        QVERIFY(waitFor([this] { return c().LTRestoreCfg->isEnabled() && form_.linkIdle(); }));
        QCOMPARE(message(), QStringLiteral("Answer: 35 Expected 6 (ACK)"));
        QVERIFY(!c().LTFrameMask->isHidden());
        QVERIFY(!c().LTSaveCfg->isEnabled());

        sim_->setFault(ModemSimulator::Fault::None);
        showStep(2);
        QTest::mouseClick(c().LTRestoreCfg, Qt::LeftButton);
        QVERIFY(waitFor([this] { return !c().LTRestoreCfg->isEnabled() && form_.linkIdle(); }));
        QCOMPARE(message(), QStringLiteral("All channels are successfully written"));
        verifySameChannels(original);
        QVERIFY(c().LTSaveCfg->isEnabled());
    }

    void closingTheWindowEndsTheTest() {
        QVERIFY(setUp());
        showStep(1);
        c().LTTargetInput->setText(QString::number(kTarget));
        QTest::mouseClick(c().LTStartTest, Qt::LeftButton);
        QVERIFY(wizard_->testRunning());
        form_->close();
        QVERIFY(!wizard_->testRunning());
        QVERIFY(!wizard_->session().Timer3()->isActive());
        QVERIFY(form_.link().engine().idle());
        QTest::qWait(kTestPeriodMs + 100); // no tick comes
        QCOMPARE(wizard_->session().LinkTestTxCount(), 1LL);
    }

    // The line hangs up during the test: the test ends with every control back, and once the
    // modem is back, Step 3 still puts the kept configuration into it.
    void hangUpEndsTheTest() {
        QVERIFY(setUp());
        const ChannelTable original = sim_->channels();
        showStep(0);
        QTest::mouseClick(c().LTSaveCfg, Qt::LeftButton);
        // The read shows its progress on the page.
        QVERIFY(waitFor([this] { return c().LTProgress1->isVisible(); }));
        QVERIFY(waitFor([this] { return c().LTFrameMask->isHidden() && form_.linkIdle(); }));
        QVERIFY(c().LTProgress1->isHidden());
        QTest::mouseClick(c().LTGoToPg2, Qt::LeftButton);
        c().LTTargetInput->setText(QString::number(kTarget));
        QTest::mouseClick(c().LTStartTest, Qt::LeftButton);
        QVERIFY(waitFor([this] { return wizard_->session().LinkTestRxCount() >= 2; }));
        sim_->stop(); // the line hangs up
        QVERIFY(waitFor([this] { return !wizard_->testRunning(); }));
        verifyControlsBack();
        QCOMPARE(message(), QStringLiteral("Device unavailable, change serial port"));

        QVERIFY(sim_->start());
        PortMap::setOverride(1, sim_->devicePath());
        QCOMPARE(int(sim_->channels().at(0, ChannelOptions)), 0x50);
        QTest::mouseClick(c().LTExitRestore, Qt::LeftButton);
        QTest::mouseClick(c().LTRestoreCfg, Qt::LeftButton);
        QVERIFY(waitFor([this] { return !c().LTRestoreCfg->isEnabled() && form_.linkIdle(); }));
        QCOMPARE(message(), QStringLiteral("All channels are successfully written"));
        verifySameChannels(original);
    }

    // A link in place of "LTtemp.rmn" (there at start, or put there while the window runs)
    // is not the kept configuration and is not written through: the status line says so once
    // (at start, or at Step 1's OK, which then does nothing else), Step 1 asks nothing and keeps
    // the configuration in a fresh file of its own, Step 3 puts it back from there; the link
    // and the file behind it stay as they were.
    void plantedLinkIsNotFollowed_data() {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("there at start") << true;
        QTest::newRow("put there while the window runs") << false;
    }
    void plantedLinkIsNotFollowed() {
        QFETCH(bool, atStart);
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString other = elsewhere.filePath("other.rmn");
        const QByteArray precious = "a file of someone else's\r\n";
        {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(precious);
        }
        const QString planted =
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                .filePath("LTtemp.rmn");
        QVERIFY(QDir().mkpath(QFileInfo(planted).absolutePath()));
        QFile::remove(planted);
        const QString notice =
            "\"LTtemp.rmn\" is a link, not followed: the link test uses \"LTtemp-2.rmn\"";
        if (atStart) {
            QVERIFY(QFile::link(other, planted));
        }
        QVERIFY(setUp());
        if (atStart) {
            QCOMPARE(message(), notice);
        } else {
            QCOMPARE(message(), QString());
            QVERIFY(QFile::link(other, planted));
        }
        const ChannelTable original = sim_->channels();

        showStep(0);
        if (!atStart) {
            // The first OK only says so; the next goes on with the fresh file.
            QTest::mouseClick(c().LTSaveCfg, Qt::LeftButton);
            QCOMPARE(message(), notice);
            QVERIFY(form_.linkIdle());
        }
        QTest::mouseClick(c().LTSaveCfg, Qt::LeftButton);
        QVERIFY(waitFor([this] { return c().LTFrameMask->isHidden() && form_.linkIdle(); }));
        QVERIFY(ui_.boxes.isEmpty()); // neither the start-up notice nor "replace it?"
        const QString kept = QFileInfo(planted).dir().filePath("LTtemp-2.rmn");
        QCOMPARE(wizard_->tempFile(), kept);
        QCOMPARE(LinkTestTempFile(), kept);
        QFile keptFile(kept);
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QVERIFY(keptFile.readAll().startsWith("rMnFoRmAt3"));
        keptFile.close();

        QTest::mouseClick(c().LTGoToPg2, Qt::LeftButton);
        QTest::mouseClick(c().LTExitRestore, Qt::LeftButton);
        QVERIFY(c().LTRestoreCfg->isEnabled());
        QTest::mouseClick(c().LTRestoreCfg, Qt::LeftButton);
        QVERIFY(waitFor([this] { return !c().LTRestoreCfg->isEnabled() && form_.linkIdle(); }));
        QCOMPARE(message(), QStringLiteral("All channels are successfully written"));
        verifySameChannels(original);
        QVERIFY(!QFileInfo::exists(kept));
        QVERIFY(QFileInfo(planted).isSymLink());
        QFile file(other);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), precious);
        QVERIFY(QFile::remove(planted));
    }
};

QTEST_MAIN(TestLinkTestEndToEnd)
#include "tst_linktest_e2e.moc"
