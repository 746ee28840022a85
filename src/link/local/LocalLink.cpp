/*
 * Reads or writes the modem's channels one at a time over the local port. After start() sends the
 * first frame, timerTick() or bytesArrived() gathers the answer and passes it to judge(), which
 * ends the exchange or moves to the next channel. The engine holds the current channel number, and
 * transfer_ gathers the outcome, band and configuration. A read collects into its own table and
 * replaces the model's only after the last channel, while a write sends from a snapshot that
 * begin() must have taken before start().
 */
#include "link/local/LocalLink.h"

#include "core/model/ChannelTable.h"
#include "link/port/SerialPort.h"
#include "link/port/TextBytes.h"

#include <string_view>

using namespace qz4t;

// ---- Shared ----------------------------------------------------------------------------

LocalExchange::LocalExchange(ModelState& model, LinkTransfer::Direction direction) : model_(model) {
    transfer_.direction = direction;
    transfer_.portNumber = model.comPort;
}

void LocalExchange::cancelled(LinkEngine& engine) {
    (void)engine;
    transfer_.outcome = LinkTransfer::Outcome::Cancelled;
}

void LocalExchange::takeConfiguration() {
    transfer_.configuration =
        ConfigurationFromTable(model_.table, model_.currentBand, model_.comPort);
}

void LocalExchange::sendFrame(LinkEngine& engine, const QByteArray& frame, int windowMs) {
    // Bytes left from the previous answer would otherwise be judged as the beginning of the next
    // one.
    arrived_.clear();
    engine.sendFrame(frame, windowMs);
}

void LocalExchange::timerTick(LinkEngine& engine) {
    try {
        // With early completion, part of the answer may already have been drained from the port:
        // 10 bytes held here and 5 still waiting are judged as 15. Silence is judged too, as an
        // empty answer.
        QByteArray answer = arrived_ + engine.port().readAll();
        arrived_.clear();
        judge(engine, answer);
    } catch (...) {
        engine.reportPortFailure(LinkStep::AnswerTimer);
        endExchange(engine);
    }
}

void LocalExchange::bytesArrived(LinkEngine& engine) {
    if (!engine.earlyCompletion()) {
        return; // judged at the end of the window, all at once
    }
    try {
        arrived_ += engine.port().readAll();
        if (!complete(arrived_)) {
            return;
        }
        // Stopped before judging because judge() may send the next frame and open a new window.
        // The answer is copied out first, since sendFrame() clears arrived_ while judge() still
        // uses its argument.
        engine.stopTimer1();
        const QByteArray answer = arrived_;
        arrived_.clear();
        judge(engine, answer);
    } catch (...) {
        engine.reportPortFailure(LinkStep::AnswerTimer);
        endExchange(engine);
    }
}

// ---- Read ------------------------------------------------------------------------------

void LocalRead::begin(LinkEngine& engine) {
    emit engine.message(Text(LinkText::ReadingInProgress));
}

void LocalRead::start(LinkEngine& engine) {
    // Starting from a copy means that a refused, failed or cancelled read leaves the model's table
    // as it was.
    read_ = model_.table;
    engine.setLinkOperation(1);
    engine.setLinkChannel(0);
    sendFrame(engine, Bytes(ReadRequest(0)), LinkEngine::kReadAnswerMs);
    emit engine.progressFramesShown(true);
}

bool LocalRead::complete(const QByteArray& answer) const {
    // The answer's last character is its CR; the first one is not examined.
    return answer.size() >= static_cast<qsizetype>(kReadAnswerLength) ||
           (answer.size() > 1 && answer.endsWith(kFrameEnd));
}

void LocalRead::judge(LinkEngine& engine, const QByteArray& answer) {
    const int channel = engine.LinkChannel();
    const ReadAnswer judged = JudgeReadAnswer(View(answer), channel);
    if (judged.failure != LinkFailure::None) {
        transfer_.outcome = LinkTransfer::Outcome::Refused;
        engine.reportRefusal(Text(FailureMessage(judged)), judged.failure);
        endExchange(engine);
        return;
    }
    StoreReadAnswer(read_, channel, judged);
    // Updated at every accepted channel, even if the read fails later; the band from the last
    // channel is the one that becomes current.
    model_.modemBand = judged.band;
    transfer_.modemBand = judged.band;
    emit engine.progressFramesShown(true);
    engine.setLinkChannel(channel + 1);
    ReadNextChannel(engine);
}

