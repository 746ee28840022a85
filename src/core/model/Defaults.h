#pragma once
// Factory defaults: the default record of every channel and the default frequencies.

#include "core/model/ChannelTable.h"

namespace qz4t {

// Default frequency (receive and transmit alike) of a channel in a band, in kHz.
double DefaultFrequencyKhz(int band, int channel);

// Whether the frequency boxes are locked after loading a band's defaults (bands 7 and 8).
bool DefaultFrequenciesLocked(int band);

// Fields 1..28 of every channel: the default record and the band's default frequencies.
void FillDefaults(ChannelTable& table, int band);

} // namespace qz4t
