#include "core/editor/GridRow.h"

#include "core/editor/FieldRules.h"
#include "core/model/Codes.h"

#include <cstddef>
#include <vector>

namespace qz4t {

namespace {

constexpr std::size_t Index(OptionBox box) {
    return static_cast<std::size_t>(box);
}

std::string Decimal(const RowContext& context, int field) {
    return std::to_string(context.table.at(context.channel, field));
}

void ClearAndDisable(GridRow& row, OptionBox box, const RowContext& context) {
    SetOption(row, box, false, context);
    row.optionEnabled[Index(box)] = false;
}

void ApplySteps(GridRow& row, const std::vector<ModeStep>& steps, const RowContext& context) {
    for (const ModeStep& step : steps) {
        switch (step.action) {
        case ModeStep::ClearAndDisable:
            ClearAndDisable(row, step.box, context);
            break;
        case ModeStep::Enable:
            row.optionEnabled[Index(step.box)] = true;
            break;
        case ModeStep::RepeatOff:
            row.row.repeat = "0";
            row.repeatEnabled = false;
            break;
        case ModeStep::RepeatOn:
            row.repeatEnabled = true;
            break;
        }
    }
}

// The addresses a channel uses when the DTE sends them: system code 1, target 2, digipeater 0.
void FixAddressesFromDte(GridRow& row, const RowContext& context) {
    ClearAndDisable(row, OptionBox::RxAddForTx, context);
    SetSysCode(row, "1", context);
    row.row.tarAdr = "2";
    row.row.digAdr = "0";
    row.sysCodeEnabled = false;
    row.tarAdrEnabled = false;
    row.digAdrEnabled = false;
}

// The addresses a channel uses when it answers the last sender: target 2, digipeater 0.
void FixAddressesForReceivedAddress(GridRow& row, const RowContext& context) {
    ClearAndDisable(row, OptionBox::AddFromDte, context);
    row.row.tarAdr = "2";
    row.row.digAdr = "0";
    row.tarAdrEnabled = false;
    row.digAdrEnabled = false;
}

// The addresses of the table, as the boxes show them: system code, target, digipeater.
std::array<std::string, 3> TableAddresses(const RowContext& context) {
    return {Decimal(context, SysCodeField), Decimal(context, TarAdrField),
            Decimal(context, DigAdrField)};
}

bool AddressesFixed(const GridRow& row) {
    return row.row.options[Index(OptionBox::AddFromDte)] ||
           row.row.options[Index(OptionBox::RxAddForTx)];
}

void AddressRule(GridRow& row, OptionBox box, bool ticked, const RowContext& context) {
    const bool fromDte = box == OptionBox::AddFromDte;
    if (ticked) {
        if (!row.heldAddresses) {
            row.heldAddresses = TableAddresses(context);
        }
        fromDte ? FixAddressesFromDte(row, context) : FixAddressesForReceivedAddress(row, context);
        return;
    }
    // The addresses the table held before they were fixed, which may differ from what the
    // boxes showed before.
    const std::array<std::string, 3> own = row.heldAddresses.value_or(TableAddresses(context));
    row.optionEnabled[Index(fromDte ? OptionBox::RxAddForTx : OptionBox::AddFromDte)] = true;
    if (fromDte) {
        row.sysCodeEnabled = true;
    }
    row.tarAdrEnabled = true;
    row.digAdrEnabled = true;
    if (fromDte) {
        SetSysCode(row, own[0], context);
    }
    row.row.tarAdr = own[1];
    row.row.digAdr = own[2];
    if (!AddressesFixed(row)) {
        row.heldAddresses.reset();
    }
}

} // namespace

void SetSysCode(GridRow& row, const std::string& text, const RowContext& context) {
    const auto replacement = ReservedSysCodeReplacement(text, context.serviceMode);
    row.row.sysCode = replacement ? *replacement : text;
}

void SetOption(GridRow& row, OptionBox box, bool ticked, const RowContext& context) {
    bool& tick = row.row.options[Index(box)];
    if (tick == ticked) {
        return;
    }
    tick = ticked;
    switch (box) {
    case OptionBox::Broad:
    case OptionBox::Ack:
    case OptionBox::Echo:
        ApplySteps(row, ModeRule(box, ticked), context);
        break;
    case OptionBox::AddFromDte:
    case OptionBox::RxAddForTx:
        AddressRule(row, box, ticked, context);
        break;
    default:
        break; // no rule of its own
    }
}

void FillRow(GridRow& row, const RowContext& context) {
    const ChannelRow shown = RowFromTable(context.table, context.channel);
    row.heldAddresses.reset(); // the addresses of this table, not of the row shown before
    // A code without text leaves the box as it is.
    if (shown.baudDte) {
        row.row.baudDte = shown.baudDte;
    }
    if (shown.parity) {
        row.row.parity = shown.parity;
    }
    if (shown.baudRadio) {
        row.row.baudRadio = shown.baudRadio;
    }
    // Each box's option rule runs as soon as its value changes, before the next bit.
    for (int bit = 0; bit < kOptionBoxes; ++bit) {
        SetOption(row, static_cast<OptionBox>(bit), shown.options[static_cast<std::size_t>(bit)],
                  context);
    }
    row.row.repeat = shown.repeat;
    row.row.timeDtx = shown.timeDtx;
    ApplySteps(row, ModeRulesFor(row.row.options), context);
    SetSysCode(row, shown.sysCode, context);
    row.row.itsAdr = shown.itsAdr;
    row.row.tarAdr = shown.tarAdr;
    row.row.digAdr = shown.digAdr;
    const OptionTicks& ticks = row.row.options;
    if (ticks[Index(OptionBox::AddFromDte)]) {
        FixAddressesFromDte(row, context);
    } else if (ticks[Index(OptionBox::RxAddForTx)]) {
        FixAddressesForReceivedAddress(row, context);
    } else {
        if (ticks[Index(OptionBox::Broad)]) {
            ClearAndDisable(row, OptionBox::RxAddForTx, context);
        } else {
            row.optionEnabled[Index(OptionBox::RxAddForTx)] = true;
        }
        row.sysCodeEnabled = true;
        row.tarAdrEnabled = true;
        row.digAdrEnabled = true;
    }
    row.row.pwSavOff = shown.pwSavOff;
    row.row.pwSava = shown.pwSava;
    // The table's own addresses, put back when the option that fixes them is unticked.
    row.heldAddresses.reset();
    if (AddressesFixed(row)) {
        row.heldAddresses = TableAddresses(context);
    }
}

bool PressParity(GridRow& row) {
    const auto next = NextParity(row.row.parity.value_or(std::string()));
    if (!next) {
        return false;
    }
    row.row.parity = std::string(*next);
    return true;
}

} // namespace qz4t
