// The survey on the link engine against a fake port: the remote read's frame to each target
// in turn, one answer wait per frame, the attempts, the answers judged as the remote read
// judges them, and each configuration read reported for the modem history.

#include "LinkFakes.h"
#include "core/files/ConfigDocument.h"
#include "core/remote/RemoteFrames.h"
#include "link/engine/LinkEngine.h"
#include "link/history/HistoryRecorder.h"
#include "link/history/HistoryStore.h"
#include "link/survey/SurveyExchange.h"

#include <QtTest>

#include <map>

using namespace qz4t;

namespace {

// The read answer of the modem at `target` holding `config`.
QByteArray Answer(int target, const Configuration& config) {
    const ChannelTable table = TableOf(config);
    QByteArray answer(1, char(target));
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelBlock block = MakeChannelBlock(table, c, config.band);
        answer.append(reinterpret_cast<const char*>(block.data()), int(block.size()));
    }
    return answer;
}

} // namespace

class TestSurvey : public QObject {
    Q_OBJECT

    FakePort* port_ = nullptr;
    std::unique_ptr<LinkEngine> engine_;
    std::vector<SurveyResult> results_;
    QList<int> intervals_; // Timer1 after every frame
    QList<LinkTransfer> reported_;
    SurveyExchange* survey_ = nullptr;

    // The survey runs to its end; every answer wait is ticked off by hand, and the number of
    // ticks it took is returned (-1 when it does not end).
    int run(SurveyRequest request) {
        auto exchange = std::make_unique<SurveyExchange>(std::move(request));
        survey_ = exchange.get();
        connect(survey_, &SurveyExchange::targetDone, this,
                [this](const SurveyResult& r) { results_.push_back(r); });
        connect(survey_, &SurveyExchange::waiting, this, [this] {
            QMetaObject::invokeMethod(
                this, [] {}, Qt::DirectConnection);
        });
        if (!engine_->run(std::move(exchange), SurveyExchange::portUse(1))) {
            return -1;
        }
        int ticks = 0;
        while (!engine_->idle() && ticks < 100) {
            intervals_ << engine_->Timer1()->interval();
            engine_->tick();
            ++ticks;
        }
        return engine_->idle() ? ticks : -1;
    }

    static SurveyRequest Request(std::vector<int> targets, const char* digi = "",
                                 const char* block = "", const char* pwSavOff = "0") {
        SurveyRequest request;
        request.systemText = "5";
        request.digiText = digi;
        request.digiBlock = block;
        request.pwSavOffText = pwSavOff;
        request.targets = std::move(targets);
        return request;
    }

private slots:
    void init() {
        auto port = std::make_unique<FakePort>();
        port_ = port.get();
        engine_ = std::make_unique<LinkEngine>(std::move(port));
        connect(engine_.get(), &LinkEngine::transferReported, this,
                [this](const LinkTransfer& t) { reported_ << t; });
        results_.clear();
        intervals_.clear();
        reported_.clear();
    }
    void cleanup() { engine_.reset(); }

    // Three targets, the middle one present: three frames, each the remote read's request
    // for its target through the digipeaters, three waits of the remote read's length.
    void oneFramePerTargetAndOneWaitEach() {
        const Configuration modem = DefaultConfiguration(7);
        port_->respond = [&](const QByteArray& frame) {
            return frame.at(4) == char(4) ? Answer(4, modem) : QByteArray();
        };
        QCOMPARE(run(Request({3, 4, 7}, "5,17", "005017", "50")), 3);
        QCOMPARE(port_->written.size(), 3);
        const QByteArray wake = QByteArray(26, char(0x92)) + "\x0e\xd4";
        for (int i = 0; i < 3; ++i) {
            const char target = char(QList<int>{3, 4, 7}[i]);
            QCOMPARE(port_->written[i], QByteArray("\x45\x03\x05\x11", 4) + target + wake + wake);
        }
        // 1500 x 3 hops + 4 x (10 x 50 + 200)
        QCOMPARE(intervals_, (QList<int>{7300, 7300, 7300}));
        QCOMPARE(int(results_.size()), 3);
        QCOMPARE(results_[0].answered, false);
        QCOMPARE(results_[1].answered, true);
        QCOMPARE(results_[1].target, 4);
        QCOMPARE(results_[1].band, 7);
        QVERIFY(results_[1].replyMs >= 0);
        QVERIFY(results_[1].configuration && results_[1].configuration->records == modem.records);
        QCOMPARE(results_[2].answered, false);
        QCOMPARE(results_[2].frames, 1);

        QCOMPARE(reported_.size(), 1);
        QCOMPARE(reported_[0].remoteTarget, 4);
        QCOMPARE(reported_[0].remoteSystem, 5);
        QCOMPARE(reported_[0].digipeaters, (std::vector<int>{5, 17}));
        QCOMPARE(reported_[0].direction, LinkTransfer::Direction::Read);
        QVERIFY(reported_[0].configuration);
    }

