// The audit log's reader (`ParseAuditLine`, `ParseAuditLog`) and the report made from it. Any
// text is read without a crash; every record read is written again as one line that reads back
// as the same line; the rows built line by line are those of the whole log; no text cell of
// the CSV report begins with what a spreadsheet runs as a formula.

#include "FuzzCheck.h"
#include "core/files/CsvText.h"
#include "core/provision/AuditLog.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace qz4t;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The unit read without parsing is the unit the parser reads, wherever it tells one.
    const std::string_view firstLine = text.substr(0, text.find('\n'));
    if (const std::optional<std::string> unit = AuditLineUnit(firstLine)) {
        const AuditLineParse parsed = ParseAuditLine(firstLine);
        FUZZ_CHECK(!parsed.record || parsed.record->unit == *unit);
    }
    const AuditLogParse log = ParseAuditLog(text);
    ReportRowsBuilder builder;
    for (const AuditRecord& record : log.records) {
        FUZZ_CHECK(!record.unit.empty());
        const std::string line = AuditLine(record);
        FUZZ_CHECK(line.find('\n') == std::string::npos);
        const AuditLineParse again = ParseAuditLine(line);
        FUZZ_CHECK(again.record.has_value());
        FUZZ_CHECK(AuditLine(*again.record) == line);
        builder.add(record);
    }
    const std::vector<ReportRow> rows = ReportRows(log.records);
    FUZZ_CHECK(rows.size() == builder.rows().size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        FUZZ_CHECK(AuditLine(rows[i].last) == AuditLine(builder.rows()[i].last));
        FUZZ_CHECK(rows[i].attempts == builder.rows()[i].attempts);
    }
    std::vector<std::vector<std::string>> cells;
    std::string error;
    FUZZ_CHECK(SplitCsv(ReportCsv(rows), cells, error));
    for (const auto& row : cells) {
        for (const std::string& cell : row) {
            FUZZ_CHECK(cell.empty() ||
                       std::string_view("=+-@\t\r").find(cell.front()) == std::string_view::npos);
        }
    }
    ReportHtml(rows, "report");
    return 0;
}
