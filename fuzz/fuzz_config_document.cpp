// The configuration documents the command-line tool reads from outside files: JSON and CSV.
// A refused document is refused with a message; an accepted one is a configuration that every
// form (JSON, CSV and the ".rmn" line) writes and reads back unchanged. Any configuration,
// whatever its bytes, survives the same round trips.

#include "FuzzCheck.h"
#include "core/files/ConfigDocument.h"
#include "core/files/ConfigFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace qz4t;

namespace {

void CheckRefusal(const DocumentParse& parse) {
    FUZZ_CHECK(!parse.error.empty() || !parse.problems.empty());
    for (const FieldProblem& problem : parse.problems) {
        FUZZ_CHECK(!problem.message.empty());
        FUZZ_CHECK(problem.channel >= -1 && problem.channel < kChannelCount);
        FUZZ_CHECK(!DescribeProblem(problem).empty());
    }
}

// A configuration in every form, read back.
void CheckRoundTrips(const Configuration& config) {
    FUZZ_CHECK(config.band >= 1 && config.band <= 8);
    FUZZ_CHECK(config.port >= 0 && config.port <= 99);

    const DocumentParse json = FromJson(ToJson(config));
    FUZZ_CHECK(json.ok() && json.config == config);
    const DocumentParse csv = FromCsv(ToCsv(config));
    FUZZ_CHECK(csv.ok() && csv.config == config);
    const DocumentParse rmn = FromRmn(ToRmn(config));
    FUZZ_CHECK(rmn.ok() && rmn.config == config);

    // The table the tool hands to the ".rmn" writer reads back to the same channels.
    const std::string line = BuildConfigLine(TableOf(config), config.band, config.port);
    const ParsedConfig parsed = ParseConfigLine(line);
    FUZZ_CHECK(parsed.error == ConfigError::None);
    FUZZ_CHECK(parsed.band == config.band && parsed.port == config.port);
    FUZZ_CHECK(parsed.records == config.records);
}

void CheckDocument(const DocumentParse& parse) {
    if (parse.ok()) {
        CheckRoundTrips(parse.config);
    } else {
        CheckRefusal(parse);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An input that starts with 0xFF is a configuration: band, port and the 208 bytes of the
    // channels. Any other is a document.
    if (size >= 4 && data[0] == 0xFF) {
        Configuration config;
        config.band = 1 + data[1] % 8;
        config.port = data[2] % 100;
        for (int k = 0; k < kChannelCount * kRecordFields; ++k) {
            config.records[static_cast<std::size_t>(k / kRecordFields)]
                          [static_cast<std::size_t>(k % kRecordFields)] =
                data[3 + static_cast<std::size_t>(k) % (size - 3)];
        }
        CheckRoundTrips(config);
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckDocument(FromJson(text));
    CheckDocument(FromCsv(text));
    return 0;
}
