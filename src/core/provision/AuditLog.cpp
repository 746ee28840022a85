/*
 * Turns provisioning attempts into log lines, reads such lines back and condenses them into a
 * handover report. AuditLine writes a record as one JSON object; ParseAuditLog cuts a log into
 * lines and hands each to ParseAuditLine, which accepts an object with a unit name and fills the
 * rest leniently. ReportRowsBuilder folds the records by unit, so they must arrive in log order
 * for the last one to be the latest attempt. ReportCsv and ReportHtml then print the same headings
 * and cells.
 */
#include "core/provision/AuditLog.h"

#include "core/files/CsvText.h"
#include "core/files/JsonValue.h"
#include "core/model/TextHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace qz4t {

namespace {

// The value is inserted as it stands, so it must already be JSON: texts go through JsonQuote
// first, while numbers, arrays and null are passed bare.
std::string Member(const std::string& key, const std::string& json) {
    return JsonQuote(key) + ": " + json;
}

// A missing member and one of another type both read as an empty text, so neither makes the whole
// record unreadable.
std::string Text(const JsonValue* value) {
    return value && value->type == JsonValue::Type::String ? value->text : std::string();
}

std::optional<long long> Number(const JsonValue* value) {
    if (!value || value->type != JsonValue::Type::Number) {
        return std::nullopt;
    }
    // Only the leading integer is taken: a number written as 12.7 gives 12.
    return std::strtoll(value->text.c_str(), nullptr, 10);
}

std::optional<double> Real(const JsonValue* value) {
    if (!value || value->type != JsonValue::Type::Number) {
        return std::nullopt;
    }
    return std::strtod(value->text.c_str(), nullptr);
}

// A missing number becomes 0 and replaces the default of the field it is assigned to: a line
// without "attempt" gives attempt 0, not the 1 of a fresh AuditRecord.
int Int(const JsonValue* value) {
    return static_cast<int>(Number(value).value_or(0));
}

std::string LinkTestJson(const AuditLinkTest& test) {
    std::string out = "{" + Member("target", std::to_string(test.target)) + ", " +
                      Member("sent", std::to_string(test.sent)) + ", " +
                      Member("echoed", std::to_string(test.echoed)) + ", ";
    // The percentage is stored with one decimal, so 33.333 comes back from the log as 33.3. An
    // absent value is written as null, which Real reads back as absent.
    out += Member("lostPercent", test.lostPercent ? PercentNumber(test.lostPercent) : "null");
    out +=
        ", " + Member("roundTripMs", test.roundTripMs ? std::to_string(*test.roundTripMs) : "null");
    return out + "}";
}

// Copies the members without judging them: status and verify may hold texts outside the
// AuditStatus and AuditVerify constants. ParseAuditLine has already made sure that the value is an
// object with a non-empty unit.
AuditRecord RecordOf(const JsonValue& object) {
    AuditRecord record;
    record.time = Text(object.member("time"));
    record.unit = Text(object.member("unit"));
    record.attempt = Int(object.member("attempt"));
    record.port = Int(object.member("port"));
    record.device = Text(object.member("device"));
    record.band = Int(object.member("band"));
    record.status = Text(object.member("status"));
    record.exit = Int(object.member("exit"));
    record.message = Text(object.member("message"));
    record.written = Text(object.member("written"));
    record.before = Text(object.member("before"));
    record.verify = Text(object.member("verify"));
    if (const JsonValue* differences = object.member("differences")) {
        for (const JsonValue& item : differences->items) {
            record.differences.push_back({Int(item.member("channel")), Text(item.member("column")),
                                          Text(item.member("written")), Text(item.member("read"))});
        }
    }
    const JsonValue* test = object.member("linkTest");
    // AuditLine writes null when no link test was run; the type check keeps that apart from a test
    // whose counts are 0.
    if (test && test->type == JsonValue::Type::Object) {
        AuditLinkTest linkTest;
        linkTest.target = Int(test->member("target"));
        linkTest.sent = Number(test->member("sent")).value_or(0);
        linkTest.echoed = Number(test->member("echoed")).value_or(0);
        linkTest.lostPercent = Real(test->member("lostPercent"));
        linkTest.roundTripMs = Number(test->member("roundTripMs"));
        record.linkTest = linkTest;
    }
    return record;
}

// The order is shared with ReportCells, cell by cell: a column added here needs its cell at the
// same place there. The configuration has to stay last, because ReportHtml gives the last cell its
// own style.
const std::vector<std::string>& ReportHeadings() {
    static const std::vector<std::string> headings{
        "Unit",          "Status",  "Verify",       "Time",           "Port",
        "Device",        "Band",    "Attempts",     "Link test sent", "Link test lost %",
        "Round trip ms", "Message", "Configuration"};
    return headings;
}

std::vector<std::string> ReportCells(const ReportRow& row) {
    const AuditRecord& r = row.last;
    // These three stay empty without a link test, so the row keeps its full number of cells and
    // the later columns do not shift.
    std::string sent, lost, roundTrip;
    if (r.linkTest) {
        sent = std::to_string(r.linkTest->sent);
        lost = PercentNumber(r.linkTest->lostPercent);
        roundTrip = r.linkTest->roundTripMs ? std::to_string(*r.linkTest->roundTripMs) : "";
    }
    return {r.unit,
            r.status,
            r.verify,
            r.time,
            std::to_string(r.port),
            r.device,
            std::to_string(r.band),
            std::to_string(row.attempts),
            sent,
            lost,
            roundTrip,
            r.message,
            r.written};
}

} // namespace

