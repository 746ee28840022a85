// The local write acknowledgement: whatever arrives after a write frame. It is accepted only
// as one character whose low nibble is 6 and whose high nibble (the modem's band) is 1..8;
// the band reported is always that high nibble.

#include "FuzzCheck.h"
#include "core/link/LinkFrames.h"
#include "core/model/Bands.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace qz4t;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const WriteAck ack = JudgeWriteAck(answer);
    FUZZ_CHECK(FailureMessage(ack).empty() == (ack.failure == LinkFailure::None));
    if (size == 0) {
        FUZZ_CHECK(ack.failure == LinkFailure::NoAnswer);
        return 0;
    }
    FUZZ_CHECK(ack.code == data[0]);
    FUZZ_CHECK(ack.band == data[0] / 16);
    const bool isAck = size == 1 && data[0] % 16 == 6;
    FUZZ_CHECK((ack.failure == LinkFailure::NotAck) == !isAck);
    FUZZ_CHECK((ack.failure == LinkFailure::None) == (isAck && IsSupportedBand(data[0] / 16)));
    return 0;
}
