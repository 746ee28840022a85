// The audit log as a run uses it: which units it shows done, and appending one line.

#include "cli/ProvisionRun.h"

#include "link/files/FileStore.h"

using namespace qz4t;

std::vector<bool> UnitsDone(const std::vector<UnitPlan>& units,
                            const std::vector<ReportRow>& history) {
    std::map<std::string, const AuditRecord*> latest;
    for (const ReportRow& row : history) {
        latest[row.last.unit] = &row.last;
    }
    std::vector<bool> done(units.size(), false);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto found = latest.find(units[i].name);
        if (found == latest.end()) {
            continue;
        }
        const AuditRecord& record = *found->second;
        const DocumentParse written = FromRmn(record.written);
        // The latest attempt counts: a later failure undoes an earlier success.
        done[i] = record.done() && written.ok() && written.config.band == units[i].config.band &&
                  written.config.records == units[i].config.records;
    }
    return done;
}

QString AppendAuditLine(const QString& path, const std::string& line, bool own) {
    return FileStore::append(path, QByteArray::fromStdString(line + "\n"),
                             own ? FileStore::Links::Refuse : FileStore::Links::Follow);
}