// Sends the request for the current channel, or publishes the table once all have been read. It
// catches its own port failures, so the handlers in timerTick() and bytesArrived() do not end the
// exchange a second time.
void LocalRead::ReadNextChannel(LinkEngine& engine) {
    const bool step1 = engine.linkTestStep() == LinkTestStep::Step1;
    try {
        const int channel = engine.LinkChannel();
        if (channel < kChannelCount) {
            emit engine.message(Text(LinkText::ReadingInProgress));
            emit engine.progress(channel);
            engine.setLinkOperation(1);
            sendFrame(engine, Bytes(ReadRequest(channel)), LinkEngine::kReadAnswerMs);
            return;
        }
        // Compared before currentBand is overwritten below. takeConfiguration() in turn has to
        // follow both assignments, because it builds the configuration from the model.
        const bool bandChanged = model_.currentBand != model_.modemBand;
        model_.table = read_;
        model_.currentBand = model_.modemBand;
        transfer_.outcome = LinkTransfer::Outcome::Complete;
        takeConfiguration();
        emit engine.readFinished(bandChanged);
        emit engine.message(Text(LinkText::AllRead));
        if (step1) {
            emit engine.readCompletedOnLinkTestStep1();
        }
    } catch (...) {
        engine.reportPortFailure(LinkStep::ReadNextChannel);
    }
    // Reached after the last channel and after a port failure; a channel that was requested
    // successfully has already returned.
    emit engine.progressReset();
    emit engine.progressFramesShown(false);
    engine.finish(step1 ? LinkFocus::None : LinkFocus::ReadData);
}

void LocalRead::endExchange(LinkEngine& engine) {
    emit engine.progressFramesShown(false);
    engine.finish(LinkFocus::ReadData);
}

// ---- Write -----------------------------------------------------------------------------

void LocalWrite::begin(LinkEngine& engine) {
    // Runs before the snapshot so that what it changes in the table is sent. Later changes to the
    // model's table or band do not reach the remaining frames.
    if (prepare_) {
        prepare_();
    }
    sent_ = model_.table;
    sentBand_ = model_.currentBand;
    emit engine.message(Text(LinkText::WritingInProgress));
}

void LocalWrite::sendChannel(LinkEngine& engine) {
    const int channel = engine.LinkChannel();
    // Frames come from the snapshot, and only the two checksum fields go back to the model, so
    // other fields edited meanwhile keep their new values.
    const std::string frame = WriteFrame(sent_, channel, sentBand_);
    // The table keeps the checksum of what went out, as it always has.
    model_.table.set(channel, ChecksumHigh, sent_.at(channel, ChecksumHigh));
    model_.table.set(channel, ChecksumLow, sent_.at(channel, ChecksumLow));
    engine.setLinkOperation(0);
    sendFrame(engine, Bytes(frame), LinkEngine::kWriteAckMs);
    if (channel == 0) {
        // Done for channel 0 alone, so a write that stops before its first frame went out records
        // no configuration, while one that stops later does.
        takeConfiguration(); // the first frame is out: the modem is being written
    }
}

void LocalWrite::start(LinkEngine& engine) {
    engine.setLinkChannel(0);
    sendChannel(engine);
    emit engine.progressFramesShown(true);
}

bool LocalWrite::complete(const QByteArray& answer) const {
    // One byte is enough, so with early completion the acknowledgement is judged as soon as
    // anything arrives.
    return !answer.isEmpty();
}

void LocalWrite::judge(LinkEngine& engine, const QByteArray& answer) {
    const WriteAck ack = JudgeWriteAck(View(answer));
    if (ack.failure != LinkFailure::None) {
        transfer_.outcome = LinkTransfer::Outcome::Refused;
        engine.reportRefusal(Text(FailureMessage(ack)), ack.failure);
        endExchange(engine);
        return;
    }
    model_.modemBand = ack.band;
    transfer_.modemBand = ack.band;
    // Checked for every channel against the band captured at the start, not the model's current
    // band, which may change during the write.
    if (model_.modemBand == sentBand_) {
        emit engine.progressFramesShown(true);
        engine.setLinkChannel(engine.LinkChannel() + 1);
        WriteNextChannel(engine);
        return;
    }
    // The model takes over the modem's band before the signals go out, so their receivers see the
    // new value. Channels acknowledged before the mismatch are not undone here.
    model_.currentBand = model_.modemBand;
    transfer_.outcome = LinkTransfer::Outcome::BandMismatch;
    emit engine.bandMismatch(model_.currentBand);
    emit engine.beepWanted();
    const QString text = Text(LinkText::BandsDoNotMatch);
    emit engine.message(text);
    emit engine.bandMismatchReported(text, Text(LinkText::BandMismatchTitle));
    endExchange(engine);
}

