// The remote read answer: whatever arrives after the request to a distant modem. It is
// accepted only as 225 bytes whose first is the target's address and whose eight channel
// blocks all carry the right sum; its band is channel 0's; what goes into the table is what
// the blocks carry.

#include "FuzzCheck.h"
#include "core/model/Bands.h"
#include "core/remote/RemoteFrames.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace qz4t;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const int target = 1 + data[0] % 255;
    const std::uint8_t* bytes = data + 1;
    const std::size_t n = size - 1;
    const RemoteReadAnswer answer =
        JudgeRemoteReadAnswer(std::string_view(reinterpret_cast<const char*>(bytes), n), target);
    FUZZ_CHECK(answer.length == n);

    bool sums = n == kRemoteReadAnswerLength;
    for (int c = 0; sums && c < kChannelCount; ++c) {
        const std::uint8_t* block = bytes + 1 + c * kChannelBlockLength;
        int sum = 0;
        for (int k = 0; k < 26; ++k) {
            sum += block[k];
        }
        sums = block[26] * 256 + block[27] == sum;
    }
    const bool acceptable = n == kRemoteReadAnswerLength && bytes[0] == target && sums;
    FUZZ_CHECK(answer.accepted() == acceptable);
    FUZZ_CHECK((answer.refusal == RemoteRefusal::NoAnswer) == (n == 0));
    if (!answer.accepted()) {
        return 0;
    }
    FUZZ_CHECK(answer.band == bytes[1] / 16);
    FUZZ_CHECK(answer.bandSupported() == IsSupportedBand(answer.band));
    for (int c = 0; c < kChannelCount; ++c) {
        FUZZ_CHECK(BlockChecksumMatches(answer.blocks[static_cast<std::size_t>(c)]));
    }
    if (answer.bandSupported()) {
        ChannelTable table;
        StoreRemoteReadAnswer(table, answer);
        for (int c = 0; c < kChannelCount; ++c) {
            const std::uint8_t* block = bytes + 1 + c * kChannelBlockLength;
            FUZZ_CHECK(table.at(c, 1) == block[0] % 16);
            for (int f = 2; f <= kRecordFields; ++f) {
                FUZZ_CHECK(table.at(c, f) == block[f - 1]);
            }
        }
    }
    return 0;
}
