/*
 * Keeps the fixed band data in constant tables and hands it out by pointer or reference, so
 * callers own nothing.
 */
#include "core/model/Bands.h"

namespace qz4t {

namespace {
// Row i has to hold code i + 1, because FindBand turns code 8 into index 7 without comparing the
// code member.
constexpr std::array<BandInfo, 8> kBands{{
    {1, "banda_uno", "VX41 - VM41  (390-410 MHz)", true, 390000, 410000, 128, 0x10, -45000},
    {2, "banda_due", "VX42 - VM42  (410-430 MHz)", true, 410000, 430000, 128, 0x10, -45000},
    {3, "banda_tre", "VX44 - VM44  (430-450 MHz)", true, 430000, 450000, 128, 0x10, -45000},
    {4, "banda_quattro", "VX46 - VM46  (450-470 MHz)", true, 450000, 470000, 128, 0x10, -45000},
    {5, "banda_cinque", "5    (470-490 MHz)", false, 470000, 490000, 128, 0x10, -45000},
    {6, "banda_sei", "6    (490-510 MHz)", false, 490000, 510000, 128, 0x10, -45000},
    {7, "banda_sette", "VX43 - VM43  (436 MHz)", true, 430000, 450000, 128, 0x10, -45000},
    {8, "banda_otto", "VX18 - VM18  (169.4-169.475 MHz)", true, 140000, 176000, 64, 0x90, 45000},
}};
constexpr std::array<int, 8> kMenuOrder{8, 1, 2, 3, 7, 4, 5, 6};
} // namespace

const BandInfo* FindBand(int code) {
    // The range test comes first, so code 0 gives nullptr instead of wrapping to a huge unsigned
    // index.
    return IsSupportedBand(code) ? &kBands[static_cast<std::size_t>(code - 1)] : nullptr;
}

const std::array<BandInfo, 8>& BandTable() {
    return kBands;
}

const std::array<int, 8>& BandMenuOrder() {
    return kMenuOrder;
}

} // namespace qz4t
