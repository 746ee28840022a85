/*
 * Holds the computing side of the link test: checking the typed addresses, building the test
 * frame, working out the interval for it, judging the echo and keeping the loss figures.
 * CheckLinkTestAddresses yields the address bytes that LinkTestFrame takes, and the verdict of
 * JudgeEcho has the form that LinkTestStatistics::record expects. Only the statistics object keeps
 * state between calls.
 */
#include "core/linktest/LinkTestFrames.h"

#include <algorithm>
#include <cstdio>

namespace qz4t {

std::optional<std::uint8_t> AddressValue(std::string_view box) {
    if (box.empty()) {
        return std::nullopt;
    }
    int value = 0;
    for (const char ch : box) {
        if (ch < '0' || ch > '9') {
            return std::nullopt;
        }
        // The cap also prevents overflow on a long run of digits: once at 1000 the value stays
        // there and fails the range test. Leading zeros are accepted, so 007 is 7.
        value = std::min(value * 10 + (ch - '0'), 1000); // past 255 the exact value is moot
    }
    if (value < 1 || value > 255) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

LinkTestAddresses CheckLinkTestAddresses(std::string_view target,
                                         const std::array<std::string, kLinkTestDigiBoxes>& digis) {
    LinkTestAddresses result;
    const std::optional<std::uint8_t> targetValue = AddressValue(target);
    if (!targetValue) {
        result.refusedBox = LinkTestAddresses::kTarget;
        return result;
    }
    result.target = *targetValue;
    for (int i = 0; i < kLinkTestDigiBoxes; ++i) {
        const std::string& box = digis[static_cast<std::size_t>(i)];
        // Empty boxes are skipped and the rest close up in order: "", "7", "", "9" gives 7, 9. A
        // refused box is still reported by its own index.
        if (box.empty()) {
            continue;
        }
        const std::optional<std::uint8_t> value = AddressValue(box);
        if (!value) {
            result.refusedBox = i;
            result.digipeaters.clear();
            return result;
        }
        result.digipeaters.push_back(*value);
    }
    return result;
}

std::string LinkTestFrame(int sysCode, const std::vector<std::uint8_t>& digipeaters,
                          std::uint8_t target, std::string_view text) {
    std::string frame;
    frame.reserve(3 + digipeaters.size() + text.size());
    frame += static_cast<char>((sysCode & 0x3F) + 64);
    // The count includes the target. Code 5 with digipeaters 7 and 9 and target 12 starts the
    // frame with 69, 3, 7, 9, 12, then the text.
    frame += static_cast<char>(digipeaters.size() + 1);
    for (const std::uint8_t digi : digipeaters) {
        frame += static_cast<char>(digi);
    }
    frame += static_cast<char>(target);
    frame.append(text.data(), text.size());
    return frame;
}

// The unit is a hundredth of a millisecond, which keeps the sums in integers: 417 is 4.17 ms.
// Codes other than 1 and 2 get the shortest time.
int CharTimeHundredthsMs(int baudRadioCode) {
    switch (baudRadioCode) {
    case 1:
        return 417;
    case 2:
        return 278;
    default:
        return 209;
    }
}

long long LinkTestIntervalMs(std::size_t frameLength, int digipeaters, int pwSavOff,
                             int baudRadioCode) {
    constexpr long long kLongest = kLinkTestLongestIntervalMs;
    // Every term grows with the length, the hops and the echo time, so past a bound the
    // interval is past the longest period whatever the rest: a frame of kLongest characters
    // (2 v alone exceeds it), an echo time r above it (there is at least one hop). Below the
    // bounds every product stays far inside 64 bits.
    const long long length = static_cast<long long>(
        std::min<std::size_t>(frameLength, static_cast<std::size_t>(kLongest)));
    const long long hops = static_cast<long long>(std::max(digipeaters, 0)) + 1;
    const long long p = std::max(pwSavOff, 0);
    // Divisions drop the remainder. With length 20, one digipeater, pwSavOff 0 and code 1: v = 21,
    // a = 15 + 125 = 140, r = 280, and the interval is 80 + 42 + 255 + 2 x 280 + 200 = 1137 before
    // the clamp. With pwSavOff 2, q = 170 raises r to 620 and the interval to 1817.
    const long long v = length * 105 / 100;
    const long long a = 15 + (length + 10) * CharTimeHundredthsMs(baudRadioCode) / 100;
    const long long q = 10 * p + 150;
    const long long r = std::min(p == 0 ? 2 * a : 2 * (a + q), kLongest + 1);
    const long long interval = 80 + 2 * v + 255 + hops * r + 200;
    return std::clamp(interval, 1LL, kLongest);
}

LinkTestEcho JudgeEcho(std::string_view received, long long targetValue, std::string_view text) {
    LinkTestEcho echo;
    // The echo is the target's byte followed by the exact text. The cast lets addresses above 127
    // match where char is signed.
    if (received.empty() || static_cast<unsigned char>(received.front()) != targetValue) {
        return echo;
    }
    // A missing or an extra character makes the echo incorrect, just as a changed one does.
    const std::string_view rest = received.substr(1);
    if (rest != text) {
        return echo;
    }
    echo.correct = true;
    echo.text = rest;
    return echo;
}

void LinkTestStatistics::reset() {
    *this = LinkTestStatistics();
}

void LinkTestStatistics::record(bool echoed, std::optional<long long> roundTripMs) {
    ++judged_;
    if (!echoed) {
        ++lost_;
    } else if (roundTripMs) {
        // A lost frame, or an echo without a time, leaves the last known round trip in place.
        lastRoundTrip_ = roundTripMs;
    }
    recent_.push_back(echoed);
    // Each call adds one entry, so dropping one is enough to hold the window at kRecentFrames.
    if (recent_.size() > kRecentFrames) {
        recent_.pop_front();
    }
}

std::optional<double> LinkTestStatistics::lostPercent() const {
    // With nothing judged there is no percentage, and the division by zero is avoided; PercentText
    // shows this as "-". Three lost of eight give 37.5.
    if (judged_ == 0) {
        return std::nullopt;
    }
    return 100.0 * static_cast<double>(lost_) / static_cast<double>(judged_);
}

std::optional<double> LinkTestStatistics::recentLostPercent() const {
    if (recent_.empty()) {
        return std::nullopt;
    }
    const auto lost = std::count(recent_.begin(), recent_.end(), false);
    return 100.0 * static_cast<double>(lost) / static_cast<double>(recent_.size());
}

std::string PercentText(std::optional<double> percent) {
    if (!percent) {
        return "-";
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f %%", *percent);
    return buffer;
}

} // namespace qz4t
