#pragma once
// The band table: one row per band code 1..8, and the order of the model menu.

#include <array>
#include <cstdint>

namespace qz4t {

struct BandInfo {
    int code;
    const char* menuItem; // objectName of the model menu entry
    const char* caption;
    bool shownAtStart;        // visible and enabled in the model menu
    int lowerKhz;             // inclusive
    int upperKhz;             // inclusive
    int prescaler;            // P of the dual-modulus divider
    std::uint8_t controlByte; // fields 3 and 9 of every channel
    int rxOffsetKhz;          // added to the receive frequency before it is encoded
};

constexpr int kFirstBand = 1;
constexpr int kLastBand = 8;
constexpr int kStartBand = 3;

inline bool IsSupportedBand(int code) {
    return code >= kFirstBand && code <= kLastBand;
}

// The row of a band code; nullptr outside 1..8.
const BandInfo* FindBand(int code);

// All eight rows, by band code.
const std::array<BandInfo, 8>& BandTable();

// The band codes in the order of the model menu.
const std::array<int, 8>& BandMenuOrder();

} // namespace qz4t
