/*
 * Turns an OFF time into a tick count and splits that count into two record bytes.
 */
#include "core/model/PowerSave.h"

#include "core/model/Codes.h"

namespace qz4t {

int PowerSaveTicks(int radioCode, double pwSavOff) {
    // Without this exit an OFF time of 0 would still get the ticks of the added 100 ms.
    if (pwSavOff == 0.0) {
        return 0;
    }
    const double tick = static_cast<double>(PwSavTick(radioCode));
    const double s = static_cast<double>(static_cast<float>(pwSavOff * 10000.0));
    // Each quotient is truncated by itself: radio code 1 with k = 10 gives 123 + 123 = 246.
    const int d = static_cast<int>(100000.0 / tick) + static_cast<int>(s / tick);
    return static_cast<std::int16_t>(d);
}

std::pair<std::uint8_t, std::uint8_t> PowerSaveBytes(int ticks) {
    if (ticks < 256) {
        return {0, static_cast<std::uint8_t>(ticks & 0xFF)};
    }
    return {static_cast<std::uint8_t>((ticks / 256) & 0xFF),
            static_cast<std::uint8_t>(ticks % 256)};
}

} // namespace qz4t
