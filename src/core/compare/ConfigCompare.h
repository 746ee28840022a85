#pragma once
// The differences of two configurations, in the two forms their readers want: the lines
// qz4t-cli diff prints (one per differing field, tab-separated), and the differing cells of
// the grid (channel and column), which a window marks.

#include "core/files/ConfigDocument.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qz4t {

// "Channel 3\tTimeDtx\t10\t20" for a field of a channel, "band\t3\t4" for the configuration
// as a whole; no line end.
std::string DifferenceLine(const Difference& difference);
// Every difference as its line, each ended by "\n", in the order of Differences().
std::string DifferenceLines(const Configuration& a, const Configuration& b, bool comparePort);

// One cell of the grid whose text differs: channel 0..7 and the column of Columns().
struct CellDifference {
    int channel = 0;
    std::size_t columnIndex = 0; // into Columns()
    std::string column;          // the column's name, the objectName of the grid's box
    bool inGrid = true;          // false for PwSavTicks and ChannelNumber, which have no box
    std::string first;           // the cell's text in a
    std::string second;          // the cell's text in b
};

struct Comparison {
    bool bandDiffers = false;
    bool portDiffers = false; // only when the port is compared
    std::vector<CellDifference> cells;

    bool same() const { return !bandDiffers && !portDiffers && cells.empty(); }
};

Comparison CompareConfigurations(const Configuration& a, const Configuration& b, bool comparePort);

// How many fields differ (the band counting as one, the port never): the length of the list
// qz4t-cli diff prints for a file against the modem.
std::size_t DifferingFieldCount(const Configuration& a, const Configuration& b);

} // namespace qz4t
