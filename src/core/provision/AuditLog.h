#pragma once
// The audit log of provisioning: one JSON object per line, one line per unit and attempt, and
// the handover report made from it (one row per unit, its latest attempt).
//
//     {"time": "2026-12-21T18:02:11Z", "unit": "pump-north", "attempt": 1, "port": 1,
//      "device": "/dev/ttyUSB0", "band": 3, "status": "verified", "exit": 0,
//      "message": "...", "written": "rMnFoRmAt...", "before": "rMnFoRmAt...",
//      "verify": "passed", "differences": [], "linkTest": {...}}      (on one line)
//
// status: "verified" (written and read back equal), "already-held" (the modem held the unit's
// configuration before: not written), "failed" (exit tells why: 4 the link, 5 the verify).
// verify: "passed", "failed", "not-run" (the write did not get that far), "held".

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz4t {

namespace AuditStatus {
constexpr std::string_view Verified = "verified";
constexpr std::string_view AlreadyHeld = "already-held";
constexpr std::string_view Failed = "failed";
} // namespace AuditStatus

namespace AuditVerify {
constexpr std::string_view Passed = "passed";
constexpr std::string_view Failed = "failed";
constexpr std::string_view NotRun = "not-run";
constexpr std::string_view Held = "held";
} // namespace AuditVerify

struct AuditDifference {
    int channel = -1; // 1..8 as the grid numbers them; -1 for the band
    std::string column;
    std::string written;
    std::string read;
};

struct AuditLinkTest {
    int target = 0;
    long long sent = 0;
    long long echoed = 0;
    std::optional<double> lostPercent;
    std::optional<long long> roundTripMs; // the last correct echo's
};

struct AuditRecord {
    std::string time; // UTC, "2026-12-21T18:02:11Z"
    std::string unit;
    int attempt = 1;
    int port = 0;
    std::string device;
    int band = 0;
    std::string status;
    int exit = 0;
    std::string message;
    std::string written; // the ".rmn" line of the configuration sent (or meant), no CR LF
    std::string before;  // the ".rmn" line the modem held at the wait step; empty: not read
    std::string verify;
    std::vector<AuditDifference> differences;
    std::optional<AuditLinkTest> linkTest;

    // The unit's configuration is in its modem: verified, or held already.
    bool done() const;
};

// One line of JSON, without its line end.
std::string AuditLine(const AuditRecord& record);

struct AuditLogParse {
    std::vector<AuditRecord> records;
    std::vector<std::string> errors; // "line 4: ..." for lines that are not records
};
AuditLogParse ParseAuditLog(std::string_view text);

// One line of the log (its line end taken off or not): a record, a blank line, or why it is
// not a record.
struct AuditLineParse {
    std::optional<AuditRecord> record;
    bool blank = false;
    std::string error;
};
AuditLineParse ParseAuditLine(std::string_view line);

// The unit of a line in the writer's own form (`{"time": "...", "unit": "...", ...`), read
// without parsing the line; nullopt for any other line (it must be parsed to be known).
std::optional<std::string> AuditLineUnit(std::string_view line);

struct ReportRow {
    AuditRecord last; // the unit's latest attempt
    int attempts = 0;
};
// One row per unit, in the order the units first appear in the log.
std::vector<ReportRow> ReportRows(const std::vector<AuditRecord>& records);

// The same rows, built record by record as a log is read line by line: only each unit's
// latest record is kept, so a long log costs what its units do.
class ReportRowsBuilder {
public:
    void add(AuditRecord record);
    const std::vector<ReportRow>& rows() const { return rows_; }
    std::vector<ReportRow> take() { return std::move(rows_); }

private:
    std::vector<ReportRow> rows_;
    std::map<std::string, std::size_t> index_;
};

std::string ReportCsv(const std::vector<ReportRow>& rows);
// A plain HTML page with one table, `title` as its heading.
std::string ReportHtml(const std::vector<ReportRow>& rows, const std::string& title);

// "33.3" (one decimal) or empty.
std::string PercentNumber(std::optional<double> percent);

} // namespace qz4t
