/*
 * Decides the next step of a remote read or write from the attempt counter and the bytes received.
 * With the counter at 0 nothing has been sent, so the bytes are not judged; later an accepted
 * answer ends the operation and a refused one leads to another frame or to giving up. The counter
 * is only raised here, so it must be set to 0 before a new operation starts.
 */
#include "core/remote/RemoteProcedure.h"

namespace qz4t {

namespace {

// Steps 3 and 4 of both procedures: count the frame, give up on the sixth.
RemoteStep SendOrGiveUp(RemoteState& state, RemoteStep step, std::string frame, int waitMs,
                        std::string_view waitText) {
    ++state.RemoteAttempt;
    step.attempt = state.RemoteAttempt;
    if (state.RemoteAttempt > kRemoteMaxFrames) {
        // The frame stays empty, while step.refused still tells why the last answer was not taken.
        step.kind = RemoteStep::Kind::NoAnswer;
        step.message = std::string(RemoteText::NoAnswer);
        return step;
    }
    step.kind = RemoteStep::Kind::Send;
    step.frame = std::move(frame);
    step.waitMs = waitMs;
    step.message = std::string(waitText);
    return step;
}

} // namespace

RemoteAddress AddressOf(const RemoteState& state) {
    return AddressFromTexts(state.RemoteSystemText, state.DigiAddressBlock, state.RemoteTargetText,
                            state.RemotePwSavOffText);
}

RemoteStep RemoteReadStep(RemoteState& state, std::string_view received) {
    const RemoteAddress address = AddressOf(state);
    RemoteStep step;
    if (state.RemoteAttempt != 0) {
        const RemoteReadAnswer answer = JudgeRemoteReadAnswer(received, address.target);
        step.refused = answer.refusal;
        step.attempt = state.RemoteAttempt;
        if (answer.accepted()) {
            step.band = answer.band;
            if (answer.bandSupported()) {
                step.kind = RemoteStep::Kind::Read;
                step.answer = answer;
                step.message = std::string(RemoteText::AllRead);
            } else {
                step.kind = RemoteStep::Kind::UnsupportedBand;
                step.message = RemoteBandMessage(answer.band);
            }
            return step;
        }
    }
    return SendOrGiveUp(state, step, RemoteReadRequest(address),
                        RemoteWaitMs(RemoteOperation::Read, address),
                        RemoteText::ReadingInProgress);
}

RemoteStep RemoteWriteStep(RemoteState& state, std::string_view received, const ChannelTable& table,
                           int currentBand, const std::function<void()>& prepare) {
    const RemoteAddress address = AddressOf(state);
    RemoteStep step;
    if (state.RemoteAttempt != 0) {
        // Judged before prepare runs: the acknowledgement repeats fields of the frame already
        // sent, and prepare may change those fields in the table.
        const RemoteWriteAck ack = JudgeRemoteWriteAck(received, address.target, table);
        step.refused = ack.refusal;
        step.attempt = state.RemoteAttempt;
        if (ack.accepted()) {
            step.band = ack.band;
            if (ack.band == currentBand) {
                step.kind = RemoteStep::Kind::Written;
                step.message = std::string(RemoteText::AllWritten);
            } else {
                step.kind = RemoteStep::Kind::BandMismatch;
                step.message = std::string(RemoteText::BandMismatch);
            }
            return step;
        }
    }
    // Has to come before RemoteWriteFrame reads the table. It runs for repeats too, so values
    // changed in the grid since the last frame go out with the next one, and it also runs on the
    // call that gives up.
    if (prepare) {
        prepare();
    }
    return SendOrGiveUp(state, step, RemoteWriteFrame(address, table, currentBand),
                        RemoteWaitMs(RemoteOperation::Write, address),
                        RemoteText::WritingInProgress);
}

} // namespace qz4t
