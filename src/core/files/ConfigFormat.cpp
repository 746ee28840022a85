/*
 * Turns the bytes of a channel table into a single line of text and reads such a line back.
 * Writing goes straight from the table to text, while reading takes separate steps: cut the field
 * out of the contents, have the line checked as a whole, then copy the parsed records into a
 * table. The functions share no state and agree through the layout constants alone, two digits per
 * field and one channel after another.
 */
#include "core/files/ConfigFormat.h"

#include "core/model/Bands.h"
#include "core/model/TextHelpers.h"

#include <algorithm>
#include <cstddef>

namespace qz4t {

namespace {

// Value of one band or port character: a decimal digit gives its value, anything else 0.
int DigitValue(char ch) {
    return static_cast<int>(NumericValue(std::string_view(&ch, 1)));
}

bool IsFieldBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

std::size_t FirstNonBlank(std::string_view contents) {
    std::size_t i = 0;
    while (i < contents.size() && IsFieldBlank(contents[i])) {
        ++i;
    }
    return i;
}

} // namespace

// Band and port are written unchecked, so the band must be one digit and the port 0 to 99. Port 5
// gives 427 characters and port 12 gives 428.
std::string BuildConfigLine(const ChannelTable& table, int band, int port) {
    std::string line(kConfigMarker);
    line += std::to_string(band);
    line += std::to_string(port);
    line.reserve(line.size() + kConfigDataDigits);
    for (int c = 0; c < kChannelCount; ++c) {
        for (int f = 1; f <= kRecordFields; ++f) {
            line += HexByte(table.at(c, f));
        }
    }
    return line;
}

bool HasTextField(std::string_view contents) {
    return FirstNonBlank(contents) < contents.size();
}

// Blanks after the text stay in the result. The view points into `contents`, which must outlive
// it.
std::string_view FirstTextField(std::string_view contents) {
    const std::size_t start = FirstNonBlank(contents);
    std::size_t end = start;
    while (end < contents.size() && contents[end] != '\r' && contents[end] != '\n' &&
           contents[end] != ',') {
        ++end;
    }
    return contents.substr(start, end - start);
}

ParsedConfig ParseConfigLine(std::string_view line) {
    ParsedConfig result;
    result.error = ConfigError::Format;

    // The length alone tells a two-digit port from a one-digit one, and checking it first keeps
    // every index below inside the line.
    const bool twoPortDigits = line.size() == kConfigLineLongest;
    if ((line.size() != kConfigLineShortest && !twoPortDigits) ||
        line.substr(0, kConfigMarker.size()) != kConfigMarker) {
        return result;
    }

    // Character 10: the band; characters 11 (and 12): the port.
    const std::size_t bandAt = kConfigMarker.size();
    const int band = DigitValue(line[bandAt]);
    result.band = band;
    if (!IsSupportedBand(band)) {
        result.error = ConfigError::Band;
        return result;
    }
    const int port = twoPortDigits
                         ? 10 * DigitValue(line[bandAt + 1]) + DigitValue(line[bandAt + 2])
                         : DigitValue(line[bandAt + 1]);

    // The data digits follow the last port digit: 416 of them, channel by channel.
    const std::size_t dataAt = bandAt + (twoPortDigits ? 3 : 2);
    ChannelRecords records{};
    for (int c = 0; c < kChannelCount; ++c) {
        for (int f = 1; f <= kRecordFields; ++f) {
            // A channel takes 52 digits, two for each of 26 fields. Channel 1, field 3 starts at
            // 52 + 4 = 56 digits into the data.
            const std::size_t at = dataAt + static_cast<std::size_t>(52 * c + 2 * (f - 1));
            const int high = UpperHexDigitValue(line[at]);
            const int low = UpperHexDigitValue(line[at + 1]);
            if (high < 0 || low < 0) {
                // The error is still Format here, and the bytes read so far sit in a local array,
                // so no partial records get out.
                return result;
            }
            records[static_cast<std::size_t>(c)][static_cast<std::size_t>(f - 1)] =
                static_cast<std::uint8_t>(16 * high + low);
        }
    }

    result.error = ConfigError::None;
    result.port = port;
    result.records = records;
    return result;
}

bool IsConfigLinePrefix(std::string_view contents) {
    std::string_view line = contents;
    // A save cut between CR and LF leaves a lone CR, hence the second case. A lone LF is not
    // removed and fails the digit test below.
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") {
        line.remove_suffix(2);
    } else if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (line.size() > kConfigLineLongest) {
        return false;
    }
    // Only as much of the marker is compared as the line has: "rMnF" is held against its first
    // four characters, and an empty line passes.
    const std::size_t marker = std::min(line.size(), kConfigMarker.size());
    if (line.substr(0, marker) != kConfigMarker.substr(0, marker)) {
        return false;
    }
    for (const char ch : line.substr(marker)) {
        if (UpperHexDigitValue(ch) < 0) {
            return false;
        }
    }
    return true;
}

void ApplyRecords(ChannelTable& table, const ChannelRecords& records) {
    for (int c = 0; c < kChannelCount; ++c) {
        for (int f = 1; f <= kRecordFields; ++f) {
            table.set(c, f, records[static_cast<std::size_t>(c)][static_cast<std::size_t>(f - 1)]);
        }
    }
}

} // namespace qz4t
