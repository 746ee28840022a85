/*
 * Asks one remote modem address after another for its settings and collects one result per target.
 * beginTarget() and send() put a frame on the line, then the engine calls back: bytesArrived()
 * gathers the answer, and timerTick() has judge() decide between another frame and the next
 * target. All steps share current_, received_ and state_, which belong to the target at index_.
 * The survey closes through end(), fail() or cancelled(), each of which sets over_ and emits
 * ended() last.
 */
#include "link/survey/SurveyExchange.h"

#include "core/model/ChannelTable.h"
#include "core/remote/RemoteFrames.h"
#include "core/remote/RemoteProcedure.h"
#include "link/port/SerialPort.h"
#include "link/port/TextBytes.h"
#include "link/remote/RemoteExchange.h"

using qz4t::Bytes;
using qz4t::Text;

// The body reads request_, because the parameter has been moved from. state_ is filled as if the
// address dialog had been confirmed, and target "1" only completes the address for the wait time;
// beginTarget() puts in the real one.
SurveyExchange::SurveyExchange(SurveyRequest request) : request_(std::move(request)) {
    state_.RemoteSystemText = request_.systemText;
    state_.RemoteDigiText = request_.digiText;
    state_.DigiAddressBlock = request_.digiBlock;
    state_.RemotePwSavOffText = request_.pwSavOffText;
    state_.RemoteDialogResult = qz4t::RemoteState::kDialogConfirmed;
    state_.RemoteTargetText = "1";
    waitMs_ = qz4t::RemoteWaitMs(qz4t::RemoteOperation::Read, qz4t::AddressOf(state_));
}

LinkEngine::PortUse SurveyExchange::portUse(int portNumber) {
    qz4t::ModelState model;
    model.comPort = portNumber;
    return RemoteExchange::portUse(model);
}

void SurveyExchange::start(LinkEngine& engine) {
    index_ = 0;
    // No targets is a complete survey: it reports 0 of 0 and never opens the port.
    if (request_.targets.empty()) {
        end(engine, true);
        return;
    }
    try {
        beginTarget(engine);
    } catch (...) {
        fail(engine); // the port does not open, say: the survey ends with its message
    }
}

void SurveyExchange::beginTarget(LinkEngine& engine) {
    current_ = SurveyResult();
    current_.target = request_.targets[index_];
    state_.RemoteTargetText = std::to_string(current_.target);
    // Attempts are counted per target. Without this reset the next target would carry on from the
    // last one's count.
    state_.RemoteAttempt = 0;
    const qz4t::RemoteStep step = qz4t::RemoteReadStep(state_, {});
    send(engine, step.frame, step.waitMs, step.attempt);
}

void SurveyExchange::send(LinkEngine& engine, const std::string& frame, int waitMs, int attempt) {
    engine.OpenLinkPort(request_.portNumber);
    emit engine.message(Text(qz4t::RemoteText::ReadingInProgress));
    // What is left: the rest of this target's frames and every frame of the targets after it.
    const qint64 rest = qint64(request_.targets.size() - index_ - 1) * request_.attempts +
                        (request_.attempts - attempt + 1);
    emit waiting(static_cast<int>(index_), static_cast<int>(request_.targets.size()),
                 current_.target, attempt, rest * waitMs_);
    // A retry starts from nothing: bytes or a reply time left from the previous frame would be
    // judged as this frame's answer.
    received_.clear();
    waitingForQuiet_ = false;
    current_.frames = attempt;
    current_.replyMs = -1;
    engine.setLinkOperation(1);
    engine.sendFrame(Bytes(frame), waitMs);
    sentAt_.start();
}

void SurveyExchange::bytesArrived(LinkEngine& engine) {
    try {
        received_ += engine.port().readAll();
        // The time is taken once, when enough bytes for a whole answer are in; whether they are a
        // valid answer is left to judge().
        if (current_.replyMs < 0 &&
            received_.size() >= static_cast<QByteArray::size_type>(qz4t::kRemoteReadAnswerLength)) {
            current_.replyMs = static_cast<int>(sentAt_.elapsed());
            if (engine.earlyCompletion() && !waitingForQuiet_) {
                waitingForQuiet_ = true;
                // The answer is not judged here. The timer is shortened to the quiet time, and its
                // tick leads to judge(), which also picks up bytes that came meanwhile.
                engine.armTimer1(LinkEngine::kQuietMs);
            }
        }
    } catch (...) {
        fail(engine);
    }
}

