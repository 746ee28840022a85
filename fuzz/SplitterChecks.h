#pragma once
// What every fuzz target of the simulator's splitter checks last: whatever came before, once
// the line has fallen quiet, a clean local read request is the next frame, and the last.

#include "FuzzCheck.h"
#include "sim/ModemFrames.h"

#include <QByteArray>

#include <optional>

inline void CheckCleanRequestIsNext(qz4tsim::FrameSplitter& splitter, int channel) {
    using namespace qz4tsim;
    QByteArray request("\x03"
                       "0");
    request += static_cast<char>('0' + channel);
    request += '\r';
    splitter.feed(request);
    const std::optional<IncomingFrame> frame = splitter.next();
    FUZZ_CHECK(frame.has_value());
    FUZZ_CHECK(frame->kind == FrameKind::LocalRead && frame->bytes == request);
    FUZZ_CHECK(frame->channel == channel);
    FUZZ_CHECK(!splitter.next().has_value() && splitter.buffered() == 0);
}
