/*
 * Converts a configuration between its raw channel records and the forms people and files use:
 * cell texts, a printed table and the RMN line. Columns() is the shared description that ties this
 * together: CellText reads a cell through it, StoreCell writes one, and ToTableText and
 * Differences walk it in order. Codes or frequencies without a readable text are written as "#"
 * and a raw value, which StoreCell takes back, so no byte is lost on the way. Functions that can
 * fail report it by a message, with an empty one meaning success.
 */
#include "core/files/ConfigDocument.h"

#include "core/editor/FrequencyEntry.h"
#include "core/model/Bands.h"
#include "core/model/Codes.h"
#include "core/model/Defaults.h"
#include "core/model/FrequencyCoding.h"
#include "core/model/PowerSave.h"
#include "core/model/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qz4t {

namespace {

// The ticks occupy two bytes, so the limit is 255 * 256 + 255.
constexpr int kMaxTicks = 65535;
constexpr const char* kBandKey = "band";
constexpr const char* kPortKey = "port";
constexpr const char* kChannelKey = "Channel";

std::size_t idx(int value) {
    return static_cast<std::size_t>(value);
}

// Refuses an empty text, a sign and blanks, so the conversion in WholeNumber starts from digits
// alone.
bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

std::array<std::uint8_t, 6> FrequencyBytes(const Configuration& config, int channel, Side side) {
    std::array<std::uint8_t, 6> bytes{};
    const int first = FirstFrequencyField(side);
    for (int i = 0; i < 6; ++i) {
        bytes[idx(i)] = config.at(channel, first + i);
    }
    return bytes;
}

// The frequency of a text MMM.kkk.hh in Hz when the text is in that form.
std::optional<long long> FrequencyOfText(std::string_view text) {
    // The length test is needed because FrequencySyntaxOk also passes shorter texts, and
    // FrequencyTextHz would read the absent digits as zero. A comma is accepted in place of a
    // point.
    if (text.size() != 10 || !FrequencySyntaxOk(text)) {
        return std::nullopt;
    }
    return FrequencyTextHz(text);
}

// Whether a frequency in Hz, coded for the band, gives exactly these bytes and comes back.
bool CodesExactly(long long hz, int band, Side side, const std::array<std::uint8_t, 6>& bytes) {
    // Both directions must agree: the frequency has to encode to these bytes, and the bytes have
    // to decode to the same whole Hz. One direction alone could hide a rounded frequency or bytes
    // that differ from the normal coding.
    if (EncodeFrequency(static_cast<double>(hz) / 1000.0, band, side) != bytes) {
        return false;
    }
    return std::llround(DecodeFrequency(bytes, band, side) * 1000.0) == hz;
}

// Shows a frequency only if storing that text again would restore the same six bytes; otherwise it
// shows the bytes themselves as "#" and two hex digits for each.
std::string FrequencyCell(const Configuration& config, int channel, Side side) {
    const auto bytes = FrequencyBytes(config, channel, side);
    const long long hz = std::llround(DecodeFrequency(bytes, config.band, side) * 1000.0);
    if (hz > 0 && hz % kRasterHz == 0) {
        const std::string text = FormatFrequencyHz(hz);
        // An unreadable text gives an empty optional, which compares unequal to hz and so leads to
        // the raw form.
        if (FrequencyOfText(text) == hz && CodesExactly(hz, config.band, side, bytes)) {
            return text;
        }
    }
    std::string raw = "#";
    for (const auto byte : bytes) {
        raw += HexByte(byte);
    }
    return raw;
}

// Collects the six bytes first and writes them only after every test has passed, so a refused text
// leaves the channel unchanged. A frequency is coded for config.band, which therefore has to be
// set before the cells are stored.
std::string StoreFrequency(Configuration& config, int channel, Side side, std::string_view text) {
    std::array<std::uint8_t, 6> bytes{};
    // The raw form skips the raster and band tests, so bytes without a valid frequency can still
    // be stored exactly.
    if (!text.empty() && text.front() == '#') {
        const std::string_view digits = text.substr(1);
        if (digits.size() != 12) {
            return "Synthesizer bytes are \"#\" and 12 hexadecimal digits";
        }
        for (std::size_t i = 0; i < 6; ++i) {
            const int high = UpperHexDigitValue(digits[2 * i]);
            const int low = UpperHexDigitValue(digits[2 * i + 1]);
            if (high < 0 || low < 0) {
                return "Synthesizer bytes are \"#\" and 12 hexadecimal digits";
            }
            // Two digits make one byte: "A3" gives 16 * 10 + 3 = 163.
            bytes[i] = static_cast<std::uint8_t>(16 * high + low);
        }
    } else {
        const auto hz = FrequencyOfText(text);
        if (!hz) {
            return "Not a frequency MMM.kkk.hh";
        }
        if (*hz % kRasterHz != 0) {
            return "Frequency not on the 6.25 kHz raster";
        }
        bytes = EncodeFrequency(static_cast<double>(*hz) / 1000.0, config.band, side);
        // The encoder's bytes are decoded again before use, because a frequency that the band
        // cannot represent shows up only as a mismatch.
        if (!CodesExactly(*hz, config.band, side, bytes)) {
            return "Frequency cannot be coded in band " + std::to_string(config.band);
        }
    }
    const int first = FirstFrequencyField(side);
    for (int i = 0; i < 6; ++i) {
        config.set(channel, first + i, bytes[idx(i)]);
    }
    return {};
}

// "#n" for a code without text.
std::optional<int> RawCode(std::string_view text, int max) {
    // A lone "#" is refused. "#7" gives 7, provided max allows it.
    if (text.size() < 2 || text.front() != '#') {
        return std::nullopt;
    }
    return WholeNumber(text.substr(1), max);
}

std::string CodeCell(std::optional<std::string_view> text, int code) {
    return text ? std::string(*text) : "#" + std::to_string(code);
}

// Only these spellings count; an empty cell or "yes" gives no value, which StoreCell reports as an
// error instead of taking it as unticked.
std::optional<bool> FlagOfText(std::string_view text) {
    if (text == "1" || text == "true" || text == "TRUE" || text == "True") {
        return true;
    }
    if (text == "0" || text == "false" || text == "FALSE" || text == "False") {
        return false;
    }
    return std::nullopt;
}

// Uses the rate and PwSavOff stored at this moment, so both must be in place before an empty
// PwSavTicks cell is stored.
int ComputedTicks(const Configuration& config, int channel) {
    return PowerSaveTicks(config.at(channel, BaudRadioField), config.at(channel, PwSavOffField));
}

} // namespace

