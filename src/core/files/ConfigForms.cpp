// The JSON and CSV forms of a configuration.

#include "core/files/ConfigDocument.h"

#include "core/files/CsvText.h"
#include "core/files/JsonValue.h"
#include "core/model/Bands.h"
#include "core/model/ChannelTable.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>

namespace qz4t {

namespace {

constexpr int kMaxPort = 99; // one or two digits in a ".rmn" line
// The readers look up JSON entries and CSV columns by these names and use them in their problems.
// ToJson and ToCsv spell the same names inside their own literals, so a change here has to be made
// there as well.
constexpr const char* kBandKey = "band";
constexpr const char* kModelKey = "model";
constexpr const char* kPortKey = "port";
constexpr const char* kChannelsKey = "channels";
constexpr const char* kChannelKey = "Channel";

std::size_t idx(int value) {
    return static_cast<std::size_t>(value);
}

// The channels a form has given so far: each is to come once, and all eight of them.
class ChannelsGiven {
public:
    // Whether channel `c` (0..7) comes the first time; a second time is a problem.
    bool first(int c, std::vector<FieldProblem>& problems) {
        // The index is not checked here: callers must have brought c into 0..7. On a repeat the
        // caller skips the new data, so the values given first stay.
        if (given_[idx(c)]) {
            problems.push_back({c, kChannelKey, "Given twice"});
            return false;
        }
        given_[idx(c)] = true;
        return true;
    }

