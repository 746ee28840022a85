// The remote exchanges on the link engine without any window, as a command-line front end
// drives them: a read and a write against the simulated radio network over a real
// pseudo-terminal, and a cancel. Links the link library and the simulator only (no widgets).

#include "core/model/ChannelTable.h"
#include "link/engine/LinkEngine.h"
#include "link/port/PortMap.h"
#include "link/port/SerialPort.h"
#include "link/port/SystemSerialPort.h"
#include "link/remote/RemoteExchange.h"
#include "sim/ModemSimulator.h"

#include <QtTest>

#include <memory>

using namespace qz4t;
using Operation = RemoteExchange::Operation;

// Each test gets a new simulator and engine from init(), while the test object itself lives
// through the whole run. The engine's signals are gathered in lists, which the tests compare once
// an operation has ended.
class TestRemoteExchange : public QObject {
    Q_OBJECT

    std::unique_ptr<ModemSimulator> sim_;
    // Declared after sim_, so it is also destroyed before it if cleanup() has not run.
    std::unique_ptr<LinkEngine> engine_;
    // Not owned here; it is used to look at the far side's channels directly, without going
    // through the line.
    qz4tsim::DistantModem* modem_ = nullptr;
    ModelState model_;
    RemoteState state_;
    QStringList messages_;
    QList<bool> readsFinished_;
    QList<LinkFocus> focus_;
    // One {attempt, frames, ms} entry for each waiting signal, so a retry would show up as a
    // further entry.
    QList<QList<int>> waits_;

    // Runs one remote operation to its end; false when it does not end in time.
    bool run(Operation operation) {
        state_.RemoteAttempt = 0; // as the confirmed dialog leaves it
        auto exchange = std::make_unique<RemoteExchange>(operation, model_, state_);
        bool ended = false;
        // The connections must be made before the exchange is moved into the engine, because the
        // pointer here is null afterwards.
        connect(exchange.get(), &RemoteExchange::waiting, this,
                [this](int attempt, int frames, int ms) {
                    waits_.append({attempt, frames, ms});
                });
        connect(exchange.get(), &RemoteExchange::ended, this, [&ended] { ended = true; });
        if (!engine_->run(std::move(exchange), RemoteExchange::portUse(model_))) {
            return false;
        }
        // Both conditions count: the exchange has reported its end and the engine is free for the
        // next one. qWaitFor() keeps the event loop turning, for 10 seconds at most.
        return QTest::qWaitFor([&] { return ended && engine_->idle(); }, 10000);
    }

private slots:
    void init() {
        sim_ = std::make_unique<ModemSimulator>(3);
        sim_->setPacing(false);
        qz4tsim::DistantModemConfig config;
        // Address and system code match the target "2" and system "1" put into state_ below;
        // cancelWhileWaiting() changes the target so that they no longer match.
        config.address = 2;
        config.systemCode = 1;
        // Differs from the band 3 that cancelWhileWaiting() still finds without a completed read,
        // so a 6 in the model shows that the read arrived.
        config.band = 6;
        config.hopDelayMs = 5;
        modem_ = sim_->addDistantModem(config);
        QVERIFY(sim_->start());
        // Leads COM1 to the simulator's pseudo-terminal without touching the stored settings. It
        // comes after start() and before an exchange is run.
        PortMap::setOverride(1, sim_->devicePath());
        engine_ = std::make_unique<LinkEngine>(MakeSystemSerialPort());
        engine_->setTimerScale(0.2);
        connect(engine_.get(), &LinkEngine::message, this,
                [this](const QString& text) { messages_ << text; });
        connect(engine_.get(), &LinkEngine::readFinished, this,
                [this](bool changed) { readsFinished_ << changed; });
        connect(engine_.get(), &LinkEngine::focusWanted, this,
                [this](LinkFocus focus) { focus_ << focus; });
        model_ = ModelState();
        state_ = RemoteState();
        state_.RemoteSystemText = "1";
        state_.RemoteTargetText = "2";
        state_.RemotePwSavOffText = "0";
        // The same object serves all tests, so what an earlier one gathered has to go.
        messages_.clear();
        readsFinished_.clear();
        focus_.clear();
        waits_.clear();
    }
    void cleanup() {
        // The engine goes first, so that it does not outlive the other end of its line.
        engine_.reset();
        sim_.reset();
        PortMap::clearOverride(1);
    }

    void readThenWriteBack() {
        QVERIFY(run(Operation::Read));
        QCOMPARE(messages_,
                 (QStringList{"Wait - Reading in progress", "All Channels are succesfully read"}));
        // A single entry with attempt 1 means the modem answered without a retry.
        QCOMPARE(waits_, (QList<QList<int>>{{1, 5, 1500}}));
        QCOMPARE(readsFinished_, QList<bool>{true});
        QCOMPARE(focus_, QList<LinkFocus>{LinkFocus::ReadData});
        QCOMPARE(model_.currentBand, 6);
        QCOMPARE(model_.table.at(5, TxCountA), modem_->channels().at(5, TxCountA));

        // Changes the local table only. Finding the 3 in the distant modem afterwards proves that
        // the write carried it over.
        model_.table.set(1, RepeatField, 3);
        // Only the messages are cleared, so the focus check after the write looks at the last
        // entry.
        messages_.clear();
        QVERIFY(run(Operation::Write));
        QCOMPARE(messages_,
                 (QStringList{"Wait - Writing in progress", "All Channels are succesfully Write"}));
        QCOMPARE(int(modem_->channels().at(1, RepeatField)), 3);
        QCOMPARE(focus_.last(), LinkFocus::WriteData);
    }

    void cancelWhileWaiting() {
        state_.RemoteTargetText = "9"; // nobody answers
        auto exchange = std::make_unique<RemoteExchange>(Operation::Read, model_, state_);
        // Started directly, since run() would wait for an end that this test brings about itself.
        QVERIFY(engine_->run(std::move(exchange), RemoteExchange::portUse(model_)));
        QVERIFY(!engine_->idle());
        engine_->cancel();
        // No event loop runs between these calls, so cancel() must free the engine before it
        // returns.
        QVERIFY(engine_->idle());
        QCOMPARE(messages_.last(), QStringLiteral("Remote read cancelled"));
        QCOMPARE(model_.currentBand, 3);
    }
};

QTEST_GUILESS_MAIN(TestRemoteExchange)
#include "tst_remoteexchange.moc"
