/*
 * Turns the CSV text of a roster into one checked configuration per unit, in two stages.
 * ParseRoster reads headings into columns and rows into units, and stops at the first fault with
 * its text in the result's error. PlanRoster then copies the template for each unit, stores that
 * unit's cells and gathers refusals across units instead of stopping. Both stages rely on one
 * index: cell i of a unit belongs to column i of the roster, with the Unit column left out of
 * both.
 */
#include "core/provision/Roster.h"

#include "core/editor/ConfigChecks.h"
#include "core/editor/FieldRules.h"
#include "core/files/CsvText.h"
#include "core/model/ChannelTable.h"

#include <set>

namespace qz4t {

namespace {

constexpr std::string_view kUnitHeading = "Unit";
constexpr std::string_view kChannelPrefix = "Channel";

// Text of nothing but spaces and tabs gives an empty string, which PlanRoster later takes as a
// cell left blank.
std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::string LinePrefix(int line) {
    return "line " + std::to_string(line) + ": ";
}

// "ItsAdr" or "Channel3.ItsAdr"; the reason in `error` when it is neither.
bool ParseHeading(const std::string& heading, RosterColumn& column, std::string& error) {
    column.heading = heading;
    std::string name = heading;
    const auto dot = heading.find('.');
    if (dot != std::string::npos) {
        const std::string_view prefix(heading.data(), dot);
        // The start is clamped because substr throws when it lies past the end. "Ch.ItsAdr"
        // therefore gives an empty number here and is refused by the prefix test below.
        const std::string number(prefix.substr(std::min(prefix.size(), kChannelPrefix.size())));
        const auto channel = WholeNumber(number, kChannelCount);
        if (prefix.substr(0, kChannelPrefix.size()) != kChannelPrefix || !channel || *channel < 1) {
            error = "column " + heading + ": a channel is named Channel1 .. Channel8";
            return false;
        }
        // Headings count channels from 1, the code from 0: "Channel3.ItsAdr" gives channel 2 and
        // leaves "ItsAdr" to look up. Without a dot, channel keeps its default of -1.
        column.channel = *channel - 1;
        name = heading.substr(dot + 1);
    }
    column.column = FindColumn(name);
    if (!column.column || !RosterMaySet(*column.column)) {
        error = "column " + heading + ": not a column of the configuration (" +
                "SysCode, RxFreq, ItsAdr, TarAdr ...)";
        return false;
    }
    return true;
}

// "Unit", "unit" and "UNIT" alike.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds A to Z only, so the result does not depend on the locale.
        const auto lower = [](char ch) {
            return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
        };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The refusal of a cell as the grid refuses the text of its box ("Maximum allowed value:
// 255" for an own address of 300); empty when the grid takes it or the column has no rule.
std::string RuleRefusal(const Column& column, const std::string& cell) {
    // Only byte columns are looked up; for the others the empty result leaves the verdict to
    // StoreCell.
    const FieldRule* rule = column.kind == ColumnKind::Byte ? FindFieldRule(column.name) : nullptr;
    if (!rule) {
        return {};
    }
    const FieldCheck check = ValidateField(cell, rule->number, false);
    return check.accepted ? std::string() : check.message;
}

bool ValidUnitName(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (const char ch : name) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters without the cast; with it, names in UTF-8 are accepted.
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) {
            return false;
        }
    }
    return true;
}

} // namespace

bool RosterMaySet(const Column& column) {
    return column.kind != ColumnKind::Ticks && column.kind != ColumnKind::ChannelNo;
}

