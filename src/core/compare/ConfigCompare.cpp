/*
 * Finds the fields in which two configurations differ and writes them as tab-separated lines. Each
 * side first goes through Side, Differences then gives the raw text differences, and
 * CompareConfigurations adds the column index and whether the grid shows the field. The line
 * builders work on that result, or on a plain Difference wrapped into the same structure, so a
 * single function sets the line format.
 */
#include "core/compare/ConfigCompare.h"

#include "core/editor/ConfigChecks.h"

namespace qz4t {

namespace {

// Returns a copy, so working out the written form leaves the caller's configuration as it was.
Configuration Side(const Configuration& config, Taken taken) {
    return taken == Taken::AsWritten ? WriteForm(config) : config;
}

} // namespace

std::string DifferenceLine(const FieldDifference& difference) {
    std::string line;
    if (difference.channel >= 0) {
        line = "Channel " + std::to_string(difference.channel + 1) + "\t";
    }
    return line + difference.column + "\t" + difference.first + "\t" + difference.second;
}

std::string DifferenceLine(const Difference& difference) {
    // The 0 and false are fillers: the line is built from the channel, the column name and the two
    // texts alone.
    return DifferenceLine(FieldDifference{difference.channel, difference.column, 0, false,
                                          difference.first, difference.second});
}

std::string DifferenceLines(const Comparison& comparison) {
    std::string lines;
    for (const FieldDifference& difference : comparison.differences) {
        lines += DifferenceLine(difference) + "\n";
    }
    return lines;
}

std::string DifferenceLines(const Configuration& a, const Configuration& b, bool comparePort) {
    return DifferenceLines(CompareConfigurations(a, b, comparePort));
}

Comparison CompareConfigurations(const Configuration& a, const Configuration& b,
                                 const CompareOptions& options) {
    Comparison comparison;
    const std::vector<Column>& columns = Columns();
    const Configuration first = Side(a, options.first);
    const Configuration second = Side(b, options.second);
    for (const Difference& difference : Differences(first, second, options.comparePort)) {
        FieldDifference field;
        field.channel = difference.channel;
        field.column = difference.column;
        field.inGrid = false;
        field.first = difference.first;
        field.second = difference.second;
        // A channel of -1 comes with "band" or "port", so whatever is not "band" here is the port.
        if (difference.channel < 0) {
            (difference.column == "band" ? comparison.bandDiffers : comparison.portDiffers) = true;
        } else {
            // A name without a match would keep index 0 and inGrid false.
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (field.column == columns[i].name) {
                    field.columnIndex = i;
                    field.inGrid = columns[i].kind != ColumnKind::Ticks &&
                                   columns[i].kind != ColumnKind::ChannelNo;
                }
            }
            // Copied before the move below empties the field.
            comparison.cells.push_back(field);
        }
        comparison.differences.push_back(std::move(field));
    }
    return comparison;
}

std::size_t DifferingFieldCount(const Configuration& a, const Configuration& b) {
    return CompareConfigurations(a, b, false).count();
}

} // namespace qz4t
