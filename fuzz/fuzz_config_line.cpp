// The ".rmn" file: what the reader takes from a file's contents and the check of that line.
// An accepted line, written again from what was taken, reads back the same; a line in the
// writer's own form is given back byte for byte; and any configuration written as a line
// reads back unchanged.

#include "FuzzCheck.h"
#include "core/files/ConfigFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace qz4t;

namespace {

ChannelTable TableOf(const ChannelRecords& records) {
    ChannelTable table;
    ApplyRecords(table, records);
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view contents(reinterpret_cast<const char*>(data), size);
    const std::string_view line = FirstTextField(contents);
    FUZZ_CHECK(HasTextField(contents) || line.empty());
    FUZZ_CHECK(line.find_first_of("\r\n,") == std::string_view::npos);

    const ParsedConfig parsed = ParseConfigLine(line);
    if (parsed.error == ConfigError::None) {
        FUZZ_CHECK(parsed.band >= 1 && parsed.band <= 8);
        FUZZ_CHECK(parsed.port >= 0 && parsed.port <= 99);
        const std::string again =
            BuildConfigLine(TableOf(parsed.records), parsed.band, parsed.port);
        const ParsedConfig reread = ParseConfigLine(again);
        FUZZ_CHECK(reread.error == ConfigError::None);
        FUZZ_CHECK(reread.band == parsed.band && reread.port == parsed.port);
        FUZZ_CHECK(reread.records == parsed.records);
        // The port as the writer puts it ("12" or "7", not "07" or "1x"): the very same line.
        if (line.substr(10, line.size() - 10 - kConfigDataDigits) == std::to_string(parsed.port)) {
            FUZZ_CHECK(again == line);
        }
    } else if (parsed.error == ConfigError::Band) {
        FUZZ_CHECK(parsed.band == 0 || parsed.band == 9);
    }

    // The input as a configuration: band, port and the 208 bytes of the channels.
    if (size >= 2) {
        ChannelRecords records{};
        for (std::size_t k = 0; k < kChannelCount * kRecordFields; ++k) {
            records[k / kRecordFields][k % kRecordFields] = data[(2 + k) % size];
        }
        const int band = 1 + data[0] % 8;
        const int port = 1 + data[1] % 16;
        const std::string written = BuildConfigLine(TableOf(records), band, port);
        FUZZ_CHECK(written.size() == (port < 10 ? kConfigLineShortest : kConfigLineLongest));
        const std::string file = written + "\r\n";
        FUZZ_CHECK(FirstTextField(file) == written);
        const ParsedConfig read = ParseConfigLine(FirstTextField(file));
        FUZZ_CHECK(read.error == ConfigError::None);
        FUZZ_CHECK(read.band == band && read.port == port && read.records == records);
        // Every cut of it looks like a save cut short.
        FUZZ_CHECK(IsConfigLinePrefix(std::string_view(file).substr(0, size % (file.size() + 1))));
    }
    return 0;
}