void SurveyExchange::timerTick(LinkEngine& engine) {
    try {
        judge(engine);
    } catch (...) {
        fail(engine);
    }
}

void SurveyExchange::judge(LinkEngine& engine) {
    received_ += engine.port().readAll();
    // Built with an explicit size, so zero bytes inside the answer do not cut it short.
    const std::string received(received_.constData(), static_cast<std::size_t>(received_.size()));
    const qz4t::RemoteStep step = qz4t::RemoteReadStep(state_, received);
    using Kind = qz4t::RemoteStep::Kind;
    switch (step.kind) {
    case Kind::Send:
        // The survey's own limit on top of RemoteReadStep's: with attempts at 1, a step proposing
        // attempt 2 is not sent and the target ends unanswered with frames at 1.
        if (step.attempt <= request_.attempts) {
            send(engine, step.frame, step.waitMs, step.attempt);
            return;
        }
        break; // this target's frames are spent
    case Kind::Read: {
        // A table local to this answer, used only to turn it into a configuration.
        qz4t::ChannelTable table;
        qz4t::StoreRemoteReadAnswer(table, step.answer);
        current_.configuration =
            qz4t::ConfigurationFromTable(table, step.band, request_.portNumber);
        current_.answered = true;
        current_.band = step.band;
        LinkTransfer transfer;
        transfer.direction = LinkTransfer::Direction::Read;
        transfer.outcome = LinkTransfer::Outcome::Complete;
        transfer.portNumber = request_.portNumber;
        transfer.remote = true;
        const qz4t::RemoteAddress address = qz4t::AddressOf(state_);
        transfer.remoteSystem = address.systemCode;
        transfer.digipeaters = address.digipeaters;
        transfer.remoteTarget = address.target;
        transfer.configuration = current_.configuration;
        transfer.modemBand = step.band;
        emit engine.message(Text(step.message));
        emit engine.transferReported(transfer);
        break;
    }
    case Kind::UnsupportedBand:
        // It did answer, so it counts, but it gets no configuration and no transfer is reported.
        current_.answered = true;
        current_.band = step.band;
        break;
    default:
        break;
    }
    // The last bytes may have been read only by judge() itself, so bytesArrived() took no time;
    // the time up to now is used instead.
    if (current_.answered && current_.replyMs < 0) {
        current_.replyMs = static_cast<int>(sentAt_.elapsed());
    }
    // Enough bytes can arrive without being a valid answer; their time must not pass for a reply
    // time.
    if (!current_.answered) {
        current_.replyMs = -1;
    }
    targetFinished(engine);
}

void SurveyExchange::targetFinished(LinkEngine& engine) {
    results_.push_back(current_);
    emit targetDone(current_);
    // Advanced before the stop test, so a stop during the last target still counts as complete.
    // With 3 targets, a stop during the second ends with false, during the third with true.
    ++index_;
    if (stopRequested_ || index_ >= request_.targets.size()) {
        end(engine, index_ >= request_.targets.size());
        return;
    }
    beginTarget(engine);
}

void SurveyExchange::end(LinkEngine& engine, bool complete) {
    if (over_) {
        return;
    }
    // Set before finish(), so a cancelled() call coming out of it would return at once and ended()
    // would not be emitted twice.
    over_ = true;
    int answered = 0;
    for (const SurveyResult& result : results_) {
        answered += result.answered ? 1 : 0;
    }
    // The total is the targets finished, not those requested: a survey of 5 stopped after 2 says
    // "of 2".
    emit engine.message(QStringLiteral("Find Modems: %1 of %2 targets answered")
                            .arg(answered)
                            .arg(results_.size()));
    try {
        engine.finish();
    } catch (...) {
        // The survey is over whatever the stop step thought of it.
    }
    emit ended(complete);
}

// Called from catch blocks only: no exception is passed in, so the number has to come from the one
// being handled. The target under way gets no result and no targetDone().
void SurveyExchange::fail(LinkEngine& engine) {
    const int number = CurrentFailureNumber();
    const QString text = Text(qz4t::RemotePortFailureMessage(number));
    emit engine.message(text);
    emit engine.portFailure(text, number);
    over_ = true;
    engine.finish();
    emit ended(false);
}

void SurveyExchange::cancelled(LinkEngine& engine) {
    if (over_) {
        return;
    }
    over_ = true;
    emit engine.message(QStringLiteral("Find Modems stopped"));
    // Results of the targets already finished stay readable; the one under way is dropped.
    emit ended(false);
}
