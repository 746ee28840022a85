#pragma once
// The course of one remote read or write (RemoteRead, RemoteWrite), as plain decisions: each
// call of the procedure (the command's first call, then one per tick of the answer timer)
// judges what has arrived since the last frame and either ends the operation or sends the
// frame again, at most kRemoteMaxFrames times. The caller does what the decision says: write
// the frame and arm the answer timer, or stop. It counts its frames in RemoteAttempt.

#include "core/remote/RemoteEntries.h"
#include "core/remote/RemoteFrames.h"

#include <functional>
#include <string>
#include <string_view>

namespace qz4t {

struct RemoteStep {
    enum class Kind {
        Send,            // write `frame`, wait `waitMs`, then call again
        Read,            // accepted read answer of a supported band: store `answer`
        UnsupportedBand, // accepted read answer of band `band` outside 1..8: table unchanged
        Written,         // acknowledged with the table's band
        BandMismatch,    // acknowledged with another band (not sent again)
        NoAnswer,        // the sixth call: five frames went unanswered
    };
    Kind kind = Kind::Send;
    std::string frame;
    int waitMs = 0;
    int attempt = 0;     // RemoteAttempt after this call (1..5 for Send)
    std::string message; // ErrMsg1: the wait text for Send, the result text otherwise
    int band = 0;        // the band the distant modem reported (Read, UnsupportedBand,
                         // Written, BandMismatch)
    RemoteReadAnswer answer;
    RemoteRefusal refused = RemoteRefusal::None; // why the previous answer was not taken

    bool finished() const { return kind != Kind::Send; }
};

// One call of RemoteRead. `received` is everything that arrived since the last frame (ignored
// on the first call, when RemoteAttempt is 0). The address is taken from the state's confirmed
// texts.
RemoteStep RemoteReadStep(RemoteState& state, std::string_view received);

// One call of RemoteWrite. The answer is judged against `table` (the table as it is now).
// Before a frame is built from the table with `currentBand`, `prepare` runs, if given (a
// caller's last word on that same table).
RemoteStep RemoteWriteStep(RemoteState& state, std::string_view received, const ChannelTable& table,
                           int currentBand, const std::function<void()>& prepare = {});

// The address of the state's confirmed texts.
RemoteAddress AddressOf(const RemoteState& state);

} // namespace qz4t
