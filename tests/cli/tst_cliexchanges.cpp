// The command-line tool's read and write, local and remote, judged tick by tick on a fake
// port: an answer is judged once it is complete and the line has stayed quiet, so a character
// that follows a complete answer is still refused.

#include "LinkFakes.h"
#include "WireText.h"

#include "cli/CliExchanges.h"
#include "core/model/ChannelTable.h"
#include "core/model/Defaults.h"
#include "core/remote/RemoteFrames.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace qz4t;
using namespace wiretext;

// Each test runs a fresh engine on a fake port: arrive() plays the modem's bytes and a direct
// tick() stands for the timer running out, so most checks need no real time. The engine owns the
// port; port_ only looks into it and must not be used once cleanup() has reset the engine.
class TestCliExchanges : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { engine_.reset(); }
    void readAnswerJudgedAfterQuiet_data();
    void readAnswerJudgedAfterQuiet();
    void acknowledgementJudgedAfterQuiet_data();
    void acknowledgementJudgedAfterQuiet();
    void remoteReadAnswerJudgedAfterQuiet_data();
    void remoteReadAnswerJudgedAfterQuiet();
    void settlingPauseCountsIntoFirstWindow_data();
    void settlingPauseCountsIntoFirstWindow();

private:
    QStringList refusals() const;
    FakePort* port_ = nullptr;
    std::unique_ptr<LinkEngine> engine_;
    std::unique_ptr<QSignalSpy> refused_;
    ModelState model_;
};

void TestCliExchanges::init() {
    auto port = std::make_unique<FakePort>();
    // Taken before the engine becomes the owner.
    port_ = port.get();
    engine_ = std::make_unique<LinkEngine>(std::move(port));
    // Needed by the tests that expect the short quiet time after a complete answer; the settling
    // test sets its own value.
    engine_->setEarlyCompletion(true);
    refused_ = std::make_unique<QSignalSpy>(engine_.get(), &LinkEngine::refused);
    model_ = ModelState();
    // Band 3 is also the band passed to expectedAnswer(), so the fake answers fit the model.
    FillDefaults(model_.table, 3);
}

QStringList TestCliExchanges::refusals() const {
    QStringList texts;
    for (const auto& call : *refused_) {
        // The first argument of the signal is the text shown for the refusal.
        texts << call.at(0).toString();
    }
    return texts;
}

// The expected answer has 58 characters. The last two rows bring the same 59 characters, once as
// two arrivals and once as one, and must give the same refusal.
void TestCliExchanges::readAnswerJudgedAfterQuiet_data() {
    QTest::addColumn<QList<QByteArray>>("arrivals"); // for channel 1, one arrival each
    QTest::addColumn<QString>("refusal");            // empty: accepted
    const QByteArray answer = expectedAnswer(3, 1);
    QTest::newRow("whole answer") << QList<QByteArray>{answer} << QString();
    QTest::newRow("in pieces") << QList<QByteArray>{answer.left(20), answer.mid(20)} << QString();
    QTest::newRow("a 59th character after the answer")
        << QList<QByteArray>{answer, "\r"}
        << "String lenght error: bytes are  59 , expected 58 Bytes";
    QTest::newRow("59 characters at once") << QList<QByteArray>{answer + "\r"}
                                           << "String lenght error: bytes are  59 , expected 58 "
                                              "Bytes";
}

void TestCliExchanges::readAnswerJudgedAfterQuiet() {
    QFETCH(QList<QByteArray>, arrivals);
    QFETCH(QString, refusal);
    LinkEngine::PortUse use;
    // Without the settling pause the first request is written inside run(), so it can be checked
    // right after it.
    use.settle = false;
    QVERIFY(engine_->run(std::make_unique<QuietRead>(model_), use));
    QCOMPARE(port_->written.last(), readRequest(0));
    // Channel 0 is answered correctly first, which brings the exchange to channel 1, where the
    // rows of the data table apply.
    port_->arrive(expectedAnswer(3, 0));
    QCOMPARE(engine_->Timer1()->interval(), kQuietMs);
    QCOMPARE(port_->written.size(), 1); // not judged before the line is quiet
    engine_->tick();
    QCOMPARE(port_->written.last(), readRequest(1));
    // The quiet time must not stick: the next request gets the full answer window again.
    QCOMPARE(engine_->Timer1()->interval(), LinkEngine::kReadAnswerMs);

    for (const QByteArray& bytes : arrivals) {
        port_->arrive(bytes);
    }
    // Still the requests for channels 0 and 1 only; even a surplus character is not judged on
    // arrival.
    QCOMPARE(port_->written.size(), 2);
    engine_->tick();
    if (refusal.isEmpty()) {
        QCOMPARE(refusals(), QStringList());
        // An accepted answer shows in the request for the next channel. A refused one sends
        // nothing more and ends the exchange.
        QCOMPARE(port_->written.last(), readRequest(2));
    } else {
        QCOMPARE(refusals(), QStringList{refusal});
        QCOMPARE(port_->written.size(), 2);
        QVERIFY(engine_->idle());
    }
}