std::optional<int> WholeNumber(std::string_view text, int max) {
    // Nine digits at most keep the value within a 32-bit int, so std::stoi cannot throw. Leading
    // zeros are accepted within that length: "0010" is 10.
    if (!AllDigits(text) || text.size() > 9) {
        return std::nullopt;
    }
    const int value = std::stoi(std::string(text));
    if (value > max) {
        return std::nullopt;
    }
    return value;
}

std::string RangeMessage(int max) {
    return "Not a whole number from 0 to " + std::to_string(max);
}

std::uint8_t Configuration::at(int channel, int field) const {
    // Field numbers start at 1 and channels at 0, so only the field is shifted.
    return records.at(idx(channel)).at(idx(field - 1));
}

void Configuration::set(int channel, int field, std::uint8_t value) {
    records.at(idx(channel)).at(idx(field - 1)) = value;
}

// Compares raw bytes and includes the port, whereas Differences() compares cell texts and takes
// the port only on request.
bool Configuration::operator==(const Configuration& other) const {
    return band == other.band && port == other.port && records == other.records;
}

Configuration ConfigurationFromTable(const ChannelTable& table, int band, int port) {
    Configuration config;
    config.band = band;
    config.port = port;
    for (int c = 0; c < kChannelCount; ++c) {
        for (int f = 1; f <= kRecordFields; ++f) {
            config.set(c, f, table.at(c, f));
        }
    }
    return config;
}

