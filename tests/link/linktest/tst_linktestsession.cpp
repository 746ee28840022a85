// The link test's session on the link engine, end to end: the simulated modem on a real
// pseudo-terminal and, behind it, a distant modem that echoes the test frames.

#include "core/model/ChannelTable.h"
#include "link/engine/LinkEngine.h"
#include "link/linktest/LinkTestSession.h"
#include "link/port/PortMap.h"
#include "link/port/QtSerialPort.h"
#include "sim/ModemSimulator.h"
#include "sim/RadioNetwork.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

constexpr int kTarget = 12;
constexpr int kSysCode = 5;
// A short test period keeps the run fast; the echo comes well inside it.
constexpr int kPeriodMs = 150;
const QByteArray kText = QByteArrayLiteral("This is the string which is transmitted\r\n");

} // namespace

class TestLinkTestSession : public QObject {
    Q_OBJECT

    std::unique_ptr<ModemSimulator> sim_;
    std::unique_ptr<LinkEngine> engine_;
    std::unique_ptr<LinkTestSession> session_;
    QStringList messages_;

    // The simulated modem as COM 1 with the distant modem `distant` (qz4t-sim's settings)
    // behind it, and a session on a fresh engine.
    bool setUp(const QString& distant) {
        sim_ = std::make_unique<ModemSimulator>(3);
        sim_->setPacing(false);
        QString error;
        const auto config = qz4tsim::ParseDistantModem(distant, &error);
        if (!config || !sim_->addDistantModem(*config) || !sim_->start()) {
            qWarning() << error << sim_->errorString();
            return false;
        }
        PortMap::setOverride(1, sim_->devicePath());
        engine_ = std::make_unique<LinkEngine>(std::make_unique<QtSerialPort>());
        session_ = std::make_unique<LinkTestSession>(*engine_);
        session_->setPeriodOverride(kPeriodMs);
        messages_.clear();
        connect(engine_.get(), &LinkEngine::message, this,
                [this](const QString& text) { messages_ << text; });
        return true;
    }

    LinkTestRun run(long long frames) const {
        LinkTestRun run;
        run.sysCode = kSysCode;
        run.target = kTarget;
        run.text = kText;
        run.frames = frames;
        return run;
    }

    bool waitForEnd() {
        return QTest::qWaitFor([this] { return !session_->running(); }, 10000);
    }

    QString lost() const {
        return QString::fromStdString(qz4t::PercentText(session_->statistics().lostPercent()));
    }

private slots:
    void cleanup() {
        session_.reset();
        engine_.reset();
        sim_.reset();
        PortMap::clearOverrides();
    }

    // The frame, the period from the frame's length, and the link busy from the first frame
    // to the last tick; every echo counted, each round trip inside the period.
    void framesCountedAndTimed() {
        QVERIFY(setUp(QStringLiteral("address=12,system=5,echo,delay=10")));
        QSignalSpy ended(session_.get(), &LinkTestSession::ended);
        QVERIFY(session_->start(run(4)));
        QCOMPARE(session_->LinkTestFrame(), QByteArray("\x45\x01\x0C") + kText);
        QCOMPARE(session_->LinkTestInterval(), 957LL); // 44 characters at 3600 bit/s
        QVERIFY(!engine_->idle());
        QVERIFY(session_->Timer3()->isActive());
        QCOMPARE(session_->LinkTestTxCount(), 1LL);
        QVERIFY(waitForEnd());
        QCOMPARE(session_->LinkTestTxCount(), 4LL);
        QCOMPARE(session_->LinkTestRxCount(), 4LL);
        QCOMPARE(lost(), QStringLiteral("0.0 %"));
        const long long roundTrip = session_->statistics().lastRoundTripMs().value_or(-1);
        QVERIFY2(roundTrip >= 10 && roundTrip < kPeriodMs, qPrintable(QString::number(roundTrip)));
        QVERIFY(engine_->idle());
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended[0][0].toBool(), false);
        QCOMPARE(sim_->distantModem(kTarget, kSysCode)->linkTestFrames(), 4);