// The character "6" is byte 0x36, whose low nibble is the 6 expected; "5" is 0x35 and is refused
// with that value. In the second row the first character is right, and the message still names 36,
// because the surplus one spoils the answer.
void TestCliExchanges::acknowledgementJudgedAfterQuiet_data() {
    QTest::addColumn<QList<QByteArray>>("arrivals");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("one character") << QList<QByteArray>{"6"} << QString();
    QTest::newRow("a second character after it")
        << QList<QByteArray>{"6", "\r"} << "Answer: 36 Expected 6 (ACK)";
    QTest::newRow("low nibble 5") << QList<QByteArray>{"5"} << "Answer: 35 Expected 6 (ACK)";
}

void TestCliExchanges::acknowledgementJudgedAfterQuiet() {
    QFETCH(QList<QByteArray>, arrivals);
    QFETCH(QString, refusal);
    LinkEngine::PortUse use;
    use.settle = false;
    // The empty function means that nothing is prepared before the write.
    QVERIFY(engine_->run(std::make_unique<QuietWrite>(model_, std::function<void()>()), use));
    QCOMPARE(port_->written.size(), 1);
    for (const QByteArray& bytes : arrivals) {
        port_->arrive(bytes);
    }
    // Holds for the wrong character "5" too: the quiet time starts when enough has arrived,
    // whatever its value.
    QCOMPARE(engine_->Timer1()->interval(), kQuietMs);
    QCOMPARE(port_->written.size(), 1);
    engine_->tick();
    QCOMPARE(refusals(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    // The second frame goes out only after an accepted acknowledgement.
    QCOMPARE(port_->written.size(), refusal.isEmpty() ? 2 : 1);
}

// The distant modem (address 2, band 6) answering a remote read: its address, then the eight
// channel blocks.
QByteArray DistantReadAnswer() {
    ChannelTable table;
    FillDefaults(table, 6);
    // The address byte has to match the target "2" that the test puts in the remote state.
    QByteArray answer(1, '\x02');
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelBlock block = MakeChannelBlock(table, c, 6);
        answer.append(reinterpret_cast<const char*>(block.data()),
                      static_cast<qsizetype>(block.size()));
    }
    return answer;
}

void TestCliExchanges::remoteReadAnswerJudgedAfterQuiet_data() {
    QTest::addColumn<QList<QByteArray>>("arrivals");
    QTest::addColumn<bool>("judgedEarly"); // the quiet time started
    QTest::addColumn<bool>("accepted");    // else: no answer, the frame goes out again
    const QByteArray answer = DistantReadAnswer();
    // One address byte and eight blocks of 28 bytes, 1 + 8 * 28. The row that is a byte short
    // relies on this size when it cuts at 224.
    QCOMPARE(answer.size(), 225);
    QTest::newRow("whole answer") << QList<QByteArray>{answer} << true << true;
    QTest::newRow("in pieces") << QList<QByteArray>{answer.left(100), answer.mid(100)} << true
                               << true;
    // The answer is complete with the first arrival, so the quiet time starts, but the extra byte
    // makes it unacceptable when the tick comes.
    QTest::newRow("a byte after the answer")
        << QList<QByteArray>{answer, QByteArray(1, '\0')} << true << false;
    // Never complete, so the timer keeps the full wait and the tick acts as the time-out.
    QTest::newRow("a byte short") << QList<QByteArray>{answer.left(224)} << false << false;
}

void TestCliExchanges::remoteReadAnswerJudgedAfterQuiet() {
    QFETCH(QList<QByteArray>, arrivals);
    QFETCH(bool, judgedEarly);
    QFETCH(bool, accepted);
    // The digipeater text stays empty, so the distant modem is addressed directly.
    RemoteState state;
    state.RemoteSystemText = "1";
    state.RemoteTargetText = "2";
    state.RemotePwSavOffText = "0";
    QSignalSpy read(engine_.get(), &LinkEngine::readFinished);
    auto exchange = std::make_unique<QuietRemote>(RemoteExchange::Operation::Read, model_, state);
    QVERIFY(engine_->run(std::move(exchange), RemoteExchange::portUse(model_)));
    QCOMPARE(port_->written.size(), 1);
    const int waitMs = engine_->Timer1()->interval();
    // The wait for a direct connection with a PwSavOff of 0.
    QCOMPARE(waitMs, 1500);

    for (const QByteArray& bytes : arrivals) {
        port_->arrive(bytes);
    }
    QCOMPARE(engine_->Timer1()->interval(), judgedEarly ? kQuietMs : waitMs);
    QCOMPARE(port_->written.size(), 1); // not judged before the line is quiet
    // One call plays two parts: the end of the quiet time in the rows judged early, the end of the
    // whole wait in the row that is a byte short.
    engine_->tick();
    if (accepted) {
        QCOMPARE(read.size(), 1);
        QVERIFY(engine_->idle());
        // The model started with band 3, so 6 can only come from the distant modem's answer.
        QCOMPARE(model_.currentBand, 6);
    } else {
        QCOMPARE(read.size(), 0);
        QCOMPARE(port_->written.size(), 2); // the second of five frames
        // The repeat is byte for byte the first frame and gets the full wait again; a spoiled
        // answer is treated like a missing one and does not end the exchange.
        QCOMPARE(port_->written.last(), port_->written.first());
        QCOMPARE(engine_->Timer1()->interval(), waitMs);
    }
}

void TestCliExchanges::settlingPauseCountsIntoFirstWindow_data() {
    QTest::addColumn<bool>("early");
    QTest::newRow("the command line: a short pause, counted into the window") << true;
    QTest::newRow("the window: its own pause, then the whole window") << false;
}

// The pause after opening the port comes before the first frame only; with early completion
// the first answer window runs from the opening, so the pause adds nothing to the time-out.
void TestCliExchanges::settlingPauseCountsIntoFirstWindow() {
    QFETCH(bool, early);
    engine_->setEarlyCompletion(early);
    LinkEngine::PortUse use;
    // Otherwise the default of PortUse applies, which the check below expects to be the engine's
    // own kSettleMs.
    if (early) {
        use.settleMs = kOpenSettleMs;
    }
    const int settle = early ? kOpenSettleMs : LinkEngine::kSettleMs;
    QVERIFY(engine_->run(std::make_unique<QuietRead>(model_), use));
    QVERIFY(port_->opened);
    // The port is open, but nothing may go out while the pause runs.
    QVERIFY(port_->written.isEmpty());
    QCOMPARE(engine_->settleTimer()->interval(), settle);
    // Here the real settling timer has to run out, so the check spins the event loop until the
    // first request appears.
    QTRY_COMPARE(port_->written.size(), 1);
    // With early completion the pause is taken off the first window, so pause and window together
    // last kReadAnswerMs; otherwise they add up.
    QCOMPARE(engine_->Timer1()->interval(),
             early ? LinkEngine::kReadAnswerMs - settle : LinkEngine::kReadAnswerMs);
    port_->arrive(expectedAnswer(3, 0));
    engine_->tick();
    QCOMPARE(port_->written.last(), readRequest(1));
    QCOMPARE(engine_->Timer1()->interval(), LinkEngine::kReadAnswerMs); // no pause before it
    engine_->cancel();
    // A pause chosen for one run must not carry over to the next.
    QCOMPARE(engine_->settleTimer()->interval(), LinkEngine::kSettleMs); // the next opening's
}

// The tests need an event loop for the timers but no widgets, so they run without a display.
QTEST_GUILESS_MAIN(TestCliExchanges)
#include "tst_cliexchanges.moc"
