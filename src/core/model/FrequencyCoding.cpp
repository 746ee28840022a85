/*
 * Converts a channel frequency between screen text, kHz and the six synthesizer bytes. The way
 * from text to record is ParseFrequencyText, NormalizeFrequency, StoreFrequency; LoadFrequency
 * leads back to kHz. EncodeFrequency does not check its input, so the value has to be normalized
 * first. Encoding and decoding must use the same band and side, since these decide the divider and
 * the 45000 kHz receive offset.
 */
#include "core/model/FrequencyCoding.h"

#include "core/model/Bands.h"
#include "core/model/TextHelpers.h"

#include <cmath>

namespace qz4t {

std::string_view ClampMessage(Clamp clamp) {
    switch (clamp) {
    case Clamp::BelowLower:
        return "Frequency below lower limit";
    case Clamp::AboveUpper:
        return "Frequency above upper limit";
    case Clamp::None:
        break;
    }
    return {};
}

double ParseFrequencyText(std::string_view text) {
    // "433.018.75" gives 433000 + 18 + 0.75 = 433018.75; the separators at positions 4 and 8 are
    // skipped unread.
    return NumericValue(Mid(text, 1, 3)) * 1000.0 + NumericValue(Mid(text, 5, 3)) +
           NumericValue(Mid(text, 9, 2)) / 100.0;
}

long long SnapToRaster(long long hz) {
    long long r = hz % kRasterHz;
    if (r < 0) {
        r += kRasterHz;
    }
    if (r <= kRasterHz / 2) {
        return hz - r;
    }
    return hz + kRasterHz - r;
}

std::string FormatFrequencyHz(long long hz) {
    // On the raster hz % 25000 is 0, 6250, 12500 or 18750, and the last one is what remains for
    // "75". The ending carries the fraction of a kHz that the division by 1000 below drops.
    const char* ending = "75";
    if (hz % 25000 == 0) {
        ending = "00";
    } else if (hz % 12500 == 0) {
        ending = "50";
    } else if ((hz - 6250) % 25000 == 0) {
        ending = "25";
    }
    const long long mhz = hz / 1000000;
    const long long khz = (hz % 1000000) / 1000;
    std::string k = std::to_string(khz);
    while (k.size() < 3) {
        k.insert(k.begin(), '0');
    }
    return std::to_string(mhz) + "." + k + "." + ending;
}

NormalizedFrequency NormalizeFrequency(double khz, int band) {
    const BandInfo* info = FindBand(band);
    // An unknown band has both limits at 0, so a positive value comes back as 0 with AboveUpper.
    const double lower = info ? info->lowerKhz : 0;
    const double upper = info ? info->upperKhz : 0;
    Clamp clamp = Clamp::None;
    if (khz < lower) {
        khz = lower;
        clamp = Clamp::BelowLower;
    } else if (khz > upper) {
        khz = upper;
        clamp = Clamp::AboveUpper;
    }
    // The limits in the band table are whole MHz and so lie on the raster; snapping after the
    // clamp therefore cannot leave the band.
    const long long hz = SnapToRaster(std::llround(khz * 1000.0));
    return {static_cast<double>(hz) / 1000.0, FormatFrequencyHz(hz), clamp};
}

int FirstFrequencyField(Side side) {
    return side == Side::Rx ? RxCtl1 : TxCtl1;
}

namespace {
int prescalerOf(int band) {
    return band == 8 ? 64 : 128;
}
} // namespace

// Receiving on 433006.25 kHz in band 3: (433006.25 - 45000) / 6.25 = 62081 = 485 x 128 + 1, so b =
// 485 and a = 1, stored as 32, 229 and 2.
std::array<std::uint8_t, 6> EncodeFrequency(double khz, int band, Side side) {
    double v = khz / 6.25;
    if (side == Side::Rx) {
        v = band == 8 ? (khz + 45000.0) / 6.25 : (khz - 45000.0) / 6.25;
    }
    const int p = prescalerOf(band);
    const long long b = static_cast<long long>(std::floor(v / p));
    const double a = v - static_cast<double>(p) * static_cast<double>(b);
    // The byte holds twice a; clearing bit 0 drops the half step that a value off the raster can
    // leave.
    const long long twiceA = std::llround(2.0 * a) & ~1LL;
    return {0x20,
            static_cast<std::uint8_t>(band == 8 ? 0x90 : 0x10),
            0x01,
            static_cast<std::uint8_t>(((b / 256) * 32) & 0xFF),
            static_cast<std::uint8_t>(b % 256),
            static_cast<std::uint8_t>(twiceA & 0xFF)};
}

double DecodeFrequency(const std::array<std::uint8_t, 6>& bytes, int band, Side side) {
    // The part of b above its low byte was stored times 32, so times 8 restores it: 32 x 8 + 229 =
    // 485.
    const double b = bytes[3] * 8.0 + bytes[4];
    const double n = prescalerOf(band) * b + bytes[5] / 2.0;
    double f = 6.25 * n;
    if (side == Side::Rx) {
        f += band == 8 ? -45000.0 : 45000.0;
    }
    return f;
}

void StoreFrequency(ChannelTable& table, int channel, Side side, double khz, int band) {
    const auto bytes = EncodeFrequency(khz, band, side);
    const int first = FirstFrequencyField(side);
    for (int i = 0; i < 6; ++i) {
        table.set(channel, first + i, bytes[static_cast<std::size_t>(i)]);
    }
}

double LoadFrequency(const ChannelTable& table, int channel, Side side, int band) {
    std::array<std::uint8_t, 6> bytes{};
    const int first = FirstFrequencyField(side);
    for (int i = 0; i < 6; ++i) {
        bytes[static_cast<std::size_t>(i)] = table.at(channel, first + i);
    }
    return DecodeFrequency(bytes, band, side);
}

} // namespace qz4t
