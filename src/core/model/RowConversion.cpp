/*
 * Moves a channel between its bytes in the table and the texts and ticks of an editor row, and
 * works out which option boxes exclude each other. RowFromTable and RowToTable are the two
 * directions. RowToTable writes neither the power-save ticks nor the checksum, so EncodePowerSave
 * has to follow it, and StoreChecksum comes after both. The mode rules change nothing themselves;
 * they return steps for the caller to carry out in order.
 */
#include "core/model/RowConversion.h"

#include "core/model/Codes.h"
#include "core/model/PowerSave.h"
#include "core/model/TextHelpers.h"

#include <cmath>

namespace qz4t {

namespace {

// Copies the view into a string, because the row keeps its own text; a missing text stays missing.
std::optional<std::string> Owned(std::optional<std::string_view> text) {
    if (!text) {
        return std::nullopt;
    }
    return std::string(*text);
}

std::string Decimal(const ChannelTable& table, int channel, int field) {
    return std::to_string(table.at(channel, field));
}

void StoreNumber(ChannelTable& table, int channel, int field, const std::string& text) {
    // The value is rounded to a whole number before the range test, so 255.4 is stored as 255,
    // while 256 leaves the field as it was.
    const double value = std::nearbyint(NumericValue(text));
    if (value < 0 || value > 255) {
        // The table holds one byte: such a value is left out rather than wrapped (the
        // editor's checks refuse it before it gets here).
        return;
    }
    table.set(channel, field, static_cast<std::uint8_t>(value));
}

constexpr std::size_t Index(OptionBox box) {
    return static_cast<std::size_t>(box);
}

} // namespace

ChannelRow RowFromTable(const ChannelTable& table, int c) {
    ChannelRow row;
    // Field 18 packs two codes: 0x26 is parity code 2 ("O") and baud code 6 ("9600"). A nibble
    // without a table entry gives a row without that text.
    const int format = table.at(c, DteFormat);
    row.baudDte = Owned(DteBaudText(format & 0x0F));
    row.parity = Owned(ParityText(format >> 4));
    row.baudRadio = Owned(RadioBaudText(table.at(c, BaudRadioField)));
    row.sysCode = Decimal(table, c, SysCodeField);
    row.itsAdr = Decimal(table, c, ItsAdrField);
    row.tarAdr = Decimal(table, c, TarAdrField);
    row.digAdr = Decimal(table, c, DigAdrField);
    row.timeDtx = Decimal(table, c, TimeDtxField);
    row.repeat = Decimal(table, c, RepeatField);
    row.pwSavOff = Decimal(table, c, PwSavOffField);
    row.pwSava = Decimal(table, c, PwSavaField);
    const int options = table.at(c, ChannelOptions);
    for (int bit = 0; bit < kOptionBoxes; ++bit) {
        // Box numbers equal bit numbers, so options[1] is AckBit (0x02). RowToTable relies on the
        // same order.
        row.options[static_cast<std::size_t>(bit)] = ((options >> bit) & 1) != 0;
    }
    return row;
}

void RowToTable(ChannelTable& table, int c, const ChannelRow& row) {
    StoreNumber(table, c, SysCodeField, row.sysCode);
    StoreNumber(table, c, ItsAdrField, row.itsAdr);
    StoreNumber(table, c, TarAdrField, row.tarAdr);
    StoreNumber(table, c, DigAdrField, row.digAdr);
    if (const auto code = DteBaudCode(row.baudDte.value_or(std::string()))) {
        // Each of the two writes to field 18 keeps the other's nibble: 0x26 with "19200" becomes
        // 0x27, and parity "E" then makes it 0x17. A text without a code leaves its nibble alone,
        // so an unknown code in the record survives.
        table.set(c, DteFormat, static_cast<std::uint8_t>((table.at(c, DteFormat) & 0xF0) | *code));
    }
    if (const auto code = ParityCode(row.parity.value_or(std::string()))) {
        table.set(c, DteFormat,
                  static_cast<std::uint8_t>((table.at(c, DteFormat) & 0x0F) | (*code << 4)));
    }
    if (const auto code = RadioBaudCode(row.baudRadio.value_or(std::string()))) {
        table.set(c, BaudRadioField, static_cast<std::uint8_t>(*code));
    }
    int options = 0;
    for (int bit = 0; bit < kOptionBoxes; ++bit) {
        if (row.options[static_cast<std::size_t>(bit)]) {
            options |= 1 << bit;
        }
    }
    table.set(c, ChannelOptions, static_cast<std::uint8_t>(options));
    // Repeats go with Ack: without it the field is forced to 0 whatever the row's text says, and
    // the former number is lost from the table.
    if (options & AckBit) {
        StoreNumber(table, c, RepeatField, row.repeat);
    } else {
        table.set(c, RepeatField, 0);
    }
    StoreNumber(table, c, TimeDtxField, row.timeDtx);
    StoreNumber(table, c, PwSavOffField, row.pwSavOff);
    StoreNumber(table, c, PwSavaField, row.pwSava);
}

void EncodePowerSave(ChannelTable& table, int c, std::string_view pwSavOffText) {
    // The radio rate is read from the table, not from the row, so it must already be stored there.
    // With radio code 2 and an OFF time of 10 the count is 160 + 160 = 320, which goes into the
    // fields as 1 and 64.
    const int ticks = PowerSaveTicks(table.at(c, BaudRadioField), NumericValue(pwSavOffText));
    const auto [high, low] = PowerSaveBytes(ticks);
    table.set(c, PwSavTicksHigh, high);
    table.set(c, PwSavTicksLow, low);
}

// Gives the steps that follow a change of one box. Broad, Ack and Echo exclude each other: ticking
// one clears and disables the other two, and unticking it enables them again.
std::vector<ModeStep> ModeRule(OptionBox changed, bool ticked) {
    using S = ModeStep;
    switch (changed) {
    case OptionBox::Broad:
        if (ticked) {
            return {{S::ClearAndDisable, OptionBox::Ack},
                    {S::RepeatOff},
                    {S::ClearAndDisable, OptionBox::Nak2Dte},
                    {S::ClearAndDisable, OptionBox::Echo},
                    {S::ClearAndDisable, OptionBox::Add2Dte},
                    {S::ClearAndDisable, OptionBox::RxAddForTx}};
        }
        // Nak2Dte is not enabled here, because it depends on Ack, which is still clear at this
        // point; the rule of a ticked Ack enables it.
        return {{S::Enable, OptionBox::Ack},
                {S::Enable, OptionBox::Echo},
                {S::Enable, OptionBox::Add2Dte},
                {S::Enable, OptionBox::RxAddForTx}};
    case OptionBox::Ack:
        if (ticked) {
            return {{S::ClearAndDisable, OptionBox::Broad},
                    {S::ClearAndDisable, OptionBox::Echo},
                    {S::Enable, OptionBox::Nak2Dte},
                    {S::RepeatOn}};
        }
        return {{S::Enable, OptionBox::Broad},
                {S::Enable, OptionBox::Echo},
                {S::ClearAndDisable, OptionBox::Nak2Dte},
                {S::RepeatOff}};
    case OptionBox::Echo:
        if (ticked) {
            return {{S::ClearAndDisable, OptionBox::Broad},
                    {S::ClearAndDisable, OptionBox::Ack},
                    {S::RepeatOff},
                    {S::ClearAndDisable, OptionBox::Nak2Dte}};
        }
        return {{S::Enable, OptionBox::Broad}, {S::Enable, OptionBox::Ack}};
    // The remaining boxes affect no others, so changing them calls for no steps.
    default:
        return {};
    }
}

std::vector<ModeStep> ModeRulesFor(const OptionTicks& ticks) {
    // The ticked box stays usable; the others follow its rule. With none of the three ticked
    // it is the rule of an unticked Ack.
    for (OptionBox box : {OptionBox::Broad, OptionBox::Echo}) {
        // Broad is looked at before Echo, and both before Ack, so if a record has several of them
        // set the first one found decides and its rule clears the others.
        if (ticks[Index(box)]) {
            // The rule of a box does not mention the box itself, which may still be disabled from
            // the channel shown before, so it is enabled first.
            std::vector<ModeStep> steps{{ModeStep::Enable, box}};
            const std::vector<ModeStep> rule = ModeRule(box, true);
            steps.insert(steps.end(), rule.begin(), rule.end());
            return steps;
        }
    }
    return ModeRule(OptionBox::Ack, ticks[Index(OptionBox::Ack)]);
}

} // namespace qz4t
