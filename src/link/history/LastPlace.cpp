/*
 * Fills a sheet link either from one transfer or from the history. The history search walks the
 * entries from the back and stops at the first one that completed and holds the same band and
 * records as the given configuration.
 */
#include "link/history/LastPlace.h"

#include "link/history/HistoryStore.h"

qz4t::SheetLink PlaceOf(const LinkTransfer& transfer) {
    qz4t::SheetLink link;
    link.known = true;
    link.read = transfer.direction == LinkTransfer::Direction::Read;
    link.port = transfer.portNumber;
    link.remote = transfer.remote;
    link.system = transfer.remoteSystem;
    link.digipeaters = transfer.digipeaters;
    link.target = transfer.remoteTarget;
    return link;
}

qz4t::SheetLink LastPlaceOf(const HistoryStore& history, const qz4t::Configuration& config) {
    qz4t::SheetLink link;
    const std::vector<HistoryEntry>& entries = history.entries();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->outcome != LinkTransfer::Outcome::Complete) {
            continue;
        }
        // An entry can yield no configuration, so this is tested before the comparison
        // dereferences it.
        const auto held = entry->configuration();
        if (!held || held->band != config.band || held->records != config.records) {
            continue;
        }
        link.known = true;
        link.read = entry->direction == LinkTransfer::Direction::Read;
        link.port = entry->port;
        link.remote = entry->remote;
        link.system = entry->remoteSystem;
        link.digipeaters = entry->digipeaters;
        link.target = entry->remoteTarget;
        break;
    }
    // With no match the link is returned as constructed, since known is set only for a matching
    // entry.
    return link;
}
