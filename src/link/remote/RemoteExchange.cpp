/*
 * Runs one remote read or write as a chain of steps. start() and timerTick() go through call(),
 * which hands the received bytes to the core's step function; act() then either sends a frame and
 * leaves the rest to the next tick, or records the outcome and stops. An exception on that path
 * leads to fail(), which reports it and stops too. received_ collects the answer to the frame that
 * is out, and over_ keeps ended() from being emitted twice. The model and the remote state are
 * held by reference and must outlive the exchange.
 */
#include "link/remote/RemoteExchange.h"

#include "core/model/ChannelTable.h"
#include "core/remote/RemoteFrames.h"
#include "link/port/SerialPort.h"
#include "link/port/TextBytes.h"

using qz4t::Bytes;
using qz4t::Text;

namespace {

LinkTransfer::Outcome OutcomeOf(qz4t::RemoteStep::Kind kind) {
    using Kind = qz4t::RemoteStep::Kind;
    switch (kind) {
    case Kind::Read:
    case Kind::Written:
        return LinkTransfer::Outcome::Complete;
    case Kind::UnsupportedBand:
        return LinkTransfer::Outcome::UnsupportedBand;
    case Kind::BandMismatch:
        return LinkTransfer::Outcome::BandMismatch;
    case Kind::NoAnswer:
        return LinkTransfer::Outcome::NoAnswer;
    // act() returns for Send before it asks for an outcome, so Failed is only the fallback.
    case Kind::Send:
        break;
    }
    return LinkTransfer::Outcome::Failed;
}

} // namespace

RemoteExchange::RemoteExchange(Operation operation, qz4t::ModelState& model,
                               qz4t::RemoteState& state, std::function<void()> prepare)
    : operation_(operation), model_(model), state_(state), prepare_(std::move(prepare)) {
    transfer_.direction = operation == Operation::Read ? LinkTransfer::Direction::Read
                                                       : LinkTransfer::Direction::Write;
    transfer_.portNumber = model.comPort;
    transfer_.remote = true;
}

LinkEngine::PortUse RemoteExchange::portUse(const qz4t::ModelState& model) {
    LinkEngine::PortUse use;
    use.open = false; // opened at every frame (OpenLinkPort), its failures reported here
    use.settle = false;
    use.portNumber = model.comPort;
    return use;
}

QString RemoteExchange::cancelledText(Operation operation) {
    return operation == Operation::Read ? QStringLiteral("Remote read cancelled")
                                        : QStringLiteral("Remote write cancelled");
}

LinkFocus RemoteExchange::focus() const {
    return operation_ == Operation::Read ? LinkFocus::ReadData : LinkFocus::WriteData;
}

void RemoteExchange::start(LinkEngine& engine) {
    // The address is taken when the run begins, not in the constructor, so changes made to state_
    // in between count.
    const qz4t::RemoteAddress address = qz4t::AddressOf(state_);
    transfer_.remoteSystem = address.systemCode;
    transfer_.digipeaters = address.digipeaters;
    transfer_.remoteTarget = address.target;
    call(engine, true);
}

void RemoteExchange::timerTick(LinkEngine& engine) {
    call(engine, false);
}

void RemoteExchange::gather(LinkEngine& engine) {
    // Appends, so one answer may be gathered in pieces: 100 bytes early and 125 at the tick make
    // the 225 of a read. call() catches what readAll() throws; another caller has to do so itself.
    received_ += engine.port().readAll();
}

QByteArray::size_type RemoteExchange::answerLength() const {
    return static_cast<QByteArray::size_type>(operation_ == Operation::Read
                                                  ? qz4t::kRemoteReadAnswerLength
                                                  : qz4t::kRemoteWriteAckLength);
}

