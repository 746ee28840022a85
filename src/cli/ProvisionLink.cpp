#include "cli/ProvisionLink.h"

#include "cli/CliExchanges.h"
#include "link/engine/LinkEngine.h"
#include "link/port/SerialPort.h"

#include <QElapsedTimer>

#include <optional>
#include <string_view>

using namespace qz4t;

namespace {

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The frames of the window's link test, one per period: sent, then judged by the tick that
// ends the period with everything received meanwhile; the round trip of an echo is the time
// its last byte came in, as the window takes it.
class LinkTestExchange : public LinkExchange {
public:
    LinkTestExchange(const LinkTestRequest& request, LinkTestOutcome& outcome, const bool& stop)
        : request_(request), outcome_(outcome), stop_(stop) {
        text_ = PortLink::linkTestText();
        const std::string frame = LinkTestFrame(
            request.sysCode, {}, static_cast<std::uint8_t>(request.target), View(text_));
        frame_ = QByteArray(frame.data(), static_cast<int>(frame.size()));
        interval_ = static_cast<int>(
            LinkTestIntervalMs(frame.size(), 0, request.pwSavOff, request.baudRadio));
    }

    void start(LinkEngine& engine) override { send(engine); }

    void bytesArrived(LinkEngine& engine) override {
        (void)engine;
        if (inFlight_) {
            arrivedAfterMs_ = sentAt_.elapsed();
        }
    }

    void timerTick(LinkEngine& engine) override {
        const QByteArray received = engine.port().readAll();
        const LinkTestEcho echo = JudgeEcho(View(received), request_.target, View(text_));
        inFlight_ = false;
        outcome_.statistics.record(echo.correct,
                                   echo.correct ? arrivedAfterMs_ : std::optional<long long>());
        if (outcome_.sent < request_.frames && !stop_) {
            send(engine);
            return;
        }
        engine.finish();
    }

    LinkStep startFailureStep() const override { return LinkStep::AnswerTimer; }

private:
    void send(LinkEngine& engine) {
        engine.sendFrame(frame_, interval_);
        sentAt_.start();
        arrivedAfterMs_.reset();
        inFlight_ = true;
        ++outcome_.sent;
    }

    LinkTestRequest request_;
    LinkTestOutcome& outcome_;
    const bool& stop_;
    QByteArray text_;
    QByteArray frame_;
    int interval_ = 0;
    QElapsedTimer sentAt_;
    std::optional<long long> arrivedAfterMs_;
    bool inFlight_ = false;
};

} // namespace

QByteArray PortLink::linkTestText() {
    return QByteArrayLiteral("This is the string which is transmitted\r\n");
}

PortLink::PortLink(std::unique_ptr<SerialPort> port, int portNumber)
    : engine_(std::make_unique<LinkEngine>(std::move(port))), portNumber_(portNumber) {
    engine_->setEarlyCompletion(true);
    const auto fail = [this](const QString& text) {
        if (failure_.isEmpty()) {
            failure_ = text;
        }
    };
    connect(engine_.get(), &LinkEngine::refused, this,
            [fail](const QString& text, LinkFailure) { fail(text); });
    connect(engine_.get(), &LinkEngine::portFailure, this,
            [fail](const QString& text, int) { fail(text); });
    connect(engine_.get(), &LinkEngine::bandMismatchReported, this,
            [fail](const QString& text, const QString&) { fail(text); });
    connect(engine_.get(), &LinkEngine::readFinished, this, [this](bool) { done_ = true; });
    connect(engine_.get(), &LinkEngine::writeFinished, this,
            [this](bool complete) { done_ = complete; });
    connect(engine_.get(), &LinkEngine::message, this,
            [this](const QString& text) { lastMessage_ = text; });
    connect(engine_.get(), &LinkEngine::progress, this, &PortLink::progress);
    connect(engine_.get(), &LinkEngine::idleChanged, this, [this](bool idle) {
        if (!idle || !finished_) {
            return;
        }
        // Answered from the event loop, after the engine has left its own calls.
        auto finished = std::move(finished_);
        finished_ = nullptr;
        QMetaObject::invokeMethod(this, std::move(finished), Qt::QueuedConnection);
    });
}

PortLink::~PortLink() {
    finished_ = nullptr;
    engine_->shutdown();
}

bool PortLink::busy() const {
    return !engine_->idle();
}

void PortLink::begin() {
    failure_.clear();
    lastMessage_.clear();
    done_ = false;
}

LinkOutcome PortLink::outcome() const {
    LinkOutcome outcome;
    outcome.ok = failure_.isEmpty() && done_;
    outcome.message = (failure_.isEmpty() ? lastMessage_ : failure_).toStdString();
    if (!outcome.ok && outcome.message.empty()) {
        outcome.message = "the exchange was cut short";
    }
    return outcome;
}

void PortLink::read(std::function<void(LinkOutcome, Configuration)> done) {
    begin();
    model_ = ModelState();
    model_.comPort = portNumber_;
    reading_ = true;
    finished_ = [this, done = std::move(done)] {
        reading_ = false;
        done(outcome(), ConfigurationFromTable(model_.table, model_.currentBand, portNumber_));
    };
    LinkEngine::PortUse use;
    use.portNumber = portNumber_;
    engine_->run(std::make_unique<QuietRead>(model_), use);
}

void PortLink::write(const Configuration& config, std::function<void(LinkOutcome)> done) {
    begin();
    model_ = ModelState();
    model_.table = TableOf(config);
    model_.currentBand = config.band;
    model_.modemBand = config.band;
    model_.comPort = portNumber_;
    finished_ = [this, done = std::move(done)] { done(outcome()); };
    LinkEngine::PortUse use;
    use.portNumber = portNumber_;
    engine_->run(std::make_unique<QuietWrite>(model_, std::function<void()>()), use);
}

void PortLink::linkTest(const LinkTestRequest& request, std::function<void(LinkTestOutcome)> done) {
    begin();
    stopLinkTest_ = false;
    auto outcome = std::make_shared<LinkTestOutcome>();
    finished_ = [this, outcome, done = std::move(done)] {
        outcome->link.ok = failure_.isEmpty();
        outcome->link.message = failure_.toStdString();
        done(*outcome);
    };
    LinkEngine::PortUse use;
    use.settle = false; // OpenLinkPort without the settling pause, as Start Test opens it
    use.portNumber = portNumber_;
    engine_->run(std::make_unique<LinkTestExchange>(request, *outcome, stopLinkTest_), use);
}

void PortLink::cancelRead() {
    if (reading_ && busy()) {
        engine_->cancel();
    }
}

void PortLink::closePort() {
    engine_->closePort();
}