    // Every channel that did not come is a problem.
    void reportMissing(std::vector<FieldProblem>& problems) const {
        // A channel counts as given once its number was read, even if some of its cells are
        // refused later; it is then reported by those cells and not as missing too.
        for (int c = 0; c < kChannelCount; ++c) {
            if (!given_[idx(c)]) {
                problems.push_back({c, kChannelKey, "Missing"});
            }
        }
    }

private:
    std::array<bool, kChannelCount> given_{};
};

// How a column's value is written in JSON.
enum class JsonKind { Number, Bool, String };

// Frequencies, rates and parity fall to String because their text may be "433.006.25" or a "#"
// form, which JSON cannot hold as a number.
JsonKind JsonKindOf(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Byte:
    case ColumnKind::Ticks:
    case ColumnKind::ChannelNo:
        return JsonKind::Number;
    case ColumnKind::Flag:
        return JsonKind::Bool;
    default:
        return JsonKind::String;
    }
}

// For these two kinds StoreCell gives an empty text a meaning (computed ticks, the channel's own
// number), so their absence is no problem.
bool IsOptional(const Column& column) {
    return column.kind == ColumnKind::Ticks || column.kind == ColumnKind::ChannelNo;
}

// Stores the cells of one channel, given by column name; every problem is collected.
// Columns in `named` were refused already (a value of the wrong type) and are skipped.
void StoreChannel(Configuration& config, int channel,
                  const std::map<std::string, std::string>& cells, bool bandKnown,
                  const std::vector<std::string>& named, std::vector<FieldProblem>& problems) {
    // Both readers leave the "Channel" entry among the cells, hence the exception. An unknown name
    // is reported, but the known columns are still stored.
    for (const auto& [name, text] : cells) {
        if (name != kChannelKey && !FindColumn(name)) {
            problems.push_back({channel, name, "Unknown column"});
        }
    }
    // Ticks last: an empty tick cell is computed from the stored radio rate and OFF time.
    std::vector<const Column*> order;
    for (const Column& column : Columns()) {
        if (column.kind != ColumnKind::Ticks) {
            order.push_back(&column);
        }
    }
    for (const Column& column : Columns()) {
        if (column.kind == ColumnKind::Ticks) {
            order.push_back(&column);
        }
    }
    for (const Column* column : order) {
        // FromJson leaves a value of the wrong type out of the cells, so without this skip a
        // required column would be reported a second time, as missing.
        if (std::find(named.begin(), named.end(), column->name) != named.end()) {
            continue;
        }
        const auto found = cells.find(column->name);
        // Tested before the band, so that an absent frequency is named even when the band is
        // refused.
        if (found == cells.end() && !IsOptional(*column)) {
            problems.push_back({channel, column->name, "Missing"});
            continue;
        }
        if (column->kind == ColumnKind::Frequency && !bandKnown) {
            continue; // coded for the band, which is refused
        }
        // An absent optional column is stored too, as an empty text: the records start as zeros,
        // so without this call ChannelNumber would stay 0 instead of becoming the channel's own
        // number.
        const std::string message =
            StoreCell(config, channel, *column, found == cells.end() ? "" : found->second);
        if (!message.empty()) {
            problems.push_back({channel, column->name, message});
        }
    }
}

// A value of the document's head: absent, refused already (wrong type) or a text.
struct HeadValue {
    bool present = false;
    bool refused = false;
    std::string text;
};

HeadValue Head(const std::optional<std::string>& text) {
    // No value means that the sheet has no such column. An empty cell in an existing column is
    // present with an empty text, so it is judged as a value and not reported as missing.
    return text ? HeadValue{true, false, *text} : HeadValue{};
}

// Band, model and port of a document; false when the band is refused.
bool StoreHeader(Configuration& config, const HeadValue& band, const HeadValue& model,
                 const HeadValue& port, std::vector<FieldProblem>& problems) {
    // Stays false on each path that refuses the band; config.band then keeps its default, and
    // StoreChannel must not code frequencies with it.
    bool bandKnown = false;
    if (band.refused) {
        // named already
    } else if (!band.present) {
        problems.push_back({-1, kBandKey, "Missing"});
    } else if (const auto value = WholeNumber(band.text, kLastBand);
               !value || *value < kFirstBand) {
        // WholeNumber sets just the upper limit, so "9" fails there, while "0" gets through it and
        // is caught by the comparison with kFirstBand.
        problems.push_back({-1, kBandKey, "Not a band from 1 to 8"});
    } else {
        config.band = *value;
        bandKnown = true;
        // The model is not stored, since it follows from the band; it is a cross-check that a
        // document may leave out. With a refused band there is no name to compare it with.
        if (model.present && !model.refused && model.text != ModelName(config.band)) {
            problems.push_back({-1, kModelKey,
                                "Not the model of band " + std::to_string(config.band) + " (\"" +
                                    ModelName(config.band) + "\")"});
        }
    }
    if (port.refused) {
        // named already
    } else if (!port.present) {
        problems.push_back({-1, kPortKey, "Missing"});
    } else if (const auto value = WholeNumber(port.text, kMaxPort)) {
        // There is no lower limit beyond the digits-only rule, so port 0 is accepted.
        config.port = *value;
    } else {
        problems.push_back({-1, kPortKey, RangeMessage(kMaxPort)});
    }
    return bandKnown;
}

// Brings JSON values into the texts that CSV cells have, so that both forms share StoreHeader and
// StoreChannel: true becomes "1", and a number stays text for WholeNumber or StoreCell to judge.
// Null, lists and objects give an empty text; under a known name JsonTypeFits refuses them, under
// an unknown one the name itself is reported.
std::string JsonScalarText(const JsonValue& value) {
    switch (value.type) {
    case JsonValue::Type::Bool:
        return value.boolean ? "1" : "0";
    case JsonValue::Type::Number:
    case JsonValue::Type::String:
        return value.text;
    default:
        return {};
    }
}

// Types are not converted: "BaudDte": 9600 without quotes is refused because the column is a text,
// and a check box given as 1 instead of true is refused too.
bool JsonTypeFits(const JsonValue& value, JsonKind kind) {
    switch (kind) {
    case JsonKind::Number:
        return value.type == JsonValue::Type::Number;
    case JsonKind::Bool:
        return value.type == JsonValue::Type::Bool;
    case JsonKind::String:
        return value.type == JsonValue::Type::String;
    }
    return false;
}

const char* JsonKindName(JsonKind kind) {
    switch (kind) {
    case JsonKind::Number:
        return "Expected a number";
    case JsonKind::Bool:
        return "Expected true or false";
    case JsonKind::String:
        break;
    }
    return "Expected a text in double quotes";
}

} // namespace

// Builds the text by hand in the order of Columns(), taking each value from CellText, the function
// ToCsv uses as well. Channels are numbered from 1, as FromJson expects them.
std::string ToJson(const Configuration& config) {
    std::string out = "{\n";
    out += "  \"band\": " + std::to_string(config.band) + ",\n";
    out += "  \"model\": " + JsonQuote(ModelName(config.band)) + ",\n";
    out += "  \"port\": " + std::to_string(config.port) + ",\n";
    out += "  \"channels\": [\n";
    for (int c = 0; c < kChannelCount; ++c) {
        out += "    {\"Channel\": " + std::to_string(c + 1);
        for (const Column& column : Columns()) {
            const std::string text = CellText(config, c, column);
            // Nothing is lost: FromJson passes an absent ChannelNumber to StoreCell as an empty
            // text, which puts the channel's own number back.
            if (text.empty()) {
                continue; // ChannelNumber equal to the channel's own
            }
            out += ", " + JsonQuote(column.name) + ": ";
            switch (JsonKindOf(column.kind)) {
            case JsonKind::Number:
                out += text;
                break;
            case JsonKind::Bool:
                out += text == "1" ? "true" : "false";
                break;
            case JsonKind::String:
                out += JsonQuote(text);
                break;
            }
        }
        // JSON allows no comma after the last element, so channel index 7 closes without one.
        out += c + 1 < kChannelCount ? "},\n" : "}\n";
    }
    out += "  ]\n}\n";
    return out;
}

