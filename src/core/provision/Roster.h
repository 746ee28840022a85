#pragma once
// The roster of a provisioning run: one template configuration, one CSV row per unit with the
// fields in which that unit differs. The first column, headed "Unit", names the unit; every
// other heading is a column of the CSV form ("ItsAdr", "SysCode", "TarAdr" ...), which sets
// that field in every channel, or "ChannelN.Column" ("Channel3.TarAdr"), which sets it in
// channel N (1..8) only. An empty cell keeps the template's value. Each unit's configuration
// is checked with the editor's rules, each refusal named by unit, channel and column.
//
//     Unit,ItsAdr,SysCode,Channel2.TarAdr
//     pump-north,11,4,12
//     pump-south,12,4,11

#include "core/files/ConfigDocument.h"

#include <string>
#include <string_view>
#include <vector>

namespace qz4t {

struct RosterColumn {
    std::string heading; // as written in the header row
    int channel = -1;    // 0..7, or -1: every channel
    const Column* column = nullptr;
};

struct RosterUnit {
    std::string name;
    int line = 0;                   // the unit's line in the file, from 1
    std::vector<std::string> cells; // one per roster column
};

struct Roster {
    std::vector<RosterColumn> columns;
    std::vector<RosterUnit> units;
};

struct RosterParse {
    Roster roster;
    std::string error; // "line 3: ..." when the file cannot be taken as a roster
    bool ok() const { return error.empty(); }
};

// The columns a roster may set: those of the grid (not PwSavTicks nor ChannelNumber, which
// follow from the others).
bool RosterMaySet(const Column& column);

RosterParse ParseRoster(std::string_view text);

// A refusal within one unit: the channel (-1 for a column of every channel refused in each)
// and the column, as FieldProblem names them; no column for the unit as a whole.
struct UnitProblem {
    std::string unit;
    int line = 0;
    FieldProblem problem;
};
// "unit pump-north (line 2), Channel 3, TarAdr: Maximum allowed value: 255"
std::string DescribeUnitProblem(const UnitProblem& problem);

struct UnitPlan {
    std::string name;
    Configuration config; // as the write sends it (WriteForm of the checked configuration)
};

struct RosterPlan {
    std::vector<UnitPlan> units;
    std::vector<UnitProblem> problems; // empty when every unit may be written
};

// The template with each unit's cells, checked as `write` checks a file. Two units that come
// out the same are refused too: their modems could not be told apart.
RosterPlan PlanRoster(const Configuration& base, const Roster& roster);

} // namespace qz4t