    // Answers the remote read refuses are refused here too; with attempts, a target gets more
    // frames until it answers or they are spent.
    void answersJudgedAsTheRemoteReadJudgesThem_data() {
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("fault");      // 0 good, 1 short, 2 long, 3 other address, 4 checksum
        QTest::addColumn<int>("answerFrom"); // the frame (1..) from which the modem answers
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("frames");
        QTest::newRow("good") << 1 << 0 << 1 << true << 1;
        QTest::newRow("224 bytes") << 1 << 1 << 1 << false << 1;
        QTest::newRow("226 bytes") << 1 << 2 << 1 << false << 1;
        QTest::newRow("other address") << 1 << 3 << 1 << false << 1;
        QTest::newRow("bad checksum") << 1 << 4 << 1 << false << 1;
        QTest::newRow("second frame, one attempt") << 1 << 0 << 2 << false << 1;
        QTest::newRow("second frame, two attempts") << 2 << 0 << 2 << true << 2;
        QTest::newRow("silent, five attempts") << 5 << 0 << 9 << false << 5;
    }
    void answersJudgedAsTheRemoteReadJudgesThem() {
        QFETCH(int, attempts);
        QFETCH(int, fault);
        QFETCH(int, answerFrom);
        QFETCH(bool, answered);
        QFETCH(int, frames);
        port_->respond = [&](const QByteArray&) {
            if (port_->written.size() < answerFrom) {
                return QByteArray();
            }
            QByteArray answer = Answer(9, DefaultConfiguration(3));
            switch (fault) {
            case 1:
                answer.chop(1);
                break;
            case 2:
                answer.append('\0');
                break;
            case 3:
                answer[0] = char(10);
                break;
            case 4:
                answer[28] = char(answer[28] ^ 1);
                break;
            }
            return answer;
        };
        SurveyRequest request = Request({9});
        request.attempts = attempts;
        QCOMPARE(run(request), frames);
        QCOMPARE(int(results_.size()), 1);
        QCOMPARE(results_[0].answered, answered);
        QCOMPARE(results_[0].frames, frames);
        QCOMPARE(port_->written.size(), frames);
        QCOMPARE(reported_.size(), answered ? 1 : 0);
    }

    // Stopped after the first target, the survey ends without another frame; a cancel ends
    // it at once; a port failure ends it with its message.
    void stopCancelAndFailure() {
        auto exchange = std::make_unique<SurveyExchange>(Request({1, 2, 3}));
        SurveyExchange* survey = exchange.get();
        bool complete = true;
        connect(survey, &SurveyExchange::ended, this, [&complete](bool c) { complete = c; });
        QVERIFY(engine_->run(std::move(exchange), SurveyExchange::portUse(1)));
        survey->stopAfterTarget();
        engine_->tick();
        QVERIFY(engine_->idle());
        QVERIFY(!complete);
        QCOMPARE(port_->written.size(), 1);

        auto second = std::make_unique<SurveyExchange>(Request({1, 2}));
        QVERIFY(engine_->run(std::move(second), SurveyExchange::portUse(1)));
        engine_->cancel();
        QVERIFY(engine_->idle());
        QCOMPARE(port_->written.size(), 2);

        QString failure;
        connect(engine_.get(), &LinkEngine::portFailure, this,
                [&failure](const QString& text) { failure = text; });
        port_->failure = FakePort::Failure{FakePort::Op::Write, 3, 8005};
        QCOMPARE(run(Request({1, 2})), 1);
        QCOMPARE(failure, QStringLiteral("Error code: 8005"));

        // A port that does not open: the survey ends at once, and says so.
        port_->opened = false;
        port_->failure = FakePort::Failure{FakePort::Op::Open, port_->opens, 8002};
        bool ended = false;
        auto fourth = std::make_unique<SurveyExchange>(Request({1}));
        connect(fourth.get(), &SurveyExchange::ended, this, [&ended] { ended = true; });
        QVERIFY(engine_->run(std::move(fourth), SurveyExchange::portUse(1)));
        QVERIFY(engine_->idle());
        QVERIFY(ended);
        QCOMPARE(failure, QStringLiteral("Error code: 8002"));
    }

    // Each modem read becomes a remote read of the modem history, through its recorder.
    void recordedInTheHistory() {
        QTemporaryDir folder;
        HistoryStore store(folder.filePath(QStringLiteral("history.jsonl")));
        HistoryRecorder recorder(store, *engine_, [](int) { return QStringLiteral("/dev/x"); });
        port_->respond = [](const QByteArray& frame) {
            const int target = static_cast<unsigned char>(frame.at(2));
            return target == 2 || target == 6 ? Answer(target, DefaultConfiguration(3))
                                              : QByteArray();
        };
        QCOMPARE(run(Request({1, 2, 6})), 3);
        QCOMPARE(int(store.entries().size()), 2);
        QCOMPARE(store.entries()[0].remoteTarget, 2);
        QCOMPARE(store.entries()[1].remoteTarget, 6);
        QVERIFY(store.entries()[1].remote);
        QCOMPARE(store.entries()[1].message, QStringLiteral("All Channels are succesfully read"));
    }
};

QTEST_GUILESS_MAIN(TestSurvey)
#include "tst_survey.moc"
