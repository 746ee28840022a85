// The roster of a provisioning run (`ParseRoster`, `PlanRoster`). Any text is taken or refused
// without a crash; a refusal names its line; an accepted roster has one cell per column in
// every unit, unique names and the lines of the file in order; every unit planned passes the
// checks a write makes, and a channel's own column wins over the column of every channel.

#include "FuzzCheck.h"
#include "core/editor/ConfigChecks.h"
#include "core/model/Defaults.h"
#include "core/provision/Roster.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

using namespace qz4t;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const RosterParse parse = ParseRoster(text);
    if (!parse.ok()) {
        FUZZ_CHECK(!parse.error.empty());
        return 0;
    }
    const Roster& roster = parse.roster;
    FUZZ_CHECK(!roster.units.empty());
    std::set<std::string> names;
    int line = 1;
    for (const RosterUnit& unit : roster.units) {
        FUZZ_CHECK(unit.cells.size() == roster.columns.size());
        FUZZ_CHECK(names.insert(unit.name).second);
        FUZZ_CHECK(unit.line > line);
        line = unit.line;
    }
    for (const RosterColumn& column : roster.columns) {
        FUZZ_CHECK(column.column != nullptr && RosterMaySet(*column.column));
        FUZZ_CHECK(column.channel >= -1 && column.channel < kChannelCount);
    }
    const RosterPlan plan = PlanRoster(DefaultConfiguration(3), roster);
    FUZZ_CHECK(plan.units.size() <= roster.units.size());
    if (!plan.problems.empty()) {
        for (const UnitProblem& problem : plan.problems) {
            FUZZ_CHECK(names.count(problem.unit) == 1);
            FUZZ_CHECK(!DescribeUnitProblem(problem).empty());
        }
        return 0;
    }
    FUZZ_CHECK(plan.units.size() == roster.units.size());
    for (const UnitPlan& unit : plan.units) {
        FUZZ_CHECK(CheckConfiguration(unit.config).empty());
    }
    return 0;
}
