// The link test's echo: everything one tick received, judged against the frame sent. It is
// correct only as the target's address followed by exactly the text, and then shows that
// text. The counters over the judged frames stay consistent, and an address box is taken
// only as digits worth 1..255.

#include "FuzzCheck.h"
#include "core/linktest/LinkTestFrames.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace qz4t;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const int target = data[0];
    const std::size_t length = std::min<std::size_t>(data[1], size - 2);
    const std::string_view text(reinterpret_cast<const char*>(data + 2), length);
    const std::string_view received(reinterpret_cast<const char*>(data + 2 + length),
                                    size - 2 - length);

    const LinkTestEcho echo = JudgeEcho(received, target, text);
    const bool expected = received.size() == text.size() + 1 &&
                          static_cast<unsigned char>(received[0]) == target &&
                          received.substr(1) == text;
    FUZZ_CHECK(echo.correct == expected);
    if (echo.correct) {
        FUZZ_CHECK(echo.text == text);
        FUZZ_CHECK(echo.text.data() == received.data() + 1);
    }

    LinkTestStatistics statistics;
    long long lost = 0;
    for (std::size_t i = 0; i < received.size(); ++i) {
        const bool echoed = (static_cast<unsigned char>(received[i]) & 1) != 0;
        lost += echoed ? 0 : 1;
        statistics.record(echoed, static_cast<long long>(i));
    }
    FUZZ_CHECK(statistics.judged() == static_cast<long long>(received.size()));
    FUZZ_CHECK(statistics.lost() == lost);
    FUZZ_CHECK(statistics.recent().size() ==
               std::min(received.size(), LinkTestStatistics::kRecentFrames));
    if (const auto percent = statistics.lostPercent()) {
        FUZZ_CHECK(*percent >= 0.0 && *percent <= 100.0);
    }
    FUZZ_CHECK(!PercentText(statistics.recentLostPercent()).empty());

    if (const auto value = AddressValue(text)) {
        FUZZ_CHECK(*value >= 1);
        FUZZ_CHECK(!text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos);
    }
    return 0;
}