RosterParse ParseRoster(std::string_view text) {
    RosterParse parse;
    // Left in place, the mark would become part of the first heading, which would then fail the
    // comparison with Unit.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3); // a spreadsheet's byte-order mark
    }
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    if (!SplitCsv(text, rows, lines, parse.error)) {
        return parse;
    }
    if (rows.empty()) {
        parse.error = "the roster is empty: a header row, then one row per unit";
        return parse;
    }
    // SplitCsv drops blank rows; each row is named by the line of the file it begins on.
    const auto& header = rows.front();
    const int headerLine = lines.front();
    if (!SameLetters(Trimmed(header.front()), kUnitHeading)) {
        parse.error = LinePrefix(headerLine) + "the first column is headed Unit";
        return parse;
    }
    std::set<std::pair<int, std::string>> seen;
    for (std::size_t i = 1; i < header.size(); ++i) {
        RosterColumn column;
        if (!ParseHeading(Trimmed(header[i]), column, parse.error)) {
            parse.error = LinePrefix(headerLine) + parse.error;
            return parse;
        }
        // The key pairs channel and column, so "ItsAdr" (-1) and "Channel3.ItsAdr" (2) may stand
        // side by side, while a second "Channel3.ItsAdr" is refused.
        if (!seen.insert({column.channel, column.column->name}).second) {
            parse.error = LinePrefix(headerLine) + "column " + column.heading + " given twice";
            return parse;
        }
        parse.roster.columns.push_back(column);
    }
    std::set<std::string> names;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const int line = lines[r];
        const auto& row = rows[r];
        // Equal lengths keep cells and columns in step: a header of four cells gives three
        // columns, and each unit then has three cells.
        if (row.size() != header.size()) {
            parse.error = LinePrefix(line) + std::to_string(row.size()) +
                          " cells, the header has " + std::to_string(header.size());
            return parse;
        }
        RosterUnit unit;
        unit.name = Trimmed(row.front());
        unit.line = line;
        if (!ValidUnitName(unit.name)) {
            parse.error = LinePrefix(line) + "every unit needs a name (no control characters)";
            return parse;
        }
        // Names are compared after trimming but with their case, so "Pump" and "pump" are two
        // units.
        if (!names.insert(unit.name).second) {
            parse.error = LinePrefix(line) + "unit " + unit.name + " given twice";
            return parse;
        }
        for (std::size_t i = 1; i < row.size(); ++i) {
            unit.cells.push_back(Trimmed(row[i]));
        }
        parse.roster.units.push_back(std::move(unit));
    }
    if (parse.roster.units.empty()) {
        parse.error = "the roster names no unit";
    }
    return parse;
}

std::string DescribeUnitProblem(const UnitProblem& problem) {
    std::string text = "unit " + problem.unit + " (line " + std::to_string(problem.line) + ")";
    // A problem without a column concerns the whole unit, such as a duplicate configuration, so
    // neither channel nor column is named.
    if (problem.problem.column.empty()) {
        return text + ": " + problem.problem.message;
    }
    text += ", ";
    if (problem.problem.channel < 0) {
        return text + "every channel, " + problem.problem.column + ": " + problem.problem.message;
    }
    return text + DescribeProblem(problem.problem);
}

RosterPlan PlanRoster(const Configuration& base, const Roster& roster) {
    RosterPlan plan;
    // The columns of every channel first, then those of one channel: a channel's own value
    // wins whatever the order of the columns.
    std::vector<std::size_t> order;
    // With the headings Channel2.TarAdr, TarAdr the order becomes 1, 0: the common value is stored
    // first and channel 2 is then overwritten with its own.
    for (const bool everyChannel : {true, false}) {
        for (std::size_t i = 0; i < roster.columns.size(); ++i) {
            if ((roster.columns[i].channel < 0) == everyChannel) {
                order.push_back(i);
            }
        }
    }
    for (const RosterUnit& unit : roster.units) {
        // Each unit starts from a fresh copy of the template, so no cell of one unit carries over
        // to the next.
        Configuration config = base;
        std::vector<FieldProblem> problems;
        for (const std::size_t i : order) {
            if (i >= unit.cells.size()) {
                continue;
            }
            const RosterColumn& column = roster.columns[i];
            const std::string& cell = unit.cells[i];
            if (cell.empty()) {
                continue; // the template's value
            }
            // Channel -1 spans 0 to kChannelCount - 1; a single channel is a span of one, 2 to 2
            // for Channel3.
            const int first = column.channel < 0 ? 0 : column.channel;
            const int last = column.channel < 0 ? kChannelCount - 1 : column.channel;
            std::string refusal = RuleRefusal(*column.column, cell);
            // Stops at the first refusal, so a bad cell in a column for every channel is reported
            // once, not once per channel.
            for (int c = first; c <= last && refusal.empty(); ++c) {
                refusal = StoreCell(config, c, *column.column, cell);
            }
            if (!refusal.empty()) {
                problems.push_back({column.channel, column.column->name, refusal});
            }
        }
        // The whole configuration is checked only when every cell was stored; otherwise the
        // template's values would still stand in place of the refused ones.
        if (problems.empty()) {
            problems = CheckConfiguration(config);
        }
        for (FieldProblem& problem : problems) {
            plan.problems.push_back({unit.name, unit.line, std::move(problem)});
        }
        // Moving the problems out above leaves the vector's size unchanged, so this still tells
        // whether the unit had any.
        if (problems.empty()) {
            const Configuration written = WriteForm(config);
            // Compares the form to be written, by band and records, with each earlier unit that
            // passed its checks. Of three equal units the second is reported once and the third
            // twice, since a duplicate is still added to the plan.
            for (const UnitPlan& earlier : plan.units) {
                if (earlier.config.band == written.band &&
                    earlier.config.records == written.records) {
                    plan.problems.push_back(
                        {unit.name,
                         unit.line,
                         {-1, "", "the same configuration as unit " + earlier.name}});
                }
            }
            plan.units.push_back({unit.name, written});
        }
    }
    return plan;
}

} // namespace qz4t