bool AuditRecord::done() const {
    return status == AuditStatus::Verified || status == AuditStatus::AlreadyHeld;
}

std::string PercentNumber(std::optional<double> percent) {
    if (!percent) {
        return {};
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", *percent);
    return buffer;
}

// The member order and the spacing are a contract with AuditLineUnit, which recognises a line by
// the exact text up to the unit name. Moving "time" or "unit", or changing the blanks after colons
// and commas, would make it return nullopt for new lines.
std::string AuditLine(const AuditRecord& record) {
    std::string out = "{";
    out += Member("time", JsonQuote(record.time)) + ", ";
    out += Member("unit", JsonQuote(record.unit)) + ", ";
    out += Member("attempt", std::to_string(record.attempt)) + ", ";
    out += Member("port", std::to_string(record.port)) + ", ";
    out += Member("device", JsonQuote(record.device)) + ", ";
    out += Member("band", std::to_string(record.band)) + ", ";
    out += Member("status", JsonQuote(record.status)) + ", ";
    out += Member("exit", std::to_string(record.exit)) + ", ";
    out += Member("message", JsonQuote(record.message)) + ", ";
    out += Member("written", JsonQuote(record.written)) + ", ";
    out += Member("before", JsonQuote(record.before)) + ", ";
    out += Member("verify", JsonQuote(record.verify)) + ", ";
    std::string differences = "[";
    for (const AuditDifference& d : record.differences) {
        // The opening bracket is the first character, so a size above 1 means that an entry
        // already stands there and needs a comma after it.
        if (differences.size() > 1) {
            differences += ", ";
        }
        differences += "{" + Member("channel", std::to_string(d.channel)) + ", " +
                       Member("column", JsonQuote(d.column)) + ", " +
                       Member("written", JsonQuote(d.written)) + ", " +
                       Member("read", JsonQuote(d.read)) + "}";
    }
    out += Member("differences", differences + "]") + ", ";
    out += Member("linkTest", record.linkTest ? LinkTestJson(*record.linkTest) : "null");
    return out + "}";
}

AuditLineParse ParseAuditLine(std::string_view line) {
    AuditLineParse parse;
    // Splitting at the line feed leaves the carriage return of a CR LF ending on the line.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
        parse.blank = true;
        return parse;
    }
    const JsonParse json = ParseJson(line);
    // The unit is the one member a record cannot do without, since the report groups by it. Valid
    // JSON that lacks it gets the fixed message; broken JSON gets the parser's own.
    if (!json.ok || json.value.type != JsonValue::Type::Object ||
        Text(json.value.member("unit")).empty()) {
        parse.error = json.ok ? "not a record of a unit" : json.error;
        return parse;
    }
    parse.record = RecordOf(json.value);
    return parse;
}

