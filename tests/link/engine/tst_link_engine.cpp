// The link engine without any window: full reads and writes against the modem simulator over
// a real pseudo-terminal, seen through the engine's signals alone. Links the link library and
// the simulator only (no widgets).

#include "core/model/ChannelTable.h"
#include "link/engine/LinkEngine.h"
#include "link/local/LocalLink.h"
#include "link/port/PortMap.h"
#include "link/port/SerialPort.h"
#include "link/port/SystemSerialPort.h"
#include "sim/ModemSimulator.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace qz4t;
using Fault = ModemSimulator::Fault;

// Lets the enum be a test data column and be fetched again. It has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(ModemSimulator::Fault)

namespace {

constexpr int kExchangeTimeoutMs = 8000;

// What a front end without widgets sees of the engine.
struct Outcome {
    QStringList messages;
    QList<bool> readsFinished;
    QList<bool> writesFinished;
    QList<int> mismatches;
    QStringList refusals;
    int beeps = 0;
    int idleChanges = 0;

    // The engine is the context object, so the connections end with it. The lambdas hold `this`,
    // so the Outcome must stay where it is for as long as the engine can emit.
    void attach(LinkEngine& engine) {
        QObject::connect(&engine, &LinkEngine::message, &engine,
                         [this](const QString& text) { messages << text; });
        QObject::connect(&engine, &LinkEngine::readFinished, &engine,
                         [this](bool changed) { readsFinished << changed; });
        QObject::connect(&engine, &LinkEngine::writeFinished, &engine,
                         [this](bool complete) { writesFinished << complete; });
        QObject::connect(&engine, &LinkEngine::bandMismatch, &engine,
                         [this](int band) { mismatches << band; });
        QObject::connect(&engine, &LinkEngine::refused, &engine,
                         [this](const QString& text, LinkFailure) { refusals << text; });
        QObject::connect(&engine, &LinkEngine::beepWanted, &engine, [this] { ++beeps; });
        // Counts only the changes to idle, which makes one per finished exchange.
        QObject::connect(&engine, &LinkEngine::idleChanged, &engine,
                         [this](bool idle) { idleChanges += idle ? 1 : 0; });
    }
    QString last() const { return messages.isEmpty() ? QString() : messages.last(); }
};

} // namespace

class TestLinkEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<ModemSimulator> sim_;
    std::unique_ptr<LinkEngine> engine_;
    ModelState model_;
    Outcome outcome_;

    // Returns false when the simulator cannot start; a test must check this before it uses the
    // engine.
    bool setUp(int band, bool paced) {
        // The old engine goes first, while the simulator whose terminal it may have open still
        // exists.
        engine_.reset();
        sim_ = std::make_unique<ModemSimulator>(band);
        sim_->setPacing(paced);
        if (!sim_->start()) {
            qWarning() << sim_->errorString();
            return false;
        }
        // Port 1 is pointed at the simulator's terminal, so this has to come after start() and
        // before the engine opens the port.
        PortMap::setOverride(1, sim_->devicePath());
        model_ = ModelState{};
        for (int c = 0; c < kChannelCount; ++c) {
            model_.table.set(c, ChannelNumber, static_cast<std::uint8_t>(c));
        }
        outcome_ = Outcome{};
        engine_ = std::make_unique<LinkEngine>(MakeSystemSerialPort());
        // Connected before any exchange starts, so no signal is missed.
        outcome_.attach(*engine_);
        return true;
    }

    // Waits until the exchange started last is over.
    bool over() {
        // qWaitFor keeps the event loop running, which the exchange needs to go on. It returns
        // true at once if the engine is idle, so an exchange must have been started before; false
        // means the time ran out.
        return QTest::qWaitFor([this] { return engine_->idle(); }, kExchangeTimeoutMs);
    }

