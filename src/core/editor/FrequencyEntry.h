#pragma once
// What the frequency boxes do with their text: the syntax test when a box is left and the
// F5/F6 stepping by one 6.25 kHz raster step inside the band, with wrap-around.

#include <string>
#include <string_view>

namespace qz4t {

constexpr std::string_view kFrequencyInputError = "Frequency input error";

// The syntax of a frequency text: "," or "." at positions 4 and 8, a digit at every other
// position. An empty or shorter text passes.
bool FrequencySyntaxOk(std::string_view text);

// The frequency of a box text in whole Hz: characters 1-3 (MHz), 5-7 (kHz) and 9-10 (tens of
// Hz) read as numeric values after leading blanks are dropped; separators are not looked at.
long long FrequencyTextHz(std::string_view text);

enum class FrequencyStep { Down, Up }; // F5, F6

// One step down or up from the box text, inside the band [lowerKhz, upperKhz]: F5 below the
// lower limit wraps to the upper one; F6 above the upper limit (or below the lower one) wraps
// to the lower one. The result is snapped to the raster and written as MMM.kkk.hh.
std::string StepFrequencyText(std::string_view text, FrequencyStep step, int lowerKhz,
                              int upperKhz);

} // namespace qz4t
