#pragma once
// What one channel's row of the grid shows, apart from its frequencies: the texts of its boxes,
// the ticks of its options and which of its controls can be used; and how it changes. A box
// set to a new value runs its option rule at once, nested, as the user's click does; filling
// the row from the table runs the same steps in the same order. The grid only paints a row;
// the window's table takes back what the row shows (RowToTable).

#include "core/model/ChannelTable.h"
#include "core/model/RowConversion.h"

#include <array>
#include <optional>
#include <string>

namespace qz4t {

// A row with every box empty and every option unticked, as the grid starts.
inline ChannelRow BlankRow() {
    ChannelRow row;
    row.baudDte = std::string();
    row.parity = std::string();
    row.baudRadio = std::string();
    return row;
}

struct GridRow {
    // The texts and ticks. The code boxes (DTE rate, parity, radio rate) always hold a text
    // here: what the box shows, which a code without text leaves as it was.
    ChannelRow row = BlankRow();
    // Enabled states, by option box, and of the text boxes that the rules switch.
    OptionTicks optionEnabled{true, true, true, true, true, true, true, true};
    bool repeatEnabled = true;
    bool sysCodeEnabled = true;
    bool tarAdrEnabled = true;
    bool digAdrEnabled = true;
    // While an address option fixes the addresses: the system code, target and digipeater
    // the table held before, which unticking it puts back. The table takes the fixed ones at
    // once, so this is where the channel's own addresses wait.
    std::optional<std::array<std::string, 3>> heldAddresses;
};

// What the rules may read of the window: the table (the addresses a rule puts back) and
// whether service mode lets the reserved system codes stand.
struct RowContext {
    const ChannelTable& table;
    int channel;
    bool serviceMode = false;
};

// A check box set to `ticked` (by the user, a rule or the fill): nothing when it already is;
// otherwise its option rule runs, and any box the rule changes runs its own, before the next
// step.
void SetOption(GridRow& row, OptionBox box, bool ticked, const RowContext& context);

// The system code box set to `text`; outside service mode a reserved code turns into "63".
void SetSysCode(GridRow& row, const std::string& text, const RowContext& context);

// The row filled from the table (the steps of TableToForm but the frequencies): the texts,
// the ticks one after the other with their rules, the mode rules, the fixed addresses.
void FillRow(GridRow& row, const RowContext& context);

// The parity label pressed: N, E, O in turn; another caption stays. True when it changed.
bool PressParity(GridRow& row);

} // namespace qz4t
