#pragma once
// The pure half of the conversion between the table and the grid: what one channel's row
// shows (the texts of its boxes and the ticks of its options, frequencies apart) as the table
// holds it, what the table takes back from a row, and the rules between a channel's
// broadcast, acknowledge and echo options as steps that the grid carries out.

#include "core/model/ChannelTable.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz4t {

// A channel's option check boxes, in the order of the option bits 0..7 of field 22.
enum class OptionBox { Broad, Ack, Echo, Nak2Dte, Add2Dte, RxAddForTx, AddFromDte, Cts485 };
constexpr int kOptionBoxes = 8;
using OptionTicks = std::array<bool, kOptionBoxes>;

// What the grid shows of one channel, apart from its frequencies.
struct ChannelRow {
    // Absent when the table's code has no text: the box keeps what it shows.
    std::optional<std::string> baudDte;          // BaudDte (low nibble of field 18)
    std::optional<std::string> parity;           // ParityLabel (high nibble of field 18)
    std::optional<std::string> baudRadio;        // BaudRadio (field 19)
    std::string sysCode, itsAdr, tarAdr, digAdr; // fields 14..17
    std::string timeDtx, repeat;                 // fields 23, 24
    std::string pwSavOff, pwSava;                // fields 25, 26
    OptionTicks options{};                       // field 22
};

// The row as TableToForm shows channel `channel` of the table (numbers in decimal).
ChannelRow RowFromTable(const ChannelTable& table, int channel);

// What the window takes from a row of its grid into fields 14..19 and 22..26 of `channel`: a text
// that is no rate or parity leaves its nibble or field as it is, a number outside 0..255 is left
// out rather than wrapped, and the repetition count is stored only while Ack is ticked (0
// otherwise).
void RowToTable(ChannelTable& table, int channel, const ChannelRow& row);

// Fields 20 and 21 of `channel` from its field 19 and the text of its PwSavOff box.
void EncodePowerSave(ChannelTable& table, int channel, std::string_view pwSavOffText);

// One thing the grid does to a channel's row when an option rule runs. Clearing a box from
// code runs that box's own rule at once, so the steps are carried out in their order.
struct ModeStep {
    enum Action {
        ClearAndDisable, // untick the box, then disable it
        Enable,          // enable the box
        RepeatOff,       // Repeat shows "0" and is disabled
        RepeatOn,        // Repeat enabled
    };
    Action action;
    OptionBox box = OptionBox::Broad; // for ClearAndDisable and Enable
    bool operator==(const ModeStep& other) const {
        return action == other.action && (action >= RepeatOff || box == other.box);
    }
};

// The rule of Broad, Ack or Echo when that box is ticked or unticked: the three exclude each
// other, and the repetition count and NAK to DTE go with Ack. Empty for the other boxes.
std::vector<ModeStep> ModeRule(OptionBox changed, bool ticked);

// ApplyModeRules: the enabled states of a channel's options brought in line with the ticks
// of Broad, Echo and Ack (in that order of precedence), by the same rules.
std::vector<ModeStep> ModeRulesFor(const OptionTicks& ticks);

} // namespace qz4t