void RemoteExchange::call(LinkEngine& engine, bool first) {
    try {
        std::string received;
        // With RemoteAttempt at 0 the first call skips the read: the port is opened only in act(),
        // and readAll() throws on a closed port. The step function then gets an empty string.
        if (!first || state_.RemoteAttempt != 0) {
            gather(engine);
            // A separate copy, since received_ is cleared before the step function looks at the
            // bytes.
            received.assign(received_.constData(), static_cast<std::size_t>(received_.size()));
        }
        received_.clear(); // what comes after this is the next frame's (sendFrame drops it)
        qz4t::RemoteStep step;
        if (operation_ == Operation::Read) {
            step = qz4t::RemoteReadStep(state_, received);
        } else {
            step =
                qz4t::RemoteWriteStep(state_, received, model_.table, model_.currentBand, prepare_);
        }
        act(engine, step);
    } catch (...) {
        fail(engine);
    }
}

void RemoteExchange::act(LinkEngine& engine, const qz4t::RemoteStep& step) {
    using Kind = qz4t::RemoteStep::Kind;
    switch (step.kind) {
    case Kind::Send:
        // Opened before anything is announced: if this throws, neither the frame's message nor
        // waiting() goes out.
        engine.OpenLinkPort(model_.comPort);
        emit engine.message(Text(step.message));
        emit waiting(step.attempt, qz4t::kRemoteMaxFrames, step.waitMs);
        engine.setLinkOperation(operation_ == Operation::Read ? 1 : 0);
        engine.sendFrame(Bytes(step.frame), step.waitMs);
        if (operation_ == Operation::Write) {
            // Recorded after the step function has had prepare_ update the table, so it matches
            // the frame just sent; a repeat overwrites it.
            transfer_.configuration =
                qz4t::ConfigurationFromTable(model_.table, model_.currentBand, model_.comPort);
        }
        return;
    case Kind::Read: {
        model_.modemBand = step.band;
        qz4t::StoreRemoteReadAnswer(model_.table, step.answer);
        // Compared before currentBand is overwritten. With currentBand 3 and an answer of band 5
        // this is true; one line later both are 5 and the change could no longer be seen.
        const bool bandChanged = model_.currentBand != model_.modemBand;
        model_.currentBand = model_.modemBand;
        transfer_.configuration =
            qz4t::ConfigurationFromTable(model_.table, model_.currentBand, model_.comPort);
        // The window: paste off on a band change, the model menu, TableToForm.
        emit engine.readFinished(bandChanged);
        break;
    }
    case Kind::UnsupportedBand:
        // Unlike a good read, this leaves the table and currentBand untouched.
        model_.modemBand = step.band;
        break;
    case Kind::Written:
    case Kind::BandMismatch:
    case Kind::NoAnswer:
        break;
    }
    transfer_.outcome = OutcomeOf(step.kind);
    // Without an answer no modem has told its band, so the earlier value is kept.
    transfer_.modemBand = step.kind == Kind::NoAnswer ? transfer_.modemBand : step.band;
    emit engine.message(Text(step.message));
    stop(engine);
}

void RemoteExchange::stop(LinkEngine& engine) {
    if (over_) {
        return;
    }
    // Set before finish(), so a stop or cancel arriving while the engine finishes does nothing. If
    // finish() throws, the failure is reported, the recorded outcome stays and ended() still
    // follows.
    over_ = true;
    try {
        engine.finish(focus());
    } catch (...) {
        // A failure of the stop step itself is shown the same way; the stop is not repeated.
        const int number = CurrentFailureNumber();
        const QString text = Text(qz4t::RemotePortFailureMessage(number));
        emit engine.message(text);
        emit engine.portFailure(text, number);
    }
    emit ended();
}

void RemoteExchange::fail(LinkEngine& engine) {
    transfer_.outcome = LinkTransfer::Outcome::Failed;
    // call() gets here from its catch block, so the exception is still being handled when its
    // number is asked for.
    const int number = CurrentFailureNumber();
    const QString text = Text(qz4t::RemotePortFailureMessage(number));
    emit engine.message(text);
    emit engine.portFailure(text, number);
    stop(engine);
}

void RemoteExchange::cancelled(LinkEngine& engine) {
    // An operation that has ended keeps its outcome and emits no second ended().
    if (over_) {
        return;
    }
    over_ = true;
    transfer_.outcome = LinkTransfer::Outcome::Cancelled;
    emit engine.message(cancelledText(operation_));
    emit ended(); // the engine makes the link idle right after
}