ChannelTable TableOf(const Configuration& config) {
    ChannelTable table;
    ApplyRecords(table, config.records);
    return table;
}

// The defaults depend on the band; the port is set to 1.
Configuration DefaultConfiguration(int band) {
    ChannelTable table;
    FillDefaults(table, band);
    return ConfigurationFromTable(table, band, 1);
}

const std::vector<Column>& Columns() {
    // Built once and never changed, so the pointers that FindColumn returns stay valid. The order
    // is that of the printed table and the difference list, and it places PwSavTicks after the two
    // fields it is computed from. Several columns share a byte: the flags use ChannelOptions,
    // BaudDte and ParityLabel use DteFormat.
    static const std::vector<Column> columns{
        {"SysCode", ColumnKind::Byte, SysCodeField, 0},
        {"RxFreq", ColumnKind::Frequency, RxCtl1, 0},
        {"TxFreq", ColumnKind::Frequency, TxCtl1, 0},
        {"Broad", ColumnKind::Flag, ChannelOptions, BroadBit},
        {"Cts485", ColumnKind::Flag, ChannelOptions, Cts485Bit},
        {"TimeDtx", ColumnKind::Byte, TimeDtxField, 0},
        {"BaudDte", ColumnKind::DteBaud, DteFormat, 0},
        {"ParityLabel", ColumnKind::Parity, DteFormat, 0},
        {"BaudRadio", ColumnKind::RadioBaud, BaudRadioField, 0},
        {"ItsAdr", ColumnKind::Byte, ItsAdrField, 0},
        {"TarAdr", ColumnKind::Byte, TarAdrField, 0},
        {"DigAdr", ColumnKind::Byte, DigAdrField, 0},
        {"Ack", ColumnKind::Flag, ChannelOptions, AckBit},
        {"Nak2Dte", ColumnKind::Flag, ChannelOptions, Nak2DteBit},
        {"Add2Dte", ColumnKind::Flag, ChannelOptions, Add2DteBit},
        {"RxAddForTx", ColumnKind::Flag, ChannelOptions, RxAddForTxBit},
        {"Echo", ColumnKind::Flag, ChannelOptions, EchoBit},
        {"AddFromDte", ColumnKind::Flag, ChannelOptions, AddFromDteBit},
        {"Repeat", ColumnKind::Byte, RepeatField, 0},
        {"PwSavOff", ColumnKind::Byte, PwSavOffField, 0},
        {"PwSava", ColumnKind::Byte, PwSavaField, 0},
        {"PwSavTicks", ColumnKind::Ticks, PwSavTicksHigh, 0},
        {"ChannelNumber", ColumnKind::ChannelNo, ChannelNumber, 0},
    };
    return columns;
}

const Column* FindColumn(std::string_view name) {
    for (const Column& column : Columns()) {
        if (name == column.name) {
            return &column;
        }
    }
    return nullptr;
}

// The counterpart of StoreCell: the text returned for a cell, stored again in the same channel and
// band, restores its bits.
std::string CellText(const Configuration& config, int channel, const Column& column) {
    const int value = config.at(channel, column.field);
    switch (column.kind) {
    case ColumnKind::Frequency:
        return FrequencyCell(config, channel, column.field == RxCtl1 ? Side::Rx : Side::Tx);
    case ColumnKind::Byte:
        return std::to_string(value);
    case ColumnKind::Flag:
        return (value & column.bit) != 0 ? "1" : "0";
    case ColumnKind::DteBaud:
        // The byte 0x25 holds rate code 5 in its low half and parity code 2 in its high half; each
        // column shows only its own half.
        return CodeCell(DteBaudText(value & 0x0F), value & 0x0F);
    case ColumnKind::Parity:
        return CodeCell(ParityText(value >> 4), value >> 4);
    case ColumnKind::RadioBaud:
        return CodeCell(RadioBaudText(value), value);
    case ColumnKind::Ticks:
        // column.field names the high byte; 1 and 44 give 256 * 1 + 44 = 300.
        return std::to_string(256 * value + config.at(channel, PwSavTicksLow));
    case ColumnKind::ChannelNo:
        // The expected number is shown as an empty text, so only a record with a deviating number
        // stands out. StoreCell reads empty as the channel's own index again.
        return value == channel ? std::string() : std::to_string(value);
    }
    return {};
}