// A text that is not a JSON object sets the error and ends the reading. Later faults are collected
// as problems, so that one run names as many as it can; the configuration may then be partly
// filled and counts only if ok() is true.
DocumentParse FromJson(std::string_view text) {
    DocumentParse result;
    const JsonParse parsed = ParseJson(text);
    if (!parsed.ok) {
        result.error = "Not a JSON document: " + parsed.error;
        return result;
    }
    const JsonValue& root = parsed.value;
    if (root.type != JsonValue::Type::Object) {
        result.error = "Not a configuration: the document is not a JSON object";
        return result;
    }
    // Reports a wrong type itself and marks the value as refused, which keeps StoreHeader from
    // reporting it again.
    auto head = [&](const char* key, JsonKind kind) {
        HeadValue out;
        const JsonValue* value = root.member(key);
        if (value) {
            out.present = true;
            out.refused = !JsonTypeFits(*value, kind);
            out.text = JsonScalarText(*value);
            if (out.refused) {
                result.problems.push_back({-1, key, JsonKindName(kind)});
            }
        }
        return out;
    };
    // A misspelt name shows up twice: "prot" is an unknown entry, and "port" is then missing.
    for (const auto& [key, value] : root.members) {
        if (key != kBandKey && key != kModelKey && key != kPortKey && key != kChannelsKey) {
            result.problems.push_back({-1, key, "Unknown entry"});
        }
    }
    const HeadValue band = head(kBandKey, JsonKind::Number);
    const HeadValue model = head(kModelKey, JsonKind::String);
    const HeadValue port = head(kPortKey, JsonKind::Number);
    // Has to come before the channels, because StoreCell codes frequencies for the band already
    // stored. Entries are looked up by name, so "band" may stand after "channels" in the document.
    const bool bandKnown = StoreHeader(result.config, band, model, port, result.problems);

    const JsonValue* channels = root.member(kChannelsKey);
    // Returning here lets one problem stand for the whole list, instead of eight missing channels.
    if (!channels || channels->type != JsonValue::Type::Array) {
        result.problems.push_back({-1, kChannelsKey, "Expected a list of the eight channels"});
        return result;
    }
    ChannelsGiven given;
    for (const JsonValue& item : channels->items) {
        if (item.type != JsonValue::Type::Object) {
            result.problems.push_back({-1, kChannelsKey, "Each channel is a JSON object"});
            continue;
        }
        const JsonValue* number = item.member(kChannelKey);
        const auto channelNo = number && number->type == JsonValue::Type::Number
                                   ? WholeNumber(number->text, kChannelCount)
                                   : std::nullopt;
        // "Channel": 3 gives index 2 below; 0 passes WholeNumber and is stopped by the second
        // test.
        if (!channelNo || *channelNo < 1) {
            result.problems.push_back({-1, kChannelsKey, "A channel without \"Channel\": 1 to 8"});
            continue;
        }
        const int c = *channelNo - 1;
        if (!given.first(c, result.problems)) {
            continue;
        }
        std::map<std::string, std::string> cells;
        std::vector<std::string> named;
        for (const auto& [key, value] : item.members) {
            const Column* column = FindColumn(key);
            // An unknown key has no column and so no type to check; it goes into the cells, and
            // StoreChannel reports it.
            if (column && !JsonTypeFits(value, JsonKindOf(column->kind))) {
                result.problems.push_back({c, key, JsonKindName(JsonKindOf(column->kind))});
                named.push_back(key);
                continue;
            }
            cells[key] = JsonScalarText(value);
        }
        StoreChannel(result.config, c, cells, bandKnown, named, result.problems);
    }
    given.reportMissing(result.problems);
    return result;
}

// Band, model and port are repeated on each row because a sheet has no place for a head of its
// own; FromCsv checks that band and port agree between rows.
std::string ToCsv(const Configuration& config) {
    std::string out = "band,model,port,Channel";
    for (const Column& column : Columns()) {
        out += ",";
        out += column.name;
    }
    out += "\n";
    for (int c = 0; c < kChannelCount; ++c) {
        out += std::to_string(config.band) + "," + CsvField(ModelName(config.band)) + "," +
               std::to_string(config.port) + "," + std::to_string(c + 1);
        for (const Column& column : Columns()) {
            // Empty cells are written as well, unlike in JSON, since a cell belongs to its column
            // by position.
            out += "," + CsvField(CellText(config, c, column));
        }
        out += "\n";
    }
    return out;
}

