#pragma once
// The one comparison of two configurations, for every front end: the window's compare, the
// History window's differences, qz4t-cli diff and write --verify. Each side is taken as given
// (what a modem holds, a history entry) or as a Write sends it (WriteForm: no repetitions
// without Ack, the power-save ticks worked out), so that every front end finds the same
// differences on the same data. The differences are structured (field, channel, values); each
// front end names them in its own words: qz4t-cli by the CSV column names, the window by the
// grid's column titles.

#include "core/files/ConfigDocument.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qz4t {

// How a side of a comparison is taken.
enum class Taken {
    AsGiven,   // as it is: a modem's configuration, a history entry
    AsWritten, // as a Write would send it (WriteForm)
};

struct CompareOptions {
    bool comparePort = false; // a modem has no port: only two files compare theirs
    Taken first = Taken::AsGiven;
    Taken second = Taken::AsGiven;
};

// One field that differs: a cell of a channel (channel 0..7 and its column of Columns()), or
// the band or the port of the configuration as a whole (channel -1, column "band" or "port").
struct FieldDifference {
    int channel = 0;
    std::string column;          // the column's name (CSV), the objectName of the grid's box
    std::size_t columnIndex = 0; // into Columns(); 0 for the band and the port
    bool inGrid = true;          // false for PwSavTicks, ChannelNumber, band and port
    std::string first;           // the field's text in the first configuration
    std::string second;          // the field's text in the second
};
using CellDifference = FieldDifference;

struct Comparison {
    // Every differing field: the band, then the port, then channel by channel in column order.
    std::vector<FieldDifference> differences;
    // Those of the channels (channel 0..7), in the same order.
    std::vector<FieldDifference> cells;
    bool bandDiffers = false;
    bool portDiffers = false; // only when the port is compared

    bool same() const { return differences.empty(); }
    // How many fields differ (the band counting as one).
    std::size_t count() const { return differences.size(); }
};

Comparison CompareConfigurations(const Configuration& a, const Configuration& b,
                                 const CompareOptions& options);
inline Comparison CompareConfigurations(const Configuration& a, const Configuration& b,
                                        bool comparePort) {
    CompareOptions options;
    options.comparePort = comparePort;
    return CompareConfigurations(a, b, options);
}

// qz4t-cli's line of a difference: "Channel 3\tTimeDtx\t10\t20" for a field of a channel,
// "band\t3\t4" for the configuration as a whole; no line end.
std::string DifferenceLine(const FieldDifference& difference);
std::string DifferenceLine(const Difference& difference);
// Every difference as its line, each ended by "\n".
std::string DifferenceLines(const Comparison& comparison);
std::string DifferenceLines(const Configuration& a, const Configuration& b, bool comparePort);

// How many fields differ, both sides as given (the band counting as one, the port never).
std::size_t DifferingFieldCount(const Configuration& a, const Configuration& b);

} // namespace qz4t
