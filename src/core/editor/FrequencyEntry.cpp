/*
 * Tests and steps the text of a frequency box, working in whole Hz so that raster steps and limit
 * comparisons are exact.
 */
#include "core/editor/FrequencyEntry.h"

#include "core/model/FrequencyCoding.h"
#include "core/model/TextHelpers.h"

#include <cmath>

namespace qz4t {

bool FrequencySyntaxOk(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        // Positions count from 1, so in "450.012.50" the separators stand at indexes 3 and 7. The
        // length is not judged; a caller needing the full form must test it too.
        const std::size_t position = i + 1;
        const bool ok =
            (position == 4 || position == 8) ? (ch == ',' || ch == '.') : (ch >= '0' && ch <= '9');
        if (!ok) {
            return false;
        }
    }
    return true;
}

long long FrequencyTextHz(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::string_view t =
        first == std::string_view::npos ? std::string_view() : text.substr(first);
    // "450.012.50" gives 450000000 + 12000 + 500 = 450012500 Hz.
    const double hz = NumericValue(Mid(t, 1, 3)) * 1000000.0 + NumericValue(Mid(t, 5, 3)) * 1000.0 +
                      NumericValue(Mid(t, 9, 2)) * 10.0;
    return std::llround(hz);
}

std::string StepFrequencyText(std::string_view text, FrequencyStep step, int lowerKhz,
                              int upperKhz) {
    const long long lower = static_cast<long long>(lowerKhz) * 1000;
    const long long upper = static_cast<long long>(upperKhz) * 1000;
    long long f = FrequencyTextHz(text);
    if (step == FrequencyStep::Down) {
        f -= kRasterHz;
        if (f < lower) {
            f = upper;
        }
    } else {
        f += kRasterHz;
        // An empty box reads as 0 Hz, so stepping up lands on the lower limit and stepping down on
        // the upper one.
        if (f > upper || f < lower) {
            f = lower;
        }
    }
    return FormatFrequencyHz(SnapToRaster(f));
}

} // namespace qz4t