        // The counters go on over the next test, until they are reset.
        QVERIFY(session_->start(run(2)));
        QVERIFY(waitForEnd());
        QCOMPARE(session_->LinkTestTxCount(), 6LL);
        session_->resetCounters();
        QCOMPARE(session_->LinkTestTxCount(), 0LL);
        QCOMPARE(lost(), QStringLiteral("-"));
    }

    // What the distant modem does to its echoes, and what the figures make of it: lost,
    // garbled, from another address, or later than the test's last tick (nothing judged; what
    // comes after is stale input, thrown away before the next frame).
    void echoesJudged_data() {
        QTest::addColumn<QString>("distant");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("echoed");
        QTest::addColumn<QString>("lost");
        QTest::newRow("every third lost")
            << "address=12,system=5,echo,delay=10,loss-every=3" << 6 << 4 << "33.3 %";
        QTest::newRow("garbled") << "address=12,system=5,echo,delay=10,echo-fault=wrong-text" << 3
                                 << 0 << "100.0 %";
        QTest::newRow("another address")
            << "address=12,system=5,echo,delay=10,echo-fault=other-address" << 3 << 0 << "100.0 %";
        QTest::newRow("late") << "address=12,system=5,echo,delay=450" << 2 << 0 << "100.0 %";
        QTest::newRow("another system code")
            << "address=12,system=6,echo,delay=10" << 2 << 0 << "100.0 %";
    }
    void echoesJudged() {
        QFETCH(QString, distant);
        QFETCH(int, frames);
        QFETCH(int, echoed);
        QFETCH(QString, lost);
        QVERIFY(setUp(distant));
        QVERIFY(session_->start(run(frames)));
        QVERIFY(waitForEnd());
        QCOMPARE(session_->LinkTestTxCount(), frames);
        QCOMPARE(session_->LinkTestRxCount(), echoed);
        QCOMPARE(this->lost(), lost);
        QVERIFY(messages_.isEmpty()); // no message for frames lost
    }

    // Stop: the frame on its way is still judged by the tick that ends the test.
    void stopEndsAtTheNextTick() {
        QVERIFY(setUp(QStringLiteral("address=12,system=5,echo,delay=10")));
        QVERIFY(session_->start(run(0)));
        QVERIFY(QTest::qWaitFor([this] { return session_->LinkTestTxCount() == 3; }, 10000));
        session_->stop();
        QVERIFY(session_->stopping() && !engine_->idle());
        QVERIFY(waitForEnd());
        QCOMPARE(session_->LinkTestTxCount(), 3LL);
        QCOMPARE(session_->LinkTestRxCount(), 3LL);
        QCOMPARE(session_->statistics().judged(), 3LL);
        QVERIFY(engine_->idle());
    }

    // The line hangs up during the test: the answer timer's wording, the test ended, the link
    // idle again. A port that cannot be opened refuses the start in the Read command's wording.
    void aPortThatVanishes() {
        QVERIFY(setUp(QStringLiteral("address=12,system=5,echo,delay=10")));
        QSignalSpy ended(session_.get(), &LinkTestSession::ended);
        QVERIFY(session_->start(run(0)));
        QVERIFY(QTest::qWaitFor([this] { return session_->LinkTestRxCount() >= 1; }, 10000));
        sim_->stop();
        QVERIFY(waitForEnd());
        QCOMPARE(messages_, QStringList{QStringLiteral("Device unavailable, change serial port")});
        QVERIFY(engine_->idle());
        QCOMPARE(ended.size(), 1);

        engine_->closePort();
        PortMap::setOverride(1, QStringLiteral("/nonexistent/tty"));
        messages_.clear();
        QVERIFY(!session_->start(run(1)));
        QCOMPARE(messages_, QStringList{QStringLiteral("Device unavailable, change serial port")});
        QVERIFY(!session_->running() && engine_->idle());
    }

    // Another exchange holds the link: no test. The link taken back (the window closing) ends
    // the test without another tick.
    void busyLinkAndCancel() {
        QVERIFY(setUp(QStringLiteral("address=12,system=5,echo,delay=10")));
        QVERIFY(session_->start(run(0)));
        LinkTestSession other(*engine_);
        QVERIFY(!other.start(run(1)));
        QSignalSpy ended(session_.get(), &LinkTestSession::ended);
        engine_->cancel();
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended[0][0].toBool(), true);
        QVERIFY(!session_->running() && !session_->Timer3()->isActive() && engine_->idle());
    }
};

QTEST_MAIN(TestLinkTestSession)
#include "tst_linktestsession.moc"
