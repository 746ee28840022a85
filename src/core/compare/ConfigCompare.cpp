/*
 * Turns the list that Differences() produces into tab-separated lines, marked grid cells or a
 * plain count, so these results rest on the same comparison of cell texts.
 */
#include "core/compare/ConfigCompare.h"

namespace qz4t {

std::string DifferenceLine(const Difference& difference) {
    std::string line;
    // A negative channel stands for the configuration as a whole and gets no prefix; channel 2 is
    // written as "Channel 3".
    if (difference.channel >= 0) {
        line = "Channel " + std::to_string(difference.channel + 1) + "\t";
    }
    return line + difference.column + "\t" + difference.first + "\t" + difference.second;
}

std::string DifferenceLines(const Configuration& a, const Configuration& b, bool comparePort) {
    std::string lines;
    for (const Difference& difference : Differences(a, b, comparePort)) {
        lines += DifferenceLine(difference) + "\n";
    }
    return lines;
}

Comparison CompareConfigurations(const Configuration& a, const Configuration& b, bool comparePort) {
    Comparison comparison;
    const std::vector<Column>& columns = Columns();
    for (const Difference& difference : Differences(a, b, comparePort)) {
        // Differences() gives channel -1 only to "band" and "port", so whatever is not the band
        // here is the port.
        if (difference.channel < 0) {
            (difference.column == "band" ? comparison.bandDiffers : comparison.portDiffers) = true;
            continue;
        }
        CellDifference cell;
        cell.channel = difference.channel;
        cell.column = difference.column;
        // The names come from Columns() itself, so the search finds the index. Ticks and channel
        // number stay in the list but are flagged as having no box.
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (cell.column == columns[i].name) {
                cell.columnIndex = i;
                cell.inGrid = columns[i].kind != ColumnKind::Ticks &&
                              columns[i].kind != ColumnKind::ChannelNo;
            }
        }
        cell.first = difference.first;
        cell.second = difference.second;
        comparison.cells.push_back(std::move(cell));
    }
    return comparison;
}

std::size_t DifferingFieldCount(const Configuration& a, const Configuration& b) {
    return Differences(a, b, false).size();
}

} // namespace qz4t
