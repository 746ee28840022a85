/*
 * Prepares a link test and prints its result. LinkTestOrderOf fills the order from one channel of
 * a configuration, or from defaults when there is none. PrintLinkTestFigures writes the figures
 * either as one line of JSON or as lines of a label, a tab and a value.
 */
#include "cli/CliLinkTest.h"

#include "core/files/ConfigDocument.h"
#include "core/model/ChannelTable.h"
#include "core/provision/AuditLog.h"

#include <string>

using namespace qz4t;

LinkTestOrder LinkTestOrderOf(int target, long long frames, const Configuration* config,
                              int channel) {
    LinkTestOrder order;
    order.target = target;
    order.frames = frames;
    // Without a configuration only the radio baud rate is filled in, from a default
    // configuration's first channel; the other fields keep the order's own defaults.
    if (config == nullptr) {
        order.baudRadio = TableOf(DefaultConfiguration(3)).at(0, BaudRadioField);
        return order;
    }
    const ChannelTable table = TableOf(*config);
    // Channels count from 1 and table rows from 0, so channel 1 reads row 0, and `channel` must be
    // at least 1 here. The mask keeps the low six bits: 0x45 becomes 0x05.
    order.sysCode = table.at(channel - 1, SysCodeField) & 0x3F;
    order.pwSavOff = table.at(channel - 1, PwSavOffField);
    order.baudRadio = table.at(channel - 1, BaudRadioField);
    return order;
}

void PrintLinkTestFigures(std::ostream& out, const LinkTestOrder& order,
                          const LinkTestFigures& figures, bool json) {
    const LinkTestStatistics& stats = figures.statistics;
    const std::optional<long long> roundTrip = stats.lastRoundTripMs();
    if (json) {
        // A figure that does not exist yet becomes a bare null, which keeps the line valid JSON.
        const auto number = [](const std::optional<double>& percent) {
            return percent ? PercentNumber(percent) : std::string("null");
        };
        out << "{\"target\": " << order.target << ", \"sent\": " << figures.sent
            << ", \"received\": " << figures.received
            << ", \"lostPercent\": " << number(stats.lostPercent())
            << ", \"recentLostPercent\": " << number(stats.recentLostPercent())
            << ", \"roundTripMs\": "
            << (roundTrip ? std::to_string(*roundTrip) : std::string("null")) << "}\n";
        return;
    }
    out << "Sent frame\t" << figures.sent << "\n"
        << "Received frame\t" << figures.received << "\n"
        << "Lost, whole test\t" << PercentText(stats.lostPercent()) << "\n"
        << "Lost, last " << LinkTestStatistics::kRecentFrames << "\t"
        << PercentText(stats.recentLostPercent()) << "\n"
        << "Round trip\t" << (roundTrip ? std::to_string(*roundTrip) + " ms" : std::string("-"))
        << "\n";
}
