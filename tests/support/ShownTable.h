#pragma once
// What the window's table holds of a configuration it has taken in (a file, a modem's): the
// grid shows no repetition count without Ack, and the table holds what the grid shows.

#include "core/files/ConfigDocument.h"
#include "core/model/ChannelTable.h"
#include "core/model/Codes.h"

// Field `field` of channel `channel` of `given` as the window's table holds it.
inline int ShownByte(const qz4t::ChannelTable& given, int channel, int field) {
    const bool noRepeats =
        field == qz4t::RepeatField && (given.at(channel, qz4t::ChannelOptions) & qz4t::AckBit) == 0;
    return noRepeats ? 0 : int(given.at(channel, field));
}

// The same for a whole configuration.
inline qz4t::Configuration AsShown(qz4t::Configuration config) {
    for (int c = 0; c < qz4t::kChannelCount; ++c) {
        if ((config.at(c, qz4t::ChannelOptions) & qz4t::AckBit) == 0) {
            config.set(c, qz4t::RepeatField, 0);
        }
    }
    return config;
}
