// The local read answer: whatever arrives after the request of a channel. An accepted answer
// is 58 characters of which positions 2..57 are upper-case hexadecimal, its checksum is right,
// its channel is the requested one and its band is 1..8; what goes into the table is what the
// answer carries. Every refusal names the first check that fails, in the order of the checks.

#include "FuzzCheck.h"
#include "core/link/LinkFrames.h"
#include "core/model/Bands.h"
#include "core/model/TextHelpers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace qz4t;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const int channel = data[0] & 7;
    const std::string_view answer(reinterpret_cast<const char*>(data + 1), size - 1);
    const ReadAnswer judged = JudgeReadAnswer(answer, channel);
    FUZZ_CHECK(judged.length == answer.size());
    FUZZ_CHECK(FailureMessage(judged).empty() == (judged.failure == LinkFailure::None));

    // The same checks, one after the other.
    LinkFailure expected = LinkFailure::None;
    int bytes[28] = {};
    if (answer.empty()) {
        expected = LinkFailure::NoAnswer;
    } else if (answer.size() != kReadAnswerLength) {
        expected = LinkFailure::Length;
    } else {
        for (int k = 0; k < 28 && expected == LinkFailure::None; ++k) {
            const int high = UpperHexDigitValue(answer[static_cast<std::size_t>(1 + 2 * k)]);
            const int low = UpperHexDigitValue(answer[static_cast<std::size_t>(2 + 2 * k)]);
            if (high < 0 || low < 0) {
                expected = LinkFailure::NotHex;
            }
            bytes[k] = 16 * high + low;
        }
        if (expected == LinkFailure::None) {
            int sum = 0;
            for (int k = 0; k < 26; ++k) {
                sum += bytes[k];
            }
            if (bytes[26] * 256 + bytes[27] != sum) {
                expected = LinkFailure::Checksum;
            } else if (bytes[0] % 16 != channel) {
                expected = LinkFailure::ChannelMismatch;
            } else if (!IsSupportedBand(bytes[0] / 16)) {
                expected = LinkFailure::UnsupportedBand;
            }
        }
    }
    FUZZ_CHECK(judged.failure == expected);
    if (judged.failure != LinkFailure::None) {
        return 0;
    }
    FUZZ_CHECK(judged.band == bytes[0] / 16);
    FUZZ_CHECK(judged.record[0] == channel);
    for (int f = 2; f <= kRecordFields; ++f) {
        FUZZ_CHECK(judged.record[static_cast<std::size_t>(f - 1)] == bytes[f - 1]);
    }
    ChannelTable table;
    StoreReadAnswer(table, channel, judged);
    for (int f = 1; f <= kRecordFields; ++f) {
        FUZZ_CHECK(table.at(channel, f) == judged.record[static_cast<std::size_t>(f - 1)]);
    }
    return 0;
}