DocumentParse FromCsv(std::string_view text) {
    DocumentParse result;
    std::vector<std::vector<std::string>> rows;
    std::string error;
    if (!SplitCsv(text, rows, error)) {
        result.error = "Not a CSV sheet: " + error;
        return result;
    }
    if (rows.empty()) {
        result.error = "Not a CSV sheet: the file is empty";
        return result;
    }
    const std::vector<std::string>& header = rows.front();
    // Each name once, however often it repeats (a header of one name given ten thousand
    // times is one problem, not fifty million).
    std::map<std::string, std::size_t> firstColumn;
    std::set<std::string> repeated;
    for (std::size_t i = 0; i < header.size(); ++i) {
        // emplace keeps the first position of a name, and insert runs only for a name already
        // there. For "band,band,band" the second one is reported, while the third finds itself in
        // the set and is not.
        if (!firstColumn.emplace(header[i], i).second && repeated.insert(header[i]).second) {
            result.problems.push_back({-1, header[i], "Column given twice"});
        }
    }
    auto columnOf = [&](const std::string& name) -> std::optional<std::size_t> {
        const auto found = firstColumn.find(name);
        if (found == firstColumn.end()) {
            return std::nullopt;
        }
        return found->second;
    };
    // Without this column no row can be assigned to a channel, so this is an error of the whole
    // document.
    const auto channelColumn = columnOf(kChannelKey);
    if (!channelColumn) {
        result.error = "Not a configuration sheet: no \"Channel\" column in the first row";
        return result;
    }
    auto cellOf = [&](const std::vector<std::string>& row,
                      const char* name) -> std::optional<std::string> {
        const auto column = columnOf(name);
        if (!column) {
            return std::nullopt;
        }
        // A row that ends early gives an empty text, which differs from the nullopt of a column
        // the header does not have.
        return *column < row.size() ? row[*column] : std::string();
    };

    ChannelsGiven given;
    bool headerStored = false;
    bool bandKnown = false;
    std::optional<std::string> firstBand;
    std::optional<std::string> firstPort;
    // Row 0 is the header. Messages count it too, so the first data row, r = 1, is called "row 2".
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        // Skipped before the head is taken, so such a row supplies neither band nor port; its
        // channel is reported as missing unless another row gives it.
        if (row.size() > header.size()) {
            result.problems.push_back(
                {-1, "row " + std::to_string(r + 1), "More cells than columns"});
            continue;
        }
        const auto band = cellOf(row, kBandKey);
        const auto port = cellOf(row, kPortKey);
        // The head is taken before the channel number is checked, so a row with a bad "Channel"
        // can still supply it.
        if (!headerStored) {
            headerStored = true;
            firstBand = band;
            firstPort = port;
            bandKnown = StoreHeader(result.config, Head(band), Head(cellOf(row, kModelKey)),
                                    Head(port), result.problems);
        } else if (band != firstBand || port != firstPort) {
            // The comparison is between texts, so "1" and "01" count as different. The row's cells
            // are still read, to report their problems as well.
            result.problems.push_back(
                {-1, "row " + std::to_string(r + 1), "Band and port differ from the first row"});
        }
        // A short row may end before its "Channel" cell.
        const std::string channelText =
            *channelColumn < row.size() ? row[*channelColumn] : std::string();
        const auto channelNo = WholeNumber(channelText, kChannelCount);
        if (!channelNo || *channelNo < 1) {
            result.problems.push_back(
                {-1, "row " + std::to_string(r + 1), "\"Channel\" is not a number from 1 to 8"});
            continue;
        }
        const int c = *channelNo - 1;
        if (!given.first(c, result.problems)) {
            continue;
        }
        std::map<std::string, std::string> cells;
        // The head's columns are left out because StoreChannel would report them as unknown. Cells
        // beyond the end of a short row become empty texts and are judged by StoreCell.
        for (const auto& [name, i] : firstColumn) {
            if (name == kBandKey || name == kModelKey || name == kPortKey) {
                continue;
            }
            cells[name] = i < row.size() ? row[i] : std::string();
        }
        // CSV cells have no types, so none was refused beforehand and the list of named columns is
        // empty.
        StoreChannel(result.config, c, cells, bandKnown, {}, result.problems);
    }
    // No row supplied a head: the sheet has just its header, or each row was too long. Empty head
    // values make StoreHeader report band and port as missing.
    if (!headerStored) {
        StoreHeader(result.config, {}, {}, {}, result.problems);
    }
    given.reportMissing(result.problems);
    return result;
}

} // namespace qz4t
