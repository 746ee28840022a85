#pragma once
// Frequency text MMM.kkk.hh, working value in kHz and the synthesizer bytes of a record.

#include "core/model/ChannelTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qz4t {

constexpr long long kRasterHz = 6250;

enum class Side { Rx, Tx };

enum class Clamp { None, BelowLower, AboveUpper };

// "Frequency below lower limit" / "Frequency above upper limit"; empty for Clamp::None.
std::string_view ClampMessage(Clamp clamp);

// Value of a frequency text in kHz: characters 1..3 x 1000 + characters 5..7 + characters
// 9..10 / 100, each piece read as a numeric value (pieces cut short where the text ends).
double ParseFrequencyText(std::string_view text);

// Snaps a frequency in whole Hz to the 6.25 kHz raster (a remainder of exactly half a step,
// which only a record with bit 0 of its swallow byte set can bring, is rounded down, as the
// synthesizer encoding drops it too).
long long SnapToRaster(long long hz);

// The canonical text of a frequency in whole Hz on the raster: "433.006.25".
std::string FormatFrequencyHz(long long hz);

struct NormalizedFrequency {
    double khz;       // in band, on the raster
    std::string text; // canonical text
    Clamp clamp;      // whether and how the value was clamped to the band
};

// Clamps a frequency to the limits of `band`, snaps it to the raster and writes its text.
NormalizedFrequency NormalizeFrequency(double khz, int band);

// The six synthesizer bytes (fields 2..7 or 8..13) of a frequency in band, on the raster.
std::array<std::uint8_t, 6> EncodeFrequency(double khz, int band, Side side);

// The frequency in kHz that the six synthesizer bytes of a record give in `band`.
double DecodeFrequency(const std::array<std::uint8_t, 6>& bytes, int band, Side side);

// First field of the six bytes of a side: 2 (receive) or 8 (transmit).
int FirstFrequencyField(Side side);

void StoreFrequency(ChannelTable& table, int channel, Side side, double khz, int band);
double LoadFrequency(const ChannelTable& table, int channel, Side side, int band);

} // namespace qz4t
