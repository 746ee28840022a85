/*
 * Judges a complete configuration by the rules that the grid applies box by box, and prepares the
 * bytes to be sent. CheckConfiguration walks the channels, turns stored bytes back into text for
 * ValidateField and the code tables, and collects each refusal instead of stopping at the first.
 * WriteForm then derives dependent bytes on a copy. The two are independent: the check changes
 * nothing, and WriteForm does not check.
 */
#include "core/editor/ConfigChecks.h"

#include "core/editor/FieldRules.h"
#include "core/model/Bands.h"
#include "core/model/Codes.h"
#include "core/model/FrequencyCoding.h"
#include "core/model/PowerSave.h"

#include <cmath>
#include <string>

namespace qz4t {

namespace {

// Gathers the six consecutive bytes of one side and decodes them to kHz. The result depends on
// config.band, since the same bytes are read against the band.
double LoadFrequencyOf(const Configuration& config, int channel, Side side) {
    std::array<std::uint8_t, 6> bytes{};
    const int first = FirstFrequencyField(side);
    for (int i = 0; i < 6; ++i) {
        bytes[static_cast<std::size_t>(i)] = config.at(channel, first + i);
    }
    return DecodeFrequency(bytes, config.band, side);
}

// The text of a byte checked as the grid checks it when its box is left.
void CheckByte(const Configuration& config, int channel, int field, int fieldNumber,
               std::vector<FieldProblem>& problems) {
    // The rule is used without a null test, so fieldNumber must be one that kRules holds. It is
    // the grid's number, while field is the position in the record.
    const FieldRule* rule = FindFieldRule(fieldNumber);
    const std::string text = std::to_string(config.at(channel, field));
    // With service mode off, a stored system code of 64 to 255 is refused here although it fits
    // the byte.
    const FieldCheck check = ValidateField(text, fieldNumber, false);
    if (!check.accepted) {
        problems.push_back({channel, rule->column, check.message});
    } else if (ReplaceEmptyText(text, fieldNumber) != text) {
        // The grid turns an own or target address of 0 into 1: 0 is no address.
        problems.push_back({channel, rule->column, "Allowed value: number from 1 to 255"});
    }
}

// Reports at most one problem for a side: either the bytes give no exact raster frequency, or the
// frequency needs clamping to the band.
void CheckFrequency(const Configuration& config, int channel, Side side,
                    std::vector<FieldProblem>& problems) {
    const Column* column = FindColumn(side == Side::Rx ? "RxFreq" : "TxFreq");
    const std::string text = CellText(config, channel, *column);
    // CellText writes "#" and hex digits when the bytes do not survive decoding and encoding
    // again. Such bytes have no frequency to compare with the band, hence the early return.
    if (!text.empty() && text.front() == '#') {
        problems.push_back({channel, column->name,
                            "Synthesizer bytes of no frequency on the 6.25 kHz raster of band " +
                                std::to_string(config.band)});
        return;
    }
    const double khz = LoadFrequencyOf(config, channel, side);
    const NormalizedFrequency normalized = NormalizeFrequency(khz, config.band);
    if (normalized.clamp != Clamp::None) {
        problems.push_back({channel, column->name,
                            std::string(ClampMessage(normalized.clamp)) + " (" + text + ")"});
    }
}

} // namespace

std::vector<FieldProblem> CheckConfiguration(const Configuration& config) {
    std::vector<FieldProblem> problems;
    for (int c = 0; c < kChannelCount; ++c) {
        const int number = config.at(c, ChannelNumber);
        // The stored number counts from 0 like c, whereas DescribeProblem shows channels from 1:
        // the record shown as channel 3 must hold 2.
        if (number != c) {
            problems.push_back({c, "ChannelNumber",
                                "The record's channel number is " + std::to_string(number) +
                                    ", not " + std::to_string(c)});
        }
        CheckByte(config, c, SysCodeField, SysCodeFieldNo, problems);
        CheckFrequency(config, c, Side::Rx, problems);
        CheckFrequency(config, c, Side::Tx, problems);

        const int format = config.at(c, DteFormat);
        // One byte carries two codes: the DTE rate in the low four bits and the parity in the high
        // four. 0x21 is rate code 1 with parity code 2.
        if (!DteBaudText(format & 0x0F)) {
            problems.push_back({c, "BaudDte", FindFieldRule(BaudDteFieldNo)->message});
        }
        if (!ParityText(format >> 4)) {
            problems.push_back({c, "ParityLabel", "Incorrect Parameter, allowed value: N,E,O"});
        }
        const auto radio = RadioBaudText(config.at(c, BaudRadioField));
        // 7200 has a code and can be stored from a file, but the grid's rule admits only 2400,
        // 3600 and 4800, so it is refused separately.
        if (!radio || *radio == "7200") {
            problems.push_back({c, "BaudRadio", FindFieldRule(BaudRadioFieldNo)->message});
        }
        // TimeDtx, DigAdr, Repeat and PwSava are not checked here, because their limit is 255 and
        // a byte cannot exceed it.
        CheckByte(config, c, ItsAdrField, ItsAdrFieldNo, problems);
        CheckByte(config, c, TarAdrField, TarAdrFieldNo, problems);
        CheckByte(config, c, PwSavOffField, PwSavOffFieldNo, problems);

        // The option rules: what a ticked box clears or fixes must be so.
        const int options = config.at(c, ChannelOptions);
        auto ticked = [&](std::uint8_t bit) { return (options & bit) != 0; };
        auto excluded = [&](const char* column, const char* by) {
            problems.push_back({c, column, std::string("Not allowed together with ") + by});
        };
        if (ticked(BroadBit)) {
            if (ticked(AckBit)) {
                excluded("Ack", "Broad");
            }
            if (ticked(EchoBit)) {
                excluded("Echo", "Broad");
            }
            if (ticked(Add2DteBit)) {
                excluded("Add2Dte", "Broad");
            }
            if (ticked(RxAddForTxBit)) {
                excluded("RxAddForTx", "Broad");
            }
        }
        // Tested apart from Broad, so a channel with Broad, Echo and Ack ticked gets two entries
        // for Ack, one for each conflict.
        if (ticked(EchoBit) && ticked(AckBit)) {
            excluded("Ack", "Echo");
        }
        if (ticked(Nak2DteBit) && !ticked(AckBit)) {
            problems.push_back({c, "Nak2Dte", "Allowed only together with Ack"});
        }
        auto fixed = [&](const char* column, int field, int value, const char* by) {
            if (config.at(c, field) != value) {
                problems.push_back(
                    {c, column, std::string("Must be ") + std::to_string(value) + " with " + by});
            }
        };
        if (ticked(AddFromDteBit)) {
            if (ticked(RxAddForTxBit)) {
                excluded("RxAddForTx", "AddFromDte");
            }
            fixed("SysCode", SysCodeField, 1, "AddFromDte");
            fixed("TarAdr", TarAdrField, 2, "AddFromDte");
            fixed("DigAdr", DigAdrField, 0, "AddFromDte");
        } else if (ticked(RxAddForTxBit)) {
            // Reached only without AddFromDte, which already demands the same TarAdr and DigAdr.
            // With both options ticked, the conflict is reported once and the addresses are not
            // listed twice.
            fixed("TarAdr", TarAdrField, 2, "RxAddForTx");
            fixed("DigAdr", DigAdrField, 0, "RxAddForTx");
        }
    }
    return problems;
}

// Works on a copy, so the caller's configuration keeps its Repeat and ticks. Applying it a second
// time changes nothing, since the bytes it reads are not among those it writes.
Configuration WriteForm(const Configuration& config) {
    Configuration out = config;
    for (int c = 0; c < kChannelCount; ++c) {
        if ((out.at(c, ChannelOptions) & AckBit) == 0) {
            out.set(c, RepeatField, 0);
        }
        // The ticks stored in the input are ignored and computed anew from the radio rate code and
        // PwSavOff, then split over two fields.
        const int ticks = PowerSaveTicks(out.at(c, BaudRadioField), out.at(c, PwSavOffField));
        const auto [high, low] = PowerSaveBytes(ticks);
        out.set(c, PwSavTicksHigh, high);
        out.set(c, PwSavTicksLow, low);
    }
    return out;
}

} // namespace qz4t