// Changes only the bits that belong to the column and leaves the configuration as it was when it
// returns a message.
std::string StoreCell(Configuration& config, int channel, const Column& column,
                      std::string_view text) {
    const int field = column.field;
    const int old = config.at(channel, field);
    switch (column.kind) {
    case ColumnKind::Frequency:
        return StoreFrequency(config, channel, field == RxCtl1 ? Side::Rx : Side::Tx, text);
    case ColumnKind::Byte: {
        const auto value = WholeNumber(text, 255);
        if (!value) {
            return RangeMessage(255);
        }
        config.set(channel, field, static_cast<std::uint8_t>(*value));
        return {};
    }
    case ColumnKind::Flag: {
        const auto ticked = FlagOfText(text);
        if (!ticked) {
            return "Expected 1 or 0 (ticked or not)";
        }
        // Sets or clears the one bit and keeps the other options in the same byte.
        config.set(channel, field,
                   static_cast<std::uint8_t>(*ticked ? (old | column.bit) : (old & ~column.bit)));
        return {};
    }
    case ColumnKind::DteBaud: {
        auto code = DteBaudCode(text);
        // The readable rate is tried first, then "#n"; the limit of 15 keeps the code within four
        // bits so that it cannot spill into the parity.
        if (!code) {
            code = RawCode(text, 15);
        }
        if (!code) {
            return "Not one of 1200, 2400, 4800, 9600, 19200, 38400 (or \"#\" and a code 0..15)";
        }
        // Keeps the parity half: with 0x25 stored, rate code 3 gives 0x23.
        config.set(channel, field, static_cast<std::uint8_t>((old & 0xF0) | *code));
        return {};
    }
    case ColumnKind::Parity: {
        auto code = ParityCode(text);
        if (!code) {
            code = RawCode(text, 15);
        }
        if (!code) {
            return "Not one of N, E, O (or \"#\" and a code 0..15)";
        }
        // Keeps the rate half: with 0x25 stored, parity code 1 gives 0x15.
        config.set(channel, field, static_cast<std::uint8_t>((old & 0x0F) | (*code << 4)));
        return {};
    }
    case ColumnKind::RadioBaud: {
        auto code = RadioBaudCode(text);
        if (!code) {
            // The radio rate has a byte to itself, so a raw code may use its full range.
            code = RawCode(text, 255);
        }
        if (!code) {
            return "Not one of 2400, 3600, 4800, 7200 (or \"#\" and a code 0..255)";
        }
        config.set(channel, field, static_cast<std::uint8_t>(*code));
        return {};
    }
    case ColumnKind::Ticks: {
        // An empty cell asks for the computed value, while a number is stored as given even if it
        // disagrees with the rate and PwSavOff.
        const auto value =
            text.empty() ? ComputedTicks(config, channel) : WholeNumber(text, kMaxTicks);
        // WholeNumber has already limited a typed value; the range test also covers the computed
        // one before it is split into two bytes.
        if (!value || *value < 0 || *value > kMaxTicks) {
            return RangeMessage(kMaxTicks);
        }
        config.set(channel, PwSavTicksHigh, static_cast<std::uint8_t>(*value / 256));
        config.set(channel, PwSavTicksLow, static_cast<std::uint8_t>(*value % 256));
        return {};
    }
    case ColumnKind::ChannelNo: {
        const auto value = text.empty() ? std::optional<int>(channel) : WholeNumber(text, 255);
        if (!value) {
            return RangeMessage(255);
        }
        config.set(channel, field, static_cast<std::uint8_t>(*value));
        return {};
    }
    }
    return {};
}

std::string DescribeProblem(const FieldProblem& problem) {
    // A negative channel marks a problem of the whole configuration, which is named by its column
    // alone.
    if (problem.channel < 0) {
        return problem.column + ": " + problem.message;
    }
    return "Channel " + std::to_string(problem.channel + 1) + ", " + problem.column + ": " +
           problem.message;
}

