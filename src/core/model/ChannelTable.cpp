/*
 * Stores the channel records in one flat array and builds the wire form and the checksum of a
 * record from it. Both accessors go through position, which checks the indexes and turns them into
 * an offset. StoreChecksum sums the bytes that WireRecord yields, so it has to run again after a
 * change to fields 1..26 or to the band.
 */
#include "core/model/ChannelTable.h"

#include <stdexcept>
#include <string>

namespace qz4t {

int ChannelTable::position(int channel, int field) {
    if (channel < 0 || channel >= kChannelCount || field < 1 || field > kFieldCount) {
        throw std::out_of_range("channel table index (" + std::to_string(channel) + ", " +
                                std::to_string(field) + ")");
    }
    // Channel 2, field 19 lands at 2 + 8 x 18 = 146; channel 7, field 28 is the last element, at
    // 223.
    return channel + kChannelCount * (field - 1);
}

std::uint8_t ChannelTable::at(int channel, int field) const {
    return bytes_[static_cast<std::size_t>(position(channel, field))];
}

void ChannelTable::set(int channel, int field, std::uint8_t value) {
    bytes_[static_cast<std::size_t>(position(channel, field))] = value;
}

std::array<std::uint8_t, kRecordFields> WireRecord(const ChannelTable& table, int channel,
                                                   int band) {
    std::array<std::uint8_t, kRecordFields> record{};
    // Only the low nibble of field 1 is the channel number: a larger value (from a file, say)
    // must not change the band nibble.
    record[0] =
        static_cast<std::uint8_t>((band * 16 + (table.at(channel, ChannelNumber) & 0x0F)) & 0xFF);
    for (int f = 2; f <= kRecordFields; ++f) {
        record[static_cast<std::size_t>(f - 1)] = table.at(channel, f);
    }
    return record;
}

int ChannelChecksum(const ChannelTable& table, int channel, int band) {
    int sum = 0;
    for (const std::uint8_t byte : WireRecord(table, channel, band)) {
        sum += byte;
    }
    return sum;
}

void StoreChecksum(ChannelTable& table, int channel, int band) {
    const int s = ChannelChecksum(table, channel, band);
    // Fields 27 and 28 are not part of the sum, so a repeated call gives the same bytes. S = 1000
    // is stored as 3 and 232.
    table.set(channel, ChecksumHigh, static_cast<std::uint8_t>((s / 256) & 0xFF));
    table.set(channel, ChecksumLow, static_cast<std::uint8_t>(s % 256));
}

} // namespace qz4t
