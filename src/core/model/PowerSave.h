#pragma once
// The power-save tick count of a channel (fields 20 and 21).

#include <cstdint>
#include <utility>

namespace qz4t {

// D = int(100000 / T) + int(s / T), s = k x 10000 in single precision, T the power-save tick
// of the radio code: the ticks of the OFF time plus the ticks of 100 ms. k = 0 gives 0.
int PowerSaveTicks(int radioCode, double pwSavOff);

// Fields 20 and 21 (high and low byte) of a tick count.
std::pair<std::uint8_t, std::uint8_t> PowerSaveBytes(int ticks);

} // namespace qz4t
