// The remote write acknowledgement: accepted only as 7 bytes whose first is the target's
// address and whose bytes 3..7 are fields 2..6 of channel 0 as written; its band is the high
// nibble of byte 2.

#include "FuzzCheck.h"
#include "core/remote/RemoteFrames.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace qz4t;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kFields = 5; // fields 2..6 of channel 0
    if (size < 1 + kFields) {
        return 0;
    }
    const int target = 1 + data[0] % 255;
    ChannelTable table;
    for (std::size_t k = 0; k < kFields; ++k) {
        table.set(0, static_cast<int>(2 + k), data[1 + k]);
    }
    const std::uint8_t* bytes = data + 1 + kFields;
    const std::size_t n = size - 1 - kFields;
    const RemoteWriteAck ack = JudgeRemoteWriteAck(
        std::string_view(reinterpret_cast<const char*>(bytes), n), target, table);
    FUZZ_CHECK(ack.length == n);
    bool acceptable = n == kRemoteWriteAckLength && bytes[0] == target;
    for (std::size_t k = 0; acceptable && k < kFields; ++k) {
        acceptable = bytes[2 + k] == table.at(0, static_cast<int>(2 + k));
    }
    FUZZ_CHECK(ack.accepted() == acceptable);
    FUZZ_CHECK((ack.refusal == RemoteRefusal::NoAnswer) == (n == 0));
    if (ack.accepted()) {
        FUZZ_CHECK(ack.band == bytes[1] / 16);
    }
    return 0;
}
