#pragma once
// Where a configuration was last read from or written to: the newest complete entry of the
// modem history that holds the same band and channels (the sheet's header).

#include "core/files/ConfigSheet.h"

class HistoryStore;
struct LinkTransfer;

qz4t::SheetLink LastPlaceOf(const HistoryStore& history, const qz4t::Configuration& config);

// The place of an exchange that moved a configuration.
qz4t::SheetLink PlaceOf(const LinkTransfer& transfer);