std::string ModelName(int band) {
    const BandInfo* info = FindBand(band);
    // A band that FindBand does not know yields an empty name, so the heading can still be
    // printed.
    return info ? info->caption : "";
}

std::string ToTableText(const Configuration& config) {
    std::vector<std::string> names{kChannelKey};
    for (const Column& column : Columns()) {
        names.emplace_back(column.name);
    }
    // The headings form the first row, so they count in the column widths and are laid out like
    // the data.
    std::vector<std::vector<std::string>> rows{names};
    for (int c = 0; c < kChannelCount; ++c) {
        std::vector<std::string> row{std::to_string(c + 1)};
        for (const Column& column : Columns()) {
            std::string text = CellText(config, c, column);
            if (column.kind == ColumnKind::Flag) {
                text = text == "1" ? "x" : "-";
            }
            row.push_back(text);
        }
        rows.push_back(row);
    }
    // The rows are complete before this point because a width is known only after the longest cell
    // of its column has been seen.
    std::vector<std::size_t> widths(names.size(), 0);
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    std::string out = "Band " + std::to_string(config.band) + "  " + ModelName(config.band) +
                      "  COM " + std::to_string(config.port) + "\n";
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) {
                line += "  ";
            }
            // Padding goes in front, which aligns the cells to the right.
            line += std::string(widths[i] - row[i].size(), ' ') + row[i];
        }
        // ChannelNumber is the last column and usually empty, so its padding would otherwise leave
        // blanks at the line end.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        out += line + "\n";
    }
    return out;
}

std::string ToRmn(const Configuration& config) {
    return BuildConfigLine(TableOf(config), config.band, config.port) + "\r\n";
}

// Fills the configuration only when parsing succeeded; after a failure, error is set and config
// keeps its initial values, so callers must look at error first.
DocumentParse FromRmn(std::string_view contents) {
    DocumentParse result;
    if (!HasTextField(contents)) {
        result.error = "The file is empty";
        return result;
    }
    // Only the first text field is parsed; whatever follows it in the file has no effect on the
    // result.
    const ParsedConfig parsed = ParseConfigLine(FirstTextField(contents));
    switch (parsed.error) {
    case ConfigError::None:
        break;
    case ConfigError::Format:
        result.error = "Bad data file format";
        return result;
    case ConfigError::Band:
        result.error =
            "Error: band is " + NumberToText(parsed.band) + "; not supported in this version";
        return result;
    }
    result.config.band = parsed.band;
    result.config.port = parsed.port;
    result.config.records = parsed.records;
    return result;
}

// Lists the band first, then the port, then the channels in column order. Because cell texts are
// compared, a shared byte is reported under the column whose part differs: 0x25 against 0x23
// concerns BaudDte and not ParityLabel.
std::vector<Difference> Differences(const Configuration& a, const Configuration& b,
                                    bool comparePort) {
    std::vector<Difference> out;
    if (a.band != b.band) {
        out.push_back({-1, kBandKey, std::to_string(a.band), std::to_string(b.band)});
    }
    if (comparePort && a.port != b.port) {
        out.push_back({-1, kPortKey, std::to_string(a.port), std::to_string(b.port)});
    }
    for (int c = 0; c < kChannelCount; ++c) {
        // Each side is read with its own band, so equal synthesizer bytes may still appear as a
        // frequency difference when the bands differ.
        for (const Column& column : Columns()) {
            std::string first = CellText(a, c, column);
            std::string second = CellText(b, c, column);
            // CellText leaves a matching channel number empty, which would print as a blank value.
            // For the third channel, numbers 2 and 5 are listed as "2" and "5", not as "" and "5".
            if (column.kind == ColumnKind::ChannelNo) {
                first = std::to_string(a.at(c, ChannelNumber));
                second = std::to_string(b.at(c, ChannelNumber));
            }
            if (first != second) {
                out.push_back({c, column.name, first, second});
            }
        }
    }
    return out;
}

} // namespace qz4t
