#pragma once
// The link test on the wire and in numbers: the entry checks of Start Test, the test frame,
// the test period of Timer3, the judging of an echo and the loss figures an installer reads
// beside the two counters. Plain C++, no Qt.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz4t {

constexpr int kLinkTestDigiBoxes = 8;
constexpr int kLinkTestAddressLength = 3; // characters an address box takes
constexpr int kLinkTestTextLength = 256;  // characters the text box takes

namespace LinkTestText {
constexpr std::string_view AddressRefused =
    "Incorrect parameter, allowed value: number from 1 to 255";
constexpr std::string_view EmptyTextReplacement = "ZEF330";
// The text to transmit as the wizard starts, line end included.
constexpr std::string_view InitialText = "This is the string which is transmitted\r\n";
constexpr std::string_view StartTest = "Start Test";
constexpr std::string_view StopTest = "Stop Test";
} // namespace LinkTestText

// The value 1..255 of an address box: digits only (leading zeros allowed), nothing else, not
// empty. Nothing when the box is refused.
std::optional<std::uint8_t> AddressValue(std::string_view box);

// The entry checks of Start Test, in their order: the target first, then the digipeater
// boxes 0..7, empty digipeater boxes skipped.
struct LinkTestAddresses {
    static constexpr int kTarget = -1;
    // kTarget or the digipeater box 0..7 that was refused; nothing when all passed.
    std::optional<int> refusedBox;
    std::uint8_t target = 0;
    std::vector<std::uint8_t> digipeaters; // the non-empty boxes in box order
};
LinkTestAddresses CheckLinkTestAddresses(std::string_view target,
                                         const std::array<std::string, kLinkTestDigiBoxes>& digis);

// The test frame: system code + 64, n + 1, the n digipeaters, the target, then the text as it
// stands (one byte per character). The system code is taken modulo 64, as in the remote
// address header.
std::string LinkTestFrame(int sysCode, const std::vector<std::uint8_t>& digipeaters,
                          std::uint8_t target, std::string_view text);

// The character time of the radio rate in hundredths of a millisecond: 417 for BaudRadio code
// 1 (2400 bit/s), 278 for code 2 (3600 bit/s), 209 for any other code.
int CharTimeHundredthsMs(int baudRadioCode);

// The longest period Timer3 is given (the platform timer takes a signed 32-bit count of
// milliseconds); the formula stays far below it for every frame the wizard can build.
constexpr long long kLinkTestLongestIntervalMs = 0x7FFFFFFF;

// The test period in milliseconds for a frame of `frameLength` characters through
// `digipeaters` relays, with the power-save OFF time `pwSavOff` (10 ms units) of channel 0:
// 80 + 2 v + 255 + (n + 1) r + 200 with v = floor(1.05 L), a = 15 + floor((L + 10) c),
// q = 10 P + 150, r = 2 a (P = 0) or 2 (a + q). Exact for every length, hop count and time
// (a negative count or time counts as 0), then kept within 1 .. kLinkTestLongestIntervalMs.
long long LinkTestIntervalMs(std::size_t frameLength, int digipeaters, int pwSavOff,
                             int baudRadioCode);

// Everything received by one tick, judged against the expected echo: one character whose
// code is the target's value, then exactly the text.
struct LinkTestEcho {
    bool correct = false;
    std::string_view text; // the echoed text (valid only when correct)
};
LinkTestEcho JudgeEcho(std::string_view received, long long targetValue, std::string_view text);

// The figures beside the counters, over the frames judged so far (a frame is judged by the
// tick after the one that sent it, so the frame on its way does not count as lost).
class LinkTestStatistics {
public:
    static constexpr std::size_t kRecentFrames = 20;

    void reset();
    // One frame judged: echoed correctly or not; the round trip of a correct echo in ms when
    // it is known.
    void record(bool echoed, std::optional<long long> roundTripMs = std::nullopt);

    long long judged() const { return judged_; }
    long long lost() const { return lost_; }
    // Percent of the judged frames that were lost; nothing before the first judged frame.
    std::optional<double> lostPercent() const;
    // The same over the last kRecentFrames judged frames (fewer at the start).
    std::optional<double> recentLostPercent() const;
    // The last kRecentFrames judged frames, oldest first: true = echoed.
    const std::deque<bool>& recent() const { return recent_; }
    // The round trip of the last correct echo whose time was known.
    std::optional<long long> lastRoundTripMs() const { return lastRoundTrip_; }

private:
    long long judged_ = 0;
    long long lost_ = 0;
    std::deque<bool> recent_;
    std::optional<long long> lastRoundTrip_;
};

// A percentage for the screen: one decimal ("33.3 %"), "-" when there is nothing to show.
std::string PercentText(std::optional<double> percent);

} // namespace qz4t
