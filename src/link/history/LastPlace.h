#pragma once
// Where a configuration was last read from or written to: the newest complete entry of the
// modem history that holds the same band and channels (the sheet's header).

#include "core/files/ConfigSheet.h"

class HistoryStore;

qz4t::SheetLink LastPlaceOf(const HistoryStore& history, const qz4t::Configuration& config);
