/*
 * Runs the link test as a cycle of sending one prepared frame, waiting a Timer3 period and judging
 * what came back. start() builds the frame, opens the port and gives the engine a Hold, which
 * forwards arrivals and a cancel to the session. From then on tick() judges, then either sends
 * again or calls end(). Exceptions from the port are caught in start() and tick(), which report
 * them and end a running test.
 */
#include "link/linktest/LinkTestSession.h"

#include "core/link/LinkFrames.h"
#include "link/engine/LinkEngine.h"
#include "link/port/SerialPort.h"

#include <QPointer>
#include <QTimer>

#include <string>
#include <string_view>

using namespace qz4t;

namespace {

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

// While the test runs it holds the engine: the link is busy and nothing else uses the port.
// The frames go out from Timer3's ticks; the engine only passes on what arrives, and a cancel.
LinkTestRun FirstTextRun(int target, int sysCode, int pwSavOff, int baudRadio, int portNumber,
                         long long frames) {
    LinkTestRun run;
    run.sysCode = sysCode;
    run.target = static_cast<std::uint8_t>(target);
    run.text = QByteArray(LinkTestText::InitialText.data(),
                          static_cast<int>(LinkTestText::InitialText.size()));
    run.pwSavOff = pwSavOff;
    run.baudRadio = baudRadio;
    run.portNumber = portNumber;
    run.frames = frames;
    return run;
}

class LinkTestSession::Hold : public LinkExchange {
public:
    explicit Hold(LinkTestSession* session) : session_(session) {}
    void start(LinkEngine&) override {}
    void timerTick(LinkEngine&) override {}
    void bytesArrived(LinkEngine&) override {
        if (session_) {
            session_->bytesArrived();
        }
    }
    void cancelled(LinkEngine&) override {
        if (session_) {
            session_->cancelled();
        }
    }
    LinkStep startFailureStep() const override { return LinkStep::ReadCommand; }

private:
    // Becomes null when the session is destroyed, which is what the checks in the callbacks above
    // rely on.
    QPointer<LinkTestSession> session_;
};

LinkTestSession::LinkTestSession(LinkEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine), timer3_(new QTimer(this)) {
    timer3_->setObjectName(QStringLiteral("Timer3"));
    timer3_->setTimerType(Qt::PreciseTimer);
    connect(timer3_, &QTimer::timeout, this, &LinkTestSession::tick);
}

// A session gone while its test holds the engine leaves the hold to the engine's own end
// (cancel, shutdown): the hold no longer reaches the session.
LinkTestSession::~LinkTestSession() = default;

bool LinkTestSession::start(const LinkTestRun& run) {
    // The port belongs to a read or write still under way.
    if (!running_ && !engine_.idle()) {
        return false;
    }
    // The namespace is spelled out because the member function LinkTestFrame() would otherwise
    // hide the free function.
    const std::string frame =
        qz4t::LinkTestFrame(run.sysCode, run.digipeaters, run.target, View(run.text));
    frame_ = QByteArray(frame.data(), static_cast<int>(frame.size()));
    text_ = run.text;
    echoTarget_ = run.target;
    framesWanted_ = run.frames;
    // Only the count for this run restarts; the sent and received totals carry on across runs
    // until resetCounters().
    sentThisRun_ = 0;
    try {
        engine_.OpenLinkPort(run.portNumber);
        interval_ = LinkTestIntervalMs(frame.size(), static_cast<int>(run.digipeaters.size()),
                                       run.pwSavOff, run.baudRadio);
        // A test still running already has its Hold in the engine, so it goes on with the new
        // frame and no second exchange is started.
        if (!running_) {
            LinkEngine::PortUse use;
            use.open = false; // opened above, its failure reported here
            use.settle = false;
            running_ = engine_.run(std::make_unique<Hold>(this), use);
            if (!running_) {
                return false;
            }
        }
        stopping_ = false;
        sendFrame();
    } catch (...) {
        engine_.reportPortFailure(LinkStep::ReadCommand);
        // When opening the port fails on a fresh start, no Hold has been handed over yet and there
        // is nothing to release.
        if (running_) {
            end(true);
        }
        return false;
    }
    return true;
}

void LinkTestSession::stop() {
    if (running_) {
        // Only a flag, so the frame in flight still gets its full period and is judged by the next
        // tick.
        stopping_ = true;
    }
}

void LinkTestSession::resetCounters() {
    txCount_ = 0;
    rxCount_ = 0;
    stats_.reset();
    emit countersReset();
}

// Old input is dropped before the write so that a late echo is not credited to the new frame. The
// counters grow after the write, so an exception from the port leaves them unchanged.
void LinkTestSession::sendFrame() {
    engine_.port().readAll(); // stale input is discarded
    engine_.port().write(frame_);
    sentAt_.start();
    arrivedAfterMs_.reset();
    frameInFlight_ = true;
    timer3_->start(periodOverride_ ? *periodOverride_ : static_cast<int>(interval_));
    ++txCount_;
    ++sentThisRun_;
    emit frameSent(txCount_);
}

void LinkTestSession::bytesArrived() {
    if (frameInFlight_ && sentAt_.isValid()) {
        // Later arrivals overwrite earlier ones: bytes at 180 ms and again at 210 ms leave 210.
        // The bytes themselves stay in the port until tick() reads them.
        arrivedAfterMs_ = sentAt_.elapsed();
    }
}

void LinkTestSession::judge(const QByteArray& received) {
    const LinkTestEcho echo = JudgeEcho(View(received), echoTarget_, View(text_));
    if (echo.correct) {
        ++rxCount_;
        emit echoed(QByteArray(echo.text.data(), static_cast<int>(echo.text.size())), rxCount_);
    }
    // The flag makes each frame enter the statistics once. An incorrect echo is recorded without a
    // round trip time.
    if (frameInFlight_) {
        frameInFlight_ = false;
        stats_.record(echo.correct, echo.correct ? arrivedAfterMs_ : std::nullopt);
        emit judged();
    }
}

void LinkTestSession::tick() {
    timer3_->stop();
    if (!running_) {
        return;
    }
    try {
        judge(engine_.port().readAll());
        // With 3 frames wanted, the tick after the third finds 3 < 3 false and ends the test, by
        // which time the third echo has been judged. Zero or less sets no limit.
        const bool more = framesWanted_ <= 0 || sentThisRun_ < framesWanted_;
        if (!stopping_ && more) {
            sendFrame();
            return;
        }
    } catch (...) {
        engine_.reportPortFailure(LinkStep::AnswerTimer);
    }
    end(true);
}

void LinkTestSession::cancelled() {
    end(false);
}

// A cancel comes from the engine itself, so finish() is called only for the other endings. The
// state is cleared first, so code reacting to finish() or ended() sees the session as no longer
// running.
void LinkTestSession::end(bool release) {
    timer3_->stop();
    frameInFlight_ = false;
    running_ = false;
    stopping_ = false;
    if (release) {
        engine_.finish();
    }
    emit ended(!release);
}