private slots:
    // Runs after each data row, failed ones included. The engine is dropped while the model and
    // the outcome it works with still exist, and the port override is cleared because it would
    // outlast the test object's members.
    void cleanup() {
        engine_.reset();
        sim_.reset();
        PortMap::clearOverrides();
    }

    void fullReadAndWrite_data() {
        QTest::addColumn<bool>("early");
        QTest::newRow("answers judged at the end of their windows") << false;
        QTest::newRow("answers judged as soon as they are complete") << true;
    }

    // A band-7 modem read into a band-3 table, then the table changed and written back.
    void fullReadAndWrite() {
        QFETCH(bool, early);
        QVERIFY(setUp(7, true));
        engine_->setEarlyCompletion(early);
        if (early) {
            // Windows far longer than the test's patience: only answers judged as they
            // complete can end the exchange in time. (The port is opened first: the settling
            // pause would be stretched too.)
            engine_->setTimerScale(100);
            engine_->OpenLinkPort(1);
        }
        // Values 10 to 17 differ by channel, so a record stored under the wrong channel would
        // show.
        for (int c = 0; c < kChannelCount; ++c) {
            sim_->channels().set(c, SysCodeField, static_cast<std::uint8_t>(10 + c));
        }

        QVERIFY(StartLocalRead(*engine_, model_));
        // Starting only sets the exchange going; the rest happens in the event loop.
        QVERIFY(!engine_->idle());
        QVERIFY(over());
        QCOMPARE(outcome_.last(), QStringLiteral("All Channels are succesfully read"));
        QCOMPARE(outcome_.readsFinished, QList<bool>{true});
        QCOMPARE(model_.currentBand, 7);
        QCOMPARE(model_.modemBand, 7);
        for (int c = 0; c < kChannelCount; ++c) {
            // Compares fields 1 to 26 and leaves the checksum fields out.
            for (int f = 1; f <= kRecordFields; ++f) {
                QCOMPARE(int(model_.table.at(c, f)), int(sim_->channels().at(c, f)));
            }
        }

        // Values 40 to 47 cannot be confused with the 10 to 17 just read. The read has also set
        // the model to band 7, so the write meets a modem of the same band.
        for (int c = 0; c < kChannelCount; ++c) {
            model_.table.set(c, SysCodeField, static_cast<std::uint8_t>(40 + c));
        }
        QVERIFY(StartLocalWrite(*engine_, model_));
        QVERIFY(over());
        QCOMPARE(outcome_.last(), QStringLiteral("All channels are successfully written"));
        QCOMPARE(outcome_.writesFinished, QList<bool>{true});
        QCOMPARE(outcome_.beeps, 0);
        // One return to idle for the read and one for the write.
        QCOMPARE(outcome_.idleChanges, 2);
        // One frame for each of the eight channels, so none was repeated.
        QCOMPARE(sim_->writeFrameCount(), 8);
        for (int c = 0; c < kChannelCount; ++c) {
            QCOMPARE(int(sim_->channels().at(c, SysCodeField)), 40 + c);
        }
    }

    // The checks are the same when answers are judged early; a fault ends the exchange at
    // once, a modem that says nothing still within its window.
    void earlyJudgingRefusesWhatTheWindowRefuses_data() {
        QTest::addColumn<bool>("write");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("read, lower case")
            << false << Fault::LowerCaseHex << "String error: character not HEX";
        // A full answer has 58 characters: a start byte, 56 hex digits and a carriage return.
        QTest::newRow("read, 57 characters")
            << false << Fault::Answer57Chars
            << "String lenght error: bytes are  57 , expected 58 Bytes";
        QTest::newRow("read, silence") << false << Fault::Silence << "No answer from MODEM unit";
        // The low nibble of 0x35 is 5, where an acknowledgement needs 6.
        QTest::newRow("write, 0x35")
            << true << Fault::AckLowNibbleNot6 << "Answer: 35 Expected 6 (ACK)";
        QTest::newRow("write, silence") << true << Fault::Silence << "No answer from MODEM unit";
    }

    void earlyJudgingRefusesWhatTheWindowRefuses() {
        QFETCH(bool, write);
        QFETCH(Fault, fault);
        QFETCH(QString, message);
        // Band 3 agrees with a fresh ModelState, so a write gets past its first frame and reaches
        // the fault.
        QVERIFY(setUp(3, false));
        engine_->setEarlyCompletion(true);
        // The index counts from 0: two frames are answered properly and the third meets the fault.
        // The count of 3 checked at the end shows that the exchange stops there without a repeat.
        sim_->setFault(fault, 2);
        QVERIFY(write ? StartLocalWrite(*engine_, model_) : StartLocalRead(*engine_, model_));
        QVERIFY(over());
        QCOMPARE(outcome_.last(), message);
        QCOMPARE(outcome_.refusals, QStringList{message});
        QCOMPARE(outcome_.beeps, 1);
        QCOMPARE(write ? sim_->writeFrameCount() : sim_->readRequestCount(), 3);
    }

    void bandMismatchAdoptsTheModemsBand() {
        // Band 7 differs from the band of a fresh ModelState, which provokes the mismatch on the
        // first answer.
        QVERIFY(setUp(7, false));
        engine_->setEarlyCompletion(true);
        QVERIFY(StartLocalWrite(*engine_, model_));
        QVERIFY(over());
        QCOMPARE(outcome_.mismatches, QList<int>{7});
        QCOMPARE(model_.currentBand, 7);
        QCOMPARE(
            outcome_.last(),
            QStringLiteral("Bands do not match, please reinsert values and press WRITE again"));
        // The write stops after one frame, and writeFinished is not emitted at all, not even with
        // false; a front end learns of this ending from bandMismatch.
        QCOMPARE(sim_->writeFrameCount(), 1);
        QVERIFY(outcome_.writesFinished.isEmpty());
    }
};

// Picks the application class from the Qt modules the test is built with, so without widgets no
// QApplication is created.
QTEST_MAIN(TestLinkEngine)
#include "tst_link_engine.moc"