// Compares fixed pieces instead of parsing. In {"time": "T", "unit": "pump-north", the search from
// behind kTime finds the quote that closes T; kUnit begins with that same quote, and the name runs
// from its end to the next quote.
std::optional<std::string> AuditLineUnit(std::string_view line) {
    constexpr std::string_view kTime = "{\"time\": \"";
    constexpr std::string_view kUnit = "\", \"unit\": \"";
    if (line.substr(0, kTime.size()) != kTime) {
        return std::nullopt;
    }
    const auto timeEnd = line.find('"', kTime.size());
    // The order of the tests matters: substr would throw for npos. A backslash in the time means
    // that the quote found may be an escaped one, so the line is left to the parser.
    if (timeEnd == std::string_view::npos || line.substr(timeEnd, kUnit.size()) != kUnit ||
        line.substr(kTime.size(), timeEnd - kTime.size()).find('\\') != std::string_view::npos) {
        return std::nullopt;
    }
    const auto from = timeEnd + kUnit.size();
    const auto end = line.find('"', from);
    const std::string_view unit = line.substr(from, end == std::string_view::npos ? 0 : end - from);
    if (end == std::string_view::npos || unit.empty() ||
        unit.find('\\') != std::string_view::npos) {
        return std::nullopt; // escapes: only the parser knows the name
    }
    return std::string(unit);
}

AuditLogParse ParseAuditLog(std::string_view text) {
    AuditLogParse parse;
    int line = 0;
    while (!text.empty()) {
        // Blank lines are counted too, so the number in an error message is the line's place in
        // the text.
        ++line;
        const auto end = text.find('\n');
        const std::string_view one = text.substr(0, end);
        // The last line may lack its line feed; the whole rest is then consumed, which ends the
        // loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        AuditLineParse record = ParseAuditLine(one);
        if (record.record) {
            parse.records.push_back(std::move(*record.record));
        } else if (!record.blank) {
            parse.errors.push_back("line " + std::to_string(line) + ": " + record.error);
        }
    }
    return parse;
}

// The latest record is the one added last; its time is not compared. For units A, B, A the rows
// are A with 2 attempts and the third record, then B with 1. The count is of records added,
// whatever their own attempt field says.
void ReportRowsBuilder::add(AuditRecord record) {
    const auto found = index_.find(record.unit);
    if (found == index_.end()) {
        // The name is copied into the index before the record is moved from. The index holds
        // positions rather than pointers, which stay valid while rows_ grows.
        index_.emplace(record.unit, rows_.size());
        rows_.push_back({std::move(record), 1});
    } else {
        rows_[found->second].last = std::move(record);
        ++rows_[found->second].attempts;
    }
}

std::vector<ReportRow> ReportRows(const std::vector<AuditRecord>& records) {
    ReportRowsBuilder builder;
    for (const AuditRecord& record : records) {
        builder.add(record);
    }
    return builder.take();
}

std::string ReportCsv(const std::vector<ReportRow>& rows) {
    std::string out;
    const auto line = [&out](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            out += (i ? "," : "") + CsvTextField(cells[i]);
        }
        out += "\r\n";
    };
    // The heading line is written even when there are no rows.
    line(ReportHeadings());
    for (const ReportRow& row : rows) {
        line(ReportCells(row));
    }
    return out;
}

std::string ReportHtml(const std::vector<ReportRow>& rows, const std::string& title) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<title>" +
                      HtmlEscaped(title) +
                      "</title>\n<style>\nbody { font-family: sans-serif; }\n"
                      "table { border-collapse: collapse; }\n"
                      "th, td { border: 1px solid #888; padding: 2px 6px; text-align: left; "
                      "vertical-align: top; }\n"
                      "td.configuration { font-family: monospace; word-break: break-all; }\n"
                      "</style>\n</head>\n<body>\n<h1>" +
                      HtmlEscaped(title) + "</h1>\n<table>\n<tr>";
    for (const std::string& heading : ReportHeadings()) {
        out += "<th>" + HtmlEscaped(heading) + "</th>";
    }
    out += "</tr>\n";
    for (const ReportRow& row : rows) {
        const std::vector<std::string> cells = ReportCells(row);
        out += "<tr>";
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // The last cell is the configuration line, a long text without break points; its class
            // lets it wrap anywhere instead of stretching the table.
            out += i + 1 == cells.size() ? "<td class=\"configuration\">" : "<td>";
            out += HtmlEscaped(cells[i]) + "</td>";
        }
        out += "</tr>\n";
    }
    return out + "</table>\n<p>" + std::to_string(rows.size()) +
           (rows.size() == 1 ? " unit" : " units") + "</p>\n</body>\n</html>\n";
}

} // namespace qz4t
