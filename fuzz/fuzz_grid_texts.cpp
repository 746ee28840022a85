// The texts typed into the grid. A numeric box's check accepts only digits within the column's
// range and otherwise puts back a text of its own with a message. A frequency text, normalised
// for a band, is in the band, on the 6.25 kHz raster and written canonically; encoded into the
// synthesizer bytes and decoded again it shows the same value, on either side.

#include "FuzzCheck.h"
#include "core/editor/FieldRules.h"
#include "core/model/Bands.h"
#include "core/model/FrequencyCoding.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace qz4t;

namespace {

bool AllDigits(std::string_view text) {
    for (const char ch : text) {
        if (ch < '0' || ch > '9') {
            return false;
        }
    }
    return true;
}

bool CanonicalFrequency(const std::string& text) {
    if (text.size() != 10 || text[3] != '.' || text[7] != '.') {
        return false;
    }
    return AllDigits(text.substr(0, 3)) && AllDigits(text.substr(4, 3)) &&
           AllDigits(text.substr(8, 2));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const int fieldNumber = 1 + data[0] % kFieldNumberCount;
    const bool serviceMode = (data[0] & 0x80) != 0;
    const int band = 1 + data[1] % 8;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    const FieldCheck check = ValidateField(text, fieldNumber, serviceMode);
    FUZZ_CHECK(check.accepted == check.message.empty());
    if (check.accepted) {
        FUZZ_CHECK(check.text == text);
        FUZZ_CHECK(AllDigits(text));
    } else {
        FUZZ_CHECK(AllDigits(check.text));
    }
    const std::string left = ReplaceEmptyText(text, fieldNumber);
    FUZZ_CHECK(!text.empty() || FindFieldRule(fieldNumber) == nullptr || !left.empty());
    FUZZ_CHECK(ContainsBlank(text) == (text.find(' ') != std::string_view::npos));
    const auto reserved = ReservedSysCodeReplacement(text, serviceMode);
    FUZZ_CHECK(!reserved || (*reserved == "63" && !serviceMode));

    const BandInfo* info = FindBand(band);
    const NormalizedFrequency normal = NormalizeFrequency(ParseFrequencyText(text), band);
    FUZZ_CHECK(normal.khz >= info->lowerKhz && normal.khz <= info->upperKhz);
    const long long hz = std::llround(normal.khz * 1000.0);
    FUZZ_CHECK(std::fabs(normal.khz * 1000.0 - static_cast<double>(hz)) < 1e-3);
    FUZZ_CHECK(hz % kRasterHz == 0);
    FUZZ_CHECK(CanonicalFrequency(normal.text));
    FUZZ_CHECK(ParseFrequencyText(normal.text) == normal.khz);
    const NormalizedFrequency again = NormalizeFrequency(ParseFrequencyText(normal.text), band);
    FUZZ_CHECK(again.text == normal.text && again.clamp == Clamp::None);
    for (const Side side : {Side::Rx, Side::Tx}) {
        const double decoded = DecodeFrequency(EncodeFrequency(normal.khz, band, side), band, side);
        FUZZ_CHECK(decoded == normal.khz);
    }
    return 0;
}
