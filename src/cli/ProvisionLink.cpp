/*
 * Runs one exchange at a time on a port's engine and answers through a callback. Each of read,
 * write and link test clears the last result, stores its callback in finished_ and starts the
 * engine; the engine's signals fill in failure, message and completion. When the engine turns idle
 * the callback is taken out and queued, so it runs once, from the event loop. Starting another
 * exchange before that would replace the stored callback.
 */
#include "cli/ProvisionLink.h"

#include "cli/CliExchanges.h"
#include "link/engine/LinkEngine.h"
#include "link/linktest/LinkTestSession.h"
#include "link/port/SerialPort.h"

using namespace qz4t;

PortLink::PortLink(std::unique_ptr<SerialPort> port, int portNumber)
    : engine_(std::make_unique<LinkEngine>(std::move(port))),
      linkTest_(std::make_unique<LinkTestSession>(*engine_)), portNumber_(portNumber) {
    engine_->setEarlyCompletion(true);
    const auto fail = [this](const QString& text) {
        // The first failure is kept, as later ones may only follow from it.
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
        // A moved-from std::function has no defined content, so it is cleared; the next idle
        // signal then finds nothing to call.
        finished_ = nullptr;
        QMetaObject::invokeMethod(this, std::move(finished), Qt::QueuedConnection);
    });
}

PortLink::~PortLink() {
    // Cleared first, so that an engine turning idle during shutdown queues no answer. The link
    // test goes before the engine it refers to.
    finished_ = nullptr;
    engine_->shutdown();
    linkTest_.reset();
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
    // Success needs both no failure and a finished signal. Otherwise the first failure is the
    // message, then the engine's last message, then the fixed text below.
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
        // Cleared before the callback, which may start another read and set it again.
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
    linkTest_->resetCounters();
    finished_ = [this, done = std::move(done)] {
        LinkTestOutcome outcome;
        // Judged by failure alone: done_ is set only by the read and write signals.
        outcome.link.ok = failure_.isEmpty();
        outcome.link.message = failure_.toStdString();
        outcome.sent = linkTest_->LinkTestTxCount();
        outcome.statistics = linkTest_->statistics();
        done(outcome);
    };
    const LinkTestRun run = FirstTextRun(request.target, request.sysCode, request.pwSavOff,
                                         request.baudRadio, portNumber_, request.frames);
    // finished_ is tested too, because the idle signal may already have taken it, and the answer
    // must not come twice.
    if (!linkTest_->start(run) && engine_->idle() && finished_) {
        // Refused before the link turned busy (the port did not open): answered all the same.
        auto finished = std::move(finished_);
        finished_ = nullptr;
        QMetaObject::invokeMethod(this, std::move(finished), Qt::QueuedConnection);
    }
}

void PortLink::stopLinkTest() {
    linkTest_->stop();
}

void PortLink::cancelRead() {
    // Only a read is cancelled; during a write this does nothing.
    if (reading_ && busy()) {
        engine_->cancel();
    }
}

void PortLink::closePort() {
    engine_->closePort();
}