// Success and a port failure share the ending below, and the local flag tells writeFinished which
// it was. Refusals and band mismatches leave through endExchange() instead, which emits no
// writeFinished.
void LocalWrite::WriteNextChannel(LinkEngine& engine) {
    bool complete = false;
    try {
        const int channel = engine.LinkChannel();
        if (channel < kChannelCount) {
            emit engine.message(Text(LinkText::WritingInProgress));
            emit engine.progress(channel);
            sendChannel(engine);
            return;
        }
        complete = true;
        transfer_.outcome = LinkTransfer::Outcome::Complete;
        emit engine.message(Text(LinkText::AllWritten));
        if (engine.linkTestStep() == LinkTestStep::Step1) {
            emit engine.linkTestConfigured();
        } else if (engine.linkTestStep() == LinkTestStep::Step3) {
            emit engine.linkTestRestored();
        }
    } catch (...) {
        engine.reportPortFailure(LinkStep::WriteNextChannel);
    }
    emit engine.writeFinished(complete);
    emit engine.progressReset();
    emit engine.progressFramesShown(false);
    engine.finish(LinkFocus::WriteData);
}

void LocalWrite::endExchange(LinkEngine& engine) {
    emit engine.progressFramesShown(false);
    engine.finish(LinkFocus::WriteData);
}

// ---- WriteTableToModem -----------------------------------------------------------------

void TableWrite::begin(LinkEngine& engine) {
    if (engine.linkTestStep() == LinkTestStep::Step1) {
        ChannelTable& table = model_.table;
        // The mask keeps the low six bits of the code, so 0xC5 is remembered as 0x05.
        engine.setLinkTestMemo(table.at(0, SysCodeField) & 0x3F, table.at(0, PwSavOffField));
        // These settings go into the model's own table, not a copy. LocalWrite::begin() then runs
        // the prepare step and takes the snapshot, so the frames carry the result of both.
        for (int c = 0; c < kChannelCount; ++c) {
            table.set(c, DteFormat, 6);
            table.set(c, ChannelOptions, 0x50);
            table.set(c, TimeDtxField, 255);
            table.set(c, RepeatField, 0);
        }
    }
    LocalWrite::begin(engine);
}

// Unlike LocalWrite::start(), this does not show the progress frames; they appear when judge()
// accepts the first acknowledgement.
void TableWrite::start(LinkEngine& engine) {
    engine.setLinkChannel(0);
    sendChannel(engine);
}

// ---- Entries ---------------------------------------------------------------------------

bool StartLocalRead(LinkEngine& engine, ModelState& model, LinkTestStep step) {
    // Checked before the step is set, since changing it under an exchange in progress would alter
    // how that one finishes.
    if (!engine.idle()) {
        return false;
    }
    engine.setLinkTestStep(step);
    LinkEngine::PortUse use;
    use.portNumber = model.comPort;
    return engine.run(std::make_unique<LocalRead>(model), use);
}

// Leaves the link test step as it stands, so the signals at the end of the write follow whatever
// step was set earlier.
bool StartLocalWrite(LinkEngine& engine, ModelState& model, std::function<void()> prepare) {
    LinkEngine::PortUse use;
    use.portNumber = model.comPort;
    return engine.run(std::make_unique<LocalWrite>(model, std::move(prepare)), use);
}

bool StartTableWrite(LinkEngine& engine, ModelState& model, LinkTestStep step,
                     std::function<void()> prepare) {
    if (!engine.idle()) {
        return false;
    }
    engine.setLinkTestStep(step);
    LinkEngine::PortUse use;
    // The engine is asked neither to open the port nor to let it settle, so the port has to be
    // open before this call.
    use.open = false;
    use.settle = false;
    use.portNumber = model.comPort;
    return engine.run(std::make_unique<TableWrite>(model, std::move(prepare)), use);
}
