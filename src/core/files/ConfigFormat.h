#pragma once
// The ".rmn" configuration line: marker, band, port and the 26 bytes of every channel as
// upper-case hexadecimal, channel by channel.

#include "core/model/ChannelTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qz4t {

constexpr std::string_view kConfigMarker = "rMnFoRmAt";
constexpr std::size_t kConfigDataDigits = 2 * kChannelCount * kRecordFields; // 416
// A line is marker, band digit, one or two port digits and the data digits.
constexpr std::size_t kConfigLineShortest = kConfigMarker.size() + 2 + kConfigDataDigits; // 427
constexpr std::size_t kConfigLineLongest = kConfigLineShortest + 1;                       // 428

using ChannelRecords = std::array<std::array<std::uint8_t, kRecordFields>, kChannelCount>;

// The line (without its CR LF) for fields 1..26 of every channel, the band and the port.
std::string BuildConfigLine(const ChannelTable& table, int band, int port);

// What a reader of one text field takes from a file's contents: leading blanks skipped,
// then the text up to the first CR, LF or comma.
std::string_view FirstTextField(std::string_view contents);

// Whether the contents hold a field at all: false for an empty file or one of blanks only,
// where a reader runs past the end of the file.
bool HasTextField(std::string_view contents);

enum class ConfigError {
    None,
    Format, // wrong length, wrong marker or a character that is not upper-case hex
    Band,   // band digit 0, 9 or not a digit
};

struct ParsedConfig {
    ConfigError error = ConfigError::Format;
    int band = 0; // the band value read (also for ConfigError::Band)
    int port = 0;
    ChannelRecords records{}; // fields 1..26 of channels 0..7, valid when error is None
};

// Checks a whole line; nothing is taken from a line that fails.
ParsedConfig ParseConfigLine(std::string_view line);

// Whether the contents could be what a save of this format had written when it was cut
// short: the beginning of a line (marker, then decimal and upper-case hexadecimal digits)
// with at most its CR LF, nothing longer than a whole line. Empty contents count.
bool IsConfigLinePrefix(std::string_view contents);

// Fields 1..26 of every channel into the table; fields 27 and 28 keep their values.
void ApplyRecords(ChannelTable& table, const ChannelRecords& records);

} // namespace qz4t
