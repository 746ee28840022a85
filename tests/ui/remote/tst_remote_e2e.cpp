// Remote Read and Write of the main window against the simulated radio network, over a real
// pseudo-terminal: the window, the engine, the serial port, the local modem and the distant
// modems behind it. The waits are shortened through the engine's timer scale.

#include "Controls.h"
#include "FakeUi.h"
#include "ShownTable.h"

#include "core/model/ChannelTable.h"
#include "link/port/PortMap.h"
#include "link/port/SerialPort.h"
#include "link/port/SystemSerialPort.h"
#include "sim/ModemSimulator.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/StatusLine.h"
#include "ui/link/LinkController.h"
#include "ui/remote/Form5.h"
#include "ui/remote/RemoteController.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace qz4t;

// Runs remote Read and Write from the button press to the distant modem and back, then compares
// both ends: status line, table and grid on one side, the simulator's channels and counters on the
// other. init starts the simulator, maps port 1 to its device path, builds a window on the system
// serial port and selects remote mode, in that order. remote() answers the modal dialog and then
// runs the event loop until window and engine are both idle, so a test can check right after it.
class TestRemoteEndToEnd : public QObject {
    Q_OBJECT

    static constexpr double kTimerScale = 0.2; // a direct read waits 300 ms
    // An upper limit only: the wait ends as soon as the link is idle, and reaching the limit makes
    // remote() return false.
    static constexpr int kTimeoutMs = 15000;

    FakeUi ui_;
    std::unique_ptr<ModemSimulator> sim_;
    // The arrow reaches the Form1 with its widgets, the dot the controllers and the model beside
    // it.
    MainWindow form_;

    LinkEngine& engine() { return form_.link().engine(); }

    // Address and system code together select a modem, so two may share an address. The returned
    // pointer lets a test see what reached this one.
    qz4tsim::DistantModem* addModem(int address, int system, int band) {
        qz4tsim::DistantModemConfig config;
        config.address = address;
        config.systemCode = system;
        config.band = band;
        config.hopDelayMs = 5;
        return sim_->addDistantModem(config);
    }

    // Presses the button in remote mode, confirms the dialog with the texts and waits until
    // the link is idle again.
    bool remote(QPushButton* button, const char* system, const char* digi, const char* target) {
        bool shown = false;
        // Queued before the click, because click() does not return until the dialog is closed; the
        // timer fires in the dialog's own event loop. If some other modal window or none is
        // active, shown stays false and remote() reports failure.
        QTimer::singleShot(0, this, [&] {
            if (auto* dialog = qobject_cast<Form5*>(QApplication::activeModalWidget())) {
                shown = true;
                dialog->R_System->setText(QString::fromLatin1(system));
                dialog->R_Digi->setText(QString::fromLatin1(digi));
                dialog->R_Target->setText(QString::fromLatin1(target));
                dialog->R_PwSavOff->setText(QStringLiteral("0"));
                dialog->RemoteOk->click();
            }
        });
        button->click();
        if (!shown) {
            return false;
        }
        return QTest::qWaitFor([this] { return form_.linkIdle() && engine().idle(); }, kTimeoutMs);
    }

private slots:
    void init() {
        sim_ = std::make_unique<ModemSimulator>(3);
        sim_->setPacing(false);
        QVERIFY(sim_->start());
        PortMap::setOverride(1, sim_->devicePath());
        MainWindowOptions options;
        options.makeSerialPort = [] { return MakeSystemSerialPort(); };
        form_ = CreateMainWindow(ui_, options);
        engine().setTimerScale(kTimerScale);
        form_->modeActions().selectRemote();
    }
    void cleanup() {
        // The window goes first and takes its open port along, while the simulator's device still
        // exists.
        form_.reset();
        sim_.reset();
        PortMap::clearOverride(1);
    }

    void readThroughDigipeatersFromAnotherBand() {
        qz4tsim::DistantModem* modem = addModem(2, 1, 5);
        addModem(2, 4, 6); // another system at the same address stays silent
        QVERIFY(remote(ctl::ReadData(*form_), "1", "5,17", "2"));
        QCOMPARE(form_->statusLine().errMsg1(),
                 QStringLiteral("All Channels are succesfully read"));
        QCOMPARE(modem->lastPath(), (std::vector<int>{5, 17}));
        QCOMPARE(modem->readRequests(), 1);
        QCOMPARE(form_.model().currentBand, 5);
        for (int c = 0; c < kChannelCount; ++c) {
            // Fields are compared from 2 on and through ShownByte, not with the raw byte of the
            // modem; the write test compares raw bytes from field 1.
            for (int f = 2; f <= kRecordFields; ++f) {
                QCOMPARE(int(form_.model().table.at(c, f)), ShownByte(modem->channels(), c, f));
            }
            QCOMPARE(form_->grid().ItsAdr[c]->text(), QStringLiteral("2"));
        }
    }

    void writeLandsByteForByte() {
        // Band 3 is the one a new window holds. A modem in another band would have the write
        // refused.
        qz4tsim::DistantModem* modem = addModem(7, 0, 3);
        // The values are put in the grid boxes alone, so they reach the modem only if the write
        // takes the grid over into the table first.
        form_->grid().ItsAdr[4]->setText(QStringLiteral("99"));
        form_->grid().TarAdr[6]->setText(QStringLiteral("123"));
        QVERIFY(remote(ctl::WriteData(*form_), "0", "", "7"));
        QCOMPARE(form_->statusLine().errMsg1(),
                 QStringLiteral("All Channels are succesfully Write"));
        QCOMPARE(modem->writeFrames(), 1);
        const ChannelTable& sent = form_.model().table;
        for (int c = 0; c < kChannelCount; ++c) {
            for (int f = 1; f <= kRecordFields; ++f) {
                QCOMPARE(modem->channels().at(c, f), sent.at(c, f));
            }
        }
        // The loop would also pass if the edits had reached neither side, so the two values are
        // checked by number too.
        QCOMPARE(int(modem->channels().at(4, ItsAdrField)), 99);
        QCOMPARE(int(modem->channels().at(6, TarAdrField)), 123);
    }

    void silentTargetEndsWithNoAnswer() {
        addModem(2, 1, 3);
        QVERIFY(remote(ctl::ReadData(*form_), "1", "", "9"));
        QCOMPARE(form_->statusLine().errMsg1(), QStringLiteral("No answer from MODEM unit"));
        // Five frames go out before the engine gives up; at 300 ms each that is about 1.5 s, far
        // below the limit.
        QCOMPARE(sim_->remoteFrameCount(), 5);
        QVERIFY(ctl::ReadData(*form_)->isEnabled() && ctl::WriteData(*form_)->isEnabled());
    }
};

QTEST_MAIN(TestRemoteEndToEnd)
#include "tst_remote_e2e.moc"
