/*
 * Writes a complete default record for each channel, passing the band's default frequency through
 * NormalizeFrequency before StoreFrequency encodes it for both sides. Bands 7 and 8 have
 * frequencies that depend on the channel; the other bands start at their lower limit.
 */
#include "core/model/Defaults.h"

#include "core/model/Bands.h"
#include "core/model/FrequencyCoding.h"

#include <algorithm>

namespace qz4t {

double DefaultFrequencyKhz(int band, int channel) {
    if (band == 7) {
        return 436006.25 + 12.5 * channel;
    }
    if (band == 8) {
        // Channels 5, 6 and 7 share 169468.75 kHz; one more step of 12.5 kHz would pass 169475
        // kHz, the top of the range in the band's caption.
        return 169406.25 + 12.5 * std::min(channel, 5);
    }
    const BandInfo* info = FindBand(band);
    return info ? info->lowerKhz : 0.0;
}

bool DefaultFrequenciesLocked(int band) {
    return band == 7 || band == 8;
}

void FillDefaults(ChannelTable& table, int band) {
    for (int c = 0; c < kChannelCount; ++c) {
        for (Side side : {Side::Rx, Side::Tx}) {
            const auto normalized = NormalizeFrequency(DefaultFrequencyKhz(band, c), band);
            StoreFrequency(table, c, side, normalized.khz, band);
        }
        table.set(c, ChannelNumber, static_cast<std::uint8_t>(c));
        table.set(c, SysCodeField, 1);
        table.set(c, ItsAdrField, 1);
        table.set(c, TarAdrField, 2);
        table.set(c, DigAdrField, 0);
        // High nibble 0 is parity N, low nibble 6 is 9600 baud.
        table.set(c, DteFormat, 6);
        table.set(c, BaudRadioField, 2);
        table.set(c, PwSavTicksHigh, 0);
        table.set(c, PwSavTicksLow, 0);
        table.set(c, ChannelOptions, 0x01);
        table.set(c, TimeDtxField, 10);
        // RowToTable replaces this value by 0 when it stores a row without Ack.
        table.set(c, RepeatField, 5);
        table.set(c, PwSavOffField, 0);
        table.set(c, PwSavaField, 0);
        table.set(c, ChecksumHigh, 0);
        table.set(c, ChecksumLow, 0);
    }
}

} // namespace qz4t
